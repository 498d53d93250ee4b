/*
 * Checks that the placements of four windows survive storage in the global database. The single
 * test goes from an empty table through a save and a reload to unreadable texts written over
 * single values.
 */
#include "store/WindowPlacements.h"
#include "store/Profile.h"
#include "tests/store/profile/ProfileDatabase.h"

namespace {

using Placements = ProfileDatabase;

TEST_F(Placements, IntegersAppliedOnlyWhenTheyReadAndMaximisedUnlessFalse)
{
    WindowPlacements none = LoadWindowPlacements();
    for (const WindowPlacement* w :
         {&none.offerCard, &none.offerList, &none.addressList, &none.priceList}) {
        EXPECT_FALSE(w->left || w->top || w->height || w->width);
        EXPECT_TRUE(w->maximised);
    }

    WindowPlacements saved;
    // The order is left, top, height, width, maximised, so 300 is the height and 400 the width.
    saved.offerList = {10, 20, 300, 400, false};
    saved.priceList = {-5, 0, 700, 900, true};
    SaveWindowPlacements(saved);
    const QStringList stored = rows(db().global, "Uzivatelske");
    // Four windows with five values each make 20 rows. Numbers start at 1, so value 6 is at
    // stored[5]. A number that was not set is stored as empty text.
    ASSERT_EQ(stored.size(), 20);
    EXPECT_EQ(stored[5], "6|Seznam nabídek - Left|10");
    EXPECT_EQ(stored[9], "10|Seznam nabídek - Max|0");
    EXPECT_EQ(stored[0], "1|Karta nabídky - Left|");

    const WindowPlacements read = LoadWindowPlacements();
    EXPECT_EQ(read.offerList.left, 10);
    EXPECT_EQ(read.offerList.top, 20);
    EXPECT_EQ(read.offerList.height, 300);
    EXPECT_EQ(read.offerList.width, 400);
    EXPECT_FALSE(read.offerList.maximised);
    EXPECT_EQ(read.priceList.left, -5);
    EXPECT_EQ(read.priceList.width, 900);
    EXPECT_TRUE(read.priceList.maximised);
    EXPECT_FALSE(read.offerCard.left);
    EXPECT_TRUE(read.offerCard.maximised);

    // Values 11 to 15 belong to the address list. Each is judged alone: an unreadable left does
    // not stop the width 640 from being applied.
    GlobalProfileValue(ProfileMode::Save, 11, "vlevo");
    GlobalProfileValue(ProfileMode::Save, 14, "640");
    GlobalProfileValue(ProfileMode::Save, 15, "nevim");
    const WindowPlacements odd = LoadWindowPlacements();
    EXPECT_FALSE(odd.addressList.left);
    EXPECT_EQ(odd.addressList.width, 640);
    EXPECT_TRUE(odd.addressList.maximised);
}

} // namespace
