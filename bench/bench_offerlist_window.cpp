// The offer list at 10 000 offers (offscreen Qt): opening the list up to the first
// painted rows, applying a filter of several conditions, sorting the filtered list
// by "Celkem s DPH", and the sums of "Součet".
//
// Each run generates its firm database in a temporary folder.
#include "bench/BenchSupport.h"
#include "offers/OfferList.h"
#include "offers/ui/TfrmNabidky.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/OleDate.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "store/Ui.h"
#include "store/ui/ListGrid.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times the offer window on a generated firm database, keeping the cost of building both out of
// the figures. Fixture creates the database, the window and the open list once, and the four
// benchmarks then share that one list in the order they are registered. A benchmark that changes
// the list therefore has to leave it usable for the next, above all without a filter. Where the
// grid takes part, the timed section ends in a direct repaint, so painting is counted too.
constexpr int kOffers = 10000;

void fill(Connection& conn, int count)
{
    static const QStringList firms = {"Elektro", "Stavby", "Instal",   "Montáže", "Řemesla",
                                      "Služby",  "Obchod", "Technika", "Čištění", "Žaluzie"};
    static const QStringList topics = {"Kamerový systém", "Kabeláž",     "Rozvaděč",
                                       "Osvětlení",       "Zabezpečení", "Servis"};
    // The fixed seed produces the same offers on every run, so timings from different runs compare
    // equal data.
    QRandomGenerator rng(11);
    const double start = toOleDate(QDate(2020, 1, 1));
    // One transaction spans all the inserts, which spares the database a commit for each of the 10
    // 000 rows.
    Transaction fill(conn);
    for (int i = 0; i < count; ++i) {
        QVariantMap p;
        // The draw is a whole number of hundredths from 0 to 9999999, so the amount lies between 0
        // and 99999.99.
        const double withoutVat = double(rng.bounded(10000000)) / 100.0;
        // Whole days are added to the start, 0 to 1999 of them, so the issue dates run from 1
        // January 2020 to 22 June 2025 and reach beyond both ends of the range in benchFilter().
        const double issued = start + rng.bounded(2000);
        // Padding to six digits (i = 0 gives NB000001) makes the text order of Doklad the same as
        // the numeric order.
        p["Doklad"] = QStringLiteral("NB%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        p["AdrNazev"] = QStringLiteral("%1 %2 s.r.o.")
                            .arg(firms[int(rng.bounded(firms.size()))])
                            .arg(rng.bounded(100000));
        p["AdrCislo"] = rng.bounded(5000) + 1;
        p["Popis"] = topics[int(rng.bounded(topics.size()))];
        p["IDStav"] = rng.bounded(7);
        p["B"] = withoutVat;
        p["S"] = withoutVat * 1.21;
        p["Z"] = withoutVat * 0.2;
        p["Vyst"] = issued;
        p["Plat"] = issued + 30;
        // About two thirds of the offers get an empty QVariant here, which leaves DatVyrizeni
        // without a value.
        p["Vyr"] = rng.bounded(3) == 0 ? QVariant(issued + 10) : QVariant();
        conn.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, AdrNazev, AdrCislo, Popis, "
                                    "IDStav, CelkemBDPH, Celkem, Zisk, DatVystaveni, "
                                    "DatPlatnosti, DatVyrizeni) VALUES (:Doklad, :AdrNazev, "
                                    ":AdrCislo, :Popis, :IDStav, :B, :S, :Z, :Vyst, :Plat, :Vyr)"),
                     p);
    }
    fill.commit();
}

// The conditions are matched to the data of fill(): one state of seven, one firm word of ten, and
// date and amount ranges that each cut off part of the rows. Changing the generated values changes
// how many rows pass.
OfferFilter benchFilter()
{
    OfferFilter f;
    f.byState = true;
    f.state = 1;
    f.byIssued = true;
    f.issuedFrom = QDate(2021, 1, 1);
    f.issuedTo = QDate(2024, 6, 30);
    f.byFirmText = true;
    f.firmText = QStringLiteral("stavby");
    f.byAmount = true;
    f.amountWithVat = false;
    f.amountFrom = 1000;
    f.amountTo = 80000.5;
    return f;
}

struct Fixture {
    // The function-local static is built on the first call, which must come after QApplication
    // exists because the constructor creates a widget.
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }
    QTemporaryDir dir;
    bench::SilentUi silent;
    TfrmNabidky* window = nullptr;

private:
    Fixture()
    {
        // The silent Ui is installed before anything else runs; it is a member, so it lives as
        // long as the fixture whose address was handed out.
        setUi(&silent);
        bench::openBenchFirm(dir.path());
        fill(db().agenda, kOffers);
        window = new TfrmNabidky;
        window->resize(1000, 650);
        offerList().open();
        window->prepare(ListWindowMode::Browse);
        window->show();
        QApplication::processEvents();
    }
};

void paint(TfrmNabidky* window)
{
    // repaint() paints at once, whereas update() would only queue the work and let it fall outside
    // the timed section.
    window->grid()->viewport()->repaint();
}

// Opening the list: the query read and sorted by Doklad, the grid reset on the
// remembered row and its first rows painted in their state colours.
void BM_OpenList(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    for (auto _ : state) {
        state.PauseTiming();
        // Closing the list, refreshing the grid and draining pending events happen with the clock
        // stopped, so each iteration times an opening from the closed state.
        offerList().close();
        f.window->grid()->reload();
        QApplication::processEvents();
        state.ResumeTiming();
        offerList().open();
        f.window->prepare(ListWindowMode::Browse);
        paint(f.window);
    }
    state.counters["rows"] = OfferList::query().rowCount();
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Filtr" OK: state, issue dates, firm text and amount; the grid shown anew.
void BM_ApplyFilter(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    const OfferFilter filter = benchFilter();
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration's filter is lifted off the clock, so each timed pass filters the
        // full list again.
        offerList().applyFilter(OfferFilter{.active = false});
        state.ResumeTiming();
        offerList().applyFilter(filter);
        f.window->grid()->reload();
        f.window->updateButtons();
        paint(f.window);
    }
    state.counters["rows"] = OfferList::query().rowCount();
    // The row counter is read first, then the filter is removed, because the benchmarks that
    // follow work on the same list.
    offerList().applyFilter(OfferFilter{.active = false});
}
BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond)->Iterations(20);

// Sorting the whole list by another column (the filter stays when one is set).
void BM_SortByTotal(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    bool flip = false;
    for (auto _ : state) {
        // The first pass sorts by Celkem and the next by Doklad, so no pass finds the list already
        // in its order. The reported time is the mean of both sorts, and the tenth pass ends on
        // Doklad.
        offerList().setSortField(flip ? QStringLiteral("Doklad") : QStringLiteral("Celkem"));
        flip = !flip;
        f.window->grid()->reload();
        paint(f.window);
    }
}
BENCHMARK(BM_SortByTotal)->Unit(benchmark::kMillisecond)->Iterations(10);

// "Součet" over all 10 000 rows.
void BM_SumAll(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(offerList().sum());
}
BENCHMARK(BM_SumAll)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Building the fixture here keeps the 10 000 inserts and the window creation out of the first
    // benchmark.
    Fixture::instance();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
