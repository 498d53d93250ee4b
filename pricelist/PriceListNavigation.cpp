/*
 * Keeps the sheet, group and item lists of the price list in step and remembers where the user was
 * in each sheet and group. A sheet change leads to LoadActiveSheet, which opens the groups and,
 * through LoadGroupItems, the items of the current one; with the groups panel hidden, it loads the
 * whole sheet's items directly. Steps that leave a position call RememberPosition first, while the
 * item list still holds the old rows. The positions live in two small tables mirrored as text in
 * the firm profile. The view is optional, so each call to it is guarded.
 */
#include "pricelist/PriceListNavigation.h"

#include "store/ChangeStamps.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"

#include <QStringList>
#include <utility>

namespace {

const QString kIDSkladu = QStringLiteral("IDSkladu");
const QString kIDSkupiny = QStringLiteral("IDSkupiny");
const QString kIDZasoby = QStringLiteral("IDZasoby");

// 0 stands for a closed list or one without a current row, and RememberPosition stores it as such.
qint64 currentId(const Dataset& list)
{
    return list.isOpen() && !list.eof() ? list.integer(Col::ID) : 0;
}

// The row of `key` in a position table, appended when missing.
int positionRow(Dataset& table, const QString& keyField, qint64 key)
{
    // Keeps one row per key: a later visit overwrites the earlier position, so the tables do not
    // grow with every move.
    int row = table.find(keyField, key);
    if (row < 0) {
        row = table.appendRow();
        table.setValue(row, keyField, key);
    }
    return row;
}

} // namespace

// Uses counters rather than flags, so scopes can nest, and the destructor restores them on every
// way out, exceptions included. While one lives, SelectGroup only moves the row and
// GroupsRequeried only redraws.
struct PriceListNavigation::Suspend {
    explicit Suspend(PriceListNavigation& nav) : m_nav(nav)
    {
        ++m_nav.m_memorySuspended;
        ++m_nav.m_detailSuspended;
    }
    ~Suspend()
    {
        --m_nav.m_memorySuspended;
        --m_nav.m_detailSuspended;
    }
    PriceListNavigation& m_nav;
};

// The field order is also the order of the values in the stored text, so changing it would make
// saved positions read wrongly.
PriceListNavigation::PriceListNavigation()
    : m_sheetPositions({{kIDSkladu, FieldType::Integer},
                        {kIDSkupiny, FieldType::Integer},
                        {kIDZasoby, FieldType::Integer}}),
      m_groupPositions({{kIDSkupiny, FieldType::Integer}, {kIDZasoby, FieldType::Integer}})
{
}

qint64 PriceListNavigation::activeSheetId() const
{
    return firmProfile().activeSheetId;
}

// Only stores the ID; the tabs and lists follow when the caller runs SelectActiveSheetTab and
// LoadActiveSheet.
void PriceListNavigation::setActiveSheetId(qint64 id)
{
    firmProfile().activeSheetId = int(id);
}

bool PriceListNavigation::groupsShown() const
{
    return firmProfile().groupsShown;
}

QString PriceListNavigation::groupSortField() const
{
    return firmProfile().groupSortField;
}

QString PriceListNavigation::itemSortField() const
{
    return firmProfile().itemSortField;
}

// Upper case makes "Nazev" and "NAZEV" the same setting. The open list is not sorted here; the
// field is applied at its next reopening.
void PriceListNavigation::setGroupSortField(const QString& field)
{
    firmProfile().groupSortField = field.toUpper();
}

void PriceListNavigation::setItemSortField(const QString& field)
{
    firmProfile().itemSortField = field.toUpper();
}

void PriceListNavigation::Open()
{
    m_loaded = false;
    OpenSheetList();
    LoadSheetTabs();
    SelectActiveSheetTab();
    // An empty set with all fields until the active sheet is loaded.
    reopen(db().adqZasoby, QStringLiteral("SELECT * FROM Zasoby WHERE ID = -1"), itemSortField());
    // -1 marks an item list that does not belong to one group.
    m_itemsGroupId = -1;
    if (m_view)
        m_view->groupPanelChanged(groupsShown());
    LoadActiveSheet();
    rememberedStamps().item = ReadChangeStamp(QStringLiteral("Zasoby"));
    rememberedStamps().group = ReadChangeStamp(QStringLiteral("Skupiny"));
}

void PriceListNavigation::Close(bool closeQueries)
{
    // Has to come first: once m_loaded is cleared or the lists are closed, there is no position
    // left to note.
    RememberPosition();
    m_loaded = false;
    if (!closeQueries)
        return;
    db().adqSklady.close();
    db().adqSkupiny.close();
    db().adqZasoby.close();
    m_itemsGroupId = -1;
}

void PriceListNavigation::reopen(Dataset& list, const QString& sql, const QString& sortField)
{
    list.close();
    list.setQuery(&db().agenda, sql);
    // Resolved when the query opens; a field the list lacks leaves it unsorted.
    list.sortBy(sortField);
    list.open();
}

void PriceListNavigation::OpenSheetList()
{
    reopen(db().adqSklady, QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi"), QString());
}

void PriceListNavigation::LoadSheetTabs()
{
    m_tabs.clear();
    m_activeTab = -1;
    const Dataset& sheets = db().adqSklady;
    if (sheets.isOpen()) {
        for (int row = 0; row < sheets.rowCount(); ++row)
            m_tabs.append({sheets.integer(row, Col::ID), sheets.text(row, Col::Nazev)});
    }
    if (m_view) {
        // The previous value is put back instead of false, so a redraw nested in another one does
        // not lift the outer one's guard.
        const bool redrawing = std::exchange(m_redrawingTabs, true);
        m_view->sheetTabsChanged();
        m_redrawingTabs = redrawing;
    }
}

void PriceListNavigation::SelectActiveSheetTab()
{
    if (m_tabs.isEmpty())
        return;
    int index = -1;
    for (int i = 0; i < m_tabs.size() && index < 0; ++i)
        if (m_tabs[i].sheetId == activeSheetId())
            index = i;
    // The stored sheet may no longer exist. With three tabs and an unknown ID, index becomes 2 and
    // that tab's sheet is written to the profile, so later queries and tabs agree.
    if (index < 0) {
        index = int(m_tabs.size()) - 1;
        setActiveSheetId(m_tabs[index].sheetId);
    }
    m_activeTab = index;
    if (m_view) {
        const bool redrawing = std::exchange(m_redrawingTabs, true);
        m_view->activeTabChanged();
        m_redrawingTabs = redrawing;
    }
}

void PriceListNavigation::RebuildSheetTabs()
{
    // The tabs are read by row number, so the current sheet of the list stays put.
    LoadSheetTabs();
    SelectActiveSheetTab();
}

void PriceListNavigation::ChangeSheetTab(int index)
{
    // A tab bar reports the tabs it is given while it redraws them: not a user's choice.
    if (m_redrawingTabs || index < 0 || index >= m_tabs.size() || index == m_activeTab)
        return;
    // Noted before the active ID changes, because RememberPosition files the position under
    // activeSheetId(); afterwards the old sheet's rows would be stored for the new sheet.
    RememberPosition();
    m_activeTab = index;
    setActiveSheetId(m_tabs[index].sheetId);
    // No redraw guard is needed here: m_activeTab already equals index, so a report of the same
    // tab is ignored.
    if (m_view)
        m_view->activeTabChanged();
    LoadActiveSheet();
}

void PriceListNavigation::ActivateChosenSheet()
{
    const Dataset& sheets = db().adqSklady;
    if (!sheets.isOpen() || sheets.eof())
        return;
    RememberPosition();
    setActiveSheetId(sheets.integer(Col::ID));
    // Rebuilt after the ID is set, so that SelectActiveSheetTab finds the chosen sheet instead of
    // the one just left.
    LoadSheetTabs();
    SelectActiveSheetTab();
    LoadActiveSheet();
}

void PriceListNavigation::LoadActiveSheet()
{
    ensurePositions();
    const QString sheet = QString::number(activeSheetId());
    Dataset& groups = db().adqSkupiny;
    Dataset& items = db().adqZasoby;
    if (groupsShown()) {
        {
            // Opening and positioning the groups may move their current row. The suspension keeps
            // such moves from loading items or noting a position, and LoadGroupItems then runs
            // once for the final group.
            Suspend suspend(*this);
            reopen(groups, QStringLiteral("SELECT * FROM Skupiny WHERE Sklad=") + sheet,
                   groupSortField());
            // Without a remembered row the list stays where it opened.
            const int row = m_sheetPositions.find(kIDSkladu, activeSheetId());
            if (row >= 0)
                groups.locate(Col::ID, m_sheetPositions.integer(row, kIDSkupiny));
        }
        if (m_view)
            m_view->groupsChanged();
        LoadGroupItems();
    } else {
        groups.close();
        if (m_view)
            m_view->groupsChanged();
        reopen(items, QStringLiteral("SELECT * FROM Zasoby WHERE Sklad=") + sheet, itemSortField());
        // These items come from the whole sheet, so no single group is named as their owner.
        m_itemsGroupId = -1;
        const int row = m_sheetPositions.find(kIDSkladu, activeSheetId());
        if (row >= 0)
            items.locate(Col::ID, m_sheetPositions.integer(row, kIDZasoby));
        if (m_view)
            m_view->itemsChanged();
    }
    items.clearMarks();
    // Set last, so RememberPosition starts working only when the lists hold the active sheet.
    m_loaded = true;
    refreshButtons();
}

void PriceListNavigation::LoadGroupItems()
{
    ensurePositions();
    Dataset& items = db().adqZasoby;
    items.clearMarks();
    const Dataset& groups = db().adqSkupiny;
    // Without a current group the list is empty but keeps its fields.
    m_itemsGroupId = groups.isOpen() && !groups.eof() ? groups.integer(Col::ID) : -1;
    reopen(items,
           QStringLiteral("SELECT * FROM Zasoby WHERE Skupina = ") +
               QString::number(m_itemsGroupId),
           itemSortField());
    // Looked up by group alone, so each group returns to its own last item even if the sheet was
    // last left in another group.
    const int row = m_groupPositions.find(kIDSkupiny, m_itemsGroupId);
    if (row >= 0)
        items.locate(Col::ID, m_groupPositions.integer(row, kIDZasoby));
    if (m_view)
        m_view->itemsChanged();
    refreshButtons();
}

void PriceListNavigation::ShowGroupPanel(bool show)
{
    // Noted before the switch, since RememberPosition determines the group differently with the
    // panel shown and hidden.
    RememberPosition();
    firmProfile().groupsShown = show;
    if (m_view)
        m_view->groupPanelChanged(show);
    LoadActiveSheet();
}

void PriceListNavigation::RememberPosition()
{
    // Before the active sheet is loaded the lists hold nothing worth keeping (the
    // window opens on an empty item list), and noting that would wipe the memory.
    if (!m_loaded)
        return;
    ensurePositions();
    const Dataset& items = db().adqZasoby;
    const qint64 itemId = currentId(items);
    qint64 groupId = 0;
    // With the panel shown, m_itemsGroupId takes precedence over the groups' current row: a
    // requery may already have moved that list while the items still belong to the old group. With
    // the panel hidden, the group is read from the current item.
    if (groupsShown())
        groupId = m_itemsGroupId >= 0 ? m_itemsGroupId : currentId(db().adqSkupiny);
    else if (items.isOpen() && !items.eof())
        groupId = items.integer(QStringLiteral("Skupina"));

    // With sheet 2, group 7 and item 15 current, the tables receive the rows 2;7;15 and 7;15.
    int row = positionRow(m_sheetPositions, kIDSkladu, activeSheetId());
    m_sheetPositions.setValue(row, kIDZasoby, itemId);
    m_sheetPositions.setValue(row, kIDSkupiny, groupId);
    row = positionRow(m_groupPositions, kIDSkupiny, groupId);
    m_groupPositions.setValue(row, kIDZasoby, itemId);
    storePositions();
}

void PriceListNavigation::SelectGroup(int row)
{
    Dataset& groups = db().adqSkupiny;
    // Reselecting the current row does nothing, so a grid that reports its own redraw does not
    // cause a reload.
    if (!groups.isOpen() || row < 0 || row >= groups.rowCount() || row == groups.currentRow())
        return;
    // Done before LoadGroupItems replaces the items, whose current row is the position to keep.
    if (groupsShown() && m_memorySuspended == 0)
        RememberPosition();
    groups.setCurrentRow(row);
    if (m_detailSuspended == 0)
        LoadGroupItems();
}

void PriceListNavigation::GroupsRequeried()
{
    if (m_view)
        m_view->groupsChanged();
    const Dataset& groups = db().adqSkupiny;
    if (!groups.isOpen() || !groupsShown() || m_detailSuspended != 0)
        return;
    // -1 matches what LoadGroupItems records without a current group, so a group list that stays
    // empty is not loaded again.
    const qint64 current = groups.eof() ? -1 : groups.integer(Col::ID);
    if (current == m_itemsGroupId)
        return;
    // The groups have already moved, but m_itemsGroupId and the items still describe the old
    // group, so the position is filed correctly.
    if (m_memorySuspended == 0)
        RememberPosition();
    LoadGroupItems();
}

void PriceListNavigation::itemsRequeried()
{
    if (m_view)
        m_view->itemsChanged();
}

void PriceListNavigation::refreshButtons()
{
    if (m_view)
        m_view->refreshButtons();
}

void PriceListNavigation::focusGroupsGrid()
{
    if (m_view)
        m_view->focusGroupsGrid();
}

// Not const, because the call may first rebuild the tables from a changed profile.
const Dataset& PriceListNavigation::sheetPositions()
{
    ensurePositions();
    return m_sheetPositions;
}

const Dataset& PriceListNavigation::groupPositions()
{
    ensurePositions();
    return m_groupPositions;
}

void PriceListNavigation::ensurePositions()
{
    // The profile is read anew when a firm opens: follow it whenever its text is
    // not the one these tables came from or wrote.
    const FirmProfile& profile = firmProfile();
    // The text is remembered even when it cannot be read; the table then stays empty and the same
    // text is not parsed again on the next call.
    if (profile.sheetPositions != m_sheetPositionsText) {
        positionsFromText(profile.sheetPositions, m_sheetPositions);
        m_sheetPositionsText = profile.sheetPositions;
    }
    if (profile.groupPositions != m_groupPositionsText) {
        positionsFromText(profile.groupPositions, m_groupPositions);
        m_groupPositionsText = profile.groupPositions;
    }
}

void PriceListNavigation::storePositions()
{
    // The remembered texts change together with the profile, so the next ensurePositions finds no
    // difference and does not rebuild the tables from their own output.
    m_sheetPositionsText = positionsToText(m_sheetPositions);
    m_groupPositionsText = positionsToText(m_groupPositions);
    firmProfile().sheetPositions = m_sheetPositionsText;
    firmProfile().groupPositions = m_groupPositionsText;
}

// Rows (2, 7, 15) and (3, 9, 0) become "2;7;15" and "3;9;0" joined by CR LF, with no line end
// after the last row. An empty table gives an empty text.
QString PriceListNavigation::positionsToText(const Dataset& table)
{
    QStringList lines;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList values;
        for (int field = 0; field < table.fieldCount(); ++field)
            values << QString::number(table.integer(row, field));
        lines << values.join(QLatin1Char(';'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool PriceListNavigation::positionsFromText(const QString& text, Dataset& table)
{
    table.clear();
    // Splitting at the line feed and trimming each line removes the carriage return, so both CR LF
    // and plain LF are accepted.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QStringList parts = trimmed.split(QLatin1Char(';'));
        // A line such as "2;7" for a three-field table also discards the rows read before it, so
        // no partly filled table is left.
        if (parts.size() != table.fieldCount()) {
            table.clear();
            return false;
        }
        QList<qint64> values;
        for (const QString& part : parts) {
            bool ok = false;
            values << part.trimmed().toLongLong(&ok);
            // Fails for text, an empty part as in "2;;15", and a number beyond 64 bits. Rows are
            // appended only after their whole line has been converted.
            if (!ok) {
                table.clear();
                return false;
            }
        }
        const int row = table.appendRow();
        for (int field = 0; field < values.size(); ++field)
            table.setValue(row, field, values[field]);
    }
    // An empty text also counts as success and leaves the table empty.
    return true;
}

PriceListNavigation& priceListNavigation()
{
    // Created at the first call and kept until the program ends, so all callers share the same
    // tabs, positions and view.
    static PriceListNavigation navigation;
    return navigation;
}
