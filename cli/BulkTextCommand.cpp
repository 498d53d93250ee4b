/*
 * Turns the bulk-text command line into settings and runs the bulk update with them. All arguments
 * are read first, so a wrong one returns 2 before the firm is opened. Then the firm is opened, the
 * sheet and group are checked against it and the update runs; a failure in any of these returns 1.
 */
#include "cli/BulkTextCommand.h"

#include "cli/BulkSelectionOptions.h"
#include "pricelist/BulkTextUpdate.h"
#include "pricelist/Identifiers.h"

namespace {

// Splits at the first equals sign, so the value may contain more of them and may be empty; a
// missing field name is refused. When a field is given twice, the later value replaces the earlier
// one.
bool takeText(const QString& option, BulkTextSettings& s)
{
    const int eq = option.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString name = option.left(eq);
    const QString value = option.mid(eq + 1);
    if (name == QLatin1String("Dostupnost")) {
        const QString letter = value.trimmed().toUpper();
        // Accepts nothing or one of the five letters, in either case: "s" is stored as "S", while
        // "SO" is refused.
        if (letter.size() > 1 || (letter.size() == 1 && !QStringLiteral("SONPX").contains(letter)))
            return false;
        s.checkDostupnost = true;
        s.dostupnost = letter;
        return true;
    }
    // Field names are compared with the column names exactly, including case.
    for (int f = 0; f < int(BulkTextField::Count); ++f) {
        if (name == QLatin1String(bulkTextColumn(BulkTextField(f)))) {
            s.texts[size_t(f)] = {true, value};
            return true;
        }
    }
    return false;
}

// "A,B" or "_A_B_" into an identifier string of upper-case codes.
QString identifierString(const QString& codes)
{
    QStringList list;
    // An underscore anywhere selects the second form, so commas do not separate codes in such a
    // text.
    if (codes.contains(QLatin1Char('_')))
        list = parseIdentifierString(codes);
    else
        list = codes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& code : list)
        code = code.trimmed().toUpper();
    // Codes made only of spaces are empty after trimming and are dropped here.
    list.removeAll(QString());
    return buildIdentifierString(list);
}

struct Quiet : BulkProgress {};

} // namespace

int BulkTextCommand(const QStringList& args, const std::function<bool()>& openFirm)
{
    BulkTextSettings s;
    qint64 sheet = 0, group = 0;
    bool anything = false;
    // Options come in pairs of name and value; a name without a value is an error.
    for (int i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return 2;
        const QString& option = args[i];
        bool ok = true;
        if (option == QLatin1String("--sheet")) {
            sheet = args[i + 1].toLongLong(&ok);
        } else if (option == QLatin1String("--group")) {
            group = args[i + 1].toLongLong(&ok);
        } else if (option == QLatin1String("--set")) {
            if (!takeText(args[i + 1], s)) {
                cli::err(QStringLiteral("Neplatné nastavení: ") + args[i + 1]);
                return 2;
            }
            anything = true;
        } else if (option == QLatin1String("--identifiers")) {
            const QStringList actions = {QStringLiteral("set"), QStringLiteral("add"),
                                         QStringLiteral("remove")};
            const int action = int(actions.indexOf(args[i + 1]));
            if (action < 0 || i + 2 >= args.size())
                return 2;
            s.checkIdentif = true;
            // The position in `actions` is cast to the enum, so the order of that list has to
            // match the order of IdentifierChange.
            s.identifAction = IdentifierChange(action);
            s.identif = identifierString(args[i + 2]);
            anything = true;
            ++i; // the codes
        } else {
            return 2;
        }
        if (!ok)
            return 2;
    }
    if (!anything)
        return 2;
    if (!openFirm())
        return 1;
    BulkSelection selection;
    if (!cli::settleFilter(sheet, group, selection))
        return 1;
    Quiet progress;
    BulkTextResult result;
    if (RunBulkTextUpdate(s, selection, progress, result) != 0)
        return 1;
    cli::out(QStringLiteral("změněno: ") + QString::number(result.changed));
    for (const QString& line : result.lines)
        cli::out(line);
    return 0;
}
