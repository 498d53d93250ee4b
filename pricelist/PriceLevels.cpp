/*
 * Stores, edits and deletes price levels in table CenHlad and carries changes into the tables that
 * refer to a level by its code. EditPriceLevel runs as reload, lock, card loop, save, then
 * propagation to CenSkupPol, Zasoby and, on request, Adresar. PriceLevelValues carries the data
 * between these steps: readLevelValues fills it from a row and levelParams turns it into named
 * query parameters. Editing and deleting act on the current row of the shared list adqCenHlad, so
 * that list must be positioned first. Small text functions turn the coded columns into display
 * words.
 */
#include "pricelist/PriceLevels.h"

#include "pricelist/PriceListColumns.h"
#include "store/Connection.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/RecordLock.h"
#include "store/Ui.h"

namespace {

const char* const kRenameQuestion =
    "Změnu zkratky musí program promítnout i do souvisejících databází (cenové skupiny, ceník, "
    "...), což může při větším počtu záznamů chvilku trvat. Opravdu chcete změnit zkratku této "
    "cenové hladiny ?";
const char* const kRenameInAddressBook =
    "Chcete změnit zkratku cenové hladiny i v adesáři firem (doporučeno) ?";
const char* const kWorking = "Prosím čekejte...";

// A code outside the list gives an empty text instead of an out-of-range access: with three texts,
// both -1 and 3 yield an empty string.
QString textAt(const QStringList& texts, int index)
{
    return index >= 0 && index < texts.size() ? texts[index] : QString();
}

// The keys are column names and also serve as the placeholder names in the SQL, so a column added
// to the INSERT or UPDATE needs an entry here. The ID is not included; the UPDATE appends it to
// its text.
QVariantMap levelParams(const PriceLevelValues& level)
{
    return {{Col::Zkratka, level.zkratka},       {Col::Popis, level.popis},
            {Col::Hodnota, level.hodnota},       {Col::SDPH, level.sdph},
            {Col::Prepocitat, level.prepocitat}, {Col::Zaok, level.zaok},
            {Col::TypHodnoty, level.typHodnoty}, {Col::VychCena, level.vychCena}};
}

// Another level (not `ownId`) with this code, compared without regard to case.
bool codeTakenByAnother(const QString& code, qint64 ownId)
{
    // Excluding the level's own ID lets a code change only its case, such as "vip" to "VIP",
    // without colliding with itself. A new level comes with the default ID of -1.
    return db().agenda
               .scalar(QStringLiteral("SELECT COUNT(*) FROM CenHlad WHERE Zkratka = :Zkratka AND "
                                      "ID <> :ID"),
                       {{Col::Zkratka, code}, {Col::ID, ownId}})
               .toLongLong() > 0;
}

// Carries an edited level into the price groups and the items: group rows with the
// old code take the new one, rows taking the level over take its values, and a
// changed code replaces the old one in the items' fixed level slots.
void propagateLevel(const PriceLevelValues& level, const QString& oldCode)
{
    Connection& c = db().agenda;
    // This comparison is case-sensitive, so changing "vip" to "VIP" counts as a rename and the
    // references are rewritten.
    const bool renamed = level.zkratka != oldCode;
    const QVariantMap codes{{QStringLiteral("Nova"), level.zkratka},
                            {QStringLiteral("Stara"), oldCode}};
    // Runs before the value update below, which finds its rows by the new code; in the opposite
    // order, rows still holding the old code would be missed.
    c.execute(QStringLiteral("UPDATE CenSkupPol SET Zkratka = :Nova WHERE Zkratka = :Stara"),
              codes);
    QVariantMap values = levelParams(level);
    // The statement below has no :Popis placeholder, so the entry is dropped to keep the map and
    // the SQL in step.
    values.remove(Col::Popis);
    // Rows with Prevzato = 0 keep their own values although they carry the same code.
    c.execute(QStringLiteral("UPDATE CenSkupPol SET Hodnota = :Hodnota, TypHodnoty = :TypHodnoty, "
                             "VychCena = :VychCena, Zaok = :Zaok, Prepocitat = :Prepocitat, "
                             "SDPH = :SDPH WHERE Zkratka = :Zkratka AND Prevzato <> 0"),
              values);
    if (!renamed)
        return;
    // arg replaces both occurrences of %1, so n = 2 gives SET CenHlad2 = :Nova WHERE CenHlad2 =
    // :Stara. Each slot is tested separately, so an item with the code only in slot 1 keeps slots
    // 2 and 3.
    for (int n = 1; n <= 3; ++n)
        c.execute(
            QStringLiteral("UPDATE Zasoby SET CenHlad%1 = :Nova WHERE CenHlad%1 = :Stara").arg(n),
            codes);
}

} // namespace

// Leaves out the ID, code and description, so that two rows are compared by pricing alone. hodnota
// is compared exactly, without a tolerance: 10 and 10.0001 differ.
bool PriceLevelValues::sameParameters(const PriceLevelValues& other) const
{
    return hodnota == other.hodnota && typHodnoty == other.typHodnoty &&
           vychCena == other.vychCena && zaok == other.zaok && prepocitat == other.prepocitat &&
           sdph == other.sdph;
}

// The position in the list is the stored TypHodnoty code, so the order must stay and a new text
// belongs at the end. The two lists below follow the same rule for VychCena and Zaok.
QStringList levelTypeTexts()
{
    return {QStringLiteral("sleva"), QStringLiteral("marže"), QStringLiteral("rabat")};
}

QStringList levelBaseTexts()
{
    return {QStringLiteral("zákl. prodejní"), QStringLiteral("nákupní")};
}

QStringList roundingTexts()
{
    return {QStringLiteral("nezaokrouhlovat"), QStringLiteral("na koruny"),
            QStringLiteral("na desetníky")};
}

QString levelTypeText(int typHodnoty)
{
    return textAt(levelTypeTexts(), typHodnoty);
}

QString levelBaseText(int vychCena)
{
    return textAt(levelBaseTexts(), vychCena);
}

QString roundingText(int zaok)
{
    return textAt(roundingTexts(), zaok);
}

QString priceTypeText(bool sdph)
{
    return sdph ? QStringLiteral("s daní") : QStringLiteral("bez daně");
}

PriceLevelValues readLevelValues(const Dataset& rows, int row)
{
    PriceLevelValues level;
    // For a row of CenSkupPol this is the ID of the group's row, not that of the level in CenHlad.
    level.id = rows.integer(row, Col::ID);
    level.zkratka = rows.text(row, Col::Zkratka);
    if (rows.fieldIndex(Col::Popis) >= 0)
        level.popis = rows.text(row, Col::Popis);
    level.hodnota = rows.number(row, Col::Hodnota);
    level.typHodnoty = int(rows.integer(row, Col::TypHodnoty));
    level.vychCena = int(rows.integer(row, Col::VychCena));
    level.zaok = int(rows.integer(row, Col::Zaok));
    level.sdph = rows.boolean(row, Col::SDPH);
    level.prepocitat = rows.boolean(row, Col::Prepocitat);
    return level;
}

bool loadLevelValues(const QString& code, PriceLevelValues& level)
{
    const Dataset found = db().agenda.query(
        QStringLiteral("SELECT * FROM CenHlad WHERE Zkratka = :Zkratka"), {{Col::Zkratka, code}});
    // On false, level is left untouched, so the caller's earlier values survive.
    if (found.isEmpty())
        return false;
    level = readLevelValues(found, 0);
    return true;
}

void OpenPriceLevelList()
{
    Dataset& list = db().adqCenHlad;
    list.close();
    list.setQuery(&db().agenda, QStringLiteral("SELECT * FROM CenHlad"));
    list.open();
}

qint64 FindPriceLevel(const QString& code)
{
    OpenPriceLevelList();
    Dataset& list = db().adqCenHlad;
    // The empty code is tested after the reopening, so the list is freshly opened even when the
    // result is -1.
    if (code.isEmpty() || !list.locate(Col::Zkratka, code))
        return -1;
    return list.integer(Col::ID);
}

bool checkCodeEntered(QString& code)
{
    // Written back to the caller's string, so the later checks and the save use the trimmed form:
    // " A1 " becomes "A1".
    code = code.trimmed();
    if (!code.isEmpty())
        return true;
    ui().information(QStringLiteral("Musíte zadat zkratku."));
    return false;
}

QString duplicateCodeMessage(const QString& code)
{
    return QStringLiteral("Zkratka \"") + code +
           QStringLiteral("\" již v seznamu existuje, zadejte jinou.");
}

// The result tells whether the card was confirmed, not whether the row was stored: a failed save
// after OK also returns 1.
int EditPriceLevel(CardMode mode, const PriceLevelCardFn& card)
{
    const bool adding = mode == CardMode::New;
    Dataset& list = db().adqCenHlad;
    if (list.sql().isEmpty())
        OpenPriceLevelList();
    // A failed refresh stops an edit, which depends on the current row, but not the adding of a
    // level, which starts from default values.
    if (RequeryAndRelocate(list) != 0 && !adding) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return 0;
    }

    PriceLevelValues values;
    QString oldCode;
    RecordLock lock; // released on every way out
    bool canSave = true;
    if (!adding) {
        if (list.eof())
            return 0;
        values = readLevelValues(list, list.currentRow());
        // Kept apart because the card overwrites values.zkratka, while the rename test and the
        // propagation need the stored code.
        oldCode = values.zkratka;
        switch (lock.open(QString::fromLatin1(LockPart::CenHlad), values.id)) {
        case RecordLock::Result::Failed:
            return 0;
        // The card still opens so that the level can be viewed, but the loop below never accepts
        // its result.
        case RecordLock::Result::Held:
            canSave = false;
            break;
        case RecordLock::Result::Taken:
            break;
        }
    }

    // values keeps what was entered, so after a refused code or a declined rename the card
    // reappears with that input. With canSave false the card is shown once and the result is 0,
    // whatever it returns.
    for (;;) {
        if (!card(values, canSave) || !canSave)
            return 0;
        if (!checkCodeEntered(values.zkratka))
            continue;
        const bool renamed = !adding && values.zkratka != oldCode;
        if (renamed && !ui().confirm(QString::fromUtf8(kRenameQuestion)))
            continue;
        // An edit that keeps its code skips the query. For a rename, the duplicate is looked for
        // only after the user has agreed to the change.
        if ((adding || renamed) && codeTakenByAnother(values.zkratka, values.id)) {
            ui().information(duplicateCodeMessage(values.zkratka));
            continue;
        }
        break;
    }

    const QVariantMap params = levelParams(values);
    try {
        if (adding) {
            const qint64 id = insertRow(
                db().agenda,
                QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, "
                               "Zaok, TypHodnoty, VychCena) VALUES (:Zkratka, :Popis, :Hodnota, "
                               ":SDPH, :Prepocitat, :Zaok, :TypHodnoty, :VychCena)"),
                params);
            // Adding ends in this branch: there is no old code to replace, so propagateLevel is
            // not run.
            if (id >= 0)
                relocateToNewRow(list, id);
            return 1;
        }
        // A false result ends the edit before the propagation, so the references are not moved to
        // a code that the level itself did not take.
        if (!updateRow(db().agenda,
                       QStringLiteral("UPDATE CenHlad SET Zkratka = :Zkratka, Popis = :Popis, "
                                      "Hodnota = :Hodnota, SDPH = :SDPH, Prepocitat = :Prepocitat, "
                                      "Zaok = :Zaok, TypHodnoty = :TypHodnoty, VychCena = "
                                      ":VychCena WHERE ID = ") +
                           QString::number(values.id),
                       params))
            return 1;
    } catch (const DbError&) {
        ui().error(saveFailedMessage());
        return 1;
    }
    list.requery();

    {
        // The block ends this scope before the address book question is asked.
        const WorkingScope working(QString::fromUtf8(kWorking));
        propagateLevel(values, oldCode);
    }

    // On a refusal the customers keep the old code in CenHladina, while groups and items already
    // have the new one.
    if (values.zkratka != oldCode && ui().confirm(QString::fromUtf8(kRenameInAddressBook))) {
        const WorkingScope working(QString::fromUtf8(kWorking));
        db().agenda.execute(
            QStringLiteral("UPDATE Adresar SET CenHladina = :Nova WHERE CenHladina = :Stara"),
            {{QStringLiteral("Nova"), values.zkratka}, {QStringLiteral("Stara"), oldCode}});
    }
    return 1;
}

int DeletePriceLevel()
{
    Dataset& list = db().adqCenHlad;
    if (list.sql().isEmpty())
        OpenPriceLevelList();
    if (!refreshBeforeEdit(list) || list.eof())
        return -1;
    // ID and code are copied now because the requery and locate below move the list off this row.
    const qint64 id = list.integer(Col::ID);
    const QString code = list.text(Col::Zkratka);
    if (!canDeleteRecord(QString::fromLatin1(LockPart::CenHlad), id))
        return -1;
    if (!ui().confirm(QStringLiteral("Opravdu chcete smazat cenovou hladinu ") + code +
                      QStringLiteral("? Cenová hladina bude vymazána také ze všech cenových "
                                     "skupin!")))
        return -1;
    // Determined while the row is still in the list, since the requery removes the reference
    // point. A negative value leaves the list where the requery put it.
    const qint64 next = NextRecordID(list);
    db().agenda.execute(QStringLiteral("DELETE FROM CenHlad WHERE ID = ") + QString::number(id));
    list.requery();
    if (next >= 0)
        list.locate(Col::ID, next);
    // Goes by the code alone, so rows with their own values are removed as well as those taken
    // over from the level.
    db().agenda.execute(QStringLiteral("DELETE FROM CenSkupPol WHERE Zkratka = :Zkratka"),
                        {{Col::Zkratka, code}});
    return 0;
}
