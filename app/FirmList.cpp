/*
 * Keeps the list of firms in m_rows, built from the MDB files of the data folder and the server
 * firms of app().serverFirms, and carries out opening, adding and deleting on it. Rows are
 * addressed by index: the add methods append without sorting and return the new index, which can
 * go straight to open(). A row marked nova still lacks its first data, which open() writes once
 * the database is open. Names are read through the spare connection db().import, so db().agenda
 * stays with the open firm.
 */
#include "app/FirmList.h"

#include "app/AppWindows.h"
#include "app/FirmDatabase.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/DatabaseVersion.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "store/Numbering.h"
#include "store/Paths.h"
#include "store/ServerDatabase.h"
#include "store/ServerLogin.h"
#include "store/Ui.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
const QString kDemoFile = QStringLiteral("DEMO.MDB");
// Compared with the upper-cased answer, so this text must itself stay in upper case.
const QString kDeleteCheck = QStringLiteral("CHCI NENÁVRATNĚ SMAZAT FIRMU");
// Creating and dropping go through this database, because PostgreSQL cannot drop the database a
// session is connected to.
const QString kMaintenanceDatabase = QStringLiteral("postgres");
const QString kNotDeleted =
    QStringLiteral("Firmu se nepodařilo smazat, je pravděpodobně používána jiným uživatelem.");

// The server's code for "the database is in use by other sessions" (SQLSTATE
// 55006), as DbError carries it.
const int kObjectInUse = QStringLiteral("55006").toInt(nullptr, 36);

// The firm's name (setting 1) of an open firm database; empty without one.
QString storedFirmName(Connection& firm)
{
    const Dataset name = firm.query(QStringLiteral("SELECT * FROM Nastaveni WHERE IDHodnoty = 1"));
    return name.isEmpty() ? QString() : name.text(0, Col::Hodnota);
}

// The table Verze marks a database as holding a firm. addServerFirm uses this to tell an existing
// firm, which it can take over, from other data, which it must not touch.
bool hasFirmTables(Connection& database)
{
    return database.tables().contains(QStringLiteral("Verze"), Qt::CaseInsensitive);
}

// The typed confirmation of a delete; true when the control text was typed.
bool deleteConfirmed()
{
    QString answer;
    // Cancelling or leaving the field empty ends quietly; the warning is kept for a text that was
    // typed wrongly.
    if (!ui().inputText(QStringLiteral("Potvrzení"),
                        QStringLiteral("Pokud chcete opravdu smazat vybranou firmu, napište do "
                                       "políčka tento kontrolní řetězec:\r\r") +
                            kDeleteCheck,
                        answer) ||
        answer.isEmpty())
        return false;
    if (answer.toUpper() != kDeleteCheck) {
        ui().warning(
            QStringLiteral("Kontrolní řetězec nebyl správně zadán, firma nebude smazána."));
        return false;
    }
    return true;
}

} // namespace

QString FirmList::Row::locationText() const
{
    if (!server)
        return QStringLiteral("datová složka");
    return QStringLiteral("server ") + server->serverText() +
           (unreachable ? QStringLiteral(" (nelze připojit)") : QString());
}

// Czech collation instead of plain character order, so accented names land where a Czech reader
// looks for them. Equal names keep the order build() added them in, files before server firms.
// Sorting changes the indexes, so one taken before it no longer fits.
void FirmList::sortRows()
{
    QCollator collator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        return collator.compare(a.nazev, b.nazev) < 0;
    });
}

void FirmList::build()
{
    const WorkingScope working(QStringLiteral("Načítám seznam firem\rprosím čekejte..."));
    m_rows.clear();
    m_demoPresent = false;
    // File names are compared in upper case throughout, because the spelling on disk may differ
    // from that of currentFirm.
    const QString openFile = (app().currentFirm + QStringLiteral(".MDB")).toUpper();
    QDir folder(app().dataFolder);
    // QDir matches the filter without regard to case unless told otherwise, so "firma1.mdb" is
    // found too.
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.MDB")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) {
        const QString file = f.fileName().toUpper();
        // Files of the program's own runs ("~migrace-PID.MDB" of a migration) are
        // no firms.
        if (file == QLatin1String("GLOBAL.MDB") || file.startsWith(QLatin1Char('~')))
            continue;
        Row row;
        row.soubor = file;
        // Cuts the four characters of ".MDB": "FIRMA1.MDB" gives "FIRMA1", the form in which
        // serverFirms is searched next.
        row.firm = file.left(file.size() - 4);
        if (app().serverFirms.contains(row.firm))
            continue; // the firm lives on a server now
        // The open firm's name is already in memory, so its file is not opened a second time.
        if (file == openFile && db().agenda.isOpen()) {
            row.nazev = app().firmName;
        } else {
            try {
                db().import.open(f.filePath());
                row.nazev = storedFirmName(db().import);
            } catch (const DbError&) {
                db().import.close();
                continue; // not a firm database of ours: left out
            }
        }
        if (file == kDemoFile)
            m_demoPresent = true;
        m_rows.append(row);
    }
    // Server firms stay in the list when their server cannot be reached now:
    // Run.ini names them, and opening one says why it cannot be opened.
    for (auto it = app().serverFirms.cbegin(); it != app().serverFirms.cend(); ++it) {
        Row row;
        row.firm = it.key();
        row.soubor = it->database;
        row.server = *it;
        if (row.firm.compare(app().currentFirm, Qt::CaseInsensitive) == 0 && db().agenda.isOpen()) {
            row.nazev = app().firmName;
        } else {
            try {
                // Reading the list must not stop at a password question for a server, hence
                // LoginPrompt::Never. A DbError while connecting or reading the name only marks
                // the row as unreachable.
                openServerDatabase(db().import, *it, LoginPrompt::Never);
                row.nazev = storedFirmName(db().import);
            } catch (const DbError&) {
                row.unreachable = true;
            }
            db().import.close();
        }
        m_rows.append(row);
    }
    // A name read successfully from a file leaves the import connection open, so the last one is
    // released here.
    db().import.close();
    sortRows();
}

// Gives -1 when the current firm has no row. Case is ignored, since the rows made from files are
// in upper case and currentFirm need not be.
int FirmList::openFirmRow() const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].firm.compare(app().currentFirm, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives -1 for a row outside the list, without a message, and for a firm that could not be opened.
// Once the firm is open the result is 0, even if writing the first data of a new firm failed and
// an error was shown.
int FirmList::open(int row)
{
    if (row < 0 || row >= m_rows.size())
        return -1;
    // A copy, so the steps below do not depend on m_rows staying unchanged while the windows are
    // called.
    const Row chosen = m_rows[row];
    // Set before the call because OpenFirmDatabase takes the location from the application state,
    // not from a parameter. It is not put back on failure, as the program is to end then.
    app().currentFirm = chosen.firm;
    if (OpenFirmDatabase() != 0) {
        ui().error(QStringLiteral("Při otevření firmy došlo k chybě, program bude ukončen."));
        return -1;
    }
    QString error;
    {
        // The block ends the working window before an error box or the settings window appears;
        // that is why the error text is declared outside it.
        const WorkingScope working(QStringLiteral("\rprosím čekejte..."));
        windows().reloadNotes();
        // A new firm needs its numbering series and a row for value 1, its name. OpenFirmDatabase
        // found no name and left firmName empty, so the placeholder is set in memory and in the
        // window as well.
        if (chosen.nova) {
            try {
                createNumberingSeries(db().agenda);
                db().agenda.execute(
                    QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) "
                                   "VALUES (:IDHodnoty, :Hodnota, :Popis)"),
                    {{QStringLiteral("IDHodnoty"), 1},
                     {Col::Hodnota, QStringLiteral("<bez názvu>")},
                     {Col::Popis, QStringLiteral("Firma - název")}});
                app().firmName = QStringLiteral("<bez názvu>");
                windows().showFirmName(app().firmName);
            } catch (const DbError& e) {
                error = e.message();
            }
        }
    }
    if (!error.isEmpty()) {
        ui().error(error);
        return 0;
    }
    if (chosen.nova)
        windows().openSettings();
    return 0;
}

// Returns the first free number, counting both files and server firms: with FIRMA1.MDB in the
// folder and FIRMA2 on a server the result is "Firma3.MDB". Empty when all 10000 are taken. The
// name is not reserved; it counts as taken once the file or the server entry exists.
QString FirmList::newFirmFileName()
{
    for (int n = 1; n <= 10000; ++n) {
        const QString name = QStringLiteral("Firma") + QString::number(n) + QStringLiteral(".MDB");
        if (!existsNoCase(app().dataFolder + name) &&
            !app().serverFirms.contains(QStringLiteral("FIRMA") + QString::number(n)))
            return name;
    }
    return QString();
}

// Returns the index of the added row, or -1 when the user cancelled or the firm could not be made.
// A file firm is a copy of the template; a server firm is left wholly to addServerFirm.
int FirmList::addNewFirm()
{
    if (!ui().confirm(QStringLiteral("Tato funkce přidá novou firmu. Chcete pokračovat ?")))
        return -1;
    // Declared outside the loop so that the dialog reopens with the values typed before.
    NewFirmChoice choice;
    for (;;) {
        if (!windows().askNewFirm(choice))
            return -1;
        if (!choice.server)
            break;
        const int row = addServerFirm(choice);
        // m_choiceRefused separates the two meanings of -1. A port of 70000 sets it and brings the
        // dialog back; answering No to taking over an existing firm leaves it false and ends the
        // command.
        if (row >= 0 || !m_choiceRefused)
            return row;
        // The dialog again with what was typed, so that it can be put right.
    }
    QString file;
    QString error;
    bool copied = false;
    {
        // Errors are only collected inside this block and shown after it, when the working window
        // is gone.
        const WorkingScope working(QStringLiteral("Vytvářím novou firmu\rprosím čekejte..."));
        file = newFirmFileName();
        const QString source = resourcePath(QStringLiteral("0001.res"));
        if (file.isEmpty())
            error = QStringLiteral("Není k dispozici volný název souboru pro novou firmu "
                                   "(Firma1.MDB až Firma10000.MDB již existují).");
        else if (!QFileInfo(source).isFile())
            error = QStringLiteral("Nebyl nalezen zdrojový soubor ") + source +
                    QStringLiteral(" Proveďte reinstalaci programu!");
        else
            copied = copyTemplate(source, app().dataFolder + file);
    }
    if (!error.isEmpty()) {
        ui().error(error);
        return -1;
    }
    if (!copied)
        return -1;
    Row row;
    // The file on disk is "Firma3.MDB" while the row holds "FIRMA3.MDB"; deleteFirm therefore
    // resolves the spelling again before it touches the file.
    row.soubor = file.toUpper();
    row.firm = row.soubor.left(row.soubor.size() - 4);
    row.nova = true;
    m_rows.append(row);
    return int(m_rows.size()) - 1;
}

// Returns the message for the first problem found, or an empty text when the entries can be used.
// isValid() comes last because its message speaks only of control characters; the earlier checks
// give the more exact reasons.
QString FirmList::checkNewServerFirm(const NewFirmChoice& choice)
{
    const ServerLocation& l = choice.location;
    if (l.host.trimmed().isEmpty())
        return QStringLiteral("Zadejte databázový server.");
    if (l.port < 1 || l.port > 65535)
        return QStringLiteral("Port musí být číslo od 1 do 65535.");
    if (!isValidDatabaseName(l.database))
        return QStringLiteral("Název databáze smí obsahovat jen písmena, číslice a podtržítko "
                              "(nejvýše 63 bajtů) a nesmí začínat číslicí.");
    if (l.user.isEmpty())
        return QStringLiteral("Zadejte uživatele databázového serveru.");
    if (!l.isValid())
        return QStringLiteral("Údaje o připojení nesmějí obsahovat řídicí znaky.");
    return QString();
}

// Creates the firm's database or takes over an existing one, records it with SaveServerFirm and
// appends its row. Returns the row's index or -1; m_choiceRefused then tells addNewFirm whether
// different entries could help.
int FirmList::addServerFirm(const NewFirmChoice& choice)
{
    m_choiceRefused = false;
    const QString problem = checkNewServerFirm(choice);
    if (!problem.isEmpty()) {
        ui().warning(problem);
        m_choiceRefused = true;
        return -1;
    }
    const ServerLocation& location = choice.location;
    // A server firm takes its key from the same numbering as the files, although no file is made:
    // "Firma3.MDB" becomes "FIRMA3".
    const QString file = newFirmFileName();
    if (file.isEmpty()) {
        ui().error(QStringLiteral("Není k dispozici volný název pro novou firmu "
                                  "(Firma1 až Firma10000 již existují)."));
        return -1;
    }
    const QString firm = file.left(file.size() - 4).toUpper();
    // The connections below are opened with the location alone, so the password is registered for
    // it first. Failing to store it permanently is reported but does not stop the work.
    rememberPassword(location, choice.password);
    if (choice.storePassword && !choice.password.isEmpty() &&
        !storePassword(location, choice.password))
        ui().error(QStringLiteral("Heslo se nepodařilo uložit do souboru ") + passwordFilePath() +
                   QLatin1Char('.'));

    Row row;
    row.firm = firm;
    row.soubor = location.database;
    row.server = location;
    row.nova = true;
    bool created = false;
    bool failed = false; // the message was shown
    QString error;
    {
        const WorkingScope working(QStringLiteral("Vytvářím novou firmu\rprosím čekejte..."));
        // Declared outside the try block so that it is still connected when a half-made database
        // has to be dropped.
        Connection maintenance(QStringLiteral("ServerMaintenance"));
        try {
            // The inner try covers the first connection alone, to put advice in front of the
            // server's text. The new DbError keeps the code and is caught by the outer handler
            // like the others.
            try {
                openServerDatabase(maintenance, location.withDatabase(kMaintenanceDatabase));
            } catch (const DbError& e) {
                // The library's text says what went wrong, in its own words.
                throw DbError(QStringLiteral("K databázovému serveru ") + location.serverText() +
                                  QStringLiteral(" se nepodařilo připojit. Zkontrolujte název "
                                                 "serveru a port, uživatele a heslo a zda "
                                                 "server běží a přijímá připojení z tohoto "
                                                 "počítače.\r\rZpráva serveru:\r") +
                                  e.message(),
                              e.code());
            }
            if (!serverDatabaseExists(maintenance, location.database)) {
                createServerDatabase(maintenance, location.database);
                // From here on the database is ours to drop if a later step fails; one that
                // already existed is never dropped here.
                created = true;
            }
            Connection target(QStringLiteral("NewServerFirm"));
            openServerDatabase(target, location);
            // An existing database with a firm is taken over and loses the nova mark, so open()
            // will not write first data into it. An existing one with other tables is refused. A
            // database just created, or an existing one without tables, is filled from the
            // template.
            if (!created && hasFirmTables(target)) {
                row.nazev = storedFirmName(target);
                row.nova = false;
            } else if (!created && !target.tables().isEmpty()) {
                error = QStringLiteral("Databáze ") + location.database +
                        QStringLiteral(" na serveru ") + location.serverText() +
                        QStringLiteral(" již existuje a neobsahuje data firmy. Zadejte jiný "
                                       "název databáze.");
                m_choiceRefused = true;
            } else if (!FillServerDatabase(target, QStringLiteral("0001.res"),
                                           DatabaseKind::Firm)) {
                // m_choiceRefused stays false here, so a failed filling ends the command instead
                // of bringing the dialog back.
                failed = true;
            }
        } catch (const DbError& e) {
            error = e.message();
            failed = true;
            m_choiceRefused = true;
        }
        if (failed && created) {
            // Nothing half-made stays behind on the server.
            try {
                // The connection target ended with the try block above, which matters because
                // PostgreSQL refuses to drop a database that still has sessions. An error of the
                // drop is swallowed so that the original reason is the one shown.
                dropServerDatabase(maintenance, location.database);
            } catch (const DbError&) {
            }
        }
    }
    if (!error.isEmpty())
        ui().error(error);
    // Both are tested because each can occur alone: a refused foreign database sets only the text,
    // a failed filling sets only the flag.
    if (failed || !error.isEmpty())
        return -1;
    // Asked only for a firm taken over. No leaves its database as it was and adds nothing to the
    // list.
    if (!row.nova && !ui().confirm(QStringLiteral("Databáze ") + location.database +
                                   QStringLiteral(" na serveru ") + location.serverText() +
                                   QStringLiteral(" již obsahuje firmu ") + row.nazev +
                                   QStringLiteral(". Chcete ji přidat do seznamu firem?")))
        return -1;
    // The row is appended only after Run.ini has the firm, since build() takes the server firms
    // from the recorded ones and not from m_rows.
    if (!SaveServerFirm(firm, location)) {
        ui().error(QStringLiteral("Nelze zapsat do souboru ") + runIniPath() + QLatin1Char('.'));
        return -1;
    }
    m_rows.append(row);
    return int(m_rows.size()) - 1;
}

// Copies the demo template into the data folder and returns the new row's index, or -1 when the
// copy failed. The pictures are installed only after a successful copy, and the name is given here
// instead of being read from the file.
int FirmList::addDemo()
{
    bool copied = false;
    {
        const WorkingScope working(QStringLiteral("Vytvářím DEMO firmu\rprosím čekejte..."));
        copied =
            copyTemplate(resourcePath(QStringLiteral("0003.res")), app().dataFolder + kDemoFile);
    }
    if (!copied)
        return -1;
    installDemoPictures();
    Row row;
    row.nazev = QStringLiteral("DEMO - fiktivní firma");
    row.soubor = kDemoFile;
    row.firm = QStringLiteral("DEMO");
    m_rows.append(row);
    m_demoPresent = true;
    return int(m_rows.size()) - 1;
}

// True only when the row was removed. The check for the open firm stands before the branch to
// deleteServerFirm, so it protects server firms as well.
bool FirmList::deleteFirm(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (row == openFirmRow() && db().agenda.isOpen()) {
        ui().information(QStringLiteral("Aktivní firmu nelze mazat."));
        return false;
    }
    if (m_rows[row].server)
        return deleteServerFirm(row);
    if (!ui().confirm(QStringLiteral(
            "Tato funkce nenávratně smaže vybranou firmu z disku! Před smazáním proto doporučujeme "
            "zálohu dat: stiskněte NE, otevřete firmu (kterou chcete smazat) a zvolte "
            "Ostatní/Zálohování/Vytvoření zálohy.\r\rOpravdu chcete pokračovat ?")))
        return false;
    if (!deleteConfirmed())
        return false;
    const QString path = resolvePathCase(app().dataFolder + m_rows[row].soubor);
    // A firm open on another workstation holds its engine lock file: not deleted.
    const QString ldb = Connection::engineLockPath(path);
    const bool inUse = FileLock::isLockedByOther(ldb);
    if (!inUse)
        QFile::remove(path);
    // Success is judged by the file being gone. This one test covers a firm in use, where no
    // removal was tried, and a removal that failed; a file that had already disappeared simply
    // loses its row.
    if (QFileInfo::exists(path)) {
        ui().error(kNotDeleted);
        return false;
    }
    m_rows.removeAt(row);
    return true;
}

// Asks two separate questions: whether to take the firm off the list, and whether to delete its
// database too. No to the second keeps the database on the server and still removes the entry.
bool FirmList::deleteServerFirm(int row)
{
    // References into m_rows, valid only until removeAt at the end.
    const Row& chosen = m_rows[row];
    const ServerLocation& location = *chosen.server;
    if (!ui().confirm(QStringLiteral(
            "Tato funkce odebere vybranou firmu ze seznamu firem. Před případným smazáním její "
            "databáze doporučujeme zálohu dat: stiskněte NE, otevřete firmu (kterou chcete "
            "smazat) a zvolte Ostatní/Zálohování/Vytvoření zálohy.\r\rOpravdu chcete "
            "pokračovat ?")))
        return false;
    if (ui().confirm(QStringLiteral("Chcete zároveň nenávratně smazat databázi firmy ") +
                     location.database + QStringLiteral(" na serveru ") + location.serverText() +
                     QStringLiteral("?\r\rVolba Ne databázi na serveru ponechá, firmu lze "
                                    "později znovu přidat tlačítkem Přidat novou firmu."))) {
        // Without the right control text the whole command stops, so the firm also stays in the
        // list.
        if (!deleteConfirmed())
            return false;
        try {
            Connection maintenance(QStringLiteral("ServerMaintenance"));
            openServerDatabase(maintenance, location.withDatabase(kMaintenanceDatabase));
            dropServerDatabase(maintenance, location.database);
        } catch (const DbError& e) {
            // DbError carries the SQLSTATE as a base 36 number, which leaves room for codes with
            // letters; 55006 becomes 8631366. That case gets the "used by another user" text,
            // others the server's own.
            ui().error(e.code() == kObjectInUse ? kNotDeleted : e.message());
            return false;
        }
    }
    // The entry goes only after the drop has succeeded. If the drop fails, the firm stays listed
    // and the delete can be tried again.
    if (!RemoveServerFirm(chosen.firm)) {
        ui().error(QStringLiteral("Nelze zapsat do souboru ") + runIniPath() + QLatin1Char('.'));
        return false;
    }
    m_rows.removeAt(row);
    return true;
}

// Only saves the new path; the running program keeps its present folder, which is why the user is
// told that it will now end. True means the path was handed over for saving, false that the user
// cancelled or the local folder could not be created.
bool FirmList::redirectDataFolder()
{
    if (!ui().confirm(QStringLiteral(
            "Upozornění: funkce \"přesměrování datové složky\" je určena pouze pro zkušené "
            "uživatele.\r\rOpravdu chcete pokračovat a zadat nové umístění datové složky?")))
        return false;
    DataFolderChoice choice;
    if (!windows().askDataFolder(choice))
        return false;
    QString folder;
    // The local choice is a fixed DATA folder below the writable one, created when missing. A
    // network folder is only normalised here, not tested for existence.
    if (!choice.network) {
        folder = app().writableFolder + QStringLiteral("DATA/");
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            ui().error(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
            return false;
        }
    } else {
        folder = NormalizeFolder(choice.folder);
    }
    SaveDataPathOnly(folder);
    ui().information(QStringLiteral("Datová složka bude přesměrována až po opětovném spuštění.\r\r"
                                    "Program se proto nyní ukončí."));
    return true;
}

// True means that the tool was started and this program has to end, as the question announced,
// because the tool needs the databases to itself.
bool FirmList::startMaintenanceTool()
{
    if (!ui().confirm(QStringLiteral(
            "Tato volba spustí externí nástroj \"Správa databází\" - je však nutné zabezpečit "
            "jedinečný přístup ke všem databázím, tzn. ukončit program na všech stanicích v "
            "síti.\r\rJe tato podmínka splněna (volba Ano zároveň ukončí program na této "
            "stanici) ?")))
        return false;
    const QString tool = app().programFolder + QStringLiteral("kordex");
    // The start is tried only if the file exists. Of its results only NotFound counts as a failure
    // here.
    if (!QFileInfo(tool).isFile() || ui().startProgram(tool, {}) == Ui::ShellResult::NotFound) {
        ui().warning(QStringLiteral(
            "Program \"Správa databází\" není nainstalován - proveďte reinstalaci programu."));
        return false;
    }
    return true;
}

int OpenFirmList()
{
    return windows().openFirmList();
}
