#include "store/ui/WindowPlacing.h"

#include "store/WindowPlacements.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void applyWindowPlacement(QWidget* window, const WindowPlacement* placement)
{
    if (!placement) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        return;
    }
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
    if (placement->maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void storeWindowPlacement(const QWidget* window, WindowPlacement* placement)
{
    if (!placement)
        return;
    placement->maximised = window->isMaximized();
    const QRect r = window->isMaximized() ? window->normalGeometry() : window->geometry();
    placement->left = r.left();
    placement->top = r.top();
    placement->width = r.width();
    placement->height = r.height();
}
