#pragma once

#include "store/AppState.h"
#include "store/ServerLocation.h"

#include <QString>

class Connection;

// Logging in to a database server.
//
// libpq finds the password itself in the user's password file (~/.pgpass, or
// the file PGPASSFILE names; lines "host:port:database:user:password", mode
// 0600). When the server wants a password that is not there, or refuses the one
// it found, the program asks for it through the Ui port, and after a good login
// offers to keep it in that file. A password typed in this run is kept in memory
// for the run's other connections to the same database. A password never goes
// into Run.ini, a message or a log.

enum class LoginPrompt {
    Ask,   // ask for a missing or refused password (the program)
    Never, // fail instead (building the list of firms, the command line)
};

// Opens `connection` on the server database at `location`. Throws DbError with
// the engine's text when the server cannot be reached or the database opened,
// and with the program's own message when the login is refused or the user
// cancelled the password box.
void openServerDatabase(Connection& connection, const ServerLocation& location,
                        LoginPrompt prompt = LoginPrompt::Ask);

// Opens `connection` on the database wherever it lives: the file (looked up
// without regard to case) or the server database (openServerDatabase).
void openDatabase(Connection& connection, const DatabaseLocation& location,
                  LoginPrompt prompt = LoginPrompt::Ask);

// Keeps a password typed elsewhere (the new-firm dialog) for this run.
void rememberPassword(const ServerLocation& location, const QString& password);
// Forgets the passwords typed in this run (tests).
void forgetTypedPasswords();

// The password file libpq reads: $PGPASSFILE, else ~/.pgpass.
QString passwordFilePath();
// The password file's line for a location: each field with ':' and '\' escaped.
QString passwordFileLine(const ServerLocation& location, const QString& password);
// Writes the user's password into the password file for every database of the
// server ("host:port:*:user:password"), replacing the line of the same host,
// port and user. The file is written whole under a new name with mode 0600 and
// put in place, so it is never readable by others. False when it cannot be
// written.
bool storePassword(const ServerLocation& location, const QString& password);
