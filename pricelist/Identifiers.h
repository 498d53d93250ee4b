#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;
struct FieldDef;

// Identifiers: short codes by which price-list items and offer items are tagged
// for filtering and for the breakdown of offers. The codes are listed in the
// firm's table SezIdentif; a record keeps its codes in its field Identif as one
// string, each code preceded by "_" and the last followed by "_" ("_A_B_"), the
// empty string when it has none.

constexpr int kIdentifierStringLimit = 255; // characters of a record's string, separators included
constexpr int kIdentifierCodeLimit = 10;    // characters of one code

// Actions of ChangeIdentifierList.
enum IdentifierAction { AddIdentifiers = 1, RemoveIdentifiers = 2 };

// The codes of an identifier string, in order. Reading stops at the first empty
// code ("__"); text before the first "_" or after the last is not a code.
QStringList parseIdentifierString(const QString& string);
// "_" + codes joined by "_" + "_"; the empty string for no codes.
QString buildIdentifierString(const QStringList& codes);

// Adds the codes of `codes` (itself an identifier string) to `current` or removes
// them from it; both are taken in upper case. A code already carried is not added
// again; removing takes out every occurrence. With an empty `codes` the current
// string comes back unchanged and *changed is false. The result may be longer
// than kIdentifierStringLimit: the caller refuses it then.
QString ChangeIdentifierList(const QString& current, const QString& codes, int action,
                             bool* changed = nullptr);

// ---- the editor's table of one record's codes (mtIdentif)

// The fields of mtIdentif: Zkratka, text of 10.
QList<FieldDef> identifierTableFields();
// Fills the table with the codes of the string.
void loadIdentifierTable(Dataset& table, const QString& string);
// Appends a code chosen from the list, unless the table has it already (compared
// ignoring case): then "Zkratka "X" již v seznamu existuje." (information) and false.
bool appendIdentifierCode(Dataset& table, const QString& code);
// The string of the table's codes. False after the warning when it would have
// more than kIdentifierStringLimit characters; the user must remove codes first.
bool identifierStringOfTable(const Dataset& table, QString& string);

// ---- the list SezIdentif and its card

// The card's code check: trims the code, then refuses an empty code ("Musíte
// zadat zkratku.") and a code with "_" (the separator of the strings), each with
// an information message.
bool checkIdentifierCode(QString& code);
// Whether a row of SezIdentif other than `exceptId` has this code (compared
// without regard to case).
bool identifierCodeExists(const QString& code, qint64 exceptId = -1);
// "Zkratka "X" již v seznamu existuje, zadejte jinou." (information).
void showIdentifierCodeTaken(const QString& code);

struct IdentifierValues {
    QString zkratka;
    QString popis;
    bool nepouzivat = false;
};

// Loads the list into the free query adqAgendaFree1 and returns it.
Dataset& openIdentifierList();
// The values of the list's current row.
IdentifierValues identifierValuesOf(const Dataset& list);
// Writes a new identifier (id < 0) or the edited one, then re-reads the list on
// its row. Returns the row's ID, or -1 after the save failure message or the
// message that the new row cannot be found.
qint64 saveIdentifier(Dataset& list, qint64 id, const IdentifierValues& values);
// "Vyjmout" in the list: refresh, lock test, question, delete, stand on the
// neighbour. 0 when the row was deleted, -1 otherwise (after any message). Items
// keep the deleted code in their strings.
int deleteIdentifier(Dataset& list);
