#pragma once

#include <QString>

// The folder a file dialog last chose a file in, remembered for each purpose
// across runs in the user's profile value 50 ("Poslední složky dialogů", read
// by LoadFirmProfile when a firm opens and written by SaveProfile at the
// program's end), one "purpose=folder" line each.
enum class DialogPurpose {
    ImportSource, // the source file of an import
    ItemPicture,  // the picture of a price-list item
    FirmLogo,     // the firm's logo in the settings
};

// The folder to open the dialog of `purpose` in: the one it last used, else
// `fallback`.
QString dialogFolder(DialogPurpose purpose, const QString& fallback = QString());
// After the dialog of `purpose` chose `file` (nothing for an empty text): its
// folder is the one to start in next time.
void rememberDialogFolder(DialogPurpose purpose, const QString& file);

// The folders in their stored form, and taking them from it (an empty text
// forgets them all).
QString storedDialogFolders();
void restoreDialogFolders(const QString& stored);
