#pragma once

// Opens the firm database named by CurrentFirm: stamps, connection, version
// check and upgrade, the first sheet, profile and settings. 0 on success.
int OpenFirmDatabase();
