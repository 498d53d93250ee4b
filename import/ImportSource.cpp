/*
 * Opens an import file with the reader for its format and derives the table name for the
 * single-table formats. openImportSource first checks that the path names an existing file, then
 * picks the reader by the requested type; for Excel, openExcelSource goes by the first bytes of
 * the file, not its extension. Failures found here are thrown as ImportError with a Czech
 * sentence.
 */
#include "import/ImportSource.h"

#include "import/AccessSource.h"
#include "import/DbfSource.h"
#include "import/TextSource.h"
#include "import/XlsSource.h"
#include "import/XlsxSource.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The file name after the last folder separator of either kind: definitions
// made on Windows keep paths with backslashes.
QString fileNameOf(const QString& path)
{
    // lastIndexOf gives -1 for an absent separator, so a bare name yields cut -1 and mid(0)
    // returns it whole.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

std::unique_ptr<ImportSource> openExcelSource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(
            QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, file.errorString()));
    const QByteArray head = file.read(8);
    file.close();
    static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // A file shorter than eight bytes gives a shorter head, which cannot equal the signature and
    // falls through to the tests below.
    if (head == ole2)
        return openXlsSource(path);
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return openXlsxSource(path);
    // A bare BIFF2-BIFF4 stream starts with its BOF record (0x0009, 0x0209, 0x0409).
    if (head.size() >= 2 && (head[0] == '\x09') &&
        (head[1] == '\x00' || head[1] == '\x02' || head[1] == '\x04'))
        throw ImportError(
            QStringLiteral("Sešit %1 je ve starém formátu Excelu (verze 4 nebo starší), který "
                           "program neumí číst. Uložte ho v Excelu jako sešit .xls nebo .xlsx.")
                .arg(fileNameOf(path)));
    throw ImportError(QStringLiteral("Soubor %1 není sešit MS Excel.").arg(fileNameOf(path)));
}

} // namespace

std::unique_ptr<ImportSource> openImportSource(const QString& path, ImportSourceType type)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ImportError(QStringLiteral("Soubor %1 neexistuje.").arg(path));
    if (!info.isFile())
        throw ImportError(QStringLiteral("%1 není soubor.").arg(path));
    switch (type) {
    case ImportSourceType::Access:
        return openAccessSource(path);
    case ImportSourceType::Excel:
        return openExcelSource(path);
    case ImportSourceType::DBase:
        return openDbfSource(path);
    case ImportSourceType::Text:
        return openTextSource(path);
    }
    // Reached only when type holds a number outside the enum, since each named value returns
    // above.
    throw ImportError(QStringLiteral("Neznámý druh zdroje dat."));
}

QString importTableName(const QString& path, ImportSourceType type)
{
    const QString name = fileNameOf(path);
    switch (type) {
    case ImportSourceType::DBase: {
        // Only the last dot counts: "a.b.dbf" gives "a.b".
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? name : name.left(dot);
    }
    case ImportSourceType::Text: {
        // The extension's dot is replaced too: "a.b.csv" becomes "a#b#csv".
        QString table = name;
        return table.replace(QLatin1Char('.'), QLatin1Char('#'));
    }
    default:
        return {}; // Access tables and Excel sheets are chosen inside the file
    }
}
