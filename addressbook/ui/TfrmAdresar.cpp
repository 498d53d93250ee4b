/*
 * Shows the firm's address list in a grid and starts the commands on it. The buttons, the Alt keys
 * and F5 lead to the same slots; those that change, print, export or sort run through runCommand
 * with one shared busy flag. The slots leave the data work to AddressList or to other windows,
 * then reload the grid and the button states where rows may have changed. The window is reused:
 * prepare must run before each showing, and done stores placement and columns at each closing.
 * Enter and a grid activation both end in activated, which the mode splits into choosing or
 * editing.
 */
#include "addressbook/ui/TfrmAdresar.h"

#include "printing/ui/PrintWindow.h"
#include "printing/ui/TfrmExpXML.h"

#include "addressbook/ui/AddressCardWindow.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/ToolbarButton.h"
#include "store/ui/WindowPlacing.h"

#include "addressbook/AddressList.h"
#include "addressbook/ui/AddressListWindow.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/Ui.h"
#include "store/WindowPlacements.h"
#include "store/ui/ListGrid.h"
#include "store/ui/TfrmNapoveda.h"
#include "store/ui/WindowKeys.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the window once; what differs between showings, such as the mode and the rows, is left to
// prepare.
TfrmAdresar::TfrmAdresar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdresar"));
    setWindowTitle(QStringLiteral("Adresář firem"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("grAdresar"));
    // The grid works on the list's own query, so after AddressList or the card has changed it, a
    // grid reload is enough to show the new state.
    m_grid->setDataset(&AddressList::query());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(buildToolbar());
    layout->addWidget(m_grid, 1);

    // Connected only after buildToolbar has run, because updateButtons touches the toolbar buttons
    // and their pointers are not set before that.
    connect(m_grid, &ListGrid::currentRowMoved, this, [this] { updateButtons(); });
    connect(m_grid, &ListGrid::activated, this, [this] { activated(); });
    connect(m_grid, &ListGrid::sortRequested, this, [this](int c) { sortColumn(c); });
    connect(m_grid, &ListGrid::marksChanged, this, [this] { updateButtons(); });

    // The action has to be added to the window itself, since a QAction that belongs to no widget
    // never receives its shortcut. It calls the slot directly and not the button's click.
    auto bindKey = [this](const char* name, const QKeySequence& key, void (TfrmAdresar::*slot)()) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    bindKey("acPridat", QKeySequence(Qt::ALT | Qt::Key_P), &TfrmAdresar::addAddress);
    bindKey("acOpravit", QKeySequence(Qt::ALT | Qt::Key_O), &TfrmAdresar::editAddress);
    bindKey("acVyjmout", QKeySequence(Qt::ALT | Qt::Key_V), &TfrmAdresar::deleteAddress);
    bindKey("acObnovit", QKeySequence(Qt::Key_F5), &TfrmAdresar::refreshList);
    // F1 and Ctrl+Q as in the other lists; the address list shows no purchase prices,
    // so the switch only changes the program-wide display.
    bindListWindowKeys(this, QString::fromLatin1(kAddressListHelpTopic), [] {});

    // Needs the grid with its dataset in place. The size that follows is only a starting one, as
    // the stored placement is applied later, at the first show.
    applyLayout();
    resize(980, 560);
}

// Passes the window as parent; the bar's layout in buildToolbar takes the button over when it is
// added there.
QToolButton* TfrmAdresar::makeButton(const QString& text, const char* name, const QString& hint,
                                     int icon)
{
    return makeToolbarButton(this, text, name, hint, icon);
}

// Creates the buttons, connects them and lays them out. It fills the member pointers that
// updateButtons, prepare and the commands rely on, so it must run before any of those.
QWidget* TfrmAdresar::buildToolbar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panTlacitka"));
    m_ok = makeButton(QStringLiteral("OK"), "btnAdrOk",
                      QStringLiteral("Přenést adresu do nabídky (Enter)"),
                      QStyle::SP_DialogApplyButton);
    QFont bold = m_ok->font();
    bold.setBold(true);
    m_ok->setFont(bold);
    m_add = makeButton(QStringLiteral("Přidat"), "btnAdrPridat", QStringLiteral("Přidat (Alt+P)"),
                       QStyle::SP_FileIcon);
    m_edit = makeButton(QStringLiteral("Opravit"), "btnAdrOpravit",
                        QStringLiteral("Opravit (Alt+O)"), QStyle::SP_FileDialogDetailedView);
    m_copy = makeButton(QStringLiteral("Kopírovat"), "btnAdrKopirovat",
                        QStringLiteral("Kopírovat do nové adresy"), QStyle::SP_FileDialogNewFolder);
    m_delete = makeButton(QStringLiteral("Vyjmout"), "btnAdrVyjmout",
                          QStringLiteral("Vyjmout (Alt+V)"), QStyle::SP_TrashIcon);
    m_refresh =
        makeButton(QStringLiteral("Obnovit"), "btnObnovit",
                   QStringLiteral("Obnovit seznam z databáze (F5)"), QStyle::SP_BrowserReload);
    m_print = makeButton(QStringLiteral("Tisk"), "btnAdrTisk", QStringLiteral("Tiskové sestavy"),
                         QStyle::SP_FileDialogContentsView);
    m_other = makeButton(QStringLiteral("Ostatní"), "btnOstatni", QStringLiteral("Další operace"),
                         QStyle::SP_ComputerIcon);
    // The menu belongs to the button and goes away with it. With InstantPopup a press opens the
    // menu at once, which is why this button has no clicked connection below.
    auto* menu = new QMenu(m_other);
    menu->setObjectName(QStringLiteral("mnuOstatni"));
    QAction* xml = menu->addAction(QStringLiteral("Export do XML"));
    xml->setObjectName(QStringLiteral("acExportXML"));
    connect(xml, &QAction::triggered, this, &TfrmAdresar::exportXml);
    m_other->setMenu(menu);
    m_other->setPopupMode(QToolButton::InstantPopup);
    m_help = makeButton(QStringLiteral("Nápověda"), "btnNapoveda", QStringLiteral("Nápověda (F1)"),
                        QStyle::SP_DialogHelpButton);
    m_close = makeButton(QStringLiteral("Zavřít"), "btnAdrStorno", QStringLiteral("Zavřít (Esc)"),
                         QStyle::SP_DialogCloseButton);

    connect(m_ok, &QToolButton::clicked, this, &TfrmAdresar::confirmRow);
    connect(m_add, &QToolButton::clicked, this, &TfrmAdresar::addAddress);
    connect(m_edit, &QToolButton::clicked, this, &TfrmAdresar::editAddress);
    connect(m_copy, &QToolButton::clicked, this, &TfrmAdresar::copyAddress);
    connect(m_delete, &QToolButton::clicked, this, &TfrmAdresar::deleteAddress);
    connect(m_refresh, &QToolButton::clicked, this, &TfrmAdresar::refreshList);
    connect(m_print, &QToolButton::clicked, this, &TfrmAdresar::printList);
    connect(m_help, &QToolButton::clicked, this, &TfrmAdresar::showHelp);
    // Goes through reject and so through done, which means that closing here stores the layout and
    // placement just as OK does.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_ok);
    for (QToolButton* b : {m_add, m_edit, m_copy, m_delete, m_refresh, m_print, m_other})
        layout->addWidget(b);
    layout->addStretch(1);
    layout->addWidget(m_help);
    layout->addWidget(m_close);
    return bar;
}

// Sets up one showing of the reused window. OK is visible only when choosing, and the mode kept
// here also decides later what Enter does. The reload picks up whatever happened to the list while
// the window was hidden.
void TfrmAdresar::prepare(ListWindowMode mode)
{
    m_mode = mode;
    m_ok->setVisible(mode == ListWindowMode::Choose);
    m_grid->reload();
    m_grid->setFocus(Qt::OtherFocusReason);
    updateButtons();
}

// Switches the six buttons that need an address. Adding, refreshing, help and closing stay
// available, so an empty list can still get its first row.
void TfrmAdresar::updateButtons()
{
    const bool rows = addressList().hasRows();
    for (QToolButton* b : {m_ok, m_edit, m_delete, m_copy, m_print, m_other})
        b->setEnabled(rows);
}

// The sort field lives in the profile apart from the columns, so both are handed to the grid
// together.
void TfrmAdresar::applyLayout()
{
    m_grid->applyLayout(firmProfile().addressList, firmProfile().addressSortField);
}

// Counterpart of applyLayout: reads the columns back from the grid. The sort field comes from the
// profile, where sortColumn has already put it.
void TfrmAdresar::storeLayout()
{
    firmProfile().addressList.build(m_grid->savedLayout(), firmProfile().addressSortField);
}

void TfrmAdresar::activated()
{
    if (m_mode == ListWindowMode::Choose)
        confirmRow();
    else
        editAddress();
}

void TfrmAdresar::sortColumn(int column)
{
    runCommand(m_busy, [this, column] {
        const QString field = m_grid->sortByColumn(column);
        // No field came back for this column, so the saved sort field and the focus stay as they
        // are.
        if (field.isEmpty())
            return;
        // Kept in upper case, for example "Nazev" as "NAZEV"; storeLayout and applyLayout use this
        // value.
        firmProfile().addressSortField = field.toUpper();
        m_grid->setFocus(Qt::MouseFocusReason);
    });
}

// Repeats the checks of the OK button, because Enter and a grid activation come here without a
// click on it. While browsing or on an empty list nothing happens.
void TfrmAdresar::confirmRow()
{
    if (m_mode != ListWindowMode::Choose || !m_ok->isEnabled() || !addressList().hasRows())
        return;
    accept();
}

// Common part of add, edit and copy. It does not take the busy flag itself; those three callers do
// that around it.
void TfrmAdresar::runCard(CardMode mode)
{
    // The card re-reads the list and stands on the saved address itself.
    EditAddressCard(mode);
    // Only the grid has to catch up. The buttons follow because a first address may have been
    // added to an empty list.
    m_grid->reload();
    updateButtons();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TfrmAdresar::addAddress()
{
    runCommand(m_busy, m_add, [this] { runCard(CardMode::New); });
}

void TfrmAdresar::editAddress()
{
    runCommand(m_busy, m_edit, [this] { runCard(CardMode::Edit); });
}

void TfrmAdresar::copyAddress()
{
    runCommand(m_busy, m_copy, [this] { runCard(CardMode::Copy); });
}

// Removing the last address leaves no rows, so the buttons are set again after the reload. Focus
// returns to the grid for further work by keyboard.
void TfrmAdresar::deleteAddress()
{
    runCommand(m_busy, m_delete, [this] {
        addressList().deleteAddresses();
        m_grid->reload();
        updateButtons();
        m_grid->setFocus(Qt::OtherFocusReason);
    });
}

// Reads the list again first and the grid second; in the opposite order the grid would show the
// state from before the refresh.
void TfrmAdresar::refreshList()
{
    runCommand(m_busy, m_refresh, [this] {
        addressList().refresh();
        m_grid->reload();
        updateButtons();
    });
}

void TfrmAdresar::printList()
{
    // The print window fills the address print table when it prepares a job.
    runCommand(m_busy, m_print, [] { OpenPrintWindow(4); });
}

// The menu item has no toolbar button of its own, so the button holding the menu is passed to
// runCommand.
void TfrmAdresar::exportXml()
{
    runCommand(m_busy, m_other, [this] {
        OpenXmlExport(XmlExportModule::Addresses);
        m_grid->setFocus(Qt::OtherFocusReason);
    });
}

// Opens the same topic as F1 and stays outside runCommand, so it does not take the busy flag.
void TfrmAdresar::showHelp()
{
    TfrmNapoveda::showTopic(QString::fromLatin1(kAddressListHelpTopic), this);
}

// Applies the stored placement only at the first show; later showings keep the place the window
// already has. For this setPlacement has to be called before that first show.
void TfrmAdresar::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        applyWindowPlacement(this, m_placement);
    }
    QDialog::showEvent(event);
}

// OK, Zavřít, Esc and the title bar's close all pass through here. Placement and columns are read
// before QDialog::done hides the window.
void TfrmAdresar::done(int result)
{
    m_grid->closeFind();
    storeWindowPlacement(this, m_placement);
    storeLayout();
    QDialog::done(result);
}

void TfrmAdresar::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the grid (OK or edit); a dialog would press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activated();
        return;
    }
    // Other keys keep the dialog's behaviour; Esc, for one, becomes reject and ends in done.
    QDialog::keyPressEvent(event);
}
