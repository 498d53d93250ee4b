#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Sample files of the accounting system for the offer import: the orders
// (ObSezObj.dat), their items (ObPolObj.dat) and the stock cards (SkSezZas.dat),
// dBase tables laid out as docs/money-files.md describes. The tests, the benchmark
// and the tool tarvel-money-sample write them.

struct MoneySampleOrder {
    QString druh = QStringLiteral("N"); // "Druh dokl."
    QString doklad;
    qint64 cislo = 0;
    QDate vyrizeno; // settled on; invalid: not settled
    QString popis, platPodm, doprava;
    QDate vystaveno, vyriditDo;
    QString nazev, ulice, psc, mesto, ico, dic; // O_NazevOb ... A_DIC
    QString textPred, textZa, poznamka, jmeno;  // TextPredPo, TextZaPol, Poznamka, A_Jmeno
    double sazba2 = 21, sazba1 = 12;            // basic and reduced VAT rates
    double celkem = 0, zaklad0 = 0, zaklad5 = 0, zaklad22 = 0;
};

struct MoneySampleItem {
    qint64 cislo = 0;      // the order's Cislo
    qint64 masterCisl = 0; // not 0: a part of the set with that number
    QString typ;           // "S" for a set
    QString popis, katalog, barCode, poznamka, plu, zkratka;
    double sazba = 21;    // "Sazba DPH"
    double slevaZakl = 0; // the price (or, without prices, the purchase price)
    double pocetMJ = 1;
    QString mj = QStringLiteral("ks");
    qint64 poradi = 1;
    qint64 cisloZas = 0; // "Cislo Zas.": the stock card, 0 none
    QString sklad;
    int cenaSDPH = 0; // "Cena s DPH": 1 and 4 the price includes VAT
    double sleva = 0;
};

struct MoneySampleCard {
    QString sklad;
    qint64 cislo = 0;
    double poslNCen = 0; // the last purchase price
};

struct MoneySample {
    QList<MoneySampleOrder> orders;
    QList<MoneySampleItem> items;
    QList<MoneySampleCard> cards;
};

// How the files are written, for files that do not fit.
struct MoneyFileShape {
    QSet<QByteArray> omitted;         // fields left out ("Druh dokl.")
    QHash<QByteArray, char> types;    // fields written with another dBase type ('C')
    bool dbaseNames = false;          // names in dBase form ("DRUH_DOKL_")
    QHash<QByteArray, int> truncated; // file base name -> bytes cut off its end
};

// The demonstration set: 30 orders of several kinds, settled and unsettled, with
// sets, items with and without stock cards, Czech texts.
MoneySample moneyDemonstrationSample();
// `orders` unsettled orders of kind "N" with `itemsPerOrder` items each, every
// other item with a stock card.
MoneySample moneyBulkSample(int orders, int itemsPerOrder);
// Sets each order's Celkem and Zaklad* from its items (as the accounting system
// keeps them).
void fillMoneyOrderTotals(MoneySample& sample);

// Writes the orders and items into `yearFolder`, the stock cards into
// `agendaFolder` (both created). False with the reason in `error`.
bool writeMoneySample(const MoneySample& sample, const QString& agendaFolder,
                      const QString& yearFolder, const MoneyFileShape& shape = {},
                      QString* error = nullptr);
