/*
 * Turns offers or the address list into a windows-1250 XML file and carries the dialog's OK from
 * its checks to the outside program. RunXmlExport checks the settings, then the export functions
 * fill print tables, OffersXml or AddressesXml builds the whole file in memory, and SaveXmlFile
 * puts it on disk. Values pass through fieldValue, which makes the text, and then xmlText, which
 * escapes and encodes it. The count of characters left out travels back up as the result, where -1
 * means that nothing was written. FinishXmlExport belongs after a successful RunXmlExport, as it
 * starts the program on the finished file and stores the settings.
 */
#include "printing/XmlExport.h"

#include "offers/OfferVersions.h"
#include "printing/OfferPrintData.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/InputText.h"
#include "store/OleDate.h"
#include "store/Profile.h"
#include "store/Rtf.h"
#include "store/TextCodec.h"
#include "store/Ui.h"

#include "addressbook/AddressList.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <cmath>
#include <memory>

// A constant pointer at namespace scope is local to its source file by default; the extern
// declarations in the included header are what make these four messages visible to other files.
const char* const kXmlNoFileName = "Musíte zadat název exportního souboru.";
const char* const kXmlNoProgram =
    "Zadejte buď cestu k externímu programu nebo zrušte zaškrtnutí přepínače.";
const char* const kXmlNoFolder = "Musíte zadat název složky, do které se má soubor exportovat "
                                 "(pro výběr použijte tlačítko \"tři tečky\").";
const char* const kXmlWorking = "Probíhá export do XML\rprosím čekejte...";

namespace {

// The profile numbers of one list: file, program, start program, file as parameter.
std::array<int, 4> profileNumbers(XmlExportModule module)
{
    // The position in the array carries the meaning: LoadXmlExportSettings and
    // SaveXmlExportSettings both read index 0 as the file, 1 as the program, 2 and 3 as the two
    // switches. Reordering the numbers would mix up values already stored in profiles.
    if (module == XmlExportModule::Offers)
        return {34, 35, 36, 37};
    return {40, 41, 42, 43};
}

// Unicode -> windows-1250 byte; 0 where the code page has no such character
// (except U+0000 itself, which never reaches a value).
const std::array<uint8_t, 0x10000>& windows1250Bytes()
{
    // Built once, on first use, by decoding every byte from 1 to 255 and storing the reverse
    // mapping. With 65,536 entries any UTF-16 unit is a valid index, so xmlText needs no range
    // check. The table lives on the heap because of its size.
    static const std::unique_ptr<std::array<uint8_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<uint8_t, 0x10000>>();
        t->fill(0);
        for (int b = 1; b < 256; ++b) {
            const QString decoded = TextCodec::fromWindows1250(QByteArray(1, char(b)));
            // A byte that does not decode to exactly one real character gets no entry. Without
            // this test U+FFFD would map to such a byte instead of going out as a reference.
            if (decoded.size() != 1 || decoded[0] == QChar(QChar::ReplacementCharacter))
                continue;
            (*t)[decoded[0].unicode()] = uint8_t(b);
        }
        return t;
    }();
    return *table;
}

// Appends a decimal reference, for example "&#1046;" for code point 1046. The result is plain
// ASCII, so it is valid in any code page and must not go through xmlText again, which would escape
// its "&".
void appendReference(QByteArray& out, char32_t codePoint)
{
    out += "&#";
    out += QByteArray::number(quint32(codePoint));
    out += ';';
}

// CR LF for every line break inside a value, as in the rest of the file.
QString withCrLf(QString text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    // All break styles are first reduced to a single line feed and only then widened. Replacing
    // line feeds directly would turn an existing CR LF into CR CR LF. So "a\r\nb\rc" becomes
    // "a\nb\nc" and then "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

// Fields that may hold a date as text. fieldValue asks this only for values that are not of the
// DateTime type, and rewrites them in the same yyyy-MM-dd form.
bool isDateField(const QString& name)
{
    for (const char* f : {"DatVystaveni", "DatVyrizeni", "DatPlatnosti"})
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Fields whose text is stored as RTF; fieldValue reduces them to plain text, so formatting does
// not reach the file.
bool isRichTextField(const QString& name)
{
    return name.compare(QLatin1String("TextPred"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("TextZa"), Qt::CaseInsensitive) == 0;
}

// The value of one field as the file writes it, before escaping.
QString fieldValue(const Dataset& table, int row, int field)
{
    // Null is settled before the type is looked at, so a null number gives an empty element and
    // not "0".
    if (table.isNull(row, field))
        return QString();
    const FieldDef& def = table.field(field);
    switch (def.type) {
    case FieldType::Double:
        return xmlNumber(table.number(row, field));
    case FieldType::Integer:
        return QString::number(table.integer(row, field));
    case FieldType::DateTime:
        // Only the day is kept; a time of day in the value is dropped.
        return fromOleDate(table.number(row, field)).date().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        break;
    }
    QString text = table.text(row, field);
    // An empty or blank text is let through as it is, while any other text that readDate cannot
    // read throws DbError. The exception is not caught in this file, so it ends the export before
    // SaveXmlFile is reached.
    if (isDateField(def.name) && !text.trimmed().isEmpty()) {
        const QDate date = readDate(text.trimmed());
        if (!date.isValid())
            throw DbError(QStringLiteral("'") + text + QStringLiteral("' is not a valid date"));
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // RTF is converted before the line breaks are unified, because the conversion can produce
    // breaks of its own.
    if (isRichTextField(def.name))
        text = RtfToPlainText(text);
    return withCrLf(text);
}

// Collects the file as bytes already in windows-1250. The calls must come in file order: start
// once, then lines and elements, then finish once. Nesting is not checked; the caller closes what
// it opens and passes the indentation itself.
class XmlLines {
public:
    // The text goes out unescaped, so it is meant for fixed markup and not for values.
    void line(int indent, const char* text)
    {
        m_out.append(indent, ' ');
        m_out += text;
        m_out += "\r\n";
    }
    // Only the value is escaped. The name is written as it stands, so it has to be a valid XML
    // element name within Latin-1.
    void element(int indent, const QString& name, const QString& value)
    {
        const QByteArray tag = name.toLatin1();
        m_out.append(indent, ' ');
        m_out += '<' + tag + '>';
        m_out += xmlText(value, &m_leftOut);
        m_out += "</" + tag + ">\r\n";
    }
    // Every field of one row except pictures and the fields named in `leaveOut`.
    void fields(int indent, const Dataset& table, int row, const QStringList& leaveOut = {})
    {
        // Fields go out in table order, so the order of columns in the print table is part of the
        // file format. The comparison with leaveOut is case-sensitive, unlike the field name tests
        // in fieldValue.
        for (int f = 0; f < table.fieldCount(); ++f)
            if (table.field(f).type != FieldType::Blob && !leaveOut.contains(table.field(f).name))
                element(indent, table.field(f).name, fieldValue(table, row, f));
    }
    void start(const QString& description, const QDateTime& when)
    {
        m_out += "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n";
        m_out += "<TarvelData description=\"" + xmlText(description) + "\" ExportDate=\"" +
                 when.date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
                 "\" ExportTime=\"" + when.time().toString(QStringLiteral("HH:mm:ss")).toLatin1() +
                 "\">\r\n";
    }
    // Appends the closing root tag, so a second call would add a second one. The count is assigned
    // to leftOut, whereas xmlText adds to what is already there.
    QByteArray finish(qsizetype* leftOut)
    {
        m_out += "</TarvelData>\r\n";
        if (leftOut)
            *leftOut = m_leftOut;
        return m_out;
    }

private:
    QByteArray m_out;
    // Running total over all element values; xmlText increments it, so it has to start from zero.
    qsizetype m_leftOut = 0;
};

// The breakdown is the one table written from a fixed list. A field added to the print table does
// not appear in the file until it is named here, and this order is the order in the file.
const char* const kBreakdownFields[] = {"ZkrIdent", "PopisIdent", "NakCena",
                                        "ProdBDPH", "ProdSDPH",   "Zisk"};

// The row of Nabidky, or of NabidkyVerze for an earlier version, is still there.
bool offerExists(const Dataset& offers, int row)
{
    // Earlier versions have their own table, so the ID has to be looked up where the row came
    // from. The ID is joined in as an integer, which needs no quoting.
    const QString table =
        isEarlierVersionTable(offers) ? QStringLiteral("NabidkyVerze") : QStringLiteral("Nabidky");
    return !db().agenda
                .query(QStringLiteral("SELECT ID FROM ") + table + QStringLiteral(" WHERE ID = ") +
                       QString::number(offers.integer(row, Col::ID)))
                .isEmpty();
}

// The trimmed path's folder part; empty when the name has none.
QString folderPart(const QString& file)
{
    const int slash = file.lastIndexOf(u'/');
    // The slash stays in the result: "C:/export/a.xml" gives "C:/export/", and "a.xml" gives an
    // empty text, which RunXmlExport refuses.
    return slash < 0 ? QString() : file.left(slash + 1);
}

QString quoted(const QString& text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

} // namespace

XmlExportSettings LoadXmlExportSettings(XmlExportModule module)
{
    const auto n = profileNumbers(module);
    XmlExportSettings s;
    s.file = FirmProfileValue(ProfileMode::Load, n[0]);
    s.program = FirmProfileValue(ProfileMode::Load, n[1]);
    s.startProgram = storedBool(FirmProfileValue(ProfileMode::Load, n[2]), false);
    s.fileAsParameter = storedBool(FirmProfileValue(ProfileMode::Load, n[3]), false);
    return s;
}

void SaveXmlExportSettings(XmlExportModule module, const XmlExportSettings& s)
{
    const auto n = profileNumbers(module);
    FirmProfileValue(ProfileMode::Save, n[0], s.file);
    FirmProfileValue(ProfileMode::Save, n[1], s.program);
    FirmProfileValue(ProfileMode::Save, n[2], boolToStored(s.startProgram));
    FirmProfileValue(ProfileMode::Save, n[3], boolToStored(s.fileAsParameter));
}

QString xmlNumber(double value)
{
    // Infinity and NaN have no decimal form, so they are written like a null, as an empty text.
    if (!std::isfinite(value))
        return QString();
    // Fifteen significant digits, then the trailing zeros dropped.
    const QString e = QString::asprintf("%.14e", value);
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    digits.remove(u'.');
    int exponent = e.mid(ePos + 1).toInt();
    // Zeros are cut from the right only, so the exponent, which counts from the first digit, stays
    // valid. One digit is always kept so that zero remains "0".
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    // Returning here also drops the sign of negative zero.
    if (digits == QLatin1String("0"))
        return QStringLiteral("0");
    QString text;
    // The point is placed by the exponent. 0.05 has digits "5" and exponent -2, so one zero is put
    // in after "0.". 1210 has digits "121" and exponent 3, so it is padded to four digits. 99.9944
    // has digits "999944" and exponent 1, so the point comes after the second digit.
    if (exponent < 0) {
        text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
        text = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        text = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return negative ? u'-' + text : text;
}

// Works through UTF-16 units, and the order of the tests matters: markup characters and forbidden
// controls must be caught before the plain ASCII branch, and surrogates before the table lookup.
// The count is added to leftOut, so the caller sets it to a start value first.
QByteArray xmlText(const QString& value, qsizetype* leftOut)
{
    const auto& bytes = windows1250Bytes();
    QByteArray out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value[i].unicode();
        if (c == u'&') {
            out += "&amp;";
        } else if (c == u'<') {
            out += "&lt;";
        } else if (c == u'>') {
            out += "&gt;";
        } else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE ||
                   c == 0xFFFF) {
            if (leftOut) // XML 1.0 has no form for it, not even a reference
                ++*leftOut;
        } else if (c < 0x80) {
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && value[i + 1].isLowSurrogate()) {
            // Both halves become one reference, as XML counts code points: the pair D83D DE00
            // gives "&#128512;". The extra step of i skips the second half, which would otherwise
            // be taken for a broken pair.
            appendReference(out, QChar::surrogateToUcs4(c, value[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone half is replaced by "&#65533;" and is not counted as left out.
            appendReference(out, QChar::ReplacementCharacter); // a broken pair
        } else if (bytes[c] != 0) {
            out += char(bytes[c]);
        } else {
            appendReference(out, c);
        }
    }
    return out;
}

QByteArray OffersXml(const QList<const OfferPrintTables*>& offers, const QDateTime& when,
                     qsizetype* leftOut)
{
    XmlLines x;
    x.start(QStringLiteral("Nabídky"), when);
    x.line(2, "<SeznamNabidek>");
    for (const OfferPrintTables* t : offers) {
        x.line(4, "<Nabidka>");
        // Only the first header row is used, and fields that serve printing alone are held back.
        if (t->header.rowCount() > 0)
            x.fields(6, t->header, 0, offerHeaderPrintOnlyFields());
        // The list element is left out altogether when an offer has neither kind of item, so a
        // reader has to accept its absence. The same holds for the breakdown below.
        if (t->items.rowCount() > 0 || t->optional.rowCount() > 0) {
            x.line(6, "<SeznamPolozek>");
            for (int r = 0; r < t->items.rowCount(); ++r) {
                x.line(8, "<Polozka>");
                x.fields(10, t->items, r);
                x.line(8, "</Polozka>");
            }
            // Optional items follow the others, marked by an attribute that a reader
            // of the older layout may ignore; they are not in the offer's totals.
            for (int r = 0; r < t->optional.rowCount(); ++r) {
                x.line(8, "<Polozka Volitelna=\"1\">");
                x.fields(10, t->optional, r);
                x.line(8, "</Polozka>");
            }
            x.line(6, "</SeznamPolozek>");
        }
        if (t->breakdown.rowCount() > 0) {
            x.line(6, "<RozpisIdentif>");
            for (int r = 0; r < t->breakdown.rowCount(); ++r) {
                x.line(8, "<Identifikator>");
                for (const char* name : kBreakdownFields) {
                    const QString field = QString::fromLatin1(name);
                    // The field is looked up by name, so the column order of the breakdown table
                    // does not affect the file.
                    x.element(10, field,
                              fieldValue(t->breakdown, r, t->breakdown.requireField(field)));
                }
                x.line(8, "</Identifikator>");
            }
            x.line(6, "</RozpisIdentif>");
        }
        x.line(4, "</Nabidka>");
    }
    x.line(2, "</SeznamNabidek>");
    return x.finish(leftOut);
}

QByteArray AddressesXml(const Dataset& addresses, const QDateTime& when, qsizetype* leftOut)
{
    XmlLines x;
    x.start(QStringLiteral("Adresář"), when);
    x.line(2, "<SeznamAdres>");
    for (int r = 0; r < addresses.rowCount(); ++r) {
        x.line(4, "<Adresa>");
        x.fields(6, addresses, r);
        x.line(4, "</Adresa>");
    }
    x.line(2, "</SeznamAdres>");
    return x.finish(leftOut);
}

bool SaveXmlFile(const QString& file, const QByteArray& bytes)
{
    // Written beside the target and put in its place only when every byte was
    // written: a full disk leaves the earlier file as it was. Unbuffered, so that
    // every write is checked where it happens (a buffered file would meet a full
    // disk only while closing, where the error is not reported back).
    QSaveFile out(file);
    // Stays empty as long as all goes well; every failing branch fills it, and the test below
    // relies on that.
    QString error;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = out.errorString();
    } else {
        qint64 written = 0;
        while (written < bytes.size()) {
            // A write cut short is tried on, so that the system names its reason.
            const qint64 n = out.write(bytes.constData() + written, bytes.size() - written);
            // Zero counts as failure too; otherwise a write that makes no progress would loop
            // forever.
            if (n <= 0)
                break;
            written += n;
        }
        // The file replaces the target only in commit, which is reached when the byte count
        // matches and the device reports no error.
        if (written != bytes.size() || out.error() != QFileDevice::NoError)
            error = out.errorString();
        else if (!out.commit())
            error = out.errorString();
    }
    if (error.isEmpty())
        return true;
    // Discards the temporary file, so the target is not touched.
    out.cancelWriting();
    ui().error(QStringLiteral("Při ukládání výstupního souboru došlo k chybě:\r\r") + error);
    return false;
}

int ExportOffersXml(const QString& file, Dataset& offers, const QDateTime& when)
{
    // The marks from the last to the first, or the current offer.
    QList<int> rows;
    const QList<int> marked = offers.markedRows();
    for (auto it = marked.crbegin(); it != marked.crend(); ++it)
        rows << *it;
    // The current row is a fallback for a list without marks and is checked against the row count.
    // With neither, the list stays empty and the file is written with no offers in it.
    if (rows.isEmpty() && offers.currentRow() >= 0 && offers.currentRow() < offers.rowCount())
        rows << offers.currentRow();

    // Each pair points to the caller's dataset and does not own it, so the dataset has to live
    // until the export returns.
    QList<QPair<const Dataset*, int>> offerRows;
    for (int row : rows)
        offerRows.append({&offers, row});
    return ExportOfferRowsXml(file, offerRows, when);
}

int ExportOfferRowsXml(const QString& file, const QList<QPair<const Dataset*, int>>& rows,
                       const QDateTime& when)
{
    // Each offer's print tables are filled on their own, so the list and the
    // program's print tables stay as they are.
    std::vector<std::unique_ptr<OfferPrintTables>> filled;
    // These are plain pointers to the tables that `filled` owns. They stay valid while the vector
    // grows, because only the owning pointers move and not the tables.
    QList<const OfferPrintTables*> tables;
    for (const auto& [offers, row] : rows) {
        // Every offer is checked and filled before the first byte is written, so one failing offer
        // stops the export for all of them.
        if (!offerExists(*offers, row)) {
            ui().warning(QString::fromUtf8(kRefreshFailed));
            return -1;
        }
        auto t = std::make_unique<OfferPrintTables>();
        if (FillOfferPrintData(*offers, row, *t) != 0)
            return -1;
        tables << t.get();
        filled.push_back(std::move(t));
    }
    qsizetype leftOut = 0;
    const QByteArray bytes = OffersXml(tables, when, &leftOut);
    return SaveXmlFile(file, bytes) ? int(leftOut) : -1;
}

int ExportOffersXml(const QString& file)
{
    return ExportOffersXml(file, db().adqNabidky);
}

int ExportAddressesXml(const QString& file, const QDateTime& when)
{
    // The refill has to come before printList is read, otherwise the file would show the print
    // table as an earlier run left it.
    FillAddressPrintList();
    qsizetype leftOut = 0;
    const QByteArray bytes = AddressesXml(AddressList::printList(), when, &leftOut);
    return SaveXmlFile(file, bytes) ? int(leftOut) : -1;
}

QString xmlLeftOutText(int leftOut)
{
    return QStringLiteral("Soubor byl uložen bez %1 znaků, které formát XML nedovoluje "
                          "(řídicí znaky a podobně).")
        .arg(leftOut);
}

bool RunXmlExport(XmlExportModule module, const XmlExportSettings& settings)
{
    const QString file = settings.file.trimmed();
    if (file.isEmpty()) {
        ui().information(QString::fromUtf8(kXmlNoFileName));
        return false;
    }
    if (settings.startProgram && settings.program.trimmed().isEmpty()) {
        ui().information(QString::fromUtf8(kXmlNoProgram));
        return false;
    }
    // Runs on the trimmed name, as do the later checks and the export itself.
    const QString folder = folderPart(file);
    if (folder.isEmpty()) {
        ui().information(QString::fromUtf8(kXmlNoFolder));
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        if (!ui().confirm(QStringLiteral("Složka pro export ") + quoted(folder) +
                          QStringLiteral(" neexistuje. Chcete ji vytvořit?")))
            return false;
        // Creates one level only. If the parent folder is missing as well, this fails and the
        // error is shown.
        if (!QDir().mkdir(folder)) {
            ui().error(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
            return false;
        }
    }
    const QFileInfo target(file);
    // A link whose target is gone does not count as existing, so links are tested separately.
    if (target.exists() || target.isSymLink()) {
        if (!ui().confirm(QStringLiteral("Soubor ") + quoted(file) +
                          QStringLiteral(" již existuje, chcete ho přepsat ?")))
            return false;
        QFile::remove(file);
        if (QFileInfo::exists(file)) {
            ui().warning(QStringLiteral("Chyba: nelze přepsat výstupní soubor ") + quoted(file));
            return false;
        }
    }
    // Set up only after the questions are answered, and held until the function returns.
    WorkingScope working(QString::fromUtf8(kXmlWorking));
    const int result =
        module == XmlExportModule::Offers ? ExportOffersXml(file) : ExportAddressesXml(file);
    // Above zero the file was written but some characters were left out, so the user is told; the
    // export still counts as a success.
    if (result > 0)
        ui().information(xmlLeftOutText(result));
    return result >= 0;
}

void FinishXmlExport(XmlExportModule module, const XmlExportSettings& settings)
{
    if (settings.startProgram) {
        const QString program = settings.program.trimmed();
        const QStringList arguments =
            settings.fileAsParameter ? QStringList{settings.file.trimmed()} : QStringList{};
        // A program that does not start brings only a warning. The file is already written, and
        // the settings are stored below in either case.
        if (ui().startProgram(program, arguments) != Ui::ShellResult::Ok)
            ui().warning(QStringLiteral("Externí program ") + quoted(program) +
                         QStringLiteral(" se nepodařilo spustit."));
    }
    SaveXmlExportSettings(module, settings);
}
