#pragma once

#include "import/ImportSource.h"

// Opens an Excel 97-2003 workbook (.xls, BIFF8) or an Excel 5/95 one (BIFF5)
// with the program's own reader: the compound file (import/CompoundFile.h)
// gives the stream "Workbook" (or "Book"); its records give the sheets
// (BOUNDSHEET), the shared strings (SST with its CONTINUE records), the code page
// of 8-bit texts, the number formats and cell formats (FORMAT, XF) and the date
// system (DATEMODE); each sheet's records give its cells (LABELSST, LABEL,
// RSTRING, NUMBER, RK, MULRK, BOOLERR and FORMULA with its cached result).
// Tables are the worksheets, named as a definition stores them: the sheet name
// followed by "$" ("List1$"); a table is also found by the bare sheet name. Chart
// sheets, macro sheets and charts embedded in a sheet are skipped. A sheet's
// columns are the texts of its first non-empty row (an empty cell of it is named
// F and its column number, "F3"); the rows under it are the table's rows, rows
// without any value skipped. Values: texts, numbers (qint64 when whole, else
// double), booleans, dates by the cell's number format (QDate, or QDateTime with
// a time of day); error values and empty texts read empty. A merged area has its
// value in its top-left cell.
// Throws ImportError for an encrypted (password-protected) workbook, for one in
// the formats of Excel 4 and older, and for a damaged file (the message names the
// part that cannot be read).
std::unique_ptr<ImportSource> openXlsSource(const QString& path);
