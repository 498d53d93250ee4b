// Migrating the firm with the price list of 100 000 items from its database file to
// a database on a server and back, through the same copy as `tarvel-cli migrate`
// (row counts and checksums of both sides included). The server is a throwaway
// PostgreSQL cluster on this machine that the benchmark starts itself, so the
// numbers show the copy and the engines, not a network.
#include "bench/BenchSupport.h"
#include "bench/GeneratedPriceList.h"
#include "store/Connection.h"
#include "store/DatabaseCopy.h"
#include "store/Schema.h"
#include "tests/support/PgTestCluster.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kPriceListItems = 100000;

class Firms {
public:
    static Firms& instance()
    {
        static Firms firms;
        return firms;
    }
    Connection file{QStringLiteral("file")};
    qint64 rows = 0; // all rows of the firm

    // A new, empty database on the server.
    QString newServerDatabase()
    {
        const QString connection =
            m_cluster.connectionString(QStringLiteral("firma%1").arg(++m_databases));
        EnsureServerDatabase(connection);
        return connection;
    }
    QString newFile() { return m_dir.filePath(QStringLiteral("ZPET%1.MDB").arg(++m_files)); }

private:
    Firms()
    {
        file.open(m_dir.filePath(QStringLiteral("FIRMA.MDB")), Connection::OpenMode::Create);
        createFirmSchema(file);
        bench::fillGeneratedPriceList(file, kPriceListItems);
        for (const TableChecksum& t : databaseChecksums(file, DatabaseKind::Firm))
            rows += t.rows;
        if (!m_cluster.isRunning()) {
            std::fprintf(stderr, "%s\n", qPrintable(m_cluster.error()));
            std::abort();
        }
    }

    QTemporaryDir m_dir;
    PgTestCluster m_cluster;
    int m_databases = 0;
    int m_files = 0;
};

void report(benchmark::State& state, const CopyResult& result)
{
    if (!result.complete())
        state.SkipWithError("the copy differs from its source");
}

void BM_Migrate_FileToServer(benchmark::State& state)
{
    Firms& firms = Firms::instance();
    for (auto _ : state) {
        state.PauseTiming();
        Connection server;
        server.openServer(firms.newServerDatabase());
        state.ResumeTiming();
        report(state, CopyDatabase(firms.file, server, DatabaseKind::Firm));
    }
    state.counters["rows"] = double(firms.rows);
    state.counters["rows/s"] =
        benchmark::Counter(double(firms.rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Migrate_FileToServer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Migrate_ServerToFile(benchmark::State& state)
{
    Firms& firms = Firms::instance();
    Connection server;
    server.openServer(firms.newServerDatabase());
    CopyDatabase(firms.file, server, DatabaseKind::Firm);
    for (auto _ : state) {
        state.PauseTiming();
        Connection file;
        file.open(firms.newFile(), Connection::OpenMode::Create);
        state.ResumeTiming();
        report(state, CopyDatabase(server, file, DatabaseKind::Firm));
    }
    state.counters["rows"] = double(firms.rows);
    state.counters["rows/s"] =
        benchmark::Counter(double(firms.rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Migrate_ServerToFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the cluster's programs run through QProcess
    bench::SilentUi ui;
    setUi(&ui);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setUi(nullptr);
    return 0;
}
