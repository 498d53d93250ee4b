#pragma once

#include "store/ui/WindowPlacing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

// The free area of a 1366x768 laptop screen under a 40 px taskbar.
inline QRect laptopScreen()
{
    return QRect(0, 0, 1366, 728);
}

// Fits `window` to the laptop screen as the program does when it shows a window,
// and checks that the whole window is on it with every visible button inside
// it (nothing falls off the screen or is cut by the window's edge). With
// TARVEL_SCREENSHOTS set, the window is saved there as `name`-1366x768.png.
inline void expectFitsLaptop(QWidget& window, const char* name)
{
    const QRect screen = laptopScreen();
    window.show();
    QApplication::processEvents();
    fitToScreen(&window, screen);
    QApplication::processEvents();
    // The frame on the screen, and content that can shrink enough for the title
    // bar and borders of a usual window manager.
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << name << ": " << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    const QSize frame(8, 34);
    EXPECT_LE(window.minimumSizeHint().height() + frame.height(), screen.height()) << name;
    EXPECT_LE(window.minimumSizeHint().width() + frame.width(), screen.width()) << name;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty())
            continue;
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(at))
            << name << ": " << button->text().toStdString() << " outside the window";
    }
    const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOTS");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + "-1366x768.png"));
}
