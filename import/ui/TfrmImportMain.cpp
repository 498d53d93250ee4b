/*
 * Shows the import wizard and passes the user's clicks on to it. An ImportWizard holds the current
 * page, the button states and the list of definitions; refresh() copies that state into the
 * widgets, and next() and back() move the wizard and then refresh. The window also passes itself
 * to the wizard as the protocol sink, so a run writes its lines and progress straight into the
 * fourth page. Definitions are edited in one TfrmImportNastaveni that is reused for each edit.
 * OpenImport() opens the wizard before showing the window and closes the import source after it.
 */
#include "import/ui/TfrmImportMain.h"

#include "import/ImportDefinitions.h"
#include "import/ui/TfrmImportNastaveni.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "store/AppState.h"
#include "store/DatasetModel.h"
#include "store/DialogFolders.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/WindowKeys.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kHelpTopic = QStringLiteral("pgImport.htm");

QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QPushButton* barButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Qt makes push buttons in a dialog auto-default, so the one with focus would take Enter.
    // Switching that off leaves Enter to the button set as default, here "Další >".
    b->setAutoDefault(false);
    b->setMinimumWidth(96);
    return b;
}

} // namespace

TfrmImportMain::TfrmImportMain(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportMain"));
    setWindowTitle(QStringLiteral("Import dat"));
    // setWindowFlags() replaces the whole set, so each wanted part of the frame has to be listed,
    // the close button included. A maximize button is not among them.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    bindWindowKeys(this, kHelpTopic);
    // Made once with this window as parent, so Qt deletes it together with the window.
    // addDefinition() and editDefinition() run this same object again and again; its load() resets
    // the contents each time.
    m_nastaveni = new TfrmImportNastaveni(this);

    // The white panel with a picture above the pages.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("panHlavicka"));
    // A plain child widget doesn't paint its palette's Window colour by itself; without this the
    // white set below would not show.
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto* picture = new QLabel(header);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(48, 48));
    auto* intro = wrapped(
        QStringLiteral("Pomocí tohoto průvodce můžete naimportovat ceník nebo adresář z různých "
                       "databází. Tato funkce Vám také umožní ceník aktualizovat (dostáváte-li ho "
                       "v elektronické podobě od Vašich dodavatelů) nebo synchronizovat adresář "
                       "s Vaším ekonom. systémem."),
        header);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 10, 12, 10);
    headerLayout->addWidget(picture, 0, Qt::AlignTop);
    headerLayout->addWidget(intro, 1);

    // refresh() uses m_wizard.page() directly as the index into this stack, so the pages must be
    // added in the order of the wizard's page values. A new or moved page has to change in both
    // places.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcPruvodce"));
    m_pages->addWidget(buildWelcome());
    m_pages->addWidget(buildDefinitions());
    m_pages->addWidget(buildMoney());
    m_pages->addWidget(buildProtocol());
    m_pages->addWidget(buildBeforeStart());

    m_prerusit = barButton(QStringLiteral("Přerušit"), "btnPrerusit", this);
    m_zpet = barButton(QStringLiteral("< Zpět"), "btnZpet", this);
    m_dalsi = barButton(QStringLiteral("Další >"), "btnDalsi", this);
    m_dalsi->setDefault(true);
    m_zavrit = barButton(QStringLiteral("Zavřít"), "btnZavrit", this);
    // The click only raises a flag; nothing is stopped here. During a run the click gets through
    // when events are processed, as WriteProtocolLine() does before and after each line.
    connect(m_prerusit, &QPushButton::clicked, this, [] { app().cancelRequested = true; });
    connect(m_zpet, &QPushButton::clicked, this, [this] { back(); });
    connect(m_dalsi, &QPushButton::clicked, this,
            [this] { runCommand(m_busy, m_dalsi, [this] { next(); }); });
    // accept() doesn't pass through the check in reject(). What keeps this button from ending a
    // run is refresh(), which hides it while the wizard's `close` state is false.
    connect(m_zavrit, &QPushButton::clicked, this, &QDialog::accept);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_prerusit);
    bar->addStretch(1);
    bar->addWidget(m_zpet);
    bar->addWidget(m_dalsi);
    bar->addSpacing(10);
    bar->addWidget(m_zavrit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    body->addWidget(m_pages, 1);
    body->addLayout(bar);
    layout->addLayout(body, 1);

    // Set after all pages and buttons exist, because refresh() touches widgets of several pages
    // and would meet unset pointers if the wizard reported a change earlier.
    m_wizard.stateChanged = [this] { refresh(); };
    resize(660, 520);
}

TfrmImportMain::~TfrmImportMain() = default;

QWidget* TfrmImportMain::buildWelcome()
{
    auto* page = new QWidget(this);
    auto* warning = wrapped(
        QStringLiteral("<span style=\"color:#c00000; font-weight:bold\">Varování:</span> import "
                       "může zásadním způsobem ovlivnit Vaše data, provedené změny však budou "
                       "NEVRATNÉ. Před použitím této funkce je proto důrazně doporučeno provést "
                       "zálohu dat (v hlavním menu volbou Ostatní / Zálohování / Vytvoření "
                       "zálohy)."),
        page);
    warning->setTextFormat(Qt::RichText);
    // The text is fixed; whether it is seen is decided in refresh() from networkNoticeVisible().
    m_network = wrapped(
        QStringLiteral("Upozornění: na některé další stanici v síti je nyní spuštěný tento program "
                       "- to sice přímo nezne- možňuje použití této funkce, celá operace však může "
                       "být výrazně pomalejší. Pokud je to možné, ukončete na ostatních stanicích "
                       "program."),
        page);
    m_network->setObjectName(QStringLiteral("lblSit"));
    m_network->setStyleSheet(QStringLiteral("color: #0000c0;"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(warning);
    layout->addSpacing(10);
    layout->addWidget(m_network);
    layout->addStretch(1);
    layout->addWidget(new QLabel(QStringLiteral("Pokračovat můžete tlačítkem [Další]"), page));
    return page;
}

QWidget* TfrmImportMain::buildDefinitions()
{
    auto* page = new QWidget(this);
    m_loading = new QLabel(QStringLiteral("Načítání seznamu, prosím čekejte ..."), page);
    m_loading->hide();
    // The model gets the address of the wizard's own dataset, the same one that the edit and
    // delete functions work on. After they change it, reloadList() has to bring the grid up to
    // date.
    m_model = new DatasetModel(
        &m_wizard.definitions(),
        {DatasetColumn{QStringLiteral("Nazev"), QStringLiteral("Název"), 380}}, this);
    m_grid = makeListGrid(page, "grDefinice", m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_popis = wrapped(QString(), page);
    m_popis->setObjectName(QStringLiteral("lblPopis"));
    m_popis->setMinimumHeight(40);
    m_popis->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* pridat = barButton(QStringLiteral("Přidat"), "btnPridat", page);
    auto* menu = new QMenu(pridat);
    QAction* cenik = menu->addAction(QStringLiteral("definici pro import ceníku"));
    QAction* adresar = menu->addAction(QStringLiteral("definici pro import adresáře firem"));
    connect(cenik, &QAction::triggered, this, [this] { addDefinition(ImportKind::PriceList); });
    connect(adresar, &QAction::triggered, this, [this] { addDefinition(ImportKind::Addresses); });
    pridat->setMenu(menu);
    m_opravit = barButton(QStringLiteral("Opravit"), "btnOpravit", page);
    m_kopirovat = barButton(QStringLiteral("Kopírovat"), "btnKopirovat", page);
    m_vyjmout = barButton(QStringLiteral("Vyjmout"), "btnVyjmout", page);
    // The buttons are greyed by refresh(), but the double click on the grid below leads to the
    // same method without a button. For that reason editDefinition() checks the wizard's state and
    // the empty list itself.
    connect(m_opravit, &QPushButton::clicked, this,
            [this] { editDefinition(ImportDefinitionEdit::Mode::Edit); });
    connect(m_kopirovat, &QPushButton::clicked, this,
            [this] { editDefinition(ImportDefinitionEdit::Mode::Copy); });
    connect(m_vyjmout, &QPushButton::clicked, this, [this] { deleteDefinition(); });
    connect(m_grid, &QTableView::doubleClicked, this,
            [this] { editDefinition(ImportDefinitionEdit::Mode::Edit); });
    // The description is read from the dataset's current record and not from the row the signal
    // reports, so it relies on the dataset standing on the selected row. eof() covers the empty
    // list. The connection belongs to the present selection model: giving the grid another model
    // would create a new one and this handler would no longer be called.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        Dataset& list = m_wizard.definitions();
        m_popis->setText(list.eof() ? QString() : list.text(QStringLiteral("Popis")));
    });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {pridat, m_opravit, m_kopirovat, m_vyjmout})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_grid, 1);
    listRow->addLayout(buttons);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Vyberte importní definici:"), page));
    layout->addWidget(m_loading);
    layout->addLayout(listRow, 1);
    layout->addWidget(m_popis);
    return page;
}

// Fixed texts only, so no widget of this page is kept in a member and refresh() has nothing to set
// on it.
QWidget* TfrmImportMain::buildMoney()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* lead = wrapped(QString::fromUtf8(MoneyImportTexts::PageLead), page);
    lead->setObjectName(QStringLiteral("lblMoney"));
    auto* warning =
        wrapped(QStringLiteral("<span style=\"color:#c00000\">") +
                    QString::fromUtf8(MoneyImportTexts::PageWarningLead) +
                    QStringLiteral("</span> ") + QString::fromUtf8(MoneyImportTexts::PageWarning),
                page);
    warning->setObjectName(QStringLiteral("lblMoneyUpozorneni"));
    warning->setTextFormat(Qt::RichText);
    layout->addWidget(lead);
    layout->addSpacing(10);
    layout->addWidget(warning);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmImportMain::buildProtocol()
{
    auto* page = new QWidget(this);
    m_errorLabel = new QLabel(QString::fromUtf8(ImportRunMessages::RunFailed), page);
    m_errorLabel->setObjectName(QStringLiteral("lblChyba"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    // Starts hidden; refresh() shows it once the wizard reports errorLabelVisible().
    m_errorLabel->hide();
    auto* save = barButton(QStringLiteral("Uložit protokol"), "btnUlozitProtokol", page);
    connect(save, &QPushButton::clicked, this, [this] { runCommand([this] { saveProtocol(); }); });
    m_protocol = new QTextEdit(page);
    m_protocol->setObjectName(QStringLiteral("memProtokol"));
    m_protocol->setReadOnly(true);
    // Each protocol entry stays on one line and long ones scroll sideways.
    m_protocol->setLineWrapMode(QTextEdit::NoWrap);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("pbPrubeh"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    m_progress->setValue(0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Protokol importu:"), page));
    head->addWidget(m_errorLabel);
    head->addStretch(1);
    head->addWidget(save);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(head);
    layout->addWidget(m_protocol, 1);
    layout->addWidget(m_progress);
    return page;
}

QWidget* TfrmImportMain::buildBeforeStart()
{
    auto* page = new QWidget(this);
    m_soubor = new QLineEdit(page);
    m_soubor->setObjectName(QStringLiteral("edtZdrojovySoubor"));
    auto* browse = barButton(QStringLiteral("..."), "btnSoubor", page);
    browse->setMinimumWidth(32);
    browse->setFixedWidth(32);
    // The dialog starts in the folder of the path already typed, for example "/data" for
    // "/data/cenik.xls", or in the remembered import folder when the field is blank. A cancelled
    // dialog returns an empty name and changes neither the field nor the remembered folder. The
    // choice only fills the field; the wizard receives it in next().
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString typed = m_soubor->text().trimmed();
        // The row above the buttons keeps a minimum height, and the text sits at its top left, so
        // a one-line description doesn't float in the middle.
        const QString file = ui().openFileName(
            QStringLiteral("Vyberte zdrojový soubor"),
            typed.isEmpty() ? dialogFolder(DialogPurpose::ImportSource)
                            : QFileInfo(typed).absolutePath(),
            QStringLiteral("Zdrojové soubory (*.xls *.xlsx *.mdb *.dbf *.csv *.txt);;Sešity MS "
                           "Excel (*.xls *.xlsx);;Všechny soubory (*.*)"));
        if (file.isEmpty())
            return;
        rememberDialogFolder(DialogPurpose::ImportSource, file);
        m_soubor->setText(file);
    });
    auto* label = new QLabel(QStringLiteral("Název zdrojového souboru"), page);
    label->setBuddy(m_soubor);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_soubor, 1);
    fileRow->addWidget(browse);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(QStringLiteral("Klepnutím na tlačítko [Další] zahájíte import dat ze "
                                             "zdrojového souboru. Během importu není vhodné "
                                             "pořizovat nebo měnit data na ostatních stanicích v "
                                             "síti."),
                              page));
    layout->addSpacing(12);
    layout->addWidget(label);
    layout->addLayout(fileRow);
    layout->addSpacing(12);
    layout->addWidget(
        new QLabel(QStringLiteral("Klepnutím na tlačítko [Další] zahájíte import dat."), page));
    layout->addStretch(1);
    return page;
}

// ---------------------------------------------------------------- state

void TfrmImportMain::refresh()
{
    // Copies the wizard's state into the widgets and asks nothing back, so it can be called after
    // any change, and also comes through the stateChanged callback.
    const ImportWizard::Buttons& b = m_wizard.buttons();
    m_pages->setCurrentIndex(m_wizard.page());
    m_zpet->setVisible(b.back);
    m_dalsi->setVisible(b.next);
    m_zavrit->setVisible(b.close);
    m_prerusit->setVisible(b.cancel);
    m_network->setVisible(m_wizard.networkNoticeVisible());
    m_errorLabel->setVisible(m_wizard.errorLabelVisible());
    const bool enabled = m_wizard.listButtonsEnabled();
    m_opravit->setEnabled(enabled);
    m_kopirovat->setEnabled(enabled);
    m_vyjmout->setEnabled(enabled);
    // On this page the wizard's value wins over the field, so text typed but not yet handed over
    // would be replaced. next() therefore copies the field into sourceFile before it moves on. The
    // comparison avoids setting an equal text, which would move the user's cursor.
    if (m_wizard.page() == ImportWizard::BeforeStart && m_soubor->text() != m_wizard.sourceFile)
        m_soubor->setText(m_wizard.sourceFile);
    if (m_wizard.page() == ImportWizard::Protocol)
        m_protocol->setFocus();
}

// Call after anything that may have changed the list. The description is set here too, because
// reloading doesn't necessarily raise the row-change signal, for instance when the same row stays
// current. It ends with refresh(), so the edit buttons follow the new contents.
void TfrmImportMain::reloadList()
{
    reloadListGrid(m_grid, m_model);
    Dataset& list = m_wizard.definitions();
    m_popis->setText(list.eof() ? QString() : list.text(QStringLiteral("Popis")));
    refresh();
}

void TfrmImportMain::next()
{
    if (m_wizard.page() == ImportWizard::Welcome)
        m_loading->show();
    if (m_wizard.page() == ImportWizard::Definitions) {
        m_loading->setText(QStringLiteral("Příprava importu, prosím čekejte ..."));
        m_loading->show();
    }
    // Must come before m_wizard.next(), which works with sourceFile and not with the field.
    if (m_wizard.page() == ImportWizard::BeforeStart)
        m_wizard.sourceFile = m_soubor->text();
    // The page is noted first because m_wizard.next() may change it. Only a step from the welcome
    // page needs the list loaded into the grid; the other steps get by with the refresh() at the
    // end.
    const ImportWizard::Page before = m_wizard.page();
    // The window passes itself as the ImportProtocol. The base is private, so this conversion
    // works only inside the class.
    m_wizard.next(*this);
    m_loading->hide();
    // Puts back the text for loading the list, since the step from the definitions page replaced
    // it.
    m_loading->setText(QStringLiteral("Načítání seznamu, prosím čekejte ..."));
    if (before == ImportWizard::Welcome)
        reloadList();
    refresh();
}

void TfrmImportMain::back()
{
    m_wizard.back();
    refresh();
}

// Fills the field only. Call it when the file page is already shown: on entering that page
// refresh() overwrites the field with the wizard's sourceFile.
void TfrmImportMain::setSourceFile(const QString& path)
{
    m_soubor->setText(path);
}

// Unlike editing, this needs no current row, so an empty list is no obstacle. The edit function
// gets the window as a callback that returns true for OK. The list is reloaded whether or not the
// user confirmed.
void TfrmImportMain::addDefinition(int kind)
{
    runCommand([this, kind] {
        EditImportDefinition(m_wizard.definitions(), ImportDefinitionEdit::Mode::New, kind,
                             [this](ImportDefinitionEdit& e) { return m_nastaveni->run(e); });
    });
    reloadList();
}

void TfrmImportMain::editDefinition(ImportDefinitionEdit::Mode mode)
{
    Dataset& list = m_wizard.definitions();
    if (!m_wizard.listButtonsEnabled() || list.eof())
        return;
    // The kind comes from the selected record, so the window opens with the page that fits it. It
    // is read before the command starts, while the dataset still stands on that row.
    const int kind = int(list.integer(QStringLiteral("TypOperace")));
    runCommand([this, mode, kind] {
        EditImportDefinition(m_wizard.definitions(), mode, kind,
                             [this](ImportDefinitionEdit& e) { return m_nastaveni->run(e); });
    });
    reloadList();
}

void TfrmImportMain::deleteDefinition()
{
    if (!m_wizard.listButtonsEnabled())
        return;
    runCommand([this] { DeleteImportDefinition(m_wizard.definitions()); });
    reloadList();
}

// ---------------------------------------------------------------- protocol

void TfrmImportMain::WriteProtocolLine(const QString& text, int style)
{
    // Events are processed before and after the change: the run is working in this thread, so
    // otherwise a click on "Přerušit" would not be handled and the new line not painted until it
    // ended.
    ui().processEvents();
    // A cursor of its own, placed at the end, so a selection or click of the user in the protocol
    // doesn't decide where text goes.
    QTextCursor cursor(m_protocol->document());
    cursor.movePosition(QTextCursor::End);
    if (style == DeleteLast) {
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
        if (m_protocol->document()->blockCount() == 1)
            cursor.deletePreviousChar(); // the first line has no break before it
    } else {
        // Weight and colour are both set for each line, so a bold or red line doesn't pass its
        // look on to the next one.
        QTextCharFormat format;
        format.setFontWeight(style == Bold ? QFont::Bold : QFont::Normal);
        format.setForeground(style == Red ? QColor(0xc0, 0, 0)
                                          : m_protocol->palette().color(QPalette::Text));
        // The break goes in front of a new line and not after it. The first line therefore starts
        // at the very top and the text ends without an empty paragraph.
        if (!m_protocol->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(text, format);
        m_protocol->setTextCursor(cursor);
        m_protocol->ensureCursorVisible();
    }
    ui().processEvents();
}

void TfrmImportMain::setProgressMaximum(qint64 maximum)
{
    m_progressMaximum = maximum;
    // The bar takes int, the counts are qint64; larger values are cut to INT_MAX. setProgress()
    // cuts the same way.
    m_progress->setMaximum(int(qMin<qint64>(maximum, INT_MAX)));
    // No value from zero up gives step -1, so the first setProgress() after this is drawn.
    m_progressShown = -1;
}

void TfrmImportMain::setProgress(qint64 value)
{
    // The bar moves in 200 steps at most: repainting after every row would cost
    // more than the row.
    const int step = m_progressMaximum > 0 ? int(value * 200 / m_progressMaximum) : 0;
    // With a maximum of 10000, values 50 to 99 all give step 1, so the bar is set at 50 and then
    // left alone until 100. Zero always passes, which lets the bar be reset. With a maximum of 0
    // the step stays 0 and only the first value and zeros get through.
    if (step == m_progressShown && value != 0)
        return;
    m_progressShown = step;
    m_progress->setValue(int(qMin<qint64>(value, INT_MAX)));
}

QString TfrmImportMain::protocolText() const
{
    return m_protocol->toPlainText();
}

void TfrmImportMain::saveProtocol()
{
    QString file =
        ui().saveFileName(QStringLiteral("Uložit do souboru"), QString(),
                          QStringLiteral("Textové soubory (*.txt *.TXT);;Všechny soubory (*.*)"));
    if (file.isEmpty())
        return;
    // The protocol is a text file whatever the name typed ("import 18.12" too).
    if (QFileInfo(file).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".txt");
    QFile out(file);
    // Opened without QIODevice::Text, so Qt doesn't touch line ends. They are turned into CR LF by
    // hand below, the same on each platform; with the Text flag Windows would write the CR twice.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui().error(QStringLiteral("Soubor ") + file + QStringLiteral(" nelze uložit."));
        return;
    }
    QString text = protocolText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    out.write(text.toUtf8());
}

// ---------------------------------------------------------------- closing

void TfrmImportMain::closeEvent(QCloseEvent* event)
{
    // No closing while a run goes on.
    if (!m_wizard.buttons().close) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape calls reject() directly, without a close event, so the check in closeEvent() alone would
// let it end the window during a run. QDialog's own closeEvent() in turn calls reject(), and both
// ask the same `close` state.
void TfrmImportMain::reject()
{
    if (m_wizard.buttons().close)
        QDialog::reject();
}

// The wizard is opened before the first refresh(), which shows the state open() leaves. The source
// is closed and stampsSuspended cleared after the window ends, on whichever page the user left it,
// so neither outlasts the import.
void OpenImport(QWidget* parent)
{
    TfrmImportMain window(parent);
    window.wizard().open();
    window.refresh();
    ui().exec(window);
    CloseImportSource();
    app().stampsSuspended = false;
}
