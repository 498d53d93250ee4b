/*
 * Asks for the address an offer is mailed to and whether its documents are attached. The
 * constructor only builds the form and words the help strip by the page format; the caller fills
 * the address before running the dialog and reads the controls after acceptance. OK goes through
 * accept, which lets the dialog close only with an address that checkMailRecipient takes.
 */
#include "printing/ui/TfrmPoslatMail.h"

#include "printing/OfferMail.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/TfrmNapoveda.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPoslatMail::TfrmPoslatMail(MailPages pages, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPoslatMail"));
    setWindowTitle(QStringLiteral("Odeslat e-mail"));
    setWindowFlags((windowFlags() | Qt::WindowMinimizeButtonHint) & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);

    edtEmail = new QLineEdit(this);
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    edtEmail->setMaxLength(254);
    edtEmail->setMinimumWidth(300);
    chckDokumenty = new QCheckBox(QStringLiteral("připojit i dokumenty z nabídky"), this);
    chckDokumenty->setObjectName(QStringLiteral("chckDokumenty"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("E-mailová adresa"), edtEmail);
    form->addRow(QString(), chckDokumenty);

    // The white help strip.
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("panInformace"));
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    strip->setPalette(white);
    // Only the wording depends on the format here: Pdf names *.pdf and any other value *.jpg.
    const QString format = pages == MailPages::Pdf ? QStringLiteral("*.pdf (dokument PDF)")
                                                   : QStringLiteral("*.jpg (obrázek)");
    lblInformace = new QLabel(strip);
    lblInformace->setObjectName(QStringLiteral("lblInformace"));
    lblInformace->setWordWrap(true);
    lblInformace->setTextFormat(Qt::RichText);
    // The label is rich text because of its link, so the inserted format is escaped and cannot be
    // read as markup.
    lblInformace->setText(
        QStringLiteral("Nabídka bude odeslána jako příloha e-mailu ve formátu ") +
        format.toHtmlEscaped() +
        QStringLiteral(". Přečtěte si prosím tyto <a href=\"info\">informace</a>, "
                       "ještě před odesláním e-mailu."));
    lblInformace->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
    // The target "info" is no real address. The label does not open links by itself, as that is
    // off by default in QLabel; it emits linkActivated, and the handler shows the help topic. The
    // flags above let both the mouse and the keyboard reach the link.
    connect(lblInformace, &QLabel::linkActivated, this,
            [this] { TfrmNapoveda::showTopic(QStringLiteral("pgMailPriloha.htm"), this); });
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->addWidget(lblInformace);

    const OkStornoButtons buttons = makeOkStornoButtons(this);
    btnOK = buttons.ok;
    btnStorno = buttons.storno;
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnStorno->setObjectName(QStringLiteral("btnStorno"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmPoslatMail::accept);
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnOK);
    row->addWidget(btnStorno);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(strip);
    layout->addLayout(row);
    installSmallDialogKeys(this); // Ctrl+Q, minimising
    // The height is asked for last, when the layout holds all its rows; earlier it would come out
    // too small.
    resize(480, sizeHint().height());
}

void TfrmPoslatMail::accept()
{
    // A refused address keeps the dialog open and puts the cursor back into the edit, with the
    // typed text left for correction.
    if (!checkMailRecipient(edtEmail->text())) {
        edtEmail->setFocus();
        return;
    }
    edtEmail->setText(edtEmail->text().trimmed());
    QDialog::accept();
}

void TfrmPoslatMail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtEmail->setFocus();
}
