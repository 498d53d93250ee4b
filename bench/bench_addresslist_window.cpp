// The address list at 10 000 addresses (offscreen Qt): opening the list up to the
// first painted rows, one quick-find keystroke, and deleting 1 000 marked
// addresses with their contacts and documents.
//
// Each run generates its firm database in a temporary folder.
#include "addressbook/AddressList.h"
#include "addressbook/ui/TfrmAdresar.h"
#include "bench/BenchSupport.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/FirmProfile.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "store/Ui.h"
#include "store/ui/ListGrid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kAddresses = 10000;
// With 10 000 rows the marking loop steps by 10 000 / 1 000 = 10, so the marks are spread over the
// whole list.
constexpr int kMarked = 1000;

// Adds `count` addresses, each with one contact and one document. The generator has a fixed seed
// and i starts at 0 on each call, so a top-up of 1 000 rows generates the same values as the first
// 1 000 rows of the full fill.
void fill(Connection& conn, int count)
{
    static const QStringList firms = {"Elektro", "Stavby", "Instal",   "Montáže", "Řemesla",
                                      "Služby",  "Obchod", "Technika", "Čištění", "Žaluzie"};
    static const QStringList places = {"Praha",   "Brno",    "Ostrava",        "Plzeň",
                                       "Liberec", "Olomouc", "Ústí nad Labem", "České Budějovice"};
    QRandomGenerator rng(7);
    // The inserts share one transaction: 30 000 statements for 10 000 addresses end in the single
    // commit below.
    Transaction fill(conn);
    for (int i = 0; i < count; ++i) {
        QVariantMap p;
        p["Nazev"] = QStringLiteral("%1 %2 s.r.o.")
                         .arg(firms[int(rng.bounded(firms.size()))])
                         .arg(rng.bounded(100000));
        p["Ulice"] = QStringLiteral("Hlavní %1").arg(rng.bounded(300));
        p["Psc"] = QString::number(10000 + rng.bounded(70000));
        p["Misto"] = places[int(rng.bounded(places.size()))];
        p["ICO"] = QString::number(10000000 + i);
        p["Telefon"] = QStringLiteral("+420 %1").arg(600000000 + i);
        p["Email"] = QStringLiteral("info%1@firma.cz").arg(i);
        conn.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, ICO, Telefon, "
                                    "Email, Stat) VALUES (:Nazev, :Ulice, :Psc, :Misto, :ICO, "
                                    ":Telefon, :Email, 'Česká republika')"),
                     p);
        // The new key must be read before the next insert, which would change what @@IDENTITY
        // returns. Both child rows are tied to the address by it.
        const qint64 id = conn.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        conn.execute(
            QStringLiteral("INSERT INTO Kontakty (CisloAdr, Prijmeni) VALUES (:A, 'Novák')"),
            {{QStringLiteral("A"), id}});
        conn.execute(
            QStringLiteral("INSERT INTO Dokumenty (CisloAdr, Popis) VALUES (:A, 'Smlouva')"),
            {{QStringLiteral("A"), id}});
    }
    fill.commit();
}

struct Fixture {
    static Fixture& instance()
    {
        // Built on the first call and kept until the program ends, so the benchmarks share one
        // database and one window.
        static Fixture fixture;
        return fixture;
    }
    QTemporaryDir dir;
    bench::SilentUi silent;
    // The window is not deleted here. The static fixture is destroyed after main has returned and
    // its QApplication is gone, too late to destroy a widget.
    TfrmAdresar* window = nullptr;

private:
    // Needs a living QApplication, because it creates a widget. The rows are in the database
    // before the list is opened, so the first query already sees them.
    Fixture()
    {
        setUi(&silent);
        bench::openBenchFirm(dir.path());
        fill(db().agenda, kAddresses);
        window = new TfrmAdresar;
        window->resize(1000, 650);
        addressList().open();
        window->prepare(ListWindowMode::Browse);
        window->show();
        // Handles the events queued by showing the window, so that they do not fall into the first
        // measurement.
        QApplication::processEvents();
    }
};

void paint(TfrmAdresar* window)
{
    // repaint() paints before it returns, while update() would only queue the painting and leave
    // it outside the measured time.
    window->grid()->viewport()->repaint();
}

// Opening the list: the query read and sorted by the name, the grid reset on the
// remembered row and its first rows painted.
void BM_OpenList(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    for (auto _ : state) {
        // Closing the list and letting the grid show it closed is preparation, so the clock covers
        // just the opening and the painting.
        state.PauseTiming();
        addressList().close();
        f.window->grid()->reload();
        QApplication::processEvents();
        state.ResumeTiming();
        addressList().open();
        f.window->prepare(ListWindowMode::Browse);
        paint(f.window);
    }
    state.counters["rows"] = AddressList::query().rowCount();
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond)->Iterations(5);

// One keystroke in the quick-find box over the name column.
void BM_QuickFindKeystroke(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    ListGrid* grid = f.window->grid();
    const QString word = QStringLiteral("Montáže 12");
    grid->openFind(word.left(1));
    int n = 1;
    for (auto _ : state) {
        // The word has 10 characters, so the prefix length runs 2, 3 … 10, 1 and the text changes
        // with each iteration. Going from 10 back to 1 stands for clearing the box and starting
        // again.
        n = n % word.size() + 1;
        grid->findBox()->setText(word.left(n));
        paint(f.window);
    }
    grid->closeFind();
}
BENCHMARK(BM_QuickFindKeystroke)->Unit(benchmark::kMillisecond)->Iterations(50);

// "Vyjmout" on 1 000 marked addresses (every tenth row): lock tests, three deletes
// each, the list re-read and shown. The deleted rows are put back between runs.
void BM_DeleteMarked(benchmark::State& state)
{
    Fixture& f = Fixture::instance();
    Dataset& list = AddressList::query();
    for (auto _ : state) {
        state.PauseTiming();
        // A run that deletes 1 000 of 10 000 rows leaves 9 000, so the next one puts 1 000 back.
        // The rows are inserted past the dataset, which has to be requeried to see them.
        const int missing = kAddresses - list.rowCount();
        if (missing > 0) {
            fill(db().agenda, missing);
            list.requery();
        }
        list.clearMarks();
        // Marks rows 0, 10, 20 … 9 990 when the list is full.
        for (int i = 0; i < kMarked; ++i)
            list.setMarked(i * (list.rowCount() / kMarked), true);
        state.ResumeTiming();
        addressList().deleteAddresses();
        f.window->grid()->reload();
        f.window->updateButtons();
        paint(f.window);
    }
    // Read after the last delete, with no refill in between: 9 000 when each marked address was
    // deleted.
    state.counters["rows_left"] = list.rowCount();
}
BENCHMARK(BM_DeleteMarked)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name while QApplication is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Builds the database and the window ahead of the benchmarks, after the QApplication they
    // depend on.
    Fixture::instance();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
