#include "offers/OfferList.h"

#include "store/Connection.h"
#include "store/DataAccess.h"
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
const char* const kOfferFilterInvalid =
    "Některá položka filtru je vyplněná chybně, nelze aplikovat filtr.";
const char* const kOfferFilterFirmTextEmpty =
    "Vyplňte políčko \"s názvem firmy obsahující text\" nebo tuto položku vypněte.";
const char* const kOfferFilterDescriptionEmpty =
    "Vyplňte políčko \"s popisem obsahující text\" nebo tuto položku vypněte.";

namespace {

const QString kID = QStringLiteral("ID");

QString dayText(const QDate& date)
{
    // An invalid date writes nothing, which the filter parser rejects.
    return date.isValid() ? date.toString(QStringLiteral("d.M.yyyy")) : QString();
}

QString amountText(double value)
{
    // Four decimals at most, "." whatever the locale, without trailing zeros.
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString quotedPattern(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("'*") + inner + QStringLiteral("*'");
}

QString range(const QString& field, const QString& from, const QString& to)
{
    return field + QStringLiteral(" >= ") + from + QStringLiteral(" AND ") + field +
           QStringLiteral(" <= ") + to;
}

} // namespace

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

bool OfferFilter::check() const
{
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
        [[fallthrough]];
    case 4:
    case 5:
        style.text = red;
        style.highlight = maroon;
        break;
    default:
        break;
    }
    style.bold = isOfferExpired(state, hasValidity, validityDays, today);
    return style;
}

OfferList& offerList()
{
    static OfferList list;
    return list;
}

Dataset& OfferList::query()
{
    return db().adqNabidky;
}

void OfferList::open()
{
    Dataset& q = query();
    q.close();
    q.clearFilter();
    m_filtered = false;
    q.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
    q.open();
    const QString field = sortField();
    q.sortBy(!field.isEmpty() && q.fieldIndex(field) >= 0 ? field : QString());
    if (!q.locate(kID, qint64(firmProfile().offerId)))
        q.first();
    q.clearMarks();
}

void OfferList::remember()
{
    const qint64 id = currentId();
    if (id >= 0)
        firmProfile().offerId = int(id);
    firmProfile().offerSortField = sortField();
}

void OfferList::close()
{
    query().close();
}

bool OfferList::hasRows() const
{
    return query().isOpen() && !query().isEmpty();
}

qint64 OfferList::currentId() const
{
    const Dataset& q = query();
    return q.isOpen() && !q.eof() ? q.integer(kID) : -1;
}

QString OfferList::sortField() const
{
    return firmProfile().offerSortField.toUpper();
}

void OfferList::setSortField(const QString& field)
{
    firmProfile().offerSortField = field.toUpper();
    Dataset& q = query();
    if (!q.isOpen())
        return;
    // The dataset rebuilds its view by filter then sort, so the filter stays.
    q.sortBy(field.isEmpty() || q.fieldIndex(field) < 0 ? QString() : field);
}

bool OfferList::find(const QString& text)
{
    const QString field = sortField();
    Dataset& q = query();
    if (field.isEmpty() || !q.isOpen() || q.fieldIndex(field) < 0)
        return false;
    return q.locate(field, text, LocateMode::Prefix);
}

bool OfferList::refresh()
{
    Dataset& q = query();
    q.clearMarks();
    return RequeryAndRelocate(q) == 0;
}

void OfferList::deleteOne(qint64 id)
{
    const QString key = QString::number(id);
    Connection& c = db().agenda;
    c.execute(QStringLiteral("DELETE FROM Nabidky WHERE ID = ") + key);
    c.execute(QStringLiteral("DELETE FROM NabPolozky WHERE CisloNab = ") + key);
    c.execute(QStringLiteral("DELETE FROM DokumentyNab WHERE CisloNab = ") + key);
}

OfferList::DeleteResult OfferList::deleteOffers()
{
    Dataset& q = query();
    if (!hasRows())
        return NotDeleted;
    const QList<int> marked = q.markedRows();
    const QString lockPart = QString::fromLatin1(LockPart::Nabidky);

    if (marked.isEmpty()) {
        if (!ui().confirm(QString::fromUtf8(kAskDeleteOffer)))
            return NotDeleted;
        q.clearMarks();
        if (RequeryAndRelocate(q) != 0) {
            ui().warning(QString::fromUtf8(kRefreshFailed));
            return NotDeleted;
        }
        const qint64 id = currentId();
        if (!canDeleteRecord(lockPart, id))
            return NotDeleted;
        const qint64 next = NextRecordID(q, kID);
        deleteOne(id);
        q.requery();
        if (next < 0 || !q.locate(kID, next))
            q.first();
        return Deleted;
    }

    if (!ui().confirm(QString::fromUtf8(kAskDeleteMarkedOffers)))
        return NotDeleted;
    QList<qint64> ids;
    ids.reserve(marked.size());
    for (int row : marked)
        ids << q.integer(row, kID);
    ui().showWorking(true, QStringLiteral("Mazání dokladů\rprosím čekejte..."));
    DeleteResult result = Deleted;
    // One transaction for the run (three statements per offer). What was deleted
    // before a locked offer stays deleted; an engine error takes the run back.
    Connection& c = db().agenda;
    c.execute(QStringLiteral("BEGIN"));
    try {
        for (qint64 id : ids) {
            if (TestLock(recordLockPath(lockPart, id))) {
                result = StoppedByLock;
                break;
            }
            deleteOne(id);
        }
        c.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        c.execute(QStringLiteral("ROLLBACK"));
        ui().showWorking(false);
        throw;
    }
    ui().showWorking(false);
    if (result == StoppedByLock)
        ui().warning(QString::fromUtf8(kRecordInUseNoDelete));
    // The rows already deleted leave the list also after a lock stopped the run;
    // the rows left keep their marks.
    q.requery();
    if (result == Deleted)
        q.clearMarks();
    return result;
}

bool OfferList::applyFilter(const OfferFilter& filter)
{
    Dataset& q = query();
    q.clearMarks();
    q.clearFilter();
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
    if (!q.isOpen())
        return sums;
    ui().showWorking(true, QStringLiteral("Sumace seznamu dokladů...\n[čekejte prosím]"));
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
    ui().showWorking(false);
    return sums;
}
