#pragma once

#include <QString>

// The print window "Tisk" for print module `module` (1 offer, 2 offer list, 4
// address list, 5 desktop note, ...), its report list narrowed by `filter` (for
// example "TypSest=1"). Returns the window's result.
int OpenPrintWindow(int module, const QString& filter = QString());
