#include "import/XlsSource.h"

#include "import/IsolatedCheck.h"
#include "import/SheetTable.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace {

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Whether an OLE2 file is an encrypted workbook: an encrypted .xlsx holds the
// stream "EncryptedPackage" (named in UTF-16 in the directory); an encrypted .xls
// has the record FILEPASS (0x002F) right after the BOF record that opens its
// workbook stream, which starts on a sector boundary.
bool isEncryptedWorkbook(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray package =
        QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    static const QByteArray bof = QByteArray("\x09\x08\x10\x00", 4);
    bool bofSeen = false;
    QByteArray tail;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        if (QByteArray(tail + chunk).contains(package))
            return true;
        for (qsizetype at = 0; !bofSeen && at + 24 <= chunk.size(); at += 512) {
            if (chunk.mid(at, 4) == bof && chunk[at + 6] == '\x05' && chunk[at + 7] == '\x00') {
                bofSeen = true; // the first workbook BOF decides
                if (chunk[at + 20] == '\x2F' && chunk[at + 21] == '\x00')
                    return true;
            }
        }
        tail = chunk.right(package.size());
    }
    return false;
}

// FreeXL crashes on some damaged workbooks (found by fuzzing): a copy of this
// process opens the workbook and reads every cell first. A workbook FreeXL
// refuses passes; the reader reports the refusal itself.
bool workbookReadsSafely(const QByteArray& path)
{
    return passesIsolatedCheck([&path] {
        const void* handle = nullptr;
        if (freexl_open(path.constData(), &handle) != FREEXL_OK || !handle)
            return 0;
        unsigned int sheets = 0;
        freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
        for (unsigned int s = 0; s < sheets && s < 65535; ++s) {
            unsigned int rows = 0;
            unsigned short columns = 0;
            const char* name = nullptr;
            freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &name);
            if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(s)) !=
                    FREEXL_OK ||
                freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
                continue;
            for (unsigned int r = 0; r < rows; ++r) {
                for (unsigned short c = 0; c < columns; ++c) {
                    FreeXL_CellValue cell;
                    freexl_get_cell_value(handle, r, c, &cell);
                }
            }
        }
        freexl_close(handle);
        return 0;
    });
}

struct FreeXlCloser {
    void operator()(const void* handle) const { freexl_close(handle); }
};
using XlsHandle = std::shared_ptr<const void>;

QVariant cellValue(const void* handle, unsigned int row, unsigned short column)
{
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return qint64(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return sheetNumber(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FREEXL_CELL_DATE: {
        const QDate date =
            QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case FREEXL_CELL_DATETIME: {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            return {};
        return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
    }
    case FREEXL_CELL_TIME: {
        const QTime time = QTime::fromString(QString::fromLatin1(cell.value.text_value),
                                             QStringLiteral("HH:mm:ss"));
        return time.isValid() ? QVariant(QDateTime(QDate(1899, 12, 30), time)) : QVariant();
    }
    default:
        return {};
    }
}

class XlsRowReader : public ImportRowReader {
public:
    XlsRowReader(XlsHandle handle, unsigned short sheet, unsigned int firstRow, unsigned int rows,
                 int columns)
        : m_handle(std::move(handle)), m_sheet(sheet), m_row(firstRow), m_rows(rows),
          m_values(size_t(columns))
    {
        m_rowCount = rows > firstRow ? qint64(rows - firstRow) : 0;
    }

    bool next() override
    {
        // One worksheet is active in a workbook at a time: select it on every row.
        if (freexl_select_active_worksheet(m_handle.get(), m_sheet) != FREEXL_OK)
            throw ImportError(QStringLiteral("List sešitu nelze přečíst."));
        while (m_row < m_rows) {
            bool any = false;
            for (size_t c = 0; c < m_values.size(); ++c) {
                m_values[c] = cellValue(m_handle.get(), m_row, static_cast<unsigned short>(c));
                any = any || m_values[c].isValid();
            }
            ++m_row;
            if (any)
                return true;
        }
        return false;
    }

    QVariant value(int index) const override
    {
        return index >= 0 && size_t(index) < m_values.size() ? m_values[size_t(index)] : QVariant();
    }

    qint64 rowCountHint() const override { return m_rowCount; }

private:
    XlsHandle m_handle;
    unsigned short m_sheet;
    unsigned int m_row;
    unsigned int m_rows;
    std::vector<QVariant> m_values;
    qint64 m_rowCount;
};

class XlsSource : public ImportSource {
public:
    explicit XlsSource(const QString& path) : m_path(path)
    {
        const QString name = fileNameOf(path);
        if (isEncryptedWorkbook(path))
            throw ImportError(
                QStringLiteral("Sešit %1 je zašifrovaný (chráněný heslem pro otevření). Program ho "
                               "nemůže přečíst; uložte ho v Excelu bez hesla.")
                    .arg(name));
        if (isEncryptedWorkbook(path))
            throw ImportError(
                QStringLiteral("Sešit %1 je zašifrovaný (chráněný heslem pro otevření). Program ho "
                               "nemůže přečíst; uložte ho v Excelu bez hesla.")
                    .arg(name));
        if (!workbookReadsSafely(QFile::encodeName(path)))
            throw ImportError(
                QStringLiteral("Sešit %1 je poškozený, program ho nedokáže přečíst.").arg(name));
        const void* raw = nullptr;
        const int rc = freexl_open(QFile::encodeName(path).constData(), &raw);
        m_handle = XlsHandle(raw, FreeXlCloser());
        if (rc != FREEXL_OK || !raw) {
            if (rc == FREEXL_INSUFFICIENT_MEMORY)
                throw ImportError(QStringLiteral("Na přečtení sešitu %1 nestačí paměť.").arg(name));
            if (rc == FREEXL_OK) // FreeXL gave up without saying why
                throw ImportError(
                    QStringLiteral(
                        "Sešit %1 se nepodařilo přečíst: je poškozený nebo obsahuje části, "
                        "kterým program nerozumí. Uložte ho v Excelu znovu, nejlépe jako "
                        ".xlsx.")
                        .arg(name));
            throw ImportError(
                QStringLiteral("Soubor %1 není sešit MS Excel, nebo je poškozený (kód chyby %2).")
                    .arg(name)
                    .arg(rc));
        }
        unsigned int info = 0;
        if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED)
            throw ImportError(
                QStringLiteral("Sešit %1 je zašifrovaný (chráněný heslem pro otevření). Program ho "
                               "nemůže přečíst; uložte ho v Excelu bez hesla.")
                    .arg(name));
        if (freexl_get_info(raw, FREEXL_BIFF_VERSION, &info) == FREEXL_OK &&
            info != FREEXL_BIFF_VER_5 && info != FREEXL_BIFF_VER_8)
            throw ImportError(
                QStringLiteral("Sešit %1 je ve starém formátu Excelu (verze 4 nebo starší), který "
                               "program neumí číst. Uložte ho v Excelu jako sešit .xls nebo .xlsx.")
                    .arg(name));
        unsigned int sheets = 0;
        if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
            throw ImportError(QStringLiteral("Seznam listů sešitu %1 nelze přečíst.").arg(name));
        for (unsigned int i = 0; i < sheets && i < 65535; ++i) {
            const char* sheetName = nullptr;
            if (freexl_get_worksheet_name(raw, static_cast<unsigned short>(i), &sheetName) !=
                    FREEXL_OK ||
                !sheetName)
                throw ImportError(
                    QStringLiteral("Seznam listů sešitu %1 nelze přečíst.").arg(name));
            m_sheets.append(QString::fromUtf8(sheetName));
        }
    }

    QStringList tables() override
    {
        QStringList names;
        for (const QString& sheet : m_sheets)
            names.append(sheetTableName(sheet));
        return names;
    }

    QStringList columns(const QString& table) override { return layout(table).columns; }

    std::unique_ptr<ImportRowReader> readRows(const QString& table) override
    {
        const Layout l = layout(table);
        return std::make_unique<XlsRowReader>(m_handle, l.sheet, l.headerRow + 1, l.rows,
                                              int(l.columns.size()));
    }

private:
    struct Layout {
        unsigned short sheet = 0;
        unsigned int headerRow = 0;
        unsigned int rows = 0;
        QStringList columns;
    };

    // The sheet of a table, its first non-empty row and the columns it names.
    Layout layout(const QString& table)
    {
        const int index = findSheet(m_sheets, table);
        if (index < 0)
            throw ImportError(
                QStringLiteral("List %1 v sešitu %2 není.").arg(table, fileNameOf(m_path)));
        Layout l;
        l.sheet = static_cast<unsigned short>(index);
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(m_handle.get(), l.sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle.get(), &l.rows, &columns) != FREEXL_OK)
            throw ImportError(
                QStringLiteral("List %1 sešitu %2 nelze přečíst.").arg(table, fileNameOf(m_path)));
        for (l.headerRow = 0; l.headerRow < l.rows; ++l.headerRow) {
            std::vector<QVariant> header(columns);
            bool any = false;
            for (unsigned short c = 0; c < columns; ++c) {
                header[c] = cellValue(m_handle.get(), l.headerRow, c);
                any = any || header[c].isValid();
            }
            if (any) {
                l.columns = headerColumns(header);
                break;
            }
        }
        return l;
    }

    QString m_path;
    XlsHandle m_handle;
    QStringList m_sheets;
};

} // namespace

std::unique_ptr<ImportSource> openXlsSource(const QString& path)
{
    return std::make_unique<XlsSource>(path);
}
