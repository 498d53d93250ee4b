/*
 * Fills an .xlsx template with dataset rows. FillWorkbookTemplate checks its inputs and hands them
 * to a Filler, whose run reads the workbook, turns the sheets into lists of template rows, writes
 * each sheet to a temporary file row by row and then packs a new workbook beside the target, which
 * a rename puts in place. Reading comes first because the shared strings and the chain of nested
 * tables steer the writing. Writing records in outRows and outLastRow where the template rows
 * went, and the merged cells, print areas and comments are worked out from that afterwards.
 * Failures leave as WorkbookTemplateError, a cancel as FillResult::Cancelled.
 */
#include "printing/WorkbookTemplate.h"

#include "store/AppState.h"
#include "store/Dataset.h"
#include "store/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <sys/stat.h>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Package::read compares this with the size stored in the ZIP before it allocates. Parts that are
// copied without being read are not held to it.
constexpr zip_uint64_t kMaxPartSize = 64u * 1024 * 1024; // a template part read whole
constexpr int kMaxRows = 1048576;                        // the last row of a sheet
// Counted in UTF-16 units, as workbookCellText measures its result.
constexpr int kMaxCellText = 32767;
constexpr int kProgressEvery = 500; // rows between two looks at the window's messages

// Relationship types of a sheet's comments and of their shapes. run compares them exactly to drop
// the old links and writes them into the new ones.
const char* const kComments =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
const char* const kVml =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";

// Gives the whole path with native separators for the messages, not just the last part of it.
QString fileName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Leaves by exception, so the destructors on the way out close and delete the temporary files and
// discard a half-built archive.
[[noreturn]] void fail(const QString& message)
{
    throw WorkbookTemplateError(message);
}

// Drops a namespace prefix: "x:row" gives "row", and a name without a colon comes back as it is.
std::string_view localName(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Compares without the prefix, so templates that write <x:row> are read like those that write
// <row>. Text nodes do not match.
bool nameIs(const pugi::xml_node& node, std::string_view name)
{
    return node.type() == pugi::node_element && localName(node.name()) == name;
}

// A null node is returned when there is no such element and also accepted as the argument, so
// calls can be nested and the result tested once at the end.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (nameIs(c, name))
            return c;
    return {};
}

// "AB" -> 27 (1-based); 0 when not letters.
int columnNumber(std::string_view letters)
{
    // Letters are digits from 1 to 26 with no zero: "Z" is 26, "AA" is 1 * 26 + 1 = 27 and "XFD"
    // is 16384. Empty text gives 0, which splitReference takes as an error.
    int n = 0;
    for (char ch : letters) {
        if (ch < 'A' || ch > 'Z')
            return 0;
        n = n * 26 + (ch - 'A' + 1);
    }
    return n;
}

// The reverse of columnNumber. Since there is no zero digit, 1 is taken off before each division:
// 28 leaves remainder 1 ("B") and 1, which leaves remainder 0 ("A"). The letters come out last
// first, so they are appended backwards. The buffer is enough because an int needs at most 7
// letters.
void appendColumn(std::string& out, int column)
{
    char buf[8];
    int len = 0;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        buf[len++] = char('A' + rem);
        column = (column - 1) / 26;
    }
    while (len > 0)
        out += buf[--len];
}

// Uses to_chars because its output does not depend on the locale. A 64-bit number takes at most 20
// characters, so the buffer cannot overflow.
void appendInt(std::string& out, long long value)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// "C12" -> column 3, row 12.
bool splitReference(std::string_view ref, int& column, int& row)
{
    // Takes capitals and then digits, with no "$" accepted: "$C$12" stops at once with column 0.
    size_t i = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z')
        ++i;
    column = columnNumber(ref.substr(0, i));
    row = 0;
    const auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), row);
    // The digits must reach the end of the text, so "C12x" and "C" are refused. The output
    // arguments are overwritten even when the result is false.
    return column > 0 && row > 0 && res.ec == std::errc() && res.ptr == ref.data() + ref.size();
}

std::string cellRef(int column, int row)
{
    std::string s;
    appendColumn(s, column);
    appendInt(s, row);
    return s;
}

// A carriage return is not accepted here, since workbookCellText turns it into a line feed before
// it asks. Half of a surrogate pair lies outside the ranges too, so pairs have to be handled
// before the call.
bool xmlAllowed(char32_t c)
{
    return c == 0x9 || c == 0xA || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Escapes for element text (and attribute values: quotes too).
void appendEscaped(std::string& out, const QString& text)
{
    // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character are all 0x80
    // or above and cannot be mistaken for a markup character. Characters that XML forbids are not
    // removed here; emitRow passes cell texts and comments through workbookCellText first.
    const QByteArray utf8 = text.toUtf8();
    for (char ch : utf8) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
}

// For formula text, which is UTF-8 already and goes between tags, so quotes may stay. The parser
// has resolved the entities, and "A1&B1" has to become "A1&amp;B1" again.
void appendEscapedUtf8(std::string& out, const std::string& text)
{
    for (char ch : text) {
        if (ch == '&')
            out += "&amp;";
        else if (ch == '<')
            out += "&lt;";
        else if (ch == '>')
            out += "&gt;";
        else
            out += ch;
    }
}

// Buffered output to a file, for the sheets and comments written row by row.
class PartWriter {
public:
    // The room reserved above the flush limit lets a row cross the limit without the buffer having
    // to grow, as long as the row is under 64 KiB.
    explicit PartWriter(const QString& path) : m_path(path)
    {
        m_file = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!m_file)
            fail(QStringLiteral("Dočasný soubor %1 nelze vytvořit.").arg(fileName(path)));
        m_buffer.reserve(kFlushAt + 64 * 1024);
    }
    // Reached with an open file only when finish was not completed, on an error or a cancel. What
    // is still in the buffer is dropped, as the file is no longer wanted.
    ~PartWriter()
    {
        if (m_file)
            std::fclose(m_file);
    }
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

    // Callers append straight to the buffer and may keep offsets into it, but only until the next
    // maybeFlush, which can empty it.
    std::string& buffer() { return m_buffer; }
    // To be called between whole rows: emitRow may cut a row off the buffer again, which is
    // impossible once its beginning is in the file.
    void maybeFlush()
    {
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    // Has to be called before the file is read again. The result of fclose matters because a full
    // disk may show up only when the C library writes its last block. m_file is cleared before the
    // error is raised, so the destructor does not close it twice.
    void finish()
    {
        flush();
        const bool ok = std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!ok)
            writeFailed();
    }

private:
    static constexpr size_t kFlushAt = 1u << 20;
    void flush()
    {
        if (!m_buffer.empty() &&
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            writeFailed();
        m_buffer.clear();
    }
    [[noreturn]] void writeFailed()
    {
        fail(QStringLiteral("Do dočasného souboru %1 nelze zapisovat (plný disk?).")
                 .arg(fileName(m_path)));
    }

    QString m_path;
    std::FILE* m_file = nullptr;
    std::string m_buffer;
};

// ---- the package

class Package {
public:
    // When opening fails the exception leaves the constructor, so the destructor does not run on a
    // null archive.
    Package(const QString& path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            fail(QStringLiteral("Šablona %1 není sešit .xlsx (nelze ji otevřít jako balíček ZIP).")
                     .arg(fileName(path)));
        m_name = fileName(path);
    }
    // Discards because the template is opened for reading and has nothing to write back. The
    // output archive reads unchanged parts out of this one, so the package has to outlive
    // OutputZip::close.
    ~Package() { zip_discard(m_zip); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    zip_t* zip() const { return m_zip; }
    const QString& name() const { return m_name; }

    // Part names are compared without regard to letter case. The result is negative when the
    // archive has no such part.
    zip_int64_t locate(const std::string& part) const
    {
        return zip_name_locate(m_zip, part.c_str(), ZIP_FL_NOCASE);
    }
    bool has(const std::string& part) const { return locate(part) >= 0; }

    // Loads one part whole or throws. The size is checked before memory is taken, and fewer bytes
    // than announced count as damage rather than as a short part. An empty part gives an empty
    // string without a read.
    std::string read(const std::string& part) const
    {
        const zip_int64_t index = locate(part);
        if (index < 0)
            damaged(QStringLiteral("chybí v ní část %1").arg(QString::fromStdString(part)));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
            damaged(QStringLiteral("část %1 je příliš velká").arg(QString::fromStdString(part)));
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            damaged(QStringLiteral("část %1 nelze rozbalit").arg(QString::fromStdString(part)));
        std::string data(size_t(st.size), '\0');
        const zip_int64_t got = st.size ? zip_fread(file, data.data(), st.size) : 0;
        zip_fclose(file);
        if (got < 0 || zip_uint64_t(got) != st.size)
            damaged(QStringLiteral("část %1 nelze rozbalit").arg(QString::fromStdString(part)));
        return data;
    }

    // The parser works on its own copy of the text, so the document stays valid after text is
    // gone. parse_default does not keep the XML declaration, which is why the writing code puts
    // one in front of every part it prints.
    void parse(const std::string& part, pugi::xml_document& doc) const
    {
        const std::string text = read(part);
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
            damaged(QStringLiteral("část %1 není platné XML").arg(QString::fromStdString(part)));
    }

    [[noreturn]] void damaged(const QString& what) const
    {
        fail(QStringLiteral("Šablona %1 je poškozená: %2.").arg(m_name, what));
    }

private:
    zip_t* m_zip = nullptr;
    QString m_name;
};

// Turns a relationship target into a part name. Base "xl/workbook.xml" with
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", while a target beginning with "/"
// counts from the root of the package. Each ".." takes away one folder, and one too many is
// ignored.
std::string resolvePart(const std::string& base, std::string target)
{
    std::string folder;
    if (!target.empty() && target[0] == '/') {
        target.erase(0, 1);
    } else {
        const size_t slash = base.rfind('/');
        folder = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    }
    std::vector<std::string> parts;
    std::stringstream in(folder + target);
    std::string piece;
    while (std::getline(in, piece, '/')) {
        if (piece.empty() || piece == ".")
            continue;
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(piece);
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The target of a relationship from `from` to `to` (both part names), relative as
// spreadsheet programs write it ("../drawings/x.vml").
std::string relativeTarget(const std::string& from, const std::string& to)
{
    const size_t slash = from.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : from.substr(0, slash + 1);
    std::string up;
    // Goes up until the target lies under the folder. From "xl/worksheets/sheet1.xml" to
    // "xl/tarvelNotes1.xml" the folder shrinks once to "xl/", which gives "../tarvelNotes1.xml".
    // The empty folder ends the loop at the latest.
    while (!folder.empty() && to.compare(0, folder.size(), folder) != 0) {
        // The closing slash has to go first, otherwise rfind would find it again and the folder
        // would not get shorter.
        folder.pop_back();
        const size_t s = folder.rfind('/');
        folder = s == std::string::npos ? std::string() : folder.substr(0, s + 1);
        up += "../";
    }
    return up + to.substr(folder.size());
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", the fixed place where a part's
// relationships are kept.
std::string relsOf(const std::string& part)
{
    const size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash);
    const std::string base = slash == std::string::npos ? part : part.substr(slash + 1);
    return (folder.empty() ? std::string() : folder + "/") + "_rels/" + base + ".rels";
}

// The whole text of a string item (<si> or <is>): its <t> and the <t> of its runs.
QString itemText(const pugi::xml_node& item)
{
    QString text;
    // Joining the runs puts a tag together again when its letters are formatted differently and so
    // sit in several runs. The formatting of the runs is lost, and other children, such as
    // phonetic text, are passed over.
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (nameIs(c, "t"))
            text += QString::fromUtf8(c.child_value());
        else if (nameIs(c, "r"))
            text += QString::fromUtf8(child(c, "t").child_value());
    }
    return text;
}

// Prints without line breaks or indentation, so no white space gets into the sheet, and without an
// XML declaration.
std::string nodeXml(const pugi::xml_node& node)
{
    std::ostringstream s;
    node.print(s, "", pugi::format_raw);
    return s.str();
}

// ---- the template model

struct TableRef {
    // Indexes into m_tables and into the fields of that table's dataset. A negative table marks a
    // piece of plain text.
    int table = -1;
    int field = -1;
};

struct Piece {
    QString literal; // when ref.table < 0
    TableRef ref;
};

// Static cells are written back as read apart from their reference, Filled ones contain tags, and
// Formula ones have the row numbers in their references recomputed for each copy.
enum class CellKind { Static, Filled, Formula };

// A formula cut at the row numbers of its cell references ("D9*$B$2" -> "D", 9,
// "*$B$", 2), so that a copy of its row can move them.
struct FormulaPiece {
    std::string text; // written as it is
    int row = 0;      // a row number after the text (0: none)
    bool absolute = false;
    bool rangeEnd = false; // the second reference of "A1:B2"
};

// Gives at least one piece, and the last one has row 0 because nothing follows its text. "D9*$B$2"
// becomes "D" with 9, "*$B$" with an absolute 2, and an empty tail. Column letters stay in the
// text, since rows are all that moves.
std::vector<FormulaPiece> splitFormula(const std::string& f)
{
    std::vector<FormulaPiece> pieces(1);
    // Bytes from 0x80 up belong to accented letters in UTF-8. Counting them as parts of a word
    // keeps a reference from being seen in the middle of a name.
    auto isWord = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    for (size_t i = 0; i < f.size();) {
        const char c = f[i];
        // A doubled quote inside a text needs no case of its own: it ends one quoted stretch and
        // begins the next, and both are kept. Without a closing quote the rest of the formula is
        // kept as it is.
        if (c == '"' || c == '\'') { // a text or a quoted sheet name: kept whole
            const size_t end = f.find(c, i + 1);
            const size_t stop = end == std::string::npos ? f.size() : end + 1;
            pieces.back().text.append(f, i, stop - i);
            i = stop;
            continue;
        }
        // A reference can begin only where no word is running, so the "B12" in "AB12" is not taken
        // a second time.
        if ((c == '$' || (c >= 'A' && c <= 'Z')) && (i == 0 || !isWord(f[i - 1]))) {
            size_t j = i + (c == '$');
            const size_t lettersAt = j;
            // Three letters are the most a column can have. A fourth one leaves no digit at this
            // place, and the word is kept as text.
            while (j < f.size() && f[j] >= 'A' && f[j] <= 'Z' && j - lettersAt < 3)
                ++j;
            const size_t letters = j - lettersAt;
            const bool absolute = j < f.size() && f[j] == '$';
            const size_t digitsAt = j + absolute;
            size_t k = digitsAt;
            while (k < f.size() && std::isdigit(static_cast<unsigned char>(f[k])))
                ++k;
            // What follows decides: a further word character means a name, "(" a function such as
            // LOG10(, and "!" a sheet name such as AB1!. Whole columns ("A:A") have no digits and
            // also stay text.
            if (letters > 0 && k > digitsAt &&
                (k == f.size() || (!isWord(f[k]) && f[k] != '(' && f[k] != '!'))) {
                // The colon stands right before the reference, "$" included, because i still
                // points at its first character.
                const bool rangeEnd = i > 0 && f[i - 1] == ':';
                pieces.back().text.append(f, i, digitsAt - i);
                pieces.back().row = std::atoi(f.substr(digitsAt, k - digitsAt).c_str());
                pieces.back().absolute = absolute;
                pieces.back().rangeEnd = rangeEnd;
                pieces.emplace_back();
                i = k;
                continue;
            }
        }
        // Anything that is not a reference goes to the open piece one character at a time,
        // including the beginning of a word that was turned down above.
        pieces.back().text += c;
        ++i;
    }
    return pieces;
}

// One cell of a template row. The column is kept as a number and the row is not kept, because the
// reference is put together anew for each copy.
struct TemplateCell {
    int column = 0;
    std::string style; // the s attribute
    CellKind kind = CellKind::Static;
    std::string raw;            // Static: the whole element with r="@" where the reference goes
    std::vector<Piece> pieces;  // Filled: the text
    std::vector<Piece> comment; // Filled: the comment's text
    std::vector<FormulaPiece> formula; // Formula: the formula's text
    // Such a cell can keep the type of its field, so a number stays a number; other filled cells
    // become text.
    bool single = false;               // Filled: one field and nothing else
    bool hasField = false; // Filled: names a field (not only markers); Static: has a value
};

// Rows of a level that has another one nested in it: Head rows are written before the nested rows
// and Foot rows after them.
enum class Part { Head, Foot };

// One row of the template. readSheet sets the number, level and part, and emitRow adds an entry to
// outRows for each copy it writes.
struct TemplateRow {
    int number = 0;
    std::string attributes; // the row's attributes but r and spans
    std::vector<TemplateCell> cells;
    int level = -1; // index into the chain; -1 for a row outside the repeated block
    Part part = Part::Head;
    // Ascending, because rows are written from the top down. Empty when the row was not written at
    // all.
    std::vector<int> outRows; // the rows it became (for merged cells and print areas)
};

// The dataset is borrowed from the caller. A table with band set takes part in a link and repeats
// its rows; the others show their first row wherever they are named.
struct Table {
    QString name;
    const Dataset* rows = nullptr;
    bool band = false;
};

// The address of the object serves as a key in m_index and as the name of its temporary files, so
// it must not move. That is why m_sheets holds pointers.
struct SheetJob {
    QString name;
    std::string part;
    pugi::xml_document doc;
    std::vector<TemplateRow> rows;
    std::vector<int> chain;            // band tables, outermost first
    // Entry 0 stays -1, since the outermost table has no master here.
    std::vector<int> linkOf;           // per chain level (>0): index into links
    int firstBand = -1, lastBand = -1; // indexes into rows
    bool hasComments = false;
    QString sheetPath, commentsPath, vmlPath; // temporary files
    // The number of the last row written. emitRow adds 1 before it writes, so whoever places a row
    // sets this to one less.
    int outLastRow = 0;
    qint64 commentCount = 0;
    qint64 firstShapeBlock = 1; // the first block of 1 024 comment shape ids
};

class Filler {
public:
    // Tables keep the order of data.tables, so one index serves both lists. Only links make a
    // table repeat: one that no link names counts as a single row, however many rows it has.
    Filler(const QString& templatePath, const TemplateData& data)
        : m_package(templatePath), m_data(data)
    {
        for (const TemplateTable& t : data.tables)
            m_tables.push_back({t.name, t.rows, false});
        for (const TemplateLink& l : data.links) {
            const int detail = tableIndex(l.detail), master = tableIndex(l.master);
            if (detail < 0 || master < 0)
                fail(QStringLiteral("Vazba tabulek %1 a %2 uvádí tabulku, která není k dispozici.")
                         .arg(l.detail, l.master));
            m_tables[size_t(detail)].band = true;
            m_tables[size_t(master)].band = true;
        }
    }

    FillResult run(const QString& target);

private:
    // Letter case is ignored and the first match wins; -1 when there is no such table.
    int tableIndex(const QString& name) const
    {
        for (size_t i = 0; i < m_tables.size(); ++i)
            if (m_tables[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    void readWorkbook();
    void readSharedStrings();
    void readSheet(SheetJob& sheet);
    void parseCellText(SheetJob& sheet, int rowNumber, const QString& text, TemplateCell& cell,
                       std::vector<int>& bands, std::optional<std::pair<int, Part>>& marker);
    void orderChain(SheetJob& sheet);
    bool writeSheet(SheetJob& sheet, const QString& folder);
    bool emitLevel(SheetJob& sheet, size_t level, PartWriter& out, PartWriter* comments,
                   PartWriter* vml);
    void emitRow(SheetJob& sheet, TemplateRow& row, PartWriter& out, PartWriter* comments,
                 PartWriter* vml);
    void appendValue(std::string& out, const TemplateCell& cell) const;
    int formulaRow(const SheetJob& sheet, const TemplateRow& row, int number,
                   const FormulaPiece& p) const;
    QString textOf(const std::vector<Piece>& pieces) const;
    std::string finishSheetXml(SheetJob& sheet, std::string& head);
    [[noreturn]] void templateError(const SheetJob& sheet, const QString& what) const
    {
        fail(QStringLiteral("Šablona %1, list \"%2\": %3").arg(m_package.name(), sheet.name, what));
    }

    Package m_package;
    // A reference, so the caller's data has to live until run returns.
    const TemplateData& m_data;
    std::vector<Table> m_tables;
    // Indexed by the number that a cell of type "s" carries.
    std::vector<QString> m_shared;
    std::vector<std::unique_ptr<SheetJob>> m_sheets;
    pugi::xml_document m_workbook;
    std::string m_workbookPart;
    // Current row (view position) of each table while writing; one-row tables 0.
    std::vector<int> m_current;
    // Per sheet and chain level, the detail rows of each master key. emitLevel fills it on first
    // use, which spares a scan of the whole detail table for every master row.
    std::map<std::pair<const SheetJob*, size_t>, QHash<qint64, std::vector<int>>> m_index;
    // The first block of shape ids not yet given to a sheet. writeSheet moves it on.
    qint64 m_nextShapeBlock = 1;
    // Set when readSheet cuts a formula. run then asks for a recalculation on opening, because the
    // copies are written without values.
    bool m_formulas = false;
    // For the progress display: rows as they are written, against the number of dataset rows in
    // the deepest table of each sheet.
    qint64 m_written = 0, m_expected = 0;
    // Set in emitRow and looked at by emitLevel after the head and foot rows, so a cancel takes
    // effect between groups of rows and not inside one.
    bool m_cancelled = false;
};

// Follows the relationships from the package root to the workbook and on to its sheets, so no part
// name is taken for granted. Leaves m_workbook, m_sheets in workbook order and the shared strings,
// which readSheet needs.
void Filler::readWorkbook()
{
    pugi::xml_document rels;
    m_package.parse("_rels/.rels", rels);
    for (pugi::xml_node r : child(rels, "Relationships").children()) {
        const std::string type = r.attribute("Type").value();
        // Compares just the end of the type, because the address in front of it differs between
        // the transitional and the strict form of the format.
        if (type.size() >= 14 && type.compare(type.size() - 14, 14, "officeDocument") == 0)
            m_workbookPart = resolvePart("", r.attribute("Target").value());
    }
    if (m_workbookPart.empty() || !m_package.has(m_workbookPart))
        fail(QStringLiteral("Šablona %1 není sešit .xlsx (chybí v ní sešit).")
                 .arg(m_package.name()));
    m_package.parse(m_workbookPart, m_workbook);
    pugi::xml_document wbRels;
    m_package.parse(relsOf(m_workbookPart), wbRels);
    // Relationship id to part name, with the targets resolved against the folder of the workbook
    // part.
    std::map<std::string, std::string> targets;
    for (pugi::xml_node r : child(wbRels, "Relationships").children())
        targets[r.attribute("Id").value()] =
            resolvePart(m_workbookPart, r.attribute("Target").value());
    const pugi::xml_node sheets = child(child(m_workbook, "workbook"), "sheets");
    for (pugi::xml_node s : sheets.children()) {
        if (!nameIs(s, "sheet"))
            continue;
        std::string id;
        // Looked up by local name, since the prefix in "r:id" is up to the writing program.
        // "sheetId" is a different local name and does not match.
        for (pugi::xml_attribute a : s.attributes())
            if (localName(a.name()) == "id")
                id = a.value();
        const auto t = targets.find(id);
        if (t == targets.end() || !m_package.has(t->second))
            continue; // a chart sheet or a missing part: copied as it is
        auto job = std::make_unique<SheetJob>();
        job->name = QString::fromUtf8(s.attribute("name").value());
        job->part = t->second;
        m_sheets.push_back(std::move(job));
    }
    if (m_sheets.empty())
        fail(QStringLiteral("Šablona %1 neobsahuje žádný list.").arg(m_package.name()));
    for (pugi::xml_node r : child(wbRels, "Relationships").children()) {
        const std::string type = r.attribute("Type").value();
        if (type.size() >= 13 && type.compare(type.size() - 13, 13, "sharedStrings") == 0) {
            const std::string part = resolvePart(m_workbookPart, r.attribute("Target").value());
            pugi::xml_document doc;
            m_package.parse(part, doc);
            // Counts <si> elements and nothing else, because the position of an item is the number
            // by which the cells refer to it.
            for (pugi::xml_node si : child(doc, "sst").children())
                if (nameIs(si, "si"))
                    m_shared.push_back(itemText(si));
        }
    }
}

// Cuts the text of a cell at its tags. "Cena: {{T.Cena}} Kč" gives a literal, a field and a
// literal. Each repeated table that is named goes into bands, which later decides the level of the
// row. bands and marker belong to the whole row, so a later marker in it replaces an earlier one.
void Filler::parseCellText(SheetJob& sheet, int rowNumber, const QString& text, TemplateCell& cell,
                           std::vector<int>& bands, std::optional<std::pair<int, Part>>& marker)
{
    // Group 1 is the kind ("#" head, "/" foot, "!" comment, or nothing for a value), group 2 the
    // table and group 3 the field. Braces that do not fit the pattern stay in the cell as plain
    // text.
    static const QRegularExpression tag(
        QStringLiteral("\\{\\{\\s*([#/!]?)\\s*([A-Za-z0-9_]+)(?:\\.([A-Za-z0-9_]+))?\\s*\\}\\}"));
    int at = 0;
    int fields = 0;
    bool other = false;
    auto it = tag.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Even one space between two tags is kept as a literal, and the cell then no longer counts
        // as a single field.
        if (m.capturedStart() > at) {
            cell.pieces.push_back({text.mid(at, m.capturedStart() - at), {}});
            other = true;
        }
        at = int(m.capturedEnd());
        const QString kind = m.captured(1);
        const int table = tableIndex(m.captured(2));
        const QString where = QString::fromStdString(cellRef(cell.column, rowNumber));
        if (table < 0)
            templateError(
                sheet,
                QStringLiteral("buňka %1 uvádí neznámou tabulku %2.").arg(where, m.captured(2)));
        // A marker leaves nothing in the cell. It says to which table the row belongs and on which
        // side of the nested rows it stands, which makes sense only for a table that repeats.
        if (kind == QLatin1String("#") || kind == QLatin1String("/")) {
            if (!m.captured(3).isEmpty() || !m_tables[size_t(table)].band)
                templateError(sheet, QStringLiteral("buňka %1: značka %2 musí uvádět tabulku "
                                                    "s opakovanými řádky.")
                                         .arg(where, m.captured(0)));
            marker = std::make_pair(table, kind == QLatin1String("#") ? Part::Head : Part::Foot);
            bands.push_back(table);
            continue;
        }
        if (m.captured(3).isEmpty())
            templateError(sheet, QStringLiteral("buňka %1: ve značce %2 chybí název pole.")
                                     .arg(where, m.captured(0)));
        const int field = m_tables[size_t(table)].rows->fieldIndex(m.captured(3));
        if (field < 0)
            templateError(sheet, QStringLiteral("buňka %1 uvádí neznámé pole %2.%3.")
                                     .arg(where, m_tables[size_t(table)].name, m.captured(3)));
        // A one-row table is not recorded, so its fields may stand in any row without making the
        // row repeat.
        if (m_tables[size_t(table)].band)
            bands.push_back(table);
        if (kind == QLatin1String("!")) {
            // Goes to the comment instead of the cell text. Several such fields in one cell are
            // joined without a separator.
            cell.comment.push_back({QString(), {table, field}});
            sheet.hasComments = true;
        } else {
            cell.pieces.push_back({QString(), {table, field}});
            ++fields;
        }
    }
    if (at < text.size()) {
        cell.pieces.push_back({text.mid(at), {}});
        other = true;
    }
    // Markers and comment fields are not counted: "{{#T}}{{T.Cena}}" is still a single field, and
    // its number is written as a number.
    cell.single = fields == 1 && !other;
    cell.hasField = fields > 0 || !cell.comment.empty();
}

// Reads the rows of a sheet first, then finds the order in which its repeated tables nest, and
// last gives the rows their level and part. A sheet without repeated tables keeps an empty chain
// and firstBand -1, and its rows are written once.
void Filler::readSheet(SheetJob& sheet)
{
    m_package.parse(sheet.part, sheet.doc);
    const pugi::xml_node data = child(child(sheet.doc, "worksheet"), "sheetData");
    if (!data)
        m_package.damaged(QStringLiteral("list %1 nemá data").arg(sheet.name));
    int lastNumber = 0;
    std::vector<std::vector<int>> rowBands;
    std::vector<std::optional<std::pair<int, Part>>> rowMarkers;
    for (pugi::xml_node r : data.children()) {
        if (!nameIs(r, "row"))
            continue;
        TemplateRow row;
        // A row without a number follows the one before it. The numbers have to rise, because the
        // filling of gaps and the placing of rows below the block rely on it.
        row.number = r.attribute("r").as_int(lastNumber + 1);
        if (row.number <= lastNumber || row.number > kMaxRows)
            m_package.damaged(QStringLiteral("list %1 má řádky mimo pořadí").arg(sheet.name));
        lastNumber = row.number;
        // The row number is written anew for each copy and spans is an optional hint. The rest,
        // such as height and style, goes along with every copy.
        for (pugi::xml_attribute a : r.attributes()) {
            const std::string_view n = a.name();
            if (n == "r" || n == "spans")
                continue;
            row.attributes += ' ';
            row.attributes += a.name();
            row.attributes += "=\"";
            appendEscaped(row.attributes, QString::fromUtf8(a.value()));
            row.attributes += '"';
        }
        std::vector<int> bands;
        std::optional<std::pair<int, Part>> marker;
        int lastColumn = 0;
        for (pugi::xml_node c : r.children()) {
            if (!nameIs(c, "c"))
                continue;
            TemplateCell cell;
            int rowOfCell = row.number;
            if (const char* ref = c.attribute("r").value(); *ref) {
                // The reference has to name the row it stands in, since only the column is kept.
                if (!splitReference(ref, cell.column, rowOfCell) || rowOfCell != row.number)
                    m_package.damaged(QStringLiteral("list %1 má chybný odkaz buňky %2")
                                          .arg(sheet.name, QString::fromUtf8(ref)));
            } else {
                cell.column = lastColumn + 1;
            }
            lastColumn = cell.column;
            cell.style = c.attribute("s").value();
            const std::string_view type = c.attribute("t").value();
            QString text;
            bool isText = false;
            if (type == "s") {
                const int index = child(c, "v").text().as_int(-1);
                // An index outside the table leaves isText false, and the cell is copied as it is.
                if (index >= 0 && size_t(index) < m_shared.size()) {
                    text = m_shared[size_t(index)];
                    isText = true;
                }
            } else if (type == "inlineStr") {
                text = itemText(child(c, "is"));
                isText = true;
            } else if (type == "str") {
                text = QString::fromUtf8(child(c, "v").child_value());
                // Type "str" is also used for the stored result of a formula, and that text must
                // not be searched for tags.
                isText = !child(c, "f");
            }
            if (isText && text.contains(QLatin1String("{{"))) {
                cell.kind = CellKind::Filled;
                parseCellText(sheet, row.number, text, cell, bands, marker);
            } else if (const pugi::xml_node f = child(c, "f");
                       f && !f.attribute("t") && *f.child_value()) {
                // A formula of its own (not shared, not an array): its references move
                // with its row; the value is computed again when the workbook opens.
                cell.kind = CellKind::Formula;
                cell.hasField = true;
                cell.formula = splitFormula(f.child_value());
                m_formulas = true;
            } else {
                // This is a second handle on the same node, so "r" disappears from sheet.doc as
                // well. finishSheetXml throws the rows of the document away later, so nothing
                // misses it.
                pugi::xml_node copy = c;
                copy.remove_attribute("r");
                // For a static cell this means that it has content. emitRow keeps a row with such
                // a cell even when its fields are empty, while a cell with just a style does not
                // count.
                cell.hasField = child(c, "v") || child(c, "is") || child(c, "f");
                std::string xml = nodeXml(copy);
                // <c ...> -> <c r="@" ...>: the reference is put in when written.
                const size_t space = xml.find_first_of(" />", 1);
                // Placed right after the element name, so the first "@" in raw is the placeholder
                // even when the value of the cell contains one.
                xml.insert(space, " r=\"@\"");
                cell.raw = std::move(xml);
            }
            row.cells.push_back(std::move(cell));
        }
        rowBands.push_back(std::move(bands));
        rowMarkers.push_back(marker);
        sheet.rows.push_back(std::move(row));
    }

    // The chain of repeated tables, outermost first, by the links between them.
    std::vector<int> used;
    // Lists each table once, in the order in which the sheet first names it.
    for (const auto& bands : rowBands)
        for (int t : bands)
            if (std::find(used.begin(), used.end(), t) == used.end())
                used.push_back(t);
    if (used.empty())
        return;
    auto linkBetween = [&](int detail, int master) {
        for (qsizetype i = 0; i < m_data.links.size(); ++i)
            if (tableIndex(m_data.links[i].detail) == detail &&
                tableIndex(m_data.links[i].master) == master)
                return int(i);
        return -1;
    };
    // Order: a table whose master (among the used ones) comes before it.
    std::vector<int> chain;
    // Example: with links from B to A and from C to B, the tables C, A, B come out as A, B, C.
    // Each further table must be linked directly to the one before it, so two details of the same
    // master on one sheet end in the error below.
    std::vector<int> rest = used;
    while (!rest.empty()) {
        bool moved = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            const int t = rest[i];
            bool ok;
            if (chain.empty()) {
                // The outermost table is one that has no master among the tables of this sheet. A
                // master the sheet does not name does not count.
                ok = true;
                for (int other : rest)
                    if (other != t && linkBetween(t, other) >= 0)
                        ok = false;
            } else {
                ok = linkBetween(t, chain.back()) >= 0;
            }
            if (ok) {
                chain.push_back(t);
                // The indexes have shifted after the erase, so the search starts over.
                rest.erase(rest.begin() + qsizetype(i));
                moved = true;
                break;
            }
        }
        // Reached with a circle of links, too, as then no table can go first.
        if (!moved)
            templateError(sheet, QStringLiteral("tabulky %1 nelze vnořit jednu do druhé.")
                                     .arg(m_tables[size_t(rest.front())].name));
    }
    sheet.chain = chain;
    sheet.linkOf.assign(chain.size(), -1);
    for (size_t i = 1; i < chain.size(); ++i)
        sheet.linkOf[i] = linkBetween(chain[i], chain[i - 1]);
    auto levelOf = [&](int table) {
        return int(std::find(chain.begin(), chain.end(), table) - chain.begin());
    };

    // Each row's level and part; rows between repeated rows join the row above.
    const int deepest = int(chain.size()) - 1;
    // The rank of a row from the top of the block down. With three levels, deepest is 2: head 0
    // and head 1 have ranks 0 and 1, the innermost rows 2, foot 1 has 2 * 2 - 1 = 3 and foot 0 has
    // 4.
    auto position = [&](int level, Part part) {
        return part == Part::Head || level == deepest ? level : 2 * deepest - level;
    };
    int lastPosition = -1;
    for (size_t i = 0; i < sheet.rows.size(); ++i) {
        TemplateRow& row = sheet.rows[i];
        int level = -1;
        // The deepest table named in the row wins, so a detail row may also show fields of its
        // masters.
        for (int t : rowBands[i])
            level = std::max(level, levelOf(t));
        Part part = Part::Head;
        if (rowMarkers[i]) {
            // The table of the marker was put into rowBands as well, so level is no smaller than
            // markLevel here. A "#" marker of an outer table in a row with nested fields therefore
            // changes nothing.
            const int markLevel = levelOf(rowMarkers[i]->first);
            if (markLevel < level && rowMarkers[i]->second == Part::Foot)
                templateError(sheet, QStringLiteral("řádek %1 uzavírá tabulku %2, ale uvádí "
                                                    "pole vnořené tabulky.")
                                         .arg(row.number)
                                         .arg(m_tables[size_t(rowMarkers[i]->first)].name));
            level = markLevel < level ? level : markLevel;
            part = markLevel == level ? rowMarkers[i]->second : Part::Head;
        }
        if (level < 0)
            continue;
        const int pos = position(level, part);
        // Ranks may repeat but not fall. emitLevel writes the heads, then the nested rows, then
        // the feet, and could not reproduce another order.
        if (pos < lastPosition)
            templateError(sheet, QStringLiteral("řádek %1 (tabulka %2) stojí za řádky, do "
                                                "kterých je vnořen.")
                                     .arg(row.number)
                                     .arg(m_tables[size_t(chain[size_t(level)])].name));
        lastPosition = pos;
        row.level = level;
        // Nothing is nested in the deepest level, and emitLevel writes no feet there, so such a
        // row has to count as a head to be written.
        row.part = level == deepest ? Part::Head : part;
        if (sheet.firstBand < 0)
            sheet.firstBand = int(i);
        sheet.lastBand = int(i);
    }
    // Runs from the top down, so several unmarked rows in succession all take over the level of
    // the marked row above them.
    for (int i = sheet.firstBand + 1; i < sheet.lastBand; ++i) {
        if (sheet.rows[size_t(i)].level < 0) {
            sheet.rows[size_t(i)].level = sheet.rows[size_t(i - 1)].level;
            sheet.rows[size_t(i)].part = sheet.rows[size_t(i - 1)].part;
        }
    }
    // Empty rows inside the block (not in the file) repeat with the row above.
    std::vector<TemplateRow> all;
    for (int i = 0; i < int(sheet.rows.size()); ++i) {
        all.push_back(std::move(sheet.rows[size_t(i)]));
        if (i < sheet.firstBand || i >= sheet.lastBand)
            continue;
        // With rows 5 and 8 in the block and nothing between them, rows 6 and 7 are added here
        // without cells. emitRow then just counts them, which keeps the distance in each copy.
        for (int n = all.back().number + 1; n < sheet.rows[size_t(i + 1)].number; ++n) {
            TemplateRow gap;
            gap.number = n;
            gap.level = all.back().level;
            gap.part = all.back().part;
            all.push_back(std::move(gap));
        }
    }
    sheet.rows = std::move(all);
    // The added rows have shifted the indexes, so the ends of the block are looked up again.
    sheet.firstBand = sheet.lastBand = -1;
    for (int i = 0; i < int(sheet.rows.size()); ++i) {
        if (sheet.rows[size_t(i)].level < 0)
            continue;
        if (sheet.firstBand < 0)
            sheet.firstBand = i;
        sheet.lastBand = i;
    }
}

QString Filler::textOf(const std::vector<Piece>& pieces) const
{
    QString text;
    for (const Piece& p : pieces) {
        if (p.ref.table < 0) {
            text += p.literal;
            continue;
        }
        const Table& t = m_tables[size_t(p.ref.table)];
        const int row = m_current[size_t(p.ref.table)];
        // A repeated table stands at -1 while none of its rows is being written, and a one-row
        // table may be empty. In both cases, as for a null field, the piece adds nothing.
        if (row < 0 || row >= t.rows->rowCount() || t.rows->isNull(row, p.ref.field))
            continue;
        const FieldType type = t.rows->field(p.ref.field).type;
        if (type == FieldType::Double) {
            // Inside a text there is no cell format to help, so the number is spelled out with two
            // decimals by the default locale.
            text += QLocale().toString(t.rows->number(row, p.ref.field), 'f', 2);
        } else if (type == FieldType::Bool) {
            text +=
                t.rows->boolean(row, p.ref.field) ? QStringLiteral("ano") : QStringLiteral("ne");
        } else {
            text += t.rows->text(row, p.ref.field);
        }
    }
    return text;
}

// Finishes a <c> tag that emitRow has left open. It either closes it with "/>", which emitRow
// recognizes as an empty value by its length of two, or adds the type, the value and the end tag.
void Filler::appendValue(std::string& out, const TemplateCell& cell) const
{
    if (cell.single) {
        const TableRef ref = cell.pieces.front().ref;
        const Table& t = m_tables[size_t(ref.table)];
        const int row = m_current[size_t(ref.table)];
        if (row < 0 || row >= t.rows->rowCount() || t.rows->isNull(row, ref.field)) {
            out += "/>";
            return;
        }
        const FieldType type = t.rows->field(ref.field).type;
        if (type == FieldType::Integer || type == FieldType::Double ||
            type == FieldType::DateTime) {
            // Written as a bare number, so the style of the cell decides how it is shown, dates
            // included. to_chars gives the shortest digits that read back as the same double, with
            // a point in any locale, and these fit the buffer.
            const double v = t.rows->number(row, ref.field);
            // Infinity and NaN have no form as a cell value, so the cell stays empty.
            if (!std::isfinite(v)) {
                out += "/>";
                return;
            }
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof buf, v);
            out += "><v>";
            out.append(buf, res.ptr);
            out += "</v></c>";
            return;
        }
        if (type == FieldType::Bool) {
            out +=
                t.rows->boolean(row, ref.field) ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
            return;
        }
    }
    // Texts are written into the cell itself, so the shared string table can be copied unchanged
    // and the indexes in the static cells stay valid.
    const QString text = workbookCellText(textOf(cell.pieces));
    if (text.isEmpty()) {
        out += "/>";
        return;
    }
    // Without xml:space, blanks at the ends of the text could be lost on reading.
    out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    appendEscaped(out, text);
    out += "</t></is></c>";
}

// Where a reference to template row `p.row` points from a copy of `row` written
// at `number`: a repeated row moves its relative references with itself; a row
// below the block moves references below the block with it and stretches a range
// over a repeated row to all its copies.
int Filler::formulaRow(const SheetJob& sheet, const TemplateRow& row, int number,
                       const FormulaPiece& p) const
{
    if (sheet.firstBand < 0)
        return p.row;
    const int first = sheet.rows[size_t(sheet.firstBand)].number;
    const int last = sheet.rows[size_t(sheet.lastBand)].number;
    // "D5*E5" in template row 5, written at row 9, gives 5 + 9 - 5 = 9 and so "D9*E9". A row
    // number after "$" stays. The lower limit of 1 keeps a reference from leaving the sheet at the
    // top.
    if (row.level >= 0)
        return p.absolute ? p.row : std::max(1, p.row + number - row.number);
    // A row above the block is written before the size of the block is known, and rows above the
    // block do not move, so the reference stays.
    if (row.number < first || p.row < first)
        return p.row;
    // Example: the block is row 5, written ten times to rows 5 to 14. The total in row 6 goes to
    // row 15, so shift is 9, and a reference to row 8 becomes 17.
    const int shift = number - row.number; // the block's growth, known below it
    if (p.row > last)
        return p.row + shift;
    // In the same example SUM(D5:D5) becomes SUM(D5:D14): the start of the range takes the first
    // copy of row 5 and the end takes the last.
    for (const TemplateRow& r : sheet.rows)
        if (r.number == p.row && !r.outRows.empty())
            return p.rangeEnd ? r.outRows.back() : r.outRows.front();
    // The repeated row has no copy, so the reference goes to the row just above the block, or to
    // row 1 when the block starts at the top.
    return std::max(1, first - 1);
}

// Writes one copy of a template row to the row after outLastRow and notes the number in outRows,
// on which formulaRow, RowMap and the merged cells depend. comments and vml are either both given
// or both null.
void Filler::emitRow(SheetJob& sheet, TemplateRow& row, PartWriter& out, PartWriter* comments,
                     PartWriter* vml)
{
    const int number = ++sheet.outLastRow;
    if (number > kMaxRows)
        fail(QStringLiteral("Export se nevejde na list \"%1\" (více než %2 řádků).")
                 .arg(sheet.name)
                 .arg(kMaxRows));
    row.outRows.push_back(number);
    // An empty row takes up its number but needs no element in the file.
    if (row.cells.empty() && row.attributes.empty())
        return;
    std::string& b = out.buffer();
    // Marks where the row begins, so that it can be taken back below. The buffer must not be
    // flushed before that.
    const size_t rowStart = b.size();
    bool anyStatic = false, anyField = false, anyValue = false;
    b += "<row r=\"";
    appendInt(b, number);
    b += '"';
    b += row.attributes;
    b += '>';
    for (const TemplateCell& cell : row.cells) {
        if (cell.kind == CellKind::Static) {
            // Content that does not come from a field keeps the row, such as a fixed label beside
            // an empty field.
            anyStatic = anyStatic || cell.hasField;
            const size_t at = cell.raw.find('@');
            b.append(cell.raw, 0, at);
            appendColumn(b, cell.column);
            appendInt(b, number);
            b.append(cell.raw, at + 1, std::string::npos);
            continue;
        }
        b += "<c r=\"";
        appendColumn(b, cell.column);
        appendInt(b, number);
        b += '"';
        if (!cell.style.empty()) {
            b += " s=\"";
            b += cell.style;
            b += '"';
        }
        if (cell.kind == CellKind::Formula) {
            anyStatic = true;
            b += "><f>";
            for (const FormulaPiece& p : cell.formula) {
                appendEscapedUtf8(b, p.text);
                if (p.row > 0)
                    appendInt(b, formulaRow(sheet, row, number, p));
            }
            b += "</f></c>";
            continue;
        }
        const size_t before = b.size();
        appendValue(b, cell);
        anyField = anyField || cell.hasField;
        // Compares lengths, as appendValue adds exactly "/>" for an empty cell and more for any
        // other.
        anyValue = anyValue || b.size() - before > 2; // more than "/>"
        if (cell.comment.empty() || !comments)
            continue;
        const QString note = workbookCellText(textOf(cell.comment));
        if (note.trimmed().isEmpty())
            continue;
        // A row with a comment is kept even if its cells are empty. The comment is already in its
        // own buffer and could not be taken back with the row.
        anyValue = true;
        std::string& cb = comments->buffer();
        cb += "<comment ref=\"";
        appendColumn(cb, cell.column);
        appendInt(cb, number);
        // Author 0 is the one entry in the list that writeSheet puts at the beginning of the
        // comments.
        cb += "\" authorId=\"0\"><text><r><t xml:space=\"preserve\">";
        appendEscaped(cb, note);
        cb += "</t></r></text></comment>";
        comments->maybeFlush();
        std::string& vb = vml->buffer();
        vb += "<v:shape id=\"_x0000_s";
        // The first comment of a sheet with block 1 gets 1 * 1024 + 1 = 1025. The ids stay inside
        // the blocks declared in the header of the drawing as long as the count does not exceed
        // the estimate made in writeSheet.
        appendInt(vb, sheet.firstShapeBlock * 1024 + 1 + sheet.commentCount);
        vb += "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:60pt;"
              "margin-top:2pt;width:160pt;height:60pt;z-index:1;visibility:hidden\" "
              "fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
              "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
              "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div>"
              "</v:textbox><x:ClientData ObjectType=\"Note\"><x:MoveWithCells/>"
              "<x:SizeWithCells/><x:Anchor>";
        // The anchor counts from 0, so the 1-based column of the cell already means the column to
        // its right. The box spans two columns and four rows from there.
        appendInt(vb, cell.column);
        vb += ", 15, ";
        appendInt(vb, number - 1);
        vb += ", 2, ";
        appendInt(vb, cell.column + 2);
        vb += ", 15, ";
        appendInt(vb, number + 3);
        vb += ", 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>";
        // These two are 0-based as well and tie the shape to its cell: C12 is written as row 11,
        // column 2.
        appendInt(vb, number - 1);
        vb += "</x:Row><x:Column>";
        appendInt(vb, cell.column - 1);
        vb += "</x:Column></x:ClientData></v:shape>";
        vml->maybeFlush();
        ++sheet.commentCount;
    }
    b += "</row>";
    // A row with a marker and no field has anyField false and stays, so blank spacer rows can be
    // marked.
    if (row.level >= 0 && anyField && !anyStatic && !anyValue) {
        // A repeated row whose fields all came out empty (a note line of an item
        // without a note) is left out.
        b.resize(rowStart);
        // Number and entry are both given back, so the next row takes this place and no gap
        // remains.
        row.outRows.pop_back();
        --sheet.outLastRow;
    }
    // The row is final from here on, so the buffer may be emptied.
    out.maybeFlush();
    if (row.level == int(sheet.chain.size()) - 1 && ++m_written % kProgressEvery == 0) {
        if (m_data.progress)
            m_data.progress(m_written, m_expected);
        // Lets the window handle its input, which is the chance for a cancel request to arrive.
        ui().processEvents();
        if (app().cancelRequested)
            m_cancelled = true;
    }
}

// Writes the rows of one level for the current row of the level above (all rows
// at the outermost level). False when cancelled.
bool Filler::emitLevel(SheetJob& sheet, size_t level, PartWriter& out, PartWriter* comments,
                       PartWriter* vml)
{
    // For each row of this table it writes the head rows, the nested level and the foot rows. A
    // master with two details gives head, detail, detail, foot.
    const int table = sheet.chain[level];
    const Dataset& rows = *m_tables[size_t(table)].rows;
    std::vector<int> members;
    if (level == 0) {
        members.resize(size_t(rows.rowCount()));
        for (int i = 0; i < rows.rowCount(); ++i)
            members[size_t(i)] = i;
    } else {
        const TemplateLink& link = m_data.links[sheet.linkOf[level]];
        const int masterTable = sheet.chain[level - 1];
        const Dataset& master = *m_tables[size_t(masterTable)].rows;
        // The key comes from the master row that the caller, one level up, has just made current.
        // Keys are compared as 64-bit integers.
        const qint64 key =
            master.integer(m_current[size_t(masterTable)], master.requireField(link.masterField));
        // The detail rows of every master key, in their order, made once per sheet.
        auto& index = m_index[{&sheet, level}];
        // Empty means not made yet, or a detail table without rows, for which making it again
        // costs nothing.
        if (index.empty()) {
            const int f = rows.requireField(link.detailField);
            for (int i = 0; i < rows.rowCount(); ++i)
                index[rows.integer(i, f)].push_back(i);
        }
        const auto found = index.find(key);
        // A master without details is no error: the caller still writes its head and foot rows.
        if (found == index.end())
            return true;
        members = found.value();
    }
    for (int member : members) {
        // Set before any row is written, since the cells here and in the nested levels read the
        // current row from m_current.
        m_current[size_t(table)] = member;
        // Goes through the rows in template order, so several head rows of one level keep their
        // sequence.
        for (TemplateRow& row : sheet.rows)
            if (row.level == int(level) && row.part == Part::Head)
                emitRow(sheet, row, out, comments, vml);
        if (m_cancelled)
            return false;
        if (level + 1 < sheet.chain.size() && !emitLevel(sheet, level + 1, out, comments, vml))
            return false;
        for (TemplateRow& row : sheet.rows)
            if (row.level == int(level) && row.part == Part::Foot && level + 1 < sheet.chain.size())
                emitRow(sheet, row, out, comments, vml);
        if (m_cancelled)
            return false;
    }
    // Foot rows of the outer levels come next, and a field of this table must not show its last
    // row there.
    m_current[size_t(table)] = -1;
    return true;
}

// The rows a template row became: rows above the repeated block stay, rows below
// it move with its end.
struct RowMap {
    // Holds a reference, so the sheet has to outlive the map. shift and blockEnd are set by the
    // creator once the rows are written; the constructor knows only the template numbers.
    const SheetJob& sheet;
    int first = 0, last = 0, shift = 0, blockEnd = 0;
    explicit RowMap(const SheetJob& s) : sheet(s)
    {
        if (s.firstBand < 0)
            return;
        first = s.rows[size_t(s.firstBand)].number;
        last = s.rows[size_t(s.lastBand)].number;
    }
    // Gives each place a template row went to: one for a row outside the block, one per copy for a
    // repeated row, and none when no copy was written.
    std::vector<int> map(int row) const
    {
        if (sheet.firstBand < 0 || row < first)
            return {row};
        if (row > last)
            return {row + shift};
        for (const TemplateRow& r : sheet.rows)
            if (r.number == row)
                return r.outRows;
        return {};
    }
    // For the lower end of an area, where one number is needed. With a block of rows 5 and 6
    // written to rows 5 to 24, shift is 18: row 7 becomes 25, and row 5 or 6 becomes 24.
    int mapEnd(int row) const
    {
        if (sheet.firstBand < 0 || row < first)
            return row;
        return row > last ? row + shift : std::max(blockEnd, first - 1);
    }
};

std::string relationshipPrefix(pugi::xml_node root);

// Returns the XML after the rows and puts the XML before them into head. writeSheet calls it
// twice: on a copy before the rows, for the head, and on the real sheet after them, for the rest.
// Both calls must give the same head, so anything that depends on the rows may change only what
// follows sheetData.
std::string Filler::finishSheetXml(SheetJob& sheet, std::string& head)
{
    pugi::xml_node root = child(sheet.doc, "worksheet");
    // New elements get the prefix of the root, "x:" for example, or they would fall outside its
    // namespace.
    const std::string prefix = [&] {
        const std::string_view n = root.name();
        const size_t colon = n.rfind(':');
        return colon == std::string_view::npos ? std::string()
                                               : std::string(n.substr(0, colon + 1));
    }();
    pugi::xml_node data = child(root, "sheetData");
    while (data.first_child())
        data.remove_child(data.first_child());
    data.append_child(pugi::node_pcdata).set_value("@ROWS@");
    // The extent of the sheet stands before the rows and is not known when the head is written. It
    // is optional, so it is left out.
    if (pugi::xml_node dim = child(root, "dimension"))
        root.remove_child(dim);

    RowMap rows(sheet);
    if (sheet.firstBand >= 0) {
        rows.blockEnd = 0;
        for (const TemplateRow& r : sheet.rows)
            if (r.level >= 0 && !r.outRows.empty())
                rows.blockEnd = std::max(rows.blockEnd, r.outRows.back());
        // No repeated row was written, so the block ends just above where it would have begun, and
        // the rows below move up.
        if (rows.blockEnd == 0)
            rows.blockEnd = rows.first - 1;
        // A block of rows 5 and 6 that ends at row 24 gives 24 - 6 = 18. writeSheet moves the rows
        // below by the same amount, and the two have to agree.
        rows.shift = rows.blockEnd - rows.last;
    }
    if (pugi::xml_node merges = child(root, "mergeCells")) {
        std::vector<std::string> refs;
        // The references are collected first, because the list is emptied and built again.
        for (pugi::xml_node m : merges.children())
            if (nameIs(m, "mergeCell"))
                refs.push_back(m.attribute("ref").value());
        while (merges.first_child())
            merges.remove_child(merges.first_child());
        int count = 0;
        for (const std::string& ref : refs) {
            const size_t colon = ref.find(':');
            int c1, r1, c2, r2;
            if (colon == std::string::npos ||
                !splitReference(std::string_view(ref).substr(0, colon), c1, r1) ||
                !splitReference(std::string_view(ref).substr(colon + 1), c2, r2) || r2 < r1)
                continue;
            // Each copy of the first row gets its own merge of the same height: "A5:C6" with row 5
            // written to 5, 7 and 9 gives A5:C6, A7:C8 and A9:C10. If the first row was not
            // written, the merge goes with it.
            for (int out : rows.map(r1)) {
                const std::string newRef = cellRef(c1, out) + ':' + cellRef(c2, out + r2 - r1);
                merges.append_child((prefix + "mergeCell").c_str())
                    .append_attribute("ref")
                    .set_value(newRef.c_str());
                ++count;
            }
        }
        // An empty mergeCells element is not allowed in a sheet, so it is removed whole.
        if (count == 0)
            root.remove_child(merges);
        else
            merges.attribute("count") ? merges.attribute("count").set_value(count)
                                      : merges.append_attribute("count").set_value(count);
    }
    // A sheet may hold one legacyDrawing, so the new one takes the place of the template's. The
    // element comes after sheetData and leaves the head alone. When no comment was written, the
    // template's own stays.
    if (sheet.commentCount > 0) {
        if (pugi::xml_node old = child(root, "legacyDrawing"))
            root.remove_child(old);
        // The order of elements in a sheet is fixed, and these come after legacyDrawing. The new
        // element goes before the first of them that is present, or to the end.
        const char* const after[] = {"legacyDrawingHF", "drawingHF", "picture",
                                     "oleObjects",      "controls",  "webPublishItems",
                                     "tableParts",      "extLst"};
        pugi::xml_node before;
        for (pugi::xml_node c = root.first_child(); c && !before; c = c.next_sibling())
            for (const char* n : after)
                if (nameIs(c, n))
                    before = c;
        pugi::xml_node drawing =
            before ? root.insert_child_before((prefix + "legacyDrawing").c_str(), before)
                   : root.append_child((prefix + "legacyDrawing").c_str());
        const std::string rPrefix = relationshipPrefix(root);
        // Must be the id that run gives to the relationship of the shapes.
        drawing.append_attribute((rPrefix + ":id").c_str()).set_value("rIdTarvelNotes");
    }
    std::string xml = nodeXml(sheet.doc);
    const size_t at = xml.find("@ROWS@");
    head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + xml.substr(0, at);
    return xml.substr(at + 6);
}

// The prefix under which the sheet's root declares the relationships namespace;
// declared when it does not.
std::string relationshipPrefix(pugi::xml_node root)
{
    const char* const ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view name = a.name();
        // A namespace declared without a prefix does not help, since an attribute such as "r:id"
        // needs one. The result has no colon: "xmlns:r" gives "r".
        if (std::string_view(a.value()) == ns && name.substr(0, 6) == "xmlns:")
            return std::string(name.substr(6));
    }
    // After this a second call finds the declaration, so writeSheet can put it into the head and
    // finishSheetXml gets the same prefix later.
    root.append_attribute("xmlns:tarvelr").set_value(ns);
    return "tarvelr";
}

// Writes one sheet, and its comments if the template has comment tags, to files in folder. The
// order is that of the finished part: head, rows above the block, the block, rows below it, the
// rest. False means cancelled, and the files are then incomplete.
bool Filler::writeSheet(SheetJob& sheet, const QString& folder)
{
    if (sheet.hasComments) // declared in the head, which is written first
        relationshipPrefix(child(sheet.doc, "worksheet"));
    // The address of the job gives a distinct name, as all the jobs exist at the same time.
    const QString base = folder + QStringLiteral("/sheet") + QString::number(quintptr(&sheet));
    sheet.sheetPath = base + QStringLiteral(".xml");
    PartWriter out(sheet.sheetPath);
    std::unique_ptr<PartWriter> comments, vml;
    if (sheet.hasComments) {
        sheet.commentsPath = base + QStringLiteral(".comments");
        sheet.vmlPath = base + QStringLiteral(".vml");
        comments = std::make_unique<PartWriter>(sheet.commentsPath);
        vml = std::make_unique<PartWriter>(sheet.vmlPath);
        comments->buffer() =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<comments "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>"
            "<author>Tarvel</author></authors><commentList>";
        // Every block of 1 024 shape ids the comments may take is declared.
        qint64 most = 0;
        // Counts one comment per dataset row for each comment cell, though fewer may come. Two
        // such cells over 1500 rows give 3000, hence 3000 / 1024 + 1 = 3 blocks. The estimate
        // holds while each detail row is written once, that is, while master keys do not repeat.
        if (!sheet.chain.empty())
            for (const TemplateRow& r : sheet.rows)
                for (const TemplateCell& c : r.cells)
                    if (!c.comment.empty())
                        most +=
                            r.level < 0
                                ? 1
                                : m_tables[size_t(sheet.chain[size_t(r.level)])].rows->rowCount();
        std::string ids;
        // Shape ids are unique in the workbook: each sheet takes its own blocks.
        sheet.firstShapeBlock = m_nextShapeBlock;
        // One more than the quotient, because the ids start at 1 within a block: the comment
        // number 1024 of block 1 has id 2048, which belongs to block 2.
        m_nextShapeBlock += most / 1024 + 1;
        for (qint64 block = sheet.firstShapeBlock; block < m_nextShapeBlock; ++block) {
            if (!ids.empty())
                ids += ',';
            appendInt(ids, block);
        }
        vml->buffer() = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                        "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
                        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" +
                        ids +
                        "\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" "
                        "coordsize=\"21600,21600\" o:spt=\"202\" "
                        "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
                        "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    }
    {
        std::string head;
        SheetJob probe; // the head does not depend on the rows
        // A deep copy, because finishSheetXml changes the document and the real one is needed
        // again for the part after the rows.
        probe.doc.reset(sheet.doc);
        finishSheetXml(probe, head);
        out.buffer() += head;
    }
    // One-row tables stand on their first row for the whole sheet. The tables of the chain get a
    // current row in emitLevel.
    m_current.assign(m_tables.size(), 0);
    for (int t : sheet.chain)
        m_current[size_t(t)] = -1;
    auto emitStatic = [&](TemplateRow& row, int shift) {
        // One less than the wanted row, as emitRow adds 1. Setting it each time also skips rows
        // that the template leaves out, which would otherwise be closed up.
        sheet.outLastRow = row.number + shift - 1;
        emitRow(sheet, row, out, comments.get(), vml.get());
    };
    // Without a block every row counts as standing above it and is written once at its own number.
    const int first = sheet.firstBand < 0 ? int(sheet.rows.size()) : sheet.firstBand;
    for (int i = 0; i < first; ++i)
        emitStatic(sheet.rows[size_t(i)], 0);
    if (sheet.firstBand >= 0) {
        sheet.outLastRow = sheet.rows[size_t(sheet.firstBand)].number - 1;
        if (!emitLevel(sheet, 0, out, comments.get(), vml.get()))
            return false;
        // How far the rows below move. With a block of rows 5 and 6 and no data, outLastRow is 4
        // and the shift 4 - 6 = -2, so row 7 goes to row 5.
        const int shift = sheet.outLastRow - sheet.rows[size_t(sheet.lastBand)].number;
        for (size_t i = size_t(sheet.lastBand) + 1; i < sheet.rows.size(); ++i)
            emitStatic(sheet.rows[i], shift);
    }
    std::string head;
    // The head from this call is not used, as it is already in the file. The call has to come
    // after the rows, because the merged cells are worked out from outRows.
    out.buffer() += finishSheetXml(sheet, head);
    out.finish();
    if (comments) {
        comments->buffer() += "</commentList></comments>";
        comments->finish();
        vml->buffer() += "</xml>";
        vml->finish();
    }
    return true;
}

// The print areas of the filled sheets reach to their new last rows.
void updatePrintAreas(pugi::xml_node workbook, const std::vector<std::unique_ptr<SheetJob>>& sheets,
                      const std::vector<RowMap>& maps, const std::vector<int>& sheetIndexes)
{
    // Matches a row number at the end of an area, before a comma or the end of the text. In
    // "List1!$A$1:$D$7" that is the 7; the 1 is followed by a colon and stays.
    static const QRegularExpression area(QStringLiteral("(\\$?[A-Z]{1,3}\\$?)(\\d+)(?=$|,)"));
    pugi::xml_node names = child(workbook, "definedNames");
    for (pugi::xml_node n : names.children()) {
        if (std::string_view(n.attribute("name").value()) != "_xlnm.Print_Area")
            continue;
        // This number counts the sheets of the workbook from 0, skipped ones included, so it is
        // compared with sheetIndexes and not with the position in sheets. A name without it gives
        // -1 and fits no sheet.
        const int local = n.attribute("localSheetId").as_int(-1);
        for (size_t i = 0; i < sheets.size(); ++i) {
            if (sheetIndexes[i] != local || sheets[i]->firstBand < 0)
                continue;
            QString text = QString::fromUtf8(n.child_value());
            QString out;
            int at = 0;
            auto it = area.globalMatch(text);
            while (it.hasNext()) {
                const auto m = it.next();
                out += text.mid(at, m.capturedStart(2) - at);
                // mapEnd is used because an area that ends inside the block has to reach the last
                // copy, whichever repeated row it named.
                out += QString::number(maps[i].mapEnd(m.captured(2).toInt()));
                at = int(m.capturedEnd(2));
            }
            out += text.mid(at);
            n.text().set(out.toUtf8().constData());
        }
    }
}

// The archive to be written. libzip reads its sources only when the archive is closed, so the
// texts, the temporary files and the template package must all exist until close returns.
class OutputZip {
public:
    explicit OutputZip(const QString& path) : m_path(path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!m_zip)
            fail(QStringLiteral("Soubor %1 nelze vytvořit.").arg(fileName(path)));
    }
    // Without a successful close the archive is discarded and nothing of it is written.
    ~OutputZip()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    zip_t* zip() const { return m_zip; }
    void add(const std::string& name, zip_source_t* source, bool big = false)
    {
        if (!source)
            failed();
        const zip_int64_t index =
            zip_file_add(m_zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // The archive takes over the source when it is added. When adding fails, it still belongs
        // to the caller and has to be freed here.
        if (index < 0) {
            zip_source_free(source);
            failed();
        }
        // The big sheets are packed fast: a tenth of the time for a few per cent more bytes.
        zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, big ? 1 : 6);
    }
    void addText(const std::string& name, std::string text)
    {
        // The archive keeps a pointer to the text. A list does not move its elements when it
        // grows, whereas a vector could move them and leave the pointer behind.
        m_texts.push_back(std::move(text));
        add(name, zip_source_buffer(m_zip, m_texts.back().data(), m_texts.back().size(), 0));
    }
    void close()
    {
        // The packing and writing happen here, so a full disk shows up at this point. On failure
        // the archive stays open, and the destructor discards it.
        if (zip_close(m_zip) != 0)
            failed();
        m_zip = nullptr;
    }

private:
    [[noreturn]] void failed()
    {
        fail(QStringLiteral("Soubor %1 nelze zapsat: %2.")
                 .arg(fileName(m_path), QString::fromUtf8(zip_strerror(m_zip))));
    }
    QString m_path;
    zip_t* m_zip = nullptr;
    std::list<std::string> m_texts;
};

// Control runs one way: read, write the sheets to a temporary folder, adjust the parts that
// describe them, pack, rename. The target is not touched before the rename, so an error or a
// cancel leaves an existing file as it was.
FillResult Filler::run(const QString& target)
{
    readWorkbook();
    // For each entry of m_sheets, its position among the sheets of the workbook. m_sheets has the
    // same order with some sheets left out, so one pass that compares names is enough.
    std::vector<int> sheetIndexes;
    {
        int index = 0;
        const pugi::xml_node sheets = child(child(m_workbook, "workbook"), "sheets");
        size_t next = 0;
        for (pugi::xml_node s : sheets.children()) {
            if (!nameIs(s, "sheet"))
                continue;
            if (next < m_sheets.size() &&
                m_sheets[next]->name == QString::fromUtf8(s.attribute("name").value())) {
                sheetIndexes.push_back(index);
                ++next;
            }
            ++index;
        }
    }
    // One sheet with repeated rows is enough; the others are written with their rows once.
    bool marked = false;
    for (auto& sheet : m_sheets) {
        readSheet(*sheet);
        if (!sheet->chain.empty()) {
            marked = true;
            m_expected += m_tables[size_t(sheet->chain.back())].rows->rowCount();
        }
    }
    if (!marked)
        fail(QStringLiteral("Šablona %1 neobsahuje žádný označený řádek (řádek s polem "
                            "opakované tabulky, např. {{mtTiskZasoby.Popis}}).")
                 .arg(m_package.name()));

    // The folder and its files are deleted when this leaves scope. It is declared before the
    // output archive, which reads the files as late as close.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/tarvel-xlsx-XXXXXX"));
    if (!work.isValid())
        fail(QStringLiteral("Dočasnou složku v %1 nelze vytvořit.").arg(QDir::tempPath()));
    for (auto& sheet : m_sheets)
        if (!writeSheet(*sheet, work.path()))
            return FillResult::Cancelled;

    // The package: the filled sheets, their comments, the workbook with its print
    // areas, everything else as the template has it.
    std::vector<RowMap> maps;
    for (auto& sheet : m_sheets) {
        RowMap map(*sheet);
        // The same sums as in finishSheetXml, and they have to stay alike, or print areas and
        // merged cells would disagree about the end of the block.
        if (sheet->firstBand >= 0) {
            for (const TemplateRow& r : sheet->rows)
                if (r.level >= 0 && !r.outRows.empty())
                    map.blockEnd = std::max(map.blockEnd, r.outRows.back());
            if (map.blockEnd == 0)
                map.blockEnd = map.first - 1;
            map.shift = map.blockEnd - map.last;
        }
        maps.push_back(map);
    }
    // Changes m_workbook, so it has to come before the workbook is printed into replaced.
    updatePrintAreas(child(m_workbook, "workbook"), m_sheets, maps, sheetIndexes);

    pugi::xml_document types;
    m_package.parse("[Content_Types].xml", types);
    pugi::xml_node typesRoot = child(types, "Types");
    std::map<std::string, std::string> replaced; // part name -> new content
    // Numbers the comment parts. The packing loop further down counts again by the same rule, and
    // the names have to match.
    int notes = 0;
    for (auto& sheet : m_sheets) {
        // A sheet without new comments keeps its relationships, and with them any comments of the
        // template.
        if (sheet->commentCount == 0)
            continue;
        ++notes;
        const std::string comments = "xl/tarvelNotes" + std::to_string(notes) + ".xml";
        const std::string vml = "xl/drawings/tarvelNotes" + std::to_string(notes) + ".vml";
        const std::string relsPart = relsOf(sheet->part);
        pugi::xml_document rels;
        if (m_package.has(relsPart))
            m_package.parse(relsPart, rels);
        pugi::xml_node relsRoot = child(rels, "Relationships");
        // Also the case of a sheet without a relationships part, as the document is then empty.
        if (!relsRoot) {
            relsRoot = rels.append_child("Relationships");
            relsRoot.append_attribute("xmlns").set_value(
                "http://schemas.openxmlformats.org/package/2006/relationships");
        }
        for (pugi::xml_node r = relsRoot.first_child(); r;) {
            // Taken before the node may be removed, since a removed node has no successor to go on
            // to.
            const pugi::xml_node next = r.next_sibling();
            const std::string_view type = r.attribute("Type").value();
            if (type == kComments || type == kVml)
                relsRoot.remove_child(r);
            r = next;
        }
        // Targets are written relative to the folder of the sheet, for example
        // "../drawings/tarvelNotes1.vml".
        auto addRel = [&](const char* id, const char* type, const std::string& target) {
            pugi::xml_node r = relsRoot.append_child("Relationship");
            r.append_attribute("Id").set_value(id);
            r.append_attribute("Type").set_value(type);
            r.append_attribute("Target").set_value(relativeTarget(sheet->part, target).c_str());
        };
        // The sheet names this id in its legacyDrawing. Nothing in the sheet refers to the id of
        // the comments, which are found by their type.
        addRel("rIdTarvelNotes", kVml, vml);
        addRel("rIdTarvelComments", kComments, comments);
        replaced[relsPart] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + nodeXml(rels);
        // The comments are declared by their part name, which begins with "/", and the shapes by
        // their file extension below.
        pugi::xml_node o = typesRoot.append_child("Override");
        o.append_attribute("PartName").set_value(("/" + comments).c_str());
        o.append_attribute("ContentType")
            .set_value("application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml");
        bool hasVml = false;
        // An extension may be declared once, so the template's entry is used if there is one. A
        // second sheet with comments finds the entry that the first has added.
        for (pugi::xml_node d : typesRoot.children())
            if (nameIs(d, "Default") &&
                QString::fromUtf8(d.attribute("Extension").value())
                        .compare(QLatin1String("vml"), Qt::CaseInsensitive) == 0)
                hasVml = true;
        if (!hasVml) {
            pugi::xml_node d = typesRoot.prepend_child("Default");
            d.append_attribute("Extension").set_value("vml");
            d.append_attribute("ContentType")
                .set_value("application/vnd.openxmlformats-officedocument.vmlDrawing");
        }
    }
    replaced["[Content_Types].xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + nodeXml(types);
    if (m_formulas) { // the copied formulas carry no values: computed when opened
        pugi::xml_node wb = child(m_workbook, "workbook");
        // calcPr has its place after definedNames, or after sheets when the workbook defines no
        // names.
        pugi::xml_node calc = child(wb, "calcPr");
        if (!calc)
            calc = wb.insert_child_after("calcPr", child(wb, "definedNames")
                                                       ? child(wb, "definedNames")
                                                       : child(wb, "sheets"));
        if (calc.attribute("fullCalcOnLoad"))
            calc.attribute("fullCalcOnLoad").set_value("1");
        else
            calc.append_attribute("fullCalcOnLoad").set_value("1");
    }
    replaced[m_workbookPart] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + nodeXml(m_workbook);

    // The temporary file is made in the folder of the target, because a rename works only within
    // one file system.
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    QTemporaryFile temp(folder + QStringLiteral("/.~") + targetInfo.fileName() +
                        QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open())
        fail(QStringLiteral("Do složky %1 nelze zapisovat.").arg(fileName(folder)));
    // Closed so that libzip can write to it by name. The object still owns the file and deletes it
    // unless that is switched off.
    temp.close();
    {
        OutputZip out(temp.fileName());
        const zip_int64_t entries = zip_get_num_entries(m_package.zip(), 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const std::string name = zip_get_name(m_package.zip(), zip_uint64_t(i), 0);
            // Entries that end with "/" are folders and carry no content.
            if (name.empty() || name.back() == '/')
                continue;
            const SheetJob* sheet = nullptr;
            // Names are compared without regard to case, in keeping with Package::locate, so a
            // part that was found on reading is also found here.
            for (auto& s : m_sheets)
                if (QString::fromStdString(s->part).compare(QString::fromStdString(name),
                                                            Qt::CaseInsensitive) == 0)
                    sheet = s.get();
            auto found = std::find_if(replaced.begin(), replaced.end(), [&](const auto& r) {
                return QString::fromStdString(r.first).compare(QString::fromStdString(name),
                                                               Qt::CaseInsensitive) == 0;
            });
            if (sheet) {
                out.add(name,
                        zip_source_file(out.zip(), QFile::encodeName(sheet->sheetPath).constData(),
                                        0, -1),
                        true);
            } else if (found != replaced.end()) {
                out.addText(name, std::move(found->second));
                // What is left in replaced after the loop is new to the package, such as
                // relationships for a sheet that had none, and is added after the template's
                // parts.
                replaced.erase(found);
            } else {
                // Takes the part from the open template archive without reading it into memory
                // here.
                out.add(name,
                        zip_source_zip(out.zip(), m_package.zip(), zip_uint64_t(i), 0, 0, -1));
            }
        }
        for (auto& [name, text] : replaced)
            out.addText(name, std::move(text));
        // Counts anew so that the names agree with those written into the relationships and
        // content types.
        notes = 0;
        for (auto& sheet : m_sheets) {
            if (sheet->commentCount == 0)
                continue;
            ++notes;
            out.add("xl/tarvelNotes" + std::to_string(notes) + ".xml",
                    zip_source_file(out.zip(), QFile::encodeName(sheet->commentsPath).constData(),
                                    0, -1),
                    true);
            out.add(
                "xl/drawings/tarvelNotes" + std::to_string(notes) + ".vml",
                zip_source_file(out.zip(), QFile::encodeName(sheet->vmlPath).constData(), 0, -1),
                true);
        }
        if (m_data.progress)
            m_data.progress(m_expected, m_expected);
        ui().processEvents();
        // The last point at which a cancel counts, as close packs everything in one call. On
        // return the archive is discarded and the temporary file deleted.
        if (app().cancelRequested)
            return FillResult::Cancelled;
        out.close();
    }
    // The temporary file was made for the owner alone; the workbook gets the mode
    // any new file of the user gets (0666 less the umask), so that colleagues on a
    // shared folder can open it as they open the user's other files.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(temp.fileName()).constData(), 0666 & ~mask);
    // Replaces an existing target in one step. Automatic deletion is switched off only after this
    // has worked, so a failed rename still cleans up the temporary file.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        fail(QStringLiteral("Soubor %1 nelze zapsat (%2).")
                 .arg(fileName(target), QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false);
    return FillResult::Done;
}

} // namespace

// Makes a text fit for a cell: line ends become line feeds, characters that XML forbids are
// dropped, sequences that would read as an escape are protected, and the length is limited at the
// end.
QString workbookCellText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const char32_t* none = nullptr;
    Q_UNUSED(none);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // Both halves are copied together, because xmlAllowed would turn down each one alone. A
        // half without its partner goes on and is dropped there.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[i + 1];
            ++i;
            continue;
        }
        // In a CR LF pair the CR is skipped and the LF follows in the next round; a CR alone
        // becomes an LF. "a\r\nb\rc" thus keeps two line breaks.
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                continue;
            c = '\n';
        }
        if (!xmlAllowed(c))
            continue;
        // "_x0041_" in the data would read back as "A": its "_" is written as _x005F_.
        if (c == '_' && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool hex = true;
            for (int k = 2; k < 6; ++k)
                hex = hex && isxdigit(text[i + k].unicode()) && text[i + k].unicode() < 128;
            if (hex) {
                // Only the underscore is replaced, and the rest follows as ordinary characters:
                // "_x0041_" becomes "_x005F_x0041_", which reads back as the original text.
                out += QStringLiteral("_x005F_");
                continue;
            }
        }
        out += QChar(char16_t(c));
    }
    // Measured after the replacements, which can make the text longer.
    if (out.size() > kMaxCellText) {
        out.truncate(kMaxCellText);
        // The cut may fall inside a surrogate pair, and the first half alone would not be valid
        // text.
        if (out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}

// The entry point. Returns Done or Cancelled and throws WorkbookTemplateError for anything wrong
// with the template, the data or the files.
FillResult FillWorkbookTemplate(const QString& templatePath, const QString& target,
                                const TemplateData& data)
{
    // Cleared first, or a cancel left over from an earlier job would stop this one at its first
    // check.
    app().cancelRequested = false;
    if (!QFileInfo(templatePath).isFile())
        fail(QStringLiteral("Šablona %1 neexistuje.").arg(fileName(templatePath)));
    // The Filler uses the datasets without looking for null, so a table that is not open has to be
    // refused here.
    for (const TemplateTable& t : data.tables)
        if (!t.rows)
            fail(QStringLiteral("Tabulka %1 není otevřená.").arg(t.name));
    Filler filler(templatePath, data);
    return filler.run(target);
}
