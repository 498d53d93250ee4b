/*
 * Opens the price-list window and carries out its commands: editing an item card, deleting,
 * refreshing and checking the marks. The commands share the group and item queries of the data
 * module and the navigation object, and after changing data they tell the navigation and update
 * the buttons so the window follows. An opening normally ends by closing the lists, but it can
 * keep them open for the next call until a finishing call closes them. Editing suspends the item
 * filter and puts it back through one closing step.
 */
#include "pricelist/ui/PriceListWindow.h"

#include "pricelist/ItemCard.h"
#include "pricelist/PriceListNavigation.h"
#include "pricelist/Sheets.h"
#include "pricelist/ui/FilterDialogs.h"
#include "pricelist/ui/PriceListGrid.h"
#include "pricelist/ui/TfrmKartaZasoby.h"
#include "pricelist/ui/TfrmZasoby.h"
#include "store/AppState.h"
#include "store/ChangeStamps.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/RecordLock.h"
#include "store/Ui.h"
#include "store/ui/ListWindowOpening.h"

#include <QApplication>
#include <optional>

const char* const kPriceListHelpTopic = "pgSezCen.htm";
const char* const kItemCardHelpTopic = "pgNovaCenKarta.htm";

namespace {

// window() can give null, which the helpers below test for; ensure() gives OpenPriceList a window
// to work with.
ListWindowHolder<TfrmZasoby> g_window;
bool g_kept = false; // the window was closed with keep = 1 and its lists are still open

// The closing steps of OpenPriceList.
void finishPriceList(bool closeAfter)
{
    // Layouts are stored before the navigation closes the lists.
    if (TfrmZasoby* window = g_window.window())
        window->storeLayouts();
    priceListNavigation().Close(closeAfter);
    ReleaseItemFilterWindow();
    g_kept = false;
}

qint64 currentItemId()
{
    // Gives -1 for a closed query or when there is no current row; callers treat a negative value
    // as no item.
    const Dataset& items = db().adqZasoby;
    return items.isOpen() && !items.eof() ? items.integer(Col::ID) : -1;
}

void showItems()
{
    priceListNavigation().itemsRequeried();
}

void focusItems()
{
    if (TfrmZasoby* window = g_window.window())
        window->focusItemsGrid();
}

// The group a new item goes to: the current group while groups are shown,
// otherwise the sheet's "# Nezařazeno #".
qint64 groupForNewItem()
{
    PriceListNavigation& nav = priceListNavigation();
    const Dataset& groups = db().adqSkupiny;
    if (nav.groupsShown() && groups.isOpen() && !groups.eof())
        return groups.integer(Col::ID);
    return FindBasicGroup(nav.activeSheetId());
}

} // namespace

// ---------------------------------------------------------------- the window

TfrmZasoby* priceListWindow()
{
    return g_window.window();
}

void setPriceListPlacement(WindowPlacement* placement)
{
    g_window.setPlacement(placement);
}

int OpenPriceList(ListWindowMode mode, bool closeAfter, PriceListKeep keep)
{
    // Finishing shows no window: it closes what an earlier Keep call left open and does nothing
    // when no such call came before.
    if (keep == PriceListKeep::Finish) {
        if (g_kept)
            finishPriceList(closeAfter);
        return 0;
    }
    TfrmZasoby& window = g_window.ensure();
    PriceListNavigation& nav = priceListNavigation();
    nav.setView(&window);

    // Stays empty when the lists were kept, so reopening neither reloads them nor resets the item
    // filter.
    std::function<void()> load;
    if (!g_kept) {
        load = [&window, &nav] {
            window.applyLayouts(); // the profile of the firm now open
            CreateItemFilterWindow(&window);
            // The item query is shared, so a filter left on it would still hide rows although the
            // filter state was just reset to off.
            db().adqZasoby.clearFilter();
            nav.Open();
            window.groupsChanged();
            window.itemsChanged();
        };
    }
    const std::optional<int> opened = openListWindow(
        window, QStringLiteral("Načítám seznam Ceníku\rprosím čekejte..."), load,
        [&window, mode] { window.prepare(mode); }, [] { ReleaseItemFilterWindow(); });
    // Without a modal result the closing steps are skipped and g_kept stays as it was.
    if (!opened)
        return QDialog::Rejected;
    const int result = *opened;

    // After Keep the lists, the filter dialog and its accepted conditions remain for the next
    // opening; otherwise everything is closed now.
    if (keep == PriceListKeep::Keep)
        g_kept = true;
    else
        finishPriceList(closeAfter);
    return result;
}

void UpdatePriceListButtons()
{
    g_window.updateButtons();
}

// ---------------------------------------------------------------- item card

int EditItemCard(CardMode mode)
{
    Dataset& items = db().adqZasoby;
    const bool existing = mode != CardMode::New; // editing or copying works on the current item
    const bool editing = mode == CardMode::Edit;
    // Editing and copying need a current item, while a new card can open over an empty list.
    if (existing && currentItemId() < 0)
        return -1;

    ItemCard card;
    card.reset();
    // Shown while the card loads and again while it saves; gone on every way out.
    std::optional<WorkingScope> working(std::in_place,
                                        QStringLiteral("Načítám položku\rprosím čekejte..."));
    if (items.isOpen())
        items.clearMarks();

    // The list is requeried only when the change stamp is newer; the order of the conditions
    // spares the query otherwise.
    if (existing && stampIsNewer(QStringLiteral("Zasoby")) && RequeryAndRelocate(items) != 0) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        showItems();
        UpdatePriceListButtons();
        return -1;
    }

    // The item filter rests while the card is open.
    const qint64 itemId = currentItemId();
    // The filter text is remembered for finish(). Clearing the filter can move the current row, so
    // the item is located again by its ID.
    const QString filter = items.isOpen() ? items.filter() : QString();
    if (!filter.isEmpty()) {
        items.clearFilter();
        if (itemId >= 0)
            items.locate(Col::ID, itemId);
    }
    // The item to stand on at the end: the original one, or the new one once an insert has been
    // found in the list.
    qint64 standOn = itemId;
    // Every exit from here on goes through this step. The filter returns first and the row is
    // located after it, since setting a filter can move the current row; the working notice goes
    // last, after the window is up to date.
    auto finish = [&](int result) {
        if (items.isOpen()) {
            if (!filter.isEmpty())
                items.setFilter(filter);
            if (standOn >= 0)
                items.locate(Col::ID, standOn);
        }
        showItems();
        focusItems();
        UpdatePriceListButtons();
        working.reset();
        return result;
    };

    RecordLock lock;
    bool readOnly = false;
    // Only editing takes the lock. Copying just reads the source item and saves a new record.
    if (editing) {
        switch (lock.open(QString::fromLatin1(LockPart::Zasoby), itemId)) {
        case RecordLock::Result::Failed:
            return finish(-1);
        case RecordLock::Result::Held:
            // An item locked elsewhere can still be viewed; the save below is then skipped even
            // after OK.
            readOnly = true;
            break;
        case RecordLock::Result::Taken:
            break;
        }
    }
    if (existing) {
        if (card.load(itemId) != 0) { // the item is gone: the refresh warning was shown
            // The lock is given up before the list is requeried without the missing item.
            lock.release();
            RequeryAndRelocate(items);
            return finish(-1);
        }
        const QString rateWarning = card.rateMismatchMessage();
        if (!rateWarning.isEmpty())
            ui().warning(rateWarning);
    }

    // The loading notice must be gone before the modal card opens.
    working.reset();
    TfrmKartaZasoby dialog(card, g_window.window() ? static_cast<QWidget*>(g_window.window())
                                                   : QApplication::activeWindow());
    dialog.setReadOnly(readOnly);
    const int result = ui().exec(dialog);

    if (result == QDialog::Accepted && !readOnly) {
        working.emplace(QStringLiteral("Ukládání položky\rprosím čekejte..."));
        // Copying inserts as well, so the copy goes to the active sheet and the group chosen by
        // groupForNewItem(), not to those of its source.
        const bool inserting = mode != CardMode::Edit;
        if (inserting) {
            card.sklad = priceListNavigation().activeSheetId();
            card.skupina = groupForNewItem();
        }
        const qint64 id = card.save(inserting);
        // A negative ID from the save skips the requery, and the list returns to the original
        // item.
        if (id >= 0 && items.isOpen()) {
            if (inserting) {
                // The item filter is still off at this point, so it cannot keep the new record
                // from being found. If it is not found, standOn keeps the original item.
                items.requery();
                if (items.locate(Col::ID, id))
                    standOn = id;
                else
                    ui().error(
                        QStringLiteral("Chyba: nelze nalézt nově vložený záznam v \"Zasoby\"!"));
            } else {
                RequeryAndRelocate(items);
            }
        }
    }
    lock.release();
    // The result is 0 once the card was shown, after OK and Storno alike; -1 means that it never
    // opened.
    return finish(0);
}

// ---------------------------------------------------------------- list commands

int CheckMarkedSelection(bool forBulk)
{
    const Dataset& groups = db().adqSkupiny;
    const Dataset& items = db().adqZasoby;
    // Marks on groups count only while groups are shown, so marks in a hidden group list do not
    // block work with items.
    const bool groupsMarked =
        priceListNavigation().groupsShown() && groups.isOpen() && !groups.markedRows().isEmpty();
    const bool itemsMarked = items.isOpen() && !items.markedRows().isEmpty();
    if (!groupsMarked && !itemsMarked) {
        QString text = QStringLiteral(
            "Musíte nejprve označit položky nebo skupiny, se kterými chcete pracovat.");
        if (forBulk)
            text += QStringLiteral("\r\rPokud se jedná o hromadnou změnu údajů nebo o hromadné "
                                   "přecenění, spusťte požadovanou funkci z hlavní plochy (menu "
                                   "Ostatní >> Operace s ceníkem).");
        ui().information(text);
        return -1;
    }
    if (groupsMarked && itemsMarked) {
        ui().information(QStringLiteral(
            "Jsou označené položky i skupiny - musíte označit jen položky nebo jen skupiny."));
        return -1;
    }
    // 1 stands for marked groups and 2 for marked items; -1 above means there is no usable
    // selection and the user was told why.
    return groupsMarked ? 1 : 2;
}

int DeletePriceListItems()
{
    Dataset& items = db().adqZasoby;
    if (!items.isOpen() || items.isEmpty())
        return -1;
    const QList<int> marked = items.markedRows();
    // 0 means the deletion ran through, -2 that an item in use stopped it; the early exits return
    // -1 with nothing deleted.
    int result = 0;

    if (marked.isEmpty()) {
        if (!ui().confirm(QStringLiteral("Opravdu chcete vyjmout položku?")))
            return -1;
        items.clearMarks();
        if (RequeryAndRelocate(items) != 0) {
            ui().warning(QString::fromUtf8(kRefreshFailed));
            showItems();
            UpdatePriceListButtons();
            return -1;
        }
        const qint64 id = currentItemId();
        if (!canDeleteRecord(QString::fromLatin1(LockPart::Zasoby), id)) {
            showItems();
            return -1;
        }
        // The neighbour's ID is read before the delete, while the current row still exists to find
        // it from; a negative value means there is none to stand on.
        const qint64 next = NextRecordID(items, Col::ID);
        db().agenda.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = ") + QString::number(id));
        items.requery();
        if (next >= 0)
            items.locate(Col::ID, next);
    } else {
        if (!ui().confirm(QStringLiteral(
                "Varování: chystáte se smazat několik záznamů najednou!\r\rVyjmutí položky je "
                "nevratná operace - opravdu chcete pokračovat a nenávratně smazat označené "
                "položky?")))
            return -1;
        // Row numbers are turned into IDs before the first delete, so the loop does not depend on
        // positions in the list.
        QList<qint64> ids;
        for (int row : marked)
            ids << items.integer(row, Col::ID);
        {
            const WorkingScope working(QStringLiteral("Mazání položek\rprosím čekejte..."));
            // One snapshot of the item locks serves the whole run.
            const RecordLocksSnapshot locks(QString::fromLatin1(LockPart::Zasoby));
            for (qint64 id : ids) {
                if (locks.inUse(id)) {
                    // The run stops at the first item in use. With items 5, 6 and 7 marked and 6
                    // in use, 5 is deleted, 6 and 7 stay, and the result is -2.
                    result = -2;
                    break;
                }
                db().agenda.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = ") +
                                    QString::number(id));
            }
        }
        if (result == -2)
            ui().warning(QString::fromUtf8(kRecordInUseNoDelete));
        // The list loses the deleted rows also when a lock stopped the run; the rows
        // still marked stay marked for another try.
        items.requery();
        if (result == 0)
            items.clearMarks();
    }
    showItems();
    UpdatePriceListButtons();
    focusItems();
    return result;
}

void RefreshPriceList()
{
    PriceListNavigation& nav = priceListNavigation();
    Dataset& groups = db().adqSkupiny;
    Dataset& items = db().adqZasoby;
    // Groups are refreshed only while shown, and before the items; the marks in each refreshed
    // list are dropped.
    if (nav.groupsShown() && groups.isOpen()) {
        groups.clearMarks();
        RequeryAndRelocate(groups);
        nav.GroupsRequeried();
    }
    if (items.isOpen()) {
        items.clearMarks();
        RequeryAndRelocate(items);
    }
    showItems();
    UpdatePriceListButtons();
}

bool CanTransferCurrentItem()
{
    const Dataset& items = db().adqZasoby;
    // No current item gives false without a message; an item flagged in Chyba gives false with a
    // warning on how to repair it.
    if (currentItemId() < 0)
        return false;
    if (items.boolean(QStringLiteral("Chyba"))) {
        ui().warning(QStringLiteral("Položku nelze použít - opravte položku otevřením a "
                                    "přeuložením nebo proveďte přepočet cen."));
        return false;
    }
    return true;
}
