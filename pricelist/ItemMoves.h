#pragma once

#include "pricelist/BulkRun.h"

#include <QList>
#include <QStringList>

// Moving marked items and groups (the dialog "Hromadné operace" of the price-list
// window). Moves take no record locks of their own, but leave alone an item or a
// group whose record lock another workstation holds, and list it, as repricing
// does: that workstation's card would write its loaded values back.

// Which move the dialog makes (stored with the dialog as a number).
enum class MoveKind {
    ItemsToGroup = 0, // marked items to a group of the active sheet
    GroupsToSheet = 1,
    ItemsToSheet = 2, // marked items to a sheet and a group of it
};

struct MoveResult {
    qint64 moved = 0;
    bool aborted = false;
    bool basicGroupSkipped = false;
    // The information window's lines (empty: nothing to show): the items and
    // groups left alone because another workstation holds their lock.
    QStringList lines;
};

namespace MoveMessages {
inline constexpr char BasicGroup[] = "Upozornění: skupinu # Nezařazeno # nelze mazat/přesouvat.";
inline constexpr char NoSheet[] = "Musíte vybrat list.";
inline constexpr char NoGroup[] = "Musíte vybrat skupinu.";
inline constexpr char SheetFirst[] = "Nejprve vyberte list.";
inline constexpr char NotWithGroups[] = "Tuto operaci nelze provádět se skupinou.";
inline constexpr char WrongGroup[] = "Zvolená skupina nepatří do zvoleného listu.";
inline constexpr char InfoHeader[] = "Při hromadné operaci došlo k těmto chybám:";
} // namespace MoveMessages

// "Přesunout do skupiny..." and "Přesunout do listu..." for items: every item to
// `groupId` (and `sheetId` for ItemsToSheet), progress per item, the abort button
// every fifth item. A target group that is not of the sheet is refused before any
// change (warning). Items locked by another workstation stay and are listed in
// result.lines. 0 when the run went, -1 when refused.
int MoveItems(MoveKind kind, const QList<qint64>& itemIds, qint64 sheetId, qint64 groupId,
              BulkProgress& progress, MoveResult& result);

// "Přesunout do listu..." for groups: the items of each group and the group itself
// to the sheet, progress and the abort button after each group; basic groups stay
// and are reported once afterwards (information). A group whose lock, or the lock
// of one of its items, another workstation holds stays where it is and is listed
// in result.lines. 0, or -1 when refused.
int MoveGroups(const QList<qint64>& groupIds, qint64 sheetId, BulkProgress& progress,
               MoveResult& result);
