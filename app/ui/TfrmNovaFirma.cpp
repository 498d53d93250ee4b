/*
 * Asks where a new firm's database will be kept, in a file in the data folder or on a PostgreSQL
 * server, and gathers the connection details for the server case. setChoice fills the controls,
 * the user edits them, and choice() turns them back into a NewFirmChoice. The server radio button
 * is the state the rest depends on: it enables the connection box, makes choice() read the fields
 * and makes accept() check them before the dialog closes.
 */
#include "app/ui/TfrmNovaFirma.h"

#include "app/FirmList.h"
#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The TLS choices: caption and libpq's sslmode.
struct TlsMode {
    const char* caption;
    // Kept as the item data of the combo box, so choice() returns this text and setChoice() looks
    // it up, independent of the Czech caption.
    const char* sslMode;
};
// The first entry is what a new dialog shows and what setChoice() falls back to, so reordering the
// table changes the default.
const TlsMode kTlsModes[] = {
    {"podle nastavení knihovny (šifrovat, je-li to možné)", ""},
    {"vždy šifrovat (require)", "require"},
    {"šifrovat a ověřit certifikát serveru (verify-full)", "verify-full"},
    {"nešifrovat (jen v místní síti)", "disable"},
};

} // namespace

TfrmNovaFirma::TfrmNovaFirma(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNovaFirma"));
    setWindowTitle(QStringLiteral("Nová firma"));
    installSmallDialogKeys(this);

    m_soubor = new QRadioButton(QStringLiteral("v datové složce (soubor databáze)"), this);
    m_soubor->setObjectName(QStringLiteral("rbSoubor"));
    m_server = new QRadioButton(QStringLiteral("na databázovém serveru PostgreSQL"), this);
    m_server->setObjectName(QStringLiteral("rbServer"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_soubor);
    group->addButton(m_server);
    m_soubor->setChecked(true);

    m_serverBox = new QGroupBox(QStringLiteral("Připojení k serveru"), this);
    m_host = new QLineEdit(m_serverBox);
    m_host->setObjectName(QStringLiteral("edtServer"));
    m_host->setPlaceholderText(QStringLiteral("např. db.firma.cz"));
    m_port = new QSpinBox(m_serverBox);
    m_port->setObjectName(QStringLiteral("curPort"));
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    m_databaze = new QLineEdit(m_serverBox);
    m_databaze->setObjectName(QStringLiteral("edtDatabaze"));
    // PostgreSQL's default limit for names is 63 bytes. The field also cuts longer text that
    // setChoice() puts in.
    m_databaze->setMaxLength(63);
    m_databaze->setPlaceholderText(QStringLiteral("písmena, číslice a podtržítko"));
    m_uzivatel = new QLineEdit(m_serverBox);
    m_uzivatel->setObjectName(QStringLiteral("edtUzivatel"));
    m_heslo = new QLineEdit(m_serverBox);
    m_heslo->setObjectName(QStringLiteral("edtHeslo"));
    m_heslo->setEchoMode(QLineEdit::Password);
    m_heslo->setPlaceholderText(QStringLiteral("prázdné: heslo ze souboru ~/.pgpass"));
    m_ulozitHeslo = new QCheckBox(QStringLiteral("uložit heslo do souboru ~/.pgpass"), m_serverBox);
    m_ulozitHeslo->setObjectName(QStringLiteral("chckUlozitHeslo"));
    m_tls = new QComboBox(m_serverBox);
    m_tls->setObjectName(QStringLiteral("cbxTls"));
    for (const TlsMode& mode : kTlsModes)
        m_tls->addItem(QString::fromUtf8(mode.caption), QString::fromLatin1(mode.sslMode));

    auto* form = new QFormLayout(m_serverBox);
    form->addRow(QStringLiteral("&Server:"), m_host);
    form->addRow(QStringLiteral("&Port:"), m_port);
    form->addRow(QStringLiteral("&Databáze:"), m_databaze);
    form->addRow(QStringLiteral("&Uživatel:"), m_uzivatel);
    form->addRow(QStringLiteral("&Heslo:"), m_heslo);
    form->addRow(QString(), m_ulozitHeslo);
    form->addRow(QStringLiteral("Š&ifrování:"), m_tls);

    auto* explanation = new QLabel(
        QStringLiteral("Databáze na serveru, která ještě neexistuje, bude založena (uživatel "
                       "musí mít právo zakládat databáze). Prázdnou databázi připravenou "
                       "správcem program naplní; databázi s daty firmy přidá do seznamu firem."),
        this);
    explanation->setObjectName(QStringLiteral("lblVysvetleni"));
    explanation->setWordWrap(true);

    const OkStornoButtons buttons = makeOkStornoButtons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmNovaFirma::accept);
    connect(buttons.storno, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(buttons.ok);
    buttonRow->addWidget(buttons.storno);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Kde bude nová firma uložena:"), this));
    layout->addWidget(m_soubor);
    layout->addWidget(m_server);
    layout->addWidget(m_serverBox);
    layout->addWidget(explanation);
    layout->addLayout(buttonRow);
    setMinimumWidth(520);

    // One connection is enough: the buttons exclude each other, so picking the file option turns
    // m_server off, and that emits toggled too.
    connect(m_server, &QRadioButton::toggled, this, &TfrmNovaFirma::updateEnabled);
    // m_server starts unchecked and has not toggled yet, so without this call the connection box
    // would start enabled.
    updateEnabled();
}

// Checks the wanted button instead of unchecking the other, because an exclusive group doesn't let
// its checked button be switched off directly. The server fields are filled for a file choice too,
// ready if the user switches over.
void TfrmNovaFirma::setChoice(const NewFirmChoice& choice)
{
    (choice.server ? m_server : m_soubor)->setChecked(true);
    m_host->setText(choice.location.host);
    // The spin box clamps to its range, so a port of 0 would show as 1.
    m_port->setValue(choice.location.port);
    m_databaze->setText(choice.location.database);
    m_uzivatel->setText(choice.location.user);
    m_heslo->setText(choice.password);
    m_ulozitHeslo->setChecked(choice.storePassword);
    const int tls = m_tls->findData(choice.location.sslMode);
    // findData gives -1 for a mode missing from the table, for example "prefer"; passing that on
    // would leave the combo box with nothing selected.
    m_tls->setCurrentIndex(tls < 0 ? 0 : tls);
    updateEnabled();
}

NewFirmChoice TfrmNovaFirma::choice() const
{
    NewFirmChoice c;
    c.server = m_server->isChecked();
    // For a file firm the result keeps its default connection values, so a password typed before
    // switching back is not handed on.
    if (!c.server)
        return c;
    c.location.host = m_host->text().trimmed();
    c.location.port = m_port->value();
    c.location.database = m_databaze->text().trimmed();
    c.location.user = m_uzivatel->text().trimmed();
    c.location.sslMode = m_tls->currentData().toString();
    // Not trimmed like the other texts, since spaces can be part of a password.
    c.password = m_heslo->text();
    c.storePassword = m_ulozitHeslo->isChecked();
    return c;
}

// A file firm closes at once. For a server firm, a non-empty text from the check is shown as a
// warning and the dialog stays open with its entries intact.
void TfrmNovaFirma::accept()
{
    if (m_server->isChecked()) {
        const QString problem = FirmList::checkNewServerFirm(choice());
        if (!problem.isEmpty()) {
            ui().warning(problem);
            return;
        }
    }
    QDialog::accept();
}

void TfrmNovaFirma::updateEnabled()
{
    // Disabling the group box disables the fields inside it but keeps their contents.
    m_serverBox->setEnabled(m_server->isChecked());
}
