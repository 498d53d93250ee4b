#pragma once

#include "pricelist/Pricing.h"

#include <QList>
#include <QString>
#include <optional>

class Connection;
class Dataset;

// The price groups and their level rows as the other modules read them: the main
// window's in-memory tables mtCenSkup (all groups) and mtCenSkupPol (level rows),
// and lookups over such tables.

// A price group (a row of CenSkup): when `vlastni` is false its settings replace
// the items' own.
struct PriceGroup {
    qint64 id = 0;
    QString zkratka;
    QString popis;
    bool vlastni = true;
    bool sdph = false;
    int zaok = NoRounding;
    bool prepocitat = false;
    int typHodnoty = FixedMargin;
    double marze = 0;
    double rabat = 0;
};

// Statement texts of the loads (a recalculation checks which one a table holds).
QString priceGroupLevelsStatement(qint64 groupId);

// Empties db().mtCenSkupPol, removes its filter and fills it with the level rows
// of one group, or of all groups ordered by IDCenSkup for 0.
void LoadPriceGroupLevels(qint64 groupId);
// Empties db().mtCenSkup and fills it with all groups ordered by Zkratka.
void LoadPriceGroupsToMemory();

// Rows of a CenSkup / CenSkupPol dataset.
PriceGroup readPriceGroup(const Dataset& groups, int row);
PriceLevel readPriceLevel(const Dataset& levels, int row);

// The group with this code (compared without regard to case) among the rows of
// `groups`; none for an empty code.
std::optional<PriceGroup> findPriceGroupByCode(const Dataset& groups, const QString& code);
// The group with this ID read from the database; none when it is not in CenSkup.
std::optional<PriceGroup> readPriceGroupById(Connection& connection, qint64 groupId);
// The level rows of one group in table order.
QList<PriceLevel> priceGroupLevels(const Dataset& levels, qint64 groupId);

// The price pair of one level of a price group for an item: the level is looked
// up by its code (without regard to case) among the group's rows of `levels`.
// A computed level is priced from that row's parameters with the caller's rate,
// basic price (as entered, with VAT when `basicEnteredWithVat`) and purchase
// price; a fixed level takes the item's stored slot prices (0 and 0 without such
// a slot). None when the code is empty or the group has no such level.
std::optional<PricePair> ComputeGroupLevelPrice(const Dataset& levels, qint64 groupId,
                                                const QString& levelCode, bool basicEnteredWithVat,
                                                const LevelSlots& itemSlots, long double rate,
                                                long double basicPriceAsEntered,
                                                long double purchasePrice);
// The same over the main window's db().mtCenSkupPol.
std::optional<PricePair> ComputeGroupLevelPrice(qint64 groupId, const QString& levelCode,
                                                bool basicEnteredWithVat,
                                                const LevelSlots& itemSlots, long double rate,
                                                long double basicPriceAsEntered,
                                                long double purchasePrice);

// The item's stored slots from a Zasoby row.
LevelSlots readLevelSlots(const Dataset& items, int row);
