#pragma once

#include <QDialog>

class Dataset;
class DatasetModel;
class QPushButton;
class QTableView;

// The list of identifiers "Seznam identifikátorů" over the free query that
// ChooseIdentifier loaded. In choose mode (1) OK and a double-click choose the
// current identifier; otherwise a double-click edits it.
class TfrmSezIdentif : public QDialog {
    Q_OBJECT
public:
    TfrmSezIdentif(int mode, Dataset& list, QWidget* parent = nullptr);

    void addIdentifier();
    void editIdentifier();
    void deleteIdentifier();
    // OK, Opravit and Vyjmout need a row.
    void refreshButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseCurrent();

    int m_mode;
    Dataset& m_list;
    DatasetModel* m_model;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_opravit;
    QPushButton* m_vyjmout;
};
