#pragma once

#include "store/CardMode.h"

#include <QString>

class Dataset;

// The identifier windows as the rest of the program opens them. Results are the
// modal results of the windows (QDialog::Accepted = 1 for OK, 0 for Storno).

// Edits a record's identifier string in the editor "Editor položek". With `show`
// false the string is only read into the editor's table and -1 comes back (the
// string stays as it was). On OK `string` receives the new string (empty when
// every code was removed); on Storno it stays.
int EditIdentifierList(QString& string, bool show);

// Shows the list "Seznam identifikátorů" over the free query adqAgendaFree1. In
// mode 1 (choose) OK chooses a row, and *code receives its Zkratka. The query is
// closed afterwards.
int ChooseIdentifier(int mode, QString* code = nullptr);

// Adds (adding) or edits the current identifier of the list in adqAgendaFree1
// through the card "Identifikátor": refresh, record lock, code checks, write,
// re-read on the row. The lock is released on every way out.
int EditIdentifier(CardMode mode);
int EditIdentifier(CardMode mode, Dataset& list);
