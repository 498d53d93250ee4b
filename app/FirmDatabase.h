#pragma once

// Opens the firm database named by CurrentFirm: stamps, connection, version
// check and upgrade, the first sheet, profile and settings. 0 on success.
int OpenFirmDatabase();
// Creates the basic group "# Nezařazeno #" of a sheet; false after the message.
bool createBasicGroup(long long sheetId);
