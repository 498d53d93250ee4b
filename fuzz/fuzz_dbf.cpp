// The dBase reader on arbitrary bytes: an ImportError or rows, never a crash. The
// input is a table and its memo file: 4 bytes (little-endian) giving the length of
// the table, the table, then the memo file (written as both .dbt and .fpt).
#include "fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString table = fuzz::scratchPath(QStringLiteral("input.dbf"));
    static const QString dbt = fuzz::scratchPath(QStringLiteral("input.dbt"));
    static const QString fpt = fuzz::scratchPath(QStringLiteral("input.fpt"));
    if (size < 4)
        return 0;
    uint32_t tableSize;
    std::memcpy(&tableSize, data, 4);
    const size_t rest = size - 4;
    const size_t split = tableSize < rest ? tableSize : rest;
    const char* bytes = reinterpret_cast<const char*>(data + 4);
    fuzz::writeFile(table, bytes, split);
    fuzz::writeFile(dbt, bytes + split, rest - split);
    fuzz::writeFile(fpt, bytes + split, rest - split);
    fuzz::readEverything(table, ImportSourceType::DBase);
    return 0;
}
