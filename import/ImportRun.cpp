/*
 * Runs one import definition: it reads the rows of an external source and writes them into the
 * item table Zasoby or the address table Adresar of the open firm, reporting every stage to a
 * protocol. RunImport takes the run lock, suspends the change stamps and hands over to
 * ImportPriceList or ImportAddresses. Both open the process-wide source, index the firm's
 * reference values in memory, then turn each source row into an update, an insert or nothing,
 * committing in batches. Item rows are also marked with the run's time, because a second phase
 * finds them by that mark and recalculates their prices. A cancel in the first phase of a price
 * list is undone from a temporary table, while address rows already written stay.
 */
#include "import/ImportRun.h"

#include "import/ImportDefinitions.h"
#include "import/TextSource.h"
#include "pricelist/BulkRun.h"
#include "pricelist/ItemCard.h"
#include "pricelist/PriceGroupTables.h"
#include "pricelist/Pricing.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/OleDate.h"
#include "store/TestHooks.h"
#include "store/Transaction.h"
#include "store/Ui.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

// ---------------------------------------------------------------- ProtocolLines

void ProtocolLines::WriteProtocolLine(const QString& text, int style)
{
    // A style that acts as a command: the text is ignored and the newest line is taken back, or
    // nothing happens when there is none. The runs use it to remove the waiting line once the
    // source has been opened.
    if (style == DeleteLast) {
        if (!lines.isEmpty())
            lines.removeLast();
        return;
    }
    lines.append({text, style});
}

QStringList ProtocolLines::texts() const
{
    QStringList result;
    for (const Line& line : lines)
        result.append(line.text);
    return result;
}

QStringList ProtocolLines::texts(int style) const
{
    QStringList result;
    for (const Line& line : lines)
        if (line.style == style)
            result.append(line.text);
    return result;
}

namespace {

using Style = ImportProtocol::Style;

// Statements are grouped into transactions of this many rows; what was committed
// stays when a run fails.
constexpr int kBatchRows = 5000;
// Window messages are let through after this many rows.
constexpr int kEventRows = 16;

// The table is created as a temporary one and dropped with the "temp." prefix, so the drop cannot
// reach a table of the same name in the firm itself.
const QString kUndoTable = QStringLiteral("ImportPuvodni");

// Decodes as UTF-8, which the accented letters of the message constants need.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

QString nowText()
{
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// ---- values of source rows

QString missingColumnText(const QString& column)
{
    return QStringLiteral("zdrojová tabulka nemá sloupec \"") + column + QLatin1Char('"');
}

// The text form of a source value, used both for text fields and for the reference that is looked
// up, so the two agree on how a number or date is written. A null value gives an empty text.
QString sourceText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QString:
        return v.toString();
    // Whole numbers are written without a decimal part: a cell holding 4015.0 becomes "4015" and
    // so matches an item whose code is stored as that text. Below 1e15 a double still holds every
    // whole number exactly, so the comparison with the cast value is reliable.
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The range first: a double beyond the 64-bit integers has no integer form
        // (the cast would be undefined), nor has NaN.
        if (qAbs(d) < 1e15 && d == double(qint64(d)))
            return QString::number(qint64(d));
        return fixedNumberText(d);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        // Dates follow the program's default locale, so the text of the same source date can
        // differ between workstations with different regional settings.
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
    default:
        return v.toString();
    }
}

// A number from a source value; false with the reason in `error`.
bool sourceNumber(const QVariant& v, double& value, QString& error)
{
    // Null and blank text both count as 0 and not as an error. A checked number field therefore
    // overwrites the stored value with 0 when the source cell is empty. `error` is written only on
    // the path that returns false.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        value = 0;
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        value = v.toDouble();
        return true;
    case QMetaType::Bool:
        value = v.toBool() ? 1 : 0;
        return true;
    // Dates in a number field are accepted as their OLE day number, with no error line.
    case QMetaType::QDate:
        value = toOleDate(v.toDate());
        return true;
    case QMetaType::QDateTime:
        value = toOleDate(v.toDateTime());
        return true;
    default: {
        const QString text = v.toString();
        if (text.trimmed().isEmpty()) {
            value = 0;
            return true;
        }
        // The optional separates "parsed as 0" from "not a number": the condition tests whether a
        // value is present, so the text "0" is accepted.
        if (const std::optional<double> number = parseCzechNumber(text)) {
            value = *number;
            return true;
        }
        error = QLatin1Char('"') + text + QStringLiteral("\" není platné číslo");
        return false;
    }
    }
}

// One field row of a run: where its value comes from and where it goes.
struct RunField {
    int row = 0;       // index into the settings' rows
    QString param;     // statement parameter (the target column)
    QString errorName; // the part of "!CHYBA při čtení zdroje pro ...: "
    bool number = false;
    // The longest text in characters; 0 means that the text is not cut.
    int limit = 0;
    // Also -1 for a row with a fixed value, where readField returns before it looks at the index.
    int sourceIndex = -1; // column of the source; -1 missing
    // Points into the definition's own rows and owns nothing, so the definition must outlive the
    // list of run fields.
    const ImportFieldRow* settings = nullptr;
};

// The source opened for a run and its rows.
class RunSource {
public:
    // Holds a reference to the source, not ownership; the column names are copied once and are not
    // read again during the run. open() has to be called before next() and value().
    explicit RunSource(ImportSource& source, const QString& table, const QStringList& columns)
        : m_source(source), m_table(table), m_columns(columns)
    {
    }
    // Only the wanted name is trimmed, the source's names are compared as they stand. " cena "
    // finds "Cena"; of two columns whose names differ only in case the first one wins.
    int columnIndex(const QString& name) const
    {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // The rows (counted by a first pass when the format does not know their number).
    qint64 open()
    {
        m_reader = m_source.readRows(m_table);
        qint64 count = m_reader->rowCountHint();
        // A negative hint means the number of rows is unknown. The count then uses up a second
        // reader, so that m_reader still stands before the first row. The price for such a format
        // is that the whole table is read twice.
        if (count < 0) {
            auto counter = m_source.readRows(m_table);
            count = 0;
            while (counter->next())
                ++count;
        }
        return count;
    }
    bool next() { return m_reader->next(); }
    // A missing column gives a null value here; telling "missing" from "empty" is left to the
    // callers, which test the index first.
    QVariant value(int index) const { return index < 0 ? QVariant() : m_reader->value(index); }

private:
    ImportSource& m_source;
    QString m_table;
    QStringList m_columns;
    std::unique_ptr<ImportRowReader> m_reader;
};

// Reads one field's value of the current row: its fixed value or the source's.
// False with the protocol's message text.
bool readField(const RunField& f, const RunSource& source, QVariant& out, QString& error)
{
    const ImportFieldRow& row = *f.settings;
    // A fixed value is used for each written row and needs no source column. Its text is cut to
    // the limit like a source text, its number is passed on as it is.
    if (!row.fromSource()) {
        out = f.number ? QVariant(row.fixedNumber)
                       : QVariant(f.limit > 0 ? row.fixedText.left(f.limit) : row.fixedText);
        return true;
    }
    // A missing column is noticed here, when a row is about to be written, and not when the source
    // is opened. A source with no rows, or whose rows are all passed over, therefore ends without
    // this error.
    if (f.sourceIndex < 0) {
        error = missingColumnText(row.column);
        return false;
    }
    const QVariant v = source.value(f.sourceIndex);
    // Number fields leave here, so the length limit and the check for a zero character below apply
    // to texts alone.
    if (f.number) {
        double d = 0;
        if (!sourceNumber(v, d, error))
            return false;
        out = d;
        return true;
    }
    const QString text = sourceText(v);
    // A server cuts a text at a zero character and a file keeps it whole: such a
    // text is refused here, the same on both.
    if (text.contains(QChar(0))) {
        error = QStringLiteral("text obsahuje znak s kódem 0, který nelze uložit");
        return false;
    }
    // Longer text is shortened without a line in the protocol: with a limit of 10, a text of 12
    // characters loses its last two.
    out = f.limit > 0 ? text.left(f.limit) : text;
    return true;
}

QString readErrorLine(const RunField& f, const QString& error)
{
    return QStringLiteral("!CHYBA při čtení zdroje pro ") + f.errorName + QStringLiteral(": ") +
           error;
}

// The reference values of the item or address list, upper-cased, with the row
// that first holds each: the same answer as the first row whose field equals the
// value without regard to case, found once per value instead of by a scan.
struct ReferenceIndex {
    // `rows` holds row numbers of this list, so the list must not be re-queried or re-sorted while
    // the index is in use.
    Dataset list;
    QHash<QString, int> rows;

    // Both sides are upper-cased but not trimmed: "ab1" finds "AB1", while "AB1 " with a trailing
    // space does not. The answer is -1 when nothing matches.
    int find(const QString& value) const { return rows.value(value.toUpper(), -1); }
};

void buildIndexKeepingFirst(ReferenceIndex& index, const QString& field)
{
    const int f = index.list.requireField(field);
    index.rows.reserve(index.list.rowCount());
    for (int r = 0; r < index.list.rowCount(); ++r) {
        const QString value = index.list.text(r, f);
        // Items without a reference value stay out of the index, so they cannot be matched by an
        // empty value.
        if (value.isEmpty())
            continue;
        const QString key = value.toUpper();
        // With duplicates the first row stays: if row 3 holds "ab1" and row 7 holds "AB1", both
        // give the key "AB1" and find() answers 3. A plain insert would replace it with the later
        // row.
        if (!index.rows.contains(key))
            index.rows.insert(key, r);
    }
}

// Lets window messages through and asks when "Přerušit" was pressed: true when
// the user confirms the cancel.
bool cancelConfirmed(qint64 n, const QString& question)
{
    // A press of the button can arrive only while messages are processed, so it is noticed with a
    // delay of up to 16 rows. The flag itself is tested after each row and costs next to nothing.
    if (n % kEventRows == 0)
        ui().processEvents();
    if (!app().cancelRequested)
        return false;
    if (ui().confirm(question))
        return true;
    // After a "no" the request is withdrawn, otherwise the question would come back after the very
    // next row. After a "yes" the flag stays set and the caller decides when to clear it.
    app().cancelRequested = false;
    return false;
}

// The row of the item or address list that the current source row refers to:
// -1 for none (an empty reference gets its warning line). False after the red
// line when the source lacks the reference column.
bool findReferenceRow(const ImportDefinitionSettings& s, const RunSource& source, int refIndex,
                      const ReferenceIndex& index, qint64 n, ImportProtocol& protocol, int& found)
{
    // The return value says whether the run may go on, `found` says whether there is a match. No
    // match is an ordinary result: the caller then inserts the row or passes over it.
    found = -1;
    if (!s.compare)
        return true;
    // The index was looked up once before the loop, so a missing reference column ends the run at
    // its first row, before anything is written.
    if (refIndex < 0) {
        protocol.WriteProtocolLine(QStringLiteral("!CHYBA při čtení zdroje: ") +
                                       missingColumnText(s.refColumn),
                                   Style::Red);
        return false;
    }
    const QString ref = sourceText(source.value(refIndex));
    // An empty reference is only a warning. `found` stays -1, so the row is treated like any other
    // without a match and becomes a new record when the definition creates new ones.
    if (ref.isEmpty())
        protocol.WriteProtocolLine(
            QStringLiteral("• varování: zdroj. řádek č. ") + QString::number(n) +
                QStringLiteral(" - prázdná referenční položka (") + s.refColumn + QLatin1Char(')'),
            Style::Normal);
    else
        found = index.find(ref);
    return true;
}

// Runs the statements that store one imported row and counts it as added or
// updated. False after the failure was written into the protocol (no row written,
// as when another workstation deleted the item meanwhile, or an engine error).
bool storeImportedRow(const std::function<int()>& write, const QString& table, bool inserting,
                      ImportCounters& counters, ImportProtocol& protocol)
{
    try {
        // An UPDATE whose WHERE finds no row raises no engine error, so the number of affected
        // rows is the only sign that the record has disappeared since the list was read.
        if (write() < 1) {
            protocol.WriteProtocolLine(QStringLiteral("!CHYBA při ukládání do databáze: ") +
                                           saveFailedMessage(table),
                                       Style::Red);
            return false;
        }
    } catch (const DbError& e) {
        protocol.WriteProtocolLine(
            QStringLiteral("!CHYBA při ukládání do databáze: ") + e.message(), Style::Red);
        return false;
    }
    // Counted after the write succeeded, so a failed row appears in neither number.
    if (inserting)
        ++counters.added;
    else
        ++counters.updated;
    return true;
}

// After each source row: the counter and progress, the batch commit, and the
// question when "Přerušit" was pressed. True when the user confirmed the cancel.
bool finishSourceRow(qint64& n, ImportCounters& counters, ImportProtocol& protocol, Transaction& tx,
                     const QString& cancelQuestion)
{
    // Rows that were passed over for want of a match count here too, which is why this number can
    // exceed the sum of added and updated. A row that failed does not get this far.
    ++counters.rows;
    protocol.setProgress(n);
    // The test uses the number of the row just finished, so commits fall after rows 5000, 10000
    // and so on. `n` is raised only afterwards, and the cancel check already sees the number of
    // the next row: after row 5000 it gets 5001.
    if (n % kBatchRows == 0)
        tx.commitAndContinue();
    ++n;
    return cancelConfirmed(n, cancelQuestion);
}

// Opens the source and its table for a run (steps 4 to 6 of both runs); false
// after the red line.
struct OpenedSource {
    QStringList columns;
    QString table;
};

// On success the last protocol line is the waiting line, which the caller removes with DeleteLast.
// Nothing else may be written to the protocol between the two, or that line would be removed
// instead. On false the reason has been written and the caller just returns.
bool openRunSource(const ImportDefinitionSettings& settings, ImportProtocol& protocol,
                   OpenedSource& opened)
{
    protocol.WriteProtocolLine(
        QStringLiteral("• zdroj dat: ") + sourceTypeCaption(settings.sourceType), Style::Normal);
    protocol.WriteProtocolLine(QStringLiteral("• zdrojový soubor: ") + settings.fileName,
                               Style::Normal);
    // Tested before the opening so that a missing file gets its own message. A folder of that name
    // is refused as well.
    if (!QFileInfo(settings.fileName).isFile()) {
        protocol.WriteProtocolLine(QStringLiteral("!CHYBA - zdrojový soubor neexistuje"),
                                   Style::Red);
        return false;
    }
    protocol.WriteProtocolLine(QStringLiteral("• otevření databáze..."), Style::Normal);
    protocol.WriteProtocolLine(QStringLiteral("• [prosím čekejte]"), Style::Normal);
    if (OpenImportSource(settings.fileName, settings.sourceType) != 0) {
        protocol.WriteProtocolLine(QStringLiteral("!CHYBA - nepodařilo se otevřít databázi"),
                                   Style::Red);
        if (!importSourceError().isEmpty())
            protocol.WriteProtocolLine(QStringLiteral("  ") + importSourceError(), Style::Red);
        return false;
    }
    // For these two types the file itself is the table, so messages name the file and the list of
    // available tables further down is left out.
    const bool fileIsTable = settings.sourceType == ImportSourceType::DBase ||
                             settings.sourceType == ImportSourceType::Text;
    // A sheet is named as the user sees it in the workbook: without the "$" that
    // definitions store after a sheet's name ("List1$").
    QString shown = fileIsTable ? QFileInfo(settings.fileName).fileName() : settings.tableName;
    // Changes just the copy meant for display: "List1$" is shown as "List1", while the stored name
    // with its "$" is still what resolveSourceTable receives.
    if (settings.sourceType == ImportSourceType::Excel && shown.endsWith(QLatin1Char('$')))
        shown.chop(1);
    const QString name = QLatin1Char('[') + shown + QLatin1Char(']');
    try {
        // importSource() is not null here, because OpenImportSource has just reported success.
        // Resolving the table and reading its columns share one handler, as either can fail on a
        // renamed table.
        opened.table = resolveSourceTable(*importSource(), settings);
        opened.columns = importSource()->columns(opened.table);
    } catch (const ImportError& e) {
        // The reader's own reason, and the tables the source does have (a sheet
        // renamed in the workbook is the usual case).
        protocol.WriteProtocolLine(
            QStringLiteral("!CHYBA - nepodařilo se otevřít zdrojovou tabulku ") + name, Style::Red);
        protocol.WriteProtocolLine(QStringLiteral("  ") + e.message(), Style::Red);
        QStringList tables;
        // Listing the tables is an extra help and can fail for the same cause as the opening. Its
        // error is swallowed so that the reason already written stands; the list is then empty and
        // its line is omitted.
        try {
            tables = importSource()->tables();
        } catch (const ImportError&) {
        }
        if (settings.sourceType == ImportSourceType::Excel)
            for (QString& table : tables)
                if (table.endsWith(QLatin1Char('$')))
                    table.chop(1);
        if (!tables.isEmpty() && !fileIsTable)
            protocol.WriteProtocolLine(QStringLiteral("  zdroj obsahuje tyto tabulky: [") +
                                           tables.join(QStringLiteral("], [")) + QLatin1Char(']'),
                                       Style::Red);
        return false;
    }
    return true;
}

QString compareLine(const ImportDefinitionSettings& settings)
{
    const QList<ReferenceChoice>& choices = referenceChoices(settings.kind);
    // A stored choice out of range is moved to the nearest valid one: with three choices, 7
    // becomes 2 and -1 becomes 0. The list of choices must not be empty.
    const ReferenceChoice& choice =
        choices[qBound(0, settings.referenceChoice, int(choices.size()) - 1)];
    return QStringLiteral("• zahájen import dat - hledat podle (ref. pol.): ") +
           QString::fromUtf8(choice.caption) + QStringLiteral(", ref. pol. zdroj. databáze: [") +
           settings.refColumn + QLatin1Char(']');
}

// The total is added plus updated, not the number of source rows. With 100 rows read, 30 added and
// 60 updated it shows 90, and the other 10 found no match and were not to be created.
void writeSummary(ImportProtocol& protocol, const ImportCounters& c, const QString& target)
{
    protocol.WriteProtocolLine(QStringLiteral("• počet záznamů ve zdrojové databázi: ") +
                                   QString::number(c.rows),
                               Style::Normal);
    protocol.WriteProtocolLine(target, Style::Normal);
    protocol.WriteProtocolLine(
        QStringLiteral("  + přidáno nových záznamů: ") + QString::number(c.added), Style::Normal);
    protocol.WriteProtocolLine(
        QStringLiteral("  + zaktualizováno záznamů: ") + QString::number(c.updated), Style::Normal);
    protocol.WriteProtocolLine(QStringLiteral("  = počet naimportovaných záznamů celkem: ") +
                                   QString::number(c.added + c.updated),
                               Style::Normal);
}

// The search field of the chosen reference.
QString referenceColumn(const ImportDefinitionSettings& settings)
{
    // Uses the same clamping as compareLine, so the protocol names the reference that is really
    // searched.
    const QList<ReferenceChoice>& choices = referenceChoices(settings.kind);
    return QLatin1String(
        choices[qBound(0, settings.referenceChoice, int(choices.size()) - 1)].column);
}

// ---- price list

const int kItemRunOrder[] = {FPopis,   FKatalog, FBarCode, FPoznamka, FSazbaDPH, FTextMJ,
                             FObrazek, FPLU,     FZkratka, FNakCena,  FHodnota,  FProdCena};

// Each parameter named here has to be given a value: the text, number and flag lists below supply
// all but Sklad, Skupina, Chyba and Znacka, which ImportPriceList sets itself. A column added to
// the statement must also be added to one of those places.
const QString kItemInsert = QStringLiteral(
    "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, BarCode, Poznamka, NakCena, PrCenaSDPH, "
    "PrCenaBDPH, SDPH, SazbaDPH, TextMJ, Nakladova, PLU, Zkratka, Zaok, Marze, CenSkupina, "
    "Prepocitat, Chyba, Identif, Znacka, PrCenaSDPH1, PrCenaBDPH1, SDPH1, CenHlad1, PrCenaSDPH2, "
    "PrCenaBDPH2, SDPH2, CenHlad2, PrCenaSDPH3, PrCenaBDPH3, SDPH3, CenHlad3, TypHodnoty, Rabat, "
    "Dostupnost, Obrazek) VALUES (:Sklad, :Skupina, :Popis, :Katalog, :BarCode, :Poznamka, "
    ":NakCena, :PrCenaSDPH, :PrCenaBDPH, :SDPH, :SazbaDPH, :TextMJ, :Nakladova, :PLU, :Zkratka, "
    ":Zaok, :Marze, :CenSkupina, :Prepocitat, :Chyba, :Identif, :Znacka, :PrCenaSDPH1, "
    ":PrCenaBDPH1, :SDPH1, :CenHlad1, :PrCenaSDPH2, :PrCenaBDPH2, :SDPH2, :CenHlad2, "
    ":PrCenaSDPH3, :PrCenaBDPH3, :SDPH3, :CenHlad3, :TypHodnoty, :Rabat, :Dostupnost, :Obrazek)");

const QStringList kItemTextColumns = {
    QStringLiteral("Popis"),      QStringLiteral("Katalog"),    QStringLiteral("BarCode"),
    QStringLiteral("Poznamka"),   QStringLiteral("TextMJ"),     QStringLiteral("PLU"),
    QStringLiteral("Zkratka"),    QStringLiteral("CenSkupina"), QStringLiteral("Identif"),
    QStringLiteral("CenHlad1"),   QStringLiteral("CenHlad2"),   QStringLiteral("CenHlad3"),
    QStringLiteral("Dostupnost"), QStringLiteral("Obrazek")};
const QStringList kItemNumberColumns = {
    QStringLiteral("NakCena"),     QStringLiteral("PrCenaSDPH"),  QStringLiteral("PrCenaBDPH"),
    QStringLiteral("SazbaDPH"),    QStringLiteral("Zaok"),        QStringLiteral("Marze"),
    QStringLiteral("PrCenaSDPH1"), QStringLiteral("PrCenaBDPH1"), QStringLiteral("PrCenaSDPH2"),
    QStringLiteral("PrCenaBDPH2"), QStringLiteral("PrCenaSDPH3"), QStringLiteral("PrCenaBDPH3"),
    QStringLiteral("TypHodnoty"),  QStringLiteral("Rabat")};
const QStringList kItemBoolColumns = {QStringLiteral("SDPH"),       QStringLiteral("Nakladova"),
                                      QStringLiteral("Prepocitat"), QStringLiteral("SDPH1"),
                                      QStringLiteral("SDPH2"),      QStringLiteral("SDPH3")};

// This one field row is stored in one of two columns depending on typHodnota, so the message names
// both.
QString itemErrorName(int field)
{
    if (field == FHodnota)
        return QStringLiteral("\"Marze\" nebo \"Rabat\"");
    return QLatin1Char('"') + QLatin1String(itemFieldTargets()[size_t(field)].key) +
           QLatin1Char('"');
}

// The statement is made once per run from the checked rows; Chyba and Znacka are set in any case,
// which keeps the SET list from being empty and marks each updated item for phase II. With just
// FPopis and FHodnota checked, typHodnota 1 and onlyNew set, it adds ", Popis = :Popis, Rabat =
// :Rabat" before the WHERE.
QString itemUpdateStatement(const ImportDefinitionSettings& s)
{
    QString sql = QStringLiteral("UPDATE Zasoby SET Chyba = :Chyba, Znacka = :Znacka");
    // Runs parallel to kItemRunOrder: entry i belongs to the field at position i, so reordering
    // one requires reordering the other. The two null entries are FHodnota and FProdCena, which
    // have their own branches and never reach the lookup.
    static const char* const parts[] = {", Popis = :Popis",
                                        ", Katalog = :Katalog",
                                        ", BarCode = :BarCode",
                                        ", Poznamka = :Poznamka",
                                        ", SazbaDPH = :SazbaDPH",
                                        ", TextMJ = :TextMJ",
                                        ", Obrazek = :Obrazek",
                                        ", PLU = :PLU",
                                        ", Zkratka = :Zkratka",
                                        ", NakCena = :NakCena",
                                        nullptr,
                                        nullptr};
    for (int i = 0; i < ItemFieldCount; ++i) {
        const int field = kItemRunOrder[i];
        if (!s.items[size_t(field)].check)
            continue;
        if (field == FHodnota)
            sql += s.typHodnota == 1 ? QStringLiteral(", Rabat = :Rabat")
                                     : QStringLiteral(", Marze = :Marze");
        else if (field == FProdCena)
            sql += QStringLiteral(", PrCenaBDPH = :PrCenaBDPH, PrCenaSDPH = :PrCenaSDPH");
        else
            sql += QLatin1String(parts[i]);
    }
    // With onlyNew these common settings belong to new items alone. The row loop of
    // ImportPriceList fills the parameters under the same conditions; the two must stay in step,
    // or the statement and its parameters would no longer match.
    if (!s.onlyNew) {
        if (s.checkCenSkup)
            sql += QStringLiteral(", CenSkupina = :CenSkupina");
        if (s.checkIdentif)
            sql += QStringLiteral(", Identif = :Identif");
        if (s.checkZaokrouhleni)
            sql += QStringLiteral(", Zaok = :Zaok");
        if (s.checkTypCeny)
            sql += QStringLiteral(", SDPH = :SDPH");
        if (s.checkPrepocitat)
            sql += QStringLiteral(", Prepocitat = :Prepocitat, TypHodnoty = :TypHodnoty");
    }
    return sql + QStringLiteral(" WHERE ID = :IDZaznamu");
}

// Puts the price list back as it was before phase I: the items the run added are
// deleted, the items it updated get back the values kept before their first
// update. One transaction: all of it or nothing.
void RemoveUnrecalculatedItems(double T, ImportProtocol& protocol)
{
    Connection& firm = db().agenda;
    protocol.setProgressMaximum(2);
    protocol.setProgress(0);
    Transaction tx(firm);
    // Updated items carry the same mark as added ones, and what tells them apart is the undo
    // table. If the run updated item 5 and added item 90, the table holds only 5, so 90 is deleted
    // here and 5 is replaced by the next two statements.
    firm.execute(QStringLiteral("DELETE FROM Zasoby WHERE Chyba = True AND Znacka = :CasZnacka "
                                "AND ID NOT IN (SELECT ID FROM ") +
                     kUndoTable + QLatin1Char(')'),
                 {{QStringLiteral("CasZnacka"), T}});
    protocol.setProgress(1);
    // The kept rows replace the updated ones with their own IDs.
    firm.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID IN (SELECT ID FROM ") + kUndoTable +
                 QLatin1Char(')'));
    // SELECT * relies on both tables having the same columns in the same order, which holds
    // because the undo table was created from Zasoby in the same run.
    firm.execute(QStringLiteral("INSERT INTO Zasoby SELECT * FROM ") + kUndoTable);
    protocol.setProgress(2);
    tx.commit();
}

void dropUndoTable()
{
    // IF EXISTS lets this be called before the first table is made, and clears one left on the
    // connection by a run that ended with an exception.
    db().agenda.execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + kUndoTable);
}

// Phase II: every item phase I marked is recalculated by the price rules. 0, -2
// when a recalculation failed; `cancelled` when the user stopped it.
int recalculateMarkedItems(double T, ImportProtocol& protocol, bool& cancelled)
{
    // Passes the progress of the recalculation on to the protocol, so phase II drives the same
    // progress display as phase I.
    struct ProtocolProgress : BulkProgress {
        ImportProtocol& protocol;
        explicit ProtocolProgress(ImportProtocol& p) : protocol(p) {}
        void setMaximum(qint64 maximum) override { protocol.setProgressMaximum(maximum); }
        void setProgress(qint64 value) override { protocol.setProgress(value); }
    } progress(protocol);
    // T selects the items to recalculate. Any non-zero result becomes -2, which tells a failed
    // recalculation from the -1 of a run that failed in phase I.
    return RecalculateMarkedItems(T, progress, S(ImportRunMessages::CancelPhaseTwo), 1,
                                  cancelled) == 0
               ? 0
               : -2;
}

// After phase II stopped (a cancel or a failed recalculation): how many items of
// the run are left with their marks, and how the user recalculates them.
void writeUnrecalculated(double T, ImportProtocol& protocol)
{
    // Filtering by T as well as by Chyba leaves out items still marked from other runs.
    const qint64 left =
        db().agenda
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby WHERE Chyba = True AND Znacka = "
                                   ":CasZnacka"),
                    {{QStringLiteral("CasZnacka"), T}})
            .toLongLong();
    if (left == 0)
        return;
    protocol.WriteProtocolLine(QStringLiteral("• nepřepočteno zůstalo položek: ") +
                                   QString::number(left) +
                                   QStringLiteral(" (v ceníku přeškrtnuté, nelze je použít)"),
                               Style::Red);
    protocol.WriteProtocolLine(
        QStringLiteral("  - přepočítejte je funkcí \"Přecenit nákupní a prodejní ceny\" nad "
                       "těmito položkami, nebo otevřete a uložte kartu každé z nich"),
        Style::Red);
}

} // namespace

// ---------------------------------------------------------------- price list

double storedImportNumber(int itemField, double value)
{
    // As a numeric edit of the card holds a value: to its decimals, halves away
    // from zero (not the price rounding, whose edge is 0,45 of a unit).
    const auto held = [value](long double scale) {
        // Scales, rounds to a whole number and scales back. With scale 100, 0.125 becomes 12.5,
        // rounds to 13 and gives 0.13; -0.125 gives -0.13. The long double scale keeps the
        // intermediate product from being rounded to a double where the platform's long double is
        // wider.
        return double(std::round(value * scale) / scale);
    };
    // Prices keep four decimals (0.03125 becomes 0.0313) and FHodnota keeps two. The other fields,
    // the VAT rate among them, come back unchanged.
    switch (itemField) {
    case FNakCena:
    case FProdCena:
        return held(10000);
    case FHodnota:
        return held(100);
    }
    return value;
}

int ImportPriceList(const ImportDefinitionSettings& s, ImportProtocol& protocol,
                    ImportCounters& counters)
{
    Connection& firm = db().agenda;
    // The mark of this run, read once. It is written to Znacka and later compared for equality, so
    // the same value has to be used from the first row to the last count; reading the clock again
    // would miss the rows.
    const double T = oleNow();
    protocol.setProgress(0);
    protocol.WriteProtocolLine(QStringLiteral("Import ceníku"), Style::Bold);

    // An ID of 0 stands for a sheet or group that no longer exists. It matters only when the
    // definition can create items, hence the first condition.
    if (s.newRowsArise() && (s.sheetNew == 0 || s.groupNew == 0)) {
        protocol.WriteProtocolLine(
            QStringLiteral("!CHYBA - list nebo skupina pro zařazení nových položek již neexistuje "
                           "- opravte definici importu"),
            Style::Red);
        return -1;
    }
    // The filter narrows the search for the reference item, so without comparing it has no effect
    // and its sheet and group are not checked.
    const bool filter = s.compare && s.filter;
    if (filter && s.sheetFilter == 0) {
        protocol.WriteProtocolLine(
            QStringLiteral("!CHYBA - list, ve kterém má program hledat referenční položku (filtr) "
                           "již neexistuje - opravte definici importu"),
            Style::Red);
        return -1;
    }
    if (filter && s.filterInGroup && s.groupFilter == 0) {
        protocol.WriteProtocolLine(
            QStringLiteral("!CHYBA - skupina, ve které má program hledat referenční položku "
                           "(filtr) již neexistuje - opravte definici importu"),
            Style::Red);
        return -1;
    }

    OpenedSource opened;
    if (!openRunSource(s, protocol, opened))
        return -1;
    RunSource source(*importSource(), opened.table, opened.columns);

    // The price groups and their levels, as the recalculation reads them.
    db().adqCenSkup.setQuery(&firm, QStringLiteral("SELECT * FROM CenSkup"));
    db().adqCenSkup.open();
    LoadPriceGroupLevels(0);

    // The items to compare with, read once: items this run adds are not among them.
    ReferenceIndex index;
    // Comes from the program's own list of reference choices and not from text in the definition;
    // a column name cannot be passed as a statement parameter, so it is joined into the SQL.
    const QString refColumn = referenceColumn(s);
    if (s.compare) {
        QString sql =
            QStringLiteral("SELECT ID, SazbaDPH, ") + refColumn + QStringLiteral(" FROM Zasoby");
        if (filter && s.filterInGroup)
            sql += QStringLiteral(" WHERE (Sklad = ") + QString::number(s.sheetFilter) +
                   QStringLiteral(") AND (Skupina = ") + QString::number(s.groupFilter) +
                   QLatin1Char(')');
        else if (filter)
            sql += QStringLiteral(" WHERE Sklad = ") + QString::number(s.sheetFilter);
        // The list is a snapshot. Two source rows with the same new reference both find nothing
        // and become two items when new ones are created.
        index.list = firm.query(sql);
        buildIndexKeepingFirst(index, refColumn);
    }
    // An item deleted by another workstation after this point is still in the snapshot. Its UPDATE
    // then affects no row, and storeImportedRow ends the run with a message.
    testPausePoint("import-compare-read");
    // Without comparing there is no list to ask. The -1 is never used as a field number then,
    // because `found` also stays -1 and each row is inserted.
    const int listRate = s.compare ? index.list.requireField(QStringLiteral("SazbaDPH")) : -1;
    const int listId = s.compare ? index.list.requireField(QStringLiteral("ID")) : -1;

    protocol.WriteProtocolLine(QString(), Style::DeleteLast);
    qint64 rowCount = 0;
    bool cancelled = false;
    int result = 0;
    try {
        rowCount = source.open();
    } catch (const ImportError& e) {
        protocol.WriteProtocolLine(QStringLiteral("!CHYBA při čtení zdroje: ") + e.message(),
                                   Style::Red);
        return -1;
    }

    // An empty source is a completed run: no undo table, transaction or phase II is needed, and
    // the summary reports zeros.
    if (rowCount == 0) {
        protocol.WriteProtocolLine(QStringLiteral("• zdrojová databáze je prázdná"), Style::Normal);
    } else {
        protocol.setProgressMaximum(rowCount);
        if (s.compare) {
            protocol.WriteProtocolLine(compareLine(s), Style::Normal);
            if (filter) {
                protocol.WriteProtocolLine(
                    QStringLiteral("• filtr: zapnutý, hledat ref. pol. - pouze v listu \"") +
                        s.sheetFilterName + QLatin1Char('"'),
                    Style::Normal);
                if (s.filterInGroup)
                    protocol.WriteProtocolLine(QString(47, QLatin1Char(' ')) +
                                                   QStringLiteral("- pouze ve skupině \"") +
                                                   s.groupFilterName + QLatin1Char('"'),
                                               Style::Normal);
            } else {
                protocol.WriteProtocolLine(
                    QStringLiteral("  - filtr: vypnutý (hledat ref. pol. ve všech listech)"),
                    Style::Normal);
            }
        } else {
            protocol.WriteProtocolLine(
                QStringLiteral("• zahájen import dat - přidat vše jako nové"), Style::Normal);
        }
        // New items of a definition without a VAT rate get the firm's basic rate.
        const std::optional<double> defaultVat = NewItemDefaultVat(s);
        if (defaultVat && s.newRowsArise())
            protocol.WriteProtocolLine(QStringLiteral("• definice nemá sazbu DPH: ") +
                                           newItemDefaultVatText(*defaultVat),
                                       Style::Normal);
        protocol.WriteProtocolLine(
            QStringLiteral("• operace může trvat delší dobu, prosím čekejte..."), Style::Normal);
        protocol.WriteProtocolLine(QStringLiteral("• I. fáze - import dat ze zdrojového souboru"),
                                   Style::Normal);

        // The checked field rows in the order they are read.
        std::vector<RunField> fields;
        // The order matters: FSazbaDPH comes before FProdCena, so a VAT rate taken from the row is
        // already in `rate` when the second selling price is computed from the first.
        for (int field : kItemRunOrder) {
            const ImportFieldRow& row = s.items[size_t(field)];
            if (!row.check)
                continue;
            const ImportFieldTarget& target = itemFieldTargets()[size_t(field)];
            RunField f;
            f.row = field;
            f.param = QLatin1String(target.column);
            f.errorName = itemErrorName(field);
            f.number = target.number;
            f.limit = target.limit;
            f.settings = &row;
            f.sourceIndex = row.fromSource() ? source.columnIndex(row.column) : -1;
            fields.push_back(f);
        }
        const int refIndex = s.compare ? source.columnIndex(s.refColumn) : -1;

        // The checked fields do not change during a run, so one statement text serves all updates
        // and just the parameters differ from row to row.
        const QString update = itemUpdateStatement(s);
        // A new item starts with every text empty, every number 0 and every flag off.
        QVariantMap insertParams;
        for (const QString& c : kItemTextColumns)
            insertParams.insert(c, QString());
        for (const QString& c : kItemNumberColumns)
            insertParams.insert(c, 0.0);
        for (const QString& c : kItemBoolColumns)
            insertParams.insert(c, false);
        // Has to follow the loops above, since it replaces the 0 they put in for SazbaDPH.
        if (defaultVat)
            insertParams.insert(QStringLiteral("SazbaDPH"), *defaultVat);
        insertParams.insert(QStringLiteral("Sklad"), s.sheetNew);
        insertParams.insert(QStringLiteral("Skupina"), s.groupNew);
        // The same marks that an update sets. Phase II finds new and updated items alike by them,
        // and the undo finds the added ones.
        insertParams.insert(QStringLiteral("Chyba"), true);
        insertParams.insert(QStringLiteral("Znacka"), T);

        // What an update keeps in its first form, so that a cancel can put it back.
        dropUndoTable();
        // The condition that is never true copies the columns of Zasoby without any row.
        firm.execute(QStringLiteral("CREATE TEMP TABLE ") + kUndoTable +
                     QStringLiteral(" AS SELECT * FROM Zasoby WHERE 1 = 0"));
        const QString keep = QStringLiteral("INSERT INTO ") + kUndoTable +
                             QStringLiteral(" SELECT * FROM Zasoby WHERE ID = :ID");
        // The IDs whose original row is already in the undo table.
        QSet<qint64> kept;

        Transaction tx(firm);
        qint64 n = 1;
        bool failed = false;
        try {
            // Moving to the next row can throw ImportError in the middle of the table; the handler
            // below turns that into a failed run and keeps the rows before it.
            while (!failed && source.next()) {
                int found = -1;
                if (!findReferenceRow(s, source, refIndex, index, n, protocol, found)) {
                    failed = true;
                    break;
                }
                // A matched row updates its item. Without comparing each row is inserted, and with
                // comparing an unmatched row is inserted only when createNew is set. In the
                // remaining case the row is passed over but still goes through finishSourceRow.
                if (found >= 0 || !s.compare || s.createNew) {
                    const bool inserting = found < 0;
                    QVariantMap params;
                    long double rate = 0;
                    if (inserting) {
                        params = insertParams;
                        rate = defaultVat.value_or(0);
                    } else {
                        params.insert(QStringLiteral("Chyba"), true);
                        params.insert(QStringLiteral("Znacka"), T);
                        params.insert(QStringLiteral("IDZaznamu"),
                                      index.list.integer(found, listId));
                        // When the definition does not import the VAT rate, the selling prices of
                        // an updated item are computed with the rate it already has.
                        rate = index.list.number(found, listRate);
                    }
                    for (const RunField& f : fields) {
                        QVariant v;
                        QString error;
                        // One unreadable value ends the whole run, not just its row. Rows stored
                        // earlier stay, and nothing of this row has been written yet.
                        if (!readField(f, source, v, error)) {
                            protocol.WriteProtocolLine(readErrorLine(f, error), Style::Red);
                            failed = true;
                            break;
                        }
                        // Stored as the item card holds it; prices below are computed
                        // from the stored value, not from the reader's last bits.
                        if (f.number)
                            v = storedImportNumber(f.row, v.toDouble());
                        if (f.row == FSazbaDPH) {
                            rate = v.toDouble();
                            params.insert(f.param, v);
                        } else if (f.row == FHodnota) {
                            // The column is chosen by the same test as in itemUpdateStatement, so
                            // the parameter exists in the statement that was built.
                            params.insert(s.typHodnota == 1 ? QStringLiteral("Rabat")
                                                            : QStringLiteral("Marze"),
                                          v);
                        } else if (f.row == FProdCena) {
                            const long double price = v.toDouble();
                            // The imported price is stored as it came in the column it belongs to,
                            // and the other column is derived. With prodCenaTypCeny 1, a rate of
                            // 21 and a price of 121, PrCenaSDPH gets 121 and PrCenaBDPH gets the
                            // result of NetFromGross(21, 121). Both are written together so they
                            // cannot drift apart.
                            if (s.prodCenaTypCeny == 1) {
                                params.insert(QStringLiteral("PrCenaSDPH"), double(price));
                                params.insert(QStringLiteral("PrCenaBDPH"),
                                              double(NetFromGross(rate, price)));
                            } else {
                                params.insert(QStringLiteral("PrCenaBDPH"), double(price));
                                params.insert(QStringLiteral("PrCenaSDPH"),
                                              double(GrossFromNet(rate, price)));
                            }
                        } else {
                            params.insert(f.param, v);
                        }
                    }
                    // The break inside the field loop left just that loop; this one leaves the row
                    // loop before an incomplete row is stored.
                    if (failed)
                        break;
                    // For an update this mirrors the condition in itemUpdateStatement. For an
                    // insert it replaces the empty starting values, whatever onlyNew says.
                    if (!s.onlyNew || inserting) {
                        if (s.checkCenSkup)
                            params.insert(QStringLiteral("CenSkupina"), s.cenSkupina.left(10));
                        if (s.checkIdentif)
                            params.insert(QStringLiteral("Identif"), s.identif.left(255));
                        if (s.checkZaokrouhleni)
                            params.insert(QStringLiteral("Zaok"), s.zaokrouhleni);
                        if (s.checkTypCeny)
                            params.insert(QStringLiteral("SDPH"), s.typCeny == 1);
                        if (s.checkPrepocitat) {
                            // The stored choice is a position in a list, not a flag: 0 means yes
                            // and is saved as True, any other value as False.
                            params.insert(QStringLiteral("Prepocitat"), s.prepocitat == 0);
                            params.insert(QStringLiteral("TypHodnoty"), s.prepocPodle);
                        }
                    }
                    const auto write = [&] {
                        if (!inserting) {
                            const qint64 id = index.list.integer(found, listId);
                            // If two source rows refer to item 5, the first saves its original row
                            // and the second saves nothing. Without this test the table would hold
                            // item 5 twice, the second time with values already imported, and a
                            // cancel could not restore it.
                            if (!kept.contains(id)) {
                                firm.execute(keep, {{QStringLiteral("ID"), id}});
                                // Recorded only after the copy succeeded. The copy and the update
                                // are in the same transaction, so no committed update lacks its
                                // original row.
                                kept.insert(id);
                            }
                        }
                        return firm.execute(inserting ? kItemInsert : update, params);
                    };
                    if (!storeImportedRow(write, QStringLiteral("Zasoby"), inserting, counters,
                                          protocol)) {
                        failed = true;
                        break;
                    }
                }
                // Asked when the row is complete, so a cancel never leaves a row half stored.
                if (finishSourceRow(n, counters, protocol, tx,
                                    S(ImportRunMessages::CancelPhaseOne))) {
                    cancelled = true;
                    break;
                }
            }
        } catch (const ImportError& e) {
            protocol.WriteProtocolLine(QStringLiteral("!CHYBA při čtení zdroje: ") + e.message(),
                                       Style::Red);
            failed = true;
        }
        // What phase I wrote is committed; a failed run leaves it marked.
        tx.commit();
        // A failure is not undone; the saved originals serve a cancel only and are dropped. The
        // rows stored so far keep their marks because phase II is not reached.
        if (failed) {
            dropUndoTable();
            return -1;
        }
        if (cancelled) {
            protocol.WriteProtocolLine(
                QStringLiteral("• stisknuto \"Přerušit\" - probíhá oprava integrity (odstranění "
                               "přidaných záznamů a obnovení aktualizovaných)..."),
                Style::Normal);
            // The confirmed question left the flag set. It is cleared here so that the request
            // does not carry over into later work.
            app().cancelRequested = false;
            RemoveUnrecalculatedItems(T, protocol);
        }
        dropUndoTable();
        if (!cancelled) {
            protocol.WriteProtocolLine(
                QStringLiteral("• II. fáze - přepočet cen importovaných záznamů... [počkejte "
                               "prosím na dokončení]"),
                Style::Normal);
            // `cancelled` may be set here as well. Items not yet recalculated then stay marked,
            // and the lines written next tell the user how many there are.
            result = recalculateMarkedItems(T, protocol, cancelled);
            if (cancelled || result != 0)
                writeUnrecalculated(T, protocol);
        }
    }
    counters.cancelled = cancelled;

    if (!cancelled)
        writeSummary(protocol, counters, QStringLiteral("• ceník:"));
    protocol.setProgress(rowCount);
    protocol.setProgress(0);
    db().adqCenSkup.close();
    CloseImportSource();
    if (cancelled)
        protocol.WriteProtocolLine(S(ImportRunMessages::Cancelled), Style::Bold);
    return result;
}

// ---------------------------------------------------------------- addresses

namespace {

// Each address field is handled on its own, so this order decides only the order in the UPDATE and
// which error is reported first.
const int kAddressRunOrder[] = {ANazev, AUlice, AMisto,    APsc,      AStat, AICO, ATelefon,
                                AFax,   AEmail, AInternet, APoznamka, ADIC,  AEAN, AZprava};

// Unlike the UPDATE, this does not set Znacka, so new addresses carry no mark of the run.
const QString kAddressInsert = QStringLiteral(
    "INSERT INTO Adresar (Nazev, Ulice, Misto, Psc, Stat, ICO, Telefon, Fax, Email, WWW, "
    "Poznamka, DIC, EANKod, CenHladina, Zprava) VALUES (:Nazev, :Ulice, :Misto, :Psc, :Stat, "
    ":ICO, :Telefon, :Fax, :Email, :WWW, :Poznamka, :DIC, :EANKod, :CenHladina, :Zprava)");

// Column and parameter share one name, so a checked row with the target column Email adds ", Email
// = :Email". Znacka comes first and keeps the SET list from being empty when no row is checked.
QString addressUpdateStatement(const ImportDefinitionSettings& s)
{
    QString sql = QStringLiteral("UPDATE Adresar SET Znacka = :Znacka");
    for (int field : kAddressRunOrder) {
        if (!s.addresses[size_t(field)].check)
            continue;
        const QString column = QLatin1String(addressFieldTargets()[size_t(field)].column);
        sql += QStringLiteral(", ") + column + QStringLiteral(" = :") + column;
    }
    // ImportAddresses fills this parameter under the same condition for updates; change both
    // together.
    if (s.checkCenHlad && !s.onlyNewAddresses)
        sql += QStringLiteral(", CenHladina = :CenHladina");
    return sql + QStringLiteral(" WHERE ID = :IDZaznamu");
}

} // namespace

// Follows the same path as the price list in a single phase: addresses have no prices to
// recalculate, so there is no undo table and a cancel keeps what was written. Returns 0 also for a
// cancelled run and an empty source, -1 when the source cannot be read or a row fails.
int ImportAddresses(const ImportDefinitionSettings& s, ImportProtocol& protocol,
                    ImportCounters& counters)
{
    Connection& firm = db().agenda;
    const double T = oleNow();
    protocol.setProgress(0);
    protocol.WriteProtocolLine(QStringLiteral("Import adresáře"), Style::Bold);
    OpenedSource opened;
    if (!openRunSource(s, protocol, opened))
        return -1;
    RunSource source(*importSource(), opened.table, opened.columns);

    ReferenceIndex index;
    const QString refColumn = referenceColumn(s);
    if (s.compare) {
        index.list =
            firm.query(QStringLiteral("SELECT ID, ") + refColumn + QStringLiteral(" FROM Adresar"));
        buildIndexKeepingFirst(index, refColumn);
    }
    const int listId = s.compare ? index.list.requireField(QStringLiteral("ID")) : -1;

    protocol.WriteProtocolLine(QString(), Style::DeleteLast);
    qint64 rowCount = 0;
    try {
        rowCount = source.open();
    } catch (const ImportError& e) {
        protocol.WriteProtocolLine(QStringLiteral("!CHYBA při čtení zdroje: ") + e.message(),
                                   Style::Red);
        return -1;
    }
    bool cancelled = false;
    if (rowCount == 0) {
        protocol.WriteProtocolLine(QStringLiteral("• zdrojová databáze je prázdná"), Style::Normal);
    } else {
        protocol.setProgressMaximum(rowCount);
        protocol.WriteProtocolLine(s.compare ? compareLine(s)
                                             : QStringLiteral("• zahájen import dat - přidat vše "
                                                              "jako nové"),
                                   Style::Normal);
        protocol.WriteProtocolLine(
            QStringLiteral("• operace může trvat delší dobu, prosím čekejte..."), Style::Normal);

        std::vector<RunField> fields;
        for (int field : kAddressRunOrder) {
            const ImportFieldRow& row = s.addresses[size_t(field)];
            if (!row.check)
                continue;
            const ImportFieldTarget& target = addressFieldTargets()[size_t(field)];
            RunField f;
            f.row = field;
            f.param = QLatin1String(target.column);
            f.errorName = QLatin1Char('"') + f.param + QLatin1Char('"');
            // `number` stays false for all address fields, so a numeric cell goes through
            // sourceText: 11000.0 is stored as "11000".
            f.limit = target.limit;
            f.settings = &row;
            f.sourceIndex = row.fromSource() ? source.columnIndex(row.column) : -1;
            fields.push_back(f);
        }
        const int refIndex = s.compare ? source.columnIndex(s.refColumn) : -1;
        const QString update = addressUpdateStatement(s);
        QVariantMap insertParams;
        // Gives each column a value even when its row is not checked, so the INSERT finds all its
        // parameters and unused fields are stored as empty texts.
        for (const ImportFieldTarget& target : addressFieldTargets())
            insertParams.insert(QLatin1String(target.column), QString());
        insertParams.insert(QStringLiteral("CenHladina"), QString());

        Transaction tx(firm);
        bool failed = false;
        qint64 n = 1;
        try {
            while (source.next()) {
                int found = -1;
                if (!findReferenceRow(s, source, refIndex, index, n, protocol, found)) {
                    failed = true;
                    break;
                }
                // The same choice as for items: update on a match, insert when allowed, otherwise
                // pass over the row and still count it.
                if (found >= 0 || !s.compare || s.createNew) {
                    const bool inserting = found < 0;
                    QVariantMap params;
                    if (inserting) {
                        params = insertParams;
                    } else {
                        params.insert(QStringLiteral("Znacka"), T);
                        params.insert(QStringLiteral("IDZaznamu"),
                                      index.list.integer(found, listId));
                    }
                    for (const RunField& f : fields) {
                        QVariant v;
                        QString error;
                        if (!readField(f, source, v, error)) {
                            protocol.WriteProtocolLine(readErrorLine(f, error), Style::Red);
                            failed = true;
                            break;
                        }
                        params.insert(f.param, v);
                    }
                    if (failed)
                        break;
                    // The price level goes to new addresses in any case, to existing ones only
                    // when onlyNewAddresses is off. It is cut to 10 characters.
                    if (s.checkCenHlad && (!s.onlyNewAddresses || inserting))
                        params.insert(QStringLiteral("CenHladina"), s.cenHlad.left(10));
                    const auto write = [&] {
                        return firm.execute(inserting ? kAddressInsert : update, params);
                    };
                    if (!storeImportedRow(write, QStringLiteral("Adresar"), inserting, counters,
                                          protocol)) {
                        failed = true;
                        break;
                    }
                }
                if (finishSourceRow(n, counters, protocol, tx,
                                    S(ImportRunMessages::CancelAddresses))) {
                    cancelled = true;
                    break;
                }
            }
        } catch (const ImportError& e) {
            protocol.WriteProtocolLine(QStringLiteral("!CHYBA při čtení zdroje: ") + e.message(),
                                       Style::Red);
            failed = true;
        }
        tx.commit(); // what was written stays, also after a failure or a cancel
        // The summary is left out after a failure, and the source is closed by RunImport.
        if (failed)
            return -1;
    }
    if (!cancelled)
        writeSummary(protocol, counters, QStringLiteral("• adresář:"));
    protocol.setProgress(rowCount);
    protocol.setProgress(0);
    CloseImportSource();
    counters.cancelled = cancelled;
    if (cancelled)
        protocol.WriteProtocolLine(S(ImportRunMessages::Cancelled), Style::Bold);
    return 0;
}

// ---------------------------------------------------------------- the run

int RunImport(const ImportRunDefinition& definition, ImportProtocol& protocol,
              ImportCounters* counters)
{
    ImportCounters own;
    ImportCounters& c = counters ? *counters : own;
    // Cleared before anything can fail, so a caller that reuses its counters does not see numbers
    // from an earlier run, not even when the lock is refused.
    c = ImportCounters();
    protocol.WriteProtocolLine(
        QStringLiteral("Import dat - Start ") + nowText() + QStringLiteral(" hod"), Style::Bold);
    protocol.WriteProtocolLine(QString(), Style::Normal);
    // One import at a time per firm: a second one would compare against rows the
    // first has not committed yet and add them again.
    BulkRunLock runLock;
    // The lock is tried, not waited for. Its object lives until this function returns, so the
    // whole import runs under it, phase II included.
    if (!runLock.tryTake()) {
        protocol.WriteProtocolLine(QString::fromUtf8(kBulkRunElsewhere), Style::Red);
        return -1;
    }

    const bool priceList = definition.kind == ImportKind::PriceList;
    // The tables whose change stamps are suspended during the run, chosen to suit the kind of
    // import.
    const QStringList tables =
        priceList ? QStringList{QStringLiteral("Zasoby"), QStringLiteral("Skupiny")}
                  : QStringList{QStringLiteral("Adresar")};
    int rc = -1;
    {
        // The block limits the suspension to the import itself: it ends before the closing lines
        // are written, and also after a database error, because the handler is inside the block.
        const StampsSuspension stamps(tables);
        try {
            rc = priceList ? ImportPriceList(definition.settings, protocol, c)
                           : ImportAddresses(definition.settings, protocol, c);
        } catch (const DbError& e) {
            // Catches what the storing of single rows does not handle itself, such as an error
            // while reading the reference list, committing a batch or undoing a cancelled run.
            protocol.WriteProtocolLine(
                QStringLiteral("!CHYBA při ukládání do databáze: ") + e.message(), Style::Red);
            rc = -1;
        }
    }
    // Needed for the paths that returned early or threw. After a finished run the import has
    // already closed the source and this is a repeated call.
    CloseImportSource();
    // The -2 of a failed recalculation becomes -1 here too, so callers get a single failure value
    // and the details are in the protocol. No closing line is written for a failed run.
    if (rc != 0)
        return -1;
    protocol.WriteProtocolLine(QString(), Style::Normal);
    // A run the user stopped does not say it was completed.
    protocol.WriteProtocolLine(
        S(c.cancelled ? ImportRunMessages::ClosingCancelled : ImportRunMessages::Closing) +
            nowText() + QStringLiteral(" hod"),
        Style::Bold);
    // A cancelled run returns 0 like a completed one; a caller that needs to tell them apart has
    // to pass `counters` and look at `cancelled`.
    return 0;
}
