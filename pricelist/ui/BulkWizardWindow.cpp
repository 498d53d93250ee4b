/*
 * Draws the pages shared by the bulk wizards and passes values between their widgets and
 * BulkWizard, which decides the current page and the visible buttons. The constructor builds the
 * frame and the working page; buildPages must follow to fill the stack in page order. next() and
 * back() copy the fields into the wizard, let it change page and then redraw through showState.
 * The run itself takes place inside the wizard's next(), with this window as its progress display,
 * and is interrupted through app().cancelRequested.
 */
#include "pricelist/ui/BulkWizardWindow.h"

#include "pricelist/ItemCard.h"
#include "pricelist/ui/SheetDialogs.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    // The size follows the font the label inherits: 10 points become 11.5.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    label->setFont(bold);
    return label;
}

QToolButton* chooser(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
}

QLineEdit* readOnlyField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    // The Tab key passes the field by; its text comes from the chooser button beside it.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// The wizard is kept by reference and has to outlive the window. Nothing is shown from its state
// yet, because the stack is still empty; the first showState comes at the end of buildPages.
BulkWizardWindow::BulkWizardWindow(BulkWizard& wizard, const QString& windowTitle,
                                   const QString& closeText, const QString& workingText,
                                   QWidget* parent)
    : QDialog(parent), m_wizard(wizard)
{
    setWindowTitle(windowTitle);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcStranky"));
    m_network = wrapped(QString::fromUtf8(BulkWizard::kNetworkNotice), this);
    m_network->setObjectName(QStringLiteral("lblSit"));
    m_network->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    // Decided once, when the window is built; showState does not change it.
    m_network->setVisible(m_wizard.networkNoticeVisible());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_network);
    layout->addWidget(buildButtons(closeText));
    // The working page is added now, the others by buildPages.
    m_working = buildWorking(workingText);
    installSmallDialogKeys(this);
    // The callback captures this window, so the wizard must not raise it once the window has been
    // destroyed.
    m_wizard.stateChanged = [this] { showState(); };
}

QWidget* BulkWizardWindow::buildButtons(const QString& closeText)
{
    auto* bar = new QWidget(this);
    m_back = new QPushButton(QStringLiteral("< Zpět"), bar);
    m_back->setObjectName(QStringLiteral("btnZpet"));
    m_next = new QPushButton(QStringLiteral("Další >"), bar);
    m_next->setObjectName(QStringLiteral("btnDalsi"));
    // Enter presses this button unless another push button has the focus.
    m_next->setDefault(true);
    m_close = new QPushButton(closeText, bar);
    m_close->setObjectName(QStringLiteral("btnStorno"));
    m_cancel = new QPushButton(QStringLiteral("Přerušit"), bar);
    m_cancel->setObjectName(QStringLiteral("btnPrerusit"));
    for (QPushButton* b : {m_back, m_next, m_close, m_cancel})
        b->setMinimumWidth(96);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_back);
    row->addWidget(m_next);
    row->addSpacing(12);
    row->addWidget(m_close);
    row->addWidget(m_cancel);
    // "Další", "Zpět" and the two chooser buttons of the filter page go through runCommand with
    // the same m_busy flag. The cancel button below is connected directly.
    connect(m_next, &QPushButton::clicked, this,
            [this] { runCommand(m_busy, m_next, [this] { next(); }); });
    connect(m_back, &QPushButton::clicked, this,
            [this] { runCommand(m_busy, m_back, [this] { back(); }); });
    // QDialog::reject is virtual, so the click ends in the override of this class, which does not
    // close the window while the working page is up.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // "Přerušit" only raises the flag the running step tests: it must get through
    // while "Další >" still runs.
    connect(m_cancel, &QPushButton::clicked, this, [] { app().cancelRequested = true; });
    return bar;
}

void BulkWizardWindow::buildPages(QWidget* welcomeExtra, QWidget* valuesPage)
{
    // showState uses the wizard's page number as the index into the stack, so the order of these
    // calls has to match the page numbers of BulkWizard: welcome 0, values 1, filter 2, ready 3
    // and working 4. A page added in the middle shifts the ones behind it.
    m_pages->addWidget(buildWelcome(welcomeExtra));
    m_pages->addWidget(valuesPage);
    m_pages->addWidget(buildFilter());
    m_pages->addWidget(buildReady());
    m_pages->addWidget(m_working);
    // The buttons below the pages come last in the Tab order, after the page's fields.
    for (QPushButton* b : {m_back, m_next, m_close, m_cancel})
        QWidget::setTabOrder(previousInFocusChain(), b);
    // The first display of the wizard's state: until now the stack had no pages to switch to.
    showState();
}

QWidget* BulkWizardWindow::buildWelcome(QWidget* extra)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(windowTitle(), page));
    layout->addSpacing(8);
    layout->addWidget(wrapped(
        QStringLiteral("Tento průvodce provede změny na všech vybraných položkách ceníku najednou. "
                       "Provedené změny nelze vrátit zpět, proto doporučujeme před spuštěním "
                       "operace vytvořit zálohu dat (Ostatní >> Zálohování >> Vytvoření zálohy)."),
        page));
    if (m_wizard.tipVisible()) {
        auto* tip = wrapped(QString::fromUtf8(BulkWizard::kTip), page);
        tip->setObjectName(QStringLiteral("lblTip"));
        tip->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
        layout->addSpacing(8);
        layout->addWidget(tip);
    }
    // The extra widget is optional; null leaves the welcome page with its standard text.
    if (extra) {
        layout->addSpacing(12);
        layout->addWidget(extra);
    }
    layout->addStretch(1);
    return page;
}

QWidget* BulkWizardWindow::buildFilter()
{
    auto* page = new QWidget(this);
    m_all = new QCheckBox(
        QStringLiteral("provést změny na všech položkách v ceníku (ve všech listech a skupinách)"),
        page);
    m_all->setObjectName(QStringLiteral("chckVse"));
    // Ticked before the signals are connected, so no handler runs for it. The call of
    // filterAllToggled at the end of this method sets the matching state of the other widgets.
    m_all->setChecked(true);
    m_bySheet = new QCheckBox(QStringLiteral("pouze list"), page);
    m_bySheet->setObjectName(QStringLiteral("chckList"));
    m_sheet = readOnlyField(page, "edtList");
    m_sheetButton = chooser(page, "btnList");
    m_byGroup = new QCheckBox(QStringLiteral("pouze skupina"), page);
    m_byGroup->setObjectName(QStringLiteral("chckSkupina"));
    m_group = readOnlyField(page, "edtSkupina");
    m_groupButton = chooser(page, "btnSkupina");
    m_byRate = new QCheckBox(QStringLiteral("pouze položky se sazbou DPH"), page);
    m_byRate->setObjectName(QStringLiteral("chckSazbaFiltr"));
    m_rate = rateBox(page, "cbxSazbaFiltr");

    auto* grid = new QGridLayout;
    grid->addWidget(m_bySheet, 0, 0);
    grid->addWidget(m_sheet, 0, 1);
    grid->addWidget(m_sheetButton, 0, 2);
    grid->addWidget(m_byGroup, 1, 0);
    grid->addWidget(m_group, 1, 1);
    grid->addWidget(m_groupButton, 1, 2);
    grid->addWidget(m_byRate, 2, 0);
    grid->addWidget(m_rate, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(QStringLiteral("Filtr"), page));
    layout->addSpacing(8);
    layout->addWidget(m_all);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(m_all, &QCheckBox::toggled, this, &BulkWizardWindow::filterAllToggled);
    // The group choice depends on the sheet choice. Switching the sheet off unticks the group too,
    // and that in turn disables the group's field and button through the next handler.
    connect(m_bySheet, &QCheckBox::toggled, this, [this](bool on) {
        m_sheet->setEnabled(on);
        m_sheetButton->setEnabled(on);
        m_byGroup->setEnabled(on);
        if (!on)
            m_byGroup->setChecked(false);
    });
    connect(m_byGroup, &QCheckBox::toggled, this, [this](bool on) {
        m_group->setEnabled(on);
        m_groupButton->setEnabled(on);
    });
    connect(m_byRate, &QCheckBox::toggled, m_rate, &QWidget::setEnabled);
    connect(m_sheetButton, &QToolButton::clicked, this,
            [this] { runCommand(m_busy, [this] { chooseSheet(); }); });
    connect(m_groupButton, &QToolButton::clicked, this,
            [this] { runCommand(m_busy, [this] { chooseGroup(); }); });
    // Needs the widgets above to exist, since it touches each filter field and also resets the
    // wizard's filter.
    filterAllToggled(true);
    return page;
}

QWidget* BulkWizardWindow::buildReady()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* label = new QLabel(QStringLiteral("Operaci dokončíte stisknutím tlačítka [Další]"), page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

QWidget* BulkWizardWindow::buildWorking(const QString& text)
{
    auto* page = new QWidget(this);
    auto* label = new QLabel(text, page);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignCenter);
    // This label and the phase label start empty and are filled during the run by setGroup and
    // setPhase.
    m_groupLabel = new QLabel(page);
    m_groupLabel->setObjectName(QStringLiteral("lblSkupina"));
    m_groupLabel->setAlignment(Qt::AlignCenter);
    m_phase = new QLabel(page);
    m_phase->setObjectName(QStringLiteral("lblFaze"));
    m_phase->setAlignment(Qt::AlignCenter);
    m_phase->setWordWrap(true);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("pbPrubeh"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addWidget(m_groupLabel);
    layout->addWidget(m_phase);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    return page;
}

QComboBox* BulkWizardWindow::rateBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    const FirmSettings& fs = firmSettings();
    // The text is rounded to a whole number while the exact rate is kept as the item's data: 21.0
    // is shown as "21". Code that needs the rate must read currentData, as readFilter does, and
    // not the text.
    for (double rate : {0.0, fs.vatBasic, fs.vatReduced})
        box->addItem(QLocale().toString(rate, 'f', 0), rate);
    return box;
}

void BulkWizardWindow::showRateFilter(bool shown)
{
    m_byRate->setVisible(shown);
    m_rate->setVisible(shown);
}

// Switches between "everything" and the single filters. With `all` on, the filters are unticked
// and disabled; with it off, only the sheet and rate boxes become available.
void BulkWizardWindow::filterAllToggled(bool all)
{
    for (QCheckBox* c : {m_bySheet, m_byGroup, m_byRate}) {
        // Unticked while the boxes may still be enabled. A box that was not ticked emits no
        // toggled signal, so the handlers cannot be relied on to disable the fields; the loop
        // below does it in each case.
        if (all)
            c->setChecked(false);
        c->setEnabled(!all);
    }
    // Stays disabled even when `all` is switched off, because a group can be picked only after the
    // sheet box is ticked.
    m_byGroup->setEnabled(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_sheet, m_sheetButton, m_group, m_groupButton, m_rate})
        w->setEnabled(false);
    // Texts and stored IDs are dropped together, otherwise an empty field could still stand for a
    // sheet chosen earlier. The tick marks come back into the new filter with the next readFilter.
    if (all) {
        m_sheet->clear();
        m_group->clear();
        m_wizard.filter = BulkWizard::FilterChoice{};
    }
}

void BulkWizardWindow::chooseSheet()
{
    // Closing the chooser without a choice keeps the sheet and group selected before.
    if (ChooseSheet(1, false) != QDialog::Accepted)
        return;
    // The chooser leaves the chosen sheet as the current row of adqSklady, and the values are read
    // from there.
    const Dataset& sheets = db().adqSklady;
    m_wizard.filter.sheetId = sheets.integer(QStringLiteral("ID"));
    m_wizard.filter.sheetName = sheets.text(QStringLiteral("Nazev"));
    m_sheet->setText(m_wizard.filter.sheetName);
    // A new sheet clears the group.
    m_wizard.filter.groupId = 0;
    m_wizard.filter.groupName.clear();
    m_group->clear();
}

void BulkWizardWindow::chooseGroup()
{
    // The group chooser lists the groups of one sheet, so it needs an ID. Ticking the sheet box
    // alone does not give one; the ID stays 0 until a sheet has been picked.
    if (m_wizard.filter.sheetId <= 0) {
        ui().information(QStringLiteral("Nejprve vyberte list."));
        return;
    }
    if (ChooseGroup(m_wizard.filter.sheetId) == QDialog::Accepted) {
        // The chosen group is the current row of this shared dataset, so ID and name have to be
        // copied out before it is closed.
        Dataset& groups = db().agendaFree1;
        m_wizard.filter.groupId = groups.integer(QStringLiteral("ID"));
        m_wizard.filter.groupName = groups.text(QStringLiteral("Nazev"));
        m_group->setText(m_wizard.filter.groupName);
    }
    // Runs after a cancelled choice as well, so the shared dataset is not left open.
    DataModule::closeFree(db().agendaFree1);
}

void BulkWizardWindow::readFilter()
{
    // Takes over the tick marks and the rate. The IDs and names of the sheet and group are not
    // read here, as the choosers have already written them to the wizard's filter.
    BulkWizard::FilterChoice& f = m_wizard.filter;
    f.all = m_all->isChecked();
    f.bySheet = m_bySheet->isChecked();
    f.byGroup = m_byGroup->isChecked();
    f.byRate = m_byRate->isVisible() ? m_byRate->isChecked() : false;
    f.rate = m_rate->currentData().toDouble();
}

void BulkWizardWindow::next()
{
    // The wizard sees only what has been copied into it, so both reads have to come before it is
    // asked to move on.
    readValues();
    readFilter();
    // Stays -1 unless the wizard reports the result of a run.
    int ran = -1;
    m_wizard.next(*this, m_informationWindow, &ran);
    // The wizard's next() returns on the working page when the run is over, so the window closes
    // here. QDialog::reject is named explicitly because the override of this class would only
    // raise the cancel flag on this page and leave the window open.
    if (m_wizard.page() == BulkWizard::Working) {
        m_ran = ran;
        if (ran == 0)
            accept();
        else
            QDialog::reject();
        return;
    }
    showState();
}

void BulkWizardWindow::back()
{
    // Fields are saved on the way back too, so entries on the page being left are not lost.
    readValues();
    readFilter();
    m_wizard.back();
    showState();
}

void BulkWizardWindow::showState()
{
    m_pages->setCurrentIndex(m_wizard.page());
    const BulkWizard::Buttons& b = m_wizard.buttons();
    // Outside the working page the button stays in place and is merely disabled when there is no
    // way back, for example on a page where b.back is false. On the working page it is hidden.
    m_back->setVisible(b.back || m_wizard.page() != BulkWizard::Working);
    m_back->setEnabled(b.back);
    m_next->setVisible(b.next);
    m_close->setVisible(b.close);
    m_cancel->setVisible(b.cancel);
    if (m_wizard.page() == BulkWizard::Working)
        m_back->setVisible(false);
    // Also reached through stateChanged while next() is still running. Handling events here lets
    // the new page be painted and clicks be delivered before the work goes on.
    QApplication::processEvents();
}

void BulkWizardWindow::reject()
{
    // Esc and the close button while the run goes on press "Přerušit".
    if (m_wizard.page() == BulkWizard::Working) {
        // The window stays open after this: next() closes it once the run has noticed the flag and
        // returned.
        app().cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void BulkWizardWindow::setPhase(const QString& text)
{
    m_phase->setText(text);
}

void BulkWizardWindow::setGroup(const QString& text)
{
    m_groupLabel->setText(text);
}

void BulkWizardWindow::setMaximum(qint64 maximum)
{
    // The maximum is at least 1, because a QProgressBar whose minimum and maximum are both 0 shows
    // a moving busy bar. A run over 0 rows therefore gets the range 0 to 1.
    m_progress->setMaximum(int(std::max<qint64>(maximum, 1)));
}

void BulkWizardWindow::setProgress(qint64 value)
{
    // QProgressBar ignores a value outside its range, so setMaximum has to be called before
    // progress is reported.
    m_progress->setValue(int(value));
}
