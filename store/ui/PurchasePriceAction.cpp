/*
 * Switches the program-wide display of purchase prices and tells every listed action through
 * displayChanged. Actions enter a shared list on construction and leave it on destruction. The
 * shortcut asks before flipping the flag, toggle() does not, and both end in announce().
 */
#include "store/ui/PurchasePriceAction.h"

#include "store/AppState.h"
#include "store/Ui.h"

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
    // A shortcut works only once its action belongs to a widget.
    window->addAction(this);
    connect(this, &QAction::triggered, this, [] { SetPurchasePriceDisplay(true); });
    liveActions().append(this);
}

PurchasePriceAction::~PurchasePriceAction()
{
    liveActions().removeAll(this);
}

void PurchasePriceAction::toggle()
{
    app().purchasePricesShown = !app().purchasePricesShown;
    announce();
}

// Walks a copy because destructors shrink the list; if A's receiver deletes B, B is still in the
// copy but fails the contains check.
void PurchasePriceAction::announce()
{
    const bool shown = app().purchasePricesShown;
    // A receiver may close its window (and the action with it) while being told.
    for (PurchasePriceAction* action : QList<PurchasePriceAction*>(liveActions()))
        if (liveActions().contains(action))
            Q_EMIT action->displayChanged(shown);
}

QString PurchasePriceAction::stateText()
{
    return app().purchasePricesShown ? QStringLiteral("Nákupní ceny a zisk: zobrazeny (Ctrl+Q)")
                                     : QStringLiteral("Nákupní ceny a zisk: skryty (Ctrl+Q)");
}

// With `ask` false the flag stays as it is and is only announced again. A declined question
// returns -1 with nothing changed or announced.
int SetPurchasePriceDisplay(bool ask)
{
    if (ask) {
        const QString question =
            app().purchasePricesShown
                ? QStringLiteral("Opravdu chcete vypnout zobrazování nákupních cen a zisku ?")
                : QStringLiteral("Opravdu chcete zapnout zobrazování nákupních cen a zisku ?");
        if (!ui().confirm(question))
            return -1;
        app().purchasePricesShown = !app().purchasePricesShown;
    }
    PurchasePriceAction::announce();
    return 0;
}
