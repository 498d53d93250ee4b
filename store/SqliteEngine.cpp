/*
 * Runs the program's SQL on one SQLite file and turns SQLite failures into DbError. Statements
 * pass through prepareEntry, which finds or compiles them in a cache and binds their named
 * parameters; the caller then steps the statement and hands it to finishStatement. Cached
 * statements belong to the engine, so a reference to one is good only until the cache is cleared.
 * The handle is opened without SQLite's own mutex, so threads must not use one engine at the same
 * time. A shared lock on a separate file is held from a successful open until after the close.
 */
#include "store/SqliteEngine.h"

#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/RowKey.h"
#include "store/TextInterner.h"

#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <vector>

namespace {

// Unicode case-insensitive comparison for codes (SQLite's NOCASE folds ASCII only).
int unicaseCompare(void*, int len1, const void* s1, int len2, const void* s2)
{
    // SQLite passes lengths in bytes and the texts need not end with a zero, so the length must go
    // into the conversion.
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), len1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), len2);
    return a.compare(b, Qt::CaseInsensitive);
}

// The first argument is the QCollator that registerFunctions gave SQLite along with the collation.
int czechCompare(void* collator, int len1, const void* s1, int len2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), len1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), len2);
    return static_cast<QCollator*>(collator)->compare(a, b);
}

// SQLite calls this when the collation is replaced or the connection closes; nothing else frees
// the collator.
void destroyCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

void caseFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text has to be fetched before its byte count: for a number the first call makes the
    // conversion to UTF-8 and the second then measures that text.
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the buffer is gone when this function
    // returns.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    caseFunction(ctx, argc, argv, true);
}

void lowerFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    caseFunction(ctx, argc, argv, false);
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // Date/Time: days since 1899-12-30, the time as the fraction.
        const QDateTime dt =
            v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        // Whole days come from the calendar dates and the fraction from the clock time, so a
        // daylight-saving change does not shift the result. 1900-01-01 12:00 is 2 days after the
        // epoch plus 43200000 / 86400000, which gives 2.5.
        const double days = double(epoch.date().daysTo(dt.date())) +
                            double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
        sqlite3_bind_double(stmt, index, days);
        break;
    }
    default: {
        // Types not listed above are stored as whatever text QVariant makes of them.
        const QByteArray s = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace

// A prepared statement with what its executions need, worked out once: the
// parameter names (without the colon) in binding order, the slot of the row key
// split from the text, and whether it changes the schema.
struct SqliteEngine::Prepared {
    // There is no destructor to finalize this; clearCache does it, so an entry must not leave the
    // cache any other way.
    sqlite3_stmt* stmt = nullptr;
    std::vector<QString> names;
    int rowKeyIndex = 0; // 1-based; 0 when the text carries no row key
    bool schemaChange = false;
};

// Rewrites the two pieces of foreign syntax SQLite would reject. The identity query is recognised
// only as a whole statement, and its alias keeps the column name that callers may read by. The
// compression clause is cut out together with the white space before it: "Code TEXT(10) WITH
// COMPRESSION" becomes "Code TEXT(10)".
QString translateStatement(const QString& sql)
{
    const QString trimmed = sql.trimmed();
    if (trimmed.compare(QLatin1String("SELECT @@IDENTITY"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SELECT last_insert_rowid() AS \"@@IDENTITY\"");
    if (!sql.contains(QLatin1String("WITH COMPRESSION"), Qt::CaseInsensitive))
        return sql;
    static const QRegularExpression compression(QStringLiteral("\\s+WITH\\s+COMPRESSION"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(compression, QString());
    return out;
}

int maxDatabasePathBytes()
{
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // Room is kept for the journal's name, which is the database path plus a suffix of 8 bytes: a
    // limit of 512 leaves 504 for the path.
    return (vfs ? vfs->mxPathname : 512) - int(sizeof("-journal") - 1);
}

// Checks the path, opens the file, registers the functions, proves the schema readable and only
// then takes the shared lock. A constructor that throws gets no destructor call, so the failing
// branches after the open close the handle themselves.
SqliteEngine::SqliteEngine(const QString& path, DatabaseOpenMode mode) : m_path(path)
{
    if (mode == DatabaseOpenMode::Existing && !QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Soubor databáze \"%1\" nebyl nalezen.").arg(path));
    // The limit is in bytes of the encoded absolute path, not in characters: in UTF-8 an accented
    // letter takes two bytes or more.
    const qsizetype pathBytes = QFile::encodeName(QFileInfo(path).absoluteFilePath()).size();
    if (pathBytes > maxDatabasePathBytes())
        throw DbError(QStringLiteral("Databázi \"%1\" nelze otevřít: cesta k ní je příliš dlouhá "
                                     "(%2 bajtů, nejvýš %3 bajtů).")
                          .arg(path)
                          .arg(pathBytes)
                          .arg(maxDatabasePathBytes()));
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == DatabaseOpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite usually returns a handle even when opening fails, and it must still be closed.
        // The message is copied first because it belongs to the handle.
        sqlite3_close(db);
        throw DbError(QStringLiteral("Databázi \"%1\" nelze otevřít: %2").arg(path, msg), rc);
    }
    m_db = db;
    // Set before the first read below, so that opening also waits up to ten seconds for another
    // connection's lock.
    sqlite3_busy_timeout(m_db, 10000);
    sqlite3_extended_result_codes(m_db, 1);
    registerFunctions();
    // Reading the schema proves the file is a database (a foreign file fails here).
    char* err = nullptr;
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err) !=
        SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(QStringLiteral("Databázi \"%1\" nelze otevřít: %2").arg(path, msg));
    }
    m_engineLock.acquire(Connection::engineLockPath(path), FileLock::Mode::Shared, true);
}

// The order matters: statements are finalized before the handle closes, and the engine's own
// shared lock is released before the lock file is tested, as otherwise this engine would itself
// count as a user of it.
SqliteEngine::~SqliteEngine()
{
    clearCache();
    sqlite3_close_v2(m_db);
    const QString ldb = Connection::engineLockPath(m_path);
    m_engineLock.release();
    // The engine removes its lock file when the last user closes the database.
    FileLock::removeIfFree(ldb);
}

// Copies the whole database through SQLite's backup interface, so the source can stay open and in
// use by others. An existing target database is overwritten. Failures leave through the lambda
// below, which closes the target before throwing.
void SqliteEngine::backupTo(const QString& path)
{
    if (!m_db)
        throwError(QStringLiteral("backup"));
    sqlite3* target = nullptr;
    auto fail = [&](const QString& reason, int code) {
        sqlite3_close_v2(target);
        throw DbError(QStringLiteral("Databázi \"%1\" nelze zkopírovat do souboru \"%2\": %3")
                          .arg(m_path, path, reason),
                      code);
    };
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &target,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        fail(target ? QString::fromUtf8(sqlite3_errmsg(target))
                    : QString::fromUtf8(sqlite3_errstr(rc)),
             rc);
    sqlite3_busy_timeout(target, 10000);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
    if (!backup)
        fail(QString::fromUtf8(sqlite3_errmsg(target)), sqlite3_errcode(target));
    // A writer holding its lock is waited for, ten seconds at most.
    int waits = 0;
    do {
        // The argument -1 asks for all remaining pages in one step, so a repeat happens only after
        // a busy or locked answer. The 200th such answer ends the loop, after 199 pauses of 50 ms.
        rc = sqlite3_backup_step(backup, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++waits < 200)
            sqlite3_sleep(50);
        else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            break;
    } while (rc != SQLITE_DONE && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED));
    // Needed after a failed copy too, since it frees the backup object and ends its transactions;
    // the target cannot be closed properly before that.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finished)), rc);
    // The copy carries the source's journal mode in its header; a backup is a
    // single plain file.
    char* err = nullptr;
    if (sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "?");
        sqlite3_free(err);
        fail(msg, sqlite3_errcode(target));
    }
    rc = sqlite3_close(target);
    target = nullptr;
    if (rc != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

// Collations and functions belong to one connection, not to the file, so they are registered at
// each open. Without them a statement or an index that names UNICASE or CZECH fails. The names
// upper and lower replace SQLite's built-in functions, which fold only ASCII letters; ucase is a
// further name for upper.
void SqliteEngine::registerFunctions()
{
    sqlite3_create_collation_v2(m_db, "UNICASE", SQLITE_UTF8, nullptr, unicaseCompare, nullptr);
    // SQLite takes over the collator and frees it through destroyCollator, so it must not be
    // deleted here.
    auto* collator = new QCollator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    sqlite3_create_collation_v2(m_db, "CZECH", SQLITE_UTF8, collator, czechCompare,
                                destroyCollator);
    sqlite3_create_function(m_db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            upperFunction, nullptr, nullptr);
    sqlite3_create_function(m_db, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            lowerFunction, nullptr, nullptr);
    sqlite3_create_function(m_db, "ucase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            upperFunction, nullptr, nullptr);
}

// Every Prepared reference and statement pointer handed out earlier is dead after this, so it must
// not run while a statement is being stepped.
void SqliteEngine::clearCache()
{
    for (const std::shared_ptr<Prepared>& entry : std::as_const(m_cache))
        sqlite3_finalize(entry->stmt);
    m_cache.clear();
}

// Reads the connection's latest error, so it has to be called before another SQLite call replaces
// it. The statement text follows the message after a CR.
void SqliteEngine::throwError(const QString& context) const
{
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
    QString msg =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("spojení není otevřeno");
    if (!context.isEmpty())
        msg += QLatin1String("\r") + context;
    throw DbError(msg, code);
}

SqliteEngine::Prepared& SqliteEngine::prepareEntry(const QString& sql, const QVariantMap& params)
{
    if (!m_db)
        throwError(sql);
    qint64 rowKey = 0;
    // Row statements that differ only in the key at their end share one cached statement: the
    // number is split off here and bound as a parameter instead of being compiled into the text
    // again for each row.
    const QString keyed = splitTrailingRowKey(sql, rowKey);
    if (!keyed.isEmpty())
        return prepareText(keyed, sql, params, &rowKey);
    return prepareText(sql, sql, params, nullptr);
}

// `key` is the text the cache knows the statement by: the statement itself, or
// for a row statement its text up to the key (no complete statement ends so).
SqliteEngine::Prepared& SqliteEngine::prepareText(const QString& key, const QString& sql,
                                                  const QVariantMap& params, const qint64* rowKey)
{
    std::shared_ptr<Prepared> entry = m_cache.value(key);
    if (!entry) {
        const QString text =
            rowKey ? key + QLatin1Char(':') + kRowKeyParameter : translateStatement(sql);
        const QByteArray utf8 = rowKey ? translateStatement(text).toUtf8() : text.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) !=
            SQLITE_OK)
            throwError(sql);
        // Text holding only white space or comments compiles without error but yields no
        // statement.
        if (!stmt) // empty statement
            throw DbError(QStringLiteral("Prázdný příkaz SQL."));
        entry = std::make_shared<Prepared>();
        entry->stmt = stmt;
        const int count = sqlite3_bind_parameter_count(stmt);
        entry->names.reserve(size_t(count));
        for (int i = 1; i <= count; ++i) {
            const char* rawName = sqlite3_bind_parameter_name(stmt, i);
            // A plain "?" has no name and could not be matched with the parameter map. The
            // statement is finalized here because the cache does not own it yet.
            if (!rawName) {
                sqlite3_finalize(stmt);
                throw DbError(QStringLiteral("Nepojmenovaný parametr v příkazu: %1").arg(sql));
            }
            entry->names.push_back(QString::fromUtf8(rawName + 1)); // skip ':'
            if (rowKey && entry->names.back() == kRowKeyParameter)
                entry->rowKeyIndex = i;
        }
        // Six characters tell the kinds apart: "DROP TABLE" gives "DROP T" and counts as a schema
        // change, "DROP INDEX" gives "DROP I" and does not.
        const QString head = sql.trimmed().left(6).toUpper();
        entry->schemaChange = head == QLatin1String("ALTER ") || head == QLatin1String("CREATE") ||
                              head == QLatin1String("DROP T");
        // The whole cache is dropped rather than its oldest entry. Clearing before the insert
        // keeps the new statement alive, and the cache reaches 201 entries at most.
        if (m_cache.size() > 200)
            clearCache();
        m_cache.insert(key, entry);
    }
    sqlite3_stmt* stmt = entry->stmt;
    // SQLite refuses to bind to a statement that is still running, and old bindings would
    // otherwise survive a reset.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const int count = int(entry->names.size());
    for (int i = 1; i <= count; ++i) {
        if (i == entry->rowKeyIndex) {
            // The key pointer is set here: only a row statement gets a key slot, and its cache key
            // is a cut-off text that no complete statement shares.
            sqlite3_bind_int64(stmt, i, *rowKey);
            continue;
        }
        const QString& name = entry->names[size_t(i - 1)];
        // The exact name is tried first and the slower scan runs only when that fails. Map entries
        // that the statement does not use are ignored; a parameter without an entry is an error.
        auto it = params.constFind(name);
        if (it == params.constEnd()) {
            // Parameter names are matched without regard to case, as the engine did.
            for (auto p = params.constBegin(); p != params.constEnd(); ++p) {
                if (p.key().compare(name, Qt::CaseInsensitive) == 0) {
                    it = p;
                    break;
                }
            }
        }
        if (it == params.constEnd()) {
            sqlite3_reset(stmt);
            throw DbError(QStringLiteral("Parametr \"%1\" nemá hodnotu: %2").arg(name, sql));
        }
        bindValue(stmt, i, it.value());
    }
    // The cache may be cleared before the next statement; the entry lives on in
    // the caller's hands only until then.
    return *entry;
}

// Resetting ends the statement's hold on the database, so an unfinished read does not keep
// blocking writers, and clearing frees the bound copies. Callers copy the error text and code
// first, since later SQLite calls may change them.
void SqliteEngine::finishStatement(sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

int SqliteEngine::execute(const QString& sql, const QVariantMap& params)
{
    const Prepared& entry = prepareEntry(sql, params);
    sqlite3_stmt* stmt = entry.stmt;
    const bool schemaChange = entry.schemaChange;
    int rc;
    // Result rows are discarded, but the statement must be stepped to its end to take full effect.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(m_db);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        finishStatement(stmt);
        // A schema change invalidates cached statements.
        throw DbError(msg + QLatin1String("\r") + sql, code);
    }
    const bool changesRows = sqlite3_stmt_readonly(stmt) == 0;
    // After a read-only statement sqlite3_changes still holds the count of an earlier write, so
    // zero is returned instead.
    const int rows = changesRows ? sqlite3_changes(m_db) : 0;
    finishStatement(stmt);
    // SQLite recompiles an outdated statement only when it is stepped, but read() takes the
    // columns before that, so a cached "SELECT *" would describe the old table. This comes after
    // finishStatement because the statement itself is freed here too.
    if (schemaChange)
        clearCache();
    return rows;
}

// Takes the first column of the first row and ignores the rest. No row and a NULL value both give
// an invalid QVariant, so the caller cannot tell them apart.
QVariant SqliteEngine::scalar(const QString& sql, const QVariantMap& params)
{
    sqlite3_stmt* stmt = prepareEntry(sql, params).stmt;
    QVariant result;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // The type of the stored value decides, not the declared type of the column.
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            result = qint64(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            result = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_TEXT:
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                       sqlite3_column_bytes(stmt, 0));
            break;
        case SQLITE_BLOB:
            result = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                                sqlite3_column_bytes(stmt, 0));
            break;
        default:
            result = QVariant();
            break;
        }
    } else if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        const int code = sqlite3_extended_errcode(m_db);
        finishStatement(stmt);
        throw DbError(msg + QLatin1String("\r") + sql, code);
    }
    finishStatement(stmt);
    return result;
}

void SqliteEngine::setBusyTimeout(int milliseconds)
{
    // Replaces the ten seconds set at opening; with zero or less SQLite reports a lock at once
    // instead of waiting.
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

bool SqliteEngine::inTransaction() const
{
    // SQLite switches autocommit off from BEGIN until the commit or rollback, including a rollback
    // it makes itself after some errors.
    return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0;
}

qint64 SqliteEngine::lastInsertId() const
{
    // This is the last row inserted through this connection, so inserts by other users do not
    // disturb it; it is 0 before the first insert.
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Fills a dataset column by column, with storage chosen from the declared types. The fields are
// set before the first step, so an empty result still has its columns.
void SqliteEngine::read(const QString& sql, const QVariantMap& params, DatasetFill& fill)
{
    sqlite3_stmt* stmt = prepareEntry(sql, params).stmt;
    const int columnCount = sqlite3_column_count(stmt);
    QList<FieldDef> fields;
    fields.reserve(columnCount);
    // SQLite gives a null declaration for an expression such as count(*), and fieldFromDeclaration
    // receives it as it is.
    for (int c = 0; c < columnCount; ++c)
        fields << fieldFromDeclaration(QString::fromUtf8(sqlite3_column_name(stmt, c)),
                                       sqlite3_column_decltype(stmt, c));
    fill.setFields(fields);
    std::vector<TextInterner> interners(static_cast<size_t>(columnCount));

    // Held once for the whole read, the connection's (recursive) mutex costs the
    // column calls below only a re-entry instead of a lock each.
    struct MutexHold {
        sqlite3_mutex* mutex;
        explicit MutexHold(sqlite3_mutex* m) : mutex(m) { sqlite3_mutex_enter(mutex); }
        ~MutexHold() { release(); }
        void release()
        {
            // Null when the connection has no mutex, as with SQLITE_OPEN_NOMUTEX. Clearing the
            // pointer afterwards keeps the destructor from leaving the mutex a second time after
            // an explicit release.
            if (mutex)
                sqlite3_mutex_leave(mutex);
            mutex = nullptr;
        }
    } hold(sqlite3_db_mutex(m_db));
    int rc;
    int row = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        fill.prepareRow(row);
        for (int c = 0; c < columnCount; ++c) {
            // Fetched again after each prepareRow, so no pointer into the storage is carried over
            // from an earlier row.
            const DatasetFill::Target& t = fill.target(c);
            // The value functions take no lock; the mutex held above protects them.
            sqlite3_value* v = sqlite3_column_value(stmt, c);
            // Read before the value is fetched, because a conversion can leave the reported type
            // undefined.
            const int vt = sqlite3_value_type(v);
            if (vt == SQLITE_NULL)
                continue; // stays null
            t.nulls[row] = 0;
            // The column's type rules here and SQLite converts a value stored differently: in an
            // Integer column the text "12" is read as 12 and 2.7 as 2.
            switch (t.type) {
            case FieldType::Integer:
            case FieldType::Bool:
                t.ints[row] = sqlite3_value_int64(v);
                break;
            case FieldType::Double:
            case FieldType::DateTime:
                t.nums[row] = sqlite3_value_double(v);
                break;
            case FieldType::String: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                t.strs[row] = interners[size_t(c)].text(p, sqlite3_value_bytes(v));
                break;
            }
            case FieldType::Blob: {
                const void* p = sqlite3_value_blob(v);
                fill.blob(c, row) = QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(v));
                break;
            }
            case FieldType::Variant: {
                // A Variant column has no fixed type, so each value keeps the type it is stored
                // with and rows may differ.
                QVariant& out = fill.variant(c, row);
                switch (vt) {
                case SQLITE_INTEGER:
                    out = qint64(sqlite3_value_int64(v));
                    break;
                case SQLITE_FLOAT:
                    out = sqlite3_value_double(v);
                    break;
                case SQLITE_BLOB: {
                    const void* p = sqlite3_value_blob(v);
                    out = QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(v));
                    break;
                }
                default: {
                    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                    out = QString::fromUtf8(p, sqlite3_value_bytes(v));
                    break;
                }
                }
                break;
            }
            }
        }
        ++row;
    }
    hold.release();
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        const int code = sqlite3_extended_errcode(m_db);
        finishStatement(stmt);
        throw DbError(msg + QLatin1String("\r") + sql, code);
    }
    finishStatement(stmt);
    // Reached only when all rows were read; after an error the fill is left without this call. By
    // now row equals the number of rows.
    fill.finish(row);
}

// Runs the statement to its end and returns the first column as text; a NULL becomes an empty
// string and still takes its place in the list.
QStringList SqliteEngine::firstColumn(const QString& sql, const QVariantMap& params)
{
    sqlite3_stmt* stmt = prepareEntry(sql, params).stmt;
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                 sqlite3_column_bytes(stmt, 0));
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        const int code = sqlite3_extended_errcode(m_db);
        finishStatement(stmt);
        throw DbError(msg + QLatin1String("\r") + sql, code);
    }
    finishStatement(stmt);
    return out;
}

QStringList SqliteEngine::tables()
{
    // Names beginning with "sqlite_" belong to SQLite's own tables. The order is by bytes, so
    // "Zeta" comes before "alpha".
    return firstColumn(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite_%' ORDER BY name"),
        {});
}

QStringList SqliteEngine::columns(const QString& table)
{
    const QStringList out =
        firstColumn(QStringLiteral("SELECT name FROM pragma_table_info(:Tabulka)"),
                    {{QStringLiteral("Tabulka"), table}});
    if (out.isEmpty()) {
        // pragma_table_info matches case-sensitively on some builds; find the real name.
        for (const QString& t : tables()) {
            // The repeated call uses the spelling stored in the schema, and skipping an identical
            // name stops the recursion. A table that does not exist gives an empty list, not an
            // error.
            if (t.compare(table, Qt::CaseInsensitive) == 0 && t != table)
                return columns(t);
        }
    }
    return out;
}
