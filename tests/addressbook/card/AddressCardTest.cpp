#include "CardFixture.h"

#include "store/Locks.h"
#include "tests/store/locks/ChildProcess.h"

// ---- address and contacts

TEST_F(CardFixture, NewAddressNeedsANameAndIsWrittenWithItsContactsAndLinks)
{
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::New), 0);
    card.setValue("Nazev", "   ");
    EXPECT_FALSE(card.validate());
    EXPECT_TRUE(ui.saw("Musíte vyplnit název adresy."));

    card.setValue("Nazev", QString(60, u'N')); // cut to the column's length
    card.setValue("Zprava", "Pozor na slevu");
    EXPECT_TRUE(card.newContactStartsPrimary());
    card.storeContact(-1, contact("Novák", true));
    EXPECT_FALSE(card.newContactStartsPrimary());
    card.storeContact(-1, contact("Adam", false));
    const QString doc = writeFile(tmp.file("a.pdf"));
    card.storeDocument(-1, "Smlouva", doc, false);
    ASSERT_TRUE(card.validate());
    ASSERT_EQ(card.save(), 0);

    EXPECT_EQ(rows("SELECT Nazev, Zprava FROM Adresar"),
              QStringList{QString(50, u'N') + "|Pozor na slevu"});
    const QString id = QString::number(card.id());
    EXPECT_EQ(rows("SELECT Prijmeni, Zobrazit <> 0, CisloAdr FROM Kontakty ORDER BY Prijmeni"),
              (QStringList{"Adam|0|" + id, "Novák|1|" + id}));
    EXPECT_EQ(rows("SELECT Popis, Soubor, CisloAdr FROM Dokumenty"),
              QStringList{"Smlouva|" + doc + "|" + id});
}

TEST_F(CardFixture, MarkingASecondContactPrimaryClearsTheFirst)
{
    AddressCard card;
    card.open(AddressCard::Mode::New);
    card.storeContact(-1, contact("Beneš", true));
    const int row = card.storeContact(-1, contact("Adam", false));
    card.storeContact(row, contact("Adam", true));
    Dataset& c = card.contacts();
    ASSERT_EQ(c.rowCount(), 2);
    EXPECT_EQ(c.text(0, "Prijmeni"), "Adam"); // ordered by surname
    EXPECT_TRUE(c.boolean(0, "Zobrazit"));
    EXPECT_FALSE(c.boolean(1, "Zobrazit"));
}

TEST_F(CardFixture, EditingWritesOnlyOnSaveAndDeletesWhatWasRemoved)
{
    const qint64 id = addAddress("Alfa");
    addContact(id, "Černý", true);
    addContact(id, "Bílý");
    {
        AddressCard card;
        ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
        EXPECT_TRUE(card.holdsLock());
        ASSERT_EQ(card.contacts().rowCount(), 2);
        card.removeContact(0);
        card.setValue("Nazev", "Změna");
        card.cancel();
        EXPECT_FALSE(card.holdsLock());
    }
    EXPECT_EQ(rows("SELECT Nazev FROM Adresar"), QStringList{"Alfa"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Kontakty"), QStringList{"2"});

    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    EXPECT_EQ(card.value("Misto"), "Brno");
    card.removeContact(0); // "Bílý" by surname
    QVariantMap changed = contact("Černá", true);
    card.storeContact(0, changed);
    card.storeContact(-1, contact("Dvořák", false));
    ASSERT_EQ(card.save(), 0);
    EXPECT_FALSE(card.holdsLock());
    EXPECT_EQ(rows("SELECT Prijmeni, Zobrazit <> 0 FROM Kontakty ORDER BY ID"),
              (QStringList{"Černá|1", "Dvořák|0"}));
}

TEST_F(CardFixture, AVanishedRowIsReportedAndNoCardOpens)
{
    const qint64 id = addAddress("Pryč");
    firm().execute("DELETE FROM Adresar WHERE ID = " + QString::number(id));
    AddressCard card;
    EXPECT_EQ(card.open(AddressCard::Mode::Edit, id), -1);
    EXPECT_TRUE(ui.sawContaining("pravděpodobně smazán jiným uživatelem"));
    EXPECT_FALSE(card.holdsLock());
}

TEST_F(CardFixture, ARowLockedByAnotherProcessOpensReadOnly)
{
    const qint64 id = addAddress("Zamčená");
    const QString path = recordLockPath(QString::fromLatin1(LockPart::Adresar), id);
    ChildProcess other([&] { return CreateLockFile(path) ? 'y' : 'n'; });
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.result(), 'y');

    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    EXPECT_TRUE(ui.saw(QString::fromUtf8(kRecordInUse)));
    EXPECT_FALSE(card.canSave());
    EXPECT_FALSE(card.holdsLock());
    card.setValue("Nazev", "Přepsáno");
    EXPECT_EQ(card.save(), -1);
    EXPECT_EQ(rows("SELECT Nazev FROM Adresar"), QStringList{"Zamčená"});

    other.kill(); // the other workstation closed: the lock is free again
    AddressCard again;
    ASSERT_EQ(again.open(AddressCard::Mode::Edit, id), 0);
    EXPECT_TRUE(again.canSave());
    EXPECT_TRUE(again.holdsLock());
}

TEST_F(CardFixture, AFailedAddressWriteWritesNothingElse)
{
    firm().execute("DROP TABLE Adresar");
    AddressCard card;
    card.open(AddressCard::Mode::New);
    card.setValue("Nazev", "Nová");
    card.storeContact(-1, contact("Novák", true));
    EXPECT_EQ(card.save(), -1);
    EXPECT_TRUE(ui.saw("Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala."));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Kontakty"), QStringList{"0"});
}

TEST_F(CardFixture, ViewingNeverSaves)
{
    const qint64 id = addAddress("Jen číst");
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::View, id), 0);
    EXPECT_FALSE(card.canSave());
    EXPECT_EQ(card.save(), -1);
}

TEST_F(CardFixture, AFailedLinkWriteStillStoresTheContacts)
{
    const qint64 id = addAddress("Alfa");
    firm().execute("DROP TABLE Dokumenty");
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::New), 0);
    card.setValue("Nazev", "Beta");
    card.storeDocument(-1, "D", "/x/d.pdf", false);
    card.storeContact(-1, contact("Novák", true));
    EXPECT_EQ(card.save(), -1); // part of the address is missing: not reported as saved
    EXPECT_TRUE(ui.saw("Při ukládání záznamu do \"Dokumenty\" došlo k chybě: metoda \"Execute\" "
                       "selhala."));
    EXPECT_EQ(rows("SELECT Prijmeni FROM Kontakty WHERE CisloAdr <> " + QString::number(id)),
              QStringList{"Novák"});
}
