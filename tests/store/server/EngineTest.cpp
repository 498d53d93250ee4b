/*
 * Puts the store's connection, datasets, transactions and catalogue through the same checks on a
 * database file and on a server database. The BothEngines fixture opens the engine named by the
 * test parameter and creates one table, Zasoby, which its tests fill and read back. The SQL is the
 * same for both, including AUTOINCREMENT, TEXT(50) and @@IDENTITY, and the expected results do not
 * depend on the engine. The two ServerEngine tests at the end cover what only a server can do:
 * refuse a connection, or disappear in the middle of a transaction.
 */
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/PgDialect.h"
#include "store/Transaction.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// One statement serves both engines, so the server connection has to accept BIT, DATETIME and
// COLLATE UNICASE as well. The first test reads the field types and sizes back from this
// definition.
const QString kCreate = QStringLiteral(
    "CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, Popis TEXT(50), NakCena DOUBLE, "
    "SDPH BIT, Znacka DATETIME, Poznamka LONGTEXT, Sklad INTEGER, Kod TEXT(20) COLLATE UNICASE, "
    "Obr BLOB)");
// All five parameters must be given, even if only as an empty QVariant; leaving some out is an
// error, as a test below checks. Poznamka, Sklad and Obr are not named here and so start as NULL.
const QString kInsert = QStringLiteral(
    "INSERT INTO Zasoby (Popis, NakCena, SDPH, Znacka, Kod) VALUES (:Popis, :NakCena, :SDPH, "
    ":Znacka, :Kod)");

// The store's connection, dataset and transaction behaviour on both engines: a
// database file and a database on the tests' own server.
class BothEngines : public ::testing::TestWithParam<Engine::Kind> {
protected:
    // Gives each test its own empty table, in a created file or in a new database on the shared
    // server. A fatal failure in SetUp makes googletest leave out the test body, so a server that
    // did not start is reported here and not by later statements.
    void SetUp() override
    {
        if (GetParam() == Engine::Kind::File) {
            conn.open(tmp.file(QStringLiteral("Firma1.MDB")), Connection::OpenMode::Create);
        } else {
            PgTestCluster& cluster = PgTestCluster::shared();
            ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
            conn.openServer(newServerDatabase(cluster));
        }
        conn.execute(kCreate);
    }
    // The default condition is true for each row, so a call without an argument counts the whole
    // table.
    int count(const QString& where = QStringLiteral("1 = 1"))
    {
        return conn.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE ") + where).toInt();
    }

    // Declared before the connection and therefore destroyed after it, so the database file is let
    // go before its folder.
    TempFolder tmp;
    Connection conn{QStringLiteral("test")};
};

TEST_P(BothEngines, NamedParametersGeneratedKeysAndFieldTypes)
{
    // Before the first insert there is no generated key, and 0 stands for that.
    EXPECT_EQ(conn.lastInsertId(), 0);
    // The name "nakcena" has to find :NakCena, so parameter names are matched without regard to
    // case. The text holds both kinds of quotation mark and must come back unchanged.
    EXPECT_EQ(conn.execute(kInsert, {{"Popis", QStringLiteral("Jistič 16A \"O'Brien\"")},
                                     {"nakcena", 12.5},
                                     {"SDPH", true},
                                     {"Znacka", QDate(2024, 1, 1)},
                                     {"Kod", "ab-č"}}),
              1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong(), 1);
    // The null QString and the empty QVariant must part ways here: the checks below expect Popis
    // to be an empty text but NakCena to be NULL.
    conn.execute(kInsert, {{"Popis", QString()},
                           {"NakCena", QVariant()},
                           {"SDPH", false},
                           {"Znacka", QVariant()},
                           {"Kod", "x"}});
    EXPECT_EQ(conn.lastInsertId(), 2);
    EXPECT_EQ(conn.rowsAffected(), 1);
    // A statement that finds no row is not an error; it reports 0.
    EXPECT_EQ(
        conn.execute(QStringLiteral("UPDATE Zasoby SET NakCena = :N WHERE ID = 99"), {{"N", 1.0}}),
        0);
    // Row statements share one prepared form; each runs on its own row.
    for (const auto& [id, sklad] : {std::pair{1, 5}, std::pair{2, 9}}) {
        // The ID is written into the text while the value is bound, so the two statements differ
        // only in that number. The counts below would show a value that landed on the wrong row.
        EXPECT_EQ(conn.execute(QStringLiteral("UPDATE Zasoby SET Sklad = :S WHERE ID = %1").arg(id),
                               {{"S", sklad}}),
                  1);
    }
    EXPECT_EQ(count(QStringLiteral("ID = 1 AND Sklad = 5")), 1);
    EXPECT_EQ(count(QStringLiteral("ID = 2 AND Sklad = 9")), 1);
    // Without a WHERE clause both rows change, which gives the result 2 and the sum 14 used
    // further down.
    EXPECT_EQ(conn.execute(QStringLiteral("UPDATE Zasoby SET Sklad = :S"), {{"S", 7}}), 2);

    Dataset ds = conn.query(QStringLiteral("SELECT * FROM Zasoby ORDER BY ID"));
    ASSERT_EQ(ds.rowCount(), 2);
    // Poznamka and Obr are NULL in both rows, so these types have to come from the table's
    // definition and not from the values.
    EXPECT_EQ(ds.field(ds.fieldIndex("ID")).type, FieldType::Integer);
    EXPECT_EQ(ds.field(ds.fieldIndex("SDPH")).type, FieldType::Bool);
    EXPECT_EQ(ds.field(ds.fieldIndex("Znacka")).type, FieldType::DateTime);
    EXPECT_EQ(ds.field(ds.fieldIndex("NakCena")).type, FieldType::Double);
    EXPECT_EQ(ds.field(ds.fieldIndex("Poznamka")).type, FieldType::String);
    EXPECT_EQ(ds.field(ds.fieldIndex("Obr")).type, FieldType::Blob);
    EXPECT_EQ(ds.field(ds.fieldIndex("Popis")).size, 50);
    EXPECT_EQ(ds.text(0, "Popis"), QStringLiteral("Jistič 16A \"O'Brien\""));
    EXPECT_TRUE(ds.boolean(0, "SDPH"));
    EXPECT_FALSE(ds.boolean(1, "SDPH"));
    EXPECT_DOUBLE_EQ(ds.number(0, "NakCena"), 12.5);
    // Dates read as numbers count days from 30 December 1899, which makes 1 January 2024 day
    // 45292.
    EXPECT_DOUBLE_EQ(ds.number(0, "Znacka"), 45292.0); // the same day number on both
    EXPECT_TRUE(ds.isNull(1, ds.fieldIndex("NakCena")));
    EXPECT_FALSE(ds.isNull(1, ds.fieldIndex("Popis"))); // an empty text is not NULL
    EXPECT_EQ(ds.integer(1, "Sklad"), 7);

    // "= True", a code in another case, LIKE without regard to case, a computed column.
    EXPECT_EQ(count(QStringLiteral("SDPH = True")), 1);
    EXPECT_EQ(count(QStringLiteral("SDPH <> 0")), 1); // a BIT compared with a number
    EXPECT_EQ(count(QStringLiteral("SDPH = 0")), 1);
    // Two comparisons in one condition, one of them inside a NOT, and each has to be understood as
    // a truth value. Only row 1 has SDPH set.
    EXPECT_EQ(count(QStringLiteral("SDPH = 1 AND NOT (SDPH <> 1)")), 1);
    // Whole numbers written into a BIT column, as the file stores them.
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis, SDPH, Sklad) VALUES ('bit', 1, 0)"));
    // SDPH and Sklad received plain numbers in the same statement. Only SDPH may turn into a truth
    // value; the 0 in Sklad has to stay a number.
    EXPECT_EQ(count(QStringLiteral("Popis = 'bit' AND SDPH = True AND Sklad = 0")), 1);
    conn.execute(QStringLiteral("UPDATE Zasoby SET SDPH = 0, Sklad = 4 WHERE Popis = 'bit'"));
    EXPECT_EQ(count(QStringLiteral("Popis = 'bit' AND SDPH = False AND Sklad = 4")), 1);
    // Takes the extra row away again, because the counts and sums below expect exactly two.
    conn.execute(QStringLiteral("DELETE FROM Zasoby WHERE Popis = 'bit'"));
    // The stored code is "ab-č", so the match has to fold Č as well; ignoring case for ASCII
    // letters alone would not find it.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT ID FROM Zasoby WHERE Kod = :K"), {{"K", "AB-Č"}})
                  .toLongLong(),
              1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Popis LIKE :P"),
                          {{"P", "jistič%"}})
                  .toInt(),
              1);
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Kod LIKE :P"), {{"P", "AB%"}})
            .toInt(),
        1);
    const Dataset sums = conn.query(QStringLiteral("SELECT count(*) AS Pocet FROM Zasoby"));
    // A computed column has no declared type, so it is reported as Variant while its name comes
    // from the AS clause.
    EXPECT_EQ(sums.field(0).type, FieldType::Variant);
    EXPECT_EQ(sums.field(0).name, QStringLiteral("Pocet"));
    EXPECT_EQ(sums.integer(0, "Pocet"), 2);
    // Computed numbers of every kind the engines give (whole, decimal, negative).
    const Dataset computed =
        conn.query(QStringLiteral("SELECT sum(Sklad) AS Soucet, sum(Sklad) / 4.0 AS Podil, "
                                  "min(NakCena) * -2 AS Zaporne, max(ID) AS Posledni FROM Zasoby"));
    // Both rows have Sklad 7, so the sum is 14 and a quarter of it 3.5. min passes over the NULL
    // price of row 2 and leaves 12.5, which times -2 gives -25.
    EXPECT_EQ(computed.integer(0, "Soucet"), 14);
    EXPECT_DOUBLE_EQ(computed.number(0, "Podil"), 3.5);
    EXPECT_DOUBLE_EQ(computed.number(0, "Zaporne"), -25.0);
    EXPECT_EQ(computed.integer(0, "Posledni"), 2);
    // Fields keep the program's spelling, from the schema when the statement names none.
    EXPECT_EQ(ds.field(ds.fieldIndex("nakcena")).name, QStringLiteral("NakCena"));
    EXPECT_EQ(
        conn.query(QStringLiteral("SELECT ID, Popis AS PopisZbozi FROM Zasoby")).field(1).name,
        QStringLiteral("PopisZbozi"));
}

TEST_P(BothEngines, EngineErrorsAreDbErrorsAndTheConnectionGoesOn)
{
    // Four of the five parameters are missing. That has to be an error and must not quietly store
    // NULL in their columns.
    EXPECT_THROW(conn.execute(kInsert, {{"Popis", "bez ostatních"}}), DbError);
    EXPECT_THROW(conn.execute(QStringLiteral("UPDATE Nic SET A = 1 WHERE ID = 1")), DbError);
    EXPECT_THROW(conn.query(QStringLiteral("SELECT Nic FROM Zasoby")), DbError);
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:P)"), {{"P", "a"}});
    // Exactly one row shows two things: the failed insert left nothing behind, and the connection
    // still works after three errors.
    EXPECT_EQ(count(), 1);
    Connection closed;
    // This connection was never opened; using it must raise the same kind of error as a bad
    // statement.
    EXPECT_THROW(closed.execute(QStringLiteral("DELETE FROM Zasoby")), DbError);
}

TEST_P(BothEngines, TransactionsCommitRollBackAndAFailedStepEndsOnlyItself)
{
    const QString insert = QStringLiteral("INSERT INTO Zasoby (Popis) VALUES (:P)");
    {
        Transaction t(conn, Transaction::Mode::Immediate);
        EXPECT_TRUE(conn.inTransaction());
        conn.execute(insert, {{"P", "první"}});
        // PostgreSQL by itself rejects further statements in a transaction once one has failed.
        // Here the failure has to stay with its own statement, so that "první" is kept and "druhá"
        // can still be added.
        EXPECT_THROW(conn.execute(QStringLiteral("INSERT INTO Nic (A) VALUES (1)")), DbError);
        conn.execute(insert, {{"P", "druhá"}});
        EXPECT_EQ(conn.lastInsertId(), 2);
        EXPECT_THROW(Transaction second(conn), DbError); // one transaction at a time
        // joinOrBegin finds the transaction of t and takes part in it. Its commit therefore ends
        // nothing: the transaction stays open until t commits.
        Transaction joined = Transaction::joinOrBegin(conn);
        EXPECT_TRUE(joined.isJoined());
        joined.commit();
        EXPECT_TRUE(conn.inTransaction());
        t.commit();
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(count(), 2);
    {
        Transaction t(conn);
        conn.execute(insert, {{"P", "zahozená"}});
        // Pairs a removal with the insert above, so both kinds of change must be undone. The count
        // alone would stay 2 either way; the block's end must also close the transaction.
        conn.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = 1"));
    } // left without commit
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(count(), 2);
    Transaction batches(conn);
    conn.execute(insert, {{"P", "dávka 1"}});
    // Saves the first batch and stays in a transaction, so the rollback below discards only the
    // second one: 2 rows from before and "dávka 1" make 3.
    batches.commitAndContinue();
    conn.execute(insert, {{"P", "dávka 2"}});
    batches.rollback();
    EXPECT_EQ(count(), 3);
}

TEST_P(BothEngines, CatalogueFindsTablesAndColumnsWithoutRegardToCase)
{
    EXPECT_TRUE(conn.tables().contains(QStringLiteral("zasoby"), Qt::CaseInsensitive));
    // Here hasColumn has to ignore case by itself for both names, whereas the line above asks
    // contains to do so.
    EXPECT_TRUE(conn.hasColumn(QStringLiteral("ZASOBY"), QStringLiteral("nakcena")));
    EXPECT_FALSE(conn.hasColumn(QStringLiteral("Zasoby"), QStringLiteral("Obrazek")));
    // An absent field gives a negative index and no error. Running this select before the change
    // matters too, because the last check repeats the same text and would reveal a remembered list
    // of columns.
    EXPECT_LT(conn.query(QStringLiteral("SELECT * FROM Zasoby")).fieldIndex("Obrazek"), 0);
    // WITH COMPRESSION is a clause of Access SQL, and both engines have to let it pass.
    conn.execute(QStringLiteral("ALTER TABLE Zasoby ADD COLUMN Obrazek TEXT(30) WITH COMPRESSION"));
    EXPECT_TRUE(conn.hasColumn(QStringLiteral("zasoby"), QStringLiteral("OBRAZEK")));
    // An unknown table has no columns; asking for them does not throw.
    EXPECT_TRUE(conn.columns(QStringLiteral("Nic")).isEmpty());
    // The same select of every column after the change sees the new one.
    EXPECT_GE(conn.query(QStringLiteral("SELECT * FROM Zasoby")).fieldIndex("Obrazek"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, BothEngines,
                         ::testing::Values(Engine::Kind::File, Engine::Kind::Server),
                         [](const ::testing::TestParamInfo<Engine::Kind>& info) {
                             // This becomes the end of the test name, where googletest accepts
                             // only letters, digits and underscores.
                             return info.param == Engine::Kind::File ? "File" : "Server";
                         });

TEST(ServerEngine, AServerThatIsDownOrRefusesTheLoginIsAnEngineError)
{
    PgTestCluster& cluster = PgTestCluster::shared();
    ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
    Connection conn;
    // The address is valid but the port is closed, and connect_timeout keeps the attempt from
    // waiting long.
    EXPECT_THROW(conn.openServer(QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres "
                                                "user=tarvel connect_timeout=5")
                                     .arg(PgTestCluster::closedPort())),
                 DbError);
    // A failed opening must leave the connection closed and not half open.
    EXPECT_FALSE(conn.isOpen());
    // This attempt reaches the running server and is turned down there, unlike the one above.
    EXPECT_THROW(conn.openServer(cluster.connectionString(QStringLiteral("neni_takova"))), DbError);
    EXPECT_FALSE(conn.isOpen());
}

TEST(ServerEngine, AServerGoneWhileATransactionIsOpenLeavesNothingOfIt)
{
    // A cluster of its own, because this test stops it; the shared one is needed by the other
    // tests.
    PgTestCluster cluster;
    ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
    Connection conn;
    conn.openServer(cluster.connectionString());
    // The tests' server commits without waiting for the disk; what this test
    // counts on must be on it before the crash.
    conn.execute(QStringLiteral("SET synchronous_commit = on"));
    // This database does not come from newServerDatabase, so the test runs the setup statements
    // itself before it creates the table.
    for (const QString& statement : pgDatabaseSetup())
        conn.execute(statement);
    conn.execute(kCreate);
    // Stands outside any transaction and is therefore committed at once, which makes it the one
    // row that must survive.
    conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('hlavička')"));
    {
        Transaction t(conn);
        conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('položka 1')"));
        cluster.stop(); // the server goes as in a crash
        EXPECT_THROW(
            conn.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('položka 2')")),
            DbError);
        // The commit must report that it failed; returning normally would let the caller believe
        // that "položka 1" was saved.
        EXPECT_THROW(t.commit(), DbError);
    }
    ASSERT_TRUE(cluster.restart()) << cluster.error().toStdString();
    // A new connection, since the old one belonged to the server process that was stopped.
    Connection again;
    again.openServer(cluster.connectionString());
    // Only "hlavička" is left: the first item was never committed and the second never reached the
    // server.
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT count(*) FROM Zasoby")).toInt(), 1);
}

} // namespace
