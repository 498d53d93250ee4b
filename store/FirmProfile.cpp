/*
 * Moves the firm's settings between numbered profile values, numbered memos and one shared
 * in-memory object. Loading fills that object field by field and then builds the grid layouts,
 * which may replace the sort fields just read. Saving writes the same numbers back from the
 * object, so a number changed on one side must change on the other. Values 1, 2, 21 and 22 travel
 * through their own load and save pair, apart from the rest.
 */
#include "store/FirmProfile.h"

#include "store/DialogFolders.h"
#include "store/Profile.h"

namespace {

QString load(int number)
{
    return FirmProfileValue(ProfileMode::Load, number);
}

void save(int number, const QString& value)
{
    FirmProfileValue(ProfileMode::Save, number, value);
}

bool loadBool(int number, bool defaultValue)
{
    return storedBool(load(number), defaultValue);
}

int loadInt(int number, int defaultValue)
{
    return storedInt(load(number), defaultValue);
}

// Sort fields are held in upper case; an empty one takes the default.
QString loadSortField(int number, const QString& defaultValue)
{
    // Trimming comes before the empty test, so " nazev " gives "NAZEV" while a value of spaces
    // alone gives the default.
    const QString value = load(number).trimmed().toUpper();
    return value.isEmpty() ? defaultValue : value;
}

// Returns the sort field that the grid settles on, which callers store in place of the one they
// passed.
QString buildGrid(GridLayout& grid, const QString& sortField)
{
    return grid.build(ProfileMemo(ProfileMode::Load, grid.memoNumber()), sortField);
}

} // namespace

// The instance is constructed on the first call and then shared by reference, so a change through
// one caller is seen by the others.
FirmProfile& firmProfile()
{
    static FirmProfile profile;
    return profile;
}

void LoadFirmProfile()
{
    FirmProfile& p = firmProfile();
    // A fresh object supplies the fallbacks, so a repeated load does not fall back to values left
    // from the previous one.
    const FirmProfile defaults;
    p.legendShown = loadBool(5, defaults.legendShown);
    p.activeSheetId = loadInt(6, defaults.activeSheetId);
    p.groupsShown = loadBool(7, defaults.groupsShown);
    p.addressId = loadInt(8, defaults.addressId);
    p.addressSortField = loadSortField(9, defaults.addressSortField);
    p.offerId = loadInt(10, defaults.offerId);
    p.offerSortField = loadSortField(11, defaults.offerSortField);
    p.groupSortField = loadSortField(12, defaults.groupSortField);
    p.itemSortField = loadSortField(13, defaults.itemSortField);
    p.groupsPanelWidth = loadInt(14, defaults.groupsPanelWidth);
    p.importId = loadInt(15, defaults.importId);
    p.backupFolder = load(23);
    p.backupToStandardFolder = loadBool(24, defaults.backupToStandardFolder);
    p.backupSharedData = loadBool(25, defaults.backupSharedData);
    p.lastDocumentFolder = load(28);
    p.noteId = loadInt(29, defaults.noteId);
    p.value38 = load(38);
    p.sumMarkedItems = loadBool(39, defaults.sumMarkedItems);
    restoreDialogFolders(load(50));
    p.sheetPositions = ProfileMemo(ProfileMode::Load, 6);
    p.groupPositions = ProfileMemo(ProfileMode::Load, 7);

    // Must follow the sort field loads above, because each field is both the input and the target
    // here.
    p.offerSortField = buildGrid(p.offerList, p.offerSortField);
    p.addressSortField = buildGrid(p.addressList, p.addressSortField);
    // This list has no sort field in the profile, so the result is dropped.
    buildGrid(p.offerItems, QString());
    p.groupSortField = buildGrid(p.priceGroups, p.groupSortField);
    p.itemSortField = buildGrid(p.priceItems, p.itemSortField);
}

// Writes whatever the object holds; called before LoadFirmProfile(), it would replace stored
// values with defaults.
void SaveProfile()
{
    const FirmProfile& p = firmProfile();
    save(5, boolToStored(p.legendShown));
    save(6, QString::number(p.activeSheetId));
    save(7, boolToStored(p.groupsShown));
    save(8, QString::number(p.addressId));
    save(9, p.addressSortField);
    save(10, QString::number(p.offerId));
    save(11, p.offerSortField);
    save(12, p.groupSortField);
    save(13, p.itemSortField);
    save(14, QString::number(p.groupsPanelWidth));
    save(15, QString::number(p.importId));
    save(23, p.backupFolder);
    save(24, boolToStored(p.backupToStandardFolder));
    save(25, boolToStored(p.backupSharedData));
    save(28, p.lastDocumentFolder);
    save(29, QString::number(p.noteId));
    save(38, p.value38);
    save(39, boolToStored(p.sumMarkedItems));
    save(50, storedDialogFolders());
    // Memos 6 and 7 are written below, so no grid may use those numbers.
    for (const GridLayout* grid :
         {&p.offerList, &p.addressList, &p.offerItems, &p.priceGroups, &p.priceItems})
        ProfileMemo(ProfileMode::Save, grid->memoNumber(), grid->savedText());
    ProfileMemo(ProfileMode::Save, 6, p.sheetPositions);
    ProfileMemo(ProfileMode::Save, 7, p.groupPositions);
}

// LoadFirmProfile() leaves these four fields untouched, so they keep their defaults until this
// runs.
void LoadSettingsProfileValues()
{
    FirmProfile& p = firmProfile();
    const FirmProfile defaults;
    p.offerPrintOnCreate = loadBool(1, defaults.offerPrintOnCreate);
    p.defaultTemplate = load(2);
    p.askOnLeave = loadBool(21, defaults.askOnLeave);
    p.hidePurchasePrices = loadBool(22, defaults.hidePurchasePrices);
}

// SaveProfile() does not write these values, so a change to them needs this call.
void SaveSettingsProfileValues()
{
    const FirmProfile& p = firmProfile();
    save(1, boolToStored(p.offerPrintOnCreate));
    save(2, p.defaultTemplate);
    save(21, boolToStored(p.askOnLeave));
    save(22, boolToStored(p.hidePurchasePrices));
}
