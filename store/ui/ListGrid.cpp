/*
 * Shows a Dataset as a read-only grid with marks, sorting by title and a quick find box. Model
 * supplies rows and titles, while Delegate paints from the dataset through column data that
 * bindFields() prepares, so a change of dataset, columns, strike field or blanked fields has to
 * end there. The current row travels both ways: currentChanged() carries the user's move out,
 * showCurrentRow() brings the dataset's row back to the grid. m_syncing is raised during the
 * grid's own moves so that these are not reported as the user's.
 */
#include "store/ui/ListGrid.h"

#include "store/Dataset.h"
#include "store/DatasetModel.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <charconv>
#include <cmath>

namespace {

const QColor kMarked(128, 128, 128);
const QColor kMarkedCurrent(0, 0, 128);
const QColor kErrorCurrent(128, 0, 0);

// Given to each column by layoutColumn(); whole-number fields ignore it, see cellText().
constexpr int kAmountDecimals = 2;

} // namespace

// The grid's model: the list's columns, with the titles of blanked columns empty.
class ListGrid::Model : public DatasetModel {
public:
    explicit Model(ListGrid* grid) : DatasetModel(grid), m_grid(grid) {}

    // A blanked title is answered here and not stored, so the column still has its real title when
    // it is shown again.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < columns().size() && m_grid->isBlanked(columns()[section].field))
            return QString();
        return DatasetModel::headerData(section, orientation, role);
    }
    // Whether a title is blank is decided in the grid, so the header has to be told when to ask
    // again.
    void titlesChanged() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

private:
    ListGrid* m_grid;
};

// Draws the cells straight from the list's columns: texts are the stored strings,
// numbers are formatted into one buffer, so painting a screen builds no strings.
class ListGrid::Delegate : public QStyledItemDelegate {
public:
    // m_rowStyle points at the grid's own function object, so a style set later is used without
    // binding again.
    explicit Delegate(ListGrid* grid)
        : QStyledItemDelegate(grid), m_grid(grid), m_rowStyle(&grid->m_rowStyle)
    {
    }

    // What paint() needs of a column, looked up once in bind(). A field of -1 is missing from the
    // dataset and gives a cell with background alone, unless the grid draws it itself; decimals of
    // -1 ask for up to 15 significant digits.
    struct Column {
        int field = -1;
        FieldType type = FieldType::Variant;
        Qt::Alignment alignment;
        QColor background;
        int decimals = -1;
        bool thousands = false;
        bool blank = false;
        QString custom; // the field of a column the grid draws itself
    };

    // Field numbers and types belong to one dataset, so they go stale when it or its fields
    // change. Without a dataset each field is -1 and paint() returns at once.
    void bind(const Dataset* dataset, const QList<DatasetColumn>& columns,
              const QString& strikeField, const QStringList& blanked)
    {
        m_dataset = dataset;
        m_columns.assign(size_t(columns.size()), Column());
        for (int i = 0; i < columns.size(); ++i) {
            Column& c = m_columns[size_t(i)];
            const DatasetColumn& dc = columns[i];
            c.field = dataset ? dataset->fieldIndex(dc.field) : -1;
            c.type = c.field >= 0 ? dataset->field(c.field).type : FieldType::Variant;
            const bool numeric = c.type == FieldType::Integer || c.type == FieldType::Double ||
                                 c.type == FieldType::DateTime;
            // A column without an alignment of its own goes by type: numbers and dates to the
            // right, the rest to the left.
            c.alignment = dc.alignment ? dc.alignment
                          : numeric    ? (Qt::AlignRight | Qt::AlignVCenter)
                                       : (Qt::AlignLeft | Qt::AlignVCenter);
            c.background = dc.background;
            c.decimals = dc.decimals;
            c.thousands = dc.thousands;
            c.blank = blanked.contains(dc.field, Qt::CaseInsensitive);
            if (m_grid->isCustomField(dc.field))
                c.custom = dc.field;
        }
        m_strike = dataset && !strikeField.isEmpty() ? dataset->fieldIndex(strikeField) : -1;
    }

    // Two row numbers are in use: isMarked() and boolean() take the displayed row, the readers
    // ending in At take the storage row. Mixing them up would show another record's data wherever
    // the two differ.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int row = index.row();
        const int column = index.column();
        // Skips an index that the dataset or the bound columns do not cover.
        if (!m_dataset || row >= m_dataset->rowCount() || column >= int(m_columns.size()))
            return;
        const Column& c = m_columns[size_t(column)];
        const int s = m_dataset->storageRow(row);
        const bool selected = option.state & QStyle::State_Selected;
        const bool marked = m_dataset->isMarked(row);
        const bool error = m_strike >= 0 && m_dataset->boolean(row, m_strike);
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const RowStyle style = m_rowStyle && *m_rowStyle ? (*m_rowStyle)(row) : RowStyle();

        QColor background =
            c.background.isValid() ? c.background : option.palette.color(group, QPalette::Base);
        QColor foreground =
            style.text.isValid() ? style.text : option.palette.color(group, QPalette::Text);
        // The first match wins: error, mark, the row style's highlight, the plain selection. A
        // selected row that is both marked and in error is therefore dark red with white text;
        // unselected, it keeps the normal background and its text turns red.
        if (error) {
            if (selected) {
                background = kErrorCurrent;
                foreground = Qt::white;
            } else {
                foreground = Qt::red;
            }
        } else if (marked) {
            background = selected ? kMarkedCurrent : kMarked;
            foreground = Qt::white;
        } else if (selected && style.highlight.isValid()) {
            background = style.highlight;
            foreground = Qt::white;
        } else if (selected) {
            background = option.palette.color(group, QPalette::Highlight);
            foreground = option.palette.color(group, QPalette::HighlightedText);
        }
        painter->fillRect(option.rect, background);
        // The background is filled by now, so a custom cell adds its content over it.
        if (!c.custom.isEmpty()) {
            if (!c.blank)
                m_grid->paintCustomCell(painter, option.rect, row, c.custom, foreground);
            return;
        }
        if (c.blank || c.field < 0 || m_dataset->isNullAt(s, c.field))
            return;

        const QString text = cellText(s, c);
        if (text.isEmpty())
            return;
        // No save()/restore(): each would allocate a painter state per cell.
        painter->setPen(foreground);
        // With no saved state, pen and font carry over from the previous cell. The pen is
        // therefore set each time and the font compared with the one the painter holds.
        const QFont& font = styledFont(option.font, style.bold, error || style.strikeOut);
        if (painter->font() != font)
            painter->setFont(font);
        const QRect area = option.rect.adjusted(3, 0, -3, 0);
        // A text wider than its column ends with "…", so that the cut is seen; the
        // width is measured first, the elided text made only for such cells.
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) > area.width())
            painter->drawText(area, int(c.alignment) | Qt::TextSingleLine,
                              metrics.elidedText(text, Qt::ElideRight, area.width()));
        else
            painter->drawText(area, int(c.alignment) | Qt::TextSingleLine, text);
    }

    // A fixed width and the height of one line, so no cell text is measured.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(40, option.fontMetrics.height() + 4);
    }

private:
    // The cell font with bold and strike-out, made once per base font.
    const QFont& styledFont(const QFont& base, bool bold, bool strikeOut) const
    {
        // A plain cell uses the base font as it is. The cache serves one base font at a time and
        // is rebuilt when another comes.
        if (!bold && !strikeOut)
            return base;
        if (!m_fontsReady || m_fontBase != base) {
            m_fontsReady = true;
            m_fontBase = base;
            for (int i = 0; i < 3; ++i) {
                m_fonts[i] = base;
                m_fonts[i].setBold(i != 1);
                m_fonts[i].setStrikeOut(i != 0);
            }
        }
        // Slot 0 is bold, 1 struck out, 2 both, matching the tests on i above.
        return m_fonts[bold && strikeOut ? 2 : bold ? 0 : 1];
    }

    // The cell's text: the stored string itself, or a number written into the
    // buffer (a view on it, valid until the next cell).
    QString cellText(int s, const Column& c) const
    {
        switch (c.type) {
        case FieldType::String:
            return m_dataset->stringAt(s, c.field);
        case FieldType::Double:
            return numberText(m_dataset->numberAt(s, c.field), c.decimals, c.thousands);
        // Going through double keeps whole numbers exact up to 2^53.
        case FieldType::Integer: {
            const qint64 v = m_dataset->columnData(c.field).ints[s];
            return numberText(double(v), 0, c.thousands);
        }
        case FieldType::DateTime:
            return DatasetModel::formatDate(m_dataset->numberAt(s, c.field), false);
        case FieldType::Variant:
            return m_dataset->valueAt(s, c.field).toString();
        // Booleans and blobs have no text here; such a cell shows its background alone.
        case FieldType::Bool:
        case FieldType::Blob:
            break;
        }
        return QString();
    }

    // Writes the digits with std::to_chars, then copies them into m_buffer with a decimal comma
    // and digit groups. With 2 decimals and thousands, 1234567.5 is first "1234567.50"; of its 7
    // whole digits, those at i = 1 and i = 4 get a gap before them, giving "1 234 567,50".
    QString numberText(double value, int decimals, bool thousands) const
    {
        if (!std::isfinite(value))
            return QString();
        char digits[64];
        std::to_chars_result r;
        // The general format drops trailing zeros and binary noise: 0.1 + 0.2 reads "0,3". Very
        // large values get an exponent, as in "1e+20".
        if (decimals < 0) {
            r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general,
                              15);
        } else {
            // Half away from zero, as the program rounds prices for display.
            const double nudged = value + std::copysign(std::fabs(value) * 1e-12, value);
            r = std::to_chars(digits, digits + sizeof digits, nudged, std::chars_format::fixed,
                              decimals);
        }
        // In the fixed format a value such as 1e70 needs more than 64 characters; its cell stays
        // empty.
        if (r.ec != std::errc())
            return QString();
        const char* begin = digits;
        const char* end = r.ptr;
        const char* point = begin;
        // Stops at an exponent as well, so that its digits are not grouped with the whole part.
        while (point < end && *point != '.' && *point != 'e')
            ++point;
        const bool negative = *begin == '-';
        // The sign is left out of the count, otherwise -123 would get a gap after the minus.
        const char* intBegin = negative ? begin + 1 : begin;
        const qsizetype intDigits = point - intBegin;
        char16_t* out = m_buffer;
        if (negative)
            *out++ = u'-';
        for (qsizetype i = 0; i < intDigits; ++i) {
            if (thousands && i > 0 && (intDigits - i) % 3 == 0)
                *out++ = u'\u00A0';
            *out++ = char16_t(intBegin[i]);
        }
        for (const char* p = point; p < end; ++p)
            *out++ = *p == '.' ? u',' : char16_t(*p);
        // fromRawData() copies nothing, so the text changes with the next number; code that keeps
        // it longer needs its own copy.
        return QString::fromRawData(reinterpret_cast<const QChar*>(m_buffer), out - m_buffer);
    }

    const ListGrid* m_grid;
    const Dataset* m_dataset = nullptr;
    std::vector<Column> m_columns;
    int m_strike = -1;
    const std::function<RowStyle(int)>* m_rowStyle = nullptr;
    mutable bool m_fontsReady = false;
    mutable QFont m_fontBase;
    mutable QFont m_fonts[3]; // bold, struck out, both
    // Large enough for numberText(): at most 64 characters from to_chars and 21 gaps between them
    // make 85.
    mutable char16_t m_buffer[96];
};

ListGrid::ListGrid(QWidget* parent) : QTableView(parent)
{
    m_model = new Model(this);
    m_delegate = new Delegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid instead of walking through its cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Uniform rows: the view never measures a row.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // No arrow until showSortField() names a column that the grid has.
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A click on a title just asks for the order; the rows stay as they are until sortByColumn()
    // is called.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (logical >= 0 && logical < m_model->columns().size() &&
            m_model->columns()[logical].sortable)
            Q_EMIT sortRequested(logical);
    });

    m_menu = new QMenu(this);
    QAction* all = m_menu->addAction(QStringLiteral("Označit vše (Ctrl+plus)"));
    all->setObjectName(QStringLiteral("acOznacitVse"));
    QAction* none = m_menu->addAction(QStringLiteral("Zrušit označení (Ctrl+mínus)"));
    none->setObjectName(QStringLiteral("acZrusitOznaceni"));
    connect(all, &QAction::triggered, this, &ListGrid::markAll);
    connect(none, &QAction::triggered, this, &ListGrid::clearMarks);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, which start below the header, so it is mapped
    // from the viewport and not from the grid.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(viewport()->mapToGlobal(pos)); });
}

ListGrid::~ListGrid() = default;

DatasetModel* ListGrid::datasetModel() const
{
    return m_model;
}

// Binding follows, because the field numbers in the delegate are those of the previous dataset.
// Placing the cursor is left to reload() or showCurrentRow().
void ListGrid::setDataset(Dataset* dataset)
{
    m_dataset = dataset;
    m_model->setDataset(dataset);
    bindFields();
}

// Each layout column gets two decimals and digit groups; the delegate applies them to numbers and
// ignores them for texts and dates.
DatasetColumn ListGrid::layoutColumn(const GridLayout::Column& column) const
{
    DatasetColumn dc;
    dc.field = column.fieldName;
    dc.title = column.title;
    dc.width = column.width;
    dc.background = column.background;
    dc.sortable = column.sortable;
    dc.decimals = kAmountDecimals;
    dc.thousands = true;
    return dc;
}

// Asked by bind() for each column; after a true answer paint() leaves the cell to
// paintCustomCell(). Here no field is custom.
bool ListGrid::isCustomField(const QString&) const
{
    return false;
}

void ListGrid::paintCustomCell(QPainter*, const QRect&, int, const QString&, const QColor&) const {}

// Asked by keyPressEvent() about the first typed character; a refused one goes on to the table's
// own key handling.
bool ListGrid::opensFind(QChar) const
{
    return true;
}

// Says what the find box keeps of the typed text; openFind() and findEdited() both go through it.
// Here the text stays as typed.
QString ListGrid::findText(const QString& typed) const
{
    return typed;
}

// The columns come first, because showSortField() looks the field up among them.
void ListGrid::applyLayout(const GridLayout& layout, const QString& sortField)
{
    QList<DatasetColumn> columns;
    for (const GridLayout::Column& c : layout.columns())
        columns << layoutColumn(c);
    setColumns(columns);
    showSortField(sortField);
}

void ListGrid::setColumns(const QList<DatasetColumn>& columns)
{
    m_model->setColumns(columns);
    QHeaderView* header = horizontalHeader();
    // A new set of columns starts in model order.
    for (int logical = 0; logical < columns.size(); ++logical) {
        // Each column in turn moves to the place of its own number, and the places before it are
        // already settled. From the order 2, 0, 1, column 0 moves from place 1 to 0, giving 0, 2,
        // 1; then column 1 moves from place 2 to 1.
        const int visual = header->visualIndex(logical);
        if (visual != logical)
            header->moveSection(visual, logical);
        header->resizeSection(logical, columns[logical].width);
        header->setSectionResizeMode(logical, logical < m_frozen ? QHeaderView::Fixed
                                                                 : QHeaderView::Interactive);
    }
    bindFields();
}

// Frozen columns stand first: their width is fixed, a sorted column is placed after them, and Left
// and Home stop at the first column behind them. A negative count means none.
void ListGrid::setFrozenColumns(int count)
{
    m_frozen = qMax(0, count);
    QHeaderView* header = horizontalHeader();
    for (int logical = 0; logical < header->count(); ++logical)
        header->setSectionResizeMode(logical, logical < m_frozen ? QHeaderView::Fixed
                                                                 : QHeaderView::Interactive);
}

// Goes by place on screen, so the list holds both the user's column order and the widths.
QList<GridLayout::Saved> ListGrid::savedLayout() const
{
    QList<GridLayout::Saved> saved;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        saved.append({m_model->columns()[logical].field, header->sectionSize(logical)});
    }
    return saved;
}

// logicalIndex() gives -1 for a place that does not exist, and the answer is then empty.
QString ListGrid::fieldAtVisual(int visual) const
{
    const int logical = horizontalHeader()->logicalIndex(visual);
    return logical >= 0 && logical < m_model->columns().size() ? m_model->columns()[logical].field
                                                               : QString();
}

// The first column after the frozen ones. With 1 frozen of 5 it is the one at place 1; with all 5
// frozen the place is clamped to the last, 4.
QString ListGrid::firstColumnField() const
{
    return fieldAtVisual(qMin(m_frozen, qMax(0, horizontalHeader()->count() - 1)));
}

// The same column as in firstColumnField(), by its model number; 0 when the grid has no columns.
int ListGrid::firstVisualLogical() const
{
    const QHeaderView* header = horizontalHeader();
    return qMax(0, header->logicalIndex(qMin(m_frozen, qMax(0, header->count() - 1))));
}

void ListGrid::bindFields()
{
    m_delegate->bind(m_dataset, m_model->columns(), m_strikeField, m_blankedFields);
}

// The flag keeps the reset's loss of the current index from being reported, and the row is
// restored from the dataset afterwards. The mark anchor is a row number and may name another
// record after a re-read, so it is dropped.
void ListGrid::reload()
{
    ++m_syncing;
    m_model->reset();
    bindFields();
    --m_syncing;
    m_markAnchor = -1;
    showCurrentRow();
}

// Carries the dataset's row to the grid. The cursor keeps its column where that still exists;
// without a current row the selection is cleared.
void ListGrid::showCurrentRow()
{
    ++m_syncing;
    const int row = m_dataset ? m_dataset->currentRow() : -1;
    if (m_dataset && row >= 0 && row < m_dataset->rowCount()) {
        int column = currentIndex().isValid() ? currentIndex().column() : firstVisualLogical();
        if (column >= m_model->columnCount())
            column = firstVisualLogical();
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        scrollTo(index);
        // On the first column the grid shows its start, frozen columns included
        // (a grid not yet laid out would scroll them away).
        if (horizontalHeader()->visualIndex(column) <= m_frozen)
            horizontalScrollBar()->setValue(0);
    } else {
        selectionModel()->clear();
    }
    --m_syncing;
}

int ListGrid::currentDataRow() const
{
    return m_dataset && !m_dataset->eof() ? m_dataset->currentRow() : -1;
}

// Carries a move made in the grid outwards. Sideways moves and a row the dataset already stands on
// are not reported. With m_movesDataset off the signal is sent alone, and moving the dataset is
// left to its receiver.
void ListGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_dataset || !current.isValid() || current.row() == previous.row())
        return;
    if (current.row() == m_dataset->currentRow())
        return;
    if (m_movesDataset)
        m_dataset->setCurrentRow(current.row());
    Q_EMIT currentRowMoved(current.row());
}

// The field is remembered in upper case even when no column shows it; the arrow is then hidden.
void ListGrid::showSortField(const QString& field)
{
    m_sortField = field.toUpper();
    const int column = m_sortField.isEmpty() ? -1 : m_model->columnOfField(m_sortField);
    QHeaderView* header = horizontalHeader();
    if (column >= 0) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, Qt::AscendingOrder);
    } else {
        header->setSortIndicatorShown(false);
    }
}

// Returns the field now sorted by, in upper case, or an empty string when the column cannot be
// sorted. Sorting can shift the current index, hence the raised flag.
QString ListGrid::sortByColumn(int logicalColumn)
{
    if (!m_dataset || logicalColumn < 0 || logicalColumn >= m_model->columns().size() ||
        !m_model->columns()[logicalColumn].sortable)
        return QString();
    ++m_syncing;
    m_model->sortBy(logicalColumn); // keeps the current record
    --m_syncing;
    showSortedColumn(logicalColumn);
    return m_sortField;
}

// Arranges the view around the given column and leaves the order of the rows alone; sortByColumn()
// calls it once the data are sorted.
void ListGrid::showSortedColumn(int logicalColumn)
{
    if (!m_dataset || logicalColumn < 0 || logicalColumn >= m_model->columns().size())
        return;
    ++m_syncing;
    QHeaderView* header = horizontalHeader();
    // With 1 frozen column, a title at place 4 moves to place 1, and those at 1 to 3 shift right
    // by one. qMin() keeps the target inside the header when all columns are frozen.
    header->moveSection(header->visualIndex(logicalColumn), qMin(m_frozen, header->count() - 1));
    --m_syncing;
    showSortField(m_model->columns()[logicalColumn].field);
    // The cursor goes to the first data column.
    ++m_syncing;
    const int row = m_dataset->currentRow();
    if (row >= 0 && row < m_dataset->rowCount()) {
        const QModelIndex index = m_model->index(row, logicalColumn);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    // Centring can also scroll sideways, so the view is put back to its start, where the sorted
    // column now stands.
    horizontalScrollBar()->setValue(0);
    --m_syncing;
}

// paint() reads this field as a boolean of the row; true gives red, struck-out text. An empty name
// turns this off.
void ListGrid::setStrikeField(const QString& field)
{
    m_strikeField = field;
    bindFields();
}

// The delegate reads m_rowStyle through its pointer, so a repaint is enough. The function is
// called for each painted cell, so it should be quick.
void ListGrid::setRowStyle(std::function<RowStyle(int row)> style)
{
    m_rowStyle = std::move(style);
    viewport()->update();
}

// A blanked column keeps its place and width and loses its title and content. The early return
// keeps a field from being listed twice.
void ListGrid::setBlankedField(const QString& field, bool blank)
{
    if (isBlanked(field) == blank)
        return;
    if (blank)
        m_blankedFields << field;
    else
        m_blankedFields.removeAll(field);
    bindFields();
    m_model->titlesChanged();
    viewport()->update();
}

void ListGrid::setBlankedFields(const QStringList& fields)
{
    m_blankedFields = fields;
    bindFields();
    m_model->titlesChanged();
    viewport()->update();
}

bool ListGrid::isBlanked(const QString& field) const
{
    return m_blankedFields.contains(field, Qt::CaseInsensitive);
}

// The marks live in the dataset and the delegate asks for them while painting, so a repaint is
// enough to show them.
void ListGrid::markAll()
{
    if (!m_dataset)
        return;
    m_dataset->markAll();
    viewport()->update();
    Q_EMIT marksChanged();
}

void ListGrid::clearMarks()
{
    if (!m_dataset)
        return;
    m_dataset->clearMarks();
    // No later Shift+click should start its range from a mark that is gone.
    m_markAnchor = -1;
    viewport()->update();
    Q_EMIT marksChanged();
}

// Leaves the row as the anchor from which the next Shift+click marks.
void ListGrid::toggleMark(int row)
{
    if (!m_dataset || row < 0 || row >= m_dataset->rowCount())
        return;
    m_dataset->toggleMark(row);
    m_markAnchor = row;
    m_model->refreshRow(row);
    Q_EMIT marksChanged();
}

// The order matters: the marking keys, Enter and Insert come before the quick find, which takes
// printable characters. The keypad modifier is removed so that Insert on the keypad still passes
// the test for no modifiers.
void ListGrid::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods & Qt::ControlModifier) {
        // On keyboards where plus is the shifted equals key, Ctrl with that key works without
        // Shift.
        if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
            markAll();
            return;
        }
        if (key == Qt::Key_Minus || key == Qt::Key_Underscore) {
            clearMarks();
            return;
        }
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Q_EMIT activated();
        return;
    }
    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        const int row = currentDataRow();
        if (row >= 0) {
            toggleMark(row);
            // On the last row the cursor stays. Otherwise setCurrentIndex() leads to
            // currentChanged(), so the step down is reported like a move by arrow key.
            if (row + 1 < m_dataset->rowCount())
                setCurrentIndex(m_model->index(row + 1, qMax(0, currentIndex().column())));
        }
        return;
    }
    // Left and Home on the first column stay there.
    if ((key == Qt::Key_Left || key == Qt::Key_Home) && mods == Qt::NoModifier &&
        horizontalHeader()->visualIndex(currentIndex().column()) <= m_frozen)
        return;
    const QString text = event->text();
    // Control characters up to 31 and the 127 of Delete are no search text, so Escape, Tab and
    // Backspace go on to the table.
    if (!text.isEmpty() && text.at(0).unicode() > 31 && text.at(0).unicode() != 127 &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        opensFind(text.at(0))) {
        openFind(text);
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Ctrl and Shift set marks here, so such a press is kept from the table's own selection
    // handling.
    if (event->button() == Qt::LeftButton && index.isValid() &&
        (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        setFocus(Qt::MouseFocusReason);
        const int row = index.row();
        if (event->modifiers() & Qt::ShiftModifier) {
            // The range runs from the last toggled row or, without one, from the current row. With
            // the anchor at 7, a click on 3 marks rows 3 to 7. Marks outside the range stay, and
            // so does the anchor for the next click.
            const int from = m_markAnchor >= 0 ? m_markAnchor : qMax(0, currentDataRow());
            for (int r = qMin(from, row); r <= qMax(from, row); ++r)
                m_dataset->setMarked(r, true);
            viewport()->update();
            Q_EMIT marksChanged();
        } else {
            toggleMark(row);
        }
        setCurrentIndex(index);
        return;
    }
    QTableView::mousePressEvent(event);
}

// A double-click beside the rows is no activation and goes to the table.
void ListGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
        Q_EMIT activated();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void ListGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void ListGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

// ---- quick find

bool ListGrid::isFindOpen() const
{
    return m_findBox && m_findBox->isVisible();
}

void ListGrid::openFind(const QString& text)
{
    // Built on first use and then kept, hidden, between searches. textChanged also comes when code
    // sets the text, while textEdited comes from the user's typing alone.
    if (!m_findBox) {
        m_findBox = new QLineEdit(this);
        m_findBox->setObjectName(QStringLiteral("edtHledat"));
        // Flat, so that it fits on the column title without covering the first row.
        m_findBox->setFrame(false);
        m_findBox->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #000080; "
                                                "background: white; padding: 0 2px; }"));
        m_findBox->installEventFilter(this);
        m_findHint = new QLabel(QStringLiteral("vyhledávací políčko zavřete klávesou Tab"), this);
        m_findHint->setObjectName(QStringLiteral("lblHledat"));
        m_findHint->setAutoFillBackground(true);
        QPalette hint = m_findHint->palette();
        hint.setColor(QPalette::Window, QColor(255, 255, 225));
        hint.setColor(QPalette::WindowText, Qt::black);
        m_findHint->setPalette(hint);
        m_findHint->setContentsMargins(4, 0, 4, 0);
        connect(m_findBox, &QLineEdit::textChanged, this, &ListGrid::locateFindText);
        connect(m_findBox, &QLineEdit::textEdited, this, &ListGrid::findEdited);
    }
    placeFindBox();
    m_findBox->show();
    m_findHint->show();
    m_findBox->raise();
    m_findHint->raise();
    m_findBox->setFocus(Qt::OtherFocusReason);
    // The grid has consumed the key that opened the box, so its character is put in here, and
    // typing goes on behind it.
    const QString kept = findText(text);
    m_findBox->setText(kept); // locates
    m_findBox->setCursorPosition(int(kept.size()));
}

// setText() does not send textEdited, so replacing the text cannot call this method again.
void ListGrid::findEdited(const QString& typed)
{
    const QString kept = findText(typed);
    if (kept != typed)
        m_findBox->setText(kept); // locates
}

void ListGrid::closeFind()
{
    if (!isFindOpen())
        return;
    // Asked before hiding, since a hidden widget loses the focus. The grid takes the focus if the
    // box had it, not when the user has already gone elsewhere.
    const bool hadFocus = m_findBox->hasFocus();
    m_findBox->hide();
    m_findHint->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void ListGrid::placeFindBox()
{
    if (!m_findBox)
        return;
    const int logical = firstVisualLogical();
    // A column scrolled off to the left has a negative position; the box then starts at the grid's
    // edge.
    const int x = frameWidth() + qMax(0, columnViewportPosition(logical));
    const int height = qMax(horizontalHeader()->height(), fontMetrics().height() + 2);
    // A column 100 wide gets a box of 88; one of 50 gets the minimum of 60, and the box reaches
    // past it.
    const int width = qMax(60, columnWidth(logical) - 12);
    m_findBox->setGeometry(x, frameWidth(), width, height);
    m_findHint->adjustSize();
    m_findHint->setGeometry(x + width + 2, frameWidth(), m_findHint->width(), height);
}

// Searches the sort field, or the first column after the frozen ones when the dataset has no
// usable sort field. An empty text, or one without a match, leaves the cursor where it is.
void ListGrid::locateFindText(const QString& text)
{
    if (!m_dataset || text.isEmpty())
        return;
    QString field = m_dataset->sortField();
    if (field.isEmpty() || m_dataset->fieldIndex(field) < 0)
        field = firstColumnField();
    const int row = m_dataset->find(field, text, LocateMode::Prefix);
    if (row < 0 || row == m_dataset->currentRow())
        return;
    if (m_movesDataset)
        m_dataset->setCurrentRow(row);
    // Sent before the grid is updated: with m_movesDataset off the receiver moves the dataset, and
    // showCurrentRow() then shows the row it stands on.
    Q_EMIT currentRowMoved(row);
    showCurrentRow();
}

void ListGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (isFindOpen())
        placeFindBox();
}

// Watches the find box. The closing keys are consumed, so Enter does not activate the row, Escape
// does not reach the window and Tab does not move the focus on.
bool ListGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_findBox) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                closeFind();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the box by a click elsewhere closes it too.
            QTimer::singleShot(0, this, [this] {
                // Checked from the event loop, when the new focus has settled; a box that has got
                // it back stays open.
                if (m_findBox && !m_findBox->hasFocus()) {
                    m_findBox->hide();
                    m_findHint->hide();
                }
            });
        }
    }
    return QTableView::eventFilter(watched, event);
}
