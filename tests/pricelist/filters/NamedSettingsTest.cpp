/*
 * Checks how named settings are listed, saved, renamed and deleted as rows of the Filtry table.
 * Each row belongs to a module and records in Konfigurace the user profile that last saved it,
 * taken from the shared application state. Most calls work by row ID, while deleting works on the
 * current row of an open list.
 */
#include "pricelist/NamedSettings.h"
#include "tests/pricelist/filters/PriceListFirm.h"

namespace {

using NamedSettingRows = PriceListFirm;

// Names in row order, with duplicates kept.
QStringList names(const Dataset& list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.text(r, "Nazev");
    return out;
}

TEST_F(NamedSettingRows, ListHoldsTheModulesRowsOfEveryUser)
{
    addSetting(1, "Velkoobchod", "JANA");
    addSetting(2, "Jiný modul", "JANA");
    addSetting(1, "Maloobchod", "PETR");
    addSetting(1, "Velkoobchod", "");
    // Rows of JANA, PETR and nobody are all listed, and the same name may occur twice.
    // PriceListPrint finds the rows stored under module 1.
    EXPECT_EQ(names(NamedSettings::openList(NamedSettings::PriceListPrint)),
              (QStringList{"Velkoobchod", "Maloobchod", "Velkoobchod"}));
    EXPECT_EQ(names(NamedSettings::openList(2)), QStringList{"Jiný modul"});
    // A module without settings gives an empty list.
    EXPECT_TRUE(NamedSettings::openList(3).isEmpty());
}

TEST_F(NamedSettingRows, SaveAsRenameAndSaveKeepTheValueWithItsOwner)
{
    app().userProfile = "JANA";
    // The apostrophes in the name and the line break in the value must survive being stored.
    const qint64 id = NamedSettings::saveAs(1, "Ceník 'A'", "Sklady=1\r\nNadpis=Ceník");
    ASSERT_GT(id, 0);
    EXPECT_EQ(NamedSettings::value(id), "Sklady=1\r\nNadpis=Ceník");
    EXPECT_TRUE(NamedSettings::rename(id, "  mezery zůstanou  "));
    app().userProfile = "PETR";
    // Saving under another profile also hands the row over: Konfigurace changes from JANA to PETR.
    EXPECT_TRUE(NamedSettings::save(id, 1, "Nový", "x=0"));
    const Dataset row = db().agenda.query("SELECT * FROM Filtry WHERE ID = " + QString::number(id));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, "Nazev"), "Nový");
    EXPECT_EQ(row.text(0, "Konfigurace"), "PETR");
    EXPECT_EQ(NamedSettings::value(id), "x=0");
    // An unknown ID gives an empty value and no message.
    EXPECT_EQ(NamedSettings::value(id + 100), "");
    EXPECT_TRUE(ui.messages.isEmpty());

    // With the row gone, renaming and saving must both return false and each report an error.
    db().agenda.execute("DELETE FROM Filtry");
    EXPECT_FALSE(NamedSettings::rename(id, "pryč"));
    EXPECT_FALSE(NamedSettings::save(id, 1, "pryč", ""));
    const QString failed = "Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.";
    EXPECT_EQ(ui.texts(Ui::MessageKind::Error), (QStringList{failed, failed}));
}

TEST_F(NamedSettingRows, NameMustNotBeEmptyButIsNotTrimmed)
{
    EXPECT_FALSE(NamedSettings::checkName(""));
    // A single space counts as a name.
    EXPECT_TRUE(NamedSettings::checkName(" "));
    EXPECT_EQ(ui.texts(Ui::MessageKind::Information), QStringList{"Musíte zadat název."});
}

TEST_F(NamedSettingRows, DeleteAsksThenStandsOnTheNeighbourOrWarnsWhenTheRowIsGone)
{
    addSetting(1, "první", "");
    const qint64 second = addSetting(1, "druhý", "");
    const qint64 third = addSetting(1, "třetí", "");
    Dataset& list = NamedSettings::openList(1);
    // Stands on the middle row, so there is a neighbour on either side after the delete.
    ASSERT_TRUE(list.locate("ID", second));

    ui.confirmAnswers << false;
    // A declined question returns -1 and leaves all three rows.
    EXPECT_EQ(NamedSettings::deleteCurrent(list), -1);
    EXPECT_EQ(names(list).size(), 3);
    ui.confirmAnswers << true;
    EXPECT_EQ(NamedSettings::deleteCurrent(list), 0);
    EXPECT_EQ(names(list), (QStringList{"první", "třetí"}));
    // The list now stands on the row that followed the deleted one.
    EXPECT_EQ(list.integer("ID"), third);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Confirmation),
              (QStringList{"Opravdu chcete vyjmout tento záznam ?",
                           "Opravdu chcete vyjmout tento záznam ?"}));

    // Another user deleted the row meanwhile.
    db().agenda.execute("DELETE FROM Filtry WHERE ID = " + QString::number(third));
    ui.clear();
    ui.confirmAnswers << true;
    EXPECT_EQ(NamedSettings::deleteCurrent(list), -1);
    EXPECT_EQ(ui.texts(Ui::MessageKind::Warning),
              QStringList{"Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně "
                          "smazán jiným uživatelem."});
    // Only "první" is left; the failed delete took no other row with it.
    EXPECT_EQ(db().agenda.scalar("SELECT COUNT(*) FROM Filtry").toInt(), 1);
}

} // namespace
