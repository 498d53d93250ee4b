/*
 * Checks the helpers that tie a postal code field to a place field: leaving the code looks up its
 * place, and a button opens a list that fills both. The tests use a new global database with two
 * places, and bare line edits instead of a real card. The list is the shared query
 * db().globalFree1, so a scripted dialog picks a row by moving that query's current row.
 */
#include "addressbook/ui/PostalCodeWindows.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct PostalCodeHelpers : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    QWidget form;
    // The form owns both fields, so they are not deleted here. It has to stay declared above them,
    // because members are initialised in order.
    QLineEdit* psc = new QLineEdit(&form);
    QLineEdit* misto = new QLineEdit(&form);
    QToolButton* choose = nullptr;

    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder();
        // The temporary data folder is set after the reset and before the database path is asked
        // for, which places the database inside it.
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
        for (const auto& [code, place] :
             {std::pair{"11000", "Praha 1"}, std::pair{"60200", "Brno 2"}})
            db().global.execute("INSERT INTO Mista (PSC, Misto) VALUES (:P, :M)",
                                {{"P", code}, {"M", place}});
        // The cast gives null when the helper is not a tool button; the test that clicks it checks
        // this first.
        choose = qobject_cast<QToolButton*>(attachPostalCodeHelpers(psc, misto, &form));
    }
    void TearDown() override
    {
        // The query runs on the global connection, so it is closed before the connection is.
        DataModule::closeFree(db().globalFree1);
        db().global.close();
        resetAppState();
    }
    void leaveCode(const QString& code)
    {
        psc->setText(code);
        // setText() does not emit editingFinished, so leaving the field has to be signalled by
        // hand.
        Q_EMIT psc->editingFinished();
    }
};

TEST_F(PostalCodeHelpers, LeavingTheCodeFillsOnlyAnEmptyPlace)
{
    // The space is ignored in the lookup: "110 00" finds 11000.
    leaveCode("110 00");
    EXPECT_EQ(misto->text(), QStringLiteral("Praha 1"));
    leaveCode("60200"); // a filled place is never overwritten
    EXPECT_EQ(misto->text(), QStringLiteral("Praha 1"));
    misto->clear();
    leaveCode("99999"); // unknown: nothing changes
    EXPECT_TRUE(misto->text().isEmpty());
    leaveCode("  ");
    EXPECT_TRUE(misto->text().isEmpty());
}

TEST_F(PostalCodeHelpers, ChoosingFromTheListReplacesBothAndClosesTheQuery)
{
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->toolTip(), QStringLiteral("Výběr PSČ a Místa ze seznamu"));
    psc->setText("11000");
    misto->setText("Praha 1");
    ui.dialogs << [](QDialog&) {
        // The query is open while the dialog runs, and accepting takes whichever row is current,
        // here Brno 2.
        EXPECT_TRUE(db().globalFree1.locate("PSC", "60200"));
        return int(QDialog::Accepted);
    };
    choose->click();
    EXPECT_EQ(psc->text(), QStringLiteral("60200"));
    EXPECT_EQ(misto->text(), QStringLiteral("Brno 2"));
    EXPECT_FALSE(db().globalFree1.isOpen());

    ui.dialogs << [](QDialog&) { return int(QDialog::Rejected); };
    choose->click();
    EXPECT_EQ(psc->text(), QStringLiteral("60200"));
}

} // namespace
