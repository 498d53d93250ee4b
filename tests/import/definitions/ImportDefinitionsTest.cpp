/*
 * Tests how import definitions are added, edited, copied and deleted against a real firm database,
 * with functions standing in for the edit window. EditImportDefinition hands the window function
 * an ImportDefinitionEdit, stores the result when it returns true, and moves the list to the
 * stored row, on which the next edit, copy or deletion then works. Editing and deleting respect a
 * lock file for each record, so another process holding it limits what can be done.
 */
#include "import/ImportDefinitions.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Locks.h"
#include "tests/store/locks/ChildProcess.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"

#include <QFile>

namespace {

using Mode = ImportDefinitionEdit::Mode;
using Kind = Ui::MessageKind;

struct ImportDefinitions : FirmDatabaseFixture {
    Dataset list;
    QList<ImportDefinitionEdit> shown; // what the window was shown with

    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        // The first sheet and the first group, so both get ID 1; the tests refer to them through
        // sheetNew and groupNew, and "List" is the name expected back.
        firm.execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('List', 1)");
        firm.execute("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (1, 'Nové', '', 0)");
        LoadImportDefinitions(list);
    }

    // A window that records what it got, applies `change` and presses OK (when
    // enabled and its checks pass).
    ImportDefinitionForm form(std::function<void(ImportDefinitionEdit&)> change)
    {
        return [this, change](ImportDefinitionEdit& e) {
            shown.append(e);
            change(e);
            return e.okEnabled && CheckImportDefinition(e.name, e.kind, e.settings);
        };
    }
    // Reads the table itself and not `list`, so a list that was not refreshed cannot hide a wrong
    // row.
    QStringList rows()
    {
        const Dataset d = firm.query("SELECT ID, TypOperace, Nazev FROM Import ORDER BY ID");
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.text(r, 0) + "|" + d.text(r, 1) + "|" + d.text(r, 2);
        return out;
    }
};

TEST_F(ImportDefinitions, AddEditCopyAndDelete)
{
    EXPECT_FALSE(importListButtonsEnabled(list));
    // The result is 0 after a save and after Storno alike, and -1 when the record cannot be
    // opened, so the rows have to be checked as well.
    ASSERT_EQ(EditImportDefinition(list, Mode::New, 0, form([](ImportDefinitionEdit& e) {
                                       e.name = "Ceník ELKO";
                                       e.description = "dodavatel";
                                       e.settings.sheetNew = 1;
                                       e.settings.groupNew = 1;
                                       e.settings.fileName = "/data/elko.csv";
                                       e.settings.sourceType = ImportSourceType::Text;
                                   })),
              0);
    EXPECT_EQ(rows(), QStringList{"1|0|Ceník ELKO"});
    EXPECT_EQ(list.integer("ID"), 1);
    EXPECT_TRUE(importListButtonsEnabled(list));
    EXPECT_FALSE(shown[0].listColumns);

    // The edit window opens with what was stored and holds the lock meanwhile.
    const QString lock = recordLockPath(LockPart::Import, 1);
    bool heldWhileOpen = false;
    ASSERT_EQ(EditImportDefinition(list, Mode::Edit, 0, form([&](ImportDefinitionEdit& e) {
                                       // Noted inside the window function, the only moment at
                                       // which the lock should be held.
                                       heldWhileOpen = isLockHeldHere(lock);
                                       e.name = "Ceník ELKO 2025";
                                   })),
              0);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(isLockHeldHere(lock));
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_EQ(shown[1].settings.fileName, "/data/elko.csv");
    // Only the number 1 was entered; the name belonging to it was looked up on loading.
    EXPECT_EQ(shown[1].settings.sheetNewName, "List");
    EXPECT_TRUE(shown[1].listColumns);
    EXPECT_EQ(rows(), QStringList{"1|0|Ceník ELKO 2025"});

    // A copy is a second row with the same name; deleting it leaves the first.
    ASSERT_EQ(EditImportDefinition(list, Mode::Copy, 0, form([](ImportDefinitionEdit&) {})), 0);
    EXPECT_EQ(rows(), (QStringList{"1|0|Ceník ELKO 2025", "2|0|Ceník ELKO 2025"}));
    // One distinct settings text over two rows means that the copy took over the settings
    // unchanged.
    EXPECT_EQ(firm.scalar("SELECT COUNT(DISTINCT Nastaveni) FROM Import").toInt(), 1);
    // The list stands on the copy, so the deletion below removes row 2 and falls back to row 1.
    EXPECT_EQ(list.integer("ID"), 2);
    ui.confirmAnswers << true;
    ASSERT_EQ(DeleteImportDefinition(list), 0);
    EXPECT_EQ(ui.texts(Kind::Confirmation),
              QStringList{"Opravdu chcete vyjmout označenou definici ?"});
    EXPECT_EQ(rows(), QStringList{"1|0|Ceník ELKO 2025"});
    EXPECT_EQ(list.integer("ID"), 1);

    // Storno stores nothing.
    ASSERT_EQ(EditImportDefinition(list, Mode::Edit, 0,
                                   [](ImportDefinitionEdit& e) {
                                       e.name = "jiný";
                                       return false;
                                   }),
              0);
    EXPECT_EQ(rows(), QStringList{"1|0|Ceník ELKO 2025"});
}

TEST_F(ImportDefinitions, PlainTextKindsAreStoredAsTyped)
{
    // The middle line has no equals sign: kinds kept as plain text must not be parsed into keys
    // and rebuilt, or that line would be lost.
    const QString text = "Cesta=C:\\MONEY\r\nneco bez rovnitka\r\n";
    ASSERT_GT(InsertImportDefinition(10, "Money", "", text), 0);
    // The row was inserted past the list, which has to read the table again before it can be
    // edited.
    list.requery();
    ASSERT_EQ(EditImportDefinition(list, Mode::Edit, 10,
                                   form([](ImportDefinitionEdit& e) { e.text += "Dalsi=1"; })),
              0);
    EXPECT_EQ(firm.scalar("SELECT Nastaveni FROM Import").toString(), text + "Dalsi=1");
}

// A definition another workstation edits opens with OK disabled and cannot be
// deleted; it can still be copied.
TEST_F(ImportDefinitions, ADefinitionInUseElsewhere)
{
    const qint64 id = InsertImportDefinition(0, "Ceník", "", "DBSource=CSV");
    list.requery();
    const QString lock = recordLockPath(LockPart::Import, id);
    // The lock is taken in a separate process to act as another workstation; waiting for 'T' makes
    // sure it is held before the window opens.
    ChildProcess other([&] { return CreateLockFile(lock) && HoldLock(lock) ? 'T' : 'F'; });
    ASSERT_EQ(other.result(), 'T');

    ASSERT_EQ(EditImportDefinition(list, Mode::Edit, 0,
                                   form([](ImportDefinitionEdit& e) { e.name = "změna"; })),
              0);
    EXPECT_FALSE(shown[0].okEnabled);
    EXPECT_EQ(ui.texts(), QStringList{"Záznam je právě používán jiným uživatelem. Případné změny "
                                      "nebude možné uložit!"});
    ui.clear();
    ui.confirmAnswers << true;
    EXPECT_EQ(DeleteImportDefinition(list), -1);
    // The refusal is the only message, so the lock is tested before the user is asked, and the
    // queued answer stays unused.
    EXPECT_EQ(ui.texts(), QStringList{"Záznam není možné smazat - je právě používán jiným "
                                      "uživatelem."});
    ui.clear();
    // The stored settings name no sheet or group, so the copy gets both before it is confirmed.
    EXPECT_EQ(EditImportDefinition(list, Mode::Copy, 0, form([](ImportDefinitionEdit& e) {
                                       e.settings.sheetNew = 1;
                                       e.settings.groupNew = 1;
                                   })),
              0);
    // A copy becomes a new row, so the lock on its source does not disable OK.
    EXPECT_TRUE(shown[1].okEnabled);
    EXPECT_EQ(rows(), (QStringList{"1|0|Ceník", "2|0|Ceník"}));
}

TEST_F(ImportDefinitions, ADefinitionDeletedElsewhereGivesTheRefreshWarning)
{
    InsertImportDefinition(0, "Ceník", "", "");
    list.requery();
    // `list` still holds the deleted row in memory, as it would after a deletion by another user.
    firm.execute("DELETE FROM Import");
    EXPECT_EQ(EditImportDefinition(list, Mode::Edit, 0, form([](ImportDefinitionEdit&) {})), -1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{"Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně "
                          "smazán jiným uživatelem."});
}

} // namespace
