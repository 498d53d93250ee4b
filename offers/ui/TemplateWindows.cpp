#include "offers/ui/TemplateWindows.h"

// Interim: the template windows are being built.
int OpenTemplateList(int, bool, bool) { return 0; }
int EditTemplateCard(bool) { return -1; }
