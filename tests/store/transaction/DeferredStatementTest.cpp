// Connection::executeDeferred: statements of a transaction whose answers the
// caller does not wait for (sent together on the server, at once on a file).
// What they write, the failure of one of them, and the calls that need an
// answer in between behave as with execute().
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Transaction.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct DeferredStatement : ::testing::Test {
    TempFolder tmp;
    Connection conn{QStringLiteral("firm")};
    Connection other{QStringLiteral("other")};

    void SetUp() override
    {
        const QString location = openNewTestDatabase(conn, tmp.file(QStringLiteral("Firma.MDB")));
        conn.execute(QStringLiteral("CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "Kod TEXT(20) NOT NULL, Cena DOUBLE)"));
        conn.execute(QStringLiteral("CREATE UNIQUE INDEX ZasobyKod ON Zasoby (Kod)"));
        for (int i = 1; i <= 5; ++i)
            conn.execute(QStringLiteral("INSERT INTO Zasoby (Kod, Cena) VALUES (:K, 1)"),
                         {{QStringLiteral("K"), QStringLiteral("K%1").arg(i)}});
        openTestDatabase(other, location);
    }

    // The prices as another workstation reads them.
    QString storedPrices()
    {
        const Dataset ds = other.query(QStringLiteral("SELECT Cena FROM Zasoby ORDER BY ID"));
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << QString::number(ds.value(r, 0).toDouble());
        return out.join(u',');
    }
    void setPrice(int id, double price)
    {
        conn.executeDeferred(QStringLiteral("UPDATE Zasoby SET Cena = :C WHERE ID = %1").arg(id),
                             {{QStringLiteral("C"), price}});
    }
};

TEST_F(DeferredStatement, WritesReachTheDatabaseAtTheCommitAndReadsInBetweenSeeThem)
{
    Transaction t(conn);
    for (int id = 1; id <= 5; ++id)
        setPrice(id, id * 10);
    EXPECT_TRUE(conn.inTransaction());
    // A read inside the transaction waits for what was sent before it.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT SUM(Cena) FROM Zasoby")).toDouble(), 150.0);
    conn.executeDeferred(QStringLiteral("INSERT INTO Zasoby (Kod, Cena) VALUES ('N', 7)"));
    EXPECT_EQ(conn.lastInsertId(), 6);
    setPrice(6, 60);
    EXPECT_EQ(storedPrices(), QStringLiteral("1,1,1,1,1")); // nothing seen before the commit
    t.commit();
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(storedPrices(), QStringLiteral("10,20,30,40,50,60"));
}

TEST_F(DeferredStatement, AFailedStatementFailsTheCommitWithItsOwnMessageAndNothingIsStored)
{
    const QString failing = QStringLiteral("UPDATE Zasoby SET Kod = 'K1' WHERE ID = 3");
    try {
        Transaction t(conn);
        setPrice(1, 99);
        conn.executeDeferred(failing); // a duplicate of K1
        setPrice(2, 99);
        t.commit();
        FAIL() << "the commit went through";
    } catch (const DbError& e) {
        // The engine's message names the statement that failed, as execute()'s does.
        EXPECT_TRUE(e.message().endsWith(QLatin1String("\r") + failing))
            << e.message().toStdString();
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(storedPrices(), QStringLiteral("1,1,1,1,1"));
    // The connection goes on: the same statements (the failing one left out) save.
    Transaction again(conn);
    setPrice(1, 99);
    setPrice(2, 99);
    again.commit();
    EXPECT_EQ(storedPrices(), QStringLiteral("99,99,1,1,1"));
}

TEST_F(DeferredStatement, AFailureIsReportedByTheNextCallThatWaitsAndARollbackDiscardsIt)
{
    {
        Transaction t(conn);
        // On the server the read in between reports it, on a file the statement itself.
        EXPECT_THROW(
            {
                conn.executeDeferred(QStringLiteral("INSERT INTO Zasoby (Kod) VALUES ('K2')"));
                conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby"));
            },
            DbError);
        // leaving the scope rolls back without a second error
    }
    EXPECT_FALSE(conn.inTransaction());
    {
        Transaction t(conn);
        setPrice(4, 44);
        try {
            conn.executeDeferred(QStringLiteral("INSERT INTO Zasoby (Kod) VALUES ('K3')"));
        } catch (const DbError&) {
            // a file refuses it at once
        }
        EXPECT_NO_THROW(t.rollback());
    }
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby")).toInt(), 5);
    EXPECT_EQ(storedPrices(), QStringLiteral("1,1,1,1,1"));
}

TEST_F(DeferredStatement, OutsideATransactionItRunsAtOnce)
{
    EXPECT_THROW(conn.executeDeferred(QStringLiteral("INSERT INTO Zasoby (Kod) VALUES ('K4')")),
                 DbError);
    setPrice(5, 5);
    EXPECT_EQ(storedPrices(), QStringLiteral("1,1,1,1,5"));
}

} // namespace
