// XML export speed:
//   500 marked offers of 20 items each (every offer's print data filled from the
//   firm database, the identifier breakdown built, the file written),
//   10 000 addresses (the address print table filled from the list and written).
#include "addressbook/AddressList.h"
#include "bench/BenchSupport.h"
#include "printing/XmlExport.h"
#include "store/FirmSettings.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Writes all offers and their items in one transaction, so 500 offers with 20 items each make 10
// 000 item rows before the single commit. The texts hold an ampersand, angle brackets and accented
// letters, and TextPred is RTF with escapes, so the export has characters to convert and escape.
void fillOffers(Connection& firm, int offers, int items)
{
    Transaction t(firm);
    // One parameter fills both columns. The items below carry KAB and MAT; no item uses PRACE.
    for (const char* code : {"KAB", "MAT", "PRACE"})
        firm.execute(QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis) VALUES (:Z, :Z)"),
                     {{QStringLiteral("Z"), QString::fromLatin1(code)}});
    for (int o = 0; o < offers; ++o) {
        // The number is padded to five digits: o = 0 gives NB00001 and o = 499 gives NB00500.
        firm.execute(
            QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, AdrNazev, DatVystaveni, "
                           "TextPred, SazDPHZakl, SazDPHSniz, Celkem) VALUES (:D, "
                           "'Elektroinstalace & montáž', 'Odběratel <s.r.o.>', 46371, "
                           ":T, 21, 12, 121000)"),
            {{QStringLiteral("D"), QStringLiteral("NB%1").arg(o + 1, 5, 10, QLatin1Char('0'))},
             {QStringLiteral("T"),
              QStringLiteral("{\\rtf1\\ansi V\\'e1\\'9een\\'ed,\\par d\\u283?kujeme.}")}});
        // Must be read before the item inserts, because @@IDENTITY speaks of the latest insert on
        // the connection.
        const qint64 id = firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        // The amounts agree with each other: 21 % of 250 is 52.5, and 250 + 52.5 is 302.5.
        for (int i = 0; i < items; ++i)
            firm.execute(QStringLiteral("INSERT INTO NabPolozky (CisloNab, Poradi, Popis, "
                                        "SazbaDPH, PocetMJ, NakCena, PCBDPHPOL, VyseDPHPol, "
                                        "PCSDPHPOL, Identif) VALUES (:N, :P, 'Kabel CYKY 3×2,5', "
                                        "21, 10, 20.5, 250, 52.5, 302.5, '_KAB_MAT_')"),
                         {{QStringLiteral("N"), id}, {QStringLiteral("P"), i + 1}});
    }
    t.commit();
}

void BM_ExportMarkedOffers(benchmark::State& state)
{
    QTemporaryDir dir;
    bench::SilentUi silent;
    setUi(&silent);
    Connection& firm = bench::openBenchFirm(dir.path());
    firmSettings().name = QStringLiteral("Dodavatel s.r.o.");
    fillOffers(firm, int(state.range(0)), 20);
    Dataset& offers = db().adqNabidky;
    offers.setQuery(&firm, QStringLiteral("SELECT * FROM Nabidky"));
    offers.open();
    offers.markAll();
    const QString file = dir.filePath(QStringLiteral("nabidky.xml"));
    // Only the export is timed; the filling and marking are done once before. The result is a
    // count of left-out characters, negative on failure, so anything but 0 counts as an error
    // here. Each pass writes to the same path.
    for (auto _ : state)
        if (ExportOffersXml(file, offers) != 0)
            state.SkipWithError("export failed");
    state.counters["bytes"] = double(QFileInfo(file).size());
    // The dataset and the connection are closed before the temporary folder is removed at the end
    // of the scope, and the pointer to the local `silent` is withdrawn before that object dies.
    offers.close();
    firm.close();
    setUi(nullptr);
}
BENCHMARK(BM_ExportMarkedOffers)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ExportAddresses(benchmark::State& state)
{
    QTemporaryDir dir;
    bench::SilentUi silent;
    setUi(&silent);
    Connection& firm = bench::openBenchFirm(dir.path());
    {
        // The block ends the transaction before the address list is read.
        Transaction t(firm);
        for (int a = 0; a < state.range(0); ++a)
            firm.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Misto, Psc, Email, "
                                        "Poznamka) VALUES (:N, 'Dlouhá 12', 'Praha 1', '110 00', "
                                        "'info@example.cz', 'první řádek\r\ndruhý řádek')"),
                         {{QStringLiteral("N"), QStringLiteral("Firma č. %1 & syn").arg(a)}});
        t.commit();
    }
    // Nothing is marked in the list, so the export takes all the addresses.
    addressList().open();
    const QString file = dir.filePath(QStringLiteral("adresy.xml"));
    for (auto _ : state)
        if (ExportAddressesXml(file) != 0)
            state.SkipWithError("export failed");
    state.counters["bytes"] = double(QFileInfo(file).size());
    AddressList::query().close();
    firm.close();
    setUi(nullptr);
}
BENCHMARK(BM_ExportAddresses)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Set before the benchmarks run, since default-constructed QLocale objects take it over.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
