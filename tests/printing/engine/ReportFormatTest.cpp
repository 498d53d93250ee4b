// Display formats of report fields and the parsing of report definitions,
// including damaged files.
#include "printing/ReportFormat.h"
#include "printing/OfferPrintData.h"
#include "printing/ReportDefinition.h"
#include "printing/ReportEngine.h"
#include "store/OleDate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
// U+00A0 is what the formatter puts between groups of three digits. An ordinary blank in the
// expected text would look the same but compare unequal.
const QString nb = QString(QChar(0x00A0));
}

// Each row gives a value, a pattern and the exact text wanted. The decimal mark comes out as a
// comma although the pattern writes it as a point.
TEST(ReportFormat, NumbersFollowTheirPattern)
{
    struct Case {
        double value;
        const char* pattern;
        QString expected;
    };
    // After the point a 0 is a place that is filled, a # one that is left out when not needed:
    // with 0.#### the value 3 gives "3" without a comma and 2.25 gives "2,25". The percent sign is
    // plain text, so 12.5 prints as 12,50 % and is not multiplied by 100.
    const Case cases[] = {
        {1234567.891, "# ### ### ##0.00", "1" + nb + "234" + nb + "567,89"},
        {999.994, "# ### ### ##0.00", "999,99"},
        {0, "# ### ### ##0.00", "0,00"},
        {-1234.5, "# ##0.00 Kč", "-1" + nb + "234,50 Kč"},
        {-0.001, "0.00", "0,00"}, // no "-0,00"
        {0.5, "0.00", "0,50"},
        {12.5, "0.00 %", "12,50 %"},
        {19, "0", "19"},
        {1234567, "0", "1234567"}, // no grouping without a separator in the pattern
        {3, "# ### ##0.####", "3"},
        {2.25, "# ### ##0.####", "2,25"},
        {7.125, "", "7,125"},
        {-2, "", "-2"},
    };
    // EXPECT lets the remaining rows run after a wrong one, and the value and pattern in the
    // message tell which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(formatReportNumber(c.value, QString::fromUtf8(c.pattern)), c.expected)
            << c.value << " " << c.pattern;
}

TEST(ReportFormat, DatesAreCzech)
{
    // An OLE date counts days from 30 December 1899, so this day is the number 46361.
    const double day = toOleDate(QDate(2026, 12, 5));
    EXPECT_EQ(formatReportDate(day, QString()), QStringLiteral("5. 12. 2026"));
    EXPECT_EQ(formatReportDate(day, QStringLiteral("dd.MM.yyyy")), QStringLiteral("05.12.2026"));
    // A pattern for numbers has no day, month or year in it, so the date takes the same form as
    // with an empty pattern.
    EXPECT_EQ(formatReportDate(day, QStringLiteral("0.00")), QStringLiteral("5. 12. 2026"));
}

TEST(ReportFormat, ExpressionsSplitIntoLiteralsAndFields)
{
    // A doubled [ stands for one literal bracket, so the text opens with "[x] Cena " and the lone
    // ] stays as it is. Inside a field the part after | is the format. The last bracket is not
    // closed and remains text together with the blank before it, which makes five parts.
    const ReportExpression e =
        ReportExpression::parse(QStringLiteral("[[x] Cena [Celkem|0.00] Kč [#page] [neuzavřeno"));
    // The indexing below needs all five parts, so a wrong count has to end the test here.
    ASSERT_EQ(e.parts.size(), 5u);
    EXPECT_EQ(e.parts[0].literal, QStringLiteral("[x] Cena "));
    EXPECT_EQ(e.parts[1].field, QStringLiteral("Celkem"));
    EXPECT_EQ(e.parts[1].format, QStringLiteral("0.00"));
    EXPECT_EQ(e.parts[2].literal, QStringLiteral(" Kč "));
    EXPECT_EQ(e.parts[3].field, QStringLiteral("#page"));
    EXPECT_EQ(e.parts[4].literal, QStringLiteral(" [neuzavřeno"));
    EXPECT_TRUE(e.hasFields);
    EXPECT_FALSE(ReportExpression::parse(QStringLiteral("jen text")).hasFields);
}

TEST(ReportDefinition, ReadsPageBandsAndElements)
{
    const QByteArray xml =
        R"(<report title="T" page="A4" orientation="landscape" margins="10 11 12 13" size="8">
  <band kind="pageFooter" height="6"><text x="0" y="0" w="50" h="5" align="right">[#page]</text></band>
  <data>
    <band kind="header" height="7" repeat="1"><box x="0" y="0" w="100" h="7" fill="#eeeeee"/></band>
    <band kind="detail" height="5"><text x="1" y="1" w="40" h="4" wrap="1" grow="1" when="!Popis">[Popis]</text></band>
    <data source="Položky nabídky" link="CisloNab=ID"><band kind="detail" height="4"/></data>
  </data>
</report>)";
    QString error;
    const auto def = parseReportDefinition(xml, &error);
    ASSERT_TRUE(def) << error.toStdString();
    EXPECT_EQ(def->orientation, QPageLayout::Landscape);
    EXPECT_NEAR(def->pageSizeMM().width(), 297, 0.5);
    // Margins are read as left, top, right, bottom: 10 + 12 come off the width and 11 + 13 off the
    // height, which leaves 275 by 186 mm.
    EXPECT_EQ(def->printableRectMM(), QRectF(10, 11, 297 - 22, 210 - 24));
    ASSERT_EQ(def->pageFooters.size(), 1u);
    // Masked, because the value may also carry a vertical alignment flag.
    EXPECT_EQ(def->pageFooters[0].elements[0].align & Qt::AlignRight, Qt::AlignRight);
    ASSERT_TRUE(def->body);
    // Bands and nested data share one list in the order of the XML, so the header is child 0, the
    // detail child 1 and the inner data child 2.
    ASSERT_EQ(def->body->children.size(), 3u);
    EXPECT_TRUE(def->body->children[0].band->repeat);
    const ReportElement& text = def->body->children[1].band->elements[0];
    EXPECT_TRUE(text.wrap && text.grow);
    EXPECT_EQ(text.when, QStringLiteral("!Popis"));
    // The link splits at the equals sign: on the left the field of the inner rows, on the right
    // the field of the outer row they belong to.
    const ReportData& items = *def->body->children[2].data;
    EXPECT_EQ(items.source, QStringLiteral("Položky nabídky"));
    EXPECT_EQ(items.linkField, QStringLiteral("CisloNab"));
    EXPECT_EQ(items.masterField, QStringLiteral("ID"));
}

TEST(ReportDefinition, DamagedDefinitionsGiveAReasonNotACrash)
{
    // Heights are judged as sums too: page bands of 200 + 200 mm do not fit on a sheet 297 mm
    // high, and in the last case 100 + 90 + 90 mm come again on each page, the same 280 mm as the
    // single header before it. NaN compares false with both ends of a range, so it needs a refusal
    // of its own.
    const char* damaged[] = {
        "",
        "this is not xml",
        "<report><data><band kind=\"detail\" height=\"5\">", // cut off
        "<html/>",
        "<report><band kind=\"nonsense\" height=\"5\"/></report>",
        "<report><band kind=\"detail\" height=\"5\"/></report>", // a data band outside <data>
        "<report><data><band kind=\"detail\" height=\"abc\"/></data></report>",
        "<report><data><band kind=\"detail\" height=\"5\"><text x=\"-4\" "
        "w=\"1\"/></band></data></report>",
        "<report><data><band kind=\"detail\" height=\"99999\"/></data></report>",
        "<report margins=\"100 100 100 100\"><data/></report>",
        "<report margins=\"1 2\"><data/></report>",
        "<report page=\"B7\"><data/></report>",
        "<report><data><data><band kind=\"detail\" height=\"5\"/></data></data></report>",
        "<report><data/><data/></report>",
        "<report><data><band kind=\"detail\" height=\"5\"><rich x=\"0\"/></band></data></report>",
        "<report><data><band kind=\"detail\" height=\"5\"><text "
        "color=\"nobarva\"/></band></data></report>",
        "<report><band kind=\"pageHeader\" height=\"200\"/><band kind=\"pageFooter\" "
        "height=\"200\"/><data/></report>",
        "<report><data><band kind=\"detail\" "
        "height=\"5\"><text>a<b/></text></band></data></report>",
        // Numbers that are no lengths.
        "<report><data><band kind=\"detail\" height=\"nan\"/></data></report>",
        "<report><data><band kind=\"detail\" height=\"5\"><text x=\"NaN\" "
        "w=\"1\"/></band></data></report>",
        "<report size=\"nan\"><data/></report>",
        "<report><data><band kind=\"detail\" height=\"5\"><line "
        "w=\"-inf\"/></band></data></report>",
        // Repeated headers that leave no room for a row on the following pages.
        "<report><data><band kind=\"header\" height=\"280\" repeat=\"1\"/>"
        "<band kind=\"detail\" height=\"5\"/></data></report>",
        "<report><band kind=\"pageHeader\" height=\"100\"/><data>"
        "<band kind=\"header\" height=\"90\" repeat=\"1\"/><data source=\"Položky\">"
        "<band kind=\"header\" height=\"90\" repeat=\"1\"/><band kind=\"detail\" "
        "height=\"5\"/></data></data></report>",
    };
    for (const char* xml : damaged) {
        // A new string for each text, so that the reason left by the previous one cannot satisfy
        // the check.
        QString error;
        EXPECT_FALSE(parseReportDefinition(QByteArray(xml), &error)) << xml;
        EXPECT_FALSE(error.isEmpty()) << xml;
    }
    QString error;
    // The entry is picked as the last of the table, so a new case has to go above it, or the
    // message below is compared with the wrong text.
    parseReportDefinition(QByteArray(damaged[std::size(damaged) - 1]), &error);
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("opakované hlavičky oddílů jsou vyšší než stránka")))
        << error.toStdString();
    // A long header that is not repeated continues on the next page.
    EXPECT_TRUE(parseReportDefinition("<report><data><band kind=\"header\" height=\"280\"/>"
                                      "<band kind=\"detail\" height=\"5\"/></data></report>",
                                      &error))
        << error.toStdString();
    // A path with no file behind it ends like a damaged definition, with an empty result.
    EXPECT_FALSE(loadReportDefinition(QDir::tempPath() + QStringLiteral("/chybi-xyz.PTS"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportDefinition, EveryProgramReportReads)
{
    const QDir dir(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports"));
    // The names are written out instead of listing the folder, so a report that disappears fails
    // the test. A new report is read here only after its name is added.
    const QStringList expected = {
        QStringLiteral("_NABKSP"), QStringLiteral("_NABKS"),   QStringLiteral("_NABKP"),
        QStringLiteral("_NABK"),   QStringLiteral("_NABKU"),   QStringLiteral("_NABKPC"),
        QStringLiteral("_NABKC"),  QStringLiteral("_NABKPRP"), QStringLiteral("_NABKPR"),
        QStringLiteral("_NABSZ"),  QStringLiteral("_ADRSZ"),   QStringLiteral("_ADRSZKT"),
        QStringLiteral("_POZN")};
    for (const QString& name : expected) {
        QString error;
        const auto def = loadReportDefinition(dir.filePath(name + QStringLiteral(".PTS")), &error);
        EXPECT_TRUE(def) << name.toStdString() << ": " << error.toStdString();
        // A report that did not parse is already recorded as a failure; the check only avoids
        // dereferencing it, and the loop goes on to the next name.
        if (def) {
            EXPECT_TRUE(def->body) << name.toStdString();
        }
    }
}

TEST(ReportDefinition, MutatedReportsAreRefusedOrPrintedNeverCrash)
{
    QFile file(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/_NABKSP.PTS"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    OfferPrintTables tables;
    tables.header.appendRow();
    // Row i holds the eight-character word i times, from an empty text in row 0 to 232 characters
    // in row 29, so the layout meets both blank and long values.
    for (int i = 0; i < 30; ++i)
        tables.items.setValue(tables.items.appendRow(), QStringLiteral("Popis"),
                              QStringLiteral("položka ").repeated(i));
    // The fixed seed gives the same damaged texts in each run, so a failure can be repeated.
    QRandomGenerator random(20261215);
    int refused = 0, printed = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray xml = original;
        // One to four edits, as bounded(4) gives 0 to 3.
        const int edits = 1 + int(random.bounded(4));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(xml.size()));
            switch (random.bounded(4)) {
            case 0:
                xml[at] = char(random.bounded(256));
                break;
            case 1:
                xml.truncate(at);
                break;
            case 2:
                // Digits landing inside a number make it huge: height="5" can become 9999995,
                // which the range checks have to catch.
                xml.insert(at, "999999");
                break;
            default:
                // Takes out 0 to 39 bytes; QByteArray stops at the end of the text by itself.
                xml.remove(at, int(random.bounded(40)));
                break;
            }
            // The next edit needs a position below the size, and an empty text has none. This
            // break leaves the edit loop, those above only the switch.
            if (xml.isEmpty())
                break;
        }
        ReportEngine engine;
        // Refusal is a good outcome as long as a reason comes with it. A text that still parses
        // has to go all the way through layout and drawing.
        if (!engine.loadXml(xml)) {
            EXPECT_FALSE(engine.errorText().isEmpty());
            ++refused;
            continue;
        }
        // The engine gets pointers, so the tables are declared outside the loop and outlive each
        // engine.
        engine.setMaster(&tables.header);
        engine.bind(QStringLiteral("Položky nabídky"), &tables.items);
        EXPECT_GE(engine.layout(), 1);
        EXPECT_FALSE(engine.pageImage(0, 20).isNull());
        ++printed;
    }
    // Both counters must move, otherwise the edits were all too harsh or all too mild and one of
    // the two paths was not tried.
    EXPECT_GT(refused, 0);
    EXPECT_GT(printed, 0);
}
