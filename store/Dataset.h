#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

class Connection;
class FilterExpression;

// Type of a dataset field, derived from the declared column type of the schema
// (INTEGER, DOUBLE, BIT, DATETIME, TEXT(n), LONGTEXT, BLOB) or given for an
// in-memory table. Variant is used for computed columns with no declared type.
enum class FieldType { Integer, Double, Bool, DateTime, String, Blob, Variant };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // declared text size, 0 = unlimited
};

// A field of a query's result from its declared column type: BIT/BOOL Bool,
// DATE/TIME DateTime, INT Integer, DOUBLE/REAL/NUMERIC Double, BLOB Blob,
// TEXT/CHAR String (with the size in parentheses); no declared type (a computed
// column) or an unknown one is a Variant.
FieldDef fieldFromDeclaration(const QString& name, const char* declared);

// How locate() compares a text value.
enum class LocateMode {
    Exact,  // whole value, case-insensitive for texts
    Prefix, // the field starts with the value, case-insensitive
    ExactCaseSensitive,
};

// The in-memory table behind every list, card table and print table.
//
// Storage is by column (one typed vector per field), so 100 000 rows of the price
// list cost no allocation per number. Rows keep their storage index for their
// whole life; the "view" is the ordered, filtered list of storage indexes that the
// user sees, and every row number in this interface is a view position unless
// the name says "storage".
class Dataset {
public:
    Dataset();
    explicit Dataset(const QList<FieldDef>& fields); // an in-memory table
    ~Dataset();
    Dataset(const Dataset& other);
    Dataset& operator=(const Dataset& other);
    Dataset(Dataset&&) noexcept;
    Dataset& operator=(Dataset&&) noexcept;

    // ---- structure
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef& field(int index) const { return m_fields[size_t(index)]; }
    const QList<FieldDef>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;   // case-insensitive, -1 when absent
    int requireField(const QString& name) const; // throws DbError when absent
    // Replaces the structure; drops all rows.
    void setFields(const QList<FieldDef>& fields);

    // ---- query source ("Query into Dataset")
    void setQuery(Connection* connection, const QString& sql, const QVariantMap& params = {});
    Connection* connection() const { return m_connection; }
    const QString& sql() const { return m_sql; }
    const QVariantMap& params() const { return m_params; }
    // Runs the query and reads all rows; the sort, filter and marks are kept where
    // they still apply. Throws DbError.
    void open();
    // Drops the rows; the sort and filter stay for the next open (DataModule::closeFree
    // clears the filter of a free query).
    void close();
    bool isOpen() const { return m_open; }
    // Re-runs the query and tries to stay on the row with the same ID; false when
    // that row is gone (the position is then the first row).
    bool requery();

    // ---- rows (view positions)
    int rowCount() const { return int(m_view.size()); }
    int storageRowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_view.empty(); }
    int storageRow(int row) const { return m_view[size_t(row)]; }
    // Current row (-1 when empty).
    int currentRow() const { return m_current; }
    bool setCurrentRow(int row);
    bool eof() const { return m_current < 0 || m_current >= rowCount(); }
    void first() { setCurrentRow(m_view.empty() ? -1 : 0); }
    void next() { m_current = m_current + 1; }

    // ---- values (row = view position)
    bool isNull(int row, int field) const;
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const { return value(row, requireField(field)); }
    QString text(int row, int field) const; // null = empty text; numbers formatted plainly
    QString text(int row, const QString& field) const { return text(row, requireField(field)); }
    double number(int row, int field) const; // null = 0
    double number(int row, const QString& field) const { return number(row, requireField(field)); }
    qint64 integer(int row, int field) const; // null = 0, doubles truncated
    qint64 integer(int row, const QString& field) const
    {
        return integer(row, requireField(field));
    }
    bool boolean(int row, int field) const; // any non-zero number or "True"/"-1"
    bool boolean(int row, const QString& field) const { return boolean(row, requireField(field)); }
    QByteArray blob(int row, int field) const;
    // Current-row shortcuts; throw DbError when there is no current row.
    QVariant value(const QString& field) const { return value(checkedCurrent(), field); }
    QString text(const QString& field) const { return text(checkedCurrent(), field); }
    double number(const QString& field) const { return number(checkedCurrent(), field); }
    qint64 integer(const QString& field) const { return integer(checkedCurrent(), field); }
    bool boolean(const QString& field) const { return boolean(checkedCurrent(), field); }
    // Storage-row access for engines that walk all rows (sort, filter, print).
    bool isNullAt(int storageRow, int field) const;
    QVariant valueAt(int storageRow, int field) const;
    const QString& stringAt(int storageRow, int field) const; // String fields only
    double numberAt(int storageRow, int field) const;         // numeric fields only

    // Raw storage of one field for engines that walk many rows (filter, sort, model).
    // Only the arrays of the field's type are set. Valid until rows or fields change.
    struct ColumnData {
        FieldType type = FieldType::Variant;
        const uint8_t* nulls = nullptr;
        const qint64* ints = nullptr;   // Integer, Bool
        const double* nums = nullptr;   // Double, DateTime
        const QString* strs = nullptr;  // String (a null text is an empty QString)
        const QVariant* vars = nullptr; // Variant
    };
    ColumnData columnData(int field) const;

    // ---- editing (in-memory tables and card buffers)
    int appendRow(); // returns the new view position (appended at the end, current)
    void setValue(int row, int field, const QVariant& value);
    void setValue(int row, const QString& field, const QVariant& value)
    {
        setValue(row, requireField(field), value);
    }
    void setNull(int row, int field);
    void removeRow(int row);
    void clear(); // removes all rows, keeps the fields

    // ---- sort (Czech collation for texts), filter, locate, marks
    // Sorts by one field; an empty name restores storage order. Set before the query
    // first opens, the name waits for the fields.
    void sortBy(const QString& field, bool ascending = true);
    const QString& sortField() const { return m_sortField; }
    bool sortAscending() const { return m_sortAscending; }
    // Sets a filter expression (see FilterExpression); an empty text clears it.
    // A malformed expression, or one naming a field the dataset lacks, leaves the
    // previous filter and returns false with the reason (Czech) in *error. Set on a
    // dataset that has no fields yet, the expression is checked for syntax only and
    // bound to the fields when the query opens. After open() the filter is dropped
    // when the new fields no longer fit it.
    bool setFilter(const QString& expression, QString* error = nullptr);
    void clearFilter() { setFilter(QString()); }
    const QString& filter() const { return m_filterText; }
    // Moves to the first row (in view order) matching the value; false leaves
    // the position unchanged. Texts compare without regard to case (Unicode); a
    // null text counts as empty. Numbers and dates compare by value (a QDate or
    // QDateTime for a date field). An invalid QVariant looks for a null value.
    // Prefix and Exact on the sort field search the sorted view by halving, so
    // the quick search of the lists stays instant at 100 000 rows.
    bool locate(const QString& field, const QVariant& value, LocateMode mode = LocateMode::Exact);
    // View position of the first matching row, or -1.
    int find(const QString& field, const QVariant& value,
             LocateMode mode = LocateMode::Exact) const;
    // View position of a storage row, or -1 when the filter hides it (linear).
    int viewPosition(int storageRow) const;
    // Storage row -> view position (-1 hidden) for all rows at once.
    std::vector<int> viewPositions() const;
    // Row marks, remembered in marking order and by storage row.
    void setMarked(int row, bool marked);
    bool isMarked(int row) const;
    void toggleMark(int row) { setMarked(row, !isMarked(row)); }
    void markAll();
    void clearMarks();
    int markedCount() const { return int(m_markOrder.size()); }
    // View positions of the marked rows that are visible, in marking order.
    QList<int> markedRows() const;

    // Rebuilds the view from storage: filter then sort. Called by open/sort/filter.
    // The current row stays on the same storage row while it is visible, otherwise
    // it goes to the first row. Rows that compare equal keep storage order.
    void rebuildView();

private:
    struct Column;
    struct SortKeys;
    void touch(); // the stored values changed: cached sort keys are stale
    std::shared_ptr<const SortKeys> sortKeysFor(int field) const;
    void sortView(int field);
    int findSorted(int field, const QString& needle, LocateMode mode) const;
    void rebindFilter();
    int checkedCurrent() const;
    void checkRow(int row) const;
    void readFrom(Connection& connection);
    friend class DatasetFill;
    void resizeStorage(int rows);

    QList<FieldDef> m_fields;
    std::vector<std::unique_ptr<Column>> m_columns;
    int m_rowCount = 0;      // storage rows
    std::vector<int> m_view; // view position -> storage row
    int m_current = -1;
    bool m_open = false;

    Connection* m_connection = nullptr;
    QString m_sql;
    QVariantMap m_params;

    QString m_sortField;
    bool m_sortAscending = true;
    QString m_filterText;
    std::shared_ptr<const FilterExpression> m_filter;

    // Collation keys of the last sorted text field, by storage row; rebuilt after
    // any change of the stored values (m_dataVersion). Not copied with the dataset.
    mutable std::shared_ptr<const SortKeys> m_sortKeys;
    quint64 m_dataVersion = 0;
    quint64 m_sortedVersion = ~quint64(0); // data version the view was sorted at

    std::vector<uint8_t> m_marked; // by storage row
    std::vector<int> m_markOrder;  // storage rows in marking order

    friend class Connection;
};

// The door through which an engine's reader fills a dataset: the fields first,
// then each row's values straight into the typed column arrays, which grow by
// doubling. The engine reads its rows in its own loop, so a read costs no call
// per value. A value left alone stays null.
class DatasetFill {
public:
    struct Target {
        FieldType type;
        uint8_t* nulls; // 1 = null; set to 0 when a value is written
        qint64* ints;   // Integer, Bool
        double* nums;   // Double, DateTime
        QString* strs;  // String
    };

    explicit DatasetFill(Dataset& dataset) : m_dataset(dataset) {}
    // Replaces the structure and drops the rows.
    void setFields(const QList<FieldDef>& fields);
    // Makes room for storage row `row` (rows come in order from 0).
    void prepareRow(int row)
    {
        if (size_t(row) == m_capacity)
            grow();
    }
    // Valid until the next prepareRow() that grows.
    const Target& target(int column) const { return m_targets[size_t(column)]; }
    QByteArray& blob(int column, int row);
    QVariant& variant(int column, int row);
    // Ends the read with `rowCount` rows.
    void finish(int rowCount);

private:
    void grow();
    Dataset& m_dataset;
    std::vector<Target> m_targets;
    size_t m_capacity = 0;
};
