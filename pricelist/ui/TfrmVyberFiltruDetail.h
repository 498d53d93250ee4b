#pragma once

#include <QDialog>

class QLineEdit;

// The name dialog "Nastavení" of a named setting. OK refuses an empty name.
class TfrmVyberFiltruDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVyberFiltruDetail(QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const;

private:
    void okClicked();

    QLineEdit* m_nazev;
};
