/*
 * Drives the offer card through opening, editing, validating, saving and closing, and compares
 * what reaches the firm database. Usually a test stores offers through the fixture, opens a card,
 * changes its header or items, and saves or leaves. Edit and Copy take the offer on which the list
 * stands, so the list has to be positioned before open. Answers to the card's questions are queued
 * in ui before the call that asks, and a question without a queued answer counts as No. After a
 * save, close(true) ends the card; close(false) leaves it without one.
 */
#include "OfferCardFixture.h"

#include "addressbook/AddressCard.h"
#include "store/DataAccess.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/Transaction.h"
#include "tests/store/locks/ChildProcess.h"

#include <optional>

// ---- numbers

TEST_F(OfferCardFixture, AutomaticNumberComesFromTheSeriesOnlyWhenNotCancelled)
{
    // typed is used only when cancelNumber is set; seriesAfter is the counter read once the offer
    // is stored.
    struct Case {
        bool cancelNumber;
        QString typed;
        QString stored;
        QString seriesAfter;
    };
    const Case cases[] = {
        {false, QString(), "NB00001", "2"}, // "<automaticky>" takes the next number
        {true, "X-17", "X-17", "1"},        // a typed number leaves the series alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Both cases run in one database, so the earlier offer is removed and the counter put back
        // to 1; otherwise the expected numbers would depend on the order of the cases.
        firm().execute("DELETE FROM Nabidky");
        firm().execute("UPDATE CisRady SET Cislo = 1");
        OfferCard card;
        ASSERT_EQ(card.open(OfferCard::Mode::New), 0);
        // The card shows this placeholder in place of a number; the real one is seen only in the
        // stored row.
        EXPECT_EQ(card.header().doklad, "<automaticky>");
        EXPECT_EQ(card.header().datVystaveni, QDate::currentDate());
        if (c.cancelNumber) {
            ui.confirmAnswers.enqueue(true);
            ASSERT_TRUE(card.releaseNumber());
            EXPECT_TRUE(card.header().doklad.isEmpty());
            EXPECT_FALSE(card.validate()); // an empty number is refused
            EXPECT_TRUE(ui.saw("Musíte vyplnit číslo dokladu."));
            card.header().doklad = c.typed;
        }
        ASSERT_TRUE(card.validate());
        ASSERT_EQ(card.save(), 0);
        card.close(true);
        // A new offer gets the current user, 7 and Eva from SetUp, as its creator, and the same
        // number as its last editor.
        EXPECT_EQ(rows("SELECT Doklad, IDStav, VytvorID, UpravID, Vytvoril, Nadpis FROM Nabidky"),
                  QStringList{c.stored + "|0|7|7|Eva|Nabídka"});
        EXPECT_EQ(seriesNext(), c.seriesAfter);
        EXPECT_EQ(list().integer("ID"), card.id()); // the list stands on the saved offer
    }
}

TEST_F(OfferCardFixture, WithoutTheSeriesTheNumberMustBeTyped)
{
    firm().execute("DELETE FROM CisRady");
    OfferCard card;
    card.open(OfferCard::Mode::New);
    // The placeholder cannot be turned into a number without a series row, so validate refuses it
    // before anything is written.
    EXPECT_FALSE(card.validate());
    EXPECT_TRUE(ui.sawContaining("Číselná řada nabídek (NB) neexistuje"));
    // Giving up the automatic number asks first. Afterwards a typed number passes even though the
    // series is still missing.
    ui.confirmAnswers.enqueue(true);
    card.releaseNumber();
    card.header().doklad = "R-1";
    ASSERT_TRUE(card.validate());
    ASSERT_EQ(card.save(), 0);
    EXPECT_EQ(rows("SELECT Doklad FROM Nabidky"), QStringList{"R-1"});
}

TEST_F(OfferCardFixture, CancellingTheAutomaticNumberCanBeDeclined)
{
    OfferCard card;
    card.open(OfferCard::Mode::New);
    ui.confirmAnswers.enqueue(false);
    // After a No the number is neither cleared nor opened for typing, so the offer can still be
    // saved with an automatic one.
    EXPECT_FALSE(card.releaseNumber());
    EXPECT_TRUE(ui.saw("Opravdu chcete zrušit automatické číslo dokladu ?"));
    EXPECT_FALSE(card.numberEditable());
    EXPECT_EQ(card.header().doklad, "<automaticky>");
}

TEST_F(OfferCardFixture, SavingAnEditedOfferKeepsItsNumberAndTheSeries)
{
    // The creator 3, Jan, is neither the fixture's user 7 nor the editor 9 set below, so a save
    // that overwrote it would show in the final row.
    const qint64 id = addOffer("NB00042", {{"VytvorID", 3}, {"Vytvoril", "Jan"}});
    addItem(id, "Kabel", 1);
    app().userNumber = 9;
    // The second pass opens what the first one saved. A lock that outlived close, or an item
    // inserted again instead of updated, would come to light here.
    for (int pass = 0; pass < 2; ++pass) {
        OfferCard card;
        ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
        EXPECT_TRUE(card.holdsLock());
        EXPECT_EQ(card.header().doklad, "NB00042");
        EXPECT_EQ(card.vatBasic(), 20.0); // the stored rates, not the settings'
        ASSERT_TRUE(card.validate());
        ASSERT_EQ(card.save(), 0);
        card.close(true);
        EXPECT_FALSE(card.holdsLock());
        EXPECT_FALSE(card.printAfterSave());
    }
    // The single item of 100 at the stored 20 percent gives 120; with the settings' 21 percent it
    // would be 121. Only UpravID changes to the user who saved.
    EXPECT_EQ(rows("SELECT ID, Doklad, VytvorID, Vytvoril, UpravID, CelkemBDPH, Celkem FROM "
                   "Nabidky"),
              QStringList{QString::number(id) + "|NB00042|3|Jan|9|100|120"});
    EXPECT_EQ(seriesNext(), "1");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NabPolozky"), QStringList{"1"});
}

// ---- copying

TEST_F(OfferCardFixture, ACopyIsANewOfferWithNewRowsAndItsOwnSharedFiles)
{
    // The state and the settlement date must not pass to the copy, while the texts must. AdrCislo
    // 0 with a name filled in makes a typed address, which causes the question further down.
    const qint64 source = addOffer("NB00005", {{"IDStav", 3},
                                               {"DatVyrizeni", QDate(2025, 4, 2)},
                                               {"TextPred", "Úvod"},
                                               {"AdrCislo", 0},
                                               {"AdrNazev", "Typed s.r.o."}});
    addItem(source, "Kabel", 1);
    addItem(source, "Zásuvka", 2);
    const QString sharedFile = documentFolder(2, source) + "plan.pdf";
    QDir().mkpath(documentFolder(2, source));
    QFile f(sharedFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plan");
    f.close();
    // The stored path begins with a token for the offer's own shared folder. That is why the
    // copied row can keep the same text while its file lies in the folder of the copy.
    firm().execute("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (:C, 'Plán', "
                   "'%SDILENA_SLOZKA%plan.pdf')",
                   {{"C", source}});

    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Copy), 0);
    // Edit would lock the source offer; a copy leaves it unlocked, as the result is stored as a
    // new row.
    EXPECT_FALSE(card.holdsLock());
    EXPECT_EQ(card.header().doklad, "<automaticky>");
    EXPECT_EQ(card.header().idStav, 0);
    EXPECT_FALSE(card.header().datVyrizeni.isValid());
    EXPECT_EQ(card.header().datVystaveni, QDate::currentDate());
    // A LockID of -1 marks an item that has no stored row yet, so the save inserts it and leaves
    // the source's items alone.
    EXPECT_EQ(viewColumn(card.items(), "LockID"), (QStringList{"-1", "-1"}));
    ui.confirmAnswers.enqueue(true); // the typed address
    ASSERT_TRUE(card.validate());
    EXPECT_TRUE(ui.sawContaining("nemá vazbu na adresář firem"));
    ASSERT_EQ(card.save(), 0);
    const qint64 copy = card.id();
    ASSERT_NE(copy, source);

    // The texts, the price level and the rate 20 come from the source; the number, the state 0 and
    // the missing settlement date are those of a new offer.
    EXPECT_EQ(rows("SELECT Doklad, IDStav, Popis, Nadpis, TextPred, CenHladina, SazDPHZakl, "
                   "DatVyrizeni IS NULL FROM Nabidky WHERE ID = " +
                   QString::number(copy)),
              QStringList{"NB00001|0|Popis NB00005|Nabídka služeb|Úvod|VO|20|1"});
    EXPECT_EQ(rows("SELECT Popis, Poradi FROM NabPolozky WHERE CisloNab = " +
                   QString::number(copy) + " ORDER BY Poradi"),
              (QStringList{"Kabel|1", "Zásuvka|2"}));
    // Two items of the source and two of the copy: none was moved from one offer to the other.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NabPolozky"), QStringList{"4"});
    EXPECT_EQ(rows("SELECT Soubor FROM DokumentyNab WHERE CisloNab = " + QString::number(copy)),
              QStringList{"%SDILENA_SLOZKA%plan.pdf"});
    EXPECT_TRUE(QFileInfo::exists(documentFolder(2, copy) + "plan.pdf"));
}

// ---- validating

TEST_F(OfferCardFixture, TheSettlementDateFollowsTheState)
{
    // date is what the card holds before validating, and answers are queued for the questions it
    // may ask; asked tells whether the question about the missing date must appear.
    struct Case {
        int state;
        QDate date;
        QList<bool> answers;
        bool accepted;
        QDate stored; // null: none
        bool asked;
    };
    const QDate today = QDate::currentDate();
    const QDate old(2025, 5, 5);
    const Case cases[] = {
        {2, old, {}, true, QDate(), false},          // states below 3 never keep one
        {3, QDate(), {true}, true, today, true},     // asked: Yes puts today in
        {4, QDate(), {false}, false, QDate(), true}, // No keeps the card open
        {6, old, {}, true, old, false},
    };
    const qint64 id = addOffer("NB00001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Without this, saw() would still find the question asked in an earlier case.
        ui.clear();
        // The list is placed on the offer again because the card of the previous case has worked
        // with it.
        list().locate("ID", id);
        OfferCard card;
        ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
        card.header().idStav = c.state;
        card.header().datVyrizeni = c.date;
        for (bool a : c.answers)
            ui.confirmAnswers.enqueue(a);
        EXPECT_EQ(card.validate(), c.accepted);
        EXPECT_EQ(ui.saw("Není vyplněný datum vyřízeni (zamítnutí). Chcete dosadit dnešní "
                         "datum ?"),
                  c.asked);
        if (c.accepted) {
            EXPECT_EQ(card.header().datVyrizeni, c.stored);
            ASSERT_EQ(card.save(), 0);
        }
        // A refused case closes without saving, so its state does not reach the database and the
        // next case starts from the last stored row.
        card.close(c.accepted);
    }
}

TEST_F(OfferCardFixture, AValidityBeforeTheIssueDateIsQuestionedOnce)
{
    // The question writes its dates without leading zeros, as in 15.1.2026.
    const QString question = "Platnost nabídky (15.1.2026) končí před datem vystavení (20.12.2026)";
    const qint64 id = addOffer("NB00001");
    list().locate("ID", id);
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    card.header().datVystaveni = QDate(2026, 12, 20);
    card.header().datPlatnosti = QDate(2026, 12, 20); // the same day is no question
    EXPECT_TRUE(card.validate());
    EXPECT_TRUE(ui.messages.isEmpty());

    card.header().datPlatnosti = QDate(2026, 1, 15);
    EXPECT_FALSE(card.validate()); // unanswered = No: the card stays open
    EXPECT_TRUE(ui.sawContaining(question));
    // Emptying the messages lets the size checks below count just what the next validate asks.
    ui.clear();
    ui.confirmAnswers.enqueue(true);
    EXPECT_TRUE(card.validate());
    EXPECT_EQ(ui.messages.size(), 1);
    ui.clear();
    EXPECT_TRUE(card.validate()); // kept once: not asked again
    EXPECT_TRUE(ui.messages.isEmpty());
    card.header().datPlatnosti = QDate(2026, 1, 16); // another date asks again
    EXPECT_FALSE(card.validate());
    EXPECT_EQ(ui.messages.size(), 1);
    card.close(false);
}

TEST_F(OfferCardFixture, ATypedAddressIsQuestionedOnlyOnNewOffers)
{
    // A name without an address number is a typed address. This one was stored earlier, so editing
    // the offer raises no question about it.
    const qint64 id = addOffer("NB00001", {{"AdrNazev", "Bez vazby"}});
    OfferCard edited;
    list().locate("ID", id);
    ASSERT_EQ(edited.open(OfferCard::Mode::Edit), 0);
    EXPECT_TRUE(edited.validate());
    edited.close(false);
    EXPECT_TRUE(ui.messages.isEmpty());

    // The same kind of address on a new offer is questioned, and the card is not accepted until
    // the answer is Yes.
    OfferCard fresh;
    ASSERT_EQ(fresh.open(OfferCard::Mode::New), 0);
    fresh.header().adrNazev = "   ";
    EXPECT_TRUE(fresh.validate()); // a blank name is no address
    fresh.header().adrNazev = "Nová firma";
    EXPECT_FALSE(fresh.validate()); // unanswered = No
    EXPECT_EQ(ui.messages.size(), 1);
}

// ---- addresses and levels

TEST_F(OfferCardFixture, AnAddressDeletedSinceItWasLinkedLeavesTheAddressLevelEmpty)
{
    firm().execute("INSERT INTO Adresar (Nazev, CenHladina) VALUES ('Alfa', 'MO')");
    const qint64 alive = firm().lastInsertId();
    const qint64 withLink = addOffer("NB00001", {{"AdrCislo", alive}, {"CenHladAdr", true}});
    // alive is the newest address ID, so alive + 50 points to no row, as if the address had been
    // deleted after the offer was linked to it.
    const qint64 orphan = addOffer(
        "NB00002", {{"AdrCislo", alive + 50}, {"CenHladAdr", true}, {"AdrNazev", "Zrušená"}});
    list().locate("ID", withLink);
    OfferCard linked;
    ASSERT_EQ(linked.open(OfferCard::Mode::Edit), 0);
    // With CenHladAdr set, the level comes from the address, MO, and not from the VO stored in the
    // offer.
    EXPECT_EQ(linked.effectiveLevel(), "MO");
    linked.close(false);

    list().locate("ID", orphan);
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    // The link is judged by the number in the offer, not by whether the address still exists, and
    // the name comes from the offer's own copy. Only the level needs the address row, so it comes
    // out empty.
    EXPECT_TRUE(card.addressLinked());
    EXPECT_EQ(card.header().adrNazev, "Zrušená");
    EXPECT_TRUE(card.addressLevel().isEmpty());
    EXPECT_TRUE(card.effectiveLevel().isEmpty());
    // Switching away from the address level brings back the offer's own VO, which stayed stored
    // all the time.
    card.setLevelFromAddress(false);
    EXPECT_EQ(card.effectiveLevel(), "VO");
}

TEST_F(OfferCardFixture, ChoosingAnAddressTakesItsDataLevelAndPrimaryContact)
{
    firm().execute("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, ICO, DIC, CenHladina, Zprava) "
                   "VALUES ('Beta', 'Dlouhá 1', '60200', 'Brno', '123', 'CZ123', 'MO', ' Platí "
                   "předem ')");
    const qint64 beta = firm().lastInsertId();
    // The contact that is not primary is inserted first, so a card that simply took the first row
    // would fail; Zobrazit = 1 decides.
    firm().execute("INSERT INTO Kontakty (CisloAdr, TitulPred, Prijmeni, Jmeno, Zobrazit) VALUES "
                   "(:A, '', 'Vedlejší', 'Jan', 0), (:A, 'Ing.', 'Hlavní', 'Petr', 1)",
                   {{"A", beta}});
    OfferCard card;
    card.open(OfferCard::Mode::New);
    bool ok = false;
    // The returned text is the address name, two carriage returns and the address's note without
    // its outer spaces.
    EXPECT_EQ(card.linkAddress(beta, &ok), "Beta\r\rPlatí předem");
    EXPECT_TRUE(ok);
    const OfferCard::Header& h = card.header();
    // The contact is put together from title, surname and first name, in that order.
    EXPECT_EQ(
        QStringList(
            {h.adrNazev, h.adrUlice, h.adrPsc, h.adrMisto, h.adrICO, h.adrDIC, h.adrKontakt}),
        QStringList({"Beta", "Dlouhá 1", "60200", "Brno", "123", "CZ123", "Ing. Hlavní Petr"}));
    EXPECT_EQ(card.effectiveLevel(), "MO");

    // Unlinking asks first. A No keeps the link, and the Yes below clears the address name along
    // with it.
    ui.confirmAnswers.enqueue(false);
    EXPECT_FALSE(card.unlinkAddress());
    EXPECT_TRUE(card.addressLinked());
    ui.confirmAnswers.enqueue(true);
    EXPECT_TRUE(card.unlinkAddress());
    EXPECT_FALSE(card.addressLinked());
    EXPECT_TRUE(card.header().adrNazev.isEmpty());
    // Without an address there is no level to take from it, so the question warns that price-list
    // items will get the basic selling price.
    EXPECT_TRUE(card.effectiveLevel().isEmpty());
    EXPECT_TRUE(card.levelQuestion().contains("bude na všechny ceníkové položky dosazena zákl. "
                                              "prod. cena"));
}

// ---- failures

TEST_F(OfferCardFixture, AnOfferLockedElsewhereOpensReadOnlyAndWritesNothing)
{
    const qint64 id = addOffer("NB00001");
    addItem(id, "Kabel", 1);
    const QString path = recordLockPath(QString::fromLatin1(LockPart::Nabidky), id);
    // The lock file is created by a separate process, like another workstation would do it.
    // Waiting for 'y' makes sure that the lock exists before the card is opened.
    ChildProcess other([&] { return CreateLockFile(path) ? 'y' : 'n'; });
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.result(), 'y');

    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    EXPECT_TRUE(ui.saw("Záznam je právě používán jiným uživatelem. Případné změny nebude možné "
                       "uložit!"));
    EXPECT_FALSE(card.canSave());
    EXPECT_FALSE(card.holdsLock());
    // The card can still be changed in memory. It is save that refuses, returning -1, and the rows
    // read afterwards prove that neither the header nor the item deletion was written.
    card.header().popis = "Přepsáno";
    card.removeItem(0);
    EXPECT_EQ(card.save(), -1);
    card.close(false);
    EXPECT_EQ(rows("SELECT Popis FROM Nabidky"), QStringList{"Popis NB00001"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NabPolozky"), QStringList{"1"});
}

TEST_F(OfferCardFixture, AVanishedOfferIsReportedAndTheListFilterComesBack)
{
    const qint64 id = addOffer("NB00001");
    addOffer("NB00002");
    list().setFilter("IDStav = 1");
    list().locate("ID", id);
    // The row is deleted behind the list's back: the list is not re-read, so it still stands on an
    // offer that the database no longer has.
    firm().execute("DELETE FROM Nabidky WHERE ID = " + QString::number(id));
    OfferCard card;
    EXPECT_EQ(card.open(OfferCard::Mode::Edit), -1);
    EXPECT_TRUE(ui.saw(QString::fromUtf8(kRefreshFailed)));
    // A failed open has to leave things as they were, with no lock held, the user's filter back in
    // the list and the working notice hidden.
    EXPECT_FALSE(card.holdsLock());
    EXPECT_EQ(list().filter(), "IDStav = 1");
    EXPECT_FALSE(ui.workingVisible);
}

TEST_F(OfferCardFixture, TheListFilterIsOffWhileTheCardIsOpen)
{
    addOffer("NB00001", {{"IDStav", 4}});
    list().setFilter("IDStav = 4");
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::New), 0);
    // open sets the filter aside and close puts it back. In between, save must be able to place
    // the list on a row that the filter would hide.
    EXPECT_TRUE(list().filter().isEmpty());
    ASSERT_EQ(card.save(), 0); // state 0: hidden by the filter, yet found
    card.close(true);
    EXPECT_EQ(list().filter(), "IDStav = 4");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Nabidky"), QStringList{"2"});
}

// ---- items

TEST_F(OfferCardFixture, ItemsAreInsertedUpdatedAndDeletedByTheirLockId)
{
    const qint64 id = addOffer("NB00001");
    const qint64 keep = addItem(id, "Ponechat", 1);
    addItem(id, "Smazat", 2);
    // A second offer with its own item shows that the deletion and the update stay within the
    // edited offer.
    const qint64 other = addOffer("NB00002");
    addItem(other, "Cizí", 1);
    list().locate("ID", id);

    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    Dataset& items = card.items();
    ASSERT_EQ(viewColumn(items, "Popis"), (QStringList{"Ponechat", "Smazat"}));
    EXPECT_DOUBLE_EQ(items.number(0, "NakCenaPol"), 60.0); // 30 x 2
    // Row 0 is still Ponechat after this, so the index used below remains right. Removing row 0
    // first would have shifted it.
    card.removeItem(1);
    OfferItem changed = readOfferItem(items, 0);
    changed.popis = "Změněno";
    card.storeItem(0, changed);
    OfferItem added = item("Nová");
    added.poradi = card.nextPoradi();
    // Ponechat with order 1 is the only item left, so the next order is 2, the one that the
    // removed item had.
    EXPECT_EQ(added.poradi, 2);
    // Row -1 adds an item, while an index of 0 or more overwrites that row, as above.
    card.storeItem(-1, added);
    EXPECT_TRUE(card.modified());
    ASSERT_EQ(card.save(), 0);
    card.close(true);

    // The changed item keeps its ID because it is updated in place. With IDs counted from 1, the
    // offers are 1 and 2 and the first three items 1 to 3, so other + 2 is 4, the ID of the
    // inserted item.
    EXPECT_EQ(rows("SELECT ID, Popis, Poradi FROM NabPolozky WHERE CisloNab = " +
                   QString::number(id) + " ORDER BY Poradi"),
              (QStringList{QString::number(keep) + "|Změněno|1",
                           QString::number(other + 2) + "|Nová|2"}));
    EXPECT_EQ(rows("SELECT Popis FROM NabPolozky WHERE CisloNab = " + QString::number(other)),
              QStringList{"Cizí"});
}

TEST_F(OfferCardFixture, SortingRenumbersAndMovingStopsAtTheEnds)
{
    OfferCard card;
    card.open(OfferCard::Mode::New);
    for (const char* popis : {"Čep", "Brána", "Adaptér", "Cihla"}) {
        OfferItem i = item(QString::fromUtf8(popis));
        i.poradi = card.nextPoradi();
        card.storeItem(-1, i);
    }
    Dataset& items = card.items();
    EXPECT_EQ(viewColumn(items, "Popis"), (QStringList{"Čep", "Brána", "Adaptér", "Cihla"}));

    items.setCurrentRow(1);
    // Sorting by a column also rewrites Poradi from 1 to 4, so the order seen here becomes the
    // order of the items. Č comes after C, which puts Cihla before Čep.
    card.sortItems("Popis");
    EXPECT_EQ(viewColumn(items, "Popis"), (QStringList{"Adaptér", "Brána", "Cihla", "Čep"}));
    EXPECT_EQ(viewColumn(items, "Poradi"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(items.text(items.currentRow(), "Popis"), "Brána"); // the current row is kept

    // The first row cannot go up nor the last one down; the call returns false and the order stays
    // as it was.
    EXPECT_FALSE(card.moveItem(0, -1));
    EXPECT_FALSE(card.moveItem(3, +1));
    EXPECT_EQ(viewColumn(items, "Popis"), (QStringList{"Adaptér", "Brána", "Cihla", "Čep"}));

    // Čep, last with order 4, changes places with Cihla and gets 3. The view then sorts by Poradi,
    // as sorting by name would put Čep straight back, and the current row follows the moved item.
    ASSERT_TRUE(card.moveItem(3, -1));
    EXPECT_EQ(items.sortField(), "Poradi");
    EXPECT_EQ(viewColumn(items, "Popis"), (QStringList{"Adaptér", "Brána", "Čep", "Cihla"}));
    EXPECT_EQ(viewColumn(items, "Poradi"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(items.text(items.currentRow(), "Popis"), "Čep");
}

TEST_F(OfferCardFixture, LocksAndSumsFollowTheMarks)
{
    OfferCard card;
    card.open(OfferCard::Mode::New);
    for (double net : {10.0, 20.0, 40.0}) {
        OfferItem i = item("P", net);
        i.poradi = card.nextPoradi();
        card.storeItem(-1, i);
    }
    Dataset& items = card.items();
    EXPECT_TRUE(card.marksLabel().isEmpty());
    // Without marks the sum is 0, not the sum of all the items.
    EXPECT_EQ(card.markedSums().pcbdphPol, 0.0);
    // The second argument is the row to use when nothing is marked. A lock is stored as -1, an
    // open item as 0.
    card.setItemLocks(true, 1); // nothing marked: the current row
    EXPECT_EQ(viewColumn(items, "IgnorHr"), (QStringList{"0", "-1", "0"}));

    items.setMarked(0, true);
    items.setMarked(2, true);
    EXPECT_EQ(card.marksLabel(), " Označeno 2 z 3 ");
    // Rows 0 and 2 are marked, so the sum is 10 + 40 and leaves out the 20 between them.
    EXPECT_DOUBLE_EQ(card.markedSums().pcbdphPol, 50.0);
    // Marks take precedence over the row argument. Row 1 shows -1 here only because it was locked
    // before, and the unlocking below, again given row 1, leaves it locked.
    card.setItemLocks(true, 1);
    EXPECT_EQ(viewColumn(items, "IgnorHr"), (QStringList{"-1", "-1", "-1"}));
    card.setItemLocks(false, 1);
    EXPECT_EQ(viewColumn(items, "IgnorHr"), (QStringList{"0", "-1", "0"}));
}

TEST_F(OfferCardFixture, TotalsOfAnEmptyOfferAreZero)
{
    OfferCard card;
    card.open(OfferCard::Mode::New);
    const OfferTotals t = card.totals();
    EXPECT_EQ(t.celkem, 0.0);
    EXPECT_EQ(t.celkemBDPH, 0.0);
    EXPECT_EQ(t.zisk, 0.0);
    // An offer without items can be saved. NabZaok 1 and the rate 21 come from the settings of
    // SetUp, not from any item.
    ASSERT_EQ(card.save(), 0);
    EXPECT_EQ(rows("SELECT Celkem, CelkemBDPH, Zisk, CelkemNC, NabZaok, SazDPHZakl FROM Nabidky"),
              QStringList{"0|0|0|0|1|21"});
}

// ---- leaving, templates

TEST_F(OfferCardFixture, LeavingAsksOnlyWhenChangedAndProfileValue21IsSet)
{
    struct Case {
        bool askOnLeave;
        bool modified;
        bool asked;
    };
    // Both the profile's switch and a change are needed for the question; each of the other two
    // cases lacks one of them.
    for (const Case& c :
         {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        ui.clear();
        firmProfile().askOnLeave = c.askOnLeave;
        OfferCard card;
        card.open(OfferCard::Mode::New);
        card.setModified(c.modified);
        // A No is queued in every case. confirmLeave returns true when the card may be left, so it
        // gives false only where the question is really asked.
        ui.confirmAnswers.enqueue(false);
        EXPECT_EQ(card.confirmLeave(), !c.asked);
        EXPECT_EQ(ui.saw("Opustit doklad bez uložení ?"), c.asked);
        // Where nothing was asked the answer is still in the queue, and it would otherwise be
        // taken by a later question.
        ui.confirmAnswers.clear();
        card.close(false);
    }
}

TEST_F(OfferCardFixture, TheDefaultTemplateIsAppliedOnlyWhenItExists)
{
    firm().execute("INSERT INTO NabSablony (Zkratka, Nazev, Nadpis, TextPred, TextZa) VALUES "
                   "('STD', 'Standard', 'Cenová nabídka', 'Před', 'Za')");
    // The profile holds the abbreviation in lower case and the table STD, so the lookup has to
    // ignore case.
    firmProfile().defaultTemplate = "std";
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::New), 0);
    EXPECT_EQ(card.caption(), "Cenová nabídka");
    EXPECT_EQ(card.header().textPred, "Před");
    // Filling in the default template does not count as a change by the user; if it did, leaving
    // an untouched new card could ask about unsaved work.
    EXPECT_FALSE(card.modified());
    card.close(false);

    // The profile still names the template, but its row is gone. The card falls back to the
    // standard heading without showing a message.
    firm().execute("DELETE FROM NabSablony");
    OfferCard without;
    ASSERT_EQ(without.open(OfferCard::Mode::New), 0);
    EXPECT_EQ(without.caption(), "Nabídka");
    EXPECT_TRUE(without.header().textPred.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(OfferCardFixture, TheTemplateQuestionIsAskedOncePerCard)
{
    OfferCard card;
    card.open(OfferCard::Mode::New);
    EXPECT_TRUE(card.confirmTemplate()); // empty texts: nothing to lose
    card.header().textZa = "Text";
    // The card remembers that it asked, not what was answered: after this No the next call returns
    // true with no second question.
    ui.confirmAnswers.enqueue(false);
    EXPECT_FALSE(card.confirmTemplate());
    EXPECT_TRUE(card.confirmTemplate()); // asked already: applies without asking
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(OfferCardFixture, RoundedTotalsAreStoredWhileTheProfitUsesTheExactBase)
{
    OfferCard card;
    card.open(OfferCard::Mode::New);
    EXPECT_EQ(card.roundTotal(), 1); // the settings' rounding for a new offer
    OfferItem i = item("Rozvaděč", 1234.50);
    i.nakCena = 1000;
    // Replaces the 259.245 that item() worked out with an amount in whole hundredths.
    i.vyseDPHPol = 259.25;
    i.poradi = 1;
    card.storeItem(-1, i);
    ASSERT_EQ(card.save(), 0);
    // The base 1234.50 is rounded to 1235 and the total 1234.50 + 259.25 = 1493.75 to 1494. The
    // profit is 1234.50 - 1000 = 234.5; taken from the rounded base it would be 235.
    EXPECT_EQ(rows("SELECT CelkemBDPH, Celkem, Zisk, CelkemNC FROM Nabidky"),
              QStringList{"1235|1494|234.5|1000"});
}

TEST_F(OfferCardFixture, AFailedItemStepStillStoresTheDocuments)
{
    OfferCard card;
    card.open(OfferCard::Mode::New);
    OfferItem i = item("Kabel");
    i.poradi = 1;
    card.storeItem(-1, i);
    card.storeDocument(-1, "Výkres", tmp.file("vykres.pdf"), false);
    // The item is already in the card's memory, so dropping the table now makes the item step of
    // save fail while the header and document tables still work.
    firm().execute("DROP TABLE NabPolozky");
    // The header is stored, but an offer without its items is not reported as saved.
    EXPECT_EQ(card.save(), -1);
    EXPECT_TRUE(ui.saw("Při ukládání záznamu do \"NabPolozky\" došlo k chybě: metoda "
                       "\"Execute\" selhala."));
    // The document was written in spite of the failed items, and the header stays stored although
    // save returned -1.
    EXPECT_EQ(rows("SELECT Popis FROM DokumentyNab"), QStringList{"Výkres"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Nabidky"), QStringList{"1"});
}

TEST_F(OfferCardFixture, AFailedCommitOfTheItemsIsRolledBackAndLaterWritesStay)
{
    OfferCard card;
    card.open(OfferCard::Mode::New);
    OfferItem i = item("Kabel");
    i.poradi = 1;
    card.storeItem(-1, i);
    // Another workstation starts reading while the items are written and goes on
    // reading: the commit waits out the busy timeout and fails.
    Connection other("other");
    openTestDatabase(other, testDatabaseLocation(db().agenda));
    // Short timeouts on both connections keep the wait brief: the blocked commit gives up after
    // about 100 ms.
    other.setBusyTimeout(100);
    firm().setBusyTimeout(100);
    // Declared outside the hook so that the reading transaction begins inside it and yet lasts
    // until the commit below.
    std::optional<Transaction> reading;
    // The existing hook is kept and still called from the new one, so its own work goes on during
    // the save, and it is put back afterwards.
    const Connection::CompletionHook stamps = firm().completionHook();
    firm().setCompletionHook([&](const QString& sql) {
        if (stamps)
            stamps(sql);
        // Starts the reader at the first statement that touches the items, when the save is
        // already writing; the check of reading prevents a second start on later statements.
        if (!reading && sql.contains("NabPolozky")) {
            reading.emplace(other);
            // The query makes the other connection an actual reader, and the open transaction
            // keeps it one after the result has been read.
            other.query("SELECT COUNT(*) FROM Nabidky");
        }
    });
    EXPECT_EQ(card.save(), -1);
    // The hook refers to local variables of this test, so it must not stay on the shared
    // connection after the test ends.
    firm().setCompletionHook(stamps);
    // The whole list is compared, so exactly one error may appear for the failed commit.
    EXPECT_EQ(ui.texts(Ui::MessageKind::Error),
              QStringList{"Při ukládání záznamu do \"Nabidky\" došlo k chybě: metoda "
                          "\"Execute\" selhala."});
    EXPECT_FALSE(ui.workingVisible);
    ASSERT_TRUE(reading);
    // The reader has to finish first, or it would hold up the next write in the same way.
    reading->commit();

    // The firm connection left the failed transaction: what is written next reaches the
    // file for everybody, and neither the header nor the items of the failed commit are
    // there.
    firm().execute("INSERT INTO Nabidky (Popis) VALUES ('Později')");
    QString seen;
    // A database error becomes the compared text, so a failure shows its message in the comparison
    // instead of ending the test with an exception.
    try {
        seen = other
                   .scalar("SELECT Popis || '/' || (SELECT COUNT(*) FROM NabPolozky) FROM "
                           "Nabidky")
                   .toString();
    } catch (const DbError& e) {
        seen = e.message();
    }
    // Read through the second connection, so the row must have been committed and not merely be
    // visible to its writer. The 0 shows that the item of the failed save is gone.
    EXPECT_EQ(seen.toStdString(), "Později/0");
    other.close();
}
