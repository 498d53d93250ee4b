#include "pricelist/Repricing.h"
#include "pricelist/ItemCard.h"
#include "store/ChangeStamps.h"
#include "store/DbError.h"
#include "store/FileLock.h"
#include "store/Locks.h"
#include "tests/pricelist/bulk/BulkFirm.h"

#include <QFile>

namespace {

using Kind = Ui::MessageKind;

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

struct Repricing : BulkFirm {
    PressingProgress progress;
    RepricingResult result;
    QList<QStringList> shown; // what went to the information window

    int run(const RepricingSettings& s, const BulkSelection& selection)
    {
        return RunRepricing(s, selection, progress, result,
                            [this](const QStringList& lines) { shown << lines; });
    }
    static RepricingSettings values()
    {
        RepricingSettings s;
        s.setValues = true;
        return s;
    }
};

// The worked examples: each value set one way on one item, read back after both
// phases. Items recompute nothing from the purchase price here, so the value
// set is what stays.
TEST_F(Repricing, SetsEachValueByItsAction)
{
    struct Case {
        const char* what;
        const char* field;
        ValueAction action;
        double value;
        QVariantMap item;
        double expected;
    };
    const QList<Case> cases = {
        {"Navýšit o 10 na 90", "NakCena", ValueAction::Raise, 10, {{"NakCena", 90.0}}, 100},
        {"Vynásobit koef. 1,1 na 90",
         "NakCena",
         ValueAction::Multiply,
         1.1,
         {{"NakCena", 90.0}},
         99},
        {"Nastavit jednotně 55,5", "NakCena", ValueAction::Set, 55.5, {{"NakCena", 90.0}}, 55.5},
        {"Navýšit o -30 na 90", "NakCena", ValueAction::Raise, -30, {{"NakCena", 90.0}}, 60},
        {"marže navýšit o 5 na 20", "Marze", ValueAction::Raise, 5, {{"Marze", 20.0}}, 25},
        {"rabat nastavit 15", "Rabat", ValueAction::Set, 15, {{"Rabat", 40.0}}, 15},
        // The basic price starts from the price as entered: with VAT here.
        {"prodejní s daní vynásobit 1,07",
         "PrCenaSDPH",
         ValueAction::Multiply,
         1.07,
         {{"SDPH", true}, {"PrCenaSDPH", 121.0}, {"PrCenaBDPH", 99.9944}},
         129.47},
        {"prodejní bez daně navýšit o 10",
         "PrCenaBDPH",
         ValueAction::Raise,
         10,
         {{"PrCenaBDPH", 100.0}, {"PrCenaSDPH", 121.0}},
         110},
    };
    for (const Case& c : cases) {
        const qint64 id = addItem(c.what, c.item);
        RepricingSettings s = values();
        const QString field = c.field;
        RepricingValue& v = field == "NakCena" ? s.nakCena
                            : field == "Marze" ? s.marze
                            : field == "Rabat" ? s.rabat
                                               : s.prodCena;
        v = {true, c.action, c.value};
        ui.clear();
        ASSERT_EQ(run(s, marked({id})), 0) << c.what;
        EXPECT_NEAR(number(id, c.field), c.expected, 1e-12) << c.what;
        EXPECT_FALSE(item(id).boolean(0, "Chyba")) << c.what;
        EXPECT_EQ(ui.texts(), QStringList{repricingDoneText(1)}) << c.what;
        EXPECT_EQ(result.set, 1);
        EXPECT_EQ(result.recalculated, 1);
    }
}

// A price set on an item that recomputes from the purchase price: the
// recalculation of phase II derives the sale price, as the item card would.
TEST_F(Repricing, PhaseTwoRecalculatesWhatPhaseOneSet)
{
    const qint64 id = addItem("kabel", {{"NakCena", 80.0},
                                        {"Prepocitat", true},
                                        {"Marze", 25.0},
                                        {"PrCenaBDPH", 100.0},
                                        {"PrCenaSDPH", 121.0}});
    const qint64 other =
        addItem("jinde", {{"Skupina", group2}, {"Sklad", sheet2}, {"NakCena", 7.0}});
    RepricingSettings s = values();
    s.nakCena = {true, ValueAction::Multiply, 1.07};
    s.checkZaok = true;
    s.zaok = ToUnits;
    BulkSelection group;
    group.mode = BulkRunMode::MarkedGroups;
    group.groups = {{group1, "Kabely"}};
    ASSERT_EQ(run(s, group), 0);
    const Dataset d = item(id);
    EXPECT_DOUBLE_EQ(d.number(0, "NakCena"), 85.6);
    EXPECT_DOUBLE_EQ(d.number(0, "PrCenaBDPH"), 107); // 85.6 x 1.25 = 107
    // 129.47 on crowns: a remainder above 0.45 goes up.
    EXPECT_DOUBLE_EQ(d.number(0, "PrCenaSDPH"), 130);
    EXPECT_EQ(d.integer(0, "Zaok"), ToUnits);
    EXPECT_GT(d.number(0, "Znacka"), 0);
    EXPECT_DOUBLE_EQ(number(other, "NakCena"), 7);
    EXPECT_EQ(progress.groups.first(), "[skupina Kabely]");
    EXPECT_EQ(
        progress.phases,
        (QStringList{S(RepricingMessages::CheckingLevels), S(RepricingMessages::Recalculation),
                     S(RepricingMessages::PhaseOne), S(RepricingMessages::PhaseTwo)}));
}

// Without values to set the run only recalculates: Znacka stays, and so does
// Chyba of an item the run never marked (it is cleared as by a save).
TEST_F(Repricing, WithoutValuesOnlyRecalculates)
{
    const qint64 stale = addItem("zastaralá", {{"NakCena", 80.0},
                                               {"Prepocitat", true},
                                               {"Marze", 25.0},
                                               {"PrCenaBDPH", 1.0},
                                               {"Znacka", 123.0}});
    RepricingSettings s;                     // page 1 not used
    s.nakCena = {true, ValueAction::Set, 5}; // ignored without the check box of page 0
    ASSERT_EQ(run(s, BulkSelection{}), 0);
    EXPECT_DOUBLE_EQ(number(stale, "NakCena"), 80);
    EXPECT_DOUBLE_EQ(number(stale, "PrCenaBDPH"), 100);
    EXPECT_DOUBLE_EQ(number(stale, "PrCenaSDPH"), 121);
    EXPECT_DOUBLE_EQ(number(stale, "Znacka"), 123);
    EXPECT_EQ(result.set, 0);
    EXPECT_EQ(result.recalculated, 1);
    EXPECT_FALSE(progress.phases.contains(S(RepricingMessages::PhaseOne)));
}

// Mode 0 with "pouze list" and "pouze položky se sazbou DPH" 21 touches only
// that sheet's items with that rate; a group narrows it further.
TEST_F(Repricing, TheFilterOfTheMainWindowSelectsBySheetGroupAndRate)
{
    const qint64 a = addItem("list 1, 21", {{"NakCena", 10.0}});
    const qint64 b = addItem("list 1, 12", {{"NakCena", 10.0}, {"SazbaDPH", 12.0}});
    const qint64 c = addItem("list 1, základní skupina", {{"NakCena", 10.0}, {"Skupina", basic1}});
    const qint64 d =
        addItem("list 2, 21", {{"NakCena", 10.0}, {"Sklad", sheet2}, {"Skupina", group2}});
    RepricingSettings s = values();
    s.nakCena = {true, ValueAction::Raise, 1};
    BulkSelection filter;
    filter.sheetId = sheet1;
    filter.rate = 21;
    ASSERT_EQ(run(s, filter), 0);
    EXPECT_EQ(column("SELECT NakCena FROM Zasoby ORDER BY ID"),
              (QStringList{"11", "10", "11", "10"}));
    filter.groupId = basic1;
    ASSERT_EQ(run(s, filter), 0);
    EXPECT_DOUBLE_EQ(number(a, "NakCena"), 11);
    EXPECT_DOUBLE_EQ(number(c, "NakCena"), 12);
    EXPECT_DOUBLE_EQ(number(b, "NakCena") + number(d, "NakCena"), 20);
    EXPECT_EQ(repricingSelectionSql(filter),
              "SELECT * FROM Zasoby WHERE (Skupina = " + QString::number(basic1) +
                  ") AND (Sklad = " + QString::number(sheet1) + ") AND (SazbaDPH = 21)");
    filter = {};
    filter.rate = 10.5;
    EXPECT_EQ(repricingSelectionSql(filter), "SELECT * FROM Zasoby WHERE (SazbaDPH = 10.5)");
}

// "Přerušit" in phase I: from the price-list window the run ends at once and the
// items written so far stay marked (and are what another workstation sees); from
// the main window they are recalculated. Twelve items, the button pressed at the
// fifth: it is tested every fifth item, so five are written.
TEST_F(Repricing, AbortInPhaseOneKeepsWhatWasWrittenMarkedOrRecalculatesIt)
{
    for (BulkRunMode mode : {BulkRunMode::MarkedItems, BulkRunMode::WholeList}) {
        firm.execute("DELETE FROM Zasoby");
        QList<qint64> ids;
        for (int i = 0; i < 12; ++i)
            ids << addItem(QString("položka %1").arg(i), {{"NakCena", 10.0}, {"PrCenaBDPH", 10.0}});
        RepricingSettings s = values();
        s.nakCena = {true, ValueAction::Raise, 1};
        BulkSelection selection = marked(ids);
        selection.mode = mode;
        progress.at = 4;
        ui.clear();
        ASSERT_EQ(run(s, selection), 0);
        EXPECT_TRUE(result.aborted);
        EXPECT_FALSE(app().cancelRequested);
        EXPECT_FALSE(app().stampsSuspended);
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('|').toStdString();
        const QString expected = mode == BulkRunMode::MarkedItems ? "11:1" : "11:0";
        const QStringList written =
            seenElsewhere("SELECT printf('%g:%d', NakCena, Chyba) FROM Zasoby ORDER BY ID");
        EXPECT_EQ(written.mid(0, 5), QStringList(5, expected)) << int(mode);
        EXPECT_EQ(written.mid(5), QStringList(7, "10:0")) << int(mode);
        EXPECT_EQ(result.set, 5);
        EXPECT_EQ(result.recalculated, mode == BulkRunMode::MarkedItems ? 0 : 5);
    }
}

// "Přerušit" in phase II asks; No goes on, Yes stops with the rest unusable.
TEST_F(Repricing, AbortInPhaseTwoAsks)
{
    for (bool stop : {false, true}) {
        firm.execute("DELETE FROM Zasoby");
        QList<qint64> ids;
        for (int i = 0; i < 10; ++i)
            ids << addItem(QString("p%1").arg(i), {{"NakCena", 10.0}});
        RepricingSettings s = values();
        s.nakCena = {true, ValueAction::Set, 20};
        progress.at = -1;
        struct PhaseTwoPress : PressingProgress {
            bool inTwo = false;
            void setPhase(const QString& t) override { inTwo = t.startsWith("II."); }
            void setProgress(qint64 v) override
            {
                if (inTwo && v == 5)
                    app().cancelRequested = true;
            }
        } press;
        ui.clear();
        ui.confirmAnswers << stop;
        ASSERT_EQ(RunRepricing(s, marked(ids), press, result), 0);
        EXPECT_EQ(ui.texts(Kind::Confirmation), QStringList{S(RepricingMessages::CancelPhaseTwo)});
        EXPECT_EQ(result.aborted, stop);
        EXPECT_EQ(column("SELECT COUNT(*) FROM Zasoby WHERE Chyba = True"),
                  QStringList{stop ? "5" : "0"});
        EXPECT_EQ(ui.sawContaining(S(RepricingMessages::Done)), !stop);
    }
}

// A statement that fails half-way ends the run with the engine's error; what was
// written before it is committed (marked Chyba), nothing after it is, and the
// stamps are written again.
TEST_F(Repricing, AFailureHalfWayKeepsWhatWasWrittenBeforeIt)
{
    QList<qint64> ids;
    for (int i = 0; i < 8; ++i)
        ids << addItem(QString("p%1").arg(i), {{"NakCena", 10.0}});
    addRefusingTrigger(firm, "selhani", "Zasoby", "UPDATE OF NakCena",
                       "OLD.ID = " + QString::number(ids[4]), TriggerAction::Refuse, "disk plný");
    RepricingSettings s = values();
    s.nakCena = {true, ValueAction::Set, 20};
    QFile::remove(changeStampPath("Zasoby"));
    EXPECT_THROW(run(s, marked(ids)), DbError);
    EXPECT_FALSE(app().stampsSuspended);
    EXPECT_TRUE(QFile::exists(changeStampPath("Zasoby")));
    EXPECT_EQ(seenElsewhere("SELECT printf('%g:%d', NakCena, Chyba) FROM Zasoby ORDER BY ID"),
              (QStringList{"20:1", "20:1", "20:1", "20:1", "10:0", "10:0", "10:0", "10:0"}));
    // The next repricing over them recalculates the marked items.
    dropRefusingTrigger(firm, "selhani", "Zasoby");
    ASSERT_EQ(run(RepricingSettings{}, marked(ids)), 0);
    EXPECT_EQ(column("SELECT COUNT(*) FROM Zasoby WHERE Chyba = True"), QStringList{"0"});
}

// Values that cannot be set stop the run before any change, with their message.
TEST_F(Repricing, RefusesBadValuesBeforeAnyChange)
{
    const qint64 id = addItem("kabel", {{"NakCena", 10.0}, {"PrCenaBDPH", 20.0}});
    addItem("levný", {{"NakCena", 3.0}, {"PrCenaBDPH", 4.0}});
    addPriceGroup("ELEKTRO");
    struct Case {
        const char* what;
        std::function<void(RepricingSettings&)> set;
        Kind kind;
        QString message;
    };
    const QList<Case> cases = {
        {"koeficient 0",
         [](auto& s) {
             s.nakCena = {true, ValueAction::Multiply, 0};
         },
         Kind::Information, S(RepricingMessages::CoefficientNotPositive)},
        {"záporný koeficient",
         [](auto& s) {
             s.prodCena = {true, ValueAction::Multiply, -1};
         },
         Kind::Information, S(RepricingMessages::CoefficientNotPositive)},
        {"záporná cena",
         [](auto& s) {
             s.prodCena = {true, ValueAction::Set, -0.01};
         },
         Kind::Information, S(RepricingMessages::NegativeValue)},
        {"sazba mimo nastavení",
         [](auto& s) {
             s.checkSazbaDPH = true;
             s.sazbaDPH = 15;
         },
         Kind::Information, S(RepricingMessages::UnknownRate)},
        {"snížení pod nulu",
         [](auto& s) {
             s.nakCena = {true, ValueAction::Raise, -5};
         },
         Kind::Warning,
         S(RepricingMessages::BelowZeroStart) + "levný" + S(RepricingMessages::BelowZeroEnd)},
        {"smazaná cenová skupina",
         [](auto& s) {
             s.checkCenSkupina = true;
             s.cenSkupina = "VODA";
         },
         Kind::Warning, S(RepricingMessages::GroupGone) + "VODA"},
    };
    const QStringList before =
        column("SELECT NakCena || PrCenaBDPH || Chyba || Znacka FROM Zasoby");
    for (const Case& c : cases) {
        RepricingSettings s = values();
        c.set(s);
        ui.clear();
        EXPECT_EQ(run(s, BulkSelection{}), -1) << c.what;
        ASSERT_EQ(ui.messages.size(), 1) << c.what;
        EXPECT_EQ(ui.messages[0].kind, c.kind) << c.what;
        EXPECT_EQ(ui.messages[0].text, c.message) << c.what;
        EXPECT_EQ(column("SELECT NakCena || PrCenaBDPH || Chyba || Znacka FROM Zasoby"), before)
            << c.what;
    }
    // The rates of the settings and 0 pass, and an existing group is taken in its
    // stored form.
    RepricingSettings s = values();
    s.checkSazbaDPH = true;
    s.sazbaDPH = 12;
    s.checkCenSkupina = true;
    s.cenSkupina = "elektro";
    ASSERT_EQ(run(s, marked({id})), 0);
    EXPECT_EQ(item(id).text(0, "CenSkupina"), "ELEKTRO");
    EXPECT_DOUBLE_EQ(number(id, "SazbaDPH"), 12);
}

// An inconsistent price group stops repricing before any change, with the problem
// in the information window.
TEST_F(Repricing, AnInconsistentPriceGroupStopsTheRun)
{
    const qint64 group = addPriceGroup("ELEKTRO");
    firm.execute("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prepocitat, TypHodnoty, Hodnota, "
                 "VychCena, Zaok, SDPH, Prevzato) VALUES (:G, 'ZMIZELA', -1, 0, 5, 0, 0, 0, 0)",
                 {{"G", group}});
    const qint64 id = addItem("kabel", {{"NakCena", 10.0}});
    RepricingSettings s = values();
    s.nakCena = {true, ValueAction::Set, 50};
    EXPECT_EQ(run(s, marked({id})), -1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("Nelze pokračovat, nejprve opravte cenovou skupinu!"));
    EXPECT_DOUBLE_EQ(number(id, "NakCena"), 10);
    EXPECT_FALSE(item(id).boolean(0, "Chyba"));
}

// An item whose card is open on another workstation is left alone and listed:
// that card's save would write its loaded values back over the run's.
TEST_F(Repricing, AnItemLockedElsewhereIsLeftAloneAndListed)
{
    const qint64 free = addItem("volná", {{"NakCena", 10.0}});
    const qint64 locked = addItem("otevřená jinde", {{"NakCena", 10.0}});
    FileLock elsewhere;
    ASSERT_TRUE(elsewhere.acquire(recordLockPath(QString::fromLatin1(LockPart::Zasoby), locked),
                                  FileLock::Mode::Exclusive));
    RepricingSettings s = values();
    s.nakCena = {true, ValueAction::Set, 30};
    ASSERT_EQ(run(s, marked({free, locked})), 0);
    EXPECT_DOUBLE_EQ(number(free, "NakCena"), 30);
    EXPECT_DOUBLE_EQ(number(locked, "NakCena"), 10);
    EXPECT_FALSE(item(locked).boolean(0, "Chyba"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], (QStringList{"Při hromadné operaci došlo k těmto chybám:",
                                     lockedItemLine("otevřená jinde")}));
    EXPECT_TRUE(ui.saw(repricingDoneText(1))); // the item left alone is not counted
    // Released, the item is repriced by the next run.
    elsewhere.release();
    ASSERT_EQ(run(s, marked({locked})), 0);
    EXPECT_DOUBLE_EQ(number(locked, "NakCena"), 30);
}

// Marked items come in marking order; deleted ones drop out; nothing marked
// changes nothing.
TEST_F(Repricing, MarkedItemsInMarkingOrder)
{
    const qint64 a = addItem("a"), b = addItem("b"), c = addItem("c");
    const QList<BulkPart> parts = ReadBulkSelection(firm, marked({c, 999, a, b}), {});
    ASSERT_EQ(parts.size(), 1);
    QStringList order;
    for (int r = 0; r < parts[0].items.rowCount(); ++r)
        order << parts[0].items.text(r, "Popis");
    EXPECT_EQ(order, (QStringList{"c", "a", "b"}));
    RepricingSettings s = values();
    s.nakCena = {true, ValueAction::Set, 5};
    ASSERT_EQ(run(s, marked({})), 0);
    EXPECT_EQ(result.set, 0);
    EXPECT_EQ(column("SELECT SUM(NakCena) FROM Zasoby"), QStringList{"0"});
}

} // namespace
