#pragma once

#include "pricelist/Sheets.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The group card "Ceníková skupina": the group's name and its code (upper case).
// OK refuses an empty name and stays open; a card of a group edited elsewhere has
// OK disabled.
class TfrmKartaSkupiny : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKartaSkupiny(QWidget* parent = nullptr);

    void setValues(const GroupCardValues& values);
    QString nazev() const;
    QString kod() const;

    void accept() override;

private:
    QLineEdit* m_nazev;
    QLineEdit* m_kod;
    QPushButton* m_ok;
};
