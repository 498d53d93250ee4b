// The bulk runs over a whole price list of 100 000 generated items (see
// GeneratedPriceList.h): repricing with values set (phase I writes them, phase II
// recalculates every item), repricing that only recalculates, and the bulk text
// edit. Beside them the floor: the sqlite3 shell running the same number of
// single-row UPDATEs of Zasoby in one transaction on a copy of the same file,
// measured in the same run.
//
//   build/bench/bench_repricing --benchmark_repetitions=3
#include "pricelist/BulkTextUpdate.h"
#include "pricelist/Repricing.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"

#include "bench/BenchSupport.h"
#include "bench/GeneratedPriceList.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 100000;

class Fixture {
public:
    static Fixture& instance()
    {
        static Fixture f;
        return f;
    }
    QString firmPath() const { return app().firmDatabasePath(); }
    QString folder() const { return m_dir.path(); }

private:
    Fixture()
    {
        static bench::SilentUi silent;
        setUi(&silent);
        Connection& firm = bench::openBenchFirm(m_dir.path());
        firmSettings().vatBasic = 21;
        firmSettings().vatReduced = 12;
        app().stampsSuspended = true; // the set-up writes no change stamps
        bench::fillGeneratedPriceList(firm, kItems);
        app().stampsSuspended = false;
    }
    QTemporaryDir m_dir;
};

struct Quiet : BulkProgress {};

void report(benchmark::State& state, qint64 items)
{
    state.counters["items"] = double(items);
}

void BM_Repricing_SetValues(benchmark::State& state)
{
    Fixture::instance();
    RepricingSettings s;
    s.setValues = true;
    s.nakCena = {true, ValueAction::Multiply, 1.07};
    s.marze = {true, ValueAction::Raise, 1};
    RepricingResult result;
    for (auto _ : state) {
        Quiet progress;
        if (RunRepricing(s, BulkSelection{}, progress, result) != 0 || result.set != kItems ||
            result.recalculated != kItems)
            state.SkipWithError("the run did not reprice every item");
    }
    report(state, result.set);
}
BENCHMARK(BM_Repricing_SetValues)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Repricing_RecalculateOnly(benchmark::State& state)
{
    Fixture::instance();
    RepricingResult result;
    for (auto _ : state) {
        Quiet progress;
        if (RunRepricing(RepricingSettings{}, BulkSelection{}, progress, result) != 0 ||
            result.recalculated != kItems)
            state.SkipWithError("the run did not recalculate every item");
    }
    report(state, result.recalculated);
}
BENCHMARK(BM_Repricing_RecalculateOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BulkTextUpdate(benchmark::State& state)
{
    Fixture::instance();
    BulkTextSettings s;
    s.text(BulkTextField::TextMJ) = {true, QStringLiteral("ks")};
    s.text(BulkTextField::Katalog) = {true, QStringLiteral("K-100")};
    s.checkIdentif = true;
    s.identifAction = IdentifierChange::Add;
    s.identif = QStringLiteral("_AKCE_");
    BulkTextResult result;
    for (auto _ : state) {
        Quiet progress;
        if (RunBulkTextUpdate(s, BulkSelection{}, progress, result) != 0 ||
            result.changed != kItems)
            state.SkipWithError("the run did not change every item");
    }
    report(state, result.changed);
}
BENCHMARK(BM_BulkTextUpdate)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the sqlite3 shell, single-row UPDATEs in one transaction on a copy
// of the firm file: 100 000 (one per item, as a recalculation or the bulk text
// edit writes) or 200 000 (two per item, as repricing with values set writes).
void BM_Sqlite3Shell_SingleRowUpdates(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    const QString copy = f.folder() + QStringLiteral("/floor.db");
    const QString script = f.folder() + QStringLiteral("/updates.sql");
    {
        QFile out(script);
        out.open(QIODevice::WriteOnly);
        out.write("BEGIN;\n");
        const Dataset ids = db().agenda.query(QStringLiteral("SELECT ID FROM Zasoby"));
        for (int pass = 0; pass < state.range(0) / kItems; ++pass)
            for (int r = 0; r < ids.rowCount(); ++r)
                out.write("UPDATE Zasoby SET NakCena = NakCena * 1.07, Chyba = 1 WHERE ID = " +
                          QByteArray::number(ids.integer(r, 0)) + ";\n");
        out.write("COMMIT;\n");
    }
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(f.firmPath(), copy);
        state.ResumeTiming();
        QProcess p;
        p.setStandardInputFile(script);
        p.start(sqlite3, {copy});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
    state.counters["updates"] = double(state.range(0));
}
BENCHMARK(BM_Sqlite3Shell_SingleRowUpdates)
    ->Arg(kItems)
    ->Arg(2 * kItems)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
