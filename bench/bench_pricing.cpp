// Price recalculation of a whole price list: RecalculateItem over 100 000 items of
// a generated firm database (items in price groups with two or three levels, some
// of them fixed), the way repricing and the import run it. Like those bulk runs,
// the loop suspends the single-statement change stamps and groups its statements
// into transactions of 5 000 items (one Transaction, commitAndContinue per batch).
//
// Also the price rules themselves, per call.
#include "pricelist/ItemCard.h"
#include "pricelist/PriceGroupTables.h"
#include "pricelist/Pricing.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "store/Transaction.h"

#include "bench/GeneratedPriceList.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kItems = 100000;
constexpr int kTransactionSize = 5000;

// The firm database with the generated price list, open as db().agenda.
class GeneratedFirm {
public:
    static GeneratedFirm& instance()
    {
        static GeneratedFirm firm;
        return firm;
    }

private:
    GeneratedFirm()
    {
        AppState& state = app();
        state.dataFolder = m_dir.path() + QStringLiteral("/");
        state.lockFolder = state.dataFolder + QStringLiteral("LOCK/");
        state.currentFirm = QStringLiteral("FIRMA1");
        QDir().mkpath(state.lockFolder);
        firmSettings().vatBasic = 21;
        firmSettings().vatReduced = 12;

        Connection& firm = db().agenda;
        firm.open(state.firmDatabasePath(), Connection::OpenMode::Create);
        state.stampsSuspended = true; // a bulk insert, like the import
        createFirmSchema(firm);
        bench::fillGeneratedPriceList(firm, kItems);
        state.stampsSuspended = false;
        const Dataset ids = firm.query(QStringLiteral("SELECT ID FROM Zasoby ORDER BY ID"));
        for (int r = 0; r < ids.rowCount(); ++r)
            m_ids.push_back(ids.integer(r, 0));
    }

public:
    std::vector<qint64> m_ids;

private:
    QTemporaryDir m_dir;
};

void BM_RecalculateItem_PriceList(benchmark::State& state)
{
    GeneratedFirm& generated = GeneratedFirm::instance();
    Connection& firm = db().agenda;
    app().stampsSuspended = true;
    for (auto _ : state) {
        // What a bulk run opens before its loop.
        db().adqCenSkup.setQuery(&firm, QStringLiteral("SELECT * FROM CenSkup"));
        db().adqCenSkup.open();
        LoadPriceGroupLevels(0);
        // The selection is read once and each of its rows recalculated.
        const Dataset items = firm.query(QStringLiteral("SELECT * FROM Zasoby"));
        int failed = 0;
        const int count = items.rowCount();
        Transaction batch(firm);
        for (int row = 0; row < count; ++row) {
            if (RecalculateItem(items, row) != 0)
                ++failed;
            if ((row + 1) % kTransactionSize == 0 && row + 1 < count)
                batch.commitAndContinue();
        }
        batch.commit();
        if (failed)
            state.SkipWithError("an item failed to recalculate");
    }
    app().stampsSuspended = false;
    state.counters["items"] = double(generated.m_ids.size());
    state.counters["time_per_item"] =
        benchmark::Counter(double(generated.m_ids.size()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalculateItem_PriceList)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RoundPrice(benchmark::State& state)
{
    long double x = 12.3456L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RoundPrice(x, 1));
        x += 0.0001L;
    }
}
BENCHMARK(BM_RoundPrice);

void BM_ComputedLevelPrice(benchmark::State& state)
{
    PriceLevel level;
    level.typHodnoty = LevelDiscount;
    level.hodnota = 10;
    level.zaok = ToUnits;
    long double base = 121;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputedLevelPrice(level, true, base, 80, 21));
        base += 0.01L;
    }
}
BENCHMARK(BM_ComputedLevelPrice);

} // namespace

BENCHMARK_MAIN();
