#pragma once

#include "import/ImportDefinitions.h"
#include "import/ImportSettings.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QGroupBox;

// "Nastavení importu": one import definition, with the price-list page, the
// address page or the plain-text page by its kind. The window lives as long as
// the import window, so its column lists stay between definitions.
class TfrmImportNastaveni : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportNastaveni(QWidget* parent = nullptr);

    // The form of EditImportDefinition: shows the definition modally; true on OK
    // with the edited values in `edit`.
    bool run(ImportDefinitionEdit& edit);

    // Puts a definition into the controls (resetting them first) and reads them
    // back; run() uses both, screenshots and tests too.
    void load(const ImportDefinitionEdit& edit);
    void store(ImportDefinitionEdit& edit);

    // The discovered columns offered by every column choice of the page (the texts
    // already chosen stay).
    void setColumns(const QStringList& columns);

private:
    struct Row {
        QCheckBox* check = nullptr;
        QComboBox* source = nullptr;
        QStackedWidget* value = nullptr;
        QComboBox* column = nullptr;
        QLineEdit* fixedText = nullptr;
        QDoubleSpinBox* fixedNumber = nullptr;
        QComboBox* extra = nullptr; // Hodnota: marže/rabat; ProdCena: bez daně/s daní
    };

    QWidget* buildPriceListPage();
    QWidget* buildAddressPage();
    Row makeRow(QWidget* parent, const ImportFieldTarget& target, const char* name);
    void layRows(class QGridLayout* grid, Row* rows, int count, int firstRow);
    void readControls();
    void writeControls();
    void applyState();
    void changed();
    QList<Row*> pageRows();

    void browseFile();
    void chooseTable();
    void afterSourceOpened();
    void openSourceColumns();
    void chooseNewSheet();
    void chooseNewGroup();
    void chooseFilterSheet();
    void chooseFilterGroup();
    void choosePriceGroup();
    void editIdentifiers();
    void choosePriceLevel();
    void accept() override;

    ImportDefinitionEdit m_edit;
    ImportDefinitionSettings& m_s = m_edit.settings;
    bool m_loading = false;

    QPushButton* m_ok;
    QLineEdit* m_nazev;
    QLineEdit* m_typ;
    QComboBox* m_zdroj;
    QLineEdit* m_soubor;
    QLabel* m_tabulkaLabel;
    QLineEdit* m_tabulka;
    QPushButton* m_tabulkaButton;
    QStackedWidget* m_pages;

    // price list
    std::array<Row, ItemFieldCount> m_items;
    QLabel* m_sazbaNove = nullptr; // the rate new items get without a VAT row
    QRadioButton* m_pridatVse;
    QRadioButton* m_porovnavat;
    QComboBox* m_reference;
    QLabel* m_referenceLabel;
    QCheckBox* m_novaPolozka;
    QLineEdit* m_list;
    QLineEdit* m_skupina;
    QPushButton* m_listButton;
    QPushButton* m_skupinaButton;
    QGroupBox* m_filterBox;
    QCheckBox* m_filtr;
    QCheckBox* m_filtrList;
    QLineEdit* m_filtrListNazev;
    QPushButton* m_filtrListButton;
    QCheckBox* m_filtrSkupina;
    QLineEdit* m_filtrSkupinaNazev;
    QPushButton* m_filtrSkupinaButton;
    QLabel* m_filtrVypnuty;
    QCheckBox* m_nastavNaNove;
    QCheckBox* m_cenSkup;
    QLineEdit* m_cenSkupKod;
    QPushButton* m_cenSkupButton;
    QPushButton* m_cenSkupClear;
    qint64 m_lastPriceGroup = 0;
    QCheckBox* m_identif;
    QLineEdit* m_identifText;
    QPushButton* m_identifButton;
    QCheckBox* m_zaok;
    QComboBox* m_zaokValue;
    QCheckBox* m_typCeny;
    QComboBox* m_typCenyValue;
    QCheckBox* m_prepocitat;
    QComboBox* m_prepocitatValue;
    QComboBox* m_prepocPodle;

    // addresses
    std::array<Row, AddressFieldCount> m_addresses;
    QRadioButton* m_pridatVseAdr;
    QRadioButton* m_porovnavatAdr;
    QComboBox* m_referenceAdr;
    QCheckBox* m_novaAdresa;
    QCheckBox* m_nastavNaNoveAdr;
    QCheckBox* m_cenHlad;
    QLineEdit* m_cenHladKod;
    QPushButton* m_cenHladButton;
    QPushButton* m_cenHladClear;

    // plain text
    QPlainTextEdit* m_text;
};
