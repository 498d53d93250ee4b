/*
 * Runs firms and the global database kept on a PostgreSQL server through the program's own
 * start-up, firm list, login and command line, against a test server shared by the fixture's
 * tests. The usual path is to make a database with the fixture, name it in a Run.ini section, run
 * start-up or the command line, then look at the open databases, the texts shown and the Run.ini
 * left behind. Dialog answers are queued before the call that asks for them. Application state,
 * open databases, typed passwords and PGPASSFILE outlive a single call, so tests reset or close
 * them before starting the program again.
 */
#include "app/FirmList.h"
#include "app/IniFile.h"
#include "app/Startup.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/PgDialect.h"
#include "store/Schema.h"
#include "store/ServerDatabase.h"
#include "store/ServerLogin.h"
#include "tests/support/CliRun.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A firm's or the global database on the tests' own server, and the Run.ini
// that names it.
struct ServerFirms : ::testing::Test {
    ProgramFolder prg;
    ScriptedUi ui;
    ScriptedWindows windows;
    // One server serves the tests of this fixture and databases made on it are not dropped
    // afterwards, so every test uses database names of its own.
    PgTestCluster& cluster = PgTestCluster::shared();
    QString passFile;

    // The failed assertion on a server that is not running ends the set-up and keeps the test body
    // from running. PGPASSFILE is what libpq reads to find its password file; pointing it into the
    // temporary folder keeps the developer's own file out of the results. Passwords typed in an
    // earlier test are forgotten, or a login could succeed without the prompt a test expects.
    void SetUp() override
    {
        ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
        passFile = prg.tmp().path() + "pgpass";
        qputenv("PGPASSFILE", QFile::encodeName(passFile));
        forgetTypedPasswords();
    }
    // The environment belongs to the whole process, so a path left here would reach the tests that
    // run later.
    void TearDown() override { qunsetenv("PGPASSFILE"); }

    // The host is a folder because libpq takes a host that is an absolute path as the place of a
    // Unix socket. The SSL fields keep their defaults.
    ServerLocation at(const QString& database, const QString& user = "tarvel") const
    {
        ServerLocation l;
        l.host = cluster.socketFolder();
        l.port = cluster.port();
        l.database = database;
        l.user = user;
        return l;
    }
    // A firm database on the server with its schema and name, made as the
    // program makes a new one.
    ServerLocation serverFirm(const QString& database, const QString& name,
                              int version = kFirmDatabaseVersion)
    {
        // A database cannot be created from inside itself, so the first connection goes to the
        // postgres database that the server already has, and the second to the new one.
        Connection maintenance;
        maintenance.openServer(at("postgres").connectionString());
        createServerDatabase(maintenance, database);
        Connection firm;
        firm.openServer(at(database).connectionString());
        for (const QString& statement : pgDatabaseSetup())
            firm.execute(statement);
        // An older version gets the tables of that version, so an upgrade has real work to do. A
        // newer one cannot be built: for kFirmDatabaseVersion + 1 the tables are the current ones
        // and only VerID, set next, claims to be newer.
        createFirmSchema(firm, qMin(version, kFirmDatabaseVersion));
        firm.execute("UPDATE Verze SET VerID = :V", {{"V", version}});
        firm.execute("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (1, :H, 'Firma')",
                     {{"H", name}});
        return at(database);
    }
    // Writes Run.ini with firm as the last one opened. The extra lines follow the [CONFIG]
    // entries, so they have to start with a section header of their own or they would be read as
    // part of [CONFIG].
    void configure(const QString& firm, const QStringList& extra = {})
    {
        QDir().mkpath(prg.dataFolder());
        prg.writeRunIni(QStringList{"[PATH]", "DataPath=" + prg.dataFolder(), "[CONFIG]",
                                    "LastDBName=" + firm, "RunPrgFirst=1", "RunPrgSetup=1"} +
                        extra);
    }
    // Gives the Run.ini lines for a server firm or, under the name GLOBALSERVER, for the global
    // database. No password is among them; a login has to find it elsewhere.
    static QStringList section(const QString& name, const ServerLocation& l)
    {
        return {"[" + name + "]", "Host=" + l.host, "Port=" + QString::number(l.port),
                "Database=" + l.database, "User=" + l.user};
    }
};

// Checks the three kinds of escaping separately, as each has its own rule: a backslash before
// quotes and backslashes in a connection string, a backslash before colons and backslashes in a
// password file line, and a doubled quote in an SQL identifier.
TEST(ServerLocations, ConnectionValuesAndPasswordLinesAreQuoted)
{
    // No value can add a keyword of its own to the connection string.
    const struct {
        QString value, quoted;
    } values[] = {
        {"db.firma.cz", "'db.firma.cz'"},
        {"O'Brien", "'O\\'Brien'"},
        {"a\\b' password='x", "'a\\\\b\\' password=\\'x'"},
        {"účetní", "'účetní'"},
    };
    // The third value shows what is at stake: unescaped, the quote after a\b would close the value
    // and password='x would be read as a keyword of its own.
    for (const auto& v : values)
        EXPECT_EQ(quoteConnectionValue(v.value), v.quoted) << v.value.toStdString();

    // Host, user and password each hold a colon, the separator of the password file. The line has
    // five fields, host:port:database:user:password, so an unescaped colon would shift the ones
    // after it.
    ServerLocation l{"h:1", 5433, "db", "us\\er:x", "verify-full", QString()};
    EXPECT_EQ(passwordFileLine(l, "p:a\\ss"), "h\\:1:5433:db:us\\\\er\\:x:p\\:a\\\\ss");
    EXPECT_FALSE(l.connectionString().contains("password"));
    EXPECT_TRUE(l.connectionString("tajné").endsWith(" password='tajné'"));

    // PostgreSQL keeps at most 63 bytes of an identifier, so 64 letters are refused instead of
    // being cut to a different name. Letters with diacritics are allowed; a leading digit, a
    // hyphen, a quote and the empty name are not.
    const struct {
        QString name;
        bool valid;
    } names[] = {{"firma_2024", true},     {"účetnictví", true}, {"2firma", false},
                 {"firma-x", false},       {"a\"b", false},      {"", false},
                 {QString(64, 'a'), false}};
    for (const auto& n : names)
        EXPECT_EQ(isValidDatabaseName(n.name), n.valid) << n.name.toStdString();
    EXPECT_EQ(quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST_F(ServerFirms, RunIniKeepsServerFirmsWithQuotesAndCzechLettersAndNoPassword)
{
    // Two sections that must be skipped: the first has a slash in its name, the second has no
    // Database.
    configure("DEMO", {"[SERVER:ŠPATNÁ/CESTA]", "Host=x", "Database=y", "User=z",
                       "[SERVER:NEUPLNA]", "Host=x", "User=z"});
    ServerLocation l{"sklad.firma.cz",    6543,          "účetní_data",
                     "O'Brien \"Novák\"", "verify-full", "/etc/tarvel/kořen ca.crt"};
    ASSERT_TRUE(SaveServerFirm("Sklad_Brno", l));
    // Port is not written to the file below, so the later comparison with this value also proves
    // that a missing Port is read as 5432.
    ServerLocation global{"db.firma.cz", 5432, "tarvel_global", "správce", "", ""};
    IniFile ini;
    ini.load(prg.runIni());
    ini.setValue("GLOBALSERVER", "Host", global.host);
    ini.setValue("GLOBALSERVER", "Database", global.database);
    ini.setValue("GLOBALSERVER", "User", global.user);
    ASSERT_TRUE(ini.save(prg.runIni()));

    // Clears what SaveServerFirm may have left in memory, so that the values compared below come
    // from the file.
    resetAppState();
    InitProgramFolders(prg.programFolder());
    // The section was saved as Sklad_Brno and is found under its upper-case key; the lookup
    // through currentFirm below uses lower case and must find it as well.
    ASSERT_EQ(LoadConfiguration(), 0);
    // Only the whole, usable section is read; a name that is no folder name is not.
    ASSERT_EQ(app().serverFirms.keys(), QStringList{"SKLAD_BRNO"});
    EXPECT_EQ(app().serverFirms.value("SKLAD_BRNO"), l);
    EXPECT_EQ(app().globalServer, global);
    app().currentFirm = "sklad_brno";
    EXPECT_TRUE(app().firmLocation().onServer());
    // DEMO has no SERVER section, so its location is a file in the data folder.
    app().currentFirm = "DEMO";
    EXPECT_FALSE(app().firmLocation().onServer());

    // The program's end keeps the sections; removing one leaves the others.
    SaveConfiguration();
    ASSERT_TRUE(RemoveServerFirm("SKLAD_BRNO"));
    ini.load(prg.runIni());
    EXPECT_FALSE(ini.sections().contains("SERVER:SKLAD_BRNO", Qt::CaseInsensitive));
    EXPECT_EQ(ini.value("GLOBALSERVER", "User"), QStringLiteral("správce"));
    EXPECT_EQ(ini.value("CONFIG", "LastDBName"), QStringLiteral("DEMO"));
}

// Start-up must go straight to the firm named by LastDBName without showing the list of firms, and
// must build the tables and first rows of a global database that exists but is empty. No
// Global.MDB may appear in the data folder, as that would mean the file was used instead of the
// server.
TEST_F(ServerFirms, StartUpOpensTheLastServerFirmAndFillsAnEmptyGlobalDatabase)
{
    const ServerLocation firm = serverFirm("sklad_start", "Sklad „U Nováků“ s.r.o.");
    Connection maintenance;
    maintenance.openServer(at("postgres").connectionString());
    createServerDatabase(maintenance, "globalni_start"); // made empty by the administrator
    configure("SKLAD",
              section("SERVER:SKLAD", firm) + section("GLOBALSERVER", at("globalni_start")));
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    EXPECT_TRUE(db().agenda.isServer());
    EXPECT_TRUE(db().global.isServer());
    EXPECT_FALSE(QFile::exists(prg.dataFolder() + "Global.MDB"));
    EXPECT_EQ(db().global.scalar("SELECT VerID FROM Verze").toInt(), kGlobalDatabaseVersion);
    EXPECT_EQ(db().global.scalar("SELECT IDZalohy FROM KonfigTab").toInt(), 1);
    EXPECT_EQ(windows.firmName, QStringLiteral("Sklad „U Nováků“ s.r.o."));
    EXPECT_EQ(db().agenda.scalar("SELECT count(*) FROM Sklady").toInt(), 1); // the first sheet
    EXPECT_EQ(windows.firmListOpened, 0);
    // Ends the program before Run.ini is read, so the checks cover what is written at the end: the
    // last firm is kept under its name and its section survives.
    EndProgram();
    IniFile ini;
    ini.load(prg.runIni());
    EXPECT_EQ(ini.value("CONFIG", "LastDBName"), QStringLiteral("SKLAD"));
    EXPECT_EQ(ini.value("SERVER:SKLAD", "Database"), QStringLiteral("sklad_start"));
}

// VerID decides the outcome: one below the program's version is converted during start-up, one
// above stops it with a message.
TEST_F(ServerFirms, AnOlderServerFirmIsUpgradedWhenItOpensAndANewerOneIsRefused)
{
    const ServerLocation older = serverFirm("verze_starsi", "Starší", kFirmDatabaseVersion - 1);
    configure("STARSI", section("SERVER:STARSI", older));
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    EXPECT_TRUE(db().agenda.isServer());
    EXPECT_TRUE(db().agenda.hasColumn("Zasoby", "Obrazek"));
    EXPECT_EQ(db().agenda.scalar("SELECT VerID FROM Verze").toInt(), kFirmDatabaseVersion);
    EXPECT_TRUE(ui.workingTexts.contains("Probíhá převod databáze\rprosím čekejte..."));

    // The databases of the first start-up are still open in the shared db(); they are closed
    // before the state is reset and the second one begins.
    db().closeAll();
    const ServerLocation newer = serverFirm("verze_novejsi", "Novější", kFirmDatabaseVersion + 1);
    configure("NOVEJSI", section("SERVER:NOVEJSI", newer));
    resetAppState();
    InitProgramFolders(prg.programFolder());
    EXPECT_NE(RunStartup(), 0);
    // The first number is the version of the database, the second that of the program, so swapped
    // arguments would fail here.
    EXPECT_TRUE(ui.sawContaining(QStringLiteral("Databáze firmy [NOVEJSI] je novější verze než "
                                                "spouštěný program (IDDB %1, IDPRG %2)")
                                     .arg(kFirmDatabaseVersion + 1)
                                     .arg(kFirmDatabaseVersion)))
        << ui.texts().join("\n").toStdString();
}

// The same dead address is used once for the firm and once for the global database, because each
// failure is reported with its own message. Both must end start-up with a nonzero code and no firm
// open.
TEST_F(ServerFirms, AServerDownAtStartUpShowsTheEngineErrorAndTheProgramEnds)
{
    ServerLocation down = at("nikde");
    down.host = "127.0.0.1";
    // A loopback address with a port nobody listens on is refused at once, so the test does not
    // wait for a network timeout.
    down.port = PgTestCluster::closedPort();
    const struct {
        const char* section;
        const char* message;
    } cases[] = {
        {"SERVER:SKLAD", "Databázi na serveru nelze otevřít"},
        {"GLOBALSERVER", "Při pokusu o připojení hlavní databáze došlo k následující chybě:"},
    };
    for (const auto& c : cases) {
        configure("SKLAD", section(c.section, down));
        resetAppState();
        InitProgramFolders(prg.programFolder());
        // Texts of the previous round would otherwise satisfy this round's check. It also means
        // that the check after the loop sees only the texts of the GLOBALSERVER round.
        ui.clear();
        EXPECT_NE(RunStartup(), 0);
        EXPECT_TRUE(ui.sawContaining(c.message)) << ui.texts().join("\n").toStdString();
        EXPECT_FALSE(db().agenda.isOpen());
        db().closeAll();
    }
    EXPECT_TRUE(ui.sawContaining("Zkontrolujte, zda je databázový server v provozu"));
}

TEST_F(ServerFirms, AWrongPasswordIsRefusedInCzechAndNeverShown)
{
    // The quote in the user name and the colon and backslash in the password need escaping both in
    // the connection string and in the password file, so the login works only if both are right.
    ASSERT_TRUE(cluster.addUser("Novák's", "Správné:heslo\\1")) << cluster.error().toStdString();
    serverFirm("heslo_firma", "Firma s heslem");
    const ServerLocation l = at("heslo_firma", "Novák's");

    // Nothing in the password file: asked, a wrong answer is refused and asked
    // again; cancelled at last, the refusal is the error.
    Connection c;
    // Only one answer is queued for two expected prompts; the second finds none and counts as
    // cancelled, which ends the asking.
    ui.passwordAnswers << "špatné-heslo";
    EXPECT_THROW(
        {
            try {
                openServerDatabase(c, l);
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().startsWith("Databázový server odmítl přihlášení "
                                                   "uživatele Novák's k databázi heslo_firma"))
                    << e.message().toStdString();
                // Thrown again so that the outer check still sees the DbError after its message
                // has been examined.
                throw;
            }
        },
        DbError);
    EXPECT_EQ(ui.passwordPrompts.size(), 2);
    EXPECT_TRUE(ui.sawContaining("odmítl přihlášení"));
    for (const QString& text : ui.texts())
        EXPECT_FALSE(text.contains("špatné-heslo")) << text.toStdString();
    EXPECT_FALSE(c.isOpen());

    // Without asking (the list of firms, the command line): the program's message.
    EXPECT_THROW(openServerDatabase(c, l, LoginPrompt::Never), DbError);

    // The right one opens and, when the user wants, goes into the password file
    // (mode 0600), from which the next login takes it without asking.
    ui.passwordAnswers << "Správné:heslo\\1";
    ui.confirmAnswers << true;
    ASSERT_NO_THROW(openServerDatabase(c, l));
    EXPECT_TRUE(c.isServer());
    QFile file(passFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The line is stored with * for the database, which libpq matches with any database, so one
    // entry serves all firms of this user on the server. The whole file is compared, so exactly
    // one line may be there.
    EXPECT_EQ(file.readAll(),
              passwordFileLine(l.withDatabase("*"), "Správné:heslo\\1").toUtf8() + "\n");
    // In Qt's permission flags the mask 0x0077 covers reading, writing and running for the group
    // and for others.
    EXPECT_EQ(file.permissions() & 0x0077, 0); // nobody but the owner
    // With the typed password forgotten and the connection closed, the password file is the only
    // source left for the next login.
    forgetTypedPasswords();
    c.close();
    const int asked = int(ui.passwordPrompts.size());
    ASSERT_NO_THROW(openServerDatabase(c, l, LoginPrompt::Never));
    EXPECT_EQ(ui.passwordPrompts.size(), asked);
}

// Follows a new server firm from the dialog to the open database, in a program that already has
// the file firm DEMO.
TEST_F(ServerFirms, ANewServerFirmIsCreatedOpenedAndListedBesideTheFileFirms)
{
    ASSERT_TRUE(cluster.addUser("účetní", "heslo")) << cluster.error().toStdString();
    prg.configure("DEMO", true, true);
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    const QString demoName = windows.firmName;
    FirmList list;
    list.build();

    // A name that is no database name is refused before anything is made.
    NewFirmChoice bad{true, at("firma; DROP", "účetní"), "heslo", false};
    EXPECT_EQ(list.addServerFirm(bad), -1);
    EXPECT_TRUE(ui.sawContaining("Název databáze smí obsahovat jen písmena"));

    ui.confirmAnswers << true;
    windows.newFirmAnswers << NewFirmChoice{true, at("nová_firma", "účetní"), "heslo", false};
    const int row = list.addNewFirm();
    ASSERT_GE(row, 0) << ui.texts().join("\n").toStdString();
    // The name is given by the program, not typed: FIRMA1 is the first free one beside DEMO, and
    // it also names the Run.ini section.
    EXPECT_EQ(list.rows()[row].firm, QStringLiteral("FIRMA1"));
    EXPECT_TRUE(list.rows()[row].nova);
    EXPECT_FALSE(QFile::exists(passFile)); // not asked to keep the password
    IniFile ini;
    ini.load(prg.runIni());
    EXPECT_EQ(ini.value("SERVER:FIRMA1", "Database"), QStringLiteral("nová_firma"));
    // The whole file is searched, so the password may not appear under any key or section.
    EXPECT_FALSE(QString::fromUtf8(ini.data()).contains("heslo"));

    ASSERT_EQ(list.open(row), 0) << ui.texts().join("\n").toStdString();
    EXPECT_TRUE(db().agenda.isServer());
    EXPECT_EQ(app().currentFirm, QStringLiteral("FIRMA1"));
    EXPECT_EQ(windows.settingsOpened, 1);
    EXPECT_EQ(db().agenda.scalar("SELECT PrefixOzn FROM CisRady").toString(), QStringLiteral("NB"));
    EXPECT_EQ(db().agenda.scalar("SELECT VerID FROM Verze").toInt(), kFirmDatabaseVersion);

    // Both kinds side by side; the next file firm does not take the server's number.
    QFile::copy(prg.res("0001.res"), prg.dataFolder() + FirmList::newFirmFileName());
    // FIRMA1 exists only as a Run.ini section, with no file in the data folder. The name for the
    // copied file therefore has to take the sections into account, which gives FIRMA2.
    FirmList again;
    again.build();
    QStringList seen;
    for (const FirmList::Row& r : again.rows())
        seen << r.firm + "|" + r.nazev + "|" + r.locationText();
    // Sorted because only the rows matter here, not their order in the list.
    seen.sort();
    // Each text is firm, name and place. The database x given to at() makes no difference, as the
    // place shown for a server firm does not include the database name.
    EXPECT_EQ(seen, (QStringList{"DEMO|" + demoName + "|datová složka",
                                 "FIRMA1|<bez názvu>|server " + at("x").serverText(),
                                 "FIRMA2||datová složka"}));
}

// A server that cannot be reached: the error names it in Czech and says what to
// check, the library's text under it; the dialog comes back with everything
// typed, and nothing is added.
TEST(NewServerFirm, AnUnreachableServerBringsTheDialogBackWithWhatWasTyped)
{
    // Outside the fixture, as no running server is needed; the test therefore sets PGPASSFILE
    // itself, and at the end closes the databases and removes the variable.
    ProgramFolder prg;
    ScriptedUi ui;
    ScriptedWindows windows;
    qputenv("PGPASSFILE", QFile::encodeName(prg.tmp().path() + "pgpass"));
    prg.configure("DEMO", true, true);
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    FirmList list;
    list.build();
    const int before = int(list.rows().size());

    ServerLocation down;
    down.host = "127.0.0.1";
    down.port = PgTestCluster::closedPort();
    down.database = "nova_firma";
    down.user = "tarvel";
    const NewFirmChoice typed{true, down, "heslo", true};
    // Drops the texts of start-up, so that the count of errors below covers only the failed
    // attempt.
    ui.clear();
    ui.confirmAnswers << true;
    windows.newFirmAnswers << typed << std::nullopt; // then Storno
    EXPECT_EQ(list.addNewFirm(), -1);
    // The offered choices record what each dialog was opened with: the first is the initial one,
    // the second comes after the failure. The size is asserted first because the next line reads
    // index 1.
    ASSERT_EQ(windows.newFirmOffered.size(), 2);
    const NewFirmChoice& again = windows.newFirmOffered[1];
    EXPECT_TRUE(again.server);
    EXPECT_EQ(again.location.host, down.host);
    EXPECT_EQ(again.location.port, down.port);
    EXPECT_EQ(again.location.database, down.database);
    EXPECT_EQ(again.location.user, down.user);
    EXPECT_EQ(again.password, "heslo");
    EXPECT_TRUE(again.storePassword);
    const QStringList errors = ui.texts(Ui::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1) << ui.texts().join("\n").toStdString();
    EXPECT_TRUE(errors[0].startsWith("K databázovému serveru " + down.serverText() +
                                     " se nepodařilo připojit. Zkontrolujte název serveru a port"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("\r\rZpráva serveru:\r")) << errors[0].toStdString();
    // The heading with its line end is 16 characters long, so a text longer than its position plus
    // 16 has something after it. The check before this one ensures that the heading is there at
    // all.
    EXPECT_GT(errors[0].size(), errors[0].indexOf("Zpráva serveru:\r") + 16); // the library's text
    EXPECT_EQ(list.rows().size(), before);
    IniFile ini;
    ini.load(prg.runIni());
    // The database name is unique to this test, so its absence shows that no section was saved for
    // the failed firm.
    EXPECT_FALSE(QString::fromUtf8(ini.data()).contains("nova_firma"));
    db().closeAll();
    qunsetenv("PGPASSFILE");
}

// Removing a server firm asks two things: whether to take it off the list and whether to drop its
// database too. One firm answers no to the second question and the other yes; both must leave the
// list, the state and Run.ini.
TEST_F(ServerFirms, VyjmoutTakesAServerFirmOffTheListAndDropsItsDatabaseOnlyWhenAsked)
{
    const ServerLocation kept = serverFirm("vyjmout_ponechat", "Ponechaná");
    const ServerLocation dropped = serverFirm("vyjmout_smazat", "Smazaná");
    configure("DEMO", section("SERVER:PONECHAT", kept) + section("SERVER:SMAZAT", dropped));
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    // Stays on the postgres database, because a session in a firm's own database would itself
    // prevent the drop.
    Connection maintenance;
    maintenance.openServer(at("postgres").connectionString());
    const auto rowOf = [](const FirmList& list, const QString& firm) {
        for (int i = 0; i < list.rows().size(); ++i)
            if (list.rows()[i].firm == firm)
                return i;
        return -1;
    };
    const struct {
        QString firm, database;
        bool drop;
    } cases[] = {{"PONECHAT", kept.database, false}, {"SMAZAT", dropped.database, true}};
    for (const auto& c : cases) {
        // Built anew for each case, since the removal before it changes the rows.
        FirmList list;
        list.build();
        const int row = rowOf(list, c.firm);
        ASSERT_GE(row, 0);
        // Held open elsewhere, the database is not dropped and the firm stays.
        if (c.drop) {
            // PostgreSQL refuses to drop a database that has other sessions. This connection lives
            // only to the end of the block, so the same deletion can succeed after it.
            Connection elsewhere;
            elsewhere.openServer(at(c.database).connectionString());
            // Both questions are answered yes, and the drop also wants the exact sentence typed
            // in. The answers are used up by the refused attempt, so they are queued again for the
            // second one.
            ui.confirmAnswers << true << true;
            ui.inputAnswers << "chci nenávratně smazat firmu";
            EXPECT_FALSE(list.deleteFirm(row));
            EXPECT_TRUE(
                ui.saw("Firmu se nepodařilo smazat, je pravděpodobně používána jiným uživatelem."));
            EXPECT_TRUE(app().serverFirms.contains(c.firm));
        }
        ui.confirmAnswers << true << c.drop;
        if (c.drop)
            ui.inputAnswers << "chci nenávratně smazat firmu";
        EXPECT_TRUE(list.deleteFirm(row)) << ui.texts().join("\n").toStdString();
        EXPECT_EQ(rowOf(list, c.firm), -1);
        EXPECT_FALSE(app().serverFirms.contains(c.firm));
        IniFile ini;
        ini.load(prg.runIni());
        EXPECT_FALSE(ini.sections().contains("SERVER:" + c.firm, Qt::CaseInsensitive));
        // The server itself is asked: the database of PONECHAT must still exist, that of SMAZAT
        // must be gone.
        EXPECT_EQ(serverDatabaseExists(maintenance, c.database), !c.drop);
    }
}

// Goes through the command line instead of the windows. DEMO is the last firm in Run.ini, so SKLAD
// can be opened only through --firm, given in lower case to show that case does not matter.
TEST_F(ServerFirms, TheCommandLineOpensAServerFirmByItsName)
{
    const ServerLocation firm = serverFirm("cli_firma", "Firma z příkazové řádky");
    configure("DEMO", section("SERVER:SKLAD", firm));
    ASSERT_EQ(runCliIn(prg.programFolder(), {"init"}).code, 0);
    const CliResult open = runCliIn(prg.programFolder(), {"--firm", "sklad", "open"});
    ASSERT_EQ(open.code, 0) << open.err.toStdString();
    EXPECT_TRUE(open.out.startsWith("firm: Firma z příkazové řádky\n")) << open.out.toStdString();
    EXPECT_TRUE(open.out.contains("firm-version: " + QString::number(kFirmDatabaseVersion)));

    const CliResult firms = runCliIn(prg.programFolder(), {"firms"});
    EXPECT_TRUE(firms.out.contains("SKLAD\tFirma z příkazové řádky\tserver "))
        << firms.out.toStdString();

    // A server firm whose server is gone: the engine's message, exit code 1.
    ServerLocation down = firm;
    down.host = "127.0.0.1";
    down.port = PgTestCluster::closedPort();
    // Points the same section at the closed port, so the name is still known and only the
    // connection fails.
    configure("DEMO", section("SERVER:SKLAD", down));
    const CliResult gone = runCliIn(prg.programFolder(), {"--firm", "SKLAD", "open"});
    EXPECT_EQ(gone.code, 1);
    EXPECT_TRUE(gone.err.contains("Databázi na serveru nelze otevřít")) << gone.err.toStdString();
}

} // namespace
