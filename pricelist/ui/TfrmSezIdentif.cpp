/*
 * Shows identifiers from a dataset owned by the caller and lets the user add, edit, delete or
 * choose one. The grid, the buttons and the caller all work on the same m_list, so a choice is not
 * returned separately: accepting the dialog leaves it as the current row. After an edit, an
 * addition or a deletion the grid is reloaded first and the buttons are refreshed from the new
 * content.
 */
#include "pricelist/ui/TfrmSezIdentif.h"

#include "pricelist/Identifiers.h"
#include "pricelist/ui/IdentifierDialogs.h"
#include "store/Columns.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/SmallDialogSupport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

// Keeps a reference to list, not a copy, so the dataset must outlive the dialog.
TfrmSezIdentif::TfrmSezIdentif(int mode, Dataset& list, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_list(list)
{
    setObjectName(QStringLiteral("frmSezIdentif"));
    setWindowTitle(QStringLiteral("Seznam identifikátorů"));

    m_model = new DatasetModel(&m_list,
                               {DatasetColumn{Col::Zkratka, QStringLiteral("Zkratka"), 87},
                                DatasetColumn{Col::Popis, QStringLiteral("Popis"), 258}},
                               this);
    m_grid = makeListGrid(this, "grSezIdentif", m_model);
    // The minimum width is the two columns plus 24 pixels to spare, 87 + 258 + 24 = 369.
    m_grid->setMinimumSize(87 + 258 + 24, 260);

    m_ok = makeDialogButton(this, QStringLiteral("OK"), "btnOK",
                            QStringLiteral("Vybrat identifikátor (Enter)"));
    m_ok->setDefault(true);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* storno = makeDialogButton(this, QStringLiteral("Storno"), "btnStorno",
                                    QStringLiteral("Zavřít (Esc)"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto* pridat = makeDialogButton(this, QStringLiteral("&Přidat"), "btnPridat",
                                    QStringLiteral("Přidat nový identifikátor (Alt+P nebo F3)"));
    m_opravit = makeDialogButton(this, QStringLiteral("&Opravit"), "btnOpravit",
                                 QStringLiteral("Opravit identifikátor (Alt+O)"));
    m_vyjmout = makeDialogButton(this, QStringLiteral("Vyjmout"), "btnVyjmout",
                                 QStringLiteral("Vyjmout identifikátor"));

    connect(m_ok, &QPushButton::clicked, this, [this] { chooseCurrent(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(pridat, &QPushButton::clicked, this,
            [this] { runCommand([this] { addIdentifier(); }); });
    connect(m_opravit, &QPushButton::clicked, this,
            [this] { runCommand([this] { editIdentifier(); }); });
    connect(m_vyjmout, &QPushButton::clicked, this,
            [this] { runCommand([this] { deleteIdentifier(); }); });
    // Outside choose mode a double-click opens the same edit as the button, again through
    // runCommand.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_mode == 1)
            chooseCurrent();
        else
            runCommand([this] { editIdentifier(); });
    });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    // F3 clicks the button instead of calling addIdentifier directly, so both ways run the same
    // code.
    connect(f3, &QShortcut::activated, pridat, &QPushButton::click);

    auto* side = new QVBoxLayout;
    side->addWidget(m_ok);
    side->addWidget(storno);
    side->addSpacing(18);
    side->addWidget(pridat);
    side->addWidget(m_opravit);
    side->addWidget(m_vyjmout);
    side->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addSpacing(6);
    layout->addLayout(side);
    resize(520, 320);

    installSmallDialogKeys(this);
    // Comes last, because refreshButtons needs the three buttons and the loaded list.
    reloadListGrid(m_grid, m_model);
    refreshButtons();
}

void TfrmSezIdentif::showEvent(QShowEvent* event)
{
    // Puts the focus on the list, so the arrow keys move between identifiers as soon as the dialog
    // appears.
    m_grid->setFocus();
    QDialog::showEvent(event);
}

void TfrmSezIdentif::refreshButtons()
{
    const bool hasRows = !m_list.isEmpty();
    m_ok->setEnabled(hasRows);
    m_opravit->setEnabled(hasRows);
    m_vyjmout->setEnabled(hasRows);
}

// Checks the state itself, since a double-click reaches it without passing the OK button.
void TfrmSezIdentif::chooseCurrent()
{
    if (m_ok->isEnabled() && !m_list.eof())
        accept();
}

void TfrmSezIdentif::addIdentifier()
{
    // The result of the card is not examined; the list is reloaded even if the user cancelled.
    EditIdentifier(CardMode::New);
    reloadListGrid(m_grid, m_model);
    refreshButtons();
}

// Being public and also reached by double-click, it repeats the check that a disabled button would
// make for it.
void TfrmSezIdentif::editIdentifier()
{
    if (!m_opravit->isEnabled())
        return;
    EditIdentifier(CardMode::Edit);
    reloadListGrid(m_grid, m_model);
    refreshButtons();
}

// The leading :: in the call selects the free function, because the member of the same name hides
// it inside the class. Deleting the last identifier leaves an empty list, and refreshButtons then
// disables OK, Opravit and Vyjmout.
void TfrmSezIdentif::deleteIdentifier()
{
    if (!m_vyjmout->isEnabled())
        return;
    ::deleteIdentifier(m_list);
    reloadListGrid(m_grid, m_model);
    refreshButtons();
}
