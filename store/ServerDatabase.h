#pragma once

#include <QString>

class Connection;

// Databases of a firm or of the global data on a database server: created and
// dropped (CopyDatabase fills a new one). `maintenance` is a connection to
// the server's maintenance database ("postgres") as the user who owns the firm's
// databases (he needs the right to create databases). Names are quoted as
// identifiers; the caller checks a name the user typed (isValidDatabaseName).
// Engine errors are DbError.

bool serverDatabaseExists(Connection& maintenance, const QString& name);
// A new database with the server's Unicode collation for Czech (ICU, cs-CZ), so
// that upper() and LIKE know Czech letters.
void createServerDatabase(Connection& maintenance, const QString& name);
// Drops the database. Fails (DbError) while another session has it open.
void dropServerDatabase(Connection& maintenance, const QString& name);
