#include "offers/ui/OfferListWindow.h"

#include "offers/OfferList.h"
#include "offers/ui/TfrmNabFiltr.h"
#include "offers/ui/TfrmNabidky.h"
#include "store/DataAccess.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/Ui.h"

#include <QApplication>
#include <QPointer>
#include <memory>

namespace {

QPointer<TfrmNabidky> g_window;
WindowPlacement* g_placement = nullptr;

QWidget* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmMain"))
            return top;
    return nullptr;
}

} // namespace

TfrmNabidky* offerListWindow()
{
    return g_window.data();
}

void setOfferListPlacement(WindowPlacement* placement)
{
    g_placement = placement;
    if (g_window)
        g_window->setPlacement(placement);
}

void UpdateOfferListButtons()
{
    if (g_window)
        g_window->updateButtons();
}

int OpenOfferList(int mode, bool closeAfter)
{
    OfferList& list = offerList();
    if (!g_window) {
        g_window = new TfrmNabidky(mainWindow());
        g_window->setPlacement(g_placement);
    }
    TfrmNabidky* window = g_window.data();
    // The filter dialog lives while the list is open: its settings survive between
    // filter calls and are gone with the next opening.
    std::unique_ptr<TfrmNabFiltr> filterDialog;
    try {
        WorkingScope working(QStringLiteral("Načítám seznam Nabídek\rprosím čekejte..."));
        filterDialog = std::make_unique<TfrmNabFiltr>(window);
        window->setFilterDialog(filterDialog.get());
        window->applyLayout(); // the profile of the firm now open
        list.open();
        window->prepare(mode);
    } catch (const DbError& e) {
        window->setFilterDialog(nullptr);
        reportEngineError(e); // the working window is gone by now
        return QDialog::Rejected;
    }

    const int result = ui().exec(*window);

    list.remember();
    firmProfile().legendShown = window->legendShown();
    if (closeAfter)
        list.close();
    window->setFilterDialog(nullptr);
    return result;
}
