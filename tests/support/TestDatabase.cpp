/*
 * Lets the same tests run on an SQLite file or on a PostgreSQL server, as an environment variable
 * decides. A new database's location is remembered under its connection, so a test can look it up
 * and open a second connection to the same data. The trigger helpers make chosen writes fail or be
 * skipped, in the SQL of whichever engine the connection uses.
 */
#include "tests/support/TestDatabase.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/PgDialect.h"
#include "tests/support/PgTestCluster.h"

#include <QHash>

namespace {

// Keyed by the connection's address. Entries are not removed when a connection goes; opening a new
// database through another one at the same address replaces the entry.
QHash<const Connection*, QString>& locations()
{
    static QHash<const Connection*, QString> made;
    return made;
}

} // namespace

bool testsRunOnServer()
{
    return qEnvironmentVariable("TARVEL_TEST_ENGINE") == QLatin1String("server");
}

QString openNewTestDatabase(Connection& conn, const QString& path)
{
    if (!testsRunOnServer()) {
        conn.open(path, Connection::OpenMode::Create);
        locations().insert(&conn, path);
        return path;
    }
    PgTestCluster& cluster = PgTestCluster::shared();
    if (!cluster.isRunning())
        throw DbError(QStringLiteral("The tests' own PostgreSQL server did not start: ") +
                      cluster.error());
    const QString location = newServerDatabase(cluster);
    conn.openServer(location);
    locations().insert(&conn, location);
    return location;
}

void openTestDatabase(Connection& conn, const QString& location)
{
    if (testsRunOnServer())
        conn.openServer(location);
    else
        conn.open(location);
}

QString testDatabaseLocation(const Connection& conn)
{
    // An empty string for a connection that openNewTestDatabase() did not open, including one
    // opened by openTestDatabase().
    return locations().value(&conn);
}

void addRefusingTrigger(Connection& conn, const QString& name, const QString& table,
                        const QString& event, const QString& condition, TriggerAction action,
                        const QString& message)
{
    QString quoted = message;
    // The message becomes an SQL literal, so quotes in it are doubled: it's turns into 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    quoted = QLatin1Char('\'') + quoted + QLatin1Char('\'');
    if (!conn.isServer()) {
        // IGNORE silently drops the row's change, ROLLBACK ends the whole transaction, and ABORT
        // undoes the statement but leaves the transaction open.
        const QString raise = action == TriggerAction::Skip ? QStringLiteral("RAISE(IGNORE)")
                              : action == TriggerAction::RefuseAndEnd
                                  ? QStringLiteral("RAISE(ROLLBACK, %1)").arg(quoted)
                                  : QStringLiteral("RAISE(ABORT, %1)").arg(quoted);
        conn.execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT %5; END")
                         .arg(name, event, table,
                              condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition,
                              raise));
        return;
    }
    // NULL from a BEFORE row trigger skips the row. Both refusing actions share one form, since an
    // exception here fails the whole transaction. The message is passed as an argument to '%', so
    // a percent sign in it is not read as a placeholder.
    const QString body = action == TriggerAction::Skip
                             ? QStringLiteral("RETURN NULL;")
                             : QStringLiteral("RAISE EXCEPTION '%', %1;").arg(quoted);
    conn.execute(QStringLiteral("CREATE FUNCTION %1_fn() RETURNS trigger LANGUAGE plpgsql AS "
                                "$body$ BEGIN %2 END $body$")
                     .arg(name, body));
    conn.execute(
        QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 "
                       "EXECUTE FUNCTION %1_fn()")
            .arg(name, event, table,
                 condition.isEmpty() ? QString() : QStringLiteral("WHEN (") + condition + ')'));
}

void dropRefusingTrigger(Connection& conn, const QString& name, const QString& table)
{
    if (!conn.isServer()) {
        conn.execute(QStringLiteral("DROP TRIGGER ") + name);
        return;
    }
    // The trigger depends on its function, so it has to be dropped first.
    conn.execute(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    conn.execute(QStringLiteral("DROP FUNCTION %1_fn()").arg(name));
}
