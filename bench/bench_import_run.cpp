// A supplier's price list of 100 000 rows (";" text, windows-1250) imported in
// compare mode into a firm of 50 000 items: half the rows find their item by the
// catalogue number and update it, half become new items; then phase II
// recalculates all 100 000 by the price rules. Beside it, the reference: the
// sqlite3 shell importing the same file into an in-memory table (".import"),
// measured in the same run.
//
//   build/bench/bench_import_run --benchmark_repetitions=3
#include "import/ImportDefinitions.h"
#include "import/ImportRun.h"
#include "import/ImportSettings.h"
#include "pricelist/PriceGroupTables.h"
#include "store/Transaction.h"

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Must stay half of kRows: the even rows of the file use numbers 0 to kRows / 2 - 1, and each has
// to find its item.
constexpr int kExisting = 50000;
constexpr int kRows = 100000;

// Holds the firm database, an untouched copy of it and the supplier's file. The import changes the
// database, so reset() restores it from the copy before each run.
class Fixture {
public:
    static Fixture& instance()
    {
        static Fixture f;
        return f;
    }
    QString folder() const { return m_dir.path(); }
    QString csv() const { return m_dir.path() + QStringLiteral("/dodavatel.csv"); }
    QString pristine() const { return m_dir.path() + QStringLiteral("/pristine.MDB"); }
    // Has to name the file that openBenchFirm creates in this folder, because the constructor
    // copies it from here.
    QString firmPath() const { return m_dir.path() + QStringLiteral("/BENCH.MDB"); }
    // Keys of the sheet and group made by the constructor; definition() sends the new items there.
    qint64 sheet = 0, group = 0;

    // The firm as it was before the import.
    void reset()
    {
        // The order matters: the connection lets go of the file before it is replaced, and the old
        // file is removed first because QFile::copy does not overwrite an existing one.
        db().agenda.close();
        QFile::remove(firmPath());
        QFile::copy(pristine(), firmPath());
        db().agenda.open(firmPath());
        // Closes these two datasets as well, so that rows read from the previous file are not
        // carried into the next run.
        db().adqCenSkup.close();
        db().mtCenSkupPol.close();
    }

private:
    Fixture()
    {
        static bench::SilentUi silent;
        setUi(&silent);
        Connection& firm = bench::openBenchFirm(m_dir.path());
        app().stampsSuspended = true; // the set-up writes no change stamps

        firm.execute(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Dodavatel', 1)"));
        sheet = firm.lastInsertId();
        firm.execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES "
                                    "(:S, 'Kabely', 'KAB', 0)"),
                     {{QStringLiteral("S"), sheet}});
        group = firm.lastInsertId();
        {
            // The block ends the transaction before the stamps are switched on again and the
            // connection is closed.
            Transaction t(firm);
            // Item 1234 becomes K001234, "Položka 1234", with the purchase price 10 + 234 = 244.
            for (int i = 0; i < kExisting; ++i)
                firm.execute(
                    QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Katalog, Popis, "
                                   "NakCena, SazbaDPH, Prepocitat, Marze, Zaok, Chyba) "
                                   "VALUES (:S, :G, :K, :P, :N, 21, -1, 30, 2, 0)"),
                    {{QStringLiteral("S"), sheet},
                     {QStringLiteral("G"), group},
                     {QStringLiteral("K"), QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0'))},
                     {QStringLiteral("P"), QStringLiteral("Položka %1").arg(i)},
                     {QStringLiteral("N"), 10 + i % 500}});
            t.commit();
        }
        app().stampsSuspended = false;
        // Closed for the copying, so that the pristine file is a complete database, then opened
        // again.
        firm.close();
        QFile::copy(firmPath(), pristine());
        firm.open(firmPath());

        // Every other row names an existing item (in another case), the rest are new.
        QByteArray text = "Katalog;Nazev;MJ;NakupCena;CenaSDPH;DPH\r\n";
        // Row 10 is k000005 with the prices 20,10 and 30,50; row 11 is N000011 with 21,11 and
        // 31,50. Existing codes start with a capital K, so the even rows match only if the
        // comparison ignores case.
        for (int i = 0; i < kRows; ++i) {
            const QString katalog = i % 2 == 0
                                        ? QStringLiteral("k%1").arg(i / 2, 6, 10, QLatin1Char('0'))
                                        : QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0'));
            const QString line =
                katalog + QStringLiteral(";Kabel CYKY-J 3x1,5 řada %1;m;%2,%3;%4,50;21\r\n")
                              .arg(i)
                              .arg(10 + i % 300)
                              .arg(i % 100, 2, 10, QLatin1Char('0'))
                              .arg(20 + i % 400);
            // windows-1250 like the suppliers' files: "ř" is 0xF8.
            QByteArray bytes = line.toUtf8();
            // "ř" is the only letter outside ASCII in these lines, so replacing its two UTF-8
            // bytes is the whole conversion. Another accented letter in the text would need its
            // own replacement.
            bytes.replace("ř", "\xF8");
            text += bytes;
        }
        QFile f(csv());
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QTemporaryDir m_dir;
};

ImportRunDefinition definition()
{
    Fixture& f = Fixture::instance();
    ImportRunDefinition d;
    d.kind = ImportKind::PriceList;
    ImportDefinitionSettings& s = d.settings;
    s.setDefaults(ImportKind::PriceList);
    s.sourceType = ImportSourceType::Text;
    s.fileName = f.csv();
    // The two switches together give the mixed run: matching rows update their item, the others
    // are created in the sheet and group below.
    s.compare = true;
    s.createNew = true;
    s.sheetNew = f.sheet;
    s.groupNew = f.group;
    // The names must match the header line of the generated file: the description, for example, is
    // taken from the column Nazev.
    s.items[FKatalog] = {true, 0, QStringLiteral("Katalog"), {}, 0};
    s.items[FPopis] = {true, 0, QStringLiteral("Nazev"), {}, 0};
    s.items[FTextMJ] = {true, 0, QStringLiteral("MJ"), {}, 0};
    s.items[FSazbaDPH] = {true, 0, QStringLiteral("DPH"), {}, 0};
    s.items[FNakCena] = {true, 0, QStringLiteral("NakupCena"), {}, 0};
    s.items[FProdCena] = {true, 0, QStringLiteral("CenaSDPH"), {}, 0};
    s.prodCenaTypCeny = 1;
    // Called last, on settings that are already filled in.
    settleReferencePair(s);
    return d;
}

void BM_ImportRun_CompareBothPhases(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    const ImportRunDefinition d = definition();
    for (auto _ : state) {
        state.PauseTiming();
        // Restoring the database is kept off the clock. It also lets repetitions of the benchmark
        // start from the same 50 000 items.
        f.reset();
        state.ResumeTiming();
        ProtocolLines protocol;
        ImportCounters counters;
        // A run counts only if it returned 0, added 50 000 items and updated 50 000. With other
        // numbers the time would belong to a different amount of work.
        if (RunImport(d, protocol, &counters) != 0 || counters.added != kRows / 2 ||
            counters.updated != kRows / 2) {
            state.SkipWithError("the import did not finish as expected");
            break;
        }
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ImportRun_CompareBothPhases)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: the sqlite3 shell reading the same file into a table in memory.
void BM_Sqlite3ShellImport(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        // The shell takes the arguments after the database name as commands, in this order: the
        // separator has to be set before the import. The table does not exist yet, so .import
        // takes the column names from the header line, which is therefore not counted.
        p.start(sqlite3, {QStringLiteral(":memory:"), QStringLiteral(".separator ;"),
                          QStringLiteral(".import ") + f.csv() + QStringLiteral(" cenik"),
                          QStringLiteral("SELECT count(*) FROM cenik;")});
        // -1 waits without a time limit; the default would give up after 30 seconds.
        p.waitForFinished(-1);
        // The output ends with a line break, hence the trimming. A process that did not start or
        // failed midway also gives a different output and is caught here.
        if (p.readAllStandardOutput().trimmed() != QByteArray::number(kRows)) {
            state.SkipWithError("sqlite3 did not import the rows");
            break;
        }
    }
}
BENCHMARK(BM_Sqlite3ShellImport)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Generates the firm and the file before any benchmark starts.
    Fixture::instance();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
