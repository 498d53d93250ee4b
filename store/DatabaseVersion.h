#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Version check and in-place upgrade of the databases.
//
// A database newer than the program is refused; an older one is upgraded by
// adding the columns it lacks (each step only when its column is missing, so a
// half-upgraded file is completed) and then carries the program's version.
// Engine errors of the upgrade are not caught: the version is then not written
// and the upgrade runs again at the next opening.

// The global database on db().global; 0 when it may be used.
int CheckGlobalVersion();
// The open firm database on db().agenda (the firm named by app().currentFirm);
// 0 when it may be used.
int CheckFirmVersion();
// Both leave the connection closed when an older database is refused because
// another process has it open (the in-use probe closes it; the caller ends).

// The `VerID` of the first row of `Verze`; throws DbError when the table is empty.
int readDatabaseVersion(Connection& connection);

// ---- whether a file is a database of this program
enum class DatabaseKind { Global, Firm };

// The tables without which a database of that kind cannot be used.
const QStringList& mainTables(DatabaseKind kind);

// Throws DbError with the message of a database that cannot be opened (it names
// the file) when the open database lacks one of the main tables of its kind.
void requireMainTables(Connection& connection, DatabaseKind kind);

// Checks a file that is to take the place of a database of that kind (a restore):
// it opens, passes the engine's quick check, has the main tables and carries a
// version this program can open or upgrade; an older file is upgraded in place (it
// is the caller's copy) and must then have every table and column of the
// version, missing tables other than the main ones being added. Empty when it may
// be used, otherwise
// the reason, in Czech. The file is left as a plain (rollback-journal) database.
QString checkDatabaseFile(const QString& path, DatabaseKind kind);
