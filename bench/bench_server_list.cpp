// The price list of 100 000 items read whole, and 5 000 of its items updated in
// one transaction, through the file engine and through the server engine, side
// by side in one run. The server is a throwaway
// PostgreSQL cluster on this machine that the benchmark starts itself (the
// tests' own), so the numbers show the engines, not a network.
#include "bench/PriceListItems.h"
#include "store/Connection.h"
#include "store/DatabaseCopy.h"
#include "store/Dataset.h"
#include "store/PgDialect.h"
#include "store/Transaction.h"
#include "tests/support/PgTestCluster.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

namespace {

class Lists {
public:
    static Lists& instance()
    {
        static Lists lists;
        return lists;
    }
    Connection file{QStringLiteral("file")};
    Connection server{QStringLiteral("server")};

private:
    Lists()
    {
        file.open(m_dir.filePath(QStringLiteral("Zasoby.MDB")), Connection::OpenMode::Create);
        fillPriceList(file);
        if (!m_cluster.isRunning()) {
            std::fprintf(stderr, "%s\n", qPrintable(m_cluster.error()));
            std::abort();
        }
        EnsureServerDatabase(m_cluster.connectionString(QStringLiteral("zasoby")));
        server.openServer(m_cluster.connectionString(QStringLiteral("zasoby")));
        for (const QString& statement : pgDatabaseSetup())
            server.execute(statement);
        fillPriceList(server);
        server.execute(QStringLiteral("VACUUM ANALYZE Zasoby"));
    }

public:
    QString serverConnectionString() const
    {
        return m_cluster.connectionString(QStringLiteral("zasoby"));
    }

private:
    QTemporaryDir m_dir;
    PgTestCluster m_cluster;
};

void readWholeList(benchmark::State& state, Connection& conn)
{
    for (auto _ : state) {
        auto ds = std::make_unique<Dataset>(conn.query(QStringLiteral("SELECT * FROM Zasoby")));
        benchmark::DoNotOptimize(ds->rowCount());
        state.PauseTiming();
        ds.reset(); // freeing the rows is not part of the read
        state.ResumeTiming();
    }
    state.counters["rows"] = kItems;
}

void BM_ReadWholeList_File(benchmark::State& state)
{
    readWholeList(state, Lists::instance().file);
}
BENCHMARK(BM_ReadWholeList_File)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ReadWholeList_Server(benchmark::State& state)
{
    readWholeList(state, Lists::instance().server);
}
BENCHMARK(BM_ReadWholeList_Server)->Unit(benchmark::kMillisecond)->Iterations(7);

// 5 000 single-row updates inside one transaction, as the bulk price changes run
// them: on the server each statement runs under its own savepoint.
void updateInOneTransaction(benchmark::State& state, Connection& conn)
{
    constexpr int kUpdates = 5000;
    double price = 1.0;
    for (auto _ : state) {
        price += 1.0;
        Transaction t(conn);
        for (int id = 1; id <= kUpdates; ++id)
            conn.execute(QStringLiteral("UPDATE Zasoby SET NakCena = :N WHERE ID = %1").arg(id),
                         {{QStringLiteral("N"), price}});
        t.commit();
    }
    state.counters["rows"] = kUpdates;
}

void BM_UpdateInTransaction_File(benchmark::State& state)
{
    updateInOneTransaction(state, Lists::instance().file);
}
BENCHMARK(BM_UpdateInTransaction_File)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_UpdateInTransaction_Server(benchmark::State& state)
{
    updateInOneTransaction(state, Lists::instance().server);
}
BENCHMARK(BM_UpdateInTransaction_Server)->Unit(benchmark::kMillisecond)->Iterations(7);

// The same 5 000 updates through Connection::executeDeferred: the statements
// of the transaction go out in the session's pipeline without waiting.
void BM_UpdateInTransaction_ServerDeferred(benchmark::State& state)
{
    Connection& conn = Lists::instance().server;
    constexpr int kUpdates = 5000;
    double price = 1000.0;
    for (auto _ : state) {
        price += 1.0;
        Transaction t(conn);
        for (int id = 1; id <= kUpdates; ++id)
            conn.executeDeferred(
                QStringLiteral("UPDATE Zasoby SET NakCena = :N WHERE ID = %1").arg(id),
                {{QStringLiteral("N"), price}});
        t.commit();
    }
    state.counters["rows"] = kUpdates;
}
BENCHMARK(BM_UpdateInTransaction_ServerDeferred)->Unit(benchmark::kMillisecond)->Iterations(7);

// The server's own floor: a small libpq program sends the same 5 000 updates
// (one prepared statement, text parameters) in one pipelined transaction.
void BM_UpdateInTransaction_ServerFloor(benchmark::State& state)
{
    Lists::instance(); // the database is made
    PGconn* conn = PQconnectdb(Lists::instance().serverConnectionString().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(conn));
        PQfinish(conn);
        return;
    }
    PQclear(PQprepare(conn, "floor", "UPDATE Zasoby SET NakCena = $1 WHERE ID = $2", 0, nullptr));
    constexpr int kUpdates = 5000;
    double price = 2000.0;
    for (auto _ : state) {
        price += 1.0;
        const QByteArray priceText = QByteArray::number(price);
        PQenterPipelineMode(conn);
        PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
        int sent = 1;
        for (int id = 1; id <= kUpdates; ++id) {
            const QByteArray idText = QByteArray::number(id);
            const char* values[] = {priceText.constData(), idText.constData()};
            PQsendQueryPrepared(conn, "floor", 2, values, nullptr, nullptr, 0);
            ++sent;
        }
        PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
        ++sent;
        PQpipelineSync(conn);
        int failed = 0;
        for (int i = 0; i < sent; ++i) {
            PGresult* r = PQgetResult(conn);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                ++failed;
            PQclear(r);
            while (PGresult* extra = PQgetResult(conn))
                PQclear(extra);
        }
        PQclear(PQgetResult(conn)); // the sync
        PQexitPipelineMode(conn);
        if (failed) {
            state.SkipWithError("an update failed");
            break;
        }
    }
    PQfinish(conn);
    state.counters["rows"] = kUpdates;
}
BENCHMARK(BM_UpdateInTransaction_ServerFloor)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the cluster's programs run through QProcess
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
