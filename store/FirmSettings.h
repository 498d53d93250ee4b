#pragma once

#include <QImage>
#include <QString>

class Connection;

// The firm's own settings (table Nastaveni, numbers 1 to 18) and its logo
// (ImgData row 1), held for the whole run after a firm is opened. Other parts read
// the VAT rates, the rounding switch, the VAT mode of offer totals, the picture
// folder and the logo from here.
struct FirmSettings {
    QString name;                      // 1 (shown in the status bar and the list of firms)
    QString street;                    // 2
    QString postalCode;                // 3
    QString place;                     // 4
    QString country;                   // 5
    QString ico;                       // 6
    QString dic;                       // 7
    QString phone;                     // 8
    QString fax;                       // 9
    QString mobile;                    // 10
    QString email;                     // 11
    QString web;                       // 12
    double vatBasic = 19;              // 13, percent
    double vatReduced = 9;             // 14, percent
    bool roundOfferTotal = true;       // 15
    QString pictureFolder;             // 16, with a trailing "/"
    bool loadPicturesForPrint = false; // 17
    // 18 "Nabídky - DPH ze součtu za sazbu": the VAT of each rate of an offer is
    // computed from the sum of that rate's bases (rounded to hundredths), as an
    // invoice does, instead of adding up the VAT of the items. Off when the row is
    // missing, so the offers of a firm that never chose it keep their totals.
    bool vatFromRateSums = false;
    QImage logo; // null when the firm has none

    // The values of a firm without any stored settings (the picture folder under
    // the current data folder and firm). The VAT rates are those of the first
    // program versions, kept for old firms that never stored theirs; a new firm
    // gets the rates in force from its template (writeNewFirmSettings).
    static FirmSettings defaults();
    static QString defaultPictureFolder();

    // The picture folder as stored: a folder inside the data folder is kept with
    // "%DATAPATH%" in place of the data folder, so it survives a move of the data
    // folder. Reading replaces the token (any case) and ensures a trailing "/".
    static QString pictureFolderToStored(const QString& folder);
    static QString pictureFolderFromStored(const QString& stored);

    // The text stored for setting `number` (1 to 18) and the reverse; a missing or
    // malformed text leaves the current value.
    QString storedValue(int number) const;
    void takeStoredValue(int number, const QString& text);
};

// The process-wide settings of the open firm.
FirmSettings& firmSettings();

// Reads settings 1 to 18 from the firm database (rows that are missing keep the
// values already in `settings`).
void readFirmSettings(Connection& connection, FirmSettings& settings);
// Writes settings 1 to 18 in order, updating each row or inserting it. The first
// failure shows "Při ukládání záznamu do \"Nastaveni\" došlo k chybě: metoda
// \"Execute\" selhala." (error); the remaining settings are not written.
bool writeFirmSettings(Connection& connection, const FirmSettings& settings);
// The VAT rates a new firm starts with (the rates in force).
constexpr double kNewFirmVatBasic = 21;
constexpr double kNewFirmVatReduced = 12;
// Writes the settings a new firm starts with into an empty firm database (the
// new-firm template): the VAT rates in force. Engine errors reach the caller.
void writeNewFirmSettings(Connection& connection);

// The logo of ImgData row 1 (any picture format); null when missing or unreadable.
QImage readLogo(Connection& connection);
// Writes the logo as a bitmap (BMP) into ImgData row 1 (an empty value for a null image);
// a failure shows the ImgData variant of the message.
bool writeLogo(Connection& connection, const QImage& logo);

// Each time a firm is opened: resets firmSettings() to the defaults, reads the
// logo, settings 1 to 18 and the profile values 1, 2, 21 and 22, and applies the
// purchase-price display (shown exactly when value 22 is false). Returns 0;
// engine errors (a missing table) reach the caller.
int LoadSettings();
// The settings dialog's save: settings 1 to 18 (stops at the first failure), the
// profile values 1, 2, 21 and 22 and the logo. False after a failure message.
bool SaveSettings(const FirmSettings& settings);
