/*
 * Lists the users in a grid over the shared userList() and offers adding, editing and removing
 * them. The mode given at construction decides whether the window also serves to choose a user.
 * Commands go through run(), which refreshes the grid and the buttons afterwards. OpenUserList()
 * is the entry point: it opens the query first and then shows the window modally.
 */
#include "app/ui/TfrmUzivatele.h"

#include "app/Users.h"
#include "app/ui/TfrmDetailUzivatele.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/SmallDialogSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmUzivatele::TfrmUzivatele(int mode, QWidget* parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("frmUzivatele"));
    setWindowTitle(QStringLiteral("Seznam uživatelů"));

    const QList<DatasetColumn> columns{
        {QStringLiteral("Jmeno"), QStringLiteral("Jméno uživatele"), 244},
        {QStringLiteral("Konfigurace"), QStringLiteral("Profil"), 103}};
    m_model = new DatasetModel(&userList(), columns, this);
    m_grid = makeListGrid(this, "grUzivatele", m_model);
    // Both column widths plus 24 pixels, 371 in all.
    m_grid->setMinimumWidth(244 + 103 + 24);

    m_ok = makeDialogButton(this, QStringLiteral("OK"), "btnOK");
    // In mode 0 the button is hidden and must not be the default either, or Enter could not be
    // left to the other buttons.
    m_ok->setDefault(mode == 1);
    m_ok->setAutoDefault(mode == 1);
    m_ok->setVisible(mode == 1);
    auto* zavrit = makeDialogButton(this, QStringLiteral("Zavřít"), "btnZavrit");
    auto* pridat = makeDialogButton(this, QStringLiteral("&Přidat"), "btnPridat");
    m_opravit = makeDialogButton(this, QStringLiteral("&Opravit"), "btnOpravit");
    m_vyjmout = makeDialogButton(this, QStringLiteral("Vyjmout"), "btnVyjmout");

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(zavrit, &QPushButton::clicked, this, &QDialog::reject);
    connect(pridat, &QPushButton::clicked, this,
            [this] { run([] { EditUser(CardMode::New, &showUserCard); }); });
    connect(m_opravit, &QPushButton::clicked, this,
            [this] { run([] { EditUser(CardMode::Edit, &showUserCard); }); });
    connect(m_vyjmout, &QPushButton::clicked, this, [this] { run([] { DeleteUser(); }); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { rowActivated(); });

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {m_ok, zavrit, pridat, m_opravit, m_vyjmout})
        side->addWidget(b);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(side);

    // Comes last because it needs the model, the grid and the buttons to exist.
    reload();
}

void TfrmUzivatele::reload()
{
    reloadListGrid(m_grid, m_model);
    updateButtons();
}

// Refreshes after the action whether or not it changed anything, so a cancelled user card costs
// just a redraw.
void TfrmUzivatele::run(const std::function<void()>& action)
{
    runCommand(action);
    reload();
}

void TfrmUzivatele::rowActivated()
{
    if (userList().isEmpty())
        return;
    if (m_mode == 1)
        accept();
    else
        m_opravit->click();
}

// With no users there is nothing to choose, edit or remove; adding stays available.
void TfrmUzivatele::updateButtons()
{
    const bool rows = !userList().isEmpty();
    m_ok->setEnabled(rows);
    m_opravit->setEnabled(rows);
    m_vyjmout->setEnabled(rows);
}

int OpenUserList(int mode)
{
    // Has to run before the window is built, because the constructor already reads userList().
    OpenUserListQuery();
    TfrmUzivatele window(mode, QApplication::activeWindow());
    return ui().exec(window);
}
