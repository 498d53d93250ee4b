/*
 * Builds the print window and runs its commands against the registry's current report. The
 * constructor opens the registry for the given code, adapts the controls to printing or exporting,
 * and fills the list; from then on a row change moves the registry's current entry, which the
 * commands read. Printing, preview, PDF, mail and the form editor first call prepare() to load the
 * shared engine, and go on only when it returns 0. The caller runs finish() after the window
 * closes, as that is where the registry is closed.
 */
#include "printing/ui/TfrmTisk.h"

#include "printing/MailSettings.h"
#include "printing/OfferMail.h"
#include "printing/OfferPrintData.h"
#include "printing/PriceListExport.h"
#include "printing/PrintJob.h"
#include "printing/ui/GuiMailDialogs.h"
#include "printing/ui/TfrmEditorSestav.h"
#include "printing/ui/TfrmSestVlast.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/PurchasePriceAction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both ends of the page range and the copy count use these limits, so zero can't be entered. The
// spin box has no parent here; the layout it is added to gives it one.
QSpinBox* pageSpin(int value)
{
    auto* spin = new QSpinBox;
    spin->setRange(1, 9999);
    spin->setValue(value);
    return spin;
}

const QString kNoPrinter = QStringLiteral(
    "V systému není nainstalována žádná tiskárna. Sestavu si můžete prohlédnout v náhledu "
    "nebo ji uložit do souboru PDF.");

} // namespace

TfrmTisk::TfrmTisk(int code, const QString& filter, QWidget* parent) : QDialog(parent), m_code(code)
{
    setWindowTitle(QStringLiteral("Tisk"));
    // Opened before the widgets are built, because the default printer, the export file and the
    // kind of module are all read from the registry further down.
    m_registry.open(code, filter);

    grSestavy = new QListWidget;
    // With this policy the list shows its own actions as the context menu, so adding the action
    // below is enough and no menu handler is needed.
    grSestavy->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* defaultAction =
        new QAction(QStringLiteral("Nastavit sestavu jako výchozí pro tento tisk"), grSestavy);
    grSestavy->addAction(defaultAction);
    connect(defaultAction, &QAction::triggered, this, &TfrmTisk::setReportAsDefault);
    lblPopis = new QLabel;
    lblPopis->setWordWrap(true);
    lblPopis->setMinimumHeight(40);
    lblPopis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Tiskové sestavy")));
    left->addWidget(grSestavy, 1);
    auto* descBox = new QGroupBox(QStringLiteral("Popis vybrané sestavy"));
    auto* descLayout = new QVBoxLayout(descBox);
    descLayout->addWidget(lblPopis);
    left->addWidget(descBox);

    // Printer, pages, copies.
    auto* printerBox = new QGroupBox(QStringLiteral("Tiskárna"));
    auto* pg = new QGridLayout(printerBox);
    cbxTiskarna = new QComboBox;
    cbxTiskarna->addItems(QPrinterInfo::availablePrinterNames());
    cbxTiskarna->setMinimumWidth(220);
    btnNastTiskarny = new QToolButton;
    btnNastTiskarny->setText(QStringLiteral("Nastavit..."));
    btnNastTiskarny->setPopupMode(QToolButton::InstantPopup);
    btnNastTiskarny->setMinimumWidth(
        btnNastTiskarny->fontMetrics().horizontalAdvance(btnNastTiskarny->text()) + 36);
    auto* menu = new QMenu(btnNastTiskarny);
    QAction* printerDefault =
        menu->addAction(QStringLiteral(">> tiskárnu jako výchozí pro tento tisk"));
    QAction* reportDefault =
        menu->addAction(QStringLiteral(">> sestavu jako výchozí pro tento tisk"));
    connect(printerDefault, &QAction::triggered, this, &TfrmTisk::setPrinterAsDefault);
    connect(reportDefault, &QAction::triggered, this, &TfrmTisk::setReportAsDefault);
    btnNastTiskarny->setMenu(menu);
    edtOdStranky = pageSpin(1);
    edtDoStranky = pageSpin(9999);
    edtKopie = pageSpin(1);
    pg->addWidget(cbxTiskarna, 0, 0, 1, 2);
    pg->addWidget(btnNastTiskarny, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("Od stránky")), 1, 0);
    pg->addWidget(edtOdStranky, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("Do stránky")), 2, 0);
    pg->addWidget(edtDoStranky, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("Počet kopií celých stránek ")), 3, 0);
    pg->addWidget(edtKopie, 3, 1);
    const int printers = cbxTiskarna->count();
    if (printers == 0) {
        cbxTiskarna->setPlaceholderText(QStringLiteral("(žádná tiskárna)"));
        printerDefault->setEnabled(false);
    }
    // -1 means that no printer was stored, and the system's default is chosen. Any other value is
    // a row of the combo box: with three printers, 2 selects the last one, while 3 is out of range
    // and leaves nothing selected. print() then asks the user to choose.
    const int stored = m_registry.defaultPrinter();
    if (stored == -1) {
        const QString def = QPrinterInfo::defaultPrinterName();
        cbxTiskarna->setCurrentIndex(cbxTiskarna->findText(def));
    } else {
        cbxTiskarna->setCurrentIndex(stored >= 0 && stored < printers ? stored : -1);
    }

    // Report maintenance.
    chckUpravitSestavu = new QCheckBox(QStringLiteral("upravit tisk. sestavu"));
    btnOpravitSestavu =
        new QPushButton(QStringLiteral("Upravit tiskovou sestavu v editoru formulářů"));
    btnVytvoritKopii = new QPushButton(QStringLiteral("Vytvořit kopii tiskové sestavy"));
    btnVyjmoutSestavu = new QPushButton(QStringLiteral("Vyjmout tiskovou sestavu"));
    btnVlastnostiSestavy = new QPushButton(QStringLiteral("Vlastnosti tiskové sestavy"));
    btnPridatSestavu = new QPushButton(QStringLiteral("Přidat novou sestavu z disku"));
    auto* maint = new QVBoxLayout;
    maint->addWidget(chckUpravitSestavu);
    for (QPushButton* b : {btnOpravitSestavu, btnVytvoritKopii, btnVyjmoutSestavu,
                           btnVlastnostiSestavy, btnPridatSestavu}) {
        // Push buttons in a dialog are auto-default, so one with the focus would take Enter.
        // Turning it off here and on the buttons below leaves Enter to btnTisk.
        b->setAutoDefault(false);
        maint->addWidget(b);
    }
    connect(chckUpravitSestavu, &QCheckBox::toggled, this, &TfrmTisk::showMaintenance);
    connect(btnOpravitSestavu, &QPushButton::clicked, this,
            [this] { runCommand([this] { editReport(); }); });
    connect(btnVytvoritKopii, &QPushButton::clicked, this,
            [this] { runCommand([this] { copyReport(); }); });
    connect(btnVyjmoutSestavu, &QPushButton::clicked, this,
            [this] { runCommand([this] { removeReport(); }); });
    connect(btnVlastnostiSestavy, &QPushButton::clicked, this,
            [this] { runCommand([this] { reportProperties(); }); });
    connect(btnPridatSestavu, &QPushButton::clicked, this,
            [this] { runCommand([this] { addReport(); }); });

    btnTisk = new QPushButton(QStringLiteral("Tisk"));
    btnTisk->setToolTip(QStringLiteral("Vytiskne sestavu (Enter)"));
    btnTisk->setDefault(true);
    btnNahled = new QPushButton(QStringLiteral("&Náhled"));
    btnNahled->setToolTip(QStringLiteral("Zobrazí náhled sestavy (Alt+N)"));
    btnNahled->setAutoDefault(false);
    btnPdf = new QPushButton(QStringLiteral("Uložit do PDF..."));
    btnPdf->setToolTip(QStringLiteral("Uloží sestavu do souboru PDF"));
    btnPdf->setAutoDefault(false);
    btnStorno = new QPushButton(QStringLiteral("Storno"));
    btnStorno->setToolTip(QStringLiteral("Zavře toto okno (Esc)"));
    btnStorno->setAutoDefault(false);
    connect(btnTisk, &QPushButton::clicked, this, [this] { runCommand([this] { print(); }); });
    connect(btnNahled, &QPushButton::clicked, this, [this] { runCommand([this] { preview(); }); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { runCommand([this] { savePdf(); }); });
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);

    btnExport = new QPushButton(QStringLiteral("Export"));
    btnExport->setToolTip(QStringLiteral("Provede export do vybraného souboru"));
    btnExport->setAutoDefault(false);
    connect(btnExport, &QPushButton::clicked, this,
            [this] { runCommand([this] { exportReport(); }); });

    // The offer by e-mail (shown while an offer report is the current entry); for
    // an export the group holds the output file instead.
    grpFunkce = new QGroupBox(QStringLiteral("Přídavné funkce"));
    auto* functions = new QVBoxLayout(grpFunkce);
    auto* mailLine = new QWidget;
    auto* mailRow = new QHBoxLayout(mailLine);
    mailRow->setContentsMargins(0, 0, 0, 0);
    mailRow->addWidget(new QLabel(QStringLiteral("Chcete-li poslat nabídku e-mailem, klepněte")));
    // The target "mail" is no real address. The label doesn't open external links by itself, so a
    // click only emits linkActivated, which is connected below.
    lblPoslatMail = new QLabel(QStringLiteral("<a href=\"mail\">zde</a>"));
    lblPoslatMail->setObjectName(QStringLiteral("lblPoslatMail"));
    lblPoslatMail->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                           Qt::LinksAccessibleByKeyboard);
    lblPoslatMail->setCursor(Qt::PointingHandCursor);
    connect(lblPoslatMail, &QLabel::linkActivated, this,
            [this] { runCommand([this] { sendMail(); }); });
    mailRow->addWidget(lblPoslatMail);
    mailRow->addStretch(1);
    functions->addWidget(mailLine);
    // edtSoubor and btnProchazet are created only for an export and stay null otherwise, which is
    // why finish() tests the field before reading it.
    if (m_registry.module().isExport()) {
        grpFunkce->setTitle(QStringLiteral("Exportovat do souboru"));
        mailLine->hide();
        auto* exportLine = new QHBoxLayout;
        edtSoubor = new QLineEdit(m_registry.exportFile());
        edtSoubor->setMinimumWidth(220);
        btnProchazet = new QPushButton(QStringLiteral("..."));
        btnProchazet->setAutoDefault(false);
        btnProchazet->setFixedWidth(
            btnProchazet->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
        exportLine->addWidget(edtSoubor, 1);
        exportLine->addWidget(btnProchazet);
        connect(btnProchazet, &QPushButton::clicked, this,
                [this] { runCommand([this] { chooseExportFile(); }); });
        functions->addLayout(exportLine);
    }

    auto* right = new QVBoxLayout;
    right->addWidget(printerBox);
    right->addWidget(grpFunkce);
    right->addLayout(maint);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The row takes both btnTisk and btnExport; the one that doesn't suit the module is hidden
    // further down.
    for (QPushButton* b : {btnTisk, btnExport, btnNahled, btnPdf, btnStorno})
        buttons->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(760, 460);

    // Hiding btnTisk also switches off print(), which tests for it, so a double click on a report
    // in an export list prints nothing.
    if (m_registry.module().isExport()) {
        // Exports write the price list into a workbook instead of printing.
        btnTisk->hide();
        btnTisk->setDefault(false);
        btnPdf->hide();
        for (QWidget* w :
             std::initializer_list<QWidget*>{cbxTiskarna, edtOdStranky, edtDoStranky, edtKopie})
            w->setEnabled(false);
        printerDefault->setEnabled(false);
    } else {
        btnExport->hide();
    }
    // The list is filled before its signal is connected. Nothing is missed, because fillList()
    // ends by calling currentChanged() itself, which sets the description and the visibility of
    // grpFunkce.
    fillList();
    connect(grSestavy, &QListWidget::currentRowChanged, this, &TfrmTisk::currentChanged);
    connect(grSestavy, &QListWidget::itemDoubleClicked, this,
            [this] { runCommand([this] { print(); }); });
    new PurchasePriceAction(this); // Ctrl+Q
    // The check box starts unticked and has emitted no toggled signal yet, so the maintenance
    // buttons must be hidden by hand.
    showMaintenance(false);
    grSestavy->setFocus();
}

TfrmTisk::~TfrmTisk() = default;

// The export path is handed over first and the registry closed last, so the path is in the
// registry by the time close() runs.
void TfrmTisk::finish()
{
    if (edtSoubor)
        m_registry.setExportFile(edtSoubor->text());
    ClosePrintData(m_code);
    m_registry.close();
}

// Rebuilds the list from the registry and selects its current entry again. Rows follow the order
// of visible(), and a row number is passed to and from the registry as its current index, so
// sorting or filtering the widget alone would select the wrong report.
void TfrmTisk::fillList()
{
    // Clearing the list and selecting a row emit currentRowChanged. Without this flag
    // currentChanged() would write a passing row such as -1 into the registry, and the real
    // selection would be lost before setCurrentRow() reads it.
    m_filling = true;
    grSestavy->clear();
    const QIcon programIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    const QIcon userIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // An item created with the list as its parent is appended to it and owned by it.
    for (const ReportEntry& e : m_registry.visible())
        new QListWidgetItem(e.original ? programIcon : userIcon, e.nazev, grSestavy);
    grSestavy->setCurrentRow(m_registry.current());
    m_filling = false;
    currentChanged();
}

void TfrmTisk::currentChanged()
{
    if (m_filling)
        return;
    // The registry is updated before anything is read from it, so the description and the mail
    // link belong to the new row. With no current entry the description is emptied.
    m_registry.setCurrent(grSestavy->currentRow());
    const ReportEntry* e = m_registry.currentEntry();
    lblPopis->setText(e ? e->popis : QString());
    updateMailLink();
}

void TfrmTisk::updateMailLink()
{
    // An export always shows the group, since it holds the file name. Otherwise both conditions
    // must hold: code 1 with typSest 1 shows it, code 1 with typSest 2 or no entry hides it.
    const ReportEntry* e = m_registry.currentEntry();
    grpFunkce->setVisible(m_registry.module().isExport() || (m_code == 1 && e && e->typSest == 1));
}

void TfrmTisk::showMaintenance(bool show)
{
    for (QPushButton* b : {btnOpravitSestavu, btnVytvoritKopii, btnVyjmoutSestavu,
                           btnVlastnostiSestavy, btnPridatSestavu})
        b->setVisible(show);
}

// Loads the current report and its data into m_engine. Returns -1 when no report is selected,
// otherwise the result of PreparePrintJob; callers stop silently on anything but 0.
int TfrmTisk::prepare()
{
    const ReportEntry* e = m_registry.currentEntry();
    if (!e)
        return -1;
    return PreparePrintJob(m_engine, m_code, *e, m_registry.fileOf(*e));
}

// An empty name stands for "nothing selected": print() refuses it, while preview() goes on without
// naming a printer.
QString TfrmTisk::printerName() const
{
    return cbxTiskarna->currentIndex() >= 0 ? cbxTiskarna->currentText() : QString();
}

// While the maintenance box is ticked the window stays open, so a report can be changed and tried
// again.
void TfrmTisk::closeUnlessEditing()
{
    if (!chckUpravitSestavu->isChecked())
        accept();
}

void TfrmTisk::print()
{
    // A double click in the list comes here too, so the button's state is checked again.
    // isHidden() is true only after an explicit hide(), whereas isVisible() would also be false
    // while the window itself isn't shown.
    if (btnTisk->isHidden() || !btnTisk->isEnabled())
        return;
    // A system without printers gets its own message, as asking the user to choose one would lead
    // nowhere.
    if (cbxTiskarna->count() == 0) {
        ui().information(kNoPrinter);
        return;
    }
    if (printerName().isEmpty()) {
        ui().information(QStringLiteral("Vyberte tiskárnu."));
        return;
    }
    if (prepare() != 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName());
    printer.setDocName(m_registry.currentEntry()->nazev);
    // The initial values 1, 9999 and 1 print the report from its first page up to page 9999, once.
    m_engine.print(printer, edtOdStranky->value(), edtDoStranky->value(), edtKopie->value());
    if (m_code == 1 && m_registry.currentEntry()->typSest == 1)
        MarkOfferSent();
    closeUnlessEditing();
}

void TfrmTisk::preview()
{
    if (m_registry.module().isExport()) {
        ui().information(
            QStringLiteral("Náhled je k dispozici pouze při tisku, nikoliv při exportu."));
        return;
    }
    if (prepare() != 0)
        return;
    // The printer is declared before the dialog that keeps a pointer to it, so it is destroyed
    // after the dialog. Page size and orientation come from the definition that prepare() has
    // loaded.
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName().isEmpty())
        printer.setPrinterName(printerName());
    printer.setPageSize(m_engine.definition()->pageSize);
    printer.setPageOrientation(m_engine.definition()->orientation);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Náhled - ") + m_registry.currentEntry()->nazev);
    dialog.resize(900, 1000);
    // Called whenever the dialog needs the pages drawn. It passes the full range and one copy, so
    // the window's page and copy fields have no effect here.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { m_engine.print(*p, 1, 9999, 1); });
    // The preview closes with Accepted only after it printed.
    if (ui().exec(dialog) == QDialog::Accepted && m_code == 1 &&
        m_registry.currentEntry()->typSest == 1)
        MarkOfferSent();
    // Reached whether or not the preview printed, so closing the preview also closes this window
    // unless maintenance is ticked.
    closeUnlessEditing();
}

void TfrmTisk::savePdf()
{
    const ReportEntry* e = m_registry.currentEntry();
    if (!e || m_registry.module().isExport())
        return;
    // Proposed: the offer's number with its version when it has several, and the
    // customer ("NB00011 Elektro Dvořák.pdf", "NB00011-v2 Elektro Dvořák.pdf") or the
    // report's name, in the folder used last (at first the user's documents).
    QString name = OfferFileName(QString(), e->nazev);
    if (m_code == 1 && e->typSest == 1 && !printedOfferFileStem().isEmpty())
        name = OfferFileName(printedOfferFileStem(), printedOfferCustomer());
    // Each candidate must still be an existing folder: the last one used, then the documents
    // folder, then the home folder. A last folder on a removed drive therefore falls through to
    // the next.
    QString folder = app().lastPdfFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString proposed = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    const QString file = ui().saveFileName(QStringLiteral("Uložit do souboru"), proposed,
                                           QStringLiteral("Soubory PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // Remembered as soon as a file is chosen, so the folder is kept even when preparing or writing
    // fails. It lives in the application state and so outlasts this window.
    app().lastPdfFolder = QFileInfo(file).absolutePath();
    if (prepare() != 0)
        return;
    QString error;
    if (!m_engine.writePdf(file, &error))
        ui().error(error);
    else if (m_code == 1 && e->typSest == 1)
        MarkOfferSent();
}

void TfrmTisk::editReport()
{
    const ReportEntry* e = m_registry.currentEntry();
    if (!e)
        return;
    // Entries marked original are refused, and copyReport() is the way to an editable version.
    if (e->original) {
        ui().information(QStringLiteral(
            "Tato sestava je součástí programu a nelze ji editovat přímo - můžete však vytvořit "
            "kopii sestavy (tlačítkem \"Vytvořit kopii tiskové sestavy\") a tu potom libovolně "
            "upravovat."));
        return;
    }
    // An export's file is opened by the program the system associates with it, not by the form
    // editor, so no print job is prepared.
    if (m_registry.module().isExport()) {
        if (ui().openUrl(QUrl::fromLocalFile(m_registry.currentFile()).toString()) ==
            Ui::ShellResult::NoAssociation)
            ui().warning(QStringLiteral("Se soubory XLS není asociován žádný program - "
                                        "pravděpodobně nemáte nainstalovaný MS Excel."));
        return;
    }
    if (prepare() != 0)
        return;
    // The editor works with the same engine, which is why prepare() has to succeed first.
    TfrmEditorSestav editor(m_registry.fileOf(*e), m_engine, this);
    ui().exec(editor);
}

void TfrmTisk::copyReport()
{
    if (!m_registry.currentEntry())
        return;
    TfrmSestVlast dialog(m_registry, ReportRegistry::EditKind::Copy, this);
    // Accepted alone isn't enough: outcome holds the registry's result and starts at -1, so only 0
    // counts as a change made. The same test guards the other two property dialogs.
    if (ui().exec(dialog) != QDialog::Accepted || dialog.outcome != 0)
        return;
    fillList();
    if (ui().confirm(
            QStringLiteral("Chcete zkopírovanou sestavu upravit pomocí editoru formulářů ?")))
        editReport();
}

void TfrmTisk::reportProperties()
{
    if (!m_registry.currentEntry())
        return;
    TfrmSestVlast dialog(m_registry, ReportRegistry::EditKind::Properties, this);
    if (ui().exec(dialog) == QDialog::Accepted && dialog.outcome == 0)
        fillList();
}

void TfrmTisk::addReport()
{
    // Unlike copying and properties, this needs no current entry, so a report can be added to an
    // empty list.
    TfrmSestVlast dialog(m_registry, ReportRegistry::EditKind::Register, this);
    if (ui().exec(dialog) == QDialog::Accepted && dialog.outcome == 0)
        fillList();
}

void TfrmTisk::removeReport()
{
    if (m_registry.removeCurrent())
        fillList();
}

void TfrmTisk::setReportAsDefault()
{
    m_registry.setCurrentAsDefault();
}

void TfrmTisk::setPrinterAsDefault()
{
    // With nothing selected no default is stored, since the constructor takes -1 as "use the
    // system's printer".
    if (cbxTiskarna->currentIndex() < 0)
        return;
    m_registry.setDefaultPrinter(cbxTiskarna->currentIndex(), printerName());
}

void TfrmTisk::exportReport()
{
    const ReportEntry* e = m_registry.currentEntry();
    // The module test also guarantees that edtSoubor exists.
    if (!e || !m_registry.module().isExport())
        return;
    ExportPriceList(m_code, *e, m_registry.fileOf(*e), edtSoubor->text());
}

void TfrmTisk::chooseExportFile()
{
    const QString file = ChoosePriceListExportFile(edtSoubor->text());
    // An empty result leaves the path already in the field untouched.
    if (!file.isEmpty())
        edtSoubor->setText(file);
}

void TfrmTisk::sendMail()
{
    const ReportEntry* e = m_registry.currentEntry();
    // The link is hidden in these cases, but the command can also be called directly, so it checks
    // the same conditions as updateMailLink().
    if (m_code != 1 || !e || e->typSest != 1)
        return;
    if (prepare() != 0)
        return;
    const MailSettings& settings = mailSettings();
    const std::unique_ptr<MailClient> client = makeMailClient(settings);
    GuiMailDialogs dialogs(this);
    // Only 0 closes the window; after any other result it stays open and the user can try again.
    if (SendOfferByEmail(m_engine, db().adqNabidky, dialogs, *client, settings.pages) == 0)
        closeUnlessEditing();
}
