#pragma once

#include "printing/PriceListPrintData.h"
#include "store/ui/CommandBoundary.h"

#include <QDialog>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

// "Tisk - export ceníku": which sheets and groups go out, the dealer price
// columns, an own heading, print or export; the last used settings per user and
// named settings. OK fills the print tables and opens the print window (modules
// 2/3, or 102/103 for the export). The state and its routines are in
// PriceListPrintSetup; the window shows it and copies the user's changes back.
class TfrmTiskExpCeniku : public QDialog {
    Q_OBJECT
public:
    // `setup` was opened (PriceListPrintSetup::open) and outlives the window.
    explicit TfrmTiskExpCeniku(PriceListPrintSetup& setup, QWidget* parent = nullptr);

    // The controls from the setup's settings and lists, then the enabled states.
    void showSettings();
    // The controls into the setup's settings and lists.
    void takeSettings();
    // The enabled states of the controls (refreshed after every choice).
    void updateControls();

    // The commands.
    void loadNamed();         // "Načíst nastavení"
    void saveUnderCurrent();  // "Uložit pod současným názvem"
    void saveUnderNew();      // "Uložit pod novým názvem"
    void standard();          // "Standard"
    void chooseColumn(int n); // "..." of column n (0-based)
    void okClicked();

private:
    PriceListPrintSetup& m_setup;
    BusyFlag m_busy;

    QRadioButton* m_aktualniList;
    QRadioButton* m_vsechnyListy;
    QRadioButton* m_vybraneListy;
    QListWidget* m_listy;
    QCheckBox* m_netisknoutNazev;
    QGroupBox* m_skupinyBox;
    QRadioButton* m_vsechnySkup;
    QRadioButton* m_vybraneSkup;
    QListWidget* m_skupiny;
    QLabel* m_skupinyVypnute;
    QLabel* m_filtrPol;
    QCheckBox* m_dealersky;
    std::array<QLabel*, 6> m_cena{};
    std::array<QToolButton*, 6> m_vyberCeny{};
    std::array<QComboBox*, 6> m_typCeny{};
    std::array<QLineEdit*, 6> m_nadpis{};
    QCheckBox* m_tisknoutZPC;
    QCheckBox* m_vlastniNadpis;
    QLineEdit* m_vlastniNadpisText;
    QRadioButton* m_tiskCeniku;
    QRadioButton* m_exportCeniku;
    QLabel* m_nazevNastaveni;
    QPushButton* m_ok;
    QPushButton* m_ulozit;
    QAction* m_ulozitSoucasny;
};

// The price-list window's "Tisk": the settings window over the price-list
// window's state (its active sheet, group panel, sorts and item filter).
void OpenPriceListPrint(const PriceListPrintView& view);
// Fills the print tables from the setup and opens the print window with its
// module; the tables are closed afterwards. 0, or -1 when the user cancelled
// (the print window is then not opened).
int BuildPriceListPrintData(PriceListPrintSetup& setup);
