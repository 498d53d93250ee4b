#include "tests/support/NewServerDatabase.h"

#include "store/Connection.h"
#include "store/PgDialect.h"
#include "tests/support/PgTestCluster.h"

#include <QCoreApplication>

QString newServerDatabase(PgTestCluster& cluster, bool prepared)
{
    static int counter = 0;
    // Unique across the test programs that share nothing but this name's prefix.
    const QString name =
        QStringLiteral("firma_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    Connection admin;
    admin.openServer(cluster.connectionString());
    admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                 "LOCALE_PROVIDER icu ICU_LOCALE 'cs-CZ' LC_COLLATE 'C.UTF-8' "
                                 "LC_CTYPE 'C.UTF-8'")
                      .arg(name));
    if (prepared) {
        Connection firm;
        firm.openServer(cluster.connectionString(name));
        for (const QString& statement : pgDatabaseSetup())
            firm.execute(statement);
    }
    return cluster.connectionString(name);
}
