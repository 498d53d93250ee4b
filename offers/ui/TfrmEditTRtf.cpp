/*
 * Builds a modal editor for one rich text. The caller fills it with setRtf, runs the dialog and
 * reads rtf back, and both calls go straight to the embedded editor. Storno closes with Rejected
 * without restoring the old text, so the caller drops the edits by not reading them.
 */
#include "offers/ui/TfrmEditTRtf.h"

#include "store/ui/PurchasePriceAction.h"
#include "store/ui/RichTextEditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmEditTRtf::TfrmEditTRtf(QWidget* parent) : QDialog(parent), m_editor(new RichTextEditor(this))
{
    setObjectName(QStringLiteral("frmEditTRtf"));
    setWindowTitle(QStringLiteral("Editor"));
    m_editor->setObjectName(QStringLiteral("reText"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ok->setAutoDefault(false); // Enter in the text starts a new paragraph
    auto* storno = new QPushButton(QStringLiteral("Storno"), this);
    storno->setObjectName(QStringLiteral("btnStorno"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    storno->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives extra height to the editor, while the button row keeps its own.
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttons);
    resize(620, 420);

    new PurchasePriceAction(this);
    // The cursor waits in the text and not on a button, so typing can start at once.
    m_editor->edit()->setFocus();
}

void TfrmEditTRtf::setRtf(const QString& rtf)
{
    m_editor->setRtf(rtf);
}

QString TfrmEditTRtf::rtf() const
{
    return m_editor->rtf();
}
