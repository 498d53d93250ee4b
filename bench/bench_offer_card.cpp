// The offer card with an offer of 1 000 items: opening it (header, items and
// documents read into the card), the totals, and saving it (header, 1 000 item
// updates, links).
//
// Each run generates its firm database in a temporary folder.
#include "bench/BenchSupport.h"
#include "offers/OfferCard.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "store/Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 1000;

// The firm with its single offer, built once and shared by all three benchmarks. The folder and
// the silent UI are members of a static object, so both last until the program ends.
struct Fixture {
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }
    QTemporaryDir dir;
    bench::SilentUi silent;

private:
    Fixture()
    {
        // Installed before the firm is opened, so the silent UI is already in place for everything
        // that follows.
        setUi(&silent);
        Connection& firm = bench::openBenchFirm(dir.path());
        // The same two rates, 21 and 12, stand in the offer's header and are the only ones its
        // items use.
        firmSettings().vatBasic = 21;
        firmSettings().vatReduced = 12;
        firm.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, IDStav, SazDPHZakl, "
                                    "SazDPHSniz, NabZaok) VALUES ('NB00001', 'Velká', 1, 21, 12, "
                                    "1)"));
        // Read straight after the header's insert, before the item inserts below can change the
        // last id. It ties the items to the offer.
        const qint64 offer = firm.lastInsertId();
        // One transaction around the loop, so the 1 000 inserts share a single commit.
        Transaction fill(firm);
        for (int i = 0; i < kItems; ++i) {
            // Net prices run from 10 to 106 and then repeat; every third item, 334 of them, takes
            // the reduced rate.
            const double net = 10 + i % 97;
            const double rate = i % 3 == 0 ? 12 : 21;
            // The quantity is fixed at 2 and the cost is 70 % of the price, so the profit is 2 *
            // 0.3 = 0.6 of the net price. Item 0 has net 10 at 12 %: 11.20 with VAT per unit, 20
            // and 22.40 for the line, 2.40 VAT, cost 7 and profit 6.
            firm.execute(
                QStringLiteral("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, "
                               "PocetMJ, NakCena, ProdCena, SazbaDPH, PCBDPHMJ, PCSDPHMJ, "
                               "PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskPol, MJ, Identif) VALUES "
                               "(:C, :O, :P, :K, 2, :N, :S, :R, :S, :G, :B, :BG, :V, :Z, 'ks', "
                               "'_ELE_')"),
                {{"C", offer},
                 {"O", i + 1},
                 {"P", QStringLiteral("Položka číslo %1").arg(i)},
                 {"K", QStringLiteral("K-%1").arg(i)},
                 {"N", net * 0.7},
                 {"S", net},
                 {"R", rate},
                 {"G", net * (1 + rate / 100)},
                 {"B", 2 * net},
                 {"BG", 2 * net * (1 + rate / 100)},
                 {"V", 2 * net * rate / 100},
                 {"Z", 0.6 * net}});
        }
        fill.commit();
        // OfferCard::open() takes no offer number, so the list is opened here and placed on its
        // only row, the offer just filled.
        Dataset& list = db().adqNabidky;
        list.setQuery(&firm, QStringLiteral("SELECT * FROM Nabidky"));
        list.open();
        list.first();
    }
};

// Opening the card on the offer for editing, and closing it without saving.
void BM_OpenCard(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        // A new card for each pass, so constructing, closing and destroying it are timed along
        // with the opening.
        OfferCard card;
        card.open(OfferCard::Mode::Edit);
        benchmark::DoNotOptimize(card.items().rowCount());
        card.close(false);
    }
}
BENCHMARK(BM_OpenCard)->Unit(benchmark::kMillisecond)->Iterations(10);

// UpdateOfferTotals over the 1 000 items.
void BM_Totals(benchmark::State& state)
{
    Fixture::instance();
    OfferCard card;
    // Opened once, outside the loop, so that reading the items does not count towards the totals.
    card.open(OfferCard::Mode::Edit);
    for (auto _ : state)
        benchmark::DoNotOptimize(card.totals().celkem);
    card.close(false);
}
BENCHMARK(BM_Totals)->Unit(benchmark::kMillisecond)->Iterations(50);

// OK on the opened card: the header and every item written back.
void BM_SaveCard(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        // Only save() is meant to be on the clock, so opening and closing the card are kept out of
        // it.
        state.PauseTiming();
        OfferCard card;
        card.open(OfferCard::Mode::Edit);
        state.ResumeTiming();
        card.save();
        state.PauseTiming();
        card.close(true);
        // The timer must be running again when the pass ends, because the next one starts by
        // pausing it. The card is destroyed after this line, so its destructor is timed.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveCard)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Filling the firm happens here, ahead of the first measurement; the calls in the benchmarks
    // then just return the finished fixture.
    Fixture::instance();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
