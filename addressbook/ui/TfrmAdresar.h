#pragma once

#include "store/CardMode.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/ListWindowOpening.h"

#include <QDialog>
#include <functional>

class ListGrid;
class QToolButton;
struct WindowPlacement;

// The address list window "Adresář firem": the addresses of the open firm in a
// grid with the saved column layout, sorting by a title click, quick find and row
// marks. It is created once and shown again by OpenAddressList, for browsing or
// for selecting an address (OK hands the current row to the caller). The work
// behind the buttons is done by AddressList.
class TfrmAdresar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdresar(QWidget* parent = nullptr);

    // Before showing: the mode (OK only when selecting), the grid on the list's row.
    void prepare(ListWindowMode mode);
    ListWindowMode mode() const { return m_mode; }
    ListGrid* grid() const { return m_grid; }

    // UpdateAddressListButtons: the row commands only while the list has rows.
    void updateButtons();
    // The columns and the sort mark from the profile of the open firm.
    void applyLayout();
    // The columns the user left, into the profile (saved at the program's end).
    void storeLayout();
    // Where the window was left ("Seznam adresáře - ..."), applied when it is first
    // shown and updated when it closes.
    void setPlacement(WindowPlacement* placement) { m_placement = placement; }

    // The commands, as the buttons and keys run them.
    void confirmRow(); // OK (selection mode)
    void runCard(CardMode mode);
    void addAddress();    // Přidat
    void editAddress();   // Opravit
    void copyAddress();   // Kopírovat
    void deleteAddress(); // Vyjmout
    void refreshList();   // Obnovit
    void printList();     // Tisk
    void exportXml();     // Ostatní » Export do XML
    void showHelp();      // F1

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* makeButton(const QString& text, const char* name, const QString& hint, int icon);
    QWidget* buildToolbar();
    void activated();
    void sortColumn(int column);

    ListWindowMode m_mode = ListWindowMode::Browse;
    WindowPlacement* m_placement = nullptr;
    bool m_placed = false;

    ListGrid* m_grid;
    QToolButton* m_ok;
    QToolButton* m_close;
    QToolButton* m_add;
    QToolButton* m_edit;
    QToolButton* m_copy;
    QToolButton* m_delete;
    QToolButton* m_refresh;
    QToolButton* m_print;
    QToolButton* m_other;
    QToolButton* m_help;
    BusyFlag m_busy; // one command of the window at a time
};
