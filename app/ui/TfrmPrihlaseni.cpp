/*
 * Asks for a password in a small fixed-size dialog with a drawn key beside the field. The
 * constructor builds everything; OK and Konec end the dialog with accept and reject. Nothing is
 * checked here: the caller runs the dialog, looks at its result and then reads password().
 */
#include "app/ui/TfrmPrihlaseni.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A small key: the dialog asks for the password alone.
QPixmap keyPicture()
{
    QPixmap pixmap(36, 36);
    // A new pixmap has undefined content, so it has to be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 85, 10), 1.5));
    p.setBrush(QColor(226, 174, 42));
    QPainterPath key;
    key.addEllipse(QRectF(3, 9, 16, 16));
    key.addRect(QRectF(17, 15, 16, 4));
    key.addRect(QRectF(27, 19, 3, 5));
    key.addRect(QRectF(22, 19, 3, 4));
    // The round part reaches x = 19 and the shaft starts at x = 17, so the pieces overlap.
    // simplified() merges them, and the pen does not draw the edges hidden inside the key.
    p.drawPath(key.simplified());
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 14, 6, 6));
    return pixmap;
}
} // namespace

TfrmPrihlaseni::TfrmPrihlaseni(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrihlaseni"));
    setWindowTitle(QStringLiteral("Přihlášení"));

    auto* icon = new QLabel(this);
    icon->setPixmap(keyPicture());
    icon->setAlignment(Qt::AlignTop);
    auto* prompt = new QLabel(QStringLiteral("Zadejte heslo..."), this);
    prompt->setObjectName(QStringLiteral("lblZadejte"));
    m_heslo = new QLineEdit(this);
    m_heslo->setObjectName(QStringLiteral("edtHeslo"));
    m_heslo->setEchoMode(QLineEdit::Password);
    // The field takes no more than 15 characters, whether typed or pasted.
    m_heslo->setMaxLength(MaxPasswordLength);
    m_heslo->setMinimumWidth(220);
    prompt->setBuddy(m_heslo);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* konec = buttons->addButton(QStringLiteral("Konec"), QDialogButtonBox::RejectRole);
    konec->setObjectName(QStringLiteral("btnKonec"));
    // Without autoDefault the button does not become the default one when it gets the focus, so
    // Enter still means OK.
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

// Returns the field as it stands, without trimming, and also after Konec; only the dialog's result
// tells whether the entry was confirmed.
QString TfrmPrihlaseni::password() const
{
    return m_heslo->text();
}
