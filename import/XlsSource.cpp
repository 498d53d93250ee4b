#include "import/XlsSource.h"

std::unique_ptr<ImportSource> openXlsSource(const QString& path)
{
    throw ImportError(QStringLiteral("Čtení tohoto druhu souboru zatím není hotové: %1").arg(path));
}
