#pragma once

#include "offers/ItemPricing.h"
#include "offers/OfferItem.h"
#include "offers/ui/OfferItemDialogs.h"
#include "store/ui/LeaveQuestion.h"

#include <QDialog>
#include <vector>

class AmountBox;
class Dataset;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The item dialog "Položka nabídky". It holds the item being edited; every change
// the user makes to an amount, a list or the level goes to the item, runs the
// item's calculations (offers/ItemPricing) and shows the results in the other
// fields. Changes the dialog makes itself never react.
class TfrmPolozkaNab : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPolozkaNab(QWidget* parent = nullptr);

    // The opening: every control reset, the rate list rebuilt, then the item's
    // values. A new item from the price list is taken from row `priceListRow` of
    // `zasoby` (the price-list window's current row) with the level of the offer
    // applied; an existing one from the price list reads its Zasoby row for the
    // level list. Engine errors are reported; the dialog then offers the item's
    // own price only.
    void load(const OfferItem& item, CardMode mode, ItemOrigin origin,
              const OfferItemContext& context, const Dataset* zasoby = nullptr,
              int priceListRow = -1);

    // The item as the controls show it, with cenHladina the chosen level's code.
    OfferItem item() const;
    // The chosen row of the level list.
    const ItemLevelRow* chosenLevel() const;
    const std::vector<ItemLevelRow>& levels() const { return m_levels; }

    // The % calculator on the purchase (purchase true) or sale price.
    void adjustPrice(bool purchase);
    // F3: the identifier editor.
    void editIdentifiers();
    // Ctrl+Q: the purchase price, margin, rabat and profit shown or hidden.
    void applyPurchasePriceDisplay();

    // OK: refuses an empty description ("Musíte vyplnit popis položky.", focus on it).
    void accept() override;
    // Esc and Storno: asks before changed fields are dropped.
    void reject() override;

    QLabel* missingLevelLabel() const { return m_neexistuje; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildDescription();
    QWidget* buildPrices();
    QWidget* buildSummary();
    QWidget* buildPrinting();
    void connectReactions();
    void reset(bool fromPriceList);
    void fillRates(const QStringList& rates, double rate);
    double chosenRate() const;
    void fillLevels(int selected);
    void readInputs();
    // A quantity below the smallest one is shown as the quantity that will be
    // stored, with the reason; true when it was.
    bool showQuantityClamp();
    template <typename F> void react(QWidget* source, F&& calculation);
    void showTexts();
    void showValues(QWidget* source = nullptr);
    void showColours();
    void levelChosen(int index);
    void costItemClicked(bool checked);

    OfferItem m_item;
    std::vector<ItemLevelRow> m_levels;
    bool m_isNew = true;
    bool m_fromPriceList = false;
    bool m_focusQuantity = false;
    bool m_shownPurchasePrices = true;
    int m_updating = 0;
    FieldSnapshot m_loaded; // the fields as the dialog was first shown

    QLineEdit* m_popis;
    QLineEdit* m_katalog;
    QLineEdit* m_barCode;
    QLineEdit* m_plu;
    QLineEdit* m_zkratka;
    QLineEdit* m_identif;
    QPlainTextEdit* m_poznamka;

    AmountBox* m_nakCena;
    QPushButton* m_nakCenaCalc;
    QComboBox* m_sazba;
    AmountBox* m_prodCena;
    QPushButton* m_prodCenaCalc;
    QComboBox* m_typCeny;
    QComboBox* m_cenHlad;
    QLabel* m_neexistuje;
    QComboBox* m_zaok;
    AmountBox* m_marze;
    AmountBox* m_rabat;
    AmountBox* m_sleva;
    AmountBox* m_prodCenaPo;
    AmountBox* m_pocet;
    QLineEdit* m_textMj;

    QGroupBox* m_summary;
    QLabel* m_perItemTitle;
    QLabel* m_bdphMJ;
    QLabel* m_sdphMJ;
    QLabel* m_bdphPol;
    QLabel* m_sdphPol;
    AmountBox* m_ziskMJ;
    AmountBox* m_ziskPol;

    QSpinBox* m_poradi;
    QFrame* m_costBar;
    QCheckBox* m_naklad;
    QCheckBox* m_volitelna; // "volitelná položka"
    QCheckBox* m_ignor;

    QList<QWidget*> m_purchaseParts;
};
