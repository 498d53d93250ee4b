#pragma once

#include "store/CardMode.h"

#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

// Price levels (table CenHlad): named rules that derive a further price of an item
// from its basic sale price or its purchase price, or fixed levels whose price is
// entered on each item. The level code (Zkratka) is the key by which price groups
// (CenSkupPol), the fixed level slots of items (Zasoby.CenHlad1..3) and customers
// (Adresar.CenHladina) refer to a level; codes are compared without regard to case.

// The parameters of a level, as a row of CenHlad or of a group's level list holds them.
struct PriceLevelValues {
    qint64 id = -1;
    QString zkratka;
    QString popis;
    double hodnota = 0;     // percent
    int typHodnoty = 0;     // 0 "sleva", 1 "marže", 2 "rabat"
    int vychCena = 0;       // 0 "zákl. prodejní", 1 "nákupní"
    int zaok = 0;           // 0 "nezaokrouhlovat", 1 "na koruny", 2 "na desetníky"
    bool sdph = false;      // price type "s daní"
    bool prepocitat = true; // false: a fixed level, its price entered by hand

    bool isFixed() const { return !prepocitat; }
    // Hodnota, TypHodnoty, VychCena, Zaok, Prepocitat and SDPH all equal.
    bool sameParameters(const PriceLevelValues& other) const;
};

// Texts of the coded values, as the lists and the grids show them.
QStringList levelTypeTexts(); // "sleva", "marže", "rabat"
QStringList levelBaseTexts(); // "zákl. prodejní", "nákupní"
QStringList roundingTexts();  // "nezaokrouhlovat", "na koruny", "na desetníky"
QString levelTypeText(int typHodnoty);
QString levelBaseText(int vychCena);
QString roundingText(int zaok);
QString priceTypeText(bool sdph); // "s daní", "bez daně"

// Reads the level parameters of a row of CenHlad or CenSkupPol (Popis when present).
PriceLevelValues readLevelValues(const Dataset& rows, int row);
// The level with this code (without regard to case) read from the database;
// false when there is none.
bool loadLevelValues(const QString& code, PriceLevelValues& level);

// Reopens the main window's level list adqCenHlad on "SELECT * FROM CenHlad".
void OpenPriceLevelList();
// ID of the level with this code (without regard to case), or -1; leaves adqCenHlad
// open on all levels, positioned on the level.
qint64 FindPriceLevel(const QString& code);

// Trims the code and refuses an empty one with "Musíte zadat zkratku." (the OK of
// the level and group cards). True when a code is entered.
bool checkCodeEntered(QString& code);
// "Zkratka "CODE" již v seznamu existuje, zadejte jinou."
QString duplicateCodeMessage(const QString& code);

// Shows the level card with `values` and returns true when the user confirmed it
// with OK (values then hold what was entered). `canSave` is false when another
// user edits the level: the card is read-only and cannot be confirmed.
using PriceLevelCardFn = std::function<bool(PriceLevelValues& values, bool canSave)>;

// Adds a level (adding) or edits the current level of adqCenHlad through the card:
// checks the code, stores the level, carries a changed code into the price groups,
// the items' fixed level slots and, after a question, the address book, and keeps
// the groups' taken-over level rows equal to the level. The level's record lock
// is held while the card is open. Returns the card's result: 1 after OK, 0 after
// Storno or when the card did not open.
int EditPriceLevel(CardMode mode, const PriceLevelCardFn& card);

// Deletes the current level of adqCenHlad after a question, with its rows in all
// price groups; items keep the code in their slots. 0 when deleted, -1 otherwise.
int DeletePriceLevel();
