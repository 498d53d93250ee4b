/*
 * Edits the firm's data, the global settings and the user's profile settings in one dialog with
 * three tabs, and stores them after OK. LoadSettings(bool) drives it: it loads the stored values,
 * fills the dialog through the setters, runs it, then reads the getters and writes the results to
 * memory and to the database. The dialog itself only holds values; the logo, for example, waits in
 * m_logo, so Storno discards it with the rest. accept() is the one gate before saving and refuses
 * incomplete or malformed entries. The registry lookup fills the firm fields in the dialog and
 * saves nothing.
 */
#include "app/ui/TfrmNastaveni.h"

#include "addressbook/AddressCard.h"
#include "addressbook/Registry.h"
#include "addressbook/ui/RegistryWindows.h"
#include "app/AppWindows.h"
#include "offers/ui/TemplateWindows.h"
#include "printing/MailClient.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/DialogFolders.h"
#include "store/Ui.h"
#include "store/ui/AmountBox.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/PurchasePriceAction.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/TfrmNapoveda.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kHelpTopic = QStringLiteral("pgNastaveni.htm");

// One row of the firm page. `value` is a pointer to a member of FirmSettings, so a loop can read
// and write the right field with settings.*value without naming it.
struct FirmField {
    const char* caption;
    const char* name;
    int length;
    QString FirmSettings::*value;
};

// The order matters beyond the layout, because other code uses the position in m_firm: 0 is the
// name that accept() requires, 5 is the IČO with its registry button, and 0 to 6 are filled by
// loadFromRegistry(). Inserting or moving a row means changing those indexes and the size 12 in
// the loops.
const FirmField kFirmFields[12] = {
    {"Název", "edtNazev", 50, &FirmSettings::name},
    {"Ulice", "edtUlice", 30, &FirmSettings::street},
    {"PSČ", "edtPSC", 10, &FirmSettings::postalCode},
    {"Místo", "edtMisto", 40, &FirmSettings::place},
    {"Stát", "edtStat", 20, &FirmSettings::country},
    {"IČO", "edtICO", 10, &FirmSettings::ico},
    {"DIČ", "edtDIC", 20, &FirmSettings::dic},
    {"Telefon", "edtTelefon", 30, &FirmSettings::phone},
    {"Fax", "edtFax", 30, &FirmSettings::fax},
    {"Mobil", "edtMobil", 30, &FirmSettings::mobile},
    {"E-mail", "edtEmail", 50, &FirmSettings::email},
    {"Internet", "edtInternet", 50, &FirmSettings::web},
};

// "/data/obr" becomes "/data/obr/", while "/data/obr/" stays as it is. settings() uses this to
// restore the slash that changePictureFolder() takes off for editing.
QString withTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QCheckBox* checkBox(const QString& text, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QDoubleSpinBox* percentEdit(const char* name, QWidget* parent)
{
    auto* edit = new AmountBox(name, 2, parent);
    // The box keeps its value within these limits, so 121 given from code is held as 100.
    edit->setRange(0, 100);
    edit->setSuffix(QStringLiteral(" %"));
    return edit;
}

} // namespace

TfrmNastaveni::TfrmNastaveni(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNastaveni"));
    setWindowTitle(QStringLiteral("Nastavení"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcNastaveni"));
    // The order of the tabs fixes the numbers that accept() passes to setCurrentIndex(): 0 for the
    // firm page, 1 for the global page.
    m_pages->addTab(buildFirmPage(), QStringLiteral("Údaje o firmě"));
    m_pages->addTab(buildGlobalPage(), QStringLiteral("Globální nastavení"));
    m_pages->addTab(buildProfilePage(), QStringLiteral("Nastavení profilu uživatele"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnStorno"));
    // Goes to this class's accept(), which can refuse; QDialog::accept() runs only at its end.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmNastaveni::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);

    auto* help = new QAction(QStringLiteral("Nápověda"), this);
    help->setObjectName(QStringLiteral("acNapoveda"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, [this] { TfrmNapoveda::showTopic(kHelpTopic, this); });
    addAction(help);
    installSmallDialogKeys(this); // Ctrl+Q; minimising minimises the application
}

QWidget* TfrmNastaveni::buildFirmPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsFirma"));
    auto* form = new QFormLayout;
    // The length limit in the table also sets the minimum width, at 7 pixels a character within 90
    // to 330. The PSČ with 10 characters would get 70 and is raised to 90, the street with 30 gets
    // 210, and the name with 50 would get 350 and is held at 330.
    for (int i = 0; i < 12; ++i) {
        m_firm[i] = new QLineEdit(page);
        m_firm[i]->setObjectName(QLatin1String(kFirmFields[i].name));
        m_firm[i]->setMaxLength(kFirmFields[i].length);
        // Wide enough for the longest value, short fields stay short.
        m_firm[i]->setMinimumWidth(qBound(90, kFirmFields[i].length * 7, 330));
        // registryRow() places m_firm[5] in its own layout, so the edit must already exist when it
        // is called.
        if (i == 5) // IČO: "Načíst z ARES" beside it
            form->addRow(QString::fromUtf8(kFirmFields[i].caption), registryRow(page));
        else
            form->addRow(QString::fromUtf8(kFirmFields[i].caption), m_firm[i]);
    }
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    m_logoView = new QLabel(page);
    m_logoView->setObjectName(QStringLiteral("imgLogo"));
    m_logoView->setFixedSize(180, 120);
    m_logoView->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_logoView->setAlignment(Qt::AlignCenter);
    auto* logoButton = new QToolButton(page);
    logoButton->setObjectName(QStringLiteral("btnLogo"));
    logoButton->setText(QStringLiteral("Logo (obrázek)"));
    logoButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(logoButton);
    QAction* load = menu->addAction(QStringLiteral("Načíst ze souboru"));
    load->setObjectName(QStringLiteral("acLogoNacist"));
    QAction* clear = menu->addAction(QStringLiteral("Smazat"));
    clear->setObjectName(QStringLiteral("acLogoSmazat"));
    connect(load, &QAction::triggered, this, &TfrmNastaveni::loadLogo);
    connect(clear, &QAction::triggered, this, &TfrmNastaveni::clearLogo);
    logoButton->setMenu(menu);
    auto* logoHint = new QLabel(
        QStringLiteral("Pokud chcete tisknout Vaše grafické logo, použijte obrázek ve formátu BMP "
                       "s poměrem stran 3:2 (více informací získáte v nápovědě)."),
        page);
    logoHint->setWordWrap(true);
    logoHint->setFixedWidth(180);

    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(m_logoView);
    logoColumn->addWidget(logoButton);
    logoColumn->addWidget(logoHint);
    logoColumn->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(buildRegistryGroup(page));
    left->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addSpacing(12);
    layout->addLayout(logoColumn);
    return page;
}

QWidget* TfrmNastaveni::registryRow(QWidget* page)
{
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the edit to this layout makes it a child of the row; findChild() in accept() still
    // finds it, because that search goes through all levels.
    layout->addWidget(m_firm[5]);
    auto* button = new QPushButton(QString::fromUtf8(kRegistryButtonText), row);
    button->setObjectName(QStringLiteral("btnAres"));
    // Without this, Enter pressed on the button or near it could start the lookup instead of the
    // dialog's default OK.
    button->setAutoDefault(false);
    button->setToolTip(QString::fromUtf8(kRegistryButtonHint));
    connect(button, &QPushButton::clicked, this,
            [this, button] { runCommand(m_busy, button, [this] { loadFromRegistry(); }); });
    // The first function returns the saved IČO of the firm at the time it is called, not the text
    // now in the edit. The second runs the same lookup as the button and shares its m_busy flag.
    askRegistryOnIcoEnter(
        m_firm[5], [this] { return firmSettings().ico; },
        [this] { runCommand(m_busy, [this] { loadFromRegistry(); }); });
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

QWidget* TfrmNastaveni::buildRegistryGroup(QWidget* page)
{
    auto* group = new QGroupBox(QStringLiteral("Registr ARES"), page);
    group->setObjectName(QStringLiteral("grpAres"));
    m_registryBase = new QLineEdit(group);
    m_registryBase->setObjectName(QStringLiteral("edtAresAdresa"));
    m_registryBase->setMaxLength(255);
    // The default address is shown only as a hint; the edit's text stays empty, and registryBase()
    // then returns an empty string.
    m_registryBase->setPlaceholderText(QLatin1String(kDefaultRegistryBase));
    m_registryBase->setToolTip(
        QStringLiteral("Adresa rozhraní registru ekonomických subjektů; prázdná = ") +
        QLatin1String(kDefaultRegistryBase));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Adresa rozhraní"), m_registryBase);
    return group;
}

void TfrmNastaveni::loadFromRegistry()
{
    // Links the registry's field names to the first seven edits. Phone, fax, mobile, e-mail and
    // web are not in the map.
    const QMap<QString, QLineEdit*> edits{
        {QStringLiteral("Nazev"), m_firm[0]}, {QStringLiteral("Ulice"), m_firm[1]},
        {QStringLiteral("Psc"), m_firm[2]},   {QStringLiteral("Misto"), m_firm[3]},
        {QStringLiteral("Stat"), m_firm[4]},  {QStringLiteral("ICO"), m_firm[5]},
        {QStringLiteral("DIC"), m_firm[6]}};
    // Uses the address as it stands in the edit, so a newly typed one can be tried before OK saves
    // it.
    FillFromRegistry(registryOptions(m_registryBase->text()), edits, this);
}

void TfrmNastaveni::setRegistryBase(const QString& base)
{
    m_registryBase->setText(base);
}

QString TfrmNastaveni::registryBase() const
{
    return m_registryBase->text().trimmed();
}

QWidget* TfrmNastaveni::buildGlobalPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsGlobalni"));

    auto* series = new QGroupBox(QStringLiteral("Číselná řada pro nabídky"), page);
    m_prefix = new QLineEdit(series);
    m_prefix->setObjectName(QStringLiteral("edtPrefix"));
    m_prefix->setMaxLength(5);
    m_prefix->setFixedWidth(80);
    m_next = new QSpinBox(series);
    m_next->setObjectName(QStringLiteral("curCislo"));
    m_next->setRange(1, 999999999);
    m_next->setAlignment(Qt::AlignRight);
    m_digits = new QSpinBox(series);
    m_digits->setObjectName(QStringLiteral("curPocetMist"));
    // Values outside 3 to 5 cannot be held: a stored series with 7 digits would show, and be
    // returned, as 5.
    m_digits->setRange(3, 5);
    m_digits->setAlignment(Qt::AlignRight);
    auto* seriesLayout = new QFormLayout(series);
    seriesLayout->addRow(QStringLiteral("Prefix"), m_prefix);
    seriesLayout->addRow(QStringLiteral("Příští číslo"), m_next);
    seriesLayout->addRow(QStringLiteral("Počet míst"), m_digits);

    auto* vat = new QGroupBox(QStringLiteral("Sazby DPH"), page);
    m_vatBasic = percentEdit("curZakladniSazba", vat);
    m_vatReduced = percentEdit("curSnizenaSazba", vat);
    auto* vatLayout = new QFormLayout(vat);
    vatLayout->addRow(QStringLiteral("Základní sazba"), m_vatBasic);
    vatLayout->addRow(QStringLiteral("Snížená sazba"), m_vatReduced);

    auto* pictures = new QGroupBox(QStringLiteral("Obrázky"), page);
    m_pictureFolder = new QLineEdit(pictures);
    m_pictureFolder->setObjectName(QStringLiteral("edtUloziste"));
    // The folder can be seen but not typed over until changePictureFolder() unlocks it together
    // with the "..." button.
    m_pictureFolder->setReadOnly(true);
    m_change = new QPushButton(QStringLiteral("Změnit"), pictures);
    m_change->setObjectName(QStringLiteral("btnZmenit"));
    m_change->setFlat(true);
    m_change->setCursor(Qt::PointingHandCursor);
    m_change->setStyleSheet(
        QStringLiteral("QPushButton { color: #000080; } QPushButton:disabled { color: gray; }"));
    m_change->installEventFilter(this); // underlined while the mouse is over it
    connect(m_change, &QPushButton::clicked, this, &TfrmNastaveni::changePictureFolder);
    m_choosePictureFolder = new QToolButton(pictures);
    m_choosePictureFolder->setObjectName(QStringLiteral("btnUlozisteVyber"));
    m_choosePictureFolder->setText(QStringLiteral("..."));
    m_choosePictureFolder->setEnabled(false);
    connect(m_choosePictureFolder, &QToolButton::clicked, this, [this] {
        const QString folder =
            ui().chooseFolder(QStringLiteral("Úložiště obrázků"), m_pictureFolder->text());
        // An empty result means no folder was chosen, and the present one stays.
        if (!folder.isEmpty())
            m_pictureFolder->setText(folder);
    });
    m_picturesForPrint =
        checkBox(QStringLiteral("načítat obrázky do tiskového objektu formuláře nabídky"),
                 "chckObrTisk", pictures);
    auto* picturesLayout = new QGridLayout(pictures);
    picturesLayout->addWidget(new QLabel(QStringLiteral("Úložiště obrázků"), pictures), 0, 0);
    picturesLayout->addWidget(m_pictureFolder, 0, 1);
    picturesLayout->addWidget(m_choosePictureFolder, 0, 2);
    picturesLayout->addWidget(m_change, 0, 3);
    picturesLayout->addWidget(m_picturesForPrint, 1, 0, 1, 4);
    picturesLayout->setColumnStretch(1, 1);

    auto* rounding = new QGroupBox(QStringLiteral("Zaokrouhlení nabídek"), page);
    m_round = checkBox(QStringLiteral("zaokrouhlit cenu celkem"), "chckZaokrouhlit", rounding);
    m_vatFromRateSums =
        checkBox(QStringLiteral("DPH počítat ze součtu za sazbu"), "chckDPHzeSouctu", rounding);
    m_vatFromRateSums->setToolTip(
        QStringLiteral("DPH každé sazby se spočítá ze součtu základů položek v této sazbě a "
                       "zaokrouhlí na haléře (jako na faktuře); jinak je DPH součtem DPH "
                       "jednotlivých položek. Ceny položek se nemění."));
    auto* roundingLayout = new QVBoxLayout(rounding);
    roundingLayout->addWidget(m_round);
    roundingLayout->addWidget(m_vatFromRateSums);

    auto* top = new QHBoxLayout;
    top->addWidget(series, 1);
    top->addWidget(vat, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(pictures);
    left->addWidget(rounding);
    left->addStretch(1);
    // The e-mail group beside the others: below them it would not fit a laptop's
    // screen.
    auto* right = new QVBoxLayout;
    right->addWidget(buildMailGroup(page));
    right->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return page;
}

QWidget* TfrmNastaveni::buildMailGroup(QWidget* page)
{
    auto* group = new QGroupBox(QStringLiteral("E-mail"), page);
    group->setObjectName(QStringLiteral("grpEmail"));
    const auto edit = [group](const char* name, int length) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        return e;
    };
    m_mailClient = new QRadioButton(QStringLiteral("otevřít poštovní klient systému"), group);
    m_mailClient->setObjectName(QStringLiteral("rbMailKlient"));
    m_mailSmtp = new QRadioButton(QStringLiteral("odeslat přímo přes server SMTP"), group);
    m_mailSmtp->setObjectName(QStringLiteral("rbMailSmtp"));
    // The group makes the two buttons exclude each other, so exactly one transport is on once
    // either has been checked.
    auto* transport = new QButtonGroup(group);
    transport->addButton(m_mailClient);
    transport->addButton(m_mailSmtp);
    m_mailProgram = edit("edtMailKlient", 255);
    m_mailProgram->setPlaceholderText(QStringLiteral("xdg-email"));
    m_smtpServer = edit("edtSmtpServer", 255);
    m_smtpPort = new QSpinBox(group);
    m_smtpPort->setObjectName(QStringLiteral("curSmtpPort"));
    m_smtpPort->setRange(1, 65535);
    m_smtpSecurity = new QComboBox(group);
    m_smtpSecurity->setObjectName(QStringLiteral("cbxSmtpZabezpeceni"));
    // The position in this list is the number of the SmtpSecurity value: setMailValues() casts the
    // enum to an index and mailValues() casts it back. The entries must keep the order of the
    // enum.
    m_smtpSecurity->addItems(
        {QStringLiteral("žádné"), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    m_smtpUser = edit("edtSmtpUzivatel", 255);
    m_smtpPassword = edit("edtSmtpHeslo", 255);
    m_smtpPassword->setEchoMode(QLineEdit::Password);
    m_senderAddress = edit("edtOdesilatelAdresa", 254);
    m_senderName = edit("edtOdesilatelJmeno", 100);
    m_mailSubject = edit("edtMailPredmet", 250);
    m_mailSubject->setToolTip(
        QStringLiteral("%CISLO% = číslo nabídky, %FIRMA% = název Vaší firmy"));
    m_mailBody = new QPlainTextEdit(group);
    m_mailBody->setObjectName(QStringLiteral("memMailText"));
    // Tab moves on to the next field instead of putting a tab character into the message.
    m_mailBody->setTabChangesFocus(true);
    m_mailBody->setToolTip(m_mailSubject->toolTip());
    // Room for four lines of text plus 10 pixels for the border: with a line spacing of 17 the
    // height is 4 * 17 + 10 = 78.
    m_mailBody->setFixedHeight(m_mailBody->fontMetrics().lineSpacing() * 4 + 10);
    m_smtpCaFile = edit("edtSmtpCertifikat", 255);
    m_smtpCaFile->setPlaceholderText(QStringLiteral("certifikáty systému"));
    m_mailPdf = checkBox(QStringLiteral("posílat nabídku jako jeden soubor PDF místo obrázků JPEG"),
                         "chckMailPdf", group);
    // One connection is enough: choosing the other button switches this one off, which also emits
    // toggled.
    connect(m_mailSmtp, &QRadioButton::toggled, this, &TfrmNastaveni::mailTransportChanged);
    // A port left at a usual value follows the protection chosen (25, 587, 465).
    connect(m_smtpSecurity, &QComboBox::currentIndexChanged, this, [this](int index) {
        static const int usual[] = {25, 587, 465};
        // The port is replaced only while it is one of the three usual ones. With 587 set,
        // choosing TLS (index 2) gives 465; with 2525 set, the port stays 2525 whatever is chosen.
        if (index >= 0 && index < 3 &&
            std::find(std::begin(usual), std::end(usual), m_smtpPort->value()) != std::end(usual))
            m_smtpPort->setValue(usual[index]);
    });

    auto* transportRow = new QHBoxLayout;
    transportRow->addWidget(m_mailClient);
    transportRow->addWidget(m_mailSmtp);
    transportRow->addStretch(1);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(m_smtpServer, 1);
    serverRow->addWidget(new QLabel(QStringLiteral("Port"), group));
    serverRow->addWidget(m_smtpPort);
    auto* form = new QFormLayout(group);
    form->addRow(transportRow);
    form->addRow(QStringLiteral("Program klienta"), m_mailProgram);
    form->addRow(QStringLiteral("Server SMTP"), serverRow);
    form->addRow(QStringLiteral("Zabezpečení"), m_smtpSecurity);
    form->addRow(QStringLiteral("Uživatel"), m_smtpUser);
    form->addRow(QStringLiteral("Heslo"), m_smtpPassword);
    form->addRow(QStringLiteral("Adresa odesílatele"), m_senderAddress);
    form->addRow(QStringLiteral("Jméno odesílatele"), m_senderName);
    form->addRow(QStringLiteral("Certifikát serveru"), m_smtpCaFile);
    form->addRow(QStringLiteral("Předmět"), m_mailSubject);
    form->addRow(QStringLiteral("Text zprávy"), m_mailBody);
    form->addRow(m_mailPdf);
    // Has to come last, since it writes to every widget made above. It gives the group a defined
    // state, with one transport chosen, before the stored values arrive.
    setMailValues(MailSettings());
    return group;
}

void TfrmNastaveni::mailTransportChanged()
{
    const bool smtp = m_mailSmtp->isChecked();
    // The two transports use separate fields: the client program is open for the system client,
    // and the server, sender and message fields for SMTP. Disabled fields keep their text, so
    // switching back and forth loses nothing.
    m_mailProgram->setEnabled(!smtp);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_smtpServer, m_smtpPort, m_smtpSecurity, m_smtpUser, m_smtpPassword, m_senderAddress,
             m_senderName, m_smtpCaFile, m_mailSubject, m_mailBody})
        w->setEnabled(smtp);
}

void TfrmNastaveni::setMailValues(const MailSettings& mail)
{
    // The checked button of an exclusive group cannot be unchecked directly. When changing from
    // client to SMTP, this line has no effect and the next one moves the mark; in the other
    // direction this line does it.
    m_mailClient->setChecked(mail.transport == MailTransport::SystemClient);
    m_mailSmtp->setChecked(mail.transport == MailTransport::Smtp);
    m_mailProgram->setText(mail.mailClient);
    m_smtpServer->setText(mail.server);
    m_smtpSecurity->setCurrentIndex(int(mail.security)); // before the port, which it may change
    m_smtpPort->setValue(mail.port);
    m_smtpUser->setText(mail.user);
    m_smtpPassword->setText(mail.password);
    m_senderAddress->setText(mail.senderAddress);
    m_senderName->setText(mail.senderName);
    m_smtpCaFile->setText(mail.caFile);
    m_mailSubject->setText(mail.subjectTemplate);
    m_mailBody->setPlainText(mail.bodyTemplate);
    m_mailPdf->setChecked(mail.pages == MailPages::Pdf);
    // Called directly because toggled is emitted only on a change. When the transport is the same
    // as before, the fields would otherwise not be updated.
    mailTransportChanged();
}

MailSettings TfrmNastaveni::mailValues() const
{
    MailSettings mail;
    mail.transport = m_mailSmtp->isChecked() ? MailTransport::Smtp : MailTransport::SystemClient;
    mail.mailClient = m_mailProgram->text().trimmed();
    mail.server = m_smtpServer->text().trimmed();
    mail.port = m_smtpPort->value();
    // currentIndex() is -1 when nothing is selected; that is read as the first entry, index 0.
    mail.security = SmtpSecurity(std::max(0, m_smtpSecurity->currentIndex()));
    mail.user = m_smtpUser->text().trimmed();
    // The password is taken exactly as typed, because a space at either end may belong to it; the
    // server, user and address fields are trimmed.
    mail.password = m_smtpPassword->text();
    mail.senderAddress = m_senderAddress->text().trimmed();
    mail.senderName = m_senderName->text().trimmed();
    mail.caFile = m_smtpCaFile->text().trimmed();
    mail.subjectTemplate = m_mailSubject->text();
    mail.bodyTemplate = m_mailBody->toPlainText();
    mail.pages = m_mailPdf->isChecked() ? MailPages::Pdf : MailPages::Jpeg;
    return mail;
}

QWidget* TfrmNastaveni::buildProfilePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsProfil"));
    m_printOnCreate =
        checkBox(QStringLiteral("po vytvoření nové nabídky automaticky nabídnout tisk"),
                 "chckTiskNaNovou", page);
    m_useTemplate = checkBox(QStringLiteral("pro novou nabídku automaticky použít šablonu"),
                             "chckSablona", page);
    m_template = new QLineEdit(page);
    m_template->setObjectName(QStringLiteral("edtSablona"));
    m_template->setMaxLength(10);
    m_template->setFixedWidth(120);
    m_chooseTemplate = new QToolButton(page);
    m_chooseTemplate->setObjectName(QStringLiteral("btnSablona"));
    m_chooseTemplate->setText(QStringLiteral("..."));
    m_chooseTemplate->setToolTip(QStringLiteral("Výběr šablony"));
    connect(m_chooseTemplate, &QToolButton::clicked, this, &TfrmNastaveni::chooseTemplate);
    connect(m_useTemplate, &QCheckBox::toggled, this, &TfrmNastaveni::templateBoxChanged);
    m_hidePurchasePrices =
        checkBox(QStringLiteral("standardně v programu nezobrazovat zisk a nákupní cenu"),
                 "chckSkrytNC", page);
    m_askOnLeave =
        checkBox(QStringLiteral("dotázat se při opuštění nabídky bez uložení (doporučeno)"),
                 "chckDotazOpusteni", page);

    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(m_useTemplate);
    templateRow->addWidget(m_template);
    templateRow->addWidget(m_chooseTemplate);
    templateRow->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_printOnCreate);
    layout->addLayout(templateRow);
    layout->addWidget(m_hidePurchasePrices);
    layout->addWidget(m_askOnLeave);
    layout->addStretch(1);
    // No toggled signal has come yet, so the template edit and its button get their starting state
    // here.
    templateBoxChanged();
    return page;
}

void TfrmNastaveni::setValues(const FirmSettings& settings, const FirmProfile& profile,
                              const OfferSeries& series)
{
    // Reads each field through the table's member pointer; settings() uses the same table in the
    // other direction, so the two cannot get out of step.
    for (int i = 0; i < 12; ++i)
        m_firm[i]->setText(settings.*kFirmFields[i].value);
    m_logo = settings.logo;
    showLogo();
    m_prefix->setText(series.prefix);
    // The limit is applied while the number is still 64 bits wide. Converting to int first could
    // turn a very large number into some other value inside the range. 0 becomes 1, and 1000000000
    // becomes 999999999.
    m_next->setValue(int(std::clamp<qint64>(series.next, 1, 999999999)));
    m_digits->setValue(series.digits);
    m_pictureFolder->setText(settings.pictureFolder);
    m_picturesForPrint->setChecked(settings.loadPicturesForPrint);
    m_vatBasic->setValue(settings.vatBasic);
    m_vatReduced->setValue(settings.vatReduced);
    m_round->setChecked(settings.roundOfferTotal);
    m_vatFromRateSums->setChecked(settings.vatFromRateSums);
    m_printOnCreate->setChecked(profile.offerPrintOnCreate);
    // There is no separate stored flag: the box is ticked exactly when the profile names a
    // template.
    m_useTemplate->setChecked(!profile.defaultTemplate.isEmpty());
    m_template->setText(profile.defaultTemplate);
    m_hidePurchasePrices->setChecked(profile.hidePurchasePrices);
    m_askOnLeave->setChecked(profile.askOnLeave);
    // setChecked() emits nothing when the box already has that state, so the template fields are
    // brought into line here.
    templateBoxChanged();
}

FirmSettings TfrmNastaveni::settings() const
{
    // Starts from a new FirmSettings and not from the one given to setValues(). LoadSettings()
    // then replaces the firm's settings with it whole, so a field added to FirmSettings must be
    // handled both here and in setValues().
    FirmSettings s;
    for (int i = 0; i < 12; ++i)
        s.*kFirmFields[i].value = m_firm[i]->text();
    s.vatBasic = m_vatBasic->value();
    s.vatReduced = m_vatReduced->value();
    s.roundOfferTotal = m_round->isChecked();
    s.vatFromRateSums = m_vatFromRateSums->isChecked();
    s.pictureFolder = withTrailingSlash(m_pictureFolder->text().trimmed());
    s.loadPicturesForPrint = m_picturesForPrint->isChecked();
    s.logo = m_logo;
    return s;
}

OfferSeries TfrmNastaveni::series() const
{
    OfferSeries s;
    s.prefix = m_prefix->text();
    s.next = m_next->value();
    s.digits = m_digits->value();
    return s;
}

// Writes just these four fields into the caller's profile and leaves its others, such as the note
// number used by the desktop, as they are.
void TfrmNastaveni::takeProfileValues(FirmProfile& profile) const
{
    profile.offerPrintOnCreate = m_printOnCreate->isChecked();
    // An unticked box stores an empty template even if the edit still holds a name. A ticked box
    // with a blank edit also stores an empty one, so the box is unticked the next time the window
    // opens.
    profile.defaultTemplate = m_useTemplate->isChecked() ? m_template->text().trimmed() : QString();
    profile.hidePurchasePrices = m_hidePurchasePrices->isChecked();
    profile.askOnLeave = m_askOnLeave->isChecked();
}

// Runs the checks one after another and stops at the first refusal, showing the tab concerned and
// focusing a field. The dialog then stays open with everything entered, and nothing has been
// written yet.
void TfrmNastaveni::accept()
{
    if (m_firm[0]->text().trimmed().isEmpty()) {
        ui().information(QStringLiteral("Musíte vyplnit název firmy."));
        m_pages->setCurrentIndex(0);
        m_firm[0]->setFocus();
        return;
    }
    // The firm's own registration number gets the check the address card makes.
    if (auto* icoEdit = findChild<QLineEdit*>(QStringLiteral("edtICO"))) {
        const QString ico = icoEdit->text().trimmed();
        // The order of the conditions decides what the user sees: an empty number passes silently,
        // a valid one too, and only a filled, invalid one brings up the question. Answering yes
        // goes on to the remaining checks.
        if (!ico.isEmpty() && !AddressCard::isValidIco(ico) &&
            !ui().confirm(QStringLiteral("IČO nemá platný kontrolní součet. Přesto uložit?"))) {
            m_pages->setCurrentIndex(0);
            icoEdit->setFocus();
            return;
        }
    }
    if (m_prefix->text().trimmed().isEmpty()) {
        ui().information(QStringLiteral("Musíte vyplnit prefix číselné řady."));
        m_pages->setCurrentIndex(1);
        m_prefix->setFocus();
        return;
    }
    const MailSettings mail = mailValues();
    const auto refuseMail = [this](const QString& text, QWidget* field) {
        ui().information(text);
        m_pages->setCurrentIndex(1);
        field->setFocus();
    };
    // An empty sender address is accepted with either transport; only a filled one must be well
    // formed.
    if (!mail.senderAddress.isEmpty() && !isValidMailAddress(mail.senderAddress)) {
        refuseMail(QStringLiteral("Zadejte platnou e-mailovou adresu odesílatele."),
                   m_senderAddress);
        return;
    }
    if (hasLineBreak(mail.senderName) || hasLineBreak(mail.subjectTemplate)) {
        refuseMail(QStringLiteral("Jméno odesílatele ani předmět nesmí obsahovat konec řádku."),
                   m_senderName);
        return;
    }
    QDialog::accept();
}

void TfrmNastaveni::changePictureFolder()
{
    if (!ui().confirm(QStringLiteral(
            "Upozornění: funkce \"změna úložiště obrázků\" je určena pouze pro zkušené "
            "uživatele, nedoporučuje se provádět její změnu.\r\rOpravdu chcete pokračovat?")))
        return;
    QString folder = m_pictureFolder->text();
    // Takes off the closing slash for editing, so "/data/obr/" is shown as "/data/obr". The root
    // "/" has size 1 and is left alone, as it would otherwise become empty.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    m_pictureFolder->setText(folder);
    m_pictureFolder->setReadOnly(false);
    m_choosePictureFolder->setEnabled(true);
    // The unlocking is not undone while this dialog lives. LoadSettings() creates a new dialog
    // each time, which starts locked again.
    m_change->setEnabled(false);
}

void TfrmNastaveni::chooseTemplate()
{
    // A result of 1 is taken as a choice made. The template's code is then read from the current
    // row of the dataset, which must still be open at that point.
    if (OpenTemplateList(1, false, true) == 1) {
        Dataset& templates = db().adqNabSablony;
        if (templates.isOpen() && !templates.eof())
            m_template->setText(templates.text(Col::Zkratka));
    }
    // Closes the dataset whether or not a template was chosen, and so must stay after the reading
    // above.
    db().adqNabSablony.close();
}

void TfrmNastaveni::loadLogo()
{
    const QString file = ui().openFileName(
        QStringLiteral("Logo firmy"), dialogFolder(DialogPurpose::FirmLogo),
        QStringLiteral("Obrázky (*.bmp *.png *.jpg *.jpeg);;Bitmapy (*.bmp);;Všechny soubory (*)"));
    if (file.isEmpty())
        return;
    rememberDialogFolder(DialogPurpose::FirmLogo, file);
    // m_logo is handed over to be filled, and the preview is redrawn only when loading reports
    // success.
    if (loadLogoFile(file, m_logo))
        showLogo();
}

void TfrmNastaveni::clearLogo()
{
    m_logo = QImage();
    showLogo();
}

void TfrmNastaveni::showLogo()
{
    // fromImage() and scaled() have nothing to work on for a null image, so the label is emptied
    // instead.
    if (m_logo.isNull()) {
        m_logoView->clear();
        return;
    }
    // Only the preview is scaled, to the area inside the frame and without distortion; m_logo
    // keeps its full size for settings(). An image of a ratio other than that area leaves a margin
    // on two sides, which the centred alignment divides evenly.
    m_logoView->setPixmap(QPixmap::fromImage(m_logo).scaled(
        m_logoView->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmNastaveni::templateBoxChanged()
{
    const bool on = m_useTemplate->isChecked();
    m_template->setEnabled(on);
    m_chooseTemplate->setEnabled(on);
}

void TfrmNastaveni::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The start page and focus are set at each showing, after the base class has handled the
    // event.
    m_pages->setCurrentIndex(0);
    m_firm[0]->setFocus();
}

bool TfrmNastaveni::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Leave are only observed, not consumed: the event goes on to the base class, so the
    // button still gets its normal mouse behaviour.
    if (watched == m_change && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        QFont font = m_change->font();
        font.setUnderline(event->type() == QEvent::Enter);
        m_change->setFont(font);
    }
    return QDialog::eventFilter(watched, event);
}

// An overload of the ::LoadSettings() it calls, with the window added. It returns 0 on every path,
// so the caller cannot tell OK from Storno by the result.
int LoadSettings(bool showWindow)
{
    // Opening the window keeps the display the user switched with Ctrl+Q; only
    // OK applies the profile's switch again (the windows are told then).
    const bool pricesShown = app().purchasePricesShown;
    ::LoadSettings();
    // Without the window the work ends here, and purchasePricesShown keeps the value it has after
    // loading; the saved state is put back only when the window opens.
    if (!showWindow)
        return 0;
    app().purchasePricesShown = pricesShown;

    // activeWindow() is null when no window of the program is active; the dialog then has no
    // parent.
    TfrmNastaveni dialog(QApplication::activeWindow());
    dialog.setValues(firmSettings(), firmProfile(), readOfferSeries(db().agenda));
    // Kept in memory as read, because the comparison after OK needs the state from before the
    // edit.
    mailSettings() = readMailSettings(db().agenda);
    dialog.setMailValues(mailSettings());
    const QString registryBase = readRegistryBase(db().agenda);
    dialog.setRegistryBase(registryBase);
    // Up to this point the dialog has changed no settings, so Storno needs nothing undone.
    if (ui().exec(dialog) != QDialog::Accepted)
        return 0;

    const FirmSettings settings = dialog.settings();
    firmSettings() = settings;
    // Must come before the purchase price switch is set below, which reads the profile's new
    // value.
    dialog.takeProfileValues(firmProfile());
    app().firmName = settings.name;
    windows().showFirmName(settings.name); // the status bar and the logo holder
    // The two flags have opposite senses: a profile that hides purchase prices gives false here.
    app().purchasePricesShown = !firmProfile().hidePurchasePrices;
    SetPurchasePriceDisplay(false);
    // The database writes follow one another, and a false result ends the chain: if the settings
    // are not saved, the number series, e-mail and registry address are not written either.
    if (!SaveSettings(settings))
        return 0;
    if (!saveOfferSeries(db().agenda, dialog.series()))
        return 0;
    // The e-mail group is written when it was changed (a firm that does not mail
    // keeps no rows for it).
    const MailSettings mail = dialog.mailValues();
    if (mail != mailSettings()) {
        mailSettings() = mail;
        writeMailSettings(db().agenda, mail);
    }
    // Compared with the value read before the dialog opened, so an untouched address causes no
    // write.
    if (dialog.registryBase() != registryBase)
        writeRegistryBase(db().agenda, dialog.registryBase());
    return 0;
}
