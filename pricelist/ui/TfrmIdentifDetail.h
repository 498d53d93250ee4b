#pragma once

#include "pricelist/Identifiers.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The identifier card "Identifikátor": code, name and the switch that leaves the
// identifier out of the offers' breakdown. OK trims the code and refuses an empty
// one and one with "_"; whether the code is free is checked by EditIdentifier.
class TfrmIdentifDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmIdentifDetail(QWidget* parent = nullptr);

    void setValues(const IdentifierValues& values);
    IdentifierValues values() const;
    // Another user edits the identifier: nothing can be saved.
    void setReadOnly(bool readOnly);

private:
    void okClicked();

    QLineEdit* m_zkratka;
    QLineEdit* m_popis;
    QCheckBox* m_nepouzivat;
    QPushButton* m_ok;
};
