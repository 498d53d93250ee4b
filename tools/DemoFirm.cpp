/*
 * Fills a firm's database with a complete set of demonstration data: settings, logo, price list,
 * address book, offers, import definitions and a print setting. The data sits in constant tables
 * and small builder functions as UTF-8 literals, and the build functions turn it into rows through
 * the one Connection they are given. Order matters, because later steps find earlier rows by
 * description, code or position: offers need the price list, the addresses and the numbering
 * series, and the import definitions need the cable group. Prices and totals are not written in
 * the tables but computed by the pricing routines as the rows are made. Failures that are checked
 * here are thrown as DbError.
 */
#include "tools/DemoFirm.h"

#include "import/ImportDefinitions.h"
#include "import/ImportSettings.h"

#include "offers/ItemPricing.h"
#include "offers/OfferItem.h"
#include "offers/OfferTotals.h"
#include "pricelist/ItemCard.h"
#include "pricelist/NamedSettings.h"
#include "pricelist/PriceGroupTables.h"
#include "pricelist/PriceListColumns.h"
#include "pricelist/Pricing.h"
#include "printing/PriceListPrintData.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Numbering.h"
#include "store/Rtf.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QDir>
#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// One row of Nastaveni. The value is text even where it is a number or a switch, so the rates
// below are "21" and "12", not numbers.
struct Setting {
    int number;
    const char* popis;
    const char* hodnota;
};

// Settings 1 to 17 with their fixed descriptions.
const Setting kSettings[] = {
    {1, "Firma - název", "ELEKTRO Novák s.r.o."},
    {2, "Firma - ulice", "Průmyslová 1472"},
    {3, "Firma - PSČ", "530 02"},
    {4, "Firma - místo", "Pardubice"},
    {5, "Firma - stát", "Česká republika"},
    {6, "Firma - IČO", "27458199"},
    {7, "Firma - DIČ", "CZ27458199"},
    {8, "Firma - telefon", "+420 466 612 480"},
    {9, "Firma - fax", "+420 466 612 481"},
    {10, "Firma - mobil", "+420 603 218 457"},
    {11, "Firma - e-mail", "info@elektro-novak-demo.cz"},
    {12, "Firma - internet", "www.elektro-novak-demo.cz"},
    {13, "Základní sazba DPH", "21"},
    {14, "Snížená sazba DPH", "12"},
    {15, "Nabídky - zaokrouhlit cenu celkem", "1"},
    {16, "Úložiště obrázků", "%DATAPATH%DOKUMENTY/DEMO/OBRAZKY/"},
    {17, "Načítat obr. i při tisku nabídky", "0"},
};

// Adds the rows with plain inserts and does not look for rows already there, so it is meant for a
// firm that has no settings yet. Settings 13, 14 and 15 are repeated as constants in
// buildDemoOffers; change both places together, or the offers are computed with other rates than
// the firm shows.
void insertSettings(Connection& firm)
{
    for (const Setting& s : kSettings) {
        firm.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Popis, Hodnota) "
                                    "VALUES (:IDHodnoty, :Popis, :Hodnota)"),
                     {{QStringLiteral("IDHodnoty"), s.number},
                      {Col::Popis, QString::fromUtf8(s.popis)},
                      {Col::Hodnota, QString::fromUtf8(s.hodnota)}});
    }
}

} // namespace

// Paints the logo in code, so no picture file has to be shipped. It draws text, so a Qt GUI
// application object must exist before the call. The emblem takes x 10 to 130 and the text starts
// at 148, inside the 480 pixels of width.
QImage drawDemoLogo()
{
    const QColor blue(0x1d, 0x4e, 0x89);
    const QColor yellow(0xf5, 0xb7, 0x00);
    QImage image(480, 140, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it has to be filled before painting. Transparent keeps
    // whatever is behind the logo visible around the emblem and the text.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Emblem: a rounded square with a lightning bolt.
    const QRectF emblem(10, 10, 120, 120);
    // The gradient runs across the emblem from corner to corner, from a lighter blue at the top
    // left to the plain blue at the bottom right.
    QLinearGradient shade(emblem.topLeft(), emblem.bottomRight());
    shade.setColorAt(0, blue.lighter(125));
    shade.setColorAt(1, blue);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(emblem, 22, 22);
    // Seven corner points in image coordinates; drawPolygon joins the last one to the first. All
    // lie within the emblem's square of 10 to 130, so the bolt never sticks out of it.
    const QPolygonF bolt({{82, 22}, {42, 78}, {66, 78}, {54, 118}, {98, 58}, {73, 58}, {88, 22}});
    p.setBrush(yellow);
    p.drawPolygon(bolt);

    // Sizes are given in pixels, not points, so the text fills the same part of the image whatever
    // the screen resolution is. Where the font is not installed Qt takes another one, and the
    // letters then differ in width.
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(blue);
    p.drawText(QRectF(148, 14, 330, 64), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ELEKTRO"));
    p.fillRect(QRectF(150, 80, 310, 4), yellow);
    QFont subtitle(QStringLiteral("Liberation Sans"));
    subtitle.setPixelSize(32);
    p.setFont(subtitle);
    p.setPen(QColor(0x3a, 0x3a, 0x3a));
    p.drawText(QRectF(148, 88, 330, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Novák s.r.o."));
    // Ends painting before the image is handed out, so the caller gets one that no painter is
    // still working on.
    p.end();
    return image;
}

// Replaces the logo: the old row is deleted before the new one is inserted, so exactly one row
// with IDHodnoty 1 is left however often this is called. The two statements open no transaction of
// their own here. PNG is lossless and keeps the transparent background.
void storeFirmLogo(Connection& firm, const QImage& logo)
{
    // The buffer writes straight into this array, so the array holds the whole PNG file once save
    // has returned, and it can be bound as the blob without closing the buffer.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    firm.execute(QStringLiteral("DELETE FROM ImgData WHERE IDHodnoty = 1"));
    firm.execute(QStringLiteral("INSERT INTO ImgData (IDHodnoty, Popis, Hodnota) "
                                "VALUES (:IDHodnoty, :Popis, :Hodnota)"),
                 {{QStringLiteral("IDHodnoty"), 1},
                  {Col::Popis, QStringLiteral("Logo firmy")},
                  {Col::Hodnota, png}});
}

// The counterpart of storeFirmLogo. Gives a null image both when there is no logo row and when the
// stored bytes are not a picture Qt can decode, so callers test isNull() and need no other check.
QImage readFirmLogo(Connection& firm)
{
    const Dataset rows =
        firm.query(QStringLiteral("SELECT Hodnota FROM ImgData WHERE IDHodnoty = 1 ORDER BY ID"));
    // Without this check the blob of row 0 would be read from an empty result.
    if (rows.isEmpty())
        return QImage();
    return QImage::fromData(rows.blob(0, 0));
}

// Runs the steps in an order their data needs: the numbering series, price list and addresses
// before the offers, and the price list before the import definitions. The item pictures are not
// part of it, because buildDemoPictures also needs a folder to write to; it has to be called after
// this function, when the items exist.
void buildDemoFirm(Connection& firm)
{
    insertSettings(firm);
    storeFirmLogo(firm, drawDemoLogo());
    // The offers take their numbers from the series "NB", and buildDemoOffers throws when it
    // cannot find that series.
    createNumberingSeries(firm);
    buildDemoPriceList(firm);
    buildDemoAddresses(firm);
    // Each offer line that names a price-list item is looked up in Zasoby, and each customer by
    // position in Adresar, so both tables must already be filled.
    buildDemoOffers(firm);
    // Looks up the sheet of the group with the code KAB, which buildDemoPriceList has created.
    buildDemoImportDefinitions(firm);
    buildDemoPriceListPrintSetting(firm);
}

// ---------------------------------------------------------------- price list

namespace {

// One price level. A calculated level takes hodnota per cent, as a discount or as a margin
// depending on typHodnoty, from the base price named by vychCena. A level with fixed set has
// hodnota 0, and each item gets its price from fixedLevelPrice instead.
struct DemoLevel {
    // The level's key in this file: price groups, addresses, offers, the import definition for
    // addresses and the print setting all refer to a level by this text. Renaming a code means
    // changing all of them.
    const char* zkratka;
    const char* popis;
    double hodnota;
    int typHodnoty;
    int vychCena;
    int zaok;
    // Whether the level's price is the one with VAT. It also decides which side fixedLevelPrice
    // starts from and which side it returns.
    bool sdph;
    // Stored inverted, as Prepocitat: a fixed level is one that repricing does not compute.
    bool fixed;
};

// The firm's price levels: a wholesale discount, a discount for regular
// customers, a partner price from the purchase price, and two fixed levels.
const DemoLevel kDemoLevels[] = {
    {"VO", "Velkoobchod", 10, LevelDiscount, BaseSalePrice, ToUnits, false, false},
    {"FIRMY", "Stálí odběratelé", 5, LevelDiscount, BaseSalePrice, ToUnits, false, false},
    {"PARTNER", "Partnerská cena (marže z nákupní ceny)", 15, LevelMargin, BasePurchasePrice,
     ToTenths, false, false},
    {"AKCE", "Akční cena", 0, LevelDiscount, BaseSalePrice, ToUnits, true, true},
    {"SERVIS", "Servisní smlouva", 0, LevelDiscount, BaseSalePrice, ToUnits, false, true},
};

// A level of a price group: taken over from the price level, or with the
// group's own value.
struct DemoGroupLevel {
    // Must be a code from kDemoLevels, since insertDemoLevelsAndGroups reads the level's base,
    // type and rounding from the entry with the same code.
    const char* zkratka;
    bool prevzato;
    // Used only when prevzato is false. The group PRACE gives FIRMY 8 in this way, in place of the
    // level's general 5; the zeros in the other rows are never stored.
    double ownValue;
};

// One row of CenSkup with its levels. typHodnoty says which of the two percentages counts: KABELY
// has FixedMargin with marze 35 and rabat 0, PRISTROJE has FixedRabat with rabat 30 and marze 0.
struct DemoPriceGroup {
    const char* zkratka;
    const char* popis;
    // The two groups that set this, SVITIDLA and DROBNE, carry no percentage and no rounding of
    // their own; the margin and rounding for their items are in the DemoGroup rows.
    bool vlastni;
    bool sdph;
    int zaok;
    bool prepocitat;
    int typHodnoty;
    double marze;
    double rabat;
    std::vector<DemoGroupLevel> levels;
};

// The table is built on the first call and then shared, so the returned reference stays valid
// until the program ends. The order of the rows is the order in which the groups are inserted.
const std::vector<DemoPriceGroup>& demoPriceGroups()
{
    static const std::vector<DemoPriceGroup> groups = {
        {"KABELY",
         "Kabely a vodiče - marže 35 %",
         false,
         false,
         ToTenths,
         true,
         FixedMargin,
         35,
         0,
         {{"VO", true, 0}, {"PARTNER", true, 0}}},
        {"PRISTROJE",
         "Jistící přístroje - rabat 30 %",
         false,
         true,
         ToUnits,
         true,
         FixedRabat,
         0,
         30,
         {{"VO", true, 0}, {"PARTNER", true, 0}, {"AKCE", true, 0}}},
        {"SVITIDLA",
         "Svítidla - vlastní nastavení položek",
         true,
         false,
         NoRounding,
         false,
         FixedMargin,
         0,
         0,
         {{"VO", true, 0}, {"FIRMY", true, 0}, {"AKCE", true, 0}}},
        {"PRACE",
         "Montážní práce a revize",
         false,
         false,
         ToUnits,
         true,
         FixedMargin,
         60,
         0,
         {{"FIRMY", false, 8}, {"SERVIS", true, 0}}},
        {"DROBNE",
         "Drobný instalační materiál",
         true,
         false,
         NoRounding,
         false,
         FixedMargin,
         0,
         0,
         {}},
    };
    return groups;
}

// One row of SezIdentif, the list of codes that items can carry in their identifier string.
struct DemoIdentifier {
    const char* zkratka;
    const char* popis;
    bool nepouzivat;
};

// Every code used in the identif fields of demoSheets has to be listed here. Nothing checks this
// while the items are made, so a mistyped code would end up on an item without an entry in the
// list.
const DemoIdentifier kDemoIdentifiers[] = {
    {"KAB", "Kabely a vodiče", false},
    {"JIST", "Jistící a ochranné přístroje", false},
    {"ZAS", "Zásuvky a vypínače", false},
    {"DROB", "Drobný instalační materiál", false},
    {"SVIT", "Svítidla", false},
    {"LED", "LED technika", false},
    {"VENK", "Venkovní použití", false},
    {"KOUP", "Koupelny a vlhké prostory", false},
    {"PRACE", "Montážní práce", false},
    {"REV", "Revize a měření", false},
    {"OST", "Doprava, odpad a vratné zálohy", true},
};

// One price-list item. The table below fills it by position and leaves out trailing members, so a
// new member belongs at the end and needs a default, or the existing rows shift into the wrong
// fields.
struct DemoItem {
    // Serves as a key as well as a text: demoItem finds an offer line's item by exactly this
    // description, and buildDemoPictures picks items by a pattern on it. Reword an item here and
    // its uses there must follow.
    const char* popis;
    const char* mj;
    double nakCena;
    // A negative value stands for a margin of exactly 0, because 0 itself already means the
    // group's margin. The returnable deposit uses -1 for this.
    double marze = 0;  // 0: the group's margin
    double sazba = 21; // VAT rate
    const char* dostupnost = "S";
    const char* identif = ""; // codes beyond the group's, "_"-separated
    const char* poznamka = "";
};

// A group of items with the price settings its items start from. They go on each card first; a
// price group, where cenSkupina names one, is applied on top of them afterwards.
struct DemoGroup {
    const char* nazev; // nullptr: the sheet's basic group
    // More than a label: buildDemoPriceList decides by it which items get a bar code, a short code
    // or a PLU, and buildDemoImportDefinitions finds its sheet by KAB.
    const char* kod;
    const char* cenSkupina; // price group code, nullptr for none
    bool sdph;              // the items' prices are entered with VAT
    int zaok;
    // False only for the group of sockets and switches, whose items therefore end up with
    // recalculation switched off.
    bool prepocitat;
    double marze;
    // Items count up from here in steps of 7. The closest bases in the table are 10000 apart,
    // which leaves room for over 1400 items before two groups could share a number.
    int catalogueBase;   // first catalogue number of the group
    const char* identif; // the identifier every item of the group carries
    std::vector<DemoItem> items;
};

// One sheet of the price list, a row of Sklady. Its groups are created in the order listed.
struct DemoSheet {
    const char* nazev;
    std::vector<DemoGroup> groups;
};

// Shared by several items, so the note reads the same on each of them.
const char* const kPerMetre = "Cena za 1 m, celé bubny a kotouče na objednávku.";
const char* const kPerHour = "Účtuje se každá započatá půlhodina.";

// The whole price list, built once on the first call and shared afterwards. Order has effects
// beyond display: IDs, catalogue numbers and bar codes are all counted along it. An item added in
// the middle therefore changes the catalogue numbers of the rest of its group and the bar codes of
// the goods after it; one added at the end of a group moves only the latter.
const std::vector<DemoSheet>& demoSheets()
{
    static const std::vector<DemoSheet> sheets = {
        {"Elektroinstalační materiál",
         {
             {"Kabely a vodiče",
              "KAB",
              "KABELY",
              false,
              ToTenths,
              true,
              35,
              1103400,
              "KAB",
              {
                  {"Kabel CYKY-J 3x1,5", "m", 18.90, 0, 21, "S", "", kPerMetre},
                  {"Kabel CYKY-J 3x2,5", "m", 29.50, 0, 21, "S", "", kPerMetre},
                  {"Kabel CYKY-J 5x1,5", "m", 31.20, 0, 21, "S", "", kPerMetre},
                  {"Kabel CYKY-J 5x2,5", "m", 48.70, 0, 21, "S", "", kPerMetre},
                  {"Kabel CYKY-J 5x4", "m", 76.40, 0, 21, "S", "", kPerMetre},
                  {"Kabel CYKY-J 5x6", "m", 112.00, 0, 21, "O", "", kPerMetre},
                  {"Kabel CYKY-J 4x10", "m", 168.00, 0, 21, "O", "", kPerMetre},
                  {"Kabel CYKY-J 4x16", "m", 255.00, 0, 21, "O", "", kPerMetre},
                  {"Kabel CYKY-J 3x1,5 (buben 100 m)", "bal", 1790.00},
                  {"Kabel CYSY 2x0,75", "m", 9.80},
                  {"Kabel CYSY 3x0,75", "m", 12.40},
                  {"Kabel CYSY 3x1,5", "m", 21.60},
                  {"Kabel CYSY 4x1,5", "m", 28.30},
                  {"Kabel CYSY 5x1,5", "m", 34.90},
                  {"Vodič CY 4 zelenožlutý", "m", 11.20},
                  {"Vodič CY 6 zelenožlutý", "m", 16.80},
                  {"Vodič CY 10 zelenožlutý", "m", 27.50},
                  {"Vodič CY 16 zelenožlutý", "m", 43.60},
                  {"Vodič CYA 6 zelenožlutý (lanko)", "m", 19.40},
                  {"Kabel UTP Cat.5e", "m", 7.90},
                  {"Kabel UTP Cat.6", "m", 11.60},
                  {"Kabel FTP Cat.6 venkovní", "m", 16.20, 0, 21, "S", "VENK"},
                  {"Kabel koaxiální RG6", "m", 9.40},
                  {"Kabel SYKFY 2x2x0,5", "m", 8.70},
                  {"Kabel JYTY 2x1", "m", 10.90},
                  {"Kabel CGSG 3x1,5 (pryžový)", "m", 34.20, 0, 21, "S", "VENK"},
                  {"Kabel H07RN-F 3x2,5", "m", 58.00, 0, 21, "N", "VENK"},
              }},
             {"Jističe a chrániče",
              "JIS",
              "PRISTROJE",
              true,
              ToUnits,
              true,
              0,
              2207100,
              "JIST",
              {
                  {"Jistič 1P B6 6kA", "ks", 78.00},
                  {"Jistič 1P B10 6kA", "ks", 78.00},
                  {"Jistič 1P B16 6kA", "ks", 79.50},
                  {"Jistič 1P B20 6kA", "ks", 82.00},
                  {"Jistič 1P B25 6kA", "ks", 86.00},
                  {"Jistič 1P C16 6kA", "ks", 84.00},
                  {"Jistič 1P C32 6kA", "ks", 118.00},
                  {"Jistič 3P B16 10kA", "ks", 289.00},
                  {"Jistič 3P B25 10kA", "ks", 298.00},
                  {"Jistič 3P C32 10kA", "ks", 365.00, 0, 21, "O"},
                  {"Proudový chránič 2P 25A/0,03A typ AC", "ks", 468.00},
                  {"Proudový chránič 2P 40A/0,03A typ A", "ks", 690.00},
                  {"Proudový chránič 4P 40A/0,03A typ A", "ks", 1120.00},
                  {"Chránič s jističem 1+N B16/0,03A", "ks", 842.00},
                  {"Svodič přepětí T1+T2 3+NPE", "ks", 3480.00, 0, 21, "O"},
                  {"Hlavní vypínač 3P 63A", "ks", 498.00},
                  {"Stykač instalační 25A 2Z", "ks", 512.00},
                  {"Schodišťový automat", "ks", 398.00},
                  {"Impulzní relé 16A", "ks", 356.00},
                  {"Spínací hodiny digitální na lištu", "ks", 890.00},
                  {"Rozvodnice nástěnná 24 modulů IP40", "ks", 1290.00},
                  {"Rozvodnice pod omítku 36 modulů", "ks", 1890.00, 0, 21, "O"},
                  {"Propojovací lišta 1P 12 modulů", "ks", 96.00},
                  {"Propojovací lišta 3P 12 modulů", "ks", 248.00, 0, 21, "P"},
              }},
             {"Zásuvky a vypínače",
              "ZAS",
              nullptr,
              true,
              ToUnits,
              false,
              45,
              3310500,
              "ZAS",
              {
                  {"Zásuvka jednonásobná s clonkami, bílá", "ks", 41.00},
                  {"Zásuvka dvojnásobná s clonkami, bílá", "ks", 98.00},
                  {"Zásuvka jednonásobná IP44 s víčkem", "ks", 118.00, 0, 21, "S", "KOUP"},
                  {"Zásuvka s nabíječkou 2x USB", "ks", 389.00, 50},
                  {"Vypínač řazení 1, bílý", "ks", 38.00},
                  {"Přepínač sériový řazení 5, bílý", "ks", 52.00},
                  {"Přepínač střídavý řazení 6, bílý", "ks", 44.00},
                  {"Přepínač křížový řazení 7, bílý", "ks", 96.00},
                  {"Tlačítko řazení 1/0, bílé", "ks", 58.00},
                  {"Stmívač otočný pro LED 5-200 W", "ks", 612.00, 35},
                  {"Rámeček jednonásobný, bílý", "ks", 14.50},
                  {"Rámeček dvojnásobný, bílý", "ks", 29.00},
                  {"Rámeček trojnásobný, bílý", "ks", 46.00},
                  {"Zásuvka datová 2x RJ45 Cat.6", "ks", 248.00},
                  {"Zásuvka TV+SAT koncová", "ks", 215.00},
                  {"Zásuvka na omítku IP54, šedá", "ks", 89.00, 0, 21, "S", "VENK"},
                  {"Vypínač na omítku IP54 řazení 6", "ks", 78.00, 0, 21, "S", "VENK"},
                  {"Termostat prostorový digitální", "ks", 980.00, 30, 21, "O"},
              }},
             {"Krabice a lišty",
              "KRA",
              "DROBNE",
              false,
              ToTenths,
              true,
              40,
              4420300,
              "DROB",
              {
                  {"Krabice přístrojová KP 68/2", "ks", 3.20},
                  {"Krabice do dutých stěn KPR 68", "ks", 7.80},
                  {"Krabice přístrojová hluboká KU 68", "ks", 6.40},
                  {"Krabice odbočná KO 97/5", "ks", 18.50},
                  {"Krabice rozbočovací IP54 100x100", "ks", 42.00, 0, 21, "S", "VENK"},
                  {"Lišta vkládací LV 18x13, bílá", "m", 9.60},
                  {"Lišta vkládací LV 24x22, bílá", "m", 13.80},
                  {"Lišta vkládací LV 40x40, bílá", "m", 29.40},
                  {"Trubka ohebná 16 mm", "m", 4.90},
                  {"Trubka ohebná 20 mm", "m", 6.20},
                  {"Trubka ohebná 25 mm", "m", 8.90},
                  {"Trubka tuhá 20 mm", "m", 14.60},
                  {"Chránička do země 50 mm", "m", 21.40, 0, 21, "S", "VENK"},
                  {"Svorka bezšroubová 3x0,5-2,5 mm2 (100 ks)", "bal", 480.00},
                  {"Svorka páčková 3x0,2-4 mm2 (50 ks)", "bal", 520.00},
                  {"Hmoždinka 8x40 (100 ks)", "bal", 62.00},
                  {"Příchytka kabelová 7-10 mm (100 ks)", "bal", 84.00},
                  {"Páska izolační PVC 19 mm x 20 m", "ks", 24.50},
                  {"Pásky stahovací 200x4,8 (100 ks)", "bal", 58.00},
              }},
             {nullptr,
              "",
              nullptr,
              false,
              ToTenths,
              true,
              30,
              9900100,
              "",
              {
                  {"Sádra stavební 1 kg", "ks", 28.00},
                  {"Silikon sanitární transparentní 310 ml", "ks", 89.00, 0, 21, "S", "KOUP"},
              }},
         }},
        {"Svítidla",
         {
             {"Interiérová svítidla",
              "INT",
              "SVITIDLA",
              true,
              ToUnits,
              true,
              40,
              5530100,
              "SVIT",
              {
                  {"Panel LED 600x600 40W 4000K", "ks", 690.00, 0, 21, "S", "LED"},
                  {"Panel LED 300x1200 40W 4000K", "ks", 890.00, 0, 21, "S", "LED"},
                  {"Svítidlo přisazené LED 18W kruhové", "ks", 410.00, 0, 21, "S", "LED"},
                  {"Svítidlo přisazené LED 24W se senzorem", "ks", 720.00, 0, 21, "S", "LED"},
                  {"Svítidlo podhledové LED 7W výklopné", "ks", 158.00, 0, 21, "S", "LED"},
                  {"Svítidlo podhledové GU10 pevné, bílé", "ks", 64.00},
                  {"Svítidlo lineární LED 120 cm 36W IP65", "ks", 520.00, 0, 21, "S", "LED_KOUP"},
                  {"Svítidlo koupelnové LED 12W IP44", "ks", 398.00, 0, 21, "S", "LED_KOUP"},
                  {"Svítidlo nouzové LED 1 h IP65", "ks", 840.00, 0, 21, "S", "LED"},
                  {"Lustr LED stmívatelný 48W", "ks", 2890.00, 35, 21, "O", "LED"},
                  {"Svítidlo nábytkové LED 8W 30 cm", "ks", 286.00, 0, 21, "S", "LED"},
                  {"Svítidlo schodišťové LED do krabice", "ks", 468.00, 0, 21, "N", "LED"},
              }},
             {"Venkovní svítidla",
              "VEN",
              "SVITIDLA",
              true,
              ToUnits,
              true,
              45,
              5540100,
              "SVIT_VENK",
              {
                  {"Reflektor LED 20W IP65", "ks", 198.00, 0, 21, "S", "LED"},
                  {"Reflektor LED 50W IP65", "ks", 398.00, 0, 21, "S", "LED"},
                  {"Reflektor LED 100W IP65", "ks", 790.00, 0, 21, "S", "LED"},
                  {"Reflektor LED 30W s pohybovým čidlem", "ks", 520.00, 0, 21, "S", "LED"},
                  {"Svítidlo nástěnné E27 IP44, černé", "ks", 349.00},
                  {"Svítidlo sloupkové 60 cm E27, antracit", "ks", 980.00, 40, 21, "O"},
                  {"Svítidlo fasádní LED 2x5W nahoru/dolů", "ks", 590.00, 0, 21, "S", "LED"},
                  {"Čidlo pohybu PIR 180° IP44", "ks", 289.00},
                  {"Svítidlo do terénu LED 3W, nerez", "ks", 410.00, 0, 21, "S", "LED"},
                  {"Svítidlo solární LED zapichovací", "ks", 89.00, 0, 21, "P", "LED"},
              }},
             {"LED zdroje a pásky",
              "LED",
              nullptr,
              true,
              ToUnits,
              true,
              50,
              5550100,
              "LED",
              {
                  {"Žárovka LED E27 9W teplá bílá", "ks", 38.00},
                  {"Žárovka LED E27 12W teplá bílá", "ks", 52.00},
                  {"Žárovka LED E14 5W svíčka", "ks", 41.00},
                  {"Žárovka LED GU10 5W", "ks", 36.00},
                  {"Žárovka LED G9 3W", "ks", 58.00},
                  {"Trubice LED T8 120 cm 18W", "ks", 126.00},
                  {"Pásek LED 12V 4,8W/m IP20", "m", 24.00},
                  {"Pásek LED 24V 14,4W/m IP65", "m", 68.00, 0, 21, "S", "KOUP"},
                  {"Zdroj pro LED 12V 60W", "ks", 412.00, 40},
                  {"Zdroj pro LED 24V 100W IP67", "ks", 890.00, 40, 21, "O"},
                  {"Profil hliníkový pro LED pásek, přisazený", "m", 72.00},
                  {"Difuzor opálový k profilu", "m", 28.00},
                  {"Ovladač RGB s dálkovým ovládáním", "ks", 268.00, 0, 21, "X"},
              }},
         }},
        {"Práce a služby",
         {
             {"Montážní práce",
              "MON",
              "PRACE",
              false,
              ToUnits,
              true,
              60,
              8800100,
              "PRACE",
              {
                  {"Elektromontážní práce", "hod", 390.00, 0, 21, "", "", kPerHour},
                  {"Elektromontážní práce - sociální bydlení", "hod", 390.00, 0, 12, "", "",
                   kPerHour},
                  {"Výměna elektroinstalace bytu - sociální bydlení", "hod", 390.00, 0, 12, "", "",
                   kPerHour},
                  {"Montáž svítidla - sociální bydlení", "ks", 180.00, 0, 12, ""},
                  {"Montáž zásuvky nebo vypínače", "ks", 95.00, 0, 21, ""},
                  {"Montáž svítidla přisazeného", "ks", 180.00, 0, 21, ""},
                  {"Montáž svítidla podhledového", "ks", 120.00, 0, 21, ""},
                  {"Zapojení rozvodnice do 24 modulů", "ks", 1650.00, 0, 21, ""},
                  {"Montáž jističe nebo chrániče", "ks", 90.00, 0, 21, ""},
                  {"Drážkování do cihelného zdiva", "m", 78.00, 0, 21, ""},
                  {"Pokládka kabelu do lišty nebo trubky", "m", 24.00, 0, 21, ""},
                  {"Uložení kabelu pod omítku", "m", 42.00, 0, 21, ""},
                  {"Vrtání prostupu zdí do 40 cm", "ks", 160.00, 0, 21, ""},
                  {"Montáž datové zásuvky", "ks", 150.00, 0, 21, ""},
                  {"Demontáž staré elektroinstalace", "hod", 320.00, 0, 21, "", "", kPerHour},
              }},
             {"Revize a měření",
              "REV",
              "PRACE",
              false,
              ToUnits,
              true,
              60,
              8810100,
              "REV",
              {
                  {"Výchozí revize elektroinstalace bytu", "ks", 2400.00, 0, 21, ""},
                  {"Revize elektroinstalace rodinného domu", "ks", 4200.00, 0, 21, ""},
                  {"Revize hromosvodu", "ks", 1800.00, 0, 21, "", "VENK"},
                  {"Revize elektrického spotřebiče", "ks", 95.00, 0, 21, ""},
                  {"Měření izolačního odporu", "hod", 450.00, 0, 21, "", "", kPerHour},
                  {"Vypracování revizní zprávy", "ks", 600.00, 0, 21, ""},
              }},
             {"Doprava a ostatní",
              "DOP",
              nullptr,
              false,
              ToTenths,
              true,
              25,
              8890100,
              "OST",
              {
                  {"Doprava", "km", 9.50, 0, 21, ""},
                  {"Pohotovostní výjezd", "ks", 650.00, 0, 21, ""},
                  {"Likvidace odpadu (pytel 120 l)", "bal", 180.00, 0, 21, ""},
                  // A deposit passes through unchanged and carries no VAT.
                  {"Vratná záloha za kabelový buben", "ks", 600.00, -1, 0, ""},
              }},
         }},
    };
    return sheets;
}

// A made-up EAN-13 of the demonstration firm with its check digit.
QString demoBarCode(int number)
{
    // Three fixed digits and the number padded with zeros to nine make the twelve digits before
    // the check digit. The number must stay below 1000000000: the field width is a minimum, so a
    // longer one would stretch the code past 13 digits.
    const QString digits =
        QStringLiteral("859") + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'));
    // Weights alternate 1 and 3 from the left. For number 1020001 the digits are 859001020001 and
    // the sum is 8 + 15 + 9 + 3 + 6 + 3 = 44.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The digit that brings the sum to a multiple of ten: for 44 it is 10 - 4 = 6, giving
    // 8590010200016. The outer remainder turns 10 into 0 when the sum already ends in 0.
    return digits + QString::number((10 - sum % 10) % 10);
}

// The identifier string of the codes separated by "_" in `codes`.
QString identifierString(const QString& codes)
{
    // Empty parts are dropped, so the caller can join two strings with "_" even if either is
    // empty: "SVIT_VENK" and "" give "_SVIT_VENK_". With a separator on both sides, a code can be
    // searched as "_LED_" wherever it stands. No codes at all give a null string, not a lone
    // separator.
    const QStringList list = codes.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    return list.isEmpty() ? QString()
                          : QLatin1Char('_') + list.join(QLatin1Char('_')) + QLatin1Char('_');
}

// Inserts a row and gives its new ID. The statement must be an INSERT into a table whose ID the
// engine assigns.
qint64 insertReturningId(Connection& firm, const QString& sql, const QVariantMap& params)
{
    firm.execute(sql, params);
    // Has to follow the insert at once on the same connection, as @@IDENTITY speaks of the last
    // insert made there; another insert in between would give that row's ID.
    return firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
}

// Inserts the price levels, the price groups with their own copies of the levels, and the
// identifiers. priceGroupIds is an output: it receives each group's new ID under its code, which
// buildDemoPriceList needs to apply a group to an item.
void insertDemoLevelsAndGroups(Connection& firm, QHash<QString, qint64>& priceGroupIds)
{
    // All levels are stored in the order of kDemoLevels. The groups below do not read them back
    // but copy from the same constant table.
    for (const DemoLevel& l : kDemoLevels) {
        firm.execute(QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, "
                                    "Prepocitat, Zaok, TypHodnoty, VychCena) VALUES (:Zkratka, "
                                    ":Popis, :Hodnota, :SDPH, :Prepocitat, :Zaok, :TypHodnoty, "
                                    ":VychCena)"),
                     {{Col::Zkratka, QString::fromUtf8(l.zkratka)},
                      {Col::Popis, QString::fromUtf8(l.popis)},
                      {Col::Hodnota, l.hodnota},
                      {Col::SDPH, l.sdph},
                      {Col::Prepocitat, !l.fixed},
                      {Col::Zaok, l.zaok},
                      {Col::TypHodnoty, l.typHodnoty},
                      {Col::VychCena, l.vychCena}});
    }
    for (const DemoPriceGroup& g : demoPriceGroups()) {
        // The ID is needed twice: for the group's level rows, which refer to it through IDCenSkup,
        // and for the map.
        const qint64 id = insertReturningId(
            firm,
            QStringLiteral("INSERT INTO CenSkup (Popis, Marze, Rabat, SDPH, Prepocitat, Zkratka, "
                           "Zaok, Vlastni, TypHodnoty) VALUES (:Popis, :Marze, :Rabat, :SDPH, "
                           ":Prepocitat, :Zkratka, :Zaok, :Vlastni, :TypHodnoty)"),
            {{Col::Popis, QString::fromUtf8(g.popis)},
             {QStringLiteral("Marze"), g.marze},
             {QStringLiteral("Rabat"), g.rabat},
             {Col::SDPH, g.sdph},
             {Col::Prepocitat, g.prepocitat},
             {Col::Zkratka, QString::fromUtf8(g.zkratka)},
             {Col::Zaok, g.zaok},
             {QStringLiteral("Vlastni"), g.vlastni},
             {Col::TypHodnoty, g.typHodnoty}});
        priceGroupIds.insert(QString::fromUtf8(g.zkratka), id);
        for (const DemoGroupLevel& gl : g.levels) {
            // Finds the level a group refers to by its code.
            const DemoLevel* level = nullptr;
            for (const DemoLevel& l : kDemoLevels) {
                // Compares the text; comparing the two pointers with == would only tell whether
                // they point to the same literal.
                if (qstrcmp(l.zkratka, gl.zkratka) == 0)
                    level = &l;
            }
            // A group may only name levels that exist in kDemoLevels, because every value of the
            // row below is read through this pointer.
            Q_ASSERT(level);
            // The group keeps a full copy of the level's settings, not a reference to it. Only the
            // value can differ: for PRACE the FIRMY row gets 8 with Prevzato false, while its
            // base, type, rounding and VAT side are still those of the general level.
            firm.execute(
                QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Hodnota, TypHodnoty, VychCena, "
                               "Prevzato, Zaok, Prepocitat, SDPH, Zkratka) VALUES (:IDCenSkup, "
                               ":Hodnota, :TypHodnoty, :VychCena, :Prevzato, :Zaok, :Prepocitat, "
                               ":SDPH, :Zkratka)"),
                {{QStringLiteral("IDCenSkup"), id},
                 {Col::Hodnota, gl.prevzato ? level->hodnota : gl.ownValue},
                 {Col::TypHodnoty, level->typHodnoty},
                 {Col::VychCena, level->vychCena},
                 {QStringLiteral("Prevzato"), gl.prevzato},
                 {Col::Zaok, level->zaok},
                 {Col::Prepocitat, !level->fixed},
                 {Col::SDPH, level->sdph},
                 {Col::Zkratka, QString::fromUtf8(level->zkratka)}});
        }
    }
    for (const DemoIdentifier& i : kDemoIdentifiers) {
        firm.execute(QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES "
                                    "(:Zkratka, :Popis, :Nepouzivat)"),
                     {{Col::Zkratka, QString::fromUtf8(i.zkratka)},
                      {Col::Popis, QString::fromUtf8(i.popis)},
                      {QStringLiteral("Nepouzivat"), i.nepouzivat}});
    }
}

// The hand-entered price of a fixed level: an action price 12 % below the basic
// price with VAT, a service-contract price 15 % below the price without VAT, both
// to whole crowns.
long double fixedLevelPrice(const ItemCard& card, const PriceLevel& level)
{
    // The price is computed by the normal level routine from a temporary discount rule, so it is
    // discounted and rounded in the same way as the calculated levels. The level itself stays
    // unchanged, with its value of 0.
    PriceLevel rule;
    rule.typHodnoty = LevelDiscount;
    // Any fixed level other than AKCE gets the 15 % discount, so a new fixed level would need its
    // own case here. An AKCE item at 250 with VAT comes to 220; a SERVIS item at 400 without VAT
    // comes to 340.
    rule.hodnota = level.zkratka == QLatin1String("AKCE") ? 12 : 15;
    rule.zaok = ToUnits;
    // The base has to be on the same VAT side as the level, and the result below is taken from
    // that side too; mixing them would put the VAT into the discount.
    const long double base = level.sdph ? card.gross() : card.net();
    const PricePair pair =
        ComputedLevelPrice(rule, level.sdph, base, card.purchasePrice(), card.rate());
    return level.sdph ? pair.gross : pair.net;
}

} // namespace

// Works in two passes. The first creates sheets, groups and items, each item through an ItemCard
// as the price-list code saves it; the second reprices every saved item. Any item that cannot be
// saved or repriced stops the build with a DbError, and rows inserted until then are not removed
// here.
void buildDemoPriceList(Connection& firm)
{
    QHash<QString, qint64> priceGroupIds;
    insertDemoLevelsAndGroups(firm, priceGroupIds);

    // IDs of all saved items, kept for the repricing pass at the end.
    QList<qint64> items;
    int sheetOrder = 0;
    // Counts across all sheets and groups, and only goods raise it. It must not restart per group,
    // or two items would get the same bar code.
    int barCodeNumber = 0;
    for (const DemoSheet& sheet : demoSheets()) {
        // Sheets are numbered from 1, as the counter is raised before it is used.
        const qint64 sheetId = insertReturningId(
            firm, QStringLiteral("INSERT INTO Sklady (Poradi, Nazev) VALUES(:Poradi, :Nazev)"),
            {{Col::Poradi, ++sheetOrder}, {Col::Nazev, QString::fromUtf8(sheet.nazev)}});
        const QString insertGroup = QStringLiteral(
            "INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:Sklad, :Nazev, :Kod, "
            ":Zakladni)");
        // Every sheet gets its basic group first, with an empty code and Zakladni set, even when
        // the table has no items for it.
        const qint64 basicGroup =
            insertReturningId(firm, insertGroup,
                              {{QStringLiteral("Sklad"), sheetId},
                               {Col::Nazev, QStringLiteral("# Nezařazeno #")},
                               {QStringLiteral("Kod"), QString(QLatin1String(""))},
                               {QStringLiteral("Zakladni"), true}});
        for (const DemoGroup& group : sheet.groups) {
            // A table entry without a name adds no group; its items go to the sheet's basic group
            // made above. Only the first sheet has such an entry.
            const qint64 groupId =
                group.nazev
                    ? insertReturningId(firm, insertGroup,
                                        {{QStringLiteral("Sklad"), sheetId},
                                         {Col::Nazev, QString::fromUtf8(group.nazev)},
                                         {QStringLiteral("Kod"), QString::fromUtf8(group.kod)},
                                         {QStringLiteral("Zakladni"), false}})
                    : basicGroup;
            // Starts anew for each group. The cables get 1103400, 1103407, 1103414 and so on.
            int catalogue = group.catalogueBase;
            for (const DemoItem& item : group.items) {
                // A fresh card for every item, so no price, code or level of the previous item is
                // carried over.
                ItemCard card(firm);
                card.sklad = sheetId;
                card.skupina = groupId;
                card.popis = QString::fromUtf8(item.popis);
                card.katalog = QString::number(catalogue);
                catalogue += 7;
                card.textMJ = QString::fromUtf8(item.mj);
                card.dostupnost = QString::fromUtf8(item.dostupnost);
                card.poznamka = QString::fromUtf8(item.poznamka);
                // The group's codes come first, then the item's own. An outdoor LED floodlight has
                // "SVIT_VENK" from its group and "LED" of its own, which gives "_SVIT_VENK_LED_".
                // Extra separators from empty parts do no harm, as identifierString drops them.
                card.identif = identifierString(QString::fromUtf8(group.identif) +
                                                QLatin1Char('_') + QString::fromUtf8(item.identif));
                // Work, inspections, and transport with the other charges are not goods. All other
                // groups count as goods, including the basic group with its empty code. The views
                // compare the text of the codes, not their addresses.
                const bool material = QByteArrayView(group.kod) != "MON" &&
                                      QByteArrayView(group.kod) != "REV" &&
                                      QByteArrayView(group.kod) != "DOP";
                // The counter goes up before use, so the first item is number 1020001. Items that
                // are not goods leave no gap in the series.
                if (material)
                    card.barCode = demoBarCode(1020000 + ++barCodeNumber);
                // Cables get a short code from the second and third word of the description:
                // "Kabel CYKY-J 3x1,5" gives "CYKY-J3X1,5" and "Vodič CY 4 zelenožlutý" gives
                // "CY4". It is cut to 20 characters.
                if (QByteArrayView(group.kod) == "KAB")
                    card.zkratka = card.popis.section(QLatin1Char(' '), 1, 2)
                                       .remove(QLatin1Char(' '))
                                       .toUpper()
                                       .left(20);
                // Only the LED sources and strips with a purchase price below 100 get a PLU. It
                // relies on the bar code counter having just been raised for this very item, which
                // keeps the PLUs distinct; this must therefore stay after the bar code.
                if (QByteArrayView(group.kod) == "LED" && item.nakCena < 100)
                    card.plu = QString::number(4000 + barCodeNumber);

                // The sale price from the purchase price by the item's own settings.
                card.setRate(item.sazba);
                // These are the settings of the table's group. Where the group also names a price
                // group, ApplyPriceGroup follows them, so it has to stay after this block or they
                // would overwrite what it sets.
                card.setRounding(group.zaok);
                card.setPriceWithVat(group.sdph);
                card.setValueType(FixedMargin);
                // The item's own margin wins, a negative one means none, and 0 takes the group's.
                // The socket with USB has 50 in a group with 45, the deposit with -1 gets 0, and a
                // cable with 0 gets 35.
                card.setMargin(item.marze > 0 ? item.marze : item.marze < 0 ? 0 : group.marze);
                card.setPurchasePrice(item.nakCena);
                // Recalculation is switched on for every item first and only then set to the
                // group's own value on the next line. The two calls are not redundant: for sockets
                // and switches the second one turns it off again.
                card.setRecalculates(true);
                card.setRecalculates(group.prepocitat);
                // The price group, with its settings and levels.
                if (group.cenSkupina)
                    card.ApplyPriceGroup(priceGroupIds.value(QString::fromUtf8(group.cenSkupina)));
                // Gives a price to the levels that are not calculated. This has to come after the
                // price group, which brings the levels and may change the sale price that
                // fixedLevelPrice starts from. A card without levels passes straight through.
                for (int row = 0; row < card.levelCount(); ++row) {
                    const PriceLevel level = card.level(row);
                    if (level.isFixed())
                        card.setFixedLevelPrice(row, fixedLevelPrice(card, level), level.sdph);
                }
                // A negative ID reports that the card was not saved. It is turned into an
                // exception here, because a missing item would otherwise show only later, when an
                // offer looks for it.
                const qint64 id = card.save(true);
                if (id < 0)
                    throw DbError(QStringLiteral("Položku %1 nelze uložit.").arg(card.popis));
                items.append(id);
            }
        }
    }

    // Every item as repricing leaves it, so a repricing of the demonstration firm
    // changes no price.
    const Dataset groups = firm.query(QStringLiteral("SELECT * FROM CenSkup"));
    // The groups and their levels are read once, before the loop, and used for every item.
    // Repricing writes items, not groups, so these copies stay current throughout.
    const Dataset levels = firm.query(priceGroupLevelsStatement(0));
    for (qint64 id : items) {
        // Anything but 0 is treated as a failure and ends the build.
        if (RecalculateItem(firm, groups, levels, id) != 0)
            throw DbError(QStringLiteral("Položku %1 nelze přepočítat.").arg(id));
    }
}

namespace {

// The common canvas of the four item pictures. New pixels are undefined, so the whole square is
// filled with an opaque off-white first. drawLight relies on exactly this colour, so change it in
// both places.
QImage blankPicture()
{
    QImage image(240, 240, QImage::Format_ARGB32);
    image.fill(QColor(248, 248, 246));
    return image;
}

// Shapes are painted from back to front: the housing, the rail across it, then the lever and the
// label on top. Moving a step earlier would hide it under the housing.
QImage drawBreaker()
{
    QImage image = blankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(80, 20, 80, 200), 6, 6);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(70, 110, 100, 20)); // the DIN rail
    p.setBrush(QColor(30, 110, 200));
    p.drawRoundedRect(QRectF(105, 55, 30, 45), 4, 4); // the lever
    p.setPen(QColor(40, 40, 40));
    // Starts from the painter's current font and changes only size and weight. The size is in
    // pixels, so the label fits its 80 pixel wide box at any screen resolution.
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(80, 150, 80, 30), Qt::AlignCenter, QStringLiteral("B16"));
    return image;
}

// A frame, the round recess and the contacts, each painted over the one before. Everything is
// placed around x = 120, the middle of the 240 pixel square.
QImage drawSocket()
{
    QImage image = blankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(170, 170, 170), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(30, 30, 180, 180), 24, 24);
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(QPointF(120, 120), 62, 62);
    p.setBrush(QColor(60, 60, 60));
    // The numbers after the centre are radii, so each hole is 16 pixels wide. The holes lie 25
    // pixels to the left and right of the centre.
    p.drawEllipse(QPointF(95, 120), 8, 8);
    p.drawEllipse(QPointF(145, 120), 8, 8);
    p.setBrush(QColor(190, 160, 60));
    p.drawRect(QRectF(114, 64, 12, 16)); // the earth pin
    return image;
}

// Draws a coil of cable seen from the front, with the ends of three cores coming out at the lower
// right.
QImage drawCable()
{
    QImage image = blankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Six circles with radii 90, 79, 68, 57, 46 and 35. The pen is 9 wide and the step 11, so a
    // gap of 2 pixels separates the turns and they read as single windings.
    for (int ring = 0; ring < 6; ++ring) {
        p.setPen(QPen(QColor(40, 40, 40), 9));
        p.drawEllipse(QPointF(120, 120), 90 - ring * 11, 90 - ring * 11);
    }
    const QColor cores[] = {QColor(120, 80, 40), QColor(30, 90, 200), QColor(40, 160, 60)};
    // The cores start 9 pixels below each other and are 6 wide, so they do not touch. The loop
    // count must match the number of colours above.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(cores[i], 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(185, 160 + i * 9), QPointF(225, 175 + i * 9));
    }
    return image;
}

// A ceiling light with a glow around it. The glow is painted first, so the two ellipses of the
// lamp cover its middle.
QImage drawLight()
{
    QImage image = blankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(120, 130), 100);
    glow.setColorAt(0, QColor(255, 240, 180));
    // The outer colour equals the background from blankPicture, and the gradient ends at the same
    // radius of 100 as the circle filled with it. The glow therefore fades out with no visible
    // edge.
    glow.setColorAt(1, QColor(248, 248, 246));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(120, 130), 100, 100);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(QRectF(40, 90, 160, 60));
    p.setBrush(QColor(255, 250, 225));
    p.drawEllipse(QRectF(55, 100, 130, 40));
    return image;
}

} // namespace

// Draws the pictures into the folder and links each to one item, so the price list must exist
// already. The folder has to end with a separator, because file names are appended to it directly.
// Only the bare file name is stored with the item, so the files can be moved as long as the reader
// knows their folder.
void buildDemoPictures(Connection& firm, const QString& folder)
{
    struct Picture {
        const char* file;
        // The function that paints the picture; it is called only when the file is about to be
        // written.
        QImage (*draw)();
        const char* itemPattern; // the first item whose description matches
    };
    const Picture pictures[] = {
        {"jistic-b16.png", drawBreaker, "Jistič 1P B16%"},
        {"zasuvka.png", drawSocket, "Zásuvka jednonásobná%"},
        {"kabel-cyky.png", drawCable, "Kabel CYKY-J 3x1,5"},
        {"svitidlo.png", drawLight, "%svítidlo%"},
    };
    // Creates missing parent folders too, and an existing folder is no error. If the folder cannot
    // be made, the first save below fails and throws.
    QDir().mkpath(folder);
    for (const Picture& picture : pictures) {
        const QString file = QString::fromLatin1(picture.file);
        // The file is written before the item is linked, so a failed save leaves no item pointing
        // to a picture that does not exist.
        if (!picture.draw().save(folder + file, "PNG"))
            throw DbError(QStringLiteral("Obrázek %1 nelze uložit.").arg(folder + file));
        // Several items can match a pattern, and min(ID) picks the one inserted first: of the
        // single sockets, the white one with shutters, not the IP44 one. A pattern without %
        // matches only the exact text, so the cable's picture does not go to the 100 m drum. If
        // nothing matches, no row changes and no error is raised.
        firm.execute(QStringLiteral("UPDATE Zasoby SET Obrazek = :Obrazek WHERE ID = (SELECT "
                                    "min(ID) FROM Zasoby WHERE Popis LIKE :Vzor)"),
                     {{QStringLiteral("Obrazek"), file},
                      {QStringLiteral("Vzor"), QString::fromUtf8(picture.itemPattern)}});
    }
}

// ---------------------------------------------------------------- address book

namespace {

// A contact person of an address. The parts may be empty strings; a null prijmeni marks the whole
// contact as absent.
struct DemoContact {
    const char* titulPred;
    const char* jmeno;
    const char* prijmeni;
    const char* funkce;
    const char* telefon;
    const char* mobil;
    const char* email;
};

// A customer with one or two contacts. The position in the table matters: offers name their
// customer by it, counting from 0 in ID order, so a new row belongs at the end or the offers move
// to other customers.
struct DemoAddress {
    const char* nazev;
    const char* ulice;
    const char* psc; // as the Czech Post lists it
    const char* misto;
    // Exactly seven digits are needed, since icoCheckDigit reads seven characters without checking
    // the length. The DIC is derived from the completed number, so neither is written in the
    // table.
    const char* ico7; // first seven digits; the check digit is computed
    const char* telefon;
    const char* email;
    const char* www;
    // A code from kDemoLevels, or empty for a customer without a level. Offers with
    // levelFromAddress price their items by it.
    const char* cenHladina;
    const char* zprava;
    DemoContact primary;
    DemoContact second; // prijmeni nullptr: none
};

// Stands for a missing second contact. Only its null prijmeni is tested; the other members are
// then never read.
const DemoContact kNone{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Fictitious customers at real postal codes and places.
const DemoAddress kDemoAddresses[] = {
    {"Stavby Vltava s.r.o.",
     "Národní 28",
     "11000",
     "Praha 1",
     "2614531",
     "+420 224 931 210",
     "info@stavbyvltava.cz",
     "www.stavbyvltava.cz",
     "VO",
     "",
     {"Ing.", "Petr", "Novotný", "jednatel", "+420 224 931 211", "+420 602 114 587",
      "novotny@stavbyvltava.cz"},
     {"", "Jana", "Kubátová", "nákup", "+420 224 931 215", "", "kubatova@stavbyvltava.cz"}},
    {"Elektro Vinohrady, spol. s r.o.",
     "Belgická 14",
     "12000",
     "Praha 2",
     "4527813",
     "+420 222 515 300",
     "obchod@elektrovinohrady.cz",
     "www.elektrovinohrady.cz",
     "FIRMY",
     "",
     {"", "Martin", "Dvořák", "vedoucí prodejny", "+420 222 515 301", "+420 731 200 415",
      "dvorak@elektrovinohrady.cz"},
     kNone},
    {"Kolínská montážní a.s.",
     "Politických vězňů 112",
     "28002",
     "Kolín 2",
     "2719304",
     "+420 321 722 480",
     "montaze@kolinska-montazni.cz",
     "www.kolinska-montazni.cz",
     "",
     "",
     {"Ing.", "Tomáš", "Procházka", "technický ředitel", "+420 321 722 481", "+420 603 551 230",
      "prochazka@kolinska-montazni.cz"},
     kNone},
    {"Plzeňské instalace s.r.o.",
     "Klatovská třída 65",
     "30100",
     "Plzeň 1",
     "2836172",
     "+420 377 224 100",
     "info@plzenske-instalace.cz",
     "www.plzenske-instalace.cz",
     "PARTNER",
     "Partner - ceny dle rámcové smlouvy 2026.",
     {"", "Lukáš", "Kovář", "jednatel", "+420 377 224 101", "+420 724 310 880",
      "kovar@plzenske-instalace.cz"},
     {"Bc.", "Eva", "Šimková", "účetní", "+420 377 224 105", "", "simkova@plzenske-instalace.cz"}},
    {"Jihočeská energetická servisní s.r.o.",
     "Lannova třída 36",
     "37001",
     "České Budějovice 1",
     "2603928",
     "+420 386 350 700",
     "servis@jes-cb.cz",
     "www.jes-cb.cz",
     "",
     "",
     {"", "Jiří", "Veselý", "vedoucí servisu", "+420 386 350 701", "+420 776 402 119",
      "vesely@jes-cb.cz"},
     kNone},
    {"Severočeské sítě s.r.o.",
     "Hrnčířská 9",
     "40001",
     "Ústí nad Labem 1",
     "2510977",
     "+420 475 209 400",
     "site@severoceske-site.cz",
     "www.severoceske-site.cz",
     "VO",
     "",
     {"Ing.", "Pavel", "Černý", "obchodní ředitel", "+420 475 209 401", "+420 605 918 344",
      "cerny@severoceske-site.cz"},
     {"", "Hana", "Marková", "zásobování", "+420 475 209 410", "+420 605 918 345",
      "markova@severoceske-site.cz"}},
    {"Litoměřická stavební společnost a.s.",
     "Mírové náměstí 7",
     "41201",
     "Litoměřice 1",
     "4418265",
     "+420 416 735 120",
     "lss@lss-litomerice.cz",
     "www.lss-litomerice.cz",
     "",
     "",
     {"", "Radek", "Pokorný", "stavbyvedoucí", "", "+420 737 602 155", "pokorny@lss-litomerice.cz"},
     kNone},
    {"Chomutovská elektrárenská údržba s.r.o.",
     "Palackého 4181",
     "43001",
     "Chomutov 1",
     "2730459",
     "+420 474 651 820",
     "udrzba@ceu-chomutov.cz",
     "www.ceu-chomutov.cz",
     "",
     "",
     {"", "Miroslav", "Hájek", "mistr", "+420 474 651 821", "+420 728 114 902",
      "hajek@ceu-chomutov.cz"},
     kNone},
    {"Ještěd Light s.r.o.",
     "Moskevská 18",
     "46001",
     "Liberec 1",
     "2861297",
     "+420 485 110 360",
     "light@jested-light.cz",
     "www.jested-light.cz",
     "FIRMY",
     "Pozor: dodávky pouze proti záloze.",
     {"", "Kateřina", "Jelínková", "nákup", "+420 485 110 361", "+420 608 771 230",
      "jelinkova@jested-light.cz"},
     kNone},
    {"Královéhradecká elektro s.r.o.",
     "Gočárova třída 1620",
     "50002",
     "Hradec Králové 2",
     "2756340",
     "+420 495 512 800",
     "obchod@kh-elektro.cz",
     "www.kh-elektro.cz",
     "VO",
     "",
     {"Ing.", "Ondřej", "Růžička", "jednatel", "+420 495 512 801", "+420 604 219 675",
      "ruzicka@kh-elektro.cz"},
     {"", "Lenka", "Benešová", "kancelář", "+420 495 512 802", "", "benesova@kh-elektro.cz"}},
    {"Pardubické technické služby s.r.o.",
     "Třída Míru 92",
     "53002",
     "Pardubice 2",
     "2817046",
     "+420 466 741 200",
     "info@pts-pardubice.cz",
     "www.pts-pardubice.cz",
     "",
     "",
     {"", "Zdeněk", "Fiala", "vedoucí střediska", "+420 466 741 201", "+420 739 420 331",
      "fiala@pts-pardubice.cz"},
     kNone},
    {"Svitavská instalační družstvo",
     "Nádražní 21",
     "56802",
     "Svitavy 2",
     "4529174",
     "+420 461 532 440",
     "druzstvo@sid-svitavy.cz",
     "www.sid-svitavy.cz",
     "",
     "",
     {"", "Karel", "Sedláček", "předseda", "+420 461 532 441", "", "sedlacek@sid-svitavy.cz"},
     kNone},
    {"Vysočina Elektro s.r.o.",
     "Masarykovo náměstí 40",
     "58601",
     "Jihlava 1",
     "2624873",
     "+420 567 300 650",
     "info@vysocina-elektro.cz",
     "www.vysocina-elektro.cz",
     "PARTNER",
     "",
     {"", "Josef", "Horák", "jednatel", "+420 567 300 651", "+420 732 845 019",
      "horak@vysocina-elektro.cz"},
     {"Ing.", "Michaela", "Kratochvílová", "projektantka", "", "+420 732 845 020",
      "kratochvilova@vysocina-elektro.cz"}},
    {"Brněnské osvětlení a.s.",
     "Kounicova 10",
     "60200",
     "Brno 2",
     "2693715",
     "+420 541 221 900",
     "info@brnenske-osvetleni.cz",
     "www.brnenske-osvetleni.cz",
     "VO",
     "",
     {"Ing.", "David", "Kučera", "vedoucí nákupu", "+420 541 221 901", "+420 602 733 840",
      "kucera@brnenske-osvetleni.cz"},
     {"", "Petra", "Němcová", "asistentka", "+420 541 221 902", "",
      "nemcova@brnenske-osvetleni.cz"}},
    {"Znojemské vinařské stavby s.r.o.",
     "Pražská 54",
     "66902",
     "Znojmo 2",
     "2931628",
     "+420 515 224 160",
     "stavby@zvs-znojmo.cz",
     "www.zvs-znojmo.cz",
     "",
     "",
     {"", "Vojtěch", "Šťastný", "jednatel", "+420 515 224 161", "+420 721 556 903",
      "stastny@zvs-znojmo.cz"},
     kNone},
    {"Hustopečská elektromontáž s.r.o.",
     "Dukelské náměstí 12",
     "69301",
     "Hustopeče u Brna",
     "2765491",
     "+420 519 412 330",
     "info@he-hustopece.cz",
     "www.he-hustopece.cz",
     "FIRMY",
     "",
     {"", "Roman", "Pospíšil", "vedoucí montáží", "", "+420 736 118 477",
      "pospisil@he-hustopece.cz"},
     kNone},
    {"Ostravské průmyslové rozvody a.s.",
     "Nádražní 120",
     "70200",
     "Ostrava 2",
     "2580362",
     "+420 596 110 450",
     "rozvody@opr-ostrava.cz",
     "www.opr-ostrava.cz",
     "VO",
     "Fakturovat na pobočku Ostrava-Vítkovice.",
     {"Ing.", "Jan", "Krejčí", "ředitel", "+420 596 110 451", "+420 603 209 118",
      "krejci@opr-ostrava.cz"},
     {"", "Alena", "Vávrová", "nákup", "+420 596 110 455", "+420 603 209 119",
      "vavrova@opr-ostrava.cz"}},
    {"Opavská údržba budov s.r.o.",
     "Horní náměstí 33",
     "74601",
     "Opava 1",
     "4738201",
     "+420 553 714 020",
     "udrzba@oub-opava.cz",
     "www.oub-opava.cz",
     "",
     "",
     {"", "Stanislav", "Moravec", "správce", "+420 553 714 021", "", "moravec@oub-opava.cz"},
     kNone},
    {"Zlínská technika s.r.o.",
     "Třída Tomáše Bati 190",
     "76001",
     "Zlín 1",
     "2809175",
     "+420 577 432 600",
     "info@zlinska-technika.cz",
     "www.zlinska-technika.cz",
     "",
     "",
     {"", "Michal", "Zeman", "technik", "+420 577 432 601", "+420 725 884 310",
      "zeman@zlinska-technika.cz"},
     kNone},
    {"Hanácké stavby a.s.",
     "Lazecká 62",
     "77900",
     "Olomouc 9",
     "2547319",
     "+420 585 224 700",
     "stavby@hanacke-stavby.cz",
     "www.hanacke-stavby.cz",
     "PARTNER",
     "",
     {"", "Milan", "Navrátil", "technický ředitel", "+420 585 224 701", "+420 607 305 442",
      "navratil@hanacke-stavby.cz"},
     kNone},
};

// Turns a null pointer into a null string and anything else into text, so optional table fields
// need no check where they are used.
QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

// Computes the last digit of an IČO from the first seven, with weights 8 down to 2. For 2614531
// the sum is 16 + 42 + 6 + 20 + 20 + 9 + 2 = 115.
int icoCheckDigit(const QString& firstSeven)
{
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += firstSeven.at(i).digitValue() * (8 - i);
    // For 115 the remainder by 11 is 5, and 11 - 5 gives 6. The last remainder by ten handles the
    // two results with two digits: a remainder of 1 gives 10 and so 0, a remainder of 0 gives 11
    // and so 1.
    return (11 - sum % 11) % 10;
}

// Inserts the addresses in table order, each followed by its contacts, which need the new address
// ID. buildDemoOffers later reads the addresses by rising ID and so gets back this same order.
void buildDemoAddresses(Connection& firm)
{
    for (const DemoAddress& a : kDemoAddresses) {
        const QString ico7 = text(a.ico7);
        const QString ico = ico7 + QString::number(icoCheckDigit(ico7));
        const qint64 id = insertReturningId(
            firm,
            QStringLiteral(
                "INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, DIC, Telefon, "
                "Email, WWW, Zprava, CenHladina) VALUES (:Nazev, :Ulice, :Psc, :Misto, "
                ":Stat, :ICO, :DIC, :Telefon, :Email, :WWW, :Zprava, :CenHladina)"),
            {{"Nazev", text(a.nazev)},
             {"Ulice", text(a.ulice)},
             {"Psc", text(a.psc)},
             {"Misto", text(a.misto)},
             {"Stat", QStringLiteral("Česká republika")},
             {"ICO", ico},
             {"DIC", QString(QStringLiteral("CZ") + ico)},
             {"Telefon", text(a.telefon)},
             {"Email", text(a.email)},
             {"WWW", text(a.www)},
             {"Zprava", text(a.zprava)},
             {"CenHladina", text(a.cenHladina)}});
        // Captures the ID of the address just inserted. The flag goes to Zobrazit, which is how
        // primaryContact later tells the main contact from the second one.
        const auto insertContact = [&](const DemoContact& c, bool primary) {
            firm.execute(QStringLiteral(
                             "INSERT INTO Kontakty (CisloAdr, TitulPred, Prijmeni, Jmeno, Funkce, "
                             "Telefon, Mobil, Email, Zobrazit) VALUES (:CisloAdr, :TitulPred, "
                             ":Prijmeni, :Jmeno, :Funkce, :Telefon, :Mobil, :Email, :Zobrazit)"),
                         {{"CisloAdr", id},
                          {"TitulPred", text(c.titulPred)},
                          {"Prijmeni", text(c.prijmeni)},
                          {"Jmeno", text(c.jmeno)},
                          {"Funkce", text(c.funkce)},
                          {"Telefon", text(c.telefon)},
                          {"Mobil", text(c.mobil)},
                          {"Email", text(c.email)},
                          {"Zobrazit", primary}});
        };
        insertContact(a.primary, true);
        // A second contact exists only if it has a surname; kNone has none and adds no row.
        if (a.second.prijmeni)
            insertContact(a.second, false);
    }
}

// ---------------------------------------------------------------- offers

namespace {

// Rich text as the offer card's rich edits keep it: runs of plain or bold text;
// "\n" starts a new paragraph.
struct Run {
    const char* text;
    // Applies to the whole run; a bold phrase inside a sentence needs a run of its own between two
    // plain ones.
    bool bold;
};

// Builds the runs in a text document and converts it with SaveRtf, so the templates hold the same
// kind of text as the offer card's edits. It works with fonts, so a Qt GUI application object must
// exist.
QString richText(std::initializer_list<Run> runs)
{
    QTextDocument document;
    QFont font(QStringLiteral("Arial")); // as the offer card's rich edits write
    font.setPixelSize(12);
    document.setDefaultFont(font);
    QTextCursor cursor(&document);
    for (const Run& run : runs) {
        // A new format for each run, with only the weight set. Font family and size come from the
        // document's default font, and bold does not leak into the next run.
        QTextCharFormat format;
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        const QStringList paragraphs = QString::fromUtf8(run.text).split(QLatin1Char('\n'));
        // A new paragraph starts only between the pieces of a run, never before its first piece,
        // so a run continues the line where the previous one stopped. "a\n\nb" splits into "a", ""
        // and "b": two breaks with an empty paragraph between them.
        for (int i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(paragraphs.at(i), format);
        }
    }
    return SaveRtf(document);
}

// An offer template. The two texts around the items are already rich text in RTF form, while the
// other members are plain UTF-8 literals.
struct DemoTemplate {
    const char* zkratka;
    const char* nazev;
    const char* nadpis;
    QString textPred;
    QString textZa;
};

// Builds the texts anew on every call, so the caller keeps the result instead of calling it for
// each offer.
std::vector<DemoTemplate> demoTemplates()
{
    return {
        {"STD", "Standardní nabídka", "Nabídka",
         richText({{"Vážení obchodní přátelé,\n\nna základě Vaší poptávky Vám nabízíme dodávku a "
                    "montáž elektroinstalace za níže uvedených podmínek. ",
                    false},
                   {"Ceny zahrnují dopravu a montáž", true},
                   {", pokud není u položky uvedeno jinak.", false}}),
         richText({{"Platnost nabídky: ", true},
                   {"30 dní od data vystavení.\nZáruka na materiál i práci je 24 měsíců.\n\n"
                    "S pozdravem\nELEKTRO Novák s.r.o.",
                    false}})},
        {"SERVIS", "Servis a revize", "Nabídka servisních prací",
         richText({{"Vážení zákazníci,\n\nnabízíme Vám ", false},
                   {"pravidelné revize a servis", true},
                   {" elektrických zařízení podle platných norem.", false}}),
         richText({{"Revizní zprávy předáme ", false},
                   {"do 5 pracovních dnů", true},
                   {" po provedení revize. Termíny revizí dohodneme telefonicky.\n\nS pozdravem\n"
                    "ELEKTRO Novák s.r.o.",
                    false}})},
    };
}

// One line of a demonstration offer: a price-list item by its description, or a
// free item with its own price.
struct DemoLine {
    // Must match an item's description in demoSheets exactly; demoItem throws a DbError if it
    // finds none. When it is set, the members marked for free items are ignored.
    const char* priceListItem; // nullptr: a free item
    double quantity;
    // Any value but 0 also changes how demoItem has the line recalculated.
    double sleva = 0;
    // Sets ignorHr on the offer item. It can only add that mark, never take away one the
    // price-list item brought with it.
    bool locked = false;
    // free items only
    const char* popis = nullptr;
    const char* mj = "ks";
    double prodCena = 0;
    double nakCena = 0;
    double sazba = 21;
    // Whether prodCena is entered with VAT. Only the flat service fee in the last offer uses it.
    bool sdph = false;
    bool nakladova = false;
};

// Makes a line that has no price-list item. Discount, lock and nakladova keep their defaults; a
// caller that wants them sets them on the result, as demoOffers does for the transport line.
DemoLine freeLine(const char* popis, double quantity, double prodCena, double nakCena,
                  double sazba = 21, bool sdph = false)
{
    // The null first member is what makes demoItem take the values from the line and skip the
    // price list.
    DemoLine line{nullptr, quantity};
    line.popis = popis;
    line.prodCena = prodCena;
    line.nakCena = nakCena;
    line.sazba = sazba;
    line.sdph = sdph;
    return line;
}

// One demonstration offer. Its dates are counted back from the day the data is built, so the
// offers look equally recent whenever that is.
struct DemoOffer {
    int address; // position of the customer in the address book (by ID)
    const char* popis;
    // Stored as IDStav. In the table, the offers in states 3 to 6 have a settlement date and those
    // in states 0 to 2 have none.
    int state;
    int issuedDaysAgo;
    // Counted from the date of issue, not from today. The offer issued 45 days ago and valid for
    // 30 has been out of date for 15 days, while the one issued 12 days ago has 18 left.
    int validDays;
    // Should not exceed issuedDaysAgo, or the offer would be settled before it was issued.
    int settledDaysAgo; // -1: not settled
    // Must be a code from demoTemplates. buildDemoOffers looks it up with operator[], which
    // answers an unknown code with an empty template and not with an error.
    const char* templateCode;
    bool levelFromAddress;
    // The level used when levelFromAddress is false. It is stored with the offer in either case,
    // and is empty in the offers that follow the address.
    const char* ownLevel;
    const char* zpPlatby;
    const char* doprava;
    const char* poznamka;
    std::vector<DemoLine> lines;
};

// Ten offers for the first ten customers, covering the states 0 to 6, discounts, free items,
// locked lines and all three VAT rates. Lines that need a member set by name are prepared first
// and copied into the lists.
std::vector<DemoOffer> demoOffers()
{
    DemoLine transport = freeLine("Doprava materiálu na stavbu", 1, 850, 600);
    transport.nakladova = true; // counts in the price, not printed
    transport.locked = true;
    DemoLine lockedArrester{"Svodič přepětí T1+T2 3+NPE", 1};
    lockedArrester.locked = true;
    // The third value is the discount, so this line is both discounted by 8 and locked.
    DemoLine lockedSocket{"Zásuvka jednonásobná IP44 s víčkem", 2, 8};
    lockedSocket.locked = true;
    return {
        {0,
         "Elektroinstalace kanceláří Národní 28",
         0,
         3,
         30,
         -1,
         "STD",
         true,
         "",
         "převodem",
         "dodavatelem",
         "Čeká se na výkresy 2. NP.",
         {{"Kabel CYKY-J 3x1,5", 250},
          {"Kabel CYKY-J 5x2,5", 60},
          {"Jistič 1P B16 6kA", 18},
          {"Proudový chránič 4P 40A/0,03A typ A", 2},
          {"Zásuvka dvojnásobná s clonkami, bílá", 24},
          {"Montáž zásuvky nebo vypínače", 24},
          {"Elektromontážní práce", 16},
          transport}},
        {1,
         "Osvětlení prodejny Belgická 14",
         1,
         12,
         30,
         -1,
         "STD",
         true,
         "",
         "převodem",
         "dodavatelem",
         "",
         {{"Panel LED 600x600 40W 4000K", 14, 5},
          {"Svítidlo nouzové LED 1 h IP65", 4},
          {"Montáž svítidla přisazeného", 18},
          freeLine("Zaměření a návrh osvětlení", 1, 1500, 0)}},
        {2,
         "Rozvaděč haly - korekce po prohlídce",
         2,
         20,
         45,
         -1,
         "STD",
         false,
         "PARTNER",
         "převodem",
         "vlastní",
         "Zákazník chce druhou variantu s přepěťovou ochranou.",
         {{"Rozvodnice nástěnná 24 modulů IP40", 3},
          {"Jistič 3P C32 10kA", 3},
          {"Jistič 1P C16 6kA", 24},
          lockedArrester,
          {"Zapojení rozvodnice do 24 modulů", 3}}},
        {3,
         "Revize elektroinstalace rodinného domu",
         3,
         40,
         30,
         30,
         "SERVIS",
         true,
         "",
         "hotově",
         "dodavatelem",
         "",
         {{"Revize elektroinstalace rodinného domu", 1},
          {"Měření izolačního odporu", 2},
          {"Pohotovostní výjezd", 1, 50},
          freeLine("Správní poplatek za kopii revizní zprávy", 1, 200, 200, 0)}},
        {4,
         "Venkovní osvětlení areálu",
         4,
         75,
         30,
         10,
         "STD",
         true,
         "",
         "převodem",
         "dodavatelem",
         "",
         {{"Reflektor LED 50W IP65", 8},
          {"Svítidlo sloupkové 60 cm E27, antracit", 6},
          {"Kabel CYKY-J 3x2,5", 120},
          {"Chránička do země 50 mm", 120},
          {"Elektromontážní práce", 24, 10}}},
        {5,
         "Datová síť kanceláře",
         5,
         50,
         14,
         25,
         "STD",
         true,
         "",
         "převodem",
         "dodavatelem",
         "Zákazník zvolil levnější nabídku.",
         {{"Kabel UTP Cat.6", 305},
          {"Zásuvka datová 2x RJ45 Cat.6", 12},
          {"Montáž datové zásuvky", 12}}},
        {6,
         "Výměna elektroinstalace bytu 2+1 - sociální bydlení",
         6,
         35,
         30,
         33,
         "STD",
         true,
         "",
         "převodem",
         "dodavatelem",
         "Stornováno - investor akci odložil.",
         {{"Výměna elektroinstalace bytu - sociální bydlení", 40},
          {"Montáž svítidla - sociální bydlení", 6},
          {"Kabel CYKY-J 3x1,5", 150},
          freeLine("Stavební přípomoci - sociální bydlení", 1, 3200, 1800, 12)}},
        {7,
         "Zásuvkové okruhy dílny",
         1,
         45,
         30,
         -1,
         "STD",
         true,
         "",
         "převodem",
         "vlastní",
         "",
         {{"Zásuvka na omítku IP54, šedá", 16},
          {"Kabel CYKY-J 5x2,5", 80},
          {"Jistič 3P B16 10kA", 4},
          freeLine("Průmyslová zásuvka 400 V/32 A dle výběru zákazníka", 2, 1250, 900)}},
        {8,
         "Koupelna a chodba - rekonstrukce",
         0,
         62,
         30,
         -1,
         "STD",
         true,
         "",
         "hotově",
         "dodavatelem",
         "",
         {{"Svítidlo koupelnové LED 12W IP44", 2},
          lockedSocket,
          {"Vypínač řazení 1, bílý", 4},
          {"Svítidlo podhledové LED 7W výklopné", 6},
          {"Montáž svítidla podhledového", 6},
          freeLine("Vratná záloha na kabelový buben", 1, 500, 500, 0)}},
        {9,
         "Servisní smlouva - pravidelné revize",
         1,
         6,
         30,
         -1,
         "SERVIS",
         true,
         "",
         "převodem",
         "dodavatelem",
         "",
         {{"Revize elektrického spotřebiče", 60},
          {"Revize hromosvodu", 1},
          {"Měření izolačního odporu", 4, 15},
          freeLine("Paušál servisní pohotovosti (12 měsíců)", 1, 12000, 0, 21, true)}},
    };
}

// The contact line of an offer: the address's primary contact, its parts joined
// by single spaces and trimmed at both ends.
QString primaryContact(Connection& firm, qint64 addressId)
{
    // Reads all contacts of the address and returns the first one marked Zobrazit.
    // buildDemoAddresses marks exactly one per address, so the missing ORDER BY makes no
    // difference for this data.
    const Dataset contacts =
        firm.query(QStringLiteral("SELECT * FROM Kontakty WHERE CisloAdr = :CisloAdr"),
                   {{QStringLiteral("CisloAdr"), addressId}});
    for (int r = 0; r < contacts.rowCount(); ++r) {
        if (!contacts.boolean(r, QStringLiteral("Zobrazit")))
            continue;
        // Empty parts still add their space. Without a title the line starts with one, and as the
        // demonstration contacts have no TitulZa it also ends with one; trimming removes both.
        const QString line = contacts.text(r, QStringLiteral("TitulPred")) + QLatin1Char(' ') +
                             contacts.text(r, QStringLiteral("Prijmeni")) + QLatin1Char(' ') +
                             contacts.text(r, QStringLiteral("Jmeno")) + QLatin1Char(' ') +
                             contacts.text(r, QStringLiteral("TitulZa"));
        return line.trimmed();
    }
    // Reached when the address has no contact marked as primary; the offer then gets no contact
    // line.
    return QString();
}

// Turns a table line into a finished offer item. A price-list line gets its texts and prices from
// the item at the effective level, a free line from its own members. Quantity, discount, lock and
// the recalculation are then the same for both.
OfferItem demoItem(Connection& firm, const DemoLine& line, const QString& effectiveLevel)
{
    OfferItem item;
    if (line.priceListItem) {
        const QString popis = QString::fromUtf8(line.priceListItem);
        const Dataset zasoby = firm.query(
            QStringLiteral("SELECT * FROM Zasoby WHERE Popis = :Popis"), {{Col::Popis, popis}});
        // Stops the build with the description that was not found, which points to a text that
        // differs between demoOffers and demoSheets.
        if (zasoby.isEmpty())
            throw DbError(QStringLiteral("Položka \"%1\" v ceníku není.").arg(popis));
        item = NewOfferItemFromPriceList(firm, zasoby, 0, effectiveLevel);
    } else {
        item.popis = QString::fromUtf8(line.popis);
        item.mj = QString::fromUtf8(line.mj);
        item.prodCena = line.prodCena;
        item.nakCena = line.nakCena;
        item.sazbaDPH = line.sazba;
        item.sdph = line.sdph;
        item.nakladova = line.nakladova;
    }
    item.pocetMJ = line.quantity;
    item.sleva = line.sleva;
    // Joined with "or", so a mark taken over from the price list survives on a line that is not
    // locked itself.
    item.ignorHr = item.ignorHr || line.locked;
    // Runs last, because quantity and discount must be in place before the line's prices and
    // totals are worked out. A line with a discount needs the variant for a changed discount.
    RecalculateOfferItem(item, line.sleva != 0 ? ItemRecalc::AfterDiscount : ItemRecalc::Standard);
    return item;
}

// Writes one computed item as a row of NabPolozky. Nothing is calculated here, so the item must
// have been recalculated already. The link to the offer comes from offerId, not from the item. A
// new column has to be added in three places: the column list, the placeholders and the values.
void insertOfferItem(Connection& firm, qint64 offerId, const OfferItem& i)
{
    firm.execute(
        QStringLiteral(
            "INSERT INTO NabPolozky (Popis, Katalog, BarCode, Poznamka, Zaok, CisloKarty, "
            "CisloSkladu, CisloSkup, ProdCena, SDPH, SazbaDPH, Sleva, NakCena, PocetMJ, MJ, "
            "PCSDPHMJ, PCBDPHMJ, PCSDPHPOL, PCBDPHPOL, ZiskMJ, ZiskPol, ProdCenaPo, VyseDPHMJ, "
            "VyseDPHPol, Poradi, Nakladova, PLU, Zkratka, Marze, CenHladina, Rabat, CisloNab, "
            "IgnorHr, Identif, Volitelna) VALUES (:Popis, :Katalog, :BarCode, :Poznamka, :Zaok, "
            ":CisloKarty, :CisloSkladu, :CisloSkup, :ProdCena, :SDPH, :SazbaDPH, :Sleva, "
            ":NakCena, :PocetMJ, :MJ, :PCSDPHMJ, :PCBDPHMJ, :PCSDPHPOL, :PCBDPHPOL, :ZiskMJ, "
            ":ZiskPol, :ProdCenaPo, :VyseDPHMJ, :VyseDPHPol, :Poradi, :Nakladova, :PLU, "
            ":Zkratka, :Marze, :CenHladina, :Rabat, :CisloNab, :IgnorHr, :Identif, :Volitelna)"),
        {{"Popis", i.popis},
         {"Katalog", i.katalog},
         {"BarCode", i.barCode},
         {"Poznamka", i.poznamka},
         {"Zaok", i.zaok},
         {"CisloKarty", i.cisloKarty},
         {"CisloSkladu", i.cisloSkladu},
         {"CisloSkup", i.cisloSkup},
         {"ProdCena", i.prodCena},
         {"SDPH", i.sdph},
         {"SazbaDPH", i.sazbaDPH},
         {"Sleva", i.sleva},
         {"NakCena", i.nakCena},
         {"PocetMJ", i.pocetMJ},
         {"MJ", i.mj},
         {"PCSDPHMJ", i.pcsdphMJ},
         {"PCBDPHMJ", i.pcbdphMJ},
         {"PCSDPHPOL", i.pcsdphPol},
         {"PCBDPHPOL", i.pcbdphPol},
         {"ZiskMJ", i.ziskMJ},
         {"ZiskPol", i.ziskPol},
         {"ProdCenaPo", i.prodCenaPo},
         {"VyseDPHMJ", i.vyseDPHMJ},
         {"VyseDPHPol", i.vyseDPHPol},
         {"Poradi", i.poradi},
         {"Nakladova", i.nakladova},
         {"PLU", i.plu},
         {"Zkratka", i.zkratka},
         {"Marze", i.marze},
         {"CenHladina", i.cenHladina},
         {"Rabat", i.rabat},
         {"CisloNab", offerId},
         {"IgnorHr", i.ignorHr},
         {"Identif", i.identif},
         {"Volitelna", i.volitelna}});
}

} // namespace

// For each offer the lines are priced first, then totalled, then a document number is taken, and
// only then are the offer and its items inserted. The offer row holds the totals, so the items
// must be known before it; the item rows hold the offer's ID, so they can only be written after
// it.
void buildDemoOffers(Connection& firm)
{
    // Keeps the templates by code, so each offer can copy its heading and texts without reading
    // the table again.
    QHash<QString, DemoTemplate> templates;
    for (const DemoTemplate& t : demoTemplates()) {
        firm.execute(QStringLiteral("INSERT INTO NabSablony (Zkratka, Nazev, Nadpis, TextPred, "
                                    "TextZa) VALUES (:Zkratka, :Nazev, :Nadpis, :TextPred, "
                                    ":TextZa)"),
                     {{"Zkratka", QString::fromUtf8(t.zkratka)},
                      {"Nazev", QString::fromUtf8(t.nazev)},
                      {"Nadpis", QString::fromUtf8(t.nadpis)},
                      {"TextPred", t.textPred},
                      {"TextZa", t.textZa}});
        templates.insert(QString::fromUtf8(t.zkratka), t);
    }

    // The same values as settings 13 and 14. They are used for the totals and also stored with
    // each offer, so the two always agree.
    const double basicRate = 21, reducedRate = 12;
    const int nabZaok = 1; // the firm's setting 15
    // Sorted by ID, because DemoOffer::address is a position in this order.
    const Dataset addresses = firm.query(QStringLiteral("SELECT * FROM Adresar ORDER BY ID"));
    // Read once, so that all offers are dated from the same day even if the build runs past
    // midnight.
    const QDate today = QDate::currentDate();
    for (const DemoOffer& o : demoOffers()) {
        // The offers use positions 0 to 9, so at least ten addresses are needed. Checked before
        // any row of the result is read.
        if (o.address >= addresses.rowCount())
            throw DbError(QStringLiteral("Adresář má málo firem pro ukázkové nabídky."));
        const int a = o.address;
        const qint64 addressId = addresses.integer(a, Col::ID);
        const QString ownLevel = QString::fromUtf8(o.ownLevel);
        // The level the items are priced at. The first offer takes VO from its customer, the third
        // uses its own PARTNER. It is empty when the customer has no level.
        const QString effectiveLevel =
            o.levelFromAddress ? addresses.text(a, Col::CenHladina) : ownLevel;

        // Holds the items in memory in the form ComputeOfferTotals takes, until the offer has an
        // ID to store them under.
        Dataset items(offerItemFields());
        qint64 poradi = 0;
        for (const DemoLine& line : o.lines) {
            OfferItem item = demoItem(firm, line, effectiveLevel);
            // Lines are numbered from 1 within each offer, in table order.
            item.poradi = ++poradi;
            writeOfferItem(items, items.appendRow(), item);
        }
        const OfferTotals totals = ComputeOfferTotals(items, basicRate, reducedRate, nabZaok);

        // Taken only after all lines have been priced, so a line with an unknown item throws
        // before this offer uses up a number.
        const DocumentNumber number = TakeDocumentNumber(firm, QStringLiteral("NB"));
        if (!number.found)
            throw DbError(QStringLiteral("Číselná řada \"NB\" chybí."));
        const DemoTemplate& t = templates[QString::fromUtf8(o.templateCode)];
        const QDate issued = today.addDays(-o.issuedDaysAgo);
        // An empty variant stores NULL as the settlement date, which is how an open offer differs
        // from a settled one.
        const QVariant settled =
            o.settledDaysAgo < 0 ? QVariant() : QVariant(today.addDays(-o.settledDaysAgo));
        // The customer's name, address and numbers and the template's texts are copied into the
        // offer, so it stays as issued when those are edited later. AdrCislo keeps the link to the
        // address. The ID returned ties the items to the offer.
        const qint64 offerId = insertReturningId(
            firm,
            QStringLiteral(
                "INSERT INTO Nabidky (Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, "
                "DatVyrizeni, DatPlatnosti, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, "
                "AdrICO, AdrDIC, Nadpis, TextPred, TextZa, Poznamka, AdrKontakt, IDStav, "
                "SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, "
                "CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Verze) VALUES (:Doklad, "
                ":Popis, "
                ":ZpPlatby, :Doprava, :DatVystaveni, :DatVyrizeni, :DatPlatnosti, :AdrCislo, "
                ":AdrNazev, :AdrUlice, :AdrPsc, :AdrMisto, :AdrICO, :AdrDIC, :Nadpis, "
                ":TextPred, :TextZa, :Poznamka, :AdrKontakt, :IDStav, :SazDPHZakl, "
                ":SazDPHSniz, :NabZaok, :Celkem, :CelkemBDPH, :Zisk, :CelkemNC, :CenHladAdr, "
                ":CenHladina, :VytvorID, :UpravID, :Vytvoril, 1)"),
            {{"Doklad", number.text},
             {"Popis", QString::fromUtf8(o.popis)},
             {"ZpPlatby", QString::fromUtf8(o.zpPlatby)},
             {"Doprava", QString::fromUtf8(o.doprava)},
             {"DatVystaveni", issued},
             {"DatVyrizeni", settled},
             {"DatPlatnosti", issued.addDays(o.validDays)},
             {"AdrCislo", addressId},
             {"AdrNazev", addresses.text(a, Col::Nazev)},
             {"AdrUlice", addresses.text(a, QStringLiteral("Ulice"))},
             {"AdrPsc", addresses.text(a, QStringLiteral("Psc"))},
             {"AdrMisto", addresses.text(a, QStringLiteral("Misto"))},
             {"AdrICO", addresses.text(a, QStringLiteral("ICO"))},
             {"AdrDIC", addresses.text(a, QStringLiteral("DIC"))},
             {"Nadpis", QString::fromUtf8(t.nadpis)},
             {"TextPred", t.textPred},
             {"TextZa", t.textZa},
             {"Poznamka", QString::fromUtf8(o.poznamka)},
             {"AdrKontakt", primaryContact(firm, addressId)},
             {"IDStav", o.state},
             {"SazDPHZakl", basicRate},
             {"SazDPHSniz", reducedRate},
             {"NabZaok", nabZaok},
             {"Celkem", totals.celkem},
             {"CelkemBDPH", totals.celkemBDPH},
             {"Zisk", totals.zisk},
             {"CelkemNC", totals.celkemNC},
             {"CenHladAdr", o.levelFromAddress},
             {"CenHladina", ownLevel},
             {"VytvorID", 0},
             {"UpravID", 0},
             {"Vytvoril", QString()}});
        // The offer exists now, so its items can be stored with its ID. They are read back from
        // the same rows the totals were computed from, so the sums and the items belong together.
        for (int r = 0; r < items.rowCount(); ++r)
            insertOfferItem(firm, offerId, readOfferItem(items, r));
    }
}

// ---------------------------------------------------------------- import definitions

namespace {

// Stores one import definition. The text is a complete set of settings as SaveImportSettings
// writes it; kind must be the same ImportKind that the settings were prepared for, since the row
// keeps it separately.
void InsertDemoImportDefinition(Connection& firm, int kind, const QString& name,
                                const QString& description, const QString& text)
{
    firm.execute(QStringLiteral("INSERT INTO Import (TypOperace, Nastaveni, Nazev, Popis) VALUES "
                                "(:TypOperace, :Nastaveni, :Nazev, :Popis)"),
                 {{QStringLiteral("TypOperace"), kind},
                  {QStringLiteral("Nastaveni"), text},
                  {QStringLiteral("Nazev"), name},
                  {QStringLiteral("Popis"), description}});
}

} // namespace

void buildDemoImportDefinitions(Connection& firm)
{
    // Both file names begin with this token and not with a folder, so the definitions are not tied
    // to one computer.
    const QString token = QString::fromLatin1(kDemoImportFolderToken);
    // The supplier's new items go to the sheet that holds the cables, found by the code KAB.
    // Without the price list there would be no such row and no sheet to use.
    const QVariant sheet =
        firm.scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE Kod = 'KAB'"));
    // New items of the supplier wait in a group of their own.
    firm.execute(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES "
                                "(:Sklad, 'Novinky dodavatele', 'NOV', 0)"),
                 {{QStringLiteral("Sklad"), sheet}});
    // The ID of the group just inserted; it has to be read before another insert on this
    // connection.
    const qint64 group = firm.lastInsertId();

    ImportDefinitionSettings items;
    // Comes first, so that the assignments below change the defaults and are not overwritten by
    // them. Fields not mentioned keep their default.
    items.setDefaults(ImportKind::PriceList);
    items.sourceType = ImportSourceType::Text;
    items.fileName = token + QStringLiteral("ELEKTRO_CENIK.csv");
    items.compare = true;
    items.referenceChoice = 0; // Katalogu
    items.createNew = true;
    items.sheetNew = sheet.toLongLong();
    items.groupNew = group;
    // Makes a switched-on field row for the given column name and leaves its other members at 0 or
    // empty. Both definitions use it.
    const auto column = [](const char* name) {
        return ImportFieldRow{true, 0, QLatin1String(name), {}, 0};
    };
    items.items[FKatalog] = column("Katalog");
    items.items[FPopis] = column("Nazev");
    items.items[FTextMJ] = column("MJ");
    items.items[FSazbaDPH] = column("DPH");
    items.items[FNakCena] = column("NakupCena");
    items.items[FProdCena] = column("CenaSDPH");
    items.prodCenaTypCeny = 1; // the supplier's prices are with VAT
    items.onlyNew = true;
    items.checkCenSkup = true;
    // Names a price group by its code, so it has to be one from demoPriceGroups.
    items.cenSkupina = QStringLiteral("DROBNE");
    items.checkTypCeny = true;
    items.typCeny = 1;
    // Called once the choice of reference and all columns are set, and before the settings are
    // turned into text, so that what it settles is saved as well.
    settleReferencePair(items);
    InsertDemoImportDefinition(firm, ImportKind::PriceList,
                               QStringLiteral("Ceník dodavatele ELEKTRO-MAT"),
                               QStringLiteral("Aktualizace ceníku podle katalogových čísel "
                                              "dodavatele, nové položky do skupiny \"Novinky "
                                              "dodavatele\" s cenovou skupinou DROBNE."),
                               SaveImportSettings(items));

    // The second definition, for the address book, is built in the same order: defaults, source,
    // columns, options for new rows, then the reference pair.
    ImportDefinitionSettings addresses;
    addresses.setDefaults(ImportKind::Addresses);
    addresses.sourceType = ImportSourceType::Text;
    addresses.fileName = token + QStringLiteral("ADRESY.csv");
    addresses.compare = true;
    addresses.referenceChoice = 0; // IČO
    addresses.createNew = true;
    addresses.addresses[ANazev] = column("Firma");
    addresses.addresses[AUlice] = column("Ulice");
    addresses.addresses[AMisto] = column("Obec");
    addresses.addresses[APsc] = column("PSC");
    addresses.addresses[AICO] = column("ICO");
    addresses.addresses[ADIC] = column("DIC");
    addresses.addresses[ATelefon] = column("Telefon");
    addresses.addresses[AEmail] = column("Email");
    addresses.onlyNewAddresses = true;
    addresses.checkCenHlad = true;
    // A level code from kDemoLevels, given to the firms that the import adds.
    addresses.cenHlad = QStringLiteral("FIRMY");
    settleReferencePair(addresses);
    InsertDemoImportDefinition(firm, ImportKind::Addresses, QStringLiteral("Adresář z účetnictví"),
                               QStringLiteral("Synchronizace adresáře podle IČO, nové firmy s "
                                              "cenovou hladinou FIRMY."),
                               SaveImportSettings(addresses));
}

// ---------------------------------------------------------------- price-list print

void buildDemoPriceListPrintSetting(Connection& firm)
{
    // A saved print setting for dealers. Like the import definitions, it is stored as text and
    // names the price levels by their codes, so it depends on the codes in kDemoLevels but reads
    // no rows.
    PriceListPrintSettings s;
    s.sheets = SheetChoice::All;
    s.dealer = true;
    s.baseFallback = true;
    s.ownHeading = true;
    s.ownHeadingText = QStringLiteral("Ceník pro obchodní partnery");
    // The first column is the basic price, marked by a reserved name in place of a level code; the
    // three after it are levels. The last value of each is the column's heading.
    s.columns[0] = {QString::fromUtf8(kColumnBasePrice), false, QStringLiteral("Základní cena")};
    s.columns[1] = {QStringLiteral("VO"), false, QStringLiteral("Velkoobchod")};
    s.columns[2] = {QStringLiteral("FIRMY"), false, QStringLiteral("Stálí odběratelé")};
    s.columns[3] = {QStringLiteral("PARTNER"), false, QStringLiteral("Partneři")};
    // Filtry holds named settings of several kinds, and IDModulu says which kind a row is. The
    // whole setting goes into Hodnota as text, and Konfigurace stays empty.
    firm.execute(QStringLiteral("INSERT INTO Filtry (IDModulu, Nazev, Konfigurace, Hodnota) "
                                "VALUES (:IDModulu, :Nazev, :Konfigurace, :Hodnota)"),
                 {{QStringLiteral("IDModulu"), NamedSettings::PriceListPrint},
                  {QStringLiteral("Nazev"), QStringLiteral("Dealerský ceník (3 hladiny)")},
                  {QStringLiteral("Konfigurace"), QString()},
                  {QStringLiteral("Hodnota"), s.toText()}});
}
