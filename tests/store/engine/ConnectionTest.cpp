/*
 * Runs Connection against real database files in a temporary folder, then the helpers that move a
 * Dataset to the right row after a requery, insert or delete. Tests built on the fixture start
 * from an empty Zasoby table, so its IDs count up from 1 and the literal keys in the statements
 * rely on the order of the inserts. The remaining tests build their own files or in-memory lists.
 * Failures are expected as DbError from the connection, but as a return value plus a message to
 * the user from the row helpers.
 */
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Googletest builds a fresh fixture for each test, so no rows or hooks carry over. Members are
// destroyed in reverse order: conn goes before tmp, and the database is closed before its folder
// object ends.
struct EngineFixture : ::testing::Test {
    TempFolder tmp;
    Connection conn{QStringLiteral("test")};
    void SetUp() override
    {
        conn.open(tmp.file(QStringLiteral("Firma1.MDB")), Connection::OpenMode::Create);
        conn.execute(QStringLiteral(
            "CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, Popis TEXT(50), "
            "NakCena DOUBLE, SDPH BIT, Znacka DATETIME, Poznamka LONGTEXT, Sklad INTEGER)"));
    }
};

TEST_F(EngineFixture, NamedParametersIdentityAndRowsAffected)
{
    EXPECT_EQ(
        conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis, NakCena, SDPH) VALUES "
                                    "(:Popis, :NakCena, :SDPH)"),
                     {{"Popis", QStringLiteral("Jistič 16A")}, {"NakCena", 12.5}, {"SDPH", true}}),
        1);
    // The identity belongs to the latest insert, so it has to be read before the next one below.
    const qint64 id = conn.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
    EXPECT_EQ(id, 1);
    // The key "popis" has to match :Popis, because parameter names are compared without regard to
    // case. NakCena is left out on purpose: the null it leaves is what the checks at the end read.
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:Popis)"),
                 {{"popis", "Kabel"}});
    EXPECT_EQ(conn.lastInsertId(), 2);
    // A key that matches nothing is not an error; the count of 0 is how a caller finds out that
    // the row is gone.
    EXPECT_EQ(
        conn.execute(QStringLiteral("UPDATE Zasoby SET NakCena = :N WHERE ID = 99"), {{"N", 1.0}}),
        0);

    Dataset ds = conn.query(QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    ASSERT_EQ(ds.rowCount(), 2);
    // The type has to come from the column declaration, not from the values: Znacka is null in
    // both rows and must still report DateTime.
    EXPECT_EQ(ds.field(ds.fieldIndex("SDPH")).type, FieldType::Bool);
    EXPECT_EQ(ds.field(ds.fieldIndex("Znacka")).type, FieldType::DateTime);
    EXPECT_EQ(ds.field(ds.fieldIndex("Popis")).size, 50);
    EXPECT_EQ(ds.text(0, "Popis"), QStringLiteral("Jistič 16A"));
    EXPECT_TRUE(ds.boolean(0, "SDPH"));
    EXPECT_DOUBLE_EQ(ds.number(0, "NakCena"), 12.5);
    EXPECT_TRUE(ds.isNull(1, ds.fieldIndex("NakCena")));
    // number() turns null into 0.0, so code that must tell an unset price from a price of zero has
    // to ask isNull first.
    EXPECT_DOUBLE_EQ(ds.number(1, "NakCena"), 0.0);
}

TEST_F(EngineFixture, MissingParameterAndBadSqlThrowEngineErrors)
{
    // A placeholder without a value must throw; quietly binding null would store a row with an
    // empty Popis.
    EXPECT_THROW(conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:Popis)")),
                 DbError);
    EXPECT_THROW(conn.execute(QStringLiteral("UPDATE Nic SET A = 1 WHERE ID = 1")), DbError);
}

TEST_F(EngineFixture, CompletionHookSeesEveryStatementAndTableNameRule)
{
    QStringList seen;
    // The hook holds a reference to the local list while conn lives on in the fixture, so no
    // statement may run on conn after this body ends.
    conn.setCompletionHook([&](const QString& sql) { seen << changedTableOf(sql); });
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:P)"), {{"P", "a"}});
    conn.execute(QStringLiteral("UPDATE Zasoby SET Popis = :P WHERE ID = 1"), {{"P", "b"}});
    conn.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = 1"));
    conn.execute(QStringLiteral("DELETE FROM Zasoby"));
    // The hook ran for all four statements, but the DELETE without a WHERE yields an empty table
    // name. Code that reacts to the name therefore does nothing for a statement that empties a
    // whole table.
    EXPECT_EQ(seen, (QStringList{"Zasoby", "Zasoby", "Zasoby", QString()}));
    EXPECT_EQ(changedTableOf(QStringLiteral("SELECT * FROM Zasoby")), QString());
    // The keywords are matched in any case, and the table name comes back as it was spelled in the
    // statement.
    EXPECT_EQ(changedTableOf(QStringLiteral("update Skupiny set Nazev = :N")),
              QStringLiteral("Skupiny"));
}

TEST_F(EngineFixture, JetSchemaChangesAndCatalog)
{
    // Checked before the ALTER so that the later true can only come from it. Both names are
    // spelled in a different case than in the schema.
    EXPECT_FALSE(conn.hasColumn(QStringLiteral("zasoby"), QStringLiteral("OBRAZEK")));
    conn.execute(QStringLiteral("ALTER TABLE Zasoby ADD COLUMN Obrazek TEXT(30) WITH COMPRESSION"));
    EXPECT_TRUE(conn.hasColumn(QStringLiteral("zasoby"), QStringLiteral("OBRAZEK")));
    EXPECT_TRUE(conn.tables().contains(QStringLiteral("Zasoby")));
    // No row exists yet; what counts is that a statement naming the new column and binding an
    // empty string runs without throwing.
    conn.execute(QStringLiteral("UPDATE Zasoby SET Obrazek = :O"), {{"O", QString("")}});
}

TEST_F(EngineFixture, UnicodeCaseFoldingForCodes)
{
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:P)"), {{"P", "čížek"}});
    // Folding ASCII letters alone would keep č, í and ž apart from Č, Í and Ž, and the count would
    // be 0.
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Popis = :P COLLATE UNICASE"),
                    {{"P", "ČÍŽEK"}})
            .toInt(),
        1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT upper(Popis) FROM Zasoby")).toString(),
              QStringLiteral("ČÍŽEK"));
}

TEST(Engine, OpeningAFileThatIsNotADatabaseFails)
{
    TempFolder tmp;
    QFile f(tmp.file("Global.MDB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Connection c;
    // The failure must surface in open itself, and the connection must stay closed so that the
    // same object can be tried again below.
    EXPECT_THROW(c.open(tmp.file("Global.MDB")), DbError);
    EXPECT_FALSE(c.isOpen());
    // Without OpenMode::Create a missing file is an error; it is not created as an empty database.
    EXPECT_THROW(c.open(tmp.file("Missing.MDB")), DbError);
}

TEST(Engine, OpenConnectionHoldsTheEngineLockFile)
{
    TempFolder tmp;
    const QString path = tmp.file("DEMO.MDB");
    {
        Connection c;
        c.open(path, Connection::OpenMode::Create);
        c.execute(QStringLiteral("CREATE TABLE Verze (VerID INTEGER)"));
        const QString ldb = Connection::engineLockPath(path);
        EXPECT_EQ(ldb, tmp.file("DEMO.ldb"));
        EXPECT_TRUE(QFile::exists(ldb));
        // The holder is a connection in this same process, yet it counts as another one, so the
        // check also works between two parts of one program.
        EXPECT_TRUE(FileLock::isLockedByOther(ldb));
        EXPECT_FALSE(FileLock::removeIfFree(ldb));
    }
    // Closing the last connection removes the lock file.
    EXPECT_FALSE(QFile::exists(tmp.file("DEMO.ldb")));
}

TEST(DataAccess, NextRecordIdAndRelocate)
{
    Dataset list({{"ID", FieldType::Integer}, {"Nazev", FieldType::String}});
    // An empty list has no neighbour to offer, which is reported as -1.
    EXPECT_EQ(NextRecordID(list), -1);
    for (int id : {10, 20, 30}) {
        const int r = list.appendRow();
        list.setValue(r, 0, id);
    }
    list.setCurrentRow(0);
    EXPECT_EQ(NextRecordID(list), 20);
    list.setCurrentRow(2);
    // From row 0 the answer was the following row, 20. The last row has none after it, so the row
    // before it is taken, again 20. The call must not move the current row.
    EXPECT_EQ(NextRecordID(list), 20);
    EXPECT_EQ(list.currentRow(), 2);
    Dataset one({{"ID", FieldType::Integer}});
    one.setValue(one.appendRow(), 0, 5);
    // With a single row there is no neighbour on either side, so deleting it leaves nothing to go
    // to.
    EXPECT_EQ(NextRecordID(one), -1);
}

TEST_F(EngineFixture, RequeryAndRelocateReportsAVanishedRow)
{
    ScriptedUi ui;
    for (const char* p : {"a", "b", "c"})
        conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:P)"), {{"P", p}});
    Dataset list;
    list.setQuery(&conn, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    list.open();
    ASSERT_TRUE(list.locate("ID", 2));
    // 0 means that the row was found again: the list has been read anew and still stands on ID 2.
    EXPECT_EQ(RequeryAndRelocate(list), 0);
    EXPECT_EQ(list.integer(list.currentRow(), "ID"), 2);
    conn.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = 2"));
    // The list still shows ID 2 from its last read. The refresh finds the row missing, tells the
    // user and returns false, so the caller must not start the edit.
    EXPECT_FALSE(refreshBeforeEdit(list));
    EXPECT_TRUE(ui.saw(QString::fromUtf8(kRefreshFailed)));
}

TEST_F(EngineFixture, InsertThenRowGoneShowsNotFoundAndKeepsFormerRow)
{
    ScriptedUi ui;
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:P)"), {{"P", "a"}});
    Dataset list;
    list.setQuery(&conn, QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    list.open();
    // The list was opened before this insert and holds only ID 1, so finding ID 2 takes a new
    // read.
    const qint64 id = insertRow(conn, QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:P)"),
                                {{"P", "b"}}, "Zasoby");
    ASSERT_EQ(id, 2);
    conn.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = 2")); // another workstation
    EXPECT_FALSE(relocateToNewRow(list, id));
    EXPECT_TRUE(ui.saw(QString::fromUtf8(kNotFoundAfterInsert)));
    EXPECT_EQ(list.integer(list.currentRow(), "ID"), 1);
}

} // namespace

namespace {

TEST_F(EngineFixture, StatementsByRowKeyShareOnePreparedFormAndHitTheirRow)
{
    for (const char* p : {"a", "b", "c"})
        conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:P)"), {{"P", p}});
    // The key written into the text still selects exactly its row, whatever the spacing.
    EXPECT_EQ(
        conn.execute(QStringLiteral("UPDATE Zasoby SET Popis = :P WHERE ID = 2"), {{"P", "x"}}), 1);
    EXPECT_EQ(
        conn.execute(QStringLiteral("UPDATE Zasoby SET Popis = :P WHERE ID=3 "), {{"P", "y"}}), 1);
    // Were the key of an earlier statement still in effect, this would change row 2 or 3 and
    // return 1.
    EXPECT_EQ(
        conn.execute(QStringLiteral("UPDATE Zasoby SET Popis = :P WHERE ID = 99"), {{"P", "z"}}),
        0);
    EXPECT_EQ(conn.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = 1")), 1);
    const Dataset ds = conn.query(QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    // ID 1 is deleted, so rows 0 and 1 of the result are IDs 2 and 3.
    ASSERT_EQ(ds.rowCount(), 2);
    EXPECT_EQ(ds.text(0, "Popis"), QStringLiteral("x"));
    EXPECT_EQ(ds.text(1, "Popis"), QStringLiteral("y"));
    // A key that is part of a longer condition is left in the text.
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Sklad IS NULL AND ID = 2"))
            .toInt(),
        1);
    // Sklad is null in both rows, so only ID = 3 can match. A mix-up of the two numbers would
    // change the count.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Sklad = 2 OR ID = 3"))
                  .toInt(),
              1);
}

} // namespace
