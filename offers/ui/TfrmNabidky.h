#pragma once

#include "store/CardMode.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/ListWindowOpening.h"

#include <QDialog>
#include <functional>

class ListGrid;
class QAction;
class QCheckBox;
class QFrame;
class QToolButton;
class TfrmNabFiltr;
struct WindowPlacement;

// The offer list window "Seznam nabídek": the offers of the open firm coloured by
// state (bold while their validity expired), with the legend, the saved column
// layout, sorting by a title click, quick find, row marks, the filter dialog and
// the totals window. Created once and shown again by OpenOfferList; the work
// behind the buttons is done by OfferList.
class TfrmNabidky : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNabidky(QWidget* parent = nullptr);

    // Before showing: the mode, the grid on the list's row, the legend setting.
    void prepare(ListWindowMode mode);
    ListWindowMode mode() const { return m_mode; }
    ListGrid* grid() const { return m_grid; }
    // The filter dialog of this opening (owned by OpenOfferList).
    void setFilterDialog(TfrmNabFiltr* dialog) { m_filterDialog = dialog; }

    // UpdateOfferListButtons: the row commands only while the list has rows, "Filtr !"
    // while a filter is applied.
    void updateButtons();
    void applyLayout();
    void storeLayout();
    void setPlacement(WindowPlacement* placement) { m_placement = placement; }
    // Whether the legend panel is shown ("Legenda").
    bool legendShown() const;

    // The commands, as the buttons and keys run them.
    void addOffer();    // Přidat
    void editOffer();   // Opravit
    void copyOffer();   // Kopírovat
    void deleteOffer(); // Vyjmout
    void refreshList(); // Obnovit
    void filterList();  // Filtr
    void printOffer();  // Tisk
    void sumList();     // Ostatní » Součet
    void exportXml();   // Ostatní » Export do XML
    void newVersion();  // Ostatní » Nová verze (Alt+V): then the card of the new version
    void showHelp();    // F1

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildLegend();
    void runCard(CardMode mode);
    void sortColumn(int column);
    void applyPurchasePriceDisplay();
    void afterListChange();

    ListWindowMode m_mode = ListWindowMode::Browse;
    WindowPlacement* m_placement = nullptr;
    bool m_placed = false;
    double m_today = 0; // days since 30.12.1899, for the expired rows
    TfrmNabFiltr* m_filterDialog = nullptr;

    ListGrid* m_grid;
    QToolButton* m_close;
    QToolButton* m_add;
    QToolButton* m_edit;
    QToolButton* m_copy;
    QToolButton* m_delete;
    QToolButton* m_refresh;
    QToolButton* m_filter;
    QToolButton* m_print;
    QToolButton* m_other;
    QToolButton* m_help;
    BusyFlag m_busy; // one command of the window at a time
    QAction* m_sum;
    QAction* m_exportXml;
    QAction* m_newVersion;
    QCheckBox* m_legendCheck;
    QFrame* m_legend;
};

extern const char* const kOfferListHelpTopic; // "pgSezNab.htm"
