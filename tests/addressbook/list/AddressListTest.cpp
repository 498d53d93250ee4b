// The address list's logic: opening at the remembered row and sort, quick find,
// deleting one or several addresses with their contacts and documents under every
// lock and refresh test, and the print table.
#include "tests/addressbook/list/AddressListFixture.h"

#include "store/DataAccess.h"
#include "store/DbError.h"
#include "tests/support/TestDatabase.h"

using Kind = Ui::MessageKind;

namespace {
const QString kInUse =
    QStringLiteral("Záznam není možné smazat - je právě používán jiným uživatelem.");
const QString kID = QStringLiteral("ID");
} // namespace

struct AddressListTest : AddressListFixture {};

TEST_F(AddressListTest, OpensSortedAtTheRememberedRowAndRemembersOnClose)
{
    const qint64 a = address(QStringLiteral("Alfa"), QStringLiteral("60200"));
    const qint64 b = address(QStringLiteral("Beta"), QStringLiteral("11000"));
    const qint64 c = address(QStringLiteral("Čedok"), QStringLiteral("11150"));
    firmProfile().addressSortField = QStringLiteral("PSC");
    firmProfile().addressId = int(c);

    addressList().open();
    ASSERT_EQ(list().rowCount(), 3);
    EXPECT_EQ(list().sql(), QStringLiteral("SELECT * FROM Adresar"));
    EXPECT_EQ(currentId(), c);
    EXPECT_EQ(list().integer(0, kID), b); // 11000 first
    EXPECT_EQ(list().integer(2, kID), a);
    EXPECT_EQ(rememberedStamps().address, ReadChangeStamp(QStringLiteral("Adresar")));

    // Quick find searches the sort field from its start, any case.
    EXPECT_TRUE(addressList().find(QStringLiteral("111")));
    EXPECT_EQ(currentId(), c);
    EXPECT_FALSE(addressList().find(QStringLiteral("7")));
    EXPECT_EQ(currentId(), c);

    // Sorting keeps the row; closing remembers row and field.
    addressList().setSortField(QStringLiteral("Nazev"));
    EXPECT_EQ(currentId(), c);
    EXPECT_EQ(list().integer(0, kID), a);
    locate(b);
    addressList().remember();
    addressList().close();
    EXPECT_EQ(firmProfile().addressId, b);
    EXPECT_EQ(firmProfile().addressSortField, QStringLiteral("NAZEV"));

    // A remembered row that is gone opens the list at its first row; an unsorted
    // list has nothing to search.
    firmProfile().addressId = 9999;
    firmProfile().addressSortField.clear();
    addressList().open();
    EXPECT_EQ(list().currentRow(), 0);
    EXPECT_FALSE(addressList().find(QStringLiteral("A")));
}

TEST_F(AddressListTest, OpenByIdReadsOneAddressOrNone)
{
    address(QStringLiteral("Alfa"));
    const qint64 b = address(QStringLiteral("Beta"));
    EXPECT_TRUE(addressList().openById(b));
    EXPECT_EQ(list().rowCount(), 1);
    EXPECT_EQ(currentId(), b);
    EXPECT_FALSE(addressList().openById(b + 100));
    EXPECT_FALSE(addressList().hasRows());
}

TEST_F(AddressListTest, DeletingOneAddressTakesItsContactsAndDocuments)
{
    const qint64 a = address(QStringLiteral("Alfa"));
    const qint64 b = address(QStringLiteral("Beta"));
    const qint64 c = address(QStringLiteral("Gama"));
    addressList().open();
    ASSERT_TRUE(locate(b));

    ui.confirmAnswers.enqueue(false);
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::NotDeleted);
    EXPECT_TRUE(ui.saw(QStringLiteral("Opravdu chcete vyjmout adresu?")));
    EXPECT_EQ(rowsOf(b), 3);

    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::Deleted);
    EXPECT_EQ(rowsOf(b), 0);
    EXPECT_EQ(rowsOf(a) + rowsOf(c), 6);
    EXPECT_EQ(list().rowCount(), 2);
    EXPECT_EQ(currentId(), c); // the next row

    ui.confirmAnswers.enqueue(true); // the last row: the one before it
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::Deleted);
    EXPECT_EQ(currentId(), a);

    ui.confirmAnswers.enqueue(true); // the only row: an empty list
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::Deleted);
    EXPECT_FALSE(addressList().hasRows());
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::NotDeleted); // nothing asked
    EXPECT_EQ(ui.texts(Kind::Confirmation).size(), 4);
}

TEST_F(AddressListTest, AnAddressGoneOrInUseElsewhereIsNotDeleted)
{
    const qint64 a = address(QStringLiteral("Alfa"));
    const qint64 b = address(QStringLiteral("Beta"));
    addressList().open();

    ASSERT_TRUE(locate(a));
    deleteElsewhere(a);
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::NotDeleted);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{QString::fromUtf8(kRefreshFailed)});
    EXPECT_EQ(rowsOf(b), 3);
    EXPECT_EQ(list().rowCount(), 1); // re-read: what is left

    ui.clear();
    holdLock(b);
    ASSERT_TRUE(locate(b));
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::NotDeleted);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kInUse});
    EXPECT_EQ(rowsOf(b), 3);
}

TEST_F(AddressListTest, MarkedDeleteStopsAtTheFirstAddressInUse)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the other workstation here holds a lock file; a server firm's locks are "
                        "advisory locks, tested with a second process in store.lockserver";
    QList<qint64> ids;
    for (const char* name : {"Alfa", "Beta", "Gama", "Delta"})
        ids << address(QString::fromUtf8(name));
    addressList().open();
    // Marking order decides: Gama, Alfa, Delta (locked), Beta.
    for (int i : {2, 0, 3, 1})
        mark(ids[i]);
    holdLock(ids[3]);

    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::StoppedByLock);
    EXPECT_TRUE(ui.saw(QString::fromUtf8(kAskDeleteMarkedAddresses)));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kInUse});
    EXPECT_TRUE(ui.workingTexts.contains(QStringLiteral("Mazání adres\rprosím čekejte...")));
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_EQ(rowsOf(ids[2]) + rowsOf(ids[0]), 0);
    EXPECT_EQ(rowsOf(ids[3]), 3);
    EXPECT_EQ(rowsOf(ids[1]), 3);
    EXPECT_EQ(list().rowCount(), 2);
    EXPECT_EQ(list().markedCount(), 2); // kept for another try

    // Once the card closes elsewhere the rest goes, and the marks with it.
    holders.clear();
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::Deleted);
    EXPECT_EQ(rowsOf(ids[3]) + rowsOf(ids[1]), 0);
    EXPECT_FALSE(addressList().hasRows());
    EXPECT_EQ(list().markedCount(), 0);
}

TEST_F(AddressListTest, AMarkedDeleteTheEngineRollsBackReportsTheEngineErrorAndKeepsAll)
{
    QList<qint64> ids;
    for (const char* name : {"Alfa", "Beta", "Gama"})
        ids << address(QString::fromUtf8(name));
    // The engine itself ends the transaction half-way (as on a full disk or an I/O error).
    addRefusingTrigger(db().agenda, "StopDelete", "Adresar", "DELETE", "OLD.Nazev = 'Gama'",
                       TriggerAction::RefuseAndEnd, "disk je plný");
    addressList().open();
    for (qint64 id : ids)
        mark(id);

    ui.confirmAnswers.enqueue(true);
    QString error;
    try {
        addressList().deleteAddresses();
    } catch (const DbError& e) {
        error = e.message();
    }
    EXPECT_TRUE(error.contains(QStringLiteral("disk je plný"))) << error.toStdString();
    EXPECT_FALSE(ui.workingVisible);
    for (qint64 id : ids)
        EXPECT_EQ(rowsOf(id), 3);
    // The connection is outside any transaction: a later write stays.
    dropRefusingTrigger(db().agenda, "StopDelete", "Adresar");
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(addressList().deleteAddresses(), AddressList::Deleted);
    EXPECT_FALSE(addressList().hasRows());
}

TEST_F(AddressListTest, RefreshClearsMarksAndStaysOnTheRow)
{
    const qint64 a = address(QStringLiteral("Alfa"));
    const qint64 b = address(QStringLiteral("Beta"));
    addressList().open();
    mark(a);
    locate(b);
    address(QStringLiteral("Aaa"));
    EXPECT_TRUE(addressList().refresh());
    EXPECT_EQ(list().rowCount(), 3);
    EXPECT_EQ(list().markedCount(), 0);
    EXPECT_EQ(currentId(), b);
    deleteElsewhere(b);
    EXPECT_FALSE(addressList().refresh());
}

TEST_F(AddressListTest, PrintListTakesTheMarkedRowsOrAllInListOrder)
{
    QList<qint64> ids;
    for (const char* name : {"Delta", "Alfa", "Gama", "Beta"})
        ids << address(QString::fromUtf8(name), QStringLiteral("11000"));
    addressList().open(); // sorted by name: Alfa, Beta, Delta, Gama
    locate(ids[2]);
    Dataset& print = AddressList::printList();

    FillAddressPrintList();
    ASSERT_EQ(print.rowCount(), 4);
    QStringList names;
    for (int r = 0; r < print.rowCount(); ++r)
        names << print.text(r, QStringLiteral("Nazev"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"),
                                  QStringLiteral("Delta"), QStringLiteral("Gama")}));
    EXPECT_EQ(print.integer(0, kID), ids[1]);
    EXPECT_EQ(print.text(0, QStringLiteral("Poznamka")), QStringLiteral("Poznámka k Alfa"));
    EXPECT_EQ(print.text(0, QStringLiteral("Psc")), QStringLiteral("11000"));
    EXPECT_EQ(currentId(), ids[2]);

    // Marked in another order: still the list's order, and only those three.
    for (int i : {2, 0, 3})
        mark(ids[i]);
    FillAddressPrintList();
    ASSERT_EQ(print.rowCount(), 3);
    EXPECT_EQ(print.integer(0, kID), ids[3]);
    EXPECT_EQ(print.integer(1, kID), ids[0]);
    EXPECT_EQ(print.integer(2, kID), ids[2]);
    EXPECT_EQ(currentId(), ids[2]);
}
