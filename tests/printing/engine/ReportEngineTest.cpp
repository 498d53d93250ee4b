// The report engine: page breaks with repeated headers and page footers, master
// and detail data, groups, growing and cut texts, pictures, and the outputs.
#include "printing/ReportEngine.h"
#include "store/Dataset.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds a dataset from literal rows. Values go in by position, so a row may list fewer values
// than there are fields and the remaining cells keep what appendRow gave them; no row may list
// more.
Dataset table(const QList<FieldDef>& fields, const QList<QVariantList>& rows)
{
    Dataset ds(fields);
    for (const QVariantList& values : rows) {
        const int r = ds.appendRow();
        for (int f = 0; f < values.size(); ++f)
            ds.setValue(r, f, values[f]);
    }
    return ds;
}

// Makes `count` rows whose three columns can be predicted from the row index. N and Popis count
// from 1 while the group counts from 0: row 9 is N 10 in G0, row 10 is N 11 in G1. A count of 100
// therefore gives ten groups of ten neighbouring rows, and tests that expect 10 group headers rely
// on that.
Dataset numbered(int count)
{
    Dataset ds({{QStringLiteral("N"), FieldType::Integer, 0},
                {QStringLiteral("Popis"), FieldType::String, 0},
                {QStringLiteral("Skupina"), FieldType::String, 0}});
    for (int i = 0; i < count; ++i) {
        const int r = ds.appendRow();
        ds.setValue(r, 0, i + 1);
        ds.setValue(r, 1, QStringLiteral("Řádek %1").arg(i + 1));
        ds.setValue(r, 2, QStringLiteral("G%1").arg(i / 10));
    }
    return ds;
}

// A4 portrait, margins 10 mm: 277 mm of height, 10 mm of it the page footer.
const char* kList = R"(<report margins="10 10 10 10">
  <band kind="pageFooter" height="10"><text x="0" y="2" w="190" h="5">[#page]/[#pages]</text></band>
  <band kind="title" height="20"><text x="0" y="0" w="190" h="10">Titulek</text></band>
  <data>
    <band kind="header" height="8" repeat="1"><text x="0" y="0" w="50" h="8">Hlavička</text></band>
    <band kind="detail" height="6"><text x="0" y="0" w="50" h="6">[Popis]</text></band>
    <band kind="footer" height="12"/>
  </data>
  <band kind="summary" height="30"/>
</report>)";

// Fits only reports with 10 mm margins and a 10 mm page footer on A4: 297 - 10 - 10 leaves 277 mm
// as the lowest edge a band may reach. The 0.01 absorbs rounding when heights are summed up. A
// page footer listed among the placements would itself end at 287 and fail here, so the check also
// assumes that placements hold just the body bands.
void expectNoBandCrossesTheFooter(const ReportEngine& engine)
{
    for (int p = 0; p < engine.pageCount(); ++p)
        for (const auto& placed : engine.placements(p))
            EXPECT_LE(placed.top + placed.height, 297 - 10 - 10 + 0.01) << "page " << p;
}

// Runs `check` in a forked child that is killed after 20 s; with `fileLimit`
// files may not grow beyond that many bytes, as on a full disk. Returns the
// child's answer ('y' or 'n'), or 'k' when it never answered.
char inChild(const std::function<bool()>& check, rlim_t fileLimit = 0)
{
    // Without a pipe the answer is 'p', which differs from 'y' and so fails the calling tests too.
    int fds[2];
    if (::pipe(fds) != 0)
        return 'p';
    // The child works on a copy of the parent's memory, so `check` can use an engine that was laid
    // out before the call. Nothing it changes in captured variables comes back; only the answer
    // byte and changes on the disk do.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        // SIGXFSZ would kill the child at the first write beyond the limit. Ignored, it lets the
        // write fail with an error, which the code under test then has to report. The limit is set
        // in the child alone, so the parent can go on writing files.
        if (fileLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The child must leave through _exit: a normal return would run the rest of the test a
        // second time and let the child's copies of objects such as TempFolder run their
        // destructors.
        const char answer = check() ? 'y' : 'n';
        (void)!::write(fds[1], &answer, 1);
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent closed its writing end first, because read reports the end of the pipe only when
    // no process holds that end open. A child killed by the alarm or by a crash thus gives 0 bytes
    // and 'k' instead of blocking the parent. A failed fork ends the same way.
    char answer = 'k';
    if (::read(fds[0], &answer, 1) != 1)
        answer = 'k';
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return answer;
}

} // namespace

TEST(ReportEngine, BreaksPagesRepeatsHeadersAndKeepsEveryRow)
{
    Dataset rows = numbered(100);
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(kList));
    engine.setMaster(&rows);
    // The body runs from 10 to 277 mm. Page 1: title 20, header 8, 39 rows of 6;
    // page 2: the repeated header and 43 rows; page 3: 18 rows, footer, summary.
    const int pages = engine.layout();
    EXPECT_EQ(pages, 3);
    expectNoBandCrossesTheFooter(engine);

    // Starting at -1 makes the first expected row 0. Both variables live across pages, so a row
    // lost or repeated at a page break shows up as a gap in the sequence.
    int details = 0, lastRow = -1;
    for (int p = 0; p < pages; ++p) {
        const auto placed = engine.placements(p);
        ASSERT_FALSE(placed.empty());
        const int first = p == 0 ? 1 : 0; // after the title on page 1
        // The title is placed only once, so the header has index 1 on page 1 and index 0 on pages
        // 2 and 3, where it is there because of repeat="1".
        EXPECT_EQ(placed[size_t(first)].band->kind, BandKind::Header) << "page " << p;
        for (const auto& b : placed)
            if (b.band->kind == BandKind::Detail) {
                ++details;
                EXPECT_EQ(b.row, lastRow + 1); // in order, none twice, none lost
                lastRow = b.row;
            }
    }
    // The sequence check alone would accept rows missing at the end; the total closes that gap.
    EXPECT_EQ(details, 100);
    // The footer and the summary follow the last row on the last page.
    const auto last = engine.placements(pages - 1);
    EXPECT_EQ(last.back().band->kind, BandKind::Summary);
    EXPECT_EQ(last[last.size() - 2].band->kind, BandKind::Footer);
}

TEST(ReportEngine, HeaderAndGroupHeaderTakeTheirFirstRowToTheNextPage)
{
    // 44 rows of 6 mm fill a page to 264 mm; the group header at row 41 (group 4)
    // must not stay alone at the page end.
    const char* xml = R"(<report margins="10 10 10 10">
  <data group="Skupina">
    <band kind="groupHeader" height="8"/>
    <band kind="detail" height="6"/>
    <band kind="groupFooter" height="4"/>
  </data>
</report>)";
    // There is no page footer, so the body is 297 - 20 = 277 mm high. A group takes 8 + 10 * 6 + 4
    // = 72 mm: three fill 216 mm and a fourth would need 288, so groups are split across pages.
    Dataset rows = numbered(100);
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(xml));
    engine.setMaster(&rows);
    const int pages = engine.layout();
    int headers = 0, footers = 0;
    for (int p = 0; p < pages; ++p) {
        const auto placed = engine.placements(p);
        for (size_t i = 0; i < placed.size(); ++i) {
            headers += placed[i].band->kind == BandKind::GroupHeader;
            footers += placed[i].band->kind == BandKind::GroupFooter;
            if (placed[i].band->kind == BandKind::GroupHeader) {
                // An assertion rather than an expectation, because the next line indexes i + 1 and
                // would read past the end of the list.
                ASSERT_LT(i + 1, placed.size()) << "a group header ends page " << p;
                EXPECT_EQ(placed[i + 1].band->kind, BandKind::Detail);
            }
        }
    }
    // One header and one footer for each of the groups G0 to G9. A group that continues on the
    // next page gets no second header there, or the count would exceed 10.
    EXPECT_EQ(headers, 10);
    EXPECT_EQ(footers, 10);
}

// The link reads "field of the detail = field of the master". For each master row its matching
// items are printed directly under it, before the next master row.
TEST(ReportEngine, DetailRowsFollowTheirMasterRow)
{
    const char* xml = R"(<report>
  <data>
    <band kind="detail" height="10"/>
    <data source="Položky" link="Cislo=ID"><band kind="detail" height="5"/></data>
    <data source="Nevázané"><band kind="detail" height="5"/></data>
  </data>
</report>)";
    Dataset master = table({{QStringLiteral("ID"), FieldType::Integer, 0}}, {{1}, {2}, {3}});
    // Master 1 finds item row 1, master 2 finds rows 0, 2 and 3, and master 3 finds none. The item
    // with key 9 has no master and must not be printed.
    Dataset items =
        table({{QStringLiteral("Cislo"), FieldType::Integer, 0}}, {{2}, {1}, {2}, {2}, {9}});
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(xml));
    engine.setMaster(&master);
    engine.bind(QStringLiteral("položky"), &items); // names bind without regard to case
    ASSERT_EQ(engine.layout(), 1);
    // Both datasets have a row 0, so plain row numbers could not be told apart. Master row 0
    // becomes -1 and master row 2 becomes -3, while item rows stay at 0 or above.
    QList<int> seq; // master rows as -1 - row, item rows as their row
    for (const auto& p : engine.placements(0))
        seq << (p.band->height == 10 ? -1 - p.row : p.row);
    // The section "Nevázané" is never bound. If it printed anything, its 5 mm bands would add
    // extra numbers to this sequence.
    EXPECT_EQ(seq, (QList<int>{-1, 1, -2, 0, 2, 3, -3}));
}

// Integer keys, empty keys, text keys and a detail shown in another order than it
// was filled: the link follows the values as the detail's view shows them.
TEST(ReportEngine, LinksFollowTheValuesOfTheDetailsView)
{
    const char* xml = R"(<report>
  <data>
    <band kind="detail" height="10"/>
    <data source="Listy"><band kind="detail" height="8"/>
      <data source="Položky" link="Sklad=ID"><band kind="detail" height="5"/></data>
      <data source="Kódy" link="Kod=Kod"><band kind="detail" height="4"/></data>
    </data>
  </data>
</report>)";
    // A single outer row, so the sheets run through once. Items and codes are nested in the sheets
    // and link to the current sheet, not to this row.
    Dataset master = table({{QStringLiteral("X"), FieldType::Integer, 0}}, {{1}});
    Dataset sheets = table({{QStringLiteral("ID"), FieldType::Integer, 0},
                            {QStringLiteral("Kod"), FieldType::String, 0}},
                           {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {0, QString()}});
    // Item rows 0..4 in storage; the view shows them by N descending.
    Dataset items = table({{QStringLiteral("Sklad"), FieldType::Integer, 0},
                           {QStringLiteral("N"), FieldType::Integer, 0}},
                          {{1, 0}, {QVariant(), 1}, {2, 2}, {1, 3}, {0, 4}});
    // Sorting changes which row an index means: the view now shows N as 4, 3, 2, 1, 0. The N 1
    // item has an empty key, which must not be taken for the 0 of the third sheet.
    items.sortBy(QStringLiteral("N"), false);
    // The code "a" differs from "A" only in case and must match no sheet. Binding names ignores
    // case, but linking values does not.
    Dataset codes = table({{QStringLiteral("Kod"), FieldType::String, 0}},
                          {{QStringLiteral("B")}, {QStringLiteral("A")}, {QStringLiteral("a")}});
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(xml));
    engine.setMaster(&master);
    engine.bind(QStringLiteral("Listy"), &sheets);
    engine.bind(QStringLiteral("Položky"), &items);
    engine.bind(QStringLiteral("Kódy"), &codes);
    ASSERT_EQ(engine.layout(), 1);
    // The band height is what tells the sources apart, so the heights in the report must stay
    // different. The 10 mm master band matches no branch and is left out on purpose. Items are
    // shown by their N, read through the same view that `p.row` refers to.
    QStringList seq; // S<row> sheets, I<N> items, K<row> codes
    for (const auto& p : engine.placements(0)) {
        if (p.band->height == 8)
            seq << QStringLiteral("S%1").arg(p.row);
        else if (p.band->height == 5)
            seq << QStringLiteral("I%1").arg(items.integer(p.row, 1));
        else if (p.band->height == 4)
            seq << QStringLiteral("K%1").arg(p.row);
    }
    // Sheet 1: items N 3 and 0 (view order), code "A"; sheet 2: item N 2, code "B";
    // sheet 0 without a code: the item with key 0, never the one without a key.
    EXPECT_EQ(seq, QStringList({"S0", "I3", "I0", "K1", "S1", "I2", "K0", "S2", "I4"}));
}

TEST(ReportEngine, GrowingTextsMakeTheirBandTallerAndLongBandsContinueOnNextPages)
{
    const char* xml = R"(<report margins="10 10 10 10">
  <band kind="pageFooter" height="10"/>
  <data>
    <band kind="detail" height="6" when="Popis">
      <text x="0" y="1" w="30" h="4" wrap="1" grow="1">[Popis]</text>
    </band>
  </data>
</report>)";
    // 600 words of 6 characters in a column 30 mm wide, enough to need several pages in one single
    // band.
    const QString longText = QStringLiteral("slovo ").repeated(600); // about three pages
    Dataset rows =
        table({{QStringLiteral("Popis"), FieldType::String, 0}},
              {{QStringLiteral("krátký")}, {QString()}, {longText}, {QStringLiteral("x")}});
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(xml));
    engine.setMaster(&rows);
    const int pages = engine.layout();
    ASSERT_GE(pages, 3);
    const auto first = engine.placements(0);
    ASSERT_GE(first.size(), 2u); // the empty row is not printed (when="Popis")
    // The text box ends at 1 + 4 = 5 mm, inside the 6 mm band, so a one-line text leaves the band
    // at its declared height.
    EXPECT_DOUBLE_EQ(first[0].height, 6);
    // `row` is the index in the dataset, not a count of printed bands: skipping row 1 leaves a
    // jump from 0 to 2.
    EXPECT_EQ(first[1].row, 2); // the long text starts under the first row
    // It continues page by page, each part ending near the page end.
    for (int p = 0; p < pages; ++p)
        for (const auto& b : engine.placements(p)) {
            EXPECT_LE(b.top + b.height, 277 + 0.01);
            if (b.row != 2)
                continue;
            // The part on the last page may end anywhere, since the text runs out there. On the
            // pages before it, less than 5 mm may stay free above the page footer.
            if (p < pages - 1) {
                EXPECT_GT(b.top + b.height, 277 - 5) << "page " << p;
            }
        }
    const auto last = engine.placements(pages - 1);
    // The short row after the long text shares its last page, so layout goes on right below the
    // final part.
    EXPECT_EQ(last.back().row, 3);
    expectNoBandCrossesTheFooter(engine);
}

TEST(ReportEngine, TextIsCutInsideItsBoxNeverOverprinted)
{
    // A long text in a narrow box, one line (cut) and wrapped but not growing.
    const char* xml = R"(<report margins="0 0 0 0">
  <data>
    <band kind="detail" height="20">
      <text x="10" y="2" w="20" h="5" size="12">[Popis]</text>
      <text x="10" y="10" w="20" h="6" size="12" wrap="1">[Popis]</text>
    </band>
  </data>
</report>)";
    Dataset rows = table({{QStringLiteral("Popis"), FieldType::String, 0}},
                         {{QStringLiteral("Velmi dlouhý popis položky, který se nevejde")}});
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(xml));
    engine.setMaster(&rows);
    ASSERT_EQ(engine.layout(), 1);
    // At this resolution the boxes in millimetres turn into pixels by a factor of 10: x 10 to 30
    // mm is 100 to 300, y 2 to 7 mm is 20 to 70, and y 10 to 16 mm is 100 to 160.
    const int dpi = 254; // 10 px per mm
    const QImage page = engine.pageImage(0, dpi);
    int inside = 0, outside = 0;
    // The scanned area is 60 by 25 mm. It reaches 30 mm to the right of the boxes and 5 mm below
    // the band, where text that is not clipped would show up.
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 600; ++x) {
            if (page.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            const bool in1 = x >= 100 && x < 300 && y >= 20 && y < 70;
            const bool in2 = x >= 100 && x < 300 && y >= 100 && y < 160;
            (in1 || in2 ? inside : outside)++;
        }
    // Without this lower bound a blank page would pass, because it has no pixels outside the boxes
    // either.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST(ReportEngine, MissingPicturesAndUnboundDataPrintNothing)
{
    TempFolder tmp;
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(tmp.file(QStringLiteral("logo.png"))));
    QFile damaged(tmp.file(QStringLiteral("poskozeny.png")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The first bytes look like the PNG signature and the rest does not, so the file can be opened
    // but not decoded.
    damaged.write("\x89PNG nonsense");
    damaged.close();
    const QString xml = QStringLiteral(R"(<report margins="0 0 0 0">
  <data>
    <band kind="detail" height="30">
      <picture x="0" y="0" w="20" h="10" field="Obrazek"/>
      <picture x="30" y="0" w="20" h="10" field="Logo"/>
      <picture x="60" y="0" w="20" h="10" file="logo.png"/>
    </band>
    <data source="Nikdo"><band kind="detail" height="50"/></data>
  </data>
</report>)");
    Dataset rows({{QStringLiteral("Obrazek"), FieldType::String, 0},
                  {QStringLiteral("Logo"), FieldType::Blob, 0}});
    // One row each for a file that does not exist, a file that cannot be decoded and an empty
    // name. Each row also carries a blob that is no picture.
    for (const QString& file : {tmp.file(QStringLiteral("chybi.png")),
                                tmp.file(QStringLiteral("poskozeny.png")), QString()}) {
        const int r = rows.appendRow();
        rows.setValue(r, 0, file);
        rows.setValue(r, 1, QByteArray("not a picture"));
    }
    ReportEngine engine;
    // The second argument is the folder in which file="logo.png" is looked up.
    ASSERT_TRUE(engine.loadXml(xml.toUtf8(), tmp.path()));
    engine.setMaster(&rows);
    ASSERT_EQ(engine.layout(), 1);
    // One band for each of the three rows: a picture that cannot be shown still leaves its band in
    // place.
    EXPECT_EQ(engine.placements(0).size(), 3u); // the unbound section adds nothing
    const QImage page = engine.pageImage(0, 254);
    EXPECT_EQ(page.pixel(50, 50), qRgb(255, 255, 255));  // missing file
    EXPECT_EQ(page.pixel(350, 50), qRgb(255, 255, 255)); // damaged blob
    EXPECT_EQ(page.pixel(700, 50), qRgb(255, 0, 0));     // the report's own picture
    // 35 mm down the page lies in the second 30 mm band, so this is the picture box of the damaged
    // file.
    EXPECT_EQ(page.pixel(50, 350), qRgb(255, 255, 255));
}

TEST(ReportEngine, WritesEveryPageToPdfAndRefusesAnUnwritableFile)
{
    Dataset rows = numbered(100);
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(kList));
    engine.setMaster(&rows);
    ASSERT_EQ(engine.layout(), 3);
    TempFolder tmp;
    const QString pdf = tmp.file(QStringLiteral("out.pdf"));
    QString error;
    ASSERT_TRUE(engine.writePdf(pdf, &error)) << error.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after "/Page" has to be checked, because the PDF page tree node is "/Type
    // /Pages" and would be counted as well.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page "),
              3);
    // The folder "chybi" does not exist, so the output file cannot be created.
    EXPECT_FALSE(engine.writePdf(tmp.file(QStringLiteral("chybi/out.pdf")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nelze zapsat")));
}

TEST(ReportEngine, ADamagedFileNamesItselfInTheError)
{
    TempFolder tmp;
    QFile file(tmp.file(QStringLiteral("ZLE.PTS")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The XML is well formed; only the height is not a number. Loading must therefore check
    // attribute values too, not just the syntax.
    file.write("<report><data><band kind=\"detail\" height=\"x\"/></data></report>");
    file.close();
    ReportEngine engine;
    EXPECT_FALSE(engine.load(file.fileName()));
    EXPECT_TRUE(engine.errorText().contains(QStringLiteral("ZLE.PTS")));
    EXPECT_TRUE(engine.errorText().contains(QStringLiteral("poškozený")));
    // After a failed load there is nothing to lay out: the result is 0 pages, and writing a PDF
    // fails instead of producing an empty file. The error argument may be left out.
    EXPECT_EQ(engine.layout(), 0);
    EXPECT_FALSE(engine.writePdf(tmp.file(QStringLiteral("x.pdf"))));
}

TEST(ReportEngine, APdfThatDoesNotFitOnTheDiskFailsAndLeavesNoPartOfIt)
{
    Dataset rows = numbered(3000); // about 70 pages
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(kList));
    engine.setMaster(&rows);
    ASSERT_GT(engine.layout(), 50);
    TempFolder tmp;
    const QString fresh = tmp.file(QStringLiteral("nova.pdf"));
    const QString older = tmp.file(QStringLiteral("starsi.pdf"));
    QFile old(older);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Closed before the fork, so the content is on the disk when the child tries to replace the
    // file.
    old.write("%PDF starší nabídka");
    old.close();
    const char answer = inChild(
        [&] {
            // Both files have to fail, each with an error that names its own path and the reason.
            // After a first wrong answer the && chain skips further writing.
            bool reported = true;
            for (const QString& pdf : {fresh, older}) {
                QString error;
                reported = reported && !engine.writePdf(pdf, &error) &&
                           error.contains(QDir::toNativeSeparators(pdf)) &&
                           error.contains(QStringLiteral("nelze zapsat"));
            }
            return reported;
        },
        16 << 10);
    // The limit of 16 << 10 is 16384 bytes, far too little for more than 50 pages. 'n' would mean
    // that a failed write went unreported or had the wrong message.
    EXPECT_EQ(answer, 'y');
    EXPECT_FALSE(QFile::exists(fresh));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("%PDF starší nabídka")); // the older file stays whole
    // The full listing also catches a partly written file left under some other name, which the
    // check of `fresh` alone would miss.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("starsi.pdf")});
}

TEST(ReportEngine, RepeatedHeadersThatGrowTallerThanAPageAreNotRepeated)
{
    // The header grows with its text to about two pages: repeating it on every
    // further page would leave no room for the rows.
    const char* xml = R"(<report margins="10 10 10 10">
  <band kind="pageFooter" height="10"/>
  <data>
    <band kind="header" height="8" repeat="1">
      <text x="0" y="0" w="30" h="8" wrap="1" grow="1">[Popis]</text>
    </band>
    <band kind="detail" height="6"/>
  </data>
</report>)";
    // Every row holds the same 2400 characters, so the header text is equally long whichever row
    // it is taken from.
    Dataset rows = table({{QStringLiteral("Popis"), FieldType::String, 0}}, {});
    for (int i = 0; i < 100; ++i)
        rows.setValue(rows.appendRow(), 0, QStringLiteral("slovo ").repeated(400));
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(xml));
    engine.setMaster(&rows);
    const int pages = engine.layout();
    // The bound is generous: 100 rows of 6 mm need 600 mm, about three pages of 267 mm, and the
    // header printed once adds about two. A header repeated on each page would go far beyond it.
    EXPECT_LT(pages, 10);
    int details = 0;
    for (int p = 0; p < pages; ++p)
        for (const auto& b : engine.placements(p))
            details += b.band->kind == BandKind::Detail;
    EXPECT_EQ(details, 100);
    expectNoBandCrossesTheFooter(engine);
}

// A row names a pipe, a folder and an endless device in turn. Opening a pipe that nobody writes to
// blocks, and /dev/zero never ends, so the kind of file has to be checked before reading.
TEST(ReportEngine, PicturesAreReadOnlyFromRegularFiles)
{
    TempFolder tmp;
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.file(QStringLiteral("roura.png"))).constData(), 0600),
              0);
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("slozka.png")));
    const char* xml = R"(<report margins="0 0 0 0">
  <data>
    <band kind="detail" height="30">
      <picture x="0" y="0" w="20" h="10" field="Obrazek"/>
    </band>
  </data>
</report>)";
    Dataset rows({{QStringLiteral("Obrazek"), FieldType::String, 0}});
    for (const QString& name :
         {QStringLiteral("roura.png"), QStringLiteral("slozka.png"), QStringLiteral("/dev/zero")})
        rows.setValue(rows.appendRow(), 0, name);
    ReportEngine engine;
    ASSERT_TRUE(engine.loadXml(xml, tmp.path() + QLatin1Char('/')));
    engine.setMaster(&rows);
    // Layout runs in the parent without a time limit; only the drawing, where the pictures are
    // needed, goes into the child.
    ASSERT_EQ(engine.layout(), 1);
    const char answer = inChild([&] {
        // At 50 dpi pixel 5 is about 2.5 mm, inside the 20 by 10 mm box of the first row, the
        // pipe. For the folder and the device it is enough that drawing comes to an end.
        const QImage page = engine.pageImage(0, 50);
        return !page.isNull() && page.pixel(5, 5) == qRgb(255, 255, 255);
    });
    EXPECT_EQ(answer, 'y'); // 'k': printing hung on the pipe
}

TEST(ReportEngine, TextsBeyondTheLimitAreCutWithANote)
{
    struct Case {
        qsizetype length;
        bool cut;
    };
    // Six characters repeated a third of the limit times give about twice the limit, enough for
    // the longest case below.
    const QString words = QStringLiteral("slovo ").repeated(int(ReportEngine::kMaxTextLength / 3));
    // The limit itself is still allowed: a text of exactly kMaxTextLength stays as it is, and one
    // character more is cut.
    for (const Case& c : {Case{10, false}, Case{ReportEngine::kMaxTextLength, false},
                          Case{ReportEngine::kMaxTextLength + 1, true}}) {
        QString text = words.left(c.length);
        // The text is changed in place and the result says whether it was cut, so the checks below
        // look at the same variable.
        EXPECT_EQ(ReportEngine::cutLongText(text), c.cut) << c.length;
        EXPECT_EQ(text.endsWith(ReportEngine::textCutNote()), c.cut) << c.length;
        // The note comes on top of the limit, with room for one more character between the text
        // and the note.
        EXPECT_LE(text.size(),
                  ReportEngine::kMaxTextLength + ReportEngine::textCutNote().size() + 1);
    }
    // A text far beyond the limit prints as the same pages as one just beyond it.
    const char* xml = R"(<report margins="10 10 10 10">
  <data>
    <band kind="detail" height="6"><text x="0" y="0" w="190" h="6" wrap="1" grow="1">[Popis]</text></band>
  </data>
</report>)";
    std::vector<int> pages;
    // The second text is about four times the limit. Both start with the same characters, so after
    // the cut they are identical and must fill the same number of pages.
    for (qsizetype length : {ReportEngine::kMaxTextLength + 10, 2 * words.size()}) {
        Dataset rows = table({{QStringLiteral("Popis"), FieldType::String, 0}},
                             {{QString(words + words).left(length)}});
        ReportEngine engine;
        ASSERT_TRUE(engine.loadXml(xml));
        engine.setMaster(&rows);
        pages.push_back(engine.layout());
    }
    // Makes sure that the text really spans many pages; two layouts that both gave 0 or 1 page
    // would also be equal.
    EXPECT_GT(pages[0], 10);
    EXPECT_EQ(pages[1], pages[0]);
}
