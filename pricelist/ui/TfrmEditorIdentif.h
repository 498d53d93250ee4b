#pragma once

#include <QDialog>
#include <QString>

class Dataset;
class DatasetModel;
class QPushButton;
class QTableView;

// The per-record identifier editor "Editor položek": the codes of one record
// (the table mtIdentif) with "Přidat" (from the list of identifiers) and
// "Vyjmout". OK builds the record's identifier string and refuses one longer
// than the field holds.
class TfrmEditorIdentif : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorIdentif(Dataset& codes, QWidget* parent = nullptr);

    // The string built on OK.
    const QString& identifierString() const { return m_string; }

    void addFromList();
    void removeCurrent();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();
    void refreshButtons();

    Dataset& m_codes;
    DatasetModel* m_model;
    QTableView* m_grid;
    QPushButton* m_vyjmout;
    QString m_string;
};
