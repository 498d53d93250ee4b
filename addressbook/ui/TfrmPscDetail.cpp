/*
 * Edits one postal code record in two fields. setValues() loads the record, values() returns it
 * with the current field texts, and OK closes the dialog only when acceptPostalCodeCard() accepts
 * them. Call setValues() before values(), since the parts of the record without a field come from
 * there.
 */
#include "addressbook/ui/TfrmPscDetail.h"

#include "store/ui/WindowKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmPscDetail::TfrmPscDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPscDetail"));
    setWindowTitle(QStringLiteral("Detail PSČ"));
    m_psc = new QLineEdit(this);
    m_psc->setObjectName(QStringLiteral("edtPSC"));
    m_psc->setMaxLength(10);
    m_misto = new QLineEdit(this);
    m_misto->setObjectName(QStringLiteral("edtMisto"));
    m_misto->setMaxLength(50);
    m_misto->setMinimumWidth(300);

    m_ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"),
                           this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* storno = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Storno"), this);
    storno->setObjectName(QStringLiteral("btnStorno"));
    connect(m_ok, &QPushButton::clicked, this, &TfrmPscDetail::okClicked);
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("PSČ"), m_psc);
    form->addRow(QStringLiteral("Místo"), m_misto);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    bindWindowKeys(this, QString());
}

void TfrmPscDetail::setValues(const PostalCodeValues& values)
{
    m_values = values;
    m_psc->setText(values.psc);
    m_misto->setText(values.misto);
}

PostalCodeValues TfrmPscDetail::values() const
{
    // Works on a copy, so m_values stays as it was set however often this is called.
    PostalCodeValues v = m_values;
    v.psc = m_psc->text();
    v.misto = m_misto->text();
    return v;
}

void TfrmPscDetail::setCanSave(bool canSave)
{
    m_ok->setEnabled(canSave);
}

void TfrmPscDetail::okClicked()
{
    // Repeats the setCanSave(false) block here, so that it holds whatever calls this slot.
    if (!m_ok->isEnabled())
        return;
    PostalCodeValues v = values();
    // The check may change v, so the code is written back before accept(): "110 00" typed becomes
    // "11000" in the field, and values() then returns that form to the caller. A refused card
    // shows the changed code too and stays open.
    const bool accepted = acceptPostalCodeCard(v);
    m_psc->setText(v.psc); // the code as it will be stored
    if (accepted)
        accept();
    else
        m_psc->setFocus();
}
