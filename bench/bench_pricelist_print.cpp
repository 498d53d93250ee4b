// The price-list print from the firm database (offscreen): 10 000 items in two
// sheets of 50 groups each, a dealer price list with the basic price and three
// levels of the items' price groups.
//   filling the four print tables (reading, filter, sort, dealer prices),
//   the whole print to PDF with _CEND4SK (fill, layout, writing),
//   the standard price list without groups to PDF (_CEN),
//   the layout and the PDF writing of the dealer print apart.
// The target: 10 000 items to PDF under 1 s.
#include "bench/BenchSupport.h"
#include "pricelist/PriceGroupTables.h"
#include "printing/PriceListPrintData.h"
#include "printing/PrintJob.h"
#include "printing/ReportEngine.h"
#include "store/FirmSettings.h"
#include "store/Transaction.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Measures the price-list print from database rows to a finished PDF, as a whole and in steps.
// buildFirm() generates the firm once, and main then loads its price groups into memory before any
// benchmark runs. A print fills the shared print tables from the settings text, binds them to a
// report engine, lays out the pages and writes them, in that order. The tables are global, so each
// benchmark fills them itself rather than relying on what an earlier one left.
constexpr int kItems = 10000;

QString reportPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Res/FRMRES/") +
           QString::fromLatin1(name) + QStringLiteral(".PTS");
}

// The database and the PDFs share this folder. It is created on first use and removed when statics
// are destroyed, after main has closed the database.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void buildFirm()
{
    Connection& firm = bench::openBenchFirm(folder().path());
    // Starting from the defaults gives the print known settings, of which only the name is then
    // changed.
    firmSettings() = FirmSettings::defaults();
    firmSettings().name = QStringLiteral("Dodavatel s.r.o.");
    Transaction t(firm);
    for (const char* code : {"A", "B"}) {
        firm.execute(QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis, Vlastni) VALUES (:Z, "
                                    "'Skupina', 1)"),
                     {{QStringLiteral("Z"), QString::fromLatin1(code)}});
        // The ID is taken right after its insert, because the inserts of the levels below would
        // replace it.
        const qint64 id = firm.lastInsertId();
        // The value restarts for each price group, so both A and B get 5 for VO, 10 for FIRMY and
        // 15 for PARTNER.
        int value = 5;
        for (const char* level : {"VO", "FIRMY", "PARTNER"}) {
            firm.execute(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, "
                                        "TypHodnoty, Hodnota, VychCena, Zaok, SDPH, Prevzato) "
                                        "VALUES (:G, :Z, 1, 0, :H, 0, 1, 0, 0)"),
                         {{QStringLiteral("G"), id},
                          {QStringLiteral("Z"), QString::fromLatin1(level)},
                          {QStringLiteral("H"), value}});
            value += 5;
        }
    }
    QList<qint64> groups;
    for (int s = 1; s <= 2; ++s) {
        firm.execute(
            QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:N, :P)"),
            {{QStringLiteral("N"), QStringLiteral("List %1").arg(s)}, {QStringLiteral("P"), s}});
        const qint64 sheet = firm.lastInsertId();
        for (int g = 0; g < 50; ++g) {
            firm.execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod) VALUES (:S, :N, "
                                        ":K)"),
                         {{QStringLiteral("S"), sheet},
                          {QStringLiteral("N"), QStringLiteral("Skupina zboží %1").arg(g)},
                          {QStringLiteral("K"), QStringLiteral("G%1").arg(g)}});
            // The list is flat: each group adds its sheet ID and then its own ID, giving 200
            // entries for the 100 groups.
            groups << sheet << firm.lastInsertId();
        }
    }
    for (int i = 0; i < kItems; ++i) {
        // Doubling the index lands on the sheet entry of a pair, with the group right behind it.
        // For i = 73 that is 146 and 147, the 24th group of the second sheet. Neighbouring items
        // fall into different groups, so the rows are not stored in group order, and each group
        // ends up with 100 items.
        const int g = (i % 100) * 2;
        firm.execute(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, NakCena, "
                           "PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, CenSkupina, Nakladova, "
                           "Poznamka) VALUES (:S, :G, :P, :K, 80, :B, :C, 0, 21, :CS, :N, :PO)"),
            {{QStringLiteral("S"), groups[g]},
             {QStringLiteral("G"), groups[g + 1]},
             {QStringLiteral("P"), QStringLiteral("Zboží číslo %1 v ceníku").arg(kItems - i)},
             {QStringLiteral("K"), QStringLiteral("K-%1").arg(i)},
             {QStringLiteral("B"), 100.0 + i % 900},
             {QStringLiteral("C"), (100.0 + i % 900) * 1.21},
             {QStringLiteral("CS"), i % 3 == 0   ? QString()
                                    : i % 3 == 1 ? QStringLiteral("A")
                                                 : QStringLiteral("B")},
             {QStringLiteral("N"), i % 50 == 49},
             {QStringLiteral("PO"), i % 20 == 0 ? QStringLiteral("Dodání do týdne.") : QString()}});
    }
    // Everything above becomes permanent only here, in one commit.
    t.commit();
}

QString dealerSettings()
{
    PriceListPrintSettings s;
    s.sheets = SheetChoice::All;
    s.dealer = true;
    s.baseFallback = true;
    s.columns[0] = {QString::fromUtf8(kColumnBasePrice), false, QStringLiteral("Základní")};
    // The codes VO, FIRMY and PARTNER must match the Zkratka values that buildFirm() writes to
    // CenSkupPol; the first column uses the basic price instead.
    s.columns[1] = {QStringLiteral("VO"), false, QStringLiteral("Velkoobchod")};
    s.columns[2] = {QStringLiteral("FIRMY"), false, QStringLiteral("Firmy")};
    s.columns[3] = {QStringLiteral("PARTNER"), true, QStringLiteral("Partneři s DPH")};
    return s.toText();
}

void BM_FillPriceListPrintTables(benchmark::State& state)
{
    const QString settings = dealerSettings();
    PriceListPrintView view;
    for (auto _ : state) {
        FillPriceListPrintTables(settings, view);
        benchmark::DoNotOptimize(priceListPrintTables().zasoby.rowCount());
    }
    // The counter is read before the tables are closed and shows how many item rows the last fill
    // produced.
    state.counters["items"] = priceListPrintTables().zasoby.rowCount();
    priceListPrintTables().close();
}
BENCHMARK(BM_FillPriceListPrintTables)->Unit(benchmark::kMillisecond);

// Runs the complete print in each iteration, with a new engine, so loading the report is part of
// the time. The code goes to BindPrintData and also decides the grouping: 2 turns groups on, any
// other value leaves them off.
void printToPdf(benchmark::State& state, const char* report, int code)
{
    const QString settings = dealerSettings();
    PriceListPrintView view;
    view.groupsOn = code == 2;
    const QString pdf = folder().filePath(QStringLiteral("cenik.pdf"));
    int pages = 0;
    for (auto _ : state) {
        FillPriceListPrintTables(settings, view);
        ReportEngine engine;
        if (!engine.load(reportPath(report))) {
            // A report that cannot be loaded ends the benchmark with the engine's message instead
            // of a time.
            state.SkipWithError(engine.errorText().toUtf8().constData());
            return;
        }
        BindPrintData(engine, code, 1, false);
        pages = engine.layout();
        engine.writePdf(pdf);
        // The tables are closed only after the PDF is written, since the engine was bound to their
        // data.
        priceListPrintTables().close();
    }
    state.counters["pages"] = pages;
}

// The steps of the dealer print apart: laying out the pages of filled tables
// (Arg 0) and writing the laid-out pages as PDF (Arg 1).
void BM_DealerPriceListSteps(benchmark::State& state)
{
    // Filling, loading and binding happen once, before the clock starts, so the loop measures a
    // single step.
    FillPriceListPrintTables(dealerSettings(), PriceListPrintView());
    const QString pdf = folder().filePath(QStringLiteral("kroky.pdf"));
    ReportEngine engine;
    engine.load(reportPath("_CEND4SK"));
    BindPrintData(engine, 2, 1, false);
    // This first layout gives the writing step its pages; with Arg 0 the loop repeats the layout
    // on the same bound tables.
    engine.layout();
    for (auto _ : state) {
        if (state.range(0) == 0)
            engine.layout();
        else
            engine.writePdf(pdf);
    }
    priceListPrintTables().close();
}
BENCHMARK(BM_DealerPriceListSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DealerPriceList10000ToPdf(benchmark::State& state)
{
    printToPdf(state, "_CEND4SK", 2);
}
BENCHMARK(BM_DealerPriceList10000ToPdf)->Unit(benchmark::kMillisecond);

void BM_PriceListWithoutGroups10000ToPdf(benchmark::State& state)
{
    // The dealer settings are used here too; only the report and the code differ, and code 3
    // leaves the groups off.
    printToPdf(state, "_CEN", 3);
}
BENCHMARK(BM_PriceListWithoutGroups10000ToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A platform chosen in the environment is kept; offscreen applies only when the variable is
    // unset or empty, and it has to be set before the application object is created.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::SilentUi ui;
    // The silent Ui is in place before the database work starts.
    setUi(&ui);
    buildFirm();
    // The price groups can be loaded only once buildFirm() has written them, and the dealer prices
    // of every benchmark depend on them.
    LoadPriceGroupsToMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database lies in the temporary folder, so it is closed before that folder is removed at
    // program exit.
    db().closeAll();
    return 0;
}
