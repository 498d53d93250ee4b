/*
 * Exports the price list into a workbook made from a report template. The command's own options
 * are picked out first and the rest go to the price-list parser once the firm is open. The
 * template and the target folder are checked before the print tables are filled, so these errors
 * come before the longer work. The tables are shared state: they are filled, read by the template
 * and then closed.
 */
#include "cli/ExportPriceListCommand.h"

#include "cli/PriceListOptions.h"
#include "printing/PriceListExport.h"
#include "printing/PriceListPrintData.h"
#include "printing/PrintJob.h"
#include "printing/ReportRegistry.h"
#include "printing/WorkbookTemplate.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QFileInfo>
#include <cstdio>

namespace {

void fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", displayText(text).toUtf8().constData());
}

} // namespace

int ExportPriceListCommand(QStringList args, const std::function<bool()>& openFirm,
                           const std::function<int()>& usage)
{
    QString report, out;
    // The own options first, so that a wrong command line is told before the firm opens.
    QStringList rest;
    // Unknown arguments are collected in their order for the parser below. An option standing last
    // without its value goes there too.
    for (int i = 0; i < args.size(); ++i) {
        if ((args[i] == QLatin1String("--report") || args[i] == QLatin1String("--out")) &&
            i + 1 < args.size()) {
            (args[i] == QLatin1String("--report") ? report : out) = args[i + 1].trimmed();
            ++i;
        } else {
            rest << args[i];
        }
    }
    if (report.isEmpty() || out.isEmpty())
        return usage();
    if (!openFirm())
        return 1;
    PriceListOptions options;
    const QString error = parsePriceListOptions(rest, options);
    if (!error.isEmpty()) {
        fail(error);
        return 1;
    }
    // Whatever the parser has left in the list was recognised by nobody.
    if (!rest.isEmpty())
        return usage();
    // Selects the set of reports in which the name is looked up; the same code later decides
    // whether groups are passed to the template and which print data is closed.
    const int code = options.view.groupsOn ? 102 : 103;

    ReportRegistry registry;
    registry.open(code);
    const ReportEntry entry = registry.entryNamed(report);
    const QString templateFile = registry.fileOf(entry);
    if (!QFileInfo(resolvePathCase(templateFile)).isFile()) {
        QString text = QStringLiteral("Převodní šablona - soubor \"") + templateFile +
                       QStringLiteral("\" neexistuje.");
        if (entry.original)
            text += QStringLiteral("\r\rProveďte reinstalaci programu.");
        fail(text);
        return 1;
    }
    const QString folder = QFileInfo(out).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        fail(QStringLiteral("Složka pro export \"") + folder + QStringLiteral("\" neexistuje."));
        return 1;
    }

    if (QString refusal; !fillPriceListTables(options, refusal)) {
        // A refusal without text still ends with 1, just without a message.
        if (!refusal.isEmpty())
            fail(refusal);
        return 1;
    }
    // Counted now, because the tables are closed before the number is printed.
    const int items = priceListPrintTables().zasoby.rowCount();
    int rc = 0;
    try {
        FillWorkbookTemplate(resolvePathCase(templateFile), QFileInfo(out).absoluteFilePath(),
                             priceListTemplateData(priceListPrintTables(), code == 102));
    } catch (const WorkbookTemplateError& e) {
        fail(QStringLiteral("Při exportu sestavy došlo k následující chybě: \"") + e.message() +
             QStringLiteral("\"."));
        rc = 1;
    }
    // Reached after a template error as well, since the exception is caught above.
    ClosePrintData(code);
    if (rc == 0)
        std::fprintf(stdout, "items: %d\n", items);
    return rc;
}
