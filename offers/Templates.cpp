/*
 * Lists, edits and deletes offer templates through one shared query, whose current row decides
 * which template an edit or a delete works on. An edit re-reads that list, copies the row to a
 * TemplateValues, shows the card until its code is accepted or the user leaves, and then writes by
 * SQL of its own. Since the writes go past the list, it has to be read again afterwards to show
 * them. Codes are normalised before they are compared or stored, which the exact comparison for
 * duplicates relies on.
 */
#include "offers/Templates.h"

#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/RecordLock.h"
#include "store/Ui.h"

const char* const kTemplateCodeMissing = "Musíte zadat zkratku.";

namespace {

const QString kSelectAll = QStringLiteral("SELECT * FROM NabSablony");

Dataset& list()
{
    return db().adqNabSablony;
}

// True when a template other than `ownId` has this code (codes are stored in
// upper case, so the comparison is exact).
bool codeTakenByAnother(const QString& code, qint64 ownId)
{
    // A separate result, so the scan leaves the shared list's current row alone and also sees
    // codes stored since that list was last read.
    const Dataset all = db().agenda.query(kSelectAll);
    for (int row = 0; row < all.rowCount(); ++row) {
        if (all.integer(row, Col::ID) != ownId && all.text(row, Col::Zkratka) == code)
            return true;
    }
    return false;
}

QVariantMap templateParams(const TemplateValues& v)
{
    // The keys must match the placeholders of both the INSERT and the UPDATE. The ID is left out
    // because the UPDATE carries it in its text.
    return {{Col::Zkratka, v.zkratka},
            {Col::Nazev, v.nazev},
            {QStringLiteral("TextPred"), v.textPred},
            {QStringLiteral("TextZa"), v.textZa},
            {QStringLiteral("Nadpis"), v.nadpis}};
}

} // namespace

QString templateCode(const QString& typed)
{
    return typed.trimmed().toUpper();
}

QString duplicateTemplateMessage(const QString& code)
{
    return QStringLiteral("Zkratka \"") + code +
           QStringLiteral("\" již v seznamu existuje, zadejte jinou.");
}

bool checkTemplateCode(const QString& code)
{
    if (!code.trimmed().isEmpty())
        return true;
    ui().warning(QString::fromUtf8(kTemplateCodeMissing));
    return false;
}

void OpenTemplateQuery()
{
    list().close();
    list().setQuery(&db().agenda, kSelectAll);
    list().open();
}

bool LocateTemplate(const QString& code)
{
    if (!list().isOpen())
        OpenTemplateQuery();
    // The code is searched as given, without templateCode, and an empty one is answered with false
    // before any search.
    return !code.isEmpty() && list().locate(Col::Zkratka, code);
}

TemplateValues currentTemplate()
{
    TemplateValues v;
    const Dataset& l = list();
    // With no current row the result keeps its defaults: id -1 and empty texts.
    if (l.eof())
        return v;
    v.id = l.integer(Col::ID);
    v.zkratka = l.text(Col::Zkratka);
    v.nazev = l.text(Col::Nazev);
    v.nadpis = l.text(QStringLiteral("Nadpis"));
    v.textPred = l.text(QStringLiteral("TextPred"));
    v.textZa = l.text(QStringLiteral("TextZa"));
    return v;
}

int EditTemplate(CardMode mode, const TemplateCardFn& card)
{
    const bool isNew = mode == CardMode::New;
    if (!list().isOpen())
        OpenTemplateQuery();
    // A failed re-read stops an edit, whose values come from the current row. A new template takes
    // nothing from that row and goes on.
    if (RequeryAndRelocate(list()) != 0 && !isNew) {
        ui().warning(QString::fromUtf8(kRefreshFailed));
        return -1;
    }

    TemplateValues values;
    RecordLock lock; // released on every way out
    bool canSave = true;
    if (!isNew) {
        values = currentTemplate();
        switch (lock.open(QString::fromLatin1(LockPart::NabSablony), values.id)) {
        case RecordLock::Result::Failed:
            return -1;
        case RecordLock::Result::Held:
            // The card still opens for reading when another user holds the lock.
            canSave = false;
            break;
        case RecordLock::Result::Taken:
            break;
        }
    }
    // Kept apart because the card writes the typed code into `values`.
    const QString ownCode = values.zkratka;

    for (;;) {
        // A read-only card leaves here whatever it returned, so it cannot reach the save. Since
        // `values` is passed by reference, a refused code brings the card back with everything the
        // user typed.
        if (!card(values, canSave) || !canSave)
            return 0;
        values.zkratka = templateCode(values.zkratka);
        if (!checkTemplateCode(values.zkratka))
            continue;
        // An unchanged code needs no search: with "AB1" stored, typing " ab1 " becomes "AB1" and
        // goes straight to the save.
        if (!isNew && values.zkratka == ownCode)
            break;
        if (codeTakenByAnother(values.zkratka, isNew ? -1 : values.id)) {
            ui().information(duplicateTemplateMessage(values.zkratka));
            continue;
        }
        break;
    }

    // Built after the loop, so that the normalised code is what gets stored.
    const QVariantMap params = templateParams(values);
    try {
        if (isNew) {
            const qint64 id = insertRow(
                db().agenda,
                QStringLiteral("INSERT INTO NabSablony (Zkratka, Nazev, TextPred, TextZa, "
                               "Nadpis) VALUES (:Zkratka, :Nazev, :TextPred, :TextZa, :Nadpis)"),
                params);
            if (id < 0 || !relocateToNewRow(list(), id))
                return -1;
            return 0;
        }
        if (!updateRow(db().agenda,
                       QStringLiteral("UPDATE NabSablony SET Zkratka = :Zkratka, Nazev = :Nazev, "
                                      "TextPred = :TextPred, TextZa = :TextZa, Nadpis = :Nadpis "
                                      "WHERE ID = ") +
                           QString::number(values.id),
                       params))
            return -1;
    } catch (const DbError&) {
        ui().error(saveFailedMessage());
        return -1;
    }
    RequeryAndRelocate(list());
    return 0;
}

int DeleteTemplate()
{
    if (!list().isOpen())
        OpenTemplateQuery();
    if (!refreshBeforeEdit(list()) || list().eof())
        return -1;
    const qint64 id = list().integer(Col::ID);
    if (!canDeleteRecord(QString::fromLatin1(LockPart::NabSablony), id))
        return -1;
    // Must be asked before the DELETE, while the list still holds the row and its neighbours. A
    // negative answer means there is no row to move to.
    const qint64 next = NextRecordID(list());
    db().agenda.execute(QStringLiteral("DELETE FROM NabSablony WHERE ID = ") + QString::number(id));
    list().requery();
    if (next >= 0)
        list().locate(Col::ID, next);
    return 0;
}
