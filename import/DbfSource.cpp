#include "import/DbfSource.h"

std::unique_ptr<ImportSource> openDbfSource(const QString& path)
{
    throw ImportError(QStringLiteral("Čtení tohoto druhu souboru zatím není hotové: %1").arg(path));
}
