#pragma once

#include "store/Dataset.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QList>
#include <QString>

// One column of a list grid.
struct DatasetColumn {
    QString field;
    QString title;
    int width = 100; // pixels
    // Default: numbers and dates right, texts left, yes/no centred.
    Qt::Alignment alignment = {};
    QColor background = QColor(); // invalid = the grid's own
    // Doubles: fixed decimals, -1 = as many as the value needs (at most 15 digits).
    int decimals = -1;
    bool thousands = false; // group digits by three (the "# ### ##0.00" display)
    bool withTime = false;  // dates: add "H:mm" when the value has a time of day
    bool sortable = true;   // a click on the title sorts by it
};

// Adapts a Dataset to QTableView: one row per view row of the dataset, the
// columns given by setColumns(). Read-only.
//
// Display texts follow the Czech format: decimal comma, digits grouped by a
// no-break space where the column asks for it, dates d.M.yyyy; yes/no fields show
// a check state. Formatting builds only the returned text (no locale objects per
// cell). The dataset is not owned; whoever changes its rows, order or filter
// calls reset() afterwards (sortBy() here keeps the view's selection on the
// same records).
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        MarkedRole = Qt::UserRole + 1, // bool: the row is marked
        StorageRowRole,                // int: the dataset's storage row
        FieldNameRole,                 // QString: the column's field
    };

    explicit DatasetModel(QObject* parent = nullptr);
    DatasetModel(Dataset* dataset, const QList<DatasetColumn>& columns, QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    void setColumns(const QList<DatasetColumn>& columns);
    const QList<DatasetColumn>& columns() const { return m_columns; }
    const DatasetColumn& column(int index) const { return m_columns[index]; }
    int columnOfField(const QString& field) const; // -1 when not shown

    // The dataset was re-read, filtered or changed: the views start anew.
    void reset();
    // The values or mark of one row changed.
    void refreshRow(int row);
    // Sorts the dataset by the column's field, keeping selections and the current
    // index of the views on the same records.
    void sortBy(int column, bool ascending = true);
    void sort(int column, Qt::SortOrder order) override;

    // Display text of a cell, as the grid shows it.
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Number formatting of the grids, without a QLocale: decimal comma, optional
    // grouping by a no-break space; decimals < 0 = shortest exact form.
    static QString formatNumber(double value, int decimals, bool thousands);
    // d.M.yyyy (and " H:mm" when withTime and the value has a time) of a date kept
    // as days since 30.12.1899.
    static QString formatDate(double days, bool withTime);

private:
    struct Bound {
        int field = -1;
        FieldType type = FieldType::Variant;
        Qt::Alignment alignment;
        QBrush background;
        bool hasBackground = false;
    };
    void bindColumns();
    bool valid(const QModelIndex& index) const;

    Dataset* m_dataset = nullptr;
    QList<DatasetColumn> m_columns;
    std::vector<Bound> m_bound;
};
