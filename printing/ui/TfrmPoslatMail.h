#pragma once

#include "printing/MailSettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog "Odeslat e-mail": the recipient's address and whether the offer's
// documents go along. OK refuses an empty or malformed address.
class TfrmPoslatMail : public QDialog {
public:
    explicit TfrmPoslatMail(MailPages pages, QWidget* parent = nullptr);

    QLineEdit* edtEmail = nullptr;
    QCheckBox* chckDokumenty = nullptr;
    QLabel* lblInformace = nullptr; // the help strip with the link "informace"
    QPushButton* btnOK = nullptr;
    QPushButton* btnStorno = nullptr;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
};
