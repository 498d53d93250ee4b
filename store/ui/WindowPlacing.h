#pragma once

struct WindowPlacement;
class QWidget;

// Puts a window where it was left: each remembered position and size that is
// known, then maximised when it was. Without a placement the window is centred
// on the screen.
void applyWindowPlacement(QWidget* window, const WindowPlacement* placement);
// Remembers where the window is (the normal geometry of a maximised window).
void storeWindowPlacement(const QWidget* window, WindowPlacement* placement);
