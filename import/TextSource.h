#pragma once

#include "import/ImportSource.h"

#include <optional>

// Opens a ";"-separated text file. Its first line names the columns: the pieces
// of the line up to each ";" (the rest after the last ";" is the last piece), a
// piece that both begins and ends with a double quote loses them, and an empty
// piece ends the list. The other lines are rows: fields separated by ";", a field
// in double quotes may hold ";", line breaks and doubled quotes. Fields beyond the
// named columns are ignored, missing fields are empty, and lines with nothing on
// them are skipped. A quote that is never closed is an error (it would take the
// rest of the file as one field). The file is UTF-8 (with or without a BOM) when
// its bytes are valid UTF-8, otherwise windows-1250. Every value is a text (an
// empty field is empty); parseCzechNumber turns a text into a number.
// Throws ImportError when the file cannot be read.
std::unique_ptr<ImportSource> openTextSource(const QString& path);

// A number written the Czech way or the plain way: "1 234,50", "1234.5", "-3,2",
// "+7", "1e3", with spaces (also non-breaking) as thousands separators and spaces
// around it. Empty for a text that is no number (also "", "1,2,3" or "1.234,5").
std::optional<double> parseCzechNumber(const QString& text);
