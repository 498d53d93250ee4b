#pragma once

#include "store/Connection.h"
#include "store/Dataset.h"

// The shared database objects the main window owns: the three connections, the
// free queries and the list queries of the modules. Commands are run on the
// connections directly (Connection::execute).
class DataModule {
public:
    DataModule();

    Connection agenda{QStringLiteral("ADOConAgenda")}; // the open firm
    Connection global{QStringLiteral("ADOConGlobal")}; // Global.MDB
    Connection import{QStringLiteral("ADOConImport")}; // another firm or an import source

    // Free queries: any routine may reuse them; nobody keeps rows across a call.
    Dataset agendaFree1, agendaFree2;
    Dataset globalFree1, globalFree2;
    Dataset importQuery;

    // The lists the module windows show (queries on the firm connection).
    Dataset adqNabidky, adqAdresar, adqSklady, adqSkupiny, adqZasoby, adqCenSkup, adqCenHlad,
        adqNabSablony;
    // In-memory tables several modules read: the price groups and their level rows.
    Dataset mtCenSkup, mtCenSkupPol;

    // Runs a select on a free query (close, set the text, open) and returns it.
    Dataset& openFree(Dataset& freeQuery, Connection& connection, const QString& sql,
                      const QVariantMap& params = {});
    // Closes a free query; it forgets any filter a routine set on it.
    static void closeFree(Dataset& freeQuery);

    // Closes all three connections (backup, the in-use probe).
    void closeAll();
};

DataModule& db();
