#pragma once

#include <QStringList>
#include <functional>

// print --module 2|3 --report NAME --pdf FILE [--settings NAME | --settings-file FILE]
//       [--sheet ID] [--groups | --no-groups]
// True when `args` of the print command name module 2 or 3 (the price list).
bool isPriceListPrint(const QStringList& args);
// Opens the firm through `openFirm`, fills the price-list print tables from the
// settings and writes the report as PDF; prints "pages: N". Returns the exit
// code: 0, 1 after the message on stderr, 2 after the usage text (`usage`).
int PrintPriceListCommand(QStringList args, const std::function<bool()>& openFirm,
                          const std::function<int()>& usage);
