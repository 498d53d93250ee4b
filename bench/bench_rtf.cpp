// The RTF reader and writer on offer texts: a one-page text as templates and offers
// hold it, and a long text of 2 000 paragraphs in mixed fonts, sizes and colours
// (offscreen Qt, because text documents use fonts). Also the plain text of a page
// as lists and the XML export take it.
#include "store/Rtf.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

QString makeRtf(int paragraphs)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    const QString words =
        QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy, cena 1 234,50 Kč");
    const QStringList families{"Arial", "Times New Roman", "Courier New"};
    for (int p = 0; p < paragraphs; ++p) {
        if (p > 0) {
            QTextBlockFormat block;
            block.setAlignment(p % 3 == 0   ? Qt::AlignLeft
                               : p % 3 == 1 ? Qt::AlignHCenter
                                            : Qt::AlignRight);
            cursor.insertBlock(block);
        }
        for (int run = 0; run < 4; ++run) {
            QTextCharFormat f;
            f.setFontFamilies({families[(p + run) % 3]});
            f.setFontPointSize(8 + (p + run) % 6);
            f.setFontWeight(run == 1 ? QFont::Bold : QFont::Normal);
            f.setFontItalic(run == 2);
            f.setFontUnderline(run == 3);
            if (run == 2)
                f.setForeground(QColor(200, 0, (p * 7) % 256));
            cursor.insertText(words + QLatin1Char(' '), f);
        }
    }
    return SaveRtf(document);
}

void BM_LoadRtf(benchmark::State& state)
{
    const QString rtf = makeRtf(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        LoadRtf(document, rtf);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_LoadRtf)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SaveRtf(benchmark::State& state)
{
    QTextDocument document;
    LoadRtf(document, makeRtf(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveRtf(document));
}
BENCHMARK(BM_SaveRtf)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RtfToPlainText(benchmark::State& state)
{
    const QString rtf = makeRtf(20);
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfToPlainText(rtf));
}
BENCHMARK(BM_RtfToPlainText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
