#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/Transaction.h"
#include "tests/support/NewServerDatabase.h"
#include "tests/support/PgTestCluster.h"

#include <gtest/gtest.h>

namespace {

// A statement prepared on the server before the table's columns changed runs
// again after the change, whoever changed them: another workstation (an
// upgrade adding a column) or this session's own transaction that was rolled
// back (a copy that widened a column and then failed).
TEST(ServerSchemaChange, AStatementPreparedBeforeAColumnChangeRunsAfterIt)
{
    PgTestCluster& cluster = PgTestCluster::shared();
    ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
    const QString database = newServerDatabase(cluster);
    Connection here, other;
    here.openServer(database);
    other.openServer(database);
    here.execute(QStringLiteral("CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "Popis TEXT(10))"));
    here.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('šroub')"));
    const QString select = QStringLiteral("SELECT * FROM Zasoby");
    EXPECT_EQ(here.query(select).fieldCount(), 2);

    other.execute(QStringLiteral("ALTER TABLE Zasoby ADD COLUMN Obrazek TEXT(30)"));
    const Dataset added = here.query(select);
    EXPECT_EQ(added.fieldCount(), 3);
    EXPECT_EQ(added.text(0, "Popis"), QStringLiteral("šroub"));

    {
        Transaction t(here);
        here.execute(QStringLiteral("ALTER TABLE Zasoby ALTER COLUMN Popis TYPE varchar(20)"));
        EXPECT_EQ(here.query(select).field(1).size, 20);
    } // rolled back
    const Dataset back = here.query(select);
    EXPECT_EQ(back.field(1).size, 10);
    EXPECT_EQ(back.text(0, "Popis"), QStringLiteral("šroub"));
}

} // namespace
