/*
 * Keeps one folder per dialog purpose in a single process-wide text of "key=folder" lines, which
 * is also the stored form. Lookups and updates split that text on demand, so there is no second
 * copy to keep in step.
 */
#include "store/DialogFolders.h"

#include <QFileInfo>
#include <QStringList>

namespace {

QString& folders()
{
    static QString stored;
    return stored;
}

// The keys are part of the stored text; changing one loses the folders already saved under it.
QString key(DialogPurpose purpose)
{
    switch (purpose) {
    case DialogPurpose::ImportSource:
        return QStringLiteral("import");
    case DialogPurpose::ItemPicture:
        return QStringLiteral("obrazek");
    case DialogPurpose::FirmLogo:
        return QStringLiteral("logo");
    }
    return QString();
}

} // namespace

QString dialogFolder(DialogPurpose purpose, const QString& fallback)
{
    const QString prefix = key(purpose) + QLatin1Char('=');
    const QStringList lines = folders().split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.startsWith(prefix) && line.size() > prefix.size())
            return line.mid(prefix.size());
    return fallback;
}

void rememberDialogFolder(DialogPurpose purpose, const QString& file)
{
    if (file.isEmpty())
        return;
    const QString prefix = key(purpose) + QLatin1Char('=');
    QString folder = QFileInfo(file).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Every old line of this purpose is dropped before the new one is appended, so exactly one
    // remains; the other lines keep their order.
    QStringList lines;
    for (const QString& line : folders().split(QLatin1Char('\n')))
        if (!line.isEmpty() && !line.startsWith(prefix))
            lines << line;
    lines << prefix + folder;
    folders() = lines.join(QLatin1Char('\n'));
}

QString storedDialogFolders()
{
    return folders();
}

void restoreDialogFolders(const QString& stored)
{
    folders() = stored;
}
