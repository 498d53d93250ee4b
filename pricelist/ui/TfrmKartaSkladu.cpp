/*
 * Edits the name of one price-list sheet. The caller passes the values to setValues(), runs the
 * dialog and reads nazev() after it was accepted. Every confirmation goes through the overridden
 * accept(), which holds both the read-only block and the name check.
 */
#include "pricelist/ui/TfrmKartaSkladu.h"

#include "pricelist/ui/SheetDialogs.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/PurchasePriceAction.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKartaSkladu::TfrmKartaSkladu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKartaSkladu"));
    setWindowTitle(QStringLiteral("Ceníkový list"));

    auto* label = new QLabel(QStringLiteral("Název listu"), this);
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(kSheetNameLength);
    m_nazev->setMinimumWidth(260);
    label->setBuddy(m_nazev);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    QPushButton* storno =
        buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    storno->setObjectName(QStringLiteral("btnStorno"));
    // accept() is virtual, so this connection reaches the override in this class although it names
    // the base method.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    new PurchasePriceAction(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_nazev);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The size is frozen last, once the layout holds all its widgets and can report the room they
    // need.
    setFixedSize(sizeHint());
}

void TfrmKartaSkladu::setValues(const SheetCardValues& values)
{
    m_nazev->setText(values.nazev);
    m_ok->setEnabled(!values.readOnly);
}

QString TfrmKartaSkladu::nazev() const
{
    return m_nazev->text();
}

void TfrmKartaSkladu::accept()
{
    // accept() can also be called without the button, so a disabled OK has to block it here as
    // well.
    if (!m_ok->isEnabled())
        return;
    if (!CheckSheetName(nazev())) {
        m_nazev->setFocus();
        return;
    }
    QDialog::accept();
}
