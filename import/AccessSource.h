#pragma once

#include "import/ImportSource.h"

#include <QByteArray>

// Opens an Access database (.mdb of Access 97 to 2003, .accdb) through mdbtools.
// Tables are the user tables (no system tables), in the order the database keeps
// them. Values: texts and memos as texts, Yes/No as booleans, byte, integer and
// long integer as qint64, single, double, currency and decimal as double, dates as
// QDate when the time of day is 0 and QDateTime otherwise; OLE objects, binary and
// attachment columns read empty.
// Throws ImportError for a file that is no Access database, one protected by a
// database password (mdbtools would read it without asking) and a damaged one.
std::unique_ptr<ImportSource> openAccessSource(const QString& path);

// Whether the header of an Access database (its first page, at least 0x80 bytes)
// holds a database password. The password itself is never decoded into a text.
bool accessHeaderHasPassword(const QByteArray& header);

// An Access Date/Time value (days since 30 December 1899; for dates before it the
// fraction still counts forward from the day's midnight). Invalid for values out
// of the years 100 to 9999.
QDateTime accessDateTime(double value);
