#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// "Vyberte importní tabulku": the tables and sheets of an import source.
class TfrmDBTabulky : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDBTabulky(const QStringList& names, QWidget* parent = nullptr);
    QString current() const;

    // ChooseSourceTable: -1 without an open source; otherwise the dialog's result
    // (1 = OK) with the chosen name in `chosen`.
    static int choose(QString& chosen, QWidget* parent);

private:
    QTreeWidget* m_list;
    QPushButton* m_ok;
};
