#pragma once

#include "store/DatabaseVersion.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;
struct TableDef;

// Copying a whole database of the program between two connections: a firm or
// the global database, from a file to a server, from a server to a file, or
// between two of a kind. A migration, the backup of a server firm and its
// restore all go through it.
//
// What is copied is the schema of this program's version: the tables of the
// kind (firmTables() or globalTables()) with the columns of that version, by
// name. Both sides must carry exactly this program's version: an older source
// is to be opened (and so upgraded) by the program first, a newer one cannot be
// read; both are refused with a Czech message as a DbError. Columns or tables
// that are not the schema's (left by someone's own tools) are not copied.
//
// A target without the tables gets the schema first (a server database gets
// the collations, domains and functions of pgDatabaseSetup() when it lacks
// them). A target with the tables has every row of the schema's tables
// replaced: whether a target with rows may be overwritten is the caller's
// question (DatabaseHasRows).
//
// A file keeps texts longer than their column's declared size; a server
// column is widened to the longest such value before it is written (listed in
// the result), so that nothing is cut.
//
// Each table goes in `ID` order, in batches of a few thousand rows, with the
// rows' own keys; on a server target each identity sequence is then moved past
// the largest key. While it runs, the working window shows which table is
// copied, with "Zrušit"; a cancel stops after the current batch.
//
// Every table's row count and checksum are computed from the values as read,
// the same way on both engines (a double by its value, a date by its day
// number, a boolean as 0 or 1, a NULL apart from an empty text, a BLOB by its
// bytes), on the source while it is copied and on the target by reading it
// again afterwards, so the result says whether the copy is whole.

// How the copy commits.
enum class CopyCommit {
    // Every batch is committed as it is written (a migration: a long copy does
    // not hold the server's locks for its whole run; a failure leaves what was
    // written, and the target is not to be used).
    Batches,
    // One transaction for everything, checked before it is committed: the
    // target has its old rows or all the new ones, equal to the source's (a
    // restore).
    Whole,
};

extern const char* const kCopyTargetBusy;

struct TableChecksum {
    QString table;
    qint64 rows = 0;
    QByteArray checksum; // 16 hexadecimal digits

    bool operator==(const TableChecksum& other) const = default;
};

struct TableComparison {
    TableChecksum source;
    TableChecksum target;
    bool equal() const { return source == target; }
};

struct CopyResult {
    QList<TableComparison> tables; // in the schema's order; the copied ones
    bool cancelled = false;
    // Text columns of a server target widened for longer values of the source:
    // "Tabulka.Sloupec (délka)".
    QStringList widened;
    // True when the copy ran to the end and every table's count and checksum match.
    bool complete() const;
};

// Copies the database on `from` into `to` (see above). Throws DbError for an
// engine error (with the table and the row key where it happened) or a
// refused version; with CopyCommit::Whole the target then keeps its old rows.
// Only one copy writes into a server database at a time: the copy holds a lock
// of the server's session for its run, and a second copy into the same
// database is refused with kCopyTargetBusy as a DbError.
CopyResult CopyDatabase(Connection& from, Connection& to, DatabaseKind kind,
                        CopyCommit commit = CopyCommit::Batches);

// The row count and checksum of one table, computed as CopyDatabase does.
TableChecksum tableChecksum(Connection& connection, const TableDef& table);
// All tables of the kind, in the schema's order.
QList<TableChecksum> databaseChecksums(Connection& connection, DatabaseKind kind);

// True when one of the schema's tables of the kind has a row (the `Verze` row
// that every database carries does not count). False for a database without
// the tables.
bool DatabaseHasRows(Connection& connection, DatabaseKind kind);

// Makes sure the server database that a libpq connection string (or a
// postgresql:// address) names exists: a missing one is created as a firm's
// database is (UTF-8, Czech ICU locale), through the server's maintenance
// database "postgres" with the same login. Returns true when it was created.
// Throws DbError when the string names no database or the server refuses.
bool EnsureServerDatabase(const QString& connectionString);
