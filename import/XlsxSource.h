#pragma once

#include "import/ImportSource.h"

// Opens an Excel workbook (.xlsx). Throws ImportError when the file cannot be read as one.
std::unique_ptr<ImportSource> openXlsxSource(const QString& path);
