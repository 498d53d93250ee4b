#pragma once

#include "kordex/ServerMaintenance.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class WorkingWindow;

// The main window of the maintenance tool: the ".MDB" files of the data folder, each
// repaired on its own or all in a row, and after them the databases that Run.ini
// places on a server, which are maintained (VACUUM ANALYZE) instead.
class TfrmKordex : public QWidget {
    Q_OBJECT
public:
    TfrmKordex(const QString& programFolder, const QString& dataFolder, QWidget* parent = nullptr);

    // The databases on a server listed after the files (from Run.ini).
    void setServerDatabases(const QList<kordex::ServerDatabase>& databases)
    {
        m_servers = databases;
    }
    // Reads the list of databases of the folder in the folder field.
    void ListDatabases();
    // Repairs the selected row and says what the repair did; false when it failed.
    bool RepairSelected();
    // Repairs every row from the first, stopping after a failure, and reports the
    // outcome with what each repair did.
    void RepairAll();
    // Per-row state: "", "?", "+" or "!".
    QString state(int row) const;
    int rowCount() const;

    // Where the window's messages go (message boxes by default): error or information.
    using Notifier = std::function<void(bool error, const QString& text)>;
    void setNotifier(Notifier notifier) { m_notify = std::move(notifier); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool repairRow(int row);
    void setState(int row, const QString& state);
    void updateButtons();
    void pickFolder();
    void showHelp();
    void error(const QString& text);

    QString m_programFolder;
    QString m_folder;
    bool m_listedOnce = false;
    bool m_failed = false;
    QStringList m_reports; // what the repairs of the current run did
    QTableWidget* m_grid;
    QLineEdit* m_folderField;
    QPushButton* m_repairAll;
    QPushButton* m_repairOne;
    WorkingWindow* m_working;
    Notifier m_notify;
    QList<kordex::ServerDatabase> m_servers;
};
