#include "pricelist/ItemMoves.h"

#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Ui.h"

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

bool sheetExists(Connection& firm, qint64 sheetId)
{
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

} // namespace

int MoveItems(MoveKind kind, const QList<qint64>& itemIds, qint64 sheetId, qint64 groupId,
              BulkProgress& progress, MoveResult& result)
{
    result = MoveResult();
    Connection& firm = db().agenda;
    if (kind == MoveKind::ItemsToSheet && !sheetExists(firm, sheetId)) {
        ui().information(S(MoveMessages::NoSheet));
        return -1;
    }
    const qint64 groupSheet = groupId > 0 ? sheetOfGroup(firm, groupId) : 0;
    if (groupSheet == 0) {
        ui().information(S(MoveMessages::NoGroup));
        return -1;
    }
    if (kind == MoveKind::ItemsToSheet && groupSheet != sheetId) {
        ui().warning(S(MoveMessages::WrongGroup));
        return -1;
    }
    const QString sql = kind == MoveKind::ItemsToSheet
                            ? QStringLiteral("UPDATE Zasoby SET Skupina = :Skupina, Sklad = :Sklad "
                                             "WHERE ID = ")
                            : QStringLiteral("UPDATE Zasoby SET Skupina = :Skupina WHERE ID = ");
    QVariantMap params{{QStringLiteral("Skupina"), groupId}};
    if (kind == MoveKind::ItemsToSheet)
        params.insert(QStringLiteral("Sklad"), sheetId);
    progress.setMaximum(itemIds.size());
    progress.setProgress(0);
    BulkBatches batches(firm);
    for (int i = 0; i < itemIds.size(); ++i) {
        if (firm.execute(sql + QString::number(itemIds[i]), params) > 0)
            ++result.moved;
        batches.step();
        progress.setProgress(i + 1);
        if (BulkAbortRequested(i + 1, 5)) {
            result.aborted = true;
            break;
        }
    }
    batches.finish();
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
    const QVariantMap params{{QStringLiteral("Sklad"), sheetId}};
    progress.setMaximum(groupIds.size());
    progress.setProgress(0);
    {
        BulkBatches batches(firm);
        for (int i = 0; i < groupIds.size(); ++i) {
            const QString id = QString::number(groupIds[i]);
            const QVariant basic =
                firm.scalar(QStringLiteral("SELECT Zakladni FROM Skupiny WHERE ID = ") + id);
            if (basic.isValid() && basic.toLongLong() != 0) {
                result.basicGroupSkipped = true;
            } else if (basic.isValid()) {
                firm.execute(QStringLiteral("UPDATE Zasoby SET Sklad = :Sklad WHERE Skupina = ") +
                                 id,
                             params);
                firm.execute(QStringLiteral("UPDATE Skupiny SET Sklad = :Sklad WHERE ID = ") + id,
                             params);
                ++result.moved;
            }
            batches.step();
            progress.setProgress(i + 1);
            if (BulkAbortRequested(i + 1, 1)) {
                result.aborted = true;
                break;
            }
        }
        batches.finish();
    }
    if (result.basicGroupSkipped)
        ui().information(S(MoveMessages::BasicGroup));
    return 0;
}
