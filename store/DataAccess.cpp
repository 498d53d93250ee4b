/*
 * Runs single-row inserts and updates and keeps a list on a sensible row when it is read again.
 * Failures found here, such as a statement that changed nothing or a row that is gone, are shown
 * through ui() and returned as -1 or false. A DbError thrown by the engine is not caught here;
 * reportEngineError shows one that a caller has caught.
 */
#include "store/DataAccess.h"

#include "store/Columns.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/Ui.h"

const char* const kNotFoundAfterInsert = "Chyba: nelze nalézt nově vložený záznam!";
const char* const kRefreshFailed = "Při obnově tabulky došlo k chybě, požadovaný záznam byl "
                                   "pravděpodobně smazán jiným uživatelem.";

QString saveFailedMessage(const QString& table)
{
    if (table.isEmpty())
        return QStringLiteral("Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.");
    return QStringLiteral("Při ukládání záznamu do \"") + table +
           QStringLiteral("\" došlo k chybě: metoda \"Execute\" selhala.");
}

qint64 insertRow(Connection& connection, const QString& sql, const QVariantMap& params,
                 const QString& table)
{
    if (connection.execute(sql, params) < 1) {
        ui().error(saveFailedMessage(table));
        return -1;
    }
    // The last autonumber belongs to a connection, so it is asked from the one that ran the
    // insert.
    return connection.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
}

bool updateRow(Connection& connection, const QString& sql, const QVariantMap& params,
               const QString& table)
{
    // A count of 0 means that the WHERE matched no row, for example because the record was deleted
    // meanwhile.
    if (connection.execute(sql, params) < 1) {
        ui().error(saveFailedMessage(table));
        return false;
    }
    return true;
}

int RequeryAndRelocate(Dataset& list)
{
    // 0 stands for success, so the result must be compared with 0 and not used as a bool.
    return list.requery() ? 0 : -1;
}

qint64 NextRecordID(Dataset& list, const QString& field)
{
    if (list.rowCount() < 2 || list.eof())
        return -1;
    const int row = list.currentRow();
    // With five rows, row 2 gives row 3 and the last row, 4, gives row 3. The check for two rows
    // above keeps row - 1 from going below 0.
    const int neighbour = row + 1 < list.rowCount() ? row + 1 : row - 1;
    return list.integer(neighbour, field);
}

bool refreshBeforeEdit(Dataset& list)
{
    if (RequeryAndRelocate(list) != 0) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return false;
    }
    return true;
}

bool relocateToNewRow(Dataset& list, qint64 id, const QString& notFoundMessage)
{
    // Position and ID are both taken before the requery replaces the rows. The ID is tried first;
    // the position is the fallback, cut to the new size: former row 9 in a list of 6 rows becomes
    // 5.
    const int previous = list.currentRow();
    const QVariant previousId =
        list.eof() || list.fieldIndex(Col::ID) < 0 ? QVariant() : list.value(Col::ID);
    list.requery();
    if (list.locate(Col::ID, id))
        return true;
    // Stay on the former row.
    if (!previousId.isValid() || !list.locate(Col::ID, previousId))
        list.setCurrentRow(qMin(previous, list.rowCount() - 1));
    ui().error(notFoundMessage.isEmpty() ? QString::fromUtf8(kNotFoundAfterInsert)
                                         : notFoundMessage);
    return false;
}

QString changedTableOf(const QString& sql)
{
    const QStringView text(sql);
    qsizetype start = -1;
    // The keyword has to stand at the very start of the text. 12 and 7 are the lengths of "INSERT
    // INTO " and "UPDATE " with the blank; other statements leave -1 and give an empty name.
    if (text.startsWith(QLatin1String("INSERT INTO"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("DELETE FROM"), Qt::CaseInsensitive))
        start = 12;
    else if (text.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive))
        start = 7;
    if (start < 0 || start >= sql.size())
        return QString();
    // In "UPDATE Zasoby SET ..." the name starts at 7 and the next blank is at 13, which gives
    // "Zasoby".
    const qsizetype blank = sql.indexOf(QLatin1Char(' '), start);
    if (blank < 0)
        return QString();
    return sql.mid(start, blank - start);
}

#include "store/DbError.h"

void reportEngineError(const DbError& error)
{
    ui().error(error.message());
}
