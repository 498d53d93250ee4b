/*
 * Checks the sheet and group filter against the firm database and writes it into the selection,
 * where 0 or less means no filter. The IDs are stored only after both checks pass.
 */
#include "cli/BulkSelectionOptions.h"

#include "store/Connection.h"
#include "store/DataModule.h"

namespace cli {

bool settleFilter(qint64 sheetId, qint64 groupId, BulkSelection& selection)
{
    Connection& firm = db().agenda;
    selection.mode = BulkRunMode::WholeList;
    if (groupId > 0) {
        const QVariant sheet = firm.scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = ") +
                                           QString::number(groupId));
        // A group must exist and, if a sheet was given too, belong to it: group 5 of sheet 2 is
        // refused with sheet 3, and alone it sets the sheet to 2.
        if (!sheet.isValid() || (sheetId > 0 && sheet.toLongLong() != sheetId)) {
            err(QStringLiteral("Skupina ") + QString::number(groupId) +
                QStringLiteral(" v tomto listu neexistuje."));
            return false;
        }
        sheetId = sheet.toLongLong();
    }
    if (sheetId > 0 && firm.scalar(QStringLiteral("SELECT COUNT(*) FROM Sklady WHERE ID = ") +
                                   QString::number(sheetId))
                               .toLongLong() == 0) {
        err(QStringLiteral("List ") + QString::number(sheetId) + QStringLiteral(" neexistuje."));
        return false;
    }
    selection.sheetId = sheetId;
    selection.groupId = groupId;
    return true;
}

} // namespace cli
