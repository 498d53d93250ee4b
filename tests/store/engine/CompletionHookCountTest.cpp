#include "store/Connection.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

// A completion hook that runs statements of its own on the same connection (the
// change stamps of a server firm do) leaves the caller the count of the caller's
// statement.
TEST(CompletionHook, StatementsOfTheHookLeaveTheCallersRowCount)
{
    TempFolder tmp;
    Connection conn;
    conn.open(tmp.file(QStringLiteral("Firma1.MDB")), Connection::OpenMode::Create);
    conn.execute(QStringLiteral("CREATE TABLE Adresar (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "Nazev TEXT(50))"));
    conn.execute(QStringLiteral("CREATE TABLE Znacky (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "Tabulka TEXT(20))"));
    conn.setCompletionHook([&](const QString& sql) {
        if (sql.startsWith(QLatin1String("UPDATE Adresar")))
            conn.execute(QStringLiteral("DELETE FROM Znacky"));
    });
    for (int i = 0; i < 3; ++i)
        conn.execute(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES (:N)"), {{"N", "Novák"}});
    EXPECT_EQ(conn.execute(QStringLiteral("UPDATE Adresar SET Nazev = :N"), {{"N", "Dvořák"}}), 3);
    EXPECT_EQ(conn.rowsAffected(), 3);
    EXPECT_EQ(conn.execute(QStringLiteral("UPDATE Adresar SET Nazev = :N WHERE ID = 2"),
                           {{"N", "Černý"}}),
              1);
}
