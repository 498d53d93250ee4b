// Printing long texts (offscreen), the offer report _NABKSP to PDF:
//   an offer text (TextPred, RTF as the offer card stores it) of 2 500, 5 000 and
//   10 000 paragraphs, which breaks across many pages;
//   an item note of 10 000 lines;
//   an offer text of 20 MB, which the printout cuts with a note.
// Layout and writing are measured together, as the print command does them.
#include "printing/OfferPrintData.h"
#include "printing/ReportEngine.h"
#include "store/Rtf.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

QString reportPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Res/FRMRES/") +
           QString::fromLatin1(name) + QStringLiteral(".PTS");
}

// An offer text of `paragraphs` paragraphs, some of them bold, saved as RTF.
QString offerText(int paragraphs)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain, bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < paragraphs; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("%1. ").arg(i + 1), bold);
        cursor.insertText(QStringLiteral("Dodávka a montáž zařízení podle přiložené "
                                         "specifikace, příliš žluťoučký kůň."),
                          plain);
    }
    return SaveRtf(document);
}

void fillHeader(OfferPrintTables& t)
{
    t.close();
    const int h = t.header.appendRow();
    t.header.setValue(h, QStringLiteral("Doklad"), QStringLiteral("NB00001"));
    t.header.setValue(h, QStringLiteral("AdrNazev"), QStringLiteral("Odběratel a.s."));
    t.header.setValue(h, QStringLiteral("Nadpis"), QStringLiteral("Nabídka"));
    t.header.setValue(h, QStringLiteral("Celkem"), 121.0);
}

int printToPdf(const OfferPrintTables& tables, benchmark::State& state)
{
    QTemporaryDir dir;
    ReportEngine engine;
    if (!engine.load(reportPath("_NABKSP"))) {
        state.SkipWithError(engine.errorText().toUtf8().constData());
        return 0;
    }
    engine.setMaster(&tables.header);
    engine.bind(QStringLiteral("Položky nabídky"), &tables.items);
    const int pages = engine.layout();
    QString error;
    if (!engine.writePdf(dir.filePath(QStringLiteral("nabidka.pdf")), &error))
        state.SkipWithError(error.toUtf8().constData());
    return pages;
}

void BM_OfferTextOfParagraphsToPdf(benchmark::State& state)
{
    OfferPrintTables tables;
    fillHeader(tables);
    tables.header.setValue(0, QStringLiteral("TextPred"), offerText(int(state.range(0))));
    int pages = 0;
    for (auto _ : state)
        pages = printToPdf(tables, state);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OfferTextOfParagraphsToPdf)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ItemNoteOf10000LinesToPdf(benchmark::State& state)
{
    OfferPrintTables tables;
    fillHeader(tables);
    const int r = tables.items.appendRow();
    tables.items.setValue(r, QStringLiteral("Poradi"), 1);
    tables.items.setValue(r, QStringLiteral("Popis"),
                          QStringLiteral("Položka s dlouhou poznámkou"));
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines << QStringLiteral("Řádek %1 poznámky k položce").arg(i + 1);
    tables.items.setValue(r, QStringLiteral("Poznamka"), lines.join(QLatin1Char('\n')));
    int pages = 0;
    for (auto _ : state)
        pages = printToPdf(tables, state);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ItemNoteOf10000LinesToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OfferTextOf20MBToPdf(benchmark::State& state)
{
    OfferPrintTables tables;
    fillHeader(tables);
    const QString text = offerText(1000);
    QString huge = text.left(text.lastIndexOf(u'}'));
    const QString body = huge.mid(huge.indexOf(QStringLiteral("\\pard")));
    while (huge.size() < 20 * 1000 * 1000)
        huge += body;
    huge += QLatin1Char('}');
    tables.header.setValue(0, QStringLiteral("TextPred"), huge);
    int pages = 0;
    for (auto _ : state)
        pages = printToPdf(tables, state);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OfferTextOf20MBToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
