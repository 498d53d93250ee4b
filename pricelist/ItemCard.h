#pragma once

#include "pricelist/PriceGroupTables.h"
#include "pricelist/Pricing.h"
#include "store/Dataset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Connection;

// What the price-list item card (TfrmKartaZasoby) edits, without its widgets: the
// descriptive fields, the pricing fields with the reactions that keep the prices
// consistent, the level table mtSezCenHlad, loading an item and saving it.
//
// Values that the card shows in numeric edits are held as the edits hold them:
// prices to four decimals, margin and rabat to two. The recalculation of an item
// without a window (RecalculateItem) runs on a hidden card.
class ItemCard {
public:
    // Fields of the level table mtSezCenHlad.
    static const QString kZkratka, kHodnota, kTypHodnoty, kVychCena, kZaok, kPrepocitat, kSDPH,
        kPrCenaBDPH, kPrCenaSDPH, kSmazat;

    explicit ItemCard(Connection& connection);
    ItemCard(); // on the open firm (db().agenda)

    // ---- the card's life
    // Empty card: no texts, prices, margin and rabat 0, "bez daně", "nezaokrouhlovat",
    // "pevné marže", no recalculation, no group, no levels, availability
    // "<neuvedeno>"; the rate list "0", basic, reduced of the settings with the
    // basic rate selected.
    void reset();
    // Loads an item for editing or copying: the descriptive fields, the pricing
    // fields, the item's price group (a group that no longer exists is dropped) and
    // its levels priced from the group; the full recomputation when the item is
    // marked as not recalculated (Chyba). -1 after the refresh warning when the
    // item is gone.
    int load(qint64 itemId);
    // Saves the card: an INSERT of every column for a new or copied item (into
    // `sklad` and `skupina`), an UPDATE of the same columns except those two for
    // an edited one. The level slots are stored from the level table, Chyba is
    // cleared and a price group that no longer exists is removed. Returns the
    // item's ID, or -1 after the save failure message.
    qint64 save(bool adding);
    // The silent recalculation of a stored item, given as a row of a query on
    // Zasoby: load, impose the price group's settings (unless it leaves them to the
    // items), rebuild and price the levels, recompute and update the item.
    // `groups` holds all price groups (CenSkup), `levels` their level rows
    // (CenSkupPol). 0, or -1 after a message.
    int recalculate(const Dataset& items, int row, const Dataset& groups, const Dataset& levels);

    qint64 id() const { return m_id; } // -1 for a card not loaded from an item

    // ---- checks whose messages the window shows
    // "Musíte vyplnit popis položky." for a blank description, else empty.
    QString descriptionMessage() const;
    // After load(): the warning for a VAT rate that is neither 0 nor a settings
    // rate (the rate stays in the list), else empty.
    QString rateMismatchMessage() const;
    struct PictureName {
        QString name;    // the name to store, at most 30 characters
        QString warning; // shown when the name had to be shortened
    };
    // The name under which a chosen picture file goes into the picture store.
    static PictureName pictureStoreName(const QString& fileName);
    static constexpr int kPictureNameLimit = 30;

    // ---- descriptive fields (no reactions)
    qint64 sklad = 0;
    qint64 skupina = 0;
    QString popis, katalog, barCode, plu, poznamka, zkratka, textMJ, identif, obrazek;
    // Availability: "", "S", "O", "N", "P" or "X".
    QString dostupnost;
    static const QStringList& availabilityTexts(); // "<neuvedeno>", "S - skladem", ...
    static QString availabilityCode(int index);
    static int availabilityIndex(const QString& stored); // anything unknown -> 0
    bool chyba() const { return m_chyba; }

    // ---- pricing fields with the card's reactions
    long double purchasePrice() const { return m_nakCena; }
    long double enteredPrice() const { return m_entered; } // the first price field
    long double otherPrice() const { return m_other; }     // the derived one
    bool priceWithVat() const { return m_sdph; }           // the entered price is with VAT
    long double net() const { return m_sdph ? m_other : m_entered; }
    long double gross() const { return m_sdph ? m_entered : m_other; }
    double rate() const { return m_rate; }
    const QList<double>& rates() const { return m_rates; }
    QStringList rateTexts() const;
    int rounding() const { return m_zaok; }
    bool recalculates() const { return m_prepocitat; }
    int valueType() const { return m_typHodnoty; }
    long double margin() const { return m_marze; }
    long double rabat() const { return m_rabat; }
    const QString& priceGroupCode() const { return m_cenSkupina; }
    qint64 priceGroupId() const { return m_groupId; } // 0 without a group

    // Purchase price, margin, rabat, value type, the recalculation check box (when
    // it becomes checked): the basic price from the purchase price when
    // recalculation is on, then the level prices.
    void setPurchasePrice(long double value);
    void setMargin(long double value);
    void setRabat(long double value);
    void setValueType(int typHodnoty);
    void setRecalculates(bool on);
    // Entered price, its type, rounding, rate: the other basic price, then the
    // level prices. A new type keeps the entered number and changes its meaning.
    void setEnteredPrice(long double value);
    void setPriceWithVat(bool withVat);
    void setRounding(int zaok);
    // A rate of the list (an unknown rate is added to it).
    void setRate(double rate);
    // "Znovu přepočítat": from the purchase price when recalculation is on, the
    // other basic price, the level prices.
    void recalculateAll();

    // "Skutečnost": the margin and rabat the basic price gives.
    long double actualMargin() const { return ActualMargin(net(), m_nakCena); }
    long double actualRabat() const { return ActualRabat(net(), m_nakCena); }
    // Profit calculator: q x (price without VAT - purchase price) for the basic
    // price and for a level row.
    long double profit(long double quantity) const;
    long double levelProfit(int row, long double quantity) const;

    // ---- price group and levels
    // Applies a chosen price group (0: "Zrušení cenové skupiny"): its code, its
    // settings unless it leaves them to the items, and its levels; a fixed level
    // the card already had keeps its hand-entered price.
    void ApplyPriceGroup(qint64 groupId);
    // Prices every level row from the card's current values.
    void ComputeLevelPrices();
    // The level table mtSezCenHlad.
    const Dataset& levels() const { return m_levels; }
    int levelCount() const { return m_levels.rowCount(); }
    PriceLevel level(int row) const;
    PricePair levelPrice(int row) const;
    std::vector<LevelRow> levelRows() const;
    // The fixed level price dialog's OK: the price entered by hand (with VAT when
    // `withVat`) and the other half derived with the card's rate and the level's
    // rounding. False, with nothing changed, for a computed level.
    bool setFixedLevelPrice(int row, long double price, bool withVat);
    static const char* const kOnlyFixedLevels; // the dialog's refusal

    // Texts of rates: the locale's conversion, and back.
    static QString rateText(double rate);
    static double rateFromText(const QString& text);

private:
    // Index of a column the card reads (see ItemColumn in the source).
    int itemField(const Dataset& items, int column);
    void readPricing(const Dataset& items, int row);
    void readDescriptive(const Dataset& items, int row);
    void takeRate(double stored);
    // Steps 2 and 3 of loading: the item's price group found (or dropped) and the
    // level rows rebuilt from its levels.
    void takeStoredGroup(const std::optional<PriceGroup>& group, const Dataset& groupLevels,
                         bool imposeSettings);
    void purchaseInputsChanged();
    void basicPriceChanged();
    void recomputeFromPurchase();
    void completeBasePrice();
    void setLevelPrice(int row, const PricePair& pair);
    void setLevelParameters(int row, const PriceLevel& level);
    void dropVanishedGroup();
    void setPricingParams(QVariantMap& params) const;

    Connection* m_connection;
    qint64 m_id = -1;
    bool m_chyba = false;
    bool m_rateMismatch = false;

    long double m_nakCena = 0;
    long double m_entered = 0;
    long double m_other = 0;
    bool m_sdph = false;
    double m_rate = 0;
    QList<double> m_rates;
    int m_zaok = NoRounding;
    bool m_prepocitat = false;
    int m_typHodnoty = FixedMargin;
    long double m_marze = 0;
    long double m_rabat = 0;
    QString m_cenSkupina;
    qint64 m_groupId = 0;
    LevelSlots m_storedSlots{}; // the slots as loaded

    Dataset m_levels;              // mtSezCenHlad
    std::vector<int> m_itemFields; // field indexes of the last item query
    QVariantMap m_params;          // the statement parameters, reused
};

// The silent recalculation of one item (used by repricing and the import run):
// a hidden card loads the item, imposes its price group, recomputes its prices
// and updates it with
// "UPDATE Zasoby SET NakCena = :NakCena, ... WHERE ID = " + ID.
// No record lock, no working window, no refresh of the price list. The price
// groups are read from db().adqCenSkup (opened on all groups when it is closed)
// and their levels from db().mtCenSkupPol (all levels are loaded when it holds
// fewer). 0, or -1 after a message.
int RecalculateItem(qint64 itemId);
// The same for an item the caller has already read: a row of a query on Zasoby
// (a bulk run reads its selection once).
int RecalculateItem(const Dataset& items, int row);
// The same on any firm connection with the given tables of groups and levels.
int RecalculateItem(Connection& connection, const Dataset& groups, const Dataset& levels,
                    qint64 itemId);
// The statement RecalculateItem writes (without the ID).
extern const char* const kRecalculateItemUpdate;
