#pragma once

#include "printing/WorkbookTemplate.h"

#include <QString>

struct PriceListPrintTables;
struct ReportEntry;

// The spreadsheet export of the price list (print modules 102 and 103): the four
// print tables under the names the workbook templates use, and the export branch
// of the print window.

// The tables mtTiskHlavicka, mtTiskSklady, mtTiskSkupiny and mtTiskZasoby, and
// their links: groups follow their sheet, items their group (with groups) or
// their sheet.
TemplateData priceListTemplateData(const PriceListPrintTables& tables, bool groupsOn);

// "Export" of the print window for the current entry: checks the file name and
// its folder (offers to create it), the template (`templateFile`), asks before
// overwriting, fills the template under the working window with progress and
// cancel, shows a failure, and opens the result with its associated program.
// Returns 0 when the file was written, -1 otherwise (after the message; silently
// when the user said No or cancelled).
int ExportPriceList(int code, const ReportEntry& entry, const QString& templateFile,
                    const QString& exportFile);

// The file dialog of "...": a save dialog in the folder of the current name.
QString ChoosePriceListExportFile(const QString& current);
