/*
 * Binds the keys and the minimise handling that windows share. The help action and the minimise
 * filter are children of the window they serve, so they end with it and callers keep no pointer.
 * List windows get the same keys as others, plus the filter and a callback for price display
 * changes.
 */
#include "store/ui/WindowKeys.h"

#include "store/ui/PurchasePriceAction.h"
#include "store/ui/TfrmNapoveda.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Turns a minimise of the window into a minimise of every window of the program.
class MinimiseProgram : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        // State changes also arrive for maximising and restoring; only a window now minimised is
        // of interest.
        if (event->type() == QEvent::WindowStateChange && window && window->isMinimized()) {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            QTimer::singleShot(0, window, [] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible())
                        top->showMinimized();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

QAction* bindHelpKey(QWidget* window, const QString& helpTopic)
{
    auto* help = new QAction(QStringLiteral("Nápověda"), window);
    help->setObjectName(QStringLiteral("acNapoveda"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    // Works wherever the focus is inside this window, while other windows can bind F1 to their own
    // topic.
    help->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(help, &QAction::triggered, window,
                     [window, helpTopic] { TfrmNapoveda::showTopic(helpTopic, window); });
    // A shortcut is active only once its action is added to a widget.
    window->addAction(help);
    return help;
}

} // namespace

void minimiseProgramWith(QWidget* window)
{
    window->installEventFilter(new MinimiseProgram(window));
}

void bindWindowKeys(QWidget* window, const QString& helpTopic)
{
    bindHelpKey(window, helpTopic);
    new PurchasePriceAction(window);
}

void bindListWindowKeys(QWidget* window, const QString& helpTopic,
                        const std::function<void()>& applyDisplay)
{
    bindHelpKey(window, helpTopic);
    minimiseProgramWith(window);
    auto* prices = new PurchasePriceAction(window);
    // Calling an empty std::function throws, so without a callback nothing is connected.
    if (applyDisplay)
        QObject::connect(prices, &PurchasePriceAction::displayChanged, window,
                         [applyDisplay] { applyDisplay(); });
}
