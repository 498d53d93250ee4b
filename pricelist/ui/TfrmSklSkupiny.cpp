/*
 * Lists stock groups from the shared dataset db().agendaFree1 and lets the user choose, add or
 * edit one. The grid's current row is passed on to the dataset, so the chosen group is whatever
 * row the dataset stands on when the dialog is accepted. In the other direction showList resets
 * the model, puts the grid back on the dataset's row and updates the buttons. The dataset has to
 * stay open until the caller has read the choice.
 */
#include "pricelist/ui/TfrmSklSkupiny.h"

#include "pricelist/ui/SheetDialogs.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/DatasetModel.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/PurchasePriceAction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

TfrmSklSkupiny::TfrmSklSkupiny(qint64 sheetId, QWidget* parent)
    : QDialog(parent), m_sheetId(sheetId)
{
    setObjectName(QStringLiteral("frmSklSkupiny"));
    setWindowTitle(QStringLiteral("Výběr skladové skupiny"));

    DatasetColumn nazev;
    nazev.field = Col::Nazev;
    nazev.title = QStringLiteral("Název");
    nazev.width = 240;
    DatasetColumn kod;
    kod.field = QStringLiteral("Kod");
    kod.title = QStringLiteral("Kód");
    kod.width = 80;
    m_model = new DatasetModel(&db().agendaFree1, {nazev, kod}, this);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grSklSkupiny"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(true);
    // Has to follow setSortingEnabled(true), which switches the indicator on. Clicking a title
    // still sorts.
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setColumnWidth(0, nazev.width);
    // Only the first column has a fixed width; Kód is last and fills the rest of the grid.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The model's header size hint has no height; keep the titles readable.
    m_grid->horizontalHeader()->setMinimumHeight(m_grid->fontMetrics().height() + 10);
    m_grid->setMinimumSize(340, 260);
    // The selection model is created by setModel, so this connection must come after it; setting
    // another model later would lose it. The validity test skips the case of no current row, when
    // there is no row number to pass on.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [](const QModelIndex& current) {
                if (current.isValid())
                    db().agendaFree1.setCurrentRow(current.row());
            });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { chooseCurrent(); });

    auto makeButton = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so a focused one would take over Enter.
        // Turning that off leaves Enter to OK while the focus is in the grid.
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        return b;
    };
    m_ok = makeButton(QStringLiteral("OK"), "btnOK");
    m_ok->setDefault(true);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    QPushButton* storno = makeButton(QStringLiteral("Storno"), "btnStorno");
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    QPushButton* pridat = makeButton(QStringLiteral("&Přidat"), "btnPridat");
    m_opravit = makeButton(QStringLiteral("&Opravit"), "btnOpravit");
    connect(m_ok, &QPushButton::clicked, this, [this] { chooseCurrent(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(pridat, &QPushButton::clicked, this, [this] { add(); });
    connect(m_opravit, &QPushButton::clicked, this, [this] { edit(); });
    new PurchasePriceAction(this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(storno);
    buttons->addSpacing(14);
    buttons->addWidget(pridat);
    buttons->addWidget(m_opravit);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Must stay at the end, as it uses the model, the grid and both m_ok and m_opravit.
    showList();
}

void TfrmSklSkupiny::showList()
{
    // The reset makes the view forget its current index, so the position is restored from the
    // dataset below.
    m_model->reset();
    const Dataset& groups = db().agendaFree1;
    const int row = groups.currentRow();
    // A negative row means there is nothing to select, and the grid is left without a current
    // index.
    if (row >= 0) {
        m_grid->setCurrentIndex(m_model->index(row, 0));
        m_grid->scrollTo(m_model->index(row, 0));
    }
    // OK and Opravit need a group of the sheet.
    const bool any = groups.isOpen() && !groups.isEmpty();
    m_ok->setEnabled(any);
    m_opravit->setEnabled(any);
}

// The list is refreshed whether or not the card was saved. The new group belongs to m_sheetId, the
// sheet given to the constructor.
void TfrmSklSkupiny::add()
{
    runCommand([this] {
        EditGroupCard(CardMode::New, GroupCardOrigin::Chooser, m_sheetId, db().agendaFree1);
    });
    showList();
    m_grid->setFocus();
}

void TfrmSklSkupiny::edit()
{
    if (!m_opravit->isEnabled())
        return;
    runCommand([this] {
        EditGroupCard(CardMode::Edit, GroupCardOrigin::Chooser, m_sheetId, db().agendaFree1);
    });
    showList();
    // Returns the focus from the button to the list, so the keyboard can go on choosing.
    m_grid->setFocus();
}

// Serves both OK and a double-click, which does not depend on the button being enabled. The eof
// test refuses a dataset that stands on no row, since callers such as
// TfrmPresunZkopiruj::chooseGroup read ID and Nazev from agendaFree1 after an accepted choice.
void TfrmSklSkupiny::chooseCurrent()
{
    if (m_ok->isEnabled() && !db().agendaFree1.eof())
        accept();
}
