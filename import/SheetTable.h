#pragma once

#include <QStringList>
#include <QVariant>

#include <vector>

// What the Excel readers share: how sheets are named as tables, how the first
// row names the columns and how cell numbers and dates become values.

// The table name of a sheet as definitions store it: "List1" → "List1$".
QString sheetTableName(const QString& sheet);

// The index of the sheet that `table` names ("List1$", "List1" or "'List 1$'",
// letter case ignored), -1 when none.
int findSheet(const QStringList& sheets, const QString& table);

// Column names from the values of the header row: each value as text, an empty
// one named "F" and its column number. Trailing empty cells name no column.
QStringList headerColumns(const std::vector<QVariant>& header);

// A cell number: qint64 when it is whole (and exact as a double), else double.
QVariant sheetNumber(double value);

// A date serial number of a workbook (1900 or 1904 date system): QDate when the
// time of day is 0, else QDateTime; invalid for values out of the years 1900-9999.
QVariant sheetDate(double serial, bool date1904);
