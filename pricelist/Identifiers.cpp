/*
 * Converts between a record's identifier string and its single codes, and maintains the list of
 * codes in SezIdentif. Parsing and building are the base: the editor's table is filled by the one
 * and turned back by the other, and ChangeIdentifierList edits a string directly for runs without
 * an editor. The card functions below work on the list's current row and report refusals
 * themselves, so callers only test the returned value.
 */
#include "pricelist/Identifiers.h"

#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/Locks.h"
#include "store/Ui.h"

namespace {

const QString kSeparator = QStringLiteral("_");

} // namespace

// The closing separator of one code stays in rest as the opening one of the next. For "_A_B_" the
// first pass takes A and leaves "_B_", the second takes B and leaves "_", where no closing
// separator is found and the loop ends. "_A__B_" yields only A.
QStringList parseIdentifierString(const QString& string)
{
    QStringList codes;
    QStringView rest(string);
    for (;;) {
        const qsizetype open = rest.indexOf(u'_');
        if (open < 0)
            break;
        rest = rest.mid(open + 1);
        const qsizetype close = rest.indexOf(u'_');
        if (close < 0)
            break;
        const QStringView code = rest.left(close);
        if (code.isEmpty())
            break;
        codes << code.toString();
        rest = rest.mid(close);
    }
    return codes;
}

// Codes must not contain "_" themselves: "A_B" would become "_A_B_" and be read back as two codes.
QString buildIdentifierString(const QStringList& codes)
{
    if (codes.isEmpty())
        return QString();
    return kSeparator + codes.join(kSeparator) + kSeparator;
}

// Codes are compared with their separators on both sides, so "_A_" does not match inside "_AB_". A
// non-empty current has to end with "_", because a new code is appended as code plus separator:
// "_A_" with "_A_B_" added gives "_A_B_". *changed tells that an action was carried out, even if
// the string came out the same.
QString ChangeIdentifierList(const QString& current, const QString& codes, int action,
                             bool* changed)
{
    if (changed)
        *changed = false;
    QString result = current.toUpper();
    const QString wanted = codes.toUpper();
    if (wanted.isEmpty())
        return current;
    const QStringList list = parseIdentifierString(wanted);
    if (action == AddIdentifiers) {
        // The leading separator has to be there first, so that adding A to an empty string gives
        // "_A_".
        if (result.isEmpty())
            result = kSeparator;
        for (const QString& code : list) {
            if (!result.contains(kSeparator + code + kSeparator))
                result += code + kSeparator;
        }
    } else if (action == RemoveIdentifiers) {
        for (const QString& code : list) {
            const QString carried = kSeparator + code + kSeparator;
            // A replace leaves "_A_" behind in "_A_A_"; repeat until the code is gone.
            while (result.contains(carried, Qt::CaseInsensitive))
                result.replace(carried, kSeparator, Qt::CaseInsensitive);
        }
    } else {
        return current;
    }
    // Removing the last code turns "_A_" into "_"; a record without codes holds the empty string
    // instead.
    if (result == kSeparator)
        result.clear();
    if (changed)
        *changed = true;
    return result;
}

// ---------------------------------------------------------------- editor table

QList<FieldDef> identifierTableFields()
{
    return {FieldDef{Col::Zkratka, FieldType::String, kIdentifierCodeLimit}};
}

// The fields are defined only on first use; later calls just replace the rows. The cursor ends on
// the first code.
void loadIdentifierTable(Dataset& table, const QString& string)
{
    if (table.fieldCount() == 0)
        table.setFields(identifierTableFields());
    table.clear();
    for (const QString& code : parseIdentifierString(string)) {
        const int row = table.appendRow();
        table.setValue(row, 0, code);
    }
    table.first();
}

bool appendIdentifierCode(Dataset& table, const QString& code)
{
    if (table.find(Col::Zkratka, code, LocateMode::Exact) >= 0) {
        ui().information(QStringLiteral("Zkratka \"") + code +
                         QStringLiteral("\" již v seznamu existuje."));
        return false;
    }
    const int row = table.appendRow();
    table.setValue(row, Col::Zkratka, code);
    return true;
}

// Each code costs its length plus one separator, and one more opens the string: 23 codes of 10
// characters make 254 and fit, 24 make 265 and are refused. On refusal the caller's string is left
// untouched.
bool identifierStringOfTable(const Dataset& table, QString& string)
{
    QStringList codes;
    const int field = table.fieldIndex(Col::Zkratka);
    for (int row = 0; row < table.rowCount(); ++row)
        codes << table.text(row, field);
    const QString built = buildIdentifierString(codes);
    if (built.size() > kIdentifierStringLimit) {
        ui().warning(QStringLiteral("Maximální délka řetězce (včetně separátorů) může být 255. "
                                    "Vymažte některé položky ze seznamu."));
        return false;
    }
    string = built;
    return true;
}

// ---------------------------------------------------------------- the list and its card

bool checkIdentifierCode(QString& code)
{
    // Trimming comes first so that a code of blanks counts as empty. The caller's variable is
    // changed even when the code is then refused.
    code = code.trimmed().toUpper();
    if (code.isEmpty()) {
        ui().information(QStringLiteral("Musíte zadat zkratku."));
        return false;
    }
    if (code.contains(kSeparator)) {
        ui().information(QStringLiteral("Zkratka nesmí obsahovat znak \"_\"."));
        return false;
    }
    return true;
}

// Excluding one ID lets an edited record keep its own code; the default of -1 serves a new record,
// which has no ID yet.
bool identifierCodeExists(const QString& code, qint64 exceptId)
{
    // Zkratka is compared without regard to case (the column's collation).
    return db().agenda
               .scalar(QStringLiteral("SELECT COUNT(*) FROM SezIdentif WHERE Zkratka = :Zkratka "
                                      "AND ID <> :ID"),
                       {{Col::Zkratka, code}, {Col::ID, exceptId}})
               .toLongLong() > 0;
}

void showIdentifierCodeTaken(const QString& code)
{
    ui().information(QStringLiteral("Zkratka \"") + code +
                     QStringLiteral("\" již v seznamu existuje, zadejte jinou."));
}

Dataset& openIdentifierList()
{
    return db().openFree(db().agendaFree1, db().agenda, QStringLiteral("SELECT * FROM SezIdentif"));
}

// At the end of the list, as when it is empty, the default values come back: empty texts and
// false.
IdentifierValues identifierValuesOf(const Dataset& list)
{
    IdentifierValues values;
    if (list.eof())
        return values;
    values.zkratka = list.text(Col::Zkratka);
    values.popis = list.text(Col::Popis);
    values.nepouzivat = list.boolean(QStringLiteral("Nepouzivat"));
    return values;
}

// Writes the values as given, so checkIdentifierCode and identifierCodeExists belong before this
// call. For a new identifier -1 can also mean that the row was inserted but not found again in the
// list. The re-read after an update lies outside the try block, so a DbError from it reaches the
// caller instead of being reported as a failed save.
qint64 saveIdentifier(Dataset& list, qint64 id, const IdentifierValues& values)
{
    const QVariantMap params{{Col::Zkratka, values.zkratka},
                             {Col::Popis, values.popis},
                             {QStringLiteral("Nepouzivat"), values.nepouzivat}};
    try {
        if (id < 0) {
            const qint64 newId = insertRow(
                db().agenda,
                QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES "
                               "(:Zkratka, :Popis, :Nepouzivat)"),
                params);
            if (newId < 0)
                return -1;
            return relocateToNewRow(list, newId) ? newId : -1;
        }
        if (!updateRow(db().agenda,
                       QStringLiteral("UPDATE SezIdentif SET Zkratka = :Zkratka, Popis = :Popis, "
                                      "Nepouzivat = :Nepouzivat WHERE ID = ") +
                           QString::number(id),
                       params))
            return -1;
    } catch (const DbError&) {
        ui().error(saveFailedMessage());
        return -1;
    }
    RequeryAndRelocate(list);
    return id;
}

int deleteIdentifier(Dataset& list)
{
    if (list.eof() || !refreshBeforeEdit(list))
        return -1;
    const qint64 id = list.integer(Col::ID);
    if (!canDeleteRecord(QString::fromLatin1(LockPart::SezIdentif), id))
        return -1;
    if (!ui().confirm(QStringLiteral("Opravdu chcete smazat identifikátor ") +
                      list.text(Col::Zkratka) + QStringLiteral("?")))
        return -1;
    // The neighbour has to be determined while the row still exists; after the delete and requery
    // its position is gone. Without a neighbour the list goes to its first row.
    const qint64 neighbour = NextRecordID(list);
    db().agenda.execute(QStringLiteral("DELETE FROM SezIdentif WHERE ID = ") + QString::number(id));
    list.requery();
    if (neighbour < 0 || !list.locate(Col::ID, neighbour))
        list.first();
    return 0;
}
