/*
 * Plays a user at the list of firms and the new-firm dialog. Most tests prepare a program folder,
 * queue handlers and confirmations in ScriptedUi, and then call RunStartup() or OpenFirmList().
 * The handlers take the dialogs in the order they come up, click their buttons and return the
 * result, so they must be queued in that order beforehand. What happened is then read from the
 * application state, the main window and the recorded messages. The check of server values works
 * on a dialog built directly.
 */
#include "app/FirmList.h"
#include "app/Startup.h"
#include "app/ui/MainWindows.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmNovaFirma.h"
#include "app/ui/TfrmSeznamFirem.h"
#include "app/ui/TfrmVyberLocNet.h"
#include "store/AppState.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/Widgets.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct FirmListWindow : ::testing::Test {
    ScriptedUi ui;
    ProgramFolder prg;
    TfrmMain main;
    // Declared after main because it is given a pointer to it; members are destroyed in reverse
    // order, so the pointer stays valid as long as windows exists.
    MainWindows windows{&main};

    // Names come out in the fixed order of the list below, so results compare directly. isHidden()
    // is asked rather than isVisible(), which would be false for all buttons while the dialog
    // itself is not shown.
    QStringList enabledButtons(QDialog& d)
    {
        QStringList out;
        for (const char* name :
             {"btnOtevrit", "btnStorno", "btnPridat", "btnVyjmout", "btnOpravit", "btnDemo"})
            if (child<QPushButton>(d, name)->isEnabled() &&
                !child<QPushButton>(d, name)->isHidden())
                out << QLatin1String(name);
        return out;
    }
    // The orderly end announces itself with this working text; counting exact matches, "\r"
    // included, tells how often it ran.
    int endRuns() const
    {
        return int(ui.workingTexts.count(
            "Uložení uživatelského profilu...\rpočkejte prosím na dokončení"));
    }
};

} // namespace

TEST_F(FirmListWindow, EmptyDataFolderOffersOnlyNewAndDemoThenOpensTheDemoFirm)
{
    // The last firm's file is gone and the data folder holds only Global.MDB:
    // start-up shows the list of firms.
    prg.configure("DEMO", false, true);
    QStringList before, after;
    // Any other dialog is rejected, which leaves both lists empty and makes the comparisons below
    // fail.
    ui.dialogs << [&](QDialog& d) {
        auto* list = qobject_cast<TfrmSeznamFirem*>(&d);
        if (!list)
            return int(QDialog::Rejected);
        before = enabledButtons(d);
        child<QPushButton>(d, "btnDemo")->click();
        after = enabledButtons(d);
        child<QPushButton>(d, "btnOtevrit")->click();
        return d.result();
    };
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    EXPECT_EQ(before, (QStringList{"btnStorno", "btnPridat", "btnDemo"}));
    // Once the demo firm exists its button is no longer offered, and the buttons that need a firm
    // in the list are.
    EXPECT_EQ(after,
              (QStringList{"btnOtevrit", "btnStorno", "btnPridat", "btnVyjmout", "btnOpravit"}));
    EXPECT_EQ(app().currentFirm, "DEMO");
    EXPECT_FALSE(main.firmName().isEmpty());
}

TEST_F(FirmListWindow, NewFirmOpensAtOnceAndShowsItsProvisionalName)
{
    prg.configure("DEMO", true, true);
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    QString dataFolderShown;
    ui.dialogs << [&](QDialog& d) {
        // Copied out because the dialog may be gone when the path is compared after
        // OpenFirmList().
        dataFolderShown = d.findChild<QLineEdit*>("edtDatovaSlozka")->text();
        EXPECT_TRUE(child<QPushButton>(d, "btnDemo")->isHidden()); // DEMO.MDB is there
        child<QPushButton>(d, "btnPridat")->click();               // closes the list as "Otevřít"
        return d.result();
    };
    ui.dialogs << [](QDialog& d) { // the new-firm dialog: a file firm by default
        EXPECT_NE(qobject_cast<TfrmNovaFirma*>(&d), nullptr);
        EXPECT_TRUE(child<QRadioButton>(d, "rbSoubor")->isChecked());
        EXPECT_FALSE(child<QLineEdit>(d, "edtDatabaze")->isEnabled());
        child<QPushButton>(d, "btnOK")->click();
        return d.result();
    };
    ui.confirmAnswers << true;
    // 1 is returned when a firm was opened; the redirected data folder below gives 0.
    EXPECT_EQ(OpenFirmList(), 1);
    EXPECT_EQ(dataFolderShown, prg.dataFolder());
    EXPECT_EQ(app().currentFirm, "FIRMA1");
    EXPECT_EQ(main.firmName(), "<bez názvu>");
}

TEST_F(FirmListWindow, NewFirmDialogChecksTheServerValuesBeforeItCloses)
{
    TfrmNovaFirma dialog;
    // The server choice comes first, as the database field is disabled while a file firm is
    // chosen.
    child<QRadioButton>(dialog, "rbServer")->click();
    expectTabFollowsLayout(dialog, "new-firm");
    child<QLineEdit>(dialog, "edtServer")->setText("db.firma.cz");
    child<QLineEdit>(dialog, "edtDatabaze")->setText("elektro_dvorak");
    child<QLineEdit>(dialog, "edtUzivatel")->setText("novák");
    saveScreenshot(dialog, "new-firm-server");
    EXPECT_TRUE(child<QLineEdit>(dialog, "edtDatabaze")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "edtHeslo")->echoMode(), QLineEdit::Password);
    child<QLineEdit>(dialog, "edtServer")->setText("db.firma.cz");
    child<QLineEdit>(dialog, "edtDatabaze")->setText("firma-2");
    child<QLineEdit>(dialog, "edtUzivatel")->setText("novák");
    child<QPushButton>(dialog, "btnOK")->click();
    // Rejected is also what result() gives before a dialog is closed, so the warning checked next
    // is what shows that the name was refused: "firma-2" fails on its hyphen, "firma_2" passes.
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // stays open with the warning
    EXPECT_TRUE(ui.sawContaining("Název databáze smí obsahovat jen písmena"));
    child<QLineEdit>(dialog, "edtDatabaze")->setText("firma_2");
    child<QLineEdit>(dialog, "edtHeslo")->setText("tajné");
    child<QPushButton>(dialog, "btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const NewFirmChoice c = dialog.choice();
    EXPECT_TRUE(c.server);
    // No port was entered, so 5432 is the value the dialog supplies itself. Server and user are
    // still those typed before the refusal.
    EXPECT_EQ(c.location, (ServerLocation{"db.firma.cz", 5432, "firma_2", "novák", "", ""}));
    EXPECT_EQ(c.password, QStringLiteral("tajné"));
    EXPECT_FALSE(c.storePassword);
}

TEST_F(FirmListWindow, RedirectedDataFolderEndsTheProgramWithoutTheOrderlyEnd)
{
    prg.configure("DEMO", true, true);
    ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
    ui.dialogs << [&](QDialog& d) {
        d.findChild<QToolButton*>("btnZmenitSlozku")->click();
        return d.result();
    };
    ui.dialogs << [](QDialog& d) { // the data folder dialog: local choice, OK
        EXPECT_NE(qobject_cast<TfrmVyberLocNet*>(&d), nullptr);
        d.accept();
        return d.result();
    };
    ui.confirmAnswers << true;
    EXPECT_EQ(OpenFirmList(), 0);
    EXPECT_TRUE(windows.quitRequested());
    // The program is to quit, yet the profile-saving text never appeared, so the orderly end was
    // skipped.
    EXPECT_EQ(endRuns(), 0);
    EXPECT_TRUE(ui.sawContaining("Datová složka bude přesměrována"));
}
