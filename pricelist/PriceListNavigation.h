#pragma once

#include "store/Dataset.h"

#include <QList>
#include <QString>

// The navigation of the price-list window, without widgets: which sheet is active,
// whether the groups panel is shown, the sheet tabs, and the group and item each
// sheet and group returns to. It opens the shared lists db().adqSklady (sheets),
// db().adqSkupiny (groups of the active sheet) and db().adqZasoby (items shown);
// the window draws its tabs and grids from them and is told through View when to
// redraw.
//
// The active sheet, the panel switch and the two sort fields live in firmProfile()
// (values 6, 7, 12, 13), so the profile save at the program's end writes them. The
// remembered positions are two in-memory tables kept in step with the profile's
// memos 6 and 7 after every change.
class PriceListNavigation {
public:
    // One tab of the sheet tab bar.
    struct SheetTab {
        qint64 sheetId = 0;
        QString caption; // the sheet's Nazev
    };

    // What the window does when the navigation changed. Every call may be ignored.
    class View {
    public:
        virtual ~View() = default;
        // The tabs were rebuilt: draw sheetTabs(); activeTab() follows.
        virtual void sheetTabsChanged() {}
        // Activate and highlight activeTab() alone.
        virtual void activeTabChanged() {}
        // Show or hide the groups panel and its close button, show the opposite
        // toggle button; when hiding, focus the items grid.
        virtual void groupPanelChanged(bool /*shown*/) {}
        // adqSkupiny was reopened, closed, re-read or moved: reset the grid and
        // select its current row.
        virtual void groupsChanged() {}
        // adqZasoby was reopened or re-read: reset the grid and select its current row.
        virtual void itemsChanged() {}
        // UpdatePriceListButtons.
        virtual void refreshButtons() {}
        virtual void focusGroupsGrid() {}
    };

    PriceListNavigation();

    // The window registers itself while it lives; nullptr detaches it.
    void setView(View* view) { m_view = view; }
    View* view() const { return m_view; }

    // ---- state
    qint64 activeSheetId() const;
    void setActiveSheetId(qint64 id);
    bool groupsShown() const;
    // Upper-cased field names the grids sort by; the window reports a title click.
    QString groupSortField() const;
    QString itemSortField() const;
    void setGroupSortField(const QString& field);
    void setItemSortField(const QString& field);
    const QList<SheetTab>& sheetTabs() const { return m_tabs; }
    int activeTab() const { return m_activeTab; } // -1 without tabs
    // True once LoadActiveSheet has filled the lists since Open().
    bool isLoaded() const { return m_loaded; }

    // ---- opening and closing the window
    // The navigation part of opening the window: sheets and tabs, an empty item
    // list with all fields, the groups panel by GroupsShown (which loads the active
    // sheet) and the change stamps of Zasoby and Skupiny remembered as of now.
    void Open();
    // The navigation part of closing it: RememberPosition; the three lists are
    // closed when `closeQueries`.
    void Close(bool closeQueries);

    // ---- the navigation steps
    // Reopens adqSklady with "SELECT * FROM Sklady ORDER BY Poradi".
    void OpenSheetList();
    // One tab per row of adqSklady, in order.
    void LoadSheetTabs();
    // Activates the tab of ActiveSheetId, or the last tab (which becomes active)
    // when no tab has it. Nothing without tabs.
    void SelectActiveSheetTab();
    // Both of the above, keeping adqSklady on its current row.
    void RebuildSheetTabs();
    // The user picked another tab: RememberPosition, activate it, LoadActiveSheet.
    // Ignored for the active tab and while the view redraws the tabs.
    void ChangeSheetTab(int index);
    // The sheet list returned OK with a chosen sheet (ChooseSheet with manage):
    // remember the position, activate the chosen row of adqSklady, rebuild the tabs
    // and load the sheet.
    void ActivateChosenSheet();
    // Loads the groups (and the current group's items) or, with groups hidden,
    // the items of the active sheet, returning to the remembered positions.
    void LoadActiveSheet();
    // Reopens the items of the current group and returns to the item remembered
    // for that group.
    void LoadGroupItems();
    // Switches the groups panel: RememberPosition, the panel, LoadActiveSheet.
    void ShowGroupPanel(bool show);
    // Notes the current group and item of the active sheet and the current item of
    // the current group in the position tables.
    void RememberPosition();
    // The groups grid moved to another row: remember the old group's position and
    // show the new group's items.
    void SelectGroup(int row);
    // adqSkupiny was re-read or relocated by a routine: redraw it and, when
    // another group became current, show that group's items.
    void GroupsRequeried();

    // ---- for the routines that change the lists
    void itemsRequeried();
    void refreshButtons();
    void focusGroupsGrid();

    // ---- the position tables (mtSkladPos: IDSkladu, IDSkupiny, IDZasoby;
    // mtSkupinaPos: IDSkupiny, IDZasoby)
    const Dataset& sheetPositions();
    const Dataset& groupPositions();
    // Stored forms of the profile memos: one "IDSkladu;IDSkupiny;IDZasoby" or
    // "IDSkupiny;IDZasoby" line per row. A block that is not entirely in this form
    // reads as empty.
    static QString positionsToText(const Dataset& table);
    static bool positionsFromText(const QString& text, Dataset& table);

private:
    // Detail loading and position memory are suspended while LoadActiveSheet
    // positions the groups.
    struct Suspend;
    void ensurePositions();
    void storePositions();
    void reopen(Dataset& list, const QString& sql, const QString& sortField);

    View* m_view = nullptr;
    QList<SheetTab> m_tabs;
    int m_activeTab = -1;
    bool m_loaded = false;
    bool m_redrawingTabs = false;
    int m_memorySuspended = 0;
    int m_detailSuspended = 0;
    qint64 m_itemsGroupId = -1; // the group whose items adqZasoby holds
    Dataset m_sheetPositions;
    Dataset m_groupPositions;
    QString m_sheetPositionsText; // the profile texts the tables were read from
    QString m_groupPositionsText;
};

// The one navigation of the price list (the main window owns it).
PriceListNavigation& priceListNavigation();
