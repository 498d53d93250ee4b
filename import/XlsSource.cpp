#include "import/XlsSource.h"

#include "import/CompoundFile.h"
#include "import/SheetTable.h"
#include "import/XlsxSource.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Record types of the workbook stream (BIFF5 and BIFF8).
enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
    // The BOF records of Excel 2, 3 and 4.
    kBof2 = 0x0009,
    kBof3 = 0x0209,
    kBof4 = 0x0409,
};

quint16 u16(const char* p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 u32(const char* p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 |
           quint32(uchar(p[3])) << 24;
}

double f64(const char* p)
{
    const quint64 bits = quint64(u32(p)) | quint64(u32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A part of the workbook that cannot be read, as a Czech phrase; the reader
// turns it into an ImportError that names the file (and the sheet).
struct Broken {
    QString part;
};

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The records of the workbook stream from a position on: a type, a length and
// that many bytes each.
class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : m_stream(stream), m_next(at) {}

    // Moves to the next record; false at the end of the stream.
    bool next()
    {
        if (m_next < 0 || m_next + 4 > m_stream.size())
            return false;
        const char* p = m_stream.constData() + m_next;
        type = u16(p);
        size = u16(p + 2);
        if (m_next + 4 + size > m_stream.size())
            throw Broken{QStringLiteral("záznam na konci proudu je useknutý")};
        data = p + 4;
        m_next += 4 + size;
        return true;
    }

    // The type of the record after the current one, 0 at the end of the stream.
    quint16 peek() const
    {
        return m_next + 4 <= m_stream.size() ? u16(m_stream.constData() + m_next) : 0;
    }

    // Throws unless the current record has at least `bytes` bytes.
    void need(int bytes, const char* what) const
    {
        if (size < bytes)
            throw Broken{
                QStringLiteral("záznam %1 je kratší, než má být").arg(QString::fromLatin1(what))};
    }

    quint16 type = 0;
    quint16 size = 0;
    const char* data = nullptr;

private:
    const QByteArray& m_stream;
    qsizetype m_next;
};

// The bytes of a record and of the CONTINUE records after it, read across their
// borders. Characters of a BIFF8 text that go on in the next piece start it with
// a new option byte (bit 0: two bytes a character).
class Pieces {
public:
    explicit Pieces(QString cut) : m_cut(std::move(cut)) {}

    void add(const char* data, qsizetype size) { m_pieces.push_back({data, size}); }

    bool atEnd()
    {
        skipEmpty();
        return m_piece >= m_pieces.size();
    }

    quint8 byte()
    {
        if (atEnd())
            throw Broken{m_cut};
        return quint8(m_pieces[m_piece].data[m_pos++]);
    }

    quint16 word()
    {
        const quint16 low = byte();
        return quint16(low | byte() << 8);
    }

    quint32 dword()
    {
        const quint32 low = word();
        return low | quint32(word()) << 16;
    }

    // Skips `count` bytes, or to the end of the last piece.
    void skip(quint64 count)
    {
        while (count > 0 && !atEnd()) {
            const quint64 n = std::min<quint64>(count, quint64(m_pieces[m_piece].size - m_pos));
            m_pos += qsizetype(n);
            count -= n;
        }
    }

    QString chars(int count, bool wide)
    {
        QString out;
        out.reserve(std::min<qsizetype>(count, 8224));
        while (count > 0) {
            if (m_piece >= m_pieces.size())
                throw Broken{m_cut};
            const Piece& piece = m_pieces[m_piece];
            if (m_pos >= piece.size) {
                if (m_piece + 1 >= m_pieces.size())
                    throw Broken{m_cut};
                ++m_piece;
                m_pos = 0;
                if (m_pieces[m_piece].size > 0)
                    wide = (quint8(m_pieces[m_piece].data[m_pos++]) & 1) != 0;
                continue;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype available = (piece.size - m_pos) / width;
            if (available == 0)
                throw Broken{m_cut}; // half a character before the border
            const int n = int(std::min<qsizetype>(count, available));
            const char* p = piece.data + m_pos;
            if (wide) {
                for (int i = 0; i < n; ++i)
                    out.append(QChar(u16(p + 2 * i)));
            } else {
                out.append(QString::fromLatin1(p, n));
            }
            m_pos += n * width;
            count -= n;
        }
        return out;
    }

    // A BIFF8 text: its length (a byte or two), the option byte, the counts of
    // formatting runs and of phonetic data when the options say so, the
    // characters, then the runs and the phonetic data (skipped).
    QString unicodeString(bool byteLength)
    {
        const int count = byteLength ? byte() : word();
        const quint8 options = byte();
        const quint16 runs = (options & 0x08) ? word() : 0;
        const quint32 phonetic = (options & 0x04) ? dword() : 0;
        QString text = chars(count, (options & 0x01) != 0);
        skip(quint64(runs) * 4 + phonetic);
        return text;
    }

private:
    struct Piece {
        const char* data;
        qsizetype size;
    };

    void skipEmpty()
    {
        while (m_piece < m_pieces.size() && m_pos >= m_pieces[m_piece].size) {
            ++m_piece;
            m_pos = 0;
        }
    }

    std::vector<Piece> m_pieces;
    size_t m_piece = 0;
    qsizetype m_pos = 0;
    QString m_cut;
};

// An RK number: a 30-bit integer or the high 30 bits of a double, maybe
// multiplied by 100.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

// The decoder of 8-bit texts (BIFF5) for a CODEPAGE record's number.
QByteArray codePageName(int page)
{
    switch (page) {
    case 367:  // ASCII
    case 1200: // UTF-16: see Workbook::text8

    case 32769: // Windows Latin 1 as Excel 2 wrote it
        return "windows-1252";
    case 10000:
    case 32768:
        return "macintosh";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    default:
        break;
    }
    if (page >= 1250 && page <= 1258)
        return "windows-" + QByteArray::number(page);
    if (page >= 437 && page <= 869)
        return "IBM" + QByteArray::number(page);
    return "windows-1250"; // no record: Czech Windows, where such workbooks come from
}

enum class Kind : quint8 { Number, Date, Bool, SharedText, OwnText };

struct Cell {
    quint32 row;
    quint16 col;
    Kind kind;
    quint32 text; // SharedText: index into the shared strings; OwnText: into the sheet's texts
    double number;
};

struct SheetCells {
    std::vector<Cell> cells; // by row, then column
    std::vector<QString> texts;
};

struct Sheet {
    QString name;
    quint32 offset;     // of its BOF record in the workbook stream
    QByteArray name8{}; // a BIFF5 name, decoded once the code page is known
};

// The workbook stream and what its global records say.
class Workbook {
public:
    Workbook(QByteArray stream, bool bookStream, const QString& fileName)
        : m_stream(std::move(stream)), m_fileName(fileName)
    {
        try {
            readGlobals(bookStream);
        } catch (const Broken& broken) {
            throw ImportError(
                QStringLiteral("Sešit %1 je poškozený: %2.").arg(m_fileName, broken.part));
        }
    }

    const std::vector<Sheet>& sheets() const { return m_sheets; }

    std::shared_ptr<const SheetCells> readSheet(size_t index) const
    {
        try {
            return cellsOf(m_sheets[index]);
        } catch (const Broken& broken) {
            throw ImportError(QStringLiteral("List %1 sešitu %2 je poškozený: %3.")
                                  .arg(m_sheets[index].name, m_fileName, broken.part));
        }
    }

    QVariant value(const Cell& cell, const SheetCells& sheet) const
    {
        switch (cell.kind) {
        case Kind::Number:
            return sheetNumber(cell.number);
        case Kind::Date:
            return sheetDate(cell.number, m_date1904);
        case Kind::Bool:
            return cell.number != 0;
        case Kind::SharedText: {
            const QString& text = m_sst[cell.text];
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case Kind::OwnText:
            return sheet.texts[cell.text];
        }
        return {};
    }

private:
    // An 8-bit text of an Excel 5/95 workbook in its code page. Gnumeric writes
    // such workbooks with the code page 1200 (UTF-16) and then stores a text of
    // ASCII letters in bytes, any other in UTF-16 with its length in bytes: a
    // text is taken as UTF-16 when its length is even and its odd bytes are the
    // high bytes of characters (a zero byte, which no 8-bit text has, or all of
    // them control codes: Central European, Greek, Cyrillic letters).
    QString text8(const char* data, qsizetype size) const
    {
        if (m_utf16Bytes && size > 0 && size % 2 == 0) {
            bool zero = false;
            bool control = true;
            for (qsizetype i = 1; i < size; i += 2) {
                zero = zero || data[i] == 0;
                control = control && uchar(data[i]) < 0x20;
            }
            if (zero || control) {
                QString text;
                text.reserve(size / 2);
                for (qsizetype i = 0; i < size; i += 2)
                    text.append(QChar(u16(data + i)));
                return text;
            }
        }
        return m_decoder.decode(QByteArrayView(data, size));
    }

    [[noreturn]] void encrypted() const
    {
        throw ImportError(
            QStringLiteral("Sešit %1 je zašifrovaný (chráněný heslem pro otevření). Program ho "
                           "nemůže přečíst; uložte ho v Excelu bez hesla.")
                .arg(m_fileName));
    }

    void readGlobals(bool bookStream)
    {
        Records r(m_stream, 0);
        if (!r.next())
            throw Broken{QStringLiteral("proud Workbook je prázdný")};
        if (r.type == kBof2 || r.type == kBof3 || r.type == kBof4)
            throw ImportError(
                QStringLiteral("Sešit %1 je ve starém formátu Excelu (verze 4 nebo starší), "
                               "který program neumí číst. Uložte ho v Excelu jako sešit .xls "
                               "nebo .xlsx.")
                    .arg(m_fileName));
        if (r.type != kBof)
            throw Broken{QStringLiteral("proud Workbook nezačíná záznamem BOF")};
        const quint16 version = r.size >= 2 ? u16(r.data) : 0;
        m_biff8 = version == 0x0600 || (version != 0x0500 && !bookStream);

        std::map<quint16, QByteArray> formats; // custom number formats by their index
        std::vector<quint16> xfFormats;
        while (r.next() && r.type != kEof) {
            switch (r.type) {
            case kFilePass:
                encrypted();
            case kCodePage:
                r.need(2, "CODEPAGE");
                if (!m_biff8)
                    useCodePage(u16(r.data));
                break;
            case kDateMode:
                r.need(2, "DATEMODE");
                m_date1904 = u16(r.data) == 1;
                break;
            case kBoundSheet:
                readBoundSheet(r);
                break;
            case kFormat: {
                r.need(m_biff8 ? 5 : 3, "FORMAT");
                const quint16 id = u16(r.data);
                QString code;
                if (m_biff8) {
                    Pieces in(QStringLiteral("číselný formát (FORMAT) je useknutý"));
                    in.add(r.data + 2, r.size - 2);
                    code = in.unicodeString(false);
                } else {
                    code = text8(r.data + 3, std::min<int>(quint8(r.data[2]), r.size - 3));
                }
                formats[id] = code.toUtf8();
                break;
            }
            case kXf:
                r.need(4, "XF");
                xfFormats.push_back(u16(r.data + 2));
                break;
            case kSst:
                readSst(r);
                break;
            default:
                break;
            }
        }
        for (Sheet& sheet : m_sheets) {
            if (!m_biff8)
                sheet.name = text8(sheet.name8.constData(), sheet.name8.size());
        }
        // A cell shows a date when its format's code has date or time parts, or
        // when it is one of the built-in date formats the file does not spell out.
        m_dateXf.reserve(xfFormats.size());
        for (const quint16 id : xfFormats) {
            const auto format = formats.find(id);
            m_dateXf.push_back(format != formats.end() ? xlsxIsDateFormat(0, format->second)
                                                       : xlsxIsDateFormat(id, QByteArray()));
        }
    }

    void useCodePage(int page)
    {
        m_utf16Bytes = page == 1200;
        m_decoder =
            QStringDecoder(codePageName(page).constData(), QStringConverter::Flag::Stateless);
        if (!m_decoder.isValid())
            m_decoder = QStringDecoder("windows-1250", QStringConverter::Flag::Stateless);
    }

    void readBoundSheet(const Records& r)
    {
        r.need(m_biff8 ? 8 : 7, "BOUNDSHEET");
        const quint32 offset = u32(r.data);
        const quint8 type = quint8(r.data[5]);
        QString name;
        QByteArray name8;
        if (m_biff8) {
            Pieces in(QStringLiteral("název listu (BOUNDSHEET) je useknutý"));
            in.add(r.data + 6, r.size - 6);
            name = in.unicodeString(true);
        } else {
            name8 = QByteArray(r.data + 7, std::min<int>(quint8(r.data[6]), r.size - 7));
        }
        // Chart sheets (2), macro sheets (1) and modules (6) hold no table.
        if (type == 0)
            m_sheets.push_back({name, offset, name8});
    }

    // The shared strings: the SST record and the CONTINUE records after it.
    void readSst(Records& r)
    {
        r.need(8, "SST");
        const quint32 unique = u32(r.data + 4);
        Pieces in(QStringLiteral("tabulka sdílených textů (SST) končí uprostřed textu"));
        in.add(r.data + 8, r.size - 8);
        qsizetype bytes = r.size - 8;
        while (r.peek() == kContinue && r.next()) {
            in.add(r.data, r.size);
            bytes += r.size;
        }
        // Each text takes at least three bytes: no more are reserved than fit.
        m_sst.reserve(std::min<size_t>(unique, size_t(bytes / 3)));
        for (quint32 i = 0; i < unique && !in.atEnd(); ++i)
            m_sst.push_back(in.unicodeString(false));
    }

    std::shared_ptr<const SheetCells> cellsOf(const Sheet& sheet) const
    {
        auto out = std::make_shared<SheetCells>();
        std::vector<Cell>& cells = out->cells;
        bool sorted = true;
        auto add = [&](quint16 row, quint16 col, Kind kind, double number, quint32 text) {
            if (!cells.empty() &&
                (cells.back().row > row || (cells.back().row == row && cells.back().col > col)))
                sorted = false;
            cells.push_back({row, col, kind, text, number});
        };
        auto addNumber = [&](quint16 row, quint16 col, quint16 xf, double number) {
            const bool date = xf < m_dateXf.size() && m_dateXf[xf];
            add(row, col, date ? Kind::Date : Kind::Number, number, 0);
        };
        auto addText = [&](quint16 row, quint16 col, QString text) {
            if (text.isEmpty())
                return;
            out->texts.push_back(std::move(text));
            add(row, col, Kind::OwnText, 0, quint32(out->texts.size() - 1));
        };
        // A text of a LABEL, RSTRING or STRING record from `at` on.
        auto recordText = [&](Records& r, int at, bool continued) {
            if (!m_biff8) {
                r.need(at + 2, "LABEL");
                const int count = std::min<int>(u16(r.data + at), r.size - at - 2);
                return text8(r.data + at + 2, count);
            }
            Pieces in(QStringLiteral("text buňky je delší než jeho záznam"));
            in.add(r.data + at, r.size - at);
            while (continued && r.peek() == kContinue && r.next())
                in.add(r.data, r.size);
            return in.unicodeString(false);
        };

        if (sheet.offset >= quint32(m_stream.size()))
            throw Broken{QStringLiteral("začátek listu leží mimo proud Workbook")};
        Records r(m_stream, qsizetype(sheet.offset));
        if (!r.next() || r.type != kBof)
            throw Broken{QStringLiteral("list nezačíná záznamem BOF")};
        int depth = 1; // charts embedded in the sheet are streams of their own inside it
        bool stringPending = false;
        quint16 pendingRow = 0;
        quint16 pendingCol = 0;
        while (r.next()) {
            if (r.type == kBof) {
                ++depth;
                continue;
            }
            if (r.type == kEof) {
                if (--depth == 0)
                    break;
                continue;
            }
            if (depth > 1)
                continue;
            const bool cell = r.type == kNumber || r.type == kRk || r.type == kMulRk ||
                              r.type == kLabelSst || r.type == kLabel || r.type == kRString ||
                              r.type == kBoolErr || r.type == kFormula;
            if (cell)
                stringPending = false;
            switch (r.type) {
            case kNumber:
                r.need(14, "NUMBER");
                addNumber(u16(r.data), u16(r.data + 2), u16(r.data + 4), f64(r.data + 6));
                break;
            case kRk:
                r.need(10, "RK");
                addNumber(u16(r.data), u16(r.data + 2), u16(r.data + 4), rkValue(u32(r.data + 6)));
                break;
            case kMulRk: {
                r.need(6, "MULRK");
                const quint16 row = u16(r.data);
                const quint16 first = u16(r.data + 2);
                const int count = (r.size - 6) / 6;
                for (int i = 0; i < count && first + i <= 0xFFFF; ++i)
                    addNumber(row, quint16(first + i), u16(r.data + 4 + 6 * i),
                              rkValue(u32(r.data + 6 + 6 * i)));
                break;
            }
            case kLabelSst: {
                r.need(10, "LABELSST");
                const quint32 index = u32(r.data + 6);
                if (index >= m_sst.size())
                    throw Broken{QStringLiteral(
                        "buňka odkazuje na text, který v tabulce sdílených textů (SST) není")};
                add(u16(r.data), u16(r.data + 2), Kind::SharedText, 0, index);
                break;
            }
            case kLabel:
            case kRString:
                r.need(6, r.type == kLabel ? "LABEL" : "RSTRING");
                addText(u16(r.data), u16(r.data + 2), recordText(r, 6, false));
                break;
            case kBoolErr:
                r.need(8, "BOOLERR");
                if (r.data[7] == 0) // an error value (#N/A ...) reads empty
                    add(u16(r.data), u16(r.data + 2), Kind::Bool, r.data[6] != 0 ? 1 : 0, 0);
                break;
            case kFormula: {
                // The result the formula had when the file was saved: a number, or
                // (marked by 0xFFFF in its last two bytes) a text in the STRING
                // record that follows, a boolean, an error or an empty text.
                r.need(20, "FORMULA");
                const quint16 row = u16(r.data);
                const quint16 col = u16(r.data + 2);
                if (u16(r.data + 12) != 0xFFFF) {
                    addNumber(row, col, u16(r.data + 4), f64(r.data + 6));
                } else if (r.data[6] == 0) {
                    stringPending = true;
                    pendingRow = row;
                    pendingCol = col;
                } else if (r.data[6] == 1) {
                    add(row, col, Kind::Bool, r.data[8] != 0 ? 1 : 0, 0);
                }
                break;
            }
            case kString:
                if (stringPending)
                    addText(pendingRow, pendingCol, recordText(r, 0, true));
                stringPending = false;
                break;
            default:
                break;
            }
        }
        if (!sorted) // a later record of the same cell wins, as in Excel
            std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
                return a.row != b.row ? a.row < b.row : a.col < b.col;
            });
        return out;
    }

    QByteArray m_stream;
    QString m_fileName;
    bool m_biff8 = true;
    bool m_date1904 = false;
    bool m_utf16Bytes = false;
    mutable QStringDecoder m_decoder{"windows-1250", QStringConverter::Flag::Stateless};
    std::vector<QString> m_sst;
    std::vector<bool> m_dateXf;
    std::vector<Sheet> m_sheets;
};

class XlsRowReader : public ImportRowReader {
public:
    XlsRowReader(std::shared_ptr<const Workbook> book, std::shared_ptr<const SheetCells> sheet,
                 size_t first, int columns)
        : m_book(std::move(book)), m_sheet(std::move(sheet)), m_at(first), m_values(size_t(columns))
    {
        const auto& cells = m_sheet->cells;
        for (size_t i = first; i < cells.size(); ++i) {
            if (i == first || cells[i].row != cells[i - 1].row)
                ++m_rowCount;
        }
    }

    bool next() override
    {
        const auto& cells = m_sheet->cells;
        while (m_at < cells.size()) {
            const quint32 row = cells[m_at].row;
            std::fill(m_values.begin(), m_values.end(), QVariant());
            for (; m_at < cells.size() && cells[m_at].row == row; ++m_at) {
                if (cells[m_at].col < m_values.size())
                    m_values[cells[m_at].col] = m_book->value(cells[m_at], *m_sheet);
            }
            if (std::any_of(m_values.begin(), m_values.end(),
                            [](const QVariant& v) { return v.isValid(); }))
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
    std::shared_ptr<const Workbook> m_book;
    std::shared_ptr<const SheetCells> m_sheet;
    size_t m_at;
    std::vector<QVariant> m_values;
    qint64 m_rowCount = 0;
};

class XlsSource : public ImportSource {
public:
    explicit XlsSource(const QString& path) : m_fileName(fileNameOf(path))
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ImportError(
                QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, file.errorString()));
        const qint64 size = file.size();
        QByteArray whole;
        const char* data = reinterpret_cast<const char*>(file.map(0, size));
        if (!data) {
            whole = file.readAll();
            data = whole.constData();
        }
        const CompoundFile compound(data, qint64(data == whole.constData() ? whole.size() : size),
                                    m_fileName);
        const QStringList streams = compound.streams();
        // An encrypted .xlsx is a compound file with the package encrypted inside.
        if (streams.contains(QStringLiteral("EncryptedPackage"), Qt::CaseInsensitive))
            throw ImportError(
                QStringLiteral("Sešit %1 je zašifrovaný (chráněný heslem pro otevření). Program ho "
                               "nemůže přečíst; uložte ho v Excelu bez hesla.")
                    .arg(m_fileName));
        bool bookStream = false;
        std::optional<QByteArray> stream = compound.read(QStringLiteral("Workbook"));
        if (!stream) {
            stream = compound.read(QStringLiteral("Book"));
            bookStream = true;
        }
        if (!stream)
            throw ImportError(
                QStringLiteral("Soubor %1 není sešit MS Excel: neobsahuje proud Workbook.")
                    .arg(m_fileName));
        m_book = std::make_shared<const Workbook>(std::move(*stream), bookStream, m_fileName);
        for (const Sheet& sheet : m_book->sheets())
            m_sheets.append(sheet.name);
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
        return std::make_unique<XlsRowReader>(m_book, l.cells, l.firstRow, int(l.columns.size()));
    }

private:
    struct Layout {
        std::shared_ptr<const SheetCells> cells;
        size_t firstRow = 0; // the first cell under the header row
        QStringList columns;
    };

    // The cells of a table's sheet, its first non-empty row and the columns it names.
    Layout layout(const QString& table)
    {
        const int index = findSheet(m_sheets, table);
        if (index < 0)
            throw ImportError(QStringLiteral("List %1 v sešitu %2 není.").arg(table, m_fileName));
        if (index != m_cachedIndex) {
            m_cached = nullptr;
            m_cached = m_book->readSheet(size_t(index));
            m_cachedIndex = index;
        }
        Layout l;
        l.cells = m_cached;
        const auto& cells = l.cells->cells;
        size_t at = 0;
        while (at < cells.size()) {
            const quint32 row = cells[at].row;
            std::vector<QVariant> header;
            bool any = false;
            for (; at < cells.size() && cells[at].row == row; ++at) {
                const QVariant v = m_book->value(cells[at], *l.cells);
                if (!v.isValid())
                    continue;
                if (header.size() <= cells[at].col)
                    header.resize(size_t(cells[at].col) + 1);
                header[cells[at].col] = v;
                any = true;
            }
            if (any) {
                l.columns = headerColumns(header);
                break;
            }
        }
        l.firstRow = at;
        return l;
    }

    QString m_fileName;
    std::shared_ptr<const Workbook> m_book;
    QStringList m_sheets;
    std::shared_ptr<const SheetCells> m_cached;
    int m_cachedIndex = -1;
};

} // namespace

std::unique_ptr<ImportSource> openXlsSource(const QString& path)
{
    return std::make_unique<XlsSource>(path);
}
