/*
 * Collects the code, name and exclusion switch of one identifier. The caller fills the fields with
 * setValues(), may block saving with setReadOnly(), and reads the result with values() after the
 * dialog was accepted. OK passes the code through checkIdentifierCode() and puts the checked text
 * back in the field before closing, so values() returns the code as checked.
 */
#include "pricelist/ui/TfrmIdentifDetail.h"

#include "store/ui/SmallDialogSupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmIdentifDetail::TfrmIdentifDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIdentifDetail"));
    setWindowTitle(QStringLiteral("Identifikátor"));

    m_zkratka = new QLineEdit(this);
    m_zkratka->setObjectName(QStringLiteral("edtZkratka"));
    m_zkratka->setMaxLength(kIdentifierCodeLimit);
    m_zkratka->setMaximumWidth(120);
    // The code is entered in upper case.
    connect(m_zkratka, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes from the user's typing and not from setText(), so this handler does not
        // trigger itself. setText() moves the cursor to the end, hence the saved position: typing
        // "b" between A and C gives "AbC" with the cursor at 2, and it stays at 2 in "ABC".
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = m_zkratka->cursorPosition();
            m_zkratka->setText(upper);
            m_zkratka->setCursorPosition(cursor);
        }
    });
    m_popis = new QLineEdit(this);
    m_popis->setObjectName(QStringLiteral("edtPopis"));
    // The limit also cuts text set by setValues(), so a longer stored name would come back from
    // values() shortened to 50 characters.
    m_popis->setMaxLength(50);
    m_popis->setMinimumWidth(300);
    m_nepouzivat =
        new QCheckBox(QStringLiteral("nepoužívat v \"rozpisu identifikátorů\" v nabídce"), this);
    m_nepouzivat->setObjectName(QStringLiteral("chckNepouzivat"));

    auto* zkratkaLabel = new QLabel(QStringLiteral("&Zkratka"), this);
    zkratkaLabel->setBuddy(m_zkratka);
    auto* popisLabel = new QLabel(QStringLiteral("&Název"), this);
    popisLabel->setBuddy(m_popis);

    m_ok = makeDialogButton(this, QStringLiteral("OK"), "btnOK", QStringLiteral("Uložit (Enter)"));
    m_ok->setDefault(true);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* storno = makeDialogButton(this, QStringLiteral("Storno"), "btnStorno",
                                    QStringLiteral("Zavřít bez uložení (Esc)"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(zkratkaLabel, 0, 0);
    fields->addWidget(m_zkratka, 1, 0);
    fields->addWidget(popisLabel, 2, 0);
    fields->addWidget(m_popis, 3, 0);
    fields->addWidget(m_nepouzivat, 4, 0);
    fields->setRowStretch(5, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(m_ok);
    side->addWidget(storno);
    side->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addSpacing(8);
    layout->addLayout(side);

    installSmallDialogKeys(this);
}

// The code is shown just as it is stored; the conversion to upper case reacts to typing alone.
void TfrmIdentifDetail::setValues(const IdentifierValues& values)
{
    m_zkratka->setText(values.zkratka);
    m_popis->setText(values.popis);
    m_nepouzivat->setChecked(values.nepouzivat);
}

IdentifierValues TfrmIdentifDetail::values() const
{
    return {m_zkratka->text(), m_popis->text(), m_nepouzivat->isChecked()};
}

void TfrmIdentifDetail::setReadOnly(bool readOnly)
{
    // Only OK is disabled. The fields stay editable, so the block rests on this button state,
    // which okClicked() checks again.
    m_ok->setEnabled(!readOnly);
}

void TfrmIdentifDetail::okClicked()
{
    if (!m_ok->isEnabled())
        return;
    // The check works on a local copy that it can modify. A refused code leaves the field as typed
    // and returns the focus to it.
    QString code = m_zkratka->text();
    if (!checkIdentifierCode(code)) {
        m_zkratka->setFocus();
        return;
    }
    m_zkratka->setText(code);
    accept();
}
