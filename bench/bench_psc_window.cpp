// The postal-code list "Seznam PSČ" over the Czech Post list (about 3 000 codes,
// offscreen Qt): from reading the table to the first painted rows of the shown
// window, and a title click that re-sorts by the place.
#include "addressbook/PostalCodes.h"
#include "addressbook/ui/TfrmPsc.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/PostalCodes.h"
#include "store/Schema.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Shared set-up: a temporary data folder with a new global database and the imported codes. The
// instance is a function-local static, so it is built once and the folder lasts until the program
// ends.
struct Fixture {
    QTemporaryDir dir;
    int rows = 0;

    Fixture()
    {
        app().dataFolder = dir.path() + QStringLiteral("/");
        db().global.open(app().globalDatabasePath(), Connection::OpenMode::Create);
        createGlobalSchema(db().global);
        // The shared sample data lie beside the repository (build/bench/ -> ../../../shared).
        QString shared = qEnvironmentVariable("TARVEL_SHARED_DIR");
        if (shared.isEmpty())
            shared = QCoreApplication::applicationDirPath() + QStringLiteral("/../../../shared");
        rows = importPostalCodes(db().global, shared + QStringLiteral("/data/psc/zv_pcobc.csv"));
        // A negative count means failure and ends the program, since the timings would mean
        // nothing without the list.
        if (rows < 0)
            qFatal("the postal-code list cannot be read from %s", qPrintable(shared));
    }
    static Fixture& instance()
    {
        static Fixture f;
        return f;
    }
};

void BM_OpenPostalCodeList(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    for (auto _ : state) {
        // Set again before each opening so that every iteration asks for the same sort order.
        app().postalCodeSortField = QStringLiteral("PSC");
        OpenPostalCodeList();
        TfrmPsc window(1);
        window.show();
        // show() leaves painting to the event loop, so the first rows are drawn here, inside the
        // timed part.
        QApplication::processEvents();
        benchmark::DoNotOptimize(db().globalFree1.rowCount());
    }
    state.counters["rows"] = f.rows;
}
BENCHMARK(BM_OpenPostalCodeList)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TitleClickSortByPlace(benchmark::State& state)
{
    Fixture::instance();
    OpenPostalCodeList();
    TfrmPsc window(1);
    window.show();
    QApplication::processEvents();
    // The column alternates 1, 0, 1, so each pass asks for a different column than the one before;
    // the 20 iterations make ten sorts of each.
    int column = 1;
    for (auto _ : state) {
        window.grid()->sortByColumn(column, Qt::AscendingOrder);
        QApplication::processEvents();
        column = 1 - column;
    }
}
BENCHMARK(BM_TitleClickSortByPlace)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Built before the benchmarks run, so the import is in no timing. It needs the application
    // object, because the default list path comes from applicationDirPath.
    Fixture::instance();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
