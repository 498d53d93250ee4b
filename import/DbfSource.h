#pragma once

#include "import/ImportSource.h"

// Opens a dBase, FoxPro or Visual FoxPro table (.dbf) with its memo file. Throws ImportError when
// the file cannot be read as one.
std::unique_ptr<ImportSource> openDbfSource(const QString& path);
