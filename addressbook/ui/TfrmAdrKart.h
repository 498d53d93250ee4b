#pragma once

#include "store/ui/CommandBoundary.h"
#include "store/ui/LeaveQuestion.h"

#include <QDialog>
#include <QMap>

class AddressCard;
class DatasetModel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

// "Karta adresy": edits the address card model; the model writes on OK.
class TfrmAdrKart : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdrKart(AddressCard& card, QWidget* parent = nullptr);

    void accept() override; // validates the name
    void reject() override; // asks before changed fields are dropped

    // The card's commands, callable from tests as the buttons call them.
    void addContact();
    void editContact();
    void removeContact();
    void addDocument();
    void editDocument();
    void removeDocument();
    void openDocument();
    void choosePriceLevel();
    // "Načíst z ARES" (and Enter in a changed IČO): the firm's data from the
    // registry into the edits, after the comparison (FillFromRegistry).
    void loadFromRegistry();
    // A click on a sortable column title: the table is ordered by that field and
    // the column moves to the first place after the frozen ones.
    void sortGrid(QTableView* grid, DatasetModel* model, int column, int firstPlace);

    QLineEdit* edit(const QString& column) const { return m_edits.value(column); }
    QTabWidget* upperPages() const { return pcAdresa; }
    QTabWidget* lowerPages() const { return pcKontakty; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshButtons();
    void reloadContacts();
    void reloadDocuments();
    void syncCurrentRows();
    QPushButton* registryButton();

    AddressCard& m_card;
    FieldSnapshot m_loaded;            // the fields as the card opened
    QMap<QString, QLineEdit*> m_edits; // by column of Adresar
    QPlainTextEdit* memPoznamka;
    QTabWidget* pcAdresa;
    QTabWidget* pcKontakty;
    QTableView* grKontakty;
    QTableView* grDokumenty;
    DatasetModel* m_contactModel;
    DatasetModel* m_documentModel;
    QPushButton* btnOK;
    QPushButton* btnOpravitKont;
    QPushButton* btnVyjmoutKont;
    QPushButton* btnOtevritDoc;
    QPushButton* btnOpravitDoc;
    QPushButton* btnSmazatDoc;
    BusyFlag m_busy;
};
