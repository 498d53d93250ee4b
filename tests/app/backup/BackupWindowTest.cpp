/*
 * Drives the backup window the way a user would: widgets are looked up by object name, clicked,
 * and the window's result, its grid and the backup folder are checked afterwards. The fixture runs
 * the program's startup in a configured program folder and then closes the databases. Nested
 * dialogs run callbacks queued in `ui.dialogs`, and confirmations take theirs from
 * `ui.confirmAnswers`, so both are queued before the click that needs them.
 */
#include "app/Backup.h"
#include "app/Startup.h"
#include "app/ui/TfrmZalObnov.h"
#include "app/ui/TfrmZalohovani.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the program folder outlives both scripted helpers.
struct BackupWindow : ::testing::Test {
    ProgramFolder prg;
    ScriptedUi ui;
    ScriptedWindows windows;

    void SetUp() override
    {
        prg.configure("DEMO", true, true);
        // A fatal failure here makes gtest skip the test body, and the collected messages show why
        // startup stopped.
        ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
        db().closeAll();
        ui.clear();
    }
};

TEST_F(BackupWindow, BackupPageFollowsTheStandardFolderChoiceAndOkMakesTheArchive)
{
    // The profile is filled in before the window is constructed, because the first expectations
    // look at the state the constructor leaves.
    firmProfile().backupToStandardFolder = true;
    firmProfile().backupFolder = "/srv/zalohy/";
    firmProfile().backupSharedData = true;
    Backup backup;
    TfrmZalohovani window(backup, Backup::Page::Create);
    auto* folder = child<QLineEdit>(window, "edtSlozka");
    auto* standard = child<QCheckBox>(window, "chckStandardniSlozka");
    EXPECT_TRUE(child<QCheckBox>(window, "chckSpolecnaData")->isChecked());
    EXPECT_TRUE(child<QPushButton>(window, "btnSmazat")->isHidden());
    EXPECT_EQ(folder->text(), app().backupFolder);
    EXPECT_FALSE(folder->isEnabled());

    standard->click();
    EXPECT_TRUE(folder->isEnabled());
    EXPECT_EQ(folder->text(), "/srv/zalohy/");
    // The click reaches the `Backup` object at once, without waiting for OK.
    EXPECT_FALSE(backup.standardFolder);
    // Back to the standard folder, because the archive is counted there at the end and not in
    // `/srv/zalohy/`.
    standard->click();
    EXPECT_EQ(folder->text(), app().backupFolder);

    child<QPushButton>(window, "btnOK")->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(QDir(app().backupFolder).entryList({"*.zbf"}, QDir::Files).size(), 1)
        << ui.texts().join("\n").toStdString();
}

TEST_F(BackupWindow, RestorePageListsArchivesDeletesThemAndOpensTheRestoreDialog)
{
    // The order matters: the archive with shared data is made second, so as the newest it is row 0
    // and the plain one is row 1.
    for (bool shared : {false, true}) {
        Backup backup;
        backup.sharedData = shared;
        ASSERT_EQ(backup.CreateBackup(), 0);
    }
    firmProfile().backupToStandardFolder = true;
    Backup backup;
    TfrmZalohovani window(backup, Backup::Page::Restore);
    auto* grid = child<QTableWidget>(window, "grZalohy");
    auto* ok = child<QPushButton>(window, "btnOK");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(window.currentRow(), 0);
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Vytvořil");
    // The historical widths at least; wider where a file or firm name needs it.
    const int widths[] = {149, 130, 100, 99};
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(grid->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(grid->item(0, 0)->text(), grid->item(0, 0)->text().toUpper());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "btnSmazat")->isHidden());

    // The newest archive (with the shared data) first: the dialog offers its parts;
    // nothing chosen keeps the dialog open, "Zpět" leaves everything as it is.
    bool checked = false;
    // The lambda captures locals by reference and runs inside `ok->click()` below. `checked`
    // proves that the dialog really opened.
    ui.dialogs << [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Obnova ze záložní kopie");
        auto* firm = child<QCheckBox>(dialog, "chckFirma");
        EXPECT_TRUE(firm->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "chckGlobalni")->isEnabled());
        EXPECT_TRUE(child<QCheckBox>(dialog, "chckFormulare")->isEnabled());
        firm->setChecked(false);
        child<QPushButton>(dialog, "btnOK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        checked = true;
        return int(QDialog::Rejected);
    };
    ok->click();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ui.saw("Musíte vybrat, která data chcete obnovit."));
    EXPECT_TRUE(ok->isEnabled()); // the window stays open for another try
    EXPECT_EQ(window.result(), 0);

    // The older archive has no shared data: neither part is offered.
    grid->selectRow(1);
    // Rejecting again restores nothing and leaves both archives for the deletions below.
    ui.dialogs << [&](QDialog& dialog) {
        EXPECT_FALSE(child<QCheckBox>(dialog, "chckGlobalni")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(dialog, "chckFormulare")->isEnabled());
        return int(QDialog::Rejected);
    };
    ok->click();

    // One answer for each deletion. No row is selected between the clicks, so the window itself
    // has to move on from the deleted row 1 to the remaining row 0.
    ui.confirmAnswers << true << true;
    child<QPushButton>(window, "btnSmazat")->click();
    child<QPushButton>(window, "btnSmazat")->click();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(ok->isEnabled());
}

} // namespace
