#pragma once

#include "store/CardMode.h"

#include <QString>
#include <functional>

class Dataset;

// Sheets (table Sklady) and groups (table Skupiny) of the price list: the rules
// behind the sheet list, the sheet and group cards and the deletions. The sheet
// list is db().adqSklady, the groups of the price-list window db().adqSkupiny and
// its items db().adqZasoby; the group chooser works on db().agendaFree1.
//
// Routines return 0 for success and non-zero after their message was shown.
// Engine errors of the deletions and moves reach the caller as DbError; the saves
// of the cards catch them and show the save failure message.

// The group every sheet has and that cannot be edited or deleted.
extern const char* const kBasicGroupName; // "# Nezařazeno #"
// Name limits of the cards.
constexpr int kSheetNameLength = 30;
constexpr int kGroupNameLength = 50;
constexpr int kGroupCodeLength = 10;

// ---- the two tables
// Inserts the basic group of a sheet: 0, or -1 after the error message.
int CreateBasicGroup(qint64 sheetId);
// ID of the sheet's basic group, 0 when it has none.
qint64 FindBasicGroup(qint64 sheetId);
// A new sheet at the given place: its ID, or -1 after the save failure message.
qint64 InsertSheet(const QString& nazev, int poradi);
bool UpdateSheetName(qint64 sheetId, const QString& nazev);
// A user's group (never the basic one): its ID, or -1 after the message naming Skupiny.
qint64 InsertGroup(qint64 sheetId, const QString& nazev, const QString& kod);
bool UpdateGroup(qint64 groupId, qint64 sheetId, const QString& nazev, const QString& kod);

// ---- the cards
// Checks of the card's OK: false after "Musíte zadat název listu/skupiny.".
bool CheckSheetName(const QString& nazev);
bool CheckGroupName(const QString& nazev);

// What a card shows and what the user entered. The form shows the card with these
// values (OK disabled when readOnly) and returns true for OK with the entries put
// back; a form that returns OK with an empty name is shown again after the message.
struct SheetCardValues {
    QString nazev;
    bool readOnly = false;
};
using SheetCardForm = std::function<bool(SheetCardValues&)>;
struct GroupCardValues {
    QString nazev;
    QString kod;
    bool readOnly = false;
};
using GroupCardForm = std::function<bool(GroupCardValues&)>;
// Where a group card is opened from: the price-list window's group list, which
// must be shown and whose marks are cleared, or the group chooser.
enum class GroupCardOrigin { PriceList, Chooser };

// Adds a sheet (with its basic group) or renames the current row of adqSklady,
// holding the sheet's record lock while the card is open. 0 when saved, -1
// otherwise (cancelled, refused or failed, after the message).
int RunSheetCard(CardMode mode, const SheetCardForm& form);
// Adds, edits or copies a group of sheet `sheetId` for the current row of
// `dataset` (adqSkupiny from the price-list window, agendaFree1 from the group
// chooser, as `origin` says). 0 when saved or cancelled, -1 when the card did not open or the save
// failed.
int RunGroupCard(CardMode mode, GroupCardOrigin origin, qint64 sheetId, Dataset& dataset,
                 const GroupCardForm& form);

// ---- the sheet list's buttons (on adqSklady)
// "Obnovit": 0, or -1 after the refresh warning when the current sheet is gone.
int RefreshSheetList();
// The arrows: re-reads the list first (refresh warning and -1 when the current
// sheet is gone), then MoveSheet.
int MoveCurrentSheet(int offset);
// Swaps the current sheet with its neighbour (-1 towards the first tab, +1 towards
// the last) after numbering all sheets 1..n; the moved sheet stays current. 1 when
// there is no neighbour that way (nothing changes), 0 when moved.
int MoveSheet(int offset);
// "Vyjmout": asks, refuses the last sheet, deletes the current sheet and stands on
// its neighbour. The result of DeleteSheet, or -1 when nothing was started.
int RemoveCurrentSheet();
// Deletes a sheet with its items and groups after testing every lock: 0 done, -1
// not started (the sheet is being edited elsewhere), -2 stopped part-way by a
// locked item or group (what was deleted before the stop stays deleted).
int DeleteSheet(qint64 sheetId);

// ---- the price-list window
// "Vyjmout" on the groups grid: deletes the current group of adqSkupiny with its
// items. 0 done, -1 not started, -2 stopped by a locked item (nothing deleted).
int DeleteGroup();
