/*
 * Restores, records and limits the position and size of windows. storeWindowPlacement and
 * applyWindowPlacement are a pair over WindowPlacement, and applying ends in fitToScreen, which
 * shrinks and moves a window into the free area. keepWindowsOnScreen runs the same fitting from an
 * application-wide event filter whenever a window is shown.
 */
#include "store/ui/WindowPlacing.h"

#include "store/WindowPlacements.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void applyWindowPlacement(QWidget* window, const WindowPlacement* placement)
{
    if (!placement) {
        // On a free area of 1920 x 1040 an 800 x 600 window goes to (959 - 399, 519 - 299) = (560,
        // 220).
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        return;
    }
    // Starts from the present geometry, so a value that was not remembered keeps what the window
    // has now. Position comes before size because moveLeft and moveTop keep the size, and setWidth
    // and setHeight keep the corner.
    QRect r = window->geometry();
    if (placement->left)
        r.moveLeft(*placement->left);
    if (placement->top)
        r.moveTop(*placement->top);
    if (placement->width)
        r.setWidth(*placement->width);
    if (placement->height)
        r.setHeight(*placement->height);
    window->setGeometry(r);
    fitToScreen(window); // a placement remembered on a larger screen
    // Last, because the geometry set before becomes the one the window returns to when restored,
    // and fitToScreen leaves maximised windows alone.
    if (placement->maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void fitToScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        fitToScreen(window, screen->availableGeometry());
}

void fitToScreen(QWidget* window, const QRect& available)
{
    if (window->isMaximized() || window->isFullScreen() || available.isEmpty())
        return;
    // The frame the window system adds: known once shown, otherwise a title bar
    // and thin borders.
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    // The assumed frame is 8 x 34, so a free area of 1920 x 1040 leaves room for 1912 x 1006.
    if (!window->isVisible() || frame.isEmpty())
        frame = QSize(2 * 4, 30 + 4);
    const QSize room = available.size() - frame;
    // A window never resized opens at its size hint.
    const QSize current =
        window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    // The minimum sizes are applied after the limit and therefore win: a 1200 x 1100 window
    // becomes 1200 x 1006 in that room, but stays taller if its content needs more.
    const QSize size = current.boundedTo(room)
                           .expandedTo(window->minimumSizeHint())
                           .expandedTo(window->minimumSize());
    if (size != current)
        window->resize(size);
    // A window not yet shown is placed by Qt (a dialog centred on its owner,
    // within the screen); a placed one keeps its frame on the free area.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved))
        return;
    // pos() includes the frame, so the frame is added to the size as well. Right and bottom are
    // corrected before left and top: a window too large for the area ends up with its title bar
    // and left edge visible.
    QRect outer(window->pos(), size + frame);
    if (outer.right() > available.right())
        outer.moveRight(available.right());
    if (outer.bottom() > available.bottom())
        outer.moveBottom(available.bottom());
    if (outer.left() < available.left())
        outer.moveLeft(available.left());
    if (outer.top() < available.top())
        outer.moveTop(available.top());
    if (outer.topLeft() != window->pos())
        window->move(outer.topLeft());
}

namespace {
class ScreenFit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::Popup &&
                widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::SplashScreen)
                fitToScreen(widget);
        }
        // The event is never consumed; the window still handles its own show.
        return false;
    }
};
} // namespace

void keepWindowsOnScreen()
{
    static ScreenFit* filter = nullptr;
    // Repeated calls install nothing more, and a call before the application object exists leaves
    // a later one free to do it. The application owns the filter.
    if (!filter && QCoreApplication::instance()) {
        filter = new ScreenFit(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

void storeWindowPlacement(const QWidget* window, WindowPlacement* placement)
{
    if (!placement)
        return;
    placement->maximised = window->isMaximized();
    // Both rectangles exclude the frame, as setGeometry expects, so storing and applying again
    // does not shift the window.
    const QRect r = window->isMaximized() ? window->normalGeometry() : window->geometry();
    placement->left = r.left();
    placement->top = r.top();
    placement->width = r.width();
    placement->height = r.height();
}
