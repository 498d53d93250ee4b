#pragma once

// Opens the firm database named by CurrentFirm, wherever it lives (a file of the
// data folder or a server database named in Run.ini): stamps, connection,
// version check and upgrade, the first sheet, profile and settings. 0 on success;
// an engine error (a damaged file, a server that cannot be reached, a refused
// login) is shown in the general error box first.
int OpenFirmDatabase();
