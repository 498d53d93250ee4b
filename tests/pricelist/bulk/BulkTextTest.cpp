/*
 * Runs the bulk text update on small sets of items and checks the stored rows, the messages and
 * the returned result together. Each test fills a BulkTextSettings, passes it with a selection
 * through run(), and then reads the items back. A run that is carried out returns 0, even when it
 * is aborted or leaves some items out; a refused one returns -1 and writes nothing. Progress,
 * result and the collected lists belong to the fixture, so they carry over between several runs in
 * one test.
 */
#include "pricelist/BulkTextUpdate.h"
#include "store/FileLock.h"
#include "store/Locks.h"
#include "tests/pricelist/bulk/BulkFirm.h"

namespace {

using Kind = Ui::MessageKind;

// The message constants are char strings with Czech letters, so they are decoded as UTF-8 before
// being compared with what the user saw.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

struct BulkText : BulkFirm {
    PressingProgress progress;
    BulkTextResult result;
    QList<QStringList> shown;

    // The callback stands in for the window that lists problem items. Each call appends one entry
    // to `shown`, so its size tells how many times a list was presented, and empty means never.
    int run(const BulkTextSettings& s, const BulkSelection& selection)
    {
        return RunBulkTextUpdate(s, selection, progress, result,
                                 [this](const QStringList& lines) { shown << lines; });
    }
};

// Every checked field gets the same text; unchecked ones keep theirs; the texts
// are cut to their field's length; Znacka carries the run's time.
TEST_F(BulkText, SetsTheCheckedFieldsOnEveryItem)
{
    const qint64 a = addItem("první", {{"Katalog", "K1"}, {"TextMJ", "ks"}, {"Dostupnost", "S"}});
    const qint64 b = addItem("druhá", {{"Katalog", "K2"}, {"TextMJ", "m"}});
    BulkTextSettings s;
    s.text(BulkTextField::TextMJ) = {true, "bal."};
    s.text(BulkTextField::Poznamka) = {true, "Nová\r\npoznámka"};
    // Eight characters go in and "123456" is expected back: the text is cut to six and the item is
    // not refused.
    s.text(BulkTextField::PLU) = {true, "12345678"};
    // A checked field with an empty text is still written, so the "S" of the first item is
    // cleared.
    s.checkDostupnost = true;
    s.dostupnost = "";
    ASSERT_EQ(run(s, marked({a, b})), 0);
    EXPECT_EQ(column("SELECT Popis || '|' || Katalog || '|' || TextMJ || '|' || PLU || '|' || "
                     "Poznamka || '|' || Dostupnost FROM Zasoby ORDER BY ID"),
              (QStringList{"první|K1|bal.|123456|Nová\r\npoznámka|",
                           "druhá|K2|bal.|123456|Nová\r\npoznámka|"}));
    // addItem starts Znacka at 0, so the condition picks just the rows the run has stamped, and
    // they must share a single value.
    EXPECT_EQ(column("SELECT COUNT(DISTINCT Znacka) FROM Zasoby WHERE Znacka > 0"),
              QStringList{"1"});
    EXPECT_EQ(result.changed, 2);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{S(BulkTextMessages::Done)});
    // Only checked fields appear, so Katalog is absent. Their order is set by the update and not
    // by the test, which checked TextMJ before PLU.
    EXPECT_EQ(bulkTextStatement(s), "UPDATE Zasoby SET Znacka = :Znacka, PLU = :PLU, TextMJ = "
                                    ":TextMJ, Poznamka = :Poznamka, Dostupnost = :Dostupnost "
                                    "WHERE ID = :ID");
}

// Identifiers set, added and removed item by item; a string that would pass 255
// characters leaves that item's identifiers as they were and lists the item.
TEST_F(BulkText, ChangesIdentifiersItemByItem)
{
    struct Case {
        IdentifierChange action;
        QString codes;
        QString before;
        QString after;
    };
    // Codes are separated and enclosed by underscores. Adding one that is present makes no
    // duplicate, and removing the last one leaves an empty string, not a lone underscore. Set
    // accepts an empty list and clears the field, which Add and Remove refuse.
    const QList<Case> cases = {
        {IdentifierChange::Add, "_C_", "_A_B_", "_A_B_C_"},
        {IdentifierChange::Add, "_A_", "_A_B_", "_A_B_"},
        {IdentifierChange::Add, "_C_", "", "_C_"},
        {IdentifierChange::Remove, "_B_", "_A_B_", "_A_"},
        {IdentifierChange::Remove, "_A_B_", "_A_B_", ""},
        {IdentifierChange::Set, "_X_Y_", "_A_B_", "_X_Y_"},
        {IdentifierChange::Set, "", "_A_B_", ""},
    };
    for (const Case& c : cases) {
        // A new item for each case, so no case starts from the result of another.
        const qint64 id = addItem("p", {{"Identif", c.before}});
        BulkTextSettings s;
        s.checkIdentif = true;
        s.identifAction = c.action;
        s.identif = c.codes;
        ASSERT_EQ(run(s, marked({id})), 0);
        EXPECT_EQ(item(id).text(0, "Identif"), c.after)
            << int(c.action) << c.codes.toStdString() << c.before.toStdString();
    }
    EXPECT_TRUE(shown.isEmpty());

    // 23 codes of ten characters make 254 characters; one more would make 265.
    QStringList codes;
    // The number is padded to seven digits, giving KOD0000000 to KOD0000022 with ten characters
    // each.
    for (int i = 0; i < 23; ++i)
        codes << QString("KOD%1").arg(i, 7, 10, QChar('0'));
    // 23 codes of 10 make 230 characters, 22 separators and the two outer underscores bring it to
    // 254, one below the limit.
    const QString full = "_" + codes.join('_') + "_";
    ASSERT_EQ(full.size(), 254);
    const qint64 crowded = addItem("plná", {{"Identif", full}, {"Katalog", "A"}});
    // Comes after the crowded item in the selection, so it shows that an item whose identifiers do
    // not fit does not stop the run.
    const qint64 roomy = addItem("volná", {{"Identif", "_A_"}});
    BulkTextSettings s;
    s.checkIdentif = true;
    s.identifAction = IdentifierChange::Add;
    // This code has nine characters. With its separator the full string would grow from 254 to
    // 264, past 255, while "_A_" has room for it.
    s.identif = "_NOVYKOD01_";
    s.text(BulkTextField::Katalog) = {true, "B"};
    ASSERT_EQ(run(s, marked({crowded, roomy})), 0);
    EXPECT_EQ(item(crowded).text(0, "Identif"), full);
    EXPECT_EQ(item(crowded).text(0, "Katalog"), "B"); // the other fields are set
    EXPECT_EQ(item(roomy).text(0, "Identif"), "_A_NOVYKOD01_");
    // Presented once for the whole run: a header and one line for the item concerned.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], (QStringList{S(BulkTextMessages::InfoHeader),
                                     "• Položka \"plná\": nelze přidat nové Identifikátory, "
                                     "řetězec může mít max. 255 znaků"}));
    EXPECT_EQ(result.lines, shown[0]);
}

// Refusals on the page, before anything is written.
TEST_F(BulkText, RefusesAnEmptyListToAddOrRemoveAndAStringPast255)
{
    const qint64 id = addItem("p", {{"Identif", "_A_"}});
    BulkTextSettings s;
    s.checkIdentif = true;
    for (IdentifierChange action : {IdentifierChange::Add, IdentifierChange::Remove}) {
        s.identifAction = action;
        s.identif = "";
        // Removes the warning of the previous round, so the comparison sees only the one from this
        // run.
        ui.clear();
        EXPECT_EQ(run(s, marked({id})), -1);
        EXPECT_EQ(ui.texts(Kind::Warning), QStringList{S(BulkTextMessages::NoIdentifier)});
    }
    s.identifAction = IdentifierChange::Set;
    // 255 letters and two underscores make 257 characters. Unlike in Add, the length is known
    // without looking at an item, so the whole run is refused.
    s.identif = "_" + QString(255, 'A') + "_";
    ui.clear();
    EXPECT_EQ(run(s, marked({id})), -1);
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{S(BulkTextMessages::TooLong)});
    EXPECT_EQ(item(id).text(0, "Identif"), "_A_");
    // Znacka is written along with any update, so 0 shows that the item was not touched at all.
    EXPECT_DOUBLE_EQ(number(id, "Znacka"), 0);
}

// The filter of the main window: a group, else a sheet, else everything; marked
// groups give their items group by group.
TEST_F(BulkText, SelectsByGroupSheetOrMarkedGroups)
{
    // By default an item lies in group1 of sheet1. So the first two share a sheet but not a group,
    // and the third is on the other sheet.
    addItem("a");
    addItem("b", {{"Skupina", basic1}});
    addItem("c", {{"Sklad", sheet2}, {"Skupina", group2}});
    BulkTextSettings s;
    s.text(BulkTextField::Zkratka) = {true, "G"};
    BulkSelection selection;
    selection.sheetId = sheet1;
    selection.groupId = group1;
    ASSERT_EQ(run(s, selection), 0);
    EXPECT_EQ(column("SELECT Zkratka FROM Zasoby ORDER BY ID"), (QStringList{"G", "", ""}));
    s.text(BulkTextField::Zkratka) = {true, "S"};
    // Group 0 means no group is chosen, so the sheet decides and the item in basic1 is reached as
    // well.
    selection.groupId = 0;
    ASSERT_EQ(run(s, selection), 0);
    EXPECT_EQ(column("SELECT Zkratka FROM Zasoby ORDER BY ID"), (QStringList{"S", "S", ""}));
    s.text(BulkTextField::Zkratka) = {true, "M"};
    // Starts from an empty selection, so the sheet chosen above plays no part in the run over
    // marked groups.
    selection = {};
    selection.mode = BulkRunMode::MarkedGroups;
    // Listed against the order in which they were created; the progress texts below must follow
    // this list. The first item is in neither group and keeps its "S".
    selection.groups = {{group2, "Trubky"}, {basic1, "# Nezařazeno #"}};
    ASSERT_EQ(run(s, selection), 0);
    EXPECT_EQ(column("SELECT Zkratka FROM Zasoby ORDER BY ID"), (QStringList{"S", "M", "M"}));
    EXPECT_EQ(progress.groups, (QStringList{"[skupina Trubky]", "[skupina # Nezařazeno #]"}));
    // Each group holds one item, so 2 means that the count runs on across groups; one restarted
    // for each group would end at 1.
    EXPECT_EQ(progress.value, 2);
}

// "Přerušit" stops after the current item (tested every fifth); what was written
// stays, and no completion message is shown. A locked item is left and listed.
TEST_F(BulkText, AbortKeepsWhatWasWrittenAndLockedItemsAreListed)
{
    QList<qint64> ids;
    for (int i = 0; i < 9; ++i)
        ids << addItem(QString("p%1").arg(i));
    // A second lock object plays the other workstation. It holds the record of ids[1], which is
    // "p1", until the end of the test.
    FileLock elsewhere;
    ASSERT_TRUE(elsewhere.acquire(recordLockPath(QString::fromLatin1(LockPart::Zasoby), ids[1]),
                                  FileLock::Mode::Exclusive));
    BulkTextSettings s;
    s.text(BulkTextField::BarCode) = {true, "859"};
    // The flag goes up at 3 but is tested only after the fifth item, so p0 to p4 are visited and
    // p5 to p8 are not. With p1 locked, four items are changed.
    progress.at = 3;
    ASSERT_EQ(run(s, marked(ids)), 0);
    EXPECT_TRUE(result.aborted);
    // The run lowers the flag itself, so the next one does not start as aborted.
    EXPECT_FALSE(app().cancelRequested);
    // Read through another connection, so the rows written before the abort are known to be
    // committed.
    EXPECT_EQ(seenElsewhere("SELECT BarCode FROM Zasoby ORDER BY ID"),
              (QStringList{"859", "", "859", "859", "859", "", "", "", ""}));
    EXPECT_EQ(result.changed, 4);
    EXPECT_FALSE(ui.saw(S(BulkTextMessages::Done)));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].last(), lockedItemLine("p1"));
}

} // namespace
