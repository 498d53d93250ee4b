// Sorting, filtering and locating of a Dataset: the parts that build the view.
#include "store/CzechCollation.h"
#include "store/Dataset.h"
#include "store/FilterExpression.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <numeric>

// Sort keys of one field by storage row, computed once per change of the data.
// Text keys lie one after another in one block; the first eight bytes of each are
// kept beside the row as a number, which settles most comparisons of a sort.
struct Dataset::SortKeys {
    // The numeric values are the ascending sort order of the kinds: nulls, then numbers, then
    // texts.
    enum : uint8_t { Null = 0, Number = 1, Text = 2 };
    int field = -1;
    // The m_dataVersion these keys were built from; sortKeysFor() rebuilds them when it differs.
    quint64 version = 0;
    std::vector<uint8_t> kind;
    // Stays empty for String fields, whose rows are only Null or Text.
    std::vector<double> numbers;  // Variant rows holding a number
    std::vector<uint64_t> prefix; // first key bytes, big-endian, zero-padded
    std::vector<uint32_t> offset; // of the row's key in bytes
    std::vector<uint32_t> length;
    std::vector<uint8_t> bytes;

    // The offset is taken before the key is appended, and the prefix is read through bytes.data()
    // afterwards, because appending may move the block.
    void addText(size_t row, QStringView text)
    {
        kind[row] = Text;
        offset[row] = uint32_t(bytes.size());
        const int n = CzechCollation::appendSortKey(text, bytes);
        length[row] = uint32_t(n);
        prefix[row] = prefixOf(bytes.data() + offset[row], n);
    }
    // Putting the first byte highest makes a numeric comparison agree with a byte by byte one. The
    // two-byte key 12 34 (hex) becomes 0x1234000000000000. Padding can make a short key tie with a
    // longer one that goes on with zero bytes, so equal prefixes do not prove equal keys.
    static uint64_t prefixOf(const uint8_t* key, int n)
    {
        uint64_t p = 0;
        for (int i = 0; i < 8; ++i)
            p = (p << 8) | (i < n ? key[i] : 0);
        return p;
    }
    // Both rows must be of kind Text. The full keys are read only when the prefixes tie.
    int compareText(int a, int b) const
    {
        if (prefix[a] != prefix[b])
            return prefix[a] < prefix[b] ? -1 : 1;
        return CzechCollation::compareKeys(bytes.data() + offset[a], int(length[a]),
                                           bytes.data() + offset[b], int(length[b]));
    }
    // A row against a probe key; null rows sort before every text.
    int compareTo(int row, const std::vector<uint8_t>& key) const
    {
        if (kind[row] == Null)
            return -1;
        return CzechCollation::compareKeys(bytes.data() + offset[row], int(length[row]), key.data(),
                                           int(key.size()));
    }
};

namespace {

// Total order of doubles: NaN (only ever set by hand) before every number.
inline int compareNumbers(double a, double b)
{
    // Plain < alone would make NaN equal to every number, which breaks the strict ordering
    // std::sort requires.
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
}

// Zero means both are null or neither is, so callers test one side again before they compare
// values.
inline int compareNulls(bool nullA, bool nullB)
{
    return nullA == nullB ? 0 : (nullA ? -1 : 1);
}

// Only real number types count, with a yes/no value sorting as 0 or 1. A text such as "10" is not
// converted and sorts among the texts.
bool isNumericVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Days since 30.12.1899 with the time as a fraction: 1.1.1900 06:00 is 2.25. Before the epoch the
// fraction still counts forward, so 29.12.1899 18:00 is -0.25, in line with the floor used when
// days are turned back into a date.
double oleDays(const QDateTime& dt)
{
    return double(QDate(1899, 12, 30).daysTo(dt.date())) +
           double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

// Text of a number or date as a user types it in the quick search.
QString searchText(const Dataset::ColumnData& c, int s)
{
    // Digits are not grouped and dates carry no time, so 1234.5 gives "1234,5" and 45292.5 gives
    // "1.1.2024". The caller must have skipped null rows.
    switch (c.type) {
    case FieldType::Integer:
        return QString::number(c.ints[s]);
    case FieldType::Double:
        return QString::number(c.nums[s], 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case FieldType::DateTime:
        return QDate(1899, 12, 30)
            .addDays(qint64(std::floor(c.nums[s])))
            .toString(QStringLiteral("d.M.yyyy"));
    default:
        return QString();
    }
}

} // namespace

// For String and Variant fields only, as other types have neither array read here. Keys cover all
// storage rows, hidden ones too, so a change of filter can reuse them. The returned pointer keeps
// the keys alive even if the cache is replaced meanwhile.
std::shared_ptr<const Dataset::SortKeys> Dataset::sortKeysFor(int field) const
{
    if (m_sortKeys && m_sortKeys->field == field && m_sortKeys->version == m_dataVersion)
        return m_sortKeys;
    auto keys = std::make_shared<SortKeys>();
    keys->field = field;
    keys->version = m_dataVersion;
    const ColumnData c = columnData(field);
    const size_t n = size_t(m_rowCount);
    keys->kind.assign(n, SortKeys::Null);
    keys->prefix.assign(n, 0);
    keys->offset.assign(n, 0);
    keys->length.assign(n, 0);
    if (c.type == FieldType::String) {
        // Only a size estimate to limit regrowth; longer keys still fit.
        keys->bytes.reserve(n * 48);
        for (size_t s = 0; s < n; ++s)
            if (!c.nulls[s])
                keys->addText(s, c.strs[s]);
    } else {
        keys->numbers.assign(n, 0.0);
        for (size_t s = 0; s < n; ++s) {
            const QVariant& v = c.vars[s];
            // An invalid or null variant counts as null even if the row's null flag is not set,
            // and keeps the kind Null.
            if (c.nulls[s] || !v.isValid() || v.isNull())
                continue;
            if (isNumericVariant(v)) {
                keys->kind[s] = SortKeys::Number;
                keys->numbers[s] = v.toDouble();
            } else {
                keys->addText(s, v.toString());
            }
        }
    }
    m_sortKeys = keys;
    return keys;
}

// Reorders the rows already in m_view and neither adds nor removes any, so filtering must come
// first. Nulls come first ascending and last descending.
void Dataset::sortView(int field)
{
    const bool asc = m_sortAscending;
    const auto sortWith = [&](auto compare) {
        std::sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            const int c = compare(a, b);
            if (c != 0)
                return asc ? c < 0 : c > 0;
            // With the storage row as the last criterion no two rows compare equal, so the
            // unstable std::sort gives a repeatable order. Equal rows 4 and 9 come out as 4, 9 in
            // both directions.
            return a < b; // equal values keep storage order, both directions
        });
    };
    const ColumnData c = columnData(field);
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Bool:
        sortWith([&](int a, int b) {
            // Returns when exactly one row is null, or with 0 when both are; only two real values
            // reach the comparison below.
            if (const int n = compareNulls(c.nulls[a], c.nulls[b]); n != 0 || c.nulls[a])
                return n;
            return c.ints[a] < c.ints[b] ? -1 : (c.ints[a] > c.ints[b] ? 1 : 0);
        });
        break;
    case FieldType::Double:
    case FieldType::DateTime:
        sortWith([&](int a, int b) {
            if (const int n = compareNulls(c.nulls[a], c.nulls[b]); n != 0 || c.nulls[a])
                return n;
            return compareNumbers(c.nums[a], c.nums[b]);
        });
        break;
    case FieldType::String:
    case FieldType::Variant: {
        // Held for the whole sort, as the comparisons read from it.
        const auto keys = sortKeysFor(field);
        // Sorting the key prefixes beside the rows keeps the comparisons in cache.
        struct Entry {
            uint64_t prefix;
            int row;
            uint8_t kind;
        };
        std::vector<Entry> entries;
        entries.reserve(m_view.size());
        for (const int s : m_view)
            entries.push_back({keys->prefix[size_t(s)], s, keys->kind[size_t(s)]});
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            int c = 0;
            // Kinds are compared first, so a number is never compared with a text. Two nulls leave
            // c at 0 and fall through to storage order.
            if (a.kind != b.kind)
                c = a.kind < b.kind ? -1 : 1;
            else if (a.kind == SortKeys::Text)
                c = a.prefix != b.prefix ? (a.prefix < b.prefix ? -1 : 1)
                                         : keys->compareText(a.row, b.row);
            else if (a.kind == SortKeys::Number)
                c = compareNumbers(keys->numbers[size_t(a.row)], keys->numbers[size_t(b.row)]);
            if (c != 0)
                return asc ? c < 0 : c > 0;
            return a.row < b.row;
        });
        for (size_t i = 0; i < entries.size(); ++i)
            m_view[i] = entries[i].row;
        break;
    }
    case FieldType::Blob:
        // Binary data has no sort order, so the rows go back to storage order.
        std::sort(m_view.begin(), m_view.end());
        break;
    }
}

void Dataset::rebuildView()
{
    // Remembered as a storage row because m_view is about to be overwritten and view positions
    // lose their meaning.
    const int currentStorage =
        m_current >= 0 && m_current < rowCount() ? m_view[size_t(m_current)] : -1;
    m_view.resize(size_t(m_rowCount));
    // Starts from every storage row in order; the filter then narrows this list. A filter not yet
    // bound to fields is skipped and all rows stay visible.
    std::iota(m_view.begin(), m_view.end(), 0);
    if (m_filter && m_filter->isBound())
        m_filter->select(*this, m_view);
    const int f = fieldIndex(m_sortField);
    if (f >= 0)
        sortView(f);
    // Set even without a sort field: it records which data the view was built from. sortBy()
    // relies on it to skip filtering, and find() to trust the order for halving.
    m_sortedVersion = m_dataVersion;
    const int position = currentStorage >= 0 ? viewPosition(currentStorage) : -1;
    m_current = position >= 0 ? position : (m_view.empty() ? -1 : 0);
}

void Dataset::sortBy(const QString& field, bool ascending)
{
    const int f = fieldIndex(field);
    // Before the first open the name is kept; open() resolves it.
    m_sortField = f >= 0 || m_fields.isEmpty() ? field : QString();
    m_sortAscending = ascending;
    // When values changed since the view was built, other rows may pass the filter, so sorting the
    // old view would not be enough.
    if (f < 0 || m_sortedVersion != m_dataVersion) {
        rebuildView();
        return;
    }
    // The view already holds the filtered rows of the current data: order them anew.
    const int currentStorage =
        m_current >= 0 && m_current < rowCount() ? m_view[size_t(m_current)] : -1;
    sortView(f);
    if (currentStorage >= 0)
        m_current = viewPosition(currentStorage);
}

bool Dataset::setFilter(const QString& expression, QString* error)
{
    // An expression of blanks alone also clears the filter.
    if (expression.trimmed().isEmpty()) {
        m_filterText.clear();
        m_filter.reset();
        rebuildView();
        return true;
    }
    // The new filter is built apart from the current one and replaces it only after parsing and
    // binding succeed, so a failure leaves filter, text and view untouched.
    auto filter = std::make_shared<FilterExpression>(FilterExpression::parse(expression));
    if (filter->ok() && !m_fields.isEmpty())
        filter->bind(m_fields);
    if (!filter->ok()) {
        if (error)
            *error = filter->error();
        return false;
    }
    m_filter = std::move(filter);
    m_filterText = expression;
    rebuildView();
    return true;
}

// Fits the current filter to a new set of fields. It does not rebuild the view, so the caller must
// do that afterwards.
void Dataset::rebindFilter()
{
    if (!m_filter || m_fields.isEmpty())
        return; // bound when fields arrive
    // Works on a copy, since the held filter is const and must not be left half bound if the
    // fields do not fit.
    auto filter = std::make_shared<FilterExpression>(*m_filter);
    if (filter->bind(m_fields)) {
        m_filter = std::move(filter);
    } else {
        // Filter and text go together, so filter() does not report an expression that is no longer
        // applied.
        m_filter.reset();
        m_filterText.clear();
    }
}

int Dataset::viewPosition(int storageRow) const
{
    const auto it = std::find(m_view.begin(), m_view.end(), storageRow);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

// Inverts m_view in one pass, cheaper than repeated viewPosition() calls. With 5 storage rows and
// a view of {4, 1} the result is {-1, 1, -1, -1, 0}.
std::vector<int> Dataset::viewPositions() const
{
    std::vector<int> positions(size_t(m_rowCount), -1);
    for (size_t v = 0; v < m_view.size(); ++v)
        positions[size_t(m_view[v])] = int(v);
    return positions;
}

// Needs a String field, a non-empty needle, and a view sorted by that field from the current data,
// as find() checks before calling. Halving on collation keys finds a small run of candidates, then
// the real texts decide.
int Dataset::findSorted(int field, const QString& needle, LocateMode mode) const
{
    const auto keys = sortKeysFor(field);
    const bool asc = m_sortAscending;
    // Key order and case-insensitive equality are different tests, so a row inside the key range
    // still has to match by its text.
    const auto matches = [&](int s) {
        const QString& text = stringAt(s, field);
        return mode == LocateMode::Prefix
                   ? QStringView(text).startsWith(needle, Qt::CaseInsensitive)
                   : QStringView(text).compare(needle, Qt::CaseInsensitive) == 0;
    };
    const auto keyOf = [](const QString& text) {
        std::vector<uint8_t> key;
        CzechCollation::appendSortKey(text, key);
        return key;
    };
    // First match among the view rows whose keys lie in [low, high) ([low, high]
    // when inclusive); the view is ordered by key, so they form one run.
    const auto firstIn = [&](const QString& lowText, const QString& highText, bool inclusive) {
        const std::vector<uint8_t> low = keyOf(lowText);
        const std::vector<uint8_t> high = keyOf(highText);
        std::vector<int>::const_iterator begin, end;
        if (asc) {
            // Ascending, the run starts at the first key not below low. Null rows compare below
            // any key and are skipped.
            begin = std::partition_point(m_view.begin(), m_view.end(),
                                         [&](int s) { return keys->compareTo(s, low) < 0; });
            end = std::partition_point(begin, m_view.cend(), [&](int s) {
                const int c = keys->compareTo(s, high);
                return inclusive ? c <= 0 : c < 0;
            });
        } else {
            // Descending, the bounds swap roles: first skip the keys above high, then take those
            // down to low. Null rows lie at the end and stay outside the run.
            begin = std::partition_point(m_view.begin(), m_view.end(), [&](int s) {
                const int c = keys->compareTo(s, high);
                return inclusive ? c > 0 : c >= 0;
            });
            end = std::partition_point(begin, m_view.cend(),
                                       [&](int s) { return keys->compareTo(s, low) >= 0; });
        }
        // Walks the run from the top, so the lowest matching view position is returned.
        for (auto it = begin; it != end; ++it)
            if (matches(*it))
                return int(it - m_view.begin());
        return -1;
    };
    // Both bounds are the same key, so the upper one must be included or the run would be empty.
    if (mode == LocateMode::Exact)
        return firstIn(needle, needle, true);
    // Every text starting with the needle sorts between the needle and the needle
    // followed by U+FFFF (the highest weight of the collation)...
    const QChar top(0xFFFF);
    int found = firstIn(needle, needle + top, false);
    // ...except that "ch" is one letter after "h": a needle ending in "c" also
    // starts the texts that continue with "h".
    if (needle.back().toCaseFolded() == u'c') {
        const QString withH = needle + QLatin1Char('h');
        // For the needle "c" this second range finds "chata", which sorts after the texts in "h"
        // and so outside the first range. The lower view position wins: ascending that is "cena"
        // before "chata", descending the other way round.
        const int other = firstIn(withH, withH + top, false);
        if (other >= 0 && (found < 0 || other < found))
            found = other;
    }
    return found;
}

// Chooses a way to search by value and field type: nulls first, then texts by halving or scanning,
// then prefixes of numbers and dates as typed text, and last a comparison by value. An unknown
// field gives -1 rather than an exception.
int Dataset::find(const QString& field, const QVariant& value, LocateMode mode) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    const ColumnData c = columnData(f);
    const int rows = rowCount();
    const bool wantNull = !value.isValid() || value.isNull();
    // With Prefix a null value goes on as an empty needle, which every text starts with.
    if (wantNull && mode != LocateMode::Prefix) {
        for (int r = 0; r < rows; ++r) {
            const int s = m_view[size_t(r)];
            if (c.nulls[s] || (c.type == FieldType::String && c.strs[s].isEmpty()))
                return r;
        }
        return -1;
    }

    if (c.type == FieldType::String || c.type == FieldType::Variant) {
        const QString needle = value.toString();
        // Halving is used only if the view is sorted by this field from the current data. An empty
        // needle must take the scan, because it also matches null texts, which have no key, and
        // findSorted() reads the needle's last character.
        if (c.type == FieldType::String && mode != LocateMode::ExactCaseSensitive &&
            !needle.isEmpty() && m_sortedVersion == m_dataVersion && fieldIndex(m_sortField) == f)
            return findSorted(f, needle, mode);
        for (int r = 0; r < rows; ++r) {
            const int s = m_view[size_t(r)];
            const QString text = c.type == FieldType::String ? c.strs[s] : c.vars[s].toString();
            const bool hit =
                mode == LocateMode::Prefix  ? text.startsWith(needle, Qt::CaseInsensitive)
                : mode == LocateMode::Exact ? text.compare(needle, Qt::CaseInsensitive) == 0
                                            : text == needle;
            if (hit)
                return r;
        }
        return -1;
    }
    // Binary fields can only be searched for null, which was handled above.
    if (c.type == FieldType::Blob)
        return -1;

    if (mode == LocateMode::Prefix && c.type != FieldType::Bool) {
        // A double is written in the same form as searchText(), with a decimal comma; other values
        // use their own text. "12" finds 1250, and "1.1" finds both 1.1.2024 and 1.12.2024.
        const QString needle = value.typeId() == QMetaType::Double
                                   ? QString::number(value.toDouble(), 'g', 15)
                                         .replace(QLatin1Char('.'), QLatin1Char(','))
                                   : value.toString();
        for (int r = 0; r < rows; ++r) {
            const int s = m_view[size_t(r)];
            if (!c.nulls[s] && searchText(c, s).startsWith(needle, Qt::CaseInsensitive))
                return r;
        }
        return -1;
    }

    // Numbers, dates and yes/no by value.
    double number = 0;
    // Set when the value names a day without a time; it then matches any time on that day.
    bool wholeDay = false;
    switch (value.typeId()) {
    case QMetaType::QDate:
        number = double(QDate(1899, 12, 30).daysTo(value.toDate()));
        wholeDay = true;
        break;
    case QMetaType::QDateTime:
        number = oleDays(value.toDateTime());
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        bool ok = false;
        bool hasTime = false;
        // A text that is no date falls through to the number parsing below, where it is taken as a
        // day count.
        if (c.type == FieldType::DateTime && FilterExpression::parseDate(text, &number, &hasTime)) {
            wholeDay = !hasTime;
            break;
        }
        if (c.type == FieldType::Bool &&
            (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
             text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
            // Only "true" and "false" get here, so the length tells them apart.
            number = text.size() == 4 ? 1 : 0;
            break;
        }
        // Accepts a decimal comma as well as a point: "12,5" becomes 12.5. A text that is not a
        // number matches nothing.
        number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        if (!ok)
            return -1;
        break;
    }
    default: {
        bool ok = false;
        number = value.toDouble(&ok);
        if (!ok)
            return -1;
    }
    }
    // Below 9.0e15 a whole double converts to a 64-bit integer exactly, so integer fields can be
    // compared as integers. A fraction such as 12.5, a larger value or NaN is compared as a double
    // instead.
    const bool integral = std::trunc(number) == number && std::fabs(number) < 9.0e15;
    for (int r = 0; r < rows; ++r) {
        const int s = m_view[size_t(r)];
        if (c.nulls[s])
            continue;
        bool hit = false;
        switch (c.type) {
        case FieldType::Integer:
            hit = integral ? c.ints[s] == qint64(number) : double(c.ints[s]) == number;
            break;
        case FieldType::Bool:
            // Compares truth, not the stored number, so searching for -1 also finds a stored 1.
            hit = (c.ints[s] != 0) == (number != 0);
            break;
        case FieldType::Double:
            hit = c.nums[s] == number;
            break;
        case FieldType::DateTime:
            // A search for the day 45292 hits 45292.75, since the floor drops the time. A value
            // with a time must equal the stored double exactly.
            hit = wholeDay ? std::floor(c.nums[s]) == number : c.nums[s] == number;
            break;
        default:
            break;
        }
        if (hit)
            return r;
    }
    return -1;
}

bool Dataset::locate(const QString& field, const QVariant& value, LocateMode mode)
{
    const int r = find(field, value, mode);
    if (r < 0)
        return false;
    // The result of find() is already a position in the current view, so it is stored without a
    // further check.
    m_current = r;
    return true;
}
