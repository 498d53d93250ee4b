#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Backup and restore of the data: one standard ZIP archive (".zbf") holding the
// open firm's database and, on request, the shared data (Global.MDB and the
// user-modified report templates), described by its "info.ini".
//
// This is the logic behind the window TfrmZalohovani: the window shows the
// settings and the archive list held here and calls CreateBackup, RestoreBackup
// and deleteArchive from its buttons. Both commands need the data folder to
// themselves: OpenBackupDialog closes the connections, probes the ".ldb" files and
// holds the exclusive-operation lock while the window is open.
class Backup {
public:
    enum class Page { Create, Restore };

    // One archive of the restore list, as its "info.ini" describes it.
    struct Archive {
        QString soubor;     // file name, upper case
        QString path;       // full path
        QString agendaFile; // name of the firm entry
        bool global = false;
        bool frm = false;
        QString name; // the firm's name
        QString creator;
        QString dateTime;
        QString version;
        int id = 0; // the backup number
    };

    // The choices of the restore dialog TfrmZalObnov.
    struct RestoreChoice {
        bool firm = true;
        bool global = false;
        bool reports = false;
    };

    Backup();

    // ---- the backup page (initialised from firm profile values 23 to 25)
    bool sharedData = false;    // "provést také zálohu společných dat"
    bool standardFolder = true; // "zálohu provést do standardní složky"
    QString ownFolder;          // value 23, used when standardFolder is off
    // BackupFolder or ownFolder.
    QString folder() const;

    // "OK" on the backup page: 0 closes the window (also after a failed ZIP
    // operation, whose error has been shown), non-zero leaves it open.
    int CreateBackup();
    // The archive the last CreateBackup wrote, and whether it was completed.
    const QString& lastArchive() const { return m_lastArchive; }
    bool lastBackupSucceeded() const { return m_lastSucceeded; }

    // ---- the restore page
    // Fills archives() from the "*.zbf" files of the folder, highest number first.
    void ListBackupFiles(const QString& folder);
    const QList<Archive>& archives() const { return m_archives; }
    // "OK" on the restore page for the archive of `row`: the restore dialog, then
    // the chosen parts. 0 closes the window (the program then ends).
    int RestoreBackup(int row);
    // The restore itself, without the dialog (the command line).
    int restoreArchive(const Archive& archive, const RestoreChoice& choice);
    // "Smazat zálohu": question, delete, row removed. True when deleted.
    bool deleteArchive(int row);
    // True after a fatal failure of a restore: the program must end now.
    bool mustEnd() const { return m_mustEnd; }

    // ---- hooks of the window
    // The progress bar: the ZIP operation's overall percentage (0 to 100).
    std::function<void(int)> progress;
    // The restore dialog; false when cancelled ("Zpět").
    std::function<bool(const Archive&, RestoreChoice&)> askRestoreChoice;

    // The check of the restore dialog's "OK": at least one part chosen, then the
    // overwrite question. False when the dialog stays open.
    static bool confirmRestoreChoice(const RestoreChoice& choice);

    // ---- building blocks, reachable for tests and the command line
    // folder + "dd-mm-yyyy_" + firm + "_" + n + ".zbf" with the smallest free n of
    // 1 to 999; the name with 999 when all exist.
    static QString archiveName(const QString& folder, const QDate& date, const QString& firm);
    // The same name, claimed: the file is created exclusively (O_EXCL), taking the
    // next number when another backup created that name first, so that two
    // backups started at once never share an archive. Empty when all 999 names
    // exist; `error` (may be null) then stays empty, else it holds the system's
    // reason why the file could not be created.
    // With `heldFd`, the created file stays open with an exclusive lock on it
    // (its descriptor there, for the caller to close), so that no stale-file
    // cleaning takes it for the empty name of a killed backup.
    static QString claimArchiveName(const QString& folder, const QDate& date, const QString& firm,
                                    QString* error = nullptr, int* heldFd = nullptr);
    // Reads "info.ini" of an archive into `archive`; false when the file is not a
    // ZIP archive of this program (the row is then not listed).
    static bool readArchiveInfo(const QString& path, Archive& archive);
    // True for the extensions of already compressed files, stored uncompressed.
    static bool isCompressedType(const QString& fileName);

private:
    QString m_lastArchive;
    bool m_lastSucceeded = false;
    bool m_mustEnd = false;
    QList<Archive> m_archives;
};

// Messages the tests and the windows share.
extern const char* const kBackupInUse;
extern const char* const kRestoreInUse;

// The common entry of "Vytvoření zálohy" and "Obnovení dat ze zálohy": the probe
// of the ".ldb" files with all connections closed, the exclusive-operation lock,
// `showWindow` (the window TfrmZalohovani on `page`; it returns 1 when a restore
// finished and closed it), then the lock is released. After a restore the
// program ends (Run.ini written); otherwise the connections are opened again.
// Returns 1 when the program must now end.
int OpenBackupDialog(Backup::Page page,
                     const std::function<int(Backup&, Backup::Page)>& showWindow);

// The steps before the window, shared with the command line: all connections
// closed (a firm on a server stays connected: its backup and restore copy
// through that connection), the in-use probe, the exclusive-operation lock. 0 when the data folder
// is ours (the lock is held); otherwise `inUseMessage` (or the lock routine's
// error) was shown and the connections are open again.
int BeginExclusiveOperation(const char* inUseMessage = kBackupInUse);
// Releases the exclusive-operation lock.
void EndExclusiveOperation();
// Opens the global and the firm connections again (a server firm's stays).
void ReconnectDatabases();

// Removes the temporary files that killed backups, restores and migrations left
// in the program's folders (and in `extraFolders`): files whose run no process
// holds. A restore journal of a killed restore is finished first
// (RecoverInterruptedRestore).
void RemoveStaleBackupFiles(const QStringList& extraFolders = {});

// A restore killed while it replaced the databases (between the firm's and the
// global database's rename) left its journal in the data folder: the checked
// files that were not yet put in place are put in place now, the replaced ones
// kept as ".pred-obnovou", and the user told so (warning; an error when it
// cannot be finished). True when a restore was finished.
bool RecoverInterruptedRestore();
