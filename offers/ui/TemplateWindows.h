#pragma once

#include "store/CardMode.h"

// The offer templates (NabSablony) through db().adqNabSablony.

// Opens the shared query "SELECT * FROM NabSablony" and, with show, the template
// list "Šablony" modally (mode 1 chooses). After a choice (result 1) the query
// stands on the chosen template; with closeAfter it is closed before returning.
int OpenTemplateList(int mode, bool closeAfter, bool show);
// The template card for a new template or the list's current one: 0 after the
// card closed, -1 when it could not be opened or the save failed.
int EditTemplateCard(CardMode mode);
