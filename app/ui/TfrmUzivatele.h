#pragma once

#include <QDialog>
#include <functional>

class DatasetModel;
class QPushButton;
class QTableView;

// The user list "Seznam uživatelů" over userList(). Mode 1 chooses a user (OK,
// Enter and a double-click choose); mode 0 browses (OK hidden, a double-click edits).
class TfrmUzivatele : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUzivatele(int mode, QWidget* parent = nullptr);

    // The list changed: the grid shows it again on the current row.
    void reload();

private:
    void run(const std::function<void()>& action);
    void rowActivated();
    void updateButtons();

    int m_mode;
    DatasetModel* m_model;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_opravit;
    QPushButton* m_vyjmout;
};

// Opens the user list window; mode 0 from the main menu, mode 1 to choose a user.
// Returns the window's modal result.
int OpenUserList(int mode);
