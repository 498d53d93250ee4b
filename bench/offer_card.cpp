// The offer card with an offer of 1 000 items: opening it (header, items and
// documents read into the card), the totals, and saving it (header, 1 000 item
// updates, links).
//
// Each run generates its firm database in a temporary folder.
#include "offers/OfferCard.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "store/Schema.h"
#include "store/Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 1000;

// Answers every confirmation with Yes and shows nothing.
class SilentUi : public Ui {
public:
    void information(const QString&) override {}
    void warning(const QString&) override {}
    void error(const QString&) override {}
    bool confirm(const QString&) override { return true; }
    // Unlike confirm, this answers false and leaves the text untouched; the choosers below return
    // a null string.
    bool inputText(const QString&, const QString&, QString&) override { return false; }
    void showWorking(bool, const QString&, bool) override {}
    void processEvents() override {}
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int exec(QDialog&) override { return 0; }
    // Reports success without starting anything, as do the two calls below.
    ShellResult openUrl(const QString&) override { return ShellResult::Ok; }
    ShellResult startProgram(const QString&, const QStringList&) override
    {
        return ShellResult::Ok;
    }
    ShellResult startCalculator() override { return ShellResult::Ok; }
};

// The state shared by the three benchmarks: one temporary firm with one offer, built on the first
// call of instance() and kept until the program ends. What BM_SaveCard writes therefore stays in
// the database for whatever runs after it.
struct Fixture {
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }
    // Declared first, so it is destroyed last and the folder outlives `silent`. Both members exist
    // before the constructor body uses them.
    QTemporaryDir dir;
    SilentUi silent;

private:
    Fixture()
    {
        setUi(&silent);
        AppState& s = app();
        // Paths are joined by plain concatenation, here and for the lock folder and database
        // below, so the folder has to end with a slash.
        s.dataFolder = dir.path() + QLatin1Char('/');
        s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
        s.currentFirm = QStringLiteral("BENCH");
        QDir().mkpath(s.lockFolder);
        Connection& firm = db().agenda;
        // The database is new and empty; the schema must be created before the first insert.
        firm.open(s.dataFolder + QStringLiteral("BENCH.MDB"), Connection::OpenMode::Create);
        createFirmSchema(firm);
        firmSettings().vatBasic = 21;
        firmSettings().vatReduced = 12;
        firm.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, IDStav, SazDPHZakl, "
                                    "SazDPHSniz, NabZaok) VALUES ('NB00001', 'Velká', 1, 21, 12, "
                                    "1)"));
        // Taken before the items are inserted, as their inserts would replace the last ID.
        const qint64 offer = firm.lastInsertId();
        // One transaction around all item inserts, instead of one for each of the 1 000 rows.
        firm.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < kItems; ++i) {
            // Net prices run from 10 to 106 and every third item has the 12 % rate. For i = 0 the
            // net price is 10 and the price with tax 11.2; the quantity of 2 makes 20 net, 2.4 tax
            // and 22.4 in total. The cost is 7, so the profit is 2 × 3 = 6, which is 0.6 × net.
            const double net = 10 + i % 97;
            const double rate = i % 3 == 0 ? 12 : 21;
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
        firm.execute(QStringLiteral("COMMIT"));
        Dataset& list = db().adqNabidky;
        list.setQuery(&firm, QStringLiteral("SELECT * FROM Nabidky"));
        list.open();
        // A card is opened with a mode only and is handed no offer, so the shared list is put on
        // the offer here.
        list.first();
    }
};

// Opening the card on the offer for editing, and closing it without saving.
void BM_OpenCard(benchmark::State& state)
{
    Fixture::instance();
    for (auto _ : state) {
        // A new card for each pass, so its construction and destruction are timed together with
        // opening and closing.
        OfferCard card;
        card.open(OfferCard::Mode::Edit);
        // Uses the row count, so that the compiler cannot drop the read.
        benchmark::DoNotOptimize(card.items().rowCount());
        card.close(false);
    }
}
// A fixed number of passes, in place of the library's own choice.
BENCHMARK(BM_OpenCard)->Unit(benchmark::kMillisecond)->Iterations(10);

// UpdateOfferTotals over the 1 000 items.
void BM_Totals(benchmark::State& state)
{
    Fixture::instance();
    OfferCard card;
    // The card is opened once outside the loop, which leaves only the totals in the measured time.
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
        // Opening and closing are kept out of the measured time; the clock runs for save(). Every
        // pass needs its own opened card, because the previous one was closed after saving.
        state.PauseTiming();
        OfferCard card;
        card.open(OfferCard::Mode::Edit);
        state.ResumeTiming();
        card.save();
        state.PauseTiming();
        card.close(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveCard)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Builds the database before any benchmark starts, so the first one run does not have to do
    // it.
    Fixture::instance();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
