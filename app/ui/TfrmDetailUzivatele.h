#pragma once

#include "app/Users.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

// The user card "Uživatel": name, profile (upper case as typed), user number
// (fixed when editing) and the password twice, masked. F1 opens its help page.
class TfrmDetailUzivatele : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetailUzivatele(QWidget* parent = nullptr);

    void setValues(const UserValues& values, bool adding);
    UserValues values() const;

private:
    void okClicked();

    UserValues m_values;
    QLineEdit* m_jmeno;
    QLineEdit* m_profil;
    QSpinBox* m_uzivId;
    QLineEdit* m_heslo;
    QLineEdit* m_potvrzeni;
};

// The card as EditUser shows it: true after OK with the entered values.
bool showUserCard(UserValues& values, bool adding);
