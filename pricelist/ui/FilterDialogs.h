#pragma once

#include "store/CardMode.h"

#include <QString>
#include <functional>

class Dataset;
class ItemFilter;
class QWidget;

// The price-list filters as the rest of the program opens them. Results are the
// modal results of the windows (QDialog::Accepted = 1 for OK, 0 for Storno).

// ---- the item filter of the price-list window

// The filter dialog lives as long as one opening of the price-list window:
// created when the window opens (with the default conditions, the filter off)
// and released when it closes.
void CreateItemFilterWindow(QWidget* parent = nullptr);
void ReleaseItemFilterWindow();

// "Filtr" of the price-list window: shows the dialog with its switch checked. On
// OK the item marks are cleared and the item list's filter is set from the
// conditions, or switched off; Storno changes nothing. Returns whether the
// filter is on (the window then shows "Filtr !" in bold). Creates the dialog
// when the window did not.
bool ApplyItemFilter(Dataset& items);
// Whether the last accepted conditions left the filter on (false without a dialog).
bool ItemFilterOn();
// The conditions last accepted (the defaults without a dialog).
ItemFilter AcceptedItemFilter();

// The price-group chooser the filter's "..." opens: ChoosePriceGroup(mode,
// group ID, closeAfter) of the price groups, which leaves the chosen group as the
// current row of db().adqCenSkup. Installed by whoever links the price-group
// windows in.
using PriceGroupChooser = std::function<int(int mode, qint64 groupId, bool closeAfter)>;
void setPriceGroupChooser(PriceGroupChooser chooser);
// Runs the chooser in choose mode on the group `id`; on OK `id` and `code` take
// the chosen group's ID and Zkratka. The group query is closed afterwards.
int ChoosePriceGroupForFilter(qint64& id, QString& code);

// ---- named settings (table Filtry)

// The chooser "Výběr nastavení" of the module's named settings, with renaming
// and deleting. On OK `name` and `id` are those of the chosen row.
int ChooseNamedSetting(int module, QString& name, qint64& id);
// The name dialog "Nastavení". isNew false renames the chooser's current row
// (on OK); isNew true only asks for a name. `name` is the typed text in either
// outcome; callers use it after OK only.
int EditSettingName(CardMode mode, QString& name);
