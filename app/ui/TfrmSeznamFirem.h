#pragma once

#include <QDialog>

class FirmList;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The list of firms "Seznam firem": the firm databases of the data folder. The
// window shows a FirmList and calls its routines from the buttons; what follows
// its closing (opening the firm, ending the program) is up to the caller.
class TfrmSeznamFirem : public QDialog {
    Q_OBJECT
public:
    enum class Outcome {
        Cancelled,            // "Storno"
        OpenFirm,             // "Otevřít" (also after a new firm was added): chosenRow()
        DataFolderRedirected, // the program must end without the orderly end
        MaintenanceStarted,   // the maintenance tool runs: the program ends in order
    };

    explicit TfrmSeznamFirem(FirmList& list, QWidget* parent = nullptr);

    Outcome outcome() const { return m_outcome; }
    int chosenRow() const { return m_chosenRow; } // index into list.rows()
    int currentRow() const;                       // selected row of the grid, or -1

    // Refills the grid from the list and selects `row` (or the open firm's row).
    void reload(int row = -1);

private:
    void refreshButtons();
    void openSelected();
    void addNewFirm();
    void addDemo();
    void deleteFirm();
    void redirectDataFolder();
    void startMaintenanceTool();

    FirmList& m_list;
    Outcome m_outcome = Outcome::Cancelled;
    int m_chosenRow = -1;

    QTableWidget* m_grid;
    QLineEdit* m_slozka;
    QPushButton* m_otevrit;
    QPushButton* m_storno;
    QPushButton* m_pridat;
    QPushButton* m_vyjmout;
    QPushButton* m_opravit;
    QPushButton* m_demo;
};
