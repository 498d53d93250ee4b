#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Numbers and dates as people type them into the program's fields.

// An amount: "," or "." as the decimal separator (Czech users type both, the
// numeric keypad gives either), spaces (also non-breaking ones) between digit
// groups, an optional sign. Nothing else: "abc", "-", "1.234,5" and an empty text
// are no amount (std::nullopt).
std::optional<double> readAmount(const QString& text);

// A date: day, month and year separated by dots, with or without leading zeros
// ("15.1.2027", "15.01.2027"), spaces after the dots allowed, the year in four
// or two digits ("15.01.27": the year within 50 years of `today`), or left out
// ("15.1." is in the year of `today`). An invalid QDate when the text is no date
// ("31.2.2027", "abc", an empty text).
QDate readDate(const QString& text, const QDate& today = QDate::currentDate());

// The form in which date fields show a date: "15.1.2027".
QString dateText(const QDate& date);
