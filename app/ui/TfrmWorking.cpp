/*
 * Shows a message and a cancel button while an operation runs. The window does not stop the work
 * itself: the button and Escape raise app().cancelRequested, which the running operation has to
 * read. Closing by the user is blocked, so the code that shows the window must also hide it.
 */
#include "app/ui/TfrmWorking.h"

#include "store/AppState.h"
#include "store/Ui.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// With CustomizeWindowHint only the listed parts are asked for: a title without a close button.
TfrmWorking::TfrmWorking(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmWorking"));
    setWindowTitle(QStringLiteral("Pracuji..."));
    setModal(false);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(280);
    m_cancel = new QPushButton(QStringLiteral("Zrušit"), this);
    m_cancel->setObjectName(QStringLiteral("btnZrusit"));
    connect(m_cancel, &QPushButton::clicked, this, [] { app().cancelRequested = true; });
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setFixedWidth(360);
}

void TfrmWorking::setText(const QString& text)
{
    m_text->setText(displayText(text));
}

QString TfrmWorking::text() const
{
    // Gives the text as shown, after displayText(), not the string passed to setText().
    return m_text->text();
}

void TfrmWorking::setCancelVisible(bool visible)
{
    m_cancel->setVisible(visible);
}

void TfrmWorking::closeEvent(QCloseEvent* event)
{
    event->ignore(); // no system buttons: only the operation hides it
}

// QDialog would answer Escape by rejecting and hiding the window, so the key is stopped here. It
// requests a cancel only while the button is visible; otherwise it does nothing.
void TfrmWorking::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_cancel->isVisible())
            app().cancelRequested = true;
        return;
    }
    QDialog::keyPressEvent(event);
}
