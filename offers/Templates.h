#pragma once

#include "store/CardMode.h"

#include <QString>
#include <functional>

// Offer templates (table NabSablony): a code, a name, the offer title and the two
// rich texts an offer prints before and after its items. The list the windows
// show is the main window's shared query db().adqNabSablony.

// The fields of one template; the two texts as RTF.
struct TemplateValues {
    qint64 id = -1;
    QString zkratka;
    QString nazev;
    QString nadpis;
    QString textPred;
    QString textZa;
};

// Message texts of the template card.
extern const char* const kTemplateCodeMissing; // "Musíte zadat zkratku."

// The code as it is stored: trimmed and in upper case.
QString templateCode(const QString& typed);
// "Zkratka "CODE" již v seznamu existuje, zadejte jinou."
QString duplicateTemplateMessage(const QString& code);
// The card's OK: false after the warning when no code is entered.
bool checkTemplateCode(const QString& code);

// (Re)opens db().adqNabSablony on "SELECT * FROM NabSablony".
void OpenTemplateQuery();
// Positions db().adqNabSablony (opened when closed) on the template with this
// code; false when there is none.
bool LocateTemplate(const QString& code);
// The template the list stands on.
TemplateValues currentTemplate();

// Shows the card with `values`: true after OK with the values entered, false
// after Storno. `canSave` false: another user edits the template, the card is
// read-only and OK disabled.
using TemplateCardFn = std::function<bool(TemplateValues& values, bool canSave)>;

// The template card for a new template or the list's current one: re-reads the
// list, holds the template's record lock while the card is open, refuses a code
// another template has, stores the template and stands the list on it. 0 after
// the card closed, -1 when it could not be opened or the save failed.
int EditTemplate(CardMode mode, const TemplateCardFn& card);
// "Vyjmout" (no question asked): deletes the list's current template unless
// another user edits it, and stands the list on the next row. 0 when deleted.
int DeleteTemplate();
