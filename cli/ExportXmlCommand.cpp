/*
 * Exports chosen offers or addresses to an XML file. The arguments are checked before the firm is
 * opened, and every offer or address is looked up before anything is written, so one unknown key
 * ends the command without starting the export. The exporters return the number of characters left
 * out, or a negative number on failure. Offers and addresses are passed to them through marks in a
 * dataset, offers in a given version as a list of rows.
 */
#include "cli/ExportXmlCommand.h"

#include "addressbook/AddressList.h"
#include "cli/OfferVersionCommands.h"
#include "offers/OfferVersions.h"
#include "printing/XmlExport.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataModule.h"

#include <cstdio>

namespace {

void fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

int usage()
{
    fail(QStringLiteral("Použití: tarvel-cli [--firm FIRMA] export-xml offers --out SOUBOR "
                        "--offer DOKLAD [--offer DOKLAD ...] [--offer-version N]\n"
                        "        tarvel-cli [--firm FIRMA] export-xml addresses --out SOUBOR "
                        "[--id ID ...]"));
    return 2;
}

// Characters XML does not allow, left out of the file: counted on the output and
// said on the error output.
void reportLeftOut(int leftOut)
{
    // With 0 nothing is printed, so the line appears only when the file differs from the data.
    if (leftOut <= 0)
        return;
    std::fprintf(stdout, "left-out-characters: %d\n", leftOut);
    fail(xmlLeftOutText(leftOut));
}

// Each offer in its version `version` (the current one when it is its number).
int exportOfferVersions(const QString& out, const QStringList& numbers, int version)
{
    // Keeps the read versions alive until the export has finished, because `rows` below holds only
    // pointers to them.
    std::vector<Dataset> found;
    found.reserve(size_t(numbers.size()));
    for (const QString& number : numbers) {
        Dataset row = readOfferVersion(number, version);
        if (row.isEmpty()) {
            fail(missingOfferVersionText(number, version));
            return 1;
        }
        found.push_back(std::move(row));
    }
    QList<QPair<const Dataset*, int>> rows;
    // The pointers are taken after the vector is complete; growing it later could move the
    // elements and leave them dangling. Each dataset gives its row 0.
    for (const Dataset& row : found)
        rows.append({&row, 0});
    const int leftOut = ExportOfferRowsXml(out, rows);
    if (leftOut < 0)
        return 1;
    std::fprintf(stdout, "offers: %d\n", int(rows.size()));
    reportLeftOut(leftOut);
    return 0;
}

int exportOffers(const QString& out, const QStringList& numbers)
{
    Dataset offers = db().agenda.query(QStringLiteral("SELECT * FROM Nabidky"));
    // Sorting must come before the search, since the row numbers found below are positions in the
    // sorted list.
    offers.sortBy(QStringLiteral("Doklad"));
    QList<int> rows;
    for (const QString& number : numbers) {
        // Finds the first row with this number, ignoring case, or gives -1.
        const int row = [&] {
            for (int r = 0; r < offers.rowCount(); ++r)
                if (offers.text(r, QStringLiteral("Doklad")).compare(number, Qt::CaseInsensitive) ==
                    0)
                    return r;
            return -1;
        }();
        if (row < 0) {
            fail(QStringLiteral("Nabídka ") + number + QStringLiteral(" neexistuje."));
            return 1;
        }
        rows << row;
    }
    // A single offer is exported as the current row without a mark. With several, each is marked
    // in the order given, which decides their order in the file.
    offers.setCurrentRow(rows.first());
    if (rows.size() > 1)
        for (int row : rows)
            offers.setMarked(row, true);
    const int leftOut = ExportOffersXml(out, offers);
    if (leftOut < 0)
        return 1;
    std::fprintf(stdout, "offers: %d\n", int(rows.size()));
    reportLeftOut(leftOut);
    return 0;
}

int exportAddresses(const QString& out, const QStringList& ids)
{
    AddressList& list = addressList();
    list.open();
    Dataset& q = AddressList::query();
    // The list is shared, so marks left from earlier use would add addresses to the export.
    q.clearMarks();
    for (const QString& id : ids) {
        bool ok = false;
        const qint64 key = id.toLongLong(&ok);
        int found = -1;
        // Text that is not a number skips the search and ends in the same message as an unknown
        // ID.
        for (int r = 0; ok && r < q.rowCount() && found < 0; ++r)
            if (q.integer(r, Col::ID) == key)
                found = r;
        if (found < 0) {
            fail(QStringLiteral("Adresa s ID ") + id + QStringLiteral(" neexistuje."));
            return 1;
        }
        q.setMarked(found, true);
    }
    const int leftOut = ExportAddressesXml(out);
    if (leftOut < 0)
        return 1;
    // Counted from the print list and not from `ids`, which is empty when all addresses are
    // exported.
    std::fprintf(stdout, "addresses: %d\n", AddressList::printList().rowCount());
    reportLeftOut(leftOut);
    return 0;
}

} // namespace

int ExportXmlCommand(const QStringList& args, const std::function<bool()>& openFirm)
{
    if (args.isEmpty())
        return usage();
    const QString what = args.first();
    const bool offers = what == QLatin1String("offers");
    if (!offers && what != QLatin1String("addresses"))
        return usage();
    QString out;
    QStringList keys;
    // Stays 0 when no version is asked for, which selects the plain export; a negative value is
    // refused as a wrong argument below.
    int version = 0;
    // From the second argument on, options come in pairs. A repeated --out keeps the last value,
    // while --offer and --id add to the keys.
    for (int i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        const QString& option = args[i];
        const QString value = args[i + 1];
        if (option == QLatin1String("--out"))
            out = value;
        else if (offers && option == QLatin1String("--offer"))
            keys << value.trimmed();
        else if (offers && option == QLatin1String("--offer-version"))
            version = parseOfferVersion(value);
        else if (!offers && option == QLatin1String("--id"))
            keys << value.trimmed();
        else
            return usage();
    }
    // Offers need at least one number; addresses may go without IDs.
    if (out.isEmpty() || (offers && keys.isEmpty()) || version < 0)
        return usage();
    if (!openFirm())
        return 1;
    if (offers && version > 0)
        return exportOfferVersions(out, keys, version);
    return offers ? exportOffers(out, keys) : exportAddresses(out, keys);
}
