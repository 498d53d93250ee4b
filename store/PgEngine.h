#pragma once

#include "store/Engine.h"
#include "store/PgDialect.h"

#include <QHash>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

// The server engine: one session on a PostgreSQL server through libpq.
//
// Statements are turned into the server's form by PgDialect once per distinct
// text; selects, inserts, updates and deletes are prepared on the server once
// (a row statement's trailing "WHERE ID = <digits>" becomes a parameter, so all
// rows of a table share one). Parameters go as text with their types left to
// the statement. Inside
// an explicit transaction every statement runs under a savepoint, so that a
// failing statement ends only its own step, as on a database file, instead of
// the whole transaction. The declared types of a result's columns come from the
// catalogue (the domain datetime marks a date), so a Dataset gets the same field
// types as from a file. The server gives unquoted names back in lower case; a
// result's fields get the program's spelling back from the statement or the schema.
class PgEngine final : public Engine {
public:
    // Connects with a libpq connection string; throws DbError when the server
    // cannot be reached or refuses the login.
    explicit PgEngine(const QString& connectionString);
    ~PgEngine() override;
    PgEngine(const PgEngine&) = delete;
    PgEngine& operator=(const PgEngine&) = delete;

    Kind kind() const override { return Kind::Server; }
    int execute(const QString& sql, const QVariantMap& params) override;
    // Inside a transaction: sent in the session's pipeline without waiting (no
    // savepoint of its own); its answer is read by the next call that waits.
    void executeDeferred(const QString& sql, const QVariantMap& params) override;
    void copyIn(const QString& table, const QString& columnList, const QByteArray& rows) override;
    QVariant scalar(const QString& sql, const QVariantMap& params) override;
    void read(const QString& sql, const QVariantMap& params, DatasetFill& fill) override;
    qint64 lastInsertId() const override;
    bool inTransaction() const override;
    QStringList tables() override;
    QStringList columns(const QString& table) override;
    // Not yet built for a server database: throws DbError.
    void backupTo(const QString& path) override;
    // The server's lock_timeout of this session.
    void setBusyTimeout(int milliseconds) override;
    // LISTEN once, then PQconsumeInput and PQnotifies.
    bool takeNotifications(const QString& channel, QStringList& payloads) override;
    bool connectionLost() const override;

private:
    struct Result;
    // Runs a statement of the program's form and returns its result (rows or
    // not); throws DbError with the server's message and the statement.
    // Results come as text, or in the server's binary form for a dataset's read.
    enum class ResultForm { Text = 0, Binary = 1 };
    Result run(const QString& sql, const QVariantMap& params, ResultForm form = ResultForm::Text);
    Result runOnServer(const QString& sql, const QVariantMap& params, ResultForm form);
    Result runServerText(const QByteArray& text, const std::vector<const char*>& values,
                         const QString& programSql, ResultForm form = ResultForm::Text);
    struct Statement;
    // The server's form of a statement, from the cache; a statement that ends in
    // "WHERE ID = <digits>" shares one entry per text with its key in `rowKey`.
    std::shared_ptr<Statement> statementFor(const QString& sql, qint64& rowKey);
    void forgetStatements();
    QString declaredType(unsigned int tableOid, int column);
    QStringList firstColumn(const QString& sql, const QVariantMap& params);
    // The parameters' texts in the statement's order (the split row key included).
    std::vector<std::optional<QByteArray>> parameterTexts(const Statement& statement, qint64 rowKey,
                                                          const QString& sql,
                                                          const QVariantMap& params) const;
    // Reads the answers of the statements sent by executeDeferred and leaves
    // pipeline mode; throws the first failure's DbError when `reportFailure`
    // (a ROLLBACK does not care), or the lost link's.
    void waitForSent(bool reportFailure = true);
    [[noreturn]] void abandonPipeline(const QString& sql);

    // A command sent by executeDeferred and not answered yet: the statement, or
    // (`prepared` set) the preparation of a statement met for the first time.
    struct Sent {
        QString sql;
        std::shared_ptr<Statement> prepared;
    };
    std::vector<Sent> m_sent;

    pg_conn* m_conn = nullptr;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    int m_preparedCount = 0; // names of the server's prepared statements
    std::map<std::pair<unsigned int, int>, QString> m_declared; // (table, column) -> type
    bool m_inserted = false; // a key was generated in this session
    QStringList m_listening; // channels this session listens on
};
