/*
 * Edits the name and code of one price-list group. Codes are put in upper case at three points:
 * while typing, when loaded and when read back, so the caller gets upper case whichever way the
 * text arrived. Confirmation runs through the overridden accept(), which checks the name but not
 * the code.
 */
#include "pricelist/ui/TfrmKartaSkupiny.h"

#include "pricelist/ui/SheetDialogs.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/PurchasePriceAction.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKartaSkupiny::TfrmKartaSkupiny(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKartaSkupiny"));
    setWindowTitle(QStringLiteral("Ceníková skupina"));

    auto* nazevLabel = new QLabel(QStringLiteral("Název skupiny"), this);
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(kGroupNameLength);
    m_nazev->setMinimumWidth(320);
    nazevLabel->setBuddy(m_nazev);

    auto* kodLabel = new QLabel(QStringLiteral("Kód"), this);
    m_kod = new QLineEdit(this);
    m_kod->setObjectName(QStringLiteral("edtKod"));
    m_kod->setMaxLength(kGroupCodeLength);
    m_kod->setFixedWidth(110);
    kodLabel->setBuddy(m_kod);
    // The code is entered in upper case.
    connect(m_kod, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText() does not emit textEdited, so the replacement does not call this handler again.
        // It does move the cursor to the end, so the position is restored to let the user go on
        // typing in the middle of the code.
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = m_kod->cursorPosition();
        m_kod->setText(upper);
        m_kod->setCursorPosition(cursor);
    });

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    QPushButton* storno =
        buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    storno->setObjectName(QStringLiteral("btnStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    new PurchasePriceAction(this);

    auto* fields = new QGridLayout;
    fields->addWidget(nazevLabel, 0, 0);
    fields->addWidget(m_nazev, 1, 0);
    fields->addWidget(kodLabel, 0, 1);
    fields->addWidget(m_kod, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The fixed size is taken from the finished layout, so it must come after all widgets have
    // been added.
    setFixedSize(sizeHint());
}

void TfrmKartaSkupiny::setValues(const GroupCardValues& values)
{
    m_nazev->setText(values.nazev);
    // Loading does not emit textEdited, so the typing handler would miss a stored lower-case code;
    // it is converted here.
    m_kod->setText(values.kod.toUpper());
    m_ok->setEnabled(!values.readOnly);
}

QString TfrmKartaSkupiny::nazev() const
{
    return m_nazev->text();
}

QString TfrmKartaSkupiny::kod() const
{
    return m_kod->text().toUpper();
}

void TfrmKartaSkupiny::accept()
{
    // The state of the OK button serves as the read-only flag, and it is tested here because
    // accept() can be reached without a click on the button.
    if (!m_ok->isEnabled())
        return;
    if (!CheckGroupName(nazev())) {
        m_nazev->setFocus();
        return;
    }
    QDialog::accept();
}
