/*
 * Prints the price list into a PDF through a report of module 2 or 3. isPriceListPrint recognises
 * such a print by its arguments; PrintPriceListCommand opens the firm, lets parsePriceListOptions
 * take its options out of args and reads the rest as pairs. The report file is found and loaded
 * before the tables are filled, so a missing report costs no fill, and the layout comes after the
 * data is bound.
 */
#include "cli/PriceListPrintCommand.h"

#include "cli/PriceListOptions.h"
#include "printing/PrintJob.h"
#include "printing/ReportEngine.h"
#include "printing/ReportRegistry.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QFileInfo>
#include <cstdio>

namespace {

void fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", displayText(text).toUtf8().constData());
}

int moduleOf(const QStringList& args)
{
    // Looks at every position, as the options are not yet sorted into pairs. The first --module
    // wins; a missing or unreadable number gives 0, which is neither price-list module.
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--module"))
            return args[i + 1].trimmed().toInt();
    return 0;
}

} // namespace

bool isPriceListPrint(const QStringList& args)
{
    const int code = moduleOf(args);
    return code == 2 || code == 3;
}

int PrintPriceListCommand(QStringList args, const std::function<bool()>& openFirm,
                          const std::function<int()>& usage)
{
    // Has to come first, because resolving the options queries the firm's database.
    if (!openFirm())
        return 1;
    // Asked before parsePriceListOptions, which takes both options out of args.
    const bool groupsGiven =
        args.contains(QStringLiteral("--groups")) || args.contains(QStringLiteral("--no-groups"));
    PriceListOptions options;
    const QString error = parsePriceListOptions(args, options);
    if (!error.isEmpty()) {
        fail(error);
        return 1;
    }
    int code = 0;
    QString report, pdf;
    // Only options with a value are left by now, so an odd count cannot be right.
    if (args.size() % 2 != 0)
        return usage();
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--module"))
            code = args[i + 1].trimmed().toInt();
        else if (args[i] == QLatin1String("--report"))
            report = args[i + 1].trimmed();
        else if (args[i] == QLatin1String("--pdf"))
            pdf = args[i + 1];
        else
            return usage();
    }
    if ((code != 2 && code != 3) || report.isEmpty() || pdf.isEmpty())
        return usage();
    // Module 2 prints with groups, 3 without; a groups option must agree.
    if (!groupsGiven)
        options.view.groupsOn = code == 2;
    // Module 3 with --groups compares false with true and is refused; with --no-groups both are
    // false and it passes.
    if ((code == 2) != options.view.groupsOn) {
        fail(code == 2 ? QStringLiteral("Tisková funkce 2 tiskne ceník se skupinami "
                                        "(nelze s volbou --no-groups).")
                       : QStringLiteral("Tisková funkce 3 tiskne ceník bez skupin "
                                        "(nelze s volbou --groups)."));
        return 1;
    }

    ReportRegistry registry;
    registry.open(code);
    const ReportEntry entry = registry.entryNamed(report);
    const QString file = registry.fileOf(entry);
    if (!QFileInfo(resolvePathCase(file)).isFile()) {
        fail(missingReportMessage(file, entry.original));
        return 1;
    }
    ReportEngine engine;
    if (!engine.load(resolvePathCase(file))) {
        fail(engine.errorText());
        return 1;
    }
    engine.setReportName(entry.nazev);

    if (QString refusal; !fillPriceListTables(options, refusal)) {
        // An empty refusal means that the fill itself failed and has already given its message.
        if (!refusal.isEmpty())
            fail(refusal);
        return 1;
    }
    BindPrintData(engine, code, entry.typSest, false);
    const int pages = engine.layout();
    QString writeError;
    const bool written = engine.writePdf(pdf, &writeError);
    // Closed before the result is tested, so a failed write closes the print data too.
    ClosePrintData(code);
    if (!written) {
        fail(writeError);
        return 1;
    }
    std::fprintf(stdout, "pages: %d\n", pages);
    return 0;
}
