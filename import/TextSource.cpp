/*
 * Reads a whole ";"-separated file into memory and hands its rows out one at a time. TextSource
 * decodes the text, takes the column names from the first line and remembers where the data
 * begins; readRows() starts a new TextRowReader there. next() moves through the text and fills one
 * set of fields, which value() then reads, so values last until the following next(). Empty fields
 * are invalid QVariants and the others texts; turning a text into a number is left to
 * parseCzechNumber().
 */
#include "import/TextSource.h"

#include "store/TextCodec.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The whole file is decoded in memory (two bytes a character): larger files are refused.
constexpr qint64 kMaxTextFile = 1024LL * 1024 * 1024;

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The header: pieces of the first line up to each ";", a piece that begins and
// ends with a quote loses both, an empty piece ends the list.
QStringList headerColumns(QStringView line)
{
    QStringList columns;
    qsizetype start = 0;
    for (;;) {
        // Quotes do not protect a ";" here, unlike in the rows: "a;b" in quotes gives two pieces,
        // each keeping its one quote. The line "A";B;;C names A and B only.
        const qsizetype cut = line.indexOf(QLatin1Char(';'), start);
        QStringView piece = line.mid(start, cut < 0 ? -1 : cut - start);
        if (piece.size() >= 2 && piece.startsWith(QLatin1Char('"')) &&
            piece.endsWith(QLatin1Char('"')))
            piece = piece.mid(1, piece.size() - 2);
        if (piece.isEmpty())
            break;
        columns.append(piece.toString());
        if (cut < 0)
            break;
        start = cut + 1;
    }
    return columns;
}

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Splits the rows after the header into fields, one row per next().
class TextRowReader : public ImportRowReader {
public:
    TextRowReader(QString text, qsizetype start, qsizetype columnCount, qsizetype firstLine,
                  QString fileName)
        : m_text(std::move(text)), m_pos(start), m_line(firstLine), m_fields(columnCount),
          m_fileName(std::move(fileName))
    {
        m_rowCount = countRows();
    }

    bool next() override
    {
        const qsizetype n = m_text.size();
        const QChar* s = m_text.constData();
        // Lines with nothing on them are no rows.
        while (m_pos < n && isBreak(s[m_pos]))
            skipBreak();
        if (m_pos >= n)
            return false;
        // A row with fewer fields than columns would otherwise show values of the row before.
        for (QVariant& field : m_fields)
            field = QVariant();
        qsizetype index = 0;
        for (;;) {
            QString field;
            bool quoted = false;
            // A quote opens a quoted field only as its first character; later in plain text it is
            // kept as it is. m_pos is below n here on every turn of the loop.
            if (s[m_pos] == QLatin1Char('"')) {
                quoted = true;
                // m_line moves on with breaks inside the quotes, while the message has to name the
                // line where they opened.
                const qsizetype openedOnLine = m_line;
                ++m_pos;
                for (;;) {
                    const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_pos);
                    if (quote < 0)
                        throw ImportError(
                            QStringLiteral(
                                "Soubor %1: uvozovky na řádku %2 se do konce souboru "
                                "neuzavřely, řádky za nimi by se načetly jako jedno pole.")
                                .arg(m_fileName)
                                .arg(openedOnLine));
                    // Breaks inside quotes never reach skipBreak(), so they are counted here,
                    // before m_pos passes them.
                    countLines(m_pos, quote);
                    field.append(QStringView(s + m_pos, quote - m_pos));
                    m_pos = quote + 1;
                    // Two quotes in a row stand for one: "a""b" is gathered as a, a quote, then b.
                    if (m_pos < n && s[m_pos] == QLatin1Char('"')) {
                        field.append(QLatin1Char('"'));
                        ++m_pos;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the separator.
            qsizetype end = m_pos;
            while (end < n && s[end] != QLatin1Char(';') && !isBreak(s[end]))
                ++end;
            if (end > m_pos)
                field.append(QStringView(s + m_pos, end - m_pos));
            m_pos = end;
            // Fields past the last column are still parsed, since only that finds the end of the
            // row, but not stored. A quoted empty field becomes an invalid QVariant like a plain
            // one.
            if (index < m_fields.size() && (quoted || !field.isEmpty()))
                m_fields[index] = field.isEmpty() ? QVariant() : QVariant(field);
            ++index;
            if (m_pos < n && s[m_pos] == QLatin1Char(';')) {
                ++m_pos;
                // Ends the row for "a;" with its second field left invalid, so the loop never
                // turns with m_pos at the end of the text.
                if (m_pos >= n || isBreak(s[m_pos])) { // a last, empty field
                    if (m_pos < n)
                        skipBreak();
                    break;
                }
                continue;
            }
            if (m_pos < n)
                skipBreak();
            break;
        }
        return true;
    }

    QVariant value(int index) const override
    {
        return index >= 0 && index < m_fields.size() ? m_fields[index] : QVariant();
    }

    qint64 rowCountHint() const override { return m_rowCount; }

private:
    void skipBreak()
    {
        // Called with m_pos on a break. "\r\n" is passed as one, so m_line grows by 1, not 2.
        if (m_text[m_pos] == QLatin1Char('\r') && m_pos + 1 < m_text.size() &&
            m_text[m_pos + 1] == QLatin1Char('\n'))
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    void countLines(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i) {
            // "\r\n" is counted at its "\n", so a "\r" counts only when no "\n" follows.
            if (m_text[i] == QLatin1Char('\n') ||
                (m_text[i] == QLatin1Char('\r') &&
                 (i + 1 >= m_text.size() || m_text[i + 1] != QLatin1Char('\n'))))
                ++m_line;
        }
    }

    // Rows from the current position: lines with something on them, a line break
    // inside quotes not ending a row. An unclosed quote ends the count (next()
    // reports it when it gets there).
    qint64 countRows() const
    {
        const QChar* s = m_text.constData();
        const qsizetype n = m_text.size();
        qint64 rows = 0;
        bool inQuotes = false;
        bool lineHasText = false;
        for (qsizetype i = m_pos; i < n; ++i) {
            const QChar c = s[i];
            if (c == QLatin1Char('"')) {
                // A doubled quote flips this twice and so leaves the state as it was.
                inQuotes = !inQuotes;
                lineHasText = true;
            } else if (!inQuotes && isBreak(c)) {
                if (lineHasText)
                    ++rows;
                lineHasText = false;
            } else {
                lineHasText = true;
            }
        }
        if (lineHasText && !inQuotes)
            ++rows;
        return rows;
    }

    QString m_text;
    qsizetype m_pos;
    qsizetype m_line; // line number of m_pos, from 1
    QList<QVariant> m_fields;
    QString m_fileName;
    qint64 m_rowCount = -1;
};

class TextSource : public ImportSource {
public:
    explicit TextSource(const QString& path) : m_path(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ImportError(
                QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, file.errorString()));
        if (file.size() > kMaxTextFile)
            throw ImportError(
                QStringLiteral("Soubor %1 je příliš velký (víc než 1 GB).").arg(fileNameOf(path)));
        m_text = TextCodec::decode(file.readAll());
        // readAll() returns what it got without telling of a failure, so the error state is asked
        // afterwards.
        if (file.error() != QFileDevice::NoError)
            throw ImportError(
                QStringLiteral("Soubor %1 nelze přečíst: %2").arg(path, file.errorString()));
        qsizetype end = 0;
        while (end < m_text.size() && !isBreak(m_text[end]))
            ++end;
        m_columns = headerColumns(QStringView(m_text).left(end));
        if (end < m_text.size()) {
            // The "\n" of a "\r\n" belongs to the header's break; left over, next() would skip it
            // as a blank line and report line numbers one too high.
            if (m_text[end] == QLatin1Char('\r') && end + 1 < m_text.size() &&
                m_text[end + 1] == QLatin1Char('\n'))
                ++end;
            ++end;
        }
        m_dataStart = end;
        m_table = importTableName(path, ImportSourceType::Text);
    }

    QStringList tables() override { return {m_table}; }

    QStringList columns(const QString& table) override
    {
        checkTable(table);
        return m_columns;
    }

    std::unique_ptr<ImportRowReader> readRows(const QString& table) override
    {
        checkTable(table);
        // 2 is the line where the data begins. The QString copy shares its characters, so a reader
        // costs little and does not depend on this object.
        return std::make_unique<TextRowReader>(m_text, m_dataStart, m_columns.size(), 2,
                                               fileNameOf(m_path));
    }

private:
    // The table is the file: its name as a definition stores it, or the file name.
    void checkTable(const QString& table) const
    {
        if (table.compare(m_table, Qt::CaseInsensitive) != 0 &&
            table.compare(fileNameOf(m_path), Qt::CaseInsensitive) != 0)
            throw ImportError(
                QStringLiteral("Tabulka %1 v souboru %2 není.").arg(table, fileNameOf(m_path)));
    }

    QString m_path;
    QString m_text;
    QString m_table;
    QStringList m_columns;
    qsizetype m_dataStart = 0;
};

} // namespace

std::unique_ptr<ImportSource> openTextSource(const QString& path)
{
    return std::make_unique<TextSource>(path);
}

std::optional<double> parseCzechNumber(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    const QString trimmed = text.trimmed();
    bool digitSeen = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F)) {
            // A thousands separator stands between digits only.
            if (!digitSeen || i + 1 >= trimmed.size() || !trimmed[i + 1].isDigit())
                return std::nullopt;
            continue;
        }
        if (c == QLatin1Char(','))
            plain.append(QLatin1Char('.'));
        else if (c.unicode() < 128)
            plain.append(c);
        else
            return std::nullopt;
        if (c.isDigit())
            digitSeen = true;
    }
    if (!digitSeen || plain.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Also the case of a number too large for a double, such as "1e999".
    if (!ok)
        return std::nullopt;
    return value;
}
