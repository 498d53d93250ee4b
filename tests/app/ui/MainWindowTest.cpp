/*
 * Drives the main window with simulated clicks and keys while ScriptedUi answers in place of the
 * user. Handlers and confirmations are queued before the action that needs them; messages and
 * working texts are read back afterwards. Menus are turned into plain texts, so captions, order
 * and Alt letters can be checked as lists. Tests that need help pages or an open firm set up a
 * ProgramFolder first. The switch for purchase prices lives in the shared app() state, so its test
 * turns it back.
 */
#include "app/Startup.h"
#include "app/ui/MainWindows.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmOAplikaci.h"
#include "store/AppState.h"
#include "store/DbError.h"
#include "store/ui/TfrmNapoveda.h"
#include "tests/support/FocusOrder.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The menu as "text [enabled]" lines; submenus indented, separators as "-".
QStringList describe(const QMenu* menu, const QString& indent = QString())
{
    QStringList out;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << indent + "-";
            continue;
        }
        // A submenu's lines follow its own entry, two spaces deeper, so "&Zálohování" is followed
        // by "  &Vytvoření zálohy".
        out << indent + a->text() + (a->isEnabled() ? "" : " [disabled]");
        if (a->menu())
            out << describe(a->menu(), indent + "  ");
    }
    return out;
}

// Counts the working text shown when the profile is saved at the orderly end; the whole text must
// match, "\r" included.
int countEndRuns(const ScriptedUi& ui)
{
    return int(
        ui.workingTexts.count("Uložení uživatelského profilu...\rpočkejte prosím na dokončení"));
}

// Keyboard shortcuts reach a window only while it is active. ASSERT_TRUE returns from the function
// it stands in, so the helper must be void, and a failure ends the helper but not the calling
// test.
void activate(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST(MainWindow, MenuOstatniListsEveryFunctionInOrderAndDisablesTheMissingOnes)
{
    ScriptedUi ui;
    TfrmMain main;
    auto* ostatni = main.findChild<QToolButton*>("btnOstatni");
    ASSERT_TRUE(ostatni && ostatni->menu());
    // None of these lines ends in " [disabled]", so a switched-off entry fails the comparison just
    // as a missing or moved one does.
    const QStringList expected = {
        "&Nastavení programu",
        "Seznam &uživatelů",
        "&Import dat",
        "Operace s &ceníkem",
        "  Seznam cenových &skupin",
        "  Seznam cenových &hladin",
        "  -",
        "  &Přecenění nákupních a prodejních cen",
        "  Hromadné &nastavení údajů na položkách",
        "&Zálohování",
        "  &Vytvoření zálohy",
        "  &Obnovení dat ze zálohy",
        "&O aplikaci...",
        "-",
        "Seznam &firem",
    };
    // Joined into one string on each side, so a failure prints both menus as readable text.
    EXPECT_EQ(describe(ostatni->menu()).join('\n').toStdString(),
              expected.join('\n').toStdString());
}

// The letter after "&" of a caption, lower case; empty without one.
QString mnemonic(const QString& text)
{
    // "Seznam &uživatelů" gives "u" and "&Zálohování" gives "z". An "&" at the very end has no
    // letter after it and gives an empty text.
    const int at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1).toLower() : QString();
}

// Every button of the bar and every entry of each menu level has its own Alt letter.
void expectOwnLetters(const QStringList& texts, const std::string& where)
{
    // Holds the letters already taken at this level. They are in lower case, so "&O" and "&o"
    // would clash.
    QStringList letters;
    for (const QString& text : texts) {
        const QString letter = mnemonic(text);
        EXPECT_FALSE(letter.isEmpty()) << where << ": " << text.toStdString();
        EXPECT_FALSE(letters.contains(letter)) << where << ": " << text.toStdString();
        letters << letter;
    }
}

// Checks each submenu as a level of its own, because Alt letters need to differ only within the
// menu that is open: "n" serves both "&Nastavení programu" and "Hromadné &nastavení údajů na
// položkách". The path in where names the level in a failure message.
void expectMenuLetters(const QMenu* menu, const std::string& where)
{
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        texts << a->text();
        if (a->menu())
            expectMenuLetters(a->menu(), where + " / " + a->text().toStdString());
    }
    expectOwnLetters(texts, where);
}

TEST(MainWindow, ButtonsAndMenuEntriesHaveTheirOwnAltLetters)
{
    ScriptedUi ui;
    TfrmMain main;
    QStringList buttons;
    for (const char* name :
         {"btnNabidky", "btnAdresar", "btnCenik", "btnOstatni", "btnNapoveda", "btnKonec"})
        buttons << main.findChild<QToolButton*>(name)->text();
    expectOwnLetters(buttons, "buttons");
    expectMenuLetters(main.findChild<QToolButton*>("btnOstatni")->menu(), "Ostatní");
    expectTabFollowsLayout(main, "main-window");
    saveScreenshot(main, "main-window");

    // Alt+C opens the price list as a click on its button does.
    main.show();
    // The shortcut is looked up in the active window, so the main window has to be active before
    // the key is sent.
    QApplication::setActiveWindow(&main);
    int opened = 0;
    // A counter takes the place of the module's window, so the shortcut can be observed without
    // opening the price list.
    main.setModuleAction(TfrmMain::Module::Cenik, [&] { ++opened; });
    QTest::keyClick(&main, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 2000)); // the button's animated click
}

// The price-list operations open their wizards for the whole price list.
TEST(MainWindow, PriceListOperationsOpenTheirWizards)
{
    ScriptedUi ui;
    TfrmMain main;
    for (const auto& [action, window] : {std::pair{"acPreceneni", "frmPreceneni"},
                                         std::pair{"acHromadneNastaveni", "frmNastavText"}}) {
        QString opened;
        bool filterPage = false;
        // The handler writes to variables of this pass by reference, so it has to run within the
        // pass; trigger() returns only after the dialog was answered.
        ui.dialogs.enqueue([&](QDialog& d) {
            opened = d.objectName();
            // The wizard must contain the chckVse widget, the sign that it starts with the choice
            // of items.
            filterPage = d.findChild<QWidget*>("chckVse") != nullptr;
            return int(QDialog::Rejected);
        });
        auto* a = main.findChild<QAction*>(action);
        ASSERT_TRUE(a);
        a->trigger();
        EXPECT_EQ(opened, window);
        EXPECT_TRUE(filterPage);
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(MainWindow, ModuleButtonIgnoresClicksWhileItsActionRunsAndRecoversFromFailure)
{
    ScriptedUi ui;
    TfrmMain main;
    auto* cenik = main.findChild<QToolButton*>("btnCenik");
    auto* adresar = main.findChild<QToolButton*>("btnAdresar");
    ASSERT_TRUE(cenik && adresar);

    // Without a window of its own the module says so.
    adresar->click();
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information).join('|').toStdString(),
              "Tato část programu zatím není k dispozici.");

    int runs = 0;
    bool fail = false;
    main.setModuleAction(TfrmMain::Module::Cenik, [&] {
        ++runs;
        // The inner click must be ignored. If it started the action again, the action would click
        // once more and never come to an end.
        cenik->click(); // a second click arrives while the first still runs
        if (fail)
            throw DbError("disk I/O error");
    });
    cenik->click();
    EXPECT_EQ(runs, 1);

    fail = true;
    // The exception has to be caught on the way out of the click and turned into a message; it
    // must not reach the test.
    cenik->click();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(ui.saw("disk I/O error")); // the general error box
    fail = false;
    cenik->click(); // the flag was cleared by the failure
    EXPECT_EQ(runs, 3);
}

TEST(MainWindow, StatusBarShowsFirmAndUserAndVersionOpensTheAboutWindow)
{
    ScriptedUi ui;
    TfrmMain main;
    MainWindows windows(&main);
    windows.showFirmName("Stavebniny Novák s.r.o.");
    windows.showUserName("Jana");
    auto* firma = main.findChild<QLabel*>("lblFirma");
    auto* verze = main.findChild<QLabel*>("lblVerze");
    ASSERT_TRUE(firma && verze);
    EXPECT_EQ(firma->text(), "Stavebniny Novák s.r.o.");
    EXPECT_TRUE(firma->font().bold());
    EXPECT_EQ(main.findChild<QLabel*>("lblUzivatel")->text(), "Jana");
    EXPECT_EQ(verze->text(), "Verze 1.09");

    QString opened;
    // Any dialog but the about window leaves opened empty, and the checks below then fail.
    ui.dialogs << [&](QDialog& d) {
        if (qobject_cast<TfrmOAplikaci*>(&d))
            for (QLabel* l : d.findChildren<QLabel*>())
                opened += l->text() + "|";
        return int(QDialog::Accepted);
    };
    QTest::mouseDClick(verze, Qt::LeftButton);
    // The bar added after each label marks where its text ends, so "Verze 1.09|" would not match a
    // label reading "Verze 1.091".
    EXPECT_TRUE(opened.contains("Tarvel|")) << opened.toStdString();
    EXPECT_TRUE(opened.contains("Verze 1.09|")) << opened.toStdString();
}

TEST(MainWindow, F1OpensTheIntroductionAndCtrlQSwitchesPurchasePrices)
{
    ScriptedUi ui;
    ProgramFolder prg; // the installed help pages
    TfrmMain main;
    activate(main);

    QTest::keyClick(&main, Qt::Key_F1);
    TfrmNapoveda* help = TfrmNapoveda::current();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->topic(), "pgUvod.htm");
    EXPECT_TRUE(help->browser()->documentTitle().startsWith("Úvod"))
        << help->browser()->toPlainText().left(200).toStdString();
    QTest::keyClick(help->browser(), Qt::Key_Escape); // Escape closes the help
    EXPECT_FALSE(help->isVisible());
    // The help window had taken the keyboard, so the main window is made active again before the
    // next shortcut.
    activate(main);

    const bool before = app().purchasePricesShown;
    const QString tipBefore = main.statusBar()->toolTip();
    // Two confirmations, one for each press of Ctrl+Q below.
    ui.confirmAnswers << true << true;
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(app().purchasePricesShown, !before);
    EXPECT_NE(main.statusBar()->toolTip(), tipBefore);
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(app().purchasePricesShown, before);
}

TEST(MainWindow, ClosingInAnyWayEndsTheProgramExactlyOnce)
{
    for (const bool viaKonec : {false, true}) {
        SCOPED_TRACE(viaKonec ? "Konec" : "close button");
        ScriptedUi ui;
        ProgramFolder prg;
        prg.configure("DEMO", true, true);
        TfrmMain main;
        MainWindows windows(&main);
        ASSERT_EQ(RunStartup(), 0) << ui.texts().join("\n").toStdString();
        EXPECT_FALSE(main.firmName().isEmpty()); // start-up showed the open firm
        // Start-up may have left the file behind; with it removed, its presence at the end proves
        // that closing wrote it.
        QFile::remove(prg.runIni());
        main.show();

        if (viaKonec)
            main.findChild<QToolButton*>("btnKonec")->click();
        // Closing is asked for twice, after the Konec button in the second pass, and the orderly
        // end must still run just once.
        main.close();
        main.close();
        EXPECT_EQ(countEndRuns(ui), 1);
        EXPECT_TRUE(windows.quitRequested());
        EXPECT_FALSE(main.isVisible());
        EXPECT_TRUE(QFileInfo::exists(prg.runIni())); // the orderly end wrote Run.ini
    }
}
