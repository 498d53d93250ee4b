#pragma once

#include <functional>

// Runs `check` in a forked copy of this process, its memory bounded to 1 GB
// (except under AddressSanitizer) and its time to `seconds`, its error output
// silenced. True when `check` returned 0; false when it returned anything else,
// crashed, ran out of memory or time. The library that reads Access files loops,
// allocates without end or crashes on some damaged files; the reader lets it
// look at the file this way before it reads it itself.
// True as well when no copy can be made (the file is then read as usual).
bool passesIsolatedCheck(const std::function<int()>& check, int seconds = 8);
