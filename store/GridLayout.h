#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The columns of one of the five main grids: built from the grid's fixed catalog
// and the user's saved layout, so that every catalog column is always present and
// the user can only reorder and resize them. Logic only: the windows apply the
// column descriptions to their grids and report back what they show.
class GridLayout {
public:
    // The grids, numbered as their layouts are stored (UzivMemo values 1 to 5).
    enum class Grid {
        OfferList = 1,
        AddressList = 2,
        OfferItems = 3,
        PriceGroups = 4,
        PriceItems = 5
    };

    struct Column {
        QString fieldName;
        QString title;
        bool sortable = false; // a click on the title sorts by it
        int width = 0;         // pixels
        QColor background;     // invalid: the grid's own colour
        bool fixed = false;    // frozen leading column, never part of the saved layout
        bool centered = false; // title centred
        bool footer = false;   // shows a right-aligned footer (the total)
        bool sorted = false;   // shows the ascending sort indicator
    };
    // One column of a saved layout.
    struct Saved {
        QString fieldName;
        int width = 0;
        bool operator==(const Saved&) const = default;
    };

    explicit GridLayout(Grid grid);

    Grid grid() const { return m_grid; }
    int memoNumber() const { return int(m_grid); }
    // The columns a grid can show, in catalog order with their default widths
    // (without the fixed leading columns).
    static QList<Column> catalog(Grid grid);
    // The frozen leading columns (only the offer items grid has them).
    static QList<Column> fixedColumns(Grid grid);
    // The sort field a new user starts with; empty for the offer items grid.
    static QString defaultSortField(Grid grid);

    // Rebuilds the columns from a saved layout text (an unreadable text counts as
    // empty) and marks the column named by `sortField` (compared upper-cased) as
    // sorted. Returns the sort field to remember: upper-cased, or empty when no
    // column has that name (the list is then unsorted).
    QString build(const QString& savedText, const QString& sortField);
    // The same from a list of saved columns.
    QString build(const QList<Saved>& saved, const QString& sortField);

    // All columns as the grid shows them: the fixed ones first.
    const QList<Column>& columns() const { return m_columns; }
    // The layout to save: the non-fixed columns in their current order with widths.
    QList<Saved> saved() const;
    QString savedText() const { return toText(saved()); }

    // The stored text form: one "FieldName;Width" line per column. fromText gives
    // an empty list for a text that is not entirely in this form.
    static QString toText(const QList<Saved>& columns);
    static QList<Saved> fromText(const QString& text);

private:
    Grid m_grid;
    QList<Column> m_columns;
};
