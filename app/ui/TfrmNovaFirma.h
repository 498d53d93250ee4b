#pragma once

#include "app/AppWindows.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "Nová firma": where a new firm lives, a file of the data folder or a database
// on a server (server, port, database, user, password, TLS). OK checks the server
// values (FirmList::checkNewServerFirm) and stays open with the warning when
// they cannot be used.
class TfrmNovaFirma : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNovaFirma(QWidget* parent = nullptr);

    void setChoice(const NewFirmChoice& choice);
    NewFirmChoice choice() const;

    void accept() override;

private:
    void updateEnabled();

    QRadioButton* m_soubor;
    QRadioButton* m_server;
    QGroupBox* m_serverBox;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_databaze;
    QLineEdit* m_uzivatel;
    QLineEdit* m_heslo;
    QCheckBox* m_ulozitHeslo;
    QComboBox* m_tls;
};
