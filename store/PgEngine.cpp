#include "store/PgEngine.h"

#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/RowKey.h"
#include "store/Schema.h"
#include "store/TextInterner.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>

namespace {

// Type OIDs of the server's built-in types (pg_type.h, fixed since long ago).
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// The SQLSTATE's five characters as one number (base 36), for DbError::code().
int stateCode(const PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? int(std::strtol(state, nullptr, 36)) : 0;
}

QString serverMessage(const PGresult* result, PGconn* conn)
{
    QString msg = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    if (msg.isEmpty())
        msg = QString::fromUtf8(PQerrorMessage(conn));
    return msg.trimmed();
}

QByteArray unescapedBytea(const char* text)
{
    size_t length = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (!raw)
        return QByteArray();
    QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(length));
    PQfreemem(raw);
    return out;
}

// A value of a computed column, typed by the result's type.
QVariant typedValue(Oid type, const char* text, int length)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
        return qint64(std::strtoll(text, nullptr, 10));
    case kBool:
        return qint64(text[0] == 't' ? 1 : 0);
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return std::strtod(text, nullptr);
    case kBytea:
        return unescapedBytea(text);
    default:
        return QString::fromUtf8(text, length);
    }
}

// Values in the server's binary form (network byte order).
quint64 bigEndian(const char* p, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

double binaryFloat8(const char* p)
{
    const quint64 bits = bigEndian(p, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// numeric: digit count, weight, sign, scale, then base-10000 digits.
double binaryNumeric(const char* p, int length)
{
    if (length < 8)
        return 0.0;
    const int digits = qint16(bigEndian(p, 2));
    const int weight = qint16(bigEndian(p + 2, 2));
    const quint16 sign = quint16(bigEndian(p + 4, 2));
    if (sign == 0xC000)
        return std::nan("");
    double value = 0.0;
    for (int i = 0; i < digits && 8 + 2 * i + 1 < length; ++i)
        value += double(bigEndian(p + 8 + 2 * i, 2)) * std::pow(10000.0, weight - i);
    return sign == 0x4000 ? -value : value;
}

// A number in any of the server's numeric forms, as a double.
double binaryNumber(Oid type, const char* p, int length)
{
    switch (type) {
    case kInt8:
        return double(qint64(bigEndian(p, 8)));
    case kInt4:
        return double(qint32(bigEndian(p, 4)));
    case kInt2:
        return double(qint16(bigEndian(p, 2)));
    case kBool:
        return p[0] ? 1.0 : 0.0;
    case kFloat8:
        return binaryFloat8(p);
    case kFloat4: {
        const quint32 bits = quint32(bigEndian(p, 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    case kNumeric:
        return binaryNumeric(p, length);
    default:
        return std::strtod(QByteArray(p, length).constData(), nullptr);
    }
}

qint64 binaryInteger(Oid type, const char* p, int length)
{
    switch (type) {
    case kInt8:
        return qint64(bigEndian(p, 8));
    case kInt4:
        return qint32(bigEndian(p, 4));
    case kInt2:
        return qint16(bigEndian(p, 2));
    case kOid:
        return qint64(quint32(bigEndian(p, 4)));
    case kBool:
        return p[0] ? 1 : 0;
    default:
        return qint64(binaryNumber(type, p, length));
    }
}

// A value of a computed column, typed by the result's type.
QVariant binaryValue(Oid type, const char* p, int length)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool:
        return binaryInteger(type, p, length);
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return binaryNumber(type, p, length);
    case kBytea:
        return QByteArray(p, length);
    default:
        return QString::fromUtf8(p, length);
    }
}

bool isTransactionControl(const QString& sql)
{
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return head == QLatin1String("BEGIN") || head == QLatin1String("COMMIT") ||
           head == QLatin1String("ROLLBACK") || head == QLatin1String("SAVEPOINT") ||
           head == QLatin1String("RELEASE") || head == QLatin1String("END");
}

// The program's spelling of a name the server gives back in lower case: as the
// statement writes it, else as the schema does ("NakCena" for SELECT *).
QString spelledName(const QString& serverName, const QStringList& words)
{
    if (serverName != serverName.toLower())
        return serverName; // a quoted name keeps its own
    for (const QString& w : words) {
        if (w.compare(serverName, Qt::CaseInsensitive) == 0)
            return w;
    }
    static const QHash<QString, QString> schemaNames = [] {
        QHash<QString, QString> names{{QStringLiteral("id"), QStringLiteral("ID")}};
        for (const QList<TableDef>* tables : {&globalTables(), &firmTables()}) {
            for (const TableDef& table : *tables) {
                for (const ColumnDef& column : table.columns)
                    names.insert(column.name.toLower(), column.name);
            }
        }
        return names;
    }();
    return schemaNames.value(serverName, serverName);
}

bool isIdentityQuery(const QString& sql)
{
    return sql.trimmed().compare(QLatin1String("SELECT @@IDENTITY"), Qt::CaseInsensitive) == 0;
}

} // namespace

struct PgEngine::Result {
    std::shared_ptr<PGresult> result;
    PGresult* get() const { return result.get(); }
};

PgEngine::PgEngine(const QString& connectionString)
{
    m_conn = PQconnectdb(connectionString.toUtf8().constData());
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString msg = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                                   : QStringLiteral("nedostatek paměti");
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(QStringLiteral("Databázi na serveru nelze otevřít: %1").arg(msg));
    }
    PQsetClientEncoding(m_conn, "UTF8");
    // Notices (a rollback with nothing open and the like) are not the user's business.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    setBusyTimeout(10000);
}

PgEngine::~PgEngine()
{
    PQfinish(m_conn);
}

struct PgEngine::Statement {
    PgStatement server;
    QByteArray text;      // server.text in UTF-8
    QByteArray name;      // the prepared statement's name; empty until prepared
    bool prepare = false; // a select, insert, update or delete
    int rowKeyIndex = -1; // the parameter that carries the split row key
};

std::shared_ptr<PgEngine::Statement> PgEngine::statementFor(const QString& sql, qint64& rowKey)
{
    const QString keyed = splitTrailingRowKey(sql, rowKey);
    const QString& cacheKey = keyed.isEmpty() ? sql : keyed;
    std::shared_ptr<Statement> entry = m_statements.value(cacheKey);
    if (!entry) {
        if (m_statements.size() > 200)
            forgetStatements();
        entry = std::make_shared<Statement>();
        entry->server =
            toPgStatement(keyed.isEmpty() ? sql : keyed + QLatin1Char(':') + kRowKeyParameter);
        entry->text = entry->server.text.toUtf8();
        if (!keyed.isEmpty())
            entry->rowKeyIndex = int(entry->server.parameters.indexOf(kRowKeyParameter));
        const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        entry->prepare = head == QLatin1String("SELECT") || head == QLatin1String("INSERT") ||
                         head == QLatin1String("UPDATE") || head == QLatin1String("DELETE");
        m_statements.insert(cacheKey, entry);
    }
    return entry;
}

void PgEngine::forgetStatements()
{
    bool prepared = false;
    for (const std::shared_ptr<Statement>& entry : std::as_const(m_statements))
        prepared = prepared || !entry->name.isEmpty();
    m_statements.clear();
    if (prepared && m_conn && PQstatus(m_conn) == CONNECTION_OK)
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
}

PgEngine::Result PgEngine::runServerText(const QByteArray& text,
                                         const std::vector<const char*>& values,
                                         const QString& programSql, ResultForm form)
{
    Result r;
    r.result.reset(PQexecParams(m_conn, text.constData(), int(values.size()), nullptr,
                                values.data(), nullptr, nullptr, int(form)),
                   PQclear);
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw DbError(serverMessage(r.get(), m_conn) + QLatin1String("\r") + programSql,
                      stateCode(r.get()));
    return r;
}

PgEngine::Result PgEngine::run(const QString& sql, const QVariantMap& params, ResultForm form)
{
    // What was sent without waiting is answered first; a rollback discards it.
    waitForSent(sql.trimmed().compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) != 0);
    try {
        return runOnServer(sql, params, form);
    } catch (const DbError& e) {
        // A statement written to a link the server has closed fails before libpq
        // has read the close: reading now marks the link lost, so that the next
        // command opens a new one (on a list of servers, the one that now takes
        // writes) instead of failing on the old one once more.
        if (PQstatus(m_conn) == CONNECTION_OK)
            PQconsumeInput(m_conn);
        // A statement prepared before its table's columns changed (another
        // workstation's upgrade, this session's change rolled back) is refused
        // by the server: what was read and prepared goes, and it runs once more.
        static const int kPlanChanged = int(std::strtol("0A000", nullptr, 36));
        if (e.code() != kPlanChanged || PQstatus(m_conn) != CONNECTION_OK)
            throw;
        m_declared.clear();
        forgetStatements();
        return runOnServer(sql, params, form);
    }
}

std::vector<std::optional<QByteArray>> PgEngine::parameterTexts(const Statement& statement,
                                                                qint64 rowKey, const QString& sql,
                                                                const QVariantMap& params) const
{
    const QByteArray rowKeyText = QByteArray::number(rowKey);
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(size_t(statement.server.parameters.size()));
    for (qsizetype i = 0; i < statement.server.parameters.size(); ++i) {
        if (i == statement.rowKeyIndex) {
            texts.push_back(rowKeyText);
            continue;
        }
        const QString& name = statement.server.parameters[i];
        auto it = params.constFind(name);
        if (it == params.constEnd()) {
            // Parameter names are matched without regard to case, as on a file.
            for (auto p = params.constBegin(); p != params.constEnd(); ++p) {
                if (p.key().compare(name, Qt::CaseInsensitive) == 0) {
                    it = p;
                    break;
                }
            }
        }
        if (it == params.constEnd())
            throw DbError(QStringLiteral("Parametr \"%1\" nemá hodnotu: %2").arg(name, sql));
        texts.push_back(pgParameterText(it.value()));
    }
    return texts;
}

PgEngine::Result PgEngine::runOnServer(const QString& sql, const QVariantMap& params,
                                       ResultForm form)
{
    qint64 rowKey = 0;
    // Held here, the entry outlives a cache emptied meanwhile.
    const std::shared_ptr<Statement> held = statementFor(sql, rowKey);
    Statement& statement = *held;
    const std::vector<std::optional<QByteArray>> texts =
        parameterTexts(statement, rowKey, sql, params);
    std::vector<const char*> values;
    values.reserve(texts.size());
    for (const auto& t : texts)
        values.push_back(t ? t->constData() : nullptr);

    const auto checked = [&](Result r) -> Result {
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw DbError(serverMessage(r.get(), m_conn) + QLatin1String("\r") + sql,
                          stateCode(r.get()));
        return r;
    };
    const auto runOnce = [&]() -> Result {
        if (!statement.prepare)
            return runServerText(statement.text, values, sql, form);
        if (statement.name.isEmpty()) {
            const QByteArray name = "t" + QByteArray::number(++m_preparedCount);
            checked(Result{std::shared_ptr<PGresult>(
                PQprepare(m_conn, name.constData(), statement.text.constData(), 0, nullptr),
                PQclear)});
            statement.name = name;
        }
        Result r;
        r.result.reset(PQexecPrepared(m_conn, statement.name.constData(), int(values.size()),
                                      values.data(), nullptr, nullptr, int(form)),
                       PQclear);
        return checked(std::move(r));
    };

    if (!inTransaction() || isTransactionControl(sql)) {
        Result r = runOnce();
        // A COMMIT of a transaction the server had already given up ends in a rollback.
        if (sql.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0 &&
            qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
            throw DbError(QStringLiteral("Transakce byla zrušena, změny nebyly uloženy.\r") + sql);
        return r;
    }
    // Inside a transaction a failing statement ends only its own step: it runs
    // after a savepoint that is released after it, all sent together in
    // libpq's pipeline mode (one round trip). When the statement fails the server
    // skips the release, and the step is rolled back to the savepoint.
    static const QByteArray savepoint("SAVEPOINT tarvel_krok");
    static const QByteArray release("RELEASE SAVEPOINT tarvel_krok");
    static const QByteArray back("ROLLBACK TO SAVEPOINT tarvel_krok");
    const auto lostConnection = [&] {
        return DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() + QLatin1String("\r") +
                       sql);
    };
    if (PQenterPipelineMode(m_conn) != 1)
        throw lostConnection();
    // A statement met for the first time is prepared in the same pipeline, under
    // the savepoint (a statement the server refuses fails there).
    const QByteArray newName = statement.prepare && statement.name.isEmpty()
                                   ? "t" + QByteArray::number(++m_preparedCount)
                                   : QByteArray();
    const QByteArray& name = newName.isEmpty() ? statement.name : newName;
    const bool sent =
        PQsendQueryParams(m_conn, savepoint.constData(), 0, nullptr, nullptr, nullptr, nullptr,
                          0) == 1 &&
        (newName.isEmpty() ||
         PQsendPrepare(m_conn, newName.constData(), statement.text.constData(), 0, nullptr) == 1) &&
        (statement.prepare
             ? PQsendQueryPrepared(m_conn, name.constData(), int(values.size()), values.data(),
                                   nullptr, nullptr, int(form))
             : PQsendQueryParams(m_conn, statement.text.constData(), int(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, int(form))) == 1 &&
        PQsendQueryParams(m_conn, release.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) ==
            1 &&
        PQpipelineSync(m_conn) == 1;
    // The results in the order sent: the savepoint, the preparation, the
    // statement, the release, each followed by a null; then the end of the pipeline.
    const int count = newName.isEmpty() ? 3 : 4;
    Result steps[4];
    bool complete = sent;
    for (int i = 0; complete && i < count; ++i) {
        steps[i].result.reset(PQgetResult(m_conn), PQclear);
        if (!steps[i].get()) {
            complete = false;
            break;
        }
        while (PGresult* extra = PQgetResult(m_conn))
            PQclear(extra);
    }
    if (complete) {
        PGresult* end = PQgetResult(m_conn);
        complete = end && PQresultStatus(end) == PGRES_PIPELINE_SYNC;
        PQclear(end);
    }
    if (!complete || PQexitPipelineMode(m_conn) != 1)
        abandonPipeline(sql);
    try {
        int step = 0;
        checked(std::move(steps[step++]));
        if (!newName.isEmpty()) {
            checked(std::move(steps[step++]));
            statement.name = newName;
        }
        Result r = checked(std::move(steps[step++]));
        checked(std::move(steps[step]));
        return r;
    } catch (const DbError&) {
        if (PQstatus(m_conn) == CONNECTION_OK) {
            PQclear(PQexec(m_conn, back.constData()));
            PQclear(PQexec(m_conn, release.constData()));
        }
        throw;
    }
}

void PgEngine::abandonPipeline(const QString& sql)
{
    // Only a connection that broke leaves a pipeline unfinished.
    DbError error(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() + QLatin1String("\r") + sql);
    m_sent.clear();
    if (PQstatus(m_conn) == CONNECTION_OK) {
        PQreset(m_conn); // the session is in an unknown state: its transaction goes
        forgetStatements();
        m_declared.clear();
    }
    throw error;
}

void PgEngine::executeDeferred(const QString& sql, const QVariantMap& params)
{
    if (!inTransaction() || isTransactionControl(sql)) {
        execute(sql, params);
        return;
    }
    // A long run is answered now and then (the answers wait in memory), and
    // before the statement cache is emptied (which is a command of its own).
    constexpr size_t kMaxSent = 2000;
    if (m_sent.size() >= kMaxSent || (!m_sent.empty() && m_statements.size() > 200))
        waitForSent();
    qint64 rowKey = 0;
    const std::shared_ptr<Statement> held = statementFor(sql, rowKey);
    if (!held->prepare) {
        execute(sql, params);
        return;
    }
    const std::vector<std::optional<QByteArray>> texts = parameterTexts(*held, rowKey, sql, params);
    std::vector<const char*> values;
    values.reserve(texts.size());
    for (const auto& t : texts)
        values.push_back(t ? t->constData() : nullptr);
    if (m_sent.empty() && PQenterPipelineMode(m_conn) != 1)
        abandonPipeline(sql);
    if (held->name.isEmpty()) {
        const QByteArray name = "t" + QByteArray::number(++m_preparedCount);
        if (PQsendPrepare(m_conn, name.constData(), held->text.constData(), 0, nullptr) != 1)
            abandonPipeline(sql);
        held->name = name; // taken back when the server refuses it (waitForSent)
        m_sent.push_back({sql, held});
    }
    if (PQsendQueryPrepared(m_conn, held->name.constData(), int(values.size()), values.data(),
                            nullptr, nullptr, int(ResultForm::Text)) != 1)
        abandonPipeline(sql);
    m_sent.push_back({sql, nullptr});
    if (sql.trimmed().left(6).compare(QLatin1String("INSERT"), Qt::CaseInsensitive) == 0)
        m_inserted = true;
}

void PgEngine::copyIn(const QString& table, const QString& columnList, const QByteArray& rows)
{
    waitForSent();
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columnList);
    const auto failed = [&](PGresult* r) {
        const DbError error(serverMessage(r, m_conn) + QLatin1String("\r") + sql, stateCode(r));
        PQclear(r);
        while (PGresult* extra = PQgetResult(m_conn))
            PQclear(extra);
        return error;
    };
    PGresult* start = PQexec(m_conn, sql.toUtf8().constData());
    if (PQresultStatus(start) != PGRES_COPY_IN)
        throw failed(start);
    PQclear(start);
    // The rows go in pieces of a megabyte; a refused row ends the stream.
    constexpr qsizetype kPiece = 1 << 20;
    bool sent = true;
    for (qsizetype at = 0; sent && at < rows.size(); at += kPiece)
        sent =
            PQputCopyData(m_conn, rows.constData() + at, int(qMin(kPiece, rows.size() - at))) == 1;
    if (PQputCopyEnd(m_conn, sent ? nullptr : "přerušeno") != 1)
        throw failed(nullptr);
    PGresult* end = PQgetResult(m_conn);
    if (PQresultStatus(end) != PGRES_COMMAND_OK)
        throw failed(end);
    PQclear(end);
    while (PGresult* extra = PQgetResult(m_conn))
        PQclear(extra);
}

void PgEngine::waitForSent(bool reportFailure)
{
    if (m_sent.empty())
        return;
    const QString lastSql = m_sent.back().sql;
    const std::vector<Sent> sent = std::exchange(m_sent, {});
    bool complete = PQpipelineSync(m_conn) == 1;
    std::optional<DbError> failure;
    // The answers in the order sent, each followed by a null; after a failure
    // the server skips the rest (PGRES_PIPELINE_ABORTED) up to the sync.
    for (const Sent& command : sent) {
        PGresult* r = complete ? PQgetResult(m_conn) : nullptr;
        if (!r) {
            complete = false;
            if (command.prepared)
                command.prepared->name.clear();
            continue;
        }
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok && command.prepared)
            command.prepared->name.clear();
        if (!ok && status != PGRES_PIPELINE_ABORTED && !failure)
            failure.emplace(serverMessage(r, m_conn) + QLatin1String("\r") + command.sql,
                            stateCode(r));
        PQclear(r);
        while (PGresult* extra = PQgetResult(m_conn))
            PQclear(extra);
    }
    if (complete) {
        PGresult* end = PQgetResult(m_conn);
        complete = end && PQresultStatus(end) == PGRES_PIPELINE_SYNC;
        PQclear(end);
    }
    if (!complete || PQexitPipelineMode(m_conn) != 1)
        abandonPipeline(lastSql);
    if (failure && reportFailure)
        throw *failure;
}

int PgEngine::execute(const QString& sql, const QVariantMap& params)
{
    const Result r = run(sql, params);
    if (PQresultStatus(r.get()) == PGRES_TUPLES_OK)
        return 0; // a select: rows discarded
    const QString head = sql.trimmed().left(6).toUpper();
    if (head == QLatin1String("INSERT"))
        m_inserted = true;
    else if (head == QLatin1String("ALTER ") || head == QLatin1String("CREATE") ||
             head == QLatin1String("DROP T")) {
        // A table's columns may have changed: what was read and prepared about them goes.
        m_declared.clear();
        forgetStatements();
    }
    return std::atoi(PQcmdTuples(r.get()));
}

QVariant PgEngine::scalar(const QString& sql, const QVariantMap& params)
{
    if (isIdentityQuery(sql))
        return lastInsertId();
    const Result r = run(sql, params);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) == 0 ||
        PQnfields(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
        return QVariant();
    return typedValue(PQftype(r.get(), 0), PQgetvalue(r.get(), 0, 0), PQgetlength(r.get(), 0, 0));
}

QString PgEngine::declaredType(unsigned int tableOid, int column)
{
    const auto key = std::make_pair(tableOid, column);
    auto it = m_declared.find(key);
    if (it != m_declared.end())
        return it->second;
    const QByteArray oid = QByteArray::number(tableOid);
    const std::vector<const char*> values{oid.constData()};
    const Result r =
        runServerText("SELECT attnum, format_type(atttypid, atttypmod) FROM pg_attribute "
                      "WHERE attrelid = $1::oid AND attnum > 0",
                      values, QStringLiteral("pg_attribute"));
    for (int row = 0; row < PQntuples(r.get()); ++row)
        m_declared[{tableOid, std::atoi(PQgetvalue(r.get(), row, 0))}] =
            QString::fromUtf8(PQgetvalue(r.get(), row, 1));
    return m_declared[key];
}

void PgEngine::read(const QString& sql, const QVariantMap& params, DatasetFill& fill)
{
    if (isIdentityQuery(sql)) {
        fill.setFields({FieldDef{QStringLiteral("@@IDENTITY"), FieldType::Variant, 0}});
        fill.prepareRow(0);
        fill.target(0).nulls[0] = 0;
        fill.variant(0, 0) = lastInsertId();
        fill.finish(1);
        return;
    }
    const Result r = run(sql, params, ResultForm::Binary);
    qint64 rowKey = 0;
    const QStringList words = statementFor(sql, rowKey)->server.words;
    PGresult* res = r.get();
    const int columnCount = PQnfields(res);
    QList<FieldDef> fields;
    fields.reserve(columnCount);
    std::vector<Oid> types(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        types[size_t(c)] = PQftype(res, c);
        const Oid table = PQftable(res, c);
        const int column = PQftablecol(res, c);
        const QString name = spelledName(QString::fromUtf8(PQfname(res, c)), words);
        if (table == InvalidOid || column <= 0) {
            fields << fieldFromDeclaration(name, nullptr);
        } else {
            const QByteArray declared = declaredType(table, column).toLatin1();
            fields << fieldFromDeclaration(name, declared.constData());
        }
    }
    fill.setFields(fields);
    std::vector<TextInterner> interners(static_cast<size_t>(columnCount));
    const int rows = PQntuples(res);
    for (int row = 0; row < rows; ++row) {
        fill.prepareRow(row);
        for (int c = 0; c < columnCount; ++c) {
            if (PQgetisnull(res, row, c))
                continue; // stays null
            const DatasetFill::Target& t = fill.target(c);
            const char* value = PQgetvalue(res, row, c);
            const int length = PQgetlength(res, row, c);
            const Oid type = types[size_t(c)];
            t.nulls[row] = 0;
            switch (t.type) {
            case FieldType::Integer:
                t.ints[row] = binaryInteger(type, value, length);
                break;
            case FieldType::Bool:
                t.ints[row] = binaryInteger(type, value, length) != 0 ? 1 : 0;
                break;
            case FieldType::Double:
            case FieldType::DateTime:
                t.nums[row] =
                    type == kFloat8 ? binaryFloat8(value) : binaryNumber(type, value, length);
                break;
            case FieldType::String:
                t.strs[row] = interners[size_t(c)].text(value, length);
                break;
            case FieldType::Blob:
                fill.blob(c, row) = QByteArray(value, length);
                break;
            case FieldType::Variant:
                fill.variant(c, row) = binaryValue(type, value, length);
                break;
            }
        }
    }
    fill.finish(rows);
}

qint64 PgEngine::lastInsertId() const
{
    // Before the session's first insert the server has no last value and answers
    // with an error, which inside a transaction must end only its own step.
    if (!m_inserted || !m_conn)
        return 0;
    const_cast<PgEngine*>(this)->waitForSent();
    const bool guarded = inTransaction();
    if (guarded)
        PQclear(PQexec(m_conn, "SAVEPOINT tarvel_klic"));
    PGresult* r = PQexec(m_conn, "SELECT lastval()");
    qint64 id = 0;
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    if (ok)
        id = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
    PQclear(r);
    if (guarded) {
        if (!ok)
            PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT tarvel_klic"));
        PQclear(PQexec(m_conn, "RELEASE SAVEPOINT tarvel_klic"));
    }
    return id;
}

bool PgEngine::connectionLost() const
{
    return PQstatus(m_conn) == CONNECTION_BAD;
}

bool PgEngine::inTransaction() const
{
    if (!m_sent.empty())
        return true; // statements sent inside the transaction wait for their answers
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

QStringList PgEngine::firstColumn(const QString& sql, const QVariantMap& params)
{
    const Result r = run(sql, params);
    QStringList out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out << QString::fromUtf8(PQgetvalue(r.get(), row, 0));
    return out;
}

QStringList PgEngine::tables()
{
    return firstColumn(QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relkind IN ('r', "
                                      "'p') AND c.relnamespace = current_schema()::regnamespace "
                                      "ORDER BY c.relname"),
                       {});
}

QStringList PgEngine::columns(const QString& table)
{
    return firstColumn(
        QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                       "WHERE lower(c.relname) = lower(:Tabulka) AND c.relnamespace = "
                       "current_schema()::regnamespace AND a.attnum > 0 AND NOT a.attisdropped "
                       "ORDER BY a.attnum"),
        {{QStringLiteral("Tabulka"), table}});
}

void PgEngine::backupTo(const QString& path)
{
    throw DbError(
        QStringLiteral("Zálohu databáze na serveru do souboru \"%1\" zatím nelze vytvořit.")
            .arg(path));
}

void PgEngine::setBusyTimeout(int milliseconds)
{
    waitForSent();
    const QByteArray text = "SET lock_timeout = " + QByteArray::number(qMax(0, milliseconds));
    PQclear(PQexec(m_conn, text.constData()));
}

bool PgEngine::takeNotifications(const QString& channel, QStringList& payloads)
{
    const QByteArray name = channel.toUtf8();
    const bool listening = m_listening.contains(channel);
    // LISTEN in a transaction would start only at its commit, and never after a
    // rollback: the caller asks again after the transaction.
    if (!listening && inTransaction())
        return false;
    if (!listening) {
        char* quoted = PQescapeIdentifier(m_conn, name.constData(), size_t(name.size()));
        const QByteArray text = QByteArray("LISTEN ") + (quoted ? quoted : "");
        PQfreemem(quoted);
        const std::unique_ptr<PGresult, void (*)(PGresult*)> r(PQexec(m_conn, text.constData()),
                                                               PQclear);
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw DbError(serverMessage(r.get(), m_conn), stateCode(r.get()));
        m_listening << channel;
    }
    PQconsumeInput(m_conn); // a broken connection shows in the next statement
    while (PGnotify* n = PQnotifies(m_conn)) {
        if (name == n->relname)
            payloads << QString::fromUtf8(n->extra);
        PQfreemem(n);
    }
    return listening;
}
