#pragma once

#include <QStringList>
#include <functional>

// export-pricelist --report NAME --out FILE.xlsx [--settings NAME | --settings-file FILE]
//                  [--sheet ID] [--groups | --no-groups]
// Opens the firm through `openFirm`, fills the price-list print tables from the
// settings and fills the workbook template of print module 102 (groups on) or 103
// (off) named by --report into FILE, replacing a file there; prints "items: N".
// Returns the exit code: 0, 1 after the message on stderr, 2 after the usage
// text (`usage`).
int ExportPriceListCommand(QStringList args, const std::function<bool()>& openFirm,
                           const std::function<int()>& usage);
