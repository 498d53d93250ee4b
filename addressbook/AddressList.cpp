#include "addressbook/AddressList.h"

#include "store/ChangeStamps.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/FirmProfile.h"
#include "store/Locks.h"
#include "store/Ui.h"

const char* const kAskDeleteAddress = "Opravdu chcete vyjmout adresu?";
const char* const kAskDeleteMarkedAddresses =
    "Varování: chystáte se smazat několik záznamů najednou!\r\rVyjmutí adresy je nevratná "
    "operace - opravdu chcete pokračovat a nenávratně smazat označené adresy?";

namespace {

const QString kID = QStringLiteral("ID");
const QString kTable = QStringLiteral("Adresar");

// The text fields copied into the print table, in its field order before ID.
const QList<FieldDef>& printFields()
{
    static const QList<FieldDef> fields = {
        {QStringLiteral("Nazev"), FieldType::String, 50},
        {QStringLiteral("Ulice"), FieldType::String, 30},
        {QStringLiteral("Misto"), FieldType::String, 40},
        {QStringLiteral("Psc"), FieldType::String, 10},
        {QStringLiteral("Stat"), FieldType::String, 20},
        {QStringLiteral("ICO"), FieldType::String, 10},
        {QStringLiteral("Telefon"), FieldType::String, 30},
        {QStringLiteral("Fax"), FieldType::String, 30},
        {QStringLiteral("Email"), FieldType::String, 50},
        {QStringLiteral("WWW"), FieldType::String, 50},
        {QStringLiteral("Poznamka"), FieldType::String, 0},
        {QStringLiteral("DIC"), FieldType::String, 20},
        {QStringLiteral("EANKod"), FieldType::String, 20},
        {QStringLiteral("CenHladina"), FieldType::String, 10},
        {QStringLiteral("Zprava"), FieldType::String, 255},
        {QStringLiteral("ID"), FieldType::Integer, 0},
    };
    return fields;
}

} // namespace

AddressList& addressList()
{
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
    const QString field = sortField();
    if (!field.isEmpty() && q.fieldIndex(field) >= 0)
        q.sortBy(field);
    else
        q.sortBy(QString());
    if (!q.locate(kID, qint64(firmProfile().addressId)))
        q.first();
    q.clearMarks();
}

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

void AddressList::remember()
{
    const qint64 id = currentId();
    if (id >= 0)
        firmProfile().addressId = int(id);
    firmProfile().addressSortField = sortField();
}

void AddressList::close()
{
    query().close();
}

bool AddressList::hasRows() const
{
    return query().isOpen() && !query().isEmpty();
}

qint64 AddressList::currentId() const
{
    const Dataset& q = query();
    return q.isOpen() && !q.eof() ? q.integer(kID) : -1;
}

QString AddressList::sortField() const
{
    return firmProfile().addressSortField.toUpper();
}

void AddressList::setSortField(const QString& field)
{
    firmProfile().addressSortField = field.toUpper();
    Dataset& q = query();
    if (q.isOpen())
        q.sortBy(field.isEmpty() || q.fieldIndex(field) < 0 ? QString() : field);
}

bool AddressList::find(const QString& text)
{
    const QString field = sortField();
    Dataset& q = query();
    if (field.isEmpty() || !q.isOpen() || q.fieldIndex(field) < 0)
        return false;
    return q.locate(field, text, LocateMode::Prefix);
}

bool AddressList::refresh()
{
    Dataset& q = query();
    q.clearMarks();
    return RequeryAndRelocate(q) == 0;
}

void AddressList::deleteOne(qint64 id)
{
    const QString key = QString::number(id);
    Connection& c = db().agenda;
    c.execute(QStringLiteral("DELETE FROM Adresar WHERE ID = ") + key);
    c.execute(QStringLiteral("DELETE FROM Dokumenty WHERE CisloAdr = ") + key);
    c.execute(QStringLiteral("DELETE FROM Kontakty WHERE CisloAdr = ") + key);
}

AddressList::DeleteResult AddressList::deleteAddresses()
{
    Dataset& q = query();
    if (!hasRows())
        return NotDeleted;
    const QList<int> marked = q.markedRows();
    const QString lockPart = QString::fromLatin1(LockPart::Adresar);

    if (marked.isEmpty()) {
        if (!ui().confirm(QString::fromUtf8(kAskDeleteAddress)))
            return NotDeleted;
        q.clearMarks();
        if (RequeryAndRelocate(q) != 0) {
            ui().warning(QString::fromUtf8(kRefreshFailed));
            return NotDeleted;
        }
        const qint64 id = currentId();
        if (TestLock(recordLockPath(lockPart, id))) {
            ui().warning(QString::fromUtf8(kRecordInUseNoDelete));
            return NotDeleted;
        }
        const qint64 next = NextRecordID(q, kID);
        deleteOne(id);
        q.requery();
        if (next < 0 || !q.locate(kID, next))
            q.first();
        return Deleted;
    }

    if (!ui().confirm(QString::fromUtf8(kAskDeleteMarkedAddresses)))
        return NotDeleted;
    QList<qint64> ids;
    ids.reserve(marked.size());
    for (int row : marked)
        ids << q.integer(row, kID);
    ui().showWorking(true, QStringLiteral("Mazání adres\rprosím čekejte..."));
    DeleteResult result = Deleted;
    // One transaction for the run: a thousand addresses are three thousand
    // statements. What was deleted before a locked address stays deleted; an engine
    // error takes the whole run back.
    Connection& c = db().agenda;
    c.execute(QStringLiteral("BEGIN"));
    try {
        for (qint64 id : ids) {
            if (TestLock(recordLockPath(lockPart, id))) {
                result = StoppedByLock;
                break;
            }
            deleteOne(id);
        }
        c.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        c.execute(QStringLiteral("ROLLBACK"));
        ui().showWorking(false);
        throw;
    }
    ui().showWorking(false);
    // The warning after the commit: the database is not held while it is read.
    if (result == StoppedByLock)
        ui().warning(QString::fromUtf8(kRecordInUseNoDelete));
    // Also after a lock stopped the run the list drops the rows already deleted
    // (they would otherwise stay on screen); the rows left keep their marks.
    q.requery();
    if (result == Deleted)
        q.clearMarks();
    return result;
}

void AddressList::fillPrintList()
{
    Dataset& out = printList();
    out.clear();
    Dataset& q = query();
    if (!q.isOpen())
        return;
    const int saved = q.currentRow();
    QList<int> fieldIndexes;
    for (const FieldDef& f : printFields())
        fieldIndexes << q.fieldIndex(f.name);
    const bool marksOnly = q.markedCount() > 0;
    const int rows = q.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (marksOnly && !q.isMarked(row))
            continue;
        const int target = out.appendRow();
        for (int f = 0; f < fieldIndexes.size(); ++f) {
            const int source = fieldIndexes[f];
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
