#pragma once

struct WindowPlacement;
class QRect;
class QWidget;

// Puts a window where it was left: each remembered position and size that is
// known, then maximised when it was. Without a placement the window is centred
// on the screen.
void applyWindowPlacement(QWidget* window, const WindowPlacement* placement);
// Keeps a window on the free area of its screen (without the taskbar): a window
// taller or wider than that area is made smaller, down to what its content needs
// (content that cannot shrink scrolls), and moved so that its frame is on the
// screen. With `available` the area of another screen size (tests).
void fitToScreen(QWidget* window);
void fitToScreen(QWidget* window, const QRect& available);
// Fits every window of the program to its screen as it is shown (dialogs, the
// print preview, Qt's own dialogs); installed once at start.
void keepWindowsOnScreen();
// Remembers where the window is (the normal geometry of a maximised window).
void storeWindowPlacement(const QWidget* window, WindowPlacement* placement);
