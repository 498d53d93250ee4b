/*
 * Shows the sheet list in a dialog and runs the commands on it. The shared state is the current
 * row of db().adqSklady: selecting a row in the grid writes it, the commands work on it, and
 * showList() reads it back into the grid. Each command therefore runs its routine first and
 * showList() second, which also refreshes the button states. The dialog returns no sheet of its
 * own; after it is accepted, the dataset's current row is the choice.
 */
#include "pricelist/ui/TfrmSklady.h"

#include "pricelist/Sheets.h"
#include "pricelist/ui/SheetDialogs.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/DatasetModel.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/PurchasePriceAction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSklady::TfrmSklady(int mode, bool manage, QWidget* parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("frmSklady"));
    setWindowTitle(QStringLiteral("Seznam listů"));

    DatasetColumn nazev;
    nazev.field = Col::Nazev;
    nazev.title = QStringLiteral("Název");
    nazev.width = 260;
    nazev.sortable = false; // the list keeps the order of the tabs
    m_model = new DatasetModel(&db().adqSklady, {nazev}, this);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grSklady"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The model's header size hint has no height; keep the titles readable.
    m_grid->horizontalHeader()->setMinimumHeight(m_grid->fontMetrics().height() + 10);
    m_grid->setMinimumSize(280, 260);
    // Connected after setModel(), because that call gives the view a new selection model; an
    // earlier connection would miss it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [](const QModelIndex& current) {
                // An invalid index means that the grid has no current row; the dataset then stays
                // where it is.
                if (current.isValid())
                    db().adqSklady.setCurrentRow(current.row());
            });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { chooseCurrent(); });

    auto makeButton = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
        // then take Enter away from OK.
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
    m_vyjmout = makeButton(QStringLiteral("Vyjmout"), "btnVyjmout");
    m_obnovit = makeButton(QStringLiteral("Obnovit"), "btnObnovit");

    auto makeArrow = [this](Qt::ArrowType arrow, const char* name, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(arrow);
        b->setToolTip(hint);
        b->setMinimumSize(32, 28);
        return b;
    };
    m_dopredu = makeArrow(Qt::UpArrow, "btnListDopredu", QStringLiteral("Posunout list dopredu"));
    m_dozadu = makeArrow(Qt::DownArrow, "btnListDozadu", QStringLiteral("Posunout list dozadu"));
    auto* poradi = new QLabel(QStringLiteral("Pořadí"), this);
    poradi->setObjectName(QStringLiteral("lblPoradi"));

    connect(m_ok, &QPushButton::clicked, this, [this] { chooseCurrent(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(pridat, &QPushButton::clicked, this, [this] { add(); });
    connect(m_opravit, &QPushButton::clicked, this, [this] { edit(); });
    connect(m_vyjmout, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_obnovit, &QPushButton::clicked, this, [this] { refresh(); });
    connect(m_dopredu, &QToolButton::clicked, this, [this] { move(-1); });
    connect(m_dozadu, &QToolButton::clicked, this, [this] { move(+1); });
    new PurchasePriceAction(this);

    // Without manage these widgets are hidden but still created, so UpdateSheetListButtons() can
    // use the pointers in both cases. The casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(m_vyjmout), static_cast<QWidget*>(m_obnovit),
                       static_cast<QWidget*>(m_dopredu), static_cast<QWidget*>(m_dozadu),
                       static_cast<QWidget*>(poradi)})
        w->setVisible(manage);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(storno);
    buttons->addSpacing(14);
    buttons->addWidget(pridat);
    buttons->addWidget(m_opravit);
    buttons->addWidget(m_vyjmout);
    buttons->addWidget(m_obnovit);
    buttons->addSpacing(14);
    buttons->addWidget(poradi, 0, Qt::AlignHCenter);
    auto* arrows = new QHBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(m_dopredu);
    arrows->addWidget(m_dozadu);
    arrows->addStretch(1);
    buttons->addLayout(arrows);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    showList();
}

// A show event can come more than once, so m_addedOnShow limits the automatic add of mode 2 to the
// first one. The zero timer delays add() until control is back in the event loop; called directly,
// it would open the card from inside the show event, before the list is painted.
void TfrmSklady::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdateSheetListButtons();
    if (m_mode == 2 && !m_addedOnShow) {
        m_addedOnShow = true;
        QTimer::singleShot(0, this, [this] { add(); });
    }
}

void TfrmSklady::UpdateSheetListButtons()
{
    // Přidat and Obnovit are missing from the list below because both make sense on an empty list
    // too.
    const bool any = db().adqSklady.isOpen() && !db().adqSklady.isEmpty();
    for (QWidget* w : {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_opravit),
                       static_cast<QWidget*>(m_vyjmout), static_cast<QWidget*>(m_dopredu),
                       static_cast<QWidget*>(m_dozadu)})
        w->setEnabled(any);
}

void TfrmSklady::showList()
{
    // The reset comes first because it drops the view's current index; a row selected before it
    // would be lost.
    m_model->reset();
    const int row = db().adqSklady.currentRow();
    // A negative row means there is nothing to select. Otherwise setCurrentIndex() triggers the
    // handler from the constructor, which writes the same row back to the dataset.
    if (row >= 0) {
        m_grid->setCurrentIndex(m_model->index(row, 0));
        m_grid->scrollTo(m_model->index(row, 0));
    }
    UpdateSheetListButtons();
}

void TfrmSklady::add()
{
    runCommand([] { EditSheetCard(CardMode::New); });
    showList();
    m_grid->setFocus();
}

void TfrmSklady::edit()
{
    // The button's enabled state stands for "there is a sheet", as last set by
    // UpdateSheetListButtons().
    if (!m_opravit->isEnabled())
        return;
    runCommand([] { EditSheetCard(CardMode::Edit); });
    showList();
    m_grid->setFocus();
}

void TfrmSklady::remove()
{
    runCommand([] { RemoveCurrentSheet(); });
    showList();
}

void TfrmSklady::refresh()
{
    runCommand([] { RefreshSheetList(); });
    showList();
}

// An offset of -1 comes from the up arrow and +1 from the down arrow. The selection follows the
// dataset's current row after the move. The name hides QWidget::move() in this class, so
// positioning the window needs the qualified call.
void TfrmSklady::move(int offset)
{
    runCommand([offset] { MoveCurrentSheet(offset); });
    showList();
}

// Shared by OK and the double click. With an empty list, or a dataset standing past its end,
// nothing happens and the dialog stays open.
void TfrmSklady::chooseCurrent()
{
    if (m_ok->isEnabled() && !db().adqSklady.eof())
        accept();
}
