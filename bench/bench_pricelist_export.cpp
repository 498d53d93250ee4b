// The spreadsheet export of the price list: 10 000 and 100 000 items filled into
// the program's template _CEND4SK (three sheets of ten groups, four dealer
// columns), with the peak memory of the run; beside it, as the reference,
// LibreOffice converting the same rows from CSV to .xlsx headless
// (soffice --headless --convert-to xlsx), when soffice is installed.
// The template is read from the built Res/FRMRES/ beside the programs.
#include "printing/PriceListExport.h"
#include "printing/PriceListPrintData.h"
#include "printing/WorkbookTemplate.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

namespace {

// Compares two ways of getting the same kind of price list into .xlsx: filling the workbook
// template in this process, and starting soffice on a CSV file. Both derive sheet, group, text and
// prices from the item index with the same formulas, so a change to one generator has to be made
// in the other as well. The input is prepared before the timed loop in both cases. The template
// run also records peak memory, which is reset before each iteration and read after it.
QString templatePath()
{
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/../bin/Res/FRMRES/_CEND4SK.xlsx");
}

// The text has 97 variants and carries an ampersand and accented letters, so the export also has
// to handle characters that need escaping in XML or lie outside ASCII.
QString itemText(int i)
{
    return QStringLiteral("Kabel CYKY-J 3x%1 (buben 100 m) & příslušenství").arg(i % 97);
}

void fill(PriceListPrintTables& t, int items)
{
    // The tables are shared between runs, so they are emptied first; otherwise the rows of the 10
    // 000 run would still be there for the 100 000 run.
    t.close();
    const int h = t.hlavicka.appendRow();
    t.hlavicka.setValue(h, QStringLiteral("NadpisCen"), QStringLiteral("Ceník"));
    t.hlavicka.setValue(h, QStringLiteral("DodNazev"), QStringLiteral("Elektro Novák s.r.o."));
    for (int n = 1; n <= 4; ++n)
        t.hlavicka.setValue(h, QStringLiteral("Nadpis%1").arg(n),
                            QStringLiteral("Hladina %1").arg(n));
    for (int s = 1; s <= 3; ++s) {
        const int r = t.sklady.appendRow();
        t.sklady.setValue(r, QStringLiteral("ID"), s);
        t.sklady.setValue(r, QStringLiteral("Nazev"), QStringLiteral("List %1").arg(s));
        for (int g = 1; g <= 10; ++g) {
            const int gr = t.skupiny.appendRow();
            // Group IDs combine sheet and group, as in 206 for group 6 of sheet 2, and the item
            // rows below must build their Skupina value the same way.
            t.skupiny.setValue(gr, QStringLiteral("ID"), s * 100 + g);
            t.skupiny.setValue(gr, QStringLiteral("Sklad"), s);
            t.skupiny.setValue(gr, QStringLiteral("Nazev"), QStringLiteral("Skupina %1").arg(g));
        }
    }
    for (int i = 0; i < items; ++i) {
        // Integer division cuts the items into three equal runs for the sheets and thirty for the
        // groups. With 10 000 items, i = 5000 gives sheet 1 + 1 = 2 and group 1 + 15 % 10 = 6,
        // hence Skupina 206. Rows thus arrive already ordered by sheet and group.
        const int s = 1 + i * 3 / items;
        const int g = 1 + (i * 30 / items) % 10;
        const int r = t.zasoby.appendRow();
        t.zasoby.setValue(r, QStringLiteral("ID"), i + 1);
        t.zasoby.setValue(r, QStringLiteral("Sklad"), s);
        t.zasoby.setValue(r, QStringLiteral("Skupina"), s * 100 + g);
        t.zasoby.setValue(r, QStringLiteral("Popis"), itemText(i));
        t.zasoby.setValue(r, QStringLiteral("Katalog"), QStringLiteral("KAT-%1").arg(i));
        t.zasoby.setValue(r, QStringLiteral("TextMJ"), QStringLiteral("ks"));
        // The remainder is taken before the multiplication, so prices run from 100 to 469.63 and
        // repeat after 1000 items. The four levels below are 95, 90, 85 and 80 percent of this
        // price.
        t.zasoby.setValue(r, QStringLiteral("PrCenaBDPH"), 100 + i % 1000 * 0.37);
        t.zasoby.setValue(r, QStringLiteral("PrCenaSDPH"), (100 + i % 1000 * 0.37) * 1.21);
        for (int n = 1; n <= 4; ++n)
            t.zasoby.setValue(r, QStringLiteral("Cena%1").arg(n),
                              (100 + i % 1000 * 0.37) * (1 - n * 0.05));
    }
}

// The peak resident memory of the process since the last reset, in MB.
void resetPeakMemory()
{
    // On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size. If the
    // file cannot be opened, nothing is reset and later readings include earlier peaks.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double peakMemoryMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The file is read in one go because /proc files report a size of 0. The value is in kB, so a
    // line with 204800 kB returns 200; without a VmHWM line the result is 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

void BM_PriceListToXlsx(benchmark::State& state)
{
    PriceListPrintTables& tables = priceListPrintTables();
    fill(tables, int(state.range(0)));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("cenik.xlsx"));
    double peak = 0;
    for (auto _ : state) {
        // The reset lowers the peak only to what is resident now, so the reported figure includes
        // the filled print tables as well as the export itself.
        resetPeakMemory();
        try {
            FillWorkbookTemplate(templatePath(), out, priceListTemplateData(tables, true));
        } catch (const WorkbookTemplateError& e) {
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            state.SkipWithError(e.message().toUtf8().constData());
            break;
        }
        peak = std::max(peak, peakMemoryMb());
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = double(QFile(out).size()) / (1024 * 1024);
    tables.close();
}
BENCHMARK(BM_PriceListToXlsx)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The reference: LibreOffice converting the same rows (sheet, group, the item's
// fields) from CSV into .xlsx.
void BM_LibreOfficeCsvToXlsx(benchmark::State& state)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    const int items = int(state.range(0));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("cenik.csv"));
    {
        // The inner block ends before soffice starts, so the stream is flushed and the file closed
        // by the time it is read.
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QTextStream s(&f);
        for (int i = 0; i < items; ++i) {
            const double p = 100 + i % 1000 * 0.37;
            // Item 0 becomes List 1, Skupina 1, the quoted text, KAT-0, ks, 100, 121, 95, 90, 85,
            // 80.
            s << "List " << 1 + i * 3 / items << ",Skupina " << 1 + (i * 30 / items) % 10 << ",\""
              << itemText(i) << "\",KAT-" << i << ",ks," << p << ',' << p * 1.21;
            for (int n = 1; n <= 4; ++n)
                s << ',' << p * (1 - n * 0.05);
            s << '\n';
        }
    }
    // A profile of its own keeps the conversion away from the user's LibreOffice settings and from
    // an instance already running on them. The first iteration also has to create it.
    const QString profile = QStringLiteral("file://") + dir.filePath(QStringLiteral("profile"));
    for (auto _ : state) {
        // Each iteration pays for a full program start. The work happens in a child process, so
        // the real time is the figure to compare, not the benchmark's CPU time.
        QProcess p;
        p.start(soffice, {QStringLiteral("-env:UserInstallation=") + profile,
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), csv});
        p.waitForFinished(600000);
        if (!QFile::exists(dir.filePath(QStringLiteral("cenik.xlsx")))) {
            state.SkipWithError("soffice did not convert the file");
            break;
        }
    }
}
BENCHMARK(BM_LibreOfficeCsvToXlsx)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before the benchmarks run, because templatePath() asks it
    // for the program's folder.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
