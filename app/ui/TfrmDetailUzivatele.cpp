/*
 * Shows a modal card for one user and hands the entered values back to its caller. showUserCard()
 * fills the card with setValues(), runs it through ui().exec() and copies values() out only after
 * OK. The OK button does not close the card directly: okClicked() first passes the values to
 * checkUserCard() and keeps the card open when that returns false. The struct given to setValues()
 * stays in m_values and is the base of the result, so setValues() has to come before values().
 */
#include "app/ui/TfrmDetailUzivatele.h"

#include "store/Ui.h"
#include "store/ui/TfrmNapoveda.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, bool masked = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // The limit also holds for text set from code: setText() cuts a longer value to maxLength
    // characters.
    e->setMaxLength(maxLength);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

TfrmDetailUzivatele::TfrmDetailUzivatele(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDetailUzivatele"));
    setWindowTitle(QStringLiteral("Uživatel"));
    setMinimumWidth(440); // room for a name of 50 characters

    m_jmeno = edit(this, "edtJmeno", 50);
    m_profil = edit(this, "edtProfil", 10);
    m_profil->setMaximumWidth(140);
    // Profiles are stored in upper case: turn each typed letter at once.
    connect(m_profil, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        // textEdited is emitted for the user's edits and not for setText(), so the call below does
        // not start this handler again.
        if (upper == text)
            return;
        // setText() moves the cursor to the end, so the position is saved and put back. Typing "b"
        // between the letters of "AC" gives "AbC" with the cursor at 2; after the change it is
        // "ABC", still at 2 and not at 3.
        const int cursor = m_profil->cursorPosition();
        m_profil->setText(upper);
        m_profil->setCursorPosition(cursor);
    });
    m_uzivId = new QSpinBox(this);
    m_uzivId->setObjectName(QStringLiteral("edtUzivID"));
    m_uzivId->setRange(1, 999999999);
    m_uzivId->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_uzivId->setMaximumWidth(140);
    m_heslo = edit(this, "edtHeslo", 15, true);
    m_potvrzeni = edit(this, "edtPotvrzeni", 15, true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Jméno uživatele"), m_jmeno);
    form->addRow(QStringLiteral("Profil"), m_profil);
    form->addRow(QStringLiteral("ID uživatele"), m_uzivId);
    form->addRow(QStringLiteral("Heslo"), m_heslo);
    form->addRow(QStringLiteral("Potvrzení hesla"), m_potvrzeni);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ok->setDefault(true);
    auto* storno = new QPushButton(QStringLiteral("Storno"), this);
    storno->setObjectName(QStringLiteral("btnStorno"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Keeps OK the default button for Enter, even while Storno has the focus.
    storno->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);

    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("acNapoveda"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this,
            [this] { TfrmNapoveda::showTopic(QStringLiteral("pgUzivatel.htm"), this); });
    addAction(help);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_jmeno->setFocus();
}

void TfrmDetailUzivatele::setValues(const UserValues& values, bool adding)
{
    m_values = values;
    m_jmeno->setText(values.jmeno);
    m_profil->setText(values.konfigurace.toUpper());
    m_uzivId->setValue(int(values.uzivId));
    // The number can be entered only for a new user; a disabled box still returns its value to
    // values().
    m_uzivId->setEnabled(adding);
    m_heslo->setText(values.heslo);
    m_potvrzeni->setText(values.potvrzeni);
}

UserValues TfrmDetailUzivatele::values() const
{
    // Starting from the stored struct keeps any field the card has no edit for.
    UserValues v = m_values;
    v.jmeno = m_jmeno->text();
    v.konfigurace = m_profil->text();
    v.uzivId = m_uzivId->value();
    v.heslo = m_heslo->text();
    v.potvrzeni = m_potvrzeni->text();
    return v;
}

void TfrmDetailUzivatele::okClicked()
{
    // Turns a number still being typed into the box's value, so that value() in values() returns
    // what the user sees.
    m_uzivId->interpretText();
    if (!checkUserCard(values())) {
        // A blank name takes the focus first; for any other refusal the focus goes to the
        // password.
        if (m_jmeno->text().trimmed().isEmpty())
            m_jmeno->setFocus();
        else
            m_heslo->setFocus();
        return;
    }
    accept();
}

bool showUserCard(UserValues& values, bool adding)
{
    TfrmDetailUzivatele card(QApplication::activeWindow());
    card.setValues(values, adding);
    // Without OK the caller's struct stays untouched.
    if (ui().exec(card) != QDialog::Accepted)
        return false;
    values = card.values();
    return true;
}
