/*
 * Fills the shared in-memory tables mtCenSkup and mtCenSkupPol with price groups and their level
 * rows, and turns rows of such tables into PriceGroup, PriceLevel and LevelSlots values. Most
 * lookups take the dataset as an argument, so they work on any table with these fields; the
 * shorter ComputeGroupLevelPrice reads mtCenSkupPol and depends on what LoadPriceGroupLevels put
 * there last. Pricing finds the group's row for a level code, then either takes the item's stored
 * slot prices or hands the row's parameters to ComputedLevelPrice. Searches over level rows go
 * through storage rows, so a filter on the table does not change a price.
 */
#include "pricelist/PriceGroupTables.h"

#include "pricelist/PriceListColumns.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"

namespace {

// Field indexes of a level-row table, bound once per lookup.
struct LevelFields {
    int idCenSkup, zkratka, prepocitat, typHodnoty, hodnota, vychCena, zaok, sdph;
    explicit LevelFields(const Dataset& d)
        : idCenSkup(d.fieldIndex(QStringLiteral("IDCenSkup"))),
          zkratka(d.requireField(Col::Zkratka)), prepocitat(d.requireField(Col::Prepocitat)),
          typHodnoty(d.requireField(Col::TypHodnoty)), hodnota(d.requireField(Col::Hodnota)),
          vychCena(d.requireField(Col::VychCena)), zaok(d.requireField(Col::Zaok)),
          sdph(d.requireField(Col::SDPH))
    {
    }
    // Expects a storage row, not a position in the filtered view; readPriceLevel converts its row
    // with storageRow() first. The two flags are read as numbers, where anything but 0 counts as
    // true.
    PriceLevel read(const Dataset& d, int storageRow) const
    {
        PriceLevel level;
        level.zkratka = d.stringAt(storageRow, zkratka);
        level.prepocitat = d.numberAt(storageRow, prepocitat) != 0;
        level.typHodnoty = int(d.numberAt(storageRow, typHodnoty));
        level.hodnota = d.numberAt(storageRow, hodnota);
        level.vychCena = int(d.numberAt(storageRow, vychCena));
        level.zaok = int(d.numberAt(storageRow, zaok));
        level.sdph = d.numberAt(storageRow, sdph) != 0;
        return level;
    }
    bool inGroup(const Dataset& d, int storageRow, qint64 groupId) const
    {
        return qint64(d.numberAt(storageRow, idCenSkup)) == groupId;
    }
};

const QString kAllLevels = QStringLiteral("SELECT * FROM CenSkupPol ORDER BY IDCenSkup");

} // namespace

QString priceGroupLevelsStatement(qint64 groupId)
{
    // 0 stands for all groups and is not compared as an ID; the rows then come ordered by
    // IDCenSkup, so the levels of one group lie together.
    if (groupId == 0)
        return kAllLevels;
    return QStringLiteral("SELECT * FROM CenSkupPol WHERE IDCenSkup = ") + QString::number(groupId);
}

void LoadPriceGroupLevels(qint64 groupId)
{
    Dataset& levels = db().mtCenSkupPol;
    levels.close();
    // The filter goes together with the old rows, so that a condition set for the previous
    // contents does not hide the newly loaded ones.
    levels.clearFilter();
    levels.setQuery(&db().agenda, priceGroupLevelsStatement(groupId));
    levels.open();
}

void LoadPriceGroupsToMemory()
{
    Dataset& groups = db().mtCenSkup;
    groups.close();
    groups.clearFilter();
    groups.setQuery(&db().agenda, QStringLiteral("SELECT * FROM CenSkup ORDER BY Zkratka"));
    groups.open();
}

PriceGroup readPriceGroup(const Dataset& groups, int row)
{
    PriceGroup group;
    group.id = groups.integer(row, Col::ID);
    group.zkratka = groups.text(row, Col::Zkratka);
    group.popis = groups.text(row, Col::Popis);
    group.vlastni = groups.boolean(row, QStringLiteral("Vlastni"));
    group.sdph = groups.boolean(row, Col::SDPH);
    group.zaok = int(groups.integer(row, Col::Zaok));
    group.prepocitat = groups.boolean(row, Col::Prepocitat);
    group.typHodnoty = int(groups.integer(row, Col::TypHodnoty));
    group.marze = groups.number(row, QStringLiteral("Marze"));
    group.rabat = groups.number(row, QStringLiteral("Rabat"));
    return group;
}

PriceLevel readPriceLevel(const Dataset& levels, int row)
{
    return LevelFields(levels).read(levels, levels.storageRow(row));
}

std::optional<PriceGroup> findPriceGroupByCode(const Dataset& groups, const QString& code)
{
    if (code.isEmpty())
        return std::nullopt;
    const int row = groups.find(Col::Zkratka, code, LocateMode::Exact);
    if (row < 0)
        return std::nullopt;
    return readPriceGroup(groups, row);
}

std::optional<PriceGroup> readPriceGroupById(Connection& connection, qint64 groupId)
{
    // An ID of 0 or less is answered without asking the database.
    if (groupId <= 0)
        return std::nullopt;
    const Dataset rows = connection.query(QStringLiteral("SELECT * FROM CenSkup WHERE ID = ") +
                                          QString::number(groupId));
    if (rows.isEmpty())
        return std::nullopt;
    return readPriceGroup(rows, 0);
}

QList<PriceLevel> priceGroupLevels(const Dataset& levels, qint64 groupId)
{
    QList<PriceLevel> result;
    if (levels.storageRowCount() == 0)
        return result;
    const LevelFields f(levels);
    // Walks the storage rows, so rows hidden by a filter are still found.
    for (int s = 0; s < levels.storageRowCount(); ++s) {
        if (f.inGroup(levels, s, groupId))
            result.append(f.read(levels, s));
    }
    return result;
}

std::optional<PricePair> ComputeGroupLevelPrice(const Dataset& levels, qint64 groupId,
                                                const QString& levelCode, bool basicEnteredWithVat,
                                                const LevelSlots& itemSlots, long double rate,
                                                long double basicPriceAsEntered,
                                                long double purchasePrice)
{
    if (levelCode.isEmpty() || levels.storageRowCount() == 0)
        return std::nullopt;
    // The group's rows in table order, whatever filter a window left on the table.
    const LevelFields f(levels);
    for (int s = 0; s < levels.storageRowCount(); ++s) {
        if (!f.inGroup(levels, s, groupId) ||
            levels.stringAt(s, f.zkratka).compare(levelCode, Qt::CaseInsensitive) != 0)
            continue;
        const PriceLevel level = f.read(levels, s);
        // A fixed level has no formula to compute from: its price is kept on the item, in the slot
        // that carries the level's code.
        if (level.isFixed()) {
            const int slot = FindLevelSlot(levelCode, itemSlots);
            // Slots are numbered from 1 and 0 means the item has none for this code. The zero pair
            // returned here still says that the group has the level, unlike the empty result at
            // the end.
            if (slot == 0)
                return PricePair{};
            // Slot 2, for example, is itemSlots[1]. The pair takes the price without VAT first.
            const LevelSlot& stored = itemSlots[size_t(slot - 1)];
            return PricePair{stored.prCenaBDPH, stored.prCenaSDPH};
        }
        return ComputedLevelPrice(level, basicEnteredWithVat, basicPriceAsEntered, purchasePrice,
                                  rate);
    }
    return std::nullopt;
}

std::optional<PricePair> ComputeGroupLevelPrice(qint64 groupId, const QString& levelCode,
                                                bool basicEnteredWithVat,
                                                const LevelSlots& itemSlots, long double rate,
                                                long double basicPriceAsEntered,
                                                long double purchasePrice)
{
    // If the table was last loaded for group 5, asking for group 7 gives no price, as none of the
    // loaded rows belongs to it.
    return ComputeGroupLevelPrice(db().mtCenSkupPol, groupId, levelCode, basicEnteredWithVat,
                                  itemSlots, rate, basicPriceAsEntered, purchasePrice);
}

LevelSlots readLevelSlots(const Dataset& items, int row)
{
    LevelSlots stored{};
    // The number is part of the field name: n = 2 reads CenHlad2, PrCenaSDPH2, PrCenaBDPH2 and
    // SDPH2 into stored[1].
    for (int n = 1; n <= 3; ++n) {
        const QString suffix = QString::number(n);
        LevelSlot& slot = stored[size_t(n - 1)];
        slot.cenHlad = items.text(row, QStringLiteral("CenHlad") + suffix);
        slot.prCenaSDPH = items.number(row, QStringLiteral("PrCenaSDPH") + suffix);
        slot.prCenaBDPH = items.number(row, QStringLiteral("PrCenaBDPH") + suffix);
        slot.sdph = items.boolean(row, QStringLiteral("SDPH") + suffix);
    }
    return stored;
}
