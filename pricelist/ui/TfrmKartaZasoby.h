#pragma once

#include "store/ui/LeaveQuestion.h"

#include <QDialog>

class ItemCard;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

// The item card "Položka ceníku": the descriptive fields, the price page (purchase
// price, VAT rate, basic sale price, rounding, margin and rabat, price group, price
// levels and the profit calculator) and the picture page (F2). The card edits an
// ItemCard, which holds the values and recomputes the prices; every change of a
// control goes to it and the card then shows what it computed. EditItemCard opens
// the card and saves it after OK.
class TfrmKartaZasoby : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKartaZasoby(ItemCard& card, QWidget* parent = nullptr);

    // OK disabled: another user edits the item.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Shows every value of the card (after loading or resetting it).
    void showValues();
    // Ctrl+Q: the purchase price, margins and rabats, the recalculation and the
    // profit calculator shown or hidden.
    void applyPurchasePriceDisplay();
    // F2: price page <-> picture page.
    void togglePage();
    bool picturePageShown() const;
    // F3: the identifier editor.
    void editIdentifiers();
    // The picture page's buttons.
    void choosePicture();
    void clearPicture();
    void showPictureExternally();
    void showPictureStoreInfo();
    // The price group buttons.
    void choosePriceGroup();
    void cancelPriceGroup();
    // A double-click on a level row: the fixed level price dialog.
    void editLevelPrice(int row);
    // The quantity of the profit calculator.
    void setProfitQuantity(double quantity);

    // OK: refuses an empty description (the message, focus on it), otherwise takes
    // the descriptive fields into the card and closes with OK.
    void accept() override;
    // Esc and Storno: asks before changed fields are dropped.
    void reject() override;

    ItemCard& card() const { return m_card; }
    QLineEdit* descriptionEdit() const { return m_popis; }
    QPushButton* okButton() const { return m_ok; }
    QTableWidget* levelGrid() const { return m_levels; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildDescription();
    QWidget* buildPricePage();
    QWidget* buildPicturePage();
    void connectReactions();
    // Shows the card's values in every control except `source`, which the user is editing.
    void showPricing(QWidget* source = nullptr);
    void showLevels();
    void showProfit();
    void showPicture();
    void takeDescriptive();
    QDoubleSpinBox* makeNumber(const char* name, int decimals, bool readOnly = false);
    template <typename F> void react(QWidget* source, F&& change);

    ItemCard& m_card;
    bool m_readOnly = false;
    FieldSnapshot m_loaded; // the fields as the card was first shown
    int m_updating = 0;
    bool m_shownPurchasePrices = true;
    double m_profitQuantity = 1;

    // descriptive fields
    QLineEdit* m_popis;
    QLineEdit* m_katalog;
    QLineEdit* m_barCode;
    QLineEdit* m_plu;
    QLineEdit* m_zkratka;
    QLineEdit* m_textMj;
    QLineEdit* m_identif;
    QComboBox* m_dostupnost;
    QPlainTextEdit* m_poznamka;

    // price page
    QStackedWidget* m_pages;
    QList<QWidget*> m_purchaseParts; // hidden while purchase prices are hidden
    QDoubleSpinBox* m_nakCena;
    QComboBox* m_sazba;
    QDoubleSpinBox* m_cena1;
    QComboBox* m_typCeny1;
    QDoubleSpinBox* m_cena2;
    QComboBox* m_typCeny2;
    QComboBox* m_zaok;
    QDoubleSpinBox* m_marze;
    QDoubleSpinBox* m_rabat;
    QDoubleSpinBox* m_skutMarze;
    QDoubleSpinBox* m_skutRabat;
    QCheckBox* m_prepocitat;
    QComboBox* m_typHodnoty;
    QPushButton* m_prepocitatZnovu;
    QLineEdit* m_cenSkupina;
    QToolButton* m_vyberCenSkup;
    QToolButton* m_zrusitCenSkup;
    QTableWidget* m_levels;
    QLabel* m_noLevels;
    QGroupBox* m_profitBox;
    QDoubleSpinBox* m_pocet;
    QLabel* m_zisk;
    QLabel* m_ziskHladinaLabel;
    QLabel* m_ziskHladina;

    // picture page
    QLineEdit* m_obrazek;
    QLabel* m_image;
    QLabel* m_missing;
    QPushButton* m_vyberObrazek;
    QPushButton* m_zrusitObrazek;
    QPushButton* m_zobrazitObrazek;

    QPushButton* m_pageButton;
    QPushButton* m_ok;
    QPushButton* m_storno;
};
