#pragma once

#include <QByteArray>
#include <QStringView>
#include <vector>

// The order in which lists show texts: Czech rules (Č after C, Ch after H, Ř after R),
// letter case ignored, accents deciding only between otherwise equal texts.
//
// Built on ICU (the library behind QCollator) directly, so that a sort of 100 000
// texts can keep all keys in one block and compare them without allocations. One
// collator per thread is kept open; opening one costs far more than comparing.
class CzechCollation {
public:
    static int compare(QStringView a, QStringView b); // <0, 0, >0

    // Sort key: comparing two keys bytewise (shorter first on a common prefix)
    // orders like compare(). Keys contain no zero byte.
    static QByteArray sortKey(QStringView text);
    // Appends the key of the text to `out`; returns its length.
    static int appendSortKey(QStringView text, std::vector<uint8_t>& out);
    // Bytewise comparison of two keys.
    static int compareKeys(const uint8_t* a, int aLength, const uint8_t* b, int bLength);
};
