#include "import/XlsxSource.h"

std::unique_ptr<ImportSource> openXlsxSource(const QString& path)
{
    throw ImportError(QStringLiteral("Čtení tohoto druhu souboru zatím není hotové: %1").arg(path));
}
