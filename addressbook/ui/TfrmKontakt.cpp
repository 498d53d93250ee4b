/*
 * Edits one contact of an address as a map of values. The constructor fills the fields from the
 * map it is given and then takes a snapshot of them; after OK the caller reads the result with
 * values, as nothing is written to the address here. accept holds the dialog open until a surname
 * is filled in, and reject uses the snapshot to ask before changes are lost.
 */
#include "addressbook/ui/TfrmKontakt.h"

#include "addressbook/ui/PostalCodeWindows.h"
#include "store/Shell.h"

#include "addressbook/AddressCard.h"
#include "store/Ui.h"
#include "store/ui/PurchasePriceAction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The length limit also applies to text set from code: with a length of 10, a stored value of 12
// characters is shown, and later returned, without its last two.
QLineEdit* lineEdit(QWidget* parent, const char* name, int length)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    return e;
}

// Makes a box that offers common titles but takes any text. It must be editable before lineEdit is
// used, because a box that is not editable has none.
QComboBox* titleBox(QWidget* parent, const char* name, int length, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->addItems(items);
    c->lineEdit()->setMaxLength(length);
    // Adding items to an empty box selects the first one; without this line a contact with no
    // title would start with "Doc." or "CSc.".
    c->setCurrentIndex(-1);
    // A typed title stays in the edit and is not added to the offered items when Enter is pressed.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace

// Creates the fields, fills them, lays them out and takes the snapshot, in that order. A key
// missing from the map gives an empty text or an unchecked box, so an empty map opens a blank
// contact.
TfrmKontakt::TfrmKontakt(const QVariantMap& v, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKontakt"));
    setWindowTitle(QStringLiteral("Kontakt adresy"));
    // Created in the order they are shown, which is the order Tab takes.
    cbxTitulPred = titleBox(this, "cbxTitulPred", 15,
                            {"Doc.", "Dr.", "Ing.", "JUDr.", "Mgr.", "MUDr.", "MVDr.", "PaeDr.",
                             "PhMr.", "Prof.", "PhDr.", "RNDr.", "RSDr."});
    edtJmeno = lineEdit(this, "edtJmeno", 20);
    edtPrijmeni = lineEdit(this, "edtPrijmeni", 30);
    cbxTitulZa = titleBox(this, "cbxTitulZa", 20, {"CSc.", "DrSc."});
    edtUlice = lineEdit(this, "edtUlice", 30);
    edtPSC = lineEdit(this, "edtPSC", 10);
    edtMisto = lineEdit(this, "edtMisto", 40);
    // The helpers need both edits and so are created after the place. Without the two calls below,
    // Tab would reach them only after it.
    QWidget* pscHelpers = attachPostalCodeHelpers(edtPSC, edtMisto, this);
    setTabOrder(edtPSC, pscHelpers); // the button beside the code, then the place
    setTabOrder(pscHelpers, edtMisto);
    edtFunkce = lineEdit(this, "edtFunkce", 35);
    edtTelefon = lineEdit(this, "edtTelefon", 30);
    edtMobil = lineEdit(this, "edtMobil", 30);
    edtEmail = lineEdit(this, "edtEmail", 50);
    // Created here, between the e-mail and the note, for its place in the Tab order; the rest of
    // its setup follows at the e-mail row.
    auto* btnMail = new QPushButton(QStringLiteral("@"), this);
    memPoznamka = new QPlainTextEdit(this);
    memPoznamka->setObjectName(QStringLiteral("memPoznamka"));
    // Tab leaves the note as it leaves every field; Ctrl+Tab types a tab into it.
    memPoznamka->setTabChangesFocus(true);
    memPoznamka->installEventFilter(this);
    chckZobrazit = new QCheckBox(QStringLiteral("primární kontakt (zobrazí se v nabídce)"), this);
    chckZobrazit->setObjectName(QStringLiteral("chckZobrazit"));

    // An editable box accepts a text that is not among its items, so a stored "Bc." is shown and
    // kept.
    cbxTitulPred->setCurrentText(v.value("TitulPred").toString());
    cbxTitulZa->setCurrentText(v.value("TitulZa").toString());
    edtPrijmeni->setText(v.value("Prijmeni").toString());
    edtJmeno->setText(v.value("Jmeno").toString());
    edtUlice->setText(v.value("Ulice").toString());
    edtPSC->setText(v.value("PSC").toString());
    edtMisto->setText(v.value("Misto").toString());
    edtFunkce->setText(v.value("Funkce").toString());
    edtTelefon->setText(v.value("Telefon").toString());
    edtMobil->setText(v.value("Mobil").toString());
    edtEmail->setText(v.value("Email").toString());
    memPoznamka->setPlainText(v.value("Poznamka").toString());
    chckZobrazit->setChecked(v.value("Zobrazit").toBool());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Titul před"), cbxTitulPred);
    form->addRow(QStringLiteral("Jméno"), edtJmeno);
    form->addRow(QStringLiteral("Příjmení"), edtPrijmeni);
    form->addRow(QStringLiteral("Titul za"), cbxTitulZa);
    form->addRow(QStringLiteral("Ulice"), edtUlice);
    auto* pscRow = new QHBoxLayout;
    pscRow->addWidget(edtPSC);
    pscRow->addWidget(pscHelpers);
    form->addRow(QStringLiteral("PSČ"), pscRow);
    form->addRow(QStringLiteral("Místo"), edtMisto);
    form->addRow(QStringLiteral("Funkce"), edtFunkce);
    form->addRow(QStringLiteral("Telefon"), edtTelefon);
    form->addRow(QStringLiteral("Mobil"), edtMobil);
    auto* mail = new QHBoxLayout;
    mail->addWidget(edtEmail);
    btnMail->setObjectName(QStringLiteral("btnGoEmail"));
    btnMail->setToolTip(QStringLiteral("Zaslání e-mailu"));
    // Otherwise the button would become the default one while it has focus, and Enter would start
    // a mail instead of confirming the dialog.
    btnMail->setAutoDefault(false);
    btnMail->setFixedWidth(40);
    connect(btnMail, &QPushButton::clicked, this, &TfrmKontakt::sendMail);
    mail->addWidget(btnMail);
    form->addRow(QStringLiteral("E-mail"), mail);
    form->addRow(QStringLiteral("Poznámka"), memPoznamka);
    form->addRow(QString(), chckZobrazit);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    // Enter in a single-line field confirms the dialog; in the note it starts a new line.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmKontakt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmKontakt::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    new PurchasePriceAction(this);
    edtPrijmeni->setFocus();
    QFont bold = edtPrijmeni->font();
    bold.setBold(true);
    edtPrijmeni->setFont(bold);
    resize(480, sizeHint().height());
    // Has to come after the fields are filled. Taken earlier, it would hold empty fields, and an
    // untouched contact with the name "Jan" would count as changed.
    m_loaded.take(this);
}

// Uses the same keys as the constructor, so a new field has to be added in both places. Texts are
// returned as typed: " Novák " passes accept and keeps its spaces.
QVariantMap TfrmKontakt::values() const
{
    return {{"TitulPred", cbxTitulPred->currentText()},
            {"TitulZa", cbxTitulZa->currentText()},
            {"Prijmeni", edtPrijmeni->text()},
            {"Jmeno", edtJmeno->text()},
            {"Ulice", edtUlice->text()},
            {"PSC", edtPSC->text()},
            {"Misto", edtMisto->text()},
            {"Telefon", edtTelefon->text()},
            {"Mobil", edtMobil->text()},
            {"Email", edtEmail->text()},
            {"Poznamka", memPoznamka->toPlainText()},
            {"Funkce", edtFunkce->text()},
            {"Zobrazit", chckZobrazit->isChecked()}};
}

// A surname made only of spaces counts as empty. In that case the base accept is not called, so
// the dialog stays open with everything typed so far and the focus on the surname.
void TfrmKontakt::accept()
{
    if (edtPrijmeni->text().trimmed().isEmpty()) {
        ui().information(QStringLiteral("Musíte vyplnit alespoň Příjmení."));
        edtPrijmeni->setFocus();
        return;
    }
    QDialog::accept();
}

// Storno, Esc and the title bar's close come here. If the user decides to stay, the base reject is
// skipped and the dialog remains open.
void TfrmKontakt::reject()
{
    if (confirmLeaveCard(m_loaded, this))
        QDialog::reject();
}

// Sees the note's events before the note does. Only Tab with Ctrl and no other modifier is taken;
// everything else goes on as usual.
bool TfrmKontakt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memPoznamka && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            // Goes in at the cursor and replaces a selection, as typing would. Returning true then
            // ends the event, so the key has no second effect in the note.
            memPoznamka->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Uses the address as it stands in the field now, even if it was just typed and not yet confirmed
// with OK.
void TfrmKontakt::sendMail()
{
    SendMailTo(edtEmail->text());
}
