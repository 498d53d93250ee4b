#pragma once

#include "store/Columns.h"

// Names of the price-list columns that the code looks up by name in many places:
// the items (Zasoby), the price levels (CenHlad) and the levels of price groups
// (CenSkupPol), and the offer items that copy them.
namespace Col {
inline const QString NakCena = QStringLiteral("NakCena");
inline const QString SazbaDPH = QStringLiteral("SazbaDPH");
inline const QString SDPH = QStringLiteral("SDPH");
inline const QString Zaok = QStringLiteral("Zaok");
inline const QString TypHodnoty = QStringLiteral("TypHodnoty");
inline const QString VychCena = QStringLiteral("VychCena");
inline const QString Prepocitat = QStringLiteral("Prepocitat");
} // namespace Col
