#include "import/AccessSource.h"

std::unique_ptr<ImportSource> openAccessSource(const QString& path)
{
    throw ImportError(QStringLiteral("Čtení tohoto druhu souboru zatím není hotové: %1").arg(path));
}
