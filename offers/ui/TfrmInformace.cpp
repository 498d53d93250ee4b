/*
 * Shows lines of text in a modal read-only window that opens at the top of the text with the focus
 * on its OK button. ShowInformationWindow covers the whole cycle: it builds the window on the
 * stack, fills it and waits until it is closed, so nothing of it outlives the call.
 */
#include "offers/ui/TfrmInformace.h"

#include "offers/ui/OfferItemDialogs.h"
#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

TfrmInformace::TfrmInformace(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInformace"));
    setWindowTitle(QStringLiteral("Informace"));
    installSmallDialogKeys(this);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memInformace"));
    m_memo->setReadOnly(true);
    // Tab moves the focus on to the button instead of being handled by the text.
    m_memo->setTabChangesFocus(true);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setToolTip(QStringLiteral("Zavřít"));
    ok->setDefault(true);
    ok->setMinimumWidth(96);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 380);
}

void TfrmInformace::setLines(const QStringList& lines)
{
    // The lines are joined first, so displayText gets one text and treats breaks between lines and
    // inside them in one pass.
    m_memo->setPlainText(displayText(lines.join(QLatin1Char('\n'))));
    m_memo->moveCursor(QTextCursor::Start);
    m_memo->verticalScrollBar()->setValue(0);
}

void TfrmInformace::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // setLines ran before the window was shown, and wrapping depends on the width it then gets, so
    // the top position is set again.
    m_memo->moveCursor(QTextCursor::Start);
    m_memo->verticalScrollBar()->setValue(0);
    // Enter closes the window although the text has the focus.
    findChild<QPushButton*>(QStringLiteral("btnOK"))->setFocus(Qt::OtherFocusReason);
}

void ShowInformationWindow(const QStringList& lines, QWidget* parent)
{
    TfrmInformace window(parent);
    window.setLines(lines);
    ui().exec(window);
}

// The meta-object code lives with the class, so that a program takes only the windows it uses.
#include "moc_TfrmInformace.cpp"
