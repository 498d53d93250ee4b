#pragma once

#include <QDialog>

class Dataset;
class DatasetModel;
class QPushButton;
class QTableView;

// The chooser of named settings "Výběr nastavení" over the free query that
// ChooseNamedSetting loaded: choose, rename ("Opravit název") and delete.
class TfrmVyberFiltru : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVyberFiltru(Dataset& list, QWidget* parent = nullptr);

    void renameCurrent();
    void deleteCurrent();
    // OK, "Opravit název" and "Vyjmout" are enabled exactly while the list has rows.
    void UpdateNamedSettingButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseCurrent();

    Dataset& m_list;
    DatasetModel* m_model;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_opravit;
    QPushButton* m_vyjmout;
};
