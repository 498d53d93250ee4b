/*
 * Holds the state of a price-list item card and keeps its prices consistent, reading and writing
 * rows of Zasoby. A basic price is a pair, the entered half and the derived half, and m_sdph says
 * which of them includes VAT; net() and gross() hide that choice. Setters change one input and
 * then run one of two reactions: purchase inputs may rebuild both halves from the purchase price,
 * while basic-price inputs only derive the second half. Both end by repricing the rows of
 * m_levels. Loading goes from reset() through the field readers to the price group and its levels,
 * and the recalculation functions at the end drive the same path without a window.
 */
#include "pricelist/ItemCard.h"

#include "pricelist/PriceListColumns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Ui.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

// Names of the level table's fields. Cells are read and written by position through LevelColumn;
// the name matters where a row is searched for, as ApplyPriceGroup() does with kZkratka.
const QString ItemCard::kZkratka = QStringLiteral("Zkratka");
const QString ItemCard::kHodnota = QStringLiteral("Hodnota");
const QString ItemCard::kTypHodnoty = QStringLiteral("TypHodnoty");
const QString ItemCard::kVychCena = QStringLiteral("VychCena");
const QString ItemCard::kZaok = QStringLiteral("Zaok");
const QString ItemCard::kPrepocitat = QStringLiteral("Prepocitat");
const QString ItemCard::kSDPH = QStringLiteral("SDPH");
const QString ItemCard::kPrCenaBDPH = QStringLiteral("PrCenaBDPH");
const QString ItemCard::kPrCenaSDPH = QStringLiteral("PrCenaSDPH");
const QString ItemCard::kSmazat = QStringLiteral("Smazat");

const char* const ItemCard::kOnlyFixedLevels =
    "Manuální změnu ceny lze provádět pouze u fixních hladin!";

// The text ends at "WHERE ID = " so that the caller appends the number. Its parameters are those
// that setPricingParams() fills plus Chyba, so a column added here needs its parameter there too.
// No descriptive column is listed, which lets recalculate() skip reading them.
const char* const kRecalculateItemUpdate =
    "UPDATE Zasoby SET NakCena = :NakCena, PrCenaSDPH = :PrCenaSDPH, PrCenaBDPH = :PrCenaBDPH, "
    "SDPH = :SDPH, SazbaDPH = :SazbaDPH, Nakladova = :Nakladova, Zaok = :Zaok, Marze = :Marze, "
    "Rabat = :Rabat, CenSkupina = :CenSkupina, "
    "Prepocitat = :Prepocitat, Chyba = :Chyba, PrCenaSDPH1 = :PrCenaSDPH1, "
    "PrCenaBDPH1 = :PrCenaBDPH1, SDPH1 = :SDPH1, CenHlad1 = :CenHlad1"
    ", PrCenaSDPH2 = :PrCenaSDPH2, PrCenaBDPH2 = :PrCenaBDPH2, SDPH2 = :SDPH2, "
    "CenHlad2 = :CenHlad2, PrCenaSDPH3 = :PrCenaSDPH3, PrCenaBDPH3 = :PrCenaBDPH3, "
    "SDPH3 = :SDPH3, CenHlad3 = :CenHlad3, TypHodnoty = :TypHodnoty"
    " WHERE ID = ";

namespace {

// Descriptive columns with the card's edit limits (0 = memo).
struct TextColumn {
    const char* name;
    int limit;
};
// save() pairs these entries by index with its own list of texts, so both lists must keep the same
// order and length. A text longer than its limit is cut when it is saved.
const TextColumn kTextColumns[] = {{"Popis", 50},     {"Katalog", 20},
                                   {"BarCode", 20},   {"Poznamka", 0},
                                   {"TextMJ", 10},    {"PLU", 6},
                                   {"Zkratka", 20},   {"Identif", 255},
                                   {"Dostupnost", 1}, {"Obrazek", ItemCard::kPictureNameLimit}};

const QString kItemById = QStringLiteral("SELECT * FROM Zasoby WHERE ID = :ID");

// The level table's fields, in the order of levelTableFields().
enum LevelColumn {
    lZkratka,
    lHodnota,
    lTypHodnoty,
    lVychCena,
    lZaok,
    lPrepocitat,
    lSDPH,
    lPrCenaBDPH,
    lPrCenaSDPH,
    lSmazat
};

// A numeric edit holds fixed decimals; a value read back from it is rounded to them.
long double editValue(long double value, int decimals)
{
    // Scales, rounds halves away from zero and scales back: with 4 decimals 12.34567 becomes
    // 123456.7, then 123457, then 12.3457.
    long double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return std::round(value * scale) / scale;
}
long double priceEdit(long double value)
{
    return editValue(value, 4);
}
long double percentEdit(long double value)
{
    return editValue(value, 2);
}

// Both price fields are doubles, so the long double results are narrowed when setLevelPrice()
// stores them. The position of each entry is its LevelColumn value.
QList<FieldDef> levelTableFields()
{
    return {{ItemCard::kZkratka, FieldType::String, 10},
            {ItemCard::kHodnota, FieldType::Double, 0},
            {ItemCard::kTypHodnoty, FieldType::Integer, 0},
            {ItemCard::kVychCena, FieldType::Integer, 0},
            {ItemCard::kZaok, FieldType::Integer, 0},
            {ItemCard::kPrepocitat, FieldType::Bool, 0},
            {ItemCard::kSDPH, FieldType::Bool, 0},
            {ItemCard::kPrCenaBDPH, FieldType::Double, 0},
            {ItemCard::kPrCenaSDPH, FieldType::Double, 0},
            {ItemCard::kSmazat, FieldType::Bool, 0}};
}

} // namespace

namespace {

// The columns of Zasoby the card reads.
enum ItemColumn : int {
    cSklad,
    cSkupina,
    cPopis,
    cKatalog,
    cBarCode,
    cPLU,
    cPoznamka,
    cZkratka,
    cTextMJ,
    cIdentif,
    cObrazek,
    cDostupnost,
    cChyba,
    cZaok,
    cPrepocitat,
    cSazbaDPH,
    cSDPH,
    cNakCena,
    cMarze,
    cRabat,
    cTypHodnoty,
    cPrCenaSDPH,
    cPrCenaBDPH,
    cCenSkupina,
    cCenHlad1, // then CenHlad2, CenHlad3
    // The slot columns lie in blocks of three, so slot n is found at the block's first value plus
    // n. cCenHlad1 is 24, which puts the PrCenaSDPH block at 27 to 29, PrCenaBDPH at 30 to 32 and
    // SDPH at 33 to 35, 36 columns in all.
    cPrCenaSDPH1 = cCenHlad1 + 3,
    cPrCenaBDPH1 = cPrCenaSDPH1 + 3,
    cSDPH1 = cPrCenaBDPH1 + 3,
    cItemColumnCount = cSDPH1 + 3
};

// Indexed by ItemColumn, so a name must stand at exactly the position of its enum value, including
// the three names of each slot block.
const QStringList& itemColumnNames()
{
    static const QStringList names = {
        "Sklad",       "Skupina",     "Popis",       "Katalog",     "BarCode",     "PLU",
        "Poznamka",    "Zkratka",     "TextMJ",      "Identif",     "Obrazek",     "Dostupnost",
        "Chyba",       "Zaok",        "Prepocitat",  "SazbaDPH",    "SDPH",        "NakCena",
        "Marze",       "Rabat",       "TypHodnoty",  "PrCenaSDPH",  "PrCenaBDPH",  "CenSkupina",
        "CenHlad1",    "CenHlad2",    "CenHlad3",    "PrCenaSDPH1", "PrCenaSDPH2", "PrCenaSDPH3",
        "PrCenaBDPH1", "PrCenaBDPH2", "PrCenaBDPH3", "SDPH1",       "SDPH2",       "SDPH3"};
    return names;
}

// Parameter names of the recalculation's statement that repeat per slot.
const QString kSlotParams[4][3] = {{"PrCenaSDPH1", "PrCenaSDPH2", "PrCenaSDPH3"},
                                   {"PrCenaBDPH1", "PrCenaBDPH2", "PrCenaBDPH3"},
                                   {"SDPH1", "SDPH2", "SDPH3"},
                                   {"CenHlad1", "CenHlad2", "CenHlad3"}};

} // namespace

// The level table gets its fields once, here; afterwards its rows are only cleared, appended,
// changed and removed.
ItemCard::ItemCard(Connection& connection) : m_connection(&connection), m_levels(levelTableFields())
{
    reset();
}

ItemCard::ItemCard() : ItemCard(db().agenda) {}

// ---------------------------------------------------------------- life

void ItemCard::reset()
{
    // Returns every item value to its default before a load or a recalculation. m_itemFields and
    // m_params are deliberately left alone, because they are caches that a bulk run reuses from
    // one item to the next.
    m_id = -1;
    m_chyba = false;
    m_rateMismatch = false;
    sklad = 0;
    skupina = 0;
    popis.clear();
    katalog.clear();
    barCode.clear();
    plu.clear();
    poznamka.clear();
    zkratka.clear();
    textMJ.clear();
    identif.clear();
    obrazek.clear();
    dostupnost.clear();

    m_nakCena = 0;
    m_entered = 0;
    m_other = 0;
    m_sdph = false;
    m_zaok = NoRounding;
    m_prepocitat = false;
    m_typHodnoty = FixedMargin;
    m_marze = 0;
    m_rabat = 0;
    m_cenSkupina.clear();
    m_groupId = 0;
    m_storedSlots = LevelSlots{};
    m_levels.clear();

    // The settings' rates as the list offers them, converted again only after
    // the settings changed.
    struct RateList {
        double basic = -1, reduced = -1;
        QList<double> rates;
    };
    static RateList cached;
    const FirmSettings& settings = firmSettings();
    // The list is shared by all cards. The test for an empty list forces the first build whatever
    // the settings hold.
    if (cached.basic != settings.vatBasic || cached.reduced != settings.vatReduced ||
        cached.rates.isEmpty()) {
        cached.basic = settings.vatBasic;
        cached.reduced = settings.vatReduced;
        // Each settings rate goes through its text and back, so the list holds the same double
        // that reading the displayed text would give, and takeRate() can compare values directly.
        cached.rates = {0.0, rateFromText(rateText(settings.vatBasic)),
                        rateFromText(rateText(settings.vatReduced))};
    }
    m_rates = cached.rates;
    // Position 1 is the basic rate; the list order is 0, basic, reduced.
    m_rate = m_rates.at(1);
}

int ItemCard::itemField(const Dataset& items, int column)
{
    // A bulk run passes rows of the same query again and again: the remembered
    // index is confirmed by its name before the search through all fields.
    if (m_itemFields.empty())
        m_itemFields.assign(cItemColumnCount, -1);
    // A reference into the cache, so the assignment further down also remembers the result for the
    // next row.
    int& index = m_itemFields[size_t(column)];
    const QString& name = itemColumnNames().at(column);
    // The bounds test must come first, because the remembered index may stem from a query with
    // more columns than this one.
    if (index >= 0 && index < items.fieldCount() && items.field(index).name == name)
        return index;
    // Only Obrazek may be absent, so it alone uses the lookup that reports a missing field by a
    // negative index. That index fails the test above, and the search is repeated for each row.
    index = column == cObrazek ? items.fieldIndex(name) : items.requireField(name);
    return index;
}

void ItemCard::readDescriptive(const Dataset& items, int row)
{
    sklad = items.integer(row, itemField(items, cSklad));
    skupina = items.integer(row, itemField(items, cSkupina));
    popis = items.text(row, itemField(items, cPopis));
    katalog = items.text(row, itemField(items, cKatalog));
    barCode = items.text(row, itemField(items, cBarCode));
    plu = items.text(row, itemField(items, cPLU));
    poznamka = items.text(row, itemField(items, cPoznamka));
    zkratka = items.text(row, itemField(items, cZkratka));
    textMJ = items.text(row, itemField(items, cTextMJ));
    identif = items.text(row, itemField(items, cIdentif));
    const int picture = itemField(items, cObrazek); // an older database lacks it
    obrazek = picture >= 0 ? items.text(row, picture) : QString();
    // Going to the index and back normalises the stored code: "s" becomes "S", and an unknown code
    // becomes the empty one.
    dostupnost =
        availabilityCode(availabilityIndex(items.text(row, itemField(items, cDostupnost))));
}

// Assigns the members directly instead of calling the setters, so no reaction runs and the card
// first shows the prices as stored. Later steps decide whether they are recomputed.
void ItemCard::readPricing(const Dataset& items, int row)
{
    m_chyba = items.boolean(row, itemField(items, cChyba));
    m_zaok = int(items.integer(row, itemField(items, cZaok)));
    m_prepocitat = items.boolean(row, itemField(items, cPrepocitat));
    // May extend m_rates, so it relies on reset() having rebuilt the list for this item.
    takeRate(items.number(row, itemField(items, cSazbaDPH)));
    m_sdph = items.boolean(row, itemField(items, cSDPH));
    m_nakCena = priceEdit(items.number(row, itemField(items, cNakCena)));
    m_marze = percentEdit(items.number(row, itemField(items, cMarze)));
    m_rabat = percentEdit(items.number(row, itemField(items, cRabat)));
    m_typHodnoty = int(items.integer(row, itemField(items, cTypHodnoty)));
    const long double storedGross = priceEdit(items.number(row, itemField(items, cPrCenaSDPH)));
    const long double storedNet = priceEdit(items.number(row, itemField(items, cPrCenaBDPH)));
    // Needs m_sdph, read above. With PrCenaSDPH 121 and PrCenaBDPH 100, an item priced with VAT
    // gets entered 121 and other 100; otherwise the two change places.
    m_entered = m_sdph ? storedGross : storedNet;
    m_other = m_sdph ? storedNet : storedGross;
    m_cenSkupina = items.text(row, itemField(items, cCenSkupina));
    // The slots are kept as stored, without rounding to the edit's decimals. takeStoredGroup()
    // hands them to the pricing of the group's levels.
    for (int n = 0; n < 3; ++n) {
        LevelSlot& slot = m_storedSlots[size_t(n)];
        slot.cenHlad = items.text(row, itemField(items, cCenHlad1 + n));
        slot.prCenaSDPH = items.number(row, itemField(items, cPrCenaSDPH1 + n));
        slot.prCenaBDPH = items.number(row, itemField(items, cPrCenaBDPH1 + n));
        slot.sdph = items.boolean(row, itemField(items, cSDPH1 + n));
    }
}

void ItemCard::takeRate(double stored)
{
    // Tries the exact value first, then the displayed text, so a stored value that differs only
    // beyond 15 significant digits still counts as a listed rate. With a list of 0, 21 and 12, a
    // stored 19 is appended and sets m_rateMismatch, which stays set until reset().
    if (m_rates.contains(stored)) { // the same value gives the same text
        m_rate = stored;
        return;
    }
    const QString text = rateText(stored);
    m_rate = rateFromText(text);
    for (double r : m_rates) {
        if (rateText(r) == text)
            return;
    }
    // An older rate stays selectable, so the item keeps it.
    m_rates.append(m_rate);
    m_rateMismatch = true;
}

void ItemCard::takeStoredGroup(const std::optional<PriceGroup>& group, const Dataset& groupLevels,
                               bool imposeSettings)
{
    // Works on what readPricing() left behind: the basic price, the rate and the stored slots must
    // already be in place. Without a group the item's code is cleared as well, so a later write
    // stores no dangling reference.
    m_levels.clear();
    if (!group) {
        m_cenSkupina.clear();
        m_groupId = 0;
        return;
    }
    m_groupId = group->id;
    if (imposeSettings && !group->vlastni) {
        // Both halves are taken before m_sdph changes, since net() and gross() depend on it.
        // Entered 121 with VAT and other 100 become entered 100 and other 121 when the group
        // prices without VAT.
        const long double storedNet = net();
        const long double storedGross = gross();
        m_prepocitat = group->prepocitat;
        m_typHodnoty = group->typHodnoty;
        m_marze = percentEdit(group->marze);
        m_rabat = percentEdit(group->rabat);
        m_sdph = group->sdph;
        m_zaok = group->zaok;
        m_entered = m_sdph ? storedGross : storedNet;
        m_other = m_sdph ? storedNet : storedGross;
    }
    for (const PriceLevel& level : priceGroupLevels(groupLevels, group->id)) {
        const int row = m_levels.appendRow();
        setLevelParameters(row, level);
        // The level's price comes from the stored slots and the basic price as they stand now. If
        // nothing is returned, the row gets a default pair.
        const std::optional<PricePair> pair =
            ComputeGroupLevelPrice(groupLevels, group->id, level.zkratka, m_sdph, m_storedSlots,
                                   m_rate, m_entered, m_nakCena);
        setLevelPrice(row, pair.value_or(PricePair{}));
    }
    m_levels.first();
}

int ItemCard::load(qint64 itemId)
{
    // Clearing first means that a missing item leaves an empty card with ID -1, not the previous
    // item's data.
    reset();
    const Dataset item = m_connection->query(kItemById, {{Col::ID, itemId}});
    if (item.isEmpty()) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return -1;
    }
    m_id = itemId;
    readDescriptive(item, 0);
    readPricing(item, 0);

    // Both stay empty when the item has no group or its code is no longer found; takeStoredGroup()
    // then clears the code and leaves no levels.
    std::optional<PriceGroup> group;
    Dataset groupLevels;
    if (!m_cenSkupina.isEmpty()) {
        const Dataset groups =
            m_connection->query(QStringLiteral("SELECT * FROM CenSkup WHERE Zkratka = :Zkratka"),
                                {{Col::Zkratka, m_cenSkupina}});
        group = findPriceGroupByCode(groups, m_cenSkupina);
        if (group)
            groupLevels = m_connection->query(priceGroupLevelsStatement(group->id));
    }
    // The group's settings are not imposed here, so opening a card shows the item's own margin,
    // rounding and price type. Only an item marked Chyba has its prices recomputed, and the mark
    // stays until the card is saved.
    takeStoredGroup(group, groupLevels, false);
    if (m_chyba)
        recalculateAll();
    return 0;
}

// Reads only the pricing fields, so the descriptive members are blank afterwards and this card
// must not be passed on to save(). Nothing is queried: the item, groups and levels come from the
// caller, which keeps a bulk run to one UPDATE per item.
int ItemCard::recalculate(const Dataset& items, int row, const Dataset& groups,
                          const Dataset& levels)
{
    reset();
    m_id = items.integer(row, Col::ID);
    readPricing(items, row);
    takeStoredGroup(findPriceGroupByCode(groups, m_cenSkupina), levels, true);
    recalculateAll();

    // The map is reused between items. This is sound because setPricingParams() writes the same
    // set of keys each time, so no value of the previous item remains.
    setPricingParams(m_params);
    m_params.insert(QStringLiteral("Chyba"), false);
    static const QString update = QString::fromUtf8(kRecalculateItemUpdate);
    // On failure m_chyba keeps the value read from the row.
    if (!updateRow(*m_connection, update + QString::number(m_id), m_params,
                   QStringLiteral("Zasoby")))
        return -1;
    m_chyba = false;
    return 0;
}

// The group may have been deleted while the card was open, so its code is looked up again just
// before saving. Clearing the levels too makes the slots get stored from an empty level table.
void ItemCard::dropVanishedGroup()
{
    if (m_cenSkupina.isEmpty())
        return;
    const QVariant id =
        m_connection->scalar(QStringLiteral("SELECT ID FROM CenSkup WHERE Zkratka = :Zkratka"),
                             {{Col::Zkratka, m_cenSkupina}});
    if (id.isValid())
        return;
    // The group's levels went with it.
    m_cenSkupina.clear();
    m_groupId = 0;
    m_levels.clear();
}

void ItemCard::setPricingParams(QVariantMap& p) const
{
    // Prices, margin and rabat are narrowed to double because QVariant has no long double type.
    // Chyba is not set here; both callers add it.
    p.insert(Col::NakCena, double(m_nakCena));
    p.insert(QStringLiteral("PrCenaSDPH"), double(gross()));
    p.insert(QStringLiteral("PrCenaBDPH"), double(net()));
    p.insert(Col::SDPH, m_sdph);
    p.insert(Col::SazbaDPH, m_rate);
    p.insert(QStringLiteral("Nakladova"), false);
    p.insert(Col::Zaok, m_zaok);
    p.insert(QStringLiteral("Marze"), double(m_marze));
    p.insert(QStringLiteral("Rabat"), double(m_rabat));
    p.insert(QStringLiteral("CenSkupina"), m_cenSkupina);
    p.insert(Col::Prepocitat, m_prepocitat);
    p.insert(Col::TypHodnoty, m_typHodnoty);
    // The slots are built from the current level table, not from m_storedSlots, so group changes
    // and prices entered by hand reach the database.
    const LevelSlots stored = StoreLevelSlots(levelRows());
    for (size_t n = 0; n < 3; ++n) {
        const LevelSlot& slot = stored[n];
        // The first index of kSlotParams selects the column: 0 price with VAT, 1 price without
        // VAT, 2 the VAT flag, 3 the level code. The second is the slot.
        p.insert(kSlotParams[0][n], slot.prCenaSDPH);
        p.insert(kSlotParams[1][n], slot.prCenaBDPH);
        p.insert(kSlotParams[2][n], slot.sdph);
        p.insert(kSlotParams[3][n], slot.cenHlad);
    }
}

qint64 ItemCard::save(bool adding)
{
    // Must run before the parameters are collected, since it can clear the group code and the
    // levels they are taken from.
    dropVanishedGroup();
    QVariantMap params;
    setPricingParams(params);
    params.insert(QStringLiteral("Chyba"), false);
    const QStringList texts = {popis, katalog, barCode, poznamka,   textMJ,
                               plu,   zkratka, identif, dostupnost, obrazek};
    QStringList columns;
    for (size_t i = 0; i < std::size(kTextColumns); ++i) {
        const TextColumn& c = kTextColumns[i];
        const QString value = texts.at(int(i));
        params.insert(QLatin1String(c.name), c.limit > 0 ? value.left(c.limit) : value);
    }
    // Taken before Sklad and Skupina are added, so an UPDATE cannot move the item to another
    // place.
    columns = params.keys();

    if (adding) {
        params.insert(QStringLiteral("Sklad"), sklad);
        params.insert(QStringLiteral("Skupina"), skupina);
        // The column list and the placeholders come from the same key list, so they agree in
        // order; keys Marze and Zaok give "(Marze, Zaok) VALUES (:Marze, :Zaok)".
        const QStringList names = params.keys();
        const QString sql = QStringLiteral("INSERT INTO Zasoby (") +
                            names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (:") +
                            names.join(QStringLiteral(", :")) + QStringLiteral(")");
        const qint64 id = insertRow(*m_connection, sql, params, QStringLiteral("Zasoby"));
        if (id < 0)
            return -1;
        // From here on the card stands for the new row, so a further save(false) updates the copy
        // and not the item it was loaded from.
        m_id = id;
    } else {
        QStringList assignments;
        for (const QString& c : columns)
            assignments.append(c + QStringLiteral(" = :") + c);
        const QString sql = QStringLiteral("UPDATE Zasoby SET ") +
                            assignments.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE ID = ") + QString::number(m_id);
        if (!updateRow(*m_connection, sql, params, QStringLiteral("Zasoby")))
            return -1;
    }
    m_chyba = false;
    return m_id;
}

// ---------------------------------------------------------------- checks

QString ItemCard::descriptionMessage() const
{
    // A description made only of spaces counts as blank.
    if (popis.trimmed().isEmpty())
        return QStringLiteral("Musíte vyplnit popis položky.");
    return QString();
}

QString ItemCard::rateMismatchMessage() const
{
    if (!m_rateMismatch)
        return QString();
    return QStringLiteral(
        "Upozornění: sazba DPH na kartě neodpovídá aktuálně nastavené sazbě v programu!");
}

ItemCard::PictureName ItemCard::pictureStoreName(const QString& fileName)
{
    // Only the last path component is measured. The suffix is the part after the last dot, so
    // "a.tar.gz" keeps ".gz".
    const QFileInfo info(fileName);
    const QString full = info.fileName();
    PictureName result{full, QString()};
    if (full.size() <= kPictureNameLimit)
        return result;
    const QString suffix = info.suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // Characters left for the base name. A 36-character name ending in ".png" has a base of 32,
    // which is cut to 26 so that the result is 30 with its extension. An extension of 30
    // characters or more leaves no room, and the whole name is cut instead.
    const qsizetype keep = kPictureNameLimit - extension.size();
    if (keep < 1)
        result.name = full.left(kPictureNameLimit);
    else
        result.name = full.left(full.size() - extension.size()).left(keep) + extension;
    result.warning = QStringLiteral("Maximální délka názvu souboru včetně přípony je ") +
                     QString::number(kPictureNameLimit) +
                     QStringLiteral(" znaků. Do interního úložiště obrázků bude soubor "
                                    "zkopírován s oříznutým názvem \"") +
                     result.name + QStringLiteral("\".");
    return result;
}

const QStringList& ItemCard::availabilityTexts()
{
    // Parallel to the codes in availabilityCode(): an index means the same availability in both,
    // so entries must be added to both at the same position.
    static const QStringList texts = {
        QStringLiteral("<neuvedeno>"),       QStringLiteral("S - skladem"),
        QStringLiteral("O - na objednávku"), QStringLiteral("N - dočasně nedostupné"),
        QStringLiteral("P - doprodej"),      QStringLiteral("X - vyřazeno")};
    return texts;
}

QString ItemCard::availabilityCode(int index)
{
    static const char* const codes[] = {"", "S", "O", "N", "P", "X"};
    if (index < 0 || index >= int(std::size(codes)))
        return QString();
    return QLatin1String(codes[index]);
}

int ItemCard::availabilityIndex(const QString& stored)
{
    // The search ignores case and starts at 1, so an empty or unknown code falls through to 0.
    const QString code = stored.toUpper();
    for (int i = 1; i < availabilityTexts().size(); ++i) {
        if (code == availabilityCode(i))
            return i;
    }
    return 0;
}

QString ItemCard::rateText(double rate)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads as 0.3. The group separator
    // is left out and the decimal separator follows the default locale.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(rate, 'g', 15);
}

double ItemCard::rateFromText(const QString& text)
{
    // Must use the same locale as rateText() for the round trip to hold. Text that is not a number
    // gives 0.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toDouble(text);
}

QStringList ItemCard::rateTexts() const
{
    QStringList texts;
    for (double r : m_rates)
        texts.append(rateText(r));
    return texts;
}

// ---------------------------------------------------------------- reactions

void ItemCard::setPurchasePrice(long double value)
{
    m_nakCena = priceEdit(value);
    purchaseInputsChanged();
}

void ItemCard::setMargin(long double value)
{
    m_marze = percentEdit(value);
    purchaseInputsChanged();
}

void ItemCard::setRabat(long double value)
{
    m_rabat = percentEdit(value);
    purchaseInputsChanged();
}

void ItemCard::setValueType(int typHodnoty)
{
    m_typHodnoty = typHodnoty;
    purchaseInputsChanged();
}

void ItemCard::setRecalculates(bool on)
{
    // Only the change from unchecked to checked recomputes. Unchecking, or setting the same state
    // again, leaves the prices as they are.
    const bool becameChecked = on && !m_prepocitat;
    m_prepocitat = on;
    if (becameChecked)
        purchaseInputsChanged();
}

void ItemCard::setEnteredPrice(long double value)
{
    m_entered = priceEdit(value);
    basicPriceChanged();
}

// The entered number is kept and reinterpreted: 100 without VAT becomes 100 with VAT, and the
// other half is derived anew. ApplyPriceGroup() instead swaps the halves so that the price itself
// is preserved.
void ItemCard::setPriceWithVat(bool withVat)
{
    m_sdph = withVat;
    basicPriceChanged();
}

void ItemCard::setRounding(int zaok)
{
    m_zaok = zaok;
    basicPriceChanged();
}

void ItemCard::setRate(double rate)
{
    takeRate(rate);
    basicPriceChanged();
}

void ItemCard::recalculateAll()
{
    // The order matters: the purchase price may replace the entered half, the other half is then
    // derived from it, and the levels are priced last from the finished basic price.
    if (m_prepocitat)
        recomputeFromPurchase();
    completeBasePrice();
    ComputeLevelPrices();
}

void ItemCard::purchaseInputsChanged()
{
    // With recalculation off the basic price stays untouched, but the levels are still repriced
    // because the purchase price is one of their inputs.
    if (m_prepocitat)
        recomputeFromPurchase();
    ComputeLevelPrices();
}

void ItemCard::basicPriceChanged()
{
    // The entered price is not rebuilt from the purchase price even when recalculation is on, so a
    // price typed by hand holds until a purchase input changes or recalculateAll() runs.
    completeBasePrice();
    ComputeLevelPrices();
}

void ItemCard::recomputeFromPurchase()
{
    // Replaces both halves, including an entered price typed by hand. VAT and rounding are applied
    // inside PriceFromPurchase(); priceEdit() then limits the results to four decimals.
    const PricePair pair = PriceFromPurchase(m_nakCena, m_typHodnoty, m_marze, m_rabat, m_rate,
                                             RoundingDecimals(m_zaok));
    m_entered = priceEdit(m_sdph ? pair.gross : pair.net);
    m_other = priceEdit(m_sdph ? pair.net : pair.gross);
}

void ItemCard::completeBasePrice()
{
    // Writes only the derived half; m_entered is the input and stays as it is.
    m_other = priceEdit(CompleteBasePrice(m_entered, m_sdph, m_rate, RoundingDecimals(m_zaok)));
}

long double ItemCard::profit(long double quantity) const
{
    // Compares prices without VAT: 10 pieces at 120 net bought for 100 give 200. The result is
    // negative when the price lies below the purchase price.
    return quantity * (net() - m_nakCena);
}

long double ItemCard::levelProfit(int row, long double quantity) const
{
    return quantity * (levelPrice(row).net - m_nakCena);
}

// ---------------------------------------------------------------- levels

PriceLevel ItemCard::level(int row) const
{
    PriceLevel level;
    level.zkratka = m_levels.text(row, lZkratka);
    level.hodnota = m_levels.number(row, lHodnota);
    level.typHodnoty = int(m_levels.integer(row, lTypHodnoty));
    level.vychCena = int(m_levels.integer(row, lVychCena));
    level.zaok = int(m_levels.integer(row, lZaok));
    level.prepocitat = m_levels.boolean(row, lPrepocitat);
    level.sdph = m_levels.boolean(row, lSDPH);
    return level;
}

PricePair ItemCard::levelPrice(int row) const
{
    // The pair is ordered net first, then gross, the same order in which setFixedLevelPrice()
    // builds it.
    return {m_levels.number(row, lPrCenaBDPH), m_levels.number(row, lPrCenaSDPH)};
}

void ItemCard::setLevelParameters(int row, const PriceLevel& level)
{
    m_levels.setValue(row, lZkratka, level.zkratka);
    m_levels.setValue(row, lHodnota, level.hodnota);
    m_levels.setValue(row, lTypHodnoty, level.typHodnoty);
    m_levels.setValue(row, lVychCena, level.vychCena);
    m_levels.setValue(row, lZaok, level.zaok);
    m_levels.setValue(row, lPrepocitat, level.prepocitat);
    m_levels.setValue(row, lSDPH, level.sdph);
    // Writing the parameters also clears the removal mark, which is how ApplyPriceGroup()
    // recognises the rows that the new group still has.
    m_levels.setValue(row, lSmazat, false);
}

std::vector<LevelRow> ItemCard::levelRows() const
{
    std::vector<LevelRow> rows;
    rows.reserve(size_t(m_levels.rowCount()));
    for (int r = 0; r < m_levels.rowCount(); ++r) {
        const PricePair pair = levelPrice(r);
        rows.push_back({level(r), pair.net, pair.gross});
    }
    return rows;
}

void ItemCard::setLevelPrice(int row, const PricePair& pair)
{
    m_levels.setValue(row, lPrCenaBDPH, double(pair.net));
    m_levels.setValue(row, lPrCenaSDPH, double(pair.gross));
}

void ItemCard::ComputeLevelPrices()
{
    // The row's current pair is itself an input to LevelPrice(), so a row must hold a price before
    // this runs; appended rows are given one at once.
    for (int r = 0; r < m_levels.rowCount(); ++r)
        setLevelPrice(r, LevelPrice(level(r), levelPrice(r), m_sdph, m_entered, m_nakCena, m_rate));
}

bool ItemCard::setFixedLevelPrice(int row, long double price, bool withVat)
{
    const PriceLevel fixed = level(row);
    if (!fixed.isFixed())
        return false;
    const int d = RoundingDecimals(fixed.zaok);
    // The half typed by hand is kept to four decimals, and the level's own rounding applies only
    // to the derived half. Other rows are not repriced.
    const long double entered = priceEdit(price);
    if (withVat)
        setLevelPrice(row, {RoundPrice(NetFromGross(m_rate, entered), d), entered});
    else
        setLevelPrice(row, {entered, RoundPrice(GrossFromNet(m_rate, entered), d)});
    return true;
}

void ItemCard::ApplyPriceGroup(qint64 groupId)
{
    // An ID that finds no group clears the code, the ID and the levels but leaves the basic price
    // and the pricing settings unchanged.
    const std::optional<PriceGroup> group = readPriceGroupById(*m_connection, groupId);
    if (!group) {
        m_cenSkupina.clear();
        m_groupId = 0;
        m_levels.clear();
        return;
    }
    m_cenSkupina = group->zkratka;
    m_groupId = group->id;
    if (!group->vlastni) {
        // The price the card shows stays the same price; only what was entered changes.
        const long double n = net();
        const long double g = gross();
        m_zaok = group->zaok;
        m_sdph = group->sdph;
        m_entered = m_sdph ? g : n;
        m_other = m_sdph ? n : g;
        m_prepocitat = group->prepocitat;
        m_typHodnoty = group->typHodnoty;
        m_marze = percentEdit(group->marze);
        m_rabat = percentEdit(group->rabat);
        // The group's rounding may differ from the card's, so the derived half is computed again
        // even though both halves were just carried over.
        completeBasePrice();
        if (m_prepocitat) {
            recomputeFromPurchase();
            ComputeLevelPrices();
        }
    }

    const Dataset groupLevels = m_connection->query(priceGroupLevelsStatement(group->id));
    if (groupLevels.isEmpty()) {
        m_levels.clear();
        return;
    }
    // Marks every row, unmarks those the group still has and removes the rest. With rows A and B
    // and a group of B and C, A is removed, B keeps its row with its price, and C is appended.
    for (int r = 0; r < m_levels.rowCount(); ++r)
        m_levels.setValue(r, lSmazat, true);
    for (int g = 0; g < groupLevels.rowCount(); ++g) {
        const PriceLevel level = readPriceLevel(groupLevels, g);
        int row = m_levels.find(kZkratka, level.zkratka, LocateMode::Exact);
        if (row < 0) {
            row = m_levels.appendRow();
            setLevelPrice(row, PricePair{});
        }
        setLevelParameters(row, level);
    }
    // Runs from the last row down, so removing a row does not shift the ones still to be checked.
    for (int r = m_levels.rowCount() - 1; r >= 0; --r) {
        if (m_levels.boolean(r, lSmazat))
            m_levels.removeRow(r);
    }
    ComputeLevelPrices();
    m_levels.first();
}

// ---------------------------------------------------------------- RecalculateItem

namespace {

const QString kAllGroups = QStringLiteral("SELECT * FROM CenSkup");

} // namespace

// Uses a temporary card on the given connection, so the shared hidden card and the tables of the
// open firm are not involved.
int RecalculateItem(Connection& connection, const Dataset& groups, const Dataset& levels,
                    qint64 itemId)
{
    const Dataset item = connection.query(kItemById, {{Col::ID, itemId}});
    if (item.isEmpty()) {
        ui().error(saveFailedMessage(QStringLiteral("Zasoby")));
        return -1;
    }
    ItemCard card(connection);
    return card.recalculate(item, 0, groups, levels);
}

namespace {

// What a recalculation on the firm connection reads: all price groups in
// adqCenSkup and all their levels in mtCenSkupPol, as a bulk run opens them.
void openPriceGroupsForRecalculation()
{
    DataModule& data = db();
    // An open table is used as it is and not read again, so a bulk run pays for this query once.
    if (!data.adqCenSkup.isOpen()) {
        data.adqCenSkup.setQuery(&data.agenda, kAllGroups);
        data.adqCenSkup.open();
    }
    // The level table may be open for a single group. Comparing its statement with the one for all
    // groups detects that and loads the full set.
    if (!data.mtCenSkupPol.isOpen() || data.mtCenSkupPol.sql() != priceGroupLevelsStatement(0))
        LoadPriceGroupLevels(0);
}

// One hidden card for all recalculations, as the long-lived card window was.
ItemCard& hiddenCard()
{
    // Created on first use and kept for the rest of the run, so its field indexes and parameter
    // map carry over between calls. It is not deleted, so no destructor runs for it when static
    // objects are torn down.
    static ItemCard* card = new ItemCard(db().agenda);
    return *card;
}

} // namespace

int RecalculateItem(const Dataset& items, int row)
{
    // Has to come first, because recalculate() takes the two tables as they are and would drop the
    // group of an item whose group is not among the rows.
    openPriceGroupsForRecalculation();
    return hiddenCard().recalculate(items, row, db().adqCenSkup, db().mtCenSkupPol);
}

int RecalculateItem(qint64 itemId)
{
    // Reads the row itself and passes it on, so a single item and a row of a bulk run go through
    // the same recalculation.
    const Dataset item = db().agenda.query(kItemById, {{Col::ID, itemId}});
    if (item.isEmpty()) {
        ui().error(saveFailedMessage(QStringLiteral("Zasoby")));
        return -1;
    }
    return RecalculateItem(item, 0);
}
