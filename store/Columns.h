#pragma once

#include <QString>

// Names of the columns that many tables share and that the code looks up by name
// (in a Dataset, a statement's parameters or a memory table's fields). The names
// are the tables' own, as stored in the databases.
namespace Col {
inline const QString ID = QStringLiteral("ID");
inline const QString LockID = QStringLiteral("LockID");
inline const QString Nazev = QStringLiteral("Nazev");
inline const QString Popis = QStringLiteral("Popis");
inline const QString Zkratka = QStringLiteral("Zkratka");
inline const QString Poradi = QStringLiteral("Poradi");
inline const QString Poznamka = QStringLiteral("Poznamka");
inline const QString Hodnota = QStringLiteral("Hodnota");
// The price level of an address, of an offer and of a price-list item.
inline const QString CenHladina = QStringLiteral("CenHladina");
} // namespace Col
