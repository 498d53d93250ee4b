// The offer card's version commands: "verze n" beside the number, "Nová verze"
// (Alt+N) only on a stored offer the card may change, "Verze…" (Alt+R).
#include "offers/OfferCard.h"
#include "offers/OfferVersions.h"
#include "offers/ui/TfrmNabidkaKart.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Numbering.h"
#include "store/Schema.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Unlike an empty list, this fixture starts with one stored offer at version 1 in state 1, and the
// list already stands on it, so a test may open the card for editing straight away.
struct CardVersionButtons : ::testing::Test {
    TempFolder tmp;
    ScriptedUi ui;

    void SetUp() override
    {
        resetAppState();
        tmp.useAsDataFolder(QStringLiteral("FIRMA1"));
        openNewTestDatabase(db().agenda, app().firmDatabasePath());
        createFirmSchema(db().agenda);
        createNumberingSeries(db().agenda);
        firmProfile() = FirmProfile();
        firmProfile().offerItems.build(QString(), QString());
        // Inserted before the list is opened, so the list contains the offer without a requery.
        db().agenda.execute("INSERT INTO Nabidky (Doklad, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, "
                            "Verze) VALUES ('NB00009', 1, 21, 12, 0, 1)");
        Dataset& list = db().adqNabidky;
        list = Dataset();
        list.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
        list.open();
        list.first();
    }
    void TearDown() override
    {
        // The list refers to the connection and is therefore emptied before that is closed.
        db().adqNabidky = Dataset();
        db().closeAll();
        firmProfile() = FirmProfile();
        resetAppState();
    }
};

TEST_F(CardVersionButtons, NewVersionFromTheCardShowsItsNumberAndState)
{
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::Edit), 0);
    TfrmNabidkaKart w(card);
    w.show();
    QApplication::setActiveWindow(&w);
    auto* label = child<QLabel>(w, "lblVerze");
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("verze 1"));
    auto* newVersion = child<QPushButton>(w, "btnNovaVerze");
    EXPECT_TRUE(newVersion->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "btnVerze")->isEnabled());

    // The key goes to the window and not to the button, so the shortcut itself is tested; it needs
    // the window to be active.
    QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(label->text(), QStringLiteral("verze 2"));
    EXPECT_EQ(child<QComboBox>(w, "cbxStav")->currentIndex(), 2);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information).size(), 1);
    // The earlier version is already readable from the database although the card was not saved.
    // Version 1 became that single earlier row, and the card went on as version 2 with the state
    // box on entry 2.
    EXPECT_EQ(readEarlierVersions(card.id()).rowCount(), 1);
    // Making a version does not replace saving: the new number and state still wait in the card.
    EXPECT_TRUE(card.modified());
}

TEST_F(CardVersionButtons, ANewOfferHasNoVersionCommands)
{
    OfferCard card;
    ASSERT_EQ(card.open(OfferCard::Mode::New), 0);
    TfrmNabidkaKart w(card);
    w.show();
    EXPECT_FALSE(child<QLabel>(w, "lblVerze")->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "btnNovaVerze")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "btnVerze")->isEnabled());
    QApplication::setActiveWindow(&w);
    // The shortcut must do no more than its disabled button: no message appears and the version
    // table stays empty.
    QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(db().agenda.scalar("SELECT COUNT(*) FROM NabidkyVerze").toInt(), 0);
}

} // namespace
