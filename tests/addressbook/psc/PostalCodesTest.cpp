/*
 * Tests the postal code functions without any window: looking up a place, adding, editing and
 * deleting a code, and remembering the list's row and sorting. The list is the shared dataset
 * globalFree1; OpenPostalCodeList fills it from the table Mista, and edits and deletes work on its
 * current row. A scripted function stands in for the card, while messages are collected by the
 * scripted UI. Competition for a row comes from a second process that holds its lock, or from a
 * second connection that deletes it. Most checks compare the table itself with the list's
 * position, so both must agree after each step.
 */
#include "addressbook/PostalCodes.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Locks.h"
#include "store/Schema.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QQueue>
#include <gtest/gtest.h>

namespace {

using Kind = Ui::MessageKind;
const QString kFillBoth = "Musíte vyplnit PSČ a Místo.";

// Every test gets its own folder and an empty global database. In teardown the shared dataset is
// emptied before the connections close, and the application state is reset last.
struct PostalCodes : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;

    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
        DataModule::closeFree(db().globalFree1);
    }
    void TearDown() override
    {
        db().globalFree1 = Dataset();
        db().closeAll();
        resetAppState();
    }

    // Returns the new ID, which must be read on the same connection directly after the insert.
    static qint64 add(const QString& psc, const QString& misto)
    {
        db().global.execute("INSERT INTO Mista (PSC, Misto) VALUES (:P, :M)",
                            {{"P", psc}, {"M", misto}});
        return db().global.lastInsertId();
    }
    // Reads the table afresh in order of ID, that is of insertion here, so the result does not
    // depend on how the list is sorted. A row looks like "11000|Praha 1".
    static QStringList rows()
    {
        const Dataset ds = db().global.query("SELECT PSC, Misto FROM Mista ORDER BY ID");
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, 0) + "|" + ds.text(r, 1);
        return out;
    }
    static qint64 currentId() { return db().globalFree1.value(QStringLiteral("ID")).toLongLong(); }
};

// The card as a user works it: each showing applies the next edit and presses OK,
// which runs the card's own check and stays open while it refuses.
struct ScriptedCard {
    // Entries are used up in order, one for each press of OK. canSave gains one value per showing,
    // so its length also tells how often the card was opened.
    QQueue<PostalCodeValues> entries;
    QList<bool> canSave;
    // Runs after the card has accepted the values and before the caller stores them, which is the
    // moment to change the data behind its back.
    std::function<void()> beforeOk;

    // The returned function refers to this object, so the ScriptedCard must outlive its use.
    PostalCodeCardFn fn()
    {
        return [this](PostalCodeValues& v, bool save) {
            canSave << save;
            while (!entries.isEmpty()) {
                const PostalCodeValues e = entries.dequeue();
                v.psc = e.psc;
                v.misto = e.misto;
                if (acceptPostalCodeCard(v)) {
                    if (beforeOk)
                        beforeOk();
                    return true;
                }
            }
            // With no entries left the card counts as cancelled. An empty script is therefore a
            // plain Storno.
            return false;
        };
    }
};

PostalCodeValues entry(const QString& psc, const QString& misto)
{
    PostalCodeValues v;
    v.psc = psc;
    v.misto = misto;
    return v;
}

} // namespace

// The cases cover spaces anywhere in the code, a mere beginning of a code, unknown and blank
// codes, and a quote that must be taken as part of the value and not as SQL.
TEST_F(PostalCodes, LookupPlaceIgnoresSpacesAndNeverInventsAPlace)
{
    add("11000", "Praha 1");
    add("60200", "Brno 2");
    const struct {
        const char* code;
        bool found;
        const char* place;
    } cases[] = {
        {"110 00", true, "Praha 1"},
        {"11000", true, "Praha 1"},
        {"  1 1 0 0 0 ", true, "Praha 1"},
        {"602 00", true, "Brno 2"},
        {"110", false, "keep"},
        {"99999", false, "keep"},
        {"", false, "keep"},
        {"   ", false, "keep"},
        {"11000' OR '1'='1", false, "keep"},
    };
    for (const auto& c : cases) {
        // The marker shows whether the place was touched: after a failed lookup it must still read
        // "keep".
        QString place = "keep";
        EXPECT_EQ(LookupPlace(QString::fromUtf8(c.code), place), c.found) << c.code;
        EXPECT_EQ(place, QString::fromUtf8(c.place)) << c.code;
    }
}

TEST_F(PostalCodes, NewCodeIsStoredWithoutSpacesAfterTheCardInsistsOnBothFields)
{
    add("60200", "Brno 2");
    ScriptedCard card;
    // The first entry lacks the place and the second the code, so each brings one message. The
    // third passes, and all three belong to a single showing of the card.
    card.entries << entry(" 110 00 ", "") << entry("", "Praha 1") << entry(" 110 00 ", "Praha 1");
    EXPECT_EQ(EditPostalCode(CardMode::New, card.fn()), 1);
    EXPECT_EQ(ui.texts(Kind::Information), QStringList({kFillBoth, kFillBoth}));
    EXPECT_EQ(rows(), QStringList({"60200|Brno 2", "11000|Praha 1"}));
    EXPECT_EQ(db().globalFree1.value("PSC").toString(), "11000"); // the list stands on it

    // Duplicate codes are allowed.
    card.entries << entry("11000", "Praha 1 - Staré Město");
    EXPECT_EQ(EditPostalCode(CardMode::New, card.fn()), 1);
    EXPECT_EQ(rows().size(), 3);
    QString place;
    // Two rows now share the code 11000. Either place may be found, so only their common beginning
    // is checked.
    EXPECT_TRUE(LookupPlace("110 00", place));
    EXPECT_TRUE(place.startsWith("Praha 1"));
}

TEST_F(PostalCodes, EditChangesTheCurrentRowAndStornoStoresNothing)
{
    add("11000", "Praha 1");
    const qint64 brno = add("60200", "Brno");
    // The list opens at the row with this ID, which makes Brno the row that the edits below work
    // on.
    app().postalCodeCurrentId = brno;
    OpenPostalCodeList();
    ASSERT_EQ(currentId(), brno);

    ScriptedCard cancelled; // closes without an entry: Storno
    EXPECT_EQ(EditPostalCode(CardMode::Edit, cancelled.fn()), 0);
    ScriptedCard card;
    card.entries << entry("602 00", "Brno 2");
    EXPECT_EQ(EditPostalCode(CardMode::Edit, card.fn()), 1);
    EXPECT_EQ(card.canSave, QList<bool>({true}));
    EXPECT_EQ(rows(), QStringList({"11000|Praha 1", "60200|Brno 2"}));
    EXPECT_EQ(currentId(), brno);
    EXPECT_TRUE(ui.messages.isEmpty());
    // The card's lock was released: nobody holds the row now.
    EXPECT_FALSE(TestLock(recordLockPath(LockPart::Mista, brno)));
}

// The lock is taken in a child process, so for this one it belongs to somebody else. The same row
// is then tried for editing and for deleting, and once more after the holder has ended.
TEST_F(PostalCodes, RowLockedByAnotherProcessCanBeViewedButNotSavedOrDeleted)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the other workstation here holds a lock file; a server firm's locks are "
                        "advisory locks, tested with a second process in store.lockserver";
    const qint64 id = add("11000", "Praha 1");
    const QString lockPath = recordLockPath(LockPart::Mista, id);
    ASSERT_TRUE(lockPath.contains("~Global~Mista~"));
    // The child reports by one letter whether it got the lock; without that check a failed lock
    // would make the rest of the test meaningless.
    ChildProcess other([&] { return CreateLockFile(lockPath) ? 'y' : 'n'; });
    ASSERT_EQ(other.result(), 'y');

    app().postalCodeCurrentId = id;
    OpenPostalCodeList();
    ScriptedCard card;
    card.entries << entry("12000", "Praha 2");
    // The scripted card says OK even here, so the result 0 and the unchanged row show that
    // EditPostalCode itself stores nothing while the row is locked.
    EXPECT_EQ(EditPostalCode(CardMode::Edit, card.fn()), 0);
    EXPECT_EQ(card.canSave, QList<bool>({false}));
    EXPECT_EQ(ui.texts(Kind::Information), QStringList({QString::fromUtf8(kRecordInUse)}));

    EXPECT_EQ(DeletePostalCode(), -1);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList({QString::fromUtf8(kRecordInUseNoDelete)}));
    EXPECT_EQ(rows(), QStringList({"11000|Praha 1"}));

    other.kill(); // the other workstation ends: the row can be deleted
    EXPECT_EQ(DeletePostalCode(), 0);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(PostalCodes, RowDeletedByAnotherConnectionIsReportedNotSaved)
{
    add("11000", "Praha 1");
    const qint64 id = add("12000", "Praha 2");
    app().postalCodeCurrentId = id;
    OpenPostalCodeList();
    // A second connection to the same database plays the other workstation; its deletions are not
    // announced to the open list.
    Connection other(QStringLiteral("other"));
    openTestDatabase(other, testDatabaseLocation(db().global));

    // Gone while the card is open: the update finds nothing and says so.
    ScriptedCard card;
    card.entries << entry("12000", "Praha 2 - Vinohrady");
    // The row disappears between the accepted card and the update, so opening the card still
    // succeeded and the failure can show only when storing.
    card.beforeOk = [&] { other.execute("DELETE FROM Mista WHERE ID = " + QString::number(id)); };
    EXPECT_EQ(EditPostalCode(CardMode::Edit, card.fn()), 0);
    EXPECT_EQ(ui.texts(Kind::Error), QStringList({saveFailedMessage()}));
    EXPECT_EQ(rows(), QStringList({"11000|Praha 1"}));

    // Gone before the card opens or before a delete: the refresh warning, no card.
    const qint64 third = add("13000", "Praha 3");
    app().postalCodeCurrentId = third;
    OpenPostalCodeList();
    other.execute("DELETE FROM Mista WHERE ID = " + QString::number(third));
    // Clears the earlier save error, so the warnings compared at the end come from the next edit
    // and delete alone.
    ui.clear();
    ScriptedCard unused;
    unused.entries << entry("13000", "x");
    EXPECT_EQ(EditPostalCode(CardMode::Edit, unused.fn()), 0);
    // No value was recorded, so the card was not shown at all.
    EXPECT_TRUE(unused.canSave.isEmpty());
    // The remembered ID is gone by now, so the reopened list stands on a row that is left, Praha
    // 1, which is then deleted from outside as well.
    OpenPostalCodeList();
    const qint64 first = currentId();
    other.execute("DELETE FROM Mista WHERE ID = " + QString::number(first));
    EXPECT_EQ(DeletePostalCode(), -1);
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList({QString::fromUtf8(kRefreshFailed), QString::fromUtf8(kRefreshFailed)}));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(PostalCodes, ListRemembersRowAndSortFieldAndStandsOnTheNeighbourAfterADelete)
{
    add("60200", "Brno 2");
    const qint64 praha = add("11000", "Praha 1");
    const qint64 ostrava = add("70200", "Ostrava 2");
    add("37001", "České Budějovice 1");

    OpenPostalCodeList(); // remembered at start: ID 1, sort by PSC
    // The remembered row and the first row differ: ID 1 is Brno with 60200, while the sorting puts
    // 11000 on top. The list must restore the row by its ID, not by position.
    EXPECT_EQ(db().globalFree1.value("PSC").toString(), "60200");
    EXPECT_EQ(db().globalFree1.text(0, "PSC"), "11000");

    // Sorting and locating change just the dataset; the application state follows when
    // RememberPostalCodeListState is called. The field name is kept in capitals.
    db().globalFree1.sortBy("Misto");
    db().globalFree1.locate("ID", praha);
    RememberPostalCodeListState();
    EXPECT_EQ(app().postalCodeSortField, "MISTO");
    EXPECT_EQ(app().postalCodeCurrentId, praha);

    OpenPostalCodeList();
    EXPECT_EQ(db().globalFree1.text(0, "Misto"), "Brno 2");
    EXPECT_EQ(db().globalFree1.text(1, "Misto"), "České Budějovice 1"); // Czech order
    EXPECT_EQ(currentId(), praha);
    // Deleting the row in the middle stands on the next one in the shown order.
    EXPECT_EQ(DeletePostalCode(), 0);
    // By place the order is Brno 2, České Budějovice 1, Ostrava 2, Praha 1. Praha is the last row,
    // so nothing follows it and the list moves to the one before, Ostrava.
    EXPECT_EQ(currentId(), ostrava);

    app().postalCodeSortField = "NAZEV"; // not shown by the list: forgotten
    OpenPostalCodeList();
    EXPECT_TRUE(app().postalCodeSortField.isEmpty());
    // An unknown sort field does not keep the list from loading: the three rows left after the
    // delete are there.
    EXPECT_EQ(db().globalFree1.rowCount(), 3);
}
