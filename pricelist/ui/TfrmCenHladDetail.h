#pragma once

#include "pricelist/PriceLevels.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The card of a price level "Cenová hladina". Shown for a level of the list, or
// for a level row of a price group card: then code and name are read-only and the
// check box "převzít nastavení z původní cenové hladiny" is shown; while it is
// checked the level's parameters cannot be changed here.
class TfrmCenHladDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCenHladDetail(QWidget* parent = nullptr);

    void setValues(const PriceLevelValues& values);
    PriceLevelValues values() const; // the ID of the values last set is kept
    // The card of a group's level row, with the take-over mark.
    void setGroupRow(bool prevzato);
    bool prevzato() const;
    // False: another user edits the level; OK is disabled.
    void setCanSave(bool canSave);

private:
    void okClicked();
    void updateControls();

    PriceLevelValues m_values;
    bool m_groupRow = false;
    QLineEdit* m_zkratka;
    QLineEdit* m_nazev;
    QLabel* m_hodnotaLabel;
    QDoubleSpinBox* m_hodnota;
    QLabel* m_typLabel;
    QComboBox* m_typ;
    QLabel* m_vychLabel;
    QComboBox* m_vych;
    QComboBox* m_zaok;
    QComboBox* m_typCeny;
    QCheckBox* m_fixni;
    QCheckBox* m_prevzit;
    QPushButton* m_ok;
};
