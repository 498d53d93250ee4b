#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The program's statements in the form a PostgreSQL server runs them. The
// program writes its statements once, with named parameters ":Name",
// "SELECT @@IDENTITY" and Jet column types; the server engine turns each
// distinct text into the server's form once and keeps it with the prepared
// statement.
//
// - ":Name" becomes "$1", "$2", ... in the order the names first appear; a name
//   used twice (in any letter case) keeps its number. Quoted texts, quoted names
//   and the "::" cast are left alone.
// - "SELECT @@IDENTITY" reads the session's last generated key (lastval()).
// - LIKE becomes ILIKE: the file engine's LIKE ignores letter case, and the
//   server's ILIKE does so for Czech letters too. A column named right before it
//   is compared in the database's collation (COLLATE "default"), because the
//   server refuses LIKE on the case-blind collation of code columns.
// - "temp." (the temporary tables' schema) becomes "pg_temp.".
// - "BEGIN IMMEDIATE" becomes "BEGIN": the server locks rows as they are written.
// - In CREATE TABLE and ALTER TABLE ... ADD COLUMN the Jet types of the column
//   definitions become the server's (pgColumnType) and "WITH COMPRESSION" goes.
struct PgStatement {
    QString text;
    QStringList parameters; // the names behind $1, $2, ... (without the colon)
    QStringList words;      // the names and keywords of the statement, as written
};
PgStatement toPgStatement(const QString& sql);

// The server's type for a Jet column type of the schema: INTEGER bigint, DOUBLE
// double precision, BIT boolean (so that "= True" works), DATETIME the domain
// datetime over double precision (the same day numbers as in a database file),
// TEXT(n) varchar(n), LONGTEXT text, BLOB the domain blob over bytea. The key
// "INTEGER PRIMARY KEY AUTOINCREMENT" is an identity column that also takes
// explicit keys. An unknown name is returned as it is.
QString pgColumnType(const QString& jetType);

// Statements that prepare a new server database for the program's schema: the
// collations unicase (codes equal regardless of case) and czech, the domains
// datetime and blob, the function ucase, and the comparison of a boolean
// with a number (= and <>, 0 and 1 as the file engine stores them).
QStringList pgDatabaseSetup();

// A parameter value as the server reads it in text form, with the type left to
// the statement: booleans "1"/"0" (which a boolean and a number column both
// take, as on the file), whole numbers as digits, doubles with 17
// significant digits, dates as day numbers since 30 December 1899, byte arrays
// in bytea's hex form, everything else as UTF-8 text. Nothing for a null or
// invalid value (SQL NULL).
std::optional<QByteArray> pgParameterText(const QVariant& value);
