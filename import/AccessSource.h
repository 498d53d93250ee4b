#pragma once

#include "import/ImportSource.h"

// Opens an Access database (.mdb, .accdb) through mdbtools. Throws ImportError when the file cannot
// be read as one.
std::unique_ptr<ImportSource> openAccessSource(const QString& path);
