/*
 * Checks the text form in which an item carries its identifiers, a "_" before, between and after
 * the codes, and the functions that read, build and change it. The later tests load such a string
 * into the editor's table, change the rows and turn them back into a string. The 255-character
 * limit is enforced only on that last step: ChangeIdentifierList may return a longer string, and
 * its caller has to check.
 */
#include "pricelist/Identifiers.h"
#include "store/Dataset.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedUi.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

TEST(IdentifierString, ParsesCodesInOrderAndStopsAtAnEmptyCode)
{
    // A code counts only when it stands between two separators, and reading ends at the first
    // empty one. "_A__B_" therefore yields just A, although B is properly enclosed.
    const struct {
        const char* string;
        QStringList codes;
    } cases[] = {
        {"", {}},
        {"_A_", {"A"}},
        {"_A_B_", {"A", "B"}},
        {"_KABEL_Ř1_X-2_", {"KABEL", "Ř1", "X-2"}},
        {"A_B_", {"B"}},   // text before the first "_" is not a code
        {"_A_B", {"A"}},   // nor text after the last
        {"_A__B_", {"A"}}, // an empty code ends the reading
        {"_", {}},
        {"no separators", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseIdentifierString(QString::fromUtf8(c.string)), c.codes) << c.string;
}

TEST(IdentifierString, BuildsWithSeparatorsAroundEveryCode)
{
    // An empty list must give an empty string, not "_", so that an item without identifiers stays
    // recognisable by an empty text.
    EXPECT_EQ(buildIdentifierString({}), "");
    EXPECT_EQ(buildIdentifierString({"A"}), "_A_");
    EXPECT_EQ(buildIdentifierString({"A", "B", "C"}), "_A_B_C_");
}

TEST(IdentifierString, ChangeAddsAndRemovesCodes)
{
    // Both strings are split into codes and compared as whole codes in upper case. Added codes go
    // to the end in their given order, and a code already there is skipped: "_A_B_" with "_A_"
    // stays the same.
    const struct {
        const char* current;
        const char* codes;
        int action;
        const char* result;
    } cases[] = {
        {"_A_B_", "_A_", AddIdentifiers, "_A_B_"},
        {"_A_B_", "_C_", AddIdentifiers, "_A_B_C_"},
        {"", "_C_", AddIdentifiers, "_C_"},
        {"_a_", "_b_", AddIdentifiers, "_A_B_"}, // both taken in upper case
        {"_A_", "_a_", AddIdentifiers, "_A_"},
        {"_AB_", "_A_B_", AddIdentifiers, "_AB_A_B_"}, // A is not carried by AB
        {"_A_B_", "_B_", RemoveIdentifiers, "_A_"},
        {"_A_B_", "_A_B_", RemoveIdentifiers, ""},
        {"_A_B_", "_b_", RemoveIdentifiers, "_A_"},
        {"_AB_A_", "_A_", RemoveIdentifiers, "_AB_"}, // whole codes only
        {"_A_A_B_", "_A_", RemoveIdentifiers, "_B_"}, // every occurrence
        {"_A_B_", "_X_", RemoveIdentifiers, "_A_B_"},
        {"", "_X_", RemoveIdentifiers, ""},
        {"", "X", AddIdentifiers, ""}, // no code in the codes string
    };
    for (const auto& c : cases) {
        // The flag reports that there was a codes string to work with, not that the result
        // differs. It becomes true even for removing X from "_A_B_", where nothing changes.
        bool changed = false;
        EXPECT_EQ(ChangeIdentifierList(c.current, c.codes, c.action, &changed), c.result)
            << c.current << " " << c.action << " " << c.codes;
        EXPECT_TRUE(changed);
    }
}

TEST(IdentifierString, EmptyCodesLeaveTheStringAsItWasAndReportFailure)
{
    bool changed = true;
    // The lower-case "a" survives: with no codes given the string is returned as it came, without
    // the conversion to upper case seen above. The flag is preset to true to show that it is
    // really reset.
    EXPECT_EQ(ChangeIdentifierList("_a_B_", "", AddIdentifiers, &changed), "_a_B_");
    EXPECT_FALSE(changed);
    changed = true;
    EXPECT_EQ(ChangeIdentifierList("_A_", "", RemoveIdentifiers, &changed), "_A_");
    EXPECT_FALSE(changed);
}

TEST(IdentifierString, AddingPastTheLimitIsLeftToTheCallerToRefuse)
{
    QStringList codes;
    for (int i = 0; i < 23; ++i)
        codes << QStringLiteral("K%1").arg(i, 9, 10, QLatin1Char('0'));
    const QString full = buildIdentifierString(codes);
    // Each ten-character code takes 11 places with its separator, plus one for the leading "_": 23
    // * 11 + 1 = 254. One more such code makes 265, which is over the limit.
    ASSERT_EQ(full.size(), 23 * 11 + 1);
    const QString more = ChangeIdentifierList(full, "_ABCDEFGHIJ_", AddIdentifiers);
    EXPECT_EQ(more.size(), 265);
    EXPECT_GT(more.size(), kIdentifierStringLimit);
}

// ---- the editor's table

TEST(IdentifierTable, RemovingCodesYieldsTheShorterStringOrNone)
{
    ScriptedUi ui;
    Dataset table(identifierTableFields());
    loadIdentifierTable(table, "_A_B_");
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.currentRow(), 0);
    // B moves up to row 0, so the same call further down removes it too.
    table.removeRow(0);
    QString string = "unchanged";
    ASSERT_TRUE(identifierStringOfTable(table, string));
    EXPECT_EQ(string, "_B_");
    table.removeRow(0);
    // An empty table is a valid state: the call succeeds and overwrites the previous "_B_" with an
    // empty string.
    ASSERT_TRUE(identifierStringOfTable(table, string));
    EXPECT_EQ(string, "");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(IdentifierTable, ACodeAlreadyListedIsNotAddedTwice)
{
    ScriptedUi ui;
    Dataset table(identifierTableFields());
    loadIdentifierTable(table, "_KABEL_");
    // The comparison ignores case, while the message quotes the code as it was passed in.
    EXPECT_FALSE(appendIdentifierCode(table, "kabel"));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information),
              QStringList{"Zkratka \"kabel\" již v seznamu existuje."});
    EXPECT_TRUE(appendIdentifierCode(table, "LED"));
    QString string;
    ASSERT_TRUE(identifierStringOfTable(table, string));
    EXPECT_EQ(string, "_KABEL_LED_");
}

TEST(IdentifierTable, StringsOfUpTo255CharactersPassAndLongerOnesAreRefused)
{
    ScriptedUi ui;
    const auto tenCharacters = [](int i) {
        return QStringLiteral("K%1").arg(i, 9, 10, QLatin1Char('0'));
    };
    Dataset table(identifierTableFields());
    loadIdentifierTable(table, "");
    // Reaches the limit exactly: 22 codes of ten characters take 22 * 11 + 1 = 243 places, and two
    // codes of five add 6 each, which makes 255.
    for (int i = 0; i < 22; ++i)
        ASSERT_TRUE(appendIdentifierCode(table, tenCharacters(i)));
    ASSERT_TRUE(appendIdentifierCode(table, "AAAAA"));
    ASSERT_TRUE(appendIdentifierCode(table, "BBBBB"));
    QString string;
    ASSERT_TRUE(identifierStringOfTable(table, string));
    EXPECT_EQ(string.size(), 255);
    EXPECT_TRUE(ui.messages.isEmpty());

    // Twenty-four codes of ten characters make 265 characters.
    table.removeRow(23);
    // The two short codes are removed from the end, so the index 22 is still right after row 23
    // has gone.
    table.removeRow(22);
    ASSERT_TRUE(appendIdentifierCode(table, tenCharacters(22)));
    ASSERT_TRUE(appendIdentifierCode(table, tenCharacters(23)));
    QString refused = "kept";
    // The limit is tested when the string is built, not when a code is added, so both additions
    // succeed and the failure appears here. The output variable keeps its old value.
    EXPECT_FALSE(identifierStringOfTable(table, refused));
    EXPECT_EQ(refused, "kept");
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Maximální délka řetězce (včetně separátorů) může být 255. Vymažte "
                          "některé položky ze seznamu."});
}

} // namespace
