#include "store/ui/PurchasePriceAction.h"

#include "store/AppState.h"

#include <QList>
#include <QWidget>

namespace {
QList<PurchasePriceAction*>& liveActions()
{
    static QList<PurchasePriceAction*> actions;
    return actions;
}
} // namespace

PurchasePriceAction::PurchasePriceAction(QWidget* window)
    : QAction(QStringLiteral("Zobrazit/skrýt nákupní ceny a zisk"), window)
{
    setObjectName(QStringLiteral("acNakupniCeny"));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    setShortcutContext(Qt::WindowShortcut);
    window->addAction(this);
    connect(this, &QAction::triggered, this, [] { toggle(); });
    liveActions().append(this);
}

PurchasePriceAction::~PurchasePriceAction()
{
    liveActions().removeAll(this);
}

void PurchasePriceAction::toggle()
{
    app().purchasePricesShown = !app().purchasePricesShown;
    const bool shown = app().purchasePricesShown;
    for (PurchasePriceAction* action : QList<PurchasePriceAction*>(liveActions()))
        Q_EMIT action->displayChanged(shown);
}

QString PurchasePriceAction::stateText()
{
    return app().purchasePricesShown ? QStringLiteral("Nákupní ceny a zisk: zobrazeny (Ctrl+Q)")
                                     : QStringLiteral("Nákupní ceny a zisk: skryty (Ctrl+Q)");
}
