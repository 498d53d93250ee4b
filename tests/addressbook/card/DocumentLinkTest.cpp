/*
 * Checks how document links are validated, resolved to an owner's folder and copied there. A card
 * collects documents through storeDocument(), and save() copies the files and writes the rows. A
 * copied file is linked as %SDILENA_SLOZKA% plus its name, while one that was not copied keeps its
 * plain path. A failed or declined copy does not fail the save: it still returns 0 and the user
 * gets a message. The tests therefore compare the messages, the stored rows and the bytes on disk.
 */
#include "CardFixture.h"

// ---- the link dialog's checks

TEST_F(CardFixture, LinkDialogRefusesEmptyAndMissingFilesAsTheRulesSay)
{
    // A link of nothing but spaces counts as empty. The arguments after the link are the copy
    // flag, the kind of owner and the owner's id.
    EXPECT_FALSE(AddressCard::acceptDocumentLink("  ", false, 1, 5));
    EXPECT_TRUE(ui.saw("Není zadán odkaz na soubor."));

    const QString missing = tmp.file("nic.pdf");
    // When a copy is wanted, a missing file is refused outright with a warning, because there is
    // nothing to copy.
    EXPECT_FALSE(AddressCard::acceptDocumentLink(missing, true, 1, 5));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Zadaný odkaz na soubor " + missing +
                          " není platný (soubor fyzicky neexistuje), není možné ho proto "
                          "zkopírovat."});
    // Without a copy the missing file is only questioned, and the answer decides: the first call
    // below takes the No, the second the Yes.
    ui.confirmAnswers << false << true;
    EXPECT_FALSE(AddressCard::acceptDocumentLink(missing, false, 1, 5));
    EXPECT_TRUE(AddressCard::acceptDocumentLink(missing, false, 1, 5));
}

TEST_F(CardFixture, SharedLinksResolveInTheOwnersOwnFolder)
{
    // Owner kind 1 is an address, with its folder directly under the firm's; kind 2 goes through
    // the Nabidky subfolder, so equal ids of the two kinds never share a folder.
    writeFile(documentFolder(1, 7) + "nabidka.pdf");
    writeFile(documentFolder(2, 8) + "x.pdf");
    EXPECT_TRUE(documentFolder(1, 7).endsWith("Dokumenty/FIRMA1/7/"));
    EXPECT_TRUE(documentFolder(2, 8).endsWith("Dokumenty/FIRMA1/Nabidky/8/"));
    // The placeholder is recognised in either letter case.
    EXPECT_TRUE(AddressCard::acceptDocumentLink("%sdilena_slozka%nabidka.pdf", true, 1, 7));
    // The same link fails for owner 6, because nabidka.pdf lies in the folder of owner 7.
    EXPECT_FALSE(AddressCard::acceptDocumentLink("%SDILENA_SLOZKA%nabidka.pdf", true, 1, 6));
    EXPECT_TRUE(AddressCard::acceptDocumentLink("%SDILENA_SLOZKA%x.pdf", true, 2, 8));
    // A path without the placeholder comes back unchanged, whoever the owner is.
    EXPECT_EQ(resolveLink("/home/a.pdf", 1, 7), "/home/a.pdf");
}

// ---- copying into the shared folder on save

TEST_F(CardFixture, AwkwardFileNamesAreCopiedAndLinkedByName)
{
    // Quotes, semicolons, double spaces, accents and shell characters must all survive as plain
    // parts of a file name. Each file contains its own name, so a mixed-up copy would show in the
    // content.
    const QStringList names = {"a'b;c.pdf", "two  spaces .doc", "Příloha žluťoučký kůň.txt",
                               "$(echo x)`y`.pdf"};
    AddressCard card;
    card.open(AddressCard::Mode::New);
    card.setValue("Nazev", "Nová");
    // Index -1 adds a document instead of replacing one in the card's list.
    for (const QString& n : names)
        card.storeDocument(-1, n, writeFile(tmp.file("src/" + n), n.toUtf8()), true);
    ASSERT_EQ(card.save(), 0);
    EXPECT_TRUE(ui.texts(Ui::MessageKind::Error).isEmpty()) << ui.texts().join("\n").toStdString();
    // The folder is named after the address id, so it is worked out once the new address has been
    // saved.
    const QString folder = documentFolder(1, card.id());
    for (const QString& n : names) {
        EXPECT_EQ(readFile(folder + n), n.toUtf8()) << n.toStdString();
        // The name stands inside an SQL literal here, so its single quote has to be doubled.
        EXPECT_EQ(rows("SELECT Soubor FROM Dokumenty WHERE Popis = '" +
                       QString(n).replace("'", "''") + "'"),
                  QStringList{"%SDILENA_SLOZKA%" + n});
    }
}

TEST_F(CardFixture, FailedCopiesLeavePlainLinksAndTheRestIsSaved)
{
    const qint64 id = addAddress("Alfa");
    const QString folder = documentFolder(1, id);
    const QString missing = tmp.file("src/smazany.pdf");
    const QString keep = writeFile(tmp.file("src/keep.pdf"), "new");
    const QString over = writeFile(tmp.file("src/over.pdf"), "new");
    // Both names are already taken in the shared folder; the content, "old" or "new", tells later
    // which version survived.
    writeFile(folder + "keep.pdf", "old");
    writeFile(folder + "over.pdf", "old");

    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Edit, id), 0);
    // The leading digits fix the order of the rows that ORDER BY Popis returns below.
    card.storeDocument(-1, "1 missing", missing, true);
    card.storeDocument(-1, "2 keep", keep, true);
    card.storeDocument(-1, "3 over", over, true);
    card.storeContact(-1, contact("Novák", true));
    // Two answers serve three documents: the missing file brings a message without a question, and
    // only names already present in the shared folder ask about overwriting.
    ui.confirmAnswers << false << true; // keep.pdf: No, over.pdf: Yes
    ASSERT_EQ(card.save(), 0);

    EXPECT_TRUE(ui.saw("Odkaz na dokument " + missing +
                       " již není platný (soubor fyzicky neexistuje) - nelze ho proto "
                       "zkopírovat do sdílené složky."));
    EXPECT_TRUE(ui.saw("Soubor " + folder + "keep.pdf již existuje, opravdu ho chcete přepsat ?"));
    EXPECT_EQ(readFile(folder + "keep.pdf"), "old");
    EXPECT_EQ(readFile(folder + "over.pdf"), "new");
    // The declined copy keeps its source path. A shared link would lead to the old keep.pdf, which
    // is a different document.
    EXPECT_EQ(
        rows("SELECT Popis, Soubor FROM Dokumenty ORDER BY Popis"),
        (QStringList{"1 missing|" + missing, "2 keep|" + keep, "3 over|%SDILENA_SLOZKA%over.pdf"}));
    EXPECT_EQ(rows("SELECT Prijmeni FROM Kontakty"), QStringList{"Novák"});
}

TEST_F(CardFixture, ASharedFolderThatCannotBeMadeLeavesAPlainLink)
{
    const qint64 id = addAddress("Alfa");
    // A file where the firm's document folder should be.
    writeFile(app().dataFolder + "Dokumenty/FIRMA1", "blocker");
    const QString src = writeFile(tmp.file("src/a.pdf"));
    AddressCard card;
    card.open(AddressCard::Mode::Edit, id);
    card.storeDocument(-1, "A", src, true);
    card.setValue("Nazev", "Beta");
    ASSERT_EQ(card.save(), 0);
    // FIRMA1 is a regular file here, so no folder can be made below it. The user is told, and the
    // link and the changed name are saved all the same.
    EXPECT_TRUE(ui.sawContaining("Nelze vytvořit sdílený adresář "));
    EXPECT_EQ(rows("SELECT Soubor FROM Dokumenty"), QStringList{src});
    EXPECT_EQ(rows("SELECT Nazev FROM Adresar"), QStringList{"Beta"});
}

TEST_F(CardFixture, LinkingAFileOntoItselfIsRefused)
{
    const qint64 id = addAddress("Alfa");
    // The source already lies in this address's own folder under the same name, so source and
    // target are one path.
    const QString inside = writeFile(documentFolder(1, id) + "same.pdf");
    AddressCard card;
    card.open(AddressCard::Mode::Edit, id);
    card.storeDocument(-1, "S", inside, true);
    ASSERT_EQ(card.save(), 0);
    EXPECT_TRUE(ui.saw("Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor "
                       "sám na sebe."));
    // The link also stays a full path; it is not rewritten to the placeholder.
    EXPECT_EQ(rows("SELECT Soubor FROM Dokumenty"), QStringList{inside});
}

TEST_F(CardFixture, CopyingAnAddressCopiesItsSharedFilesForTheNewAddress)
{
    const qint64 id = addAddress("Zdroj");
    addContact(id, "Novák", true);
    writeFile(documentFolder(1, id) + "smlouva.pdf", "S");
    // One link is shared and one points outside the shared folder, to a file that does not exist.
    // Only the first has anything to copy.
    addLink(id, "Smlouva", "%SDILENA_SLOZKA%smlouva.pdf");
    addLink(id, "Venku", "/nowhere/else.pdf");

    AddressCard card;
    ASSERT_EQ(card.open(AddressCard::Mode::Copy, id), 0);
    // A copy reads the source address but counts as a new one, and it holds no lock.
    EXPECT_TRUE(card.isNew());
    EXPECT_FALSE(card.holdsLock());
    card.setValue("Nazev", "Kopie");
    ASSERT_EQ(card.save(), 0);
    ASSERT_NE(card.id(), id);

    // The file is copied, not moved, so both addresses end up with their own.
    EXPECT_EQ(readFile(documentFolder(1, card.id()) + "smlouva.pdf"), "S");
    EXPECT_EQ(readFile(documentFolder(1, id) + "smlouva.pdf"), "S");
    const QString newId = QString::number(card.id());
    // The shared link has the same text for both addresses, because the placeholder resolves by
    // owner. The outside link is carried over as it is, and its missing file does not stop the
    // save.
    EXPECT_EQ(
        rows("SELECT Popis, Soubor FROM Dokumenty WHERE CisloAdr = " + newId + " ORDER BY Popis"),
        (QStringList{"Smlouva|%SDILENA_SLOZKA%smlouva.pdf", "Venku|/nowhere/else.pdf"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Dokumenty WHERE CisloAdr = " + QString::number(id)),
              QStringList{"2"});
    // Comparing with 0 gives 1 for any non-zero value the database may store as true.
    EXPECT_EQ(rows("SELECT Prijmeni, Zobrazit <> 0 FROM Kontakty WHERE CisloAdr = " + newId),
              QStringList{"Novák|1"});
}
