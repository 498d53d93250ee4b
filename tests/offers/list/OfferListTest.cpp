// The offer list's logic: the filter built from the dialog's settings and applied
// by the list's own filter engine, the row colours and the expired rule, opening
// and sorting, deleting under the lock and refresh tests, and the sums.
#include "tests/offers/list/OfferListFixture.h"

#include "store/DataAccess.h"
#include "tests/support/TestDatabase.h"

#include <QLocale>

using Kind = Ui::MessageKind;

namespace {

// Both delete paths, single and marked, are expected to give this exact text when an offer is
// locked, so the two tests share one constant.
const QString kInUse =
    QStringLiteral("Záznam není možné smazat - je právě používán jiným uživatelem.");

// Leaving out the time gives midnight, so at(2024, 3, 1) is the very start of 1 March, the
// earliest moment a filter from that day must still include.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

struct OfferListTest : OfferListFixture {};

// ---- the filter expression

struct ExpressionCase {
    // Printed with a failed expectation to tell which entry of the table broke, as the loop itself
    // gives no other clue.
    const char* name;
    OfferFilter filter;
    const char* expected;
};

// A plain TEST, because the expression is built from the filter's own values and needs neither a
// store nor an open list.
TEST(OfferFilterExpression, EachConditionInTheDialogsOrder)
{
    // Switches on the whole set of conditions to pin the order in which they are joined. Pending
    // asks for an empty DatVyrizeni and settled asks for a range in the same field, so no row
    // could match. The case checks the text and is not meant to select anything.
    OfferFilter all;
    all.byState = true;
    all.state = 6;
    all.pending = true;
    all.byFirm = true;
    all.firmId = 42;
    all.byFirmText = true;
    all.firmText = QStringLiteral("Alfa");
    all.byIssued = true;
    all.issuedFrom = QDate(2024, 2, 1);
    all.issuedTo = QDate(2024, 2, 29);
    all.byValidity = true;
    all.validFrom = QDate(2024, 3, 1);
    all.validTo = QDate(2024, 12, 31);
    all.bySettled = true;
    all.settledFrom = QDate(2025, 1, 5);
    all.settledTo = QDate(2025, 1, 6);
    all.byDescription = true;
    all.descriptionText = QStringLiteral("kabel");
    all.byAmount = true;
    all.amountWithVat = true;
    all.amountFrom = 0.5;
    // One million must come out as 1000000; a general number format could turn it into exponent
    // notation.
    all.amountTo = 1e6;

    // The expected texts fix the notation the engine has to parse: dates without leading zeros, a
    // decimal point whatever the locale, no trailing zeros (1000, 1234.5), rounding to four
    // decimals (99999.12346 gives 99999.1235) and a quote inside a text doubled, so that O'Neil
    // does not end the literal early.
    const ExpressionCase cases[] = {
        {"nothing checked", OfferFilter{}, ""},
        {"state closed and pending", OfferFilter{.byState = true, .state = 3, .pending = true},
         "IDStav = 3 AND DatVyrizeni = NULL"},
        {"firm from the address list", OfferFilter{.byFirm = true, .firmId = 17}, "AdrCislo = 17"},
        {"firm text with a quote", OfferFilter{.byFirmText = true, .firmText = "O'Neil & syn"},
         "AdrNazev LIKE '*O''Neil & syn*'"},
        {"issue dates as whole days",
         OfferFilter{
             .byIssued = true, .issuedFrom = QDate(2024, 2, 1), .issuedTo = QDate(2024, 2, 29)},
         "DatVystaveni >= 1.2.2024 AND DatVystaveni <= 29.2.2024"},
        {"amount without VAT, integral bounds",
         OfferFilter{
             .byAmount = true, .amountWithVat = false, .amountFrom = 1000, .amountTo = 2000},
         "CelkemBDPH >= 1000 AND CelkemBDPH <= 2000"},
        {"amount with VAT, four decimals at most",
         OfferFilter{.byAmount = true,
                     .amountWithVat = true,
                     .amountFrom = 1234.5,
                     .amountTo = 99999.12346},
         "Celkem >= 1234.5 AND Celkem <= 99999.1235"},
        {"negative amount", OfferFilter{.byAmount = true, .amountFrom = -10.25, .amountTo = 0},
         "Celkem >= -10.25 AND Celkem <= 0"},
        {"every condition", all,
         "IDStav = 6 AND DatVyrizeni = NULL AND AdrCislo = 42 AND AdrNazev LIKE '*Alfa*' AND "
         "DatVystaveni >= 1.2.2024 AND DatVystaveni <= 29.2.2024 AND DatPlatnosti >= 1.3.2024 "
         "AND DatPlatnosti <= 31.12.2024 AND DatVyrizeni >= 5.1.2025 AND DatVyrizeni <= "
         "6.1.2025 AND Popis LIKE '*kabel*' AND Celkem >= 0.5 AND Celkem <= 1000000"},
    };
    // A workstation with a decimal comma writes the same expression.
    const QLocale saved;
    // The default locale belongs to the whole process, so it is put back after the loop. The loop
    // uses EXPECT, which carries on after a failure; an ASSERT would return early and leave the
    // Czech locale to the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    for (const ExpressionCase& c : cases)
        EXPECT_EQ(c.filter.expression(), QString::fromUtf8(c.expected)) << c.name;
    QLocale::setDefault(saved);
}

// The four rows sit on or just beside the bounds used below, so a comparison that is off by a
// cent, a minute or a day changes the listed rows.
TEST_F(OfferListTest, FilterSelectsTheRowsOfEachCondition)
{
    // N1 lies exactly on the lower bounds: 1000 without VAT, 1210 with VAT, issued at midnight. It
    // is also the one row with address 7.
    offer({.doklad = "N1",
           .firm = "Alfa s.r.o.",
           .state = 0,
           .withoutVat = 1000,
           .withVat = 1210,
           .issued = at(2024, 3, 1),
           .valid = at(2024, 3, 31),
           .address = 7});
    // Issued at 15:30, so a filter up to 5 March finds it only if the upper bound covers the whole
    // day rather than its midnight. Its 2000 without VAT equals the upper bound, and the
    // apostrophe in the description tests the doubled quote in the engine.
    offer({.doklad = "N2",
           .firm = "Beta a.s.",
           .state = 3,
           .withoutVat = 2000,
           .withVat = 2420,
           .issued = at(2024, 3, 5, 15, 30),
           .settled = at(2024, 3, 10),
           .popis = "Kabeláž pro O'Neil"});
    // One cent above the amount bounds, and closed like N2 but without a settlement date, which
    // makes it the single match for closed and pending.
    offer({.doklad = "N3",
           .firm = "Gama",
           .state = 3,
           .withoutVat = 2000.01,
           .withVat = 2420.01,
           .issued = at(2024, 3, 6)});
    // One cent below the lower amounts and issued one minute before 1 March, so both lower bounds
    // must leave it out. The capitals in ALFA test matching regardless of case.
    offer({.doklad = "N4",
           .firm = "ALFA servis",
           .state = 5,
           .withoutVat = 999.99,
           .withVat = 1209.99,
           .issued = at(2024, 2, 29, 23, 59),
           .settled = at(2024, 3, 1, 8, 0)});
    offerList().open();
    // An ASSERT, since with a wrong starting set the cases below would fail for reasons that have
    // nothing to do with the filter.
    ASSERT_EQ(list().rowCount(), 4);

    struct Case {
        const char* name;
        OfferFilter filter;
        QStringList rows;
    };
    const Case cases[] = {
        {"closed and pending", {.byState = true, .state = 3, .pending = true}, {"N3"}},
        {"issued on one day, whatever the time",
         {.byIssued = true, .issuedFrom = QDate(2024, 3, 5), .issuedTo = QDate(2024, 3, 5)},
         {"N2"}},
        {"issued over days, both included",
         {.byIssued = true, .issuedFrom = QDate(2024, 3, 1), .issuedTo = QDate(2024, 3, 6)},
         {"N1", "N2", "N3"}},
        {"settled from the day of a morning settlement",
         {.bySettled = true, .settledFrom = QDate(2024, 3, 1), .settledTo = QDate(2024, 3, 10)},
         {"N2", "N4"}},
        {"amount without VAT, bounds included",
         {.byAmount = true, .amountWithVat = false, .amountFrom = 1000, .amountTo = 2000},
         {"N1", "N2"}},
        {"amount with VAT, decimal bound",
         {.byAmount = true, .amountWithVat = true, .amountFrom = 1210, .amountTo = 2420.005},
         {"N1", "N2"}},
        {"firm text anywhere, any case", {.byFirmText = true, .firmText = "alfa"}, {"N1", "N4"}},
        {"description with a quote", {.byDescription = true, .descriptionText = "o'neil"}, {"N2"}},
        {"firm from the address list", {.byFirm = true, .firmId = 7}, {"N1"}},
        {"active without conditions shows all", {}, {"N1", "N2", "N3", "N4"}},
    };
    // The filters follow one another without a reset, so a new one has to replace the previous
    // one. If they were combined, the second case would search for N2 among the rows of the first,
    // which holds just N3.
    for (const Case& c : cases) {
        EXPECT_TRUE(offerList().applyFilter(c.filter)) << c.name;
        EXPECT_EQ(listed(), c.rows) << c.name;
        // This holds for the last case too, which has no conditions: the list counts as filtered
        // because the filter is active, not because rows are hidden.
        EXPECT_TRUE(offerList().isFiltered()) << c.name;
    }
    EXPECT_TRUE(ui.messages.isEmpty());

    // Switching the filter off shows all again and the button loses its " !".
    offerList().applyFilter({.active = false, .byState = true, .state = 3});
    // State 3 is still set in this filter, so four rows prove that active = false overrides the
    // conditions beside it.
    EXPECT_EQ(listed().size(), 4);
    EXPECT_FALSE(offerList().isFiltered());
}

TEST_F(OfferListTest, FilterTheEngineRejectsLeavesTheListUnfilteredAndMarksCleared)
{
    const qint64 a = offer({.doklad = "N1", .state = 3});
    offer({.doklad = "N2", .state = 1});
    offerList().open();
    // A working filter and a marked row come first, so that the rejected filter has something to
    // undo.
    ASSERT_TRUE(offerList().applyFilter({.byState = true, .state = 3}));
    ASSERT_EQ(listed(), QStringList{"N1"});
    mark(a);

    // A date the dialog could not give (invalid) makes an expression the engine rejects.
    EXPECT_FALSE(offerList().applyFilter({.byIssued = true, .issuedTo = QDate(2024, 1, 1)}));
    EXPECT_EQ(ui.texts(Kind::Warning),
              QStringList{"Některá položka filtru je vyplněná chybně, nelze aplikovat filtr."});
    // The earlier filter is not brought back: the list ends with both rows, not with N1 alone, and
    // a caller has to treat false as "no filter now".
    EXPECT_FALSE(offerList().isFiltered());
    EXPECT_EQ(listed().size(), 2);
    EXPECT_EQ(list().markedCount(), 0);
}

// Calls check() directly, without a list or a dialog; the warning arrives through the same
// scripted user interface.
TEST_F(OfferListTest, OkNeedsTheTextOfACheckedTextCondition)
{
    struct Case {
        OfferFilter filter;
        QString warning; // empty: accepted
    };
    // A text that was not set and one set to "" are refused alike. The third case leaves two texts
    // empty and still passes, because an inactive filter is not checked.
    const Case cases[] = {
        {{.byFirmText = true},
         "Vyplňte políčko \"s názvem firmy obsahující text\" nebo tuto položku vypněte."},
        {{.byDescription = true, .descriptionText = ""},
         "Vyplňte políčko \"s popisem obsahující text\" nebo tuto položku vypněte."},
        {{.active = false, .byFirmText = true, .byDescription = true}, ""},
        {{.byFirmText = true, .firmText = "a", .byDescription = true, .descriptionText = "b"}, ""},
    };
    for (const Case& c : cases) {
        // Messages add up across calls, so without this a warning from an earlier case would be
        // compared again.
        ui.clear();
        EXPECT_EQ(c.filter.check(), c.warning.isEmpty()) << c.warning.toStdString();
        EXPECT_EQ(ui.texts(Kind::Warning),
                  c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    }
}

// ---- how rows are drawn

TEST(OfferRowStyleTest, StateColoursAndTheExpiredRule)
{
    const double today = toOleDate(QDate(2025, 6, 10)) + 0.6; // 14:24 today
    const double todayStart = toOleDate(QDate(2025, 6, 10));
    // 0.05 of a day is 72 minutes, so this is 22:48 on the day before: less than a full day ago,
    // yet already expired.
    const double yesterdayLate = todayStart - 0.05;
    struct Case {
        qint64 state;
        bool hasValidity;
        double validity;
        // A default QColor is invalid and stands here for "no colour of its own"; the table
        // compares it like the real colours.
        QColor text, highlight;
        bool strike, bold;
    };
    const QColor none, blue(0, 0, 255), fuchsia(255, 0, 255), purple(128, 0, 128), green(0, 128, 0),
        red(255, 0, 0), maroon(128, 0, 0);
    // Bold marks an expired offer, and the table expects it just in states 0, 1 and 2. Expiry
    // compares days: todayStart is earlier than 14:24 today but the offer is not expired.
    // Strike-through belongs to state 6 alone, and in states 2, 4, 5 and 6 the highlight is a
    // darker shade than the text.
    const Case cases[] = {
        {0, true, yesterdayLate, blue, blue, false, true},
        {1, true, yesterdayLate, none, none, false, true},
        {2, true, yesterdayLate - 30, fuchsia, purple, false, true},
        {1, true, todayStart, none, none, false, false}, // valid until today
        {1, false, 0, none, none, false, false},         // no validity date
        {3, true, yesterdayLate, green, green, false, false},
        {4, true, yesterdayLate, red, maroon, false, false},
        {5, false, 0, red, maroon, false, false},
        {6, true, yesterdayLate, red, maroon, true, false},
        {-1, true, yesterdayLate, none, none, false, false}, // no state
    };
    for (const Case& c : cases) {
        const OfferRowStyle s = offerRowStyle(c.state, c.hasValidity, c.validity, today);
        EXPECT_EQ(s.text, c.text) << c.state;
        EXPECT_EQ(s.highlight, c.highlight) << c.state;
        EXPECT_EQ(s.strikeOut, c.strike) << c.state;
        EXPECT_EQ(s.bold, c.bold) << c.state << " " << c.validity;
    }
}

// ---- opening, sorting, refreshing

TEST_F(OfferListTest, OpensUnfilteredSortedAtTheRememberedRowAndSortingKeepsTheFilter)
{
    // The order of insertion matches neither the document numbers nor the amounts, so a sort that
    // did nothing could not pass either check.
    const qint64 a = offer({.doklad = "NB003", .state = 1, .withVat = 300});
    const qint64 b = offer({.doklad = "NB001", .state = 1, .withVat = 500});
    offer({.doklad = "NB002", .state = 3, .withVat = 100});
    const qint64 d = offer({.doklad = "NB004", .state = 1, .withVat = 50});
    // Set before open(), which looks for this row. NB003 is third of four in the sorted list, so
    // standing on it cannot be mistaken for standing on the first row.
    firmProfile().offerId = int(a);

    offerList().open();
    EXPECT_EQ(list().sql(), QStringLiteral("SELECT * FROM Nabidky"));
    EXPECT_EQ(listed(), (QStringList{"NB001", "NB002", "NB003", "NB004"})); // DOKLAD default
    EXPECT_EQ(currentId(), a);

    // Sorting by "Celkem s DPH" with a filter applied keeps the same rows and the row.
    ASSERT_TRUE(offerList().applyFilter({.byState = true, .state = 1}));
    // NB001 is first by number and last by amount. Staying on it after the sort shows that the row
    // is kept by its id, not by its position.
    locate(b);
    offerList().setSortField(QStringLiteral("Celkem"));
    // Ascending amounts 50, 300, 500. NB002 with 100 would come second but has state 3, so its
    // absence shows the filter survived the sort.
    EXPECT_EQ(listed(), (QStringList{"NB004", "NB003", "NB001"}));
    EXPECT_EQ(currentId(), b);
    EXPECT_TRUE(offerList().isFiltered());

    // Quick find on the sort field; closing remembers the row and the field.
    EXPECT_TRUE(offerList().find(QStringLiteral("50")));
    // The row left behind has 500, which also starts with 50; the search must still land on NB004,
    // whose amount is 50.
    EXPECT_EQ(currentId(), d);
    // Comes before close(), while the list still has a current row to remember.
    offerList().remember();
    offerList().close();
    EXPECT_EQ(firmProfile().offerId, d);
    // The name is kept in capitals although it was set as Celkem, so code that compares sort
    // fields has to allow for that.
    EXPECT_EQ(firmProfile().offerSortField, QStringLiteral("CELKEM"));

    // The next opening starts without the filter.
    offerList().open();
    EXPECT_EQ(list().rowCount(), 4);
    EXPECT_FALSE(offerList().isFiltered());
    EXPECT_EQ(currentId(), d);
}

// ---- deleting

TEST_F(OfferListTest, DeletesTheCurrentOfferWithItsItemsAndDocumentsAfterTheQuestion)
{
    // rowsOf() gives 3 for an untouched offer, counting it with its items and documents; 0 means
    // nothing of it was left behind.
    const qint64 a = offer({.doklad = "N1"});
    const qint64 b = offer({.doklad = "N2"});
    const qint64 c = offer({.doklad = "N3"});
    offerList().open();
    locate(b);

    // Answers are queued before the call that asks for them. The refusal is tried first, on the
    // same row, to show that it changes nothing.
    ui.confirmAnswers.enqueue(false);
    EXPECT_EQ(offerList().deleteOffers(), OfferList::NotDeleted);
    EXPECT_EQ(ui.texts(Kind::Confirmation),
              QStringList{"Vyjmutí dokladu je nevratná operace. Opravdu chcete pokračovat ?"});
    EXPECT_EQ(rowsOf(b), 3);

    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(offerList().deleteOffers(), OfferList::Deleted);
    EXPECT_EQ(rowsOf(b), 0);
    // Two neighbours with three rows each make 6, so the deletion did not reach beyond its own
    // offer.
    EXPECT_EQ(rowsOf(a) + rowsOf(c), 6);
    EXPECT_EQ(currentId(), c); // the next row
    EXPECT_EQ(listed(), (QStringList{"N1", "N3"}));
}

TEST_F(OfferListTest, ASingleDeleteStopsAtALockOrAnOfferDeletedElsewhere)
{
    const qint64 a = offer({.doklad = "N1"});
    const qint64 b = offer({.doklad = "N2"});
    offerList().open();

    // The user answers yes here, so it is the lock and not the question that stops the deletion.
    holdLock(a);
    locate(a);
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(offerList().deleteOffers(), OfferList::NotDeleted);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kInUse});
    EXPECT_EQ(rowsOf(a), 3);

    ui.clear();
    locate(b);
    // Done after locate(), while the list still shows the row. The list then stands on an offer
    // that no longer exists in the store, which is the situation the refresh test has to notice.
    deleteElsewhere(b);
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(offerList().deleteOffers(), OfferList::NotDeleted);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{QString::fromUtf8(kRefreshFailed)});
    // Nothing was deleted by this call, yet N2 is gone from the list: the failed attempt also
    // brings the list up to date.
    EXPECT_EQ(listed(), QStringList{"N1"});
}

TEST_F(OfferListTest, AMarkedDeleteStopsAtALockedOfferAndKeepsTheRestMarked)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "the other workstation here holds a lock file; a server firm's locks are "
                        "advisory locks, tested with a second process in store.lockserver";
    const qint64 a = offer({.doklad = "N1"});
    const qint64 b = offer({.doklad = "N2"});
    const qint64 c = offer({.doklad = "N3"});
    const qint64 d = offer({.doklad = "N4"});
    offerList().open();
    // Marking order decides: N3, then N1 (locked), then N4.
    mark(c);
    mark(a);
    mark(d);
    holdLock(a);

    ui.confirmAnswers.enqueue(true);
    // A result of its own, apart from NotDeleted, because by now one offer has already been
    // removed.
    EXPECT_EQ(offerList().deleteOffers(), OfferList::StoppedByLock);
    EXPECT_EQ(ui.texts(Kind::Confirmation),
              QStringList{"Varování: chystáte se smazat několik záznamů najednou!\r\rVyjmutí "
                          "dokladu je nevratná operace - opravdu chcete pokračovat a "
                          "nenávratně smazat označené doklady?"});
    EXPECT_TRUE(ui.workingTexts.contains(QStringLiteral("Mazání dokladů\rprosím čekejte...")));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{kInUse});
    // N3 was marked first and is gone. N4 is not locked, but it comes after N1 and stays whole:
    // the run stops at the lock instead of skipping it.
    EXPECT_EQ(rowsOf(c), 0);
    EXPECT_EQ(rowsOf(a), 3);
    EXPECT_EQ(rowsOf(d), 3);
    EXPECT_EQ(listed(), (QStringList{"N1", "N2", "N4"}));
    // N1 and N4 keep their marks, while N3's went with its row. That lets the second attempt below
    // run without marking anything again.
    EXPECT_EQ(list().markedCount(), 2);

    // Once the other workstation lets go, the rest goes and the marks with it.
    holders.clear();
    ui.confirmAnswers.enqueue(true);
    EXPECT_EQ(offerList().deleteOffers(), OfferList::Deleted);
    EXPECT_EQ(listed(), QStringList{"N2"});
    EXPECT_EQ(rowsOf(b), 3);
    EXPECT_EQ(list().markedCount(), 0);
}

// ---- sums

TEST_F(OfferListTest, SumsCoverTheMarkedOrTheFilteredRowsByState)
{
    const qint64 a = offer(
        {.doklad = "N1", .state = 0, .withoutVat = 1000.10, .withVat = 1210.12, .profit = 100.05});
    offer({.doklad = "N2", .state = 3, .withoutVat = 2000, .withVat = 2420, .profit = 300});
    const qint64 c =
        offer({.doklad = "N3", .state = 3, .withoutVat = 10, .withVat = 12.1, .profit = 1});
    // State 9 has no group in byState, so this row shows how a value outside the known states is
    // counted.
    offer({.doklad = "N4", .state = 9, .withoutVat = 5, .withVat = 6, .profit = 0.5});
    offer({.doklad = "N5", .state = 6, .withoutVat = 70, .withVat = 84.7, .profit = 7});
    offerList().open();
    // Puts the list on N3 so that the check after the sum can tell whether the walk through the
    // rows returned to where it began.
    locate(c);

    // No marks, no filter: every row; state 9 only in the grand sums.
    OfferSums s = offerList().sum();
    EXPECT_EQ(s.all.count, 5);
    // 1000.10 + 2000 + 10 + 5 + 70 = 3085.10. The tolerance is there because such decimals have no
    // exact double value.
    EXPECT_NEAR(double(s.all.withoutVat), 3085.10, 1e-9);
    EXPECT_NEAR(double(s.all.withVat), 3732.92, 1e-9);
    EXPECT_NEAR(double(s.all.profit), 408.55, 1e-9);
    EXPECT_EQ(s.byState[3].count, 2);
    EXPECT_NEAR(double(s.byState[3].withVat), 2432.1, 1e-9);
    EXPECT_EQ(s.byState[6].count, 1);
    int byStates = 0;
    for (const OfferSums::Group& g : s.byState)
        byStates += g.count;
    // Five offers less N4 with state 9. The groups therefore need not add up to the grand sum.
    EXPECT_EQ(byStates, 4);
    EXPECT_TRUE(
        ui.workingTexts.contains(QStringLiteral("Sumace seznamu dokladů...\n[čekejte prosím]")));
    // The working message must be taken down again once the sum is ready.
    EXPECT_FALSE(ui.workingVisible);
    EXPECT_EQ(currentId(), c);

    // A filter: exactly the listed rows.
    ASSERT_TRUE(offerList().applyFilter({.byState = true, .state = 3}));
    s = offerList().sum();
    EXPECT_EQ(s.all.count, 2);
    EXPECT_NEAR(double(s.all.withoutVat), 2010, 1e-9);
    EXPECT_EQ(s.byState[0].count, 0);

    // Two marks: two, even though the list shows more.
    offerList().applyFilter({.active = false});
    mark(a);
    mark(c);
    s = offerList().sum();
    EXPECT_EQ(s.all.count, 2);
    // 100.05 from N1 and 1 from N3. Marks take precedence over the five rows now listed.
    EXPECT_NEAR(double(s.all.profit), 101.05, 1e-9);
    EXPECT_EQ(s.byState[0].count, 1);
    EXPECT_EQ(s.byState[3].count, 1);
}
