#pragma once

#include "store/Engine.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class Dataset;
class DatasetFill;

// A connection to one database: a file (SQLite behind the program's own thin
// layer, SqliteEngine) today; the engine behind it is an Engine.
//
// Statements keep the shape the program has always used: named parameters
// ":Name" (passed without the colon), "SELECT @@IDENTITY" for the last
// autonumber of this connection, Jet column types in DDL. Every executed
// statement is reported to the completion hook, which the firm connection uses
// to write the table change stamps.
//
// While a database file is open the connection holds a shared lock on
// "<base>.ldb" beside it, so that the in-use probe of other processes sees it.
//
// Engine errors are thrown as DbError with the engine's text.
class Connection {
public:
    using OpenMode = DatabaseOpenMode;
    using CompletionHook = std::function<void(const QString& sql)>;

    explicit Connection(QString name = QString());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }

    // Opens the database file. An Existing open of a file that is missing or is
    // not a database throws DbError.
    void open(const QString& path, OpenMode mode = OpenMode::Existing);
    // Opens a database on a PostgreSQL server (a libpq connection string, built
    // by the program from separate values). Throws DbError when the server cannot
    // be reached or refuses the login. path() stays empty.
    //
    // When the server goes away, the statement that finds it gone fails with a
    // DbError carrying libpq's text; the next command opens the connection again
    // the same way (a failed reopening is a DbError too, and the one after tries
    // again). A transaction open when the link broke is lost with it: until
    // the Transaction ends, inTransaction() stays true and every statement but
    // ROLLBACK fails, so that nothing of it is written in a new session as if
    // on its own; its COMMIT fails.
    void openServer(const QString& connectionString);
    void close();
    bool isOpen() const { return m_engine != nullptr; }
    // True while the connection is open on a server database (openServer).
    bool isServer() const { return m_engine && m_engine->kind() == Engine::Kind::Server; }
    const QString& path() const { return m_path; }
    // "<folder>/<base>.ldb" for a database path.
    static QString engineLockPath(const QString& databasePath);

    // Runs an insert, update, delete or schema statement; returns the number of
    // rows it changed. A select run here is executed and its rows discarded.
    int execute(const QString& sql, const QVariantMap& params = {});
    // Runs a statement whose answer the caller does not need: an insert, update or
    // delete of a bulk run whose rows-affected count it ignores. Inside a
    // transaction on the server the statement is sent without waiting for its
    // answer (the statements of a transaction travel together); the answers are
    // checked by the next call that waits for one, at the latest by the COMMIT,
    // which throws the first failure's DbError (the server's message and the
    // statement, as execute() would) and leaves the transaction to be rolled
    // back. Elsewhere, and on a file, it is execute(). rowsAffected() is 0 after it.
    // Not for a statement whose failure the caller catches to go on.
    void executeDeferred(const QString& sql, const QVariantMap& params = {});
    // On a server: writes rows into the columns `columnList` ("A, B, C") of `table`
    // in one stream (COPY), `rows` in COPY's text form (copyText). Throws DbError
    // with the server's message; inside a transaction a failure ends it. A file
    // has no stream (DbError): insert there.
    void copyIn(const QString& table, const QString& columnList, const QByteArray& rows);
    // One row's values in COPY's text form, appended to `out` (null as \N).
    static void appendCopyRow(QByteArray& out, const QVariantList& values);
    // Runs a select and reads all its rows into a new dataset.
    Dataset query(const QString& sql, const QVariantMap& params = {});
    // The first column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    // Last autonumber given on this connection ("SELECT @@IDENTITY"); 0 before the
    // first or when closed.
    qint64 lastInsertId() const;
    // Rows changed by the last execute().
    int rowsAffected() const { return m_rowsAffected; }
    // True while an explicit transaction is open on this connection.
    bool inTransaction() const;

    // Catalog.
    QStringList tables();
    QStringList columns(const QString& table);
    bool hasColumn(const QString& table, const QString& column); // case-insensitive

    // Writes a consistent copy of the open database to `path` (created or
    // overwritten) through the engine's online backup, so that data committed to a
    // write-ahead log is in it too; the copy is a plain rollback-journal database.
    // Throws DbError; a failed copy leaves whatever was written at `path`.
    void backupTo(const QString& path);

    // The notifications on `channel` that reached a server connection since the
    // last call (Engine::takeNotifications); false while it was not listening yet
    // or the connection is closed or on a file.
    bool takeNotifications(const QString& channel, QStringList& payloads);

    // Counts the server sessions of this connection: it grows each time a lost
    // link is opened again (the session's advisory locks went with the old one).
    quint64 session() const { return m_session; }
    // Runs right after a lost link was opened again, before the statement that
    // opened it (the locks take their advisory locks again).
    void setReopenedHook(std::function<void()> hook) { m_reopened = std::move(hook); }

    void setCompletionHook(CompletionHook hook) { m_hook = std::move(hook); }
    const CompletionHook& completionHook() const { return m_hook; }
    // How long a statement waits for another connection's lock before it fails with
    // "database is locked" (10 s from open()).
    void setBusyTimeout(int milliseconds);

private:
    friend class Dataset;
    // Reads a select into a dataset (Dataset::open).
    void read(const QString& sql, const QVariantMap& params, DatasetFill& fill);
    Engine& openEngine(const QString& sql) const;
    // The engine for a statement, reopened when its server link was lost; runs
    // `run` on it and notes a transaction lost with the link.
    template <typename Run> auto onEngine(const QString& sql, Run&& run);

    QString m_name;
    QString m_path;
    std::unique_ptr<Engine> m_engine;
    CompletionHook m_hook;
    int m_rowsAffected = 0;
    QString m_serverConnection; // how a server connection was opened, for reopening
    int m_busyTimeout = -1;     // set by setBusyTimeout, applied again after reopening
    bool m_lostTransaction = false;
    quint64 m_session = 0;
    std::function<void()> m_reopened;
};

// Translates the few Jet-only pieces of statement text the program uses to
// SQLite: "SELECT @@IDENTITY", "WITH COMPRESSION" in column definitions.
QString translateStatement(const QString& sql);
