// The price list at 100 000 items: reading the list, sorting it by description,
// filtering it, quick search, and formatting a screen of grid cells.
//
// The data is generated once into a database in the temporary folder with the
// columns of the price-list table, and reused by later runs; run with
// --benchmark_counters_tabular=true for a table.
#include "bench/PriceListItems.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/DbError.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

class PriceList {
public:
    static PriceList& instance()
    {
        static PriceList list;
        return list;
    }
    Connection& connection() { return m_conn; }
    // One read of the whole list, shared by the benchmarks that start from it.
    const Dataset& items()
    {
        if (!m_items.isOpen())
            m_items = m_conn.query(QStringLiteral("SELECT * FROM Zasoby"));
        return m_items;
    }

private:
    // The generated file is kept in the temporary folder for the next run.
    PriceList()
    {
        const QString path = QDir::temp().filePath(QStringLiteral("tarvel-bench-zasoby-1.db"));
        if (QFileInfo::exists(path)) {
            try {
                m_conn.open(path);
                if (m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby")).toInt() == kItems)
                    return;
            } catch (const DbError&) {
                // an unfinished or foreign file: generate anew
            }
            m_conn.close();
            QFile::remove(path);
        }
        m_conn.open(path, Connection::OpenMode::Create);
        fillPriceList(m_conn);
    }

    Connection m_conn{QStringLiteral("bench")};
    Dataset m_items;
};

void BM_ReadWholeList(benchmark::State& state)
{
    Connection& conn = PriceList::instance().connection();
    for (auto _ : state) {
        auto ds = std::make_unique<Dataset>(conn.query(QStringLiteral("SELECT * FROM Zasoby")));
        benchmark::DoNotOptimize(ds->rowCount());
        state.PauseTiming();
        ds.reset(); // freeing the rows is not part of the read
        state.ResumeTiming();
    }
    state.counters["rows"] = kItems;
}
BENCHMARK(BM_ReadWholeList)->Unit(benchmark::kMillisecond)->Iterations(5);

// First sort by description after the list was read: collation keys and sort.
void BM_SortByPopis(benchmark::State& state)
{
    const Dataset& items = PriceList::instance().items();
    for (auto _ : state) {
        state.PauseTiming();
        Dataset ds = items; // a copy has no keys yet
        state.ResumeTiming();
        ds.sortBy(QStringLiteral("Popis"));
        benchmark::DoNotOptimize(ds.storageRow(0));
    }
}
BENCHMARK(BM_SortByPopis)->Unit(benchmark::kMillisecond)->Iterations(5);

// Sorting again by description (the keys are kept until the data changes).
void BM_ResortByPopis(benchmark::State& state)
{
    Dataset ds = PriceList::instance().items();
    ds.sortBy(QStringLiteral("Popis"));
    bool ascending = false;
    for (auto _ : state) {
        ds.sortBy(QStringLiteral("Popis"), ascending);
        ascending = !ascending;
    }
}
BENCHMARK(BM_ResortByPopis)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SortByPrice(benchmark::State& state)
{
    Dataset ds = PriceList::instance().items();
    bool ascending = true;
    for (auto _ : state) {
        ds.sortBy(QStringLiteral("PrCenaSDPH"), ascending);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByPrice)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FilterLike(benchmark::State& state)
{
    Dataset ds = PriceList::instance().items();
    for (auto _ : state) {
        ds.setFilter(QStringLiteral("Popis LIKE '*kabel*'"));
        state.PauseTiming();
        state.counters["shown"] = ds.rowCount();
        ds.clearFilter();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterLike)->Unit(benchmark::kMillisecond)->Iterations(10);

// The filter the price-list dialog builds, on a list sorted by description.
void BM_FilterDialogOnSortedList(benchmark::State& state)
{
    Dataset ds = PriceList::instance().items();
    ds.sortBy(QStringLiteral("Popis"));
    for (auto _ : state) {
        ds.setFilter(QStringLiteral(
            "((Popis LIKE '*zásuvka*') AND (Dostupnost = 'S') AND (Identif LIKE '_A_B_')) OR "
            "((Popis LIKE '*zásuvka*') AND (Dostupnost = 'S') AND (PrCenaSDPH >= 1000))"));
        state.PauseTiming();
        state.counters["shown"] = ds.rowCount();
        ds.clearFilter();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterDialogOnSortedList)->Unit(benchmark::kMillisecond)->Iterations(10);

// The quick search of the list: one locate per keystroke on the sort field.
void BM_LocatePrefixOnSortedPopis(benchmark::State& state)
{
    Dataset ds = PriceList::instance().items();
    ds.sortBy(QStringLiteral("Popis"));
    const QStringList typed = {"k",   "ka",    "kab", "kabe",       "kabel", "č",   "či",
                               "čid", "z",     "zá",  "zás",        "ch",    "chr", "ř",
                               "řad", "ŠROUB", "sv",  "svítidlo p", "xyz"};
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ds.locate(QStringLiteral("Popis"), typed[i], LocateMode::Prefix));
        i = (i + 1) % typed.size();
    }
}
BENCHMARK(BM_LocatePrefixOnSortedPopis)->Unit(benchmark::kMicrosecond);

// One screen of the price-list grid: 40 rows of the default columns.
void BM_GridScreenOfCells(benchmark::State& state)
{
    Dataset ds = PriceList::instance().items();
    ds.sortBy(QStringLiteral("Popis"));
    QList<DatasetColumn> columns;
    for (const char* f : {"Popis", "Katalog", "PrCenaBDPH", "PrCenaSDPH", "Zkratka", "PLU",
                          "TextMJ", "NakCena", "SazbaDPH", "BarCode", "Dostupnost"}) {
        DatasetColumn c;
        c.field = QString::fromLatin1(f);
        c.title = c.field;
        c.decimals = 2;
        c.thousands = true;
        columns << c;
    }
    DatasetModel model(&ds, columns);
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + 40; ++r)
            for (int c = 0; c < columns.size(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
        top = (top + 40) % (kItems - 40);
    }
    state.counters["cells"] = 40 * columns.size();
}
BENCHMARK(BM_GridScreenOfCells)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
