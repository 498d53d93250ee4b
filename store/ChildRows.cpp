/*
 * Brings the stored child rows of one owner in line with the rows held in memory. StoreChildRows
 * first lets deleteVanished remove what is gone, then runs one INSERT or UPDATE for each memory
 * row in the order given by rowsByKey. No transaction is opened here, so only a rollback by the
 * caller can undo the statements that ran before a failure.
 */
#include "store/ChildRows.h"

#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Ui.h"

#include <QList>
#include <QSet>
#include <algorithm>

namespace {

// Deletes the stored rows of the owner whose ID is no longer in memory.
void deleteVanished(Connection& firm, const Dataset& rows, const ChildRows& how)
{
    QSet<qint64> kept;
    for (int r = 0; r < rows.rowCount(); ++r)
        kept.insert(rows.integer(r, how.keyField));
    const Dataset stored =
        firm.query(QStringLiteral("SELECT ID FROM ") + how.table + QStringLiteral(" WHERE ") +
                   how.ownerColumn + QStringLiteral(" = ") + QString::number(how.ownerId));
    for (int r = 0; r < stored.rowCount(); ++r) {
        const qint64 id = stored.integer(r, 0);
        // Memory keys -1, 1 and 4 against stored IDs 1, 3 and 4 delete only row 3.
        if (!kept.contains(id))
            firm.execute(QStringLiteral("DELETE FROM ") + how.table +
                         QStringLiteral(" WHERE ID = ") + QString::number(id));
    }
}

// The memory rows in key order (new rows, -1, first).
QList<int> rowsByKey(const Dataset& ds, int keyField)
{
    QList<int> rows;
    for (int r = 0; r < ds.rowCount(); ++r)
        rows << r;
    // Stable, because new rows share the key -1 and must be inserted in their memory order: keys
    // 7, -1, 3, -1 give rows 1, 3, 2, 0.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return ds.integer(a, keyField) < ds.integer(b, keyField);
    });
    return rows;
}

} // namespace

bool StoreChildRows(Connection& firm, const Dataset& rows, const ChildRows& how, bool existing)
{
    try {
        if (existing)
            deleteVanished(firm, rows, how);
        for (int r : rowsByKey(rows, how.keyField)) {
            QVariantMap p = how.values(r);
            const qint64 id = rows.integer(r, how.keyField);
            int changed;
            if (id < 1) {
                p.insert(how.ownerColumn, how.ownerId);
                changed = firm.execute(how.insertSql, p);
            } else {
                changed = firm.execute(how.updateSql + QString::number(id), p);
            }
            // An UPDATE whose row no longer exists changes 0 rows and counts as a failure too.
            if (changed < 1) {
                ui().error(saveFailedMessage(how.table));
                return false;
            }
        }
    } catch (const DbError&) {
        ui().error(saveFailedMessage(how.table));
        return false;
    }
    return true;
}
