#pragma once

#include "store/Dataset.h"

#include <QStringList>

// The items of an offer summed by identifier code (mtRozpisIdentif): ZkrIdent,
// PopisIdent, NakCena, ProdBDPH, ProdSDPH, Zisk, Nepouzivat; filtered by
// "Nepouzivat = False" and standing on the first row. `items` has the fields of
// mtTmpPolozky or NabPolozky; SezIdentif is read from db().agenda.
QList<FieldDef> identifierBreakdownFields();
Dataset BuildIdentifierBreakdown(const Dataset& items);
// Clears the marks of `items` and marks every item carrying one of `codes`
// ("_" + code + "_" in its Identif, case ignored).
void MarkItemsByIdentifiers(Dataset& items, const QStringList& codes);
