#pragma once

#include <QString>

// Numbered values kept in the databases: the user profile values of the two
// "Uzivatelske" tables, the long values of "UzivMemo", the firm settings of
// "Nastaveni" and the pictures of "ImgData". Every row carries IDHodnoty (the
// number), Popis (the fixed description of the number, written with every save)
// and Hodnota (the value as text); profile rows add Konfigurace, the profile of the
// logged-in user (empty while no users are defined, so all values are shared).

enum class ProfileMode { Load, Save };

// The tables of numbered values, for their descriptions.
enum class ValueTable {
    FirmProfile,   // Uzivatelske of the firm database
    GlobalProfile, // Uzivatelske of the global database
    ProfileMemo,   // UzivMemo of the firm database
    Settings,      // Nastaveni of the firm database
    Pictures,      // ImgData of the firm database
};

// The fixed description written with a value; empty for numbers without one.
QString valueDescription(ValueTable table, int number);

// Load returns the Hodnota of the current profile's row with that number, or an
// empty text when there is none or it cannot be read. Save rewrites IDHodnoty,
// Popis, Hodnota and Konfigurace of that row, or inserts it, and returns `value`;
// its result is not tested (engine errors reach the caller).
// Rows are selected by IDHodnoty and by Konfigurace compared without regard to case.
QString FirmProfileValue(ProfileMode mode, int number, const QString& value = QString());
QString GlobalProfileValue(ProfileMode mode, int number, const QString& value = QString());
QString ProfileMemo(ProfileMode mode, int number, const QString& value = QString());
// The same with the mode word "LOAD" or "SAVE" in any case; another word does
// nothing and gives an empty text.
QString FirmProfileValue(const QString& mode, int number, const QString& value = QString());
QString GlobalProfileValue(const QString& mode, int number, const QString& value = QString());
QString ProfileMemo(const QString& mode, int number, const QString& value = QString());

// Stored forms. Reading a missing or malformed value gives the default and never fails.
// Booleans are written "-1"/"0" and read true for any non-zero number or "True".
bool storedBool(const QString& text, bool defaultValue);
QString boolToStored(bool value);
int storedInt(const QString& text, int defaultValue);
// Decimals in the workstation's number format (Czech: decimal comma); a decimal
// point is accepted too.
double storedDecimal(const QString& text, double defaultValue);
QString decimalToStored(double value);
