/*
 * Lists the offers with their versions and makes the next version of one offer. Results go to
 * stdout as bare lines and messages to stderr, so a script can read the output directly. Both
 * commands check their options before the firm is opened and return 2 when these do not fit, 1
 * when a later step fails.
 */
#include "cli/OfferVersionCommands.h"

#include "offers/OfferVersions.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataModule.h"

#include <cstdio>

namespace {

void fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

QString amount(double value)
{
    // QString::number ignores the locale, so 1234.5 is written as 1234.50 with a point on every
    // machine.
    return QString::number(value, 'f', 2);
}

void printRow(const Dataset& rows, int r)
{
    const QString line = rows.text(r, QStringLiteral("Doklad")).trimmed() + u'\t' +
                         QString::number(offerVersionOf(rows, r)) + u'\t' +
                         QString::number(rows.integer(r, QStringLiteral("IDStav"))) + u'\t' +
                         amount(rows.number(r, QStringLiteral("CelkemBDPH"))) + u'\t' +
                         amount(rows.number(r, QStringLiteral("Celkem")));
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
}

} // namespace

int parseOfferVersion(const QString& value)
{
    bool ok = false;
    const int version = value.trimmed().toInt(&ok);
    // " 3 " gives 3, while "0", "-2" and "x" all give -1; zero is refused because it stands for
    // the current version.
    return ok && version > 0 ? version : -1;
}

int OffersCommand(const QStringList& args, const std::function<bool()>& openFirm)
{
    bool all = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--all-versions"))
            all = true;
        else
            return 2;
    }
    if (!openFirm())
        return 1;
    Dataset offers = db().agenda.query(QStringLiteral("SELECT * FROM Nabidky"));
    offers.sortBy(QStringLiteral("Doklad"));
    for (int r = 0; r < offers.rowCount(); ++r) {
        if (all) {
            // Found through the current row's ID and printed ahead of that row.
            const Dataset earlier = readEarlierVersions(offers.integer(r, Col::ID));
            for (int v = 0; v < earlier.rowCount(); ++v)
                printRow(earlier, v);
        }
        printRow(offers, r);
    }
    return 0;
}

int NewVersionCommand(const QStringList& args, const std::function<bool()>& openFirm)
{
    QString offer;
    // Zero means that no version was demanded. parseOfferVersion cannot return it, so a given
    // option is not mistaken for a missing one.
    int expected = 0;
    for (int i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return 2;
        if (args[i] == QLatin1String("--offer"))
            offer = args[i + 1].trimmed();
        else if (args[i] == QLatin1String("--expect-version"))
            expected = parseOfferVersion(args[i + 1]);
        else
            return 2;
    }
    if (offer.isEmpty() || expected < 0)
        return 2;
    if (!openFirm())
        return 1;
    // Version 0 asks for the current one, whose row supplies the ID for the next step.
    const Dataset current = readOfferVersion(offer, 0);
    if (current.isEmpty()) {
        fail(QStringLiteral("Nabídka ") + offer + QStringLiteral(" neexistuje."));
        return 1;
    }
    const NewVersionOutcome made =
        MakeNewOfferVersion(current.integer(0, Col::ID), expected, VersionLock::Take);
    if (made.result != NewVersionResult::Made)
        return 1; // the message is on stderr
    std::fprintf(stdout, "%d\n", made.version);
    return 0;
}
