/*
 * Builds the program's main window and sends its buttons, menu items and status bar fields to the
 * commands behind them. The constructor puts together the bar, the desktop page and the status
 * bar; after that the window mostly forwards. Module buttons go through runModule(), which calls
 * the function installed with setModuleAction(), and most other commands are wrapped in
 * runCommand(). Closing is guarded by m_closeAllowed: until allowClose() has set it, closeEvent()
 * refuses the close and runs endProgram() instead. Firm name, user name, notes and logo are pushed
 * in from outside through the setters and reloadNotes().
 */
#include "app/ui/TfrmMain.h"

#include "pricelist/ui/BulkDialogs.h"
#include "pricelist/ui/PriceLevelDialogs.h"

#include "app/FirmList.h"
#include "app/Startup.h"
#include "app/ui/NotesPanel.h"
#include "app/ui/TfrmNastaveni.h"
#include "app/ui/TfrmOAplikaci.h"
#include "app/ui/TfrmUzivatele.h"
#include "app/ui/TfrmZalohovani.h"
#include "import/ui/TfrmImportMain.h"
#include "store/AppState.h"
#include "store/FirmProfile.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/PurchasePriceAction.h"
#include "store/ui/TfrmNapoveda.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
const QString kHelpTopic = QStringLiteral("pgUvod.htm");

// Makes the sunken vertical line that separates two buttons of the bar; the parent owns it.
QFrame* bevel(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Hlavní plocha - Tarvel"));

    // Button bar.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panTlacitka"));
    auto* arrows = new QLabel(QStringLiteral(">>>"), bar);
    arrows->setObjectName(QStringLiteral("lblSipky"));
    QFont arrowFont = arrows->font();
    arrowFont.setBold(true);
    arrows->setFont(arrowFont);
    arrows->setStyleSheet(QStringLiteral("color: #000080;"));

    QToolButton* nabidky =
        makeBarButton(QStringLiteral("&Nabídky"), "btnNabidky", QStyle::SP_FileDialogDetailedView);
    QToolButton* adresar =
        makeBarButton(QStringLiteral("&Adresář"), "btnAdresar", QStyle::SP_DirHomeIcon);
    QToolButton* cenik =
        makeBarButton(QStringLiteral("&Ceník"), "btnCenik", QStyle::SP_FileDialogListView);
    QToolButton* ostatni =
        makeBarButton(QStringLiteral("&Ostatní"), "btnOstatni", QStyle::SP_ComputerIcon);
    QToolButton* napoveda =
        makeBarButton(QStringLiteral("Nápo&věda"), "btnNapoveda", QStyle::SP_DialogHelpButton);
    QToolButton* konec =
        makeBarButton(QStringLiteral("&Konec"), "btnKonec", QStyle::SP_DialogCloseButton);
    // setMenu() does not take ownership of the menu; buildMenu() makes it a child of the window,
    // which deletes it.
    ostatni->setMenu(buildMenu());
    // The menu opens as soon as the button is pressed, so this button needs no clicked handler
    // like the others.
    ostatni->setPopupMode(QToolButton::InstantPopup);

    connect(nabidky, &QToolButton::clicked, this, [this] { runModule(Module::Nabidky); });
    connect(adresar, &QToolButton::clicked, this, [this] { runModule(Module::Adresar); });
    connect(cenik, &QToolButton::clicked, this, [this] { runModule(Module::Cenik); });
    connect(napoveda, &QToolButton::clicked, this, &TfrmMain::openHelp);
    connect(konec, &QToolButton::clicked, this, &TfrmMain::endProgram);

    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 4, 8, 4);
    barLayout->setSpacing(4);
    barLayout->addWidget(arrows);
    barLayout->addSpacing(6);
    // The buttons were created as children of the window; adding them to the layout moves them
    // into the bar. Each of these five is followed by a separator, and "Konec" comes after the
    // loop so that none trails it.
    for (QToolButton* b : {nabidky, adresar, cenik, ostatni, napoveda}) {
        barLayout->addWidget(b);
        barLayout->addWidget(bevel(bar));
    }
    barLayout->addWidget(konec);
    barLayout->addStretch(1);

    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(bar);
    auto* line = new QFrame(central);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    centralLayout->addWidget(line);
    // The desktop is a page without a visible tab: later pages may join it.
    auto* pages = new QStackedWidget(central);
    pages->setObjectName(QStringLiteral("pcPlocha"));
    pages->addWidget(buildDesktop());
    centralLayout->addWidget(pages, 1);
    setCentralWidget(central);

    buildStatusBar();

    auto* help = new QAction(QStringLiteral("Nápověda"), this);
    help->setObjectName(QStringLiteral("acNapoveda"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, &TfrmMain::openHelp);
    // An action that sits in no menu or toolbar has to be added to the window itself, or its F1
    // shortcut would not work.
    addAction(help);
    auto* prices = new PurchasePriceAction(this);
    connect(prices, &PurchasePriceAction::displayChanged, this,
            [this] { showPurchasePriceState(true); });
    // Sets the tooltip for the starting state without a pop-up; later changes arrive through
    // displayChanged and are announced.
    showPurchasePriceState(false);

    setMinimumSize(760, 480);
    resize(1000, 650);
    // Centred before it is shown: the start-up dialogs centre over it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// `icon` is a QStyle::StandardPixmap passed as int, which lets the header do without QStyle; it is
// cast back here.
QToolButton* TfrmMain::makeBarButton(const QString& text, const char* name, int icon)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setIconSize(QSize(22, 22));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setMinimumHeight(36);
    return b;
}

QMenu* TfrmMain::buildMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuOstatni"));
    // Adds one item and returns it, so the caller can connect it. The object name identifies the
    // item independently of its translated or reworded caption.
    auto add = [](QMenu* m, const QString& text, const char* name, bool enabled) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        return a;
    };
    // Items whose windows are not part of the program yet stay visible but disabled.
    QAction* settings = add(menu, QStringLiteral("&Nastavení programu"), "acNastaveni", true);
    // openSettings() wraps itself in runCommand(), as openFirmList() does, so both are connected
    // directly. Items that call a function outside this class are wrapped in their lambda.
    connect(settings, &QAction::triggered, this, &TfrmMain::openSettings);
    QAction* users = add(menu, QStringLiteral("Seznam &uživatelů"), "acUzivatele", true);
    connect(users, &QAction::triggered, this, [] { runCommand([] { OpenUserList(0); }); });
    QAction* import = add(menu, QStringLiteral("&Import dat"), "acImport", true);
    connect(import, &QAction::triggered, this,
            [this] { runCommand([this] { OpenImport(this); }); });
    QMenu* cenik = menu->addMenu(QStringLiteral("Operace s &ceníkem"));
    cenik->setObjectName(QStringLiteral("mnuOperaceCenik"));
    QAction* groups = add(cenik, QStringLiteral("Seznam cenových &skupin"), "acCenSkupiny", true);
    QAction* levels = add(cenik, QStringLiteral("Seznam cenových &hladin"), "acCenHladiny", true);
    connect(groups, &QAction::triggered, this,
            [] { runCommand([] { ChoosePriceGroup(0, 0, true); }); });
    connect(levels, &QAction::triggered, this,
            [] { runCommand([] { ChoosePriceLevel(0, QString(), true, true); }); });
    cenik->addSeparator();
    QAction* reprice =
        add(cenik, QStringLiteral("&Přecenění nákupních a prodejních cen"), "acPreceneni", true);
    QAction* bulkText = add(cenik, QStringLiteral("Hromadné &nastavení údajů na položkách"),
                            "acHromadneNastaveni", true);
    connect(reprice, &QAction::triggered, this,
            [] { runCommand([] { OpenRepricingWizard(BulkRunMode::WholeList); }); });
    connect(bulkText, &QAction::triggered, this,
            [] { runCommand([] { OpenBulkTextWizard(BulkRunMode::WholeList); }); });
    QMenu* zalohy = menu->addMenu(QStringLiteral("&Zálohování"));
    zalohy->setObjectName(QStringLiteral("mnuZalohovani"));
    QAction* backup = add(zalohy, QStringLiteral("&Vytvoření zálohy"), "acZalohaVytvor", true);
    QAction* restore =
        add(zalohy, QStringLiteral("&Obnovení dat ze zálohy"), "acZalohaObnov", true);
    connect(backup, &QAction::triggered, this, [] {
        runCommand([] { OpenBackupDialog(Backup::Page::Create, TfrmZalohovani::run); });
    });
    connect(restore, &QAction::triggered, this, [] {
        runCommand([] { OpenBackupDialog(Backup::Page::Restore, TfrmZalohovani::run); });
    });
    QAction* about = add(menu, QStringLiteral("&O aplikaci..."), "acOAplikaci", true);
    menu->addSeparator();
    QAction* firms = add(menu, QStringLiteral("Seznam &firem"), "acSeznamFirem", true);
    connect(about, &QAction::triggered, this, &TfrmMain::openAbout);
    connect(firms, &QAction::triggered, this, &TfrmMain::openFirmList);
    return menu;
}

QWidget* TfrmMain::buildDesktop()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsPlocha"));
    m_notesPanel = new NotesPanel(page);
    m_logo = new QLabel(page);
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    // An explicit hide() lasts: showing the page does not bring the label back. It stays in the
    // layout only as the holder of the pixmap that logo() gives out.
    m_logo->hide();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_notesPanel, 1);
    layout->addWidget(m_logo);
    return page;
}

void TfrmMain::buildStatusBar()
{
    m_firma = new QLabel(this);
    m_firma->setObjectName(QStringLiteral("lblFirma"));
    m_firma->setToolTip(QStringLiteral("Název aktuální firmy"));
    QFont bold = m_firma->font();
    bold.setBold(true);
    m_firma->setFont(bold);
    m_firma->setStyleSheet(QStringLiteral("color: #000080;"));
    m_firma->setMinimumWidth(320);

    m_uzivatel = new QLabel(this);
    m_uzivatel->setObjectName(QStringLiteral("lblUzivatel"));
    m_uzivatel->setToolTip(QStringLiteral("Přihlášený uživatel"));
    m_uzivatel->setMinimumWidth(200);

    m_verze = new QLabel(QStringLiteral("Verze ") + QLatin1String(AppState::ProgramVersion), this);
    m_verze->setObjectName(QStringLiteral("lblVerze"));
    m_verze->setToolTip(QStringLiteral("Verze programu"));

    for (QLabel* field : {m_firma, m_uzivatel, m_verze}) {
        field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        field->setContentsMargins(6, 1, 6, 1);
        // QLabel has no double-click signal, so the window watches the labels' events itself in
        // eventFilter().
        field->installEventFilter(this);
    }
    statusBar()->addWidget(m_firma, 1);
    statusBar()->addWidget(m_uzivatel);
    // A permanent widget sits at the right edge and is not covered by temporary status messages,
    // unlike the two fields added before it.
    statusBar()->addPermanentWidget(m_verze);
}

void TfrmMain::setFirmName(const QString& name)
{
    m_firma->setText(name);
}

QString TfrmMain::firmName() const
{
    return m_firma->text();
}

void TfrmMain::setUserName(const QString& name)
{
    m_uzivatel->setText(name);
}

QString TfrmMain::userName() const
{
    return m_uzivatel->text();
}

void TfrmMain::setModuleAction(Module module, std::function<void()> action)
{
    // The enum value is the index, so the order of Module must match the arrays m_moduleActions
    // and m_busy, which hold three entries each; a fourth module needs larger arrays. A second
    // call replaces the earlier action, and an empty function brings back the "not available"
    // message.
    m_moduleActions[int(module)] = std::move(action);
}

void TfrmMain::runModule(Module module)
{
    const int i = int(module);
    // Each module has its own BusyFlag, so a running price list does not mark the address book as
    // busy. The action is looked up inside the command, when it runs.
    runCommand(m_busy[i], [this, i] {
        // Calling an empty std::function would throw, so it is tested first.
        if (m_moduleActions[i])
            m_moduleActions[i]();
        else
            ui().information(QStringLiteral("Tato část programu zatím není k dispozici."));
    });
}

void TfrmMain::reloadNotes()
{
    // noteId is read from firmProfile() at the moment of the call, so the profile of the newly
    // opened firm must be in place before this runs.
    m_notesPanel->reload(firmProfile().noteId);
}

void TfrmMain::setLogo(const QImage& logo)
{
    // A null image sets an empty pixmap, so the logo of the firm opened before does not remain.
    m_logo->setPixmap(logo.isNull() ? QPixmap() : QPixmap::fromImage(logo));
}

void TfrmMain::openSettings()
{
    runCommand([] { LoadSettings(true); });
}

void TfrmMain::endProgram()
{
    // The "Konec" button and closeEvent() both come through here and so share one BusyFlag.
    runCommand(m_busyKonec, [] { EndProgram(); });
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Once closing is allowed the window goes at once. This also covers a close() called while the
    // end of the program is already running.
    if (m_closeAllowed) {
        event->accept();
        return;
    }
    // The system close button and Alt+F4 end the program as "Konec" does; the
    // window goes only when the orderly end has finished (it allows the close).
    event->ignore();
    endProgram();
    // The flag is read a second time because endProgram() may have led to allowClose(). If it is
    // still false, the event stays ignored and the window remains open.
    if (m_closeAllowed)
        event->accept();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the firm name or the version is consumed by returning true. One on the
    // user name, like every other event, goes on to the base class.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_firma) {
            openFirmList();
            return true;
        }
        if (watched == m_verze) {
            openAbout();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::openHelp()
{
    TfrmNapoveda::showTopic(kHelpTopic, this);
}

void TfrmMain::openAbout()
{
    TfrmOAplikaci about(this);
    ui().exec(about);
}

void TfrmMain::openFirmList()
{
    // Reached from the menu item and from a double-click on the firm name in the status bar.
    runCommand([] { OpenFirmList(); });
}

void TfrmMain::showPurchasePriceState(bool announce)
{
    const QString text = PurchasePriceAction::stateText();
    statusBar()->setToolTip(text);
    // The pop-up appears only for a visible window, near the left end of the status bar; the
    // permanent tooltip is updated in either case.
    if (announce && isVisible())
        QToolTip::showText(statusBar()->mapToGlobal(QPoint(8, 0)), text, statusBar());
}
