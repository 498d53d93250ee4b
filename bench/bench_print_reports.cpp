// Printing speed with the program's reports (offscreen):
//   an offer of 1 000 items to PDF (_NABKSP, layout and writing),
//   the first preview page of a 100-page report (layout of all pages and drawing
//   page 1 at preview resolution),
//   the address list of 10 000 addresses to PDF (_ADRSZ).
// The print tables are filled in memory; the reports are read from the built
// Res/FRMRES/ beside the programs.
#include "printing/OfferPrintData.h"
#include "printing/ReportEngine.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Resolves the report from the program's own folder, so the benchmark can be started from any
// directory. applicationDirPath needs the application object, so call this only after main has
// made it.
QString reportPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Res/FRMRES/") +
           QString::fromLatin1(name) + QStringLiteral(".PTS");
}

// Builds one header row and the given number of item rows from constants and the row index alone,
// so equal counts give equal tables on each run.
void fillOffer(OfferPrintTables& t, int items)
{
    t.close();
    const int h = t.header.appendRow();
    const QList<QPair<const char*, QString>> texts = {
        {"Doklad", QStringLiteral("NB00001")},
        {"AdrNazev", QStringLiteral("Odběratel a.s.")},
        {"AdrUlice", QStringLiteral("Dlouhá 12")},
        {"AdrPsc", QStringLiteral("110 00")},
        {"AdrMisto", QStringLiteral("Praha 1")},
        {"DodNazev", QStringLiteral("Dodavatel s.r.o.")},
        {"DatVystaveni", QStringLiteral("15.12.2026")},
        {"Nadpis", QStringLiteral("Nabídka")}};
    for (const auto& [f, v] : texts)
        t.header.setValue(h, QString::fromLatin1(f), v);
    for (const char* f : {"Celkem", "CelkemBDPH", "ZakladDPHZakl", "DPHZakl", "CelkemSDPHZakl"})
        t.header.setValue(h, QString::fromLatin1(f), 123456.78);
    t.header.setValue(h, QStringLiteral("ZaklSazbaDPH"), 21.0);
    for (int i = 0; i < items; ++i) {
        const int r = t.items.appendRow();
        t.items.setValue(r, QStringLiteral("Poradi"), i + 1);
        t.items.setValue(r, QStringLiteral("Popis"),
                         QStringLiteral("Položka ceníku číslo %1").arg(i + 1));
        t.items.setValue(r, QStringLiteral("Katalog"), QStringLiteral("KAT-%1").arg(i));
        // Every fifth item, starting with the first, carries a long note: 1000 items give 200
        // notes, at i = 0, 5 and so on up to 995. This mixes tall and short rows in the layout.
        if (i % 5 == 0)
            t.items.setValue(
                r, QStringLiteral("Poznamka"),
                QStringLiteral("Poznámka k položce, která se zalomí do více řádků. ").repeated(3));
        t.items.setValue(r, QStringLiteral("PocetMJ"), double(i % 7 + 1));
        t.items.setValue(r, QStringLiteral("MJ"), QStringLiteral("ks"));
        t.items.setValue(r, QStringLiteral("PCBDPHMJ"), 1234.5);
        t.items.setValue(r, QStringLiteral("Sleva"), 5.0);
        t.items.setValue(r, QStringLiteral("SazbaDPH"), 21.0);
        // The row totals are the same in every row and do not follow the quantity; 11950.61 is
        // 9876.54 plus 21 percent, rounded to two decimals.
        t.items.setValue(r, QStringLiteral("PCBDPHPOL"), 9876.54);
        t.items.setValue(r, QStringLiteral("PCSDPHPOL"), 11950.61);
    }
}

// Filling the tables stays outside the timed loop, while each iteration makes a new engine, so
// loading the report is part of the time along with layout and writing.
void BM_OfferOf1000ItemsToPdf(benchmark::State& state)
{
    OfferPrintTables tables;
    fillOffer(tables, 1000);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        ReportEngine engine;
        if (!engine.load(reportPath("_NABKSP")))
            state.SkipWithError(engine.errorText().toUtf8().constData());
        // The engine gets the addresses of the tables, and layout takes no arguments, so both must
        // be handed over before it runs and stay alive meanwhile; tables outlives every engine
        // here.
        engine.setMaster(&tables.header);
        engine.bind(QStringLiteral("Položky nabídky"), &tables.items);
        pages = engine.layout();
        engine.writePdf(dir.filePath(QStringLiteral("offer.pdf")));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OfferOf1000ItemsToPdf)->Unit(benchmark::kMillisecond);

void BM_FirstPreviewPageOf100Pages(benchmark::State& state)
{
    OfferPrintTables tables;
    fillOffer(tables, 2150); // about 100 pages of _NABKSP
    int pages = 0;
    for (auto _ : state) {
        ReportEngine engine;
        engine.load(reportPath("_NABKSP"));
        engine.setMaster(&tables.header);
        engine.bind(QStringLiteral("Položky nabídky"), &tables.items);
        pages = engine.layout();
        // Page indexes start at 0, so this is page 1. DoNotOptimize keeps the otherwise unused
        // image from being dropped.
        benchmark::DoNotOptimize(engine.pageImage(0, 96));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_FirstPreviewPageOf100Pages)->Unit(benchmark::kMillisecond);

void BM_AddressListOf10000ToPdf(benchmark::State& state)
{
    // The order of these columns matters: the rows below are filled by index, from 0 for Nazev to
    // 5 for Telefon.
    Dataset addresses({{QStringLiteral("Nazev"), FieldType::String, 50},
                       {QStringLiteral("Ulice"), FieldType::String, 30},
                       {QStringLiteral("Psc"), FieldType::String, 10},
                       {QStringLiteral("Misto"), FieldType::String, 40},
                       {QStringLiteral("ICO"), FieldType::String, 10},
                       {QStringLiteral("Telefon"), FieldType::String, 30}});
    for (int i = 0; i < 10000; ++i) {
        const int r = addresses.appendRow();
        addresses.setValue(r, 0,
                           QStringLiteral("Firma s velmi dlouhým názvem číslo %1 s.r.o.").arg(i));
        addresses.setValue(r, 1, QStringLiteral("Náměstí Svobody %1").arg(i % 200));
        addresses.setValue(r, 2, QStringLiteral("602 00"));
        addresses.setValue(r, 3, QStringLiteral("Brno - Královo Pole"));
        // Runs from 10000000 to 10009999, so each row gets a distinct number of eight digits.
        addresses.setValue(r, 4, QString::number(10000000 + i));
        addresses.setValue(r, 5, QStringLiteral("+420 777 123 456"));
    }
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        ReportEngine engine;
        if (!engine.load(reportPath("_ADRSZ")))
            state.SkipWithError(engine.errorText().toUtf8().constData());
        // The address table is itself the master here, so nothing is bound by name as the offer
        // items are.
        engine.setMaster(&addresses);
        pages = engine.layout();
        engine.writePdf(dir.filePath(QStringLiteral("adr.pdf")));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_AddressListOf10000ToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform when constructed. A value set by
    // the caller is kept, so the run can use another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
