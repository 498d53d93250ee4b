#include "app/ui/TfrmPrihlaseni.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmPrihlaseni::TfrmPrihlaseni(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrihlaseni"));
    setWindowTitle(QStringLiteral("Přihlášení"));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* prompt = new QLabel(QStringLiteral("Zadejte heslo..."), this);
    prompt->setObjectName(QStringLiteral("lblZadejte"));
    m_heslo = new QLineEdit(this);
    m_heslo->setObjectName(QStringLiteral("edtHeslo"));
    m_heslo->setEchoMode(QLineEdit::Password);
    m_heslo->setMaxLength(MaxPasswordLength);
    m_heslo->setMinimumWidth(220);
    prompt->setBuddy(m_heslo);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* konec = buttons->addButton(QStringLiteral("Konec"), QDialogButtonBox::RejectRole);
    konec->setObjectName(QStringLiteral("btnKonec"));
    konec->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QVBoxLayout;
    fields->addWidget(prompt);
    fields->addWidget(m_heslo);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(6);
    top->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_heslo->setFocus(); // the field has the focus when the dialog opens
}

QString TfrmPrihlaseni::password() const
{
    return m_heslo->text();
}
