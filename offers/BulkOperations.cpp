/*
 * Applies one change to many rows of an offer's items table: a new discount, margin or rabat, or a
 * new price taken from the price list. Both operations fix the set of rows first, then read each
 * row into an OfferItem, change it, let RecalculateOfferItem derive the dependent amounts and
 * write it back. Some of the rows passed over become lines of text for the caller to show. The
 * current row is put back at the end, and so are the marks where they had to be cleared.
 */
#include "offers/BulkOperations.h"

#include "offers/ItemPricing.h"
#include "offers/OfferItem.h"
#include "pricelist/PriceListColumns.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Ui.h"

#include <optional>
#include <vector>

namespace {

const char kClearMarginQuestion[] =
    "Varování - vynulování marže způsobí nastavení prodejních cen na hodnoty cen nákupních. "
    "Pokračovat ?";
const char kClearRabatQuestion[] =
    "Varování - vynulování rabatu způsobí nastavení prodejních cen na hodnoty cen nákupních. "
    "Pokračovat ?";
const char kZeroPurchaseHeader[] =
    "Upozornění: následující položky mají nulovou nákupní cenu - u těchto položek nebyla marže "
    "(resp. rabat) nastavena, protože výsledkem by byla nulová prodejní cena položky:";
const char kNotUpdatedHeader[] = "Upozornění - nebylo možné aktualizovat tyto položky:";
const char kWorking[] = "Aktualizace cen, prosím čekejte...\r";

const QString kBullet = QStringLiteral("• ");

// The rows a bulk operation visits, in the grid's order: the marked ones when any
// are marked, otherwise all. Storage rows, so that a re-sort cannot move them.
std::vector<int> rowsToVisit(const Dataset& items)
{
    std::vector<int> rows;
    const bool onlyMarked = items.markedCount() > 0;
    for (int row = 0; row < items.rowCount(); ++row) {
        if (!onlyMarked || items.isMarked(row))
            rows.push_back(items.storageRow(row));
    }
    return rows;
}

// Keeps the current row of the items table across an operation.
class CurrentRowKeeper {
public:
    // Remembers the storage row, as the view position may change while rows are written; -1 stands
    // for no current row. The table must outlive the keeper.
    explicit CurrentRowKeeper(Dataset& items)
        : m_items(items),
          m_storageRow(items.currentRow() >= 0 ? items.storageRow(items.currentRow()) : -1)
    {
    }
    ~CurrentRowKeeper()
    {
        if (m_storageRow < 0)
            return;
        const int row = m_items.viewPosition(m_storageRow);
        // A remembered row that has no view position is not made current.
        if (row >= 0)
            m_items.setCurrentRow(row);
    }
    CurrentRowKeeper(const CurrentRowKeeper&) = delete;
    CurrentRowKeeper& operator=(const CurrentRowKeeper&) = delete;

private:
    Dataset& m_items;
    int m_storageRow;
};

double currentValue(const OfferItem& item, BulkKind kind)
{
    switch (kind) {
    case BulkKind::Margin:
        return item.marze;
    case BulkKind::Rabat:
        return item.rabat;
    default:
        return item.sleva;
    }
}

// The counterpart of currentValue. The two switches must agree on the field for a kind, or Add
// would read one field and write another.
void setValue(OfferItem& item, BulkKind kind, double value)
{
    switch (kind) {
    case BulkKind::Margin:
        item.marze = value;
        break;
    case BulkKind::Rabat:
        item.rabat = value;
        break;
    default:
        item.sleva = value;
        break;
    }
}

// Margin and rabat derive the sale price from the purchase price; on a zero
// purchase price that would make the price 0 (clearing a rabat is harmless).
bool needsPurchasePrice(BulkMode mode, BulkKind kind)
{
    if (kind == BulkKind::Margin)
        return true;
    return kind == BulkKind::Rabat && mode != BulkMode::Clear;
}

// The headers are put in up front, so a list holding nothing else counts as empty: with 2 header
// lines, size 2 gives an empty list and size 3 comes back whole.
QStringList linesOrNothing(const QStringList& lines, int headerLines)
{
    return lines.size() > headerLines ? lines : QStringList();
}

// The recalculation after a bulk change of `kind`.
ItemRecalc recalcAfter(BulkKind kind)
{
    switch (kind) {
    case BulkKind::Discount:
        return ItemRecalc::AfterDiscount;
    case BulkKind::Margin:
        return ItemRecalc::AfterMargin;
    case BulkKind::Rabat:
        return ItemRecalc::AfterRabat;
    }
    // Reached only by a value outside the enum, as the named kinds have returned above.
    return ItemRecalc::Standard;
}

QString itemLine(const OfferItem& item, const QString& reason)
{
    return kBullet + item.popis + QStringLiteral(" (ID ") + QString::number(item.cisloKarty) +
           QStringLiteral(") - ") + reason;
}

} // namespace

// Set takes the value as it is, Add puts it on top of the item's own and Clear leaves 0: a value
// of 5 on a discount of 10 gives 5, 15 or 0. A refused question and a run without remarks both
// return an empty list; `cancelled` tells them apart.
QStringList BulkSetItemValue(Dataset& items, BulkMode mode, BulkKind kind, double value,
                             bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    // Clearing a discount asks nothing, because its recalculation leaves the sale price before
    // discount as it is, whereas margin and rabat derive that price anew.
    if (mode == BulkMode::Clear && kind != BulkKind::Discount) {
        const char* question =
            kind == BulkKind::Margin ? kClearMarginQuestion : kClearRabatQuestion;
        if (!ui().confirm(QString::fromUtf8(question))) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
    }

    QStringList lines{QString::fromUtf8(kZeroPurchaseHeader), QString()};
    CurrentRowKeeper keeper(items);
    for (const int storageRow : rowsToVisit(items)) {
        // Looked up for each row in turn, since writing an earlier one may have changed the order.
        const int row = items.viewPosition(storageRow);
        OfferItem item = readOfferItem(items, row);
        // Locked items are passed over without a line here, while ApplyLevelToItems lists them.
        if (item.ignorHr)
            continue;
        double newValue = 0;
        if (mode == BulkMode::Set)
            newValue = value;
        else if (mode == BulkMode::Add)
            newValue = value + currentValue(item, kind);
        // Tested before anything is set, so a listed item keeps its old percentage as well as its
        // price.
        if (needsPurchasePrice(mode, kind) && item.nakCena == 0) {
            lines << kBullet + item.popis;
            continue;
        }
        setValue(item, kind, newValue);
        RecalculateOfferItem(item, recalcAfter(kind));
        writeOfferItem(items, row, item);
    }
    return linesOrNothing(lines, 2);
}

// With ItemLevel each item is looked up under its own cenHladina and effectiveLevel is not used.
// With OfferLevel effectiveLevel applies to the visited items, and an empty one stands for the
// basic sale price.
QStringList ApplyLevelToItems(Dataset& items, LevelSource source, ItemScope scope,
                              const QString& effectiveLevel)
{
    const bool keepItemLevels = source == LevelSource::ItemLevel;
    if (items.rowCount() == 0)
        return {};

    // Every item is visited; the user's marks come back afterwards in their order.
    std::vector<int> savedMarks;
    // Without marks rowsToVisit returns the whole table. In the other scope the marks stay
    // untouched and savedMarks is empty, so Restore has nothing to do.
    if (scope == ItemScope::All) {
        for (const int row : items.markedRows())
            savedMarks.push_back(items.storageRow(row));
        items.clearMarks();
    }

    // The marks come back on every way out, an engine error included; so does the
    // working window go.
    struct Restore {
        Dataset& items;
        const std::vector<int>& marks;
        ~Restore()
        {
            for (const int storageRow : marks) {
                const int row = items.viewPosition(storageRow);
                if (row >= 0)
                    items.setMarked(row, true);
            }
        }
    } restore{items, savedMarks};
    std::optional<WorkingScope> working; // shown from the first item on

    QStringList lines{QString::fromUtf8(kNotUpdatedHeader), QString()};
    {
        CurrentRowKeeper keeper(items);
        Dataset zasoby;
        for (const int storageRow : rowsToVisit(items)) {
            const int row = items.viewPosition(storageRow);
            OfferItem item = readOfferItem(items, row);
            const QString text = QString::fromUtf8(kWorking) + item.popis;
            if (working)
                working->setText(text);
            else
                working.emplace(text);
            // An item without a card number has no price-list row to look up, so it is skipped
            // without a line.
            if (item.cisloKarty == 0)
                continue;
            if (item.ignorHr) {
                lines << itemLine(item, QStringLiteral("položka je uzamčena"));
                continue;
            }
            // From here on an item is written only when its card and the wanted level are both
            // found; otherwise it keeps its values and gets a line.
            const QString wanted = keepItemLevels ? item.cenHladina : effectiveLevel;
            zasoby = db().agenda.query(QStringLiteral("SELECT * FROM Zasoby WHERE ID = :ID"),
                                       {{Col::ID, item.cisloKarty}});
            if (zasoby.isEmpty()) {
                lines << itemLine(item, QStringLiteral("položka v ceníku již neexistuje"));
                continue;
            }
            const std::vector<ItemLevelRow> levels =
                BuildItemLevelList(zasoby, 0, zasoby.text(0, QStringLiteral("CenSkupina")));
            // A missing level is reported and the item left alone, unlike SelectOfferLevel, which
            // falls back on the basic price for a new item.
            const int found = FindItemLevel(levels, wanted);
            if (found < 0) {
                lines << itemLine(item, QStringLiteral("hladina \"") + wanted +
                                            QStringLiteral("\" na položce v ceníku neexistuje"));
                continue;
            }
            const ItemLevelRow& level = levels[size_t(found)];
            item.sazbaDPH = zasoby.number(0, Col::SazbaDPH);
            // With the offer's level the item keeps its own purchase price, and the margin and
            // rabat are then reckoned against that.
            if (keepItemLevels)
                item.nakCena = zasoby.number(0, Col::NakCena);
            // The price and sdph have to change together, because the recalculation reads prodCena
            // as with or without VAT according to sdph.
            item.prodCena = level.sdph ? level.cenaSDPH : level.cenaBDPH;
            item.sdph = level.sdph;
            item.cenHladina = wanted;
            // Standard keeps the new sale price and brings margin and rabat in line with it.
            RecalculateOfferItem(item, ItemRecalc::Standard);
            writeOfferItem(items, row, item);
        }
    }
    return linesOrNothing(lines, 2);
}

QString LevelLine(const QString& effectiveLevel)
{
    // Matches ApplyLevelToItems, where an empty level picks the basic sale price.
    if (effectiveLevel.isEmpty())
        return QStringLiteral("• protože není zadána cenová hladina, bude na všechny ceníkové "
                              "položky dosazena zákl. prod. cena");
    return QStringLiteral("• na všechny ceníkové položky bude hromadně dosazena hladina \"") +
           effectiveLevel + QStringLiteral("\"");
}

// The wording has to follow rowsToVisit: a single mark is enough to leave the unmarked rows out,
// and no mark means the whole table.
QString ScopeLine(int markedCount)
{
    if (markedCount > 0)
        return QStringLiteral("• funkce ovlivní pouze označené ceníkové položky v nabídce "
                              "(aktuální počet označených položek: ") +
               QString::number(markedCount) + QStringLiteral("), mimo uzamčených");
    return QStringLiteral("• není označena žádná položka (označení je viditelné na levé straně "
                          "seznamu), funkce tedy ovlivní všechny ceníkové položky v nabídce, mimo "
                          "uzamčených");
}
