/*
 * Looks up, creates and drops databases, each with one statement on the maintenance connection.
 */
#include "store/ServerDatabase.h"

#include "store/Connection.h"
#include "store/ServerLocation.h"

bool serverDatabaseExists(Connection& maintenance, const QString& name)
{
    // The comparison is exact, case included, which matches the quoted name used to create the
    // database.
    return maintenance
               .scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :Nazev"),
                       {{QStringLiteral("Nazev"), name}})
               .toInt() > 0;
}

void createServerDatabase(Connection& maintenance, const QString& name)
{
    // A database name cannot be a bound parameter, hence the quoting. template0 is needed because
    // a copy of template1 may not change encoding or locale. PostgreSQL refuses this statement
    // inside a transaction.
    maintenance.execute(QStringLiteral("CREATE DATABASE ") + quoteIdentifier(name) +
                        QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                                       "ICU_LOCALE 'cs-CZ' LC_COLLATE 'C.UTF-8' "
                                       "LC_CTYPE 'C.UTF-8'"));
}

void dropServerDatabase(Connection& maintenance, const QString& name)
{
    maintenance.execute(QStringLiteral("DROP DATABASE ") + quoteIdentifier(name));
}
