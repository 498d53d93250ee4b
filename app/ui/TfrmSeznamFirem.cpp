/*
 * Shows the rows of a FirmList in a grid and turns the buttons into calls of that list. The list
 * object belongs to the caller and has to outlive the window, which holds it by reference. Row
 * numbers in the grid are the indexes into m_list.rows(), so the grid is refilled through reload()
 * after a change of the list. Commands that end the window first store an Outcome, and for opening
 * a firm also the row, and then close it. The caller reads both after the dialog has returned.
 */
#include "app/ui/TfrmSeznamFirem.h"

#include "app/FirmList.h"
#include "store/AppState.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/PurchasePriceAction.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSeznamFirem::TfrmSeznamFirem(FirmList& list, QWidget* parent) : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("frmSeznamFirem"));
    setWindowTitle(QStringLiteral("Seznam firem"));

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("grFirmy"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Název firmy"), QStringLiteral("Databáze"), QStringLiteral("Umístění")});
    m_grid->setColumnWidth(0, 325);
    m_grid->setColumnWidth(1, 165);
    m_grid->setColumnWidth(2, 200);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited, which leaves the double-click free for opening the firm.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    // The three column widths plus 4 pixels, 694 in all, so the columns fit at their initial
    // widths.
    m_grid->setMinimumSize(325 + 165 + 200 + 4, 240);

    auto* slozkaLabel = new QLabel(QStringLiteral("Datová složka:"), this);
    m_slozka = new QLineEdit(this);
    m_slozka->setObjectName(QStringLiteral("edtDatovaSlozka"));
    m_slozka->setReadOnly(true);
    // Read once, when the window is built. No refresh is needed later, because a successful change
    // of the folder closes the window.
    m_slozka->setText(QDir::toNativeSeparators(app().dataFolder));
    slozkaLabel->setBuddy(m_slozka);
    auto* zmenit = new QToolButton(this);
    zmenit->setObjectName(QStringLiteral("btnZmenitSlozku"));
    zmenit->setText(QStringLiteral("..."));
    zmenit->setToolTip(QStringLiteral("Změnit umístění datové složky"));

    // Buttons made here do not become the default by getting the focus, so Enter keeps pressing
    // "Otevřít", the one set as default below.
    auto makeButton = [this](const QString& text, const char* name, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        b->setMinimumWidth(150);
        return b;
    };
    m_otevrit = makeButton(QStringLiteral("Otevřít"), "btnOtevrit",
                           QStringLiteral("Otevřít vybranou firmu"));
    m_otevrit->setDefault(true);
    m_otevrit->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_storno =
        makeButton(QStringLiteral("Storno"), "btnStorno", QStringLiteral("Zavřít toto okno"));
    m_storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_pridat = makeButton(QStringLiteral("Přidat novou firmu"), "btnPridat", QString());
    m_vyjmout =
        makeButton(QStringLiteral("Vyjmout"), "btnVyjmout", QStringLiteral("Vyjmout firmu"));
    m_opravit = makeButton(QStringLiteral("Opravit databáze"), "btnOpravit",
                           QStringLiteral("Spustit nástroj \"Správa databází\""));
    m_demo =
        makeButton(QStringLiteral("DEMO"), "btnDemo", QStringLiteral("Přidat demonstrační firmu"));

    connect(m_otevrit, &QPushButton::clicked, this,
            [this] { runCommand([this] { openSelected(); }); });
    // A double-click does not pass through the button, so a disabled "Otevřít" would not stop it;
    // openSelected() tests the button itself.
    connect(m_grid, &QTableWidget::doubleClicked, this,
            [this] { runCommand([this] { openSelected(); }); });
    // Leaves m_outcome at its initial Cancelled.
    connect(m_storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pridat, &QPushButton::clicked, this,
            [this] { runCommand([this] { addNewFirm(); }); });
    connect(m_demo, &QPushButton::clicked, this, [this] { runCommand([this] { addDemo(); }); });
    connect(m_vyjmout, &QPushButton::clicked, this,
            [this] { runCommand([this] { deleteFirm(); }); });
    connect(m_opravit, &QPushButton::clicked, this,
            [this] { runCommand([this] { startMaintenanceTool(); }); });
    connect(zmenit, &QToolButton::clicked, this,
            [this] { runCommand([this] { redirectDataFolder(); }); });
    new PurchasePriceAction(this);

    auto* side = new QVBoxLayout;
    side->addWidget(m_otevrit);
    side->addWidget(m_storno);
    side->addSpacing(18);
    side->addWidget(m_pridat);
    side->addWidget(m_vyjmout);
    side->addSpacing(18);
    side->addWidget(m_opravit);
    side->addStretch(1);
    side->addWidget(m_demo);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(slozkaLabel);
    folderRow->addWidget(m_slozka, 1);
    folderRow->addWidget(zmenit);

    auto* left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addLayout(folderRow);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(6);
    layout->addLayout(side);

    resize(920, 400);
    // Has to come after the grid and the buttons are created, since reload() fills the one and
    // enables the others.
    reload();
}

// The grid allows a single selected row, so the first index is the only one. Gives -1 when nothing
// is selected, for instance in an empty list.
int TfrmSeznamFirem::currentRow() const
{
    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// Selection falls back in steps: the requested row, then the row of the open firm, then the first
// row. With three firms, reload(5) is out of range and asks openFirmRow(); if that gives -1, row 0
// is selected. An empty list ends with no selection.
void TfrmSeznamFirem::reload(int row)
{
    const QList<FirmList::Row>& rows = m_list.rows();
    // The row count has to be set first, because setItem() needs an existing cell. The grid owns
    // the items and deletes the one being replaced, so repeated refills do not pile them up.
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(rows[i].nazev));
        m_grid->setItem(i, 1, new QTableWidgetItem(rows[i].soubor));
        m_grid->setItem(i, 2, new QTableWidgetItem(rows[i].locationText()));
    }
    if (row < 0 || row >= rows.size())
        row = m_list.openFirmRow();
    if (row < 0 && !rows.isEmpty())
        row = 0;
    if (row >= 0) {
        m_grid->selectRow(row);
        m_grid->scrollToItem(m_grid->item(row, 0));
    }
    refreshButtons();
}

// Depends on the list alone, not on the selection. "DEMO" is hidden, not just disabled, as long as
// the list reports a demonstration firm.
void TfrmSeznamFirem::refreshButtons()
{
    const bool hasRows = !m_list.rows().isEmpty();
    m_otevrit->setEnabled(hasRows);
    m_vyjmout->setEnabled(hasRows);
    m_opravit->setEnabled(hasRows);
    m_demo->setVisible(!m_list.demoPresent());
}

void TfrmSeznamFirem::openSelected()
{
    const int row = currentRow();
    if (row < 0 || !m_otevrit->isEnabled())
        return;
    // The row and the outcome are stored before accept(), so they are in place when the dialog
    // returns to its caller.
    m_chosenRow = row;
    m_outcome = Outcome::OpenFirm;
    accept();
}

void TfrmSeznamFirem::addNewFirm()
{
    const int row = m_list.addNewFirm();
    // A negative row means that no firm was added; the window then stays open with its grid and
    // outcome unchanged.
    if (row < 0)
        return;
    // The new firm opens at once, as if "Otevřít" had been pressed.
    reload(row);
    m_chosenRow = row;
    m_outcome = Outcome::OpenFirm;
    accept();
}

void TfrmSeznamFirem::addDemo()
{
    const int row = m_list.addDemo();
    if (row >= 0)
        reload(row);
}

// Keeps the selection near the deleted row. If the last of three firms (row 2) is deleted and two
// remain, qMin(2, 1) selects row 1; after the first one is deleted, row 0 stays selected and now
// holds the next firm. With no firm left the result is -1, which reload() treats as no request.
void TfrmSeznamFirem::deleteFirm()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (m_list.deleteFirm(row))
        reload(qMin(row, int(m_list.rows().size()) - 1));
    // Runs also when deleteFirm() returned false and the grid was not refilled.
    refreshButtons();
}

// Closes with reject(), the same dialog result as "Storno", so outcome() is what tells the two
// apart. When the list reports no change, the window stays open.
void TfrmSeznamFirem::redirectDataFolder()
{
    if (!m_list.redirectDataFolder())
        return;
    m_outcome = Outcome::DataFolderRedirected;
    reject();
}

// Follows the pattern of redirectDataFolder(): the outcome is set only when the list reports
// success, and reject() closes the window without choosing a firm.
void TfrmSeznamFirem::startMaintenanceTool()
{
    if (!m_list.startMaintenanceTool())
        return;
    m_outcome = Outcome::MaintenanceStarted;
    reject();
}
