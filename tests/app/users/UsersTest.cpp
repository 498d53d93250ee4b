/*
 * Tests adding, editing and deleting users without any window: EditUser is given a card function
 * that plays back queued answers, and ScriptedUi records the messages. One EditUser call may show
 * the card several times, since a refused entry reopens it with the entered values; the call ends
 * when a save succeeds, a save fails or the card returns false. Results are checked both in the
 * open user list, whose current row is the one edited or deleted, and directly in the Login table.
 */
#include "app/Users.h"
#include "app/Login.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QQueue>

namespace {

// Compared as whole texts, so a change of wording in the user code has to be repeated here.
const QString kDuplicatePassword =
    QStringLiteral("Zadané heslo již existuje. Heslo musí být jedinečné, zadejte jiné.");
const QString kDuplicateNumber = QStringLiteral(
    "Zadané ID uživatele již existuje. Toto číslo musí být jedinečné, zadejte jiné.");

struct UsersFixture : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    // Each card call takes the next answer; the values it was shown are recorded.
    QQueue<std::function<bool(UserValues&)>> answers;
    QList<UserValues> shown;
    // Records the values before an answer changes them. With no answer left it returns false,
    // which counts as cancelling, so a refused entry with nothing queued behind it makes EditUser
    // return 0 instead of looping.
    UserCardFn card = [this](UserValues& v, bool) {
        shown << v;
        return !answers.isEmpty() && answers.dequeue()(v);
    };

    void SetUp() override
    {
        resetAppState();
        openNewTestDatabase(db().global, tmp.file("Global.MDB"));
        createGlobalSchema(db().global);
    }
    void TearDown() override
    {
        userList().close();
        db().closeAll();
        resetAppState();
    }
    // Writes straight to the table, past the checks of EditUser, so pwd must already be in a
    // stored form. The tests call it before the list query is opened, which is how the rows get
    // into the list.
    void addRow(int number, const QString& name, const QString& pwd)
    {
        db().global.execute(QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Konfigurace, Pwd) "
                                           "VALUES (:UzivID, :Jmeno, 'P', :Pwd)"),
                            {{"UzivID", number}, {"Jmeno", name}, {"Pwd", pwd}});
    }
    QString storedPwd(int number)
    {
        return db()
            .global.scalar("SELECT Pwd FROM Login WHERE UzivID = :N", {{"N", number}})
            .toString();
    }
    // Builds an answer that fills both password fields alike and confirms the card. A number of 0
    // leaves the user number the card was opened with. The arguments are captured by value because
    // the answer runs after this call has returned.
    static std::function<bool(UserValues&)> enter(const QString& name, const QString& pwd,
                                                  qint64 number = 0)
    {
        return [=](UserValues& v) {
            v.jmeno = name;
            v.heslo = v.potvrzeni = pwd;
            if (number)
                v.uzivId = number;
            return true;
        };
    }
    void openAt(int number)
    {
        OpenUserListQuery();
        ASSERT_TRUE(userList().locate("UzivID", number));
    }
};

// Blanks alone do not make a name, and the passwords are compared exactly, so "Heslo" against
// "heslo" fails while two empty ones pass. Each failure gives exactly one message.
TEST(UserCardChecks, NameRequiredAndPasswordsMustAgreeExactly)
{
    struct Case {
        const char* name;
        const char* heslo;
        const char* potvrzeni;
        const char* message; // nullptr: passes
    } cases[] = {
        {"", "a", "a", "Zadejte jméno uživatele."},
        {"  ", "", "", "Zadejte jméno uživatele."},
        {"Jan", "Heslo", "heslo",
         "Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen)."},
        {"Jan", "", "x",
         "Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen)."},
        {"Jan", "", "", nullptr},
        {"Jan", "Heslo", "Heslo", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh ScriptedUi for each case keeps the messages of earlier cases out of the
        // comparison.
        ScriptedUi ui;
        UserValues v;
        v.jmeno = QString::fromUtf8(c.name);
        v.heslo = QString::fromUtf8(c.heslo);
        v.potvrzeni = QString::fromUtf8(c.potvrzeni);
        EXPECT_EQ(checkUserCard(v), c.message == nullptr) << c.name << "/" << c.heslo;
        EXPECT_EQ(ui.texts(),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
}

TEST_F(UsersFixture, PasswordsDifferingInCaseAreBothAcceptedAndNewRowBecomesCurrent)
{
    OpenUserListQuery();
    answers << enter("Jan", "Heslo");
    ASSERT_EQ(EditUser(CardMode::New, card), 1);
    EXPECT_EQ(shown.first().uzivId, 1); // the first user number proposed
    answers << enter("Petra", "heslo");
    ASSERT_EQ(EditUser(CardMode::New, card), 1);
    EXPECT_EQ(shown.last().uzivId, 2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join('|').toStdString();

    EXPECT_EQ(userList().rowCount(), 2);
    EXPECT_EQ(userList().text("Jmeno"), QStringLiteral("Petra"));
    const QString jan = storedPwd(1), petra = storedPwd(2);
    // A new Argon2 hash has its own salt, so a password is checked with PasswordMatches and not by
    // comparing stored texts.
    EXPECT_TRUE(jan.startsWith("$argon2"));
    EXPECT_TRUE(PasswordMatches("Heslo", jan));
    EXPECT_FALSE(PasswordMatches("heslo", jan));
    EXPECT_TRUE(PasswordMatches("heslo", petra));
}

TEST_F(UsersFixture, DuplicatePasswordIsRefusedAgainstOtherUsersOnly)
{
    addRow(1, "Jan", ProtectPassword("tajne"));
    addRow(2, "Eva", scrambleLegacyPassword("stare"));
    OpenUserListQuery();

    // Adding: both the hashed and the older form are compared; the card reopens
    // with what was entered.
    answers << enter("Petra", "tajne") << enter("Petra", "stare") << enter("Petra", "nove");
    // A single call consumes all three answers: "tajne" collides with Jan's hash, "stare" with
    // Eva's older form, and "nove" is saved as user 3, the highest number plus one.
    ASSERT_EQ(EditUser(CardMode::New, card), 1);
    EXPECT_EQ(ui.texts(), (QStringList{kDuplicatePassword, kDuplicatePassword}));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1].jmeno, QStringLiteral("Petra"));
    EXPECT_EQ(shown[1].heslo, QStringLiteral("tajne"));
    EXPECT_TRUE(PasswordMatches("nove", storedPwd(3)));

    // Editing: the user's own password again is not a duplicate; another's is.
    ui.clear();
    // The list still stands on the new user 3, so it has to be moved back to Jan before editing.
    openAt(1);
    answers << enter("Jan", "stare");
    EXPECT_EQ(EditUser(CardMode::Edit, card), 0); // refused, then cancelled
    EXPECT_EQ(ui.texts(), QStringList{kDuplicatePassword});
    ui.clear();
    answers << enter("Jan K.", "tajne");
    ASSERT_EQ(EditUser(CardMode::Edit, card), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(userList().text("Jmeno"), QStringLiteral("Jan K."));
    EXPECT_TRUE(PasswordMatches("tajne", storedPwd(1)));
}

TEST_F(UsersFixture, DuplicateUserNumberIsRefusedWhenAdding)
{
    addRow(7, "Jan", ProtectPassword("a"));
    OpenUserListQuery();
    // 7 is taken, so the card comes back; 3 is accepted although it is lower than the proposed 8,
    // since a number has to be free, not the highest.
    answers << enter("Petra", "b", 7) << enter("Petra", "b", 3);
    ASSERT_EQ(EditUser(CardMode::New, card), 1);
    EXPECT_EQ(shown.first().uzivId, 8); // highest + 1
    EXPECT_EQ(ui.texts(), QStringList{kDuplicateNumber});
    EXPECT_EQ(shown[1].uzivId, 7); // reopened with the entered number
    EXPECT_EQ(db().global.scalar("SELECT COUNT(*) FROM Login WHERE UzivID = 3").toInt(), 1);
}

TEST_F(UsersFixture, EmptyPasswordIsValidAndEmptyFieldsKeepThePassword)
{
    OpenUserListQuery();
    answers << enter("Jan", "");
    ASSERT_EQ(EditUser(CardMode::New, card), 1);
    const QString stored = storedPwd(1);
    EXPECT_TRUE(stored.startsWith("$argon2"));
    EXPECT_TRUE(PasswordMatches(QString(), stored));

    // A second user with an empty password would share it.
    answers << enter("Petra", "");
    // The refusal reopens the card, the queue is empty by then, and the call ends as cancelled.
    EXPECT_EQ(EditUser(CardMode::New, card), 0);
    EXPECT_EQ(ui.texts(), QStringList{kDuplicatePassword});

    // Editing with both fields empty: the fields start empty and the hash stays.
    ui.clear();
    openAt(1);
    answers << [](UserValues& v) {
        v.konfigurace = "jan";
        return true;
    };
    ASSERT_EQ(EditUser(CardMode::Edit, card), 1);
    EXPECT_TRUE(shown.last().heslo.isEmpty());
    // Equal texts prove that the password was not hashed again, since a new salt would have
    // changed the stored string.
    EXPECT_EQ(storedPwd(1), stored);
    // The profile is put in upper case when saving too, not just by the card's field.
    EXPECT_EQ(userList().text("Konfigurace"), QStringLiteral("JAN"));
}

TEST_F(UsersFixture, OlderFormIsRewrittenAsHashWhenTheUserIsSaved)
{
    addRow(1, "Jan", scrambleLegacyPassword("Tajne"));
    addRow(2, "Eva", scrambleLegacyPassword("Jine"));
    openAt(1);
    // Empty fields keep the password but not its old form: saving still replaces it with a hash,
    // and the case of the letters survives the change.
    answers << enter("Jan", "");
    ASSERT_EQ(EditUser(CardMode::Edit, card), 1);
    const QString rewritten = storedPwd(1);
    EXPECT_TRUE(rewritten.startsWith("$argon2"));
    EXPECT_TRUE(PasswordMatches("Tajne", rewritten));
    EXPECT_FALSE(PasswordMatches("tajne", rewritten));
    EXPECT_EQ(storedPwd(2), scrambleLegacyPassword("Jine")); // others untouched
}

TEST_F(UsersFixture, LoggedInUserCannotBeDeletedAnotherCan)
{
    addRow(1, "Jan", ProtectPassword("a"));
    addRow(2, "Eva", ProtectPassword("b"));
    addRow(3, "Petra", ProtectPassword("c"));
    app().userNumber = 2;
    openAt(2);
    // The single message shows that the logged-in user is refused before any confirmation is
    // asked. -1 stands for nothing deleted, whether refused or declined, and 0 for a deletion.
    EXPECT_EQ(DeleteUser(), -1);
    EXPECT_EQ(ui.texts(), QStringList{"Aktuálně přihlášeného uživatele nelze mazat."});

    ui.clear();
    ASSERT_TRUE(userList().locate("UzivID", 1));
    ui.confirmAnswers << false;
    EXPECT_EQ(DeleteUser(), -1);
    EXPECT_EQ(ui.texts(), QStringList{"Opravdu chcete vyjmout označeného uživatele ?"});
    ui.confirmAnswers << true;
    ASSERT_EQ(DeleteUser(), 0);
    EXPECT_EQ(db().global.scalar("SELECT COUNT(*) FROM Login").toInt(), 2);
    EXPECT_EQ(userList().rowCount(), 2);
    EXPECT_EQ(userList().integer("UzivID"), 2); // the neighbour
}

TEST_F(UsersFixture, UserRemovedElsewhereIsReportedNotSaved)
{
    addRow(1, "Jan", ProtectPassword("a"));
    addRow(2, "Eva", ProtectPassword("b"));
    openAt(1);
    // The open list still holds the row it read earlier, so only the refresh inside EditUser can
    // notice the loss.
    db().global.execute("DELETE FROM Login WHERE UzivID = 1");
    EXPECT_EQ(EditUser(CardMode::Edit, card), 0); // the refresh finds it gone: no card
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::MessageKind::Warning);

    // Removed while the card was open: the failed save is reported.
    ui.clear();
    openAt(2);
    answers << [](UserValues& v) {
        // Runs after the refresh has succeeded and before the save, which is the one gap the
        // refresh cannot cover.
        db().global.execute("DELETE FROM Login WHERE UzivID = 2");
        v.heslo = v.potvrzeni = "c";
        return true;
    };
    EXPECT_EQ(EditUser(CardMode::Edit, card), 0);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Error),
              QStringList{"Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala."});
    // The failed save has not put the removed row back.
    EXPECT_EQ(db().global.scalar("SELECT COUNT(*) FROM Login").toInt(), 0);
}

} // namespace
