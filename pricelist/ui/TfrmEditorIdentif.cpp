/*
 * Edits the list of identifier codes of one record in a grid with buttons for adding and removing.
 * Both commands change the caller's dataset at once, then reload the grid and refresh the remove
 * button, so dataset, grid and button stay in step. OK turns the rows into one string kept in
 * m_string and closes the dialog only if that succeeds. The dataset is held by reference and must
 * outlive the dialog.
 */
#include "pricelist/ui/TfrmEditorIdentif.h"

#include "pricelist/Identifiers.h"
#include "pricelist/ui/IdentifierDialogs.h"
#include "store/Columns.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/SmallDialogSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

TfrmEditorIdentif::TfrmEditorIdentif(Dataset& codes, QWidget* parent)
    : QDialog(parent), m_codes(codes)
{
    setObjectName(QStringLiteral("frmEditorIdentif"));
    setWindowTitle(QStringLiteral("Editor položek"));

    m_model = new DatasetModel(&m_codes,
                               {DatasetColumn{Col::Zkratka, QStringLiteral("Zkratka"), 271}}, this);
    m_grid = makeListGrid(this, "grIdentif", m_model);
    m_grid->setMinimumSize(271 + 24, 200);

    auto* ok = makeDialogButton(this, QStringLiteral("OK"), "btnOK",
                                QStringLiteral("Potvrdit seznam (Enter)"));
    ok->setDefault(true);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* storno = makeDialogButton(this, QStringLiteral("Storno"), "btnStorno",
                                    QStringLiteral("Zavřít bez změny (Esc)"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto* pridat =
        makeDialogButton(this, QStringLiteral("&Přidat"), "btnPridat",
                         QStringLiteral("Přidat nový ze seznamu identifikátorů (Alt+P nebo F3)"));
    m_vyjmout =
        makeDialogButton(this, QStringLiteral("&Vyjmout"), "btnVyjmout",
                         QStringLiteral("Vyjmout položku z tohoto seznamu (Alt+V nebo Delete)"));

    auto* help = new QLabel(
        QStringLiteral("Identifikátor je libovolný text, kterým lze kartu označit pro pozdější "
                       "filtrování nebo rozpis. Jedna karta může mít identifikátorů více.\n\n"
                       "Tlačítkem \"Přidat\" vyberete identifikátor ze seznamu existujících "
                       "identifikátorů."),
        this);
    help->setObjectName(QStringLiteral("lblNapoveda"));
    help->setWordWrap(true);
    help->setMaximumWidth(190);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    connect(ok, &QPushButton::clicked, this, [this] { runCommand([this] { okClicked(); }); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(pridat, &QPushButton::clicked, this, [this] { runCommand([this] { addFromList(); }); });
    connect(m_vyjmout, &QPushButton::clicked, this, [this] { removeCurrent(); });
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    // The shortcuts go through click(), which does nothing on a disabled button, so Delete on an
    // empty list has no effect.
    connect(f3, &QShortcut::activated, pridat, &QPushButton::click);
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    connect(del, &QShortcut::activated, m_vyjmout, &QPushButton::click);

    auto* side = new QVBoxLayout;
    side->addWidget(ok);
    side->addWidget(storno);
    side->addSpacing(18);
    side->addWidget(pridat);
    side->addWidget(m_vyjmout);
    side->addSpacing(12);
    side->addWidget(help);
    side->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addSpacing(6);
    layout->addLayout(side);
    resize(520, 300);

    installSmallDialogKeys(this);
    // The dataset is moved to its first row before the grid is loaded, and the button state is
    // worked out last from the final contents.
    m_codes.first();
    reloadListGrid(m_grid, m_model);
    refreshButtons();
}

void TfrmEditorIdentif::showEvent(QShowEvent* event)
{
    // Focus goes to the list each time the dialog is shown, so the arrow keys work on the codes
    // straight away.
    m_grid->setFocus();
    QDialog::showEvent(event);
}

void TfrmEditorIdentif::refreshButtons()
{
    m_vyjmout->setEnabled(!m_codes.isEmpty());
}

void TfrmEditorIdentif::addFromList()
{
    QString code;
    if (ChooseIdentifier(1, &code) != QDialog::Accepted)
        return;
    // The selection moves only when a code was really appended. The new row is the last one: with
    // three rows before, it is row 3 counted from 0.
    if (appendIdentifierCode(m_codes, code)) {
        m_codes.setCurrentRow(m_codes.rowCount() - 1);
        reloadListGrid(m_grid, m_model);
    }
    refreshButtons();
}

void TfrmEditorIdentif::removeCurrent()
{
    // This method is public and can be called without the button, so it checks for itself that
    // there is a current row to remove.
    if (!m_vyjmout->isEnabled() || m_codes.eof())
        return;
    const int row = m_codes.currentRow();
    m_codes.removeRow(row);
    // The selection stays at the same position, or moves up when the last row went: removing row 2
    // of three leaves rows 0 and 1 and selects 1. Removing the only row passes -1.
    m_codes.setCurrentRow(qMin(row, m_codes.rowCount() - 1));
    reloadListGrid(m_grid, m_model);
    refreshButtons();
}

void TfrmEditorIdentif::okClicked()
{
    // When the string cannot be built, the dialog stays open with its rows so that the user can
    // shorten the list.
    if (identifierStringOfTable(m_codes, m_string))
        accept();
}
