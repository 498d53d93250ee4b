/*
 * Takes the program from its folders and Run.ini to an open firm database, and shuts it down
 * again. InitProgramFolders has to come first, because it sets the writable folder in which
 * Run.ini lies. RunStartup then loads the configuration, provides the global database, logs the
 * user in and opens the last firm or the firm list. The steps hand their results on through app()
 * and db(), so their order matters. EndProgram writes the state back before it closes the
 * connections. Around this stand helpers for server locations in Run.ini, template and demo files,
 * and document folders.
 */
#include "app/Startup.h"

#include "import/ImportDefinitions.h"

#include "app/AppWindows.h"
#include "app/Backup.h"
#include "app/FirmDatabase.h"
#include "app/IniFile.h"
#include "app/Login.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DatabaseCopy.h"
#include "store/DatabaseVersion.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Paths.h"
#include "store/ServerLogin.h"
#include "store/SqliteEngine.h"
#include "store/Ui.h"
#include "store/WindowPlacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

// Stands at the start of a stored document link in place of the record's folder, so the link stays
// valid when the data folder moves; resolveDocumentLink puts the real folder in.
const char* const kSharedFolderToken = "%SDILENA_SLOZKA%";

namespace {

const QString kCannotCreate = QStringLiteral("Chyba : nelze vytvořit adresář ");

// Looks for the folder under its case-resolved path first, so that one written in other letter
// case is accepted instead of a second one being created. After mkpath the folder is checked
// again, and a failure is shown to the user here, so callers just stop.
bool ensureFolder(const QString& path)
{
    if (QFileInfo(resolvePathCase(path)).isDir())
        return true;
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return true;
    ui().error(kCannotCreate + path);
    return false;
}

QString folderOf(const QString& mask)
{
    const int slash = mask.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : mask.left(slash + 1);
}

// Asks for the data folder; false when the user cancelled or it cannot be created.
bool askForDataFolder()
{
    DataFolderChoice choice;
    if (!windows().askDataFolder(choice)) {
        ui().information(QStringLiteral("Nebyla určena datová složka, program bude ukončen"));
        return false;
    }
    if (!choice.network) {
        const QString local = app().writableFolder + QStringLiteral("DATA/");
        if (!QFileInfo(local).isDir() && !QDir().mkpath(local)) {
            ui().error(kCannotCreate + local);
            return false;
        }
        app().dataFolder = local;
    } else {
        // The chosen network folder is not checked here; the loop in LoadConfiguration tests that
        // it exists and that its path is short enough, and asks again if not.
        app().dataFolder = NormalizeFolder(choice.folder);
    }
    return true;
}

const QString kServerSection = QStringLiteral("SERVER:");
const QString kGlobalServerSection = QStringLiteral("GLOBALSERVER");

// A section whose values do not make a valid location gives nullopt, just like a missing section.
// A port that is not given becomes 5432, the PostgreSQL default.
std::optional<ServerLocation> readLocation(const IniFile& ini, const QString& section)
{
    ServerLocation l;
    l.host = ini.value(section, QStringLiteral("Host"));
    l.port = ini.intValue(section, QStringLiteral("Port"), 5432);
    l.database = ini.value(section, QStringLiteral("Database"));
    l.user = ini.value(section, QStringLiteral("User"));
    l.sslMode = ini.value(section, QStringLiteral("SslMode"));
    l.sslRootCert = ini.value(section, QStringLiteral("SslRootCert"));
    if (!l.isValid())
        return std::nullopt;
    return l;
}

void writeLocation(IniFile& ini, const QString& section, const ServerLocation& l)
{
    // The section is rebuilt from nothing because the two SSL keys are written only when filled.
    // Without the removal, an SslMode saved earlier would survive in a location that no longer has
    // one.
    ini.removeSection(section);
    ini.setValue(section, QStringLiteral("Host"), l.host);
    ini.setValue(section, QStringLiteral("Port"), QString::number(l.port));
    ini.setValue(section, QStringLiteral("Database"), l.database);
    ini.setValue(section, QStringLiteral("User"), l.user);
    if (!l.sslMode.isEmpty())
        ini.setValue(section, QStringLiteral("SslMode"), l.sslMode);
    if (!l.sslRootCert.isEmpty())
        ini.setValue(section, QStringLiteral("SslRootCert"), l.sslRootCert);
}

} // namespace

// Accepts 1 to 50 letters, digits, underscores and hyphens, because the name becomes part of an
// ini section name and of folder paths. Letters are Unicode letters, so "Účetní_1" passes, while
// "Firma 1" fails on its space. GLOBAL is refused in any letter case.
bool isValidFirmName(const QString& firm)
{
    if (firm.isEmpty() || firm.size() > 50 ||
        firm.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0)
        return false;
    for (const QChar c : firm)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return false;
    return true;
}

// Replaces the whole set of server firms, so a firm whose section has gone disappears from it. The
// prefix is matched without regard to case and the name is trimmed and upper-cased: "Server: demo"
// is stored under DEMO. Sections with unacceptable names or invalid locations are skipped
// silently.
void ReadServerLocations(const IniFile& ini)
{
    AppState& s = app();
    s.serverFirms.clear();
    for (const QString& section : ini.sections()) {
        if (!section.startsWith(kServerSection, Qt::CaseInsensitive))
            continue;
        const QString firm = section.mid(kServerSection.size()).trimmed();
        if (!isValidFirmName(firm))
            continue;
        if (const std::optional<ServerLocation> l = readLocation(ini, section))
            s.serverFirms.insert(firm.toUpper(), *l);
    }
    s.globalServer = readLocation(ini, kGlobalServerSection);
}

// Loads Run.ini before changing it, so the other settings stay. The firm must satisfy
// isValidFirmName, otherwise ReadServerLocations skips the section at the next start.
bool SaveServerFirm(const QString& firm, const ServerLocation& location)
{
    IniFile ini;
    ini.load(runIniPath());
    writeLocation(ini, kServerSection + firm.toUpper(), location);
    if (!ini.save(runIniPath()))
        return false;
    // The map in memory changes only after the file was saved, so a failed save leaves the running
    // program and Run.ini in agreement.
    app().serverFirms.insert(firm.toUpper(), location);
    return true;
}

bool RemoveServerFirm(const QString& firm)
{
    IniFile ini;
    ini.load(runIniPath());
    // The key must be built exactly as in SaveServerFirm, prefix plus upper-cased name, to hit the
    // section written there.
    ini.removeSection(kServerSection + firm.toUpper());
    if (!ini.save(runIniPath()))
        return false;
    app().serverFirms.remove(firm.toUpper());
    return true;
}

// Sets the data folder and the folders derived from it together, so they should not be changed
// singly. PRINT and LOCK lie in the data folder and are shared by whoever uses it; TEMP and ZALOHY
// lie in the writable folder, which must be set beforehand. Paths are only put together here;
// LoadConfiguration creates the folders.
void SetDataFolder(const QString& folder)
{
    AppState& s = app();
    s.dataFolder = NormalizeFolder(folder);
    s.printFolder = resolvePathCase(s.dataFolder + QStringLiteral("PRINT/"));
    s.lockFolder = resolvePathCase(s.dataFolder + QStringLiteral("LOCK/"));
    s.tempFolder = s.writableFolder + QStringLiteral("TEMP/");
    s.backupFolder = s.writableFolder + QStringLiteral("ZALOHY/");
}

namespace {

// The longest name of a file the program keeps in the data folder ("Global.MDB",
// "Firma10000.MDB", "~MIGRACE-<process>.MDB" and the like), with room to spare.
constexpr int kLongestDataFileName = 32;

} // namespace

// The folder may use what the file name leaves over: with a path limit of 255 bytes it could take
// 255 - 32 = 223.
int maxDataFolderBytes()
{
    return maxDatabasePathBytes() - kLongestDataFileName;
}

// Gives an empty string when the folder fits, otherwise the message to show. The absolute path is
// measured, so a relative folder counts at its full length, and in encoded bytes, not characters:
// in UTF-8 "Účty" has 4 characters but 6 bytes.
QString dataFolderTooLong(const QString& folder)
{
    const QString normal = NormalizeFolder(QDir(folder).absolutePath());
    const qsizetype bytes = QFile::encodeName(normal).size();
    if (bytes <= maxDataFolderBytes())
        return QString();
    return QStringLiteral("Cesta k datové složce je příliš dlouhá (%1 bajtů, nejvýš %2 bajtů), "
                          "databáze v ní nelze otevřít. Zvolte složku s kratší cestou:\r")
               .arg(bytes)
               .arg(maxDataFolderBytes()) +
           normal;
}

// One object for the whole run, created at the first call. RunStartup fills it through the
// returned reference and EndProgram saves it, so callers must keep the reference and not a copy if
// their changes are to last.
WindowPlacements& currentWindowPlacements()
{
    static WindowPlacements placements;
    return placements;
}

QString resourcePath(const QString& relative)
{
    return resolvePathCase(app().resFolder + relative);
}

void InitProgramFolders(const QString& executableFolder)
{
    AppState& s = app();
    s.programFolder = NormalizeFolder(QDir::cleanPath(executableFolder));
    // Res/ beside the program: the build tree or a copied (portable) folder. Else
    // an installed layout, <prefix>/bin with the resources in <prefix>/share/tarvel;
    // wherever that prefix lies, the program never writes into it.
    const QString beside = resolvePathCase(s.programFolder + QStringLiteral("Res/"));
    // A program in /usr/bin/ gets /usr/share/tarvel/. cleanPath drops a trailing slash, so it is
    // added again for the paths appended later.
    const QString installed =
        QDir::cleanPath(s.programFolder + QStringLiteral("../share/tarvel")) + QLatin1Char('/');
    // The installed layout is taken only when its folder exists and there is no Res/ beside the
    // program. With neither present, the resource folder still points beside the program.
    const bool portable = QFileInfo(beside).isDir() || !QFileInfo(installed).isDir();
    s.resFolder = NormalizeFolder(portable ? beside : installed);
    const QFileInfo folder(s.programFolder);
    // A portable copy in a folder without write permission keeps reading its resources there, but
    // its own files go to the user's data location.
    if (portable && folder.isDir() && folder.isWritable()) {
        s.writableFolder = s.programFolder;
    } else {
        s.writableFolder =
            NormalizeFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Tarvel"));
        QDir().mkpath(s.writableFolder);
    }
}

QString runIniPath()
{
    return app().writableFolder + QStringLiteral("Run.ini");
}

// Gives 0, or -1 when the start must stop because the user gave up or a folder could not be
// created or filled. Run.ini is only read here; a newly chosen folder and the cleared setup flag
// stay in app() until SaveConfiguration writes them.
int LoadConfiguration()
{
    AppState& s = app();
    IniFile ini;
    ini.load(runIniPath());
    s.dataFolder = NormalizeFolder(ini.value(QStringLiteral("PATH"), QStringLiteral("DataPath")));
    s.currentFirm =
        ini.value(QStringLiteral("CONFIG"), QStringLiteral("LastDBName"), QStringLiteral("DEMO"));
    // Covers a key that is present but blank, for which the default given above does not help.
    if (s.currentFirm.trimmed().isEmpty())
        s.currentFirm = QStringLiteral("DEMO");
    s.firstRun = ini.boolValue(QStringLiteral("CONFIG"), QStringLiteral("RunPrgFirst"), true);
    s.setupPending = ini.boolValue(QStringLiteral("CONFIG"), QStringLiteral("RunPrgSetup"), true);
    ReadServerLocations(ini);

    // A stored folder is tried first without asking. The loop is left only with a folder that
    // exists and whose path fits; every other outcome either ends the start or sets `ask`, so that
    // the next turn opens the folder dialog.
    bool ask = s.dataFolder.isEmpty();
    for (;;) {
        if (ask && !askForDataFolder())
            return -1;
        SetDataFolder(s.dataFolder);
        if (QFileInfo(s.dataFolder).isDir()) {
            const QString tooLong = dataFolderTooLong(s.dataFolder);
            if (tooLong.isEmpty())
                break;
            ui().error(tooLong);
            ask = true;
            continue;
        }
        ui().error(
            QStringLiteral("Chyba : složka ") + s.dataFolder + QStringLiteral(" již neexistuje!") +
            QStringLiteral("\r\r") +
            QStringLiteral("Pokud se jedná o síťovou složku, zkontrolujte její dostupnost."));
        // Yes ends the program; No goes on to the folder dialog.
        if (ui().confirm(QStringLiteral(
                "Datová složka není dostupná. Pokud byla přesunuta jinam (např. na server) bude "
                "nutné zadat její nové umístění. Pokud však nebyla přesouvána a jedná se o síťovou "
                "složku, ukončete tento program a zkontrolujte její dostupnost. Chcete nyní "
                "ukončit "
                "program ?")))
            return -1;
        ask = true;
    }

    if (!ensureFolder(s.printFolder))
        return -1;
    // Fills the data folder with the print forms and program notes. The flag is cleared only after
    // both copies succeeded, so an interrupted setup is repeated in full at the next start;
    // existing files of the same names are replaced.
    if (s.setupPending) {
        const QString reports = resourcePath(QStringLiteral("FRMRES/"));
        if (!CopyFilesByMask(reports + QStringLiteral("*.*"), s.printFolder)) {
            ui().error(QStringLiteral("Nastala chyba při kopírování adresáře ") + reports +
                       QStringLiteral(" do ") + s.printFolder);
            return -1;
        }
        if (!CopyFilesByMask(s.resFolder + QStringLiteral("*.rpo"), s.dataFolder)) {
            ui().error(QStringLiteral("Nastala chyba při kopírování soubororů v ") + s.resFolder +
                       QStringLiteral("*.rpo") + QStringLiteral(" do ") + s.dataFolder);
            return -1;
        }
        s.setupPending = false;
    }
    // These can be created only now, since the lock folder depends on the data folder settled
    // above.
    for (const QString& folder : {s.lockFolder, s.tempFolder, s.backupFolder})
        if (!ensureFolder(folder))
            return -1;
    return 0;
}

// The file is loaded before the values are set, so that sections not handled here, such as the
// server firms, are written back with the rest.
void SaveConfiguration()
{
    const AppState& s = app();
    IniFile ini;
    ini.load(runIniPath());
    ini.setValue(QStringLiteral("PATH"), QStringLiteral("DataPath"), s.dataFolder);
    ini.setValue(QStringLiteral("CONFIG"), QStringLiteral("LastDBName"), s.currentFirm);
    ini.setBool(QStringLiteral("CONFIG"), QStringLiteral("RunPrgFirst"), s.firstRun);
    ini.setBool(QStringLiteral("CONFIG"), QStringLiteral("RunPrgSetup"), s.setupPending);
    ini.save(runIniPath());
}

// Changes the stored path and leaves app() alone, so the running program stays in its present
// folder. A later SaveConfiguration writes app().dataFolder over this value, so the order of the
// two calls decides what the next start finds.
bool SaveDataPathOnly(const QString& dataFolder)
{
    IniFile ini;
    ini.load(runIniPath());
    ini.setValue(QStringLiteral("PATH"), QStringLiteral("DataPath"), dataFolder);
    return ini.save(runIniPath());
}

// Copies the matching files of one folder, without its subfolders, and creates the target if
// needed. It stops at the first failure and gives false; files copied up to then stay in the
// target. A mask that matches nothing in an existing folder counts as success.
bool CopyFilesByMask(const QString& mask, const QString& targetFolder)
{
    const QString folder = folderOf(mask);
    const QString pattern = mask.mid(folder.size());
    const QDir source(folder);
    if (!source.exists())
        return false;
    // "*.*" matches every file, as the shell's mask did.
    const QStringList filters =
        pattern == QLatin1String("*.*") ? QStringList{QStringLiteral("*")} : QStringList{pattern};
    QDir target(targetFolder);
    if (!target.exists() && !QDir().mkpath(targetFolder))
        return false;
    // Name filters match without regard to case unless told otherwise.
    for (const QFileInfo& f : source.entryInfoList(filters, QDir::Files | QDir::Hidden)) {
        const QString to = NormalizeFolder(targetFolder) + f.fileName();
        // QFile::copy refuses to overwrite, so an older file has to go first.
        if (QFileInfo::exists(to) && !QFile::remove(to))
            return false;
        if (!QFile::copy(f.filePath(), to))
            return false;
        // The copy inherits the permissions of its source. Resources of an installed program are
        // often read-only, and the copies must remain changeable.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
    return true;
}

// Shows its own message on failure, so callers only need to stop. QFile::copy does not overwrite,
// and success is judged by the target being there afterwards; a target that already exists is
// therefore kept. The callers here use it where the target is missing or the folder is new.
bool copyTemplate(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile()) {
        ui().error(QStringLiteral("Nebyl nalezen zdrojový soubor ") + source +
                   QStringLiteral(" Proveďte reinstalaci programu!"));
        return false;
    }
    QFile::copy(source, target);
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOwner);
    if (!QFileInfo(target).isFile()) {
        ui().error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") +
                   target + QStringLiteral(" došlo k chybě."));
        return false;
    }
    return true;
}

// Copies a template database into an already open server database by way of a temporary file copy.
// An incomplete copy is reported and gives false, whereas engine errors pass through to the
// caller.
bool FillServerDatabase(Connection& target, const QString& templateName, DatabaseKind kind)
{
    // The installed template may be read-only; the file engine wants its lock
    // file beside the database it opens.
    QDir().mkpath(app().tempFolder);
    // The folder deletes itself with its contents when the function ends. It must be declared
    // before `source`, because locals are destroyed in reverse order and the connection has to be
    // gone before its file is deleted.
    const QTemporaryDir work(app().tempFolder + QStringLiteral("sablona-XXXXXX"));
    const QString copy = work.filePath(templateName + QStringLiteral(".MDB"));
    if (!work.isValid() || !copyTemplate(resourcePath(templateName), copy))
        return false;
    Connection source(QStringLiteral("Template"));
    source.open(copy);
    const CopyResult result = CopyDatabase(source, target, kind);
    if (!result.complete()) {
        ui().error(QStringLiteral("Obsah šablony ") + templateName +
                   QStringLiteral(" se nepodařilo celý zkopírovat do databáze na serveru."));
        return false;
    }
    return true;
}

namespace {

// Each step that fails has told the user why, or lets a DbError through to RunStartup, and ends
// the sequence with -1. The order is binding: each step relies on the folders, database or login
// that the earlier ones set up.
int runStartupSteps()
{
    AppState& s = app();
    if (LoadConfiguration() != 0)
        return -1;

    // Has to follow LoadConfiguration, which settles the folders, and precede the clean-up below,
    // which would otherwise touch the files of a backup or restore still running elsewhere.
    if (exclusiveOperationElsewhere())
        return -1;
    // Files of backups and restores that were killed half-way (a restore killed
    // while it replaced the databases is finished first, with its message).
    RemoveStaleBackupFiles();

    const DatabaseLocation globalAt = s.globalLocation();
    if (!globalAt.exists()) {
        const QString global = resolvePathCase(globalAt.file);
        const QString source = resourcePath(QStringLiteral("0002.res"));
        if (!QFileInfo(source).isFile()) {
            ui().error(QStringLiteral("Nebyl nalezen zdrojový soubor ") + source +
                       QStringLiteral(" Proveďte reinstalaci programu!"));
            return -1;
        }
        bool copied = false;
        {
            // The inner block limits the working window to the copy itself, so it is gone before
            // the later steps show windows of their own.
            const WorkingScope working(
                QStringLiteral("Probíhá dokončení instalace\rprosím čekejte..."));
            copied = copyTemplate(source, global);
        }
        if (!copied)
            return -1;
    }

    // Caught here rather than in RunStartup because the advice differs: a server location points
    // to the server and Run.ini, a file location to the file and the folder rights.
    try {
        openDatabase(db().global, globalAt);
    } catch (const DbError& e) {
        ui().error(QStringLiteral("Při pokusu o připojení hlavní databáze došlo k následující "
                                  "chybě:\r\r") +
                   e.message() + QStringLiteral("\r\r") +
                   (globalAt.onServer()
                        ? QStringLiteral("Zkontrolujte, zda je databázový server v provozu a "
                                         "dostupný a zda jsou údaje o připojení v souboru "
                                         "Run.ini správné.")
                        : QStringLiteral("Zkontrolujte, zda je soubor databáze v pořádku a zda "
                                         "máte k datové složce práva pro čtení i zápis.")));
        return -1;
    }

    // An empty global database on a server gets the template's contents, as a
    // missing Global.MDB gets the template's file.
    if (globalAt.onServer() && db().global.tables().isEmpty()) {
        bool filled = false;
        {
            const WorkingScope working(
                QStringLiteral("Probíhá dokončení instalace\rprosím čekejte..."));
            filled =
                FillServerDatabase(db().global, QStringLiteral("0002.res"), DatabaseKind::Global);
        }
        if (!filled)
            return -1;
    }
    // Comes after the filling above, so a freshly created database passes the version check as
    // well.
    if (CheckGlobalVersion() != 0)
        return -1;
    if (RunLogin() != 0)
        return -1;
    currentWindowPlacements() = LoadWindowPlacements();

    s.postalCodeCurrentId = 1;
    s.postalCodeSortField = QStringLiteral("PSC");
    s.showFinishedNotes = false;

    const Dataset config = db().global.query(QStringLiteral("SELECT * FROM KonfigTab"));
    // Held in memory during the run, starting from 0 when KonfigTab has no row; EndProgram writes
    // it back.
    s.backupCounter = config.isEmpty() ? 0 : int(config.integer(0, QStringLiteral("IDZalohy")));

    // An existing DEMO.MDB is kept as it is, and the pictures are installed only together with a
    // new one. The flag is cleared only once the database is in place, so a failed copy is tried
    // again at the next start.
    if (s.firstRun) {
        const QString demo = resolvePathCase(s.dataFolder + QStringLiteral("DEMO.MDB"));
        if (!QFileInfo(demo).isFile()) {
            if (!copyTemplate(resourcePath(QStringLiteral("0003.res")), demo))
                return -1;
            installDemoPictures();
        }
        s.firstRun = false;
    }

    // Happens when the last used firm was removed or moved. Only the result 1 counts as a choice,
    // and this branch returns without calling OpenFirmDatabase, so opening the firm is left to the
    // list window.
    if (!s.firmLocation().exists()) {
        if (windows().openFirmList() == 1) {
            windows().reloadNotes();
            return 0;
        }
        ui().information(QStringLiteral("Nebyla vybrána žádná firma, program bude ukončen."));
        return -1;
    }
    if (OpenFirmDatabase() != 0)
        return -1;
    windows().reloadNotes();
    return 0;
}

} // namespace

// Gives 0 when the program can go on and -1 when it must end. Engine errors from steps without a
// handler of their own, such as the KonfigTab query, arrive here.
int RunStartup()
{
    try {
        return runStartupSteps();
    } catch (const DbError& e) {
        reportEngineError(e); // every working window is gone by now
        return -1;
    }
}

void EndProgram()
{
    try {
        const WorkingScope working(
            QStringLiteral("Uložení uživatelského profilu...\rpočkejte prosím na dokončení"));
        // Comes first because it needs no database: the settings are in Run.ini even if one of the
        // writes below throws.
        SaveConfiguration();
        // The firm database may be closed at this point, for example when the start stopped before
        // a firm was chosen; the same holds for the global one below. An engine error in any of
        // these steps skips the ones after it.
        if (db().agenda.isOpen())
            SaveProfile();
        if (db().global.isOpen()) {
            SaveWindowPlacements(currentWindowPlacements());
            const Dataset config = db().global.query(QStringLiteral("SELECT * FROM KonfigTab"));
            if (!config.isEmpty())
                db().global.execute(QStringLiteral("UPDATE KonfigTab SET IDZalohy = :IDZalohy "
                                                   "WHERE ID = ") +
                                        QString::number(config.integer(0, Col::ID)),
                                    {{QStringLiteral("IDZalohy"), app().backupCounter}});
        }
    } catch (const DbError& e) {
        reportEngineError(e); // the working window is gone by now
    }
    // Placed after the handler so that a failed save cannot keep the connections open or the
    // program running.
    db().closeAll();
    windows().quitApplication();
}

// Runs after DEMO.MDB has been copied, since the import samples installed at the end need that
// database. A missing pictures folder ends it quietly.
void installDemoPictures()
{
    const QString pictures = resourcePath(QStringLiteral("OBRAZKY/"));
    if (!QFileInfo(pictures).isDir())
        return;
    const QString target =
        resolvePathCase(app().dataFolder + QStringLiteral("DOKUMENTY/DEMO/OBRAZKY/"));
    // The pictures only illustrate the demonstration: a failed copy leaves the
    // items without them and is not worth stopping for.
    CopyFilesByMask(pictures + QStringLiteral("*.*"), NormalizeFolder(target));
    installDemoImportSamples();
}

// Opens the demo database through a connection of its own, so the program's firm connection is not
// involved. Engine errors are swallowed, and a missing sample folder or demo database simply means
// nothing is installed.
void installDemoImportSamples()
{
    const QString samples = resourcePath(QStringLiteral("IMPORT/"));
    const QString demo = resolvePathCase(app().dataFolder + QStringLiteral("DEMO.MDB"));
    if (!QFileInfo(samples).isDir() || !QFileInfo(demo).isFile())
        return;
    const QString target = NormalizeFolder(
        resolvePathCase(app().dataFolder + QStringLiteral("DOKUMENTY/DEMO/IMPORT/")));
    // Like the pictures, the samples only illustrate the demonstration.
    try {
        Connection firm(QStringLiteral("DemoImport"));
        firm.open(demo);
        installDemoImportFiles(firm, samples, target);
    } catch (const DbError&) {
    }
}

// Only builds the path and does not create the folder. For firm DEMO and id 15, kind 2 gives
// Dokumenty/DEMO/Nabidky/15/ in the data folder, and any other kind gives Dokumenty/DEMO/15/. The
// separate branch keeps records of different kinds with equal ids apart.
QString SharedDocumentFolder(int kind, qint64 id)
{
    const AppState& s = app();
    const QString base =
        s.dataFolder + QStringLiteral("Dokumenty/") + s.currentFirm + QLatin1Char('/');
    const QString folder =
        kind == 2
            ? QString(base + QStringLiteral("Nabidky/") + QString::number(id) + QLatin1Char('/'))
            : QString(base + QString::number(id) + QLatin1Char('/'));
    return NormalizeFolder(resolvePathCase(folder));
}

// With kind 2 and id 15, "%SDILENA_SLOZKA%plan.pdf" becomes the file plan.pdf in the Nabidky/15/
// folder of the current firm. The token counts only at the very start and in this exact letter
// case; any other link is returned unchanged.
QString resolveDocumentLink(const QString& link, int kind, qint64 id)
{
    const QString token = QString::fromLatin1(kSharedFolderToken);
    if (!link.startsWith(token))
        return link;
    return SharedDocumentFolder(kind, id) + link.mid(token.size());
}
