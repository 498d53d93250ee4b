/*
 * Keeps pictures in one folder and hands out names relative to it: copyIn brings a file in and
 * returns the name by which filePath, contains and openExternally find it again. Lookups go
 * through existingPathNoCase, so a name written in another case still finds its file on a
 * case-sensitive file system. The folder is held with a closing slash, because paths are made by
 * plain concatenation.
 */
#include "pricelist/PictureStore.h"

#include "store/FirmSettings.h"
#include "store/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The existing entry matching `path` component by component without regard to
// case; `path` itself when some component has no match.
QString existingPathNoCase(const QString& path)
{
    // The path is tried as given first, so directories are scanned only when that spelling does
    // not exist.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    // For /data/Obr/a.jpg with /data/obr/A.JPG on disk, current grows from / to /data/, /data/obr/
    // and /data/obr/A.JPG/.
    for (const QString& part : parts) {
        const QString candidate = current + part;
        if (!QFileInfo::exists(candidate)) {
            const QStringList entries =
                QDir(current.isEmpty() ? QStringLiteral(".") : current)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            QString found;
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    found = entry;
                    break;
                }
            }
            if (found.isEmpty())
                return path;
            current += found + QLatin1Char('/');
            continue;
        }
        current = candidate + QLatin1Char('/');
    }
    // The loop closes each component with a slash. The last one stays only if path had one, which
    // copyIn needs to append a name to the folder.
    if (!path.endsWith(QLatin1Char('/')) && current.endsWith(QLatin1Char('/')))
        current.chop(1);
    return current;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

PictureStore::PictureStore(const QString& folder) : m_folder(folder)
{
    // An empty folder stays empty; a slash added to it would mean the root directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

PictureStore PictureStore::ofCurrentFirm()
{
    return PictureStore(firmSettings().pictureFolder);
}

QString PictureStore::filePath(const QString& name) const
{
    return existingPathNoCase(m_folder + name);
}

bool PictureStore::contains(const QString& name) const
{
    return !name.isEmpty() && QFileInfo(filePath(name)).isFile();
}

QString PictureStore::storedName(const QString& sourceFile)
{
    const QString name = QFileInfo(sourceFile).fileName();
    if (name.size() <= kNameLimit)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // Such an extension leaves no room for a base. The count below would be zero or negative, and
    // left() with a negative count returns the whole string.
    if (extension.size() >= kNameLimit)
        return name.left(kNameLimit);
    // The extension is kept whole and the base gives way: ".jpeg" leaves kNameLimit - 5 characters
    // for it. Without a dot, left(-1) returns the whole name, which is then simply cut at the
    // limit.
    return name.left(dot).left(kNameLimit - extension.size()) + extension;
}

QString PictureStore::copyIn(const QString& sourceFile) const
{
    // Resolving the folder first keeps mkpath from making a second one that differs only in case.
    const QString folder = existingPathNoCase(m_folder);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        ui().error(QStringLiteral("Nelze vytvořit adresář pro úložiště obrázků ") +
                   shown(m_folder));
        return QString();
    }
    const QString name = storedName(sourceFile);
    if (name != QFileInfo(sourceFile).fileName())
        ui().warning(QStringLiteral("Maximální délka názvu souboru včetně přípony je ") +
                     QString::number(kNameLimit) +
                     QStringLiteral(" znaků. Do interního úložiště obrázků bude soubor "
                                    "zkopírován s oříznutým názvem \"") +
                     name + QStringLiteral("\"."));

    QString target = existingPathNoCase(folder + name);
    const QString source = QFileInfo(sourceFile).absoluteFilePath();
    // This has to come before the overwrite branch, which removes the target: if that were the
    // source itself, nothing would be left to copy.
    if (source.compare(QFileInfo(target).absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return QFileInfo(target).fileName(); // already this file of the store

    if (QFileInfo::exists(target)) {
        // Declining returns an empty string just as a failure does, but without an error message.
        if (!ui().confirm(QStringLiteral("Soubor s názvem ") + name +
                          QStringLiteral(" již v úložišti obrázků existuje. Opravdu ho chcete "
                                         "přepsat?")))
            return QString();
        // The stored file takes the new name's spelling.
        if (!QFile::remove(target)) {
            ui().error(QStringLiteral("Při kopírování souboru ") + shown(sourceFile) +
                       QStringLiteral(" na ") + shown(target) + QStringLiteral(" došlo k chybě."));
            return QString();
        }
    }
    // Until now target may hold the old spelling, such as FOTO.JPG for a new foto.jpg. QFile::copy
    // does not overwrite an existing file, which is why the old one had to be removed first.
    target = folder + name;
    if (!QFile::copy(sourceFile, target)) {
        ui().error(QStringLiteral("Při kopírování souboru ") + shown(sourceFile) +
                   QStringLiteral(" na ") + shown(target) + QStringLiteral(" došlo k chybě."));
        return QString();
    }
    return name;
}

void PictureStore::openExternally(const QString& name) const
{
    const QString file = filePath(name);
    // An empty name makes filePath return the folder itself, which may well exist, so it needs its
    // own test.
    if (name.isEmpty() || !QFileInfo::exists(file)) {
        ui().warning(QStringLiteral("Soubor ") + shown(file) + QStringLiteral(" neexistuje!"));
        return;
    }
    // Only a missing association gets a message here; other results of openUrl are passed over.
    if (ui().openUrl(file) == Ui::ShellResult::NoAssociation)
        ui().information(QStringLiteral("Se souborem ") + shown(file) +
                         QStringLiteral(" není asociován žádný program."));
}

QString PictureStore::description() const
{
    return QStringLiteral("Program používá společné úložiště, do kterého kopíruje všechny nově "
                          "přidané obrázky. Složka s úložištěm obrázků:\r\r") +
           shown(m_folder);
}
