#pragma once

#include <QStringList>
#include <functional>

// lookup-ico ICO [--registry URL]
// Asks the business registry (ARES) for the firm with that IČO and prints it in
// the address card's fields, one "Field<TAB>value" line each: Nazev, Ulice, Psc,
// Misto, Stat, ICO, DIC (whole texts; the card cuts them to its lengths). The
// registry's address is --registry, else the open firm's setting (`openFirm`
// opens it, false after its message). 1 after the message when the registry
// gives nothing, 2 when the options do not fit.
int LookupIcoCommand(const QStringList& args, const std::function<bool()>& openFirm);
