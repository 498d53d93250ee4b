#pragma once

#include "pricelist/PriceLevels.h"
#include "store/CardMode.h"
#include "store/Dataset.h"

#include <QString>
#include <QStringList>
#include <functional>

// Price groups (table CenSkup) bundle the items' basic-price settings and the list
// of price levels that apply to the items carrying the group's code in
// Zasoby.CenSkupina. A group's levels are rows of CenSkupPol; a row taken over
// from a price level (Prevzato) is kept equal to that level. A group has at most
// three fixed levels, and a level code occurs once per group.

struct PriceGroupValues {
    qint64 id = -1;
    QString zkratka;
    QString popis;
    bool vlastni = true; // each item keeps its own settings
    bool sdph = false;   // items' basic price "s daní"
    int zaok = 0;
    bool prepocitat = false; // items' basic price recomputed from the purchase price
    int typHodnoty = 0;      // 0 "pevné marže", 1 "pevného rabatu"
    double marze = 0;
    double rabat = 0;
};

// What the group card edits: the group's fields and its level rows in the
// in-memory table mtCenHladAdd (the fields of CenSkupPol; ID -1 for rows not yet
// stored).
struct PriceGroupCard {
    PriceGroupValues group;
    Dataset mtCenHladAdd = newGroupLevelTable();

    static Dataset newGroupLevelTable();
};

inline constexpr int kMaxFixedLevels = 3;

// Reopens the main window's group list adqCenSkup on "SELECT * FROM CenSkup".
void OpenPriceGroupList();
// ID of the group with this code (without regard to case), or -1; leaves adqCenSkup
// open on all groups, positioned on the group.
qint64 FindPriceGroup(const QString& code);
// The group's code, empty when there is no such group. Opens adqCenSkup on all
// groups unless `alreadyOpen`; positions it on the group.
QString PriceGroupCode(qint64 groupId, bool alreadyOpen);

PriceGroupValues readGroupValues(const Dataset& rows, int row);
// The level rows of a stored group, in stored order, into the card's table.
void loadGroupLevels(qint64 groupId, Dataset& mtCenHladAdd);
// Level parameters of a card row, and writing them back (Zkratka included).
PriceLevelValues groupLevelAt(const Dataset& mtCenHladAdd, int row);
void setGroupLevelAt(Dataset& mtCenHladAdd, int row, const PriceLevelValues& level);
// Number of fixed levels (Prepocitat false) among the rows.
int fixedLevelCount(const Dataset& mtCenHladAdd);

// Editing the level rows on the card.
// "Přidat cenovou hladinu" with the chosen level: appends a row taking it over, or
// shows "Tato cenová hladina již v seznamu existuje." when the code is there
// (without regard to case). The row's position, or -1.
int addLevelToGroupCard(Dataset& mtCenHladAdd, const PriceLevelValues& level);
// Copies the current values of the row's price level over the row and sets
// Prevzato. -1 after a warning when the level no longer exists.
int RefreshTakenOverLevel(Dataset& mtCenHladAdd, int row);
// The level card shown for a row of the group ("Upravit"): `values` are the row's
// values (code and name read-only), `prevzato` the take-over check box. True on OK.
using GroupLevelCardFn = std::function<bool(PriceLevelValues& values, bool& prevzato)>;
// "Upravit": edits the row's own values in the level card. 0 when the row changed.
int editGroupLevelRow(Dataset& mtCenHladAdd, int row, const GroupLevelCardFn& card);
// "Upravit hodnoty původní cenové hladiny": after a question, edits the price level
// itself (EditPriceLevel) and takes its code, and its values when the row takes
// the level over, into the row. 0 when the row changed.
int editOriginalLevelOfRow(Dataset& mtCenHladAdd, int row, const PriceLevelCardFn& card);

// The OK of the card, before the group is saved: checks the code, repairs the level
// rows against the current price levels (rows of deleted levels removed, taken-over
// rows refreshed) and then refuses more than three fixed levels. True when the card
// may close; false after the message (the card stays open, possibly with repaired
// rows).
bool acceptPriceGroupCard(PriceGroupCard& card);

// Shows the group card until it is cancelled (false) or accepted by its OK (true,
// the card then holds what was entered). `canSave` is false when another user
// edits the group: the card is read-only and cannot be confirmed.
using PriceGroupCardFn = std::function<bool(PriceGroupCard& card, bool canSave)>;

// Adds a group (adding) or edits the current group of adqCenSkup: the card, the
// code checks, the group and its level rows stored, a changed code carried into the
// items. The group's record lock is held while the card is open. 0 when the card
// ran, -1 when it did not open.
int EditPriceGroup(CardMode mode, const PriceGroupCardFn& card);

// Deletes the current group of adqCenSkup with its level rows after a question;
// items keep the code until they are next saved or recalculated. 0 when deleted.
int DeletePriceGroup();

// Shows the lines in the information window ("Informace") modally.
using InformationWindowFn = std::function<void(const QStringList& lines)>;
// Checks before repricing that every group level refers to an existing price level
// and that taken-over rows equal their level. 0 when consistent; otherwise the first
// problem is shown through `show` (a message box when none is given) and -1.
int CheckPriceGroupConsistency(const InformationWindowFn& show = {});
