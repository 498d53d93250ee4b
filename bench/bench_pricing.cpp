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

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kItems = 100000;
constexpr int kTransactionSize = 5000;

struct GroupShape {
    const char* code;
    bool vlastni;
    bool sdph;
    int zaok;
    bool prepocitat;
    int typHodnoty;
    double marze;
    double rabat;
    // Levels: code, fixed, type, value, base, rounding, with VAT.
    struct L {
        const char* code;
        bool fixed;
        int typ;
        double hodnota;
        int vych;
        int zaok;
        bool sdph;
    };
    std::vector<L> levels;
};

const std::vector<GroupShape>& groupShapes()
{
    static const std::vector<GroupShape> targets = {
        {"KABELY",
         false,
         false,
         2,
         true,
         0,
         35,
         0,
         {{"VO", false, 0, 10, 0, 2, false}, {"PARTNER", false, 1, 15, 1, 2, false}}},
        {"JISTICE",
         false,
         true,
         1,
         true,
         1,
         0,
         28,
         {{"VO", false, 0, 8, 0, 1, true},
          {"PARTNER", false, 1, 12, 1, 1, false},
          {"AKCE", true, 0, 0, 0, 1, true}}},
        {"ZASUVKY",
         true,
         false,
         0,
         false,
         0,
         0,
         0,
         {{"VO", false, 0, 12, 0, 0, false}, {"AKCE", true, 0, 0, 0, 0, true}}},
        {"SVITIDLA",
         false,
         true,
         1,
         true,
         0,
         45,
         0,
         {{"VO", false, 2, 20, 1, 1, true},
          {"AKCE", true, 0, 0, 0, 1, true},
          {"SERVIS", true, 0, 0, 0, 2, false}}},
        {"PRACE",
         true,
         false,
         1,
         false,
         0,
         0,
         0,
         {{"PARTNER", false, 0, 5, 0, 1, false}, {"SERVIS", true, 0, 0, 0, 1, false}}},
        {"KRABICE",
         false,
         false,
         2,
         true,
         0,
         50,
         0,
         {{"VO", false, 0, 15, 0, 2, false}, {"PARTNER", false, 1, 20, 1, 2, false}}},
    };
    return targets;
}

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
        Transaction fill(firm);
        for (const GroupShape& g : groupShapes()) {
            firm.execute(QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis, Vlastni, SDPH, Zaok, "
                                        "Prepocitat, TypHodnoty, Marze, Rabat) VALUES (:Zkratka, "
                                        ":Popis, :Vlastni, :SDPH, :Zaok, :Prepocitat, "
                                        ":TypHodnoty, :Marze, :Rabat)"),
                         {{"Zkratka", g.code},
                          {"Popis", g.code},
                          {"Vlastni", g.vlastni},
                          {"SDPH", g.sdph},
                          {"Zaok", g.zaok},
                          {"Prepocitat", g.prepocitat},
                          {"TypHodnoty", g.typHodnoty},
                          {"Marze", g.marze},
                          {"Rabat", g.rabat}});
            const qint64 id = firm.lastInsertId();
            for (const GroupShape::L& l : g.levels) {
                firm.execute(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, "
                                            "Prepocitat, TypHodnoty, Hodnota, VychCena, Zaok, "
                                            "SDPH, Prevzato) VALUES (:IDCenSkup, :Zkratka, "
                                            ":Prepocitat, :TypHodnoty, :Hodnota, :VychCena, "
                                            ":Zaok, :SDPH, :Prevzato)"),
                             {{"IDCenSkup", id},
                              {"Zkratka", l.code},
                              {"Prepocitat", !l.fixed},
                              {"TypHodnoty", l.typ},
                              {"Hodnota", l.hodnota},
                              {"VychCena", l.vych},
                              {"Zaok", l.zaok},
                              {"SDPH", l.sdph},
                              {"Prevzato", false}});
            }
        }
        QRandomGenerator rng(7);
        const double rates[] = {21, 21, 21, 12, 0};
        const QString insert = QStringLiteral(
            "INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, PrCenaSDPH, PrCenaBDPH, SDPH, "
            "SazbaDPH, Zaok, Prepocitat, TypHodnoty, Marze, Rabat, CenSkupina, Chyba, "
            "CenHlad1, PrCenaSDPH1, PrCenaBDPH1, SDPH1, CenHlad2, PrCenaSDPH2, PrCenaBDPH2, "
            "SDPH2, CenHlad3, PrCenaSDPH3, PrCenaBDPH3, SDPH3) VALUES (:Sklad, :Skupina, "
            ":Popis, :NakCena, :PrCenaSDPH, :PrCenaBDPH, :SDPH, :SazbaDPH, :Zaok, :Prepocitat, "
            ":TypHodnoty, :Marze, :Rabat, :CenSkupina, :Chyba, :CenHlad1, :PrCenaSDPH1, "
            ":PrCenaBDPH1, :SDPH1, :CenHlad2, :PrCenaSDPH2, :PrCenaBDPH2, :SDPH2, :CenHlad3, "
            ":PrCenaSDPH3, :PrCenaBDPH3, :SDPH3)");
        for (int i = 0; i < kItems; ++i) {
            const double purchase = double(rng.bounded(1, 500000)) / 100;
            const int groupIndex = int(rng.bounded(int(groupShapes().size()) + 1));
            QVariantMap p = {{"Sklad", 1 + i % 3},
                             {"Skupina", 1 + i % 40},
                             {"Popis", QStringLiteral("Položka %1").arg(i)},
                             {"NakCena", purchase},
                             {"PrCenaSDPH", purchase * 1.5},
                             {"PrCenaBDPH", purchase * 1.3},
                             {"SDPH", rng.bounded(2) == 1},
                             {"SazbaDPH", rates[rng.bounded(5)]},
                             {"Zaok", int(rng.bounded(3))},
                             {"Prepocitat", rng.bounded(2) == 1},
                             {"TypHodnoty", int(rng.bounded(2))},
                             {"Marze", double(rng.bounded(10, 60))},
                             {"Rabat", double(rng.bounded(5, 40))},
                             {"Chyba", false}};
            QString group;
            int slot = 1;
            if (groupIndex < int(groupShapes().size())) {
                const GroupShape& g = groupShapes()[size_t(groupIndex)];
                group = QString::fromLatin1(g.code);
                for (const GroupShape::L& l : g.levels) {
                    if (!l.fixed)
                        continue;
                    const QString n = QString::number(slot++);
                    p.insert("CenHlad" + n, l.code);
                    p.insert("PrCenaSDPH" + n, purchase * 1.4);
                    p.insert("PrCenaBDPH" + n, purchase * 1.15);
                    p.insert("SDPH" + n, l.sdph);
                }
            }
            p.insert("CenSkupina", group);
            for (; slot <= 3; ++slot) {
                const QString n = QString::number(slot);
                p.insert("CenHlad" + n, QString());
                p.insert("PrCenaSDPH" + n, 0.0);
                p.insert("PrCenaBDPH" + n, 0.0);
                p.insert("SDPH" + n, false);
            }
            firm.execute(insert, p);
        }
        fill.commit();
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
