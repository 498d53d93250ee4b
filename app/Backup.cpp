#include "app/Backup.h"

#include "app/AppWindows.h"
#include "app/IniFile.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DatabaseCopy.h"
#include "store/DatabaseVersion.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Paths.h"
#include "store/ServerLogin.h"
#include "store/TestHooks.h"
#include "store/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <tuple>
#include <unistd.h>
#include <zip.h>

const char* const kBackupInUse =
    "Zálohování nyní nelze spustit - na některé další stanici v síti je program stále "
    "spuštěný. Ukončete na všech stanicích tento program a zkuste to znovu.";
const char* const kRestoreInUse =
    "Obnovení dat ze zálohy nyní nelze spustit - na některé další stanici v síti je program "
    "stále spuštěný. Ukončete na všech stanicích tento program a zkuste to znovu.";

namespace {

const QString kInfoIni = QStringLiteral("info.ini");
const QString kGlobalFile = QStringLiteral("Global.MDB");
const QString kMain = QStringLiteral("MAIN");
// Temporary files of a backup or restore: "~zaloha-" + 16 hex digits (the run's
// tag) + "-" + a name, and the run's lock file "~zaloha-" + tag + ".lck".
const QString kScratchPrefix = QStringLiteral("~zaloha-");
constexpr int kTagLength = 8 + 16;
// The name of the replaced database kept beside it until the next successful restore.
const QString kReplacedSuffix = QStringLiteral(".pred-obnovou");

// An archive without the entry a restore needs: the ZIP library's own report of
// it, in the program's language.
QString missingEntry(const QString& archive, const QString& entry)
{
    return QStringLiteral("Záložní soubor ") + archive + QStringLiteral(" neobsahuje soubor ") +
           entry + QLatin1Char('.');
}

QString refusedArchive(const QString& archive, const QString& reason)
{
    return QStringLiteral("Obnovu ze záložního souboru ") + archive +
           QStringLiteral(" nelze provést: ") + reason +
           QStringLiteral("\r\rStávající data zůstala beze změny.");
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString zipOpenErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
}

// The ZIP library's own text in a sentence of ours.
QString readError(const QString& archive, const QString& libraryText)
{
    return QStringLiteral("Záložní soubor ") + archive +
           QStringLiteral(" nelze přečíst - je poškozený nebo neúplný (") + libraryText +
           QStringLiteral(").");
}

QString writeError(const QString& archive, const QString& libraryText)
{
    return QStringLiteral("Záložní soubor ") + archive +
           QStringLiteral(" nelze zapsat - zkontrolujte volné místo na disku a práva k "
                          "složce (") +
           libraryText + QStringLiteral(").");
}

// The last component of an entry name, whatever separator the archive used. Names
// from an archive never choose the folder a file is written to.
QString entryBaseName(const QString& name)
{
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString base = name.mid(cut + 1);
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        return QString();
    return base;
}

// An entry name that points outside the folder it is extracted to: a ".."
// component, an absolute path or a drive. This program stores bare file names.
bool climbsOut(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n.at(1) == QLatin1Char(':')))
        return true;
    const QStringList parts = n.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

bool isReportTemplate(const QString& baseName)
{
    return baseName.endsWith(QLatin1String(".pts"), Qt::CaseInsensitive) ||
           baseName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ||
           baseName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// Deletes a file; true when it is gone afterwards.
bool removeFile(const QString& path)
{
    QFile::remove(path);
    return !QFileInfo::exists(path);
}

// Takes `lock` exclusively on the file at `path` (created), retrying when another
// process deleted the file we opened before we locked it.
bool holdExclusively(const QString& path, FileLock& lock)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!lock.acquire(path, FileLock::Mode::Exclusive, true))
            return false;
        if (lock.refersToPath())
            return true;
        lock.release();
    }
    return false;
}

void removeWithJournals(const QString& path)
{
    QFile::remove(path);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::remove(Connection::engineLockPath(path));
}

// The temporary files of one backup or restore. Their names carry the run's
// tag; in every folder it writes to, the run holds the lock file "~zaloha-" +
// tag + ".lck" while it lasts. A file whose tag's lock beside it nobody holds was
// left by a killed run (RemoveStaleBackupFiles). The lock lies beside the files
// because the folders are shared differently: the temporary folder by the
// program's installation, the data folder by all workstations.
class ScratchFiles {
public:
    ScratchFiles()
        : m_tag(kScratchPrefix + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(),
                                                          16, 16, QLatin1Char('0')))
    {
    }
    ~ScratchFiles()
    {
        for (const QString& file : std::as_const(m_files))
            removeWithJournals(file);
        for (auto& [path, lock] : m_locks) {
            lock.release();
            FileLock::removeIfFree(path);
        }
    }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;

    // A file name of this run in `folder`, deleted when the run ends. It ends in
    // ".tmp", so that no list of databases or archives takes it for one. Empty,
    // after the error, when the run's lock cannot be taken in the folder.
    QString file(const QString& folder, const QString& name)
    {
        const QString lock = folder + m_tag + QStringLiteral(".lck");
        if (!m_locks.count(lock)) {
            FileLock held;
            if (!holdExclusively(lock, held)) {
                ui().error(QStringLiteral("Nelze vytvořit pomocný soubor ") + lock);
                return QString();
            }
            m_locks.emplace(lock, std::move(held));
        }
        const QString path = folder + m_tag + QLatin1Char('-') + name + QStringLiteral(".tmp");
        m_files << path;
        return path;
    }

    // The run's lock file in `folder` (taken by file()).
    QString lockIn(const QString& folder) const { return folder + m_tag + QStringLiteral(".lck"); }

private:
    QString m_tag;
    std::map<QString, FileLock> m_locks;
    QStringList m_files;
};

// The window's progress bar and cancel button during a ZIP operation.
struct ZipProgress {
    const std::function<void(int)>* progress = nullptr;
    QElapsedTimer sinceEvents;
    int shown = -1;

    void report(double fraction)
    {
        const int percent = std::clamp(int(fraction * 100.0), 0, 100);
        if (percent != shown && progress && *progress) {
            shown = percent;
            (*progress)(percent);
        }
    }
    // Lets the working window's "Zrušit" be clicked now and then.
    bool cancelled()
    {
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 50) {
            ui().processEvents();
            sinceEvents.restart();
        }
        return app().cancelRequested;
    }
};

void zipProgressCallback(zip_t*, double fraction, void* state)
{
    static_cast<ZipProgress*>(state)->report(fraction);
}

int zipCancelCallback(zip_t*, void* state)
{
    return static_cast<ZipProgress*>(state)->cancelled() ? 1 : 0;
}

struct ArchiveEntry {
    QString name;     // the entry's name in the archive
    QString file;     // the file to store, or
    QByteArray bytes; // the contents, when `file` is empty
};

// Writes the archive from the listed entries. libzip builds the archive under a
// temporary name beside `path` and renames it only when complete, so a cancelled
// or failed run leaves no archive behind. Empty text on success, else the ZIP
// library's error.
QString writeArchive(const QString& path, const QList<ArchiveEntry>& entries, ZipProgress& state)
{
    int code = 0;
    zip_t* archive = zip_open(nativePath(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return zipOpenErrorText(code);
    auto failed = [archive] {
        const QString text = zipErrorText(zip_get_error(archive));
        zip_discard(archive);
        return text;
    };
    for (const ArchiveEntry& entry : entries) {
        zip_source_t* source = nullptr;
        if (entry.file.isEmpty()) {
            // libzip reads the buffer at zip_close and frees it itself.
            void* copy = ::malloc(size_t(std::max<qsizetype>(entry.bytes.size(), 1)));
            if (copy)
                ::memcpy(copy, entry.bytes.constData(), size_t(entry.bytes.size()));
            source = copy ? zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1)
                          : nullptr;
            if (!source)
                ::free(copy);
        } else {
            source = zip_source_file(archive, nativePath(entry.file).constData(), 0, -1);
        }
        if (!source)
            return failed();
        const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return failed();
        }
        const bool store = Backup::isCompressedType(entry.name);
        if (zip_set_file_compression(archive, zip_uint64_t(index),
                                     store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 9) != 0)
            return failed();
    }
    zip_register_progress_callback_with_state(archive, 0.01, zipProgressCallback, nullptr, &state);
    zip_register_cancel_callback_with_state(archive, zipCancelCallback, nullptr, &state);
    if (zip_close(archive) != 0)
        return failed();
    return QString();
}

// A consistent copy of a database file through the engine, so that committed
// data still in its write-ahead log is in the copy too. Empty text on success.
QString copyDatabase(const QString& source, const QString& target)
{
    try {
        Connection connection;
        connection.open(source);
        connection.backupTo(target);
    } catch (const DbError& e) {
        return QStringLiteral("Databázi ") + source +
               QStringLiteral(" nelze zkopírovat pro zálohu: ") + e.message();
    }
    return QString();
}

// The engine's quick check of the copy that goes into the archive: a damaged
// database would be archived as it is and refused by every restore. The message
// says that the database itself is damaged (`source`: its file, empty for a
// server's). Empty text when the copy is whole.
QString checkArchivedCopy(const QString& copy, DatabaseKind kind, const QString& source)
{
    const QString what =
        kind == DatabaseKind::Firm ? QStringLiteral("firmy") : QStringLiteral("globální");
    QString check;
    try {
        Connection connection;
        connection.open(copy);
        check = connection.scalar(QStringLiteral("PRAGMA quick_check")).toString();
    } catch (const DbError& e) {
        check = e.message();
    }
    if (check == QLatin1String("ok"))
        return QString();
    return QStringLiteral("Databáze ") + what +
           (source.isEmpty() ? QString() : QStringLiteral(" ") + source) +
           QStringLiteral(" je poškozená (kontrola databáze: ") + check +
           QStringLiteral("). Záloha nebyla vytvořena - poškozenou databázi nejprve opravte "
                          "programem KORDEX nebo obnovte ze starší zálohy.");
}

// The open firm or global database on a server copied into a new database file
// `target`, which the archive then stores as the database's file: an archive of
// either kind of firm restores into either kind. Empty text on success.
QString copyServerDatabase(Connection& server, DatabaseKind kind, const QString& target)
{
    const QString what =
        kind == DatabaseKind::Firm ? QStringLiteral("firmy") : QStringLiteral("globální");
    try {
        Connection file;
        file.open(target, Connection::OpenMode::Create);
        const CopyResult copy = CopyDatabase(server, file, kind);
        if (copy.cancelled)
            return QStringLiteral("Vytváření zálohy bylo zrušeno.");
        if (!copy.complete())
            return QStringLiteral("Kopie databáze ") + what +
                   QStringLiteral(" ze serveru se liší od původní, záloha nebyla vytvořena.");
    } catch (const DbError& e) {
        return QStringLiteral("Databázi ") + what +
               QStringLiteral(" na serveru nelze zkopírovat pro zálohu: ") + e.message();
    }
    return QString();
}

} // namespace

void RemoveStaleBackupFiles(const QStringList& extraFolders)
{
    // A restore killed half-way is finished first: its files look stale too.
    RecoverInterruptedRestore();
    const AppState& s = app();
    static const QRegularExpression scratch(QStringLiteral("^~zaloha-[0-9a-f]{16}([-.])"));
    QStringList folders = {s.tempFolder, s.dataFolder, s.printFolder, s.backupFolder};
    folders << extraFolders;
    folders.removeDuplicates();
    for (const QString& folder : std::as_const(folders)) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({kScratchPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
        QStringList locks;
        for (const QString& name : names) {
            const QRegularExpressionMatch match = scratch.match(name);
            if (!match.hasMatch())
                continue;
            if (match.captured(1) == QLatin1String(".")) {
                if (name.size() == kTagLength + 4 && name.endsWith(QLatin1String(".lck")))
                    locks << name;
                continue;
            }
            const QString lock =
                dir.absoluteFilePath(name.left(kTagLength) + QStringLiteral(".lck"));
            if (!FileLock::isLockedByOther(lock))
                QFile::remove(dir.absoluteFilePath(name));
        }
        // The lock files of finished or killed runs, after their files.
        for (const QString& name : std::as_const(locks))
            FileLock::removeIfFree(dir.absoluteFilePath(name));
    }
    // The empty archive whose name a killed backup claimed: nobody holds its lock.
    for (const QString& folder : std::as_const(folders)) {
        if (folder.isEmpty() || folder == s.tempFolder || folder == s.dataFolder ||
            folder == s.printFolder || !QFileInfo(folder).isDir())
            continue;
        const QDir dir(folder);
        for (const QFileInfo& archive :
             dir.entryInfoList({QStringLiteral("*.zbf")}, QDir::Files | QDir::Hidden)) {
            if (archive.size() == 0 && !FileLock::isLockedByOther(archive.absoluteFilePath()))
                QFile::remove(archive.absoluteFilePath());
        }
    }
    // The database file a killed migration built in the data folder
    // ("~migrace-PID.MDB" with its journals), whose lock "~migrace-PID.lck" no
    // running migration holds.
    if (!s.dataFolder.isEmpty() && QFileInfo(s.dataFolder).isDir()) {
        static const QRegularExpression migration(
            QStringLiteral("^(~migrace-[0-9]+)\\.(mdb(-journal|-wal|-shm)?|ldb|lck)$"),
            QRegularExpression::CaseInsensitiveOption);
        const QDir dir(s.dataFolder);
        QStringList locks;
        for (const QString& name :
             dir.entryList({QStringLiteral("~migrace-*")}, QDir::Files | QDir::Hidden)) {
            const QRegularExpressionMatch match = migration.match(name);
            if (!match.hasMatch())
                continue;
            const QString lock = dir.absoluteFilePath(match.captured(1) + QStringLiteral(".lck"));
            if (name.endsWith(QLatin1String(".lck"), Qt::CaseInsensitive))
                locks << lock;
            else if (!FileLock::isLockedByOther(lock))
                QFile::remove(dir.absoluteFilePath(name));
        }
        for (const QString& lock : std::as_const(locks))
            FileLock::removeIfFree(lock);
    }
}

Backup::Backup()
{
    const FirmProfile& profile = firmProfile();
    sharedData = profile.backupSharedData;
    standardFolder = profile.backupToStandardFolder;
    ownFolder = profile.backupFolder;
}

QString Backup::folder() const
{
    return standardFolder ? app().backupFolder : NormalizeFolder(ownFolder);
}

bool Backup::isCompressedType(const QString& fileName)
{
    static const QSet<QString> types = {
        QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("Z"),   QStringLiteral("ZIP"),
        QStringLiteral("ZOO"), QStringLiteral("ARC"), QStringLiteral("LZH"), QStringLiteral("ARJ"),
        QStringLiteral("TAZ"), QStringLiteral("TGZ"), QStringLiteral("LHA"), QStringLiteral("RAR"),
        QStringLiteral("ACE"), QStringLiteral("CAB"), QStringLiteral("GZ"),  QStringLiteral("GZIP"),
        QStringLiteral("JAR")};
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && types.contains(fileName.mid(dot + 1).toUpper());
}

QString Backup::archiveName(const QString& folder, const QDate& date, const QString& firm)
{
    const QString stem = NormalizeFolder(folder) + date.toString(QStringLiteral("dd-MM-yyyy")) +
                         QLatin1Char('_') + firm + QLatin1Char('_');
    for (int n = 1; n < 999; ++n) {
        const QString name = stem + QString::number(n) + QStringLiteral(".zbf");
        if (!QFileInfo::exists(name))
            return name;
    }
    return stem + QStringLiteral("999.zbf");
}

QString Backup::claimArchiveName(const QString& folder, const QDate& date, const QString& firm,
                                 QString* error, int* heldFd)
{
    const QString stem = NormalizeFolder(folder) + date.toString(QStringLiteral("dd-MM-yyyy")) +
                         QLatin1Char('_') + firm + QLatin1Char('_');
    for (int n = 1; n <= 999; ++n) {
        const QString name = stem + QString::number(n) + QStringLiteral(".zbf");
        const int fd =
            ::open(nativePath(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (heldFd && ::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
                *heldFd = fd;
            } else {
                ::close(fd);
            }
            return name;
        }
        if (errno != EEXIST) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return QString();
        }
    }
    return QString();
}

int Backup::CreateBackup()
{
    AppState& s = app();
    m_lastArchive.clear();
    m_lastSucceeded = false;
    const QString target = folder();
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        ui().error(QStringLiteral("Složka pro zálohování neexistuje - zadejte platnou složku."));
        return -1;
    }
    // The name is claimed by creating the (empty) file: a backup started at the
    // same moment takes the next number. The finished archive is renamed over it.
    QString claimError;
    int claimFd = -1;
    QString path =
        claimArchiveName(target, QDate::currentDate(), s.currentFirm, &claimError, &claimFd);
    const bool claimed = !path.isEmpty();
    if (!claimed && !claimError.isEmpty()) {
        const QString name = archiveName(target, QDate::currentDate(), s.currentFirm);
        ui().error(writeError(name, claimError));
        ui().error(QStringLiteral("Při vytváření záložního souboru ") + name +
                   QStringLiteral(" došlo k chybě."));
        return -1;
    }
    if (!claimed) {
        path = archiveName(target, QDate::currentDate(), s.currentFirm);
        if (!ui().confirm(QStringLiteral("Soubor ") + path +
                          QStringLiteral(" již existuje, opravdu ho chcete přepsat ?")))
            return -1;
    }
    // The claimed name goes again when no archive is put in its place.
    struct Claim {
        QString path;
        int fd = -1;
        bool keep = false;
        ~Claim()
        {
            if (!keep && !path.isEmpty())
                QFile::remove(path);
            if (fd >= 0)
                ::close(fd);
        }
    } claim{claimed ? path : QString(), claimFd};

    FirmProfile& profile = firmProfile();
    profile.backupToStandardFolder = standardFolder;
    profile.backupSharedData = sharedData;
    if (!standardFolder)
        profile.backupFolder = ownFolder;

    if (!claimed && !removeFile(path)) {
        ui().error(QStringLiteral("Chyba : nelze přepsat záložní soubor ") + path);
        return -1;
    }
    RemoveStaleBackupFiles({target});
    ScratchFiles scratch;

    QString error;
    {
        WorkingScope working(QStringLiteral("Probíhá vytvoření záložní kopie\rprosím čekejte..."),
                             true);
        IniFile ini;
        ini.setValue(kMain, QStringLiteral("Program"), QStringLiteral("Tarvel"));
        ini.setValue(kMain, QStringLiteral("FullPath"), path);
        ini.setValue(kMain, QStringLiteral("AgendaFile"), s.currentFirm + QStringLiteral(".MDB"));
        ini.setBool(kMain, QStringLiteral("Global"), sharedData);
        ini.setBool(kMain, QStringLiteral("FRM"), sharedData);
        ini.setValue(kMain, QStringLiteral("Name"), s.firmName);
        ini.setValue(kMain, QStringLiteral("Creator"), s.userName);
        ini.setValue(kMain, QStringLiteral("DateTime"),
                     QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
        ini.setValue(kMain, QStringLiteral("Version"), QLatin1String(AppState::ProgramVersion));
        ini.setValue(kMain, QStringLiteral("ID"), QString::number(s.backupCounter));
        ++s.backupCounter;

        // "info.ini" goes into the archive from memory; the databases as consistent
        // copies made by the engine, never as the raw files.
        QList<ArchiveEntry> entries;
        entries << ArchiveEntry{kInfoIni, QString(), ini.data()};
        // A database on a server is copied through its open connection.
        struct Source {
            QString path;
            Connection* server;
            DatabaseKind kind;
        };
        auto sourceOf = [](Connection& connection, const QString& path, DatabaseKind kind) {
            return connection.isServer() ? Source{path, &connection, kind}
                                         : Source{resolvePathCase(path), nullptr, kind};
        };
        QList<Source> databases{sourceOf(db().agenda, s.firmDatabasePath(), DatabaseKind::Firm)};
        if (sharedData)
            databases << sourceOf(db().global, s.globalDatabasePath(), DatabaseKind::Global);
        QDir().mkpath(s.tempFolder);
        for (const Source& database : std::as_const(databases)) {
            const QString name = QFileInfo(database.path).fileName();
            const QString copy = scratch.file(s.tempFolder, name);
            error = copy.isEmpty() ? QStringLiteral("Chyba : nelze vytvořit TEMP soubor ") +
                                         s.tempFolder + name
                    : database.server ? copyServerDatabase(*database.server, database.kind, copy)
                                      : copyDatabase(database.path, copy);
            if (error.isEmpty())
                error = checkArchivedCopy(copy, database.kind,
                                          database.server ? QString() : database.path);
            if (!error.isEmpty())
                break;
            entries << ArchiveEntry{name, copy, {}};
        }
        if (sharedData) {
            const QStringList reports =
                QDir(s.printFolder)
                    .entryList({QStringLiteral("*.pts"), QStringLiteral("*.xls"),
                                QStringLiteral("*.xlsx")},
                               QDir::Files, QDir::Name | QDir::IgnoreCase);
            for (const QString& name : reports) {
                if (!name.startsWith(QLatin1Char('_')))
                    entries << ArchiveEntry{name, s.printFolder + name, {}};
            }
        }
        ZipProgress state;
        state.progress = &progress;
        if (error.isEmpty()) {
            // Built under this run's own name and renamed when complete: parallel
            // backups never share a file, and a killed one leaves only files that the
            // next run recognises as stale.
            const QString partial = scratch.file(target, QStringLiteral("archiv.zbf"));
            error = partial.isEmpty()
                        ? QStringLiteral("Chyba : nelze přepsat záložní soubor ") + path
                        : writeArchive(partial, entries, state);
            testPausePoint("backup-before-rename");
            if (!error.isEmpty() && app().cancelRequested)
                error = QStringLiteral("Vytváření záložního souboru ") + path +
                        QStringLiteral(" bylo zrušeno (") + error + QStringLiteral(").");
            else if (!error.isEmpty())
                error = writeError(path, error);
            else if (std::rename(nativePath(partial).constData(), nativePath(path).constData()) !=
                     0)
                error = writeError(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
    } // the working window closes before the result is shown
    if (progress)
        progress(0);

    if (error.isEmpty()) {
        claim.keep = true;
        m_lastArchive = path;
        m_lastSucceeded = true;
        ui().information(QStringLiteral("Vytvoření záložní kopie proběhlo úspěšně.\r\rByl "
                                        "vytvořen záložní soubor ") +
                         path);
    } else {
        ui().error(error);
        ui().error(QStringLiteral("Při vytváření záložního souboru ") + path +
                   QStringLiteral(" došlo k chybě."));
    }
    return 0;
}

bool Backup::readArchiveInfo(const QString& path, Archive& archive)
{
    // A file that is not a ZIP archive is simply not listed: no message.
    int code = 0;
    zip_t* zip = zip_open(nativePath(path).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return false;
    zip_int64_t found = -1;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && found < 0; ++i) {
        const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (raw &&
            entryBaseName(QString::fromUtf8(raw)).compare(kInfoIni, Qt::CaseInsensitive) == 0)
            found = i;
    }
    // Read in memory: listings running side by side share no file.
    QByteArray text;
    bool ok = false;
    if (found >= 0) {
        if (zip_file_t* entry = zip_fopen_index(zip, zip_uint64_t(found), 0)) {
            char buffer[4096];
            zip_int64_t n = 0;
            ok = true;
            while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0) {
                text.append(buffer, qsizetype(n));
                // An info.ini is a few hundred bytes; a huge one is not ours.
                if (text.size() > (1 << 20)) {
                    ok = false;
                    break;
                }
            }
            ok = ok && n >= 0;
            zip_fclose(entry);
        }
    }
    zip_discard(zip);
    if (!ok)
        return false;

    IniFile ini;
    ini.parse(text);
    if (ini.value(kMain, QStringLiteral("Program")).toUpper() != QLatin1String("TARVEL"))
        return false;
    archive.agendaFile = ini.value(kMain, QStringLiteral("AgendaFile"));
    if (archive.agendaFile.isEmpty())
        return false;
    archive.soubor = QFileInfo(path).fileName().toUpper();
    archive.path = path;
    archive.global = ini.boolValue(kMain, QStringLiteral("Global"), false);
    archive.frm = ini.boolValue(kMain, QStringLiteral("FRM"), false);
    archive.name = ini.value(kMain, QStringLiteral("Name"));
    archive.creator = ini.value(kMain, QStringLiteral("Creator"));
    archive.dateTime = ini.value(kMain, QStringLiteral("DateTime"));
    archive.version = ini.value(kMain, QStringLiteral("Version"));
    archive.id = ini.intValue(kMain, QStringLiteral("ID"), 0);
    return true;
}

void Backup::ListBackupFiles(const QString& folder)
{
    m_archives.clear();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const WorkingScope working(
        QStringLiteral("Načítám seznam záložních souborů\rprosím čekejte..."));
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.zbf")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        Archive archive;
        if (readArchiveInfo(dir.absoluteFilePath(name), archive))
            m_archives << archive;
    }
    std::stable_sort(m_archives.begin(), m_archives.end(),
                     [](const Archive& a, const Archive& b) { return a.id > b.id; });
    if (progress)
        progress(0);
}

bool Backup::confirmRestoreChoice(const RestoreChoice& choice)
{
    if (!choice.firm && !choice.global && !choice.reports) {
        ui().information(QStringLiteral("Musíte vybrat, která data chcete obnovit."));
        return false;
    }
    return ui().confirm(QStringLiteral("Varování: vybraná stávající data budou nenávratně "
                                       "přepsána -  opravdu chcete pokračovat ?"));
}

int Backup::RestoreBackup(int row)
{
    if (row < 0 || row >= m_archives.size())
        return -1;
    const Archive& archive = m_archives.at(row);
    RestoreChoice choice;
    if (!askRestoreChoice || !askRestoreChoice(archive, choice))
        return -1;
    return restoreArchive(archive, choice);
}

namespace {

QString fileWriteError(const QString& file, const QString& text)
{
    return QStringLiteral("Soubor ") + file +
           QStringLiteral(" nelze zapsat - zkontrolujte volné místo na disku a práva k složce (") +
           text + QStringLiteral(").");
}

// Makes the written file and its name durable before it replaces anything.
void syncFile(const QString& path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct OpenArchive {
    zip_t* zip = nullptr;
    ~OpenArchive()
    {
        if (zip)
            zip_discard(zip);
    }
};

// An entry of the archive that the restore writes.
struct RestoreEntry {
    zip_uint64_t index = 0;
    QString name; // base name
    zip_uint64_t size = 0;
    QString temp;   // extracted here first
    QString target; // then renamed over this
};

// Writes one entry into `target`. Empty text on success, else the message.
QString extractEntry(zip_t* zip, const QString& archivePath, const RestoreEntry& entry,
                     ZipProgress& state, zip_uint64_t total, zip_uint64_t& done)
{
    zip_file_t* file = zip_fopen_index(zip, entry.index, 0);
    if (!file)
        return readError(archivePath, zipErrorText(zip_get_error(zip)));
    QFile out(entry.temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zip_fclose(file);
        return fileWriteError(entry.temp, out.errorString());
    }
    QString error;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    zip_int64_t n = 0;
    zip_uint64_t written = 0;
    while ((n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        // A hostile archive inflates an entry far beyond the size its own header
        // promised: the extraction stops there instead of filling the disk.
        written += zip_uint64_t(n);
        if (written > entry.size) {
            error =
                readError(archivePath, QStringLiteral("soubor ") + entry.name +
                                           QStringLiteral(" je delší, než uvádí archiv (") +
                                           QString::number(entry.size) + QStringLiteral(" bajtů)"));
            break;
        }
        if (out.write(buffer.constData(), n) != n) {
            error = fileWriteError(entry.temp, out.errorString());
            break;
        }
        done += zip_uint64_t(n);
        if (total > 0)
            state.report(double(done) / double(total));
    }
    if (error.isEmpty() && n < 0)
        error = readError(archivePath, zipErrorText(zip_file_get_error(file)));
    if (error.isEmpty() && !out.flush())
        error = fileWriteError(entry.temp, out.errorString());
    out.close();
    zip_fclose(file);
    if (error.isEmpty())
        syncFile(entry.temp);
    return error;
}

// Settles the database `target` that a restore is about to replace and keeps its
// present content under a scratch name (a hard link, else a copy), so that it
// can become target + ".pred-obnovou" afterwards. `kept` stays empty when there
// is no such file. Empty text on success.
QString keepReplaced(const QString& target, ScratchFiles& scratch, QString& kept)
{
    kept.clear();
    if (!QFileInfo(target).isFile())
        return QString();
    // The current database settles first: a hot journal is rolled back and a
    // write-ahead log is written into it, so that the kept file is whole and no
    // journal of it is ever applied to the restored one.
    try {
        Connection current;
        current.open(target);
        current.scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const DbError&) {
        // Not a database: it is kept as it is.
    }
    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    kept = scratch.file(folder, QFileInfo(target).fileName() + kReplacedSuffix);
    if (kept.isEmpty() ||
        (::link(nativePath(target).constData(), nativePath(kept).constData()) != 0 &&
         !QFile::copy(target, kept)))
        return QStringLiteral("Chyba : nelze přepsat soubor ") + target +
               QStringLiteral(" - jeho dosavadní obsah nelze uschovat jako ") + target +
               kReplacedSuffix + QLatin1Char('.');
    syncFile(kept);
    return QString();
}

// Puts the checked file `replacement` in place of the database `target` by one
// rename, so that at every moment one of the two whole files is there. Empty
// text on success.
QString putInPlace(const QString& replacement, const QString& target)
{
    if (!QFileInfo::exists(replacement))
        return QString(); // put in place before (a restore finished by the next start)
    // Journals that could not be settled belong to the replaced file.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (std::rename(nativePath(replacement).constData(), nativePath(target).constData()) != 0)
        return QStringLiteral("Chyba : nelze přepsat soubor ") + target + QStringLiteral(" (") +
               QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(").");
    syncFile(QFileInfo(target).absolutePath());
    return QString();
}

// The kept content of a replaced database becomes target + ".pred-obnovou"; the
// copies of the two restores before move to "-2" and "-3", so that each of the
// last three restores can be undone by hand.
void storeReplaced(const QString& kept, const QString& target)
{
    if (kept.isEmpty() || !QFileInfo::exists(kept))
        return;
    const QString newest = target + kReplacedSuffix;
    const QString second = newest + QStringLiteral("-2");
    const QString third = newest + QStringLiteral("-3");
    if (QFileInfo::exists(second))
        std::rename(nativePath(second).constData(), nativePath(third).constData());
    if (QFileInfo::exists(newest))
        std::rename(nativePath(newest).constData(), nativePath(second).constData());
    std::rename(nativePath(kept).constData(), nativePath(newest).constData());
}

// ---- the restore journal
// While a restore replaces database files, "~obnova.jrn" in the data folder names
// each replacement (the checked new file, its target and the kept old content)
// and the lock file of the run. A restore killed between two renames leaves it;
// the next start (RecoverInterruptedRestore) finishes the restore from it.
const QString kJournalSection = QStringLiteral("OBNOVA");

QString journalPath()
{
    return app().dataFolder + QStringLiteral("~obnova.jrn");
}

struct JournalEntry {
    QString target, replacement, kept;
};

bool writeJournal(const QString& runLock, const QList<JournalEntry>& entries)
{
    IniFile ini;
    ini.setValue(kJournalSection, QStringLiteral("Zamek"), runLock);
    ini.setValue(kJournalSection, QStringLiteral("Pocet"), QString::number(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const QString section = QStringLiteral("SOUBOR%1").arg(i + 1);
        ini.setValue(section, QStringLiteral("Cil"), entries[i].target);
        ini.setValue(section, QStringLiteral("Novy"), entries[i].replacement);
        ini.setValue(section, QStringLiteral("Puvodni"), entries[i].kept);
    }
    const QString path = journalPath();
    const QString partial = path + QStringLiteral(".tmp");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(ini.data()) != ini.data().size() || !file.flush())
        return false;
    file.close();
    syncFile(partial);
    if (std::rename(nativePath(partial).constData(), nativePath(path).constData()) != 0)
        return false;
    syncFile(app().dataFolder);
    return true;
}

void removeJournal()
{
    QFile::remove(journalPath());
    syncFile(app().dataFolder);
}

// Holds a database's engine lock file exclusively while a restore replaces it:
// no process can have the database open meanwhile. The file goes at the end.
// The rows of the checked database file `source` copied into the open firm on a
// server, in place of its own, in one transaction: whole or not at all. Empty
// text on success.
QString restoreServerDatabase(Connection& server, DatabaseKind kind, const QString& source)
{
    const bool firm = kind == DatabaseKind::Firm;
    const QString unchanged = firm ? QStringLiteral("data firmy zůstala beze změny")
                                   : QStringLiteral("globální data zůstala beze změny");
    try {
        Connection file;
        file.open(source);
        const CopyResult copy = CopyDatabase(file, server, kind, CopyCommit::Whole);
        if (copy.cancelled)
            return (firm ? QStringLiteral("Obnovení databáze firmy na serveru bylo zrušeno, ")
                         : QStringLiteral("Obnovení globální databáze na serveru bylo zrušeno, ")) +
                   unchanged + QLatin1Char('.');
        if (!copy.complete())
            return QStringLiteral("Data obnovená na server se liší od zálohy, ") + unchanged +
                   QLatin1Char('.');
    } catch (const DbError& e) {
        return (firm ? QStringLiteral("Databázi firmy na serveru nelze obnovit, ")
                     : QStringLiteral("Globální databázi na serveru nelze obnovit, ")) +
               unchanged + QStringLiteral(": ") + e.message();
    }
    return QString();
}

struct HeldDatabase {
    FileLock lock;
    bool take(const QString& database)
    {
        return holdExclusively(Connection::engineLockPath(database), lock);
    }
    ~HeldDatabase()
    {
        const QString path = lock.path();
        lock.release();
        if (!path.isEmpty())
            FileLock::removeIfFree(path);
    }
};

} // namespace

int Backup::restoreArchive(const Archive& archive, const RestoreChoice& choice)
{
    const AppState& s = app();
    const QString firmTarget = resolvePathCase(s.firmDatabasePath());
    const QString globalTarget = resolvePathCase(s.globalDatabasePath());
    const QString restoreInUse = QString::fromUtf8(kRestoreInUse);
    // A firm on a server gets the archive's rows copied into its database; there
    // is no file of it to replace.
    const bool serverFirm = choice.firm && db().agenda.isServer();
    const bool serverGlobal = choice.global && db().global.isServer();

    // The exclusive-operation lock for the whole restore: no workstation starts
    // and no process opens a firm meanwhile. The window and the command line
    // took it already.
    const QString exclusive = exclusiveLockPath();
    const bool ownLock = !isLockHeldHere(exclusive);
    if (ownLock) {
        if (TestLock(exclusive)) {
            ui().warning(restoreInUse);
            return -1;
        }
        if (!CreateLockFile(exclusive))
            return -1;
    }
    struct Release {
        bool own;
        QString path;
        ~Release()
        {
            if (own)
                ReleaseLock(path);
        }
    } release{ownLock, exclusive};

    // A process that opened a database since the window opened (the maintenance
    // tool, the command line) keeps it; otherwise nobody can open it until the end.
    HeldDatabase heldFirm, heldGlobal;
    if ((choice.firm && !serverFirm && !heldFirm.take(firmTarget)) ||
        (choice.global && !serverGlobal && !heldGlobal.take(globalTarget))) {
        ui().warning(restoreInUse);
        return -1;
    }

    RemoveStaleBackupFiles({QFileInfo(archive.path).absolutePath() + QLatin1Char('/')});
    // The temporary file of earlier versions, left when they were killed.
    QFile::remove(firmTarget + QStringLiteral(".part"));
    QFile::remove(globalTarget + QStringLiteral(".part"));
    ScratchFiles scratch;
    const QString path = archive.path;
    auto refuse = [&path](const QString& reason) {
        ui().error(refusedArchive(path, reason));
        return -1;
    };
    auto finish = [this](int rc) {
        if (progress)
            progress(0);
        return rc;
    };

    WorkingScope working(QStringLiteral("Probíhá obnova ze záložní kopie [") +
                         QString(choice.firm     ? QStringLiteral("firma")
                                 : choice.global ? QStringLiteral("globální databáze")
                                                 : QStringLiteral("upravené formuláře")) +
                         QStringLiteral("]\rprosím čekejte..."));

    // ---- the whole archive is checked before anything is replaced
    int code = 0;
    OpenArchive zip;
    zip.zip = zip_open(nativePath(path).constData(), ZIP_RDONLY, &code);
    if (!zip.zip) {
        ui().error(readError(path, zipOpenErrorText(code)));
        return finish(-1);
    }
    // Only the base name of the stored value is used: the archive never chooses
    // the folder a file is written to.
    const QString firmEntry = entryBaseName(archive.agendaFile);
    QList<RestoreEntry> firm, global, reports;
    QSet<QString> seen;
    const zip_int64_t count = zip_get_num_entries(zip.zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip.zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            ui().error(readError(path, zipErrorText(zip_get_error(zip.zip))));
            return finish(-1);
        }
        const QString name = QString::fromUtf8(raw);
        if (climbsOut(name))
            return finish(refuse(QStringLiteral("obsahuje soubor s nepřípustným názvem \"") + name +
                                 QStringLiteral("\" (mimo cílovou složku).")));
        const QString base = entryBaseName(name);
        if (base.isEmpty())
            continue; // a folder entry
        if (seen.contains(base))
            return finish(
                refuse(QStringLiteral("obsahuje soubor ") + base + QStringLiteral(" vícekrát.")));
        seen.insert(base);
        RestoreEntry entry;
        entry.index = zip_uint64_t(i);
        entry.name = base;
        zip_stat_t st;
        if (zip_stat_index(zip.zip, entry.index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            entry.size = st.size;
        if (choice.firm && base.compare(firmEntry, Qt::CaseInsensitive) == 0)
            firm << entry;
        if (choice.global && base.compare(kGlobalFile, Qt::CaseInsensitive) == 0)
            global << entry;
        // The program's own reports ("_" names) are never in an archive of ours and
        // never replaced by one.
        if (choice.reports && isReportTemplate(base) && !base.startsWith(QLatin1Char('_')))
            reports << entry;
    }
    for (const auto& [chosen, list, name] : {std::tuple{choice.firm, &firm, firmEntry},
                                             std::tuple{choice.global, &global, kGlobalFile}}) {
        if (!chosen)
            continue;
        if (name.isEmpty() || list->isEmpty()) {
            ui().error(missingEntry(path, name.isEmpty() ? archive.agendaFile : name));
            return finish(-1);
        }
        if (list->size() > 1)
            return finish(
                refuse(QStringLiteral("obsahuje soubor ") + name + QStringLiteral(" vícekrát.")));
    }
    for (RestoreEntry& report : reports) {
        report.target = s.printFolder + report.name;
        if (nativePath(report.name).size() > 255 || nativePath(report.target).size() > 4000)
            return finish(refuse(QStringLiteral("název souboru \"") + report.name.left(60) +
                                 QStringLiteral("...\" je příliš dlouhý.")));
    }

    // ---- room for what is extracted, by the sizes the archive promises
    {
        QMap<QString, zip_uint64_t> needed; // folder -> bytes
        const QString dataFolder = QFileInfo(firmTarget).absolutePath();
        for (const RestoreEntry& entry : std::as_const(firm))
            needed[serverFirm ? s.tempFolder : dataFolder] += entry.size;
        for (const RestoreEntry& entry : std::as_const(global))
            needed[serverGlobal ? s.tempFolder : QFileInfo(globalTarget).absolutePath()] +=
                entry.size;
        for (const RestoreEntry& entry : std::as_const(reports))
            needed[s.printFolder] += entry.size;
        for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
            QStorageInfo disk(it.key());
            disk.refresh();
            // A safety margin for the engine's journal of the checked copy.
            const zip_uint64_t margin = 16u << 20;
            if (disk.isValid() && disk.bytesAvailable() >= 0 &&
                zip_uint64_t(disk.bytesAvailable()) < it.value() + margin)
                return finish(
                    refuse(QStringLiteral("na disku se složkou ") + it.key() +
                           QStringLiteral(" není dost místa (potřeba %1 MB, volných %2 MB).")
                               .arg((it.value() + margin) >> 20)
                               .arg(disk.bytesAvailable() >> 20)));
        }
    }

    // ---- extracted beside their targets and checked
    ZipProgress state;
    state.progress = &progress;
    zip_uint64_t total = 0;
    zip_uint64_t done = 0;
    for (const QList<RestoreEntry>* list : {&firm, &global, &reports})
        for (const RestoreEntry& entry : *list)
            total += entry.size;
    struct Database {
        QList<RestoreEntry>* entries;
        QString target;
        DatabaseKind kind;
        const char* step;
        const char* what;
    };
    const Database databases[] = {
        {&firm, firmTarget, DatabaseKind::Firm, "firma", "databáze firmy"},
        {&global, globalTarget, DatabaseKind::Global, "globální databáze", "globální databáze"}};
    for (const Database& d : databases) {
        if (d.entries->isEmpty())
            continue;
        working.setText(QStringLiteral("Probíhá obnova ze záložní kopie [") +
                        QString::fromUtf8(d.step) + QStringLiteral("]\rprosím čekejte..."));
        RestoreEntry& entry = d.entries->first();
        entry.target = d.target;
        const bool onServer = d.kind == DatabaseKind::Firm ? serverFirm : serverGlobal;
        const QString folder =
            onServer ? s.tempFolder : QFileInfo(d.target).absolutePath() + QLatin1Char('/');
        entry.temp = scratch.file(folder, QFileInfo(d.target).fileName());
        if (entry.temp.isEmpty())
            return finish(-1);
        const QString error = extractEntry(zip.zip, path, entry, state, total, done);
        if (!error.isEmpty()) {
            ui().error(error);
            return finish(-1);
        }
        const QString reason = checkDatabaseFile(entry.temp, d.kind);
        if (!reason.isEmpty())
            return finish(refuse(QStringLiteral("soubor ") + entry.name +
                                 QStringLiteral(" v něm není platná ") + QString::fromUtf8(d.what) +
                                 QStringLiteral(". ") + reason));
    }
    if (!reports.isEmpty()) {
        working.setText(QStringLiteral(
            "Probíhá obnova ze záložní kopie [upravené formuláře]\rprosím čekejte..."));
        int n = 0;
        for (RestoreEntry& report : reports) {
            report.temp = scratch.file(s.printFolder, QString::number(++n));
            if (report.temp.isEmpty())
                return finish(-1);
            const QString error = extractEntry(zip.zip, path, report, state, total, done);
            if (!error.isEmpty()) {
                ui().error(error);
                return finish(-1);
            }
        }
    }

    // ---- replaced, each file by one rename
    if (!firm.isEmpty())
        working.setText(QStringLiteral(
            "Probíhá obnova ze záložní kopie [firma - dokončení]\rprosím čekejte..."));
    // The files to replace: their present content kept first, then the journal
    // written, so that a restore killed between two renames is finished by the
    // next start.
    QList<JournalEntry> files;
    for (const QList<RestoreEntry>* list : {&firm, &global}) {
        const bool toFirm = list == &firm;
        if (list->isEmpty() || (toFirm ? serverFirm : serverGlobal))
            continue;
        JournalEntry file{list->first().target, list->first().temp, QString()};
        const QString error = keepReplaced(file.target, scratch, file.kept);
        if (!error.isEmpty()) {
            ui().error(error);
            return finish(-1);
        }
        files << file;
    }
    if (!files.isEmpty() && !writeJournal(scratch.lockIn(app().dataFolder), files)) {
        ui().error(fileWriteError(journalPath(), QStringLiteral("deník obnovy")));
        return finish(-1);
    }
    bool replaced = false;
    for (const QList<RestoreEntry>* list : {&firm, &global}) {
        if (list->isEmpty())
            continue;
        const RestoreEntry& entry = list->first();
        const bool toFirm = list == &firm;
        if (replaced)
            testKillPoint("restore-between-renames");
        const QString error =
            toFirm && serverFirm
                ? restoreServerDatabase(db().agenda, DatabaseKind::Firm, entry.temp)
            : !toFirm && serverGlobal
                ? restoreServerDatabase(db().global, DatabaseKind::Global, entry.temp)
                : putInPlace(entry.temp, entry.target);
        if (!error.isEmpty()) {
            // What was replaced already does not match the open program any more.
            ui().error(replaced ? QStringLiteral("Fatální chyba: ") + error : error);
            m_mustEnd = replaced;
            return finish(-1);
        }
        replaced = true;
    }
    for (const JournalEntry& file : std::as_const(files))
        storeReplaced(file.kept, file.target);
    if (!files.isEmpty())
        removeJournal();
    for (const RestoreEntry& report : std::as_const(reports)) {
        if (std::rename(nativePath(report.temp).constData(),
                        nativePath(report.target).constData()) != 0) {
            ui().error(QStringLiteral("Chyba : nelze přepsat soubor ") + report.target +
                       QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
                       QStringLiteral(")."));
            m_mustEnd = replaced;
            return finish(-1);
        }
    }
    return finish(0);
}

bool Backup::deleteArchive(int row)
{
    if (row < 0 || row >= m_archives.size())
        return false;
    const QString path = m_archives.at(row).path;
    if (!ui().confirm(QStringLiteral("Opravdu chcete smazat soubor ") + path +
                      QStringLiteral(" ?\r\rPozor: tato operace je nevratná!")))
        return false;
    if (!removeFile(path)) {
        ui().error(QStringLiteral("Soubor ") + path + QStringLiteral(" se nepodařilo smazat."));
        return false;
    }
    m_archives.removeAt(row);
    return true;
}

void ReconnectDatabases()
{
    // A database on a server stays connected through the exclusive operation.
    if (!db().global.isServer())
        openDatabase(db().global, app().globalLocation());
    const QString firm = resolvePathCase(app().firmDatabasePath());
    if (!db().agenda.isServer() && !app().currentFirm.isEmpty() && QFileInfo(firm).isFile())
        db().agenda.open(firm);
}

int BeginExclusiveOperation(const char* inUseMessage)
{
    AppState& s = app();
    s.cancelRequested = false;
    // A firm on a server stays connected: it has no file to probe, and its
    // backup and restore copy through this connection.
    // The global database on a server also keeps the session that holds the
    // exclusive lock.
    const bool serverFirm = db().agenda.isServer();
    const bool serverGlobal = db().global.isServer();
    if (!serverGlobal)
        db().global.close();
    db().import.close();
    if (!serverFirm)
        db().agenda.close();
    // Another workstation running the program has the global database open; a
    // process working on this firm alone (the maintenance tool) has its file open.
    const bool inUse =
        IsDatabaseInUse(db().global, Connection::engineLockPath(s.globalDatabasePath())) ||
        (!serverFirm &&
         IsDatabaseInUse(db().agenda, Connection::engineLockPath(s.firmDatabasePath())));
    if (inUse) {
        ReconnectDatabases();
        ui().warning(QString::fromUtf8(inUseMessage));
        return -1;
    }
    const QString lock = exclusiveLockPath();
    if (!CreateLockFile(lock) || !HoldLock(lock)) {
        ReconnectDatabases();
        return -1;
    }
    return 0;
}

void EndExclusiveOperation()
{
    ReleaseLock(exclusiveLockPath());
}

int OpenBackupDialog(Backup::Page page, const std::function<int(Backup&, Backup::Page)>& showWindow)
{
    if (BeginExclusiveOperation() != 0)
        return 0;
    Backup backup;
    int result = 0;
    try {
        result = showWindow(backup, page);
    } catch (...) {
        EndExclusiveOperation();
        ReconnectDatabases();
        throw;
    }
    EndExclusiveOperation();
    if (backup.mustEnd()) {
        windows().quitApplication();
        return 1;
    }
    if (result == 1) {
        ui().information(QStringLiteral("Dokončeno - změny se projeví až po opětovném spuštění "
                                        "programu.\r\rProgram se proto nyní ukončí."));
        SaveConfiguration();
        windows().quitApplication();
        return 1;
    }
    ReconnectDatabases();
    return 0;
}

bool RecoverInterruptedRestore()
{
    if (app().dataFolder.isEmpty() || !QFileInfo::exists(journalPath()))
        return false;
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    IniFile ini;
    ini.parse(file.readAll());
    file.close();
    const QString runLock = ini.value(kJournalSection, QStringLiteral("Zamek"));
    // A restore that still runs holds its lock: its journal is its own.
    if (!runLock.isEmpty() && FileLock::isLockedByOther(runLock))
        return false;
    const int count = ini.intValue(kJournalSection, QStringLiteral("Pocet"), 0);
    QList<JournalEntry> entries;
    for (int i = 1; i <= count; ++i) {
        const QString section = QStringLiteral("SOUBOR%1").arg(i);
        entries << JournalEntry{ini.value(section, QStringLiteral("Cil")),
                                ini.value(section, QStringLiteral("Novy")),
                                ini.value(section, QStringLiteral("Puvodni"))};
    }
    // Only files of the data folder are ever named here; anything else is not a
    // journal of ours.
    const QString folder = QDir(app().dataFolder).absolutePath() + QLatin1Char('/');
    for (const JournalEntry& e : std::as_const(entries)) {
        for (const QString& path : {e.target, e.replacement, e.kept}) {
            if (!path.isEmpty() && QFileInfo(path).absolutePath() + QLatin1Char('/') != folder) {
                ui().error(QStringLiteral("Deník přerušené obnovy ze zálohy ") + journalPath() +
                           QStringLiteral(" je neplatný a nebyl použit."));
                QFile::remove(journalPath());
                return false;
            }
        }
    }
    QStringList done, failed;
    for (const JournalEntry& e : std::as_const(entries)) {
        const QString error = putInPlace(e.replacement, e.target);
        if (error.isEmpty())
            done << e.target;
        else
            failed << error;
    }
    if (failed.isEmpty()) {
        for (const JournalEntry& e : std::as_const(entries))
            storeReplaced(e.kept, e.target);
        removeJournal();
        ui().warning(QStringLiteral("Předchozí obnovení dat ze zálohy bylo přerušeno během "
                                    "nahrazování databází. Obnovení bylo nyní dokončeno, obnoveny "
                                    "jsou soubory:\r") +
                     done.join(QStringLiteral("\r")));
        return true;
    }
    ui().error(QStringLiteral("Předchozí obnovení dat ze zálohy bylo přerušeno a nelze ho "
                              "dokončit:\r") +
               failed.join(QStringLiteral("\r")) +
               QStringLiteral("\rPůvodní obsah nahrazených databází je uschován v souborech "
                              "*.pred-obnovou."));
    return false;
}
