#include "store/DataModule.h"

#include "store/ChangeStamps.h"
#include "store/DataAccess.h"

DataModule::DataModule()
{
    // Every change of the firm database stamps its table for the other workstations.
    agenda.setCompletionHook([](const QString& sql) {
        const QString table = changedTableOf(sql);
        if (!table.isEmpty())
            WriteChangeStamp(table);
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
