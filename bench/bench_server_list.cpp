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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the cluster's programs run through QProcess
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
