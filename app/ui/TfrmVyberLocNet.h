#pragma once

#include "app/AppWindows.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QToolButton;

// The data folder dialog "Umístění datové složky": the data folder on this
// computer (DATA/ beside the program) or a shared network folder.
class TfrmVyberLocNet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVyberLocNet(QWidget* parent = nullptr);

    void setChoice(const DataFolderChoice& choice);
    DataFolderChoice choice() const;
    QString localPath() const; // the local data folder shown read-only

    // OK: a network folder must exist, otherwise the dialog stays open.
    void accept() override;

private:
    void updateEnabled();
    void chooseFolder();

    QRadioButton* m_lokalni;
    QRadioButton* m_sitova;
    QLineEdit* m_lokalniCesta;
    QLineEdit* m_sitovaCesta;
    QToolButton* m_vybrat;
};
