/*
 * Moves price-list items to another group or sheet, and whole groups to another sheet, by updating
 * Zasoby and Skupiny. Both entry points take the same path: reset the result, check the target,
 * take the run lock, then loop over the IDs with batching, progress and an abort check. Records
 * held by another workstation are skipped and end up as text in result.lines. A return value of 0
 * says only that the loop ran, even if it was aborted or skipped everything; MoveResult tells the
 * rest.
 */
#include "pricelist/ItemMoves.h"

#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Locks.h"
#include "store/Ui.h"

namespace {

// Decodes as UTF-8 because the messages contain letters such as "ř" that Latin-1 lacks.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

bool sheetExists(Connection& firm, qint64 sheetId)
{
    // An ID of 0 or less means no sheet and is answered without a query.
    return sheetId > 0 && firm.scalar(QStringLiteral("SELECT COUNT(*) FROM Sklady WHERE ID = ") +
                                      QString::number(sheetId))
                                  .toLongLong() > 0;
}

// The sheet of a group, 0 when there is no such group.
qint64 sheetOfGroup(Connection& firm, qint64 groupId)
{
    return firm
        .scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = ") + QString::number(groupId))
        .toLongLong();
}

// Whether another workstation holds the lock of the group or of one of its items:
// the group moves with all its items or not at all.
bool groupHeld(Connection& firm, qint64 groupId, const RecordLocksSnapshot& groupLocks,
               const ItemLocks& itemLocks)
{
    // The group's own lock is tested first, which spares the item query when it is held.
    if (groupLocks.held(groupId))
        return true;
    const Dataset items = firm.query(QStringLiteral("SELECT ID FROM Zasoby WHERE Skupina = ") +
                                     QString::number(groupId));
    for (int r = 0; r < items.rowCount(); ++r)
        if (itemLocks.held(items.integer(r, 0)))
            return true;
    return false;
}

} // namespace

int MoveItems(MoveKind kind, const QList<qint64>& itemIds, qint64 sheetId, qint64 groupId,
              BulkProgress& progress, MoveResult& result)
{
    // Reset before the checks, so a refused call leaves no counts or lines from an earlier run.
    result = MoveResult();
    Connection& firm = db().agenda;
    if (kind == MoveKind::ItemsToSheet && !sheetExists(firm, sheetId)) {
        ui().information(S(MoveMessages::NoSheet));
        return -1;
    }
    // This value serves both checks below: 0 means no usable group, and for ItemsToSheet it must
    // equal sheetId, or the items would carry a sheet their group does not belong to.
    const qint64 groupSheet = groupId > 0 ? sheetOfGroup(firm, groupId) : 0;
    if (groupSheet == 0) {
        ui().information(S(MoveMessages::NoGroup));
        return -1;
    }
    if (kind == MoveKind::ItemsToSheet && groupSheet != sheetId) {
        ui().warning(S(MoveMessages::WrongGroup));
        return -1;
    }
    // ItemsToGroup leaves Sklad as it is, so the caller must pass a group of the sheet the items
    // already belong to. Only ItemsToSheet writes both columns.
    const QString sql = kind == MoveKind::ItemsToSheet
                            ? QStringLiteral("UPDATE Zasoby SET Skupina = :Skupina, Sklad = :Sklad "
                                             "WHERE ID = ")
                            : QStringLiteral("UPDATE Zasoby SET Skupina = :Skupina WHERE ID = ");
    QVariantMap params{{QStringLiteral("Skupina"), groupId}};
    if (kind == MoveKind::ItemsToSheet)
        params.insert(QStringLiteral("Sklad"), sheetId);
    // The target is checked first, so a refused target never gets as far as the run lock.
    BulkRunLock runLock;
    if (!runLock.take())
        return -1;
    progress.setMaximum(itemIds.size());
    progress.setProgress(0);
    const ItemLocks locks;
    QStringList skipped;
    BulkBatches batches(firm);
    for (int i = 0; i < itemIds.size(); ++i) {
        const QString id = QString::number(itemIds[i]);
        // An item counts as moved only when execute reports more than 0. One that is not locked
        // but yields 0 is neither counted nor listed.
        if (locks.held(itemIds[i]))
            skipped << lockedItemLine(
                firm.scalar(QStringLiteral("SELECT Popis FROM Zasoby WHERE ID = ") + id)
                    .toString());
        else if (firm.execute(sql + id, params) > 0)
            ++result.moved;
        // Skipped items step too, so batching and progress follow the position in the list, not
        // the number moved.
        batches.step();
        progress.setProgress(i + 1);
        if (BulkAbortRequested(i + 1, 5)) {
            result.aborted = true;
            break;
        }
    }
    // An abort reaches this as well, because the loop is left by break and not by return.
    batches.finish();
    if (!skipped.isEmpty())
        result.lines << S(MoveMessages::InfoHeader) << skipped;
    return 0;
}

int MoveGroups(const QList<qint64>& groupIds, qint64 sheetId, BulkProgress& progress,
               MoveResult& result)
{
    result = MoveResult();
    Connection& firm = db().agenda;
    if (!sheetExists(firm, sheetId)) {
        ui().information(S(MoveMessages::NoSheet));
        return -1;
    }
    BulkRunLock runLock;
    if (!runLock.take())
        return -1;
    const QVariantMap params{{QStringLiteral("Sklad"), sheetId}};
    progress.setMaximum(groupIds.size());
    progress.setProgress(0);
    const ItemLocks itemLocks;
    const RecordLocksSnapshot groupLocks(QString::fromLatin1(LockPart::Skupiny));
    QStringList skipped;
    {
        BulkBatches batches(firm);
        for (int i = 0; i < groupIds.size(); ++i) {
            const QString id = QString::number(groupIds[i]);
            const QVariant basic =
                firm.scalar(QStringLiteral("SELECT Zakladni FROM Skupiny WHERE ID = ") + id);
            // A nonzero value marks a group that must stay, and zero leads on to the lock test. An
            // invalid value, as for an ID without a row, matches no branch: nothing is changed or
            // reported, and only the progress advances.
            if (basic.isValid() && basic.toLongLong() != 0) {
                result.basicGroupSkipped = true;
            } else if (basic.isValid() && groupHeld(firm, groupIds[i], groupLocks, itemLocks)) {
                skipped << QStringLiteral("• Skupina \"") +
                               firm.scalar(QStringLiteral("SELECT Nazev FROM Skupiny WHERE ID = ") +
                                           id)
                                   .toString() +
                               QStringLiteral("\": skupina nebo některá její položka je právě "
                                              "používána jiným uživatelem, skupina nebyla "
                                              "přesunuta");
            } else if (basic.isValid()) {
                // The sheet is stored both with the items and with the group, so the two updates
                // belong together. MoveItems reads the group's Sklad when it checks a target.
                firm.execute(QStringLiteral("UPDATE Zasoby SET Sklad = :Sklad WHERE Skupina = ") +
                                 id,
                             params);
                firm.execute(QStringLiteral("UPDATE Skupiny SET Sklad = :Sklad WHERE ID = ") + id,
                             params);
                // Counts groups, not items: a group with 40 items adds 1.
                ++result.moved;
            }
            batches.step();
            progress.setProgress(i + 1);
            // Tested after both updates, so an abort does not fall between a group's items and the
            // group itself.
            if (BulkAbortRequested(i + 1, 1)) {
                result.aborted = true;
                break;
            }
        }
        batches.finish();
    }
    if (!skipped.isEmpty())
        result.lines << S(MoveMessages::InfoHeader) << skipped;
    // The window opens only after the batches are finished, so the loop does not wait on the user
    // for each basic group.
    if (result.basicGroupSkipped)
        ui().information(S(MoveMessages::BasicGroup));
    return 0;
}
