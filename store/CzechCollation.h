#pragma once

#include <QCollator>
#include <QString>
#include <QStringView>

// The order in which lists show texts: Czech rules (Č after C, Ch after H, Ř after R),
// letter case ignored, accents deciding only between otherwise equal texts.
//
// One collator per thread is kept open, since opening one is far more costly than
// comparing with it.
class CzechCollation {
public:
    static const QCollator& collator();
    static int compare(QStringView a, QStringView b) { return collator().compare(a, b); }
    // Key whose comparison orders like compare(); computed once per text for sorting.
    static QCollatorSortKey sortKey(const QString& text) { return collator().sortKey(text); }
};
