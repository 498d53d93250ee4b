// Repair of a 100 MB database by the maintenance tool against the plain engine compaction
// (the sqlite3 command line's VACUUM INTO) on the same file.
#include "kordex/DatabaseRepair.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sqlite3.h>

namespace {

// Built once beside the benchmark (on disk, not in a memory file system).
const QString& bigDatabase()
{
    // The lambda initialises a static, so the file is built on the first call alone and every
    // later call returns the same path. Both benchmarks therefore work on one file.
    static const QString path = [] {
        const QString folder = QDir::currentPath() + QStringLiteral("/bench_kordex_data/");
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("VELKA.MDB");
        // A file left by an earlier run has to go first: CREATE TABLE would fail on the existing
        // table and sqlite3_exec stops at the first failing statement.
        QFile::remove(file);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        // 130 random bytes make 260 hex characters, so 340 000 rows carry about 88 MB of text
        // before the index and page overhead. Deleting every tenth ID leaves 306 000 rows with
        // gaps spread over the whole table, which gives a compaction something to reclaim.
        sqlite3_exec(db,
                     "CREATE TABLE Zbozi (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "Nazev TEXT(255) COLLATE NOCASE, Popis LONGTEXT, Cena DOUBLE);"
                     "CREATE INDEX ixNazev ON Zbozi (Nazev);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                     "WHERE i < 340000) INSERT INTO Zbozi (Nazev, Popis, Cena) SELECT "
                     "'Polozka ' || i, hex(randomblob(130)), i * 1.5 FROM n;"
                     "DELETE FROM Zbozi WHERE ID % 10 = 0;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

void BM_RepairDatabase(benchmark::State& state)
{
    const QString& file = bigDatabase();
    for (auto _ : state) {
        const kordex::RepairResult r = kordex::RepairDatabase(file);
        if (!r.ok())
            state.SkipWithError(r.message.toStdString().c_str());
    }
    // Read after the loop, so this is the size the last repair left, in units of 1 000 000 bytes.
    state.counters["MB"] = double(QFile(file).size()) / 1e6;
}
BENCHMARK(BM_RepairDatabase)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

void BM_SqliteCliVacuumInto(benchmark::State& state)
{
    const QString& file = bigDatabase();
    const QByteArray copy = QFile::encodeName(file + QStringLiteral(".copy"));
    // The shell strips the outer quotes, and the single quotes inside the double ones reach SQLite
    // as the string literal naming the target.
    const QByteArray command =
        "sqlite3 '" + QFile::encodeName(file) + "' \"VACUUM INTO '" + copy + "'\"";
    for (auto _ : state) {
        state.PauseTiming();
        // VACUUM INTO refuses a target that already has content, so the copy from the previous
        // pass is deleted, off the clock.
        QFile::remove(QString::fromLocal8Bit(copy));
        state.ResumeTiming();
        if (std::system(command.constData()) != 0)
            state.SkipWithError("sqlite3 failed");
    }
    QFile::remove(QString::fromLocal8Bit(copy));
}
// The work happens in a child process, whose CPU time is not charged to this one; only wall time
// makes the two benchmarks comparable.
BENCHMARK(BM_SqliteCliVacuumInto)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
