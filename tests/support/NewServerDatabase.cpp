#include "tests/support/NewServerDatabase.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/PgDialect.h"
#include "tests/support/PgTestCluster.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <unistd.h>

namespace {

// The databases a test program made on the run's cluster, dropped when the
// program ends so that the cluster of a long run stays small.
struct MadeDatabases {
    QString adminConnection; // the run's cluster's maintenance database
    QStringList names;
    pid_t maker = ::getpid(); // a forked child that ends drops nothing of its parent's
    ~MadeDatabases()
    {
        if (names.isEmpty() || ::getpid() != maker)
            return;
        try {
            Connection admin;
            admin.openServer(adminConnection);
            for (const QString& name : names)
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const DbError&) {
            // The cluster goes at the end of the run anyway.
        }
    }
};

} // namespace

QString newServerDatabase(PgTestCluster& cluster, bool prepared)
{
    static int counter = 0;
    static MadeDatabases made;
    // Unique across the test programs of a run that share one cluster: a process
    // number comes again in a long run, its start time with it hardly.
    static const qint64 started = QDateTime::currentMSecsSinceEpoch() % 100000000;
    const QString name = QStringLiteral("firma_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(started)
                             .arg(++counter);
    Connection admin;
    admin.openServer(cluster.connectionString());
    admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                 "LOCALE_PROVIDER icu ICU_LOCALE 'cs-CZ' LC_COLLATE 'C.UTF-8' "
                                 "LC_CTYPE 'C.UTF-8'")
                      .arg(name));
    if (cluster.isAttached()) { // a program's own cluster goes whole with the program
        made.adminConnection = cluster.connectionString();
        made.names.append(name);
    }
    if (prepared) {
        Connection firm;
        firm.openServer(cluster.connectionString(name));
        for (const QString& statement : pgDatabaseSetup())
            firm.execute(statement);
    }
    return cluster.connectionString(name);
}
