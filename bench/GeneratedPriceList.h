/*
 * Fills the price tables of a firm database with repeatable test rows. groupShapes() holds the
 * fixed definitions, and fillGeneratedPriceList() writes the price levels first, then the groups
 * with their own levels, then the items, each of which draws a group or none. All inserts share
 * one transaction that ends with commit(). The random generator has a fixed seed, so the order and
 * number of its draws decide the contents of each row.
 */
#pragma once

// The generated price list of the benchmarks: 100 000 items in price groups with
// two or three levels, some of them fixed, spread over sheets, groups, rates,
// rounding modes and the ways a basic price is entered. Each bench/*.cpp is its
// own program, so this stays a header.
#include "store/Connection.h"
#include "store/Transaction.h"

#include <QRandomGenerator>
#include <QString>
#include <QVariantMap>
#include <vector>

namespace bench {

// One price group with its levels. groupShapes() fills both structs by position, so a field added
// or moved here has to be moved in each entry there too.
struct GroupShape {
    const char* code;
    bool vlastni;
    bool sdph;
    int zaok;
    bool prepocitat;
    int typHodnoty;
    double marze;
    double rabat;
    // Levels: code, fixed, type, value, base, rounding, with VAT.
    struct L {
        const char* code;
        bool fixed;
        int typ;
        double hodnota;
        int vych;
        int zaok;
        bool sdph;
    };
    std::vector<L> levels;
};

// The list is built at the first call and lives until the program ends, so references to its
// entries stay valid.
const std::vector<GroupShape>& groupShapes()
{
    // An item has room for three fixed levels, so no group may have more than three with `fixed`
    // set. SVITIDLA has the most, with two; KABELY and KRABICE have none.
    static const std::vector<GroupShape> targets = {
        {"KABELY",
         false,
         false,
         2,
         true,
         0,
         35,
         0,
         {{"VO", false, 0, 10, 0, 2, false}, {"PARTNER", false, 1, 15, 1, 2, false}}},
        {"JISTICE",
         false,
         true,
         1,
         true,
         1,
         0,
         28,
         {{"VO", false, 0, 8, 0, 1, true},
          {"PARTNER", false, 1, 12, 1, 1, false},
          {"AKCE", true, 0, 0, 0, 1, true}}},
        {"ZASUVKY",
         true,
         false,
         0,
         false,
         0,
         0,
         0,
         {{"VO", false, 0, 12, 0, 0, false}, {"AKCE", true, 0, 0, 0, 0, true}}},
        {"SVITIDLA",
         false,
         true,
         1,
         true,
         0,
         45,
         0,
         {{"VO", false, 2, 20, 1, 1, true},
          {"AKCE", true, 0, 0, 0, 1, true},
          {"SERVIS", true, 0, 0, 0, 2, false}}},
        {"PRACE",
         true,
         false,
         1,
         false,
         0,
         0,
         0,
         {{"PARTNER", false, 0, 5, 0, 1, false}, {"SERVIS", true, 0, 0, 0, 1, false}}},
        {"KRABICE",
         false,
         false,
         2,
         true,
         0,
         50,
         0,
         {{"VO", false, 0, 15, 0, 2, false}, {"PARTNER", false, 1, 20, 1, 2, false}}},
    };
    return targets;
}

// Fills a new firm database (schema created, VAT rates 21 and 12) with the price
// groups and `kItems` items, in one transaction.
inline void fillGeneratedPriceList(Connection& firm, int kItems)
{
    // One transaction for all rows spares a commit for each insert, which would otherwise take up
    // much of the filling time.
    Transaction fill(firm);
    // The price levels the groups' levels name (the groups keep their own values).
    for (const char* code : {"VO", "PARTNER", "AKCE", "SERVIS"})
        firm.execute(QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, "
                                    "Prepocitat, Zaok, TypHodnoty, VychCena) VALUES (:Z, :Z, 0, "
                                    ":SDPH, :Prepocitat, 0, 0, 0)"),
                     {{"Z", QString::fromLatin1(code)}, {"SDPH", false}, {"Prepocitat", true}});
    for (const GroupShape& g : groupShapes()) {
        firm.execute(QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis, Vlastni, SDPH, Zaok, "
                                    "Prepocitat, TypHodnoty, Marze, Rabat) VALUES (:Zkratka, "
                                    ":Popis, :Vlastni, :SDPH, :Zaok, :Prepocitat, "
                                    ":TypHodnoty, :Marze, :Rabat)"),
                     {{"Zkratka", g.code},
                      {"Popis", g.code},
                      {"Vlastni", g.vlastni},
                      {"SDPH", g.sdph},
                      {"Zaok", g.zaok},
                      {"Prepocitat", g.prepocitat},
                      {"TypHodnoty", g.typHodnoty},
                      {"Marze", g.marze},
                      {"Rabat", g.rabat}});
        // Must be read before the levels are inserted, because their inserts produce new ids. It
        // links the levels to their group.
        const qint64 id = firm.lastInsertId();
        // `fixed` is stored the other way round, as Prepocitat: VO of KABELY gets true, AKCE of
        // JISTICE gets false.
        for (const GroupShape::L& l : g.levels) {
            firm.execute(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, "
                                        "Prepocitat, TypHodnoty, Hodnota, VychCena, Zaok, "
                                        "SDPH, Prevzato) VALUES (:IDCenSkup, :Zkratka, "
                                        ":Prepocitat, :TypHodnoty, :Hodnota, :VychCena, "
                                        ":Zaok, :SDPH, :Prevzato)"),
                         {{"IDCenSkup", id},
                          {"Zkratka", l.code},
                          {"Prepocitat", !l.fixed},
                          {"TypHodnoty", l.typ},
                          {"Hodnota", l.hodnota},
                          {"VychCena", l.vych},
                          {"Zaok", l.zaok},
                          {"SDPH", l.sdph},
                          {"Prevzato", false}});
        }
    }
    // The fixed seed gives the same items on each run. A smaller kItems gives the first rows of a
    // larger one, since nothing drawn depends on the total.
    QRandomGenerator rng(7);
    // One of the five entries is drawn evenly, so about three items in five get 21, one gets 12
    // and one gets 0.
    const double rates[] = {21, 21, 21, 12, 0};
    const QString insert = QStringLiteral(
        "INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, PrCenaSDPH, PrCenaBDPH, SDPH, "
        "SazbaDPH, Zaok, Prepocitat, TypHodnoty, Marze, Rabat, CenSkupina, Chyba, "
        "CenHlad1, PrCenaSDPH1, PrCenaBDPH1, SDPH1, CenHlad2, PrCenaSDPH2, PrCenaBDPH2, "
        "SDPH2, CenHlad3, PrCenaSDPH3, PrCenaBDPH3, SDPH3) VALUES (:Sklad, :Skupina, "
        ":Popis, :NakCena, :PrCenaSDPH, :PrCenaBDPH, :SDPH, :SazbaDPH, :Zaok, :Prepocitat, "
        ":TypHodnoty, :Marze, :Rabat, :CenSkupina, :Chyba, :CenHlad1, :PrCenaSDPH1, "
        ":PrCenaBDPH1, :SDPH1, :CenHlad2, :PrCenaSDPH2, :PrCenaBDPH2, :SDPH2, :CenHlad3, "
        ":PrCenaSDPH3, :PrCenaBDPH3, :SDPH3)");
    for (int i = 0; i < kItems; ++i) {
        // The upper bound is exclusive: 1 to 499999, divided by 100, gives prices from 0.01 to
        // 4999.99.
        const double purchase = double(rng.bounded(1, 500000)) / 100;
        // Draws 0 to 6 for the six groups. The extra value 6 matches no group, so about one item
        // in seven is left without one.
        const int groupIndex = int(rng.bounded(int(groupShapes().size()) + 1));
        // The braced entries are evaluated from top to bottom, so reordering those that draw from
        // rng changes the data. The two prices are plain multiples of the purchase price and do
        // not follow the drawn rate: 100 gives 150 and 130 even at rate 0.
        QVariantMap p = {{"Sklad", 1 + i % 3},
                         {"Skupina", 1 + i % 40},
                         {"Popis", QStringLiteral("Položka %1").arg(i)},
                         {"NakCena", purchase},
                         {"PrCenaSDPH", purchase * 1.5},
                         {"PrCenaBDPH", purchase * 1.3},
                         {"SDPH", rng.bounded(2) == 1},
                         {"SazbaDPH", rates[rng.bounded(5)]},
                         {"Zaok", int(rng.bounded(3))},
                         {"Prepocitat", rng.bounded(2) == 1},
                         {"TypHodnoty", int(rng.bounded(2))},
                         {"Marze", double(rng.bounded(10, 60))},
                         {"Rabat", double(rng.bounded(5, 40))},
                         {"Chyba", false}};
        QString group;
        // The next free one of the item's three numbered sets of price columns.
        int slot = 1;
        if (groupIndex < int(groupShapes().size())) {
            const GroupShape& g = groupShapes()[size_t(groupIndex)];
            group = QString::fromLatin1(g.code);
            for (const GroupShape::L& l : g.levels) {
                // Only fixed levels are written to the item; the others are skipped and take no
                // slot.
                if (!l.fixed)
                    continue;
                // For SVITIDLA with a purchase price of 100, VO is skipped, AKCE goes to slot 1
                // and SERVIS to slot 2, each with 140 and 115. `slot` ends at 3, and the loop
                // below empties that one.
                const QString n = QString::number(slot++);
                p.insert("CenHlad" + n, l.code);
                p.insert("PrCenaSDPH" + n, purchase * 1.4);
                p.insert("PrCenaBDPH" + n, purchase * 1.15);
                p.insert("SDPH" + n, l.sdph);
            }
        }
        p.insert("CenSkupina", group);
        // The insert names all three slots, so the unused ones need values as well. An item
        // without a group, or with a group that has no fixed level, gets all three from here.
        for (; slot <= 3; ++slot) {
            const QString n = QString::number(slot);
            p.insert("CenHlad" + n, QString());
            p.insert("PrCenaSDPH" + n, 0.0);
            p.insert("PrCenaBDPH" + n, 0.0);
            p.insert("SDPH" + n, false);
        }
        firm.execute(insert, p);
    }
    fill.commit();
}

} // namespace bench
