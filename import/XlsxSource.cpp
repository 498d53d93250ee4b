/*
 * Reads the worksheets of an .xlsx workbook, a ZIP package of XML parts, as import tables.
 * XlsxSource opens the package, finds the workbook part through the package relations and loads
 * the sheet list, the date system and the cell styles into a Workbook that its row readers share.
 * For each request for columns or rows a new SheetReader streams the sheet's XML through XmlStream
 * from the start, takes the first non-empty row as the header and, for rows, goes on from there.
 * Shared strings are parsed on demand by one SharedStrings object, so cells of different readers
 * advance the same parser. Damage in the package is reported as an ImportError with a Czech
 * message. The date format test at the end also serves the .xls reader.
 */
#include "import/XlsxSource.h"

#include "import/SheetTable.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Parts read whole (workbook, relations, shared strings, styles) may be this big.
constexpr zip_uint64_t kMaxPartSize = 512u * 1024 * 1024;
// A tag or a text of a sheet longer than this means a damaged sheet.
constexpr size_t kMaxToken = 64u * 1024 * 1024;
constexpr int kMaxColumns = 16384; // XFD
// The shortest cell of a sheet that uses a shared text: <c t="s"><v>0</v></c>.
constexpr quint64 kShortestTextCell = 21;

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Returns the error instead of throwing it, so a call site writes `throw damaged(...)` and the
// compiler sees that the path ends there. `what` is a phrase that finishes the sentence, so it
// carries no full stop of its own.
ImportError damaged(const QString& file, const QString& what)
{
    return ImportError(QStringLiteral("Sešit %1 je poškozený: %2.").arg(file, what));
}

// Drops a namespace prefix, so "x:row" and "row" compare equal whatever prefix the writer of the
// file chose. The result is a view into the argument: the string behind it has to live as long as
// the result is used.
std::string_view localName(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool nameIs(const pugi::xml_node& node, std::string_view name)
{
    return localName(node.name()) == name;
}

// The first child element with this local name, or a null node. pugixml lets a null node be
// searched like an empty one, so calls can be nested, as in child(child(root, "sheets"), "sheet"),
// without a test between them.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && nameIs(c, name))
            return c;
    }
    return {};
}

// "_x000D_" and the like: characters that XML cannot carry, as Excel escapes them.
QString unescapeOoxml(const std::string& utf8)
{
    // Most texts have no escape; they are converted in one go without the piecewise copy below.
    if (utf8.find("_x") == std::string::npos)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::string out;
    out.reserve(utf8.size());
    // An escape stands for one UTF-16 unit, so it goes straight into the QString, while the plain
    // UTF-8 between escapes gathers in `out` and is converted before each escape is added. Two
    // escapes in a row can thus form a surrogate pair.
    QString result;
    for (size_t i = 0; i < utf8.size();) {
        // An escape is seven characters. In "a_x000D_b" it starts at 1, its digits are at 3 to 6
        // and its closing underscore at 7; the code is 13 and reading goes on at 8.
        if (utf8[i] == '_' && i + 6 < utf8.size() && utf8[i + 1] == 'x' && utf8[i + 6] == '_') {
            unsigned int code = 0;
            const auto parsed = std::from_chars(utf8.data() + i + 2, utf8.data() + i + 6, code, 16);
            // The end pointer shows that all four characters were hex digits; otherwise the
            // underscore is copied as ordinary text.
            if (parsed.ec == std::errc() && parsed.ptr == utf8.data() + i + 6) {
                result += QString::fromUtf8(out.data(), qsizetype(out.size()));
                out.clear();
                result += QChar(char16_t(code));
                // Reading goes on behind the escape and its result is not looked at again, so
                // "_x005F_x000D_" gives the literal text "_x000D_" and not a carriage return.
                i += 7;
                continue;
            }
        }
        out += utf8[i++];
    }
    result += QString::fromUtf8(out.data(), qsizetype(out.size()));
    return result;
}

// Appends the text of XML character data, with its entities resolved.
bool appendDecoded(std::string& out, std::string_view raw)
{
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        const size_t end = raw.find(';', i);
        // With the ampersand at i, an entity may have at most 11 characters between it and the
        // semicolon. That is enough for the references accepted below and stops a stray ampersand
        // from pairing with a distant semicolon.
        if (end == std::string_view::npos || end - i > 12)
            return false;
        const std::string_view entity = raw.substr(i + 1, end - i - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            unsigned int code = 0;
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            // For "&#x41;" the entity is "#x41", so two characters are skipped and "41" is read in
            // base 16 as the letter A; "&#65;" skips one character and is read in base 10.
            const char* first = entity.data() + (hex ? 2 : 1);
            const auto parsed =
                std::from_chars(first, entity.data() + entity.size(), code, hex ? 16 : 10);
            // Zero, numbers above the Unicode range and lone surrogates are refused, because none
            // of them is a character that could be written as UTF-8.
            if (parsed.ec != std::errc() || parsed.ptr != entity.data() + entity.size() ||
                code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            const char32_t ch = code;
            out += QString::fromUcs4(&ch, 1).toStdString();
        } else {
            return false;
        }
        i = end + 1;
    }
    return true;
}

// Owns the libzip handle of the package, opened read-only, which is why it cannot be copied. Files
// opened from it are closed by whoever asked for them, and that has to happen before this object
// goes away.
class Zip {
public:
    Zip(const QString& path, const QString& name) : m_name(name)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            throw damaged(name, QStringLiteral("nelze ho otevřít jako balíček ZIP"));
    }
    // Closes the archive without writing anything back. It does not run when the constructor
    // throws, and then there is no handle to release.
    ~Zip() { zip_discard(m_zip); }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool has(const std::string& part) const
    {
        // Part names in an Office package are compared without regard to case, so the lookups in
        // this class ignore it; a relation may spell a name differently from the ZIP directory.
        return zip_name_locate(m_zip, part.c_str(), ZIP_FL_NOCASE) >= 0;
    }

    // The uncompressed size the package's directory states for `part` (0 when the
    // part is missing, the most a part is read at when the size is not stated).
    quint64 size(const std::string& part) const
    {
        const zip_int64_t index = zip_name_locate(m_zip, part.c_str(), ZIP_FL_NOCASE);
        if (index < 0)
            return 0;
        zip_stat_t st;
        zip_stat_init(&st);
        // The result feeds the upper limit of usable shared texts, so an unstated size is taken as
        // the largest one: guessing low would refuse valid cells.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return kMaxPartSize;
        return st.size;
    }

    // The caller owns the returned file. Here it is handed straight to an XmlStream, whose
    // destructor closes it. Unlike read(), this sets no limit on the part's size, since the stream
    // holds only a window of it.
    zip_file_t* open(const std::string& part) const
    {
        const zip_int64_t index = zip_name_locate(m_zip, part.c_str(), ZIP_FL_NOCASE);
        if (index < 0)
            throw damaged(m_name,
                          QStringLiteral("chybí v něm část %1").arg(QString::fromStdString(part)));
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw damaged(
                m_name, QStringLiteral("část %1 nelze rozbalit").arg(QString::fromStdString(part)));
        return file;
    }

    std::string read(const std::string& part) const
    {
        const zip_int64_t index = zip_name_locate(m_zip, part.c_str(), ZIP_FL_NOCASE);
        if (index < 0)
            throw damaged(m_name,
                          QStringLiteral("chybí v něm část %1").arg(QString::fromStdString(part)));
        zip_stat_t st;
        zip_stat_init(&st);
        // The stated size is checked before the buffer is allocated, so a directory entry with a
        // huge size cannot make the program reserve that much memory.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
            throw damaged(
                m_name,
                QStringLiteral("část %1 je příliš velká").arg(QString::fromStdString(part)));
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw damaged(
                m_name, QStringLiteral("část %1 nelze rozbalit").arg(QString::fromStdString(part)));
        std::string data(size_t(st.size), '\0');
        const zip_int64_t got = st.size ? zip_fread(file, data.data(), st.size) : 0;
        zip_fclose(file);
        // A read shorter than the stated size counts as damage too; otherwise the rest of the
        // buffer would remain zero bytes and reach the XML parser.
        if (got < 0 || zip_uint64_t(got) != st.size)
            throw damaged(
                m_name, QStringLiteral("část %1 nelze rozbalit").arg(QString::fromStdString(part)));
        return data;
    }

private:
    zip_t* m_zip = nullptr;
    QString m_name;
};

// A part name relative to the folder of `base` ("xl/workbook.xml" + "worksheets/
// sheet1.xml" → "xl/worksheets/sheet1.xml"; "/xl/..." is absolute).
std::string resolvePart(const std::string& base, std::string target)
{
    // `folder` stays empty for an absolute target, so the loop below starts from the root of the
    // package.
    std::string folder;
    if (!target.empty() && target[0] == '/') {
        target.erase(0, 1);
    } else {
        const size_t slash = base.rfind('/');
        folder = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    }
    std::vector<std::string> parts;
    const std::string full = folder + target;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        const std::string piece = full.substr(start, end - start);
        // Each ".." removes the last folder kept so far: "xl/../custom/a.xml" becomes
        // "custom/a.xml". At the root there is nothing to remove and the piece is ignored, so a
        // result never begins with "..".
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        // Steps past the slash. After the last piece `end` equals the length, so `start` becomes
        // one more than it and the loop ends, also for an empty path.
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The relations of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels". An empty part name gives
// "_rels/.rels", the relations of the package itself, and the XlsxSource constructor relies on
// that.
std::string relsPartOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

struct Relation {
    std::string id;
    std::string type; // the last piece of the type URI: "worksheet", "sharedStrings" ...
    std::string target;
};

// A forward reader of one part's XML, tag by tag, holding only a window of it.
class XmlStream {
public:
    // `limit`: the most bytes of XML read before the part counts as damaged (0: none).
    XmlStream(zip_file_t* file, QString fileName, quint64 limit = 0)
        : m_file(file), m_fileName(std::move(fileName)), m_limit(limit)
    {
    }
    ~XmlStream() { zip_fclose(m_file); }
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    struct Token {
        enum Kind { Open, Close, Text, End } kind = End;
        std::string name;
        std::string attributes;
        // No Close token follows a self-closing tag. Code that counts nesting or waits for the end
        // of an element has to test this flag first.
        bool selfClosing = false;
    };

private:
    // Reads the next block behind the unread data and returns false at the end of the part. It may
    // erase what has been consumed and reset m_pos, so positions and views into m_buffer do not
    // survive a call.
    bool fill()
    {
        if (m_eof)
            return false;
        // Consumed bytes are dropped only when they make up at least half of the buffer, so the
        // remainder is not moved on each call. With 262144 bytes held and m_pos at 200000, the
        // 62144 unread bytes move to the front.
        if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
            m_buffer.erase(0, m_pos);
            m_pos = 0;
        }
        const size_t old = m_buffer.size();
        m_buffer.resize(old + 256 * 1024);
        const zip_int64_t got = zip_fread(m_file, m_buffer.data() + old, 256 * 1024);
        if (got < 0)
            throw damaged(m_fileName, QStringLiteral("list nelze rozbalit"));
        m_buffer.resize(old + size_t(got));
        m_total += quint64(got);
        // Counts unpacked bytes as they arrive, so the limit holds whatever size the ZIP directory
        // states.
        if (m_limit && m_total > m_limit)
            throw damaged(m_fileName, QStringLiteral("jeho část je příliš velká"));
        if (got == 0)
            m_eof = true;
        return got > 0;
    }

public:
    // The next tag, or the text up to the next tag (raw, entities undecoded).
    Token nextToken()
    {
        Token token;
        for (;;) {
            if (m_pos >= m_buffer.size() && !fill())
                return token; // End
            if (m_buffer[m_pos] != '<') {
                size_t lt;
                // The search starts from m_pos again after each fill, because fill() may have
                // moved the unread text to the front of the buffer.
                while ((lt = m_buffer.find('<', m_pos)) == std::string::npos) {
                    if (m_buffer.size() - m_pos > kMaxToken)
                        throw damaged(m_fileName,
                                      QStringLiteral("list obsahuje příliš dlouhý text"));
                    if (!fill()) {
                        // Text at the very end of the part has no tag behind it; it is returned as
                        // it is, and the next call then gives End.
                        lt = m_buffer.size();
                        break;
                    }
                }
                token.kind = Token::Text;
                token.name.assign(m_buffer, m_pos, lt - m_pos);
                m_pos = lt;
                return token;
            }
            // A tag: find its end outside quoted attribute values.
            size_t i = m_pos + 1;
            // A '>' inside a quoted attribute value does not end the tag. The quote state is kept
            // across fill(), so a value may span two blocks.
            char quote = 0;
            for (;;) {
                if (i >= m_buffer.size()) {
                    // The distance from the start of the tag is kept instead of the index: fill()
                    // may move the tag to the front, and i is then worked out again from the new
                    // m_pos.
                    const size_t offset = i - m_pos;
                    if (offset > kMaxToken)
                        throw damaged(m_fileName,
                                      QStringLiteral("list obsahuje příliš dlouhou značku"));
                    if (!fill())
                        throw damaged(m_fileName, QStringLiteral("list končí uprostřed značky"));
                    i = m_pos + offset;
                    continue;
                }
                const char c = m_buffer[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                ++i;
            }
            // This view stays valid only as long as the buffer is unchanged, so the name and the
            // attributes are copied into the token before returning.
            std::string_view tag(m_buffer.data() + m_pos + 1, i - m_pos - 1);
            m_pos = i + 1;
            if (tag.empty() || tag[0] == '?' || tag[0] == '!')
                continue; // declarations and comments (a comment holding '>' is not expected here)
            if (tag[0] == '/') {
                token.kind = Token::Close;
                tag.remove_prefix(1);
                const size_t space = tag.find_first_of(" \t\r\n");
                token.name.assign(tag.substr(0, space));
                return token;
            }
            token.kind = Token::Open;
            if (tag.back() == '/') {
                token.selfClosing = true;
                tag.remove_suffix(1);
            }
            const size_t space = tag.find_first_of(" \t\r\n");
            token.name.assign(tag.substr(0, space));
            if (space != std::string_view::npos)
                token.attributes.assign(tag.substr(space));
            return token;
        }
    }

    // Takes the raw attribute part of an Open token. When the name is missing, `value` is left as
    // it was, so callers pass an empty string and read empty as absent. A prefix on the attribute
    // is ignored and the first match wins.
    static bool attribute(const std::string& attributes, std::string_view name, std::string& value)
    {
        size_t at = 0;
        while (at < attributes.size()) {
            while (at < attributes.size() && (attributes[at] == ' ' || attributes[at] == '\t' ||
                                              attributes[at] == '\r' || attributes[at] == '\n'))
                ++at;
            const size_t eq = attributes.find('=', at);
            if (eq == std::string::npos)
                return false;
            std::string_view key(attributes.data() + at, eq - at);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
                key.remove_suffix(1);
            size_t q = eq + 1;
            while (q < attributes.size() && attributes[q] != '"' && attributes[q] != '\'')
                ++q;
            if (q >= attributes.size())
                return false;
            const size_t close = attributes.find(attributes[q], q + 1);
            if (close == std::string::npos)
                return false;
            if (localName(key) == name) {
                value.clear();
                if (!appendDecoded(value,
                                   std::string_view(attributes.data() + q + 1, close - q - 1)))
                    return false;
                return true;
            }
            // Going on behind the closing quote keeps text inside a value from being taken for a
            // name. For ` r="B2" s="3"` and the name "s", the first round passes over r with its
            // value and the second returns 3.
            at = close + 1;
        }
        return false;
    }

private:
    zip_file_t* m_file;
    QString m_fileName;
    std::string m_buffer;
    size_t m_pos = 0;
    bool m_eof = false;
    quint64 m_limit;
    quint64 m_total = 0;
};

// The shared strings of a workbook, parsed as far as the cells read so far need:
// listing a sheet's columns reads only the first few. Memory stays bounded
// whatever the part holds: the texts are kept one after another in one block with
// the end of each (four bytes a text, so a million empty texts packed into a few
// kilobytes of the file cost no more than the index of them), no cell may refer
// beyond the number of texts the workbook's sheets could use at all (each such
// cell takes at least kShortestTextCell bytes of a sheet), and the block with its
// index may not grow beyond the memory limit.
class SharedStrings {
public:
    // `usable`: how many texts the sheets can use; `memory`: the limit in bytes.
    SharedStrings(zip_file_t* file, QString fileName, quint64 usable, qint64 memory)
        : m_xml(file, fileName, kMaxPartSize), m_fileName(std::move(fileName)), m_usable(usable),
          m_memory(memory)
    {
    }

    // The text at `index`; nullopt when the workbook has fewer.
    std::optional<QString> at(size_t index)
    {
        // Tested before any parsing, so a cell with an absurd index fails at once instead of
        // driving the parser through the whole part.
        if (index >= m_usable)
            throw damaged(
                m_fileName,
                QStringLiteral("buňka odkazuje na sdílený text číslo %1, ale listy sešitu "
                               "mohou použít nejvýš %2 textů")
                    .arg(quint64(index) + 1)
                    .arg(m_usable));
        // Parsing goes on from where the last request stopped and keeps what it has read, so a
        // lower index later costs no parsing and cells may refer to texts in any order.
        while (index >= m_ends.size() && !m_done)
            parseNext();
        if (index >= m_ends.size())
            return std::nullopt;
        // A text starts where the one before it ends. With m_ends of 2, 2 and 5, text 0 is
        // characters 0 and 1, text 1 is empty and text 2 is characters 2 to 4.
        const qsizetype begin = index == 0 ? 0 : qsizetype(m_ends[index - 1]);
        return m_texts.mid(begin, qsizetype(m_ends[index]) - begin);
    }

private:
    void add(const QString& text)
    {
        // The size after adding: two bytes a character and four bytes for each end. A first text
        // of ten characters needs 20 + 4 = 24 bytes. The check comes before the append, so the
        // limit is not passed first and noticed afterwards.
        const qint64 needed = qint64(m_texts.size() + text.size()) * qint64(sizeof(QChar)) +
                              qint64(m_ends.size() + 1) * qint64(sizeof(quint32));
        if (needed > m_memory || m_texts.size() + text.size() > qsizetype(UINT32_MAX))
            throw ImportError(
                QStringLiteral("Sešit %1 nelze načíst: jeho sdílené texty by zabraly víc než %2 MB "
                               "paměti (%3 textů přečteno).")
                    .arg(m_fileName)
                    .arg(m_memory / (1024 * 1024))
                    .arg(m_ends.size()));
        m_texts += text;
        m_ends.push_back(quint32(m_texts.size()));
    }

    // Reads on until one more text has been added or the part has ended. It returns right after an
    // item, so the next call starts between items and needs no state but the position of m_xml.
    void parseNext()
    {
        std::string text;
        bool inItem = false;
        bool inText = false;
        // Depth inside phonetic runs (rPh). Their text is a reading aid and not part of the cell's
        // value, so it is left out, while the texts of several formatted runs in one item are
        // joined.
        int phonetic = 0;
        for (;;) {
            XmlStream::Token token = m_xml.nextToken();
            switch (token.kind) {
            case XmlStream::Token::End:
                if (inItem)
                    throw damaged(m_fileName,
                                  QStringLiteral("sdílené texty končí uprostřed textu"));
                m_done = true;
                return;
            case XmlStream::Token::Text:
                if (inText && phonetic == 0 && !appendDecoded(text, token.name))
                    throw damaged(m_fileName, QStringLiteral("sdílené texty obsahují chybný text"));
                break;
            case XmlStream::Token::Open: {
                const std::string_view name = localName(token.name);
                if (name == "si") {
                    // An empty item still takes a number. Without this entry each later text would
                    // move down by one and cells would show the wrong text.
                    if (token.selfClosing) {
                        add(QString());
                        return;
                    }
                    inItem = true;
                } else if (name == "rPh" && !token.selfClosing) {
                    ++phonetic;
                } else if (name == "t" && !token.selfClosing) {
                    inText = inItem;
                }
                break;
            }
            case XmlStream::Token::Close: {
                const std::string_view name = localName(token.name);
                if (name == "si" && inItem) {
                    add(unescapeOoxml(text));
                    return;
                }
                if (name == "rPh")
                    --phonetic;
                else if (name == "t")
                    inText = false;
                break;
            }
            }
        }
    }

    // Must stay declared before m_fileName: members are initialised in this order, and the
    // constructor copies the name into m_xml before it moves it into m_fileName.
    XmlStream m_xml;
    QString m_fileName;
    quint64 m_usable;
    qint64 m_memory;
    QString m_texts;             // every text read so far, one after another
    std::vector<quint32> m_ends; // where each text ends in m_texts
    bool m_done = false;
};

// What the sheets of one file have in common. It is filled by the XlsxSource constructor and then
// shared as const; the pointer to SharedStrings still gives a changeable object, so reading a cell
// can parse further texts.
struct Workbook {
    struct Sheet {
        QString name;
        std::string part;
    };
    std::vector<Sheet> sheets;
    std::shared_ptr<SharedStrings> sharedStrings; // none when the workbook has no shared strings
    std::vector<bool> dateStyles;                 // by cell style index
    bool date1904 = false;
};

class SheetReader;

class XlsxRowReader : public ImportRowReader {
public:
    XlsxRowReader(std::unique_ptr<SheetReader> reader, size_t columns, qint64 rowCount);
    ~XlsxRowReader() override;
    bool next() override;
    QVariant value(int index) const override;
    qint64 rowCountHint() const override { return m_rowCount; }

private:
    std::unique_ptr<SheetReader> m_reader;
    std::vector<QVariant> m_values;
    // An estimate for the caller: it counts rows by their numbers, so empty rows that next() skips
    // are included. -1 means unknown.
    qint64 m_rowCount;
};

// Streams the cells of one sheet row by row.
class SheetReader {
public:
    SheetReader(std::shared_ptr<const Zip> zip, std::shared_ptr<const Workbook> book,
                const std::string& part, QString fileName)
        : m_zip(std::move(zip)), m_book(std::move(book)), m_fileName(std::move(fileName)),
          m_xml(m_zip->open(part), m_fileName)
    {
    }
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // The last row of the sheet's dimension ("A1:C100" → 100), 0 when unknown.
    int dimensionLastRow() const { return m_dimensionLastRow; }
    int rowNumber() const { return m_rowNumber; }

    // Reads the next row element into `cells` (as many columns as it has room
    // for, or all when `grow`). False at the end of the sheet's data.
    bool nextRow(std::vector<QVariant>& cells, bool grow)
    {
        for (;;) {
            XmlStream::Token token = m_xml.nextToken();
            if (token.kind == XmlStream::Token::End)
                return false;
            if (token.kind != XmlStream::Token::Open)
                continue;
            const std::string_view name = localName(token.name);
            // The dimension element comes before the rows in a sheet, so it has been read by the
            // time the first row is returned. Without it the last row stays 0.
            if (name == "dimension") {
                readDimension(token.attributes);
            } else if (name == "row") {
                std::string r;
                XmlStream::attribute(token.attributes, "r", r);
                int number = 0;
                if (!r.empty())
                    std::from_chars(r.data(), r.data() + r.size(), number);
                // A row without a usable number follows the one before it. An explicit number may
                // leap ahead, as empty rows are usually not written.
                m_rowNumber = number > 0 ? number : m_rowNumber + 1;
                for (QVariant& c : cells)
                    c = QVariant();
                if (!token.selfClosing)
                    readRow(cells, grow);
                return true;
            }
        }
    }

private:
    void readDimension(const std::string& attributes)
    {
        std::string ref;
        if (!XmlStream::attribute(attributes, "ref", ref))
            return;
        const size_t colon = ref.find(':');
        // A range gives the part after the colon, a single cell the whole reference. For "A1:C100"
        // that is "C100"; the letter is skipped and 100 is read.
        const std::string last = colon == std::string::npos ? ref : ref.substr(colon + 1);
        size_t digits = 0;
        while (digits < last.size() && !(last[digits] >= '0' && last[digits] <= '9'))
            ++digits;
        int row = 0;
        std::from_chars(last.data() + digits, last.data() + last.size(), row);
        m_dimensionLastRow = row;
    }

    // The column of a cell reference ("AB12" → 27), -1 when it has none.
    static int columnOf(const std::string& ref)
    {
        int column = 0;
        size_t i = 0;
        for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
            column = column * 26 + (ref[i] - 'A' + 1);
            // Stops before the number can overflow. "XFD" adds up to 16384 and gives index 16383,
            // the last one accepted; "XFE" reaches 16385 and returns kMaxColumns, which readRow
            // drops as out of range.
            if (column > kMaxColumns)
                return kMaxColumns;
        }
        return i == 0 ? -1 : column - 1;
    }

    void readRow(std::vector<QVariant>& cells, bool grow)
    {
        int column = -1;
        for (;;) {
            XmlStream::Token token = m_xml.nextToken();
            if (token.kind == XmlStream::Token::End)
                throw damaged(m_fileName, QStringLiteral("list končí uprostřed řádku"));
            if (token.kind == XmlStream::Token::Close && localName(token.name) == "row")
                return;
            if (token.kind != XmlStream::Token::Open || localName(token.name) != "c")
                continue;
            std::string r, t, s;
            XmlStream::attribute(token.attributes, "r", r);
            XmlStream::attribute(token.attributes, "t", t);
            XmlStream::attribute(token.attributes, "s", s);
            const int referenced = r.empty() ? -1 : columnOf(r);
            // A cell without a reference stands right after the one before it. The column is set
            // before the test for a self-closing tag, because an empty cell takes up its place as
            // well.
            column = referenced >= 0 ? referenced : column + 1;
            if (token.selfClosing)
                continue;
            std::string valueText;
            std::string inlineText;
            readCell(valueText, inlineText);
            if (column >= kMaxColumns)
                continue;
            // While the header is read, the row widens to its last cell. For the table's rows the
            // width is fixed by the header, and cells to the right of it are ignored.
            if (size_t(column) >= cells.size()) {
                if (!grow)
                    continue;
                cells.resize(size_t(column) + 1);
            }
            cells[size_t(column)] = cellValue(t, s, valueText, inlineText);
        }
    }

    // The texts of <v> and of an inline string's <t> elements, up to </c>.
    void readCell(std::string& valueText, std::string& inlineText)
    {
        // Where text goes at the moment; null outside <v> and <t>, so the text of a formula (<f>)
        // and white space between tags are passed over.
        std::string* target = nullptr;
        int phonetic = 0;
        for (;;) {
            XmlStream::Token token = m_xml.nextToken();
            switch (token.kind) {
            case XmlStream::Token::End:
                throw damaged(m_fileName, QStringLiteral("list končí uprostřed buňky"));
            case XmlStream::Token::Text:
                if (target && !appendDecoded(*target, token.name))
                    throw damaged(m_fileName, QStringLiteral("list obsahuje chybný text"));
                break;
            case XmlStream::Token::Open: {
                const std::string_view name = localName(token.name);
                if (name == "rPh" && !token.selfClosing)
                    ++phonetic;
                else if (!token.selfClosing && name == "v")
                    target = &valueText;
                else if (!token.selfClosing && name == "t" && phonetic == 0)
                    target = &inlineText;
                break;
            }
            case XmlStream::Token::Close: {
                const std::string_view name = localName(token.name);
                if (name == "c")
                    return;
                if (name == "rPh")
                    --phonetic;
                else if (name == "v" || name == "t")
                    target = nullptr;
                break;
            }
            }
        }
    }

    // Turns the cell's type and style with its raw texts into a value; an invalid QVariant means
    // an empty cell. The order of the tests matters: text types come before the trimming, since
    // spaces at the ends of a text belong to it.
    QVariant cellValue(const std::string& type, const std::string& style,
                       const std::string& valueText, const std::string& inlineText) const
    {
        if (type == "inlineStr") {
            const QString text = unescapeOoxml(inlineText);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        if (type == "e")
            return {}; // #DIV/0!, #N/A ...
        if (type == "str") {
            const QString text = unescapeOoxml(valueText);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        const std::string v = trimmed(valueText);
        if (v.empty())
            return {};
        if (type == "s") {
            // The value of such a cell is an index into the shared strings and not the text. A
            // missing table, an unreadable index and one behind the last text all count as damage.
            size_t index = 0;
            const auto parsed = std::from_chars(v.data(), v.data() + v.size(), index);
            const std::optional<QString> text = parsed.ec == std::errc() && m_book->sharedStrings
                                                    ? m_book->sharedStrings->at(index)
                                                    : std::nullopt;
            if (!text)
                throw damaged(m_fileName,
                              QStringLiteral("buňka odkazuje na text, který v sešitu není"));
            return text->isEmpty() ? QVariant() : QVariant(*text);
        }
        if (type == "b")
            return v == "1" || v == "true";
        if (type == "d") {
            const QDateTime dt = QDateTime::fromString(QString::fromStdString(v), Qt::ISODate);
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(QString::fromStdString(v), Qt::ISODate);
                return d.isValid() ? QVariant(d) : QVariant();
            }
            // A time of exactly midnight is taken as a plain date, so a date cell gives a QDate
            // and not a QDateTime.
            return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        }
        double number = 0;
        // std::from_chars always takes a point as the decimal separator, as the file does,
        // whatever the locale. The whole text has to be used up: "12abc" is kept as text and not
        // cut to 12.
        const auto parsed = std::from_chars(v.data(), v.data() + v.size(), number);
        if (parsed.ec != std::errc() || parsed.ptr != v.data() + v.size())
            return QVariant(QString::fromStdString(v)); // a number cell holding text: keep the text
        size_t styleIndex = 0;
        if (!style.empty() &&
            std::from_chars(style.data(), style.data() + style.size(), styleIndex).ec ==
                std::errc() &&
            styleIndex < m_book->dateStyles.size() && m_book->dateStyles[styleIndex])
            return sheetDate(number, m_book->date1904);
        return sheetNumber(number);
    }

    static std::string trimmed(const std::string& s)
    {
        size_t a = 0, b = s.size();
        while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
            ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
            --b;
        return s.substr(a, b - a);
    }

    // Declared first and so destroyed last: m_xml closes its file while the archive still exists.
    // The constructor also opens m_xml through m_zip and gives it m_fileName, so both have to come
    // before it.
    std::shared_ptr<const Zip> m_zip;
    std::shared_ptr<const Workbook> m_book;
    QString m_fileName;
    XmlStream m_xml;
    int m_dimensionLastRow = 0;
    int m_rowNumber = 0;
};

XlsxRowReader::XlsxRowReader(std::unique_ptr<SheetReader> reader, size_t columns, qint64 rowCount)
    : m_reader(std::move(reader)), m_values(columns), m_rowCount(rowCount)
{
}

// Defined here and not in the class, because destroying the unique_ptr needs the complete
// SheetReader, which is only declared at that point.
XlsxRowReader::~XlsxRowReader() = default;

bool XlsxRowReader::next()
{
    // Without `grow` the row keeps the width of the header. Rows with no value in those columns
    // are skipped, even if they have cells further to the right.
    while (m_reader->nextRow(m_values, false)) {
        for (const QVariant& v : m_values) {
            if (v.isValid())
                return true;
        }
    }
    return false;
}

QVariant XlsxRowReader::value(int index) const
{
    return index >= 0 && size_t(index) < m_values.size() ? m_values[size_t(index)] : QVariant();
}

std::vector<Relation> readRelations(const Zip& zip, const std::string& part,
                                    const QString& fileName)
{
    std::vector<Relation> relations;
    const std::string relsPart = relsPartOf(part);
    // A part without relations has no such file, so its absence gives an empty list and is not an
    // error.
    if (!zip.has(relsPart))
        return relations;
    const std::string xml = zip.read(relsPart);
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size()))
        throw damaged(
            fileName,
            QStringLiteral("část %1 není platné XML").arg(QString::fromStdString(relsPart)));
    for (pugi::xml_node rel = doc.document_element().first_child(); rel; rel = rel.next_sibling()) {
        if (!nameIs(rel, "Relationship"))
            continue;
        Relation r;
        r.id = rel.attribute("Id").value();
        const std::string type = rel.attribute("Type").value();
        const size_t slash = type.rfind('/');
        // Only the last piece of the type URI is compared, so the differing namespaces of
        // transitional and strict Office files are both understood.
        r.type = slash == std::string::npos ? type : type.substr(slash + 1);
        r.target = resolvePart(part, rel.attribute("Target").value());
        relations.push_back(r);
    }
    return relations;
}

pugi::xml_document loadXml(const Zip& zip, const std::string& part, const QString& fileName)
{
    const std::string xml = zip.read(part);
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size()))
        throw damaged(fileName,
                      QStringLiteral("část %1 není platné XML").arg(QString::fromStdString(part)));
    return doc;
}

class XlsxSource : public ImportSource {
public:
    XlsxSource(const QString& path, qint64 sharedTextMemory)
        : m_path(path), m_fileName(fileNameOf(path)), m_sharedTextMemory(sharedTextMemory)
    {
        m_zip = std::make_shared<Zip>(path, m_fileName);
        auto book = std::make_shared<Workbook>();
        // Used when the package relations name no main document; otherwise the part they point to
        // replaces it.
        std::string workbookPart = "xl/workbook.xml";
        for (const Relation& r : readRelations(*m_zip, "", m_fileName)) {
            if (r.type == "officeDocument")
                workbookPart = r.target;
        }
        if (!m_zip->has(workbookPart))
            throw ImportError(QStringLiteral("Soubor %1 není sešit MS Excel.").arg(m_fileName));
        const pugi::xml_document workbook = loadXml(*m_zip, workbookPart, m_fileName);
        const std::vector<Relation> relations = readRelations(*m_zip, workbookPart, m_fileName);
        const pugi::xml_node root = workbook.document_element();
        if (const pugi::xml_node pr = child(root, "workbookPr")) {
            const std::string d = pr.attribute("date1904").value();
            book->date1904 = d == "1" || d == "true";
        }
        for (pugi::xml_node sheet = child(child(root, "sheets"), "sheet"); sheet;
             sheet = sheet.next_sibling()) {
            if (!nameIs(sheet, "sheet"))
                continue;
            std::string id;
            for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
                const std::string_view n = a.name();
                // The relation id has a prefix, usually "r:id". Comparing the local name accepts
                // other prefixes, and an attribute named plain "id" is not taken for it.
                if (n != "id" && localName(n) == "id")
                    id = a.value();
            }
            for (const Relation& r : relations) {
                // A sheet entry may also lead to a chart sheet or a macro sheet; the type of the
                // relation keeps only worksheets.
                if (r.id == id && r.type == "worksheet")
                    book->sheets.push_back(
                        {QString::fromUtf8(sheet.attribute("name").value()), r.target});
            }
        }
        // Runs after the sheets have been collected, because readSharedStrings adds up their
        // sizes, and relations may come in any order.
        for (const Relation& r : relations) {
            if (r.type == "sharedStrings" && m_zip->has(r.target))
                readSharedStrings(*book, r.target);
            else if (r.type == "styles" && m_zip->has(r.target))
                readStyles(*book, r.target);
        }
        // The names are taken from book->sheets in the same order, so an index found in m_sheets
        // is valid there too; openSheet depends on it.
        for (const auto& sheet : book->sheets)
            m_sheets.append(sheet.name);
        m_book = book;
    }

    QStringList tables() override
    {
        QStringList names;
        for (const QString& sheet : m_sheets)
            names.append(sheetTableName(sheet));
        return names;
    }

    QStringList columns(const QString& table) override
    {
        auto reader = openSheet(table);
        std::vector<QVariant> header;
        return readHeader(*reader, header);
    }

    std::unique_ptr<ImportRowReader> readRows(const QString& table) override
    {
        // The reader that passed the header goes on to serve the rows, so they start right below
        // it without rereading the sheet.
        auto reader = openSheet(table);
        std::vector<QVariant> header;
        const QStringList names = readHeader(*reader, header);
        const int last = reader->dimensionLastRow();
        // With the header in row 1 and a last row of 100 the hint is 99. A missing dimension, or
        // one that ends at the header or above, gives -1.
        const qint64 hint = last > reader->rowNumber() ? last - reader->rowNumber() : -1;
        return std::make_unique<XlsxRowReader>(std::move(reader), size_t(names.size()), hint);
    }

private:
    std::unique_ptr<SheetReader> openSheet(const QString& table)
    {
        const int index = findSheet(m_sheets, table);
        if (index < 0)
            throw ImportError(QStringLiteral("List %1 v sešitu %2 není.").arg(table, m_fileName));
        // A new stream for each request, because the XML can only be read forwards. Readers
        // therefore keep separate positions and may be open at the same time, while they share the
        // package and the workbook.
        return std::make_unique<SheetReader>(m_zip, m_book, m_book->sheets[size_t(index)].part,
                                             m_fileName);
    }

    static QStringList readHeader(SheetReader& reader, std::vector<QVariant>& header)
    {
        while (reader.nextRow(header, true)) {
            for (const QVariant& v : header) {
                if (v.isValid())
                    return headerColumns(header);
            }
        }
        return {};
    }

    void readSharedStrings(Workbook& book, const std::string& part) const
    {
        // Every sheet's cells together can use no more texts than they have cells.
        quint64 sheetBytes = 0;
        for (const auto& sheet : book.sheets)
            sheetBytes += m_zip->size(sheet.part);
        // Dividing by the shortest possible cell gives the most cells that could use a text:
        // sheets of 2100 bytes in total allow 100. Opening the part parses nothing yet.
        book.sharedStrings = std::make_shared<SharedStrings>(
            m_zip->open(part), m_fileName, sheetBytes / kShortestTextCell, m_sharedTextMemory);
    }

    void readStyles(Workbook& book, const std::string& part) const
    {
        const pugi::xml_document doc = loadXml(*m_zip, part, m_fileName);
        const pugi::xml_node root = doc.document_element();
        std::vector<std::pair<int, std::string>> formats;
        for (pugi::xml_node f = child(child(root, "numFmts"), "numFmt"); f; f = f.next_sibling()) {
            // next_sibling() returns any node, so the name is tested again for each one. A format
            // without an id gets -1 and so cannot match a style without one, which reads as 0.
            if (nameIs(f, "numFmt"))
                formats.emplace_back(f.attribute("numFmtId").as_int(-1),
                                     f.attribute("formatCode").value());
        }
        for (pugi::xml_node xf = child(child(root, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
            if (!nameIs(xf, "xf"))
                continue;
            const int id = xf.attribute("numFmtId").as_int(0);
            QByteArray code;
            for (const auto& [formatId, formatCode] : formats) {
                if (formatId == id)
                    code = QByteArray::fromStdString(formatCode);
            }
            // Exactly one entry for each xf, in file order: a cell's s attribute is a position in
            // this list, so skipping an entry would shift the styles behind it.
            book.dateStyles.push_back(xlsxIsDateFormat(id, code));
        }
    }

    QString m_path;
    QString m_fileName;
    qint64 m_sharedTextMemory;
    // Declared before m_book, so it is destroyed after it: the shared strings hold a file opened
    // from this archive. Row readers keep their own references to both and may outlive the source.
    std::shared_ptr<Zip> m_zip;
    std::shared_ptr<const Workbook> m_book;
    QStringList m_sheets;
};

} // namespace

std::unique_ptr<ImportSource> openXlsxSource(const QString& path, qint64 sharedTextMemory)
{
    // The constructor reads the relations, the workbook and the styles, so a file that is no
    // workbook fails here; the sheets are unpacked only when columns or rows are asked for.
    return std::make_unique<XlsxSource>(path, sharedTextMemory);
}

bool xlsxIsDateFormat(int numFmtId, const QByteArray& formatCode)
{
    // The built-in date and time formats, whose codes a file need not spell out. The number
    // decides before the code is looked at, so the .xls reader passes 0 when a custom code alone
    // should count.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
        (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (formatCode.isEmpty())
        return false;
    // Letters of the format outside quoted texts, escaped characters and
    // [colour]/[$currency] sections; [h], [mm] and [ss] count as time.
    const QByteArray code = formatCode.toLower();
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            // Letters in quotes are plain text: in `0.00 "days"` neither the d nor the y makes it
            // a date.
            quoted = c != '"';
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            break;
        case '\\':
        case '_':
        case '*':
            ++i; // the next character is shown as it is (or is padding)
            break;
        case '[': {
            const qsizetype end = code.indexOf(']', i);
            if (end < 0)
                return false;
            const QByteArray inside = code.mid(i + 1, end - i - 1);
            // A section made only of h, m or s is elapsed time, so "[h]:mm" is a time format.
            // Others are jumped over: without that, the d in "[Red]0.00" would turn a number into
            // a date.
            if (!inside.isEmpty() &&
                (inside.count('h') == inside.size() || inside.count('m') == inside.size() ||
                 inside.count('s') == inside.size()))
                return true;
            i = end;
            break;
        }
        case 'g':
            if (code.mid(i, 7) == "general")
                i += 6;
            break;
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 's':
            // One date or time letter outside the skipped parts is enough, so "[$-405]d.m.yyyy" is
            // decided at its first d.
            return true;
        default:
            break;
        }
    }
    return false;
}
