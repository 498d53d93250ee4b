// The definition window "Nastavení importu" opening a price-list definition whose
// source is a ";" text file of 100 000 rows: the source is opened and its columns
// are listed in the twelve column choices (offscreen).
#include "import/ImportDefinitions.h"
#include "import/ui/TfrmImportNastaveni.h"

#include "bench/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;

// Writes the file on the first call and then just returns its path. The library may enter the
// benchmark function several times while it looks for an iteration count, and the file is not
// written again.
QString sourceFile()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/dodavatel.csv");
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("Katalog;Nazev;MJ;NakupCena;CenaSDPH;DPH;Vyrobce;EAN;Poznamka\r\n");
        // Row 5 reads K5;Kabel CYKY-J 3x1,5 řada 5;m;15,50;25,90;21;Kabelovna;8595 and a quoted
        // note. The note contains the separator, so the line cannot be split at semicolons alone.
        for (int i = 0; i < kRows; ++i)
            f.write(QStringLiteral("K%1;Kabel CYKY-J 3x1,5 řada %1;m;%2,50;%3,90;21;Kabelovna;"
                                   "859%1;\"poznámka; s oddělovačem\"\r\n")
                        .arg(i)
                        .arg(10 + i % 300)
                        .arg(20 + i % 400)
                        .toUtf8());
    }
    return path;
}

void BM_DefinitionWindowListsColumns(benchmark::State& state)
{
    ImportDefinitionEdit edit;
    edit.mode = ImportDefinitionEdit::Mode::Edit;
    edit.kind = ImportKind::PriceList;
    edit.settings.setDefaults(ImportKind::PriceList);
    edit.settings.sourceType = ImportSourceType::Text;
    edit.settings.fileName = sourceFile();
    edit.listColumns = true;
    // One window serves the whole loop, so its construction is not measured.
    TfrmImportNastaveni window;
    for (auto _ : state) {
        window.load(edit);
        // Each load starts with the source closed. The closing counts into the measured time.
        CloseImportSource();
    }
}
BENCHMARK(BM_DefinitionWindowListsColumns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Static, so it outlives main's local objects, and the pointer passed to setUi stays valid
    // while they are destroyed.
    static bench::SilentUi silent;
    setUi(&silent);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
