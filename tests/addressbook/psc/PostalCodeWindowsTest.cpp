/*
 * Drives the postal code card and list as real widgets, with typed keys and button clicks, on a
 * new global database for each test. The card is checked by itself: what its OK button refuses,
 * how it rewrites the code, and when saving is disabled. The list is checked through the shared
 * dataset globalFree1, which OpenPostalCodeList fills and the window shows. That call must
 * therefore come before a TfrmPsc is created, and again after rows or the sort field change.
 */
#include "addressbook/PostalCodes.h"
#include "addressbook/ui/TfrmPsc.h"
#include "addressbook/ui/TfrmPscDetail.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The order matters in both directions: the data folder is set before the database path is asked
// for, and the shared dataset is emptied before its connection closes.
struct PostalCodeWindows : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;

    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
    }
    void TearDown() override
    {
        db().globalFree1 = Dataset();
        db().closeAll();
        resetAppState();
    }
    static void add(const QString& psc, const QString& misto)
    {
        db().global.execute("INSERT INTO Mista (PSC, Misto) VALUES (:P, :M)",
                            {{"P", psc}, {"M", misto}});
    }
};

// Types text as the keyboard delivers it (Czech letters included).
void type(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the event's text, so letters such as "č"
        // need no key constant.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

} // namespace

TEST_F(PostalCodeWindows, CardShowsTheStoredFormOfTheCodeAndStaysOpenWithoutAPlace)
{
    TfrmPscDetail card;
    card.show();
    auto* psc = card.findChild<QLineEdit*>("edtPSC");
    auto* misto = card.findChild<QLineEdit*>("edtMisto");
    auto* ok = card.findChild<QPushButton*>("btnOK");
    ASSERT_TRUE(psc && misto && ok);
    // Place is still empty, so OK must refuse, yet the code is already rewritten from " 110 00" to
    // "11000" in the field.
    psc->setText(" 110 00");
    ok->click();
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(psc->text(), "11000");
    EXPECT_EQ(ui.texts(), QStringList({"Musíte vyplnit PSČ a Místo."}));
    misto->setText("Praha 1");
    ok->click();
    EXPECT_EQ(card.result(), QDialog::Accepted);
    EXPECT_EQ(card.values().psc, "11000");

    TfrmPscDetail readOnly;
    readOnly.setCanSave(false);
    EXPECT_FALSE(readOnly.findChild<QPushButton*>("btnOK")->isEnabled());
}

TEST_F(PostalCodeWindows, ListFindsByTypingOnTheSortFieldAndEnablesButtonsOnlyWithRows)
{
    OpenPostalCodeList();
    {
        // The window with no rows lives in its own block, so it is gone before the list is filled
        // and opened again.
        TfrmPsc empty(1);
        for (const char* name : {"btnOK", "btnOpravit", "btnVyjmout"})
            EXPECT_FALSE(empty.findChild<QPushButton*>(name)->isEnabled()) << name;
        EXPECT_TRUE(empty.findChild<QPushButton*>("btnPridat")->isEnabled());
    }
    add("60200", "Brno 2");
    add("11000", "Praha 1");
    add("37001", "České Budějovice 1");
    app().postalCodeSortField = "Misto";
    OpenPostalCodeList();
    TfrmPsc window(1);
    window.show();
    EXPECT_TRUE(window.findChild<QPushButton*>("btnOK")->isEnabled());
    type(window.grid(), "č");
    EXPECT_EQ(db().globalFree1.value("PSC").toString(), "37001");
    auto* search = window.findChild<QLineEdit*>("edtHledat");
    // The "č" typed on the grid has already started the search; these letters continue it in the
    // box to "česk".
    type(search, "esk");
    EXPECT_EQ(db().globalFree1.value("Misto").toString(), "České Budějovice 1");
    // Escape ends the search, so "pr" starts a new one and is not appended to "česk".
    QTest::keyClick(search, Qt::Key_Escape);
    type(window.grid(), "pr");
    EXPECT_EQ(db().globalFree1.value("PSC").toString(), "11000");
    // Finding moves the dataset's row, and the grid must have followed it; otherwise the buttons
    // would act on a row other than the highlighted one.
    EXPECT_EQ(window.grid()->currentIndex().row(), db().globalFree1.currentRow());
}
