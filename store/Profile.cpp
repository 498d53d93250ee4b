/*
 * Loads and saves numbered values as text rows, one for each number and user profile, and converts
 * such texts to and from booleans, integers and decimals. The public value functions differ only
 * in connection, table and kind of description; they all end in profileValue, which selects the
 * row and, on saving, updates or inserts it. The variants taking a mode word translate it first
 * and then call the enum variants. The converters do not touch the database: the empty text of a
 * missing row makes the reading ones return the caller's default. The profile is taken from app()
 * at each call, so the same number can lead to another row once that profile changes.
 */
#include "store/Profile.h"

#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"

#include <QLocale>
#include <cmath>

namespace {

// One entry of the description table. A number is unique only together with its table: 6 is "Ceník
// - ID aktivního listu" in FirmProfile but "Seznam nabídek - Left" in GlobalProfile.
struct Description {
    ValueTable table;
    int number;
    // Held as UTF-8 bytes; valueDescription decodes them, so the source must stay in that
    // encoding.
    const char* text;
};

// Every numbered value the program stores, with the description written beside it.
// Firm profile values 1 and 2 are written with an empty description.
const Description kDescriptions[] = {
    {ValueTable::Settings, 1, "Firma - název"},
    {ValueTable::Settings, 2, "Firma - ulice"},
    {ValueTable::Settings, 3, "Firma - PSČ"},
    {ValueTable::Settings, 4, "Firma - místo"},
    {ValueTable::Settings, 5, "Firma - stát"},
    {ValueTable::Settings, 6, "Firma - IČO"},
    {ValueTable::Settings, 7, "Firma - DIČ"},
    {ValueTable::Settings, 8, "Firma - telefon"},
    {ValueTable::Settings, 9, "Firma - fax"},
    {ValueTable::Settings, 10, "Firma - mobil"},
    {ValueTable::Settings, 11, "Firma - e-mail"},
    {ValueTable::Settings, 12, "Firma - internet"},
    {ValueTable::Settings, 13, "Základní sazba DPH"},
    {ValueTable::Settings, 14, "Snížená sazba DPH"},
    {ValueTable::Settings, 15, "Nabídky - zaokrouhlit cenu celkem"},
    {ValueTable::Settings, 16, "Úložiště obrázků"},
    {ValueTable::Settings, 17, "Načítat obr. i při tisku nabídky"},
    {ValueTable::Settings, 18, "Nabídky - DPH ze součtu za sazbu"},

    {ValueTable::Pictures, 1, "Logo firmy"},

    {ValueTable::FirmProfile, 3, "Nabídky - výchozí formulář"},
    {ValueTable::FirmProfile, 4, "Nabídky - index výchozí tiskárny"},
    {ValueTable::FirmProfile, 5, "Nabídky - zobrazení legendy"},
    {ValueTable::FirmProfile, 6, "Ceník - ID aktivního listu"},
    {ValueTable::FirmProfile, 7, "Ceník - zobrazené skupiny"},
    {ValueTable::FirmProfile, 8, "Adresář - ID záznamu"},
    {ValueTable::FirmProfile, 9, "Adresář - SortField"},
    {ValueTable::FirmProfile, 10, "Nabídky - ID záznamu"},
    {ValueTable::FirmProfile, 11, "Nabídky - SortField"},
    {ValueTable::FirmProfile, 12, "Ceník - SortField (skupiny)"},
    {ValueTable::FirmProfile, 13, "Ceník - SortField (položky)"},
    {ValueTable::FirmProfile, 14, "Ceník - šířka panelu skupiny"},
    {ValueTable::FirmProfile, 15, "Import - ID záznamu"},
    {ValueTable::FirmProfile, 16, "Ceník se skup. - výchozí formulář"},
    {ValueTable::FirmProfile, 17, "Ceník - index výchozí tiskárny"},
    {ValueTable::FirmProfile, 18, "Ceník bez skup. - výchozí formulář"},
    {ValueTable::FirmProfile, 19, "Adresář - výchozí formulář"},
    {ValueTable::FirmProfile, 20, "Adresář - index výchozí tiskárny"},
    {ValueTable::FirmProfile, 21, "Uživatelské - dotaz při opuštění"},
    {ValueTable::FirmProfile, 22, "Uživatelské - nezobrazovat NC"},
    {ValueTable::FirmProfile, 23, "Uživatelská složka pro zálohy"},
    {ValueTable::FirmProfile, 24, "Záloha do standardní složky"},
    {ValueTable::FirmProfile, 25, "Záloha společných dat"},
    {ValueTable::FirmProfile, 26, "Poznámky - výchozí formulář"},
    {ValueTable::FirmProfile, 27, "Poznámky - index výchozí tiskárny"},
    {ValueTable::FirmProfile, 28, "Poslední otevřený adresář pro DOC"},
    {ValueTable::FirmProfile, 29, "Poznámky - ID záznamu"},
    {ValueTable::FirmProfile, 30, "Ceník se skup. (Export) - výchozí formulář"},
    {ValueTable::FirmProfile, 31, "Ceník se skup. (Export) - název souboru"},
    {ValueTable::FirmProfile, 32, "Ceník bez skup. (Export) - výchozí formulář"},
    {ValueTable::FirmProfile, 33, "Ceník bez skup. (Export) - název souboru"},
    {ValueTable::FirmProfile, 34, "Export nabídky do XML - název souboru"},
    {ValueTable::FirmProfile, 35, "Export nabídky do XML - název ext. programu"},
    {ValueTable::FirmProfile, 36, "Export nabídky do XML - spustit ext. program"},
    {ValueTable::FirmProfile, 37, "Export nabídky do XML - přidat parametr"},
    {ValueTable::FirmProfile, 39, "Součet ozn. pol. v rozpisu"},
    {ValueTable::FirmProfile, 40, "Export adresy do XML - název souboru"},
    {ValueTable::FirmProfile, 41, "Export adresy do XML - název ext. programu"},
    {ValueTable::FirmProfile, 42, "Export adresy do XML - spustit ext. program"},
    {ValueTable::FirmProfile, 43, "Export adresy do XML - přidat parametr"},
    {ValueTable::FirmProfile, 50, "Poslední složky dialogů"},

    {ValueTable::GlobalProfile, 1, "Karta nabídky - Left"},
    {ValueTable::GlobalProfile, 2, "Karta nabídky - Top"},
    {ValueTable::GlobalProfile, 3, "Karta nabídky - Height"},
    {ValueTable::GlobalProfile, 4, "Karta nabídky - Width"},
    {ValueTable::GlobalProfile, 5, "Karta nabídky - Max"},
    {ValueTable::GlobalProfile, 6, "Seznam nabídek - Left"},
    {ValueTable::GlobalProfile, 7, "Seznam nabídek - Top"},
    {ValueTable::GlobalProfile, 8, "Seznam nabídek - Height"},
    {ValueTable::GlobalProfile, 9, "Seznam nabídek - Width"},
    {ValueTable::GlobalProfile, 10, "Seznam nabídek - Max"},
    {ValueTable::GlobalProfile, 11, "Seznam adresáře - Left"},
    {ValueTable::GlobalProfile, 12, "Seznam adresáře - Top"},
    {ValueTable::GlobalProfile, 13, "Seznam adresáře - Height"},
    {ValueTable::GlobalProfile, 14, "Seznam adresáře - Width"},
    {ValueTable::GlobalProfile, 15, "Seznam adresáře - Max"},
    {ValueTable::GlobalProfile, 16, "Ceník - Left"},
    {ValueTable::GlobalProfile, 17, "Ceník - Top"},
    {ValueTable::GlobalProfile, 18, "Ceník - Height"},
    {ValueTable::GlobalProfile, 19, "Ceník - Width"},
    {ValueTable::GlobalProfile, 20, "Ceník - Max"},

    {ValueTable::ProfileMemo, 1, "Nabídky - grid"},
    {ValueTable::ProfileMemo, 2, "Adresář - grid"},
    {ValueTable::ProfileMemo, 3, "Nabídky položky - grid"},
    {ValueTable::ProfileMemo, 4, "Ceník skupiny - grid"},
    {ValueTable::ProfileMemo, 5, "Ceník - grid"},
    {ValueTable::ProfileMemo, 6, "Ceník - ID záznamů listů"},
    {ValueTable::ProfileMemo, 7, "Ceník - ID záznamů skupin"},
    {ValueTable::ProfileMemo, 8, "Aktuální tiskový filtr ceníku"},
};

// Shared by reading and writing, so a decimal saved here is read back by the same rules. The
// locale is built once, at the first call.
const QLocale& numberLocale()
{
    // The stored number format is pinned to Czech so that workstations agree.
    static const QLocale locale = [] {
        QLocale l(QLocale::Czech, QLocale::CzechRepublic);
        // Keeps thousands separators out of the stored text: 1234567.5 is written as 1234567,5.
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// Tries the Czech form first and the C form second: "12,5" succeeds at once, "12.5" fails as Czech
// and is then read with the point. `value` means something only when `ok` comes back true.
double parseDecimal(const QString& text, bool& ok)
{
    double value = numberLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    // Qt also converts words such as "inf" and "nan"; they count as malformed here, so no caller
    // gets a non-finite number.
    ok = ok && std::isfinite(value);
    return value;
}

// Builds the one SELECT used by both loading and saving, so both see the same rows. `table` goes
// into the text unescaped and must be a fixed name, as it is for the callers here.
QString rowsOf(const QString& table, int number)
{
    // Only the integer number goes into the text; the profile is a parameter.
    return QStringLiteral("SELECT ID, Hodnota FROM ") + table +
           QStringLiteral(" WHERE IDHodnoty = ") + QString::number(number) +
           QStringLiteral(" AND COALESCE(Konfigurace, '') = :Konfigurace COLLATE UNICASE"
                          " ORDER BY ID");
}

// Common path of the three value functions. `table` and `connection` say where the row lives,
// while `kind` only selects the description; the three must fit together, since nothing here
// checks them against each other.
QString profileValue(Connection& connection, const QString& table, ValueTable kind,
                     ProfileMode mode, int number, const QString& value)
{
    const QVariantMap profile{{QStringLiteral("Konfigurace"), app().userProfile}};
    // Loading swallows database errors, so a caller cannot tell a failed read from a missing row
    // or an empty value. `value` is ignored in this mode.
    if (mode == ProfileMode::Load) {
        try {
            const Dataset rows = connection.query(rowsOf(table, number), profile);
            return rows.isEmpty() ? QString() : rows.text(0, Col::Hodnota);
        } catch (const DbError&) {
            return QString(); // a value that cannot be read takes its default
        }
    }
    // The same selection as for loading, but outside the try block, so an error while saving
    // reaches the caller. The result decides between INSERT and UPDATE.
    const Dataset rows = connection.query(rowsOf(table, number), profile);
    // Both statements take the same parameters. An update therefore also refreshes Popis from the
    // table above and gives Konfigurace the current spelling of the profile, which may differ in
    // case from the stored one.
    const QVariantMap params{{QStringLiteral("IDHodnoty"), number},
                             {Col::Popis, valueDescription(kind, number)},
                             {Col::Hodnota, value},
                             {QStringLiteral("Konfigurace"), app().userProfile}};
    if (rows.isEmpty())
        connection.execute(
            QStringLiteral("INSERT INTO ") + table +
                QStringLiteral(" (IDHodnoty, Popis, Hodnota, Konfigurace) "
                               "VALUES (:IDHodnoty, :Popis, :Hodnota, :Konfigurace)"),
            params);
    else
        connection.execute(QStringLiteral("UPDATE ") + table +
                               QStringLiteral(" SET IDHodnoty = :IDHodnoty, Popis = :Popis, "
                                              "Hodnota = :Hodnota, Konfigurace = :Konfigurace "
                                              "WHERE ID = ") +
                               QString::number(rows.integer(0, Col::ID)),
                           params);
    // The text passed in, not one read back from the database.
    return value;
}

// Sets `mode` only when the word is known; after false it must not be read.
bool modeOf(const QString& word, ProfileMode& mode)
{
    if (word.compare(QLatin1String("LOAD"), Qt::CaseInsensitive) == 0)
        mode = ProfileMode::Load;
    else if (word.compare(QLatin1String("SAVE"), Qt::CaseInsensitive) == 0)
        mode = ProfileMode::Save;
    else
        return false;
    return true;
}

} // namespace

// Searches the table from the start and takes the first match, so a second entry with the same
// table and number would have no effect.
QString valueDescription(ValueTable table, int number)
{
    for (const Description& d : kDescriptions) {
        if (d.table == table && d.number == number)
            return QString::fromUtf8(d.text);
    }
    // Reached for numbers without an entry, such as 38 in FirmProfile; saving them still works,
    // with an empty Popis.
    return QString();
}

QString FirmProfileValue(ProfileMode mode, int number, const QString& value)
{
    return profileValue(db().agenda, QStringLiteral("Uzivatelske"), ValueTable::FirmProfile, mode,
                        number, value);
}

// Uses the same table name as the firm variant; only the connection, and with it the database,
// differs.
QString GlobalProfileValue(ProfileMode mode, int number, const QString& value)
{
    return profileValue(db().global, QStringLiteral("Uzivatelske"), ValueTable::GlobalProfile, mode,
                        number, value);
}

QString ProfileMemo(ProfileMode mode, int number, const QString& value)
{
    return profileValue(db().agenda, QStringLiteral("UzivMemo"), ValueTable::ProfileMemo, mode,
                        number, value);
}

QString FirmProfileValue(const QString& mode, int number, const QString& value)
{
    ProfileMode m;
    // `m` is uninitialised until modeOf succeeds, so the condition has to come first. Passing the
    // enum selects the other overload, not this function again.
    return modeOf(mode, m) ? FirmProfileValue(m, number, value) : QString();
}

QString GlobalProfileValue(const QString& mode, int number, const QString& value)
{
    ProfileMode m;
    return modeOf(mode, m) ? GlobalProfileValue(m, number, value) : QString();
}

QString ProfileMemo(const QString& mode, int number, const QString& value)
{
    ProfileMode m;
    return modeOf(mode, m) ? ProfileMemo(m, number, value) : QString();
}

// Tries the two words first and then any number, so "-1" and "2" are true, "0" and "0,0" are
// false, and an empty text or "ano" gives the default.
bool storedBool(const QString& text, bool defaultValue)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = parseDecimal(t, ok);
    return ok ? number != 0.0 : defaultValue;
}

// Must stay in step with storedBool, which reads "-1" as true because it is not zero.
QString boolToStored(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// Accepts whole numbers only: " 12 " gives 12, while "12,0" or 2147483648, one above the int
// range, gives the default.
int storedInt(const QString& text, int defaultValue)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// A stored "0" is a valid value and gives 0, not the default; only text that parseDecimal refuses
// gives the default.
double storedDecimal(const QString& text, double defaultValue)
{
    bool ok = false;
    const double value = parseDecimal(text.trimmed(), ok);
    return ok ? value : defaultValue;
}

QString decimalToStored(double value)
{
    // Writes the fewest digits that still read back as the same double: 0.1 becomes "0,1", without
    // a tail of rounding digits. A fixed precision here could change a value on each load and
    // save.
    return numberLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}
