#pragma once

#include "printing/MailClient.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The compose dialog "Zpráva e-mailu" of direct sending: the recipient and the
// attachments shown, the subject and the text filled from the templates of the
// settings and editable. "Odeslat" refuses an empty subject.
class TfrmMailZprava : public QDialog {
public:
    explicit TfrmMailZprava(const MailMessage& message, QWidget* parent = nullptr);

    // Subject and text as edited.
    void takeInto(MailMessage& message) const;

    QLineEdit* edtKomu = nullptr;
    QLineEdit* edtPredmet = nullptr;
    QPlainTextEdit* memZprava = nullptr;
    QLabel* lblPrilohy = nullptr;
    QPushButton* btnOdeslat = nullptr;
    QPushButton* btnStorno = nullptr;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
};
