/*
 * Builds the list window and keeps its grid and the shared Dataset on the same row. Row changes in
 * the grid are written to the dataset, and reload() goes the other way after a command. The record
 * commands of the buttons go through run(), which catches errors, reloads and returns the focus to
 * the grid; Enter and double-click meet in enterPressed(), where the mode decides between choosing
 * and editing. The dataset is held by reference, so it must outlive the window.
 */
#include "store/ui/CodeListWindow.h"

#include "store/DataAccess.h"
#include "store/Dataset.h"
#include "store/ui/CommandBoundary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

CodeListWindow::CodeListWindow(Dataset& list, const QList<DatasetColumn>& columns,
                               const QString& gridName, const QString& helpText, QWidget* parent)
    : QDialog(parent), m_list(list)
{
    m_model = new DatasetModel(&list, columns, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(gridName);
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Enabling sorting sorts at once by the header's indicated column; -1 names none, so no column
    // is picked on opening.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->setSortingEnabled(true); // a click on a title sorts the list by that field
    int width = 0;
    for (int c = 0; c < columns.size(); ++c) {
        m_grid->setColumnWidth(c, columns[c].width);
        width += columns[c].width;
    }
    m_grid->setMinimumSize(width + 4, 260);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { enterPressed(); });

    m_help = new QLabel(helpText, this);
    m_help->setObjectName(QStringLiteral("panNapoveda"));
    m_help->setWordWrap(true);
    m_help->setFrameShape(QFrame::StyledPanel);
    m_help->setMargin(6);

    auto makeButton = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // An auto-default button would take Enter in a dialog, and the key has to reach
        // enterPressed().
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        return b;
    };
    m_ok = makeButton(QStringLiteral("OK"), "btnOK");
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_storno = makeButton(QStringLiteral("Storno"), "btnStorno");
    m_storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_pridat = makeButton(QStringLiteral("&Přidat"), "btnPridat");
    m_opravit = makeButton(QStringLiteral("&Opravit"), "btnOpravit");
    m_vyjmout = makeButton(QStringLiteral("Vyjmout"), "btnVyjmout");
    m_obnovit = makeButton(QStringLiteral("Obnovit"), "btnObnovit");

    connect(m_ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pridat, &QPushButton::clicked, this, [this] { run(&CodeListWindow::addRecord); });
    connect(m_opravit, &QPushButton::clicked, this, [this] { run(&CodeListWindow::editRecord); });
    connect(m_vyjmout, &QPushButton::clicked, this, [this] { run(&CodeListWindow::deleteRecord); });
    connect(m_obnovit, &QPushButton::clicked, this, [this] { run(&CodeListWindow::refresh); });
    // Connected after setModel(), which gives the view a new selection model. An invalid index, as
    // when the current row is dropped, must not move the dataset.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_list.setCurrentRow(current.row());
            });

    auto* side = new QVBoxLayout;
    side->addWidget(m_ok);
    side->addWidget(m_storno);
    side->addSpacing(16);
    side->addWidget(m_pridat);
    side->addWidget(m_opravit);
    side->addWidget(m_vyjmout);
    side->addSpacing(16);
    side->addWidget(m_obnovit);
    side->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_help);

    setMode(0);
    reload();
}

void CodeListWindow::setMode(int mode)
{
    m_mode = mode;
    m_ok->setVisible(mode == 1);
}

void CodeListWindow::setManage(bool manage)
{
    for (QWidget* w : {static_cast<QWidget*>(m_pridat), static_cast<QWidget*>(m_opravit),
                       static_cast<QWidget*>(m_vyjmout), static_cast<QWidget*>(m_obnovit),
                       static_cast<QWidget*>(m_help)})
        w->setVisible(manage);
}

// The row is read from the dataset, because the reset drops the grid's own current index. A row
// past the end, say 5 after the list shrank to 5 rows, is not selected.
void CodeListWindow::reload()
{
    const int row = m_list.currentRow();
    m_model->reset();
    if (row >= 0 && row < m_list.rowCount()) {
        m_grid->setCurrentIndex(m_model->index(row, 0));
        m_grid->scrollTo(m_model->index(row, 0));
        // Set directly as well, so that the dataset's row does not hang on the selection signal.
        m_list.setCurrentRow(row);
    }
    updateButtons();
}

// An empty list leaves Přidat and Obnovit enabled, since neither needs a row.
void CodeListWindow::updateButtons()
{
    const bool any = m_list.rowCount() > 0;
    m_ok->setEnabled(any);
    m_opravit->setEnabled(any);
    m_vyjmout->setEnabled(any);
}

// The reload also follows a failed command, because runCommand() turns the error into a message
// and returns; the command may have changed the list before failing.
void CodeListWindow::run(void (CodeListWindow::*action)())
{
    runCommand([this, action] { (this->*action)(); });
    reload();
    m_grid->setFocus();
}

// accept() leaves the dataset's current row as the choice, so there must be one.
void CodeListWindow::choose()
{
    if (m_list.rowCount() > 0 && !m_list.eof())
        accept();
}

// In browse mode the state of Opravit is asked because Enter and double-click do not pass through
// the button; on an empty list nothing runs.
void CodeListWindow::enterPressed()
{
    if (m_mode == 1)
        choose();
    else if (m_opravit->isEnabled())
        run(&CodeListWindow::editRecord);
}

void CodeListWindow::refresh()
{
    RequeryAndRelocate(m_list);
}

// Enter is handled here for focus outside the grid and kept from QDialog, which would press a
// default button.
void CodeListWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        enterPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The grid gets its keys before the window does, so Enter is caught ahead of it. Returning true
// consumes the key, so that it does not reach keyPressEvent() and act twice.
bool CodeListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterPressed();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
