#include "app/Backup.h"

#include "app/AppWindows.h"
#include "app/IniFile.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FileLock.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <zip.h>

const char* const kBackupInUse =
    "Zálohování nyní nelze spustit - na některé další stanici v síti je program stále "
    "spuštěný. Ukončete na všech stanicích tento program a zkuste to znovu.";

namespace {

const QString kInfoIni = QStringLiteral("info.ini");
const QString kGlobalFile = QStringLiteral("Global.MDB");
const QString kMain = QStringLiteral("MAIN");

QString tempFileError(const QString& path)
{
    return QStringLiteral("Chyba : nelze vytvořit TEMP soubor ") + path;
}

// An archive without the entry a restore needs: the ZIP library's own report of
// it, in the program's language.
QString missingEntry(const QString& archive, const QString& entry)
{
    return QStringLiteral("Záložní soubor ") + archive + QStringLiteral(" neobsahuje soubor ") +
           entry + QLatin1Char('.');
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

bool isReportTemplate(const QString& baseName)
{
    return baseName.endsWith(QLatin1String(".pts"), Qt::CaseInsensitive) ||
           baseName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
}

// Deletes a file; true when it is gone afterwards.
bool removeFile(const QString& path)
{
    QFile::remove(path);
    return !QFileInfo::exists(path);
}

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

// Writes the archive from the listed files (entry name = file name). libzip
// builds the archive under a temporary name beside the target and renames it
// only when complete, so a cancelled or failed run leaves no archive behind.
// Empty text on success, else the ZIP error.
QString writeArchive(const QString& path, const QStringList& files, ZipProgress& state)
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
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        zip_source_t* source = zip_source_file(archive, nativePath(file).constData(), 0, -1);
        if (!source)
            return failed();
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return failed();
        }
        const bool store = Backup::isCompressedType(name);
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

} // namespace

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
    const QString path = archiveName(target, QDate::currentDate(), s.currentFirm);
    if (QFileInfo::exists(path) &&
        !ui().confirm(QStringLiteral("Soubor ") + path +
                      QStringLiteral(" již existuje, opravdu ho chcete přepsat ?")))
        return -1;

    FirmProfile& profile = firmProfile();
    profile.backupToStandardFolder = standardFolder;
    profile.backupSharedData = sharedData;
    if (!standardFolder)
        profile.backupFolder = ownFolder;

    if (!removeFile(path)) {
        ui().error(QStringLiteral("Chyba : nelze přepsat záložní soubor ") + path);
        return -1;
    }
    const QString info = s.tempFolder + kInfoIni;
    if (!removeFile(info)) {
        ui().error(tempFileError(info));
        return -1;
    }

    ui().showWorking(true, QStringLiteral("Probíhá vytvoření záložní kopie\rprosím čekejte..."),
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
    ini.setValue(kMain, Col::ID, QString::number(s.backupCounter));
    ++s.backupCounter;

    QString error;
    if (!ini.save(info))
        error = tempFileError(info);

    QStringList files{info, resolvePathCase(s.firmDatabasePath())};
    if (sharedData) {
        files << resolvePathCase(s.globalDatabasePath());
        const QStringList reports =
            QDir(s.printFolder)
                .entryList({QStringLiteral("*.pts"), QStringLiteral("*.xls")}, QDir::Files,
                           QDir::Name | QDir::IgnoreCase);
        for (const QString& name : reports) {
            if (!name.startsWith(QLatin1Char('_')))
                files << s.printFolder + name;
        }
    }
    ZipProgress state;
    state.progress = &progress;
    if (error.isEmpty())
        error = writeArchive(path, files, state);
    ui().showWorking(false);
    if (progress)
        progress(0);

    if (error.isEmpty()) {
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
    QFile::remove(info);
    return 0;
}

int Backup::extract(const QString& archivePath, const std::function<bool(const QString&)>& matches,
                    const QString& targetFolder, const QString& targetName)
{
    int code = 0;
    zip_t* archive = zip_open(nativePath(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        ui().error(zipOpenErrorText(code));
        return -1;
    }
    auto fail = [archive](const QString& text) {
        ui().error(text);
        zip_discard(archive);
        return -1;
    };

    // The entries to write, by their base names only.
    QList<zip_uint64_t> chosen;
    zip_uint64_t totalSize = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString base = entryBaseName(QString::fromUtf8(raw));
        if (base.isEmpty() || !matches(base))
            continue;
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            totalSize += st.size;
        chosen << zip_uint64_t(i);
    }

    ZipProgress state;
    state.progress = &progress;
    zip_uint64_t done = 0;
    int written = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (zip_uint64_t index : chosen) {
        const QString base =
            targetName.isEmpty()
                ? entryBaseName(QString::fromUtf8(zip_get_name(archive, index, ZIP_FL_ENC_GUESS)))
                : targetName;
        const QString target = targetFolder + base;
        zip_file_t* entry = zip_fopen_index(archive, index, 0);
        if (!entry)
            return fail(zipErrorText(zip_get_error(archive)));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(entry);
            return fail(out.errorString() + QStringLiteral(": ") + target);
        }
        zip_int64_t n = 0;
        while ((n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
            if (out.write(buffer.constData(), n) != n) {
                const QString text = out.errorString() + QStringLiteral(": ") + target;
                out.close();
                QFile::remove(target);
                zip_fclose(entry);
                return fail(text);
            }
            done += zip_uint64_t(n);
            if (totalSize > 0)
                state.report(double(done) / double(totalSize));
        }
        if (n < 0 || !out.flush()) {
            const QString text = n < 0 ? zipErrorText(zip_file_get_error(entry))
                                       : out.errorString() + QStringLiteral(": ") + target;
            out.close();
            QFile::remove(target);
            zip_fclose(entry);
            return fail(text);
        }
        out.close();
        zip_fclose(entry);
        ++written;
    }
    zip_discard(archive);
    if (progress)
        progress(0);
    return written;
}

bool Backup::readArchiveInfo(const QString& path, Archive& archive, bool* stop)
{
    const QString info = app().tempFolder + kInfoIni;
    if (!removeFile(info)) {
        ui().error(tempFileError(info));
        if (stop)
            *stop = true;
        return false;
    }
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
    bool ok = false;
    if (found >= 0) {
        if (zip_file_t* entry = zip_fopen_index(zip, zip_uint64_t(found), 0)) {
            QFile out(info);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                char buffer[4096];
                zip_int64_t n = 0;
                ok = true;
                // An info.ini is a few hundred bytes; a huge one is not ours.
                qint64 total = 0;
                while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0) {
                    total += n;
                    if (total > (1 << 20) || out.write(buffer, n) != n) {
                        ok = false;
                        break;
                    }
                }
                ok = ok && n >= 0;
            }
            zip_fclose(entry);
        }
    }
    zip_discard(zip);
    if (!ok) {
        QFile::remove(info);
        return false;
    }

    IniFile ini;
    ini.load(info);
    QFile::remove(info);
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
    ui().showWorking(true, QStringLiteral("Načítám seznam záložních souborů\rprosím čekejte..."));
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.zbf")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        Archive archive;
        bool stop = false;
        if (readArchiveInfo(dir.absoluteFilePath(name), archive, &stop))
            m_archives << archive;
        if (stop)
            break;
    }
    std::stable_sort(m_archives.begin(), m_archives.end(),
                     [](const Archive& a, const Archive& b) { return a.id > b.id; });
    if (progress)
        progress(0);
    ui().showWorking(false);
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

Backup::ReplaceResult Backup::replaceDatabase(const QString& source, const QString& target,
                                              DeleteFailure deleteFailure)
{
    // The engine's journal files of the replaced database would be applied to the
    // restored file on its next opening.
    auto removeJournals = [&target] {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
    };
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(source);
    if (!in.copy(part)) {
        ui().error(in.errorString());
        QFile::remove(part);
        return ReplaceResult::Failed;
    }
    if (!removeFile(target)) {
        QFile::remove(part);
        if (deleteFailure == DeleteFailure::Fatal) {
            ui().error(QStringLiteral("Fatální chyba: nelze přepsat soubor ") + target);
            return ReplaceResult::Fatal;
        }
        ui().error(QStringLiteral("Chyba : nelze přepsat soubor ") + target);
        return ReplaceResult::Failed;
    }
    removeJournals();
    if (std::rename(nativePath(part).constData(), nativePath(target).constData()) != 0 ||
        !QFileInfo::exists(target)) {
        ui().error(QStringLiteral("Fatální chyba : nelze vytvořit soubor ") + target);
        return ReplaceResult::Fatal;
    }
    return ReplaceResult::Replaced;
}

int Backup::restoreArchive(const Archive& archive, const RestoreChoice& choice)
{
    const AppState& s = app();
    // The data folder was ours when the window opened; a process that opened a
    // database since then (the maintenance tool, the command line) keeps it.
    auto inUse = [](const QString& database) {
        return !FileLock::removeIfFree(Connection::engineLockPath(database));
    };
    const QString firmTarget = resolvePathCase(s.firmDatabasePath());
    const QString globalTarget = resolvePathCase(s.globalDatabasePath());
    if ((choice.firm && inUse(firmTarget)) || (choice.global && inUse(globalTarget))) {
        ui().warning(QString::fromUtf8(kBackupInUse));
        return -1;
    }
    auto finish = [this](int rc) {
        ui().showWorking(false);
        if (progress)
            progress(0);
        return rc;
    };

    if (choice.firm) {
        ui().showWorking(true, QStringLiteral("Probíhá obnova ze záložní kopie [firma]\rprosím "
                                              "čekejte..."));
        // Only the base name of the stored value is used: the archive never chooses
        // the folder a file is written to.
        const QString entry = entryBaseName(archive.agendaFile);
        const QString temp = s.tempFolder + entry;
        if (entry.isEmpty() || !removeFile(temp)) {
            ui().error(tempFileError(temp));
            return finish(-1);
        }
        const int extracted = extract(
            archive.path,
            [&entry](const QString& base) { return base.compare(entry, Qt::CaseInsensitive) == 0; },
            s.tempFolder, entry);
        if (extracted != 1) {
            QFile::remove(temp);
            if (extracted == 0)
                ui().error(missingEntry(archive.path, entry));
            return finish(-1);
        }
        ui().showWorking(true, QStringLiteral("Probíhá obnova ze záložní kopie [firma - "
                                              "dokončení]\rprosím čekejte..."));
        const ReplaceResult rc = replaceDatabase(temp, firmTarget, DeleteFailure::Recoverable);
        QFile::remove(temp);
        if (rc == ReplaceResult::Fatal)
            m_mustEnd = true;
        if (rc != ReplaceResult::Replaced)
            return finish(-1);
    }

    if (choice.global) {
        ui().showWorking(true, QStringLiteral("Probíhá obnova ze záložní kopie [globální "
                                              "databáze]\rprosím čekejte..."));
        // Extracted beside the temporary files first: an archive without the entry
        // leaves the current global database in place.
        const QString temp = s.tempFolder + kGlobalFile;
        if (!removeFile(temp)) {
            ui().error(tempFileError(temp));
            return finish(-1);
        }
        const int extracted = extract(
            archive.path,
            [](const QString& base) { return base.compare(kGlobalFile, Qt::CaseInsensitive) == 0; },
            s.tempFolder, kGlobalFile);
        if (extracted != 1) {
            QFile::remove(temp);
            if (extracted == 0)
                ui().error(missingEntry(archive.path, kGlobalFile));
            return finish(-1);
        }
        const ReplaceResult rc = replaceDatabase(temp, globalTarget, DeleteFailure::Fatal);
        QFile::remove(temp);
        if (rc == ReplaceResult::Fatal)
            m_mustEnd = true;
        if (rc != ReplaceResult::Replaced)
            return finish(-1);
    }

    if (choice.reports) {
        ui().showWorking(true, QStringLiteral("Probíhá obnova ze záložní kopie [upravené "
                                              "formuláře]\rprosím čekejte..."));
        if (extract(archive.path, isReportTemplate, s.printFolder) < 0)
            return finish(-1);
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
    db().global.open(resolvePathCase(app().globalDatabasePath()));
    const QString firm = resolvePathCase(app().firmDatabasePath());
    if (!app().currentFirm.isEmpty() && QFileInfo(firm).isFile())
        db().agenda.open(firm);
}

int BeginExclusiveOperation()
{
    AppState& s = app();
    s.cancelRequested = false;
    db().closeAll();
    // Another workstation running the program has the global database open; a
    // process working on this firm alone (the maintenance tool) has its file open.
    const bool inUse =
        IsDatabaseInUse(db().global, Connection::engineLockPath(s.globalDatabasePath())) ||
        IsDatabaseInUse(db().agenda, Connection::engineLockPath(s.firmDatabasePath()));
    if (inUse) {
        ReconnectDatabases();
        ui().warning(QString::fromUtf8(kBackupInUse));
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
