// Optional items are priced and printed apart but stay outside the offer's totals,
// its VAT breakdown, its profit and the sums of the offer list.
#include "offers/OfferItem.h"
#include "offers/OfferTotals.h"
#include "printing/OfferPrintData.h"
#include "printing/XmlExport.h"
#include "tests/offers/versions/VersionsFixture.h"

namespace {

using Line = VersionsFixture::Line;

struct TotalsCase {
    const char* name;
    QList<Line> lines;
    // Hand-computed: the offer's figures, the VAT lines, the printed rows.
    double net, gross, purchase, profit;
    double basicBase, basicVat, basicGross, reducedBase, reducedVat, reducedGross, zeroBase;
    int printed, optionalPrinted;
};

// 21 %: 1000 + 210 VAT, bought for 800; 12 %: 2 x 250 + 60 VAT, bought for 2 x 100.
const Line kBasic{21, 1000, 210, 800, 1, false, false, QStringLiteral("Kamera")};
const Line kReduced{12, 500, 60, 100, 2, false, false, QStringLiteral("Montáž")};

const QList<TotalsCase> kCases = {
    {"without optional items",
     {kBasic, kReduced},
     1500,
     1770,
     1000,
     500,
     1000,
     210,
     1210,
     500,
     60,
     560,
     0,
     2,
     0},
    {"an optional item at the basic rate changes nothing",
     {kBasic, kReduced, {21, 300, 63, 250, 1, true, false, QStringLiteral("Záznamník")}},
     1500,
     1770,
     1000,
     500,
     1000,
     210,
     1210,
     500,
     60,
     560,
     0,
     2,
     1},
    {"optional items at both rates and at 0 %",
     {kBasic,
      {12, 90, 10.8, 40, 3, true, false, QStringLiteral("Kabeláž")},
      kReduced,
      {0, 70, 0, 10, 1, true, false, QStringLiteral("Školení")},
      {21, 120, 25.2, 100, 1, true, false, QStringLiteral("Držák")}},
     1500,
     1770,
     1000,
     500,
     1000,
     210,
     1210,
     500,
     60,
     560,
     0,
     2,
     3},
    {"only optional items: every figure is 0",
     {{21, 100, 21, 50, 1, true, false, QStringLiteral("Záložní zdroj")}},
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     1},
    {"a cost item counts, an optional 0 % item does not",
     {{0, 200, 0, 150, 1, false, false, QStringLiteral("Doprava")},
      {0, 50, 0, 20, 1, true, false, QStringLiteral("Pojištění")},
      {21, 100, 21, 100, 1, false, true, QStringLiteral("Náklady")}},
     300,
     321,
     250,
     50,
     100,
     21,
     121,
     0,
     0,
     0,
     200,
     1,
     1},
};

struct OptionalItems : VersionsFixture {};

TEST_F(OptionalItems, TotalsVatLinesAndProfitLeaveThemOut)
{
    double listNet = 0, listGross = 0, listProfit = 0;
    int n = 0;
    for (const TotalsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString doklad = QStringLiteral("NB%1").arg(++n, 5, 10, QLatin1Char('0'));
        const qint64 id = offerWith(doklad, c.lines);

        // The card's totals (what the offer stores).
        const OfferTotals t = totalsOf(id);
        EXPECT_DOUBLE_EQ(t.celkemBDPH, c.net);
        EXPECT_DOUBLE_EQ(t.celkem, c.gross);
        EXPECT_DOUBLE_EQ(t.celkemNC, c.purchase);
        EXPECT_DOUBLE_EQ(t.zisk, c.profit);
        EXPECT_DOUBLE_EQ(double(t.basicBase), c.basicBase);
        EXPECT_DOUBLE_EQ(double(t.basicVat), c.basicVat);
        EXPECT_DOUBLE_EQ(double(t.reducedBase), c.reducedBase);
        EXPECT_DOUBLE_EQ(double(t.reducedVat), c.reducedVat);
        EXPECT_DOUBLE_EQ(double(t.zeroBase), c.zeroBase);

        // The print data's VAT lines, and the optional items in their own table.
        OfferPrintTables tables;
        ASSERT_EQ(FillOfferPrintData(offerRow(id), 0, tables), 0);
        const auto h = [&](const char* field) {
            return tables.header.number(0, QString::fromLatin1(field));
        };
        EXPECT_DOUBLE_EQ(h("ZakladDPHZakl"), c.basicBase);
        EXPECT_DOUBLE_EQ(h("DPHZakl"), c.basicVat);
        EXPECT_DOUBLE_EQ(h("CelkemSDPHZakl"), c.basicGross);
        EXPECT_DOUBLE_EQ(h("ZakladDPHSniz"), c.reducedBase);
        EXPECT_DOUBLE_EQ(h("DPHSniz"), c.reducedVat);
        EXPECT_DOUBLE_EQ(h("CelkemSDPHSniz"), c.reducedGross);
        EXPECT_DOUBLE_EQ(h("ZakladDPHNula"), c.zeroBase);
        EXPECT_NEAR(h("Zaokrouhleno"), 0, 1e-9);
        EXPECT_DOUBLE_EQ(h("Celkem"), c.gross);
        EXPECT_DOUBLE_EQ(h("Zisk"), c.profit);
        EXPECT_EQ(tables.items.rowCount(), c.printed);
        EXPECT_EQ(tables.optional.rowCount(), c.optionalPrinted);
        for (int r = 0; r < tables.optional.rowCount(); ++r)
            EXPECT_GT(tables.optional.number(r, QStringLiteral("PCSDPHPOL")), 0);

        listNet += c.net;
        listGross += c.gross;
        listProfit += c.profit;
    }

    // "Součet cen" over the list sums what the offers store.
    offerList().open();
    const OfferSums sums = offerList().sum();
    EXPECT_EQ(sums.all.count, int(kCases.size()));
    EXPECT_NEAR(double(sums.all.withoutVat), listNet, 1e-9);
    EXPECT_NEAR(double(sums.all.withVat), listGross, 1e-9);
    EXPECT_NEAR(double(sums.all.profit), listProfit, 1e-9);
}

TEST_F(OptionalItems, TheMarkSurvivesTheItemTableAndTheXml)
{
    // The card's item table and the bulk operations read and write the mark.
    Dataset items(offerItemFields());
    const int row = items.appendRow();
    OfferItem optional;
    optional.popis = QStringLiteral("Záznamník");
    optional.volitelna = true;
    writeOfferItem(items, row, optional);
    EXPECT_TRUE(readOfferItem(items, row).volitelna);
    optional.volitelna = false;
    writeOfferItem(items, row, optional);
    EXPECT_FALSE(readOfferItem(items, row).volitelna);

    // The XML lists the optional item after the others, marked by an attribute.
    const qint64 id =
        offerWith(QStringLiteral("NB00011"),
                  {kBasic, {21, 300, 63, 250, 1, true, false, QStringLiteral("Záznamník")}});
    OfferPrintTables tables;
    ASSERT_EQ(FillOfferPrintData(offerRow(id), 0, tables), 0);
    const QByteArray xml = OffersXml({&tables}, QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    const qsizetype plain = xml.indexOf("<Polozka>");
    const qsizetype marked = xml.indexOf("<Polozka Volitelna=\"1\">");
    ASSERT_GE(plain, 0);
    ASSERT_GT(marked, plain);
    EXPECT_EQ(xml.count("<Polozka"), 2);
    EXPECT_GT(xml.indexOf("<PCBDPHPOL>300</PCBDPHPOL>"), marked);
    EXPECT_TRUE(xml.contains("<Celkem>1210</Celkem>")) << xml.constData();
}

} // namespace
