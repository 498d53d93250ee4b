#pragma once

#include "app/Backup.h"
#include "store/ui/CommandBoundary.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

// The window "Zálohování": two pages without tabs, one for making a backup of the
// open firm and one for restoring from an archive, with a progress bar and the
// buttons "OK", "Zpět", "Nápověda" and, on the restore page, "Smazat zálohu".
// The window shows a Backup and calls its routines; it closes with 1 when a
// restore finished (the program then ends).
class TfrmZalohovani : public QDialog {
    Q_OBJECT
public:
    TfrmZalohovani(Backup& backup, Backup::Page page, QWidget* parent = nullptr);

    Backup::Page page() const { return m_page; }
    // Refills the restore list from the backup's archives and selects the first row.
    void reloadArchives();
    int currentRow() const;

    // The whole dialog: the window on `page` over the given backup (OpenBackupDialog's
    // window); 1 when a restore finished.
    static int run(Backup& backup, Backup::Page page);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildCreatePage();
    QWidget* buildRestorePage();
    void showFolder(QLineEdit* edit, bool standard);
    void listArchives();
    void refreshButtons();
    void confirm();
    void deleteArchive();
    void openHelp();

    Backup& m_backup;
    Backup::Page m_page;
    BusyFlag m_busy;

    QStackedWidget* m_pages;
    QProgressBar* m_progress;
    QPushButton* m_ok;
    QPushButton* m_zpet;
    QPushButton* m_napoveda;
    QPushButton* m_smazat;
    // Backup page.
    QLabel* m_firma;
    QCheckBox* m_spolecna;
    QCheckBox* m_standardni;
    QLineEdit* m_slozka;
    QToolButton* m_vyberSlozky;
    // Restore page.
    QCheckBox* m_obnovStandardni;
    QLineEdit* m_obnovSlozka;
    QToolButton* m_obnovVyberSlozky;
    QTableWidget* m_zalohy;
};
