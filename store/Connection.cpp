/*
 * Passes statements to the engine behind the connection, a database file or a server, and carries
 * on in a new session after a server link broke. Most calls go through onEngine, which reopens the
 * link and remembers a transaction that died with it; execute, executeDeferred and copyIn then
 * report to the completion hook. lastInsertId, takeNotifications, backupTo and setBusyTimeout use
 * the engine directly and so never reopen a link.
 */
#include "store/Connection.h"

#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/PgDialect.h"
#include "store/PgEngine.h"
#include "store/SqliteEngine.h"

#include <QFileInfo>

namespace {

// The file engine's code for a call on a closed connection (SQLITE_MISUSE).
constexpr int kNotOpen = 21;

} // namespace

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection()
{
    close();
}

QString Connection::engineLockPath(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    // Only the last extension is replaced: "/x/data.v2.db" gives "/x/data.v2.ldb".
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(".ldb");
}

void Connection::open(const QString& path, OpenMode mode)
{
    close();
    m_engine = std::make_unique<SqliteEngine>(path, mode);
    // Set only after the engine exists: when its constructor throws, the connection stays closed
    // with an empty path.
    m_path = path;
}

void Connection::openServer(const QString& connectionString)
{
    close();
    m_engine = std::make_unique<PgEngine>(connectionString);
    m_serverConnection = connectionString;
    ++m_session;
}

void Connection::close()
{
    // The hooks and the session count are kept, so they still apply after the next open.
    m_engine.reset();
    m_path.clear();
    m_serverConnection.clear();
    m_busyTimeout = -1;
    m_lostTransaction = false;
}

namespace {

bool isStatement(const QString& sql, const char* word)
{
    // The whole trimmed text must be the word: " rollback " matches, "ROLLBACK TO a" does not.
    return sql.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

template <typename Run> auto Connection::onEngine(const QString& sql, Run&& run)
{
    Engine* engine = &openEngine(sql);
    // The reopening below always builds a PgEngine, so only a server engine may report a lost
    // link.
    if (engine->connectionLost()) {
        if (m_lostTransaction)
            throw DbError(QStringLiteral("Spojení s databázovým serverem bylo přerušeno, "
                                         "rozpracovaná transakce nebyla uložena.\r") +
                          sql);
        // The next command after the link broke opens it again.
        auto reopened = std::make_unique<PgEngine>(m_serverConnection);
        if (m_busyTimeout >= 0)
            reopened->setBusyTimeout(m_busyTimeout);
        // Swapped in only once the new engine stands. If its constructor throws, the lost engine
        // stays in place and the next command comes through here again.
        m_engine = std::move(reopened);
        engine = m_engine.get();
        // The engine and the session number are both new before the hook runs, so the hook can run
        // statements on this connection and sees the new number.
        ++m_session;
        if (m_reopened)
            m_reopened();
    }
    // Taken before the run, so that the state in which the statement started decides, whatever the
    // engine reports after a failure.
    const bool inTransaction = engine->inTransaction();
    try {
        return run(*engine);
    } catch (const DbError&) {
        // An ordinary statement error with the link intact leaves the flag alone; the transaction
        // is then still the engine's to roll back.
        if (inTransaction && engine->connectionLost())
            m_lostTransaction = true;
        throw;
    }
}

Engine& Connection::openEngine(const QString& sql) const
{
    if (!m_engine) {
        QString msg = QStringLiteral("spojení není otevřeno");
        if (!sql.isEmpty())
            msg += QLatin1String("\r") + sql;
        throw DbError(msg, kNotOpen);
    }
    return *m_engine;
}

int Connection::execute(const QString& sql, const QVariantMap& params)
{
    // Answered without the engine, as its link is gone. With the flag cleared, the next statement
    // passes the check in onEngine and reopens the link.
    if (m_lostTransaction && isStatement(sql, "ROLLBACK")) {
        // The server rolled the lost transaction back itself.
        m_lostTransaction = false;
        m_rowsAffected = 0;
        return 0;
    }
    const int changed = onEngine(sql, [&](Engine& e) { return e.execute(sql, params); });
    // Set before the hook too, so that rowsAffected() read inside the hook belongs to this
    // statement. When the engine throws, neither the count nor the hook is reached.
    m_rowsAffected = changed;
    // The hook may run statements of its own here (a server firm's change stamps);
    // the caller gets the count of its statement.
    if (m_hook)
        m_hook(sql);
    m_rowsAffected = changed;
    return changed;
}

void Connection::executeDeferred(const QString& sql, const QVariantMap& params)
{
    // Returns once the engine has taken the statement, so on a server the hook below can run
    // before the outcome is known.
    onEngine(sql, [&](Engine& e) { e.executeDeferred(sql, params); });
    m_rowsAffected = 0;
    if (m_hook)
        m_hook(sql);
    // Cleared again, since statements run by the hook leave their own count.
    m_rowsAffected = 0;
}

// The answer of an engine that has no stream of its own.
void Engine::copyIn(const QString& table, const QString&, const QByteArray&)
{
    throw DbError(
        QStringLiteral("Tabulka %1: proud řádků umí jen databáze na serveru.").arg(table));
}

void Connection::copyIn(const QString& table, const QString& columnList, const QByteArray& rows)
{
    onEngine(table, [&](Engine& e) { e.copyIn(table, columnList, rows); });
    m_rowsAffected = 0;
    if (m_hook)
        m_hook(QStringLiteral("INSERT INTO ") + table);
}

void Connection::appendCopyRow(QByteArray& out, const QVariantList& values)
{
    // The values 5, null and "x" become "5", tab, "\N", tab, "x", newline. The values must stand
    // in the order of the column list given to copyIn.
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += '\t';
        const std::optional<QByteArray> text = pgParameterText(values[i]);
        if (!text) {
            out += "\\N";
            continue;
        }
        // A raw tab or line break would end the field or the row. The backslash is doubled so that
        // a text consisting of \N is not read as null.
        for (const char c : *text) {
            switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
            }
        }
    }
    out += '\n';
}

Dataset Connection::query(const QString& sql, const QVariantMap& params)
{
    Dataset ds;
    ds.setQuery(this, sql, params);
    ds.open();
    return ds;
}

QVariant Connection::scalar(const QString& sql, const QVariantMap& params)
{
    return onEngine(sql, [&](Engine& e) { return e.scalar(sql, params); });
}

void Connection::read(const QString& sql, const QVariantMap& params, DatasetFill& fill)
{
    onEngine(sql, [&](Engine& e) { e.read(sql, params, fill); });
}

qint64 Connection::lastInsertId() const
{
    return m_engine ? m_engine->lastInsertId() : 0;
}

bool Connection::inTransaction() const
{
    return m_lostTransaction || (m_engine && m_engine->inTransaction());
}

QStringList Connection::tables()
{
    return onEngine(QString(), [](Engine& e) { return e.tables(); });
}

QStringList Connection::columns(const QString& table)
{
    return onEngine(QString(), [&](Engine& e) { return e.columns(table); });
}

bool Connection::hasColumn(const QString& table, const QString& column)
{
    // Reads the table's columns from the engine on each call, so keep the answer when asking in a
    // loop.
    const QStringList cols = columns(table);
    for (const QString& c : cols) {
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool Connection::takeNotifications(const QString& channel, QStringList& payloads)
{
    return m_engine && m_engine->takeNotifications(channel, payloads);
}

void Connection::backupTo(const QString& path)
{
    openEngine(QStringLiteral("backup")).backupTo(path);
}

void Connection::setBusyTimeout(int milliseconds)
{
    // open() and openServer() begin with close(), which forgets this value, so set it after
    // opening.
    m_busyTimeout = milliseconds;
    if (m_engine)
        m_engine->setBusyTimeout(milliseconds);
}
