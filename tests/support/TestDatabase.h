#pragma once

#include "tests/support/NewServerDatabase.h"

#include <QString>

class Connection;
class PgTestCluster;

// The engine a test program's databases run on. A database test group is
// registered twice in CTest: once as it is (database files) and once with
// TARVEL_TEST_ENGINE=server under the prefix "server.", where every new database
// a test makes through openNewTestDatabase is a database of the tests' own
// PostgreSQL server (PgTestCluster::shared()).
bool testsRunOnServer();

// Opens `conn` on a new, empty database: the database file `path` (created) on
// the file engine, a new database of the tests' own server on the server engine
// (`path` unused then). Returns where the database is (the path or the
// connection string) for openTestDatabase. Throws DbError; on the server a
// cluster that cannot start is a DbError with its reason.
QString openNewTestDatabase(Connection& conn, const QString& path);

// Opens another connection on a database made by openNewTestDatabase.
void openTestDatabase(Connection& conn, const QString& location);
// Where the database that openNewTestDatabase last opened on `conn` is.
QString testDatabaseLocation(const Connection& conn);

// A trigger that makes the engine refuse rows of `table` (or skip them without an
// error), for tests of how routines take an engine's failure. `event` is
// "INSERT", "UPDATE", "UPDATE OF <column>" or "DELETE"; `condition` names the row
// as NEW. or OLD. (empty: every row). Refuse fails the statement with `message`;
// RefuseAndEnd also ends the transaction on the file (the server always ends the
// failed statement only, under the engine's savepoint); Skip leaves the row out.
enum class TriggerAction { Refuse, RefuseAndEnd, Skip };
void addRefusingTrigger(Connection& conn, const QString& name, const QString& table,
                        const QString& event, const QString& condition,
                        TriggerAction action = TriggerAction::Refuse,
                        const QString& message = QStringLiteral("refused"));
// Removes a trigger made by addRefusingTrigger.
void dropRefusingTrigger(Connection& conn, const QString& name, const QString& table);
