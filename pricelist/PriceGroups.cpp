/*
 * Runs the editing, deleting and checking of price groups and of the level rows that belong to
 * them. EditPriceGroup copies a group and its CenSkupPol rows into a PriceGroupCard, lets the card
 * change that copy, and writes to the database only after acceptPriceGroupCard and the code checks
 * have passed. Level rows are tied to price levels by code and to their group by ID, while items
 * refer to the group by code, so a rename has to be carried into Zasoby. The functions share the
 * list adqCenSkup and its current row: finding a group moves that row, and editing or deleting
 * acts on it.
 */
#include "pricelist/PriceGroups.h"

#include "pricelist/PriceListColumns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/RecordLock.h"
#include "store/Ui.h"

#include <QSet>
#include <optional>

namespace {

// The longer messages are plain UTF-8 literals and are converted with QString::fromUtf8 where they
// are shown.
const char* const kRenameQuestion =
    "Změnu zkratky musí program promítnout i do souvisejících databází (ceník, ...), což může "
    "při větším počtu záznamů chvilku trvat. Opravdu chcete změnit zkratku této cenové skupiny ?";
const char* const kRepriceNotice =
    "Pokud byly změněny údaje vztažené k základní prodejní ceně, změny na položkách v ceníku se "
    "projeví až po provedení přepočtu cen (funkci můžete spustit z hlavní plochy volbou Ostatní "
    ">> Operace s ceníkem >> Přecenění nákupních a prodejních cen nebo přímo ze seznamu ceníku).";
const char* const kCardRepaired =
    "Upozornění: u některých cenových hladin došlo mezitím ke změně zkratky nebo některých "
    "hodnot, případně byla původní cenová hladina smazána. Zkontrolujte nyní upravenou definici "
    "cenové skupiny a znovu kartu uložte tlačítkem OK.";
const char* const kTooManyFixed = "Skupina může obsahovat maximálně 3 fixní hladiny.";
const char* const kWorking = "Prosím čekejte...";

const QString kPrevzato = QStringLiteral("Prevzato");

// The group's own row is left out, so keeping a code or changing only its letter case does not
// collide with itself. A new group comes with ID -1.
bool codeTakenByAnother(const QString& code, qint64 ownId)
{
    return db().agenda
               .scalar(QStringLiteral("SELECT COUNT(*) FROM CenSkup WHERE Zkratka = :Zkratka AND "
                                      "ID <> :ID"),
                       {{Col::Zkratka, code}, {Col::ID, ownId}})
               .toLongLong() > 0;
}

// One set of values serves both the INSERT and the UPDATE of CenSkup. The ID is not among them:
// the UPDATE has it in its text.
QVariantMap groupParams(const PriceGroupValues& g)
{
    return {{Col::Popis, g.popis},
            {QStringLiteral("Marze"), g.marze},
            {QStringLiteral("Rabat"), g.rabat},
            {Col::SDPH, g.sdph},
            {Col::Prepocitat, g.prepocitat},
            {Col::Zkratka, g.zkratka},
            {Col::Zaok, g.zaok},
            {QStringLiteral("Vlastni"), g.vlastni},
            {Col::TypHodnoty, g.typHodnoty}};
}

// Stores the card's level rows of group `groupId`: stored rows missing from the
// card are deleted, new rows inserted, the others updated. Stops at the first
// failed row after its message.
void storeGroupLevels(qint64 groupId, const Dataset& rows, bool existing)
{
    Connection& c = db().agenda;
    if (existing) {
        // With stored rows 11, 12 and 13 and card rows 11, 13 and -1, row 12 is deleted, 11 and 13
        // are updated below and the -1 row is inserted. A new group has no stored rows, so this
        // step is skipped.
        QSet<qint64> kept;
        for (int r = 0; r < rows.rowCount(); ++r)
            kept.insert(rows.integer(r, Col::ID));
        const Dataset stored =
            c.query(QStringLiteral("SELECT ID FROM CenSkupPol WHERE IDCenSkup = ") +
                    QString::number(groupId));
        for (int r = 0; r < stored.rowCount(); ++r) {
            const qint64 id = stored.integer(r, 0);
            if (!kept.contains(id))
                c.execute(QStringLiteral("DELETE FROM CenSkupPol WHERE ID = ") +
                          QString::number(id));
        }
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        const PriceLevelValues level = groupLevelAt(rows, r);
        const QVariantMap params{{QStringLiteral("IDCenSkup"), groupId},
                                 {Col::Hodnota, level.hodnota},
                                 {Col::TypHodnoty, level.typHodnoty},
                                 {Col::VychCena, level.vychCena},
                                 {kPrevzato, rows.boolean(r, kPrevzato)},
                                 {Col::Zaok, level.zaok},
                                 {Col::Prepocitat, level.prepocitat},
                                 {Col::SDPH, level.sdph},
                                 {Col::Zkratka, level.zkratka}};
        bool stored = false;
        try {
            // Rows added on the card carry ID -1 and are inserted under `groupId`, whatever their
            // own IDCenSkup holds. An existing row is updated by its ID and keeps its group.
            if (level.id < 1)
                stored = c.execute(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Hodnota, "
                                                  "TypHodnoty, VychCena, Prevzato, Zaok, "
                                                  "Prepocitat, SDPH, Zkratka) VALUES (:IDCenSkup, "
                                                  ":Hodnota, :TypHodnoty, :VychCena, :Prevzato, "
                                                  ":Zaok, :Prepocitat, :SDPH, :Zkratka)"),
                                   params) > 0;
            else
                stored = c.execute(QStringLiteral("UPDATE CenSkupPol SET Hodnota = :Hodnota, "
                                                  "TypHodnoty = :TypHodnoty, VychCena = "
                                                  ":VychCena, Prevzato = :Prevzato, Zaok = :Zaok, "
                                                  "Prepocitat = :Prepocitat, SDPH = :SDPH, "
                                                  "Zkratka = :Zkratka WHERE ID = ") +
                                       QString::number(level.id),
                                   params) > 0;
        } catch (const DbError&) {
            // An exception is treated like a statement that changed no row, so both end in the
            // same message below.
            stored = false;
        }
        if (!stored) {
            ui().error(saveFailedMessage(QStringLiteral("CenSkupPol")));
            return;
        }
    }
}

} // namespace

// The table has no Popis column: a level's name is not stored with the group, and
// editGroupLevelRow fetches it from the price level when it needs it.
Dataset PriceGroupCard::newGroupLevelTable()
{
    return Dataset({{Col::ID, FieldType::Integer, 0},
                    {QStringLiteral("IDCenSkup"), FieldType::Integer, 0},
                    {Col::Zkratka, FieldType::String, 10},
                    {Col::Hodnota, FieldType::Double, 0},
                    {Col::TypHodnoty, FieldType::Integer, 0},
                    {Col::VychCena, FieldType::Integer, 0},
                    {kPrevzato, FieldType::Bool, 0},
                    {Col::Zaok, FieldType::Integer, 0},
                    {Col::Prepocitat, FieldType::Bool, 0},
                    {Col::SDPH, FieldType::Bool, 0}});
}

void OpenPriceGroupList()
{
    Dataset& list = db().adqCenSkup;
    list.close();
    list.setQuery(&db().agenda, QStringLiteral("SELECT * FROM CenSkup"));
    list.open();
}

// Reopens the list even for an empty code, so a position the caller had in adqCenSkup is lost
// either way.
qint64 FindPriceGroup(const QString& code)
{
    OpenPriceGroupList();
    Dataset& list = db().adqCenSkup;
    if (code.isEmpty() || !list.locate(Col::Zkratka, code))
        return -1;
    return list.integer(Col::ID);
}

// A caller that asks for many groups in a row passes `alreadyOpen` from the second call on, which
// saves reopening the list each time.
QString PriceGroupCode(qint64 groupId, bool alreadyOpen)
{
    if (!alreadyOpen)
        OpenPriceGroupList();
    Dataset& list = db().adqCenSkup;
    if (!list.locate(Col::ID, groupId))
        return QString();
    return list.text(Col::Zkratka);
}

PriceGroupValues readGroupValues(const Dataset& rows, int row)
{
    PriceGroupValues g;
    g.id = rows.integer(row, Col::ID);
    g.zkratka = rows.text(row, Col::Zkratka);
    g.popis = rows.text(row, Col::Popis);
    g.vlastni = rows.boolean(row, QStringLiteral("Vlastni"));
    g.sdph = rows.boolean(row, Col::SDPH);
    g.zaok = int(rows.integer(row, Col::Zaok));
    g.prepocitat = rows.boolean(row, Col::Prepocitat);
    g.typHodnoty = int(rows.integer(row, Col::TypHodnoty));
    g.marze = rows.number(row, QStringLiteral("Marze"));
    g.rabat = rows.number(row, QStringLiteral("Rabat"));
    return g;
}

// The stored IDs are kept on the card rows, because storeGroupLevels later decides by them which
// rows to update and which to delete. ID, IDCenSkup and Prevzato are set here one by one, as
// setGroupLevelAt writes only the code and the parameters.
void loadGroupLevels(qint64 groupId, Dataset& mtCenHladAdd)
{
    mtCenHladAdd.clear();
    const Dataset stored = db().agenda.query(
        QStringLiteral("SELECT * FROM CenSkupPol WHERE IDCenSkup=") + QString::number(groupId));
    for (int r = 0; r < stored.rowCount(); ++r) {
        const int row = mtCenHladAdd.appendRow();
        mtCenHladAdd.setValue(row, Col::ID, stored.integer(r, Col::ID));
        mtCenHladAdd.setValue(row, QStringLiteral("IDCenSkup"), groupId);
        mtCenHladAdd.setValue(row, kPrevzato, stored.boolean(r, kPrevzato));
        setGroupLevelAt(mtCenHladAdd, row, readLevelValues(stored, r));
    }
    mtCenHladAdd.first();
}

PriceLevelValues groupLevelAt(const Dataset& mtCenHladAdd, int row)
{
    return readLevelValues(mtCenHladAdd, row);
}

// Leaves ID, IDCenSkup and Prevzato alone, so a caller that changes the take-over state has to set
// Prevzato itself.
void setGroupLevelAt(Dataset& t, int row, const PriceLevelValues& level)
{
    t.setValue(row, Col::Zkratka, level.zkratka);
    t.setValue(row, Col::Hodnota, level.hodnota);
    t.setValue(row, Col::TypHodnoty, level.typHodnoty);
    t.setValue(row, Col::VychCena, level.vychCena);
    t.setValue(row, Col::Zaok, level.zaok);
    t.setValue(row, Col::Prepocitat, level.prepocitat);
    t.setValue(row, Col::SDPH, level.sdph);
}

int fixedLevelCount(const Dataset& mtCenHladAdd)
{
    int fixed = 0;
    for (int r = 0; r < mtCenHladAdd.rowCount(); ++r)
        if (!mtCenHladAdd.boolean(r, Col::Prepocitat))
            ++fixed;
    return fixed;
}

int addLevelToGroupCard(Dataset& t, const PriceLevelValues& level)
{
    // The code must stay unique within the group, since a level's price is looked up by code and
    // the first matching row wins.
    if (t.find(Col::Zkratka, level.zkratka) >= 0) {
        ui().information(QStringLiteral("Tato cenová hladina již v seznamu existuje."));
        return -1;
    }
    const int row = t.appendRow();
    // -1 marks the row as not yet stored, so that saving the group inserts it.
    t.setValue(row, Col::ID, -1);
    t.setValue(row, kPrevzato, true);
    setGroupLevelAt(t, row, level);
    return row;
}

// Looks the level up by the row's code and overwrites the row's parameters. When the level is
// gone, the row stays as it was.
int RefreshTakenOverLevel(Dataset& t, int row)
{
    PriceLevelValues level;
    if (!loadLevelValues(t.text(row, Col::Zkratka), level)) {
        ui().warning(QStringLiteral(
            "Chyba: původní cenová hladina již neexistuje v seznamu cenových hladin!"));
        return -1;
    }
    // setGroupLevelAt also writes the code, so the row's own code is put back first and the
    // refresh changes just the parameters.
    level.zkratka = t.text(row, Col::Zkratka);
    setGroupLevelAt(t, row, level);
    t.setValue(row, kPrevzato, true);
    return 0;
}

int editGroupLevelRow(Dataset& t, int row, const GroupLevelCardFn& card)
{
    PriceLevelValues level;
    if (!loadLevelValues(t.text(row, Col::Zkratka), level)) {
        ui().warning(QStringLiteral("Tato cenová hladina již neexistuje!"));
        return -1;
    }
    // The card works on a copy, so cancelling leaves the row untouched. The name is added for
    // display only.
    PriceLevelValues values = groupLevelAt(t, row);
    values.popis = level.popis;
    bool prevzato = t.boolean(row, kPrevzato);
    if (!card(values, prevzato))
        return -1;
    values.zkratka = t.text(row, Col::Zkratka); // read-only on this card
    setGroupLevelAt(t, row, values);
    t.setValue(row, kPrevzato, prevzato);
    // With the take-over box ticked, the level's values win over what was typed: if 15 was entered
    // for Hodnota and the price level has 10, the row ends with 10.
    if (prevzato)
        RefreshTakenOverLevel(t, row);
    return 0;
}

// Changes the price level itself in the database, and that happens even if the group card is
// cancelled afterwards; only the copy in the row waits for the group to be saved.
int editOriginalLevelOfRow(Dataset& t, int row, const PriceLevelCardFn& card)
{
    if (!ui().confirm(QStringLiteral(
            "Změna původní cenové hladiny se promítne i do případných ostatních cenových skupin, "
            "ve kterých je tato hladina použita. Pokračovat ?")))
        return -1;
    // This lookup has to come before EditPriceLevel, which is not told the level and works with
    // the list; the result is then read from the current row of adqCenHlad.
    if (FindPriceLevel(t.text(row, Col::Zkratka)) < 0) {
        ui().warning(QStringLiteral("Chyba: tato cenová hladina již neexistuje!"));
        return -1;
    }
    if (EditPriceLevel(CardMode::Edit, card) != 1)
        return -1;
    Dataset& list = db().adqCenHlad;
    if (list.eof())
        return -1;
    const PriceLevelValues level = readLevelValues(list, list.currentRow());
    // A row with its own values follows just the code, which may have been changed on the level
    // card. Without that the row would point to a code that no longer exists.
    if (t.boolean(row, kPrevzato))
        setGroupLevelAt(t, row, level);
    else
        t.setValue(row, Col::Zkratka, level.zkratka);
    return 0;
}

// Works in a fixed order: the code, the repair of the rows, then the count of fixed levels. The
// count comes last because a refresh can turn a taken-over row into a fixed one.
bool acceptPriceGroupCard(PriceGroupCard& card)
{
    if (!checkCodeEntered(card.group.zkratka))
        return false;
    Dataset& t = card.mtCenHladAdd;
    bool changed = false;
    for (int row = 0; row < t.rowCount();) {
        PriceLevelValues level;
        if (!loadLevelValues(t.text(row, Col::Zkratka), level)) {
            // The position is not advanced after a removal, because the next row has moved into
            // it; advancing would skip that row.
            t.removeRow(row);
            changed = true;
            continue;
        }
        // Rows with their own values may differ from the price level, so they are only checked for
        // its existence.
        if (t.boolean(row, kPrevzato) && !groupLevelAt(t, row).sameParameters(level)) {
            RefreshTakenOverLevel(t, row);
            changed = true;
        }
        ++row;
    }
    // The repaired rows stay on the card and the user has to confirm them. The next OK finds them
    // equal to their levels and goes on to the count: three fixed rows plus a refreshed one that
    // became fixed make 4, which is refused.
    if (changed) {
        ui().warning(QString::fromUtf8(kCardRepaired));
        return false;
    }
    if (fixedLevelCount(t) > kMaxFixedLevels) {
        ui().warning(QString::fromUtf8(kTooManyFixed));
        return false;
    }
    return true;
}

int EditPriceGroup(CardMode mode, const PriceGroupCardFn& showCard)
{
    const bool adding = mode == CardMode::New;
    Dataset& list = db().adqCenSkup;
    // A list that already has a statement is left as it is, so that the row the user chose remains
    // the current one.
    if (list.sql().isEmpty())
        OpenPriceGroupList();
    if (!adding && (!refreshBeforeEdit(list) || list.eof()))
        return -1;

    PriceGroupCard card;
    QString oldCode;
    RecordLock lock; // released on every way out
    bool canSave = true;
    if (!adding) {
        card.group = readGroupValues(list, list.currentRow());
        oldCode = card.group.zkratka;
        loadGroupLevels(card.group.id, card.mtCenHladAdd);
        // Failed ends before the card is shown. Held means somebody else has the group open, so
        // the card is shown for reading only and nothing is saved after it.
        switch (lock.open(QString::fromLatin1(LockPart::CenSkup), card.group.id)) {
        case RecordLock::Result::Failed:
            return -1;
        case RecordLock::Result::Held:
            canSave = false;
            break;
        case RecordLock::Result::Taken:
            break;
        }
    }

    bool renamed = false;
    // Each `continue` shows the card again with what was entered, since `card` lives outside the
    // loop. Nothing has been written to the database up to the `break`.
    for (;;) {
        if (!showCard(card, canSave) || !canSave)
            return 0;
        // The card's OK checks these; repeated here so that no way past it stores
        // a group that breaks them.
        if (!acceptPriceGroupCard(card))
            continue;
        // The comparison is case-sensitive, so changing "Vip" to "VIP" is a rename too: it asks
        // the question and updates the items.
        renamed = !adding && card.group.zkratka != oldCode;
        if (renamed && !ui().confirm(QString::fromUtf8(kRenameQuestion)))
            continue;
        if ((adding || renamed) && codeTakenByAnother(card.group.zkratka, card.group.id)) {
            ui().information(duplicateCodeMessage(card.group.zkratka));
            continue;
        }
        break;
    }

    // Closed on every way out of the save, before its last messages.
    std::optional<WorkingScope> working(std::in_place, QString::fromUtf8(kWorking));
    const QVariantMap params = groupParams(card.group);
    qint64 id = card.group.id;
    try {
        // The group row is written before its level rows, because those of a new group need the ID
        // that insertRow returns.
        if (adding) {
            id = insertRow(db().agenda,
                           QStringLiteral("INSERT INTO CenSkup (Popis, Marze, Rabat, SDPH, "
                                          "Prepocitat, Zkratka, Zaok, Vlastni, TypHodnoty) VALUES "
                                          "(:Popis, :Marze, :Rabat, :SDPH, :Prepocitat, :Zkratka, "
                                          ":Zaok, :Vlastni, :TypHodnoty)"),
                           params);
            if (id < 0)
                return 0;
        } else if (!updateRow(db().agenda,
                              QStringLiteral("UPDATE CenSkup SET Popis = :Popis, Marze = :Marze, "
                                             "Rabat = :Rabat, SDPH = :SDPH, Prepocitat = "
                                             ":Prepocitat, Zkratka = :Zkratka, Zaok = :Zaok, "
                                             "Vlastni = :Vlastni, TypHodnoty = :TypHodnoty WHERE "
                                             "ID = ") +
                                  QString::number(id),
                              params)) {
            return 0;
        }
    } catch (const DbError&) {
        working.reset();
        ui().error(saveFailedMessage());
        return 0;
    }
    if (adding) {
        if (!relocateToNewRow(list, id))
            return 0;
    } else {
        list.requery();
    }

    storeGroupLevels(id, card.mtCenHladAdd, !adding);
    // Items hold the group's code and not its ID, so the old code is replaced in Zasoby; otherwise
    // they would refer to a group that no longer exists under that code.
    if (renamed)
        db().agenda.execute(
            QStringLiteral("UPDATE Zasoby SET CenSkupina = :Nova WHERE CenSkupina = :Stara"),
            {{QStringLiteral("Nova"), card.group.zkratka}, {QStringLiteral("Stara"), oldCode}});
    working.reset();
    // Saving does not recompute the items' prices, so after an edit the user is told to run the
    // repricing. A new group has no such notice.
    if (!adding)
        ui().information(QString::fromUtf8(kRepriceNotice));
    return 0;
}

int DeletePriceGroup()
{
    Dataset& list = db().adqCenSkup;
    if (list.sql().isEmpty())
        OpenPriceGroupList();
    if (!refreshBeforeEdit(list) || list.eof())
        return -1;
    // The ID and the code are taken now, as the list's current row changes once the group is
    // deleted.
    const qint64 id = list.integer(Col::ID);
    const QString code = list.text(Col::Zkratka);
    if (!canDeleteRecord(QString::fromLatin1(LockPart::CenSkup), id))
        return -1;
    if (!ui().confirm(QStringLiteral("Opravdu chcete smazat cenovou skupinu ") + code +
                      QStringLiteral("?")))
        return -1;
    // The neighbour must be found while the deleted row is still in the list; a negative result
    // means there is none to return to.
    const qint64 next = NextRecordID(list);
    db().agenda.execute(QStringLiteral("DELETE FROM CenSkup WHERE ID = ") + QString::number(id));
    list.requery();
    if (next >= 0)
        list.locate(Col::ID, next);
    db().agenda.execute(QStringLiteral("DELETE FROM CenSkupPol WHERE IDCenSkup = ") +
                        QString::number(id));
    return 0;
}

// Compares the stored rows of all groups with the stored price levels and stops at the first
// mismatch. It moves the current row of adqCenSkup, and reopens that list, as a side effect of
// looking up group codes.
int CheckPriceGroupConsistency(const InformationWindowFn& show)
{
    QStringList lines{QStringLiteral("Zjištěna nekonzistence v databázi:")};
    const Dataset rows = db().agenda.query(QStringLiteral("SELECT * FROM CenSkupPol"));
    if (rows.isEmpty())
        return 0;
    // The price levels are read once and searched in memory, instead of one query for each group
    // row.
    const Dataset levels = db().agenda.query(QStringLiteral("SELECT * FROM CenHlad"));
    bool problem = false;
    bool groupsOpen = false;
    for (int r = 0; r < rows.rowCount() && !problem; ++r) {
        const QString groupCode =
            PriceGroupCode(rows.integer(r, QStringLiteral("IDCenSkup")), groupsOpen);
        // Set after the first lookup, so the group list is opened once for the whole loop.
        groupsOpen = true;
        if (groupCode.isEmpty())
            continue; // a row of a group that no longer exists
        const QString code = rows.text(r, Col::Zkratka);
        const QString groupLine = QStringLiteral("Cenová skupina \"") + groupCode + u'"';
        const QString levelLine = QStringLiteral("• cenová hladina \"") + code + u'"';
        const int level = levels.find(Col::Zkratka, code);
        if (level < 0) {
            lines << groupLine
                  << levelLine + QStringLiteral(" neexistuje v seznamu cenových hladin");
            // The row has to name an existing level even when it keeps its own values; the
            // comparison of parameters below concerns just the rows marked Prevzato.
            problem = true;
        } else if (rows.boolean(r, kPrevzato) &&
                   !readLevelValues(rows, r).sameParameters(readLevelValues(levels, level))) {
            lines << groupLine
                  << levelLine + QStringLiteral(" - přebírá hodnoty z původní cen. hladiny, ale "
                                                "některý parametr neodpovídá");
            problem = true;
        }
    }
    if (!problem)
        return 0;
    lines << QString() << QStringLiteral("Nelze pokračovat, nejprve opravte cenovou skupinu!");
    // An empty function, the default argument, counts as no window, and the same lines are then
    // joined into one message box.
    if (show)
        show(lines);
    else
        ui().information(lines.join(u'\r'));
    return -1;
}
