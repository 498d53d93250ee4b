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

// Re-prices the price-list items from the price list (db().agenda): by the
// offer's effective level, or by each item's own level (keepItemLevels, which
// also takes the purchase price). allItems visits every item and keeps the marks.
QStringList ApplyLevelToItems(Dataset& items, bool keepItemLevels, bool allItems,
                              const QString& effectiveLevel);

// The message lines shared by the questions of the card.
QString LevelLine(const QString& effectiveLevel);
QString ScopeLine(int markedCount);
