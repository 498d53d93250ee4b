/*
 * A modal window without a close button, whose text is painted at once so that it can be read
 * while the caller keeps the event loop busy.
 */
#include "kordex/WorkingWindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

WorkingWindow::WorkingWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Pracuji..."));
    setModal(true);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(m_label);
}

void WorkingWindow::showText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_label->setText(shown);
    show();
    raise();
    keepPainting();
}

// Clicks and keys stay queued until normal event processing resumes, so they cannot start another
// operation meanwhile.
void WorkingWindow::keepPainting()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
