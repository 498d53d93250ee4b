#pragma once

#include <QString>
#include <QVariantMap>

class Connection;
class Dataset;

// The statement conventions every card and list follows.

// Message texts of failed writes.
QString saveFailedMessage(const QString& table = QString());
extern const char* const kNotFoundAfterInsert; // "Chyba: nelze nalézt nově vložený záznam!"
extern const char* const kRefreshFailed;       // the refresh warning

// Runs a parameterised INSERT and reads the new key with "SELECT @@IDENTITY".
// Returns the new ID, or -1 after showing the save failure message (naming
// `table` when given) when the statement affected no row.
qint64 insertRow(Connection& connection, const QString& sql, const QVariantMap& params,
                 const QString& table = QString());
// Runs a parameterised UPDATE; false after the save failure message when it
// affected no row.
bool updateRow(Connection& connection, const QString& sql, const QVariantMap& params,
               const QString& table = QString());

// Re-reads the list and returns to the row with the same ID: 0 when found, -1
// when that row no longer exists.
int RequeryAndRelocate(Dataset& list);
// The value of `field` in the row to select after the current row is removed:
// -1 with fewer than two rows, else the next row's value or, on the last row,
// the previous row's. The position is unchanged.
qint64 NextRecordID(Dataset& list, const QString& field = QStringLiteral("ID"));
// Refresh before editing or deleting: RequeryAndRelocate, and on -1 the refresh
// warning. True when the row is still there.
bool refreshBeforeEdit(Dataset& list);
// After an insert: re-read the list and move to the new row; the not-found error
// (or `notFoundMessage`) when it is gone. True when found.
bool relocateToNewRow(Dataset& list, qint64 id, const QString& notFoundMessage = QString());

// The table an executed statement changed, as the completion hook sees it:
// "INSERT INTO <t> ", "UPDATE <t> ", "DELETE FROM <t> ". Empty when the
// statement is none of these or the name is not followed by a blank.
QString changedTableOf(const QString& sql);

class DbError;
// The program's general error box for an engine error that reached the command
// boundary: shows the engine's text.
void reportEngineError(const DbError& error);
