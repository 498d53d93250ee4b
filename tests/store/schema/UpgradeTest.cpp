/*
 * Runs CheckFirmVersion and CheckGlobalVersion over databases of older, current and newer versions
 * and checks the resulting columns, values, version numbers and messages. makeFirm and makeGlobal
 * build a database on a short-lived connection and then open it on the shared db() connections,
 * which the checks work on. ScriptedUi collects what the user would have seen. The application
 * state and db() outlive a single test, so SetUp resets the one and TearDown closes the other.
 * Tests that depend on the in-use probe of a database file are skipped when the tests run on the
 * server.
 */
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DatabaseVersion.h"
#include "store/Dataset.h"
#include "store/Schema.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The tests compare the texts character by character, and the \r that breaks the line is part of
// them.
const QString kWorking = QStringLiteral("Probíhá převod databáze\rprosím čekejte...");
const QString kInUse = QStringLiteral(
    "Program nyní potřebuje upravit strukturu databáze na novější verzi, na některé stanici v "
    "síti je však program stále spuštěný. Ukončete na všech stanicích tento program a zkuste "
    "to znovu.");

struct NewColumn {
    const char* table;
    const char* column;
    const char* type;
    QVariant filled; // value the upgrade gives existing rows
    QVariant own;    // a value a user may have put there
};

// In every row the two values differ, so a test can tell a value that was kept from one the
// upgrade wrote: Nabidky.Verze is 1 when filled by the upgrade and 3 when set by the user. A
// column added here is picked up by the loops below, and a table may be listed more than once.
const QList<NewColumn> kFirmColumns = {
    {"NabPolozky", "Identif", "TEXT(255)", QStringLiteral(""), QStringLiteral("_KABEL_")},
    {"SezIdentif", "Nepouzivat", "BIT", false, true},
    {"NabSablony", "Nadpis", "TEXT(50)", QStringLiteral("Nabídka"), QStringLiteral("Poptávka")},
    {"Zasoby", "Obrazek", "TEXT(30)", QStringLiteral(""), QStringLiteral("jistic.jpg")},
    {"Nabidky", "Verze", "INTEGER", 1, 3},
    {"NabPolozky", "Volitelna", "BIT", false, true},
};

struct UpgradeFixture : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;

    // The makers take their paths from app(), so the data folder has to be set before they run.
    // FIRMA1 is also the name that the firm warning quotes.
    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
    }
    // Runs before the fixture's members are destroyed, so the shared connections let go of their
    // files while the temporary folder still exists.
    void TearDown() override { db().closeAll(); }

    // A firm database of `version` with one row in each table the upgrade fills,
    // opened on the firm connection.
    void makeFirm(int version, const QList<NewColumn>& alreadyThere = {})
    {
        {
            // The inner block ends this connection before the agenda opens the same database. A
            // connection left open would make the file count as in use, and the upgrade would be
            // refused.
            Connection c;
            firmLocation = openNewTestDatabase(c, app().firmDatabasePath());
            createFirmSchema(c, version);
            // The version number stays as it was given, so a database can say 5 and still have
            // some of the newer columns.
            for (const NewColumn& n : alreadyThere) {
                c.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(QLatin1String(n.table), QLatin1String(n.column),
                                   QLatin1String(n.type)));
            }
            // NabPolozky is listed for two columns; gathering the names without repeats gives it
            // its row 1 just once. That row is the one value reads.
            QStringList tables;
            for (const NewColumn& n : kFirmColumns) {
                if (!tables.contains(QLatin1String(n.table)))
                    tables << QLatin1String(n.table);
            }
            for (const QString& table : tables)
                c.execute(QStringLiteral("INSERT INTO %1 (ID) VALUES (1)").arg(table));
        }
        openTestDatabase(db().agenda, firmLocation);
    }
    // Where the firm database of makeFirm is.
    QString firmLocation;
    // A global database made by `make`, opened on the global connection.
    void makeGlobal(const std::function<void(Connection&)>& make)
    {
        // make runs on the building connection, so a test can change the version or add rows
        // before the check sees the database.
        QString location;
        {
            Connection g;
            location = openNewTestDatabase(g, app().globalDatabasePath());
            make(g);
        }
        openTestDatabase(db().global, location);
    }

    // A NULL comes back as an invalid QVariant, which keeps it apart from the empty text, 0 or
    // false that the upgrade fills in.
    QVariant value(Connection& c, const NewColumn& n)
    {
        const Dataset ds = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE ID = 1")
                                       .arg(QLatin1String(n.column), QLatin1String(n.table)));
        return ds.isNull(0, 0) ? QVariant() : ds.value(0, 0);
    }
    // Takes the connection because the tests ask the agenda, the global database and a second
    // workstation in turn.
    int version(Connection& c)
    {
        return c.scalar(QStringLiteral("SELECT VerID FROM Verze")).toInt();
    }
};

TEST_F(UpgradeFixture, FirmMissingOneColumnGetsOnlyThatOne)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the upgrade probes the database file's .ldb for other users and reopens "
                        "the file by its path; the server's in-use probe is not built yet";
    // Each round builds a version 5 database with five of the six columns. Round 0 lacks only
    // NabPolozky.Identif, so the upgrade has to look at each column by itself and cannot go by the
    // version number alone.
    for (int missing = 0; missing < kFirmColumns.size(); ++missing) {
        SCOPED_TRACE(kFirmColumns[missing].column);
        QList<NewColumn> present = kFirmColumns;
        present.removeAt(missing);
        makeFirm(5, present);
        // Values the user had in the present columns must survive.
        for (const NewColumn& n : present) {
            db().agenda.execute(QStringLiteral("UPDATE %1 SET %2 = :V WHERE ID = 1")
                                    .arg(QLatin1String(n.table), QLatin1String(n.column)),
                                {{"V", n.own}});
        }
        // The list grows with every upgrade, and the comparison below expects the single text of
        // this round.
        ui.workingTexts.clear();

        EXPECT_EQ(CheckFirmVersion(), 0);
        EXPECT_TRUE(ui.messages.isEmpty());
        EXPECT_EQ(ui.workingTexts, QStringList{kWorking});
        // The notice must have been shown once and also taken down again.
        EXPECT_FALSE(ui.workingVisible);
        EXPECT_EQ(version(db().agenda), kFirmDatabaseVersion);
        const NewColumn& added = kFirmColumns[missing];
        // Row 1 was there before the column, so this shows that existing rows are filled and not
        // left NULL.
        EXPECT_EQ(value(db().agenda, added), added.filled);
        for (const NewColumn& n : present)
            EXPECT_EQ(value(db().agenda, n), n.own) << n.column;

        // The next round creates its database at the same path, so the file is closed first and
        // then removed.
        db().closeAll();
        QFile::remove(app().firmDatabasePath());
    }
}

TEST_F(UpgradeFixture, FullFirmUpgradeFillsRowsAcceptsEmptyTextsAndRepeatsHarmlessly)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the upgrade probes the database file's .ldb for other users and reopens "
                        "the file by its path; the server's in-use probe is not built yet";
    // None of the columns is there, so one run has to add all six.
    makeFirm(5);
    EXPECT_EQ(CheckFirmVersion(), 0);
    EXPECT_EQ(version(db().agenda), kFirmDatabaseVersion);
    for (const NewColumn& n : kFirmColumns)
        EXPECT_EQ(value(db().agenda, n), n.filled) << n.column;

    // Empty texts are stored as empty texts, not as nothing.
    for (const char* dotted : {"Zasoby.Obrazek", "NabSablony.Nadpis", "NabPolozky.Identif"}) {
        // The entry "Zasoby.Obrazek" is split at the dot into the table Zasoby and the column
        // Obrazek.
        const QString table = QString::fromLatin1(dotted).section(QLatin1Char('.'), 0, 0);
        const QString column = QString::fromLatin1(dotted).section(QLatin1Char('.'), 1, 1);
        // Made from "" so that the bound string is empty without being a null QString.
        db().agenda.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (:V)").arg(table, column),
                            {{"V", QString(QLatin1String(""))}});
        const Dataset ds = db().agenda.query(QStringLiteral("SELECT %2 FROM %1 WHERE ID = %3")
                                                 .arg(table, column)
                                                 .arg(db().agenda.lastInsertId()));
        ASSERT_EQ(ds.rowCount(), 1);
        // The comparison after this one cannot tell a null QString from an empty one, so NULL has
        // to be ruled out here.
        EXPECT_FALSE(ds.isNull(0, 0)) << dotted;
        EXPECT_EQ(ds.text(0, 0), QString()) << dotted;
    }

    // A second run over the upgraded file (say, the version was put back) adds
    // nothing and overwrites nothing.
    for (const NewColumn& n : kFirmColumns) {
        db().agenda.execute(QStringLiteral("UPDATE %1 SET %2 = :V WHERE ID = 1")
                                .arg(QLatin1String(n.table), QLatin1String(n.column)),
                            {{"V", n.own}});
    }
    // Only the number goes back; the columns and the user's values stay, so the upgrade meets a
    // file on which its work is already done.
    db().agenda.execute(QStringLiteral("UPDATE Verze SET VerID = 5"));
    EXPECT_EQ(CheckFirmVersion(), 0);
    EXPECT_EQ(version(db().agenda), kFirmDatabaseVersion);
    for (const NewColumn& n : kFirmColumns)
        EXPECT_EQ(value(db().agenda, n), n.own) << n.column;
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(UpgradeFixture, CurrentVersionsOpenUntouched)
{
    // Nothing is skipped on the server here, because current versions start no upgrade, as the
    // empty list of working texts confirms.
    makeFirm(kFirmDatabaseVersion);
    makeGlobal([](Connection& g) { createGlobalSchema(g); });
    EXPECT_EQ(CheckFirmVersion(), 0);
    EXPECT_EQ(CheckGlobalVersion(), 0);
    EXPECT_TRUE(ui.workingTexts.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(UpgradeFixture, NewerDatabasesAreRefusedUntouched)
{
    makeFirm(kFirmDatabaseVersion);
    // One above the program's 7 that the warning quotes. When kFirmDatabaseVersion rises, this
    // number and the expected text have to follow.
    db().agenda.execute(QStringLiteral("UPDATE Verze SET VerID = 8"));
    EXPECT_NE(CheckFirmVersion(), 0);
    makeGlobal([](Connection& g) {
        createGlobalSchema(g);
        g.execute(QStringLiteral("UPDATE Verze SET VerID = 4"));
    });
    EXPECT_NE(CheckGlobalVersion(), 0);

    // The firm was checked first, so its warning comes first.
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              (QStringList{
                  QStringLiteral("Databáze firmy [FIRMA1] je novější verze než spouštěný program "
                                 "(IDDB 8, IDPRG 7). Nyní používáte verzi 1.09 - proveďte update "
                                 "programu\r\rPokud používáte program v síti, na všech stanicích "
                                 "musí být stejná verze programu."),
                  QStringLiteral("Hlavní databáze je novější verze než spouštěný program "
                                 "(IDMAINDB 4, IDPRG 3). Nyní používáte verzi 1.09 - proveďte "
                                 "update programu\r\rPokud používáte program v síti, na všech "
                                 "stanicích musí být stejná verze programu.")}));
    // The comparison above sees warnings only; the total shows that no message of another kind was
    // added.
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(version(db().agenda), 8);
    EXPECT_EQ(version(db().global), 4);
    EXPECT_TRUE(ui.workingTexts.isEmpty());
}

TEST_F(UpgradeFixture, OlderDatabaseInUseElsewhereIsNotUpgraded)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the in-use probe of a database file (its .ldb lock)";
    makeFirm(5);
    // Plays the second station on the network and has to stay open during the check, since its
    // hold on the file is what the probe finds.
    Connection otherWorkstation;
    otherWorkstation.open(app().firmDatabasePath());

    EXPECT_NE(CheckFirmVersion(), 0);
    EXPECT_EQ(ui.texts(), QStringList{kInUse});
    EXPECT_EQ(ui.messages.first().kind, Ui::MessageKind::Warning);
    // Both the number and the structure are checked, so an upgrade that stopped halfway would
    // show.
    EXPECT_EQ(version(otherWorkstation), 5);
    EXPECT_FALSE(otherWorkstation.hasColumn(QStringLiteral("Zasoby"), QStringLiteral("Obrazek")));

    // Once the other one has closed, the next opening upgrades.
    otherWorkstation.close();
    // Drops the in-use warning, so that the empty list below speaks for the second attempt alone.
    ui.clear();
    db().agenda.open(app().firmDatabasePath());
    EXPECT_EQ(CheckFirmVersion(), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(version(db().agenda), kFirmDatabaseVersion);
}

TEST_F(UpgradeFixture, GlobalVersion2GetsTheDoneFlag)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the upgrade probes the database file's .ldb for other users and reopens "
                        "the file by its path; the server's in-use probe is not built yet";
    // The note is stored while the table still lacks Vyrizeno, so the upgrade has an existing row
    // to fill.
    makeGlobal([](Connection& g) {
        createGlobalSchema(g, 2);
        g.execute(QStringLiteral("INSERT INTO Poznamky (Nazev) VALUES ('Zavolat dodavateli')"));
    });
    EXPECT_EQ(CheckGlobalVersion(), 0);
    EXPECT_EQ(ui.workingTexts, QStringList{kWorking});
    EXPECT_EQ(version(db().global), 3);
    const Dataset notes = db().global.query(QStringLiteral("SELECT Vyrizeno FROM Poznamky"));
    ASSERT_EQ(notes.rowCount(), 1);
    // The flag must be a stored false: a NULL would mean that the old note was never filled.
    EXPECT_FALSE(notes.isNull(0, 0));
    EXPECT_FALSE(notes.boolean(0, 0));
}

} // namespace
