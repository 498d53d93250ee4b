#pragma once

#include <QList>
#include <QSet>
#include <QString>

class Connection;

// Lock files in the shared folders through which workstations coordinate:
// record locks (one file per record being edited), the exclusive-operation lock
// held by backup and restore, and the in-use probe on a database's ".ldb" file.
//
// A lock file is held by an open descriptor with an exclusive lock on it
// (FileLock); a file that nobody holds is stale and the lock test deletes it.
//
// When the lock's database is on a server (the firm's connection db().agenda;
// db().global for the "~Global~" parts and the exclusive-operation lock), the
// same calls with the same paths use a session advisory lock of that connection
// instead of the file: its key is the first 8 bytes of SHA-256 of the lock file's
// name (a signed 64-bit number). It is held for the card's life and gone the
// moment the session of a crashed workstation ends; no file is made. A session
// may take its own advisory lock twice, so "held here" stays this process's set.

// Name parts of the record locks, one per table whose cards lock their records.
namespace LockPart {
inline constexpr char Adresar[] = "~Adresar~";
inline constexpr char Nabidky[] = "~Nabidky~";
inline constexpr char NabSablony[] = "~NabSablony~";
inline constexpr char Sklady[] = "~Sklady~";
inline constexpr char Skupiny[] = "~Skupiny~";
inline constexpr char Zasoby[] = "~Zasoby~";
inline constexpr char CenHlad[] = "~CenHlad~";
inline constexpr char CenSkup[] = "~CenSkup~";
inline constexpr char SezIdentif[] = "~SezIdentif~";
// Shared by all firms (the import definitions lie in each firm database but their
// locks do not carry the firm name).
inline constexpr char Import[] = "~Global~Import~";
inline constexpr char Mista[] = "~Global~Mista~";
inline constexpr char Poznamky[] = "~Global~Poznamky~";
} // namespace LockPart

// Messages of a record held by another user.
extern const char* const kRecordInUse;         // information; the card opens read-only
extern const char* const kRecordInUseNoDelete; // warning; nothing is deleted

// "~" + CurrentFirm + namePart + id + ".lck" in the lock folder; the "~Global~"
// parts without the firm name.
QString recordLockPath(const QString& namePart, qint64 id);
// "~program.lck" in the lock folder, held by backup and restore.
QString exclusiveLockPath();

// True, after the warning that an operation needing exclusive access runs, when
// another process holds the exclusive-operation lock (a backup or restore).
// Openers call it after their connection is open: a restore that starts later
// then sees the connection, one that started earlier is seen here.
bool exclusiveOperationElsewhere();

// True when another holder keeps the file; a missing file is free, and a stale
// file (nobody holds it) is deleted and reported free. On a server: true when
// this process holds the lock (as a second descriptor of a lock file would see
// it) or another session has the advisory lock; a server that cannot be asked
// shows its error and counts as held.
bool TestLock(const QString& path);
// Creates the lock file and takes its exclusive lock in one step, so that of two
// processes reaching a free record at once at most one ends up holding it. The
// other gets "Nelze vytvořit pomocný soubor " + path (error) and false. The file
// stays held until ReleaseLock.
bool CreateLockFile(const QString& path);
// CreateLockFile without the error: false when the lock cannot be taken.
bool TryCreateLockFile(const QString& path);
// Keeps the lock file created by CreateLockFile held by this process (takes it
// when it is not yet held here). False when it cannot be held. On a server an
// advisory lock lost with its session (a link opened again) is taken again; false
// when another workstation took the record meanwhile.
bool HoldLock(const QString& path);
// Closes the held file and deletes it (through TestLock).
void ReleaseLock(const QString& path);
// True while this process holds the lock file at `path`.
bool isLockHeldHere(const QString& path);

// Closes the connection and tries to delete the database's ".ldb" file: true when
// it is still there because another process has the database open. The caller
// reconnects afterwards.
// On a server connection (ldbPath unused): true when a session that is not one of
// this process's connections (db().agenda, global, import) is open on the same
// database; the connection stays open, so the caller must not reopen it. Throws
// DbError when the server cannot be asked.
bool IsDatabaseInUse(Connection& connection, const QString& ldbPath);

// Whether another workstation has the program running (the global database open):
// the global connection is closed for the probe and opened again (on a server it
// stays open and the server's sessions are asked; an error counts as running). The import and
// the bulk wizards show their network notice for it.
bool OtherWorkstationRunning();

// The record locks of one name part that other holders keep, read at once for a
// run over many records: the part's lock files in the lock folder, or on a server
// the advisory locks of the other sessions (one query). held(id) then tests again
// only a record that was locked at the read; a lock this process holds is not
// another's. Throws DbError when the server cannot be read.
class RecordLocksSnapshot {
public:
    explicit RecordLocksSnapshot(const QString& namePart);
    bool held(qint64 id) const;
    // For a run that deletes marked records: true when the record is in use as
    // TestLock sees it (a card of this process counts too). On a server the
    // snapshot's one read stands for a round trip per record; on files each
    // record's lock file is tested.
    bool inUse(qint64 id) const;

private:
    QString m_namePart;
    QList<qint64> m_withFiles; // records that had a lock file, sorted
    QSet<qint64> m_serverKeys; // advisory keys other sessions held (server)
    bool m_server = false;
};

// Before a delete: false after the warning when another user edits the record.
bool canDeleteRecord(const QString& namePart, qint64 id);
