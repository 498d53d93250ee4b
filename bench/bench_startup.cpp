// Start-up of the program on a data folder with the demonstration firm: Run.ini,
// folders, Global.MDB, version checks, login, opening DEMO with its profile and
// settings — everything before the main window is shown.
#include "app/AppWindows.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(to + "/" + rel);
        else
            QFile::copy(path, to + "/" + rel);
    }
}

void BM_StartupWithDemo(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString prg = tmp.path() + "/prg/";
    copyTree(QCoreApplication::applicationDirPath() + "/../bin/Res", prg + "Res");
    const QString data = tmp.path() + "/DATA/";
    QDir().mkpath(data);
    QFile ini(prg + "Run.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write(("[PATH]\r\nDataPath=" + data + "\r\n[CONFIG]\r\nLastDBName=DEMO\r\n").toUtf8());
    ini.close();
    HeadlessWindows windows;
    setWindows(&windows);
    bool first = true;
    for (auto _ : state) {
        resetAppState();
        InitProgramFolders(prg);
        if (RunStartup() != 0)
            state.SkipWithError("start-up failed");
        state.PauseTiming();
        if (first) // the first run lays out the folder; later runs are ordinary starts
            first = false;
        EndProgram();
        state.ResumeTiming();
    }
    setWindows(nullptr);
}
BENCHMARK(BM_StartupWithDemo)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
