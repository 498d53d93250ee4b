#pragma once

#include "import/ImportSource.h"

// Opens an Excel 97-2003 workbook (.xls, BIFF8; Excel 95 files too) through
// FreeXL. Tables are the worksheets, named as a definition stores them: the sheet
// name followed by "$" ("List1$"); a table is also found by the bare sheet name.
// A sheet's columns are the texts of its first non-empty row (an empty cell of
// it is named F and its column number, "F3"); the rows under it are the table's
// rows, rows without any value skipped. Values: texts, numbers (qint64 when whole,
// else double), dates as QDate, date-times and times as QDateTime.
// Throws ImportError for an encrypted (password-protected) workbook, for one in
// the formats of Excel 4 and older, and for a damaged file.
std::unique_ptr<ImportSource> openXlsSource(const QString& path);
