#pragma once

#include <QDialog>

class DatasetModel;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

// The sheet list "Seznam listů" over db().adqSklady: choose a sheet, add or rename
// one and, when managing, delete, refresh and reorder the sheets. The buttons call
// the routines of pricelist/Sheets.h.
class TfrmSklady : public QDialog {
    Q_OBJECT
public:
    // mode 1 = choose, 2 = add a sheet as soon as the list shows.
    TfrmSklady(int mode, bool manage, QWidget* parent = nullptr);

    // OK, Opravit, Vyjmout and the arrows need at least one sheet.
    void UpdateSheetListButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void add();
    void edit();
    void remove();
    void refresh();
    void move(int offset);
    void chooseCurrent();
    // The list was re-read or moved: redraw it on the dataset's current row.
    void showList();

    int m_mode;
    bool m_addedOnShow = false;
    DatasetModel* m_model;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_opravit;
    QPushButton* m_vyjmout;
    QPushButton* m_obnovit;
    QToolButton* m_dopredu;
    QToolButton* m_dozadu;
};
