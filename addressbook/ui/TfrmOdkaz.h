#pragma once

#include "store/CardMode.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The document link dialog of the address card (kind 1) and the offer card
// (kind 2): a description, a link to a file and, for a new link, whether the
// file is copied into the owner's shared folder when the card is saved.
class TfrmOdkaz : public QDialog {
    Q_OBJECT
public:
    // `ownerId`: the address or offer whose shared folder "%SDILENA_SLOZKA%" means;
    // `mode` New or Edit.
    TfrmOdkaz(int kind, qint64 ownerId, CardMode mode, const QString& popis, const QString& link,
              QWidget* parent = nullptr);

    QString popis() const;
    QString link() const;
    bool copyFile() const;

    void accept() override; // the link must be given and point to a file (or be confirmed)
    // The file choice ("Výběr souboru z disku"); also runs by itself when a new link opens.
    void chooseFile();

    // The folder the file choice starts in, kept for the program run.
    static QString& lastFolder();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_kind;
    qint64 m_ownerId;
    bool m_adding;
    bool m_chosenOnShow = false;
    QLineEdit* edtPopis;
    QLineEdit* edtOdkaz;
    QPushButton* btnVyberSoubor;
    QCheckBox* chckZkopirovat;
    QLabel* lblSdilenySoubor;
    QLineEdit* edtSdilenySoubor;
};
