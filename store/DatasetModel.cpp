/*
 * Turns cells of a Dataset into what a table view asks for: display text, alignment, background
 * and check state. Column definitions are resolved once by bindColumns() into a parallel vector of
 * field index, type and look, and painting then reads that vector instead of searching names per
 * cell. A request enters through data(), which checks the index and hands text to displayText(),
 * which picks a formatter by the bound type. The bindings hold only while the dataset's fields and
 * the column list stay the same, so changes to either must pass through a model reset that binds
 * again.
 */
#include "store/DatasetModel.h"

#include <QDate>
#include <QSize>
#include <charconv>
#include <cmath>

namespace {

constexpr char16_t kGroupSeparator = 0x00A0; // no-break space, as the Czech locale groups

// Appends Latin-1 digits of [begin, end) to out, grouping the integer part by three
// and turning the decimal point into a comma.
QString buildNumberText(const char* begin, const char* end, bool thousands)
{
    // The integer part ends at the point or the exponent, so in "1e+20" only the "1" counts as a
    // digit for grouping.
    const char* point = begin;
    while (point < end && *point != '.' && *point != 'e' && *point != 'E')
        ++point;
    const bool negative = *begin == '-';
    const char* digits = negative ? begin + 1 : begin;
    const qsizetype intDigits = point - digits;
    // Seven digits need (7 - 1) / 3 = 2 separators and three digits need none. The string is
    // allocated uninitialized at its exact length, so this count must match the number of
    // separators the loop below writes. "-1234.5" has 7 characters plus 1 group, giving 8.
    const qsizetype groups = thousands && intDigits > 3 ? (intDigits - 1) / 3 : 0;
    QString out(qsizetype(end - begin) + groups, Qt::Uninitialized);
    QChar* d = out.data();
    if (negative)
        *d++ = QLatin1Char('-');
    for (qsizetype i = 0; i < intDigits; ++i) {
        // A separator goes where the digits still to come are a multiple of three: in 1234567
        // before i = 1 (6 left) and i = 4 (3 left).
        if (groups && i > 0 && (intDigits - i) % 3 == 0)
            *d++ = QChar(kGroupSeparator);
        *d++ = QLatin1Char(digits[i]);
    }
    for (const char* p = point; p < end; ++p)
        *d++ = *p == '.' ? QLatin1Char(',') : QLatin1Char(*p);
    return out;
}

// Writes at p and moves it on, with no terminator and no bounds check, so the caller's buffer must
// have room. Zeros on the left fill up to minDigits: 5 with minDigits 2 becomes "05".
void appendNumber(char*& p, int value, int minDigits)
{
    char buf[12];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    for (int pad = minDigits - int(r.ptr - buf); pad > 0; --pad)
        *p++ = '0';
    for (const char* c = buf; c < r.ptr; ++c)
        *p++ = *c;
}

} // namespace

QString DatasetModel::formatNumber(double value, int decimals, bool thousands)
{
    // Infinity and NaN show as an empty cell.
    if (!std::isfinite(value))
        return QString();
    // The largest double has 309 integer digits; with the point, up to 35 decimals and the two
    // reserved characters it still fits.
    char buf[420];
    if (decimals < 0) {
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as 0,3. Very large or
        // small values come out with an exponent.
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
        return buildNumberText(buf, r.ptr, thousands);
    }
    decimals = std::min(decimals, 15);
    // Exact digits well past the last shown one, then rounding half away from zero
    // as the grids always rounded (to_chars alone would round a tie to even).
    // buf[0]: room for the sign, buf[1]: for a carry out of the first digit.
    buf[1] = '0';
    // The absolute value is converted and the sign added at the end, so rounding works on plain
    // digits. A precision of at least 20 also guarantees a point for the search below.
    const auto r = std::to_chars(buf + 2, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::fixed, decimals + 20);
    if (r.ec != std::errc())
        return QString();
    char* point = buf + 2;
    while (*point != '.')
        ++point;
    // With no decimals the text ends before the point itself. In both cases point[1 + decimals] is
    // the first digit dropped.
    char* end = decimals > 0 ? point + 1 + decimals : point;
    if (point[1 + decimals] >= '5') {
        char* p = end - 1;
        // Carries leftwards through nines, stepping over the point. It stops at buf[1] at the
        // latest, which was set to '0'. For 9.5 with no decimals the 9 becomes 0, buf[1] becomes 1
        // and the result is "10".
        for (;; --p) {
            if (*p == '.')
                continue;
            if (*p == '9') {
                *p = '0';
                continue;
            }
            ++*p;
            break;
        }
    }
    char* begin = buf[1] == '1' ? buf + 1 : buf + 2;
    // A negative value that rounds to zero loses its sign: -0.001 with two decimals shows 0,00.
    bool zero = true;
    for (const char* p = begin; p < end && zero; ++p)
        zero = *p == '0' || *p == '.';
    // The minus lands in buf[0] after a carry into buf[1], otherwise in the unused buf[1].
    if (value < 0 && !zero)
        *--begin = '-';
    return buildNumberText(begin, end, thousands);
}

QString DatasetModel::formatDate(double days, bool withTime)
{
    // The limit also rejects values far outside the calendar before they are cast to an integer
    // day count.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QString();
    // Rounding down keeps the time part non-negative for days before the epoch: -0.25 is day -1
    // plus 0.75, shown as 29.12.1899 18:00.
    const double whole = std::floor(days);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    char buf[32];
    char* p = buf;
    appendNumber(p, date.day(), 1);
    *p++ = '.';
    appendNumber(p, date.month(), 1);
    *p++ = '.';
    appendNumber(p, date.year(), 4);
    if (withTime) {
        // Time is rounded to whole minutes: 45292.5 gives 720 and shows 1.1.2024 12:00. Results of
        // 0 and 1440 add no time, so neither midnight nor "24:00" is written.
        const qint64 minutes = qint64(std::llround((days - whole) * 1440.0));
        if (minutes > 0 && minutes < 1440) {
            *p++ = ' ';
            appendNumber(p, int(minutes / 60), 1);
            *p++ = ':';
            appendNumber(p, int(minutes % 60), 2);
        }
    }
    return QString::fromLatin1(buf, p - buf);
}

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::DatasetModel(Dataset* dataset, const QList<DatasetColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(columns)
{
    bindColumns();
}

// A null dataset is allowed: the model then has no rows and its columns stay unbound. Binding
// happens inside the reset so that views never read old bindings against the new dataset.
void DatasetModel::setDataset(Dataset* dataset)
{
    beginResetModel();
    m_dataset = dataset;
    bindColumns();
    endResetModel();
}

void DatasetModel::setColumns(const QList<DatasetColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    bindColumns();
    endResetModel();
}

int DatasetModel::columnOfField(const QString& field) const
{
    // The first match wins when a field is shown in more than one column.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Rebuilds m_bound with one entry per column, which the other methods index without checking. A
// column whose field is absent stays with field -1 and shows blank cells, so a column list may
// name more than the query returns.
void DatasetModel::bindColumns()
{
    m_bound.assign(size_t(m_columns.size()), Bound());
    for (int i = 0; i < m_columns.size(); ++i) {
        const DatasetColumn& col = m_columns[i];
        Bound& b = m_bound[size_t(i)];
        b.field = m_dataset ? m_dataset->fieldIndex(col.field) : -1;
        b.type = b.field >= 0 ? m_dataset->field(b.field).type : FieldType::Variant;
        // An alignment set on the column wins; a zero one means choosing by the field type.
        if (col.alignment)
            b.alignment = col.alignment;
        else if (b.type == FieldType::Bool)
            b.alignment = Qt::AlignCenter;
        else if (b.type == FieldType::Integer || b.type == FieldType::Double ||
                 b.type == FieldType::DateTime)
            b.alignment = Qt::AlignRight | Qt::AlignVCenter;
        else
            b.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        b.hasBackground = col.background.isValid();
        if (b.hasBackground)
            b.background = QBrush(col.background);
    }
}

void DatasetModel::reset()
{
    beginResetModel();
    bindColumns();
    endResetModel();
}

void DatasetModel::refreshRow(int row)
{
    // Without columns there is no last column to name in the signal, hence the early return.
    if (row < 0 || row >= rowCount() || m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::sortBy(int column, bool ascending)
{
    // A column without a field must stop here, since Dataset::sortBy() with an unknown name would
    // drop the current sort.
    if (!m_dataset || column < 0 || column >= m_columns.size() || !m_columns[column].sortable ||
        m_bound[size_t(column)].field < 0)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, because selection models may create persistent indexes while handling
    // it. Each is remembered by storage row, which sorting does not change.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> storage;
    storage.reserve(size_t(before.size()));
    for (const QModelIndex& i : before)
        storage.push_back(
            i.isValid() && i.row() < m_dataset->rowCount() ? m_dataset->storageRow(i.row()) : -1);
    m_dataset->sortBy(m_columns[column].field, ascending);
    // One inverse table serves all the indexes, instead of a linear search for each. A selected
    // row with storage row 7 that sorts to position 3 gets positions[7] = 3.
    const std::vector<int> positions = m_dataset->viewPositions();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        const int s = storage[size_t(k)];
        const int row = s >= 0 ? positions[size_t(s)] : -1;
        after << (row >= 0 ? index(row, before[k].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DatasetModel::sort(int column, Qt::SortOrder order)
{
    sortBy(column, order == Qt::AscendingOrder);
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool DatasetModel::valid(const QModelIndex& index) const
{
    return m_dataset && index.isValid() && index.row() < m_dataset->rowCount() &&
           index.column() < m_columns.size();
}

// Row and column are not checked here: callers must pass a visible position and have a dataset
// set, as data() ensures through valid().
QString DatasetModel::displayText(int row, int column) const
{
    const Bound& b = m_bound[size_t(column)];
    // The upper bound covers a dataset whose structure shrank before the model was reset.
    if (b.field < 0 || b.field >= m_dataset->fieldCount())
        return QString();
    const int s = m_dataset->storageRow(row);
    if (m_dataset->isNullAt(s, b.field))
        return QString();
    const DatasetColumn& col = m_columns[column];
    switch (b.type) {
    case FieldType::String:
        return m_dataset->stringAt(s, b.field);
    case FieldType::Integer: {
        char buf[24];
        // Integers are printed from their 64-bit storage, not through a double, so large ones keep
        // every digit.
        const auto r = std::to_chars(buf, buf + sizeof buf, m_dataset->columnData(b.field).ints[s]);
        return buildNumberText(buf, r.ptr, col.thousands);
    }
    case FieldType::Double:
        return formatNumber(m_dataset->numberAt(s, b.field), col.decimals, col.thousands);
    case FieldType::DateTime:
        return formatDate(m_dataset->numberAt(s, b.field), col.withTime);
    case FieldType::Bool:
    // Yes/no cells are drawn from the check state in data(), so text here would show beside the
    // box.
    case FieldType::Blob:
        return QString();
    case FieldType::Variant: {
        const QVariant v = m_dataset->valueAt(s, b.field);
        // A computed column has no declared type, so the format follows each value: the column's
        // decimals apply to floating values, while whole numbers get none.
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return formatNumber(v.toDouble(), col.decimals, col.thousands);
        case QMetaType::Int:
        case QMetaType::LongLong:
            return formatNumber(v.toDouble(), 0, col.thousands);
        default:
            return v.toString();
        }
    }
    }
    return QString();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!valid(index))
        return QVariant();
    const int column = index.column();
    const Bound& b = m_bound[size_t(column)];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), column);
    case Qt::EditRole:
        if (b.field < 0 || b.field >= m_dataset->fieldCount())
            return QVariant();
        // Gives the stored value unformatted, unlike the display role.
        return m_dataset->valueAt(m_dataset->storageRow(index.row()), b.field);
    case Qt::TextAlignmentRole:
        return int(b.alignment);
    case Qt::BackgroundRole:
        // An invalid variant leaves the background to the view.
        return b.hasBackground ? QVariant(b.background) : QVariant();
    case Qt::CheckStateRole:
        if (b.type != FieldType::Bool || b.field < 0 || b.field >= m_dataset->fieldCount())
            return QVariant();
        return m_dataset->boolean(index.row(), b.field) ? Qt::Checked : Qt::Unchecked;
    case MarkedRole:
        return m_dataset->isMarked(index.row());
    case StorageRowRole:
        return m_dataset->storageRow(index.row());
    case FieldNameRole:
        return m_columns[column].field;
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range fall back to Qt's default numbering.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].title;
    case Qt::TextAlignmentRole:
        return int(m_bound[size_t(section)].alignment);
    case FieldNameRole:
        return m_columns[section].field;
    default:
        return QVariant();
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!valid(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
