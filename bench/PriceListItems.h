/*
 * Creates the table Zasoby and fills it with kItems rows for the list benchmarks. fillPriceList()
 * runs kCreate, then builds and inserts one row at a time, with description() supplying the item
 * text. Both draw from the same seeded generator, so an added, removed or moved draw changes the
 * values that follow. Other columns come from the row number alone, which spreads them in a
 * regular pattern. The table must not exist beforehand.
 */
#pragma once

// The price list of 100 000 items that the list benchmarks read: the columns of
// the price-list table and generated rows as an electrical wholesaler has them.
#include "store/Connection.h"
#include "store/Transaction.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QVariantMap>

namespace {

constexpr int kItems = 100000;

// The column names must match those of the insert in fillPriceList(). ID is missing there on
// purpose, because the database assigns it.
const char* const kCreate =
    "CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, Sklad INTEGER, Skupina INTEGER, "
    "Popis TEXT(50), Katalog TEXT(20), BarCode TEXT(20), Poznamka LONGTEXT, NakCena DOUBLE, "
    "PrCenaSDPH DOUBLE, PrCenaBDPH DOUBLE, SDPH BIT, SazbaDPH DOUBLE, TextMJ TEXT(10), "
    "Nakladova BIT, PLU INTEGER, Zkratka TEXT(20), Zaok INTEGER, Prepocitat BIT, "
    "CenSkupina TEXT(10), Chyba BIT, Identif TEXT(255), Znacka DATETIME, "
    "PrCenaSDPH1 DOUBLE, PrCenaSDPH2 DOUBLE, PrCenaSDPH3 DOUBLE, PrCenaBDPH1 DOUBLE, "
    "PrCenaBDPH2 DOUBLE, PrCenaBDPH3 DOUBLE, SDPH1 BIT, SDPH2 BIT, SDPH3 BIT, CenHlad1 TEXT(10), "
    "CenHlad2 TEXT(10), CenHlad3 TEXT(10), TypHodnoty INTEGER, Marze DOUBLE, Rabat DOUBLE, "
    "Dostupnost TEXT(1), Obrazek TEXT(255))";

// Item descriptions as an electrical wholesaler's price list has them.
QString description(QRandomGenerator& rng)
{
    // Static, so the lists are built once and not for each row. Changing the length of either list
    // changes the draws and with them the generated rows.
    static const QStringList kinds = {"Kabel CYKY",
                                      "Kabel CYSY",
                                      "Kabel UTP cat.6",
                                      "Jistič",
                                      "Proudový chránič",
                                      "Zásuvka",
                                      "Vypínač",
                                      "Svorka WAGO",
                                      "Řadová svorkovnice",
                                      "Trubka ohebná",
                                      "Lišta vkládací",
                                      "Žárovka LED",
                                      "Čidlo pohybu",
                                      "Relé",
                                      "Stykač",
                                      "Rozvaděč nástěnný",
                                      "Krabice přístrojová",
                                      "Hmoždinka",
                                      "Šroub do dřeva",
                                      "Chránička",
                                      "Svítidlo přisazené",
                                      "Zásuvková skříň",
                                      "Elektroměr",
                                      "Úchyt kabelový",
                                      "Přepěťová ochrana",
                                      "Datová zásuvka",
                                      "Spínací hodiny",
                                      "Ventilátor",
                                      "Termostat",
                                      "Čistič kontaktů",
                                      "Izolační páska",
                                      "Kabelová spojka"};
    static const QStringList details = {
        "3x1,5",      "3x2,5",     "5x4",     "16A",        "10A 1P",      "25A 3P", "bílá",
        "černá",      "IP44",      "IP65",    "230V",       "12V",         "60W",    "se svorkou",
        "pod omítku", "na omítku", "Ø 20 mm", "Ø 32 mm",    "2x RJ45",     "modrá",  "šedá",
        "0,03A",      "typ B",     "typ C",   "s rámečkem", "dvojnásobná", "Ø 6 mm", "100 m"};
    QString text = kinds[int(rng.bounded(kinds.size()))];
    // One to three details, each drawn on its own, so the same one can appear twice in a text.
    const int parts = 1 + int(rng.bounded(3));
    for (int i = 0; i < parts; ++i)
        text += QLatin1Char(' ') + details[int(rng.bounded(details.size()))];
    // Keeps the text within the 50 characters declared for Popis. The longest combinations go
    // over: "Krabice přístrojová" has 19, and three times " dvojnásobná" adds 36, which makes 55.
    return text.left(50);
}

// Writes the generated items into an empty connection (the same rows every time).
void fillPriceList(Connection& conn)
{
    // Runs before the transaction is opened, so the transaction covers the inserts only.
    conn.execute(QString::fromLatin1(kCreate));
    QRandomGenerator rng(42);
    const QStringList units = {"ks", "m", "bal", "kg"};
    const QStringList availability = {"S", "O", "N", "P", "X", ""};
    // Each placeholder needs an entry of the same name in the map built below; a new column has to
    // be added to kCreate, to both lists here and to the loop.
    const QString insert = QStringLiteral(
        "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, BarCode, Poznamka, NakCena, "
        "PrCenaSDPH, PrCenaBDPH, SDPH, SazbaDPH, TextMJ, Nakladova, PLU, Zkratka, Zaok, "
        "Prepocitat, CenSkupina, Chyba, Identif, Znacka, PrCenaSDPH1, PrCenaSDPH2, "
        "PrCenaSDPH3, PrCenaBDPH1, PrCenaBDPH2, PrCenaBDPH3, SDPH1, SDPH2, SDPH3, CenHlad1, "
        "CenHlad2, CenHlad3, TypHodnoty, Marze, Rabat, Dostupnost, Obrazek) VALUES (:Sklad, "
        ":Skupina, :Popis, :Katalog, :BarCode, :Poznamka, :NakCena, :PrCenaSDPH, "
        ":PrCenaBDPH, :SDPH, :SazbaDPH, :TextMJ, :Nakladova, :PLU, :Zkratka, :Zaok, "
        ":Prepocitat, :CenSkupina, :Chyba, :Identif, :Znacka, :PrCenaSDPH1, :PrCenaSDPH2, "
        ":PrCenaSDPH3, :PrCenaBDPH1, :PrCenaBDPH2, :PrCenaBDPH3, :SDPH1, :SDPH2, :SDPH3, "
        ":CenHlad1, :CenHlad2, :CenHlad3, :TypHodnoty, :Marze, :Rabat, :Dostupnost, "
        ":Obrazek)");
    Transaction fill(conn);
    for (int i = 0; i < kItems; ++i) {
        // The draw is a fraction from 0 up to but not including 5000, so the cost lies from 1 to
        // just under 5001.
        const double cost = 1.0 + rng.bounded(5000.0);
        // The factor fits the constants set further down: 30 on a cost of 100 is Marze 30, and 30
        // out of the resulting 130 is Rabat 23.08. With 21 percent VAT the same item costs 157.30.
        const double net = cost * 1.3;
        QVariantMap p;
        p["Sklad"] = 1 + int(rng.bounded(3));
        p["Skupina"] = 1 + int(rng.bounded(200));
        p["Popis"] = description(rng);
        // The letter is random, but the row number after it makes each value unique, such as
        // "K-17" for row 17.
        p["Katalog"] = QStringLiteral("%1-%2").arg(QChar('A' + rng.bounded(26))).arg(i);
        // Also unique, and 13 digits long for each row: row 17 gets 8590000000017.
        p["BarCode"] = QString::number(8590000000000LL + i);
        // Every tenth row has a note; the others bind an invalid QVariant, which is stored as
        // NULL.
        p["Poznamka"] = i % 10 == 0
                            ? QVariant(QStringLiteral("Dodací lhůta dle dostupnosti u dodavatele."))
                            : QVariant();
        p["NakCena"] = cost;
        p["PrCenaSDPH"] = net * 1.21;
        p["PrCenaBDPH"] = net;
        p["SDPH"] = i % 3 == 0;
        p["SazbaDPH"] = 21.0;
        p["TextMJ"] = units[i % units.size()];
        p["Nakladova"] = false;
        p["PLU"] = i;
        // The values repeat after 5000 rows, so each one is shared by 20 of the 100 000 items.
        p["Zkratka"] = QStringLiteral("Z%1").arg(i % 5000);
        p["Zaok"] = i % 3;
        p["Prepocitat"] = true;
        p["CenSkupina"] = i % 7 == 0 ? QStringLiteral("MO") : QString();
        p["Chyba"] = false;
        // The unit above also goes by i % 4, so the rows with "_A_B_" are exactly those sold in
        // "ks".
        p["Identif"] = i % 4 == 0 ? QStringLiteral("_A_B_") : QString();
        p["Znacka"] = 45000.0 + rng.bounded(1000.0);
        for (int level = 1; level <= 3; ++level) {
            // Each level takes another 0.05 off both factors. A net price of 100 gives 116, 111
            // and 106 here and 95, 90 and 85 in the line below.
            p[QStringLiteral("PrCenaSDPH%1").arg(level)] = net * (1.21 - 0.05 * level);
            p[QStringLiteral("PrCenaBDPH%1").arg(level)] = net * (1.0 - 0.05 * level);
            p[QStringLiteral("SDPH%1").arg(level)] = false;
            p[QStringLiteral("CenHlad%1").arg(level)] = QStringLiteral("H%1").arg(level);
        }
        p["TypHodnoty"] = 0;
        p["Marze"] = 30.0;
        p["Rabat"] = 23.08;
        p["Dostupnost"] = availability[i % availability.size()];
        p["Obrazek"] = QString();
        conn.execute(insert, p);
    }
    // Ends the transaction that holds all the inserts; the rows count as written only from here.
    fill.commit();
}

} // namespace
