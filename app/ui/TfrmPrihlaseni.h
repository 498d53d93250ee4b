#pragma once

#include <QDialog>

class QLineEdit;

// The login dialog "Přihlášení": the password alone decides who is logged in.
class TfrmPrihlaseni : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxPasswordLength = 15;

    explicit TfrmPrihlaseni(QWidget* parent = nullptr);
    QString password() const;
    QLineEdit* passwordField() const { return m_heslo; }

private:
    QLineEdit* m_heslo;
};
