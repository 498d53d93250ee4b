#pragma once

#include "store/DatasetModel.h"

#include <QDialog>

class Dataset;
class QLabel;
class QPushButton;
class QTableView;

// A list of coded records of the main window's list query (the price levels, the
// price groups): a read-only grid with OK, Storno, Přidat, Opravit, Vyjmout and
// Obnovit beside it and a help panel below. In choose mode (1) OK closes the
// window with the current row chosen and Enter or a double-click choose; in
// browse mode (0) OK is hidden and they edit the row.
class CodeListWindow : public QDialog {
    Q_OBJECT
public:
    CodeListWindow(Dataset& list, const QList<DatasetColumn>& columns, const QString& gridName,
                   const QString& helpText, QWidget* parent);

    void setMode(int mode);
    int mode() const { return m_mode; }
    // Shows or hides Přidat, Opravit, Vyjmout, Obnovit and the help panel.
    void setManage(bool manage);

    // The list changed (re-read, sorted, a row added or removed): the grid shows it
    // again on the list's current row.
    void reload();
    QTableView* grid() const { return m_grid; }

protected:
    virtual void addRecord() = 0;
    virtual void editRecord() = 0;
    virtual void deleteRecord() = 0;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(void (CodeListWindow::*action)());
    void choose();
    void enterPressed();
    void refresh();
    void updateButtons();

    Dataset& m_list;
    int m_mode = 0;
    DatasetModel* m_model;
    QTableView* m_grid;
    QLabel* m_help;
    QPushButton* m_ok;
    QPushButton* m_storno;
    QPushButton* m_pridat;
    QPushButton* m_opravit;
    QPushButton* m_vyjmout;
    QPushButton* m_obnovit;
};
