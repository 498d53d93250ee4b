#pragma once

#include "pricelist/PriceListNavigation.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/ListWindowOpening.h"

#include <QDialog>

class PriceListGrid;
class QLabel;
class QMenu;
class QSplitter;
class QTabBar;
class QToolButton;
class QWidget;
struct WindowPlacement;

// The price-list window "Ceník": the sheet tabs, the groups panel and the items of
// the active sheet or group. It is created once and shown again and again
// (OpenPriceList); in choose mode its OK button hands the current item to the
// offer card. The work behind the buttons is done by the routines of
// PriceListWindow.h and the navigation of PriceListNavigation.h; the window shows
// their lists and reports what the user does.
class TfrmZasoby : public QDialog, public PriceListNavigation::View {
    Q_OBJECT
public:
    explicit TfrmZasoby(QWidget* parent = nullptr);
    ~TfrmZasoby() override;

    // Before showing: the mode (OK only in choose mode), marks cleared, the items
    // grid focused.
    void prepare(ListWindowMode mode);
    ListWindowMode mode() const { return m_mode; }

    PriceListGrid* groupsGrid() const { return m_groups; }
    PriceListGrid* itemsGrid() const { return m_items; }
    QTabBar* sheetTabs() const { return m_tabs; }
    // True while the user works in the groups grid (the last grid that had focus).
    bool groupsFocused() const;
    void focusItemsGrid();

    // UpdatePriceListButtons.
    void updateButtons();
    // Ctrl+Q state: the purchase-price column blank or shown.
    void applyPurchasePriceDisplay();
    // The grids' columns and sort indicators from the profile of the open firm.
    void applyLayouts();
    // The columns the user left, into the profile (saved at the program's end).
    void storeLayouts();
    // Where the window was left (global values "Ceník - ..."), applied when it is
    // first shown and updated when it closes.
    void setPlacement(WindowPlacement* placement) { m_placement = placement; }

    // ---- PriceListNavigation::View
    void sheetTabsChanged() override;
    void activeTabChanged() override;
    void groupPanelChanged(bool shown) override;
    void groupsChanged() override;
    void itemsChanged() override;
    void refreshButtons() override { updateButtons(); }
    void focusGroupsGrid() override;

    // The commands of the toolbar, as the buttons and keys run them.
    void addRecord();    // Přidat (Alt+P): a group with the groups grid focused, else an item
    void addItem();      // Přidat » Položku
    void addGroup();     // Přidat » Skupinu
    void addSheet();     // Přidat » List
    void editRecord();   // Opravit (Alt+O)
    void copyRecord();   // Kopírovat (Alt+K)
    void deleteRecord(); // Vyjmout
    void refreshList();  // Obnovit
    void applyFilter();  // Filtr
    void chooseSheet();  // Listy (Alt+L)
    void toggleGroups(); // Alt+S
    void transferItem(); // OK in choose mode
    void showHelp();     // F1

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* makeButton(const QString& text, const char* name, const QString& hint, int icon);
    QWidget* buildToolbar();
    QMenu* buildOtherMenu();
    void itemsActivated();
    void groupsActivated();
    void gridFocusChanged(PriceListGrid* grid, bool focused);
    void sortGrid(PriceListGrid* grid, int column);
    void updateTitles();
    void printPriceList(); // Tisk (Alt+T): the price-list print settings window
    void moveToGroup();
    void moveToSheet();
    void bulkOperation(bool repricing);

    ListWindowMode m_mode = ListWindowMode::Browse;
    WindowPlacement* m_placement = nullptr;
    bool m_placed = false;
    bool m_groupsActive = false; // the groups grid was the last to have focus
    bool m_shownPurchasePrices = true;
    BusyFlag m_busy; // one command of the window at a time

    PriceListGrid* m_groups;
    PriceListGrid* m_items;
    QTabBar* m_tabs;
    QSplitter* m_splitter;
    QWidget* m_groupsPanel;
    QLabel* m_groupsTitle;
    QLabel* m_itemsTitle;
    QLabel* m_status;
    QToolButton* m_showGroups;  // btnShowSkup
    QToolButton* m_closeGroups; // btnCloseSkup
    QToolButton* m_ok;
    QToolButton* m_add;
    QToolButton* m_edit;
    QToolButton* m_copy;
    QToolButton* m_delete;
    QToolButton* m_refresh;
    QToolButton* m_print;
    QToolButton* m_filter;
    QToolButton* m_other;
    QToolButton* m_sheets;
    QToolButton* m_help;
    QToolButton* m_close;
    QAction* m_moveToGroup;
};
