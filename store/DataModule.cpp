#include "store/DataModule.h"

#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/DataAccess.h"

#include <QStringList>
#include <utility>

namespace {

// Tables changed inside the open transaction: their stamps are written when it
// ends, so that another workstation that sees a stamp move also sees the change.
QStringList& pendingStampTables()
{
    static QStringList tables;
    return tables;
}

} // namespace

DataModule::DataModule()
{
    // Every change of the firm database stamps its table for the other workstations.
    // Inside a transaction the tables are noted and stamped once when it ends
    // (commit or rollback), instead of once per statement.
    agenda.setCompletionHook([this](const QString& sql) {
        QStringList& pending = pendingStampTables();
        const QString table = changedTableOf(sql);
        if (!table.isEmpty() && !app().stampsSuspended &&
            !pending.contains(table, Qt::CaseInsensitive))
            pending.append(table);
        if (pending.isEmpty() || !agenda.isOpen() || agenda.inTransaction())
            return;
        const QStringList tables = std::exchange(pending, {});
        for (const QString& t : tables)
            WriteChangeStamp(t);
    });
}

Dataset& DataModule::openFree(Dataset& freeQuery, Connection& connection, const QString& sql,
                              const QVariantMap& params)
{
    closeFree(freeQuery);
    freeQuery.setQuery(&connection, sql, params);
    freeQuery.open();
    return freeQuery;
}

void DataModule::closeFree(Dataset& freeQuery)
{
    freeQuery.close();
    freeQuery.clearFilter();
}

void DataModule::closeAll()
{
    agenda.close();
    global.close();
    import.close();
}

DataModule& db()
{
    static DataModule module;
    return module;
}
