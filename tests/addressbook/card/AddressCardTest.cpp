/*
 * Tests the address card against a database prepared by the fixture. A test opens an AddressCard
 * in a mode, changes values, contacts or documents in memory, then validates and saves; rows()
 * reads the tables back to show what was really written. Messages and questions to the user are
 * recorded in ui, where confirmAnswers holds the replies for coming questions. Several tests break
 * something on purpose, such as a dropped table or a lock held elsewhere, to pin down what is
 * still written and what save() returns.
 */
#include "CardFixture.h"

#include "store/Locks.h"
#include "tests/store/locks/ChildProcess.h"

// ---- address and contacts

TEST_F(CardFixture, NewAddressNeedsANameAndIsWrittenWithItsContactsAndLinks)
{
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::New), 0);
    // A name of spaces only counts as no name.
    card.setValue("Nazev", "   ");
    EXPECT_FALSE(card.validate());
    EXPECT_TRUE(ui.saw("Musíte vyplnit název adresy."));

    card.setValue("Nazev", QString(60, u'N')); // cut to the column's length
    card.setValue("Zprava", "Pozor na slevu");
    // The first contact is offered as the primary one; once a primary contact is stored, the next
    // is not.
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
    // Read after the save: contacts and documents were added before the new address had a row, so
    // save() has to give them its ID.
    const QString id = QString::number(card.id());
    // Comparing with 0 makes the result independent of the number the database stores for true.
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
    // The list is kept in surname order, so the new contact lands before the first one. The
    // returned row says where it went; using 1 here would change the other contact.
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
        // First pass: a removal and a changed name are made and then cancelled. Both tables must
        // be as before, and the lock must be given back.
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
    // With that row gone the other contact moves up to row 0, so the next storeContact(0, ...)
    // replaces it, while -1 adds a new one.
    card.removeContact(0); // "Bílý" by surname
    QVariantMap changed = contact("Černá", true);
    card.storeContact(0, changed);
    card.storeContact(-1, contact("Dvořák", false));
    ASSERT_EQ(card.save(), 0);
    EXPECT_FALSE(card.holdsLock());
    // Of the two original contacts one was removed and one changed, and one was added, which
    // leaves two rows.
    EXPECT_EQ(rows("SELECT Prijmeni, Zobrazit <> 0 FROM Kontakty ORDER BY ID"),
              (QStringList{"Černá|1", "Dvořák|0"}));
}

TEST_F(CardFixture, AVanishedRowIsReportedAndNoCardOpens)
{
    const qint64 id = addAddress("Pryč");
    // Deletes the row behind the card's back, as another user could between listing the address
    // and opening it.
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
    // The lock is taken in a separate process, since the case is about another program holding it.
    // The result 'y' confirms the lock file exists before the card tries to open the row.
    ChildProcess other([&] { return CreateLockFile(path) ? 'y' : 'n'; });
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.result(), 'y');

    AddressCard card;
    // A locked row still opens with 0, unlike a deleted one; the card just cannot save.
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    EXPECT_TRUE(ui.saw(QString::fromUtf8(kRecordInUse)));
    EXPECT_FALSE(card.canSave());
    EXPECT_FALSE(card.holdsLock());
    // Even with a changed value save() must refuse, and the stored name must stay.
    card.setValue("Nazev", "Přepsáno");
    EXPECT_EQ(card.save(), -1);
    EXPECT_EQ(rows("SELECT Nazev FROM Adresar"), QStringList{"Zamčená"});

    other.kill(); // the other workstation closed: the lock is free again
    // A new card on the same row now gets the lock and may save.
    AddressCard again;
    ASSERT_EQ(again.open(AddressCard::Mode::Edit, id), 0);
    EXPECT_TRUE(again.canSave());
    EXPECT_TRUE(again.holdsLock());
}

TEST_F(CardFixture, AFailedAddressWriteWritesNothingElse)
{
    // Without this table the address itself cannot be written.
    firm().execute("DROP TABLE Adresar");
    AddressCard card;
    card.open(AddressCard::Mode::New);
    card.setValue("Nazev", "Nová");
    card.storeContact(-1, contact("Novák", true));
    EXPECT_EQ(card.save(), -1);
    EXPECT_TRUE(ui.saw("Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala."));
    // The save has to stop at the address; a contact written after that would belong to no
    // address.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Kontakty"), QStringList{"0"});
}

TEST_F(CardFixture, ViewingNeverSaves)
{
    const qint64 id = addAddress("Jen číst");
    AddressCard card;
    // Nobody else holds the row here, so it is the View mode alone that rules out saving.
    ASSERT_EQ(card.open(AddressCard::Mode::View, id), 0);
    EXPECT_FALSE(card.canSave());
    EXPECT_EQ(card.save(), -1);
}

TEST_F(CardFixture, AFailedLinkWriteStillStoresTheContacts)
{
    const qint64 id = addAddress("Alfa");
    // Only the document links fail here; the address and its contacts can still be written.
    firm().execute("DROP TABLE Dokumenty");
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::New), 0);
    card.setValue("Nazev", "Beta");
    card.storeDocument(-1, "D", "/x/d.pdf", false);
    card.storeContact(-1, contact("Novák", true));
    EXPECT_EQ(card.save(), -1); // part of the address is missing: not reported as saved
    EXPECT_TRUE(ui.saw("Při ukládání záznamu do \"Dokumenty\" došlo k chybě: metoda \"Execute\" "
                       "selhala."));
    // Excluding the address made at the start shows that the contact belongs to the newly saved
    // one.
    EXPECT_EQ(rows("SELECT Prijmeni FROM Kontakty WHERE CisloAdr <> " + QString::number(id)),
              QStringList{"Novák"});
}

// ---- IČO and DIČ: a question, not a refusal

TEST(AddressNumbers, IcoCheckDigitAndDicForm)
{
    // The last digit is a check digit: the first seven are weighted 8 down to 2, and the sum
    // modulo 11 is subtracted from 11, keeping the last digit of the result. For 25596641 the sum
    // is 176, the remainder 0, and 11 gives 1. Shorter numbers are padded with zeros on the left:
    // 6947 gives 59, remainder 4, and 11 - 4 = 7. Outer spaces are ignored, but letters and a
    // ninth digit are not accepted.
    for (const auto& [ico, valid] : QList<QPair<QString, bool>>{{"25596641", true},
                                                                {"00006947", true},
                                                                {"6947", true},
                                                                {" 27082440 ", true},
                                                                {"25596642", false},
                                                                {"12345678", false},
                                                                {"2559664", false},
                                                                {"255966411", false},
                                                                {"2559664a", false},
                                                                {"CZ25596641", false}})
        EXPECT_EQ(AddressCard::isValidIco(ico), valid) << ico.toStdString();
    // Only the form counts: capital CZ followed directly by 8 to 10 digits. The cases with 7 and
    // 11 digits mark both limits, and unlike the IČO no space is tolerated.
    for (const auto& [dic, valid] : QList<QPair<QString, bool>>{{"CZ25596641", true},
                                                                {"CZ7001011234", true},
                                                                {"CZ700101123", true},
                                                                {"CZ1234567", false},
                                                                {"CZ12345678901", false},
                                                                {"25596641", false},
                                                                {"SK2020123456", false},
                                                                {"CZ 25596641", false},
                                                                {"cz25596641", false}})
        EXPECT_EQ(AddressCard::isValidDic(dic), valid) << dic.toStdString();
}

// An IČO another address already has is asked about, naming that firm; the
// address's own stored IČO is no duplicate.
TEST_F(CardFixture, AnIcoAnotherAddressHasIsAskedAboutNamingThatFirm)
{
    const qint64 alfa = addAddress("Alfa Elektro s.r.o.");
    // Stored with a leading space, so the search for duplicates has to ignore spaces to find it.
    firm().execute("UPDATE Adresar SET ICO = ' 25596641' WHERE ID = " + QString::number(alfa));
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::New), 0);
    card.setValue("Nazev", "Alfa (pobočka)");
    card.setValue("ICO", "25596641");
    QString field;
    // Answering No makes validate() fail and name the field in question.
    ui.confirmAnswers << false;
    EXPECT_FALSE(card.validate(&field));
    EXPECT_EQ(field, "ICO");
    EXPECT_EQ(ui.texts(), QStringList{"IČO 25596641 již má v adresáři firma „Alfa Elektro "
                                      "s.r.o.“. Přesto uložit?"});
    ui.clear();
    ui.confirmAnswers << true;
    EXPECT_TRUE(card.validate());
    // Saved after a Yes, so two addresses now share the number, which the following steps build
    // on.
    ASSERT_EQ(card.save(), 0);

    // Its own card asks about the other one only; a third names the first and the count.
    AddressCard own;
    ASSERT_EQ(own.open(AddressCard::Mode::Edit, alfa), 0);
    ui.clear();
    ui.confirmAnswers << true;
    EXPECT_TRUE(own.validate());
    EXPECT_EQ(ui.texts(), QStringList{"IČO 25596641 již má v adresáři firma „Alfa (pobočka)“. "
                                      "Přesto uložit?"});
    own.cancel();
    AddressCard third;
    ASSERT_EQ(third.open(AddressCard::Mode::New), 0);
    third.setValue("Nazev", "Beta");
    third.setValue("ICO", "25596641");
    ui.clear();
    // No answer was queued, and the unanswered question counts as No. The total of 2 covers the
    // two stored addresses, not the card being validated.
    EXPECT_FALSE(third.validate());
    EXPECT_EQ(ui.texts(), QStringList{"IČO 25596641 již má v adresáři firma „Alfa (pobočka)“ a "
                                      "další (celkem 2). Přesto uložit?"});
    // A number with a correct check digit that no address uses raises no question.
    third.setValue("ICO", "27074358");
    ui.clear();
    EXPECT_TRUE(third.validate());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CardFixture, AWrongIcoOrDicIsAskedAboutAndTheAnswerDecides)
{
    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::New), 0);
    card.setValue("Nazev", "Elektro");
    card.setValue("ICO", "25596641");
    card.setValue("DIC", "CZ25596641");
    EXPECT_TRUE(card.validate());
    EXPECT_TRUE(ui.messages.isEmpty());

    const QString icoQuestion = "IČO nemá platný kontrolní součet. Přesto uložit?";
    const QString dicQuestion = "DIČ nemá platný tvar (CZ a 8 až 10 číslic). Přesto uložit?";
    // The last digit is one too high; the check digit for these seven is 1. The DIČ is still
    // valid, so only one question comes.
    card.setValue("ICO", "25596642");
    QString field;
    ui.confirmAnswers << false;
    EXPECT_FALSE(card.validate(&field));
    EXPECT_EQ(field, "ICO");
    EXPECT_EQ(ui.texts(), QStringList{icoQuestion});

    ui.clear();
    card.setValue("DIC", "25596642");
    // The questions come in a fixed order, IČO before DIČ: the Yes passes the first and leads to
    // the second, where the No ends the validation with DIC as the field.
    ui.confirmAnswers << true << false;
    EXPECT_FALSE(card.validate(&field));
    EXPECT_EQ(field, "DIC");
    EXPECT_EQ(ui.texts(), (QStringList{icoQuestion, dicQuestion}));

    ui.clear();
    ui.confirmAnswers << true << true;
    EXPECT_TRUE(card.validate());
    ASSERT_EQ(card.save(), 0);
    // Values accepted with Yes are stored exactly as typed.
    EXPECT_EQ(rows("SELECT ICO, DIC FROM Adresar"), QStringList{"25596642|25596642"});
}
