#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// Display formats and field expressions of report texts.
//
// Number formats follow the report kit's patterns: "# ### ### ##0.00" (groups of
// thousands, two decimals), "0.00", "0", optionally with text before or after
// ("0.00 %", "# ##0 Kč"). Output is Czech: decimal comma, thousands separated by a
// no-break space, "-" before negative numbers.
// Date formats are Qt date patterns ("d. M. yyyy", "dd.MM.yyyy"); dates are
// printed as "d. M. yyyy" when no format is given.

// Formats a number by a pattern; an empty pattern prints up to four decimals
// without trailing zeros.
QString formatReportNumber(double value, const QString& pattern);
// True when a pattern is a date pattern (contains d, M or y and no # or 0).
bool isDatePattern(const QString& pattern);
// Formats a date stored as days since 1899-12-30 (the database's date value).
QString formatReportDate(double oleDays, const QString& pattern);

// A text with [Field] expressions, split once into literal and field parts.
// "[Field]" inserts a field, "[Field|format]" with its own format; names starting
// with "#" are the report's own values (#page, #pages, #report, #date, #row).
// "[[" writes a literal "[". An unclosed "[" stays literal.
struct ReportExpression {
    struct Part {
        QString literal; // used when field is empty
        QString field;
        QString format; // empty: the element's format
    };
    std::vector<Part> parts;
    bool hasFields = false;

    static ReportExpression parse(const QString& text);
};
