#pragma once

#include "import/ImportSource.h"

// Opens an Excel 97-2003 workbook (.xls, BIFF8) through FreeXL. Throws ImportError when the file
// cannot be read as one.
std::unique_ptr<ImportSource> openXlsSource(const QString& path);
