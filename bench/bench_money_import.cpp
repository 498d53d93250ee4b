// The offer import from the accounting system's files: 10 000 orders with 100 000
// items (every other item with a stock card) into an empty firm, and the second
// run over the same files, which finds every order imported.

#include "import/MoneyImport.h"
#include "tools/MoneySample.h"

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kOrders = 10000;
constexpr int kItemsPerOrder = 10;

// One firm database and one set of import files, shared by both benchmarks and kept in a temporary
// folder until the program ends. The files are written once; only the firm is put back, by
// reset().
class Fixture {
public:
    static Fixture& instance()
    {
        static Fixture f;
        return f;
    }
    // The constructor writes the sample to these same two folders, so the import finds what was
    // generated.
    MoneyImportSettings settings() const
    {
        MoneyImportSettings s;
        s.agendaPath = m_dir.path() + QStringLiteral("/agenda/");
        s.yearPath = m_dir.path() + QStringLiteral("/2026/");
        return s;
    }
    QString pristine() const { return m_dir.path() + QStringLiteral("/pristine.MDB"); }
    // Must match the name bench::openBenchFirm() gives its database, because the constructor
    // copies the file from here.
    QString firmPath() const { return m_dir.path() + QStringLiteral("/BENCH.MDB"); }

    // The empty firm again.
    void reset()
    {
        // The connection is closed before its file is replaced, and the old file is removed
        // because QFile::copy() does not overwrite an existing one.
        db().agenda.close();
        QFile::remove(firmPath());
        QFile::copy(pristine(), firmPath());
        db().agenda.open(firmPath());
    }

private:
    Fixture()
    {
        // Static, so that it outlives this constructor: setUi() is handed its address.
        static bench::SilentUi silent;
        setUi(&silent);
        Connection& firm = bench::openBenchFirm(m_dir.path());
        // Closed while the file is copied, so that the pristine copy is taken from a database
        // nobody is writing to, and before anything is imported.
        firm.close();
        QFile::copy(firmPath(), pristine());
        firm.open(firmPath());
        const MoneyImportSettings s = settings();
        writeMoneySample(moneyBulkSample(kOrders, kItemsPerOrder), s.agendaPath, s.yearPath);
    }
    QTemporaryDir m_dir;
};

void BM_MoneyImport_10000Orders(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    const MoneyImportSettings s = f.settings();
    for (auto _ : state) {
        state.PauseTiming();
        // Without the reset the second pass would find the orders of the first and import none of
        // them. Copying the file back stays off the clock.
        f.reset();
        state.ResumeTiming();
        ProtocolLines protocol;
        MoneyImportCounters c;
        // A pass counts only with exactly 10 000 offers and 100 000 items, so a partial import
        // cannot pass for a fast one.
        if (ImportMoneyOffers(s, protocol, &c) != 0 || c.offers != kOrders ||
            c.items != qint64(kOrders) * kItemsPerOrder) {
            state.SkipWithError("the import did not finish as expected");
            break;
        }
    }
    state.counters["orders"] = kOrders;
    state.counters["items"] = kOrders * kItemsPerOrder;
}
BENCHMARK(BM_MoneyImport_10000Orders)->Unit(benchmark::kMillisecond)->Iterations(3);

// The weekly second run: every order is found among the offers.
void BM_MoneyImport_SecondRun(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    const MoneyImportSettings s = f.settings();
    ProtocolLines first;
    // Untimed, this fills the firm when the benchmark is run alone through a filter. After the
    // other benchmark the orders are already there.
    ImportMoneyOffers(s, first);
    for (auto _ : state) {
        ProtocolLines protocol;
        MoneyImportCounters c;
        // Any offer imported here would mean that the pass measured inserts and not the search for
        // existing orders.
        if (ImportMoneyOffers(s, protocol, &c) != 0 || c.offers != 0) {
            state.SkipWithError("the second run imported something");
            break;
        }
    }
}
BENCHMARK(BM_MoneyImport_SecondRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built before the benchmarks run, so that writing the sample is not charged to the first one
    // measured.
    Fixture::instance();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
