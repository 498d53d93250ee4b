// The price-list item filter at 100 000 items: the conditions of the filter
// dialog turned into an expression and applied to the item list read into a
// Dataset (sorted by description, as the price-list window shows it).
//
// The items are generated once into a firm database in the temporary folder and
// reused by later runs; run with --benchmark_counters_tabular=true for a table.
#include "pricelist/ItemFilter.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 100000;

class Items {
public:
    static Items& instance()
    {
        static Items items;
        return items;
    }
    // The whole list, read once, sorted by description.
    const Dataset& list()
    {
        if (!m_list.isOpen()) {
            m_list = m_conn.query(QStringLiteral("SELECT * FROM Zasoby"));
            m_list.sortBy(QStringLiteral("Popis"));
        }
        return m_list;
    }

private:
    Items()
    {
        const QString path = QDir::temp().filePath(QStringLiteral("tarvel-bench-itemfilter-1.db"));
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
        createFirmSchema(m_conn);
        generate();
    }

    void generate()
    {
        static const QStringList kinds = {
            "Kabel CYKY",  "Kabel UTP cat.6", "Jistič",      "Proudový chránič",
            "Zásuvka",     "Vypínač",         "Svorka WAGO", "Trubka ohebná",
            "Žárovka LED", "Čidlo pohybu",    "Relé",        "Stykač",
            "Rozvaděč",    "Krabice",         "Hmoždinka",   "Svítidlo",
            "Elektroměr",  "Datová zásuvka",  "Termostat",   "Izolační páska"};
        static const QStringList details = {"3x1,5", "3x2,5", "16A", "bílá", "černá", "IP44",
                                            "IP65",  "230V",  "12V", "60W",  "typ B", "typ C"};
        static const QStringList identifiers = {"",        "_A_",     "_B_",   "_A_B_", "_KABEL_",
                                                "_LED_A_", "_VENEK_", "_C_D_", "_AB_"};
        static const QStringList availability = {"S", "O", "N", "P", "X", ""};
        static const QStringList groups = {"", "", "MO", "VO", "SLEVA"};
        QRandomGenerator rng(7);
        const QString insert = QStringLiteral(
            "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, PrCenaBDPH, CenSkupina, Identif, "
            "Dostupnost) VALUES (:Sklad, :Skupina, :Popis, :Katalog, :Cena, :CenSkupina, "
            ":Identif, :Dostupnost)");
        Transaction fill(m_conn);
        for (int i = 0; i < kItems; ++i) {
            QString popis = kinds[int(rng.bounded(kinds.size()))];
            for (int d = 0, n = 1 + int(rng.bounded(3)); d < n; ++d)
                popis += QLatin1Char(' ') + details[int(rng.bounded(details.size()))];
            m_conn.execute(insert,
                           {{"Sklad", 1 + i % 3},
                            {"Skupina", 1 + i % 200},
                            {"Popis", popis.left(50)},
                            {"Katalog", QStringLiteral("%1-%2").arg(QChar('A' + i % 26)).arg(i)},
                            {"Cena", 1.0 + rng.bounded(5000.0)},
                            {"CenSkupina", groups[i % groups.size()]},
                            {"Identif", identifiers[i % identifiers.size()]},
                            {"Dostupnost", availability[i % availability.size()]}});
        }
        fill.commit();
    }

    Connection m_conn{QStringLiteral("bench")};
    Dataset m_list;
};

ItemFilter typicalFilter(int which)
{
    ItemFilter f;
    switch (which) {
    case 0: // a part of the description and the availability
        f.popisPol = f.popisPolCast = true;
        f.popisPolText = QStringLiteral("kabel");
        f.dostupnost = true;
        f.dostupnostIndex = 1;
        break;
    case 1: // a price group and two identifiers (two OR clauses repeating the group)
        f.cenSkup = true;
        f.cenSkupZkratka = QStringLiteral("MO");
        f.identif = true;
        f.identifText = QStringLiteral("_A_B_");
        break;
    default: // every condition
        f.popisPol = f.popisPolCast = true;
        f.popisPolText = QStringLiteral("zásuvka");
        f.katalog = f.katalogCast = true;
        f.katalogText = QStringLiteral("1");
        f.cenSkup = true;
        f.dostupnost = true;
        f.dostupnostIndex = 0;
        f.identif = true;
        f.identifText = QStringLiteral("_A_KABEL_LED_");
        break;
    }
    return f;
}

void BM_ApplyItemFilter(benchmark::State& state)
{
    const ItemFilter filter = typicalFilter(int(state.range(0)));
    Dataset items = Items::instance().list();
    items.rebuildView(); // the copy's sort keys are built before the clock runs
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        items.clearFilter();
        state.ResumeTiming();
        filter.apply(items);
        shown = items.rowCount();
    }
    state.counters["rows"] = kItems;
    state.counters["shown"] = shown;
}
BENCHMARK(BM_ApplyItemFilter)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

BENCHMARK_MAIN();
