/*
 * Runs the filter dialogs modally and carries their results back to the caller. The item filter
 * keeps its dialog, last accepted conditions and on/off state in one shared instance, which
 * creating and releasing the window both reset. The choosers for price groups and named settings
 * read the chosen row from a query left open for that purpose and then close it.
 */
#include "pricelist/ui/FilterDialogs.h"

#include "pricelist/ItemFilter.h"
#include "pricelist/NamedSettings.h"
#include "pricelist/ui/TfrmVyberFiltru.h"
#include "pricelist/ui/TfrmVyberFiltruDetail.h"
#include "pricelist/ui/TfrmZasobyFiltr.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Ui.h"

#include <QApplication>
#include <QPointer>

namespace {

// The filter dialog of the open price-list window and what was last accepted in it.
struct ItemFilterWindow {
    QPointer<TfrmZasobyFiltr> dialog;
    ItemFilter accepted;
    bool on = false;
};

ItemFilterWindow& filterWindow()
{
    static ItemFilterWindow window;
    return window;
}

PriceGroupChooser& priceGroupChooser()
{
    static PriceGroupChooser chooser;
    return chooser;
}

} // namespace

void CreateItemFilterWindow(QWidget* parent)
{
    // Releasing first resets the accepted conditions and the on state, so they never carry over
    // from an earlier opening.
    ReleaseItemFilterWindow();
    filterWindow().dialog = new TfrmZasobyFiltr(parent);
}

void ReleaseItemFilterWindow()
{
    ItemFilterWindow& window = filterWindow();
    delete window.dialog.data(); // QPointer: null when its parent already took it down
    window.dialog = nullptr;
    window.accepted = ItemFilter();
    window.on = false;
}

bool ApplyItemFilter(Dataset& items)
{
    ItemFilterWindow& window = filterWindow();
    // The pointer is also null after the parent destroyed the dialog; the accepted conditions
    // survive that and are shown in the new one.
    if (!window.dialog)
        window.dialog = new TfrmZasobyFiltr(QApplication::activeWindow());
    // Works on a copy, so forcing the switch on does not alter the accepted conditions when the
    // dialog is cancelled.
    ItemFilter shown = window.accepted;
    shown.active = true; // every showing starts with the switch on
    window.dialog->showConditions(shown);
    if (ui().exec(*window.dialog) != QDialog::Accepted)
        return window.on;
    window.accepted = window.dialog->conditions();
    window.on = window.accepted.apply(items);
    return window.on;
}

bool ItemFilterOn()
{
    return filterWindow().on;
}

ItemFilter AcceptedItemFilter()
{
    return filterWindow().accepted;
}

void setPriceGroupChooser(PriceGroupChooser chooser)
{
    priceGroupChooser() = std::move(chooser);
}

int ChoosePriceGroupForFilter(qint64& id, QString& code)
{
    const PriceGroupChooser& chooser = priceGroupChooser();
    if (!chooser)
        return QDialog::Rejected;
    Dataset& groups = db().adqCenSkup;
    // The false keeps the query open after the choice, because the chosen row is read from it
    // below.
    const int result = chooser(1, id, false);
    if (result == QDialog::Accepted && !groups.eof()) {
        id = groups.integer(Col::ID);
        code = groups.text(Col::Zkratka);
    }
    groups.close();
    return result;
}

int ChooseNamedSetting(int module, QString& name, qint64& id)
{
    Dataset& list = NamedSettings::openList(module);
    int result = QDialog::Rejected;
    {
        // The inner scope destroys the chooser before closeFree closes the list it was built on.
        TfrmVyberFiltru chooser(list, QApplication::activeWindow());
        result = ui().exec(chooser);
    }
    if (result == QDialog::Accepted && !list.eof()) {
        name = list.text(Col::Nazev);
        id = list.integer(Col::ID);
    }
    DataModule::closeFree(list);
    return result;
}

int EditSettingName(CardMode mode, QString& name)
{
    const bool isNew = mode == CardMode::New;
    TfrmVyberFiltruDetail dialog(QApplication::activeWindow());
    qint64 id = -1;
    if (!isNew) {
        const Dataset& list = db().agendaFree1;
        if (list.eof())
            return QDialog::Rejected;
        // The ID is taken before the dialog runs, so the rename goes to the row that was current
        // at the start.
        id = list.integer(Col::ID);
        dialog.setName(list.text(Col::Nazev));
    }
    const int result = ui().exec(dialog);
    name = dialog.name();
    if (!isNew && result == QDialog::Accepted)
        NamedSettings::rename(id, name);
    return result;
}
