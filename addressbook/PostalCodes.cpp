/*
 * Looks up the place of a postal code and runs the open, add, edit and delete steps of the Mista
 * list. The list steps share one dataset, db().globalFree1, whose current row decides which record
 * is edited or deleted; the sort field and current ID are carried from one opening to the next in
 * app(). An edit requeries the list, locks the row, repeats the card until its values pass, writes
 * them and requeries again. LookupPlace runs a query of its own and does not move the shared list.
 */
#include "addressbook/PostalCodes.h"

#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/RecordLock.h"
#include "store/Ui.h"

namespace {

const char* const kFillBoth = "Musíte vyplnit PSČ a Místo.";

Dataset& list()
{
    return db().globalFree1;
}

QVariantMap rowParams(const PostalCodeValues& values)
{
    return {{QStringLiteral("PSC"), values.psc}, {QStringLiteral("Misto"), values.misto}};
}

} // namespace

// Inside the text only the plain space is removed, so a tab between digits stays. Digits and
// length are not checked.
QString normalizePostalCode(const QString& code)
{
    QString out = code.trimmed();
    out.remove(QLatin1Char(' '));
    return out;
}

bool LookupPlace(const QString& psc, QString& place)
{
    const QString code = normalizePostalCode(psc);
    if (code.isEmpty())
        return false;
    const Dataset rows =
        db().global.query(QStringLiteral("SELECT Misto FROM Mista WHERE PSC = :PSC"),
                          {{QStringLiteral("PSC"), code}});
    if (rows.rowCount() == 0)
        return false;
    place = rows.value(0, 0).toString();
    return true;
}

void OpenPostalCodeList()
{
    AppState& s = app();
    const QString field = s.postalCodeSortField.toUpper();
    // The upper-case copy serves the test alone, so a field remembered as "Misto" passes and is
    // kept as it was written.
    if (field != QLatin1String("PSC") && field != QLatin1String("MISTO"))
        s.postalCodeSortField.clear();
    Dataset& l = db().openFree(list(), db().global, QStringLiteral("SELECT * FROM Mista"));
    if (!s.postalCodeSortField.isEmpty())
        l.sortBy(s.postalCodeSortField);
    // When the remembered ID is no longer in the list, the first row becomes current; an empty
    // list is left as it is.
    if (!l.locate(Col::ID, s.postalCodeCurrentId) && l.rowCount() > 0)
        l.setCurrentRow(0);
}

void RememberPostalCodeListState()
{
    const Dataset& l = list();
    // Without a current row the ID remembered earlier stays, while the sort field is overwritten
    // either way.
    if (!l.eof())
        app().postalCodeCurrentId = l.value(Col::ID).toLongLong();
    app().postalCodeSortField = l.sortField().toUpper();
}

bool acceptPostalCodeCard(PostalCodeValues& values)
{
    values.psc = normalizePostalCode(values.psc);
    if (values.psc.isEmpty() || values.misto.isEmpty()) {
        ui().information(QString::fromUtf8(kFillBoth));
        return false;
    }
    return true;
}

int EditPostalCode(CardMode mode, const PostalCodeCardFn& card)
{
    const bool adding = mode == CardMode::New;
    Dataset& l = list();
    // An empty SQL text means the list has not been opened yet, so this function opens it itself.
    if (l.sql().isEmpty())
        OpenPostalCodeList();
    // A new row does not depend on the current one, so a failed refresh stops only an edit, which
    // would otherwise start from old values.
    if (RequeryAndRelocate(l) != 0 && !adding) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return 0;
    }

    PostalCodeValues values;
    RecordLock lock; // released on every way out
    bool canSave = true;
    if (!adding) {
        if (l.eof())
            return 0;
        values.id = l.value(Col::ID).toLongLong();
        values.psc = l.value(QStringLiteral("PSC")).toString();
        values.misto = l.value(QStringLiteral("Misto")).toString();
        switch (lock.open(QString::fromLatin1(LockPart::Mista), values.id)) {
        case RecordLock::Result::Failed:
            return 0;
        case RecordLock::Result::Held:
            // The card still opens for reading, but the loop below then returns 0 whatever the
            // card answers.
            canSave = false;
            break;
        case RecordLock::Result::Taken:
            break;
        }
    }

    // `values` lives outside the loop, so a refused card comes back with what was typed and the
    // code already normalised.
    for (;;) {
        if (!card(values, canSave) || !canSave)
            return 0;
        if (acceptPostalCodeCard(values))
            break;
    }

    try {
        if (adding) {
            const qint64 id = insertRow(
                db().global, QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES (:Psc, :Misto)"),
                {{QStringLiteral("Psc"), values.psc}, {QStringLiteral("Misto"), values.misto}});
            if (id < 0)
                return 0;
            relocateToNewRow(l, id);
            return 1;
        }
        // A row deleted meanwhile by another workstation affects nothing: reported
        // as a failed save, not as success.
        if (!updateRow(db().global,
                       QStringLiteral("UPDATE Mista SET PSC = :PSC, Misto = :Misto WHERE ID = ") +
                           QString::number(values.id),
                       rowParams(values)))
            return 0;
    } catch (const DbError&) {
        ui().error(saveFailedMessage());
        return 0;
    }
    RequeryAndRelocate(l);
    return 1;
}

int DeletePostalCode()
{
    Dataset& l = list();
    if (!refreshBeforeEdit(l) || l.eof())
        return -1;
    const qint64 id = l.value(Col::ID).toLongLong();
    if (!canDeleteRecord(QString::fromLatin1(LockPart::Mista), id))
        return -1;
    // The row to stand on afterwards must be found before the DELETE and the requery, while the
    // current row still exists.
    const qint64 next = NextRecordID(l);
    db().global.execute(QStringLiteral("DELETE FROM Mista WHERE ID = ") + QString::number(id));
    l.requery();
    if (next < 0 || !l.locate(Col::ID, next))
        l.setCurrentRow(l.rowCount() > 0 ? 0 : -1);
    return 0;
}
