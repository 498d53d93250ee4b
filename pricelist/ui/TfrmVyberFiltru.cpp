/*
 * Shows a list of named settings and lets the user pick, rename or delete one. The rows belong to
 * the caller's Dataset, which the dialog holds by reference, so it must outlive the dialog.
 * Accepting returns no name: the choice is the row on which the dataset stands. Rename and delete
 * change the data first, then reload the grid and refresh the buttons, whose enabled state also
 * guards the commands.
 */
#include "pricelist/ui/TfrmVyberFiltru.h"

#include "pricelist/NamedSettings.h"
#include "pricelist/ui/FilterDialogs.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/SmallDialogSupport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

TfrmVyberFiltru::TfrmVyberFiltru(Dataset& list, QWidget* parent) : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("frmVyberFiltru"));
    setWindowTitle(QStringLiteral("Výběr nastavení"));

    m_model =
        new DatasetModel(&m_list, {DatasetColumn{Col::Nazev, QStringLiteral("Název"), 298}}, this);
    m_grid = makeListGrid(this, "grFiltry", m_model);
    // At least 24 pixels wider than the only column: 298 + 24 = 322.
    m_grid->setMinimumSize(298 + 24, 220);

    m_ok = makeDialogButton(this, QStringLiteral("OK"), "btnOK",
                            QStringLiteral("Načíst vybrané nastavení (Enter)"));
    m_ok->setDefault(true);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* storno = makeDialogButton(this, QStringLiteral("Storno"), "btnStorno",
                                    QStringLiteral("Zavřít (Esc)"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_opravit = makeDialogButton(this, QStringLiteral("&Opravit název"), "btnOpravitNazev",
                                 QStringLiteral("Opravit název nastavení (Alt+O)"));
    m_vyjmout = makeDialogButton(this, QStringLiteral("Vyjmout"), "btnVyjmout",
                                 QStringLiteral("Vyjmout nastavení"));

    connect(m_ok, &QPushButton::clicked, this, [this] { chooseCurrent(); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { chooseCurrent(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_opravit, &QPushButton::clicked, this,
            [this] { runCommand([this] { renameCurrent(); }); });
    connect(m_vyjmout, &QPushButton::clicked, this,
            [this] { runCommand([this] { deleteCurrent(); }); });

    auto* side = new QVBoxLayout;
    side->addWidget(m_ok);
    side->addWidget(storno);
    side->addSpacing(18);
    side->addWidget(m_opravit);
    side->addWidget(m_vyjmout);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addSpacing(6);
    layout->addLayout(side);
    resize(480, 300);

    installSmallDialogKeys(this);
    // The grid is filled before the buttons are set, so an empty list opens with only Storno
    // usable.
    reloadListGrid(m_grid, m_model);
    UpdateNamedSettingButtons();
}

void TfrmVyberFiltru::showEvent(QShowEvent* event)
{
    m_grid->setFocus();
    QDialog::showEvent(event);
}

// Has to be called after each change of the rows, because chooseCurrent, renameCurrent and
// deleteCurrent test the buttons instead of counting rows themselves.
void TfrmVyberFiltru::UpdateNamedSettingButtons()
{
    const bool hasRows = !m_list.isEmpty();
    m_ok->setEnabled(hasRows);
    m_opravit->setEnabled(hasRows);
    m_vyjmout->setEnabled(hasRows);
}

// A double click gets here without going through the OK button, hence the test of its state. The
// eof test refuses a dataset that stands on no row.
void TfrmVyberFiltru::chooseCurrent()
{
    if (m_ok->isEnabled() && !m_list.eof())
        accept();
}

void TfrmVyberFiltru::renameCurrent()
{
    if (!m_opravit->isEnabled())
        return;
    // Only the result code matters here; the name is not read afterwards, since the list is
    // queried again.
    QString name;
    if (EditSettingName(CardMode::Edit, name) == QDialog::Accepted) {
        RequeryAndRelocate(m_list); // a vanished row was reported by the rename
        reloadListGrid(m_grid, m_model);
    }
    UpdateNamedSettingButtons();
}

void TfrmVyberFiltru::deleteCurrent()
{
    if (!m_vyjmout->isEnabled())
        return;
    // The reload follows whether or not a row went away. Once the last row is deleted, the button
    // update disables OK, rename and delete.
    NamedSettings::deleteCurrent(m_list);
    reloadListGrid(m_grid, m_model);
    UpdateNamedSettingButtons();
}
