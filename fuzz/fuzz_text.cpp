// The csv reader on arbitrary bytes: an ImportError or rows, never a crash.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = fuzz::scratchPath(QStringLiteral("input.csv"));
    fuzz::writeFile(path, reinterpret_cast<const char*>(data), size);
    fuzz::readEverything(path, ImportSourceType::Text);
    return 0;
}
