#pragma once

#include "kordex/DatabaseRepair.h"

#include <QList>
#include <QString>

// Maintenance of the databases that Run.ini places on a PostgreSQL server: the
// server compacts and checks its own files, so the tool only has it reclaim the
// space of deleted rows and refresh its statistics (VACUUM ANALYZE). Its own
// small libpq code, as it has its own SQLite code.
namespace kordex {

struct ServerDatabase {
    QString name;       // the firm, or "GLOBAL" for the global database
    QString location;   // "database on host:port", as the list shows it
    QString connection; // a libpq connection string, each value quoted
};

// The sections [SERVER:<firm>] and [GLOBALSERVER] of Run.ini (Host, Port,
// Database, User, SslMode, SslRootCert), in the order of the file. The password
// is never in Run.ini: libpq reads the user's password file.
QList<ServerDatabase> readServerDatabases(const QString& iniPath);

// Runs VACUUM ANALYZE on the database; message() holds the server's text when
// it cannot be reached or refuses.
RepairResult MaintainServerDatabase(const ServerDatabase& database);

} // namespace kordex
