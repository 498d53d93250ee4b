/*
 * Tests the login and data folder dialogs in two ways. Built directly, they are typed into and
 * clicked, and their fields and results are read. Asked for through MainWindows, they are answered
 * by a handler queued in ScriptedUi, and the answer comes back in the caller's variable. A
 * question without a queued handler counts as refused, which is how the cancelled cases are
 * played.
 */
#include "app/ui/MainWindows.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmPrihlaseni.h"
#include "app/ui/TfrmVyberLocNet.h"
#include "store/AppState.h"
#include "store/ui/TfrmNapoveda.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(LoginDialog, MasksTheFieldLimitsItTo15CharactersAndStartsInIt)
{
    TfrmPrihlaseni dialog;
    QLineEdit* field = dialog.passwordField();
    EXPECT_EQ(dialog.windowTitle(), "Přihlášení");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // Eighteen characters are typed and the last three, "xyz", must be dropped.
    QTest::keyClicks(field, "Abcdefghij12345xyz");
    EXPECT_EQ(dialog.password(), "Abcdefghij12345"); // case kept, cut at 15
    EXPECT_EQ(dialog.focusWidget(), field);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btnOK")->isDefault());

    dialog.show();
    QTest::keyClick(field, Qt::Key_Escape); // "Konec" is the cancel button
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(LoginDialog, TheWindowsPortHandsOverTheTypedPasswordOrTheRefusal)
{
    ScriptedUi ui;
    TfrmMain main;
    MainWindows windows(&main);
    // Any dialog other than a login placed over the main window is rejected, so askPassword()
    // below would return false.
    ui.dialogs << [&main](QDialog& d) {
        auto* login = qobject_cast<TfrmPrihlaseni*>(&d);
        // Over the main window: minimising a dialog minimises the application.
        if (!login || login->parentWidget() != &main)
            return int(QDialog::Rejected);
        QTest::keyClicks(login->passwordField(), "tajne");
        return int(QDialog::Accepted);
    };
    QString password;
    EXPECT_TRUE(windows.askPassword(password));
    EXPECT_EQ(password, "tajne");
    // The only handler was used up by the first call, so this one is refused.
    EXPECT_FALSE(windows.askPassword(password)); // "Konec"
}

// The writable folder is a temporary one. TearDown() resets the shared application state before
// tmp is destroyed, so no later test sees a path to a deleted folder.
struct DataFolderDialog : ::testing::Test {
    ScriptedUi ui;
    TempFolder tmp;
    void SetUp() override { app().writableFolder = tmp.path(); }
    void TearDown() override { resetAppState(); }
};

TEST_F(DataFolderDialog, NetworkFolderMustExistElseTheDialogStaysOpen)
{
    TfrmVyberLocNet dialog;
    // The local choice is derived from writableFolder, so the fixture must set it before the
    // dialog is built.
    EXPECT_EQ(dialog.localPath(), tmp.path() + "DATA/");
    auto* folderField = dialog.findChild<QLineEdit*>("edtSitova");
    auto* picker = dialog.findChild<QToolButton*>("btnVybrat");
    ASSERT_TRUE(folderField && picker);
    EXPECT_FALSE(picker->isEnabled()); // local choice first
    dialog.findChild<QRadioButton*>("rbSitova")->setChecked(true);
    EXPECT_TRUE(picker->isEnabled());

    // This subfolder is never created, so accept() has a path to refuse.
    const QString missing = tmp.path() + "server/tarvel";
    folderField->setText(missing);
    dialog.show();
    dialog.accept();
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning).join('|').toStdString(),
              QString("Složka " + missing + " neexistuje! Zadejte platné umístění.").toStdString());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // The picker goes through the Ui port and fills the field.
    ui.folderAnswers << tmp.path();
    picker->click();
    EXPECT_EQ(folderField->text(), tmp.path());
    // The same call that was refused before now succeeds, as the folder in the field exists.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.choice().network);
    EXPECT_EQ(dialog.choice().folder, tmp.path());
}

TEST_F(DataFolderDialog, LocalChoiceNeedsNoFolderAndThePortReturnsTheChoice)
{
    TfrmMain main;
    MainWindows windows(&main);
    DataFolderChoice choice;
    // The choice starts as a network folder that does not exist. The false checked later must
    // therefore come from the dialog, and the absence of messages shows that the folder is not
    // checked for a local choice.
    choice.network = true;
    choice.folder = "/nonexistent/share";
    ui.dialogs << [](QDialog& d) {
        d.findChild<QRadioButton*>("rbLokalni")->setChecked(true);
        d.accept();
        return d.result();
    };
    ASSERT_TRUE(windows.askDataFolder(choice));
    EXPECT_FALSE(choice.network);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(windows.askDataFolder(choice)); // Storno
}

TEST(DataFolderDialogHelp, F1OpensTheNetworkTopicOverTheDialog)
{
    ScriptedUi ui;
    // Supplies the installed help pages that F1 opens.
    ProgramFolder prg;
    TfrmVyberLocNet dialog;
    dialog.show();
    dialog.activateWindow();
    // The key press counts only in an active window, and activation may arrive some time after it
    // was requested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    TfrmNapoveda* help = TfrmNapoveda::current();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->topic(), "pgSitovyProvoz.htm");
    EXPECT_EQ(help->parentWidget(), &dialog); // usable while the dialog is modal
}
