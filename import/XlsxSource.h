#pragma once

#include "import/ImportSource.h"

#include <QByteArray>

// Opens an Excel workbook (.xlsx) with the program's own reader: the ZIP package
// through libzip, the workbook, its relations, the shared strings and the styles
// through pugixml, and each sheet's XML streamed (a sheet is never held whole in
// memory). Tables are the worksheets named as for .xls ("List1$"; the bare name
// finds the sheet too). A sheet's columns are the texts of its first non-empty row
// (an empty cell of it is named F and its column number); the rows under it are
// the table's rows, rows without any value skipped. Values: shared and inline
// strings, numbers (qint64 when whole, else double), booleans, dates by the
// cell's number format (QDate, or QDateTime with a time of day), formula results
// as their cached values; error values (#DIV/0! ...) read empty.
// Throws ImportError for a package that is no workbook and for damaged XML.
// The shared texts of a workbook are kept in at most `sharedTextMemory` bytes.
constexpr qint64 kXlsxSharedTextMemory = 256 * 1024 * 1024;
std::unique_ptr<ImportSource> openXlsxSource(const QString& path,
                                             qint64 sharedTextMemory = kXlsxSharedTextMemory);

// Whether an Excel number format shows a date or a time ("d.m.yyyy", "h:mm",
// built-in formats 14-22, 45-47 ...).
bool xlsxIsDateFormat(int numFmtId, const QByteArray& formatCode);
