/*
 * Holds a query result or an in-memory table by columns, with sorting, filtering, a current row
 * and marks on top. Callers address rows by their position in `m_view`, which maps each visible
 * row to a storage row; the methods ending in At, the marks and the column arrays use storage
 * rows. Reading goes from open through readFrom to a DatasetFill, which writes straight into the
 * columns, and then the view is rebuilt. Columns, null flags and marks must keep the same length,
 * so rows are added and removed only through the methods that change them together.
 */
#include "store/Dataset.h"

#include "store/Columns.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/FilterExpression.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cstring>

// One column of the table. Only the vector belonging to `type` is filled and the others stay
// empty; `nulls` runs parallel to it, with 1 for a null cell.
struct Dataset::Column {
    FieldType type = FieldType::String;
    std::vector<qint64> ints;  // Integer, Bool
    std::vector<double> nums;  // Double, DateTime
    std::vector<QString> strs; // String
    std::vector<QByteArray> blobs;
    std::vector<QVariant> vars;
    std::vector<uint8_t> nulls;

    // Added cells start as null, so a row is empty until something is written to it. A smaller `n`
    // cuts the column off at its end.
    void resize(size_t n)
    {
        nulls.resize(n, 1);
        switch (type) {
        case FieldType::Integer:
        case FieldType::Bool:
            ints.resize(n, 0);
            break;
        case FieldType::Double:
        case FieldType::DateTime:
            nums.resize(n, 0.0);
            break;
        case FieldType::String:
            strs.resize(n);
            break;
        case FieldType::Blob:
            blobs.resize(n);
            break;
        case FieldType::Variant:
            vars.resize(n);
            break;
        }
    }
    // The tests for empty pick the one vector in use, which works because resize never fills the
    // others.
    void erase(size_t i)
    {
        nulls.erase(nulls.begin() + long(i));
        if (!ints.empty())
            ints.erase(ints.begin() + long(i));
        if (!nums.empty())
            nums.erase(nums.begin() + long(i));
        if (!strs.empty())
            strs.erase(strs.begin() + long(i));
        if (!blobs.empty())
            blobs.erase(blobs.begin() + long(i));
        if (!vars.empty())
            vars.erase(vars.begin() + long(i));
    }
};

// The order of the tests decides when a declaration matches several words. LONG must match whole,
// so that LONGTEXT falls through to String and LONGBINARY to Blob. A missing or unrecognised
// declaration becomes Variant, which keeps values as they come.
FieldDef fieldFromDeclaration(const QString& name, const char* declared)
{
    FieldDef f;
    f.name = name;
    if (!declared) {
        f.type = FieldType::Variant;
        return f;
    }
    const QString decl = QString::fromLatin1(declared).toUpper();
    if (decl.contains(QLatin1String("BIT")) || decl.contains(QLatin1String("BOOL")) ||
        decl.contains(QLatin1String("YESNO")))
        f.type = FieldType::Bool;
    else if (decl.contains(QLatin1String("DATE")) || decl.contains(QLatin1String("TIME")))
        f.type = FieldType::DateTime;
    else if (decl.contains(QLatin1String("INT")) || decl.contains(QLatin1String("COUNTER")) ||
             decl == QLatin1String("LONG"))
        f.type = FieldType::Integer;
    else if (decl.contains(QLatin1String("DOUB")) || decl.contains(QLatin1String("REAL")) ||
             decl.contains(QLatin1String("FLOA")) || decl.contains(QLatin1String("NUMERIC")) ||
             decl.contains(QLatin1String("CURRENCY")))
        f.type = FieldType::Double;
    else if (decl.contains(QLatin1String("BLOB")) || decl.contains(QLatin1String("BINARY")) ||
             decl.contains(QLatin1String("OLE")))
        f.type = FieldType::Blob;
    else if (decl.contains(QLatin1String("TEXT")) || decl.contains(QLatin1String("CHAR")) ||
             decl.contains(QLatin1String("CLOB")) || decl.contains(QLatin1String("MEMO"))) {
        f.type = FieldType::String;
        // TEXT(255) WITH COMPRESSION gives size 255; a text type without a bracketed number leaves
        // the default size.
        static const QRegularExpression size(QStringLiteral("\\((\\d+)\\)"));
        const auto m = size.match(decl);
        if (m.hasMatch())
            f.size = m.captured(1).toInt();
    } else
        f.type = FieldType::Variant;
    return f;
}

namespace {

// Accepts "true" in any case or any number other than zero: "-1" and " 1 " are true, while "0", an
// empty text and other words are false.
bool textToBool(const QString& s)
{
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0.0;
}

} // namespace

Dataset::Dataset() = default;

Dataset::Dataset(const QList<FieldDef>& fields)
{
    setFields(fields);
    m_open = true;
}

// Defaulted here and not in the class because destroying the owned Column objects needs their
// complete type.
Dataset::~Dataset() = default;

Dataset::Dataset(const Dataset& other)
{
    *this = other;
}

// The columns are cloned one by one, so the copy can be edited without touching the source. The
// connection is only pointed to, and both datasets then use the same one.
Dataset& Dataset::operator=(const Dataset& other)
{
    if (this == &other)
        return *this;
    m_fields = other.m_fields;
    m_columns.clear();
    for (const auto& c : other.m_columns)
        m_columns.push_back(std::make_unique<Column>(*c));
    m_rowCount = other.m_rowCount;
    m_view = other.m_view;
    m_current = other.m_current;
    m_open = other.m_open;
    m_connection = other.m_connection;
    m_sql = other.m_sql;
    m_params = other.m_params;
    m_sortField = other.m_sortField;
    m_sortAscending = other.m_sortAscending;
    m_filterText = other.m_filterText;
    m_filter = other.m_filter;
    m_marked = other.m_marked;
    m_markOrder = other.m_markOrder;
    // Sort keys are not taken over; the copy starts without any, although the order in `m_view` is
    // copied.
    m_sortKeys.reset();
    m_dataVersion = other.m_dataVersion;
    m_sortedVersion = other.m_sortedVersion;
    return *this;
}

Dataset::Dataset(Dataset&&) noexcept = default;
Dataset& Dataset::operator=(Dataset&&) noexcept = default;

// Compares names without case and returns the first match, or -1 when there is none.
int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Dataset::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Pole \"%1\" nebylo nalezeno.").arg(name));
    return i;
}

// Drops all rows, marks and the current row, but leaves the sort field, the filter text and the
// open state alone. The filter is bound again last, once the new fields are in place.
void Dataset::setFields(const QList<FieldDef>& fields)
{
    m_fields = fields;
    m_columns.clear();
    for (const FieldDef& f : fields) {
        auto c = std::make_unique<Column>();
        c->type = f.type;
        m_columns.push_back(std::move(c));
    }
    m_rowCount = 0;
    m_view.clear();
    m_current = -1;
    m_marked.clear();
    m_markOrder.clear();
    touch();
    rebindFilter();
}

// Each change of cells or rows must end up here, so that `m_dataVersion` differs from the number
// remembered before the change.
void Dataset::touch()
{
    ++m_dataVersion;
}

// Only stores the query; nothing is read until open. The connection is not owned and has to
// outlive its use here.
void Dataset::setQuery(Connection* connection, const QString& sql, const QVariantMap& params)
{
    m_connection = connection;
    m_sql = sql;
    m_params = params;
}

void Dataset::readFrom(Connection& connection)
{
    DatasetFill fill(*this);
    connection.read(m_sql, m_params, fill);
}

// Capacity 0 with empty targets means that no cell may be written before the first grow.
void DatasetFill::setFields(const QList<FieldDef>& fields)
{
    m_dataset.setFields(fields);
    m_targets.assign(size_t(fields.size()), Target{});
    m_capacity = 0;
}

// Doubling keeps the number of reallocations low: 300 rows take the steps 64, 128, 256 and 512,
// and finish then cuts the columns to 300.
void DatasetFill::grow()
{
    m_capacity = m_capacity ? m_capacity * 2 : 64; // one-row reads stay small
    for (size_t c = 0; c < m_targets.size(); ++c) {
        Dataset::Column& col = *m_dataset.m_columns[c];
        col.resize(m_capacity);
        // The pointers are taken again after each resize, since it may move the arrays. Only the
        // one matching `type` points to usable cells; blobs and variants are reached through the
        // two methods below.
        m_targets[c] = {col.type, col.nulls.data(), col.ints.data(), col.nums.data(),
                        col.strs.data()};
    }
}

// `row` must lie below the current capacity, and the reference holds only until the next grow. The
// null flag of the cell is not changed here.
QByteArray& DatasetFill::blob(int column, int row)
{
    return m_dataset.m_columns[size_t(column)]->blobs[size_t(row)];
}

QVariant& DatasetFill::variant(int column, int row)
{
    return m_dataset.m_columns[size_t(column)]->vars[size_t(row)];
}

// Cuts off the unused capacity and starts with no marks. The view is not built here; open does
// that after the fill.
void DatasetFill::finish(int rowCount)
{
    for (auto& col : m_dataset.m_columns)
        col->resize(size_t(rowCount));
    m_dataset.m_rowCount = rowCount;
    m_dataset.m_marked.assign(size_t(rowCount), 0);
    m_dataset.touch();
}

void Dataset::open()
{
    if (!m_connection)
        throw DbError(QStringLiteral("Dotaz nemá určené spojení."));
    // Keep the sort field and filter text across the re-read.
    const QString sortField = m_sortField;
    const bool ascending = m_sortAscending;
    const auto filter = m_filter;
    const QString filterText = m_filterText;
    // Set before reading, so if the read throws, the dataset stays closed.
    m_open = false;
    readFrom(*m_connection);
    m_open = true;
    // The sort is dropped when the new result no longer has that field.
    m_sortField = fieldIndex(sortField) >= 0 ? sortField : QString();
    m_sortAscending = ascending;
    m_filter = filter;
    m_filterText = filterText;
    // The filter must be bound to the new fields before rebuildView applies it.
    rebindFilter();
    m_current = -1;
    rebuildView();
}

// With a connection the fields go too, as the next open reads them again. An in-memory dataset
// keeps its fields, because nothing could bring them back.
void Dataset::close()
{
    if (m_connection) {
        setFields({});
    } else {
        clear();
    }
    m_open = false;
}

// Reads the data again and finds the current row and the marks by ID, since storage rows may be
// numbered differently afterwards. Returns false when the row that was current is no longer found.
bool Dataset::requery()
{
    const int idField = fieldIndex(Col::ID);
    QVariant currentId;
    if (idField >= 0 && !eof())
        currentId = value(m_current, idField);
    const int oldPosition = m_current;
    std::vector<qint64> markedIds;
    // IDs are collected in the order of marking, so that order survives the reading. The integer
    // array is read directly when the ID column has one; otherwise the value is converted.
    if (idField >= 0)
        for (int s : m_markOrder)
            markedIds.push_back(m_columns[size_t(idField)]->ints.empty()
                                    ? valueAt(s, idField).toLongLong()
                                    : m_columns[size_t(idField)]->ints[size_t(s)]);
    open();
    if (idField >= 0 && !markedIds.empty()) {
        const int newId = fieldIndex(Col::ID);
        if (newId >= 0) {
            QHash<qint64, int> byId;
            for (int s = 0; s < m_rowCount; ++s)
                byId.insert(valueAt(s, newId).toLongLong(), s);
            // IDs that have vanished lose their mark. The test of `m_marked` keeps a storage row
            // from entering `m_markOrder` twice when an ID repeats. Rows hidden by the filter get
            // their marks back as well.
            for (qint64 id : markedIds) {
                const auto it = byId.constFind(id);
                if (it != byId.constEnd() && !m_marked[size_t(*it)]) {
                    m_marked[size_t(*it)] = 1;
                    m_markOrder.push_back(*it);
                }
            }
        }
    }
    if (currentId.isValid()) {
        if (locate(Col::ID, currentId))
            return true;
        return false;
    }
    // Without an ID to search for, the old position is the best that can be restored, provided it
    // still exists.
    if (oldPosition >= 0 && oldPosition < rowCount())
        m_current = oldPosition;
    return idField < 0 || oldPosition < 0;
}

// A row out of range is refused and the current row stays: with 5 rows, asking for row 5 returns
// false. Only an empty view resets it to -1.
bool Dataset::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        m_current = m_view.empty() ? -1 : m_current;
        return false;
    }
    m_current = row;
    return true;
}

int Dataset::checkedCurrent() const
{
    if (m_current < 0 || m_current >= rowCount())
        throw DbError(QStringLiteral("Není vybrán žádný záznam."));
    return m_current;
}

// Guards each access through `m_view`. The field index is not checked, so a -1 from fieldIndex
// must not be passed on.
void Dataset::checkRow(int row) const
{
    if (row < 0 || row >= rowCount())
        throw DbError(QStringLiteral("Řádek %1 neexistuje.").arg(row));
}

bool Dataset::isNullAt(int s, int field) const
{
    return m_columns[size_t(field)]->nulls[size_t(s)] != 0;
}

// A null gives an invalid QVariant. Dates come out as day numbers of type double, not as
// QDateTime.
QVariant Dataset::valueAt(int s, int field) const
{
    const Column& c = *m_columns[size_t(field)];
    if (c.nulls[size_t(s)])
        return QVariant();
    switch (c.type) {
    case FieldType::Integer:
        return QVariant(c.ints[size_t(s)]);
    case FieldType::Bool:
        return QVariant(c.ints[size_t(s)] != 0);
    case FieldType::Double:
    case FieldType::DateTime:
        return QVariant(c.nums[size_t(s)]);
    case FieldType::String:
        return QVariant(c.strs[size_t(s)]);
    case FieldType::Blob:
        return QVariant(c.blobs[size_t(s)]);
    case FieldType::Variant:
        return c.vars[size_t(s)];
    }
    return QVariant();
}

// Works only for a String column and does not look at the null flag. The reference holds until the
// storage changes.
const QString& Dataset::stringAt(int s, int field) const
{
    return m_columns[size_t(field)]->strs[size_t(s)];
}

// Gives direct access for loops over many cells. The arrays are indexed by storage row, not by
// view row, and the pointers become invalid when rows are added or removed. A blob column gets
// only its type and null flags.
Dataset::ColumnData Dataset::columnData(int field) const
{
    const Column& c = *m_columns[size_t(field)];
    ColumnData d;
    d.type = c.type;
    d.nulls = c.nulls.data();
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Bool:
        d.ints = c.ints.data();
        break;
    case FieldType::Double:
    case FieldType::DateTime:
        d.nums = c.nums.data();
        break;
    case FieldType::String:
        d.strs = c.strs.data();
        break;
    case FieldType::Variant:
        d.vars = c.vars.data();
        break;
    case FieldType::Blob:
        break;
    }
    return d;
}

// Null, blobs and text that is not a number count as 0. Text needs a decimal point: "1234,56"
// gives 0.
double Dataset::numberAt(int s, int field) const
{
    const Column& c = *m_columns[size_t(field)];
    if (c.nulls[size_t(s)])
        return 0.0;
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Bool:
        return double(c.ints[size_t(s)]);
    case FieldType::Double:
    case FieldType::DateTime:
        return c.nums[size_t(s)];
    case FieldType::String:
        return c.strs[size_t(s)].toDouble();
    case FieldType::Variant:
        return c.vars[size_t(s)].toDouble();
    case FieldType::Blob:
        return 0.0;
    }
    return 0.0;
}

bool Dataset::isNull(int row, int field) const
{
    checkRow(row);
    return isNullAt(m_view[size_t(row)], field);
}

QVariant Dataset::value(int row, int field) const
{
    checkRow(row);
    return valueAt(m_view[size_t(row)], field);
}

// A null gives a null string and a true Bool gives "-1". Fifteen digits hide binary rounding, so
// 0.1 + 0.2 is shown as 0.3.
QString Dataset::text(int row, int field) const
{
    checkRow(row);
    const int s = m_view[size_t(row)];
    const Column& c = *m_columns[size_t(field)];
    if (c.nulls[size_t(s)])
        return QString();
    switch (c.type) {
    case FieldType::String:
        return c.strs[size_t(s)];
    case FieldType::Integer:
        return QString::number(c.ints[size_t(s)]);
    case FieldType::Bool:
        return c.ints[size_t(s)] ? QStringLiteral("-1") : QStringLiteral("0");
    case FieldType::Double:
    case FieldType::DateTime:
        return QString::number(c.nums[size_t(s)], 'g', 15);
    case FieldType::Blob:
        return QString::fromUtf8(c.blobs[size_t(s)]);
    case FieldType::Variant:
        return c.vars[size_t(s)].toString();
    }
    return QString();
}

double Dataset::number(int row, int field) const
{
    checkRow(row);
    return numberAt(m_view[size_t(row)], field);
}

// Fractions are cut towards zero, so a stored 2.9 gives 2 and -2.9 gives -2. The text "2.9" is no
// whole number and gives 0.
qint64 Dataset::integer(int row, int field) const
{
    checkRow(row);
    const int s = m_view[size_t(row)];
    const Column& c = *m_columns[size_t(field)];
    if (c.nulls[size_t(s)])
        return 0;
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Bool:
        return c.ints[size_t(s)];
    case FieldType::Double:
    case FieldType::DateTime:
        return qint64(c.nums[size_t(s)]);
    case FieldType::String:
        return c.strs[size_t(s)].trimmed().toLongLong();
    case FieldType::Variant:
        return c.vars[size_t(s)].toLongLong();
    case FieldType::Blob:
        return 0;
    }
    return 0;
}

bool Dataset::boolean(int row, int field) const
{
    checkRow(row);
    const int s = m_view[size_t(row)];
    const Column& c = *m_columns[size_t(field)];
    if (c.nulls[size_t(s)])
        return false;
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Bool:
        return c.ints[size_t(s)] != 0;
    case FieldType::Double:
    case FieldType::DateTime:
        return c.nums[size_t(s)] != 0.0;
    case FieldType::String:
        return textToBool(c.strs[size_t(s)]);
    case FieldType::Variant: {
        const QVariant& v = c.vars[size_t(s)];
        return v.typeId() == QMetaType::QString ? textToBool(v.toString()) : v.toDouble() != 0.0;
    }
    case FieldType::Blob:
        return false;
    }
    return false;
}

QByteArray Dataset::blob(int row, int field) const
{
    checkRow(row);
    const int s = m_view[size_t(row)];
    const Column& c = *m_columns[size_t(field)];
    if (c.nulls[size_t(s)])
        return QByteArray();
    if (c.type == FieldType::Blob)
        return c.blobs[size_t(s)];
    // Other column types are converted by QVariant, so a text column gives its text as bytes.
    return valueAt(s, field).toByteArray();
}

// Changes columns, marks and row count in one go. `m_view` is left as it was, and the caller must
// bring it into line.
void Dataset::resizeStorage(int rows)
{
    for (auto& c : m_columns)
        c->resize(size_t(rows));
    m_marked.resize(size_t(rows), 0);
    m_rowCount = rows;
    touch();
}

// The new row goes to the end of the view whatever the sort or filter. With 3 stored rows of which
// 2 are visible, it becomes storage row 3 and visible row 2, with all cells null.
int Dataset::appendRow()
{
    resizeStorage(m_rowCount + 1);
    m_view.push_back(m_rowCount - 1);
    m_current = int(m_view.size()) - 1;
    return m_current;
}

void Dataset::setNull(int row, int field)
{
    checkRow(row);
    Column& c = *m_columns[size_t(field)];
    const size_t s = size_t(m_view[size_t(row)]);
    c.nulls[s] = 1;
    // Text is emptied because stringAt returns it without testing the flag. Other types keep the
    // old value under the flag, so readers must test `nulls` first.
    if (c.type == FieldType::String)
        c.strs[s].clear();
    touch();
}

// Converts the value to the type of the column; an invalid or null one makes the cell null. The
// row keeps its place in the view even if the sorted field changes.
void Dataset::setValue(int row, int field, const QVariant& v)
{
    checkRow(row);
    if (!v.isValid() || v.isNull()) {
        setNull(row, field);
        return;
    }
    Column& c = *m_columns[size_t(field)];
    const size_t s = size_t(m_view[size_t(row)]);
    c.nulls[s] = 0;
    touch();
    switch (c.type) {
    case FieldType::Integer:
        c.ints[s] = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong();
        break;
    case FieldType::Bool:
        c.ints[s] = v.typeId() == QMetaType::QString ? (textToBool(v.toString()) ? 1 : 0)
                                                     : (v.toDouble() != 0.0 ? 1 : 0);
        break;
    case FieldType::Double:
        c.nums[s] = v.toDouble();
        break;
    case FieldType::DateTime:
        // Dates are stored as days since 30 December 1899 with the time as a fraction: noon on 1
        // January 1900 is 2 + 0.5 = 2.5. Any other value is taken as such a number already.
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
            const QDateTime dt =
                v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            c.nums[s] = double(QDate(1899, 12, 30).daysTo(dt.date())) +
                        double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
        } else
            c.nums[s] = v.toDouble();
        break;
    case FieldType::String:
        c.strs[s] = v.toString();
        break;
    case FieldType::Blob:
        c.blobs[s] = v.toByteArray();
        break;
    case FieldType::Variant:
        c.vars[s] = v;
        break;
    }
}

// Storage rows behind the removed one move up by one, so every stored index above it is lowered.
// Removing visible row 1 from the view 4, 2, 0 deletes storage row 2 and leaves 3, 0.
void Dataset::removeRow(int row)
{
    checkRow(row);
    const int s = m_view[size_t(row)];
    for (auto& c : m_columns)
        c->erase(size_t(s));
    m_marked.erase(m_marked.begin() + s);
    std::vector<int> order;
    for (int m : m_markOrder)
        if (m != s)
            order.push_back(m > s ? m - 1 : m);
    m_markOrder.swap(order);
    --m_rowCount;
    touch();
    m_view.erase(m_view.begin() + row);
    for (int& v : m_view)
        if (v > s)
            --v;
    // The current position now shows the following row; after removing the last one it steps back,
    // and it becomes -1 when nothing is left.
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
}

// Removes the rows but keeps the fields, so rows can be appended again at once.
void Dataset::clear()
{
    resizeStorage(0);
    m_view.clear();
    m_current = -1;
    m_markOrder.clear();
}

void Dataset::setMarked(int row, bool marked)
{
    checkRow(row);
    const int s = m_view[size_t(row)];
    // Returning early keeps each row at most once in `m_markOrder`, which the single erase below
    // relies on.
    if (bool(m_marked[size_t(s)]) == marked)
        return;
    m_marked[size_t(s)] = marked ? 1 : 0;
    if (marked)
        m_markOrder.push_back(s);
    else
        m_markOrder.erase(std::find(m_markOrder.begin(), m_markOrder.end(), s));
}

bool Dataset::isMarked(int row) const
{
    checkRow(row);
    return m_marked[size_t(m_view[size_t(row)])] != 0;
}

// Marks only the visible rows, in view order; rows marked earlier keep their place in the order.
void Dataset::markAll()
{
    for (int r = 0; r < rowCount(); ++r)
        setMarked(r, true);
}

// Also removes the marks of rows the filter hides.
void Dataset::clearMarks()
{
    std::fill(m_marked.begin(), m_marked.end(), 0);
    m_markOrder.clear();
}

// Inverts the view to turn storage rows into visible ones and lists them in the order of marking.
// With the view 4, 1, 3 and the marks 3, 0, 4 the result is 2, 0; storage row 0 is hidden and left
// out, but stays marked.
QList<int> Dataset::markedRows() const
{
    std::vector<int> position(size_t(m_rowCount), -1);
    for (size_t v = 0; v < m_view.size(); ++v)
        position[size_t(m_view[v])] = int(v);
    QList<int> out;
    for (int s : m_markOrder)
        if (position[size_t(s)] >= 0)
            out << position[size_t(s)];
    return out;
}
