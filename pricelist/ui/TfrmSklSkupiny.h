#pragma once

#include <QDialog>

class DatasetModel;
class QPushButton;
class QTableView;

// The group chooser "Výběr skladové skupiny" over the groups of one sheet read into
// db().agendaFree1; groups can be added and edited from it.
class TfrmSklSkupiny : public QDialog {
    Q_OBJECT
public:
    TfrmSklSkupiny(qint64 sheetId, QWidget* parent = nullptr);

    qint64 sheetId() const { return m_sheetId; }

private:
    void add();
    void edit();
    void chooseCurrent();
    void showList();

    qint64 m_sheetId;
    DatasetModel* m_model;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_opravit;
};
