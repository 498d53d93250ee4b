/*
 * Saves and deletes the sheets and groups of the price list and keeps the window's datasets
 * standing on the right row afterwards. The card routines re-read the list, take a record lock
 * when an existing row is edited, loop on the form until its name passes, write the row and then
 * relocate. Writes of the cards go through executeWrite, which turns an engine error into a
 * message, whereas moves and deletions call the connection directly and let DbError out. Deletions
 * test the locks of the dependent rows first, and work out the neighbouring row before the current
 * one disappears.
 */
#include "pricelist/Sheets.h"

#include "pricelist/PriceListNavigation.h"
#include "store/ChangeStamps.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/RecordLock.h"
#include "store/Ui.h"

#include <optional>

// UTF-8 bytes, as are the messages below: convert them with QString::fromUtf8, because a Latin-1
// conversion would garble the accented letters.
const char* const kBasicGroupName = "# Nezařazeno #";

namespace {

const QString kKod = QStringLiteral("Kod");
const QString kSkupiny = QStringLiteral("Skupiny");

const char* const kSheetDeleteQuestion =
    "Varování: mazání CELÉHO LISTU!\r\rVyjmutí listu je nevratná operace, opravdu chcete "
    "pokračovat ? Budou smazány všechny položky a skupiny v listu!";
const char* const kGroupDeleteQuestion =
    "Varování: mazání CELÉ SKUPINY!\r\rVyjmutí skupiny je nevratná operace, opravdu chcete "
    "pokračovat ? Budou smazány všechny položky ve skupině!";
const char* const kLastSheet = "Záznam nelze smazat: ceník musí obsahovat alespoň jeden list.";
const char* const kSheetStopped =
    "Operaci nebylo možné dokončit: některé položky nebo skupiny v listu jsou právě zamknuté "
    "jiným uživatelem! Upozornění: u některých položek však již došlo k vymazání cenových "
    "hladin - dokončete proto operaci mazání nebo proveďte přepočet cen!";
const char* const kGroupStopped =
    "Operaci nebylo možné dokončit: některé položky v listu jsou právě zamknuté jiným "
    "uživatelem! Upozornění: u některých položek však již došlo k vymazání cenových hladin - "
    "dokončete proto operaci mazání nebo proveďte přepočet cen!";
const char* const kGroupsHidden =
    "Chcete-li přidat skupinu, zapněte nejprve zobrazení skupin (malé tlačítko \"S\" v levém "
    "horním rohu).";

// Runs a write of a card. An engine error or a statement that changed nothing
// shows `failure`; false then.
bool executeWrite(const QString& sql, const QVariantMap& params, const QString& failure)
{
    // Only DbError is caught; both it and a count of zero fall through to the one message. An
    // UPDATE whose ID no longer exists raises no error but changes 0 rows, so it is reported as a
    // failed save too.
    try {
        if (db().agenda.execute(sql, params) > 0)
            return true;
    } catch (const DbError&) {
    }
    ui().error(failure);
    return false;
}

// Runs an INSERT and returns the ID the engine gave the new row, or -1 once executeWrite has shown
// the message. Callers test for a negative value.
qint64 insertWrite(const QString& sql, const QVariantMap& params, const QString& failure)
{
    if (!executeWrite(sql, params, failure))
        return -1;
    // @@IDENTITY gives the last number generated on this connection, so it has to be read from the
    // same connection with no other insert in between. This read is outside the try block of
    // executeWrite: a DbError here goes on to the caller.
    return db().agenda.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
}

// Tests the record lock of every row the select returns, in order: false at the
// first one held by another user. `any` tells whether there were rows.
bool locksFree(const QString& sql, const char* namePart, bool& any)
{
    const Dataset rows = db().agenda.query(sql);
    // Set before the locks are tested, so it is valid whichever way the function returns. An empty
    // result gives true with `any` false, and the callers then skip their DELETE.
    any = !rows.isEmpty();
    const int id = rows.fieldIndex(Col::ID);
    const RecordLocksSnapshot locks(QString::fromLatin1(namePart)); // one read on a server
    for (int row = 0; row < rows.rowCount(); ++row)
        if (locks.inUse(rows.integer(row, id)))
            return false;
    return true;
}

QString clipped(const QString& text, int length)
{
    // Cuts only what is too long: with a limit of 30, a name of 35 characters keeps its first 30,
    // and one of 12 is returned unchanged.
    return text.left(length);
}

} // namespace

// ---------------------------------------------------------------- the two tables

int CreateBasicGroup(qint64 sheetId)
{
    // The Zakladni flag, not the name, is what marks the basic group: FindBasicGroup, RunGroupCard
    // and DeleteGroup all test the flag. The group gets no Kod.
    const bool ok = executeWrite(
        QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (:Sklad, :Nazev, "
                       ":Zakladni)"),
        {{QStringLiteral("Sklad"), sheetId},
         {Col::Nazev, QString::fromUtf8(kBasicGroupName)},
         {QStringLiteral("Zakladni"), true}},
        QStringLiteral(
            "Při přidávání záznamu do \"Skupiny\" došlo k chybě: metoda \"Execute\" selhala."));
    return ok ? 0 : -1;
}

qint64 FindBasicGroup(qint64 sheetId)
{
    const Dataset groups =
        db().agenda.query(QStringLiteral("SELECT * FROM Skupiny WHERE (Sklad = ") +
                          QString::number(sheetId) + QStringLiteral(") AND (Zakladni = True)"));
    // The select has no ORDER BY, so if a sheet had several flagged groups, whichever row the
    // engine returned first would be taken.
    return groups.isEmpty() ? 0 : groups.integer(0, Col::ID);
}

qint64 InsertSheet(const QString& nazev, int poradi)
{
    return insertWrite(
        QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)"),
        {{Col::Nazev, clipped(nazev, kSheetNameLength)}, {Col::Poradi, poradi}},
        saveFailedMessage());
}

bool UpdateSheetName(qint64 sheetId, const QString& nazev)
{
    // The name travels as a parameter, so quotes in it need no escaping. The ID is an integer and
    // can be joined to the statement text.
    return executeWrite(QStringLiteral("UPDATE Sklady SET Nazev = :Nazev WHERE ID = ") +
                            QString::number(sheetId),
                        {{Col::Nazev, clipped(nazev, kSheetNameLength)}}, saveFailedMessage());
}

namespace {
// Values shared by the insert and the update of a group. Zakladni is always written as false, so
// UpdateGroup must not be given a basic group, which would lose its flag; RunGroupCard turns such
// a row away before the card opens. The code is upper-cased before it is cut, because upper-casing
// can lengthen a text: nine letters and a "ß" become 11 characters, which are then cut to 10.
QVariantMap groupParams(qint64 sheetId, const QString& nazev, const QString& kod)
{
    return {{QStringLiteral("Sklad"), sheetId},
            {Col::Nazev, clipped(nazev, kGroupNameLength)},
            {kKod, clipped(kod.toUpper(), kGroupCodeLength)},
            {QStringLiteral("Zakladni"), false}};
}
} // namespace

qint64 InsertGroup(qint64 sheetId, const QString& nazev, const QString& kod)
{
    return insertWrite(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES "
                                      "(:Sklad, :Nazev, :Kod, :Zakladni)"),
                       groupParams(sheetId, nazev, kod), saveFailedMessage(kSkupiny));
}

bool UpdateGroup(qint64 groupId, qint64 sheetId, const QString& nazev, const QString& kod)
{
    // Sklad is written as well, so a `sheetId` other than the group's present sheet moves the
    // group row there. The statement does not touch the group's items in Zasoby.
    return executeWrite(QStringLiteral("UPDATE Skupiny SET Sklad = :Sklad, Nazev = :Nazev, Kod = "
                                       ":Kod, Zakladni = :Zakladni WHERE ID = ") +
                            QString::number(groupId),
                        groupParams(sheetId, nazev, kod), saveFailedMessage(kSkupiny));
}

// ---------------------------------------------------------------- the cards

bool CheckSheetName(const QString& nazev)
{
    if (!nazev.isEmpty())
        return true;
    ui().information(QStringLiteral("Musíte zadat název listu."));
    return false;
}

bool CheckGroupName(const QString& nazev)
{
    if (!nazev.isEmpty())
        return true;
    ui().information(QStringLiteral("Musíte zadat název skupiny."));
    return false;
}

int RunSheetCard(CardMode mode, const SheetCardForm& form)
{
    const bool adding = mode == CardMode::New;
    Dataset& sheets = db().adqSklady;
    // A rename must not go on if the current sheet has vanished, since the list would then stand
    // on another row and that one would be renamed. A new sheet does not depend on the current
    // row, so the result is ignored when adding.
    if (RequeryAndRelocate(sheets) != 0 && !adding) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return -1;
    }
    if (!adding && sheets.eof())
        return -1;

    SheetCardValues card;
    RecordLock lock;
    qint64 id = 0;
    if (!adding) {
        id = sheets.integer(Col::ID);
        // The lock belongs to the local `lock`, so it lasts while the card is open and during the
        // write below, and ends when the function returns.
        switch (lock.open(QString::fromLatin1(LockPart::Sklady), id)) {
        case RecordLock::Result::Failed:
            return -1;
        case RecordLock::Result::Held:
            // Someone else holds the sheet: the card still opens for viewing, but the loop below
            // returns -1 whatever the form answers, so nothing is written.
            card.readOnly = true;
            break;
        case RecordLock::Result::Taken:
            break;
        }
        card.nazev = sheets.text(Col::Nazev);
    }
    // The same `card` is passed to the form each time, so what the user typed is still there when
    // an empty name sends the card back. The loop ends with a cancel, a read-only card or a name
    // that passes.
    for (;;) {
        if (!form(card) || card.readOnly)
            return -1;
        if (CheckSheetName(card.nazev))
            break;
    }

    if (adding) {
        // The new sheet goes behind the last row of the list: if that row has Poradi 7 the new one
        // gets 8, and in an empty list it gets 1. This takes the last row to be the one with the
        // highest Poradi.
        const int poradi =
            sheets.isEmpty() ? 1 : int(sheets.integer(sheets.rowCount() - 1, "Poradi")) + 1;
        const qint64 newId = InsertSheet(card.nazev, poradi);
        if (newId < 0)
            return -1;
        if (!relocateToNewRow(sheets, newId)) {
            priceListNavigation().RebuildSheetTabs();
            return -1;
        }
        CreateBasicGroup(newId);
    } else {
        if (!UpdateSheetName(id, card.nazev))
            return -1;
        // Brings the new name into the dataset before the tabs are rebuilt.
        RequeryAndRelocate(sheets);
    }
    priceListNavigation().RebuildSheetTabs();
    return 0;
}

int RunGroupCard(CardMode mode, GroupCardOrigin origin, qint64 sheetId, Dataset& dataset,
                 const GroupCardForm& form)
{
    const bool fromChooser = origin == GroupCardOrigin::Chooser;
    PriceListNavigation& nav = priceListNavigation();
    // Compared by address: the price-list window has to be told about a re-read only when the
    // dataset is the one its groups grid uses. The chooser's dataset needs no such call.
    const bool windowGroups = &dataset == &db().adqSkupiny;
    if (!fromChooser) {
        if (!nav.groupsShown()) {
            ui().information(QString::fromUtf8(kGroupsHidden));
            return -1;
        }
        dataset.clearMarks();
        if (windowGroups)
            nav.GroupsRequeried(); // redraws the marks
    }
    const bool adding = mode == CardMode::New;
    const bool existing = !adding;
    const bool editing = mode == CardMode::Edit;
    if (existing) {
        // The rows already loaded are used unless the stamp of Skupiny is newer. After a re-read
        // the group may be gone, and the card must not open on whatever row the dataset stands on
        // then.
        if (stampIsNewer(kSkupiny)) {
            const bool found = RequeryAndRelocate(dataset) == 0;
            if (windowGroups)
                nav.GroupsRequeried();
            if (!found) {
                ui().warning(QString::fromUtf8(kRefreshFailed));
                if (!fromChooser)
                    nav.refreshButtons();
                return -1;
            }
        }
        if (!dataset.isOpen() || dataset.eof())
            return -1;
    }

    GroupCardValues card;
    RecordLock lock;
    // A new group reads nothing from the dataset, which may therefore be empty or closed at this
    // point.
    const qint64 id = existing ? dataset.integer(Col::ID) : 0;
    // Only editing is refused. A basic group can still be copied, since groupParams saves the copy
    // as an ordinary group.
    if (editing && dataset.boolean(QStringLiteral("Zakladni"))) {
        ui().information(QStringLiteral("Skupinu ") + dataset.text(Col::Nazev) +
                         QStringLiteral(" nelze měnit. Vyberte jinou skupinu."));
        return -1;
    }
    // Copying takes no lock: it only reads the source row and inserts a new one, so a group held
    // by another user can be copied.
    if (editing) {
        switch (lock.open(QString::fromLatin1(LockPart::Skupiny), id)) {
        case RecordLock::Result::Failed:
            return -1;
        case RecordLock::Result::Held:
            card.readOnly = true;
            break;
        case RecordLock::Result::Taken:
            break;
        }
    }
    if (existing) {
        card.nazev = dataset.text(Col::Nazev);
        card.kod = dataset.text(kKod);
    }
    // Works as in RunSheetCard, except that a cancel, or closing a read-only card, returns 0 here
    // and not -1.
    for (;;) {
        if (!form(card) || card.readOnly)
            return 0; // cancelled: the lock goes with the card
        if (CheckGroupName(card.nazev))
            break;
    }

    if (editing) {
        if (!UpdateGroup(id, sheetId, card.nazev, card.kod))
            return -1;
        RequeryAndRelocate(dataset);
    } else {
        // Both a new group and a copy end here. A copy differs only in the values the card started
        // with.
        const qint64 newId = InsertGroup(sheetId, card.nazev, card.kod);
        if (newId < 0)
            return -1;
        // The group is already in the table at this point; -1 tells the caller that the dataset
        // could not be placed on it.
        if (!relocateToNewRow(dataset, newId)) {
            if (windowGroups)
                nav.GroupsRequeried();
            return -1;
        }
    }
    if (windowGroups)
        nav.GroupsRequeried();
    // Gives the lock up before the grid gets the focus and the buttons are refreshed, rather than
    // at the end of the scope.
    lock.release();
    if (!fromChooser) {
        nav.focusGroupsGrid();
        nav.refreshButtons();
    }
    return 0;
}

// ---------------------------------------------------------------- the sheet list

int RefreshSheetList()
{
    return refreshBeforeEdit(db().adqSklady) ? 0 : -1;
}

int MoveCurrentSheet(int offset)
{
    // MoveSheet works from the current row, so the list has to be fresh and still stand on the
    // sheet the user chose.
    if (!refreshBeforeEdit(db().adqSklady))
        return -1;
    return MoveSheet(offset);
}

int MoveSheet(int offset)
{
    Dataset& sheets = db().adqSklady;
    if (!sheets.isOpen() || sheets.eof())
        return 1;
    // Tested before anything is written, so a move past either end leaves the numbers alone: with
    // three sheets, row 2 and offset 1 give target 3, which is refused.
    const int target = sheets.currentRow() + offset;
    if (target < 0 || target >= sheets.rowCount())
        return 1;

    Connection& agenda = db().agenda;
    const QString update = QStringLiteral("UPDATE Sklady SET Poradi = :Poradi WHERE ID = ");
    auto setPoradi = [&](qint64 id, qint64 poradi) {
        agenda.execute(update + QString::number(id), {{Col::Poradi, poradi}});
    };
    // Equal or gapped values first become 1..n, so the swap below keeps them distinct.
    for (int row = 0; row < sheets.rowCount(); ++row)
        setPoradi(sheets.integer(row, Col::ID), row + 1);
    // The dataset still holds the old numbers; without this re-read the swap would write those
    // back.
    RequeryAndRelocate(sheets);

    // The re-read can bring a list of another length or a different current row, so position and
    // neighbour are worked out and checked again.
    const int current = sheets.currentRow();
    const int other = current + offset;
    if (other < 0 || other >= sheets.rowCount())
        return 1;
    // For sheets numbered 1, 2, 3 with the current row 1 and offset 1, p1 is 2 and p2 is 3. The
    // neighbour then gets 2 and the moved sheet 3. Both IDs come from the dataset as it stood
    // before the swap, so it must not be re-read between the two writes.
    const qint64 p1 = sheets.integer(current, "Poradi");
    const qint64 p2 = sheets.integer(other, "Poradi");
    setPoradi(sheets.integer(other, Col::ID), p1);
    setPoradi(sheets.integer(current, Col::ID), p2);

    priceListNavigation().OpenSheetList();
    // The moved sheet now carries p2, which the numbering made distinct, so looking for that value
    // makes it current again: 3 in the example above.
    sheets.locate(Col::Poradi, p2);
    priceListNavigation().RebuildSheetTabs();
    return 0;
}

int RemoveCurrentSheet()
{
    if (!ui().confirm(QString::fromUtf8(kSheetDeleteQuestion)))
        return -1;
    Dataset& sheets = db().adqSklady;
    // After a failed re-read the list stands on another sheet: never delete that one.
    if (!refreshBeforeEdit(sheets) || sheets.eof())
        return -1;
    // Counted after the re-read, so sheets removed by other users are already out of the count.
    if (sheets.rowCount() < 2) {
        ui().warning(QString::fromUtf8(kLastSheet));
        return -1;
    }
    // Has to be taken while the current row still exists; after the deletion there is no row left
    // to find a neighbour from.
    const qint64 next = NextRecordID(sheets, Col::ID);
    const int result = DeleteSheet(sheets.integer(Col::ID));
    if (result == 0) {
        RequeryAndRelocate(sheets);
        sheets.locate(Col::ID, next);
    }
    // Done after a stopped deletion too: with -2 some items may be gone although the sheet
    // remains, so the window has to load them again.
    PriceListNavigation& nav = priceListNavigation();
    nav.RebuildSheetTabs();
    if (db().adqZasoby.isOpen())
        nav.LoadActiveSheet();
    return result;
}

int DeleteSheet(qint64 sheetId)
{
    if (!canDeleteRecord(QString::fromLatin1(LockPart::Sklady), sheetId))
        return -1;
    // Held in an optional so that the notice can be closed early, before the warning at the end.
    // On success, or when a DbError leaves the function, the destructor closes it.
    std::optional<WorkingScope> working(std::in_place,
                                        QStringLiteral("Mazání listu\rprosím čekejte..."));
    const QString id = QString::number(sheetId);
    Connection& agenda = db().agenda;
    bool any = false;
    // Items before groups, groups before the sheet: a stop leaves no orphan behind.
    bool free = locksFree(QStringLiteral("SELECT * FROM Zasoby WHERE Sklad = ") + id,
                          LockPart::Zasoby, any);
    if (free && any)
        agenda.execute(QStringLiteral("DELETE FROM Zasoby WHERE Sklad = ") + id);
    // Each stage tests all its rows before deleting one. A locked item therefore leaves the whole
    // sheet untouched, while a locked group stops the work when the items are already gone. Both
    // cases return -2.
    if (free) {
        free = locksFree(QStringLiteral("SELECT * FROM Skupiny WHERE Sklad = ") + id,
                         LockPart::Skupiny, any);
        if (free && any)
            agenda.execute(QStringLiteral("DELETE FROM Skupiny WHERE Sklad = ") + id);
    }
    if (free) {
        agenda.execute(QStringLiteral("DELETE FROM Sklady WHERE ID = ") + id);
        return 0;
    }
    // Takes the working notice away first, so that it does not stay up behind the warning.
    working.reset();
    ui().warning(QString::fromUtf8(kSheetStopped));
    return -2;
}

// ---------------------------------------------------------------- the groups

int DeleteGroup()
{
    if (!ui().confirm(QString::fromUtf8(kGroupDeleteQuestion)))
        return -1;
    Dataset& groups = db().adqSkupiny;
    Dataset& items = db().adqZasoby;
    PriceListNavigation& nav = priceListNavigation();
    if (!groups.isOpen() || groups.eof())
        return -1;
    // Remembered before the re-read below; the deletion uses this ID and not the row the dataset
    // stands on later.
    const qint64 groupId = groups.integer(Col::ID);
    if (!canDeleteRecord(QString::fromLatin1(LockPart::Skupiny), groupId))
        return -1;
    // Each sheet keeps its basic group as long as the sheet exists; DeleteSheet removes it along
    // with the sheet.
    if (groups.boolean(QStringLiteral("Zakladni"))) {
        ui().information(QStringLiteral("Skupinu ") + groups.text(Col::Nazev) +
                         QStringLiteral(" nelze mazat."));
        return -1;
    }
    groups.clearMarks();
    items.clearMarks();
    // If the group has vanished meanwhile, the dataset stands elsewhere, and the neighbour worked
    // out below would belong to the wrong row.
    if (RequeryAndRelocate(groups) != 0) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        nav.GroupsRequeried();
        nav.refreshButtons();
        return -1;
    }

    int result = 0;
    {
        // The inner block ends the working notice before the warning is shown.
        const WorkingScope working(QStringLiteral("Mazání skupiny\rprosím čekejte..."));
        const qint64 next = NextRecordID(groups, Col::ID);
        const QString id = QString::number(groupId);
        bool any = false;
        // One lock test comes before both deletions, so unlike DeleteSheet this cannot stop
        // between them because of a lock.
        if (locksFree(QStringLiteral("SELECT * FROM Zasoby WHERE Skupina = ") + id,
                      LockPart::Zasoby, any)) {
            if (any)
                db().agenda.execute(QStringLiteral("DELETE FROM Zasoby WHERE Skupina = ") + id);
            db().agenda.execute(QStringLiteral("DELETE FROM Skupiny WHERE ID = ") + id);
            RequeryAndRelocate(groups);
            groups.locate(Col::ID, next);
            nav.GroupsRequeried();
        } else {
            result = -2;
        }
    }
    if (result == -2)
        ui().warning(QString::fromUtf8(kGroupStopped));
    // Runs after a stop as well, because the marks of the items were cleared above and the grid
    // has to show that.
    if (items.isOpen()) {
        RequeryAndRelocate(items);
        nav.itemsRequeried();
    }
    nav.refreshButtons();
    return result;
}
