/*
 * Lets the user finish a mail before it is sent: the constructor copies the message into the
 * controls, accept checks the subject, and takeInto writes the edits back. The dialog keeps no
 * reference to the message, so the caller must call takeInto after acceptance or the edits are
 * lost. Sending itself does not happen here.
 */
#include "printing/ui/TfrmMailZprava.h"

#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMailZprava::TfrmMailZprava(const MailMessage& message, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMailZprava"));
    setWindowTitle(QStringLiteral("Zpráva e-mailu"));
    setWindowFlags((windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint) &
                   ~Qt::WindowContextHelpButtonHint);

    edtKomu = new QLineEdit(message.to, this);
    edtKomu->setObjectName(QStringLiteral("edtKomu"));
    edtKomu->setReadOnly(true);
    edtPredmet = new QLineEdit(message.subject, this);
    edtPredmet->setObjectName(QStringLiteral("edtPredmet"));
    // The limit also applies to text already in the edit: a filled subject of 260 characters is
    // cut to 250 here.
    edtPredmet->setMaxLength(250);
    memZprava = new QPlainTextEdit(this);
    memZprava->setObjectName(QStringLiteral("memZprava"));
    memZprava->setPlainText(message.body);
    // Tab moves on to the next control, so a tab character cannot be typed into the text.
    memZprava->setTabChangesFocus(true);
    QStringList names;
    for (const MailAttachment& a : message.attachments)
        names << a.name;
    lblPrilohy = new QLabel(names.join(QStringLiteral(", ")), this);
    lblPrilohy->setObjectName(QStringLiteral("lblPrilohy"));
    lblPrilohy->setWordWrap(true);
    lblPrilohy->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Komu"), edtKomu);
    form->addRow(QStringLiteral("Předmět"), edtPredmet);
    form->addRow(QStringLiteral("Přílohy"), lblPrilohy);

    const OkStornoButtons buttons = makeOkStornoButtons(this);
    btnOdeslat = buttons.ok;
    btnOdeslat->setText(QStringLiteral("Odeslat"));
    btnOdeslat->setObjectName(QStringLiteral("btnOdeslat"));
    btnStorno = buttons.storno;
    btnStorno->setObjectName(QStringLiteral("btnStorno"));
    connect(btnOdeslat, &QPushButton::clicked, this, &TfrmMailZprava::accept);
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnOdeslat);
    row->addWidget(btnStorno);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Text zprávy"), this));
    layout->addWidget(memZprava, 1);
    layout->addLayout(row);
    installSmallDialogKeys(this);
    resize(560, 420);
}

// The recipient and the attachments are left as they are, since the dialog only shows them. The
// subject loses its outer spaces; the text is taken exactly as typed.
void TfrmMailZprava::takeInto(MailMessage& message) const
{
    message.subject = edtPredmet->text().trimmed();
    message.body = memZprava->toPlainText();
}

void TfrmMailZprava::accept()
{
    // A subject of spaces alone counts as empty, in line with the trimming in takeInto. The dialog
    // stays open with the cursor in the field to fill.
    if (edtPredmet->text().trimmed().isEmpty()) {
        ui().information(QStringLiteral("Vyplňte předmět e-mailu."));
        edtPredmet->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmMailZprava::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The text is what usually needs editing, so it takes the focus instead of the read-only
    // recipient, the first field.
    memZprava->setFocus();
}
