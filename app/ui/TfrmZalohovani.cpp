/*
 * Lets the user make, restore or delete backups through a Backup object. run() creates the window
 * on one page, and the constructor hooks the window into the Backup's progress and
 * askRestoreChoice callbacks. confirm() then starts the operation for the page, and run() turns
 * the window's result code into 1 or 0. The folder and shared-data settings live in the Backup,
 * and the widgets write the user's changes to it. The table rows mirror Backup::archives() by
 * index, which is how a selected row finds its archive.
 */
#include "app/ui/TfrmZalohovani.h"

#include "app/ui/TfrmZalObnov.h"
#include "store/AppState.h"
#include "store/FirmProfile.h"
#include "store/Ui.h"
#include "store/ui/TfrmNapoveda.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The result code of the window after a finished restore ("OK" on the backup
// page closes it as accepted).
constexpr int kRestored = 2;

// The parent owns the button and supplies the style for the icon, so it must not be null.
QToolButton* folderButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    b->setToolTip(QStringLiteral("Výběr složky"));
    return b;
}

} // namespace

// The window keeps a reference to the backup, which must outlive it. Both pages are built
// whichever one is shown, so the widget pointers of both are valid; m_page does not change
// afterwards.
TfrmZalohovani::TfrmZalohovani(Backup& backup, Backup::Page page, QWidget* parent)
    : QDialog(parent), m_backup(backup), m_page(page)
{
    setObjectName(QStringLiteral("frmZalohovani"));
    setWindowTitle(QStringLiteral("Zálohování"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcZalohovani"));
    m_pages->addWidget(buildCreatePage());
    m_pages->addWidget(buildRestorePage());
    // The indexes follow the order of the two addWidget calls above: create is 0, restore is 1.
    m_pages->setCurrentIndex(page == Backup::Page::Create ? 0 : 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbPrubeh"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(14);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_zpet = new QPushButton(QStringLiteral("Zpět"), this);
    m_zpet->setObjectName(QStringLiteral("btnZpet"));
    m_napoveda = new QPushButton(QStringLiteral("Nápověda"), this);
    m_napoveda->setObjectName(QStringLiteral("btnNapoveda"));
    m_smazat = new QPushButton(QStringLiteral("Smazat zálohu"), this);
    m_smazat->setObjectName(QStringLiteral("btnSmazat"));
    m_smazat->setToolTip(QStringLiteral("Smaže záložní soubor z disku"));
    m_smazat->setVisible(page == Backup::Page::Restore);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_smazat);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_zpet);
    buttons->addWidget(m_napoveda);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TfrmZalohovani::confirm);
    connect(m_zpet, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_napoveda, &QPushButton::clicked, this, &TfrmZalohovani::openHelp);
    connect(m_smazat, &QPushButton::clicked, this, &TfrmZalohovani::deleteArchive);

    // The operation runs inside a button's handler, so the event loop is not there to deliver a
    // queued paint. repaint() draws the bar at once. The lambda holds this window and must be
    // cleared before the window is gone, which run() does.
    m_backup.progress = [this](int percent) {
        m_progress->setValue(percent);
        m_progress->repaint();
    };
    // Writes to `choice` only when the dialog was accepted; a cancel returns false and leaves the
    // caller's value alone. The dialog is a local object that outlives exec(), so its boxes can
    // still be read.
    m_backup.askRestoreChoice = [this](const Backup::Archive& archive,
                                       Backup::RestoreChoice& choice) {
        TfrmZalObnov dialog(app().firmName, archive, this);
        if (ui().exec(dialog) != QDialog::Accepted)
            return false;
        choice = dialog.choice();
        return true;
    };

    // Has to come after the progress bar and the buttons are created: listArchives() ends in
    // reloadArchives(), which resets the bar and refreshes the buttons.
    if (page == Backup::Page::Restore) {
        resize(640, 420);
        listArchives();
    } else {
        resize(520, 300);
    }
    refreshButtons();
}

// Takes the starting values from the Backup before the signals are connected, so setting them does
// not write back. The page belongs to the window until the stacked widget takes it over.
QWidget* TfrmZalohovani::buildCreatePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsVytvor"));
    auto* title = new QLabel(QStringLiteral("Vytvoření zálohy"), page);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    title->setFont(big);

    auto* text =
        new QLabel(QStringLiteral("Tato funkce provede zálohu aktuální firmy, tzn."), page);
    text->setObjectName(QStringLiteral("lblPopis"));
    m_firma = new QLabel(app().firmName, page);
    m_firma->setObjectName(QStringLiteral("lblFirma"));
    QFont bold = m_firma->font();
    bold.setBold(true);
    m_firma->setFont(bold);
    m_firma->setStyleSheet(QStringLiteral("color: #000080;"));
    m_firma->setWordWrap(true);

    m_spolecna = new QCheckBox(QStringLiteral("provést také zálohu společných dat"), page);
    m_spolecna->setObjectName(QStringLiteral("chckSpolecnaData"));
    m_spolecna->setChecked(m_backup.sharedData);
    m_standardni = new QCheckBox(QStringLiteral("zálohu provést do standardní složky"), page);
    m_standardni->setObjectName(QStringLiteral("chckStandardniSlozka"));
    m_standardni->setChecked(m_backup.standardFolder);
    auto* folderLabel = new QLabel(QStringLiteral("Složka pro zálohování:"), page);
    m_slozka = new QLineEdit(page);
    m_slozka->setObjectName(QStringLiteral("edtSlozka"));
    folderLabel->setBuddy(m_slozka);
    m_vyberSlozky = folderButton(page, "btnVyberSlozky");
    showFolder(m_slozka, m_backup.standardFolder);
    m_vyberSlozky->setEnabled(!m_backup.standardFolder);

    connect(m_spolecna, &QCheckBox::toggled, this, [this](bool on) { m_backup.sharedData = on; });
    // Switching to the standard folder changes only what the field shows. The user's own path
    // stays in ownFolder, so ticking and unticking the box brings it back.
    connect(m_standardni, &QCheckBox::toggled, this, [this](bool on) {
        m_backup.standardFolder = on;
        showFolder(m_slozka, on);
        m_vyberSlozky->setEnabled(!on);
    });
    // textEdited comes from the user's typing and not from setText(). With textChanged, showing
    // the standard folder would overwrite ownFolder with it.
    connect(m_slozka, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_backup.ownFolder = text; });
    connect(m_vyberSlozky, &QToolButton::clicked, this, [this] {
        const QString chosen =
            ui().chooseFolder(QStringLiteral("Složka pro zálohování"), m_slozka->text());
        // An empty path means that no folder was chosen; the present one stays.
        if (chosen.isEmpty())
            return;
        // Stored by hand, because the setText() below does not emit textEdited.
        m_backup.ownFolder = chosen;
        m_slozka->setText(chosen);
    });

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_slozka, 1);
    folderRow->addWidget(m_vyberSlozky);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(text);
    layout->addWidget(m_firma);
    layout->addSpacing(10);
    layout->addWidget(m_spolecna);
    layout->addWidget(m_standardni);
    layout->addSpacing(6);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmZalohovani::buildRestorePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsObnov"));
    auto* title = new QLabel(QStringLiteral("Obnovení dat ze zálohy"), page);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    title->setFont(big);

    m_obnovStandardni =
        new QCheckBox(QStringLiteral("záložní soubory načítat ze standardní složky"), page);
    m_obnovStandardni->setObjectName(QStringLiteral("chckObnovStandardni"));
    // Only the starting state comes from standardFolder. Later clicks on this box are not written
    // back to the Backup; listArchives() reads the box itself.
    m_obnovStandardni->setChecked(m_backup.standardFolder);
    m_obnovSlozka = new QLineEdit(page);
    m_obnovSlozka->setObjectName(QStringLiteral("edtObnovSlozka"));
    m_obnovVyberSlozky = folderButton(page, "btnObnovVyberSlozky");
    showFolder(m_obnovSlozka, m_backup.standardFolder);
    m_obnovVyberSlozky->setEnabled(!m_backup.standardFolder);

    m_zalohy = new QTableWidget(0, 4, page);
    m_zalohy->setObjectName(QStringLiteral("grZalohy"));
    m_zalohy->setHorizontalHeaderLabels({QStringLiteral("Soubor"), QStringLiteral("Firma"),
                                         QStringLiteral("Datum a čas"),
                                         QStringLiteral("Vytvořil")});
    // The first two widths also serve as minimums when reloadArchives() fits the columns. The last
    // one gives way to the stretching of the last section.
    const int widths[] = {149, 130, 100, 99};
    for (int c = 0; c < 4; ++c)
        m_zalohy->setColumnWidth(c, widths[c]);
    m_zalohy->horizontalHeader()->setStretchLastSection(true);
    m_zalohy->verticalHeader()->hide();
    m_zalohy->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_zalohy->setSelectionMode(QAbstractItemView::SingleSelection);
    m_zalohy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_zalohy->setAlternatingRowColors(true);
    m_zalohy->setWordWrap(false);
    m_zalohy->verticalHeader()->setDefaultSectionSize(m_zalohy->fontMetrics().height() + 6);

    // Only the user's own changes switch the folder (not the start values).
    connect(m_obnovStandardni, &QCheckBox::clicked, this, [this](bool on) {
        // The field must be filled before the list is read: with the box unticked, listArchives()
        // takes the folder from the field's text.
        showFolder(m_obnovSlozka, on);
        m_obnovVyberSlozky->setEnabled(!on);
        listArchives();
    });
    // Each edit by the user stores the path in the Backup and in the firm profile, then lists the
    // folder again.
    connect(m_obnovSlozka, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_backup.ownFolder = text;
        firmProfile().backupFolder = text;
        listArchives();
    });
    connect(m_obnovVyberSlozky, &QToolButton::clicked, this, [this] {
        const QString chosen =
            ui().chooseFolder(QStringLiteral("Složka se zálohami"), m_obnovSlozka->text());
        if (chosen.isEmpty())
            return;
        // The field is set first because listArchives() reads it, not ownFolder. Setting it emits
        // no textEdited, so the path is stored in both places here and the folder is listed once.
        m_obnovSlozka->setText(chosen);
        m_backup.ownFolder = chosen;
        firmProfile().backupFolder = chosen;
        listArchives();
    });
    connect(m_zalohy, &QTableWidget::itemSelectionChanged, this, &TfrmZalohovani::refreshButtons);
    connect(m_zalohy, &QTableWidget::cellDoubleClicked, this, [this] { confirm(); });

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_obnovSlozka, 1);
    folderRow->addWidget(m_obnovVyberSlozky);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(m_obnovStandardni);
    layout->addLayout(folderRow);
    layout->addWidget(m_zalohy, 1);
    return page;
}

// Shows the folder without storing anything, and locks the field while the standard folder is in
// use. Both pages use it for their own field.
void TfrmZalohovani::showFolder(QLineEdit* edit, bool standard)
{
    edit->setText(standard ? app().backupFolder : m_backup.ownFolder);
    edit->setEnabled(!standard);
}

void TfrmZalohovani::listArchives()
{
    // Trimmed only for reading; ownFolder keeps the text as it was typed.
    const QString folder =
        m_obnovStandardni->isChecked() ? app().backupFolder : m_obnovSlozka->text().trimmed();
    // Override cursors form a stack, so this call needs exactly one restoreOverrideCursor(). A
    // return added between the two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_backup.ListBackupFiles(folder.isEmpty() ? QString() : folder);
    QApplication::restoreOverrideCursor();
    reloadArchives();
}

// Row r always shows archives().at(r). confirm() and deleteArchive() pass the row number to the
// Backup as the index, so sorting or filtering the table alone would make them act on another
// archive.
void TfrmZalohovani::reloadArchives()
{
    const QList<Backup::Archive>& archives = m_backup.archives();
    m_zalohy->setRowCount(int(archives.size()));
    for (int r = 0; r < archives.size(); ++r) {
        const Backup::Archive& a = archives.at(r);
        const QString cells[] = {a.soubor, a.name, a.dateTime, a.creator};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The first column shows the full path as its tip; the others repeat their text, which
            // a narrow column may cut off.
            item->setToolTip(c == 0 ? a.path : cells[c]);
            m_zalohy->setItem(r, c, item);
        }
    }
    // The file name and the firm: never shorter than their texts.
    for (int c : {0, 1}) {
        // The present width is the lower limit. A column of 149 stays at 149 when its texts need
        // 120 and grows to 210 when they need 210. It does not shrink again for a later, shorter
        // list, and a width set by the user is not reduced.
        const int width = m_zalohy->columnWidth(c);
        m_zalohy->resizeColumnToContents(c);
        m_zalohy->setColumnWidth(c, std::max(m_zalohy->columnWidth(c), width));
    }
    if (!archives.isEmpty())
        m_zalohy->selectRow(0);
    m_progress->setValue(0);
    // Called explicitly because an empty list selects nothing and may send no selection signal,
    // yet the buttons must still be disabled.
    refreshButtons();
}

// Gives the selected row, or -1 when none is selected. It asks the selection and not the table's
// current cell, which can exist without a selected row.
int TfrmZalohovani::currentRow() const
{
    const QModelIndexList rows = m_zalohy->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Works out the buttons from the page, the list and the busy flag. The create page returns early,
// as its "OK" does not depend on the list and its delete button is hidden. On the restore page
// "OK" needs a filled list, and deleting also needs a selected row.
void TfrmZalohovani::refreshButtons()
{
    if (m_page == Backup::Page::Create) {
        m_ok->setEnabled(!m_busy.busy());
        return;
    }
    const bool hasRows = m_zalohy->rowCount() > 0;
    m_ok->setEnabled(hasRows && !m_busy.busy());
    m_smazat->setEnabled(hasRows && currentRow() >= 0 && !m_busy.busy());
}

void TfrmZalohovani::confirm()
{
    // A double click in the table gets here without the button, so the button's state is checked
    // as the common condition: nothing starts while the window is busy or the list is empty.
    if (!m_ok->isEnabled())
        return;
    runCommand(m_busy, [this] {
        m_ok->setEnabled(false);
        if (m_page == Backup::Page::Create) {
            // Zero means success. With any other result the window stays open and the user can try
            // again.
            if (m_backup.CreateBackup() == 0)
                accept();
        } else {
            const int row = currentRow();
            // There are three outcomes: 0 closes the window with kRestored; a failure with
            // mustEnd() set closes it as rejected, which run() reports as 0; any other failure
            // leaves it open.
            if (m_backup.RestoreBackup(row) == 0)
                done(kRestored);
            else if (m_backup.mustEnd())
                reject();
        }
    });
    // "OK" was disabled inside the command; without this it would stay so when the window remains
    // open.
    refreshButtons();
}

void TfrmZalohovani::deleteArchive()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The table is refilled from archives() without reading the folder again, so the Backup's list
    // must already be up to date when this returns true. The selection then moves to the first
    // row.
    if (m_backup.deleteArchive(row))
        reloadArchives();
}

void TfrmZalohovani::openHelp()
{
    TfrmNapoveda::showTopic(m_page == Backup::Page::Create ? QStringLiteral("pgZalohaVytvor.htm")
                                                           : QStringLiteral("pgZalohaObnov.htm"),
                            this);
}

void TfrmZalohovani::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        openHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TfrmZalohovani::run(Backup& backup, Backup::Page page)
{
    TfrmZalohovani window(backup, page, QApplication::activeWindow());
    const int result = ui().exec(window);
    // Both callbacks captured the window, which is destroyed on return. The Backup lives on, so
    // they are cleared to keep it from calling into a dead object.
    backup.progress = nullptr;
    backup.askRestoreChoice = nullptr;
    // Only kRestored gives 1. A finished backup closes with Accepted, which is also 1 in Qt, and
    // is turned into 0 here along with a cancel.
    return result == kRestored ? 1 : 0;
}
