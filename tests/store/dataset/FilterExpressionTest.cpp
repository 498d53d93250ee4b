/*
 * Tests the dataset's filter language from text to visible rows. A table of expressions is run
 * through setFilter on a fresh price list, and the ids left in the view are compared with the
 * expected ones. Further tests call FilterExpression::compile and its Pattern directly, for the
 * error texts and for the matching of LIKE patterns. The last one sets a filter on a dataset that
 * has no fields yet, so parsing and binding to fields happen at different times.
 */
#include "store/FilterExpression.h"
#include "DatasetFixture.h"

#include <gtest/gtest.h>

namespace {

// One filter text, in UTF-8, with the ids it must leave visible. The ids are listed in view order,
// since the lists are compared element by element.
struct FilterCase {
    const char* expression;
    QList<int> ids;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FilterCase. A failing case is then printed as its filter text instead of raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.expression;
}

class FilterGrammar : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterGrammar, SelectsTheExpectedRows)
{
    Dataset ds = priceListFixture();
    QString error;
    ASSERT_TRUE(ds.setFilter(QString::fromUtf8(GetParam().expression), &error))
        << error.toStdString();
    EXPECT_EQ(viewIds(ds), GetParam().ids);
}

// Some results follow from nulls. Row 5 has no Cena: it fails a comparison such as Cena <= 0, and
// NOT Cena > 100 then lets it in. A null text compares as empty, so row 7 passes Popis <> 'jistič
// 16a'. Without parentheses, Stav = 1 gives rows 2 and 8 and Stav = 3 AND SDPH = True gives row 3;
// with them, row 2 falls out as its SDPH is false. A slashed date between # signs is read month
// first, so #1/5/2024# is 5 January.
INSTANTIATE_TEST_SUITE_P(
    Expressions, FilterGrammar,
    ::testing::Values(
        // LIKE: * % ?, letter case, Czech letters, "_" taken literally
        FilterCase{"Popis LIKE '*kabel*'", {1, 6}}, FilterCase{"popis like '*KABEL*'", {1, 6}},
        FilterCase{"[Popis] LIKE 'kabel*'", {1, 6}}, FilterCase{"Popis LIKE '%kabel%'", {1, 6}},
        FilterCase{"Popis LIKE '*16?'", {2}}, FilterCase{"Popis LIKE '?abel*'", {1, 6}},
        FilterCase{"Popis LIKE 'Č*'", {3}}, FilterCase{"Popis LIKE 'c*'", {4}},
        FilterCase{"Popis LIKE '*SVORKA'", {8}}, FilterCase{"Katalog LIKE 'čp*'", {3}},
        FilterCase{"Popis NOT LIKE '*a*'", {3, 7}}, FilterCase{"Identif LIKE '_A_'", {1, 7}},
        FilterCase{"Identif LIKE '*_B_*'", {2, 3}},
        // text equality without regard to case; a null text counts as empty
        FilterCase{"Popis = 'JISTIČ 16a'", {2}},
        FilterCase{"Popis <> 'jistič 16a'", {1, 3, 4, 5, 6, 7, 8}},
        FilterCase{"Katalog = 'ZAS''1'", {5}}, FilterCase{"Identif = ''", {4, 5}},
        FilterCase{"Dostupnost = ''", {3, 7}}, FilterCase{"Popis < 'D'", {3, 7}},
        // numbers
        FilterCase{"Cena > 100", {1, 3, 4}}, FilterCase{"Cena >= 89", {1, 2, 3, 4}},
        FilterCase{"Cena <= 0", {7, 8}}, FilterCase{"Cena = 15.25", {6}},
        FilterCase{"Cena = -3.5", {8}}, FilterCase{"Cena != 0 AND Cena < .5", {8}},
        FilterCase{"ID >= 7", {7, 8}}, FilterCase{"Stav = '3'", {3, 5}},
        // NULL
        FilterCase{"Cena = NULL", {5}}, FilterCase{"Cena IS NULL", {5}},
        FilterCase{"Cena IS NOT NULL", {1, 2, 3, 4, 6, 7, 8}},
        FilterCase{"Cena <> NULL", {1, 2, 3, 4, 6, 7, 8}}, FilterCase{"Popis IS NULL", {7}},
        // yes/no
        FilterCase{"SDPH = True", {1, 3, 4, 8}}, FilterCase{"SDPH = -1", {1, 3, 4, 8}},
        FilterCase{"SDPH = 'False'", {2, 5, 6}}, FilterCase{"SDPH <> 1", {2, 5, 6}},
        // dates: a date without time is a whole day
        FilterCase{"Datum = 5.1.2024", {1, 2}}, FilterCase{"Datum = #2024-01-05#", {1, 2}},
        FilterCase{"Datum >= '5.1.2024' AND Datum <= '6.1.2024'", {1, 2, 3}},
        FilterCase{"Datum <= 5.1.2024", {1, 2, 5, 6}}, FilterCase{"Datum < 5.1.2024", {5, 6}},
        FilterCase{"Datum > #1/5/2024#", {3, 7, 8}}, FilterCase{"Datum = #5.1.2024 10:30#", {1}},
        FilterCase{"Datum >= 01.02.24", {8}}, FilterCase{"DatUM = NULL", {4}},
        // AND binds tighter than OR; NOT; parentheses
        FilterCase{"Stav = 1 OR Stav = 3 AND SDPH = True", {2, 3, 8}},
        FilterCase{"(Stav = 1 OR Stav = 3) AND SDPH = True", {3, 8}},
        FilterCase{"NOT (Popis LIKE '*kabel*' OR Popis LIKE '*svorka*')", {2, 3, 4, 5, 7}},
        FilterCase{"NOT Cena > 100", {2, 5, 6, 7, 8}}, FilterCase{"not not Stav = 0", {1, 7}},
        FilterCase{"(Popis LIKE '*kabel*') AND (Dostupnost = 'S')", {1, 6}},
        FilterCase{"((Katalog = 'JB16') AND (Identif LIKE '_A_B_')) OR ((Katalog = 'JB16') AND "
                   "(Identif LIKE '_B_'))",
                   {2}},
        FilterCase{"   ", {1, 2, 3, 4, 5, 6, 7, 8}}));

TEST(FilterExpression, RejectsMalformedTextAndKeepsThePreviousFilter)
{
    // Besides broken syntax, the list holds well-formed comparisons the field type does not allow:
    // LIKE on a number, > on a yes/no field, a # date against a text. NULL may stand after = and
    // <>, as the cases above show, but not after >.
    const char* malformed[] = {
        "Popis LIKE",
        "Popis = 'abc",
        "(Popis = 'a'",
        "Popis = 'a')",
        "Neznamo = 1",
        "Cena = 'abc'",
        "Cena LIKE '*1*'",
        "Datum = #32.1.2024#",
        "Datum = #5.1.2024",
        "Popis 'a'",
        "Cena > NULL",
        "SDPH > 0",
        "Popis = 'a' AND",
        "Popis = 'a' ; Stav = 1",
        "= 5",
        "Cena = 1.2.3.4",
        "Cena = 12abc",
        "Popis LIKE 5",
        "Datum = 'včera'",
        "Popis = #1.1.2024#",
        "[Popis = 'a'",
        "Cena IS 5",
        "Cena = -",
        "Stav = 1 OR OR Stav = 2",
    };
    Dataset ds = priceListFixture();
    ASSERT_TRUE(ds.setFilter(QStringLiteral("Stav = 3")));
    for (const char* text : malformed) {
        // Declared inside the loop so that a message left by the previous text cannot satisfy the
        // check below.
        QString error;
        EXPECT_FALSE(ds.setFilter(QString::fromUtf8(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
        EXPECT_EQ(ds.filter(), QStringLiteral("Stav = 3")) << text;
        EXPECT_EQ(viewIds(ds), (QList<int>{3, 5})) << text;
    }
}

TEST(FilterExpression, ErrorsNameTheFaultInCzech)
{
    // compile needs just the field list, no dataset. Nazev is missing from it, and Cena is a
    // number, so 'levná' cannot be read as its value.
    const QList<FieldDef> fields = {{"Popis", FieldType::String}, {"Cena", FieldType::Double}};
    EXPECT_EQ(FilterExpression::compile(QStringLiteral("Nazev = 'x'"), fields).error(),
              QStringLiteral("Filtr obsahuje neznámé pole \"Nazev\"."));
    EXPECT_EQ(FilterExpression::compile(QStringLiteral("Cena = 'levná'"), fields).error(),
              QStringLiteral("Hodnotu 'levná' nelze ve filtru porovnat s polem \"Cena\"."));
    EXPECT_EQ(FilterExpression::compile(QStringLiteral("(Popis = 'a'"), fields).error(),
              QStringLiteral("Ve filtru chybí uzavírací závorka k závorce na pozici 1."));
    // Deep nesting is refused, not a stack overflow.
    const QString deep = QString(5000, QLatin1Char('(')) + QStringLiteral("Cena = 1") +
                         QString(5000, QLatin1Char(')'));
    EXPECT_EQ(FilterExpression::compile(deep, fields).error(),
              QStringLiteral("Výraz filtru je příliš složitý."));
}

TEST(FilterExpression, LikePatterns)
{
    // A pattern has to cover the whole text, so "abc" does not match "abcd" and the empty pattern
    // matches just the empty text. "*ab*ab" on "xabyab" needs the first * to take "x" and the
    // second "y"; on "xab" there is no second "ab" left.
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*", "", true},
        {"*", "cokoli", true},
        {"", "", true},
        {"", "a", false},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"a*c", "abbbc", true},
        {"a*c", "abbbcd", false},
        {"a*b*c", "aXbYbZc", true},
        {"*ab*ab", "xabyab", true},
        {"*ab*ab", "xab", false},
        {"??", "žš", true},
        {"??", "ž", false},
        {"ŽLUŤOUČKÝ*", "žluťoučký kůň", true},
        {"*kůň", "ŽLUŤOUČKÝ KŮŇ", true},
        {"*?ň", "ň", false},
        {"a?*", "a😀", true}, // ? takes a whole character outside the basic plane
        {"a?", "a😀", true},
        {"a??", "a😀", false},
        {"_A_", "xAy", false},
        {"100%", "100 Kč", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterExpression::Pattern(QString::fromUtf8(c.pattern))
                      .matches(QString::fromUtf8(c.text)),
                  c.match)
            << c.pattern << " ~ " << c.text;
}

TEST(FilterExpression, SetBeforeTheFieldsExistBindsWhenTheyArrive)
{
    const Dataset filled = priceListFixture();
    Dataset ds;
    QString error;
    // Syntax is checked even with no fields to look names up in; the unknown Cena below is
    // accepted for now.
    EXPECT_FALSE(ds.setFilter(QStringLiteral("Cena >"), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(ds.setFilter(QStringLiteral("Cena > 100")));
    ds.setFields(filled.fields());
    EXPECT_EQ(ds.filter(), QStringLiteral("Cena > 100"));
    for (const double price : {50.0, 150.0}) {
        const int row = ds.appendRow();
        ds.setValue(row, QStringLiteral("Cena"), price);
    }
    // The rows got their prices after they were appended, so the view is built again; of 50 and
    // 150 the second alone passes.
    ds.rebuildView();
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.number(0, QStringLiteral("Cena")), 150.0);
    // A structure without the field drops the filter rather than hiding every row.
    ds.setFields({{"Nazev", FieldType::String}});
    EXPECT_TRUE(ds.filter().isEmpty());
}

} // namespace
