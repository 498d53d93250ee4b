/*
 * Runs the offer list on one shared dataset: it loads the offers, filters them, sums them, deletes
 * them and decides how a row is drawn. The settings in OfferFilter become one text expression,
 * which applyFilter() hands to the dataset and which the dataset can refuse. Marked rows take
 * precedence over the current row in deleting and over the whole list in summing. open() and
 * applyFilter() keep m_filtered in step with the dataset's filter, so a filter set or cleared
 * elsewhere would leave isFiltered() wrong.
 */
#include "offers/OfferList.h"

#include "offers/OfferVersions.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Ui.h"

#include <cmath>

const char* const kAskDeleteOffer =
    "Vyjmutí dokladu je nevratná operace. Opravdu chcete pokračovat ?";
const char* const kAskDeleteMarkedOffers =
    "Varování: chystáte se smazat několik záznamů najednou!\r\rVyjmutí dokladu je nevratná "
    "operace - opravdu chcete pokračovat a nenávratně smazat označené doklady?";
const char* const kAskDeleteAllVersions =
    "Nabídka %1 má několik verzí (počet verzí: %2). Vyjmutím se smažou všechny její verze. "
    "Opravdu chcete smazat nabídku se všemi jejími verzemi ?";
const char* const kAskDeleteMarkedVersions =
    "Některé z označených nabídek mají několik verzí (např. %1, počet verzí: %2). Vyjmutím se "
    "smažou "
    "všechny jejich verze. Opravdu chcete smazat označené nabídky se všemi jejich verzemi ?";
const char* const kOfferFilterInvalid =
    "Některá položka filtru je vyplněná chybně, nelze aplikovat filtr.";
const char* const kOfferFilterFirmTextEmpty =
    "Vyplňte políčko \"s názvem firmy obsahující text\" nebo tuto položku vypněte.";
const char* const kOfferFilterDescriptionEmpty =
    "Vyplňte políčko \"s popisem obsahující text\" nebo tuto položku vypněte.";

namespace {

QString dayText(const QDate& date)
{
    // An invalid date writes nothing, which the filter parser rejects.
    return date.isValid() ? date.toString(QStringLiteral("d.M.yyyy")) : QString();
}

QString amountText(double value)
{
    // Four decimals at most, "." whatever the locale, without trailing zeros.
    QString text = QString::number(value, 'f', 4);
    // The decimal point stops this loop, so the zeros of a whole number such as 1200 stay.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.00001 is printed as "-0.0000" and trimmed to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString quotedPattern(const QString& text)
{
    QString inner = text;
    // A quote inside the text would end the literal early, so it is doubled: a'b becomes '*a''b*'.
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("'*") + inner + QStringLiteral("*'");
}

// Both ends belong to the range. The bounds go in as ready text, so the caller must already have
// formatted them with dayText() or amountText().
QString range(const QString& field, const QString& from, const QString& to)
{
    return field + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") + field +
           QStringLiteral(" <= ") + to;
}

} // namespace

// Does not look at `active` and does not check the texts; applyFilter() handles the first and
// check() the second. With state 3 and amounts 100 to 250.5 with VAT it gives "IDStav = 3 AND
// Celkem >= 100 AND Celkem <= 250.5".
QString OfferFilter::expression() const
{
    QStringList parts;
    if (byState)
        parts << QStringLiteral("IDStav = ") + QString::number(state);
    if (pending)
        parts << QStringLiteral("DatVyrizeni = NULL");
    if (byFirm)
        parts << QStringLiteral("AdrCislo = ") + QString::number(firmId);
    if (byFirmText)
        parts << QStringLiteral("AdrNazev LIKE ") + quotedPattern(firmText);
    if (byIssued)
        parts << range(QStringLiteral("DatVystaveni"), dayText(issuedFrom), dayText(issuedTo));
    if (byValidity)
        parts << range(QStringLiteral("DatPlatnosti"), dayText(validFrom), dayText(validTo));
    if (bySettled)
        parts << range(QStringLiteral("DatVyrizeni"), dayText(settledFrom), dayText(settledTo));
    if (byDescription)
        parts << QStringLiteral("Popis LIKE ") + quotedPattern(descriptionText);
    if (byAmount)
        parts << range(amountWithVat ? QStringLiteral("Celkem") : QStringLiteral("CelkemBDPH"),
                       amountText(amountFrom), amountText(amountTo));
    return parts.join(QStringLiteral(" AND "));
}

// Covers only the two text conditions. A missing date passes here and comes to light in
// applyFilter(), when the dataset refuses the expression.
bool OfferFilter::check() const
{
    // With the filter switched off the conditions are not used, so unfinished ones must not keep
    // the user in the dialog.
    if (!active)
        return true;
    if (byFirmText && firmText.isEmpty()) {
        ui().warning(QString::fromUtf8(kOfferFilterFirmTextEmpty));
        return false;
    }
    if (byDescription && descriptionText.isEmpty()) {
        ui().warning(QString::fromUtf8(kOfferFilterDescriptionEmpty));
        return false;
    }
    return true;
}

const QStringList& offerStateTexts()
{
    // The position in the list is the stored IDStav, so the order must not change, and a new state
    // also needs room in OfferSums::byState and a case in offerRowStyle().
    static const QStringList texts = {
        QStringLiteral("rozpracovaná (zatím neodeslaná)"),
        QStringLiteral("odeslaná (čekáme na vyjádření odběratele)"),
        QStringLiteral("korekce (dodatečná úprava)"),
        QStringLiteral("uzavřená (odběratel nabídku akceptoval)"),
        QStringLiteral("bez reakce (vyhrála konkurence ?)"),
        QStringLiteral("zamítnutá (nechceme pokračovat, jiný důvod)"),
        QStringLiteral("stornovaná"),
    };
    return texts;
}

// Validity 45000.25 and today 45000.75 both floor to 45000, so the offer still holds; from 45001
// on it is expired. States 3 to 6 do not expire, and validityDays is ignored when hasValidity is
// false.
bool isOfferExpired(qint64 state, bool hasValidity, double validityDays, double today)
{
    // Valid until today is not expired: only the day counts, not the time.
    return state >= 0 && state <= 2 && hasValidity && std::floor(validityDays) < std::floor(today);
}

OfferRowStyle offerRowStyle(qint64 state, bool hasValidity, double validityDays, double today)
{
    static const QColor blue(0, 0, 255), fuchsia(255, 0, 255), purple(128, 0, 128),
        green(0, 128, 0), red(255, 0, 0), maroon(128, 0, 0);
    OfferRowStyle style;
    // State 1 and unknown states reach the default and keep invalid colours, which leaves the
    // grid's own in place.
    switch (state) {
    case 0:
        style.text = blue;
        style.highlight = blue;
        break;
    case 2:
        style.text = fuchsia;
        style.highlight = purple;
        break;
    case 3:
        style.text = green;
        style.highlight = green;
        break;
    case 6:
        style.strikeOut = true;
        // State 6 differs from 4 and 5 only by the strike-out and shares their colours.
        [[fallthrough]];
    case 4:
    case 5:
        style.text = red;
        style.highlight = maroon;
        break;
    default:
        break;
    }
    // Set apart from the colours, so an expired offer in state 1 is bold in the grid's own colour.
    style.bold = isOfferExpired(state, hasValidity, validityDays, today);
    return style;
}

OfferList::DeleteResult OfferList::deleteOffers()
{
    // An offer with earlier versions goes with all of them: the user says so first.
    Dataset& q = query();
    if (q.isOpen() && q.rowCount() > 0) {
        const QList<int> marked = q.markedRows();
        // With no marks the current row stands in for them; past the end there is no current row
        // and the loop has nothing to ask about.
        const QList<int> rows = marked.isEmpty() && !q.eof() ? QList<int>{q.currentRow()} : marked;
        for (int row : rows) {
            const int versions = offerVersionOf(q, row);
            if (versions < 2)
                continue;
            const QString doklad = q.text(row, QStringLiteral("Doklad")).trimmed();
            const QString ask = QString::fromUtf8(marked.isEmpty() ? kAskDeleteAllVersions
                                                                   : kAskDeleteMarkedVersions)
                                    .arg(doklad)
                                    .arg(versions);
            // Refusing here ends the whole command before any record is touched, including marked
            // offers with a single version.
            if (!ui().confirm(ask))
                return NotDeleted;
            // One question covers the whole selection: it names the first offer found with several
            // versions, and the rest are not asked about.
            break;
        }
    }
    return deleteRecords();
}

// Hands the base class what it needs to delete an offer: the main table, the dependent tables with
// the column that holds the offer's ID, the lock part and the messages. A new table that refers to
// offers must be added to this list, or its rows would stay behind.
OfferList::OfferList()
    : RecordList(&OfferList::query, &FirmProfile::offerId, &FirmProfile::offerSortField,
                 {QStringLiteral("Nabidky"),
                  {{QStringLiteral("NabPolozky"), QStringLiteral("CisloNab")},
                   {QStringLiteral("DokumentyNab"), QStringLiteral("CisloNab")},
                   {QStringLiteral("NabPolozkyVerze"), QStringLiteral("CisloNab")},
                   {QStringLiteral("NabidkyVerze"), QStringLiteral("CisloNab")}},
                  QString::fromLatin1(LockPart::Nabidky),
                  QString::fromUtf8(kAskDeleteOffer),
                  QString::fromUtf8(kAskDeleteMarkedOffers),
                  QStringLiteral("Mazání dokladů\rprosím čekejte...")})
{
}

OfferList& offerList()
{
    // Created on the first call and kept until the program ends, so the filter flag outlives the
    // window.
    static OfferList list;
    return list;
}

Dataset& OfferList::query()
{
    return db().adqNabidky;
}

void OfferList::open()
{
    // The old filter is dropped before the new query is opened, so it cannot hide rows of the
    // fresh list. The remembered row can be looked up only once the data is open, hence the last
    // step.
    Dataset& q = query();
    q.close();
    q.clearFilter();
    m_filtered = false;
    q.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
    q.open();
    standOnRemembered();
}

bool OfferList::applyFilter(const OfferFilter& filter)
{
    Dataset& q = query();
    // sum() and deleteOffers() work on the marks when there are some, so marks left from the
    // previous view would decide what they act on.
    q.clearMarks();
    q.clearFilter();
    // The old filter and flag go first, so each early return below leaves an unfiltered list with
    // a matching flag.
    m_filtered = false;
    if (!filter.active)
        return true;
    QString error;
    if (!q.setFilter(filter.expression(), &error)) {
        ui().warning(QString::fromUtf8(kOfferFilterInvalid));
        return false;
    }
    m_filtered = true;
    return true;
}

OfferSums OfferList::sum() const
{
    OfferSums sums;
    const Dataset& q = query();
    // A closed list gives zero sums rather than an error.
    if (!q.isOpen())
        return sums;
    const WorkingScope working(QStringLiteral("Sumace seznamu dokladů...\n[čekejte prosím]"));
    // Field positions are looked up once here, so the loop does not search by name for each row.
    const int state = q.requireField(QStringLiteral("IDStav"));
    const int withoutVat = q.requireField(QStringLiteral("CelkemBDPH"));
    const int withVat = q.requireField(QStringLiteral("Celkem"));
    const int profit = q.requireField(QStringLiteral("Zisk"));
    auto add = [&](int row) {
        const long double b = q.number(row, withoutVat);
        const long double s = q.number(row, withVat);
        const long double z = q.number(row, profit);
        auto into = [&](OfferSums::Group& g) {
            ++g.count;
            g.withoutVat += b;
            g.withVat += s;
            g.profit += z;
        };
        into(sums.all);
        // A null state becomes -1 and counts only in the overall group. Two offers with state 1
        // and null give all.count 2 and byState[1].count 1.
        const qint64 st = q.isNull(row, state) ? -1 : q.integer(row, state);
        if (st >= 0 && st < qint64(sums.byState.size()))
            into(sums.byState[size_t(st)]);
    };
    // Only reading by row number: the list's current row does not move.
    if (q.markedCount() > 0) {
        for (int row : q.markedRows())
            add(row);
    } else {
        for (int row = 0; row < q.rowCount(); ++row)
            add(row);
    }
    return sums;
}
