// The program reports of the price list (modules 2 and 3) over filled print
// tables: every item printed once, in the order of the tables, under its sheet
// and group; notes only in the reports with notes.
#include "printing/PriceListPrintData.h"
#include "printing/PrintJob.h"
#include "printing/ReportEngine.h"
#include "printing/ReportRegistry.h"
#include "tests/support/PricingFirmFixture.h"

#include <gtest/gtest.h>

namespace {

// Depth-first walk: a node carries either a nested data block or a band, and the source compared
// is that of the block directly holding the band, so the nesting depth does not matter. The
// pointer leads into the loaded definition and is good only as long as that definition lives. Null
// means that no block over this source has a detail band.
const ReportBand* firstDetailOf(const ReportData& data, const QString& source)
{
    for (const ReportNode& node : data.children) {
        if (node.data) {
            if (const ReportBand* band = firstDetailOf(*node.data, source))
                return band;
        } else if (data.source == source && node.band->kind == BandKind::Detail) {
            return node.band.get();
        }
    }
    return nullptr;
}

// The same walk, but a band is recognised by its condition field instead of its source. Null is a
// normal answer here: a report without notes has no such band.
const ReportBand* noteBandOf(const ReportData& data)
{
    for (const ReportNode& node : data.children) {
        if (node.data) {
            if (const ReportBand* band = noteBandOf(*node.data))
                return band;
        } else if (node.band->when == QLatin1String("Poznamka")) {
            return node.band.get();
        }
    }
    return nullptr;
}

struct PriceListReports : PricingFirmFixture {
    // The print tables are reached through a free function, not through a fixture member, so they
    // are closed here before the base fixture takes its own state down.
    void TearDown() override
    {
        priceListPrintTables().close();
        PricingFirmFixture::TearDown();
    }
    void add(const QString& sql) { firm.execute(sql); }
};

TEST_F(PriceListReports, EveryItemOnceInTableOrderAndNotesOnlyWhereDescribed)
{
    add(QStringLiteral("INSERT INTO Sklady (ID, Nazev, Poradi) VALUES (1, 'Elektro', 1)"));
    add(QStringLiteral("INSERT INTO Sklady (ID, Nazev, Poradi) VALUES (2, 'Voda', 2)"));
    add(QStringLiteral(
        "INSERT INTO Skupiny (ID, Sklad, Nazev, Kod) VALUES (10, 1, 'Kabely', 'K')"));
    add(QStringLiteral(
        "INSERT INTO Skupiny (ID, Sklad, Nazev, Kod) VALUES (11, 1, 'Jističe', 'J')"));
    add(QStringLiteral(
        "INSERT INTO Skupiny (ID, Sklad, Nazev, Kod) VALUES (20, 2, 'Trubky', 'T')"));
    // Enough items for several pages, a few with notes.
    int notes = 0;
    // The three groups take turns, so neighbouring rows in Zasoby belong to different groups, with
    // 50 items in each. Notes fall on i = 0, 17, 34 up to 136, which makes 9.
    for (int i = 0; i < 150; ++i) {
        // The sheet is later taken as group / 10: groups 10 and 11 go to sheet 1, group 20 to
        // sheet 2.
        const int group = i % 3 == 0 ? 10 : i % 3 == 1 ? 11 : 20;
        const bool note = i % 17 == 0;
        notes += note;
        firm.execute(
            QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, "
                           "PrCenaBDPH, PrCenaSDPH, SazbaDPH, Poznamka) VALUES (:S, :G, "
                           ":P, :K, 100, 121, 21, :N)"),
            {{QStringLiteral("S"), group / 10},
             {QStringLiteral("G"), group},
             {QStringLiteral("P"), QStringLiteral("Položka %1").arg(i, 3, 10, QLatin1Char('0'))},
             {QStringLiteral("K"), QString::number(1000 + i)},
             {QStringLiteral("N"), note ? QStringLiteral("Dodací lhůta 2 týdny.") : QString()}});
    }
    PriceListPrintSettings settings;
    settings.sheets = SheetChoice::All;
    settings.dealer = true;
    // Slots 0 to 5 are filled, enough for the dealer reports with six prices; the flag alternates,
    // false for the first column and true for the second.
    for (int n = 0; n < 6; ++n)
        settings.columns[size_t(n)] = {QString::fromUtf8(kColumnBasePrice), n % 2 == 1,
                                       QStringLiteral("Sloupec %1").arg(n + 1)};

    for (const int code : {2, 3}) {
        PriceListPrintView view;
        // The tables are filled anew for each code, with groups for 2 and without them for 3.
        view.groupsOn = code == 2;
        ASSERT_EQ(FillPriceListPrintTables(settings.toText(), view), 0);
        const int items = priceListPrintTables().zasoby.rowCount();
        // On the second pass this also shows that a refill replaces the rows: 150 again, not 300.
        ASSERT_EQ(items, 150);
        for (const ReportEntry& entry : programReports(code)) {
            SCOPED_TRACE(entry.soubor.toStdString());
            ReportEngine engine;
            ASSERT_TRUE(engine.load(builtProgramFolder() + QStringLiteral("Res/FRMRES/") +
                                    entry.soubor + QStringLiteral(".PTS")))
                << engine.errorText().toStdString();
            engine.setReportName(entry.nazev);
            // The data is bound after loading and before layout(), since the placements read below
            // come from that layout.
            BindPrintData(engine, code, entry.typSest, false);
            const int pages = engine.layout();
            // More than one page is required, so that the row check below also covers items at
            // page breaks.
            EXPECT_GT(pages, 1);
            const ReportData& master = *engine.definition()->body;
            const ReportBand* itemBand = firstDetailOf(master, QStringLiteral("Položky"));
            ASSERT_NE(itemBand, nullptr);
            const ReportBand* noteBand = noteBandOf(master);
            // Placements are told apart by the address of their band, so both bands must come from
            // the definition of this very engine. Going page by page collects the rows in printed
            // order.
            QList<int> rows;
            int notesPrinted = 0;
            for (int page = 0; page < pages; ++page)
                for (const ReportEngine::Placement& p : engine.placements(page)) {
                    if (p.band == itemBand)
                        rows << p.row;
                    else if (noteBand && p.band == noteBand)
                        ++notesPrinted;
                }
            QList<int> expected;
            for (int r = 0; r < items; ++r)
                expected << r;
            // One comparison with 0 to 149 catches a lost, a repeated and a misplaced item.
            EXPECT_EQ(rows, expected);
            // The last letter of the file name decides: _CENSKP must print 9 notes, _CENSK none.
            const bool withNotes = entry.soubor.endsWith(QLatin1Char('P'));
            EXPECT_EQ(notesPrinted, withNotes ? notes : 0);
        }
    }
}

} // namespace
