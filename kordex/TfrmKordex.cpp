/*
 * Fills a grid with the database files of the data folder, followed by the server databases handed
 * in through setServerDatabases, and repairs them one at a time. The first show fills the grid;
 * typing or picking another folder fills it again. The single repair and the run over the whole
 * list both go through repairRow, which sets the row's mark, chooses the file or the server
 * routine and collects the report. Outcomes leave through m_notify, so a caller can replace the
 * message boxes. The work runs on the calling thread, with the working window painted in between.
 */
#include "kordex/TfrmKordex.h"

#include "kordex/DatabaseRepair.h"
#include "kordex/FailedRowDelegate.h"
#include "kordex/WorkingWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The index of a server database in a row's name item.
constexpr int kServerRole = Qt::UserRole + 1;

// Message texts break lines with "\r", which a message box is given as "\n": "a\rb" shows as two
// lines.
QString lines(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// Nothing is read from the folder here. The grid stays empty until the first show or a call of
// ListDatabases, which leaves room to set the server databases in between.
TfrmKordex::TfrmKordex(const QString& programFolder, const QString& dataFolder, QWidget* parent)
    : QWidget(parent), m_programFolder(programFolder)
{
    setWindowTitle(QStringLiteral("Správa databází Tarvel [verze 1.02]"));

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("I"), QStringLiteral("Databáze")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, 17);
    m_grid->setColumnWidth(1, 312);
    // The style's own minimum may be wider than the narrow state column, so it is lowered to the
    // same 17 pixels.
    m_grid->horizontalHeader()->setMinimumSectionSize(17);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A view does not take ownership of its delegate; the grid is passed as the parent for that.
    m_grid->setItemDelegate(new FailedRowDelegate(m_grid));

    m_folderField = new QLineEdit(dataFolder, this);
    auto* picker = new QToolButton(this);
    picker->setText(QStringLiteral("..."));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Datová složka:"), this));
    folderRow->addWidget(m_folderField, 1);
    folderRow->addWidget(picker);

    auto* help = new QPushButton(QStringLiteral("?"), this);
    help->setToolTip(QStringLiteral("Nápověda"));
    help->setFixedWidth(32);
    m_repairAll = new QPushButton(QStringLiteral("Opravit všechny databáze"), this);
    m_repairOne = new QPushButton(QStringLiteral("Opravit databázi"), this);
    auto* close = new QPushButton(QStringLiteral("Konec"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_repairAll);
    buttons->addWidget(m_repairOne);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(folderRow);
    layout->addLayout(buttons);
    resize(420, 380);

    m_working = new WorkingWindow(this);
    // The default for messages until setNotifier replaces it. Both boxes are modal, so the caller
    // goes on only after the user has closed them.
    m_notify = [this](bool isError, const QString& text) {
        if (isError)
            QMessageBox::critical(this, QStringLiteral("Správa databází"), lines(text));
        else
            QMessageBox::information(this, QStringLiteral("Správa databází"), lines(text));
    };

    // Only the user's own typing re-reads the list, as the field has the focus then.
    connect(m_folderField, &QLineEdit::textEdited, this, [this] { ListDatabases(); });
    connect(picker, &QToolButton::clicked, this, [this] { pickFolder(); });
    connect(help, &QPushButton::clicked, this, [this] { showHelp(); });
    connect(m_repairAll, &QPushButton::clicked, this, [this] { RepairAll(); });
    connect(m_repairOne, &QPushButton::clicked, this, [this] { RepairSelected(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    updateButtons();
}

// A window gets this event again whenever it is shown anew; the flag keeps those later shows from
// re-reading the list and wiping the marks. It is set before the call because ListDatabases
// processes events while it runs.
void TfrmKordex::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_listedOnce) {
        m_listedOnce = true;
        ListDatabases();
    }
}

// Builds the rows anew, so earlier marks are lost. Files come first and server databases after
// them: with 3 files and 2 servers, row 4 is m_servers[4 - 3], the second server. repairRow relies
// on the data stored in the name items here, not on the row number.
void TfrmKordex::ListDatabases()
{
    // Kept apart from the field's text: repairRow builds its paths from the folder that was
    // actually listed.
    m_folder = kordex::normalizeFolder(m_folderField->text());
    if (isVisible())
        m_working->showText(QStringLiteral("Načítám seznam databází\rprosím čekejte..."));
    m_grid->setRowCount(0);
    const QStringList names = kordex::listDatabases(m_folder);
    m_grid->setRowCount(int(names.size() + m_servers.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        auto* stateItem = new QTableWidgetItem(QString());
        stateItem->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row, 0, stateItem);
        QTableWidgetItem* nameItem;
        if (row < names.size()) {
            // Shown upper-case; the real name is kept for the path (names are case-sensitive).
            nameItem = new QTableWidgetItem(names[row].toUpper());
            nameItem->setData(Qt::UserRole, names[row]);
        } else {
            const kordex::ServerDatabase& server = m_servers[row - names.size()];
            nameItem = new QTableWidgetItem(QStringLiteral("%1 (na serveru)").arg(server.name));
            nameItem->setToolTip(server.location);
            // File rows do not get this role, so its mere presence tells a server row from a file
            // row.
            nameItem->setData(kServerRole, int(row - names.size()));
        }
        m_grid->setItem(row, 1, nameItem);
    }
    // Gives RepairSelected a row to work on without a click.
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(0);
    m_working->hide();
    updateButtons();
}

void TfrmKordex::updateButtons()
{
    const bool any = m_grid->rowCount() > 0;
    m_repairAll->setEnabled(any);
    m_repairOne->setEnabled(any);
}

// A row outside the grid has no item and reads as "", the same as a row not yet repaired.
QString TfrmKordex::state(int row) const
{
    const QTableWidgetItem* item = m_grid->item(row, 0);
    return item ? item->text() : QString();
}

int TfrmKordex::rowCount() const
{
    return m_grid->rowCount();
}

// The row must exist, with the items ListDatabases put in it; the item is not checked.
void TfrmKordex::setState(int row, const QString& state)
{
    m_grid->item(row, 0)->setText(state);
    // setText asks for a repaint of its own cell; this covers the rest of the row as well.
    m_grid->viewport()->update();
}

// Takes one row from "?" to "+" or "!". A failure is shown at once through error(), while a report
// is only collected and left to the caller to show. The caller also has to empty m_reports
// beforehand; m_failed matters only to RepairAll, which resets it itself.
bool TfrmKordex::repairRow(int row)
{
    setState(row, QStringLiteral("?"));
    // Tested with isValid() and not by value, since 0 is the index of the first server.
    const QVariant server = m_grid->item(row, 1)->data(kServerRole);
    const QString path = m_folder + m_grid->item(row, 1)->data(Qt::UserRole).toString();
    if (isVisible())
        m_working->showText(
            server.isValid()
                ? QStringLiteral("Probíhá údržba databáze na serveru...\rprosím čekejte...")
                : QStringLiteral("Probíhá oprava a komprimace databáze...\rprosím čekejte..."));
    // Only the file repair gets a callback that keeps the working window painted; during the
    // server call the window lives on what showText has painted.
    const kordex::RepairResult result =
        server.isValid() ? kordex::MaintainServerDatabase(m_servers[server.toInt()])
                         : kordex::RepairDatabase(path, [] { WorkingWindow::keepPainting(); });
    // Hidden on either outcome before a message can open, so that it does not lie over it.
    m_working->hide();
    if (!result.ok()) {
        setState(row, QStringLiteral("!"));
        m_failed = true;
        error(result.message);
        return false;
    }
    setState(row, QStringLiteral("+"));
    m_reports << result.report;
    return true;
}

bool TfrmKordex::RepairSelected()
{
    // currentRow() is -1 when nothing is current, as in an empty grid.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_grid->rowCount())
        return false;
    m_reports.clear();
    // repairRow has already shown the reason, so a failure adds no second message here.
    if (!repairRow(row))
        return false;
    m_notify(false, m_reports.join(QLatin1Char('\r')));
    return true;
}

// Old marks are wiped first, so that "" afterwards means not reached: of 4 rows with a failure in
// the second, the states end as "+", "!", "", "". A failure brings two messages, the reason from
// repairRow and then the closing one with the reports gathered up to that point.
void TfrmKordex::RepairAll()
{
    m_failed = false;
    m_reports.clear();
    for (int row = 0; row < m_grid->rowCount(); ++row)
        setState(row, QString());
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // The selection follows the work; after a failure it rests on the failed row, ready for
        // RepairSelected.
        m_grid->selectRow(row);
        if (!repairRow(row))
            break;
    }
    // What each repaired database went through, below the outcome.
    const QString done = m_reports.isEmpty()
                             ? QString()
                             : QStringLiteral("\r\r") + m_reports.join(QLatin1Char('\r'));
    if (m_failed)
        error(QStringLiteral("Operace nemohla být dokončena.") + done);
    else
        m_notify(false, QStringLiteral("Operace byla dokončena.") + done);
}

void TfrmKordex::error(const QString& text)
{
    m_notify(true, text);
}

void TfrmKordex::pickFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Datová složka"),
                                                             m_folderField->text());
    // An empty result means the dialog was cancelled; folder and list stay as they are.
    if (folder.isEmpty())
        return;
    // setText does not emit textEdited, so the list has to be read explicitly.
    m_folderField->setText(kordex::normalizeFolder(folder));
    ListDatabases();
}

void TfrmKordex::showHelp()
{
    const QString page =
        kordex::resourceFolder(m_programFolder) + QStringLiteral("help/kordex.htm");
    if (!QFileInfo::exists(page)) {
        error(QStringLiteral("Soubor nápovědy ") + page + QStringLiteral(" nebyl nalezen."));
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Nápověda - Správa databází"));
    auto* browser = new QTextBrowser(&dialog);
    browser->setSource(QUrl::fromLocalFile(page));
    auto* box = new QDialogButtonBox(&dialog);
    // The reject role makes the button close the dialog, under a Czech label of its own.
    box->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(browser);
    layout->addWidget(box);
    dialog.resize(560, 460);
    dialog.exec();
}
