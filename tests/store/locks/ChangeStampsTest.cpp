/*
 * Tests the small files by which workstations tell each other that a table has changed. A file
 * holds one date as an eight-byte double; a reader compares it with the value it remembers and
 * reads the table again when the file is newer. The tests play the other workstation by writing
 * the bytes directly, then let the firm connection stamp its own changes, outside and inside a
 * transaction. Application state, remembered stamps and the connections are shared by the whole
 * process, so the fixture resets them around each test.
 */
#include "store/ChangeStamps.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/OleDate.h"
#include "store/Transaction.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Stamps : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    void SetUp() override
    {
        // The resets come first so that they cannot undo the data folder and firm set for this
        // test.
        resetAppState();
        rememberedStamps() = RememberedStamps();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
    }
    void TearDown() override
    {
        // These connections outlive the fixture, so they are closed here, while the temporary
        // folder still exists.
        db().closeAll();
        resetAppState();
    }
    // For code "02" this gives 02FIRMA1.tsf in the lock folder.
    QString stampFile(const char* code) const
    {
        return app().lockFolder + code + QStringLiteral("FIRMA1.tsf");
    }
    QByteArray bytesOf(const char* code) const
    {
        QFile f(stampFile(code));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Truncating matters when three bytes replace eight: the old tail would otherwise survive. A
    // failed ASSERT leaves only this helper, not the calling test.
    void writeBytes(const char* code, const QByteArray& bytes) const
    {
        QFile f(stampFile(code));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

// 45123.75 as an IEEE double, least significant byte first.
const QByteArray kKnownStamp = QByteArray::fromHex("000000007808e640");

TEST_F(Stamps, EightLittleEndianBytesPassUnchangedBetweenWorkstations)
{
    writeBytes("02", kKnownStamp);
    EXPECT_EQ(ReadChangeStamp(QStringLiteral("Zasoby")), 45123.75);

    WriteChangeStamp(QStringLiteral("zasoby"));
    const QByteArray written = bytesOf("02");
    ASSERT_EQ(written.size(), 8);
    const double remembered = rememberedStamps().item;
    // The unit is a day, so 1.0 / 24 allows a difference of one hour.
    EXPECT_NEAR(remembered, oleNow(), 1.0 / 24);
    // What one workstation wrote, another reads bit for bit, and so does a second read.
    EXPECT_EQ(ReadChangeStamp(QStringLiteral("ZASOBY")), remembered);
    EXPECT_EQ(ReadChangeStamp(QStringLiteral("Zasoby")), remembered);
    EXPECT_FALSE(stampIsNewer(QStringLiteral("Zasoby"))); // our own change needs no re-read

    // A later change by another workstation is seen once.
    QByteArray later(8, 0);
    // Half a day ahead, so it is newer than the remembered value without waiting for the clock.
    const double laterValue = remembered + 0.5;
    std::memcpy(later.data(), &laterValue, 8); // the test host is little-endian
    writeBytes("02", later);
    // A true answer also remembers the new value, which is why the same question gives false two
    // lines down. A caller has to act on the first answer.
    EXPECT_TRUE(stampIsNewer(QStringLiteral("Zasoby")));
    EXPECT_EQ(rememberedStamps().item, laterValue);
    EXPECT_FALSE(stampIsNewer(QStringLiteral("Zasoby")));
}

TEST_F(Stamps, MissingFileIsCreatedAtFirstReadAndResetDeletesAll)
{
    ASSERT_FALSE(QFile::exists(stampFile("01")));
    const double first = ReadChangeStamp(QStringLiteral("Adresar"));
    ASSERT_EQ(bytesOf("01").size(), 8);
    // The first read stores the time it returns. If it did not, a second read would give a later
    // time and look like a change.
    EXPECT_EQ(ReadChangeStamp(QStringLiteral("Adresar")), first);

    // A file that cannot be read gives the current time and is left as it is.
    writeBytes("03", QByteArray("abc"));
    EXPECT_NEAR(ReadChangeStamp(QStringLiteral("Skupiny")), oleNow(), 1.0 / 24);
    EXPECT_EQ(bytesOf("03"), QByteArray("abc"));

    WriteChangeStamp(QStringLiteral("Zasoby"));
    WriteChangeStamp(QStringLiteral("Nabidky")); // not a stamped table
    // Nabidky adds no file. The three listed come from the first read (01), the write (02) and the
    // short file above (03).
    EXPECT_EQ(QDir(app().lockFolder).entryList(QDir::Files),
              (QStringList{"01FIRMA1.tsf", "02FIRMA1.tsf", "03FIRMA1.tsf"}));
    ResetChangeStamps();
    for (const char* code : {"01", "02", "03"})
        EXPECT_FALSE(QFile::exists(stampFile(code))) << code;
}

TEST_F(Stamps, FirmConnectionStampsItsChangesUnlessSuspendedAndGlobalNever)
{
    db().agenda.open(app().firmDatabasePath(), Connection::OpenMode::Create);
    db().agenda.execute(
        "CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, Popis TEXT(50))");
    db().agenda.execute("INSERT INTO Zasoby (Popis) VALUES ('a')");
    // Put in place after the insert, which may stamp too, so that a difference seen later can only
    // come from the updates below.
    writeBytes("02", kKnownStamp);

    app().stampsSuspended = true;
    db().agenda.execute("UPDATE Zasoby SET Popis = 'b' WHERE ID = 1");
    EXPECT_EQ(bytesOf("02"), kKnownStamp);

    app().stampsSuspended = false;
    db().agenda.execute("UPDATE Zasoby SET Popis = 'c' WHERE ID = 1");
    EXPECT_NE(bytesOf("02"), kKnownStamp);
    // The connection's own stamp is remembered as well, so this workstation does not read its own
    // change again.
    EXPECT_EQ(ReadChangeStamp(QStringLiteral("Zasoby")), rememberedStamps().item);

    // Removes the firm's stamp for Zasoby; if the file reappears, the global connection has
    // written it.
    ResetChangeStamps();
    db().global.open(app().globalDatabasePath(), Connection::OpenMode::Create);
    db().global.execute(
        "CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, Popis TEXT(50))");
    db().global.execute("INSERT INTO Zasoby (Popis) VALUES ('a')");
    db().global.execute("UPDATE Zasoby SET Popis = 'b' WHERE ID = 1");
    EXPECT_FALSE(QFile::exists(stampFile("02")));
}

} // namespace

// Inside a transaction the stamp waits for its end: a workstation that sees the
// stamp move must also see the change. A rollback stamps too (a harmless re-read).
TEST_F(Stamps, ChangesInsideATransactionAreStampedWhenItEnds)
{
    db().agenda.open(app().firmDatabasePath(), Connection::OpenMode::Create);
    db().agenda.execute(
        "CREATE TABLE Zasoby (ID INTEGER PRIMARY KEY AUTOINCREMENT, Popis TEXT(50))");
    db().agenda.execute("INSERT INTO Zasoby (Popis) VALUES ('a')");
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        // Both rounds start from the same known bytes, so the stamp of the first cannot pass for
        // one of the second.
        writeBytes("02", kKnownStamp);
        {
            // Without commit() the transaction is rolled back when this scope ends, and that end
            // has to stamp as well.
            Transaction tx(db().agenda);
            db().agenda.execute("UPDATE Zasoby SET Popis = 'b' WHERE ID = 1");
            db().agenda.execute("insert into zasoby (Popis) VALUES ('c')");
            EXPECT_EQ(bytesOf("02"), kKnownStamp);
            if (commit)
                tx.commit();
        }
        EXPECT_NE(bytesOf("02"), kKnownStamp);
        EXPECT_EQ(ReadChangeStamp(QStringLiteral("Zasoby")), rememberedStamps().item);
    }
}
