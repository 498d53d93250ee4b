/*
 * Gets a report ready for showing or printing: the data tables of a module are filled and bound to
 * the report engine, the report file is loaded and the pages are laid out, and afterwards the
 * tables are emptied again. PreparePrintJob drives this and calls BindPrintData between loading
 * and layout. The engine keeps pointers to the shared tables and reads them again while it draws,
 * so ClosePrintData belongs after the last page is drawn. The remaining functions mark a printed
 * offer as sent and build a file name for it.
 */
#include "printing/PrintJob.h"

#include "addressbook/AddressList.h"
#include "printing/OfferPrintData.h"
#include "printing/PriceListPrintData.h"
#include "printing/ReportRegistry.h"
#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QFileInfo>
#include <QRegularExpression>

Dataset& notePrintTable()
{
    static Dataset table(
        {{Col::Nazev, FieldType::String, 50}, {QStringLiteral("Detail"), FieldType::String, 0}});
    return table;
}

void SetNotePrintData(const QString& nazev, const QString& detail)
{
    Dataset& t = notePrintTable();
    // Clearing first keeps the table at one row however often a note is printed. The column
    // numbers 0 and 1 follow the order in which notePrintTable() defines the fields.
    t.clear();
    const int r = t.appendRow();
    t.setValue(r, 0, nazev);
    t.setValue(r, 1, detail);
}

void BindPrintData(ReportEngine& engine, int code, int typSest, bool fill)
{
    // Old bindings go first, so a code or report type that matches no branch leaves the engine
    // without master data instead of with the tables of the previous report.
    engine.clearBindings();
    OfferPrintTables& offers = offerPrintTables();
    switch (code) {
    case 1:
        if (typSest == 1) {
            if (fill)
                FillOfferPrintData();
            engine.setMaster(&offers.header);
            engine.bind(QStringLiteral("Položky nabídky"), &offers.items);
            engine.bind(QStringLiteral("Volitelné položky"), &offers.optional);
            engine.bind(QStringLiteral("Rozpis identifikátorů"), &offers.breakdown);
        } else if (typSest == 2) {
            if (fill)
                FillOfferListPrintData();
            engine.setMaster(&offers.listHeader);
            engine.bind(QStringLiteral("Seznam nabídek - doklady"), &offers.list);
        }
        break;
    case 4:
        if (fill)
            FillAddressPrintList();
        // One table serves as master and as named source, so a report can walk the addresses
        // through either.
        engine.setMaster(&AddressList::printList());
        engine.bind(QStringLiteral("Seznam adres"), &AddressList::printList());
        break;
    case 5:
        engine.setMaster(&notePrintTable());
        engine.bind(QStringLiteral("Poznámka"), &notePrintTable());
        break;
    case 2:
    case 3: {
        // Filled by the price-list print window before the print window opens;
        // the reports link groups to sheets and items to groups (or to sheets).
        PriceListPrintTables& prices = priceListPrintTables();
        engine.setMaster(&prices.hlavicka);
        engine.bind(QStringLiteral("Listy"), &prices.sklady);
        if (code == 2)
            engine.bind(QStringLiteral("Skupiny"), &prices.skupiny);
        engine.bind(QStringLiteral("Položky"), &prices.zasoby);
        break;
    }
    default:
        break;
    }
}

int PreparePrintJob(ReportEngine& engine, int code, const ReportEntry& entry,
                    const QString& reportFile)
{
    const QString path = resolvePathCase(reportFile);
    if (!QFileInfo(path).isFile()) {
        ui().warning(missingReportMessage(reportFile, entry.original));
        return -1;
    }
    bool loaded = false;
    {
        const WorkingScope working(
            QStringLiteral("Probíhá příprava tiskové sestavy\rprosím čekejte..."));
        loaded = engine.load(path);
        if (loaded) {
            // The name and the data must be in place before layout(), because wrapped texts are
            // expanded and measured there and the result is kept for drawing.
            engine.setReportName(entry.nazev);
            BindPrintData(engine, code, entry.typSest);
            engine.layout();
        }
    }
    // The message comes after the block above, when the working scope has already ended.
    if (!loaded) {
        ui().error(engine.errorText());
        return -1;
    }
    return 0;
}

void MarkOfferSent(Dataset& offers)
{
    if (offers.eof())
        return;
    const qint64 state = offers.integer(QStringLiteral("IDStav"));
    if (state != 0 && state != 2)
        return;
    if (!ui().confirm(QStringLiteral("Chcete nabídku ") + offers.text(QStringLiteral("Doklad")) +
                      QStringLiteral(" označit příznakem \"odeslaná (čekáme na vyjádření "
                                     "odběratele)\" ?")))
        return;
    // The update goes to the database, so the list in memory holds the old state until it is read
    // again below.
    db().agenda.execute(QStringLiteral("UPDATE Nabidky SET IDStav = 1 WHERE ID = ") +
                        QString::number(offers.integer(Col::ID)));
    offers.clearMarks();
    RequeryAndRelocate(offers);
}

void MarkOfferSent()
{
    // An earlier version was sent before; printing it again changes nothing.
    if (EarlierVersionPrint::row())
        return;
    MarkOfferSent(db().adqNabidky);
}

void ClosePrintData(int code)
{
    // Codes 102 and 103 bind nothing in BindPrintData but release the same price-list tables as 2
    // and 3.
    if (code == 1)
        offerPrintTables().close();
    else if (code == 4)
        AddressList::printList().clear();
    else if (code == 5)
        notePrintTable().clear();
    else if (code == 2 || code == 3 || code == 102 || code == 103)
        priceListPrintTables().close();
}

QString OfferFileName(const QString& doklad, const QString& customer, int version)
{
    QString name = doklad.trimmed();
    if (version > 1)
        name += QStringLiteral("-v") + QString::number(version);
    const QString who = customer.simplified();
    if (!who.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + who;
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f\\x7f]"));
    name.replace(unsafe, QStringLiteral("_"));
    name = name.simplified();
    // Taking off a dot can bare a space or another dot, so the ends are worked off one character
    // at a time: "..A/1." without a customer is "..A_1." here, then "..A_1", ".A_1" and "A_1".
    while (!name.isEmpty() &&
           (name.endsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('.'))))
        name = (name.endsWith(QLatin1Char('.')) ? name.chopped(1) : name.mid(1)).trimmed();
    return name.isEmpty() ? QStringLiteral("sestava") : name;
}
