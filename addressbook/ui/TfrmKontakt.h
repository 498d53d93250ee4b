#pragma once

#include "store/ui/LeaveQuestion.h"

#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "Kontakt adresy": one contact person of the address card's contact table.
class TfrmKontakt : public QDialog {
    Q_OBJECT
public:
    // `values` fill the fields (the thirteen data fields of a contact).
    explicit TfrmKontakt(const QVariantMap& values, QWidget* parent = nullptr);
    QVariantMap values() const;

    void accept() override; // refuses an empty surname
    void reject() override; // asks before edits are dropped

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendMail();

    FieldSnapshot m_loaded; // the fields as the dialog opened

    QComboBox* cbxTitulPred;
    QComboBox* cbxTitulZa;
    QLineEdit* edtPrijmeni;
    QLineEdit* edtJmeno;
    QLineEdit* edtUlice;
    QLineEdit* edtPSC;
    QLineEdit* edtMisto;
    QLineEdit* edtFunkce;
    QLineEdit* edtTelefon;
    QLineEdit* edtMobil;
    QLineEdit* edtEmail;
    QPlainTextEdit* memPoznamka;
    QCheckBox* chckZobrazit;
};
