#include "app/ui/MainWindows.h"

#include "addressbook/ui/AddressListWindow.h"
#include "app/FirmList.h"
#include "app/Startup.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmNastaveni.h"
#include "app/ui/TfrmNovaFirma.h"
#include "app/ui/TfrmPrihlaseni.h"
#include "app/ui/TfrmSeznamFirem.h"
#include "app/ui/TfrmVyberLocNet.h"
#include "offers/ui/OfferListWindow.h"
#include "offers/ui/TfrmInformace.h"
#include "pricelist/ui/BulkDialogs.h"
#include "pricelist/ui/FilterDialogs.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "pricelist/ui/PriceListWindow.h"
#include "store/FirmSettings.h"
#include "store/Ui.h"
#include "store/WindowPlacements.h"
#include "store/ui/PurchasePriceAction.h"

#include <QApplication>
#include <QCoreApplication>

MainWindows::MainWindows(TfrmMain* main) : m_main(main)
{
    setWindows(this);
    // The item filter's "..." button chooses a price group from the list.
    setPriceGroupChooser(ChoosePriceGroup);
    // The bulk operations of the price list list what they skipped in the
    // information window.
    setBulkInformationWindow([](const QStringList& lines) {
        TfrmInformace window(QApplication::activeWindow());
        window.setLines(lines);
        ui().exec(window);
    });
    // "Ceník": the price list for browsing; its lists are closed again afterwards.
    m_main->setModuleAction(TfrmMain::Module::Cenik, [] {
        OpenPriceList(ListWindowMode::Browse, true, PriceListKeep::Normal);
    });
    setPriceListPlacement(&currentWindowPlacements().priceList);
    // "Adresář": the address list for browsing; its query is closed again afterwards.
    m_main->setModuleAction(TfrmMain::Module::Adresar,
                            [] { OpenAddressList(ListWindowMode::Browse, true, 0); });
    setAddressListPlacement(&currentWindowPlacements().addressList);
    // "Nabídky": the offer list for browsing; its query is closed again afterwards.
    m_main->setModuleAction(TfrmMain::Module::Nabidky,
                            [] { OpenOfferList(ListWindowMode::Browse, true); });
    setOfferListPlacement(&currentWindowPlacements().offerList);
}

MainWindows::~MainWindows()
{
    setWindows(nullptr);
}

bool MainWindows::askDataFolder(DataFolderChoice& choice)
{
    TfrmVyberLocNet dialog(m_main);
    dialog.setChoice(choice);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}

bool MainWindows::askPassword(QString& password)
{
    TfrmPrihlaseni dialog(m_main);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    password = dialog.password();
    return true;
}

bool MainWindows::askNewFirm(NewFirmChoice& choice)
{
    TfrmNovaFirma dialog(m_main);
    dialog.setChoice(choice);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}

int MainWindows::openFirmList()
{
    FirmList list;
    list.build();
    TfrmSeznamFirem dialog(list, m_main);
    ui().exec(dialog);
    switch (dialog.outcome()) {
    case TfrmSeznamFirem::Outcome::OpenFirm:
        if (list.open(dialog.chosenRow()) != 0) {
            quitApplication(); // the open routine has said that the program ends
            return 0;
        }
        return 1;
    case TfrmSeznamFirem::Outcome::DataFolderRedirected:
        quitApplication(); // Run.ini keeps the new data folder: no orderly end
        return 0;
    case TfrmSeznamFirem::Outcome::MaintenanceStarted:
        EndProgram();
        return 0;
    case TfrmSeznamFirem::Outcome::Cancelled:
        break;
    }
    return 0;
}

void MainWindows::showFirmName(const QString& name)
{
    m_main->setFirmName(name);
    // The name is shown after every firm opening and settings save, when the
    // firm's logo and the purchase-price display have just been read or changed too.
    m_main->setLogo(firmSettings().logo);
    SetPurchasePriceDisplay(false);
}

void MainWindows::showUserName(const QString& name)
{
    m_main->setUserName(name);
}

void MainWindows::openSettings()
{
    LoadSettings(true);
}

void MainWindows::reloadNotes()
{
    m_main->reloadNotes();
}

void MainWindows::quitApplication()
{
    m_quitRequested = true;
    m_main->allowClose();
    QCoreApplication::exit(0); // no effect before the event loop runs: start-up checks the flag
}
