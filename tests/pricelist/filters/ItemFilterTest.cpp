/*
 * Checks the price-list item filter in two stages: first the expression text built from its
 * conditions, then the rows that remain once that expression is applied to an item query. The
 * first stage needs no database and compares strings from a table of cases. The second fills six
 * items whose texts are picked for edge cases and compares the descriptions still shown. apply()
 * puts the expression on the dataset, clears its marks and returns whether the filter is on
 * afterwards.
 */
#include "pricelist/ItemFilter.h"
#include "tests/pricelist/filters/PriceListFirm.h"

#include <functional>

namespace {

// Lets a case table build a filter inside an initializer. It starts from the defaults, where no
// condition is ticked but the filter itself is switched on.
ItemFilter with(const std::function<void(ItemFilter&)>& set)
{
    ItemFilter f;
    set(f);
    return f;
}

// Conditions are joined by AND in the order Popis, Katalog, CenSkupina, Dostupnost, Identif.
TEST(ItemFilterExpression, BuildsTheConditionsInTheirOrder)
{
    const struct {
        ItemFilter filter;
        const char* expression;
    } cases[] = {
        {ItemFilter(), ""},
        {with([](ItemFilter& f) {
             // The "any part" switch turns "=" into LIKE with a "*" on both sides of the text.
             f.popisPol = f.popisPolCast = true;
             f.popisPolText = "kabel";
             f.dostupnost = true;
             f.dostupnostIndex = 1;
         }),
         "(Popis LIKE '*kabel*') AND (Dostupnost = 'S')"},
        {with([](ItemFilter& f) {
             // "_A_B_" holds two codes, A and B. Each gets its own OR branch, and the other
             // conditions are repeated in every branch; otherwise an item with code B would pass
             // whatever its Katalog is.
             f.katalog = true;
             f.katalogText = "AB1";
             f.identif = true;
             f.identifText = "_A_B_";
         }),
         "((Katalog = 'AB1') AND (Identif LIKE '*_A_*')) OR ((Katalog = 'AB1') AND (Identif LIKE "
         "'*_B_*'))"},
        {with([](ItemFilter& f) {
             // The branch form stays the same when the codes are the only condition, hence the
             // doubled brackets.
             f.identif = true;
             f.identifText = "_A_B_";
         }),
         "((Identif LIKE '*_A_*')) OR ((Identif LIKE '*_B_*'))"},
        {with([](ItemFilter& f) {
             // Identif ticked without a code looks for items that carry none. It is a plain
             // comparison added at the end, without branches or brackets.
             f.popisPol = true;
             f.popisPolText = "x";
             f.identif = true;
         }),
         "(Popis = 'x') AND Identif = ''"},
        {with([](ItemFilter& f) {
             // The apostrophe is doubled so that it stays inside the quoted text. The "*" typed in
             // "7*" is passed on as it is, between the two added ones. Of the price group only the
             // short code is used; the id 4 does not appear.
             f.popisPol = true;
             f.popisPolText = "O'Brien";
             f.katalog = f.katalogCast = true;
             f.katalogText = "7*";
             f.cenSkup = true;
             f.cenSkupZkratka = "MO";
             f.cenSkupId = 4;
             f.dostupnost = true;
             f.dostupnostIndex = 0;
             f.identif = true;
             f.identifText = "_A_";
         }),
         "((Popis = 'O''Brien') AND (Katalog LIKE '*7**') AND (CenSkupina = 'MO') AND "
         "(Dostupnost = '') AND (Identif LIKE '*_A_*'))"},
        {with([](ItemFilter& f) { f.cenSkup = true; }), "(CenSkupina = '')"},
        {with([](ItemFilter& f) {
             // The index selects a stored letter: 0 is empty, 1 is S and 5 is X.
             f.dostupnost = true;
             f.dostupnostIndex = 5;
         }),
         "(Dostupnost = 'X')"},
        // Unchecked conditions keep their values but are not used.
        {with([](ItemFilter& f) {
             f.popisPolText = "kabel";
             f.katalogText = "AB";
             f.identifText = "_A_";
             f.cenSkupZkratka = "MO";
             f.dostupnostIndex = 2;
             f.katalog = true;
         }),
         "(Katalog = 'AB')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filter.expression(), QString::fromUtf8(c.expression));
}

TEST(ItemFilterExpression, AnyPartNeedsATextWhileTheSwitchIsOn)
{
    // There is no fixture here, so the test needs its own ui to catch the warnings.
    ScriptedUi ui;
    const QString warning =
        "Pokud je zaškrtnutá volba \"jen část\", filtrovací řetězec nesmí být prázdný.";
    ItemFilter f;
    f.popisPol = true; // an empty description without "jen část" looks for an empty one
    EXPECT_TRUE(f.checkBeforeAccept());
    f.popisPolCast = true;
    EXPECT_FALSE(f.checkBeforeAccept());
    // One space is enough: the text is not trimmed before the check.
    f.popisPolText = " ";
    EXPECT_TRUE(f.checkBeforeAccept());
    // The description is fine by now, so this refusal comes from the empty Katalog text alone.
    f.katalog = f.katalogCast = true;
    EXPECT_FALSE(f.checkBeforeAccept());
    // With the filter switched off its conditions are not checked, though Katalog is still
    // incomplete.
    f.active = false;
    EXPECT_TRUE(f.checkBeforeAccept());
    EXPECT_EQ(ui.texts(), (QStringList{warning, warning}));
}

// ---- applied to the price-list window's item query

struct ItemFilterOnItems : PriceListFirm {
    // The base class must go first, because it prepares the database that the items are added to.
    void SetUp() override
    {
        PriceListFirm::SetUp();
        // The rows are listed by ID, so expected results follow this order. "_AB_" must not be
        // taken for code A, the small "s" shows that case is ignored, and "X*1" and "OB'1" carry
        // characters with a meaning in expressions.
        addItem("Kabel CYKY 3x2,5", "CY-325", "_A_", "S", "MO");
        addItem("Jistič 16A", "JB16", "_A_B_", "O");
        addItem("O'Brien svítidlo", "OB'1", "_B_", "");
        addItem("", "X*1", "", "S");
        addItem("Zásuvka 230V", "XA1", "_AB_", "X");
        addItem("kabel UTP", "UTP5", "", "s");
    }
};

TEST_F(ItemFilterOnItems, ConditionsShowTheItemsThatPass)
{
    Dataset& items = openItems();
    // Taken before any filter is applied, as the expected result for the filter without
    // conditions.
    const QStringList all = shown(items);
    const struct {
        ItemFilter filter;
        QStringList shown;
    } cases[] = {
        {ItemFilter(), all}, // the switch alone: everything, yet the filter is on
        {with([](ItemFilter& f) {
             f.popisPol = f.popisPolCast = true;
             f.popisPolText = "KABEL";
         }),
         {"Kabel CYKY 3x2,5", "kabel UTP"}},
        {with([](ItemFilter& f) {
             f.popisPol = true;
             f.popisPolText = "O'Brien svítidlo";
         }),
         {"O'Brien svítidlo"}},
        {with([](ItemFilter& f) { f.popisPol = true; }), {""}},
        // "=" compares the whole text: "*" is an ordinary character there.
        {with([](ItemFilter& f) {
             f.katalog = true;
             f.katalogText = "X*1";
         }),
         {""}},
        {with([](ItemFilter& f) {
             // "B'" is found inside "OB'1", so the doubled apostrophe works with LIKE as well.
             f.katalog = f.katalogCast = true;
             f.katalogText = "B'";
         }),
         {"O'Brien svítidlo"}},
        {with([](ItemFilter& f) {
             f.dostupnost = true;
             f.dostupnostIndex = 0;
         }),
         {"O'Brien svítidlo"}},
        {with([](ItemFilter& f) {
             // S also finds the item stored with a small "s".
             f.dostupnost = true;
             f.dostupnostIndex = 1;
         }),
         {"Kabel CYKY 3x2,5", "", "kabel UTP"}},
        {with([](ItemFilter& f) { f.identif = true; }), {"", "kabel UTP"}},
        // A code is carried anywhere in the string, never as part of another code.
        {with([](ItemFilter& f) {
             // "_A_" is found in "_A_" and "_A_B_" but not in "_AB_", because the underscores
             // delimit each code.
             f.identif = true;
             f.identifText = "_A_";
         }),
         {"Kabel CYKY 3x2,5", "Jistič 16A"}},
        {with([](ItemFilter& f) {
             // Codes A or B alone would let three items through. Availability O is tied to both
             // branches and leaves just one of them.
             f.identif = true;
             f.identifText = "_B_A_";
             f.dostupnost = true;
             f.dostupnostIndex = 2;
         }),
         {"Jistič 16A"}},
        {with([](ItemFilter& f) {
             f.cenSkup = true;
             f.cenSkupZkratka = "mo";
         }),
         {"Kabel CYKY 3x2,5"}},
        {with([](ItemFilter& f) {
             // No price group chosen means items without one, which drops the first item. Of the
             // other five, "UTP5" has no "1" in Katalog.
             f.cenSkup = true;
             f.katalog = f.katalogCast = true;
             f.katalogText = "1";
         }),
         {"Jistič 16A", "O'Brien svítidlo", "", "Zásuvka 230V"}},
    };
    // One dataset serves all cases, so each apply() must also replace the filter of the case
    // before.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.filter.apply(items)) << c.filter.expression().toStdString();
        EXPECT_EQ(items.filter(), c.filter.expression());
        EXPECT_EQ(shown(items), c.shown) << c.filter.expression().toStdString();
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ItemFilterOnItems, QuotesAndWildcardsInTextsCannotChangeTheExpression)
{
    Dataset& items = openItems();
    for (const bool anyPart : {false, true}) {
        ItemFilter f;
        f.popisPol = true;
        f.popisPolCast = anyPart;
        // Were the apostrophes not doubled, this text would close its quotes and add an OR
        // condition of its own. Kept as one literal, it matches no item.
        f.popisPolText = "x') OR (Popis LIKE '*";
        f.dostupnost = true;
        // Availability S alone would show three items, so the empty result is due to the text.
        f.dostupnostIndex = 1;
        EXPECT_TRUE(f.apply(items)) << items.filter().toStdString();
        EXPECT_EQ(shown(items), QStringList()) << items.filter().toStdString();
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ItemFilterOnItems, SwitchOffClearsTheFilterAndEveryAcceptClearsTheMarks)
{
    Dataset& items = openItems();
    ItemFilter f;
    f.popisPol = true;
    f.popisPolText = "Jistič 16A";
    items.setMarked(0, true);
    EXPECT_TRUE(f.apply(items));
    EXPECT_EQ(items.rowCount(), 1);
    EXPECT_EQ(items.markedCount(), 0);

    // Row 0 is now the single row left by the filter; its mark must go as well.
    items.setMarked(0, true);
    EXPECT_TRUE(f.apply(items)); // unchanged conditions clear the marks too
    EXPECT_EQ(items.markedCount(), 0);

    f.active = false;
    // False here means the filter is off, not that something failed.
    EXPECT_FALSE(f.apply(items));
    EXPECT_TRUE(items.filter().isEmpty());
    EXPECT_EQ(items.rowCount(), 6);
    // The filter stays on across a re-read of the list.
    f.active = true;
    ASSERT_TRUE(f.apply(items));
    items.requery();
    EXPECT_EQ(shown(items), QStringList{"Jistič 16A"});
}

TEST_F(ItemFilterOnItems, ExpressionTheListRefusesLeavesTheFilterOff)
{
    // A list without the identifier field cannot take the identifier condition.
    Dataset items;
    // Identif is left out of the query on purpose, so an expression naming it cannot be applied.
    items.setQuery(&db().agenda, "SELECT ID, Popis FROM Zasoby ORDER BY ID");
    items.open();
    ItemFilter earlier;
    earlier.popisPol = true;
    earlier.popisPolText = "Jistič 16A";
    // An earlier filter is in force first, to show what happens to it when the next one is
    // refused.
    ASSERT_TRUE(earlier.apply(items));
    ASSERT_EQ(items.rowCount(), 1);

    ItemFilter f;
    f.identif = true;
    f.identifText = "_A_";
    EXPECT_FALSE(f.apply(items));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Některá položka filtru je vyplněná chybně, nelze aplikovat filtr."});
    // The earlier filter does not come back: after a refusal the list shows all six items.
    EXPECT_TRUE(items.filter().isEmpty());
    EXPECT_EQ(items.rowCount(), 6);
}

} // namespace
