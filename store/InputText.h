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

// Which year a day and month typed without one ("15.1.") fall in, counted from
// the reference date: the nearest such date to it (the issue date, counted from
// today: "15.1." typed on 20 December is next January, "10.12." typed on 5
// January is last December), or the first one on or after it (a field that looks
// ahead, such as a validity counted from the issue date).
enum class YearlessDate { Nearest, OnOrAfter };

// A date: day, month and year separated by dots, with or without leading zeros
// ("15.1.2027", "15.01.2027"), spaces after the dots allowed, the year in four
// or two digits ("15.01.27": the year within 50 years of `reference`), or left
// out ("15.1.": the year `yearless` chooses from `reference`). An invalid QDate
// when the text is no date ("31.2.2027", "abc", an empty text).
QDate readDate(const QString& text, const QDate& reference = QDate::currentDate(),
               YearlessDate yearless = YearlessDate::Nearest);

// The form in which date fields show a date: "15.1.2027".
QString dateText(const QDate& date);
