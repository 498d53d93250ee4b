/*
 * Orders texts by one ICU collator per thread, either directly or through sort keys. For a large
 * sort, appendSortKey packs the keys one after another into a block and compareKeys orders them.
 * Nothing separates the keys there, so the caller has to keep each key's start and returned
 * length.
 */
#include "store/CzechCollation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unicode/ucol.h>

namespace {

struct Collator {
    UCollator* handle = nullptr;
    Collator()
    {
        UErrorCode status = U_ZERO_ERROR;
        handle = ucol_open("cs_CZ", &status);
        if (U_FAILURE(status) || !handle) {
            // ICU functions return at once when the status passed in already holds a failure, so
            // it is reset before the next call.
            status = U_ZERO_ERROR;
            handle = ucol_open("", &status); // root order rather than none
        }
        // As QCollator sets up a case-insensitive Czech collator.
        status = U_ZERO_ERROR;
        // Normalization makes a letter with a combining accent equal to its composed form. With
        // numeric collation off, "10" sorts before "9"; non-ignorable means that spaces and
        // punctuation count.
        ucol_setAttribute(handle, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(handle, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(handle, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(handle, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    ~Collator() { ucol_close(handle); }
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;
};

UCollator* collator()
{
    // The handle is closed when its thread ends, so it must not be kept or handed to another
    // thread.
    thread_local const Collator c;
    return c.handle;
}

inline const UChar* utf16(QStringView s)
{
    return reinterpret_cast<const UChar*>(s.utf16());
}

} // namespace

int CzechCollation::compare(QStringView a, QStringView b)
{
    const UCollationResult r =
        ucol_strcoll(collator(), utf16(a), int32_t(a.size()), utf16(b), int32_t(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

int CzechCollation::appendSortKey(QStringView text, std::vector<uint8_t>& out)
{
    uint8_t buffer[512];
    // ICU returns the full length needed, closing zero included, even when the buffer is too
    // small; that length sizes the second call.
    int32_t size = ucol_getSortKey(collator(), utf16(text), int32_t(text.size()), buffer,
                                   int32_t(sizeof buffer));
    if (size <= 0)
        return 0;
    if (size <= int32_t(sizeof buffer)) {
        out.insert(out.end(), buffer, buffer + size - 1); // without the closing zero
        return size - 1;
    }
    std::unique_ptr<uint8_t[]> large(new uint8_t[size_t(size)]);
    size = ucol_getSortKey(collator(), utf16(text), int32_t(text.size()), large.get(), size);
    out.insert(out.end(), large.get(), large.get() + size - 1);
    return size - 1;
}

QByteArray CzechCollation::sortKey(QStringView text)
{
    std::vector<uint8_t> bytes;
    const int size = appendSortKey(text, bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), size);
}

int CzechCollation::compareKeys(const uint8_t* a, int aLength, const uint8_t* b, int bLength)
{
    // Keys 2A 10 and 2A 10 05 agree over two bytes, so the shorter one comes first.
    const int c = std::memcmp(a, b, size_t(std::min(aLength, bLength)));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}
