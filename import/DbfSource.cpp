/*
 * Reads a dBase or FoxPro table by parsing its header once and then streaming its records in
 * batches. DbfSource checks the header, fills a Table with the layout of the record, picks the
 * code page and decodes the column names. readRows() hands a copy of that Table and the shared
 * decoder to a DbfRowReader, which opens the file for itself. There next() moves to a record and
 * value() converts one field of it straight from the buffer, going to MemoFile for memo texts.
 * Failures on the way are thrown as ImportError with a Czech message for the user.
 */
#include "import/DbfSource.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cstring>
#include <vector>

namespace {

// The number helpers put values together byte by byte, so the result depends neither on the byte
// order of the machine nor on the alignment of p, which matters because fields start at arbitrary
// offsets in a record.
quint16 le16(const unsigned char* p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const unsigned char* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Needed beside le32 because the length in a FoxPro memo block is stored with its high byte first,
// unlike the numbers in the table itself.
quint32 be32(const unsigned char* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

qint64 le64(const unsigned char* p)
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return qint64(v);
}

// Decodes texts of one code page; single-byte pages through a table built once.
class CodePageDecoder {
public:
    // Decodes each of the 256 byte values alone. The table is used only if every one gives exactly
    // one QChar; the first that does not ends the probe, and decode() then runs a QStringDecoder
    // for each text.
    explicit CodePageDecoder(const QByteArray& name) : m_name(name)
    {
        QStringDecoder probe(name.constData(), QStringConverter::Flag::Stateless);
        if (!probe.isValid()) {
            // The name is replaced along with the probe because decode() builds its own decoder
            // from m_name.
            m_name = "windows-1250";
            probe = QStringDecoder(m_name.constData(), QStringConverter::Flag::Stateless);
        }
        m_singleByte = true;
        for (int b = 0; b < 256 && m_singleByte; ++b) {
            const char c = char(b);
            const QString s = probe.decode(QByteArrayView(&c, 1));
            if (s.size() == 1)
                m_table[b] = s[0];
            else
                m_singleByte = false;
        }
    }

    QString decode(const char* data, qsizetype size) const
    {
        if (m_singleByte) {
            QString text(size, Qt::Uninitialized);
            QChar* out = text.data();
            // The cast matters where char is signed: byte 0xE1 would otherwise index the table
            // with -31 instead of 225.
            for (qsizetype i = 0; i < size; ++i)
                out[i] = m_table[static_cast<unsigned char>(data[i])];
            return text;
        }
        // A fresh stateless decoder for each text keeps an incomplete sequence at the end of one
        // value from running into the next.
        QStringDecoder decoder(m_name.constData(), QStringConverter::Flag::Stateless);
        return decoder.decode(QByteArrayView(data, size));
    }

private:
    QByteArray m_name;
    bool m_singleByte = false;
    // Indexed by the unsigned byte. Filled only as far as the probe got, so its contents count
    // only while m_singleByte is true.
    std::array<QChar, 256> m_table{};
};

// Decides which memo extension is tried first, how the memo header gives the block size and how a
// block is read. It stays None for a table without memo-type fields, whose memo file is never
// opened.
enum class MemoKind { None, DBase3, DBase4, FoxPro };

// One column as value() needs it. The offset does not count the deletion flag, so the field's
// bytes start at record + 1 + offset.
struct Field {
    QString name;
    char type = 'C';
    int offset = 0; // in the record, after the deletion flag
    int length = 0;
    int decimals = 0;
    int nullBit = -1; // bit of _NullFlags that marks the value empty
};

// Only these versions give meaning to the flags byte of a field descriptor, and in them type B is
// an 8-byte double rather than a reference to a memo block.
bool isVisualFoxPro(unsigned char version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

QString tableFileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The memo file beside the table, found whatever the letter case of its name.
QString findMemoFile(const QString& path, MemoKind kind)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    // The extension that belongs to the kind goes through both the exact and the case-insensitive
    // search before the other one is tried, so it wins when both files exist.
    const QStringList extensions = kind == MemoKind::FoxPro
                                       ? QStringList{QStringLiteral("fpt"), QStringLiteral("dbt")}
                                       : QStringList{QStringLiteral("dbt"), QStringLiteral("fpt")};
    const QDir dir = info.dir();
    for (const QString& extension : extensions) {
        const QString exact = dir.filePath(base + QLatin1Char('.') + extension);
        if (QFileInfo::exists(exact))
            return exact;
        // Needed on case-sensitive file systems, where a table "adresy.dbf" may lie beside
        // "ADRESY.FPT".
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (name.compare(base + QLatin1Char('.') + extension, Qt::CaseInsensitive) == 0)
                return dir.filePath(name);
        }
    }
    return {};
}

// The memo file of a table, opened on the first memo read.
class MemoFile {
public:
    MemoFile(QString tablePath, MemoKind kind, const CodePageDecoder* decoder)
        : m_tablePath(std::move(tablePath)), m_kind(kind), m_decoder(decoder)
    {
    }

    // Turns a block number into a file position, for example block 3 with blocks of 512 bytes
    // starts at byte 1536, and reads the text there by the layout of its block. Throws ImportError
    // when the reference or the length does not fit the file.
    QString text(quint32 block)
    {
        // Must come first: the check below depends on m_blockSize and m_size, which open() takes
        // from the memo file.
        open();
        const qint64 start = qint64(block) * m_blockSize;
        // Block 0 holds the header of the memo file, so no text can start there.
        if (block == 0 || start >= m_size)
            throw damaged(QStringLiteral("odkaz na blok %1 míří mimo soubor").arg(block));
        m_file.seek(start);
        QByteArray bytes;
        if (m_kind == MemoKind::FoxPro) {
            const QByteArray head = m_file.read(8);
            if (head.size() < 8)
                throw damaged(QStringLiteral("blok %1 je neúplný").arg(block));
            const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
            // The first four bytes of the head are passed over; the next four hold the length of
            // the text without the head.
            const quint32 length = be32(h + 4);
            // Checked before reading, so a damaged length can neither ask for a huge buffer nor
            // pass a shortened text off as whole.
            if (length > m_size - start - 8)
                throw damaged(QStringLiteral("blok %1 je delší než soubor").arg(block));
            bytes = m_file.read(length);
        } else {
            const QByteArray head = m_file.read(8);
            const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
            // The block itself tells dBase IV from dBase III here, whatever m_kind says. Without
            // this mark the eight bytes already read belong to the text, hence the seek back to
            // start.
            if (head.size() == 8 && h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
                // dBase IV: the length counts the 8 bytes of the block's head.
                const quint32 length = le32(h + 4);
                // A length under 8 would wrap round in the unsigned subtraction. A stored length
                // of 20 means 12 bytes of text.
                if (length < 8 || length - 8 > m_size - start - 8)
                    throw damaged(QStringLiteral("blok %1 má chybnou délku").arg(block));
                bytes = m_file.read(length - 8);
            } else {
                // dBase III: the text runs up to the end mark 0x1A.
                m_file.seek(start);
                for (;;) {
                    // The end mark is a single byte, so it cannot be split between two chunks.
                    // Reaching the end of the file without a mark also ends the text and is no
                    // error.
                    const QByteArray chunk = m_file.read(4096);
                    if (chunk.isEmpty())
                        break;
                    const qsizetype end = chunk.indexOf('\x1A');
                    if (end >= 0) {
                        bytes.append(chunk.left(end));
                        break;
                    }
                    bytes.append(chunk);
                }
            }
        }
        return m_decoder->decode(bytes.constData(), bytes.size());
    }

private:
    ImportError damaged(const QString& what) const
    {
        return ImportError(QStringLiteral("Soubor poznámek %1 je poškozený: %2.")
                               .arg(QFileInfo(m_path).fileName(), what));
    }

    // Finds and opens the memo file and takes its size and block size. As long as no file is
    // found, nothing stays open, so each memo read searches again and throws again.
    void open()
    {
        if (m_file.isOpen())
            return;
        // Kept in a member before the header is read because damaged() takes the file name from
        // it.
        m_path = findMemoFile(m_tablePath, m_kind);
        if (m_path.isEmpty())
            throw ImportError(
                QStringLiteral("K tabulce %1 chybí soubor poznámek (%2.%3), bez něj nelze přečíst "
                               "sloupce typu memo.")
                    .arg(tableFileName(m_tablePath), QFileInfo(m_tablePath).completeBaseName(),
                         m_kind == MemoKind::FoxPro ? QStringLiteral("fpt")
                                                    : QStringLiteral("dbt")));
        m_file.setFileName(m_path);
        if (!m_file.open(QIODevice::ReadOnly))
            throw ImportError(QStringLiteral("Soubor poznámek %1 nelze otevřít: %2")
                                  .arg(m_path, m_file.errorString()));
        m_size = m_file.size();
        const QByteArray head = m_file.read(32);
        if (head.size() < 32)
            throw damaged(QStringLiteral("chybí jeho hlavička"));
        const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
        m_blockSize = 512;
        if (m_kind == MemoKind::FoxPro) {
            // FoxPro stores the block size with the high byte first: bytes 0x02 0x00 give 512. The
            // dBase IV size below is read low byte first, and dBase III stays at 512.
            m_blockSize = (h[6] << 8) | h[7];
            if (m_blockSize == 0)
                m_blockSize = 64; // the size FoxPro uses when the header leaves it out
        } else if (m_kind == MemoKind::DBase4) {
            const quint16 size = le16(h + 20);
            if (size != 0)
                m_blockSize = size;
        }
    }

    QString m_tablePath;
    QString m_path;
    MemoKind m_kind;
    // Not owned. DbfRowReader keeps the decoder alive through its own shared pointer.
    const CodePageDecoder* m_decoder;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_blockSize = 512;
};

// The layout of one table, filled by the constructor of DbfSource and copied into each reader.
// Later code relies on the checks made there, such as each field ending within recordLength.
struct Table {
    QString path;
    unsigned char version = 0;
    // Counts deleted records too, as the header does.
    quint32 recordCount = 0;
    int headerLength = 0;
    // Includes the deletion flag, the one byte in front of the fields.
    int recordLength = 0;
    // Counted like Field::offset, without the deletion flag; -1 means that no field is checked for
    // null.
    int nullFlagsOffset = -1;
    std::vector<Field> fields; // the columns, system fields left out
    MemoKind memoKind = MemoKind::None;
};

class DbfRowReader : public ImportRowReader {
public:
    // The memo reader gets its pointer from m_decoder, so m_decoder has to stay declared before
    // m_memo: members are initialised in the order of their declaration, and the parameter has
    // been moved from by then.
    DbfRowReader(const Table& table, std::shared_ptr<CodePageDecoder> decoder)
        : m_table(table), m_decoder(std::move(decoder)),
          m_memo(std::make_shared<MemoFile>(table.path, table.memoKind, m_decoder.get()))
    {
        m_file.setFileName(table.path);
        if (!m_file.open(QIODevice::ReadOnly))
            throw ImportError(QStringLiteral("Soubor %1 nelze otevřít: %2")
                                  .arg(table.path, m_file.errorString()));
        m_file.seek(table.headerLength);
        m_rowsLeft = table.recordCount;
    }

    // Moves to the next record that is not deleted, refilling the buffer when it is used up. With
    // 600 records the reads take 256, 256 and 88. A refill replaces the buffer that m_record
    // points into, so value() has to be called before the next next().
    bool next() override
    {
        for (;;) {
            if (m_rowsLeft == 0)
                return false;
            if (m_bufferPos >= m_bufferRecords) {
                const quint32 batch = std::min<quint32>(m_rowsLeft, kBatch);
                m_buffer = m_file.read(qint64(batch) * m_table.recordLength);
                // The file was long enough when the source was opened, but this handle is a new
                // one and the read can still come up short.
                if (m_buffer.size() < qint64(batch) * m_table.recordLength)
                    throw ImportError(
                        QStringLiteral("Soubor %1 je neúplný: končí dřív, než hlavička slibuje.")
                            .arg(tableFileName(m_table.path)));
                m_bufferRecords = batch;
                m_bufferPos = 0;
            }
            m_record = reinterpret_cast<const unsigned char*>(m_buffer.constData()) +
                       qsizetype(m_bufferPos) * m_table.recordLength;
            ++m_bufferPos;
            // Counted down before the deletion test, so skipped records use up the header's count
            // as well.
            --m_rowsLeft;
            if (m_record[0] != '*')
                return true;
        }
    }

    // Converts one field of the current record. A null QVariant stands for an empty or unreadable
    // value, for an index out of range and for a call before the first next(). Only a memo can
    // throw.
    QVariant value(int index) const override
    {
        if (!m_record || index < 0 || index >= int(m_table.fields.size()))
            return {};
        const Field& field = m_table.fields[size_t(index)];
        if (field.nullBit >= 0 && m_table.nullFlagsOffset >= 0) {
            // The null bits run from the lowest bit of the first byte: nullBit 10 is bit 2 of the
            // second byte.
            const unsigned char flags = m_record[1 + m_table.nullFlagsOffset + field.nullBit / 8];
            if (flags & (1 << (field.nullBit % 8)))
                return {};
        }
        const unsigned char* p = m_record + 1 + field.offset;
        const char* c = reinterpret_cast<const char*>(p);
        switch (field.type) {
        case 'C':
        case 'V': {
            qsizetype n = field.length;
            // Only the end is trimmed; leading spaces belong to the text. It works on raw bytes,
            // before decoding.
            while (n > 0 && (c[n - 1] == ' ' || c[n - 1] == '\0'))
                --n;
            if (n == 0)
                return {};
            return m_decoder->decode(c, n);
        }
        case 'N':
        case 'F':
            return number(c, field);
        case 'D':
            return date(c);
        case 'L':
            switch (c[0]) {
            case 'T':
            case 't':
            case 'Y':
            case 'y':
                return true;
            case 'F':
            case 'f':
            case 'N':
            case 'n':
                return false;
            // A space or '?' marks a logical field not filled in, which must stay apart from
            // false.
            default:
                return {};
            }
        case 'I':
            return field.length == 4 ? QVariant(qint64(qint32(le32(p)))) : QVariant();
        case 'Y':
            // Currency is a 64-bit integer in ten-thousandths: 12345 stands for 1.2345.
            return field.length == 8 ? QVariant(double(le64(p)) / 10000.0) : QVariant();
        case 'B':
            if (isVisualFoxPro(m_table.version) && field.length == 8) {
                double d;
                const qint64 bits = le64(p);
                // Copies the bit pattern, since a cast would convert the integer's value and
                // reading through a double pointer would break the aliasing rules.
                std::memcpy(&d, &bits, sizeof d);
                return d;
            }
            return {};
        case 'T':
            return dateTime(p, field);
        case 'M':
            return memo(p, field);
        default:
            return {}; // binary fields
        }
    }

    // An upper bound: deleted records are included, so next() may return true fewer times.
    qint64 rowCountHint() const override { return m_table.recordCount; }

private:
    // The record length comes from a 16-bit field, so a batch takes at most 256 * 65535 bytes,
    // just under 16 MB.
    static constexpr quint32 kBatch = 256;

    // Parses a number stored as text. "   42" in an N field without decimals gives the integer 42,
    // and "3,50" gives the double 3.5. F fields give a double even for whole numbers.
    static QVariant number(const char* c, const Field& field)
    {
        QByteArray text = QByteArray(c, field.length).trimmed();
        // Asterisks fill a field whose number did not fit its width, so there is no value to read.
        if (text.isEmpty() || text.startsWith('*'))
            return {};
        text.replace(',', '.');
        if (field.type == 'N' && field.decimals == 0 && !text.contains('.') &&
            !text.contains('e') && !text.contains('E')) {
            bool ok = false;
            const qint64 v = text.toLongLong(&ok);
            // On failure, for example with a number beyond 64 bits, the text goes on to the double
            // conversion instead of being dropped.
            if (ok)
                return v;
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }

    // Reads eight digits as year, month and day: "20240315" becomes 2024, 3 and 15. A blank date
    // fails at its first character, and an impossible one such as "20240230" fails isValid(); both
    // give null.
    static QVariant date(const char* c)
    {
        int parts[3] = {0, 0, 0};
        const int widths[3] = {4, 2, 2};
        int at = 0;
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < widths[k]; ++i, ++at) {
                if (c[at] < '0' || c[at] > '9')
                    return {};
                parts[k] = parts[k] * 10 + (c[at] - '0');
            }
        }
        const QDate d(parts[0], parts[1], parts[2]);
        return d.isValid() ? QVariant(d) : QVariant();
    }

    // Two 32-bit integers: the Julian day, then the milliseconds since midnight, so 3600000 is
    // 01:00. A day of zero or less is an empty value, while milliseconds outside one day only set
    // the time to midnight and keep the date.
    static QVariant dateTime(const unsigned char* p, const Field& field)
    {
        if (field.length != 8)
            return {};
        const qint32 julianDay = qint32(le32(p));
        const qint32 ms = qint32(le32(p + 4));
        if (julianDay <= 0)
            return {};
        const QDate day = QDate::fromJulianDay(julianDay);
        if (!day.isValid())
            return {};
        return QDateTime(day, QTime::fromMSecsSinceStartOfDay(ms >= 0 && ms < 86400000 ? ms : 0));
    }

    // A field of 4 bytes holds the block number in binary, one of another length holds it as
    // decimal digits. A blank, zero or unreadable number means no memo and gives null, whereas a
    // number that points outside the memo file throws.
    QVariant memo(const unsigned char* p, const Field& field) const
    {
        quint32 block = 0;
        if (field.length == 4) {
            block = le32(p);
        } else {
            const QByteArray text =
                QByteArray(reinterpret_cast<const char*>(p), field.length).trimmed();
            if (text.isEmpty())
                return {};
            bool ok = false;
            block = text.toUInt(&ok);
            if (!ok)
                return {};
        }
        if (block == 0)
            return {};
        const QString text = m_memo->text(block);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }

    Table m_table;
    std::shared_ptr<CodePageDecoder> m_decoder;
    // Held by pointer, so the const value() can still open the memo file and move its read
    // position.
    std::shared_ptr<MemoFile> m_memo;
    QFile m_file;
    QByteArray m_buffer;
    quint32 m_bufferRecords = 0;
    quint32 m_bufferPos = 0;
    quint32 m_rowsLeft = 0;
    // Points into m_buffer and owns nothing; null until the first next().
    const unsigned char* m_record = nullptr;
};

class DbfSource : public ImportSource {
public:
    // Reads and checks the whole header, so a source that exists has a usable layout. The file is
    // closed again on return.
    explicit DbfSource(const QString& path)
    {
        m_table.path = path;
        const QString name = tableFileName(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ImportError(
                QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, file.errorString()));
        const qint64 size = file.size();
        const QByteArray head = file.read(32);
        const auto notDbf = [&] {
            return ImportError(QStringLiteral("Soubor %1 není tabulka dBase.").arg(name));
        };
        if (head.size() < 32)
            throw notDbf();
        const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
        m_table.version = h[0];
        // The version byte is the only signature the format has, so an unlisted value counts as
        // some other kind of file.
        switch (m_table.version) {
        case 0x02:
        case 0x03:
        case 0x30:
        case 0x31:
        case 0x32:
        case 0x43:
        case 0x63:
        case 0x83:
        case 0x8B:
        case 0x8E:
        case 0xCB:
        case 0xF5:
        case 0xFB:
            break;
        case 0x04:
        case 0x8C:
            throw ImportError(
                QStringLiteral("Tabulka %1 je ve formátu dBase 7, který program neumí číst. "
                               "Uložte ji jako tabulku dBase IV nebo FoxPro.")
                    .arg(name));
        default:
            throw notDbf();
        }
        const int month = h[2];
        const int day = h[3];
        m_table.recordCount = le32(h + 4);
        m_table.headerLength = le16(h + 8);
        m_table.recordLength = le16(h + 10);
        // One byte is weak proof of the format, so the date of the last change has to be plausible
        // as well. The smallest header is 32 bytes plus the end mark. A record length of at least
        // 1 also keeps the division further down from dividing by zero.
        if (month > 12 || day > 31 || m_table.headerLength < 33 || m_table.recordLength < 1)
            throw notDbf();
        if (m_table.headerLength > size)
            throw ImportError(
                QStringLiteral("Soubor %1 je neúplný: chybí část jeho hlavičky.").arg(name));

        file.seek(0);
        const QByteArray header = file.read(m_table.headerLength);
        const auto* d = reinterpret_cast<const unsigned char*>(header.constData());
        int offset = 0;
        int nullBit = 0;
        bool terminated = false;
        // Descriptors take 32 bytes each and end at 0x0D. With two fields and a header of 97 bytes
        // they lie at 32 and 64, and the mark at 96 is not reached because 96 + 32 exceeds 97; the
        // loop then ends by its bound.
        for (int at = 32; at + 32 <= m_table.headerLength; at += 32) {
            if (d[at] == 0x0D) {
                terminated = true;
                break;
            }
            const unsigned char* fd = d + at;
            Field field;
            const char* rawName = reinterpret_cast<const char*>(fd);
            field.name = QString::fromLatin1(rawName, qsizetype(strnlen(rawName, 11))).trimmed();
            field.type = char(std::toupper(fd[11]));
            field.length = fd[16];
            field.decimals = fd[17];
            // FoxPro and Clipper keep the high byte of a long text's length in the
            // decimals; elsewhere a stray byte there must not break the layout.
            if (field.type == 'C' && field.decimals != 0 &&
                offset + field.length + field.decimals * 256 + 1 <= m_table.recordLength) {
                // Length 44 with decimals 1 gives 44 + 256 = 300 bytes. Decimals are cleared, as
                // they were part of the length.
                field.length += field.decimals * 256;
                field.decimals = 0;
            }
            const unsigned char flags = fd[18];
            field.offset = offset;
            // Advanced before system fields are skipped, because they take up room in the record
            // too. Lengths 10 and 5 put the third field at offset 15.
            offset += field.length;
            // The 1 is the deletion flag. value() reads its fields from the record on the strength
            // of this check.
            if (offset + 1 > m_table.recordLength)
                throw ImportError(
                    QStringLiteral("Soubor %1 je poškozený: pole %2 přesahuje délku záznamu.")
                        .arg(name, field.name));
            if (field.type == '0' || (isVisualFoxPro(m_table.version) && (flags & 0x01))) {
                if (field.name.compare(QLatin1String("_NullFlags"), Qt::CaseInsensitive) == 0)
                    m_table.nullFlagsOffset = field.offset;
                // Only the position of _NullFlags is kept; the field itself never reaches fields
                // or the column list.
                continue; // system fields are no columns
            }
            if (isVisualFoxPro(m_table.version) && (flags & 0x02))
                field.nullBit = nullBit++;
            if ((field.type == 'V' || field.type == 'Q') && isVisualFoxPro(m_table.version))
                ++nullBit; // the bit telling a variable field's length
            if (field.type == 'M' || (field.type == 'B' && !isVisualFoxPro(m_table.version)) ||
                field.type == 'G' || field.type == 'P')
                m_table.memoKind = memoKind();
            // Numbered by its place among the columns, so a nameless third column becomes F3.
            if (field.name.isEmpty())
                field.name = QStringLiteral("F%1").arg(m_table.fields.size() + 1);
            m_table.fields.push_back(field);
        }
        // A missing end mark alone is no fault, since the loop often stops just before it. Without
        // fields, though, nothing shows that this was a table.
        if (!terminated && m_table.fields.empty())
            throw notDbf();
        // Drops the null flags when the bits handed out would not fit into the record, so value()
        // does not read past it. Nine bits, for example, need two bytes.
        if (m_table.nullFlagsOffset >= 0 &&
            m_table.nullFlagsOffset + (nullBit + 7) / 8 + 1 > m_table.recordLength)
            m_table.nullFlagsOffset = -1;
        // Rounding down ignores a lone end-of-file byte: 498 bytes with a header of 97 and records
        // of 20 leave 401, which makes 20 records. Surplus records are accepted and left unread.
        const qint64 available = (size - m_table.headerLength) / m_table.recordLength;
        if (available < qint64(m_table.recordCount))
            throw ImportError(
                QStringLiteral("Soubor %1 je neúplný nebo poškozený: hlavička uvádí %2 záznamů, "
                               "soubor jich obsahuje jen %3.")
                    .arg(name)
                    .arg(m_table.recordCount)
                    .arg(available));
        m_decoder = std::make_shared<CodePageDecoder>(codePage(path, h[29]));
        for (Field& field : m_table.fields) {
            // Latin-1 maps each byte to the character of the same number, so this gives back the
            // raw bytes of the name. They can be decoded only now that the code page is known.
            const QByteArray raw = field.name.toLatin1();
            field.name = m_decoder->decode(raw.constData(), raw.size());
            m_columns.append(field.name);
        }
        m_tableName = importTableName(path, ImportSourceType::DBase);
    }

    QStringList tables() override { return {m_tableName}; }

    QStringList columns(const QString& table) override
    {
        checkTable(table);
        return m_columns;
    }

    // The reader copies the table layout and shares ownership of the decoder, so it can outlive
    // this source, and several readers can run side by side, each with its own file position.
    std::unique_ptr<ImportRowReader> readRows(const QString& table) override
    {
        checkTable(table);
        return std::make_unique<DbfRowReader>(m_table, m_decoder);
    }

private:
    // Depends on the version being set already. The split between dBase III and IV matters only
    // for the block size.
    MemoKind memoKind() const
    {
        switch (m_table.version) {
        case 0x83:
            return MemoKind::DBase3;
        case 0x8B:
        case 0x8E:
        case 0xCB:
            return MemoKind::DBase4;
        default:
            return MemoKind::FoxPro;
        }
    }

    // The first .cpg file with a known page wins over the language byte. One that cannot be opened
    // or names an unknown page is passed over, and windows-1250 is the last resort.
    static QByteArray codePage(const QString& path, unsigned char languageByte)
    {
        const QFileInfo info(path);
        const QDir dir = info.dir();
        const QString cpgName = info.completeBaseName() + QStringLiteral(".cpg");
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (name.compare(cpgName, Qt::CaseInsensitive) != 0)
                continue;
            QFile cpg(dir.filePath(name));
            if (cpg.open(QIODevice::ReadOnly)) {
                const QByteArray page = dbfCodePageForCpg(cpg.read(64));
                if (!page.isEmpty())
                    return page;
            }
        }
        const QByteArray page = dbfCodePageForLanguage(languageByte);
        return page.isEmpty() ? QByteArray("windows-1250") : page;
    }

    // Accepts the table's import name as well as the file name with its extension, in any letter
    // case.
    void checkTable(const QString& table) const
    {
        if (table.compare(m_tableName, Qt::CaseInsensitive) != 0 &&
            table.compare(tableFileName(m_table.path), Qt::CaseInsensitive) != 0)
            throw ImportError(QStringLiteral("Tabulka %1 v souboru %2 není.")
                                  .arg(table, tableFileName(m_table.path)));
    }

    Table m_table;
    QString m_tableName;
    QStringList m_columns;
    std::shared_ptr<CodePageDecoder> m_decoder;
};

} // namespace

std::unique_ptr<ImportSource> openDbfSource(const QString& path)
{
    return std::make_unique<DbfSource>(path);
}

QByteArray dbfCodePageForLanguage(unsigned char languageByte)
{
    switch (languageByte) {
    case 0x00: // no code page: files of Czech Windows programs
    case 0x57: // "ANSI": the Windows code page of the machine that wrote the file
    case 0xC8:
        return "windows-1250";
    case 0x01:
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x0F:
    case 0x11:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B:
    case 0x69: // Mazovia has no decoder; its base page keeps the letters without accents
        return "IBM437";
    case 0x02:
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37:
        return "IBM850";
    case 0x03:
    case 0x58:
    case 0x59:
        return "windows-1252";
    case 0x04:
        return "macintosh";
    case 0x08:
    case 0x17:
    case 0x66:
        return "IBM865";
    case 0x13:
    case 0x7B:
        return "Shift_JIS";
    case 0x1C:
    case 0x6C:
        return "IBM863";
    case 0x1F:
    case 0x22:
    case 0x23:
    case 0x40:
    case 0x64:
    case 0x87:
        return "IBM852";
    case 0x24:
    case 0x6D:
        return "IBM860";
    case 0x26:
    case 0x65:
        return "IBM866";
    case 0x67:
        return "IBM861";
    case 0x6A:
        return "IBM737";
    case 0x6B:
        return "IBM857";
    case 0x4D:
    case 0x7A:
        return "GBK";
    case 0x4E:
    case 0x79:
        return "EUC-KR";
    case 0x4F:
    case 0x78:
        return "Big5";
    case 0x50:
    case 0x7C:
        return "windows-874";
    case 0x7D:
        return "windows-1255";
    case 0x7E:
        return "windows-1256";
    case 0xC9:
        return "windows-1251";
    case 0xCA:
        return "windows-1254";
    case 0xCB:
        return "windows-1253";
    case 0xCC:
        return "windows-1257";
    default:
        return {};
    }
}

// Takes the first run of digits as the page number, so "CP1250" and "1250" both give
// "windows-1250".
QByteArray dbfCodePageForCpg(const QByteArray& cpgContents)
{
    const QByteArray text = cpgContents.trimmed().toUpper();
    // Tested before the digits are looked at, since the 8 in "UTF-8" would be taken for a page
    // number.
    if (text.contains("UTF-8") || text.contains("UTF8"))
        return "UTF-8";
    QByteArray digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits.append(c);
        else if (!digits.isEmpty())
            break;
    }
    if (digits.isEmpty())
        return {};
    // Here the first run of digits names only the standard, so the part number is sought after it:
    // "ISO 8859-2" gives "ISO-8859-2". Without a part number the page is unknown.
    if (text.contains("8859")) {
        const qsizetype at = text.indexOf("8859");
        QByteArray part;
        for (qsizetype i = at + 4; i < text.size(); ++i) {
            if (text[i] >= '0' && text[i] <= '9')
                part.append(text[i]);
            else if (!part.isEmpty())
                break;
        }
        return part.isEmpty() ? QByteArray() : "ISO-8859-" + part;
    }
    // A number too large for int converts to 0, which matches no page and gives the empty result.
    const int page = digits.toInt();
    if (page == 874 || (page >= 1250 && page <= 1258))
        return "windows-" + digits;
    if (page == 437 || page == 737 || page == 775 || page == 850 || page == 852 || page == 855 ||
        page == 857 || (page >= 860 && page <= 866) || page == 869)
        return "IBM" + digits;
    if (page == 932)
        return "Shift_JIS";
    if (page == 936)
        return "GBK";
    if (page == 949)
        return "EUC-KR";
    if (page == 950)
        return "Big5";
    if (page == 65001)
        return "UTF-8";
    return {};
}
