#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// The bulk price operations on the offer card's items table. Nothing reaches the
// database: the card stores the items when it is saved. Questions go through the
// Ui port; the lines for the information window are returned (empty: nothing to
// show).

enum class BulkKind { Discount = 1, Margin = 2, Rabat = 3 };
enum class BulkMode { Set = 1, Add = 2, Clear = 3 };

// Sets, adds to or clears the discount, margin or rabat of the marked items (all
// when none are marked), skipping locked ones; `cancelled` is set when the
// clearing question was answered No.
QStringList BulkSetItemValue(Dataset& items, BulkMode mode, BulkKind kind, double value,
                             bool* cancelled = nullptr);

// Which level an item is re-priced by: the offer's effective level, or the item's
// own level (which also takes the purchase price again).
enum class LevelSource { OfferLevel, ItemLevel };
// Which items an operation visits: the marked ones (all when none are marked), or
// every item with the marks kept.
enum class ItemScope { MarkedOrAll, All };

// Re-prices the price-list items from the price list (db().agenda) by `source`.
QStringList ApplyLevelToItems(Dataset& items, LevelSource source, ItemScope scope,
                              const QString& effectiveLevel);

// The message lines shared by the questions of the card.
QString LevelLine(const QString& effectiveLevel);
QString ScopeLine(int markedCount);
