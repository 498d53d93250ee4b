/*
 * Builds a small plain-text dialog and runs it on a caller's string. edit() copies the string into
 * the memo, shows the dialog through ui() and writes the memo back only on Accepted, so any other
 * way of closing leaves the caller's string unchanged.
 */
#include "import/ui/TfrmTextPozn.h"

#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTextPozn::TfrmTextPozn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTextPozn"));
    setWindowTitle(QStringLiteral("Editor"));
    const OkStornoButtons buttons = makeOkStornoButtons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.storno, &QPushButton::clicked, this, &QDialog::reject);
    auto* label = new QLabel(QStringLiteral("Poznámka"), this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memPoznamka"));
    label->setBuddy(m_memo);

    auto* bar = new QHBoxLayout;
    bar->addWidget(buttons.ok);
    bar->addWidget(buttons.storno);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(label);
    // Stretch 1 gives the memo the extra height when the dialog grows; the buttons and the label
    // keep theirs.
    layout->addWidget(m_memo, 1);
    installSmallDialogKeys(this); // Ctrl+Q, minimising the application
    resize(480, 320);
}

void TfrmTextPozn::setText(const QString& text)
{
    // setPlainText() also clears the undo history, so undo cannot go back past the loaded text.
    m_memo->setPlainText(text);
}

QString TfrmTextPozn::text() const
{
    return m_memo->toPlainText();
}

bool TfrmTextPozn::edit(QString& text, QWidget* parent)
{
    TfrmTextPozn editor(parent);
    editor.setText(text);
    if (ui().exec(editor) != QDialog::Accepted)
        return false;
    text = editor.text();
    return true;
}
