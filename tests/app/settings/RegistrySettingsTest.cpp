/*
 * Drives the settings window through the firm's registry lookup against a local test server, with
 * databases in a temporary folder. A scripted handler plays the user: it enters the server's
 * address, fills the firm page, presses the lookup button and then OK. While that handler runs,
 * the lookup opens a second dialog, so control nests two handlers deep inside one LoadSettings
 * call. The results are then read from the Nastaveni table and from the server's request list, and
 * a second, cancelled run must leave the stored address alone.
 */
#include "addressbook/Registry.h"
#include "addressbook/ui/RegistryWindows.h"
#include "app/ui/TfrmNastaveni.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "tests/support/RegistryTestServer.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The application state, firm profile, firm settings and database connections are process-wide, so
// SetUp and TearDown both reset them and no test sees values left by another.
struct RegistrySettings : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    ScriptedWindows windows;
    RegistryTestServer server;

    void SetUp() override
    {
        resetAppState();
        firmProfile() = FirmProfile();
        firmSettings() = FirmSettings();
        // Must come before the databases are opened, because their paths are taken from the
        // application state.
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(db().agenda, app().firmDatabasePath());
        createFirmSchema(db().agenda);
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
        server.setFile("/rest/ekonomicke-subjekty/25348710",
                       "addressbook/registry/answers/firm-street.json");
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so the databases are closed while their temporary
        // folder still exists.
        db().closeAll();
        firmProfile() = FirmProfile();
        firmSettings() = FirmSettings();
        resetAppState();
    }
    // Reads the stored row itself, not the loaded settings; a missing row gives an empty string,
    // which the test uses to prove that nothing was written yet.
    static QString setting(int number)
    {
        return db()
            .agenda
            .scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = " + QString::number(number))
            .toString();
    }
};

// The firm's own data come from the registry whose address the same page
// holds; OK stores them with the address.
TEST_F(RegistrySettings, TheFirmPageFillsFromTheRegistryItNamesAndOkStoresBoth)
{
    const QString base = server.base();
    ui.dialogs << [this, base](QDialog& d) {
        auto& w = dynamic_cast<TfrmNastaveni&>(d);
        auto* address = child<QLineEdit>(w, "edtAresAdresa");
        EXPECT_EQ(address->text(), ""); // the default, shown as the placeholder
        EXPECT_EQ(address->placeholderText(), kDefaultRegistryBase);
        address->setText(base);
        child<QLineEdit>(w, "edtNazev")->setText("Moje firma");
        child<QLineEdit>(w, "edtICO")->setText("25348710");
        child<QLineEdit>(w, "edtTelefon")->setText("222 111 000");
        child<QLineEdit>(w, "edtPrefix")->setText("NB");
        // Queued before the click because the click runs the comparison dialog to its end before
        // it returns.
        ui.dialogs << [](QDialog& c) {
            auto& comparison = dynamic_cast<TfrmAresPorovnani&>(c);
            // "Moje firma" differs from the registry's name, and the box starts unticked: a name
            // already typed is replaced only when the user ticks it.
            EXPECT_FALSE(comparison.box("Nazev")->isChecked());
            comparison.box("Nazev")->setChecked(true);
            return int(QDialog::Accepted);
        };
        child<QPushButton>(w, "btnAres")->click();
        EXPECT_EQ(child<QLineEdit>(w, "edtNazev")->text(), "Dlouhá Elektro s.r.o.");
        EXPECT_EQ(child<QLineEdit>(w, "edtUlice")->text(), "Dlouhá 12/5a");
        EXPECT_EQ(child<QLineEdit>(w, "edtPSC")->text(), "110 00");
        EXPECT_EQ(child<QLineEdit>(w, "edtMisto")->text(), "Praha 1");
        EXPECT_EQ(child<QLineEdit>(w, "edtDIC")->text(), "CZ25348710");
        // The phone typed by hand survives the lookup.
        EXPECT_EQ(child<QLineEdit>(w, "edtTelefon")->text(), "222 111 000");
        EXPECT_EQ(setting(1), ""); // nothing stored before OK
        w.findChild<QPushButton*>("btnOK")->click();
        return w.result();
    };
    ASSERT_EQ(LoadSettings(true), 0);
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(" / ").toStdString();
    EXPECT_EQ(setting(1), "Dlouhá Elektro s.r.o.");
    EXPECT_EQ(setting(2), "Dlouhá 12/5a");
    EXPECT_EQ(setting(6), "25348710");
    EXPECT_EQ(setting(7), "CZ25348710");
    EXPECT_EQ(readRegistryBase(db().agenda), base);
    // One click makes one request; opening the window and pressing OK make none.
    EXPECT_EQ(server.requests().size(), 1);

    // Storno keeps the stored address.
    ui.dialogs << [](QDialog& d) {
        auto& w = dynamic_cast<TfrmNastaveni&>(d);
        child<QLineEdit>(w, "edtAresAdresa")->setText("https://jinde.example/rest");
        return int(QDialog::Rejected);
    };
    // Cancelling is no error: LoadSettings returns 0 here as well, so only the stored address
    // shows the difference.
    ASSERT_EQ(LoadSettings(true), 0);
    EXPECT_EQ(readRegistryBase(db().agenda), base);
}

} // namespace
