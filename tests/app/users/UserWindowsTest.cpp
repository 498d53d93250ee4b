/*
 * Drives the user card and the user list as real Qt widgets: children are found by object name,
 * typed into and clicked, and the outcome is read from the dialog result, the fields and the open
 * user query. ScriptedUi collects the messages, and handlers queued in ui.dialogs act as the user
 * in a dialog that a click opens. The card is tested with plain values alone, while the list needs
 * the global database, its schema and the opened user query, which SetUp provides in that order.
 */
#include "app/Login.h"
#include "app/Users.h"
#include "app/ui/TfrmDetailUzivatele.h"
#include "app/ui/TfrmUzivatele.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace {

TEST(UserCardWindow, FieldLimitsUpperCaseProfileAndFixedNumberWhenEditing)
{
    ScriptedUi ui;
    TfrmDetailUzivatele card;
    UserValues v;
    v.uzivId = 5;
    card.setValues(v, false);
    auto* jmeno = card.findChild<QLineEdit*>("edtJmeno");
    auto* profil = card.findChild<QLineEdit*>("edtProfil");
    auto* heslo = card.findChild<QLineEdit*>("edtHeslo");
    auto* potvrzeni = card.findChild<QLineEdit*>("edtPotvrzeni");
    // findChild gives null when the name or the type does not match, so a renamed widget stops the
    // test here instead of crashing it below.
    ASSERT_TRUE(jmeno && profil && heslo && potvrzeni);
    EXPECT_EQ(jmeno->maxLength(), 50);
    EXPECT_EQ(profil->maxLength(), 10);
    for (QLineEdit* e : {heslo, potvrzeni}) {
        EXPECT_EQ(e->maxLength(), 15);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    }
    EXPECT_FALSE(card.findChild<QSpinBox*>("edtUzivID")->isEnabled());

    // Typed key by key, so the change to upper case is checked on key events and not on a value
    // set from code.
    QTest::keyClicks(profil, QStringLiteral("abx"));
    EXPECT_EQ(profil->text(), QStringLiteral("ABX"));

    // Passwords that differ keep the card open.
    jmeno->setText("Jan");
    heslo->setText("Heslo");
    potvrzeni->setText("heslo");
    card.findChild<QPushButton*>("btnOK")->click();
    EXPECT_NE(card.result(), QDialog::Accepted);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning).size(), 1);
    potvrzeni->setText("Heslo");
    card.findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(card.result(), QDialog::Accepted);
    EXPECT_EQ(card.values().konfigurace, QStringLiteral("ABX"));
    EXPECT_EQ(card.values().uzivId, 5);
}

struct UserListWindow : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    void SetUp() override
    {
        resetAppState();
        openNewTestDatabase(db().global, tmp.file("Global.MDB"));
        createGlobalSchema(db().global);
        OpenUserListQuery();
    }
    void TearDown() override
    {
        // The query is closed before the database it reads, and both before the members are
        // destroyed, tmp with the database file among them.
        userList().close();
        db().closeAll();
        resetAppState();
    }
};

TEST_F(UserListWindow, ButtonsFollowTheRowsAndAddingGoesThroughTheCard)
{
    TfrmUzivatele list(0);
    auto* ok = list.findChild<QPushButton*>("btnOK");
    auto* opravit = list.findChild<QPushButton*>("btnOpravit");
    auto* vyjmout = list.findChild<QPushButton*>("btnVyjmout");
    ASSERT_TRUE(ok && opravit && vyjmout);
    // isVisibleTo tells whether the button would show if the list did; isVisible would be false
    // here because the list itself is not shown.
    EXPECT_FALSE(ok->isVisibleTo(&list)); // browsing from the menu
    EXPECT_FALSE(opravit->isEnabled());
    EXPECT_FALSE(vyjmout->isEnabled());

    // Queued before the click, because the click returns only after the card has closed.
    ui.dialogs << [](QDialog& d) {
        d.findChild<QLineEdit*>("edtJmeno")->setText("Jan");
        d.findChild<QLineEdit*>("edtProfil")->setText("JAN");
        d.findChild<QPushButton*>("btnOK")->click();
        return d.result();
    };
    list.findChild<QPushButton*>("btnPridat")->click();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join('|').toStdString();
    auto* grid = list.findChild<QTableView*>("grUzivatele");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Jan"));
    EXPECT_TRUE(opravit->isEnabled());
    EXPECT_TRUE(vyjmout->isEnabled());
    // The handler left both password fields alone, so the new user has the empty password.
    EXPECT_TRUE(PasswordMatches(QString(), userList().text("Pwd")));

    // A double-click edits when browsing and chooses in mode 1.
    ui.dialogs << [](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmDetailUzivatele"));
        EXPECT_EQ(d.findChild<QLineEdit*>("edtJmeno")->text(), QStringLiteral("Jan"));
        return int(QDialog::Rejected);
    };
    Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
    // An empty queue shows that the handler ran, so the double-click did open the card.
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_NE(list.result(), QDialog::Accepted);

    TfrmUzivatele choose(1);
    EXPECT_TRUE(choose.findChild<QPushButton*>("btnOK")->isVisibleTo(&choose));
    EXPECT_TRUE(choose.findChild<QPushButton*>("btnOK")->isEnabled());
    auto* chooseGrid = choose.findChild<QTableView*>("grUzivatele");
    Q_EMIT chooseGrid->doubleClicked(chooseGrid->model()->index(0, 0));
    EXPECT_EQ(choose.result(), QDialog::Accepted);
}

} // namespace
