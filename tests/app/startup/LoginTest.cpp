/*
 * Checks the password functions and the login built on them. The stored form of a password is
 * either a salted Argon2id hash or an older scrambled text, and PasswordMatches accepts both. The
 * login tests put users into the Login table and queue the typed passwords before RunLogin; the
 * outcome is read from the application state. No user name is entered, so the password alone
 * decides who is logged in.
 */
#include "app/Login.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/ScriptedWindows.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(Passwords, HashedFormMatchesOnlyTheExactPassword)
{
    const QString stored = ProtectPassword(QStringLiteral("Heslo1"));
    ASSERT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_FALSE(stored.contains("Heslo1"));
    // A new salt each time gives a different text for the same password, so stored forms cannot be
    // compared with each other; PasswordMatches has to do it.
    EXPECT_NE(ProtectPassword(QStringLiteral("Heslo1")), stored); // salted
    EXPECT_TRUE(PasswordMatches(QStringLiteral("Heslo1"), stored));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("heslo1"), stored));
    EXPECT_FALSE(PasswordMatches(QString(), stored));
    // An empty password is hashed like any other and still needs an empty entry to match.
    const QString empty = ProtectPassword(QString());
    EXPECT_TRUE(PasswordMatches(QString(), empty));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("Žluťoučký kůň"),
                                ProtectPassword(QStringLiteral("Žluťoučký kůň"))));
}

TEST(Passwords, OlderScrambledFormIsStillAccepted)
{
    const QString scrambled = scrambleLegacyPassword(QStringLiteral("Tajne"));
    // Scrambling keeps the length: five characters in, five out.
    EXPECT_EQ(scrambled.size(), 5);
    EXPECT_NE(scrambled, QStringLiteral("Tajne"));
    // The form is recognised from the stored text alone, which is how both kinds can stand side by
    // side in the table.
    EXPECT_TRUE(isLegacyPasswordForm(scrambled));
    EXPECT_EQ(unscrambleLegacyPassword(scrambled), QStringLiteral("Tajne"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("Tajne"), scrambled));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("tajne"), scrambled));
    EXPECT_TRUE(PasswordMatches(QString(), QString())); // an empty old-form password
}

// Opens only the global database, since the users are kept there and no firm is needed to log in.
struct LoginFixture : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;
    ScriptedWindows windows;
    void SetUp() override
    {
        resetAppState();
        openNewTestDatabase(db().global, tmp.file("Global.MDB"));
        createGlobalSchema(db().global);
    }
    void TearDown() override
    {
        db().closeAll();
        resetAppState();
    }
    // The password is stored exactly as given, so the caller chooses the form: hashed, scrambled
    // or empty.
    void addUser(int number, const QString& name, const QString& profile, const QString& pwd)
    {
        db().global.execute(
            QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Konfigurace, Pwd) "
                           "VALUES (:UzivID, :Jmeno, :Konfigurace, :Pwd)"),
            {{"UzivID", number}, {"Jmeno", name}, {"Konfigurace", profile}, {"Pwd", pwd}});
    }
};

TEST_F(LoginFixture, NoUsersNoDialog)
{
    EXPECT_EQ(RunLogin(), 0);
    EXPECT_EQ(windows.passwordAsked, 0);
    EXPECT_EQ(app().userNumber, 0);
    EXPECT_TRUE(app().userProfile.isEmpty());
}

TEST_F(LoginFixture, WrongPasswordRepeatsUntilOneMatchesAndCaseMatters)
{
    // Two passwords that differ only in case. "Abc" matches neither and brings the message; "abc"
    // matches Petra alone, although she has the higher number and was added first.
    addUser(2, "Petra", "PETRA", ProtectPassword("abc"));
    addUser(1, "Jan", "JAN", ProtectPassword("ABC"));
    windows.passwordAnswers << "Abc"
                            << "abc";
    ASSERT_EQ(RunLogin(), 0);
    EXPECT_EQ(windows.passwordAsked, 2);
    EXPECT_TRUE(ui.saw("Zadané heslo je chybné (pozor: program rozlišuje velikost písmen)."));
    EXPECT_EQ(app().userName, QStringLiteral("Petra"));
    EXPECT_EQ(app().userProfile, QStringLiteral("PETRA"));
    EXPECT_EQ(app().userNumber, 2);
    EXPECT_EQ(windows.userName, QStringLiteral("Petra"));
}

TEST_F(LoginFixture, OlderFormAndEmptyPasswordLogIn)
{
    addUser(5, "Starý", "STARY", scrambleLegacyPassword("old"));
    addUser(6, "Prázdný", "PRAZDNY", ProtectPassword(QString()));
    // The empty entry must pass over user 5 and find user 6, whose stored hash belongs to an empty
    // password.
    windows.passwordAnswers << QString();
    ASSERT_EQ(RunLogin(), 0);
    EXPECT_EQ(app().userNumber, 6);
    // A second login in the same run replaces the user of the first.
    windows.passwordAnswers << "old";
    ASSERT_EQ(RunLogin(), 0);
    EXPECT_EQ(app().userNumber, 5);
}

TEST_F(LoginFixture, KonecEndsTheProgram)
{
    addUser(1, "Jan", "JAN", ProtectPassword("x"));
    // No password is queued, so the dialog ends without one; the result is not 0 and no user is
    // set.
    EXPECT_NE(RunLogin(), 0);
    EXPECT_EQ(app().userNumber, 0);
}

} // namespace
