// The price-list window at 100 000 items in one sheet (offscreen Qt): opening the
// sheet with the groups hidden up to the first painted rows, a title click that
// re-sorts, one quick-find keystroke, applying a filter, and the memory the
// window's list takes.
//
// The firm database is generated once into the temporary folder and reused by
// later runs; run with --benchmark_counters_tabular=true for a table.
#include "pricelist/PriceListNavigation.h"
#include "pricelist/ui/PriceListGrid.h"
#include "pricelist/ui/TfrmZasoby.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/Schema.h"
#include "store/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

constexpr int kItems = 100000;

QString description(QRandomGenerator& rng)
{
    static const QStringList kinds = {
        "Kabel CYKY",          "Kabel CYSY",    "Kabel UTP cat.6", "Jistič",
        "Proudový chránič",    "Zásuvka",       "Vypínač",         "Svorka WAGO",
        "Řadová svorkovnice",  "Trubka ohebná", "Lišta vkládací",  "Žárovka LED",
        "Čidlo pohybu",        "Relé",          "Stykač",          "Rozvaděč nástěnný",
        "Krabice přístrojová", "Hmoždinka",     "Šroub do dřeva",  "Chránička",
        "Svítidlo přisazené",  "Elektroměr",    "Úchyt kabelový",  "Přepěťová ochrana",
        "Datová zásuvka",      "Termostat"};
    static const QStringList details = {"3x1,5",  "3x2,5", "5x4",        "16A",       "10A 1P",
                                        "25A 3P", "bílá",  "černá",      "IP44",      "IP65",
                                        "230V",   "12V",   "pod omítku", "na omítku", "Ø 20 mm",
                                        "modrá",  "šedá",  "typ B",      "typ C",     "100 m"};
    QString text = kinds[int(rng.bounded(kinds.size()))];
    const int parts = 1 + int(rng.bounded(3));
    for (int i = 0; i < parts; ++i)
        text += QLatin1Char(' ') + details[int(rng.bounded(details.size()))];
    return text.left(50);
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The firm database with one sheet of 100 000 items, kept for later runs.
QString firmDatabase()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("tarvel-bench-window/"));
    const QString path = folder + QStringLiteral("BENCH.MDB");
    if (QFileInfo::exists(path)) {
        Connection probe(QStringLiteral("probe"));
        try {
            probe.open(path);
            if (probe.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby")).toInt() == kItems)
                return path;
        } catch (const DbError&) {
        }
        probe.close();
        QFile::remove(path);
    }
    QDir().mkpath(folder);
    Connection conn(QStringLiteral("generate"));
    conn.open(path, Connection::OpenMode::Create);
    createFirmSchema(conn);
    conn.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('List 1', 1)"));
    conn.execute(QStringLiteral(
        "INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (1, '# Nezařazeno #', True)"));
    QRandomGenerator rng(42);
    const QStringList units = {"ks", "m", "bal", "kg"};
    const QStringList availability = {"S", "O", "N", "P", "X", ""};
    const QString insert = QStringLiteral(
        "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, BarCode, NakCena, PrCenaSDPH, "
        "PrCenaBDPH, SDPH, SazbaDPH, TextMJ, Nakladova, PLU, Zkratka, Zaok, Prepocitat, Chyba, "
        "Identif, TypHodnoty, Marze, Rabat, Dostupnost) VALUES (1, 1, :Popis, :Katalog, "
        ":BarCode, :NakCena, :PrCenaSDPH, :PrCenaBDPH, :SDPH, 21, :TextMJ, False, :PLU, "
        ":Zkratka, :Zaok, True, :Chyba, :Identif, 0, 30, 0, :Dostupnost)");
    Transaction fill(conn);
    for (int i = 0; i < kItems; ++i) {
        const double cost = 1.0 + rng.bounded(5000.0);
        const double net = cost * 1.3;
        QVariantMap p;
        p["Popis"] = description(rng);
        p["Katalog"] = QStringLiteral("%1-%2").arg(QChar('A' + rng.bounded(26))).arg(i);
        p["BarCode"] = QString::number(8590000000000LL + i);
        p["NakCena"] = cost;
        p["PrCenaSDPH"] = net * 1.21;
        p["PrCenaBDPH"] = net;
        p["SDPH"] = i % 3 == 0;
        p["TextMJ"] = units[i % units.size()];
        p["PLU"] = QString::number(i % 1000000);
        p["Zkratka"] = QStringLiteral("Z%1").arg(i % 5000);
        p["Zaok"] = i % 3;
        p["Chyba"] = i % 500 == 0;
        p["Identif"] = i % 4 == 0 ? QStringLiteral("_A_B_") : QString();
        p["Dostupnost"] = availability[i % availability.size()];
        conn.execute(insert, p);
    }
    fill.commit();
    conn.close();
    return path;
}

// The open firm and the window, made once for all benchmarks.
struct Fixture {
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }
    TfrmZasoby* window = nullptr;
    long rssGrowthKiB = 0;

private:
    Fixture()
    {
        const QString path = firmDatabase();
        AppState& s = app();
        s.dataFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
        s.currentFirm = QStringLiteral("BENCH");
        QDir().mkpath(s.lockFolder);
        db().agenda.open(path);
        firmProfile().groupsShown = false;
        firmProfile().activeSheetId = 1;

        const long before = residentKiB();
        window = new TfrmZasoby;
        window->resize(1000, 650);
        PriceListNavigation& nav = priceListNavigation();
        nav.setView(window);
        nav.Open();
        window->show();
        window->itemsGrid()->viewport()->repaint();
        QApplication::processEvents();
        rssGrowthKiB = residentKiB() - before;
    }
};

void paintItems(TfrmZasoby* window)
{
    window->itemsGrid()->viewport()->repaint();
}

// Open the sheet with the groups hidden: the list read, sorted by the description,
// the grid reset and its first rows painted.
void BM_OpenSheet(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    PriceListNavigation& nav = priceListNavigation();
    for (auto _ : state) {
        state.PauseTiming();
        nav.Close(true);
        f.window->itemsGrid()->reload();
        QApplication::processEvents();
        state.ResumeTiming();
        nav.Open();
        paintItems(f.window);
    }
    state.counters["rows"] = db().adqZasoby.rowCount();
    state.counters["rss_growth_MiB"] = double(f.rssGrowthKiB) / 1024.0;
}
BENCHMARK(BM_OpenSheet)->Unit(benchmark::kMillisecond)->Iterations(5);

// A click on the title of another sortable column: sort, move it to the front,
// stay on the record, repaint. Alternates between "Katalog" and "Popis", so the
// collation keys are built anew each time.
void BM_TitleClickSort(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    PriceListGrid* grid = f.window->itemsGrid();
    const QStringList fields = {QStringLiteral("Katalog"), QStringLiteral("Popis")};
    int k = 0;
    for (auto _ : state) {
        const int column = grid->datasetModel()->columnOfField(fields[k++ % 2]);
        grid->sortByColumn(column);
        paintItems(f.window);
    }
    state.counters["rows"] = db().adqZasoby.rowCount();
}
BENCHMARK(BM_TitleClickSort)->Unit(benchmark::kMillisecond)->Iterations(6);

// One keystroke in the quick-find box of the items grid sorted by description:
// locate by prefix, select, scroll and repaint.
void BM_QuickFindKeystroke(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    PriceListGrid* grid = f.window->itemsGrid();
    grid->sortByColumn(grid->datasetModel()->columnOfField(QStringLiteral("Popis")));
    const QString word = QStringLiteral("Svorka WAGO typ");
    grid->openFind(word.left(1));
    int n = 1;
    for (auto _ : state) {
        n = n % word.size() + 1;
        grid->findBox()->setText(word.left(n));
        paintItems(f.window);
    }
    grid->closeFind();
}
BENCHMARK(BM_QuickFindKeystroke)->Unit(benchmark::kMillisecond)->Iterations(60);

// A filter on the item list (as the filter dialog sets it) and the grid showing it.
void BM_ApplyFilter(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    Dataset& items = db().adqZasoby;
    int shown = 0;
    for (auto _ : state) {
        items.setFilter(QStringLiteral("(Popis LIKE '*kabel*') AND (Dostupnost = 'S')"));
        f.window->itemsGrid()->reload();
        paintItems(f.window);
        shown = items.rowCount();
        state.PauseTiming();
        items.clearFilter();
        f.window->itemsGrid()->reload();
        state.ResumeTiming();
    }
    state.counters["rows_shown"] = shown;
}
BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    Fixture::instance(); // the memory is measured before any benchmark runs
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
