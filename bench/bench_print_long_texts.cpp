// Printing long texts (offscreen), the offer report _NABKSP to PDF:
//   an offer text (TextPred, RTF as the offer card stores it) of 2 500, 5 000 and
//   10 000 paragraphs, which breaks across many pages;
//   an item note of 10 000 lines;
//   an offer text of 20 MB, which the printout cuts with a note;
//   one paragraph of 12 500 to 200 000 characters whose bold, colour or line
//   breaks change every 40 characters (the time grows with the length, not with
//   its square).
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

// One paragraph of `characters` characters, as another program writes RTF: the
// formatting changes every 40 characters (bold on and off, one of three colours,
// a line break every seventh run).
QString formattedParagraph(int characters)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}"
                                 "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
                                 "\\f0\\fs20 ");
    for (int i = 0; i < characters / 40; ++i) {
        rtf += i % 2 ? QStringLiteral("\\b ") : QStringLiteral("\\b0 ");
        rtf += QStringLiteral("\\cf%1 ").arg(i % 3);
        rtf += QStringLiteral("Dodavka %1 podle specifikace a ceniku. ")
                   .arg(i % 1000, 3, 10, QChar(u'0'));
        if (i % 7 == 6)
            rtf += QStringLiteral("\\line ");
    }
    return rtf + QStringLiteral("\\par}");
}

void BM_OneParagraphOfFormattingChangesToPdf(benchmark::State& state)
{
    OfferPrintTables tables;
    fillHeader(tables);
    tables.header.setValue(0, QStringLiteral("TextPred"), formattedParagraph(int(state.range(0))));
    int pages = 0;
    for (auto _ : state)
        pages = printToPdf(tables, state);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OneParagraphOfFormattingChangesToPdf)
    ->Arg(12500)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
