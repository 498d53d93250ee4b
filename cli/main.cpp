// tarvel-cli: the program's routines without windows, for automation and tests.
//
//   tarvel-cli [--data DIR] [--firm NAME] COMMAND [ARGS]
//
// Every failure prints the program's own message to stderr and exits 1.
#include "addressbook/AddressList.h"
#include "app/AppWindows.h"
#include "app/Backup.h"
#include "app/FirmDatabase.h"
#include "app/FirmList.h"
#include "app/IniFile.h"
#include "app/Startup.h"
#include "cli/BulkTextCommand.h"
#include "cli/ExportPriceListCommand.h"
#include "cli/ExportXmlCommand.h"
#include "cli/LookupIcoCommand.h"
#include "cli/MailCommand.h"
#include "cli/MigrateCommand.h"
#include "cli/MoveCommand.h"
#include "cli/OfferVersionCommands.h"
#include "cli/PriceListPrintCommand.h"
#include "cli/RepriceCommand.h"
#include "import/ImportDefinitions.h"
#include "import/ImportRun.h"
#include "import/ImportSettings.h"
#include "import/MoneyImport.h"
#include "offers/OfferVersions.h"
#include "printing/OfferPrintData.h"
#include "printing/PrintJob.h"
#include "printing/ReportEngine.h"
#include "printing/ReportRegistry.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/DatabaseVersion.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/Paths.h"
#include "store/PostalCodes.h"
#include "store/ServerLogin.h"
#include "store/Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Results go to stdout as UTF-8 whatever the locale of the machine, one line per call, so a script
// can read them apart from the messages that fail() sends to stderr.
void out(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
}

// Only prints. The caller still has to return its own non-zero code or false, since nothing is
// remembered here about the failure.
void fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", displayText(text).toUtf8().constData());
}

// Returns 2 so that an argument check can end with "return usage();". Code 2 means the arguments
// did not fit, while 1 means the command was understood and then failed.
int usage()
{
    fail(QStringLiteral(
        "Použití: tarvel-cli [--data SLOŽKA] [--firm FIRMA] PŘÍKAZ\n"
        "         tarvel-cli --version\n"
        "Příkazy:\n"
        "  init               založí datovou složku, Global.MDB a DEMO.MDB\n"
        "  firms              vypíše firmy (soubor, tabulátor, název; u firmy na serveru\n"
        "                     její jméno v Run.ini, název a server)\n"
        "  open               otevře firmu jako program a vypíše verze databází\n"
        "  import-psc SOUBOR  nahradí seznam PSČ seznamem České pošty\n"
        "  print --module K --report SOUBOR [--offer DOKLAD [--offer-version N]] [--note ID]\n"
        "        --pdf VÝSTUP.pdf\n"
        "                     vytiskne sestavu tiskové funkce K (1 nabídky, 4 adresář,\n"
        "                     5 poznámka) do PDF; nabídku v její verzi N (výchozí aktuální)\n"
        "  print --module 2|3 --report SOUBOR --pdf VÝSTUP.pdf [--settings NÁZEV |\n"
        "        --settings-file SOUBOR] [--sheet ID] [--groups | --no-groups]\n"
        "                     vytiskne ceník se skupinami (2) nebo bez nich (3) podle\n"
        "                     uloženého nastavení tisku ceníku\n"
        "  export-pricelist --report SOUBOR --out VÝSTUP.xlsx [--settings NÁZEV |\n"
        "        --settings-file SOUBOR] [--sheet ID] [--groups | --no-groups]\n"
        "                     vyexportuje ceník do sešitu podle šablony (se skupinami 102,\n"
        "                     bez nich 103) a uloženého nastavení tisku ceníku\n"
        "  backup [--shared] [--folder SLOŽKA]\n"
        "                     vytvoří zálohu firmy (se společnými daty) a vypíše její cestu\n"
        "  restore ARCHIV [--firm-db] [--global] [--reports]\n"
        "                     obnoví ze zálohy databázi firmy (výchozí), globální databázi\n"
        "                     a upravené tiskové formuláře\n"
        "  import-def add --kind 0|1|10 --name NÁZEV [--description TEXT] --settings SOUBOR\n"
        "                     uloží definici importu (0 ceník, 1 adresář, 10 nabídky)\n"
        "                     a vypíše její ID\n"
        "  import-def list    vypíše definice importu (ID, tabulátor, typ, tabulátor, název)\n"
        "  import-def show NÁZEV|ID\n"
        "                     vypíše text nastavení definice\n"
        "  import --definition NÁZEV|ID [--file SOUBOR]\n"
        "                     provede import podle definice (SOUBOR nahradí zdrojový soubor\n"
        "                     definice) a vypíše protokol; definice nabídek z Money čte\n"
        "                     složky AgendaPath a YearPath své definice a SOUBOR nebere\n"
        "  export-xml offers --out SOUBOR --offer DOKLAD [--offer DOKLAD ...]\n"
        "        [--offer-version N]\n"
        "                     zapíše nabídku (více nabídek jako označené) do XML, ve verzi N\n"
        "                     (výchozí aktuální)\n"
        "  offers [--all-versions]\n"
        "                     vypíše nabídky (doklad, verze, stav, celkem bez DPH a s DPH,\n"
        "                     oddělené tabulátorem), s --all-versions i dřívější verze\n"
        "  new-version --offer DOKLAD [--expect-version N]\n"
        "                     vytvoří novou verzi nabídky (jako \"Nová verze\" na kartě)\n"
        "                     a vypíše její číslo; s --expect-version jen z verze N\n"
        "  export-xml addresses --out SOUBOR [--id ID ...]\n"
        "                     zapíše označené adresy (bez --id všechny) do XML\n"
        "  mail --offer DOKLAD --to ADRESA [--report SOUBOR] [--documents] [--pdf]\n"
        "                     odešle nabídku e-mailem přes server SMTP z nastavení firmy\n"
        "                     (s dokumenty nabídky, jako PDF), vypíše přílohy a odpověď\n"
        "                     serveru a označí nabídku jako odeslanou\n"
        "  reprice [--sheet ID] [--group ID] [--rate R] [--set NÁZEV=HODNOTA ...]\n"
        "                     přecení položky (NÁZEV SazbaDPH, NakCena, Marze, Rabat, ProdCena\n"
        "                     s hodnotou =X, +X, *X; CenSkupina, Zaok, SDPH, Prepocitat)\n"
        "  bulk-text [--sheet ID] [--group ID] --set POLE=TEXT ...\n"
        "            [--identifiers set|add|remove KÓDY]\n"
        "                     nastaví textové údaje na položkách\n"
        "  move-items --items ID,... --sheet ID --group ID\n"
        "  move-groups --groups ID,... --sheet ID\n"
        "                     přesune položky nebo skupiny\n"
        "  migrate --to postgresql://... [--replace] [--global]\n"
        "  migrate --to-file NÁZEV.MDB [--from postgresql://...] [--replace]\n"
        "                     převede firmu (s --global globální databázi) na server nebo\n"
        "                     ze serveru do souboru a vypíše počty řádků a kontrolní součty\n"
        "  lookup-ico IČO [--registry URL]\n"
        "                     vypíše údaje firmy z registru ARES po řádcích Pole<TAB>hodnota\n"
        "                     (Nazev, Ulice, Psc, Misto, Stat, ICO, DIC); adresa registru\n"
        "                     z nastavení firmy, nebo --registry"));
    return 2;
}

// Settles the data folder: --data, else Run.ini's DataPath, else DATA/ beside us.
// The command line never asks: a missing folder is created only by "init".
bool settleFolders(const QString& dataOption, const QString& firmOption, bool create)
{
    // Has to run before any command touches a database: it puts the data folder, the current firm
    // and the server locations into the shared AppState, which the commands then read through
    // app().
    AppState& s = app();
    IniFile ini;
    ini.load(runIniPath());
    // An empty --data counts as not given and lets Run.ini decide, because only isEmpty() is asked
    // here.
    QString data = !dataOption.isEmpty()
                       ? dataOption
                       : ini.value(QStringLiteral("PATH"), QStringLiteral("DataPath"));
    // The trimming serves this test alone. A DataPath made of spaces falls back to DATA/ under the
    // writable folder, while a path with real text keeps its spaces.
    if (data.trimmed().isEmpty())
        data = s.writableFolder + QStringLiteral("DATA/");
    // A relative folder is fixed against the current directory here, so everything later works
    // with a full path.
    SetDataFolder(QDir(data).absolutePath());
    // The same order as for the folder: the option, then the last firm used according to Run.ini,
    // then DEMO.
    s.currentFirm = !firmOption.isEmpty()
                        ? firmOption
                        : ini.value(QStringLiteral("CONFIG"), QStringLiteral("LastDBName"),
                                    QStringLiteral("DEMO"));
    // The current firm is held without its extension. "demo.mdb" has 8 characters and loses 4,
    // which leaves "demo"; the comparison ignores case, and a name without the extension stays as
    // typed.
    if (s.currentFirm.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive))
        s.currentFirm.chop(4);
    ReadServerLocations(ini);
    // Tested before mkpath(), so "init" does not create a folder that the program would then
    // refuse.
    if (const QString tooLong = dataFolderTooLong(s.dataFolder); !tooLong.isEmpty()) {
        fail(tooLong);
        return false;
    }
    // mkpath() also creates missing parents and succeeds when the folder is already there, which
    // lets "init" run again over an existing data folder.
    if (create && !QDir().mkpath(s.dataFolder)) {
        fail(QStringLiteral("Chyba : nelze vytvořit adresář ") + s.dataFolder);
        return false;
    }
    // Commands other than "init" end here when the folder is missing, as nothing above created it
    // for them.
    if (!QFileInfo(s.dataFolder).isDir()) {
        fail(QStringLiteral("Chyba : složka ") + s.dataFolder + QStringLiteral(" již neexistuje!"));
        return false;
    }
    SetDataFolder(s.dataFolder); // the case of PRINT/ and LOCK/ as they now exist
    // A restore killed while it replaced the databases is finished first.
    RecoverInterruptedRestore();
    return true;
}

// True only when the global database opened, no exclusive operation runs elsewhere and the version
// check returned 0. Callers add no message of their own and just return their failure code.
bool openGlobal()
{
    try {
        // With LoginPrompt::Never a missing login ends as an error and not as a question, which an
        // unattended run could not answer.
        openDatabase(db().global, app().globalLocation(), LoginPrompt::Never);
    } catch (const DbError& e) {
        fail(QStringLiteral(
                 "Při pokusu o připojení hlavní databáze došlo k následující chybě:\r\r") +
             e.message());
        return false;
    }
    // This is asked after the opening, so the connection just made is closed again before giving
    // up; otherwise it would stay open during the other side's exclusive work.
    if (exclusiveOperationElsewhere()) {
        db().global.close();
        return false;
    }
    // A version that is refused leaves the database open at this point; closeAll() at the end of
    // main() closes it.
    return CheckGlobalVersion() == 0;
}

// Can be repeated: the global database and DEMO.MDB are copied only where they do not exist yet,
// so data already entered is kept.
int commandInit()
{
    AppState& s = app();
    for (const QString& folder : {s.printFolder, s.lockFolder}) {
        if (!QDir().mkpath(folder)) {
            fail(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
            return 1;
        }
    }
    const QString reports = resourcePath(QStringLiteral("FRMRES/"));
    // A missing FRMRES folder is no error and just skips the copying. Only a copy that was started
    // and failed stops the command.
    if (QFileInfo(reports).isDir() &&
        !CopyFilesByMask(reports + QStringLiteral("*.*"), s.printFolder)) {
        fail(QStringLiteral("Nastala chyba při kopírování adresáře ") + reports +
             QStringLiteral(" do ") + s.printFolder);
        return 1;
    }
    // The result is not looked at, so "init" goes on even when no *.rpo file could be copied.
    CopyFilesByMask(s.resFolder + QStringLiteral("*.rpo"), s.dataFolder);
    const DatabaseLocation global = s.globalLocation();
    // exists() is asked first, and a global database already in place never reaches
    // copyTemplate().
    if (!global.exists() &&
        !copyTemplate(resourcePath(QStringLiteral("0002.res")), resolvePathCase(global.file)))
        return 1;
    const QString demo = resolvePathCase(s.dataFolder + QStringLiteral("DEMO.MDB"));
    // The demo pictures belong to a freshly copied DEMO.MDB. When the file is already there, both
    // the copy and the pictures are skipped.
    if (!QFileInfo(demo).isFile()) {
        if (!copyTemplate(resourcePath(QStringLiteral("0003.res")), demo))
            return 1;
        installDemoPictures();
    }
    // Opening the result runs the same checks as the other commands, so "init" reports success
    // only for a global database that can be used.
    if (!openGlobal())
        return 1;
    out(QStringLiteral("data: ") + s.dataFolder);
    return 0;
}

// Opens no database of its own; the rows come ready from FirmList, and an empty list prints
// nothing and still returns 0.
int commandFirms()
{
    FirmList list;
    list.build();
    // A server firm: its name in Run.ini, the firm's name and where it lives.
    for (const FirmList::Row& row : list.rows()) {
        // A script can tell the two kinds of row by their tabs: a server firm has three columns, a
        // firm in a file has two.
        if (row.server)
            out(row.firm + QLatin1Char('\t') + row.nazev + QLatin1Char('\t') + row.locationText());
        else
            out(row.soubor + QLatin1Char('\t') + row.nazev);
    }
    return 0;
}

int commandOpen()
{
    if (!openGlobal())
        return 1;
    // Tested before OpenFirmDatabase() so that a mistyped --firm gets a message naming the path
    // that was looked for.
    if (!app().firmLocation().exists()) {
        fail(QStringLiteral("Databáze firmy ") + app().firmDatabasePath() +
             QStringLiteral(" neexistuje."));
        return 1;
    }
    if (OpenFirmDatabase() != 0)
        return 1;
    out(QStringLiteral("firm: ") + app().firmName);
    // Both versions are read after both databases were opened, so they show the state after the
    // checks made during opening.
    out(QStringLiteral("global-version: ") +
        db().global.scalar(QStringLiteral("SELECT VerID FROM Verze")).toString());
    out(QStringLiteral("firm-version: ") +
        db().agenda.scalar(QStringLiteral("SELECT VerID FROM Verze")).toString());
    return 0;
}

int commandImportPsc(const QString& file)
{
    if (!openGlobal())
        return 1;
    QString error;
    // A negative count means failure, with the reason in `error`. Zero is a success and prints
    // "psc: 0".
    const int count = importPostalCodes(db().global, file, &error);
    if (count < 0) {
        fail(error);
        return 1;
    }
    out(QStringLiteral("psc: ") + QString::number(count));
    return 0;
}

// print --module K --report SOUBOR [--offer DOKLAD] [--note ID] --pdf FILE
int commandPrint(const QStringList& args)
{
    // Asked before the loop below, because price lists take options such as --settings and
    // --groups, which the loop would refuse. The opening is passed as a function, so that command
    // decides when to do it.
    if (isPriceListPrint(args))
        return PrintPriceListCommand(
            args, [] { return openGlobal() && OpenFirmDatabase() == 0; }, usage);
    int code = 0;
    QString report, offer, note, pdf;
    // Zero stands for the current version and is kept when --offer-version is not given.
    int offerVersion = 0;
    // Options are read in pairs of name and value. With "--module 1 --report" the size is 3: i = 0
    // takes the module, i = 2 fails the condition because 3 < 3 is false, and the odd size is then
    // refused below.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--offer-version")) {
            offerVersion = parseOfferVersion(args[i + 1]);
            if (offerVersion < 0)
                return usage();
        } else if (args[i] == QLatin1String("--module"))
            code = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--report"))
            report = args[i + 1].trimmed();
        else if (args[i] == QLatin1String("--offer"))
            offer = args[i + 1].trimmed();
        else if (args[i] == QLatin1String("--note"))
            note = args[i + 1].trimmed();
        else if (args[i] == QLatin1String("--pdf"))
            pdf = args[i + 1];
        else
            return usage();
    }
    // All arguments are judged before a database is opened. printModule() may return null for an
    // unknown number, so it has to be tested before isExport() is called on it; --module with text
    // that is no number arrives here as 0.
    if (args.size() % 2 != 0 || !printModule(code) || printModule(code)->isExport() ||
        report.isEmpty() || pdf.isEmpty())
        return usage();
    if (!openGlobal())
        return 1;
    if (OpenFirmDatabase() != 0)
        return 1;

    // The entry: a program report or a registered user report of the module, named
    // with or without the file's extension ("_NABK" or "_NABK.PTS").
    ReportRegistry registry;
    registry.open(code);
    const ReportEntry entry = registry.entryNamed(report);
    const QString file = registry.fileOf(entry);
    // The name is resolved the same way here and in load() below, so the file that was tested is
    // the file that is loaded.
    if (!QFileInfo(resolvePathCase(file)).isFile()) {
        fail(missingReportMessage(file, entry.original));
        return 1;
    }

    ReportEngine engine;
    if (!engine.load(resolvePathCase(file))) {
        fail(engine.errorText());
        return 1;
    }
    engine.setReportName(entry.nazev);
    // A reference to the shared tables, not a local copy. They have to be filled before
    // BindPrintData(), which is given only the engine, the module and the report type.
    OfferPrintTables& tables = offerPrintTables();
    // Within module 1 the report's typSest decides: 1 prints one offer and needs --offer, any
    // other value prints the list of all offers and ignores --offer.
    if (code == 1 && entry.typSest == 1) {
        if (offer.isEmpty()) {
            fail(QStringLiteral("Zadejte číslo nabídky (--offer)."));
            return 1;
        }
        // The current version, or the earlier one asked for.
        const Dataset offers = readOfferVersion(offer, offerVersion);
        // Row 0 is the offer that was read. A non-zero result is reported as an offer or version
        // that does not exist.
        if (FillOfferPrintData(offers, 0, tables) != 0) {
            fail(missingOfferVersionText(offer, offerVersion));
            return 1;
        }
    } else if (code == 1) {
        // The list is read whole and sorted here by document number, so its order does not depend
        // on the database.
        Dataset offers = db().agenda.query(QStringLiteral("SELECT * FROM Nabidky"));
        offers.sortBy(QStringLiteral("Doklad"));
        FillOfferListPrintData(offers, tables);
    } else if (code == 4) {
        addressList().open();
        addressList().fillPrintList();
    } else if (code == 5) {
        // A missing or non-numeric --note becomes ID 0 through toLongLong() and is looked up like
        // any other; without a row the message below ends the command.
        const Dataset notes =
            db().global.query(QStringLiteral("SELECT Nazev, Detail FROM Poznamky WHERE ID = :ID"),
                              {{Col::ID, note.toLongLong()}});
        if (notes.rowCount() == 0) {
            fail(QStringLiteral("Poznámka ") + note + QStringLiteral(" neexistuje."));
            return 1;
        }
        SetNotePrintData(notes.text(0, 0), notes.text(0, 1));
    }
    // Comes after the branches above have filled their data and before layout(), which needs the
    // bound data to break it into pages.
    BindPrintData(engine, code, entry.typSest, false);
    const int pages = engine.layout();
    QString error;
    // The page count is already known here but is printed only after the PDF was written, so a
    // "pages:" line means that the file exists.
    if (!engine.writePdf(pdf, &error)) {
        fail(error);
        return 1;
    }
    out(QStringLiteral("pages: ") + QString::number(pages));
    return 0;
}

// Writes the raised backup counter back, as the program's end does.
void saveBackupCounter()
{
    // The counter lives in the first row of KonfigTab. With an empty table nothing is written,
    // which matches commandBackup() starting from 0 in that case.
    const Dataset config = db().global.query(QStringLiteral("SELECT * FROM KonfigTab"));
    if (!config.isEmpty())
        db().global.execute(
            QStringLiteral("UPDATE KonfigTab SET IDZalohy = :IDZalohy WHERE ID = ") +
                QString::number(config.integer(0, Col::ID)),
            {{QStringLiteral("IDZalohy"), app().backupCounter}});
}

// The order matters: the firm is opened, the counter loaded, the exclusive operation begun, the
// archive made, the operation ended, the databases connected again, and only then is the counter
// saved.
int commandBackup(QStringList args)
{
    Backup backup;
    backup.sharedData = false;
    backup.standardFolder = true;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--shared")) {
            backup.sharedData = true;
        } else if (option == QLatin1String("--folder") && !args.isEmpty()) {
            // When --folder is the last argument no value is left, the condition fails and the
            // option falls through to usage().
            backup.standardFolder = false;
            // Relative folders are taken from the current directory, not from the data folder.
            backup.ownFolder = QDir(args.takeFirst()).absolutePath();
        } else {
            return usage();
        }
    }
    if (!openGlobal())
        return 1;
    if (!app().firmLocation().exists()) {
        fail(QStringLiteral("Databáze firmy ") + app().firmDatabasePath() +
             QStringLiteral(" neexistuje."));
        return 1;
    }
    if (OpenFirmDatabase() != 0) // the firm's name; an older database is upgraded first
        return 1;
    const Dataset config = db().global.query(QStringLiteral("SELECT * FROM KonfigTab"));
    // Loaded into the shared state before CreateBackup(), because saveBackupCounter() later writes
    // back whatever app().backupCounter holds. Without this line the stored number would be
    // overwritten with an unrelated one.
    app().backupCounter = config.isEmpty() ? 0 : int(config.integer(0, QStringLiteral("IDZalohy")));
    QDir().mkpath(app().tempFolder);
    QDir().mkpath(app().backupFolder);
    // Nothing has to be undone when this fails; the operation has not begun, so
    // EndExclusiveOperation() is not called.
    if (BeginExclusiveOperation() != 0)
        return 1;
    backup.CreateBackup();
    EndExclusiveOperation();
    // saveBackupCounter() on the next line uses the global database, so the connections have to be
    // back before it.
    ReconnectDatabases();
    saveBackupCounter();
    // Asked only after the cleanup and the saving of the counter, so a failed backup also leaves
    // the databases connected and the exclusive operation ended.
    if (!backup.lastBackupSucceeded())
        return 1;
    out(backup.lastArchive());
    return 0;
}

int commandRestore(QStringList args)
{
    // Needs at least one argument, as takeFirst() must not be called on an empty list; main() lets
    // "restore" through only with one.
    const QString path = QFileInfo(args.takeFirst()).absoluteFilePath();
    Backup::RestoreChoice choice;
    // Starts as false so that the options can be told from the default. "restore X --global" gives
    // firm = false and global = true and leaves the firm's database alone; "restore X" names
    // nothing, and the test after the loop turns firm on.
    choice.firm = false;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--firm-db"))
            choice.firm = true;
        else if (option == QLatin1String("--global"))
            choice.global = true;
        else if (option == QLatin1String("--reports"))
            choice.reports = true;
        else
            return usage();
    }
    if (!choice.firm && !choice.global && !choice.reports)
        choice.firm = true;
    QDir().mkpath(app().tempFolder);
    Backup::Archive archive;
    if (!QFileInfo(path).isFile()) {
        fail(QStringLiteral("Soubor ") + path + QStringLiteral(" neexistuje."));
        return 1;
    }
    if (!Backup::readArchiveInfo(path, archive)) {
        fail(QStringLiteral("Soubor ") + path + QStringLiteral(" není záložní soubor programu."));
        return 1;
    }
    // A part that was asked for but is not in the archive stops the command here, before anything
    // is replaced. Both cases share one message.
    if ((choice.global && !archive.global) || (choice.reports && !archive.frm)) {
        fail(QStringLiteral("Záložní soubor ") + path +
             QStringLiteral(" neobsahuje společná data."));
        return 1;
    }
    // Unlike the backup, this command opens no database before the exclusive operation, since the
    // databases are what it is about to replace.
    if (BeginExclusiveOperation(kRestoreInUse) != 0)
        return 1;
    Backup backup;
    const int rc = backup.restoreArchive(archive, choice);
    // The result is kept in rc and judged afterwards, so the exclusive operation also ends when
    // the restore failed.
    EndExclusiveOperation();
    if (rc != 0)
        return 1;
    out(QStringLiteral("restored: ") + archive.soubor);
    return 0;
}

// Passed as a function to the commands in their own files, which lets them check their options
// first and open the firm only when these fit. False means that the caller should just return 1.
bool openFirm()
{
    if (!openGlobal())
        return false;
    if (!app().firmLocation().exists()) {
        fail(QStringLiteral("Databáze firmy ") + app().firmDatabasePath() +
             QStringLiteral(" neexistuje."));
        return false;
    }
    return OpenFirmDatabase() == 0;
}

// The definition named by ID or name, as the current row of `list`; false after
// the message.
bool findDefinition(Dataset& list, const QString& key)
{
    LoadImportDefinitions(list);
    // Zero is a valid row, so only a negative result means not found. On success callers read
    // list.text() without a row number and get the row found here.
    if (findImportDefinition(list, key) >= 0)
        return true;
    fail(QStringLiteral("Definice importu ") + key + QStringLiteral(" neexistuje."));
    return false;
}

// import-def add|list|show
int commandImportDef(QStringList args)
{
    // Without a subcommand this is an empty string, which matches none of the names below and ends
    // in usage().
    const QString sub = args.isEmpty() ? QString() : args.takeFirst();
    if (sub == QLatin1String("list")) {
        if (!args.isEmpty())
            return usage();
        if (!openFirm())
            return 1;
        Dataset list;
        LoadImportDefinitions(list);
        for (int r = 0; r < list.rowCount(); ++r)
            out(list.text(r, QStringLiteral("ID")) + QLatin1Char('\t') +
                list.text(r, QStringLiteral("TypOperace")) + QLatin1Char('\t') +
                list.text(r, QStringLiteral("Nazev")));
        return 0;
    }
    if (sub == QLatin1String("show")) {
        // Exactly one argument, so a name containing spaces has to be quoted in the shell.
        if (args.size() != 1)
            return usage();
        if (!openFirm())
            return 1;
        Dataset list;
        if (!findDefinition(list, args.first()))
            return 1;
        QString text = list.text(QStringLiteral("Nastaveni"));
        // The stored text has CR LF between its lines and is printed with LF. The output can be
        // saved and given to "import-def add", which restores the CR LF.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        out(text);
        return 0;
    }
    if (sub != QLatin1String("add"))
        return usage();
    QString kindText, name, description, settingsFile;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--kind"))
            kindText = args[i + 1];
        else if (args[i] == QLatin1String("--name"))
            name = args[i + 1];
        else if (args[i] == QLatin1String("--description"))
            description = args[i + 1];
        else if (args[i] == QLatin1String("--settings"))
            settingsFile = args[i + 1];
        else
            return usage();
    }
    // kindOk is needed because toInt() gives 0 for missing or unreadable text, and 0 is itself a
    // valid kind, the price list. Without the flag a forgotten --kind would save a price list
    // definition.
    bool kindOk = false;
    const int kind = kindText.toInt(&kindOk);
    if (args.size() % 2 != 0 || !kindOk ||
        (kind != ImportKind::PriceList && kind != ImportKind::Addresses &&
         kind != ImportKind::MoneyOffers) ||
        settingsFile.isEmpty())
        return usage();
    if (name.isEmpty()) {
        fail(QString::fromUtf8(ImportMessages::EmptyName));
        return 1;
    }
    // A name of 50 characters passes and one of 51 is refused. size() counts UTF-16 units, so a
    // character outside the basic plane counts as two.
    if (name.size() > 50) {
        fail(QStringLiteral("Název definice může mít nejvýše 50 znaků."));
        return 1;
    }
    // The file is read before the firm is opened, so a wrong path ends the command without
    // touching a database.
    QFile file(settingsFile);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Soubor ") + settingsFile + QStringLiteral(" nelze přečíst."));
        return 1;
    }
    // The settings text keeps CR LF between its lines, whichever the file used.
    QString text = QString::fromUtf8(file.readAll());
    // Everything is brought to LF first, so that the last replacement cannot turn CR LF into CR CR
    // LF. "a\r\nb\n\n" becomes "a\nb\n\n", loses its trailing line ends to give "a\nb", and is
    // stored as "a\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!openFirm())
        return 1;
    const qint64 id = InsertImportDefinition(kind, name, description, text);
    if (id < 0)
        return 1;
    out(QString::number(id));
    return 0;
}

// Prints the protocol as it is written. The last line waits until the next one
// comes, since a run may take it back ("• [prosím čekejte]"); red lines go to
// standard error too.
class PrintedProtocol : public ImportProtocol {
public:
    // Prints a line still waiting when the run is left early, for example by an exception. After
    // an explicit flush() nothing waits, so no line is printed twice.
    ~PrintedProtocol() override { flush(); }
    void WriteProtocolLine(const QString& text, int style) override
    {
        // Takes back the waiting line only; lines already printed stay, and a second DeleteLast in
        // a row changes nothing. For A, B, DeleteLast, C the output is A and C: B's arrival prints
        // A, B is dropped, and C comes out at the final flush.
        if (style == DeleteLast) {
            m_pending.reset();
            return;
        }
        // Has to come before the assignment, which would otherwise overwrite the previous line
        // before it was printed.
        flush();
        m_pending = ProtocolLines::Line{text, style};
    }
    void flush()
    {
        if (!m_pending)
            return;
        out(m_pending->text);
        if (m_pending->style == Red)
            fail(m_pending->text);
        // Output into a pipe or file is buffered in blocks; flushing after each line lets a
        // watching script follow a long import.
        std::fflush(stdout);
        m_pending.reset();
    }

private:
    // Holds at most one line, the last one written and not yet printed; empty at the start and
    // after each flush() or DeleteLast.
    std::optional<ProtocolLines::Line> m_pending;
};

// import --definition NAME|ID [--file PATH]
int commandImport(const QStringList& args)
{
    QString key, path;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--definition"))
            key = args[i + 1];
        else if (args[i] == QLatin1String("--file"))
            path = args[i + 1];
        else
            return usage();
    }
    // The odd size catches an option without its value, which the loop above leaves unread.
    if (args.size() % 2 != 0 || key.isEmpty())
        return usage();
    if (!openFirm())
        return 1;
    Dataset list;
    if (!findDefinition(list, key))
        return 1;
    ImportRunDefinition definition;
    definition.kind = int(list.integer(QStringLiteral("TypOperace")));
    // Whether --file is allowed depends on the kind, which is known only once the definition is
    // loaded. That is why this argument check comes after the firm was opened.
    if (definition.kind == ImportKind::MoneyOffers) {
        // The accounting system's folders come from the definition, not from --file.
        if (!path.isEmpty())
            return usage();
        PrintedProtocol protocol;
        const int rc = ImportMoneyOffers(
            LoadMoneyImportSettings(list.text(QStringLiteral("Nastaveni"))), protocol);
        // The last protocol line is still waiting when the import returns. Printing it now keeps
        // it ahead of the failure message.
        protocol.flush();
        if (rc != 0)
            fail(QString::fromUtf8(ImportRunMessages::RunFailed));
        return rc == 0 ? 0 : 1;
    }
    if (definition.kind != ImportKind::PriceList && definition.kind != ImportKind::Addresses) {
        fail(QStringLiteral("Definici typu ") + importKindText(definition.kind) +
             QStringLiteral(" nelze spustit."));
        return 1;
    }
    LoadImportSettings(definition.kind, list.text(QStringLiteral("Nastaveni")), definition.settings,
                       db().agenda);
    // Has to follow LoadImportSettings(), which fills the same settings from the definition; set
    // earlier, the name from --file could be replaced by the stored one.
    if (!path.isEmpty())
        definition.settings.fileName = QFileInfo(path).absoluteFilePath();
    PrintedProtocol protocol;
    const int rc = RunImport(definition, protocol);
    protocol.flush();
    if (rc != 0)
        fail(QString::fromUtf8(ImportRunMessages::RunFailed));
    // Any non-zero result becomes 1, so that it cannot be mistaken for the 2 that stands for wrong
    // arguments.
    return rc == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Printing lays out text and pictures, which needs the GUI library (offscreen).
    bool printing = false;
    // The kind of application object must be chosen before Qt exists, and so before the options
    // are parsed. Every argument is therefore looked at, and "print" or "mail" in any position
    // chooses the GUI library.
    for (int i = 1; i < argc; ++i)
        printing = printing || QByteArray(argv[i]) == "print" || QByteArray(argv[i]) == "mail";
    // Has to be set before QGuiApplication is constructed, since that is when the platform plugin
    // is loaded. A value already in the environment is respected.
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application(printing ? new QGuiApplication(argc, argv)
                                                           : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvel"));
    // Numbers and dates formatted through the default locale come out in the Czech way on every
    // machine, whatever its system settings.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // applicationDirPath() needs the application object above, and settleFolders() later relies on
    // the folders set here.
    InitProgramFolders(QCoreApplication::applicationDirPath());

    QStringList args = QCoreApplication::arguments().mid(1);
    // Recognised only as the sole argument. It has to come before the option loop, which would
    // take it for an option without a value.
    if (args == QStringList{QStringLiteral("--version")}) {
        out(QStringLiteral("tarvel-cli ") + QLatin1String(AppState::ProgramVersion));
        return 0;
    }
    QString dataOption, firmOption;
    // Only options ahead of the command are taken here. In "--firm DEMO print --module 1" the loop
    // stops at "print", and "--module 1" is left for the command to read.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return usage();
        if (option == QLatin1String("--data"))
            dataOption = args.takeFirst();
        else if (option == QLatin1String("--firm"))
            firmOption = args.takeFirst();
        else
            return usage();
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    // Refuses unknown commands before any folder or database is touched, and makes sure of the
    // arguments that some commands take without asking. A new command has to be added both here
    // and in the chain below, or it ends in usage().
    const bool known =
        command == QLatin1String("init") || command == QLatin1String("firms") ||
        command == QLatin1String("open") ||
        (command == QLatin1String("import-psc") && args.size() == 1) ||
        command == QLatin1String("print") || command == QLatin1String("backup") ||
        (command == QLatin1String("restore") && !args.isEmpty()) ||
        (command == QLatin1String("import-def") && !args.isEmpty()) ||
        command == QLatin1String("import") || command == QLatin1String("export-xml") ||
        command == QLatin1String("mail") || command == QLatin1String("reprice") ||
        command == QLatin1String("bulk-text") || command == QLatin1String("move-items") ||
        command == QLatin1String("move-groups") || command == QLatin1String("export-pricelist") ||
        command == QLatin1String("migrate") || command == QLatin1String("offers") ||
        command == QLatin1String("new-version") ||
        (command == QLatin1String("lookup-ico") && !args.isEmpty());
    if (!known)
        return usage();

    // Set before the first command runs, so that routines shared with the windowed program find a
    // Windows object in place.
    HeadlessWindows headless;
    setWindows(&headless);
    // The commands in their own files return 2 when their options do not fit.
    const auto orUsage = [](int code) { return code == 2 ? usage() : code; };
    int rc = 1;
    try {
        // The registry named on the command line needs no data folder.
        if (command == QLatin1String("lookup-ico") && args.contains(QLatin1String("--registry"))) {
            // The function passed in refuses to open a firm, because the data folder has not been
            // settled on this path. No database is opened here either, so closeAll() is not
            // needed.
            rc = orUsage(LookupIcoCommand(args, [] { return false; }));
            setWindows(nullptr);
            return rc;
        }
        // Only "init" passes true and may create the data folder. A false result comes with its
        // message already printed.
        if (!settleFolders(dataOption, firmOption, command == QLatin1String("init")))
            return 1;
        if (command == QLatin1String("init"))
            rc = commandInit();
        else if (command == QLatin1String("firms"))
            rc = commandFirms();
        else if (command == QLatin1String("open"))
            rc = commandOpen();
        else if (command == QLatin1String("print"))
            rc = commandPrint(args);
        else if (command == QLatin1String("import-psc") && args.size() == 1)
            rc = commandImportPsc(args.first());
        else if (command == QLatin1String("backup"))
            rc = commandBackup(args);
        else if (command == QLatin1String("restore"))
            rc = commandRestore(args);
        else if (command == QLatin1String("import-def"))
            rc = commandImportDef(args);
        else if (command == QLatin1String("import"))
            rc = commandImport(args);
        else if (command == QLatin1String("export-xml"))
            rc = ExportXmlCommand(args, openFirm);
        else if (command == QLatin1String("mail"))
            rc = MailCommand(args, openFirm);
        else if (command == QLatin1String("export-pricelist"))
            rc = ExportPriceListCommand(args, openFirm, usage);
        else if (command == QLatin1String("reprice"))
            rc = orUsage(RepriceCommand(args, openFirm));
        else if (command == QLatin1String("bulk-text"))
            rc = orUsage(BulkTextCommand(args, openFirm));
        else if (command == QLatin1String("move-items") || command == QLatin1String("move-groups"))
            rc = orUsage(MoveCommand(command, args, openFirm));
        else if (command == QLatin1String("migrate"))
            rc = orUsage(MigrateCommand(args, openFirm));
        else if (command == QLatin1String("lookup-ico"))
            rc = orUsage(LookupIcoCommand(args, openFirm));
        else if (command == QLatin1String("offers"))
            rc = orUsage(OffersCommand(args, openFirm));
        else if (command == QLatin1String("new-version"))
            rc = orUsage(NewVersionCommand(args, openFirm));
        else
            return usage();
    } catch (const DbError& e) {
        // A database error that a command did not handle itself ends here as a message and exit
        // code 1, and the closing below still runs.
        fail(e.message());
        rc = 1;
    }
    // Commands leave their databases open when they return, whether they succeeded or not; they
    // are closed here in one place.
    db().closeAll();
    // The object on main's stack is about to go, so the pointer to it is dropped first.
    setWindows(nullptr);
    return rc;
}
