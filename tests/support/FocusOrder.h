#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

// The widgets of `window` that Tab reaches, in the order Tab reaches them: the
// window's focus chain from its top-left widget round to the one before it.
inline QList<QWidget*> tabChain(QWidget& window)
{
    QList<QWidget*> chain;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if (chain.contains(w))
            break;
        if (w->window() == &window && w->isVisibleTo(&window) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;
    }
    if (chain.isEmpty())
        return chain;
    // Tab goes round: the walk starts at the widget a reader meets first.
    const auto at = [&window](const QWidget* w) { return w->mapTo(&window, QPoint(0, 0)); };
    // Widgets on one line (overlapping by more than half the lower one) are read
    // left to right, whatever their heights.
    const auto first = std::min_element(chain.begin(), chain.end(), [&](QWidget* a, QWidget* b) {
        const QPoint pa = at(a), pb = at(b);
        const int overlap =
            std::min(pa.y() + a->height(), pb.y() + b->height()) - std::max(pa.y(), pb.y());
        if (overlap > std::min(a->height(), b->height()) / 2)
            return pa.x() < pb.x();
        return pa.y() < pb.y();
    });
    std::rotate(chain.begin(), first, chain.end());
    return chain;
}

// How a widget is named in a failure: its object name (the inner edit of a list
// or a number field by its owner's), else its class and text.
inline QString focusName(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (w->parentWidget() && !w->parentWidget()->objectName().isEmpty() &&
        w->parentWidget()->focusProxy() == w)
        return w->parentWidget()->objectName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    else if (const QWidget* buddyOf = w->parentWidget()) {
        for (const QLabel* l : buddyOf->findChildren<QLabel*>())
            if (l->buddy() == w)
                return name + QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    }
    return name;
}

// The steps of the Tab order that go against reading order: to a widget on the
// same line further left, or up to a widget that is not in a column to the right
// (moving on to the next column of a window read column by column is reading
// order). Each step as "from -> to".
inline QStringList tabStepsAgainstLayout(QWidget& window)
{
    window.show();
    QApplication::processEvents();
    const QList<QWidget*> chain = tabChain(window);
    const auto rect = [&window](const QWidget* w) {
        return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
    };
    QStringList wrong;
    for (int i = 0; i + 1 < chain.size(); ++i) {
        const QRect a = rect(chain[i]), b = rect(chain[i + 1]);
        const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
        const bool sameLine = overlap > std::min(a.height(), b.height()) / 2;
        const bool left = sameLine && b.right() <= a.left();
        const bool up = !sameLine && b.bottom() < a.top() && b.left() < a.right();
        if (left || up)
            wrong << focusName(chain[i]) + QStringLiteral(" -> ") + focusName(chain[i + 1]);
    }
    return wrong;
}

// With TARVEL_SCREENSHOTS set to a folder, the window as it stands is saved there
// as `name`.png (the screenshots of docs/screenshots are taken so under Xvfb).
inline void saveScreenshot(QWidget& window, const char* name)
{
    const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    window.show();
    QApplication::processEvents();
    window.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Checks that Tab walks `window` in reading order.
inline void expectTabFollowsLayout(QWidget& window, const char* name)
{
    const QStringList wrong = tabStepsAgainstLayout(window);
    EXPECT_TRUE(wrong.isEmpty()) << name << ": " << wrong.join(QStringLiteral(", ")).toStdString();
}
