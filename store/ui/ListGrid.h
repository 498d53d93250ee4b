#pragma once

#include "store/GridLayout.h"

#include <QColor>
#include <QTableView>
#include <functional>

class Dataset;
class DatasetModel;
struct DatasetColumn;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;

// The grid of every list over a Dataset (the price list, the address and offer
// lists, the offer's items): the columns of a saved layout, a click on a sortable
// title to sort (the column moves to the front), row marks (Ctrl+click,
// Shift+click, Insert, Ctrl+plus, Ctrl+minus and the pop-up menu), the search strip
// opened by typing, and drawing straight from the list's storage without building
// a text per cell.
//
// A grid that differs (number formats, cells drawn otherwise, more keys) derives
// from it and overrides the protected hooks.
//
// The grid follows the list's current row; routines that move the list call
// showCurrentRow() (or reload() after the list was re-read).
class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent = nullptr);
    ~ListGrid() override;

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    DatasetModel* datasetModel() const;

    // The columns of a layout (order, widths, colours, sortable titles). The sort
    // indicator goes to `sortField` (upper case) when a column has it.
    void applyLayout(const GridLayout& layout, const QString& sortField);
    // Columns of a small grid that has no saved layout, in the given order and widths.
    void setColumns(const QList<DatasetColumn>& columns);
    // The columns as the user left them, in their shown order with their widths.
    QList<GridLayout::Saved> savedLayout() const;
    // Field of the column shown first.
    QString firstColumnField() const;
    // Field of a column by its position on screen, or empty.
    QString fieldAtVisual(int visual) const;

    // Whether a move of the grid's row moves the list's current row before
    // currentRowMoved is sent (default). Without, the receiver moves the list.
    void setMovesDataset(bool moves) { m_movesDataset = moves; }

    // The list was re-read, filtered or sorted elsewhere: start anew on its current row.
    void reload();
    // Shows and selects the list's current row without reporting it as a move.
    void showCurrentRow();
    // The list's current row as the grid shows it (-1 without rows).
    int currentDataRow() const;

    // Sorting: the sort field (upper case, empty = unsorted) whose title shows the
    // indicator; a click on a sortable title reports sortRequested.
    QString sortField() const { return m_sortField; }
    void showSortField(const QString& field);
    // Sorts the list by the column's field, moves the column to the front, keeps
    // the current record and puts the cursor on the first column. The upper-cased
    // field, or empty when the column cannot sort.
    QString sortByColumn(int logicalColumn);
    // The column's list was sorted by its field elsewhere: the column moves to the
    // front (after the frozen columns), its title shows the indicator and the
    // cursor goes to it on the current record.
    void showSortedColumn(int logicalColumn);
    // The first `count` columns stay in front with their width (icon columns):
    // a sorted column moves behind them, the search strip and Left stop there.
    void setFrozenColumns(int count);

    // Items drawn red and struck out (white on maroon when selected) while this
    // field of the row is set; empty for none.
    void setStrikeField(const QString& field);
    // Colours and font of whole rows (the offer list colours its rows by state):
    // `style` is asked for each painted cell with its view row. Marked rows keep
    // their white on grey; a row with a highlight colour is white on it while
    // current. None by default.
    struct RowStyle {
        QColor text;      // invalid: the grid's text colour
        QColor highlight; // invalid: the grid's highlight
        bool bold = false;
        bool strikeOut = false;
    };
    void setRowStyle(std::function<RowStyle(int row)> style);
    // A column whose values and title go blank (the purchase-price display).
    void setBlankedField(const QString& field, bool blank);
    // All columns whose values and titles go blank at once.
    void setBlankedFields(const QStringList& fields);
    bool isBlanked(const QString& field) const;

    // Marks.
    void markAll();
    void clearMarks();
    void toggleMark(int row);
    // Quick find: the box opened by typing (null while closed).
    QLineEdit* findBox() const { return m_findBox; }
    bool isFindOpen() const;
    void openFind(const QString& text);
    void closeFind();

    // The pop-up menu (marks); a grid may add its own commands.
    QMenu* contextMenu() const { return m_menu; }

Q_SIGNALS:
    // The user moved to another row (not sent for showCurrentRow()).
    void currentRowMoved(int row);
    // Enter or a double-click on a row.
    void activated();
    // A sortable title was clicked.
    void sortRequested(int logicalColumn);
    void marksChanged();
    void focusChanged(bool focused);

protected:
    // A layout column as the grid shows it; by default numbers are amounts (two
    // decimals, thousands separated).
    virtual DatasetColumn layoutColumn(const GridLayout::Column& column) const;
    // Columns whose cells the grid draws itself (paintCustomCell) instead of the
    // value: asked once per column when the columns or the list change.
    virtual bool isCustomField(const QString& field) const;
    virtual void paintCustomCell(QPainter* painter, const QRect& rect, int row,
                                 const QString& field, const QColor& foreground) const;
    // Whether a typed character opens the search strip, and the text the strip
    // keeps of what was typed (both: all of it).
    virtual bool opensFind(QChar typed) const;
    virtual QString findText(const QString& typed) const;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Delegate;
    class Model;
    void bindFields();
    void placeFindBox();
    void locateFindText(const QString& text);
    int firstVisualLogical() const;
    void findEdited(const QString& typed);

    Dataset* m_dataset = nullptr;
    Model* m_model;
    Delegate* m_delegate;
    QMenu* m_menu;
    QString m_sortField;
    QString m_strikeField;
    std::function<RowStyle(int row)> m_rowStyle;
    QStringList m_blankedFields;
    int m_syncing = 0;
    bool m_movesDataset = true;
    int m_markAnchor = -1;
    int m_frozen = 0;
    QLineEdit* m_findBox = nullptr;
    QLabel* m_findHint = nullptr;
};
