// The price list at 100 000 items: reading the list, sorting it by description,
// filtering it, quick search, and formatting a screen of grid cells.
//
// The data is generated once into a database in the temporary folder with the
// columns of the price-list table, and reused by later runs; run with
// --benchmark_counters_tabular=true for a table.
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

constexpr int kItems = 100000;

const char* const kCreate =
    "CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, Sklad INTEGER, Skupina INTEGER, "
    "Popis TEXT(50), Katalog TEXT(20), BarCode TEXT(20), Poznamka LONGTEXT, NakCena DOUBLE, "
    "PrCenaSDPH DOUBLE, PrCenaBDPH DOUBLE, SDPH BIT, SazbaDPH DOUBLE, TextMJ TEXT(10), "
    "Nakladova BIT, PLU INTEGER, Zkratka TEXT(20), Zaok INTEGER, Prepocitat BIT, "
    "CenSkupina TEXT(10), Chyba BIT, Identif TEXT(255), Znacka DATETIME, "
    "PrCenaSDPH1 DOUBLE, PrCenaSDPH2 DOUBLE, PrCenaSDPH3 DOUBLE, PrCenaBDPH1 DOUBLE, "
    "PrCenaBDPH2 DOUBLE, PrCenaBDPH3 DOUBLE, SDPH1 BIT, SDPH2 BIT, SDPH3 BIT, CenHlad1 TEXT(10), "
    "CenHlad2 TEXT(10), CenHlad3 TEXT(10), TypHodnoty INTEGER, Marze DOUBLE, Rabat DOUBLE, "
    "Dostupnost TEXT(1), Obrazek TEXT(255))";

// Item descriptions as an electrical wholesaler's price list has them.
QString description(QRandomGenerator& rng)
{
    static const QStringList kinds = {"Kabel CYKY",
                                      "Kabel CYSY",
                                      "Kabel UTP cat.6",
                                      "Jistič",
                                      "Proudový chránič",
                                      "Zásuvka",
                                      "Vypínač",
                                      "Svorka WAGO",
                                      "Řadová svorkovnice",
                                      "Trubka ohebná",
                                      "Lišta vkládací",
                                      "Žárovka LED",
                                      "Čidlo pohybu",
                                      "Relé",
                                      "Stykač",
                                      "Rozvaděč nástěnný",
                                      "Krabice přístrojová",
                                      "Hmoždinka",
                                      "Šroub do dřeva",
                                      "Chránička",
                                      "Svítidlo přisazené",
                                      "Zásuvková skříň",
                                      "Elektroměr",
                                      "Úchyt kabelový",
                                      "Přepěťová ochrana",
                                      "Datová zásuvka",
                                      "Spínací hodiny",
                                      "Ventilátor",
                                      "Termostat",
                                      "Čistič kontaktů",
                                      "Izolační páska",
                                      "Kabelová spojka"};
    static const QStringList details = {
        "3x1,5",      "3x2,5",     "5x4",     "16A",        "10A 1P",      "25A 3P", "bílá",
        "černá",      "IP44",      "IP65",    "230V",       "12V",         "60W",    "se svorkou",
        "pod omítku", "na omítku", "Ø 20 mm", "Ø 32 mm",    "2x RJ45",     "modrá",  "šedá",
        "0,03A",      "typ B",     "typ C",   "s rámečkem", "dvojnásobná", "Ø 6 mm", "100 m"};
    QString text = kinds[int(rng.bounded(kinds.size()))];
    const int parts = 1 + int(rng.bounded(3));
    for (int i = 0; i < parts; ++i)
        text += QLatin1Char(' ') + details[int(rng.bounded(details.size()))];
    return text.left(50);
}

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
        m_conn.execute(QString::fromLatin1(kCreate));
        QRandomGenerator rng(42);
        const QStringList units = {"ks", "m", "bal", "kg"};
        const QStringList availability = {"S", "O", "N", "P", "X", ""};
        const QString insert = QStringLiteral(
            "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, BarCode, Poznamka, NakCena, "
            "PrCenaSDPH, PrCenaBDPH, SDPH, SazbaDPH, TextMJ, Nakladova, PLU, Zkratka, Zaok, "
            "Prepocitat, CenSkupina, Chyba, Identif, Znacka, PrCenaSDPH1, PrCenaSDPH2, "
            "PrCenaSDPH3, PrCenaBDPH1, PrCenaBDPH2, PrCenaBDPH3, SDPH1, SDPH2, SDPH3, CenHlad1, "
            "CenHlad2, CenHlad3, TypHodnoty, Marze, Rabat, Dostupnost, Obrazek) VALUES (:Sklad, "
            ":Skupina, :Popis, :Katalog, :BarCode, :Poznamka, :NakCena, :PrCenaSDPH, "
            ":PrCenaBDPH, :SDPH, :SazbaDPH, :TextMJ, :Nakladova, :PLU, :Zkratka, :Zaok, "
            ":Prepocitat, :CenSkupina, :Chyba, :Identif, :Znacka, :PrCenaSDPH1, :PrCenaSDPH2, "
            ":PrCenaSDPH3, :PrCenaBDPH1, :PrCenaBDPH2, :PrCenaBDPH3, :SDPH1, :SDPH2, :SDPH3, "
            ":CenHlad1, :CenHlad2, :CenHlad3, :TypHodnoty, :Marze, :Rabat, :Dostupnost, "
            ":Obrazek)");
        Transaction fill(m_conn);
        for (int i = 0; i < kItems; ++i) {
            const double cost = 1.0 + rng.bounded(5000.0);
            const double net = cost * 1.3;
            QVariantMap p;
            p["Sklad"] = 1 + int(rng.bounded(3));
            p["Skupina"] = 1 + int(rng.bounded(200));
            p["Popis"] = description(rng);
            p["Katalog"] = QStringLiteral("%1-%2").arg(QChar('A' + rng.bounded(26))).arg(i);
            p["BarCode"] = QString::number(8590000000000LL + i);
            p["Poznamka"] =
                i % 10 == 0 ? QVariant(QStringLiteral("Dodací lhůta dle dostupnosti u dodavatele."))
                            : QVariant();
            p["NakCena"] = cost;
            p["PrCenaSDPH"] = net * 1.21;
            p["PrCenaBDPH"] = net;
            p["SDPH"] = i % 3 == 0;
            p["SazbaDPH"] = 21.0;
            p["TextMJ"] = units[i % units.size()];
            p["Nakladova"] = false;
            p["PLU"] = i;
            p["Zkratka"] = QStringLiteral("Z%1").arg(i % 5000);
            p["Zaok"] = i % 3;
            p["Prepocitat"] = true;
            p["CenSkupina"] = i % 7 == 0 ? QStringLiteral("MO") : QString();
            p["Chyba"] = false;
            p["Identif"] = i % 4 == 0 ? QStringLiteral("_A_B_") : QString();
            p["Znacka"] = 45000.0 + rng.bounded(1000.0);
            for (int level = 1; level <= 3; ++level) {
                p[QStringLiteral("PrCenaSDPH%1").arg(level)] = net * (1.21 - 0.05 * level);
                p[QStringLiteral("PrCenaBDPH%1").arg(level)] = net * (1.0 - 0.05 * level);
                p[QStringLiteral("SDPH%1").arg(level)] = false;
                p[QStringLiteral("CenHlad%1").arg(level)] = QStringLiteral("H%1").arg(level);
            }
            p["TypHodnoty"] = 0;
            p["Marze"] = 30.0;
            p["Rabat"] = 23.08;
            p["Dostupnost"] = availability[i % availability.size()];
            p["Obrazek"] = QString();
            m_conn.execute(insert, p);
        }
        fill.commit();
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
