/*
 * Runs the price list window: groups grid on the left, items grid on the right, sheet tabs below
 * and a toolbar above. Sheet, group and sort choices go to priceListNavigation(), and the methods
 * ending in Changed redraw the window from it and from the datasets in db(). Commands on the data
 * pass through runCommand with the shared m_busy flag, which is also raised while the tabs are
 * redrawn. m_groupsActive remembers which grid the toolbar works on. prepare sets the mode and the
 * starting state; done stores layout and placement before the window hides.
 */
#include "pricelist/ui/TfrmZasoby.h"

#include "pricelist/PriceListColumns.h"
#include "pricelist/PriceListNavigation.h"
#include "pricelist/Sheets.h"
#include "pricelist/ui/BulkDialogs.h"
#include "pricelist/ui/FilterDialogs.h"
#include "pricelist/ui/PriceListGrid.h"
#include "pricelist/ui/PriceListWindow.h"
#include "pricelist/ui/SheetDialogs.h"
#include "pricelist/ui/TfrmTiskExpCeniku.h"
#include "store/AppState.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/Ui.h"
#include "store/WindowPlacements.h"
#include "store/ui/TfrmNapoveda.h"
#include "store/ui/ToolbarButton.h"
#include "store/ui/WindowKeys.h"
#include "store/ui/WindowPlacing.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The title of the active grid is coloured, dark red for groups and dark blue for items; the other
// one is grey.
const QColor kTitleIdle(128, 128, 128);
const QColor kGroupsTitleActive(128, 0, 0);
const QColor kItemsTitleActive(0, 0, 128);

void paintTitle(QLabel* title, const QColor& colour)
{
    title->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; "
                                        "font-weight: bold; padding: 2px 6px; }")
                             .arg(colour.name()));
}

// Starts in the idle colour; updateTitles paints the real state later.
QLabel* makeTitle(const QString& text, const char* name, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setObjectName(QLatin1String(name));
    paintTitle(title, kTitleIdle);
    return title;
}

} // namespace

TfrmZasoby::TfrmZasoby(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZasoby"));
    setWindowTitle(QStringLiteral("Ceník"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // Groups panel: its title with the close button, and the groups grid.
    m_groupsPanel = new QWidget(this);
    m_groupsPanel->setObjectName(QStringLiteral("panSkupiny"));
    m_groupsTitle = makeTitle(QStringLiteral("Skupiny"), "lblSkupiny", m_groupsPanel);
    m_closeGroups = new QToolButton(m_groupsPanel);
    m_closeGroups->setObjectName(QStringLiteral("btnCloseSkup"));
    m_closeGroups->setText(QStringLiteral("×"));
    m_closeGroups->setToolTip(QStringLiteral("Vypne zobrazení skupin (Alt+S)"));
    m_closeGroups->setAutoRaise(true);
    // Without a focus policy a click leaves the keyboard in the grid. The button that shows the
    // groups and the sheet tabs are set the same way.
    m_closeGroups->setFocusPolicy(Qt::NoFocus);
    m_groups = new PriceListGrid(m_groupsPanel);
    m_groups->setObjectName(QStringLiteral("grSkupiny"));
    m_groups->setDataset(&db().adqSkupiny);
    m_groups->setMovesDataset(false); // the navigation moves it and loads the group's items
    auto* groupsHead = new QHBoxLayout;
    groupsHead->setContentsMargins(0, 0, 0, 0);
    groupsHead->setSpacing(0);
    groupsHead->addWidget(m_groupsTitle, 1);
    groupsHead->addWidget(m_closeGroups);
    auto* groupsLayout = new QVBoxLayout(m_groupsPanel);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    groupsLayout->setSpacing(2);
    groupsLayout->addLayout(groupsHead);
    groupsLayout->addWidget(m_groups, 1);

    // Items panel.
    auto* itemsPanel = new QWidget(this);
    itemsPanel->setObjectName(QStringLiteral("panPolozky"));
    m_showGroups = new QToolButton(itemsPanel);
    m_showGroups->setObjectName(QStringLiteral("btnShowSkup"));
    m_showGroups->setText(QStringLiteral("S"));
    m_showGroups->setToolTip(QStringLiteral("Zapne zobrazení skupin (Alt+S)"));
    m_showGroups->setFocusPolicy(Qt::NoFocus);
    m_itemsTitle = makeTitle(QStringLiteral("Položky ceníku"), "lblPolozky", itemsPanel);
    m_items = new PriceListGrid(itemsPanel);
    m_items->setObjectName(QStringLiteral("grZasoby"));
    m_items->setDataset(&db().adqZasoby);
    // Names the field by which the grid decides which rows to strike through.
    m_items->setStrikeField(QStringLiteral("Chyba"));
    auto* itemsHead = new QHBoxLayout;
    itemsHead->setContentsMargins(0, 0, 0, 0);
    itemsHead->setSpacing(0);
    itemsHead->addWidget(m_showGroups);
    itemsHead->addWidget(m_itemsTitle, 1);
    auto* itemsLayout = new QVBoxLayout(itemsPanel);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->setSpacing(2);
    itemsLayout->addLayout(itemsHead);
    itemsLayout->addWidget(m_items, 1);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splSkupiny"));
    m_splitter->addWidget(m_groupsPanel);
    m_splitter->addWidget(itemsPanel);
    // Stretch 0 against 1: when the window is resized, the extra width goes to the items and the
    // groups panel keeps its own.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Dragging the splitter cannot fold a panel to nothing, so the groups disappear only through
    // groupPanelChanged, which also switches the two buttons.
    m_splitter->setChildrenCollapsible(false);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("pgcSklady"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setFocusPolicy(Qt::NoFocus);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStav"));

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_tabs, 1);
    bottom->addWidget(m_status);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    // buildToolbar creates the buttons and the menu action that updateButtons dereferences, so it
    // must run before the connections below can call it.
    layout->addWidget(buildToolbar());
    layout->addWidget(m_splitter, 1);
    layout->addLayout(bottom);

    // The grids report what the user does.
    connect(m_groups, &PriceListGrid::currentRowMoved, this, [this](int row) {
        // Also while a command re-reads the groups: not a command of its own.
        ::runCommand([this, row] {
            // The groups grid does not move its dataset, so SelectGroup gets the row first, and
            // only then can the grid show where the dataset really stands.
            priceListNavigation().SelectGroup(row);
            m_groups->showCurrentRow();
        });
    });
    connect(m_items, &PriceListGrid::currentRowMoved, this, [this] { updateButtons(); });
    connect(m_items, &PriceListGrid::activated, this, [this] { itemsActivated(); });
    connect(m_groups, &PriceListGrid::activated, this, [this] { groupsActivated(); });
    connect(m_items, &PriceListGrid::sortRequested, this,
            [this](int column) { sortGrid(m_items, column); });
    connect(m_groups, &PriceListGrid::sortRequested, this,
            [this](int column) { sortGrid(m_groups, column); });
    connect(m_items, &PriceListGrid::focusChanged, this,
            [this](bool focused) { gridFocusChanged(m_items, focused); });
    connect(m_groups, &PriceListGrid::focusChanged, this,
            [this](bool focused) { gridFocusChanged(m_groups, focused); });
    connect(m_items, &PriceListGrid::marksChanged, this, [this] { updateButtons(); });
    connect(m_groups, &PriceListGrid::marksChanged, this, [this] { updateButtons(); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when its last tab is removed; that is no sheet to change to.
        if (index < 0)
            return;
        runCommand(m_busy, [index] { priceListNavigation().ChangeSheetTab(index); });
    });
    connect(m_closeGroups, &QToolButton::clicked, this,
            [this] { runCommand(m_busy, [] { priceListNavigation().ShowGroupPanel(false); }); });
    connect(m_showGroups, &QToolButton::clicked, this,
            [this] { runCommand(m_busy, [] { priceListNavigation().ShowGroupPanel(true); }); });

    auto* groupsKey = new QAction(this);
    groupsKey->setObjectName(QStringLiteral("acSkupiny"));
    groupsKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    connect(groupsKey, &QAction::triggered, this, &TfrmZasoby::toggleGroups);
    addAction(groupsKey);
    // The callback lets a key handled by the shared list-window code refresh the blanked purchase
    // prices in this window.
    bindListWindowKeys(this, QString::fromLatin1(kPriceListHelpTopic),
                       [this] { applyPurchasePriceDisplay(); });

    // Both grids already have their datasets here, so the saved columns and sort fields have
    // something to apply to.
    applyLayouts();
    resize(980, 620);
}

// Unregisters only itself: if the navigation already points to another view, that registration
// stays.
TfrmZasoby::~TfrmZasoby()
{
    if (priceListNavigation().view() == this)
        priceListNavigation().setView(nullptr);
}

QToolButton* TfrmZasoby::makeButton(const QString& text, const char* name, const QString& hint,
                                    int icon)
{
    return makeToolbarButton(this, text, name, hint, icon);
}

QWidget* TfrmZasoby::buildToolbar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panTlacitka"));

    m_ok = makeButton(QStringLiteral("Přenést položku do nabídky (Enter)"), "btnOK",
                      QStringLiteral("Přenést vybranou položku do nabídky"),
                      QStyle::SP_DialogApplyButton);
    // The font is a copy, so it has to be set back on the button to take effect.
    QFont bold = m_ok->font();
    bold.setBold(true);
    m_ok->setFont(bold);

    m_add = makeButton(QStringLiteral("&Přidat"), "btnPridat", QStringLiteral("Přidat (Alt+P)"),
                       QStyle::SP_FileIcon);
    auto* addMenu = new QMenu(m_add);
    addMenu->setObjectName(QStringLiteral("mnuPridat"));
    QAction* addItem = addMenu->addAction(QStringLiteral("Položku"));
    addItem->setObjectName(QStringLiteral("acPridatPolozku"));
    QAction* addGroup = addMenu->addAction(QStringLiteral("Skupinu"));
    addGroup->setObjectName(QStringLiteral("acPridatSkupinu"));
    QAction* addSheet = addMenu->addAction(QStringLiteral("List"));
    addSheet->setObjectName(QStringLiteral("acPridatList"));
    m_add->setMenu(addMenu);
    // The button has two parts: the main part runs addRecord, which follows the active grid, while
    // the arrow opens the menu, where the kind of record is chosen directly.
    m_add->setPopupMode(QToolButton::MenuButtonPopup);
    connect(addItem, &QAction::triggered, this, &TfrmZasoby::addItem);
    connect(addGroup, &QAction::triggered, this, &TfrmZasoby::addGroup);
    connect(addSheet, &QAction::triggered, this, &TfrmZasoby::addSheet);

    m_edit = makeButton(QStringLiteral("&Opravit"), "btnOpravit", QStringLiteral("Opravit (Alt+O)"),
                        QStyle::SP_FileDialogDetailedView);
    m_copy = makeButton(QStringLiteral("&Kopírovat"), "btnKopirovat",
                        QStringLiteral("Kopírovat do nové položky (Alt+K)"),
                        QStyle::SP_FileDialogNewFolder);
    m_delete = makeButton(QStringLiteral("Vyjmout"), "btnVyjmout", QStringLiteral("Vyjmout"),
                          QStyle::SP_TrashIcon);
    m_refresh = makeButton(QStringLiteral("Obnovit"), "btnObnovit",
                           QStringLiteral("Obnovit seznam z databáze"), QStyle::SP_BrowserReload);
    m_print =
        makeButton(QStringLiteral("&Tisk"), "btnTisk", QStringLiteral("Tiskové sestavy (Alt+T)"),
                   QStyle::SP_FileDialogContentsView);
    m_filter = makeButton(QStringLiteral("Filtr"), "btnFiltr", QStringLiteral("Filtr položek"),
                          QStyle::SP_FileDialogListView);
    m_other = makeButton(QStringLiteral("Ostatní"), "btnOstatni", QStringLiteral("Další operace"),
                         QStyle::SP_ComputerIcon);
    m_other->setMenu(buildOtherMenu());
    // The whole button opens the menu, so it needs no clicked handler.
    m_other->setPopupMode(QToolButton::InstantPopup);
    m_sheets =
        makeButton(QStringLiteral("&Listy"), "btnListy",
                   QStringLiteral("Výběr aktivního listu ceníku (Alt+L)"), QStyle::SP_DirIcon);
    m_help = makeButton(QStringLiteral("Nápověda"), "btnNapoveda", QStringLiteral("Nápověda (F1)"),
                        QStyle::SP_DialogHelpButton);
    m_close = makeButton(QStringLiteral("Zavřít"), "btnZavrit", QStringLiteral("Zavřít (Esc)"),
                         QStyle::SP_DialogCloseButton);

    connect(m_ok, &QToolButton::clicked, this, &TfrmZasoby::transferItem);
    connect(m_add, &QToolButton::clicked, this, &TfrmZasoby::addRecord);
    connect(m_edit, &QToolButton::clicked, this, &TfrmZasoby::editRecord);
    connect(m_copy, &QToolButton::clicked, this, &TfrmZasoby::copyRecord);
    connect(m_delete, &QToolButton::clicked, this, &TfrmZasoby::deleteRecord);
    connect(m_refresh, &QToolButton::clicked, this, &TfrmZasoby::refreshList);
    connect(m_print, &QToolButton::clicked, this, &TfrmZasoby::printPriceList);
    connect(m_filter, &QToolButton::clicked, this, &TfrmZasoby::applyFilter);
    connect(m_sheets, &QToolButton::clicked, this, &TfrmZasoby::chooseSheet);
    connect(m_help, &QToolButton::clicked, this, &TfrmZasoby::showHelp);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_ok);
    for (QToolButton* b :
         {m_add, m_edit, m_copy, m_delete, m_refresh, m_print, m_filter, m_other, m_sheets})
        layout->addWidget(b);
    layout->addStretch(1);
    layout->addWidget(m_help);
    layout->addWidget(m_close);
    return bar;
}

QMenu* TfrmZasoby::buildOtherMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuOstatni"));
    // Kept as a member, unlike the other actions of this menu, because updateButtons enables and
    // disables it.
    m_moveToGroup = menu->addAction(QStringLiteral("Přesunout do skupiny..."));
    m_moveToGroup->setObjectName(QStringLiteral("acPresunDoSkupiny"));
    QAction* toSheet = menu->addAction(QStringLiteral("Přesunout do listu..."));
    toSheet->setObjectName(QStringLiteral("acPresunDoListu"));
    menu->addSeparator();
    QAction* reprice = menu->addAction(QStringLiteral("Přecenit nákupní a prodejní ceny"));
    reprice->setObjectName(QStringLiteral("acPreceneni"));
    QAction* bulk = menu->addAction(QStringLiteral("Hromadně nastavit údaje na položkách"));
    bulk->setObjectName(QStringLiteral("acHromadneNastaveni"));
    connect(m_moveToGroup, &QAction::triggered, this, &TfrmZasoby::moveToGroup);
    connect(toSheet, &QAction::triggered, this, &TfrmZasoby::moveToSheet);
    // Both bulk entries share one method; true starts repricing, false the setting of texts.
    connect(reprice, &QAction::triggered, this, [this] { bulkOperation(true); });
    connect(bulk, &QAction::triggered, this, [this] { bulkOperation(false); });
    return menu;
}

// Brings the window to a known state for the given mode: no marks, the items grid active, and the
// transfer button visible only in Choose mode. updateButtons comes last because it depends on the
// marks and on the active grid set before it.
void TfrmZasoby::prepare(ListWindowMode mode)
{
    m_mode = mode;
    m_ok->setVisible(mode == ListWindowMode::Choose);
    if (db().adqZasoby.isOpen())
        db().adqZasoby.clearMarks();
    if (db().adqSkupiny.isOpen())
        db().adqSkupiny.clearMarks();
    // The marks were cleared on the datasets, not through the grids, so the grids are told to
    // repaint.
    m_groups->viewport()->update();
    m_items->viewport()->update();
    focusItemsGrid();
    applyPurchasePriceDisplay();
    updateButtons();
}

// Decides whether a command applies to groups or to items. It uses the remembered flag and not the
// keyboard focus, so opening a menu does not change the target. The flag alone is not enough: a
// hidden panel must never be the target. isVisibleTo(this) also gives the right answer while the
// window itself is not shown yet.
bool TfrmZasoby::groupsFocused() const
{
    return m_groupsActive && m_groupsPanel->isVisibleTo(this) &&
           priceListNavigation().groupsShown();
}

void TfrmZasoby::focusItemsGrid()
{
    // Set by hand because Qt sends no focus event while the window is inactive, for instance when
    // prepare runs before it is shown.
    m_groupsActive = false;
    m_items->setFocus(Qt::OtherFocusReason);
    updateTitles();
}

void TfrmZasoby::focusGroupsGrid()
{
    m_groupsActive = true;
    m_groups->setFocus(Qt::OtherFocusReason);
    updateTitles();
}

// Only gaining focus counts. If losing it cleared the flag, a command started from a menu could
// switch from groups to items.
void TfrmZasoby::gridFocusChanged(PriceListGrid* grid, bool focused)
{
    if (!focused)
        return;
    m_groupsActive = grid == m_groups;
    updateButtons();
}

void TfrmZasoby::updateTitles()
{
    const bool groups = groupsFocused();
    paintTitle(m_groupsTitle, groups ? kGroupsTitleActive : kTitleIdle);
    paintTitle(m_itemsTitle, groups ? kTitleIdle : kItemsTitleActive);
}

// Recomputes all that depends on the active grid, the row counts, the filter and the marks. The
// enabled states are also guards: editRecord, copyRecord, deleteRecord and transferItem return
// when their button is disabled, so a missed call here can block a command or let it through
// wrongly.
void TfrmZasoby::updateButtons()
{
    updateTitles();
    const Dataset& groups = db().adqSkupiny;
    const Dataset& items = db().adqZasoby;
    // A closed dataset counts as empty, so this can run before the lists are loaded.
    const bool groupsRows = groups.isOpen() && groups.rowCount() > 0;
    const bool itemRows = items.isOpen() && items.rowCount() > 0;
    const bool onGroups = groupsFocused();
    // Example: with the groups active, 5 groups and no items, edit, copy, delete and print are
    // enabled but the transfer is not, since it needs the items grid active and at least one item.
    const bool enabled = onGroups ? groupsRows : itemRows;
    for (QToolButton* b : {m_edit, m_copy, m_delete, m_print})
        b->setEnabled(enabled);
    m_moveToGroup->setEnabled(enabled);
    m_ok->setEnabled(!onGroups && itemRows);

    const bool filtered = ItemFilterOn();
    m_filter->setText(filtered ? QStringLiteral("Filtr !") : QStringLiteral("Filtr"));
    QFont font = m_filter->font();
    font.setBold(filtered);
    m_filter->setFont(font);

    // With 12 items and 3 of them marked the text is "Položek: 12, označeno: 3"; without marks the
    // second part is left out.
    QString status =
        QStringLiteral("Položek: ") + QString::number(items.isOpen() ? items.rowCount() : 0);
    const int marked = items.isOpen() ? int(items.markedRows().size()) : 0;
    if (marked > 0)
        status += QStringLiteral(", označeno: ") + QString::number(marked);
    m_status->setText(status);
}

// Remembers the value it applied, so that showEvent and changeEvent can compare it with the
// program-wide setting and touch the grid only after a change.
void TfrmZasoby::applyPurchasePriceDisplay()
{
    m_shownPurchasePrices = app().purchasePricesShown;
    m_items->setBlankedField(Col::NakCena, !m_shownPurchasePrices);
}

void TfrmZasoby::applyLayouts()
{
    m_groups->applyLayout(firmProfile().priceGroups, firmProfile().groupSortField);
    m_items->applyLayout(firmProfile().priceItems, firmProfile().itemSortField);
}

// Writes the column layouts and sort fields back to the profile objects that applyLayouts reads.
void TfrmZasoby::storeLayouts()
{
    firmProfile().priceGroups.build(m_groups->savedLayout(), firmProfile().groupSortField);
    firmProfile().priceItems.build(m_items->savedLayout(), firmProfile().itemSortField);
    // While the panel is hidden, the width saved earlier is kept for the next time it is shown.
    if (m_groupsPanel->isVisible() && m_groupsPanel->width() > 0)
        firmProfile().groupsPanelWidth = m_groupsPanel->width();
}

// ---- navigation

void TfrmZasoby::sheetTabsChanged()
{
    const BusyFlag::Raise redrawing(m_busy); // the tab bar's signals are not the user's
    // Emptying the bar and adding the first tab both make QTabBar emit currentChanged. With the
    // flag raised, runCommand drops them and no sheet change starts in the middle of the rebuild.
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    for (const PriceListNavigation::SheetTab& tab : priceListNavigation().sheetTabs())
        m_tabs->addTab(tab.caption);
}

void TfrmZasoby::activeTabChanged()
{
    // The navigation already has this tab active; without the flag, selecting it here would send
    // ChangeSheetTab back to it.
    const BusyFlag::Raise redrawing(m_busy);
    m_tabs->setCurrentIndex(priceListNavigation().activeTab());
}

// Shows or hides the panel and keeps the two buttons opposite: the close button while it is shown,
// the "S" button while it is hidden.
void TfrmZasoby::groupPanelChanged(bool shown)
{
    m_groupsPanel->setVisible(shown);
    m_closeGroups->setVisible(shown);
    m_showGroups->setVisible(!shown);
    if (shown) {
        // The panel never starts narrower than its columns, so the names show whole;
        // narrower columns allow a narrower panel.
        int columns = 2 * m_groups->frameWidth() + 2 +
                      m_groups->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int i = 0; i < m_groups->horizontalHeader()->count(); ++i)
            columns += m_groups->horizontalHeader()->sectionSize(i);
        // Example: frame 1, scroll bar 16 and columns of 60 and 150 give 2 + 2 + 16 + 210 = 230. A
        // saved width of 200 is then raised to 230; a saved 300 would win.
        const int width = qMax(qMax(80, firmProfile().groupsPanelWidth), columns);
        // With a splitter 980 wide and a panel of 230 the items get 750. In a narrow window they
        // still ask for 200, and QSplitter shares out the real width in proportion.
        m_splitter->setSizes({width, qMax(200, m_splitter->width() - width)});
    } else {
        // The groups grid is about to be out of reach, so the items become the active grid and
        // take the keyboard.
        m_groupsActive = false;
        m_items->setFocus(Qt::OtherFocusReason);
    }
    updateTitles();
}

void TfrmZasoby::groupsChanged()
{
    m_groups->reload();
}

void TfrmZasoby::itemsChanged()
{
    m_items->reload();
}

// ---- commands

void TfrmZasoby::addRecord()
{
    if (groupsFocused())
        addGroup();
    else
        addItem();
}

void TfrmZasoby::addItem()
{
    runCommand(m_busy, [] { EditItemCard(CardMode::New); });
}

void TfrmZasoby::addGroup()
{
    // The new group belongs to the active sheet, whose ID is read when the command runs.
    runCommand(m_busy, [] {
        EditGroupCard(CardMode::New, GroupCardOrigin::PriceList,
                      priceListNavigation().activeSheetId(), db().adqSkupiny);
    });
}

void TfrmZasoby::addSheet()
{
    runCommand(m_busy, [] {
        // Cancelling still rebuilds the tabs instead of leaving the old ones in place; chooseSheet
        // does the same.
        if (ChooseSheet(2, true) == QDialog::Accepted)
            priceListNavigation().ActivateChosenSheet();
        else
            priceListNavigation().RebuildSheetTabs();
    });
    updateButtons();
}

void TfrmZasoby::editRecord()
{
    // Enter and a double click in a grid get here without the button, so an empty grid has to be
    // stopped here.
    if (!m_edit->isEnabled())
        return;
    if (groupsFocused())
        runCommand(m_busy, [] {
            EditGroupCard(CardMode::Edit, GroupCardOrigin::PriceList,
                          priceListNavigation().activeSheetId(), db().adqSkupiny);
        });
    else
        runCommand(m_busy, [] { EditItemCard(CardMode::Edit); });
}

void TfrmZasoby::copyRecord()
{
    if (!m_copy->isEnabled())
        return;
    if (groupsFocused())
        runCommand(m_busy, [] {
            EditGroupCard(CardMode::Copy, GroupCardOrigin::PriceList,
                          priceListNavigation().activeSheetId(), db().adqSkupiny);
        });
    else
        runCommand(m_busy, [] { EditItemCard(CardMode::Copy); });
}

void TfrmZasoby::deleteRecord()
{
    if (!m_delete->isEnabled())
        return;
    if (groupsFocused()) {
        runCommand(m_busy, [this] {
            // Order matters: the navigation deals with the changed groups first, then the items
            // grid reloads what the dataset holds now, and the buttons are set from the final row
            // counts.
            DeleteGroup();
            priceListNavigation().GroupsRequeried();
            m_items->reload();
            updateButtons();
        });
    } else {
        runCommand(m_busy, [] { DeletePriceListItems(); });
    }
}

void TfrmZasoby::refreshList()
{
    runCommand(m_busy, [] { RefreshPriceList(); });
}

void TfrmZasoby::applyFilter()
{
    runCommand(m_busy, [this] {
        ApplyItemFilter(db().adqZasoby);
        // Reload and button update follow whatever the user did with the filter, so the grid, the
        // "Filtr !" mark and the item count agree.
        m_items->reload();
        updateButtons();
    });
}

void TfrmZasoby::chooseSheet()
{
    runCommand(m_busy, [] {
        if (ChooseSheet(1, true) == QDialog::Accepted)
            priceListNavigation().ActivateChosenSheet();
        else
            priceListNavigation().RebuildSheetTabs();
    });
    updateButtons();
}

void TfrmZasoby::toggleGroups()
{
    runCommand(m_busy, [] {
        // Flips the state kept by the navigation, not the visibility of the panel; the panel
        // follows through groupPanelChanged.
        PriceListNavigation& nav = priceListNavigation();
        nav.ShowGroupPanel(!nav.groupsShown());
    });
}

// Works only in Choose mode. No data is handed over here: accept just ends the dialog, with the
// dataset left on the chosen item.
void TfrmZasoby::transferItem()
{
    if (m_mode != ListWindowMode::Choose || !m_ok->isEnabled())
        return;
    runCommand(m_busy, [this] {
        if (CanTransferCurrentItem())
            accept();
    });
}

void TfrmZasoby::showHelp()
{
    TfrmNapoveda::showTopic(QString::fromLatin1(kPriceListHelpTopic), this);
}

// Enter or a double click on an item means transfer when choosing and edit otherwise.
void TfrmZasoby::itemsActivated()
{
    if (m_mode == ListWindowMode::Choose)
        transferItem();
    else
        editRecord();
}

// A group cannot be transferred, so in Choose mode this moves on to the items, where the next
// Enter transfers one.
void TfrmZasoby::groupsActivated()
{
    if (m_mode == ListWindowMode::Choose)
        focusItemsGrid();
    else
        editRecord();
}

void TfrmZasoby::sortGrid(PriceListGrid* grid, int column)
{
    runCommand(m_busy, [this, grid, column] {
        const QString field = grid->sortByColumn(column);
        // An empty field name means the grid did not sort, so the sort kept by the navigation
        // stays as it was.
        if (field.isEmpty())
            return;
        // The navigation must learn the new field because printPriceList takes its sort order from
        // there, not from the grids.
        if (grid == m_groups)
            priceListNavigation().setGroupSortField(field);
        else
            priceListNavigation().setItemSortField(field);
        // A click on a header does not focus its grid, so this makes the sorted grid the active
        // one.
        grid->setFocus(Qt::MouseFocusReason);
    });
}

// Copies the current state of the window into a plain structure, so the print starts from the
// sheet, sorting and filter seen on the screen.
void TfrmZasoby::printPriceList()
{
    runCommand(m_busy, [] {
        const PriceListNavigation& navigation = priceListNavigation();
        PriceListPrintView view;
        view.currentSheet = int(navigation.activeSheetId());
        view.groupsOn = navigation.groupsShown();
        view.groupSort = navigation.groupSortField();
        view.itemSort = navigation.itemSortField();
        const Dataset& items = db().adqZasoby;
        view.itemFilter = items.filter();
        // A filter that is switched on but has an empty text counts as off.
        view.itemFilterOn = ItemFilterOn() && !view.itemFilter.isEmpty();
        OpenPriceListPrint(view);
    });
}

void TfrmZasoby::moveToGroup()
{
    runCommand(m_busy, [this] {
        // The kind is 1 for groups and 2 for items; zero or less ends the command without a
        // message from here. Groups cannot go into a group, so they only get the notice.
        const int kind = CheckMarkedSelection(false);
        if (kind == 1)
            ui().information(QStringLiteral("Tuto operaci nelze provádět se skupinou."));
        else if (kind == 2)
            OpenMoveDialog(MoveKind::ItemsToGroup, priceListNavigation().activeSheetId());
    });
}

void TfrmZasoby::moveToSheet()
{
    runCommand(m_busy, [] {
        const int kind = CheckMarkedSelection(false);
        // Both kinds may move to another sheet, so here the kind only selects the move mode.
        if (kind > 0)
            OpenMoveDialog(kind == 1 ? MoveKind::GroupsToSheet : MoveKind::ItemsToSheet, 0);
    });
}

// One path for both wizards: the kind of selection picks the run mode, 1 for marked groups and
// otherwise marked items, and `repricing` picks the wizard.
void TfrmZasoby::bulkOperation(bool repricing)
{
    runCommand(m_busy, [repricing] {
        const int kind = CheckMarkedSelection(true);
        if (kind <= 0)
            return;
        const BulkRunMode mode = kind == 1 ? BulkRunMode::MarkedGroups : BulkRunMode::MarkedItems;
        if (repricing)
            OpenRepricingWizard(mode);
        else
            OpenBulkTextWizard(mode);
    });
}

// ---- the window's life

void TfrmZasoby::showEvent(QShowEvent* event)
{
    // The saved placement is applied only at the first showing; later ones keep the position the
    // window has.
    if (!m_placed) {
        m_placed = true;
        applyWindowPlacement(this, m_placement);
    }
    QDialog::showEvent(event);
    if (m_shownPurchasePrices != app().purchasePricesShown)
        applyPurchasePriceDisplay();
}

// accept, reject and closing the window all end here, so this is the one place that saves.
// QDialog::done hides the window, and storeLayouts skips the panel width once the panel is not
// visible, so the saving has to come first.
void TfrmZasoby::done(int result)
{
    m_groups->closeFind();
    m_items->closeFind();
    storeWindowPlacement(this, m_placement);
    storeLayouts();
    QDialog::done(result);
}

void TfrmZasoby::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Another window may have switched the purchase-price display meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        m_shownPurchasePrices != app().purchasePricesShown)
        applyPurchasePriceDisplay();
}

void TfrmZasoby::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the grids (OK or edit); a dialog would press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Uses the real keyboard focus, not m_groupsActive; anywhere else in the window Enter acts
        // on the items.
        if (m_groups->hasFocus())
            groupsActivated();
        else
            itemsActivated();
        return;
    }
    // Other keys keep the dialog's behaviour, such as Esc, which rejects and so passes through
    // done.
    QDialog::keyPressEvent(event);
}
