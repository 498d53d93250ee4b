/*
 * Keeps the shared address query filled and positioned, and turns its rows into the table used for
 * printing. open() loads every address and openById() just one, both into the same dataset, so
 * whichever ran last decides what all users of that query see. fillPrintList() takes its rows from
 * there. Deleting is left to the base class, which is configured in the constructor.
 */
#include "addressbook/AddressList.h"

#include "store/ChangeStamps.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"

const char* const kAskDeleteAddress = "Opravdu chcete vyjmout adresu?";
const char* const kAskDeleteMarkedAddresses =
    "Varování: chystáte se smazat několik záznamů najednou!\r\rVyjmutí adresy je nevratná "
    "operace - opravdu chcete pokračovat a nenávratně smazat označené adresy?";

namespace {

const QString kTable = QStringLiteral("Adresar");

// The text fields copied into the print table, in its field order before ID.
const QList<FieldDef>& printFields()
{
    // The order matters beyond this list: fillPrintList() uses the position of an entry as the
    // field number in the print table. ID, at position 15, is the only integer.
    static const QList<FieldDef> fields = {
        {Col::Nazev, FieldType::String, 50},
        {QStringLiteral("Ulice"), FieldType::String, 30},
        {QStringLiteral("Misto"), FieldType::String, 40},
        {QStringLiteral("Psc"), FieldType::String, 10},
        {QStringLiteral("Stat"), FieldType::String, 20},
        {QStringLiteral("ICO"), FieldType::String, 10},
        {QStringLiteral("Telefon"), FieldType::String, 30},
        {QStringLiteral("Fax"), FieldType::String, 30},
        {QStringLiteral("Email"), FieldType::String, 50},
        {QStringLiteral("WWW"), FieldType::String, 50},
        {Col::Poznamka, FieldType::String, 0},
        {QStringLiteral("DIC"), FieldType::String, 20},
        {QStringLiteral("EANKod"), FieldType::String, 20},
        {Col::CenHladina, FieldType::String, 10},
        {QStringLiteral("Zprava"), FieldType::String, 255},
        {Col::ID, FieldType::Integer, 0},
    };
    return fields;
}

} // namespace

// Tells the base class which query, profile values, lock and messages belong to addresses. The
// inner list names the tables whose rows go with a deleted address, each with the column holding
// its ID; another table that refers to CisloAdr has to be added here.
AddressList::AddressList()
    : RecordList(&AddressList::query, &FirmProfile::addressId, &FirmProfile::addressSortField,
                 {kTable,
                  {{QStringLiteral("Dokumenty"), QStringLiteral("CisloAdr")},
                   {QStringLiteral("Kontakty"), QStringLiteral("CisloAdr")}},
                  QString::fromLatin1(LockPart::Adresar),
                  QString::fromUtf8(kAskDeleteAddress),
                  QString::fromUtf8(kAskDeleteMarkedAddresses),
                  QStringLiteral("Mazání adres\rprosím čekejte...")})
{
}

AddressList& addressList()
{
    // Created on the first call and then shared. The constructor uses kTable, so the first call
    // must not come from the initialisation of a global in another source file.
    static AddressList list;
    return list;
}

void FillAddressPrintList()
{
    addressList().fillPrintList();
}

Dataset& AddressList::query()
{
    return db().adqAdresar;
}

Dataset& AddressList::printList()
{
    // One table for the whole run: callers get a reference to it, and each refill replaces the
    // contents they see.
    static Dataset mtSeznamAdres(printFields());
    return mtSeznamAdres;
}

void AddressList::open()
{
    Dataset& q = query();
    q.close();
    q.clearFilter();
    q.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Adresar"));
    q.open();
    rememberedStamps().address = ReadChangeStamp(kTable);
    // Comes last because it looks for the remembered row among the rows just read.
    standOnRemembered();
}

// Leaves the shared query with one row or none; open() has to run again to bring back the full
// list. The remembered change stamp is not touched.
bool AddressList::openById(qint64 id)
{
    Dataset& q = query();
    q.close();
    q.clearFilter();
    q.setQuery(&db().agenda,
               QStringLiteral("SELECT * FROM Adresar WHERE ID=") + QString::number(id));
    q.open();
    q.first();
    return !q.isEmpty();
}

void AddressList::fillPrintList()
{
    Dataset& out = printList();
    // Cleared before the check for an open query, so a closed list gives an empty print table
    // rather than the previous rows.
    out.clear();
    Dataset& q = query();
    if (!q.isOpen())
        return;
    const int saved = q.currentRow();
    QList<int> fieldIndexes;
    // Looks up each column once, not per row. Entry f belongs to print field f, and a column the
    // query lacks gives a negative index.
    for (const FieldDef& f : printFields())
        fieldIndexes << q.fieldIndex(f.name);
    // A single marked row is enough to limit the output to marked rows.
    const bool marksOnly = q.markedCount() > 0;
    const int rows = q.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (marksOnly && !q.isMarked(row))
            continue;
        const int target = out.appendRow();
        for (int f = 0; f < fieldIndexes.size(); ++f) {
            const int source = fieldIndexes[f];
            // Null values and absent columns are skipped, so the field stays as appendRow() made
            // it.
            if (source < 0 || q.isNull(row, source))
                continue;
            if (printFields()[f].type == FieldType::Integer)
                out.setValue(target, f, q.integer(row, source));
            else
                out.setValue(target, f, q.text(row, source));
        }
    }
    out.first();
    q.setCurrentRow(saved);
}
