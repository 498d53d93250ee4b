// Backup of a 100 MB firm database by the program (libzip, level 9) against the
// `zip -9` command on the same files.
#include "app/Backup.h"
#include "bench/BenchSupport.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/Schema.h"
#include "store/Ui.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// The data folder with a firm database of about 100 MB of price-list items, built
// once in the benchmark's own temporary folder.
struct Installation {
    // Removes the folder with the database when the static object is destroyed at the end of the
    // program.
    QTemporaryDir dir;
    QString root;
    Installation()
    {
        root = dir.path() + QLatin1Char('/');
        // This is the program's shared state, so the backup code works with the same folders and
        // firm. They are set before firmDatabasePath() is asked for the file to create.
        AppState& s = app();
        s.dataFolder = root + QStringLiteral("DATA/");
        s.printFolder = s.dataFolder + QStringLiteral("PRINT/");
        s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
        s.tempFolder = root + QStringLiteral("TEMP/");
        s.backupFolder = root + QStringLiteral("ZALOHY/");
        s.currentFirm = QStringLiteral("VELKA");
        s.firmName = QStringLiteral("Velká firma s.r.o.");
        for (const QString& f : QStringList{s.dataFolder, s.printFolder, s.lockFolder, s.tempFolder,
                                            s.backupFolder, QString(root + QStringLiteral("ZIP/"))})
            QDir().mkpath(f);
        // One statement fills the table: the recursive query counts i from 1 to 320 000. Row 1
        // gets group 2, code KAT-7919 and bar code 859104729. The multipliers with prime moduli
        // keep the codes distinct, and the 80 random hex digits in each note can be packed to
        // about half at best, so the file does not shrink unrealistically well.
        Connection c;
        c.open(s.firmDatabasePath(), Connection::OpenMode::Create);
        createFirmSchema(c);
        // Item texts as a price list has them: words that repeat, codes that do not.
        c.execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 320000) "
            "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, BarCode, Poznamka, NakCena, "
            "PrCenaSDPH, PrCenaBDPH, TextMJ, Identif) SELECT 1, 1 + i % 40, "
            "'Položka ceníku číslo ' || i, 'KAT-' || (i * 7919 % 1000003), "
            "'859' || (i * 104729 % 1000000007), "
            "'Dodávka a montáž dle specifikace zákazníka, záruka 24 měsíců; ' || "
            "hex(randomblob(40)), i * 0.37, i * 0.53, i * 0.44, 'ks', "
            "'_' || (i % 97) || '_' || (i % 13) || '_' FROM n"));
        // Closed before the file is measured or archived, so both benchmarks read a finished
        // database.
        c.close();
    }
    qint64 firmSize() const { return QFile(app().firmDatabasePath()).size(); }
};

// The first benchmark to call this pays for the generation, ahead of its timing loop.
Installation& installation()
{
    static Installation inst;
    return inst;
}

void BM_BackupLibzip(benchmark::State& state)
{
    Installation& inst = installation();
    bench::SilentUi quiet(Ui::ShellResult::Failed);
    // The program keeps a pointer to this local object, so it is taken back below before the
    // function returns. The error path leaves by break, not return, and so passes there too.
    setUi(&quiet);
    qint64 archiveSize = 0;
    for (auto _ : state) {
        Backup backup;
        backup.standardFolder = true;
        backup.sharedData = false;
        backup.CreateBackup();
        if (!backup.lastBackupSucceeded()) {
            state.SkipWithError(quiet.lastError.toStdString().c_str());
            break;
        }
        // Measuring and removing the archive is not part of a backup. Each run starts without the
        // previous archive.
        state.PauseTiming();
        archiveSize = QFile(backup.lastArchive()).size();
        QFile::remove(backup.lastArchive());
        state.ResumeTiming();
    }
    setUi(nullptr);
    state.counters["firmMB"] = double(inst.firmSize()) / 1e6;
    state.counters["zipMB"] = double(archiveSize) / 1e6;
}
// Wall-clock time, to be comparable with the external command below.
BENCHMARK(BM_BackupLibzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ZipCommandLevel9(benchmark::State& state)
{
    Installation& inst = installation();
    const QString archive = inst.root + QStringLiteral("ZIP/zaloha.zip");
    // The same two files the program archives: its info.ini and the firm database.
    const QString info = app().tempFolder + QStringLiteral("info.ini");
    QFile f(info);
    if (f.open(QIODevice::WriteOnly))
        f.write("[MAIN]\r\nProgram=Tarvel\r\n");
    // Closing flushes the text to disk before zip reads the file.
    f.close();
    // -j stores the files without their folders and -q suppresses the listing. The single quotes
    // keep a path with spaces in one argument.
    const QByteArray command = QByteArrayLiteral("zip -9 -j -q '") + QFile::encodeName(archive) +
                               "' '" + QFile::encodeName(info) + "' '" +
                               QFile::encodeName(app().firmDatabasePath()) + "'";
    qint64 archiveSize = 0;
    for (auto _ : state) {
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("zip failed");
            break;
        }
        state.PauseTiming();
        archiveSize = QFile(archive).size();
        // zip updates an archive that already exists, so without the removal later runs would
        // measure an update instead of a new archive.
        QFile::remove(archive);
        state.ResumeTiming();
    }
    state.counters["firmMB"] = double(inst.firmSize()) / 1e6;
    state.counters["zipMB"] = double(archiveSize) / 1e6;
}
// The work is done in a child process, whose CPU time is not counted for this one, so only real
// time is meaningful.
BENCHMARK(BM_ZipCommandLevel9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
