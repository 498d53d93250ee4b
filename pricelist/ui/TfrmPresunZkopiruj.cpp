/*
 * Lets the user pick the target of a move and then runs the move inside the same dialog. The
 * MoveKind decides which fields are shown, which ids ok() demands and whether MoveGroups or
 * MoveItems is called. During the move the dialog itself serves as the BulkProgress receiver, and
 * m_running changes the meaning of closing: it then requests cancellation through the
 * application-wide cancelRequested flag. The dialog ends once the move has returned, accepted for
 * a return code of 0 and rejected otherwise.
 */
#include "pricelist/ui/TfrmPresunZkopiruj.h"

#include "pricelist/ui/SheetDialogs.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// ItemsToSheet leaves the switch and shares the final return, so a text comes back for any value
// of kind.
const char* explanation(MoveKind kind)
{
    switch (kind) {
    case MoveKind::ItemsToGroup:
        return "Tato volba přesune označené položky do zvolené skupiny. Vyberte skupinu, do které "
               "chcete položky přesunout.";
    case MoveKind::GroupsToSheet:
        return "Tato volba přesune označené skupiny do zvoleného listu. Vyberte list, do kterého "
               "chcete skupiny přesunout.";
    case MoveKind::ItemsToSheet:
        break;
    }
    return "Tato volba přesune označené položky do zvoleného listu. Vyberte list (a skupinu), do "
           "kterého chcete položky přesunout.";
}

} // namespace

TfrmPresunZkopiruj::TfrmPresunZkopiruj(MoveKind kind, QList<qint64> ids, qint64 sheetId,
                                       QWidget* parent)
    : QDialog(parent), m_kind(kind), m_ids(std::move(ids))
{
    setObjectName(QStringLiteral("frmPresunZkopiruj"));
    setWindowTitle(QStringLiteral("Hromadné operace"));
    // The other kinds ignore the passed sheet and keep m_sheetId at 0, so ok() can insist on an
    // explicit choice.
    if (kind == MoveKind::ItemsToGroup)
        m_sheetId = sheetId;

    auto* text = new QLabel(QString::fromUtf8(explanation(kind)), this);
    text->setObjectName(QStringLiteral("lblVysvetleni"));
    text->setWordWrap(true);
    auto* sheetLabel = new QLabel(QStringLiteral("List:"), this);
    m_sheet = new QLineEdit(this);
    m_sheet->setObjectName(QStringLiteral("edtList"));
    m_sheet->setReadOnly(true);
    m_sheetButton = new QToolButton(this);
    m_sheetButton->setObjectName(QStringLiteral("btnList"));
    m_sheetButton->setText(QStringLiteral("..."));
    auto* groupLabel = new QLabel(QStringLiteral("Skupina:"), this);
    m_group = new QLineEdit(this);
    m_group->setObjectName(QStringLiteral("edtSkupina"));
    m_group->setReadOnly(true);
    m_groupButton = new QToolButton(this);
    m_groupButton->setObjectName(QStringLiteral("btnSkupina"));
    m_groupButton->setText(QStringLiteral("..."));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbPrubeh"));
    m_progress->setVisible(false);

    auto* grid = new QGridLayout;
    grid->addWidget(sheetLabel, 0, 0);
    grid->addWidget(m_sheet, 0, 1);
    grid->addWidget(m_sheetButton, 0, 2);
    grid->addWidget(groupLabel, 1, 0);
    grid->addWidget(m_group, 1, 1);
    grid->addWidget(m_groupButton, 1, 2);
    grid->setColumnStretch(1, 1);
    // The sheet of kind 0 is the active one; kind 1 moves groups, not into one.
    const bool sheetShown = kind != MoveKind::ItemsToGroup;
    const bool groupShown = kind != MoveKind::GroupsToSheet;
    for (QWidget* w : std::initializer_list<QWidget*>{sheetLabel, m_sheet, m_sheetButton})
        w->setVisible(sheetShown);
    for (QWidget* w : std::initializer_list<QWidget*>{groupLabel, m_group, m_groupButton})
        w->setVisible(groupShown);

    const OkStornoButtons buttons = makeOkStornoButtons(this);
    m_ok = buttons.ok;
    m_storno = buttons.storno;
    m_cancel = new QPushButton(QStringLiteral("Přerušit"), this);
    m_cancel->setObjectName(QStringLiteral("btnPrerusit"));
    // "Přerušit" shares the row with OK and Storno and takes their place when ok() starts the
    // move.
    m_cancel->setVisible(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addWidget(m_storno);
    row->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    layout->addLayout(row);

    // The choosers and OK hand the same m_busy to runCommand, so they have one busy state between
    // them. Storno does not go through it.
    connect(m_sheetButton, &QToolButton::clicked, this,
            [this] { runCommand(m_busy, [this] { chooseSheet(); }); });
    connect(m_groupButton, &QToolButton::clicked, this,
            [this] { runCommand(m_busy, [this] { chooseGroup(); }); });
    connect(m_ok, &QPushButton::clicked, this,
            [this] { runCommand(m_busy, m_ok, [this] { ok(); }); });
    connect(m_storno, &QPushButton::clicked, this, &QDialog::reject);
    // The button only raises the flag. The dialog stays open until the move returns to ok().
    connect(m_cancel, &QPushButton::clicked, this, [] { app().cancelRequested = true; });
    installSmallDialogKeys(this);
    resize(460, 190);
}

// Cancelling keeps both the sheet and the group. After a choice the id and the name come from the
// current row of adqSklady.
void TfrmPresunZkopiruj::chooseSheet()
{
    if (ChooseSheet(1, false) != QDialog::Accepted)
        return;
    m_sheetId = db().adqSklady.integer(QStringLiteral("ID"));
    m_sheet->setText(db().adqSklady.text(QStringLiteral("Nazev")));
    // A new sheet clears the group.
    m_groupId = 0;
    m_group->clear();
}

void TfrmPresunZkopiruj::chooseGroup()
{
    // With ItemsToSheet the id is 0 until a sheet is picked, so the user is sent to the sheet
    // first. With ItemsToGroup it is the active sheet given to the constructor.
    if (m_sheetId <= 0) {
        ui().information(QString::fromUtf8(MoveMessages::SheetFirst));
        return;
    }
    if (ChooseGroup(m_sheetId) == QDialog::Accepted) {
        m_groupId = db().agendaFree1.integer(QStringLiteral("ID"));
        m_group->setText(db().agendaFree1.text(QStringLiteral("Nazev")));
    }
    // Closed after a cancelled choice as well, and only after the id and name have been read from
    // it.
    DataModule::closeFree(db().agendaFree1);
}

// Checks the target by kind before changing anything: ItemsToSheet needs both a sheet and a group,
// GroupsToSheet only a sheet, ItemsToGroup only a group. A missing target shows a message and
// leaves the dialog ready for another try.
void TfrmPresunZkopiruj::ok()
{
    if (m_kind != MoveKind::ItemsToGroup && m_sheetId <= 0) {
        ui().information(QString::fromUtf8(MoveMessages::NoSheet));
        return;
    }
    if (m_kind != MoveKind::GroupsToSheet && m_groupId <= 0) {
        ui().information(QString::fromUtf8(MoveMessages::NoGroup));
        return;
    }
    m_ok->setVisible(false);
    m_storno->setVisible(false);
    m_cancel->setVisible(true);
    m_sheetButton->setEnabled(false);
    m_groupButton->setEnabled(false);
    m_progress->setVisible(true);
    m_running = true;
    // A request left from an earlier operation would otherwise count against this move.
    app().cancelRequested = false;
    int rc = -1;
    {
        // The destructor lowers m_running however the block is left, including by an exception. If
        // the flag stayed up, reject() would go on turning attempts to close into cancel requests.
        struct Lower {
            bool& flag;
            ~Lower() { flag = false; }
        } lower{m_running};
        // BulkProgress is a private base, so *this converts to it here inside the class but not
        // for outside callers. m_result is filled through the last argument and read through
        // result().
        rc = m_kind == MoveKind::GroupsToSheet
                 ? MoveGroups(m_ids, m_sheetId, *this, m_result)
                 : MoveItems(m_kind, m_ids, m_sheetId, m_groupId, *this, m_result);
    }
    // Cleared again so that a cancelled move does not affect the next operation that looks at the
    // flag.
    app().cancelRequested = false;
    if (rc == 0)
        accept();
    else
        QDialog::reject();
}

// Storno arrives here too, because the connected QDialog::reject is virtual.
void TfrmPresunZkopiruj::reject()
{
    if (m_running) {
        app().cancelRequested = true; // Esc while moving presses "Přerušit"
        return;
    }
    QDialog::reject();
}

void TfrmPresunZkopiruj::setMaximum(qint64 maximum)
{
    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so an empty move
    // gets a maximum of 1.
    m_progress->setMaximum(int(std::max<qint64>(maximum, 1)));
}

void TfrmPresunZkopiruj::setProgress(qint64 value)
{
    m_progress->setValue(int(value));
}
