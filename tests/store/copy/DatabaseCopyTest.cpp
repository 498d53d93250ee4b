#include "store/DatabaseCopy.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "tests/support/NewServerDatabase.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

// More items than one batch, so that the copy pages through the table and its
// last multi-row insert is a short one.
constexpr int kItems = 5000 + 137;

const QString kInsertItem = QStringLiteral(
    "INSERT INTO Zasoby (ID, Sklad, Popis, Poznamka, NakCena, SDPH, Znacka, CenSkupina, Zaok) "
    "VALUES (:ID, :Sklad, :Popis, :Poznamka, :NakCena, :SDPH, :Znacka, :CenSkupina, :Zaok)");

const QString kLongName = QString(31, QChar(u'ž'));

// A firm database file with rows whose values are easy to lose on the way:
// quotes and Czech letters, an empty text beside a NULL, negative and tiny
// doubles, dates, booleans, a BLOB with a zero byte and an empty one, and keys
// with gaps.
void fillFirm(Connection& firm)
{
    Transaction t(firm);
    for (int i = 1; i <= kItems; ++i) {
        const bool odd = i % 2 != 0;
        firm.execute(kInsertItem,
                     {{"ID", i * 3}, // gaps: the copy keeps the keys
                      {"Sklad", i % 7},
                      {"Popis", QStringLiteral("Jistič \"O'Brien\" %1 žluťoučký").arg(i)},
                      {"Poznamka", odd ? QVariant(QStringLiteral("")) : QVariant()},
                      {"NakCena", odd ? QVariant(-0.1 * i) : QVariant(1e-300 * i)},
                      {"SDPH", odd},
                      {"Znacka", QDate(2024, 2, 29).addDays(i)},
                      {"CenSkupina", QStringLiteral("ab-Č%1").arg(i % 3)},
                      {"Zaok", odd ? QVariant(qint64(1) << 40) : QVariant()}});
    }
    const QString image =
        QStringLiteral("INSERT INTO ImgData (IDHodnoty, Popis, Hodnota) VALUES (:I, :P, :H)");
    firm.execute(image, {{"I", 1}, {"P", "logo"}, {"H", QByteArray("\x89PNG\0\x01\xff", 7)}});
    firm.execute(image, {{"I", 2}, {"P", "prázdný"}, {"H", QByteArray("")}});
    firm.execute(image, {{"I", 3}, {"P", QVariant()}, {"H", QVariant()}});
    firm.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Psc, Znacka) VALUES ('Řezník & "
                                "syn', '110 00', 45000.75)"));
    // A file keeps a text longer than its column (TEXT(30)).
    firm.execute(QStringLiteral("INSERT INTO Kontakty (ID, Prijmeni) VALUES (77, :P)"),
                 {{"P", kLongName}});
    t.commit();
}

class DatabaseCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        file.open(tmp.file(QStringLiteral("FIRMA1.MDB")), Connection::OpenMode::Create);
        createFirmSchema(file);
    }
    void TearDown() override { resetAppState(); }

    Connection& openServer(Connection& conn, bool prepared = true)
    {
        PgTestCluster& cluster = PgTestCluster::shared();
        EXPECT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
        conn.openServer(newServerDatabase(cluster, prepared));
        return conn;
    }

    TempFolder tmp;
    ScriptedUi ui;
    Connection file;
};

TEST_F(DatabaseCopyTest, AFirmGoesToAServerAndBackWithEqualCountsAndChecksums)
{
    fillFirm(file);
    const QList<TableChecksum> original = databaseChecksums(file, DatabaseKind::Firm);

    // A database created empty: the copy prepares it and makes the schema.
    Connection server;
    openServer(server, false);
    const CopyResult there = CopyDatabase(file, server, DatabaseKind::Firm);
    EXPECT_TRUE(there.complete());
    EXPECT_EQ(there.widened, QStringList{QStringLiteral("Kontakty.Prijmeni (31)")});
    ASSERT_EQ(there.tables.size(), firmTables().size());
    for (const TableComparison& t : there.tables) {
        EXPECT_EQ(t.source, t.target) << t.source.table.toStdString();
        if (t.source.table == QLatin1String("Zasoby")) {
            EXPECT_EQ(t.target.rows, kItems);
        }
    }
    EXPECT_EQ(databaseChecksums(server, DatabaseKind::Firm), original);
    EXPECT_TRUE(DatabaseHasRows(server, DatabaseKind::Firm));
    EXPECT_EQ(readDatabaseVersion(server), kFirmDatabaseVersion);

    // The values as the program reads them on the server.
    const Dataset item =
        server.query(QStringLiteral("SELECT * FROM Zasoby WHERE ID IN (3, 6) ORDER BY ID"));
    ASSERT_EQ(item.rowCount(), 2);
    EXPECT_EQ(item.text(0, "Popis"), QStringLiteral("Jistič \"O'Brien\" 1 žluťoučký"));
    EXPECT_FALSE(item.isNull(0, item.fieldIndex("Poznamka")));
    EXPECT_TRUE(item.isNull(1, item.fieldIndex("Poznamka")));
    EXPECT_TRUE(item.boolean(0, "SDPH"));
    EXPECT_DOUBLE_EQ(item.number(0, "Znacka"), 45352.0); // 1 March 2024
    EXPECT_EQ(item.integer(0, "Zaok"), qint64(1) << 40);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Hodnota FROM ImgData WHERE IDHodnoty = 1"))
                  .toByteArray(),
              QByteArray("\x89PNG\0\x01\xff", 7));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Prijmeni FROM Kontakty WHERE ID = 77")),
              kLongName);
    // The keys go on after the largest copied one.
    server.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('nová')"));
    EXPECT_EQ(server.lastInsertId(), kItems * 3 + 1);
    server.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = %1").arg(kItems * 3 + 1));

    // Back to a new file.
    Connection back;
    back.open(tmp.file(QStringLiteral("ZPET.MDB")), Connection::OpenMode::Create);
    EXPECT_TRUE(CopyDatabase(server, back, DatabaseKind::Firm).complete());
    EXPECT_EQ(databaseChecksums(back, DatabaseKind::Firm), original);
    back.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('nová')"));
    EXPECT_EQ(back.lastInsertId(), kItems * 3 + 1); // the file's counter went past the copied keys
}

TEST_F(DatabaseCopyTest, TheChecksumSeesEveryKindOfChangedValue)
{
    file.execute(QStringLiteral("INSERT INTO Zasoby (ID, Popis, Poznamka, NakCena, SDPH, Zaok) "
                                "VALUES (1, 'a', '', 0.1, 1, 0)"));
    file.execute(QStringLiteral("INSERT INTO ImgData (ID, Hodnota) VALUES (1, :H)"),
                 {{"H", QByteArray("ab")}});
    const QList<TableChecksum> before = databaseChecksums(file, DatabaseKind::Firm);
    const QStringList changes = {
        QStringLiteral("UPDATE Zasoby SET Poznamka = NULL"),        // empty text -> NULL
        QStringLiteral("UPDATE Zasoby SET Zaok = NULL"),            // 0 -> NULL
        QStringLiteral("UPDATE Zasoby SET NakCena = 0.1000000001"), // a tiny difference
        QStringLiteral("UPDATE Zasoby SET SDPH = 0"),
        QStringLiteral("UPDATE Zasoby SET Popis = 'A'"),
        QStringLiteral("UPDATE Zasoby SET ID = 2"),
        QStringLiteral("UPDATE ImgData SET Hodnota = X'6162000000'"),
        QStringLiteral("INSERT INTO Sklady (Nazev) VALUES ('')"),
    };
    for (const QString& change : changes) {
        Transaction t(file);
        file.execute(change);
        EXPECT_NE(databaseChecksums(file, DatabaseKind::Firm), before) << change.toStdString();
        // rolled back: the next change starts from the same rows
    }
    EXPECT_EQ(databaseChecksums(file, DatabaseKind::Firm), before);
}

TEST_F(DatabaseCopyTest, AnotherVersionOnEitherSideIsRefused)
{
    Connection target;
    target.open(tmp.file(QStringLiteral("CIL.MDB")), Connection::OpenMode::Create);
    createFirmSchema(target);
    for (const auto& [side, version] : {std::pair{&file, kFirmDatabaseVersion - 1},
                                        std::pair{&target, kFirmDatabaseVersion + 1}}) {
        side->execute(QStringLiteral("UPDATE Verze SET VerID = %1").arg(version));
        try {
            CopyDatabase(file, target, DatabaseKind::Firm);
            ADD_FAILURE() << "copied with version " << version;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(version < kFirmDatabaseVersion ? "starší" : "novější"))
                << e.message().toStdString();
        }
        side->execute(QStringLiteral("UPDATE Verze SET VerID = %1").arg(kFirmDatabaseVersion));
    }
    EXPECT_FALSE(DatabaseHasRows(target, DatabaseKind::Firm));
}

// A whole copy that the server refuses half-way, or whose values do not arrive
// as they were read, leaves the target as it was.
TEST_F(DatabaseCopyTest, AWholeCopyThatFailsOrDiffersLeavesTheTargetAsItWas)
{
    fillFirm(file);
    const struct {
        const char* fault;
        QString sourceRow; // written to the source
        QString onTarget;  // prepares the target
        bool throws;
        QString message; // how the error begins
    } cases[] = {
        {"a value the target refuses",
         QStringLiteral("INSERT INTO Kontakty (ID, Prijmeni) VALUES (78, 'Novák'), (79, 'Novák')"),
         QStringLiteral("CREATE UNIQUE INDEX IX_Jedinecne ON Kontakty (Prijmeni)"), true,
         QStringLiteral("Tabulka Kontakty, řádky od ID 77:")},
        // A zero character: a file keeps it, a server cannot; the copy says where.
        {"a value the server cannot keep",
         QStringLiteral("INSERT INTO Kontakty (ID, Prijmeni) VALUES (80, 'a' || char(0) || 'b')"),
         QString(), true,
         QStringLiteral("Tabulka Kontakty, řádek ID 80, sloupec Prijmeni: text obsahuje znak s "
                        "kódem 0, který databáze na serveru neuloží.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Connection server;
        openServer(server);
        createFirmSchema(server);
        server.execute(QStringLiteral("INSERT INTO Sklady (Nazev) VALUES ('původní')"));
        if (!c.onTarget.isEmpty())
            server.execute(c.onTarget);
        const QList<TableChecksum> before = databaseChecksums(server, DatabaseKind::Firm);
        Transaction source(file);
        file.execute(c.sourceRow);
        try {
            const CopyResult result =
                CopyDatabase(file, server, DatabaseKind::Firm, CopyCommit::Whole);
            EXPECT_FALSE(c.throws);
            EXPECT_FALSE(result.complete());
        } catch (const DbError& e) {
            EXPECT_TRUE(c.throws) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
        EXPECT_FALSE(server.inTransaction());
        EXPECT_EQ(databaseChecksums(server, DatabaseKind::Firm), before);
    }
}

// A Ui whose "Zrušit" is clicked while the copy lets messages through.
struct CancellingUi : ScriptedUi {
    int untilCancel = 0;
    void processEvents() override
    {
        if (--untilCancel == 0)
            app().cancelRequested = true;
    }
};

TEST_F(DatabaseCopyTest, ACancelledCopyIsNotComplete)
{
    fillFirm(file);
    for (const CopyCommit commit : {CopyCommit::Batches, CopyCommit::Whole}) {
        CancellingUi cancelling;
        cancelling.untilCancel = 3;
        Connection target;
        target.open(tmp.file(QStringLiteral("CIL%1.MDB").arg(int(commit))),
                    Connection::OpenMode::Create);
        const CopyResult result = CopyDatabase(file, target, DatabaseKind::Firm, commit);
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(result.complete());
        EXPECT_FALSE(target.inTransaction());
        // A batch commit keeps what was written; a whole one keeps nothing of it.
        EXPECT_EQ(DatabaseHasRows(target, DatabaseKind::Firm), commit == CopyCommit::Batches);
        EXPECT_TRUE(cancelling.workingTexts.join(' ').contains(QStringLiteral("Kopíruji tabulku")));
    }
}

// A copy that, while it runs, tries a second one into the same server database.
struct SecondCopyUi : ScriptedUi {
    std::function<void()> second;
    void processEvents() override
    {
        if (second)
            std::exchange(second, nullptr)();
    }
};

TEST_F(DatabaseCopyTest, AMissingServerDatabaseIsMadeAndOnlyOneCopyWritesIntoIt)
{
    PgTestCluster& cluster = PgTestCluster::shared();
    ASSERT_TRUE(cluster.isRunning()) << cluster.error().toStdString();
    // Quotes and Czech letters in the name reach the server as one name.
    const QString target = cluster.connectionString(QStringLiteral("firma \"nová\" O'Brien"));
    EXPECT_TRUE(EnsureServerDatabase(target));
    EXPECT_FALSE(EnsureServerDatabase(target));
    EXPECT_THROW(EnsureServerDatabase(QStringLiteral("host=/tmp port=1 dbname=''")), DbError);

    fillFirm(file);
    SecondCopyUi secondUi;
    QString refused;
    secondUi.second = [&] {
        Connection other;
        other.openServer(target);
        try {
            CopyDatabase(file, other, DatabaseKind::Firm);
        } catch (const DbError& e) {
            refused = e.message();
        }
    };
    Connection server;
    server.openServer(target);
    EXPECT_TRUE(CopyDatabase(file, server, DatabaseKind::Firm).complete());
    EXPECT_EQ(refused, QString::fromUtf8(kCopyTargetBusy));
    // The lock went with the copy: the next one runs.
    Connection again;
    again.openServer(target);
    EXPECT_TRUE(CopyDatabase(file, again, DatabaseKind::Firm).complete());
}

TEST_F(DatabaseCopyTest, TheGlobalDatabaseIsCopiedToo)
{
    Connection global;
    global.open(tmp.file(QStringLiteral("Global.MDB")), Connection::OpenMode::Create);
    createGlobalSchema(global);
    global.execute(QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Konfigurace, Pwd) VALUES "
                                  "(1, 'Novák', 'ADMIN', 'x''y')"));
    global.execute(QStringLiteral("INSERT INTO Sestavy (IDModulu, Nazev) VALUES (2, 'Nabídka')"));
    Connection server;
    openServer(server);
    const CopyResult result = CopyDatabase(global, server, DatabaseKind::Global);
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(databaseChecksums(server, DatabaseKind::Global),
              databaseChecksums(global, DatabaseKind::Global));
    EXPECT_EQ(readDatabaseVersion(server), kGlobalDatabaseVersion);
}

} // namespace
