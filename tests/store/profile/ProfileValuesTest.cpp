/*
 * Follows stored values through their layers: conversion between text and type, single values read
 * and written by number, and the whole profile loaded and saved at once. The database tests share
 * one pattern: write, clear or change the state in memory, load again and compare. They also look
 * at the rows themselves, because a duplicate row or a wrong owner would not always show in the
 * value that is read back. The last test applies the same pattern to the folders that file dialogs
 * remember.
 */
#include "store/DialogFolders.h"
#include "store/FirmProfile.h"
#include "store/Profile.h"
#include "tests/store/profile/ProfileDatabase.h"

#include <cmath>
#include <limits>

namespace {

using ProfileValues = ProfileDatabase;

// Needs no fixture, because these conversions work on text alone.
TEST(StoredForms, BooleansIntegersAndDecimalsFallBackToTheirDefaults)
{
    struct BoolCase {
        const char* text;
        bool defaultValue;
        bool expected;
    };
    // The numbers -1, 1 and 5 read as true, although boolToStored writes only -1. Empty text and a
    // word that is not recognised give the default, so both are tried with true and with false; a
    // fixed result would pass just one of the two.
    for (const BoolCase& c : std::initializer_list<BoolCase>{{"-1", false, true},
                                                             {"0", true, false},
                                                             {"", true, true},
                                                             {"", false, false},
                                                             {"1", false, true},
                                                             {"5", false, true},
                                                             {"True", false, true},
                                                             {"true", false, true},
                                                             {"False", true, false},
                                                             {"ano", true, true},
                                                             {"ano", false, false},
                                                             {" -1 ", false, true}})
        EXPECT_EQ(storedBool(QString::fromUtf8(c.text), c.defaultValue), c.expected) << c.text;

    struct NumberCase {
        const char* text;
        double expected; // with the default 7
    };
    // Comma and point are both accepted as the decimal mark, and blanks around the number are
    // ignored. Text is read whole or not at all: "19,5 %" gives the default 7, not 19.5. "nan" and
    // 1e999, which is too large for a double, also give 7, so no NaN or infinity comes out of
    // these texts.
    for (const NumberCase& c : std::initializer_list<NumberCase>{{"19,5", 19.5},
                                                                 {"19.5", 19.5},
                                                                 {"21", 21},
                                                                 {" 0,25 ", 0.25},
                                                                 {"-3,5", -3.5},
                                                                 {"", 7},
                                                                 {"abc", 7},
                                                                 {"19,5 %", 7},
                                                                 {"nan", 7},
                                                                 {"1e999", 7}})
        EXPECT_EQ(storedDecimal(QString::fromUtf8(c.text), 7), c.expected) << c.text;
    // A fraction is not cut to a whole number: "12,5" gives 7, not 12. 99999999999 does not fit
    // into a 32-bit int and gives 7 instead of a wrapped value.
    for (const NumberCase& c : std::initializer_list<NumberCase>{{"161", 161},
                                                                 {" 42 ", 42},
                                                                 {"-1", -1},
                                                                 {"", 7},
                                                                 {"12,5", 7},
                                                                 {"x1", 7},
                                                                 {"99999999999", 7}})
        EXPECT_EQ(storedInt(QString::fromUtf8(c.text), 7), c.expected) << c.text;

    EXPECT_EQ(boolToStored(true), "-1");
    EXPECT_EQ(boolToStored(false), "0");
    EXPECT_EQ(decimalToStored(19.5), "19,5");
    EXPECT_EQ(decimalToStored(21), "21");
    EXPECT_EQ(decimalToStored(123456.125), "123456,125"); // no group separator
    // The comparison has no tolerance, so the text must carry enough digits to restore the same
    // double. Fifteen significant digits would be too few for 8.3333333333333339, and six would
    // cut 1234567.891.
    for (double v : {0.1, 8.3333333333333339, 1e-7, 1234567.891})
        EXPECT_EQ(storedDecimal(decimalToStored(v), 0), v) << v;
}

TEST_F(ProfileValues, SaveThenLoadRewritesOneRowWithItsDescription)
{
    // A value without a row loads as empty text. Comparing with QString() accepts a null and an
    // empty string alike.
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 9), QString());
    // The second save of value 9 must update this row. It therefore stays ahead of value 2 in the
    // list below, with PSC in place of MISTO.
    FirmProfileValue(ProfileMode::Save, 9, "MISTO");
    FirmProfileValue("save", 9, "PSC"); // the mode word in any case
    // Value 2 has no description, so the middle part of its row, "2||SABL1", is empty.
    FirmProfileValue(ProfileMode::Save, 2, "SABL1");
    EXPECT_EQ(FirmProfileValue("Load", 9), "PSC");
    // A mode word must match as a whole. "LOADX" returns nothing although PSC is stored, and
    // "store" on the next line writes nothing, so the row keeps PSC.
    EXPECT_EQ(FirmProfileValue("LOADX", 9), QString());
    FirmProfileValue("store", 9, "ignored");
    EXPECT_EQ(rows(db().agenda, "Uzivatelske"),
              (QStringList{"9|Adresář - SortField|PSC", "2||SABL1"}));

    // Memo values have their own table with a long text column, and the CR LF between the lines
    // must come back unchanged.
    ProfileMemo(ProfileMode::Save, 6, "1;2;3\r\n4;5;6");
    EXPECT_EQ(ProfileMemo(ProfileMode::Load, 6), "1;2;3\r\n4;5;6");
    EXPECT_EQ(rows(db().agenda, "UzivMemo"),
              QStringList{"6|Ceník - ID záznamů listů|1;2;3\r\n4;5;6"});

    GlobalProfileValue(ProfileMode::Save, 7, "120");
    EXPECT_EQ(GlobalProfileValue(ProfileMode::Load, 7), "120");
    EXPECT_EQ(rows(db().global, "Uzivatelske"), QStringList{"7|Seznam nabídek - Top|120"});
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 7), QString()); // separate tables
}

TEST_F(ProfileValues, EachUserHasOwnRowsMatchedWithoutRegardToCase)
{
    // The current user is part of the key of a value: the same number 14 holds one text for JAN
    // and another for PETR.
    app().userProfile = "JAN";
    FirmProfileValue(ProfileMode::Save, 14, "200");
    app().userProfile = "PETR";
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 14), QString());
    FirmProfileValue(ProfileMode::Save, 14, "300");
    // The other spelling must find the row written as JAN. If case mattered, this load would be
    // empty and the next save would add a third row.
    app().userProfile = "jan";
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 14), "200");
    FirmProfileValue(ProfileMode::Save, 14, "250"); // updates JAN's row, not a new one
    app().userProfile = "Petr";
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 14), "300");

    // Queried directly because rows() leaves out Konfigurace, the column that tells whose row it
    // is.
    const Dataset ds =
        db().agenda.query("SELECT Hodnota, Konfigurace FROM Uzivatelske ORDER BY ID");
    ASSERT_EQ(ds.rowCount(), 2);
    EXPECT_EQ(ds.text(0, "Hodnota"), "250");
    EXPECT_EQ(ds.text(0, "Konfigurace"), "jan"); // rewritten with the save

    // With no users defined, rows without a profile are shared (also NULL ones).
    app().userProfile.clear();
    // Konfigurace is not named in the insert, so it is NULL. The load must pick this row and not
    // the 250 or the 300 that belong to users.
    db().agenda.execute("INSERT INTO Uzivatelske (IDHodnoty, Hodnota) VALUES (14, '99')");
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 14), "99");
}

TEST_F(ProfileValues, UnreadableTableGivesEmptyValues)
{
    // Without the table the query itself fails, which differs from finding no row. The result must
    // be the same: empty text for a single value, and the defaults true and 161 for the profile.
    db().agenda.execute("DROP TABLE Uzivatelske");
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 5), QString());
    LoadFirmProfile();
    EXPECT_TRUE(firmProfile().legendShown);
    EXPECT_EQ(firmProfile().groupsPanelWidth, 161);
}

TEST_F(ProfileValues, NewUserGetsDefaultsAndSaveProfileRoundTrips)
{
    // The profile is filled by two load calls and later written by the two matching save calls.
    // Both pairs run here, so fields handled by either are covered.
    LoadFirmProfile();
    LoadSettingsProfileValues();
    const FirmProfile& p = firmProfile();
    EXPECT_TRUE(p.offerPrintOnCreate);
    EXPECT_TRUE(p.defaultTemplate.isEmpty());
    EXPECT_TRUE(p.askOnLeave);
    EXPECT_FALSE(p.hidePurchasePrices);
    EXPECT_TRUE(p.legendShown);
    EXPECT_EQ(p.activeSheetId, 1);
    EXPECT_TRUE(p.groupsShown);
    EXPECT_EQ(p.addressId, 1);
    EXPECT_EQ(p.addressSortField, "NAZEV");
    EXPECT_EQ(p.offerSortField, "DOKLAD");
    EXPECT_EQ(p.groupSortField, "NAZEV");
    EXPECT_EQ(p.itemSortField, "POPIS");
    EXPECT_EQ(p.groupsPanelWidth, 161);
    EXPECT_EQ(p.importId, 1);
    EXPECT_TRUE(p.backupToStandardFolder);
    EXPECT_FALSE(p.backupSharedData);
    EXPECT_EQ(p.noteId, 1);
    EXPECT_FALSE(p.sumMarkedItems);

    // The fields checked above that are changed here get values other than their defaults. A field
    // that was not saved would otherwise look right after the reload, because the default would
    // hide the loss.
    FirmProfile& w = firmProfile();
    w.legendShown = false;
    w.activeSheetId = 4;
    w.groupsShown = false;
    w.addressId = 17;
    w.addressSortField = "MISTO";
    w.offerId = 3;
    w.groupSortField = "KOD";
    w.groupsPanelWidth = 220;
    w.importId = 2;
    w.backupFolder = "/home/u/zalohy/";
    w.backupToStandardFolder = false;
    w.backupSharedData = true;
    w.lastDocumentFolder = "/home/u/doc/";
    w.noteId = 8;
    w.value38 = "x";
    w.sumMarkedItems = true;
    w.sheetPositions = "1;2;3";
    w.groupPositions = "2;9";
    // The saved columns are an ordered list. Misto is put before Nazev, and the check of first()
    // after the reload shows that the order is kept as well as the numbers.
    w.addressList.build(QList<GridLayout::Saved>{{"Misto", 90}, {"Nazev", 300}},
                        w.addressSortField);
    w.offerPrintOnCreate = false;
    w.defaultTemplate = "ZAKL";
    // This must be a copy: w refers to the global profile, which is cleared and loaded again
    // below.
    const FirmProfile written = w;
    SaveProfile();
    SaveSettingsProfileValues();

    // Clears the profile in memory, so that the values compared below can only come from the
    // database.
    firmProfile() = FirmProfile();
    LoadFirmProfile();
    LoadSettingsProfileValues();
    const FirmProfile& r = firmProfile();
    EXPECT_EQ(r.legendShown, written.legendShown);
    EXPECT_EQ(r.activeSheetId, written.activeSheetId);
    EXPECT_EQ(r.groupsShown, written.groupsShown);
    EXPECT_EQ(r.addressId, written.addressId);
    EXPECT_EQ(r.addressSortField, written.addressSortField);
    EXPECT_EQ(r.offerId, written.offerId);
    EXPECT_EQ(r.groupSortField, written.groupSortField);
    EXPECT_EQ(r.groupsPanelWidth, written.groupsPanelWidth);
    EXPECT_EQ(r.importId, written.importId);
    EXPECT_EQ(r.backupFolder, written.backupFolder);
    EXPECT_EQ(r.backupToStandardFolder, written.backupToStandardFolder);
    EXPECT_EQ(r.backupSharedData, written.backupSharedData);
    EXPECT_EQ(r.lastDocumentFolder, written.lastDocumentFolder);
    EXPECT_EQ(r.noteId, written.noteId);
    EXPECT_EQ(r.value38, written.value38);
    EXPECT_EQ(r.sumMarkedItems, written.sumMarkedItems);
    EXPECT_EQ(r.sheetPositions, written.sheetPositions);
    EXPECT_EQ(r.groupPositions, written.groupPositions);
    EXPECT_EQ(r.offerPrintOnCreate, written.offerPrintOnCreate);
    EXPECT_EQ(r.defaultTemplate, written.defaultTemplate);
    EXPECT_EQ(r.addressList.saved(), written.addressList.saved());
    EXPECT_EQ(r.addressList.saved().first(), (GridLayout::Saved{"Misto", 90}));
    EXPECT_EQ(r.offerItems.saved(), written.offerItems.saved());

    // Saving twice rewrites the same rows.
    const int before = db().agenda.scalar("SELECT COUNT(*) FROM Uzivatelske").toInt();
    SaveProfile();
    EXPECT_EQ(db().agenda.scalar("SELECT COUNT(*) FROM Uzivatelske").toInt(), before);
    // Two saves have run by now, so memo rows that were added instead of updated would exceed 7.
    EXPECT_EQ(db().agenda.scalar("SELECT COUNT(*) FROM UzivMemo").toInt(), 7);
}

TEST_F(ProfileValues, MalformedValuesAndUnknownSortFieldsTakeDefaultsOrAreCleared)
{
    // Written as raw text below the typed fields, because SaveProfile could not produce such
    // values. "nevim" is no flag and "široký" is no number, so groupsShown and the width keep
    // their defaults.
    FirmProfileValue(ProfileMode::Save, 5, "0");
    FirmProfileValue(ProfileMode::Save, 7, "nevim");
    FirmProfileValue(ProfileMode::Save, 14, "široký");
    FirmProfileValue(ProfileMode::Save, 13, "katalog");    // a column: upper-cased
    FirmProfileValue(ProfileMode::Save, 11, "NEEXISTUJE"); // no column of the offer list
    LoadFirmProfile();
    FirmProfile& p = firmProfile();
    EXPECT_FALSE(p.legendShown);
    EXPECT_TRUE(p.groupsShown);
    EXPECT_EQ(p.groupsPanelWidth, 161);
    EXPECT_EQ(p.itemSortField, "KATALOG");
    // An unknown field is cleared and not replaced by DOKLAD at once, so for this run no column of
    // the offer list is marked as sorted.
    EXPECT_TRUE(p.offerSortField.isEmpty());
    for (const GridLayout::Column& c : p.offerList.columns())
        EXPECT_FALSE(c.sorted) << c.fieldName.toStdString();
    // The cleared field is stored empty and the next start sorts by the default.
    SaveProfile();
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 11), QString());
    LoadFirmProfile();
    // p still refers to the global profile, so it shows what the second load put there.
    EXPECT_EQ(p.offerSortField, "DOKLAD");
}

} // namespace

// Each file dialog starts where it last chose a file, also in the next run:
// the folders are kept per purpose in profile value 50.
TEST_F(ProfileValues, FileDialogsRememberTheirFolderPerPurposeAcrossRuns)
{
    LoadFirmProfile();
    // Nothing is remembered yet, so the folder given as the second argument comes back.
    EXPECT_EQ(dialogFolder(DialogPurpose::ImportSource, "/data/"), "/data/");
    // Only the folder part of a chosen path is kept, with its closing slash. The later choice for
    // the same purpose replaces this one: "/home/u/ceníky/oez.xls" leaves "/home/u/ceníky/".
    rememberDialogFolder(DialogPurpose::ImportSource, "/home/u/ceníky dodavatelů/abb.xlsx");
    rememberDialogFolder(DialogPurpose::ItemPicture, "/home/u/obrázky/jistič.png");
    rememberDialogFolder(DialogPurpose::ImportSource, "/home/u/ceníky/oez.xls");
    rememberDialogFolder(DialogPurpose::FirmLogo, ""); // cancelled: nothing changes
    SaveProfile();

    firmProfile() = FirmProfile(); // the next run
    LoadFirmProfile();
    EXPECT_EQ(dialogFolder(DialogPurpose::ImportSource, "/data/"), "/home/u/ceníky/");
    EXPECT_EQ(dialogFolder(DialogPurpose::ItemPicture), "/home/u/obrázky/");
    EXPECT_EQ(dialogFolder(DialogPurpose::FirmLogo, "/data/"), "/data/");
    // The stored text has one key=folder line per remembered purpose, with a line break between
    // them and none at the end. FirmLogo has no line, because its only choice was empty.
    EXPECT_EQ(FirmProfileValue(ProfileMode::Load, 50),
              "obrazek=/home/u/obrázky/\nimport=/home/u/ceníky/");
    EXPECT_EQ(valueDescription(ValueTable::FirmProfile, 50), "Poslední složky dialogů");
}
