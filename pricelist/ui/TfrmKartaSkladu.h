#pragma once

#include "pricelist/Sheets.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The sheet card "Ceníkový list": the sheet's name. OK refuses an empty name and
// stays open; a card of a sheet edited elsewhere has OK disabled.
class TfrmKartaSkladu : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKartaSkladu(QWidget* parent = nullptr);

    void setValues(const SheetCardValues& values);
    QString nazev() const;

    void accept() override;

private:
    QLineEdit* m_nazev;
    QPushButton* m_ok;
};
