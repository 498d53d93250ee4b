#include "store/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

const QString kCzech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");

// What a rich edit shows of a text run; equal runs next to each other are merged.
struct TextRun {
    QString text;
    QString family;
    double points = 0;
    bool bold = false, italic = false, underline = false;
    QRgb colour = 0; // 0 = automatic
    bool operator==(const TextRun&) const = default;
};
struct Paragraph {
    Qt::Alignment alignment;
    std::vector<TextRun> runs;
    bool operator==(const Paragraph&) const = default;
};

std::vector<Paragraph> contentOf(const QTextDocument& document)
{
    std::vector<Paragraph> result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph paragraph{block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, {}};
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            TextRun run{it.fragment().text(),
                        families.value(0),
                        f.fontPointSize(),
                        f.fontWeight() >= QFont::Bold,
                        f.fontItalic(),
                        f.fontUnderline(),
                        f.foreground().style() == Qt::NoBrush ? 0u : f.foreground().color().rgb()};
            if (!paragraph.runs.empty()) {
                TextRun& last = paragraph.runs.back();
                TextRun probe = run;
                probe.text = last.text;
                if (probe == last) {
                    last.text += run.text;
                    continue;
                }
            }
            paragraph.runs.push_back(run);
        }
        result.push_back(paragraph);
    }
    return result;
}

std::string describe(const std::vector<Paragraph>& content)
{
    std::string out;
    for (const Paragraph& p : content) {
        out += "[align " + std::to_string(int(p.alignment)) + "]";
        for (const TextRun& r : p.runs) {
            out += " <" + r.text.toStdString() + "|" + r.family.toStdString() + "|" +
                   std::to_string(r.points) + (r.bold ? "|b" : "") + (r.italic ? "|i" : "") +
                   (r.underline ? "|u" : "") + "|#" + std::to_string(r.colour) + ">";
        }
        out += "\n";
    }
    return out;
}

QTextCharFormat format(const QString& family, double points, bool bold, bool italic, bool underline,
                       QColor colour = QColor())
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    if (colour.isValid())
        f.setForeground(colour);
    return f;
}

TEST(Rtf, EveryFormattingSurvivesSaveAndLoad)
{
    QTextDocument original;
    QTextCursor cursor(&original);
    cursor.insertText(kCzech, format("Arial", 9, false, false, false));
    cursor.insertText(QStringLiteral(" tučně"), format("Arial", 9, true, false, false));
    cursor.insertText(QStringLiteral(" kurzívou"), format("Arial", 9, false, true, false));
    cursor.insertText(QStringLiteral(" podtrženě"), format("Arial", 9, false, false, true));

    QTextBlockFormat centered;
    centered.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centered);
    cursor.insertText(kCzech.toUpper(), format("Times New Roman", 14, true, true, true, Qt::red));
    cursor.insertText(QStringLiteral(" {a\\b} ; 100 %"),
                      format("Courier New", 10.5, false, false, false, QColor(0, 128, 64)));

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("€ – “uvozovky” ∑"),
                      format("Arial", 20, false, false, false, Qt::red));
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    cursor.insertBlock(justified); // an empty paragraph between two texts
    cursor.insertBlock(justified);
    cursor.insertText(QStringLiteral("tab\tzalomení") + QChar::LineSeparator +
                          QStringLiteral("řádku"),
                      format("Verdana", 8, false, false, false, Qt::blue));
    // A font whose name has Czech letters and RTF's special characters.
    cursor.insertText(QStringLiteral(" konec"),
                      format("Písmo {Č} \\ž", 11, false, false, false, Qt::blue));

    const QString rtf = SaveRtf(original);
    ASSERT_TRUE(rtf.startsWith(QLatin1String("{\\rtf1")));
    QTextDocument loaded;
    LoadRtf(loaded, rtf);
    EXPECT_EQ(describe(contentOf(loaded)), describe(contentOf(original))) << rtf.toStdString();
    // Saving the loaded document again gives the same text.
    EXPECT_EQ(SaveRtf(loaded), rtf);
    EXPECT_EQ(RtfToPlainText(rtf), original.toPlainText());
}

TEST(Rtf, EmptyDocumentAndBlankLinesSurvive)
{
    for (const QString& text : {QString(), QStringLiteral("\n"), QStringLiteral("a\n\nb\n")}) {
        QTextDocument original;
        original.setPlainText(text);
        QTextDocument loaded;
        LoadRtf(loaded, SaveRtf(original));
        EXPECT_EQ(loaded.toPlainText(), text) << text.toStdString();
        EXPECT_EQ(loaded.blockCount(), original.blockCount()) << text.toStdString();
    }
}

// WordPad and the old rich edit write the Czech code page with \'xx and close the
// last paragraph with \par.
TEST(Rtf, ReadsCodePageTextAsOtherProgramsWriteIt)
{
    const QString wordPad = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fswiss\\fcharset238 "
        "Arial;}{\\f1\\froman\\fprq2\\fcharset238{\\*\\panose 02020603050405020304}Times New "
        "Roman CE;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 "
        "Nab\\'eddka \\b\\'e8\\'edsla\\b0\\par\r\n"
        "\\pard\\cf1\\i\\f1\\fs28 P\\'f8\\'edli\\'9a \\'9elu\\'9dou\\'e8k\\'fd\\cf0\\i0\\par\r\n"
        "}\r\n");
    QTextDocument document;
    LoadRtf(document, wordPad);
    const std::vector<Paragraph> content = contentOf(document);
    ASSERT_EQ(content.size(), 2u) << describe(content);
    EXPECT_EQ(content[0].alignment, Qt::AlignHCenter);
    ASSERT_EQ(content[0].runs.size(), 2u) << describe(content);
    EXPECT_EQ(content[0].runs[0], (TextRun{"Nabídka ", "Arial", 10, false, false, false, 0}));
    EXPECT_EQ(content[0].runs[1], (TextRun{"čísla", "Arial", 10, true, false, false, 0}));
    EXPECT_EQ(content[1].alignment, Qt::AlignLeft);
    ASSERT_EQ(content[1].runs.size(), 1u) << describe(content);
    EXPECT_EQ(content[1].runs[0], (TextRun{"Příliš žluťoučký", "Times New Roman CE", 14, false,
                                           true, false, QColor(Qt::red).rgb()}));
    EXPECT_EQ(RtfToPlainText(wordPad), QStringLiteral("Nabídka čísla\nPříliš žluťoučký"));
}

TEST(Rtf, ReadsUnicodeEscapesWithTheirFallbackSkipped)
{
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        // \uc1 (the default): one fallback character follows each \u.
        {"{\\rtf1\\ansi{\\fonttbl\\f0\\fnil Calibri;}\\f0 P\\u345?\\u237?li\\u353? "
         "\\u382?lu\\u357?ou\\u269?k\\u253? k\\u367?\\u328?}",
         QStringLiteral("Příliš žluťoučký kůň")},
        // \uc0: no fallback; \uc2 with two fallback bytes given as \'xx.
        {"{\\rtf1\\ansi\\uc0 \\u250 p\\u283 l {\\uc2\\u271\\'64\\'27\\u225 ??belsk\\'e9}}",
         QStringLiteral("úpěl ďábelské")},
        // Negative values above 32767 and a surrogate pair.
        {"{\\rtf1\\ansi\\u-3913?\\u-10179?\\u-8704? ok}", QStringLiteral("\uF0B7😀 ok")},
        // Escapes and special characters.
        {"{\\rtf1 a\\\\b\\{c\\}\\~d\\tab e\\emdash f}", QStringLiteral("a\\b{c}\u00A0d\te—f")},
        // Unknown words, unknown destinations and binary data are passed over.
        {"{\\rtf1\\ansi\\foo12\\bar{\\*\\unknown {nested} text}{\\info{\\title T}}A{\\pict"
         "\\bin4 }}}}}B{\\*\\fldinst HYPERLINK}{\\fldrslt C}}",
         QStringLiteral("ABC")},
        // Hidden text is not shown; table cells are separated by tabs.
        {"{\\rtf1 a{\\v skryto}b\\cell c\\v0 d}", QStringLiteral("ab\tcd")},
        // A document in another code page.
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cc\\'e8\\'f0}", QStringLiteral("Мир")},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        LoadRtf(document, QString::fromUtf8(c.rtf));
        EXPECT_EQ(document.toRawText(), c.text) << c.rtf;
        EXPECT_EQ(RtfToPlainText(QString::fromUtf8(c.rtf)),
                  QString(c.text).replace(QChar(0x00A0), u' '))
            << c.rtf;
    }
}

// Only text that is not RTF at all is shown as it is.
TEST(Rtf, TextThatIsNotRtfIsShownAsPlainText)
{
    const char* inputs[] = {
        "",
        "Obyčejný text bez formátování",
        " {\\rtf1 leading blank}",
        "{\\rt",
    };
    for (const char* input : inputs) {
        const QString text = QString::fromUtf8(input);
        QTextDocument document;
        document.setPlainText(QStringLiteral("předchozí obsah"));
        LoadRtf(document, text);
        EXPECT_EQ(document.toPlainText(), text) << input;
        EXPECT_EQ(RtfToPlainText(text), text) << input;
    }
}

// An offer text whose end was lost (the last brace, or more) is read as if its
// groups closed at the end, as word processors do; what follows the document's
// closing brace and escapes that are no escapes are left out. The RTF source
// never reaches the printout.
TEST(Rtf, TextEndingBeforeItsGroupsCloseIsReadAsIfTheyClosed)
{
    QTextDocument original;
    QTextCursor cursor(&original);
    cursor.insertText(kCzech, format("Arial", 11, true, false, false, Qt::red));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("druhý odstavec"), format("Times", 9, false, true, false));
    const QString saved = SaveRtf(original);
    const QString withoutLastBrace = saved.left(saved.lastIndexOf(u'}'));
    QTextDocument loaded;
    LoadRtf(loaded, withoutLastBrace);
    EXPECT_EQ(describe(contentOf(loaded)), describe(contentOf(original)));
    EXPECT_EQ(RtfToPlainText(withoutLastBrace), original.toPlainText());

    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi {\\b tu\\'e8n\\'e9 text", "tučné text"}, // two groups open
        {"{\\rtf1\\ansi Nab\\'edd", "Nabíd"},                    // ends after \'xx
        {"{\\rtf1\\ansi Nab\\'e", "Nab"},                        // inside \'xx
        {"{\\rtf1\\ansi text\\", "text"},                        // with a backslash
        {"{\\rtf1\\ansi te{\\*\\generator x", "te"},             // in a skipped group
        {"{\\rtf1\\ansi a\\bin99 abc}", "a"},                    // binary data to the end
        {"{\\rtf1\\ansi text}}", "text"},                        // one brace too many
        {"{\\rtf1\\ansi text} more text", "text"},               // text after the document
        {"{\\rtf1\\ansi a\\'zzb}", "azzb"},                      // not a hex byte
        {"{\\rtf", ""},
    };
    for (const Case& c : cases) {
        const QString rtf = QString::fromUtf8(c.rtf);
        QTextDocument document;
        document.setPlainText(QStringLiteral("předchozí obsah"));
        LoadRtf(document, rtf);
        EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.text)) << c.rtf;
        EXPECT_EQ(RtfToPlainText(rtf), QString::fromUtf8(c.text)) << c.rtf;
    }
    // The bold group that never closed is still bold.
    QTextDocument bold;
    LoadRtf(bold, QStringLiteral("{\\rtf1\\ansi {\\b tu\\'e8n\\'e9"));
    EXPECT_EQ(bold.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

TEST(Rtf, BrokenInputsNeverCrash)
{
    QTextDocument sample;
    QTextCursor cursor(&sample);
    cursor.insertText(kCzech, format("Arial", 12, true, false, true, Qt::darkGreen));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("€ {x} \\ 😀"), format("Times", 9, false, true, false));
    const QString good = SaveRtf(sample);

    std::vector<QString> inputs = {
        QStringLiteral("{\\rtf1") + QString(100000, u'{'),
        QStringLiteral("{\\rtf1") + QString(100000, u'{') + QString(100000, u'}') +
            QStringLiteral("}"),
        QStringLiteral("{\\rtf1\\fs999999999999999999 \\f-5 \\cf99 \\uc99999 \\u99999999 x}"),
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial}{\\f1;}\\f2}{\\colortbl\\red999;;}\\f1 x}"),
        QStringLiteral("{\\rtf1\\") + QString(5000, u'a') + QStringLiteral(" x}"),
        QStringLiteral("{\\rtf1\\u55357?}"), // a high surrogate alone
        QStringLiteral("{\\rtf1\\u56832?}"), // a low surrogate alone
        QStringLiteral("{\\rtf1\\ansicpg99999 \\'e8}"),
        QStringLiteral("{\\rtf1\\bin-5 x}"),
    };
    // Every prefix of a good document, and the document with single bytes changed.
    for (qsizetype length = 0; length < good.size(); length += 7)
        inputs.push_back(good.left(length));
    for (qsizetype k = 0; k < good.size(); k += 2) {
        for (char16_t replacement : {u'{', u'}', u'\\', u'\'', u'-', u'0', u' '}) {
            QString changed = good;
            changed[k] = QChar(replacement);
            inputs.push_back(changed);
        }
    }
    for (const QString& input : inputs) {
        QTextDocument document;
        LoadRtf(document, input);
        (void)RtfToPlainText(input);
        // Whatever was read can be written and read again.
        QTextDocument again;
        LoadRtf(again, SaveRtf(document));
        EXPECT_EQ(again.toPlainText(), document.toPlainText()) << input.left(200).toStdString();
    }
}

} // namespace

// One long paragraph whose formatting changes every 40 characters (bold, colour,
// line breaks), loaded into a document that is laid out as the printout lays it
// out: every run keeps its text and formatting, and the layout covers the whole
// text exactly as a document laid out only after loading.
TEST(Rtf, ALongParagraphOfManyRunsKeepsEveryRunAndItsLayout)
{
    const int runs = 500;
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}"
                                 "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
                                 "\\f0\\fs20 ");
    Paragraph expected{Qt::AlignLeft, {}};
    for (int i = 0; i < runs; ++i) {
        const bool bold = i % 2 == 1;
        const int colour = i % 3; // 0 automatic
        QString text =
            QStringLiteral("úsek %1 tučně, barevně, s koncem ").arg(i, 4, 10, QChar(u'0'));
        text = text.leftJustified(40, u'.');
        rtf += (bold ? QStringLiteral("\\b ") : QStringLiteral("\\b0 ")) +
               QStringLiteral("\\cf%1 ").arg(colour);
        QString rtfText;
        for (const QChar c : text)
            rtfText += c.unicode() < 0x80 ? QString(c) : QStringLiteral("\\u%1?").arg(c.unicode());
        rtf += rtfText;
        if (i % 7 == 6) {
            rtf += QStringLiteral("\\line ");
            text += QChar(QChar::LineSeparator);
        }
        expected.runs.push_back({text, QStringLiteral("Arial"), 10, bold, false, false,
                                 colour == 1   ? qRgb(200, 0, 0)
                                 : colour == 2 ? qRgb(0, 0, 160)
                                               : 0u});
    }
    rtf += QStringLiteral("\\par}");

    QImage reference(10, 10, QImage::Format_RGB32);
    QTextDocument laidOut;
    laidOut.documentLayout()->setPaintDevice(&reference);
    laidOut.setUndoRedoEnabled(false);
    laidOut.setTextWidth(400);
    LoadRtf(laidOut, rtf);
    EXPECT_EQ(describe(contentOf(laidOut)), describe({expected}));

    QTextDocument later;
    later.setUndoRedoEnabled(false);
    LoadRtf(later, rtf);
    later.documentLayout()->setPaintDevice(&reference);
    later.setTextWidth(400);
    const QTextBlock block = laidOut.begin();
    ASSERT_TRUE(block.layout());
    int covered = 0;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        covered += block.layout()->lineAt(i).textLength();
    EXPECT_EQ(covered, block.length() - 1);
    EXPECT_EQ(block.layout()->lineCount(), later.begin().layout()->lineCount());
    EXPECT_EQ(laidOut.size(), later.size());
}
