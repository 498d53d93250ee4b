/*
 * Holds the common parts of bulk runs over price list items: reading the selection, recalculating
 * marked items with progress and cancelling, and the locks around a run. ReadBulkSelection turns
 * the three kinds of selection into one list of named parts, so a caller can handle them alike.
 * RecalculateMarkedItems goes through its items with BulkBatches and asks BulkAbortRequested about
 * a cancel, which travels through the shared flag app().cancelRequested. BulkRunLock keeps a
 * second bulk run from starting while one holds the lock.
 */
#include "pricelist/BulkRun.h"

#include "pricelist/ItemCard.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/Ui.h"

#include <QDir>
#include <algorithm>

namespace {

// The items with these IDs in the order of the IDs given; IDs of items deleted
// meanwhile are left out. The IDs are integers of the program's own lists.
Dataset itemsInOrder(Connection& connection, const QList<qint64>& ids)
{
    // A VALUES list needs at least one row, so an empty selection gets its own query, which asks
    // for ID -1.
    if (ids.isEmpty())
        return connection.query(QStringLiteral("SELECT * FROM Zasoby WHERE ID = -1"));
    QString values;
    values.reserve(int(ids.size()) * 12);
    for (int i = 0; i < ids.size(); ++i) {
        if (i > 0)
            values += QLatin1Char(',');
        // Each ID is paired with its position, which ORDER BY then uses: the IDs 7 and 3 give
        // (0,7),(1,3), and 7 comes first. An ID given twice returns its item twice.
        values += QLatin1Char('(') + QString::number(i) + QLatin1Char(',') +
                  QString::number(ids[i]) + QLatin1Char(')');
    }
    return connection.query(QStringLiteral("WITH Oznacene(Poradi, IDPolozky) AS (VALUES ") +
                            values +
                            QStringLiteral(") SELECT Zasoby.* FROM Oznacene JOIN Zasoby ON "
                                           "Zasoby.ID = Oznacene.IDPolozky ORDER BY Poradi"));
}

} // namespace

// The whole list and the marked items give a single part without a name. Marked groups give one
// part each, in the order of the selection, and a group without items still gets its part.
QList<BulkPart> ReadBulkSelection(Connection& connection, const BulkSelection& selection,
                                  const QString& wholeListSql)
{
    QList<BulkPart> parts;
    switch (selection.mode) {
    case BulkRunMode::WholeList:
        parts.append({QString(), connection.query(wholeListSql)});
        break;
    case BulkRunMode::MarkedItems:
        parts.append({QString(), itemsInOrder(connection, selection.itemIds)});
        break;
    case BulkRunMode::MarkedGroups:
        for (const BulkGroup& group : selection.groups)
            parts.append(
                {group.nazev,
                 connection.query(QStringLiteral("SELECT * FROM Zasoby WHERE Skupina = ") +
                                  QString::number(group.id) + QStringLiteral(" ORDER BY ID"))});
        break;
    }
    return parts;
}

BulkBatches::~BulkBatches()
{
    // An exception that leaves a destructor would end the program, so a database error from
    // finish() is stopped here.
    try {
        finish();
    } catch (const DbError&) {
        // The commit was refused and rolled back; the error that ended the run is
        // the one reported.
    }
}

bool BulkAbortRequested(qint64 n, int every)
{
    // A run that tests the button after every item lets messages through less often.
    constexpr int kEventRows = 16;
    // With `every` = 10 the flag is tested after items 10, 20 and so on. With 1 it is tested after
    // each item, but messages are let through only after every 16th, so a click is noticed at that
    // point.
    if (every > 1 ? n % every != 0 : false)
        return false;
    if (every > 1 || n % kEventRows == 0)
        ui().processEvents();
    // The flag is only read here. Whoever decides to carry on has to reset it.
    return app().cancelRequested;
}

// Returns -1 as soon as an item fails; the destructor of `batches` then finishes what was begun. A
// cancelled run returns 0 and sets `cancelled`, which is never set to false here, so the caller
// must do that first.
int RecalculateMarkedItems(double T, BulkProgress& progress, const QString& cancelQuestion,
                           int every, bool& cancelled)
{
    Connection& firm = db().agenda;
    const Dataset items = firm.query(
        QStringLiteral("SELECT * FROM Zasoby WHERE Chyba = True AND Znacka = :CasZnacka"),
        {{QStringLiteral("CasZnacka"), T}});
    progress.setMaximum(items.rowCount());
    progress.setProgress(0);
    BulkBatches batches(firm);
    for (int row = 0; row < items.rowCount(); ++row) {
        if (RecalculateItem(items, row) != 0)
            return -1;
        batches.step();
        progress.setProgress(row + 1);
        if (BulkAbortRequested(row + 1, every)) {
            if (ui().confirm(cancelQuestion)) {
                cancelled = true;
                break;
            }
            // Without this reset, a "no" would be followed by the same question at the next test.
            app().cancelRequested = false;
        }
    }
    // Called explicitly so that a failing commit reaches the caller; left to the destructor, the
    // error would be swallowed.
    batches.finish();
    return 0;
}

const char* const kBulkRunElsewhere =
    "Upozornění: na některé další stanici v síti nyní probíhá hromadná operace s daty této "
    "firmy (přecenění, hromadné nastavení údajů, přesun nebo import). Operaci nyní nelze "
    "spustit - počkejte na její dokončení a zkuste to znovu.";

// Only the path is worked out here; nothing is locked until tryTake or take is called.
BulkRunLock::BulkRunLock() : m_path(recordLockPath(QStringLiteral("~HromadnaOperace~"), 0)) {}

BulkRunLock::~BulkRunLock()
{
    // Releases the lock only if this object took it, so a failed attempt does not remove the lock
    // of another run.
    if (m_held)
        ReleaseLock(m_path);
}

// Calling it again while holding the lock returns true and changes nothing. False comes without a
// message, which take() adds for the user.
bool BulkRunLock::tryTake()
{
    if (m_held)
        return true;
    // A run of this process holds it too: the lock is not taken twice.
    if (isLockHeldHere(m_path) || !TryCreateLockFile(m_path))
        return false;
    m_held = true;
    return true;
}

bool BulkRunLock::take()
{
    if (tryTake())
        return true;
    ui().warning(QString::fromUtf8(kBulkRunElsewhere));
    return false;
}

ItemLocks::ItemLocks() : m_locks(QString::fromLatin1(LockPart::Zasoby)) {}

bool ItemLocks::held(qint64 itemId) const
{
    return m_locks.held(itemId);
}

// Builds one bullet line for an item that was skipped because another user has it open; `popis` is
// put between the quotes as it is.
QString lockedItemLine(const QString& popis)
{
    return QStringLiteral("• Položka \"") + popis +
           QStringLiteral("\": záznam je právě používán jiným uživatelem, položka nebyla změněna");
}
