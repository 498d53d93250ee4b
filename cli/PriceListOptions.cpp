/*
 * Resolves the price-list options against the open firm and fills the print tables from them.
 * parsePriceListOptions needs the firm open, as it queries Filtry and Sklady and reads the
 * profile's sorts; the settings text and view it yields are what fillPriceListTables works from.
 * Errors come back as text for the caller to print, and args is replaced only once everything has
 * been resolved.
 */
#include "cli/PriceListOptions.h"

#include "pricelist/NamedSettings.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/TextCodec.h"

#include <QFile>
#include <limits>

QString parsePriceListOptions(QStringList& args, PriceListOptions& options)
{
    QString settingsName, settingsFile, sheet;
    bool named = false, fromFile = false, sheetGiven = false;
    // A fresh view, so nothing from an earlier use of the same options object stays in it.
    options.view = PriceListPrintView();
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool takesValue = a == QLatin1String("--settings") ||
                                a == QLatin1String("--settings-file") ||
                                a == QLatin1String("--sheet");
        // Checked once for all three value options, so the branches below can take the next
        // argument without a test.
        if (takesValue && i + 1 >= args.size())
            return QStringLiteral("Chybí hodnota volby ") + a + QLatin1Char('.');
        if (a == QLatin1String("--settings")) {
            settingsName = args[++i];
            named = true;
        } else if (a == QLatin1String("--settings-file")) {
            settingsFile = args[++i];
            fromFile = true;
        } else if (a == QLatin1String("--sheet")) {
            sheet = args[++i].trimmed();
            sheetGiven = true;
        } else if (a == QLatin1String("--groups")) {
            options.view.groupsOn = true;
        } else if (a == QLatin1String("--no-groups")) {
            options.view.groupsOn = false;
        } else {
            rest << a;
        }
    }
    // The flags decide and not the texts, so an option given with an empty value still counts.
    if (named && fromFile)
        return QStringLiteral("Zadejte buď --settings, nebo --settings-file.");

    options.settingsText.clear();
    if (named) {
        const Dataset rows = db().agenda.query(
            QStringLiteral("SELECT ID, Hodnota FROM Filtry WHERE IDModulu = :IDModulu AND "
                           "Nazev = :Nazev ORDER BY ID"),
            {{QStringLiteral("IDModulu"), NamedSettings::PriceListPrint},
             {QStringLiteral("Nazev"), settingsName}});
        if (rows.rowCount() == 0)
            return QStringLiteral("Nastavení tisku ceníku \"") + settingsName +
                   QStringLiteral("\" neexistuje.");
        // Column 1 is Hodnota, by the order in the SELECT. Among several settings of one name the
        // lowest ID wins.
        options.settingsText = rows.text(0, 1);
    } else if (fromFile) {
        QFile file(settingsFile);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("Soubor nastavení ") + settingsFile +
                   QStringLiteral(" nelze přečíst.");
        // Reads at most 1,048,576 bytes; whatever a longer file holds beyond that is ignored.
        options.settingsText = TextCodec::decode(file.read(1024 * 1024));
    }

    if (sheetGiven) {
        bool ok = false;
        const qint64 id = sheet.toLongLong(&ok);
        // Parsed as 64 bits and then limited, because the view keeps an int: 2147483648 is refused
        // here instead of being cut by the conversion below.
        if (!ok || id <= 0 || id > std::numeric_limits<int>::max())
            return QStringLiteral("Neplatné ID listu: ") + sheet;
        if (db().agenda
                .query(QStringLiteral("SELECT ID FROM Sklady WHERE ID = ") + QString::number(id))
                .isEmpty())
            return QStringLiteral("List s ID ") + sheet + QStringLiteral(" neexistuje.");
        options.view.currentSheet = int(id);
    }
    options.view.groupSort = firmProfile().groupSortField;
    options.view.itemSort = firmProfile().itemSortField;
    args = rest;
    return QString();
}

bool fillPriceListTables(const PriceListOptions& options, QString& refusal)
{
    const PriceListPrintSettings settings =
        reconcileWithLists(PriceListPrintSettings::fromText(options.settingsText), [] {
            PriceListFilterLists lists;
            lists.load();
            return lists;
        }());
    // The reconciled settings serve this check only; the fill gets the original text. A refusal
    // also keeps the fill from starting.
    refusal = priceListSelectionProblem(settings, options.view.groupsOn);
    return refusal.isEmpty() && FillPriceListPrintTables(options.settingsText, options.view) == 0;
}
