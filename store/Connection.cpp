#include "store/Connection.h"

#include "store/Dataset.h"
#include "store/DbError.h"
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
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(".ldb");
}

void Connection::open(const QString& path, OpenMode mode)
{
    close();
    m_engine = std::make_unique<SqliteEngine>(path, mode);
    m_path = path;
}

void Connection::openServer(const QString& connectionString)
{
    close();
    m_engine = std::make_unique<PgEngine>(connectionString);
}

void Connection::close()
{
    m_engine.reset();
    m_path.clear();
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
    const int changed = openEngine(sql).execute(sql, params);
    m_rowsAffected = changed;
    // The hook may run statements of its own here (a server firm's change stamps);
    // the caller gets the count of its statement.
    if (m_hook)
        m_hook(sql);
    m_rowsAffected = changed;
    return changed;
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
    return openEngine(sql).scalar(sql, params);
}

void Connection::read(const QString& sql, const QVariantMap& params, DatasetFill& fill)
{
    openEngine(sql).read(sql, params, fill);
}

qint64 Connection::lastInsertId() const
{
    return m_engine ? m_engine->lastInsertId() : 0;
}

bool Connection::inTransaction() const
{
    return m_engine && m_engine->inTransaction();
}

QStringList Connection::tables()
{
    return openEngine(QString()).tables();
}

QStringList Connection::columns(const QString& table)
{
    return openEngine(QString()).columns(table);
}

bool Connection::hasColumn(const QString& table, const QString& column)
{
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
    if (m_engine)
        m_engine->setBusyTimeout(milliseconds);
}
