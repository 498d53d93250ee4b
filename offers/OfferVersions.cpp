/*
 * Keeps earlier states of an offer beside the live one. Making a version raises the number on the
 * offer's own row in Nabidky and copies its previous header and items to NabidkyVerze and
 * NabPolozkyVerze, so the offer's ID stays the same throughout. The readers below accept rows of
 * either header table and tell them apart by the CisloNab column, which lets callers treat a
 * current offer and an earlier version alike.
 */
#include "offers/OfferVersions.h"

#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Locks.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "store/Ui.h"

#include "store/OleDate.h"

#include <QDate>

const char* const kVersionInUse =
    "Nabídku %1 má právě otevřenou jiný uživatel, novou verzi nyní nelze vytvořit.";
const char* const kVersionChanged =
    "Nabídka %1 má mezitím novější verzi %2 (vytvořil ji jiný uživatel). Nová verze nebyla "
    "vytvořena - obnovte seznam a zkuste to znovu.";

namespace {

const QString kVerze = QStringLiteral("Verze");
const QString kCisloNab = QStringLiteral("CisloNab");

// The name must be one of firmTables(): running past the loop is undefined behaviour, not an error
// that can be caught.
const TableDef& tableDef(const QString& name)
{
    for (const TableDef& table : firmTables()) {
        if (table.name == name)
            return table;
    }
    Q_UNREACHABLE();
}

// The columns a version copies: those of the version table without its own keys.
QStringList copiedColumns(const QString& table, const QStringList& own)
{
    QStringList out;
    for (const ColumnDef& c : tableDef(table).columns) {
        if (!own.contains(c.name))
            out << c.name;
    }
    return out;
}

// Each parameter is named after its column, so the value map must use column names as keys. Table
// T with A and B gives "INSERT INTO T (A, B) VALUES (:A, :B)".
QString insertStatement(const QString& table, const QStringList& columns)
{
    QStringList params;
    for (const QString& c : columns)
        params << u':' + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

QVariantMap rowValues(const Dataset& from, int row, const QStringList& columns)
{
    QVariantMap p;
    for (const QString& c : columns) {
        const int f = from.fieldIndex(c);
        // A column the source lacks still gets an entry, with an invalid value, so that each
        // parameter of the insert is present in the map.
        p.insert(c, f < 0 ? QVariant() : from.value(row, f));
    }
    return p;
}

// Holds the offer's record lock for the run when asked to take it.
class RunLock {
public:
    bool take(qint64 id)
    {
        const QString path = recordLockPath(QString::fromLatin1(LockPart::Nabidky), id);
        // All three steps must succeed; an existing lock is respected before this run tries to
        // create its own.
        if (TestLock(path) || !TryCreateLockFile(path) || !HoldLock(path))
            return false;
        // Stored only after success, so the destructor does not release a lock held by somebody
        // else.
        m_path = path;
        return true;
    }
    ~RunLock()
    {
        if (!m_path.isEmpty())
            ReleaseLock(m_path);
    }

private:
    QString m_path;
};

} // namespace

// Warns the user itself on each failure it detects; the caller only has to look at the result.
// With VersionLock::Take it takes the record lock here; otherwise it does not check the lock at
// all.
NewVersionOutcome MakeNewOfferVersion(qint64 offerId, int expectedVersion, VersionLock lock)
{
    NewVersionOutcome out;
    Connection& firm = db().agenda;
    const QString idText = QString::number(offerId);
    // This first read serves only to see that the offer exists and to get its number for the
    // messages; the values to be copied are read again inside the transaction.
    Dataset offer = firm.query(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") + idText);
    if (offer.isEmpty()) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return out;
    }
    const QString doklad = offer.text(0, QStringLiteral("Doklad")).trimmed();
    // Declared before the transaction and therefore destroyed after it, so the lock is let go only
    // when the transaction object is gone.
    RunLock runLock;
    if (lock == VersionLock::Take && !runLock.take(offerId)) {
        ui().warning(QString::fromUtf8(kVersionInUse).arg(doklad));
        out.result = NewVersionResult::InUse;
        return out;
    }

    // Immediate: a second workstation making a version of the same offer waits for
    // this one and then finds the offer at the new version.
    Transaction making(firm, Transaction::Mode::Immediate);
    // The offer may have changed since the first read, while the lock was taken or the transaction
    // waited to begin.
    offer = firm.query(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") + idText);
    if (offer.isEmpty()) {
        making.rollback();
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return out;
    }
    const int current = offerVersionOf(offer, 0);
    // Rolls back before showing the warning, so the transaction does not stay open while the user
    // reads it.
    const auto changed = [&](int now) {
        making.rollback();
        ui().warning(QString::fromUtf8(kVersionChanged).arg(doklad).arg(now));
        out.result = NewVersionResult::Changed;
        return out;
    };
    // The version the caller had in view must still be the current one. Zero or less means that
    // the caller expects no particular version.
    if (expectedVersion > 0 && current != expectedVersion)
        return changed(current);

    // The offer's own row goes on as the next version; the condition makes the
    // claim of the number safe on a server too, where the row is locked by the
    // first update and the second finds it changed.
    const int next = current + 1;
    // The new version starts as a correction (state 2) issued today, with the settled date
    // emptied, so the list's "pending" condition finds it again. COALESCE reads a null version as
    // 1, just as offerVersionOf() does.
    const int claimed = firm.execute(
        QStringLiteral(
            "UPDATE Nabidky SET Verze = :Verze, IDStav = :IDStav, DatVystaveni = "
            ":DatVystaveni, DatVyrizeni = :DatVyrizeni, UpravID = :UpravID WHERE ID = ") +
            idText + QStringLiteral(" AND COALESCE(Verze, 1) = :Byla"),
        {{kVerze, next},
         {QStringLiteral("IDStav"), 2},
         {QStringLiteral("DatVystaveni"), QDate::currentDate()},
         {QStringLiteral("DatVyrizeni"), QVariant()},
         {QStringLiteral("UpravID"), app().userNumber},
         {QStringLiteral("Byla"), current}});
    // No row matched, so the number moved on after it was read; the present one is fetched for the
    // message before changed() rolls back.
    if (claimed < 1) {
        const QVariant now = firm.scalar(
            QStringLiteral("SELECT COALESCE(Verze, 1) FROM Nabidky WHERE ID = ") + idText);
        return changed(now.toInt());
    }

    // The version as it stood: the header and its items.
    const QStringList header = copiedColumns(QStringLiteral("NabidkyVerze"), {kCisloNab, kVerze});
    // `offer` was read before the update and still holds the old state and dates. An offer at
    // version 2 is now 3 in Nabidky, and this copy is stored as 2.
    QVariantMap p = rowValues(offer, 0, header);
    // The source row has its ID but no CisloNab, so the link to the offer is set by hand.
    p.insert(kCisloNab, offerId);
    p.insert(kVerze, current);
    firm.execute(
        insertStatement(QStringLiteral("NabidkyVerze"), QStringList{kCisloNab, kVerze} + header),
        p);
    // Must follow the header insert directly: the item inserts below could change the last
    // identity, and the items would then hang on a wrong version.
    const qint64 versionId = firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    const QStringList itemColumns =
        copiedColumns(QStringLiteral("NabPolozkyVerze"), {QStringLiteral("CisloVerze")});
    const QString insertItem = insertStatement(
        QStringLiteral("NabPolozkyVerze"), QStringList{QStringLiteral("CisloVerze")} + itemColumns);
    // Read inside the same transaction as the header, so both copies belong to one state of the
    // offer.
    const Dataset items =
        firm.query(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = ") + idText);
    for (int r = 0; r < items.rowCount(); ++r) {
        QVariantMap item = rowValues(items, r, itemColumns);
        item.insert(QStringLiteral("CisloVerze"), versionId);
        // An item stored before optional items existed is not optional.
        if (!item.value(QStringLiteral("Volitelna")).isValid())
            item.insert(QStringLiteral("Volitelna"), false);
        firm.execute(insertItem, item);
    }
    // Header, items and the raised number become valid together; the result is reported as made
    // only after this.
    making.commit();
    out.result = NewVersionResult::Made;
    out.version = next;
    return out;
}

// Gives 1 for a table without the column, a row out of range, a null or a number below 1, so
// callers need no checks of their own.
int offerVersionOf(const Dataset& offers, int row)
{
    const int f = offers.fieldIndex(kVerze);
    if (f < 0 || row < 0 || row >= offers.rowCount() || offers.isNull(row, f))
        return 1;
    return std::max(1, int(offers.integer(row, f)));
}

// Nabidky has no CisloNab, while a version row needs it to point to its offer. Adding such a
// column to Nabidky would break each function that relies on this test.
bool isEarlierVersionTable(const Dataset& offers)
{
    return offers.fieldIndex(kCisloNab) >= 0;
}

bool hasSeveralVersions(const Dataset& offers, int row)
{
    // An earlier version, even number 1, exists only because a later one was made, so its table
    // alone settles the answer.
    return isEarlierVersionTable(offers) || offerVersionOf(offers, row) > 1;
}

// For an earlier version the row's own ID identifies the version, not the offer. The row must
// exist, as it is not checked here.
qint64 offerIdOf(const Dataset& offers, int row)
{
    return isEarlierVersionTable(offers) ? offers.integer(row, kCisloNab)
                                         : offers.integer(row, Col::ID);
}

Dataset readOfferRowItems(const Dataset& offers, int row)
{
    // The row's own ID is right for both tables: version items point to the version header,
    // current items to the offer.
    const QString id = QString::number(offers.integer(row, Col::ID));
    if (isEarlierVersionTable(offers))
        return db().agenda.query(
            QStringLiteral("SELECT * FROM NabPolozkyVerze WHERE CisloVerze = ") + id);
    return db().agenda.query(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = ") + id);
}

// For example "N15" at version 2 gives "N15 / verze 2", and plain "N15" when `several` is false.
QString offerNumberText(const QString& doklad, int version, bool several)
{
    const QString number = doklad.trimmed();
    return several ? number + QStringLiteral(" / verze ") + QString::number(version) : number;
}

// Same rule as offerNumberText(), but with a suffix free of slash and spaces: "N15-v2".
QString offerFileStem(const QString& doklad, int version, bool several)
{
    const QString number = doklad.trimmed();
    return several ? number + QStringLiteral("-v") + QString::number(version) : number;
}

Dataset readEarlierVersions(qint64 offerId)
{
    Dataset versions = db().agenda.query(
        QStringLiteral("SELECT * FROM NabidkyVerze WHERE CisloNab = ") + QString::number(offerId));
    // Ascending order matters to listOfferVersions(), which takes the rows as they come.
    versions.sortBy(kVerze);
    versions.first();
    return versions;
}

// Finds the offer by number, ignoring case and surrounding spaces; the first match wins. The
// result is empty when the offer or the wanted version does not exist.
Dataset readOfferVersion(const QString& doklad, int version)
{
    Dataset offers = db().agenda.query(QStringLiteral("SELECT * FROM Nabidky"));
    int found = -1;
    const QString wanted = doklad.trimmed();
    for (int r = 0; r < offers.rowCount() && found < 0; ++r) {
        if (offers.text(r, QStringLiteral("Doklad"))
                .trimmed()
                .compare(wanted, Qt::CaseInsensitive) == 0)
            found = r;
    }
    if (found < 0)
        return Dataset();
    // The current version lives only in Nabidky, so asking for its number must not go to the
    // version table. Zero or less also means the current one.
    if (version <= 0 || version == offerVersionOf(offers, found)) {
        return db().agenda.query(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") +
                                 QString::number(offers.integer(found, Col::ID)));
    }
    return db().agenda.query(
        QStringLiteral("SELECT * FROM NabidkyVerze WHERE CisloNab = :CisloNab AND Verze = :Verze"),
        {{kCisloNab, offers.integer(found, Col::ID)}, {kVerze, version}});
}

QString missingOfferVersionText(const QString& doklad, int version)
{
    const QString number = doklad.trimmed();
    // Asking for version 0 tests whether the offer exists at all, which decides between a missing
    // version and a missing offer.
    if (version > 0 && !readOfferVersion(number, 0).isEmpty())
        return QStringLiteral("Nabídka %1 nemá verzi %2.").arg(number).arg(version);
    return QStringLiteral("Nabídka %1 neexistuje.").arg(number);
}

// Earlier versions come first in ascending order and the current one last. If the offer's own row
// is gone, only the earlier ones are listed.
QList<OfferVersionEntry> listOfferVersions(qint64 offerId)
{
    QList<OfferVersionEntry> out;
    const auto add = [&out](const Dataset& rows, int r, bool current) {
        OfferVersionEntry e;
        e.id = rows.integer(r, Col::ID);
        e.version = offerVersionOf(rows, r);
        e.current = current;
        const int issued = rows.fieldIndex(QStringLiteral("DatVystaveni"));
        // A missing or null issue date leaves the entry's date at its default instead of
        // converting a meaningless number.
        if (issued >= 0 && !rows.isNull(r, issued))
            e.issued = fromOleDate(rows.number(r, issued)).date();
        e.state = int(rows.integer(r, QStringLiteral("IDStav")));
        e.net = rows.number(r, QStringLiteral("CelkemBDPH"));
        e.gross = rows.number(r, QStringLiteral("Celkem"));
        out << e;
    };
    const Dataset earlier = readEarlierVersions(offerId);
    for (int r = 0; r < earlier.rowCount(); ++r)
        add(earlier, r, false);
    const Dataset current = db().agenda.query(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") +
                                              QString::number(offerId));
    if (!current.isEmpty())
        add(current, 0, true);
    return out;
}
