/*
 * Keeps the user accounts in the Login table, with one shared list dataset as both the display
 * source and the cursor that says which user is meant. Adding and editing run a loop around a card
 * callback until the entries pass the uniqueness checks, then write the row and reposition the
 * list. Passwords are stored only in the form ProtectPassword returns or the one already in the
 * row, so uniqueness is tested by matching the typed text against the stored forms.
 * OpenUserListQuery has to run before editing or deleting, which act on the list's current row.
 */
#include "app/Users.h"

#include "app/Login.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Ui.h"

namespace {

const QString kListSql = QStringLiteral("SELECT * FROM Login ORDER BY UzivID");

// True when `password` is the password of a user other than `exceptId`.
bool passwordTaken(const QString& password, qint64 exceptId)
{
    // The comparison is left to PasswordMatches row by row; the SQL only fetches the stored forms.
    const Dataset rows = db().global.query(QStringLiteral("SELECT ID, Pwd FROM Login"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The user's own row is skipped, so retyping one's present password is accepted.
        if (rows.integer(r, Col::ID) == exceptId)
            continue;
        if (PasswordMatches(password, rows.text(r, QStringLiteral("Pwd"))))
            return true;
    }
    return false;
}

bool numberTaken(qint64 uzivId)
{
    return db().global
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Login WHERE UzivID = :UzivID"),
                       {{QStringLiteral("UzivID"), uzivId}})
               .toLongLong() > 0;
}

// The stored form to keep when the password was not changed: an older-form value
// is turned into the hashed form. A null string when the row is gone.
QString keptPassword(qint64 id)
{
    const Dataset row =
        db().global.query(QStringLiteral("SELECT Pwd FROM Login WHERE ID = :ID"), {{Col::ID, id}});
    if (row.isEmpty())
        return QString();
    const QString stored = row.text(0, QStringLiteral("Pwd"));
    // Saving a card with the password fields left empty thus still moves an older-form row to the
    // hashed form.
    if (isLegacyPasswordForm(stored))
        return ProtectPassword(unscrambleLegacyPassword(stored));
    return stored;
}

} // namespace

Dataset& userList()
{
    // Created on the first call and shared by all callers, so the current row carries over from
    // one command to the next.
    static Dataset list;
    return list;
}

void OpenUserListQuery()
{
    Dataset& list = userList();
    // A requery is enough only while the list is open on this very connection and SQL; otherwise
    // the query is set up anew.
    if (list.isOpen() && list.connection() == &db().global && list.sql() == kListSql) {
        list.requery();
        return;
    }
    list.close();
    list.setQuery(&db().global, kListSql);
    list.open();
}

bool checkUserCard(const UserValues& values)
{
    if (values.jmeno.trimmed().isEmpty()) {
        ui().information(QStringLiteral("Zadejte jméno uživatele."));
        return false;
    }
    if (values.heslo != values.potvrzeni) {
        ui().warning(QStringLiteral(
            "Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen)."));
        return false;
    }
    return true;
}

int EditUser(CardMode mode, const UserCardFn& card)
{
    const bool adding = mode == CardMode::New;
    Dataset& list = userList();
    UserValues values;
    if (adding) {
        // Proposes the next free number: with 7 as the highest the card starts at 8, and an empty
        // table gives NULL, read as 0, so 1.
        values.uzivId =
            db().global.scalar(QStringLiteral("SELECT MAX(UzivID) FROM Login")).toLongLong() + 1;
    } else {
        // The fields are read only after the refresh succeeded, so the card starts from the row as
        // it is now.
        if (list.eof() || !refreshBeforeEdit(list))
            return 0;
        values.id = list.integer(Col::ID);
        values.uzivId = list.integer(QStringLiteral("UzivID"));
        values.jmeno = list.text(QStringLiteral("Jmeno"));
        values.konfigurace = list.text(QStringLiteral("Konfigurace"));
    }

    bool newPassword = true;
    for (;;) {
        if (!card(values, adding))
            return 0;
        // Text in just one of the two fields already counts as a change; only two empty fields
        // keep the stored password.
        newPassword = adding || !values.heslo.isEmpty() || !values.potvrzeni.isEmpty();
        if (newPassword && passwordTaken(values.heslo, values.id)) {
            ui().warning(QStringLiteral("Zadané heslo již existuje. Heslo musí být jedinečné, "
                                        "zadejte jiné."));
            continue;
        }
        if (adding && numberTaken(values.uzivId)) {
            ui().warning(QStringLiteral("Zadané ID uživatele již existuje. Toto číslo musí být "
                                        "jedinečné, zadejte jiné."));
            continue;
        }
        break;
    }

    const QString pwd = newPassword ? ProtectPassword(values.heslo) : keptPassword(values.id);
    if (pwd.isEmpty()) {
        // Never store a row without a password form (hashing failed or the row vanished).
        ui().error(saveFailedMessage());
        return 0;
    }
    // One map serves both statements, which is why the UPDATE below appends the row ID as a number
    // instead of binding it.
    const QVariantMap params{{QStringLiteral("UzivID"), values.uzivId},
                             {QStringLiteral("Jmeno"), values.jmeno},
                             {QStringLiteral("Konfigurace"), values.konfigurace.toUpper()},
                             {QStringLiteral("Pwd"), pwd}};
    if (adding) {
        const qint64 id = insertRow(
            db().global,
            QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Konfigurace, Pwd) VALUES (:UzivID, "
                           ":Jmeno, :Konfigurace, :Pwd)"),
            params);
        if (id < 0)
            return 0;
        relocateToNewRow(list, id);
        return 1;
    }
    if (!updateRow(db().global,
                   QStringLiteral("UPDATE Login SET UzivID = :UzivID, Jmeno = :Jmeno, Konfigurace "
                                  "= :Konfigurace, Pwd = :Pwd WHERE ID = ") +
                       QString::number(values.id),
                   params))
        return 0;
    RequeryAndRelocate(list);
    return 1;
}

int DeleteUser()
{
    Dataset& list = userList();
    if (list.eof() || !refreshBeforeEdit(list))
        return -1;
    // The logged-in user is recognised by UzivID, not by the row's ID.
    if (list.integer(QStringLiteral("UzivID")) == app().userNumber) {
        ui().warning(QStringLiteral("Aktuálně přihlášeného uživatele nelze mazat."));
        return -1;
    }
    if (!ui().confirm(QStringLiteral("Opravdu chcete vyjmout označeného uživatele ?")))
        return -1;
    // The neighbour must be found before the DELETE, while the current row is still in the list to
    // count from.
    const qint64 next = NextRecordID(list);
    db().global.execute(QStringLiteral("DELETE FROM Login WHERE ID = ") +
                        QString::number(list.integer(Col::ID)));
    list.requery();
    if (next >= 0)
        list.locate(Col::ID, next);
    return 0;
}
