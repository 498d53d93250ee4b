#pragma once

#include <QString>

// Where a database on a PostgreSQL server lives: the values Run.ini keeps for a
// server firm or the global database. Never a password: libpq finds it in the
// user's password file (~/.pgpass or PGPASSFILE), or the program asks for it.
struct ServerLocation {
    QString host; // a name, an address or a unix socket folder
    int port = 5432;
    QString database;
    QString user;
    QString sslMode;     // libpq's sslmode ("verify-full", "require"); empty: libpq's default
    QString sslRootCert; // the certificate authority's file for verify-ca and verify-full

    // Host, database and user given, the port in range, and no value with a
    // control character (which Run.ini could not keep on one line).
    bool isValid() const;
    // A libpq connection string from these values, each quoted as libpq reads
    // it ('...' with \ and ' escaped), so no value can add a keyword of its own.
    // With `password` the string carries it: keep it in memory only.
    QString connectionString(const QString& password = QString(), int connectTimeout = 10) const;
    // The same server and user with another database (the maintenance database
    // "postgres" to create or drop a firm's database).
    ServerLocation withDatabase(const QString& name) const;
    // "host:port" as the list of firms shows it.
    QString serverText() const;

    bool operator==(const ServerLocation&) const = default;
};

// A value of a libpq connection string, quoted.
QString quoteConnectionValue(const QString& value);
// A name the user typed for a new database: letters, digits and underscores, at
// most 63 bytes in UTF-8, not starting with a digit.
bool isValidDatabaseName(const QString& name);
// A name quoted as an SQL identifier ("..." with " doubled).
QString quoteIdentifier(const QString& name);
