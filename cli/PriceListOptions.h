#pragma once

#include "printing/PriceListPrintData.h"

#include <QString>
#include <QStringList>

// The price-list options of the command line, shared by the commands that print
// or export the price list:
//   --settings NAME        a named setting of the price-list print (table Filtry)
//   --settings-file FILE   a file holding a settings text (UTF-8 or windows-1250)
//   --sheet ID             the "current sheet" (default: the first sheet by Poradi)
//   --groups, --no-groups  the groups on (default) or off
// Without --settings and --settings-file the standard settings apply. The sorts
// are the price-list window's stored ones.
struct PriceListOptions {
    QString settingsText;
    PriceListPrintView view;
};

// Takes the options above out of `args` (the others stay, in order, for the
// caller) and resolves them against the open firm. Returns an empty text, or the
// error text (a missing setting, file or sheet, a value missing or not a number,
// both settings options).
QString parsePriceListOptions(QStringList& args, PriceListOptions& options);

// Fills the four price-list print tables for the options, after the checks OK of
// the settings window makes (a selection with nothing checked). Returns false when
// nothing may be printed: `refusal` then holds the check's message, or stays empty
// when the fill itself failed or was cancelled (its message went through the Ui port).
bool fillPriceListTables(const PriceListOptions& options, QString& refusal);
