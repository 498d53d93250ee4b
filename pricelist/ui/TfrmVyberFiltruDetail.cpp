/*
 * Asks for the name of a setting in a single edit field. The caller fills it with setName, runs
 * the dialog and reads name() after it was accepted. NamedSettings supplies both rules, the length
 * limit and the check made on OK, so this dialog holds no rule of its own.
 */
#include "pricelist/ui/TfrmVyberFiltruDetail.h"

#include "pricelist/NamedSettings.h"
#include "store/ui/SmallDialogSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmVyberFiltruDetail::TfrmVyberFiltruDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVyberFiltruDetail"));
    setWindowTitle(QStringLiteral("Nastavení"));

    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    // The limit also applies to setName: QLineEdit cuts a longer text that is set from code.
    m_nazev->setMaxLength(NamedSettings::NameLimit);
    m_nazev->setMinimumWidth(300);
    auto* label = new QLabel(QStringLiteral("&Název"), this);
    label->setBuddy(m_nazev);

    auto* ok =
        makeDialogButton(this, QStringLiteral("OK"), "btnOK", QStringLiteral("Uložit (Enter)"));
    // As the default button, OK also answers Enter in the edit field, so Enter runs the same check
    // as a click.
    ok->setDefault(true);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* storno = makeDialogButton(this, QStringLiteral("Storno"), "btnStorno",
                                    QStringLiteral("Zavřít (Esc)"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QVBoxLayout;
    fields->addWidget(label);
    fields->addWidget(m_nazev);
    fields->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addWidget(ok);
    side->addWidget(storno);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addSpacing(8);
    layout->addLayout(side);

    installSmallDialogKeys(this);
}

void TfrmVyberFiltruDetail::setName(const QString& name)
{
    m_nazev->setText(name);
}

// Returns the text exactly as it stands in the field, without trimming.
QString TfrmVyberFiltruDetail::name() const
{
    return m_nazev->text();
}

// Accepts only a name that passes checkName; otherwise the dialog stays open with its text kept
// and the cursor back in the field.
void TfrmVyberFiltruDetail::okClicked()
{
    if (NamedSettings::checkName(m_nazev->text()))
        accept();
    else
        m_nazev->setFocus();
}
