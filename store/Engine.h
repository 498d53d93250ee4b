#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class DatasetFill;

// How a database is opened: an existing one only, or made when it is missing.
enum class DatabaseOpenMode { Existing, Create };

// One database engine behind a Connection: the file engine (SQLite) today, a
// server engine beside it. The Connection keeps what is the program's own (its
// name, the completion hook, the rows affected) and hands every statement to its
// engine in the program's form: named parameters ":Name" passed without the
// colon and matched without regard to case, "SELECT @@IDENTITY", Jet column
// types in DDL. Errors are thrown as DbError with the engine's text.
class Engine {
public:
    enum class Kind { File, Server };

    virtual ~Engine() = default;
    virtual Kind kind() const = 0;

    // Runs a statement; returns the rows it changed (0 for a select, whose rows
    // are discarded).
    virtual int execute(const QString& sql, const QVariantMap& params) = 0;
    // Runs a statement whose answer the caller does not wait for (Connection::
    // executeDeferred). The file engine runs it at once.
    virtual void executeDeferred(const QString& sql, const QVariantMap& params)
    {
        execute(sql, params);
    }
    // Server only: writes rows into `columns` of `table` in one stream (COPY ...
    // FROM STDIN), `rows` in the server's text form of COPY. A file engine has
    // no such stream: it throws DbError, and its callers insert instead.
    virtual void copyIn(const QString& table, const QString& columnList, const QByteArray& rows);
    // The first column of the first row, or an invalid QVariant when no row.
    virtual QVariant scalar(const QString& sql, const QVariantMap& params) = 0;
    // Reads a select's whole result into a dataset.
    virtual void read(const QString& sql, const QVariantMap& params, DatasetFill& fill) = 0;
    // The last key this connection generated; 0 before the first.
    virtual qint64 lastInsertId() const = 0;
    virtual bool inTransaction() const = 0;

    // The catalogue: table names, and the columns of a table found without
    // regard to case (empty when there is no such table).
    virtual QStringList tables() = 0;
    virtual QStringList columns(const QString& table) = 0;

    // Writes a consistent copy of the database to a database file at `path`.
    virtual void backupTo(const QString& path) = 0;
    // How long a statement waits for another connection's lock.
    virtual void setBusyTimeout(int milliseconds) = 0;

    // Server only: listens on `channel` from the first call on, and appends the
    // payloads of the notifications on it that arrived since the last call, read
    // from what the connection received without a round trip. False when the
    // session did not listen before this call (what happened earlier is unknown);
    // inside a transaction a session that does not listen yet starts only later.
    // A file engine has no notifications and always gives false.
    virtual bool takeNotifications(const QString& channel, QStringList& payloads)
    {
        (void)channel;
        (void)payloads;
        return false;
    }

    // True when the engine's link to its database is gone (a server that went
    // away): nothing more runs on it, and the connection opens a new one.
    virtual bool connectionLost() const { return false; }
};
