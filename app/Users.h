#pragma once

#include "store/CardMode.h"

#include <QString>
#include <functional>

class Dataset;

// The user list (table Login of the global database) and the user card.

// What the user card shows and returns. Both password fields start empty; when
// editing, leaving both empty keeps the stored password.
struct UserValues {
    qint64 id = -1; // the row's ID, -1 for a new user
    qint64 uzivId = 0;
    QString jmeno;
    QString konfigurace;
    QString heslo;
    QString potvrzeni;
};

// The list "SELECT * FROM Login ORDER BY UzivID" on the global database.
Dataset& userList();
// Opens (re-reads) the list, keeping the current row when it still exists.
void OpenUserListQuery();

// The card's own OK checks: an empty name (information) or two different
// passwords (warning) keep the card open. True when the values may leave the card.
bool checkUserCard(const UserValues& values);

// Shows the card; true after OK with `values` holding what was entered (the card
// runs checkUserCard before it closes). `adding` lets the number be changed.
using UserCardFn = std::function<bool(UserValues& values, bool adding)>;

// Adds a user or edits the current user of userList() through the card: the
// password must differ from every other user's, a new user's number must be
// unused; the card reopens with the entered values until they pass or it is
// cancelled. Returns 1 after a save, 0 otherwise.
int EditUser(CardMode mode, const UserCardFn& card);

// Deletes the current user of userList() after a question. The logged-in user
// cannot be deleted. 0 when deleted, -1 otherwise.
int DeleteUser();
