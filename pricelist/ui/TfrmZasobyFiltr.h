#pragma once

#include "pricelist/ItemFilter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// The item filter dialog "Filtr" of the price-list window: the filter switch and
// the conditions on description, catalogue number, identifiers, price group and
// availability. One instance lives as long as one opening of the price-list
// window and shows the conditions last accepted.
class TfrmZasobyFiltr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZasobyFiltr(QWidget* parent = nullptr);

    // Fills the controls.
    void showConditions(const ItemFilter& conditions);
    // The conditions the controls show.
    ItemFilter conditions() const;

    // Enables each condition's edits and buttons while its check box is checked;
    // disabled controls keep their contents.
    void UpdateFilterControls();

    void editIdentifiers();
    void choosePriceGroup();
    void clearPriceGroup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();

    QCheckBox* m_aktivni;
    QCheckBox* m_popisPol;
    QLineEdit* m_popisPolText;
    QCheckBox* m_popisPolCast;
    QCheckBox* m_katalog;
    QLineEdit* m_katalogText;
    QCheckBox* m_katalogCast;
    QCheckBox* m_identif;
    QLineEdit* m_identifText;
    QToolButton* m_vyberIdentif;
    QCheckBox* m_cenSkup;
    QLineEdit* m_cenSkupText;
    qint64 m_cenSkupId = 0;
    QToolButton* m_vyberCenSkup;
    QToolButton* m_zrusitCenSkup;
    QCheckBox* m_dostupnost;
    QComboBox* m_dostupnostList;
};
