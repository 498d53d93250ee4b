#pragma once

#include "pricelist/PriceGroups.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The card of a price group "Karta cenové skupiny": the group's code and name,
// the settings of its items' basic price, and its price levels in the grid
// grCenHladAdd. It edits a PriceGroupCard; its OK runs the card's check and stays
// open while the check refuses or repairs the level rows.
class TfrmCenSkupDetail : public QDialog {
    Q_OBJECT
public:
    TfrmCenSkupDetail(PriceGroupCard& card, bool canSave, QWidget* parent = nullptr);

    // Shows the card's level rows again (after they changed in the card).
    void refreshLevels(int selectRow = -1);
    QTableWidget* levelGrid() const { return m_levels; }

private:
    void loadControls();
    void storeControls();
    void updateSettingsBox();
    int currentLevelRow() const;
    void addLevel();
    void editLevel();
    void editOriginalLevel();
    void removeLevel();
    void okClicked();
    void run(void (TfrmCenSkupDetail::*action)());

    PriceGroupCard& m_card;
    QLineEdit* m_zkratka;
    QLineEdit* m_nazev;
    QComboBox* m_typCeny;
    QComboBox* m_zaok;
    QDoubleSpinBox* m_marze;
    QDoubleSpinBox* m_rabat;
    QCheckBox* m_prepocitat;
    QComboBox* m_typHodnoty;
    QCheckBox* m_vlastni;
    QGroupBox* m_levelBox;
    QTableWidget* m_levels;
    QPushButton* m_pridatHlad;
    QPushButton* m_upravit;
    QPushButton* m_upravitPuvodni;
    QPushButton* m_vyjmout;
    QPushButton* m_ok;
};
