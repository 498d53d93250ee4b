#pragma once

#include "addressbook/PostalCodes.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The card of one postal code "Detail PSČ". OK removes the spaces from the code
// and stays open while the code or the place is empty.
class TfrmPscDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPscDetail(QWidget* parent = nullptr);

    void setValues(const PostalCodeValues& values);
    PostalCodeValues values() const; // the ID of the values last set is kept
    // False: another user edits the row; OK is disabled.
    void setCanSave(bool canSave);

private:
    void okClicked();

    PostalCodeValues m_values;
    QLineEdit* m_psc;
    QLineEdit* m_misto;
    QPushButton* m_ok;
};
