/*
 * Covers the notes on the desktop, which come from two sources: user notes in the global database
 * and program notes in text files named by an index. Notes merges them into one list, program
 * notes first, and filters it by user, firm and done state held in the application state. The
 * fixture opens a fresh global database and replaces the note card with a queue of prepared
 * values, so editing runs without a window. Tests set the user and firm, reload the list and then
 * compare the list, the database and the messages shown. The panel has a Notes object of its own
 * over the same database.
 */
#include "app/Notes.h"
#include "app/ui/NotesPanel.h"
#include "printing/PrintJob.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FileLock.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

const QString kNotEditable = QStringLiteral(
    "Tato poznámka obsahuje texty vztažené přímo k programu a nelze ji proto editovat. Tip: "
    "tlačítkem \"Přidat poznámku\" si můžete vytvořit svoji vlastní poznámku, kterou můžete "
    "libovolně upravovat.");
// Ends the message for a program note but only begins it for a user note, where a tip follows.
const QString kDeleteQuestion =
    QStringLiteral("Vyjmutí poznámky je nevratná operace, opravdu chcete pokračovat?");

struct NotesFixture : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    Notes notes;
    // What the card "enters"; an empty queue closes the card with Storno.
    QQueue<NoteCardValues> cardAnswers;
    QList<bool> cardReadOnly; // how each card was opened

    void SetUp() override
    {
        // The application state, the firm profile and the databases are global objects, so they
        // are put back to their starting state here and again in TearDown.
        resetAppState();
        firmProfile() = FirmProfile();
        // Has to come before the database is opened, as the path of the global database depends on
        // the data folder.
        tmp.useAsDataFolder(QStringLiteral("FIRMA_A"));
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
        notes.setCardOpener([this](NoteCardValues& values, bool readOnly) {
            // Recorded before the queue is checked, so a card closed with Storno is noted too.
            cardReadOnly << readOnly;
            if (cardAnswers.isEmpty())
                return false;
            // Replaces all the values at once, including those the card was opened with. A field
            // the test does not set therefore goes back to its default instead of keeping the
            // stored value.
            values = cardAnswers.dequeue();
            return true;
        });
    }

    void TearDown() override
    {
        // The databases are closed while the temporary folder still exists, since that member is
        // destroyed only after TearDown.
        db().closeAll();
        firmProfile() = FirmProfile();
        resetAppState();
    }

    // Writes the row directly, past Notes, so a test can choose an author and state that the
    // program would not give it. An empty firma means all firms, and vytvorId 0 a note without an
    // author. The detail is "Text " and the name, which the viewer and print checks rely on.
    qint64 insertNote(const QString& nazev, const QString& firma, bool zobrazOst, int vytvorId,
                      bool vyrizeno = false)
    {
        db().global.execute(
            "INSERT INTO Poznamky (Nazev, Detail, Firma, ZobrazOst, VytvorID, Vyrizeno) VALUES "
            "(:Nazev, :Detail, :Firma, :ZobrazOst, :VytvorID, :Vyrizeno)",
            QVariantMap{{"Nazev", nazev},
                        {"Detail", QString("Text " + nazev)},
                        {"Firma", firma},
                        {"ZobrazOst", QVariant(zobrazOst)},
                        {"VytvorID", QVariant(vytvorId)},
                        {"Vyrizeno", QVariant(vyrizeno)}});
        // Gives the last ID assigned on this connection, so no other insert may come between.
        return db().global.scalar("SELECT @@IDENTITY").toLongLong();
    }

    QStringList listed() const
    {
        QStringList names;
        for (const NoteRow& row : notes.rows())
            names << row.nazev;
        return names;
    }

    // Takes a path inside the data folder and creates missing subfolders. The bytes are written
    // unchanged, which matters for line ends and for text in other encodings.
    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        const QString path = app().dataFolder + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The list does not follow the application state by itself, so it is loaded again after the
    // change. The 0 asks for no particular note.
    void use(int user, const QString& firm, bool showDone = false)
    {
        app().userNumber = user;
        app().currentFirm = firm;
        app().showFinishedNotes = showDone;
        notes.LoadDesktopNotes(0);
    }
};

TEST_F(NotesFixture, UserNotesAreListedByAuthorSharingFirmAndDoneState)
{
    insertNote("own, firm A", "FIRMA_A", false, 7);
    insertNote("own, all firms", "", false, 7);
    insertNote("shared, firm B", "firma_b", true, 8);
    insertNote("other's private", "", false, 8);
    insertNote("own done", "", false, 7, true);
    // Written before the first user existed, and by a user since removed: nobody
    // could reach them, so every user sees them.
    insertNote("nobody's", "", false, 0);
    insertNote("left user's, firm A", "FIRMA_A", false, 9);
    // Without users every note is the one user's.
    use(0, "FIRMA_A");
    // Two notes are missing even without users: the one of firm B, because firm A is open, and the
    // finished one, because done notes are hidden.
    EXPECT_EQ(listed(), (QStringList{"own, firm A", "own, all firms", "other's private", "nobody's",
                                     "left user's, firm A"}));
    // Only 7 and 8 become known users. Number 9 stays out, which makes its note one of a user who
    // is gone.
    for (int user : {7, 8})
        db().global.execute("INSERT INTO Login (UzivID, Jmeno) VALUES (:U, :J)",
                            {{"U", user}, {"J", QString("user %1").arg(user)}});

    // One combination of user, open firm and done filter, with the names expected in the order in
    // which the notes were inserted.
    struct Case {
        int user;
        const char* firm;
        bool showDone;
        QStringList expected;
    };
    // User 7 in firm B shows the rules together: the own note for all firms stays, the note of
    // user 8 appears because it is shared, the private one does not, and the note of user 9 is
    // missing because it belongs to firm A. Spellings such as "Firma_a" and "firma_b" check that
    // firms match in any case.
    for (const Case& c : std::initializer_list<Case>{
             {7,
              "FIRMA_A",
              false,
              {"own, firm A", "own, all firms", "nobody's", "left user's, firm A"}},
             {7,
              "Firma_a",
              true,
              {"own, firm A", "own, all firms", "own done", "nobody's", "left user's, firm A"}},
             {7, "FIRMA_B", false, {"own, all firms", "shared, firm B", "nobody's"}},
             {8, "FIRMA_A", false, {"other's private", "nobody's", "left user's, firm A"}},
             {8, "FIRMA_B", false, {"shared, firm B", "other's private", "nobody's"}},
         }) {
        use(c.user, c.firm, c.showDone);
        EXPECT_EQ(listed(), c.expected) << c.user << ' ' << c.firm << ' ' << c.showDone;
    }
}

TEST_F(NotesFixture, NewNotesAreStoredWithAuthorAndFirmOrForAllFirms)
{
    for (int user : {5, 6})
        db().global.execute("INSERT INTO Login (UzivID, Jmeno) VALUES (:U, 'U')", {{"U", user}});
    // The mixed case is deliberate: the stored firm is expected in capitals below.
    use(5, "Firma_A");
    NoteCardValues mine;
    mine.nazev = "Zavolat dodavateli";
    mine.detail = "{\\rtf1 Objednat kabely}";
    cardAnswers << mine;
    ASSERT_EQ(notes.EditNote(CardMode::New), 0);
    NoteCardValues everywhere = mine;
    everywhere.nazev = "Pro všechny firmy";
    // Makes the note visible in all firms, which is stored as an empty firm name.
    everywhere.viditelna = true;
    // Shares the note with other users, so user 6 sees it below but not the first one.
    everywhere.zobrazOst = true;
    cardAnswers << everywhere;
    ASSERT_EQ(notes.EditNote(CardMode::New), 0);

    const Dataset stored = db().global.query("SELECT * FROM Poznamky ORDER BY ID");
    ASSERT_EQ(stored.rowCount(), 2);
    EXPECT_EQ(stored.text(0, "Firma"), "FIRMA_A");
    EXPECT_EQ(stored.integer(0, "VytvorID"), 5);
    // The formatted text is stored exactly as the card returned it.
    EXPECT_EQ(stored.text(0, "Detail"), mine.detail);
    EXPECT_FALSE(stored.boolean(0, "ZobrazOst"));
    EXPECT_EQ(stored.text(1, "Firma"), "");
    // The list holds the stored IDs and stays on the new note.
    EXPECT_EQ(notes.currentNote()->id, stored.integer(1, "ID"));
    EXPECT_EQ(notes.rows()[0].id, stored.integer(0, "ID"));
    // The profile remembers the new note.
    EXPECT_EQ(firmProfile().noteId, stored.integer(1, "ID"));

    // The same user in another firm loses the note tied to firm A; the next check keeps the firm
    // and changes the user instead.
    use(5, "FIRMA_B");
    EXPECT_EQ(listed(), QStringList{"Pro všechny firmy"});
    use(6, "FIRMA_A");
    EXPECT_EQ(listed(), QStringList{"Pro všechny firmy"});

    // Without users a new note is stored without an author and is everybody's;
    // so are the notes of the users that are gone.
    db().global.execute("DELETE FROM Login");
    use(0, "FIRMA_A");
    cardAnswers << mine;
    ASSERT_EQ(notes.EditNote(CardMode::New), 0);
    // The third note inserted into a fresh table has ID 3.
    EXPECT_EQ(db().global.scalar("SELECT VytvorID FROM Poznamky WHERE ID = 3").toInt(), 0);
    use(0, "FIRMA_A");
    // User 5 no longer exists, so both of that user's notes are back beside the new one, the
    // unshared note included.
    EXPECT_EQ(listed(),
              (QStringList{"Zavolat dodavateli", "Pro všechny firmy", "Zavolat dodavateli"}));
    // Storno stores nothing.
    ASSERT_EQ(notes.EditNote(CardMode::New), 0);
    // The answer queue is empty, so the card was cancelled. The call above returns 0 in that case
    // too, and only the count shows that nothing was added.
    EXPECT_EQ(db().global.scalar("SELECT COUNT(*) FROM Poznamky").toInt(), 3);
}

TEST_F(NotesFixture, EditKeepsTheAuthorAndADoneNoteLeavesUntilFiltrBringsItBack)
{
    // Written by user 3 and edited below by user 9, so a save that wrote the current user as
    // author would be noticed.
    const qint64 id = insertNote("Sdílená", "FIRMA_A", true, 3);
    insertNote("Druhá", "", true, 3);
    use(9, "FIRMA_A");
    // Loading with an ID makes that note the current one, which is the note EditNote works on.
    notes.LoadDesktopNotes(id);
    ASSERT_EQ(notes.currentNote()->id, id);

    NoteCardValues done;
    done.nazev = "Sdílená - vyřízeno";
    done.zobrazOst = true;
    done.vyrizeno = true;
    cardAnswers << done;
    ASSERT_EQ(notes.EditNote(CardMode::Edit), 0);
    EXPECT_EQ(cardReadOnly, QList<bool>{false});
    EXPECT_EQ(db().global.scalar("SELECT VytvorID FROM Poznamky WHERE ID = " + QString::number(id))
                  .toInt(),
              3);
    // The done note disappears at once, because the list is filtered again after saving.
    EXPECT_EQ(listed(), QStringList{"Druhá"});
    // The record lock taken for editing is released with its file.
    EXPECT_FALSE(QFile::exists(recordLockPath(LockPart::Poznamky, id)));

    // "Filtr" asks, then lists the done notes; the second click asks the other way.
    ui.confirmAnswers << true;
    ASSERT_EQ(notes.SwitchFilter(), 0);
    EXPECT_EQ(ui.texts(ScriptedUi::MessageKind::Confirmation),
              QStringList{"Chcete zapnout zobrazování již vyřízených poznámek na ploše?"});
    EXPECT_EQ(listed(), (QStringList{"Sdílená - vyřízeno", "Druhá"}));

    // A separate list, which shows the done note because the filter is part of the shared
    // application state.
    NotesPanel panel;
    panel.reload(id);
    const QAbstractItemModel* model = panel.findChild<QTableView*>("grPoznamky")->model();
    // Done notes are drawn in green. The other row returns no colour, which leaves the table its
    // default.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 128, 0));
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::ForegroundRole).isValid());
    // The selection takes the same green while a done note is selected, so its state stays visible
    // under the highlight.
    EXPECT_EQ(panel.findChild<QTableView*>("grPoznamky")->palette().color(QPalette::Highlight),
              QColor(0, 128, 0));

    ui.clear();
    ui.confirmAnswers << false;
    // A refused question gives a result other than 0 and leaves the filter as it was.
    EXPECT_NE(notes.SwitchFilter(), 0);
    EXPECT_EQ(ui.texts(ScriptedUi::MessageKind::Confirmation),
              QStringList{"Chcete vypnout zobrazování již vyřízených poznámek na ploše?"});
    EXPECT_TRUE(app().showFinishedNotes);
}

TEST_F(NotesFixture, NoteLockedByAnotherWorkstationOpensReadOnlyAndCannotBeDeleted)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the other workstation here holds a lock file; a server firm's locks are "
                        "advisory locks, tested with a second process in store.lockserver";
    const qint64 id = insertNote("Zamčená", "", true, 0);
    use(0, "FIRMA_A");
    FileLock other; // another process's descriptor
    // Uses the same lock path as the program, so the note counts as being edited elsewhere.
    ASSERT_TRUE(other.acquire(recordLockPath(LockPart::Poznamky, id), FileLock::Mode::Exclusive));

    NoteCardValues changed;
    changed.nazev = "Přepsáno";
    // The card returns changed values as if confirmed, so the test shows that a read-only card
    // saves nothing even then.
    cardAnswers << changed;
    EXPECT_EQ(notes.EditNote(CardMode::Edit), 0);
    EXPECT_EQ(cardReadOnly, QList<bool>{true});
    EXPECT_EQ(ui.texts(ScriptedUi::MessageKind::Information),
              QStringList{"Záznam je právě používán jiným uživatelem. Případné změny nebude "
                          "možné uložit!"});
    EXPECT_EQ(db().global.scalar("SELECT Nazev FROM Poznamky").toString(), "Zamčená");

    ui.clear();
    // The refusal is the only text shown, so the lock is checked before the user is asked to
    // confirm.
    EXPECT_NE(notes.DeleteNote(), 0);
    EXPECT_EQ(ui.texts(), QStringList{"Záznam není možné smazat - je právě používán jiným "
                                      "uživatelem."});
    EXPECT_EQ(db().global.scalar("SELECT COUNT(*) FROM Poznamky").toInt(), 1);
    EXPECT_EQ(listed(), QStringList{"Zamčená"});
}

TEST_F(NotesFixture, DeleteAsksAndRemovesTheUserNoteOrTheProgramNoteFile)
{
    // One program note beside two user notes, to compare both ways of deleting.
    writeFile("index.rpo", "[RPO]\r\nFILE1=pozn1.rpo\r\n");
    writeFile("pozn1.rpo", "#VAL1=Programová\r\nText\r\n");
    const qint64 first = insertNote("První", "", true, 0);
    insertNote("Druhá", "", true, 0);
    use(0, "FIRMA_A");
    notes.LoadDesktopNotes(first);

    ui.confirmAnswers << false;
    EXPECT_NE(notes.DeleteNote(), 0);
    ASSERT_EQ(ui.texts().size(), 1);
    // A user note gets a tip after the question.
    EXPECT_TRUE(ui.texts()[0].startsWith(kDeleteQuestion + "\r\rTip: chcete-li pouze vypnout"));
    EXPECT_EQ(listed(), (QStringList{"Programová", "První", "Druhá"}));

    ui.confirmAnswers << true;
    ASSERT_EQ(notes.DeleteNote(), 0);
    EXPECT_EQ(db().global.scalar("SELECT Nazev FROM Poznamky").toString(), "Druhá");
    // The list is already up to date after the delete, without an explicit load.
    EXPECT_EQ(listed(), (QStringList{"Programová", "Druhá"}));
    EXPECT_EQ(notes.currentNote()->nazev, "Druhá"); // the row that took its place

    ui.clear();
    // Row 0 is the program note, since those come before the user notes.
    notes.setCurrentRow(0);
    ui.confirmAnswers << true;
    ASSERT_EQ(notes.DeleteNote(), 0);
    EXPECT_EQ(ui.texts(), QStringList{kDeleteQuestion}); // no tip for a program note
    EXPECT_FALSE(QFile::exists(app().dataFolder + "pozn1.rpo"));
    // Only the note's own file is removed. The index keeps its line for it, and a line whose file
    // is missing is skipped on the next load.
    EXPECT_TRUE(QFile::exists(app().dataFolder + "index.rpo"));
    notes.LoadDesktopNotes(0);
    EXPECT_EQ(listed(), QStringList{"Druhá"}); // gone for every workstation
}

TEST_F(NotesFixture, ProgramNotesCannotBeEditedAndAFailedSaveLeavesTheList)
{
    writeFile("index.rpo", "[RPO]\r\nFILE1=pozn1.rpo\r\n");
    writeFile("pozn1.rpo", "#VAL1=Programová\r\nText\r\n");
    const qint64 id = insertNote("Uživatelská", "", true, 0);
    use(0, "FIRMA_A");
    notes.setCurrentRow(0);
    // Refused before the card opens, so no answer needs to be queued.
    EXPECT_NE(notes.EditNote(CardMode::Edit), 0);
    EXPECT_EQ(ui.texts(), QStringList{kNotEditable});
    EXPECT_TRUE(cardReadOnly.isEmpty()); // no card opened

    // Another workstation deleted the note meanwhile: the update changes no row.
    notes.setCurrentRow(1);
    // Deletes the row behind the list's back, so the list still offers a note that no longer
    // exists.
    db().global.execute("DELETE FROM Poznamky WHERE ID = " + QString::number(id));
    ui.clear();
    NoteCardValues changed;
    changed.nazev = "Změněná";
    cardAnswers << changed;
    // An update that matches no row counts as a failure, or the user's text would be lost without
    // a word.
    EXPECT_NE(notes.EditNote(CardMode::Edit), 0);
    EXPECT_EQ(ui.texts(ScriptedUi::MessageKind::Error),
              QStringList{"Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala."});
    // The list keeps the old name, because nothing was stored.
    EXPECT_EQ(listed(), (QStringList{"Programová", "Uživatelská"}));
    // The lock has to be released on the failing path too, or the record would stay blocked.
    EXPECT_FALSE(QFile::exists(recordLockPath(LockPart::Poznamky, id)));
}

TEST_F(NotesFixture, ProgramNotesAreReadFromTheIndexInKeyOrder)
{
    // Each entry tests one rule: FILE2 has a backslash path into a subfolder, FILE3 names a file
    // that does not exist, FILE4 belongs to another firm and FILE5 leads out of the data folder.
    // These last three are skipped and reading goes on, but the missing FILE7 ends it, so FILE8 is
    // not read.
    writeFile("index.rpo", "[RPO]\r\nFILE1=obecna.rpo\r\nFILE2=poznamky\\firemni.rpo\r\n"
                           "FILE3=chybi.rpo\r\nFILE4=cizi.rpo\r\nFILE5=../mimo.rpo\r\n"
                           "FILE6=posledni.rpo\r\nFILE8=za_mezerou.rpo\r\n");
    // VAL1 gives the name and VAL2 the firm, where empty means all firms. The VAL3 line is
    // dropped, while the VAL5 line stays as ordinary text. "a=b" checks that an equals sign alone
    // does not make a tag.
    writeFile("obecna.rpo", "#VAL1=Obecná\r\n#VAL2=\r\nŘádek 1\r\na=b\r\n#VAL3=x\r\n"
                            "#VAL5=zůstává\r\n");
    // The tags stand in the middle and in reverse order, and the text around them is joined to
    // "Nahoře" and "Dole".
    writeFile("poznamky/firemni.rpo", "Nahoře\r\n#VAL2=firma_a\r\n#VAL1=Jen pro A\r\nDole");
    writeFile("cizi.rpo", "#VAL1=Cizí\r\n#VAL2=FIRMA_B\r\nText");
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // "\x9a" directly before "ablona" would swallow the "ab" too.
    writeFile("posledni.rpo", QByteArray("#VAL1=Star\xe1 ") + "\x9a" + "ablona\r\n"); // cp1250
    writeFile("za_mezerou.rpo", "#VAL1=Nečte se\r\n");
    // The file outside really exists, so it can be left out only because of where it lies and not
    // because it is missing.
    QFile outside(tmp.path() + "mimo.rpo");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("#VAL1=Mimo datovou složku\r\n");
    outside.close();

    const QList<NoteRow> rows = Notes::readProgramNotes(app().dataFolder, "FIRMA_A");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].nazev, "Obecná");
    EXPECT_EQ(rows[0].detail, "Řádek 1\na=b\n#VAL5=zůstává");
    // The ID is -1000 minus the number in the index key, so FILE1 gives -1001 and FILE6 gives
    // -1006 although it is only the third note. Negative values keep program notes apart from the
    // database IDs.
    EXPECT_EQ(rows[0].id, -1001);
    EXPECT_EQ(rows[0].rpoSoubor, "obecna.rpo");
    EXPECT_TRUE(rows[0].zobrazOst && rows[0].viditelna && !rows[0].vyrizeno);
    EXPECT_EQ(rows[1].nazev, "Jen pro A");
    EXPECT_EQ(rows[1].detail, "Nahoře\nDole");
    EXPECT_EQ(rows[1].id, -1002);
    EXPECT_EQ(rows[2].nazev, "Stará šablona");
    EXPECT_EQ(rows[2].id, -1006);

    EXPECT_EQ(Notes::readProgramNotes(app().dataFolder, "FIRMA_B").size(), 3); // Cizí, not A
}

TEST_F(NotesFixture, MissingOrDamagedIndexGivesNoProgramNotes)
{
    EXPECT_TRUE(Notes::readProgramNotes(app().dataFolder, "FIRMA_A").isEmpty());
    // The length is given for the first text because it starts with a zero byte, where a plain
    // string would end. The second has a key without a file name, and the third names a folder.
    for (const QByteArray& damaged :
         {QByteArray("\x00\xff\xfe garbage [RPO\r\nFILE1", 23), QByteArray("[RPO]\r\nFILE1=\r\n"),
          QByteArray("[RPO]\r\nFILE1=pozn\r\n") /* a folder, not a file */}) {
        writeFile("index.rpo", damaged);
        QDir().mkpath(app().dataFolder + "pozn");
        EXPECT_TRUE(Notes::readProgramNotes(app().dataFolder, "FIRMA_A").isEmpty());
    }
    use(0, "FIRMA_A");
    // The last damaged index is still in place, so the complete list has to cope with it as well.
    EXPECT_TRUE(notes.rows().isEmpty());
    // An empty list has no current note and gives a null pointer, which callers have to check.
    EXPECT_EQ(notes.currentNote(), nullptr);
}

TEST_F(NotesFixture, ShippedProgramNotesAreReadable)
{
    const QString res = builtProgramFolder() + "Res/";
    // Reads the notes from the built program's own resources instead of the test's data folder.
    const QList<NoteRow> rows = Notes::readProgramNotes(res, "DEMO");
    ASSERT_EQ(rows.size(), 3);
    for (const NoteRow& row : rows) {
        EXPECT_FALSE(row.nazev.isEmpty());
        // A tag left in the text would mean that the reader did not recognise it and would show it
        // to the user.
        EXPECT_FALSE(row.detail.contains("#VAL")) << row.nazev.toStdString();
        EXPECT_GT(row.detail.size(), 200) << row.nazev.toStdString();
    }
    EXPECT_EQ(rows[0].nazev, "Jak začít s programem Tarvel");
}

TEST_F(NotesFixture, DesktopButtonsFollowTheListAndTheViewerTheSelection)
{
    NotesPanel panel;
    use(0, "FIRMA_A");
    // use() loads only the fixture's list. The panel has its own and must be reloaded separately,
    // here and after the inserts below.
    panel.reload(0);
    // Editing, removing and printing need a selected note, so they are disabled on an empty list;
    // adding stays available.
    for (const char* name : {"btnOpravitPozn", "btnVyjmoutPozn", "btnTiskPozn"})
        EXPECT_FALSE(panel.findChild<QPushButton*>(name)->isEnabled()) << name;
    EXPECT_TRUE(panel.findChild<QPushButton*>("btnPridatPozn")->isEnabled());

    const qint64 first = insertNote("První", "", true, 0);
    insertNote("Druhá", "", true, 0);
    panel.reload(first);
    for (const char* name : {"btnOpravitPozn", "btnVyjmoutPozn", "btnTiskPozn"})
        EXPECT_TRUE(panel.findChild<QPushButton*>(name)->isEnabled()) << name;
    auto* viewer = panel.findChild<QTextBrowser*>("memPoznamka");
    // The viewer follows the note passed to reload without any click.
    EXPECT_EQ(viewer->toPlainText(), "Text První");
    auto* grid = panel.findChild<QTableView*>("grPoznamky");
    // Moving the selection in the table updates the viewer and also the current note in Notes,
    // which printing uses next.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(viewer->toPlainText(), "Text Druhá");
    EXPECT_EQ(panel.notes().currentNote()->nazev, "Druhá");

    // Printing takes the selected note into the note print table.
    ASSERT_EQ(panel.notes().FillNotePrintData(), 0);
    // Only the selected note is taken, although the list holds two.
    EXPECT_EQ(notePrintTable().rowCount(), 1);
    EXPECT_EQ(notePrintTable().text(0, "Nazev"), "Druhá");
    EXPECT_EQ(notePrintTable().text(0, "Detail"), "Text Druhá");
}

} // namespace
