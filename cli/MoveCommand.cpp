/*
 * Moves price-list items or whole groups to another sheet, with one function serving both
 * commands. The options are read strictly in pairs and checked before the firm is opened, so a bad
 * command line returns 2 without touching a database.
 */
#include "cli/MoveCommand.h"

#include "cli/BulkSelectionOptions.h"
#include "pricelist/ItemMoves.h"

namespace {

struct Quiet : BulkProgress {};

} // namespace

int MoveCommand(const QString& command, const QStringList& args,
                const std::function<bool()>& openFirm)
{
    // Any other command text is treated as move-groups.
    const bool items = command == QLatin1String("move-items");
    QList<qint64> ids;
    qint64 sheet = 0, group = 0;
    for (int i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return 2;
        const QString& option = args[i];
        bool ok = true;
        // Each command knows only its own ID option, and --group belongs to items alone; mixing
        // them returns 2.
        if (option == QLatin1String(items ? "--items" : "--groups"))
            ok = cli::parseIds(args[i + 1], ids);
        else if (option == QLatin1String("--sheet"))
            sheet = args[i + 1].toLongLong(&ok);
        else if (option == QLatin1String("--group") && items)
            group = args[i + 1].toLongLong(&ok);
        else
            return 2;
        if (!ok)
            return 2;
    }
    // An option left out keeps its zero and is refused here.
    if (ids.isEmpty() || sheet <= 0 || (items && group <= 0))
        return 2;
    if (!openFirm())
        return 1;
    Quiet progress;
    MoveResult result;
    const int rc = items ? MoveItems(MoveKind::ItemsToSheet, ids, sheet, group, progress, result)
                         : MoveGroups(ids, sheet, progress, result);
    if (rc != 0)
        return 1;
    for (const QString& line : std::as_const(result.lines))
        cli::out(line);
    cli::out(QStringLiteral("přesunuto: ") + QString::number(result.moved));
    return 0;
}
