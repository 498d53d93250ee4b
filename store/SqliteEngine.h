#pragma once

#include "store/Engine.h"
#include "store/FileLock.h"

#include <QHash>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The file engine: one SQLite database file behind the program's own thin layer.
//
// A prepared-statement cache per connection; statements that address one row by
// a trailing "WHERE ID = <digits>" share one prepared form with the key bound.
// The collations UNICASE (Unicode case-insensitive, for codes) and CZECH, and
// Unicode upper()/lower()/ucase(). While open it holds a shared lock on
// "<base>.ldb" beside the file, so that the in-use probe of other processes sees it.
// The longest path, in bytes of the file system's encoding, of a database file the
// engine opens: its file layer's longest path less the "-journal" it appends for
// the file's journal.
int maxDatabasePathBytes();

class SqliteEngine final : public Engine {
public:
    // Opens the file. An Existing open of a file that is missing or is not a
    // database throws DbError.
    SqliteEngine(const QString& path, DatabaseOpenMode mode);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    Kind kind() const override { return Kind::File; }
    int execute(const QString& sql, const QVariantMap& params) override;
    QVariant scalar(const QString& sql, const QVariantMap& params) override;
    void read(const QString& sql, const QVariantMap& params, DatasetFill& fill) override;
    qint64 lastInsertId() const override;
    bool inTransaction() const override;
    QStringList tables() override;
    QStringList columns(const QString& table) override;
    // Through the engine's online backup, so that data committed to a
    // write-ahead log is in the copy too; the copy is a plain rollback-journal
    // database. A failed copy leaves whatever was written at `path`.
    void backupTo(const QString& path) override;
    void setBusyTimeout(int milliseconds) override;

private:
    struct Prepared;
    // Prepares (from the cache) and binds; the statement is reset by the caller.
    Prepared& prepareEntry(const QString& sql, const QVariantMap& params);
    Prepared& prepareText(const QString& key, const QString& sql, const QVariantMap& params,
                          const qint64* rowKey);
    void finishStatement(sqlite3_stmt* stmt);
    [[noreturn]] void throwError(const QString& context) const;
    void registerFunctions();
    void clearCache();
    QStringList firstColumn(const QString& sql, const QVariantMap& params);

    QString m_path;
    sqlite3* m_db = nullptr;
    FileLock m_engineLock;
    QHash<QString, std::shared_ptr<Prepared>> m_cache;
};
