// Sorting, filtering and locating of a Dataset: the parts that build the view.
#include "store/Dataset.h"

#include "store/DbError.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

void Dataset::rebuildView()
{
    m_view.resize(size_t(m_rowCount));
    std::iota(m_view.begin(), m_view.end(), 0);
    // TODO(dataset): filter expressions and collation keys.
    const int f = fieldIndex(m_sortField);
    if (f >= 0) {
        QCollator collator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const bool asc = m_sortAscending;
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            int c;
            if (m_fields[f].type == FieldType::String)
                c = collator.compare(stringAt(a, f), stringAt(b, f));
            else {
                const double x = numberAt(a, f), y = numberAt(b, f);
                c = x < y ? -1 : (x > y ? 1 : 0);
            }
            return asc ? c < 0 : c > 0;
        });
    }
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
}

void Dataset::sortBy(const QString& field, bool ascending)
{
    m_sortField = fieldIndex(field) >= 0 ? field : QString();
    m_sortAscending = ascending;
    rebuildView();
}

bool Dataset::setFilter(const QString& expression, QString* error)
{
    if (expression.trimmed().isEmpty()) {
        m_filterText.clear();
        m_filter.reset();
        rebuildView();
        return true;
    }
    if (error)
        *error = QStringLiteral("Filtr zatím není k dispozici.");
    return false;
}

int Dataset::find(const QString& field, const QVariant& value, LocateMode mode) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    const bool textual = m_fields[f].type == FieldType::String ||
                         m_fields[f].type == FieldType::Variant;
    const QString needle = value.toString();
    for (int r = 0; r < rowCount(); ++r) {
        const int s = m_view[size_t(r)];
        if (textual) {
            const QString hay = valueAt(s, f).toString();
            const bool hit = mode == LocateMode::Prefix
                                 ? hay.startsWith(needle, Qt::CaseInsensitive)
                                 : (mode == LocateMode::Exact
                                        ? hay.compare(needle, Qt::CaseInsensitive) == 0
                                        : hay == needle);
            if (hit)
                return r;
        } else if (!isNullAt(s, f) && numberAt(s, f) == value.toDouble()) {
            return r;
        }
    }
    return -1;
}

bool Dataset::locate(const QString& field, const QVariant& value, LocateMode mode)
{
    const int r = find(field, value, mode);
    if (r < 0)
        return false;
    m_current = r;
    return true;
}
