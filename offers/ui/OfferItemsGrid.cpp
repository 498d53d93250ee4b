#include "offers/ui/OfferItemsGrid.h"

#include "pricelist/PriceListColumns.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

const QColor kMarked(128, 128, 128);
const QColor kMarkedCurrent(0, 0, 128);
const QColor kCostCurrent(128, 0, 0);

// The small pictures of the three icon columns.
QPixmap iconPixmap(const QString& letter, const QColor& colour)
{
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    QFont f = QApplication::font();
    f.setPixelSize(10);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, letter);
    return p;
}

} // namespace

// The dataset model plus the icon columns and the "<zákl. prodejní>" level text.
class OfferItemsGrid::Model : public DatasetModel {
public:
    using DatasetModel::DatasetModel;

    void bindFlags()
    {
        const Dataset* d = dataset();
        m_karta = d ? d->fieldIndex(QStringLiteral("CisloKarty")) : -1;
        m_naklad = d ? d->fieldIndex(QStringLiteral("Nakladova")) : -1;
        m_zamek = d ? d->fieldIndex(QStringLiteral("IgnorHr")) : -1;
        m_level = columnOfField(Col::CenHladina);
    }
    void setBlanked(const QStringList& fields) { m_blanked = fields; }
    bool isCost(int row) const { return m_naklad >= 0 && dataset()->boolean(row, m_naklad); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !dataset() || index.row() >= dataset()->rowCount())
            return QVariant();
        const int c = index.column();
        const QString& field = column(c).field;
        if (field.startsWith(QLatin1String("Empty"))) {
            if (role != Qt::DecorationRole)
                return role == Qt::TextAlignmentRole ? QVariant(int(Qt::AlignCenter)) : QVariant();
            const int row = index.row();
            static const QPixmap karta = iconPixmap(QStringLiteral("C"), QColor(0, 90, 170));
            static const QPixmap naklad = iconPixmap(QStringLiteral("N"), QColor(190, 0, 0));
            static const QPixmap zamek = iconPixmap(QStringLiteral("I"), QColor(40, 40, 40));
            if (field == QLatin1String("Empty1") && m_karta >= 0 &&
                dataset()->integer(row, m_karta) != 0)
                return karta;
            if (field == QLatin1String("Empty2") && isCost(row))
                return naklad;
            if (field == QLatin1String("Empty3") && m_zamek >= 0 &&
                dataset()->boolean(row, m_zamek))
                return zamek;
            return QVariant();
        }
        if (role == Qt::DisplayRole) {
            if (m_blanked.contains(field, Qt::CaseInsensitive))
                return QString();
            if (c == m_level) {
                const QString text = DatasetModel::data(index, role).toString();
                return text.isEmpty() ? QStringLiteral("<zákl. prodejní>") : text;
            }
        }
        return DatasetModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columnCount() &&
            m_blanked.contains(column(section).field, Qt::CaseInsensitive))
            return QString();
        return DatasetModel::headerData(section, orientation, role);
    }

private:
    int m_karta = -1, m_naklad = -1, m_zamek = -1, m_level = -1;
    QStringList m_blanked;
};

// Row colours: marks first, then cost items.
class OfferItemsGrid::Delegate : public QStyledItemDelegate {
public:
    Delegate(OfferItemsGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const Dataset* d = m_grid->m_dataset;
        if (!d || index.row() >= d->rowCount())
            return;
        const bool current = option->state & QStyle::State_Selected;
        if (d->isMarked(index.row())) {
            option->backgroundBrush = current ? kMarkedCurrent : kMarked;
            option->palette.setColor(QPalette::Text, Qt::white);
            option->palette.setColor(QPalette::Highlight, kMarkedCurrent);
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
        } else if (m_grid->m_model->isCost(index.row())) {
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::Highlight, kCostCurrent);
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
        }
    }

private:
    OfferItemsGrid* m_grid;
};

// The footer row under the grid: the sums right-aligned under their columns.
class OfferItemsGrid::Footer : public QWidget {
public:
    explicit Footer(OfferItemsGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, palette().color(QPalette::Button));
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().color(QPalette::WindowText));
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        QHeaderView* header = m_grid->horizontalHeader();
        const int offset =
            m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        for (auto it = m_grid->m_footer.begin(); it != m_grid->m_footer.end(); ++it) {
            const int column = m_grid->m_model->columnOfField(it.key());
            if (column < 0 || header->isSectionHidden(column))
                continue;
            const int x = header->sectionViewportPosition(column) + offset + m_grid->frameWidth();
            const QRect cell(x, 1, header->sectionSize(column) - 2, height() - 2);
            painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, it.value());
        }
    }

private:
    OfferItemsGrid* m_grid;
};

OfferItemsGrid::OfferItemsGrid(QWidget* parent) : QTableView(parent)
{
    m_model = new Model(this);
    setModel(m_model);
    m_delegate = new Delegate(this);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column < m_model->columnCount() && m_model->column(column).sortable)
            Q_EMIT sortRequested(m_model->column(column).field);
    });
    m_footerWidget = new Footer(this);
    m_footerWidget->hide();
    auto repaintFooter = [this] { m_footerWidget->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Označit vše (Ctrl+plus)"), this, &OfferItemsGrid::markAll);
    m_menu->addAction(QStringLiteral("Zrušit označení (Ctrl+mínus)"), this,
                      &OfferItemsGrid::clearMarks);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Nastavit zámek"), this,
                      [this] { Q_EMIT lockRequested(true); });
    m_menu->addAction(QStringLiteral("Zrušit zámek"), this,
                      [this] { Q_EMIT lockRequested(false); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(viewport()->mapToGlobal(p)); });
}

OfferItemsGrid::~OfferItemsGrid() = default;

DatasetModel* OfferItemsGrid::datasetModel() const
{
    return m_model;
}

void OfferItemsGrid::setDataset(Dataset* dataset)
{
    m_dataset = dataset;
    m_model->setDataset(dataset);
    m_model->bindFlags();
}

void OfferItemsGrid::applyLayout(const GridLayout& layout)
{
    QList<DatasetColumn> columns;
    for (const GridLayout::Column& c : layout.columns()) {
        DatasetColumn dc;
        dc.field = c.fieldName;
        dc.title = c.title;
        dc.width = c.width;
        dc.background = c.background;
        dc.sortable = c.sortable;
        if (c.fieldName == QLatin1String("PCBDPHMJ") || c.fieldName == QLatin1String("PCSDPHMJ") ||
            c.fieldName == QLatin1String("NakCena")) {
            dc.decimals = 4;
            dc.thousands = true;
        } else if (c.fieldName.startsWith(QLatin1String("PC")) ||
                   c.fieldName.contains(QLatin1String("Zisk")) ||
                   c.fieldName == QLatin1String("NakCenaPol")) {
            dc.decimals = 2;
            dc.thousands = true;
        }
        columns << dc;
    }
    m_model->setColumns(columns);
    m_model->bindFlags();
    QHeaderView* header = horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        header->moveSection(header->visualIndex(i), i);
        header->resizeSection(i, columns[i].width);
    }
    // The icon columns stay in front and keep their size.
    for (int i = 0; i < int(GridLayout::fixedColumns(GridLayout::Grid::OfferItems).size()); ++i)
        header->setSectionResizeMode(i, QHeaderView::Fixed);
}

QList<GridLayout::Saved> OfferItemsGrid::savedLayout() const
{
    QList<GridLayout::Saved> out;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const QString& field = m_model->column(logical).field;
        if (field.startsWith(QLatin1String("Empty")))
            continue;
        out << GridLayout::Saved{field, header->sectionSize(logical)};
    }
    return out;
}

void OfferItemsGrid::reload()
{
    ++m_syncing;
    m_model->reset();
    --m_syncing;
    showCurrentRow();
    m_footerWidget->update();
}

void OfferItemsGrid::showCurrentRow()
{
    if (!m_dataset)
        return;
    ++m_syncing;
    const int row = m_dataset->currentRow();
    if (row >= 0 && row < m_dataset->rowCount()) {
        const int column = std::max(0, currentIndex().column());
        setCurrentIndex(m_model->index(row, column));
        scrollTo(m_model->index(row, column));
    } else {
        clearSelection();
    }
    --m_syncing;
}

void OfferItemsGrid::setBlankedFields(const QStringList& fields)
{
    m_model->setBlanked(fields);
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void OfferItemsGrid::setFooter(const QMap<QString, QString>& texts)
{
    m_footer = texts;
    m_footerVisible = !texts.isEmpty();
    placeFooter();
}

int OfferItemsGrid::footerHeight() const
{
    return m_footerVisible ? fontMetrics().height() + 6 : 0;
}

void OfferItemsGrid::placeFooter()
{
    const int h = footerHeight();
    setViewportMargins(0, 0, 0, h);
    m_footerWidget->setVisible(m_footerVisible);
    if (m_footerVisible) {
        const QRect vp = viewport()->geometry();
        m_footerWidget->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), h);
        m_footerWidget->raise();
        m_footerWidget->update();
    }
}

void OfferItemsGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFooter();
    placeFindBox();
}

void OfferItemsGrid::markAll()
{
    if (!m_dataset)
        return;
    m_dataset->markAll();
    viewport()->update();
    Q_EMIT marksChanged();
}

void OfferItemsGrid::clearMarks()
{
    if (!m_dataset)
        return;
    m_dataset->clearMarks();
    viewport()->update();
    Q_EMIT marksChanged();
}

void OfferItemsGrid::toggleMark(int row)
{
    if (!m_dataset || row < 0 || row >= m_dataset->rowCount())
        return;
    m_dataset->toggleMark(row);
    viewport()->update();
    Q_EMIT marksChanged();
}

void OfferItemsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_dataset || !current.isValid())
        return;
    m_dataset->setCurrentRow(current.row());
    Q_EMIT rowMoved();
}

void OfferItemsGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
        index.isValid()) {
        setCurrentIndex(index);
        toggleMark(index.row());
        return;
    }
    QTableView::mousePressEvent(event);
}

void OfferItemsGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (indexAt(event->pos()).isValid())
        Q_EMIT activated();
    else
        QTableView::mouseDoubleClickEvent(event);
}

bool OfferItemsGrid::poradiOrder() const
{
    return m_dataset &&
           m_dataset->sortField().compare(QLatin1String("Poradi"), Qt::CaseInsensitive) == 0;
}

void OfferItemsGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Plus:
            markAll();
            return;
        case Qt::Key_Minus:
            clearMarks();
            return;
        case Qt::Key_Delete:
            Q_EMIT removeRequested();
            return;
        case Qt::Key_Up:
            Q_EMIT moveRequested(-1);
            return;
        case Qt::Key_Down:
            Q_EMIT moveRequested(+1);
            return;
        default:
            break;
        }
    }
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT activated();
            return;
        }
        if ((key == Qt::Key_Insert || key == Qt::Key_Space) && mods == Qt::NoModifier &&
            m_dataset && !m_dataset->eof()) {
            const int row = m_dataset->currentRow();
            toggleMark(row);
            if (key == Qt::Key_Insert && row + 1 < m_dataset->rowCount()) {
                m_dataset->setCurrentRow(row + 1);
                showCurrentRow();
                Q_EMIT rowMoved();
            }
            return;
        }
        const QString text = event->text();
        if (text.size() == 1 && text[0].isPrint() && !text[0].isSpace()) {
            // In the printing order only a digit opens the quick find.
            if (!poradiOrder() || text[0].isDigit()) {
                openFind(text);
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

bool OfferItemsGrid::isFindOpen() const
{
    return m_findBox && m_findBox->isVisible();
}

void OfferItemsGrid::openFind(const QString& text)
{
    if (!m_findBox) {
        m_findBox = new QLineEdit(this);
        m_findBox->setObjectName(QStringLiteral("edtHledat"));
        m_findBox->installEventFilter(this);
        connect(m_findBox, &QLineEdit::textEdited, this, [this](const QString& typed) {
            QString t = typed;
            if (poradiOrder()) {
                // Digits only, and one leading "-" wherever it was typed.
                const bool minus = t.contains(u'-');
                QString digits;
                for (QChar c : t)
                    if (c.isDigit())
                        digits += c;
                t = (minus ? QStringLiteral("-") : QString()) + digits;
                if (t != typed)
                    m_findBox->setText(t);
            }
            locateFindText(t);
        });
    }
    placeFindBox();
    m_findBox->setText(text);
    m_findBox->show();
    m_findBox->setFocus();
    locateFindText(text);
}

void OfferItemsGrid::closeFind()
{
    if (m_findBox && m_findBox->isVisible()) {
        m_findBox->hide();
        setFocus();
    }
}

void OfferItemsGrid::placeFindBox()
{
    if (!m_findBox)
        return;
    const int w = std::max(120, horizontalHeader()->sectionSize(3) - 12);
    m_findBox->setGeometry(frameWidth() + 4,
                           height() - frameWidth() - footerHeight() -
                               m_findBox->sizeHint().height() - 4,
                           w, m_findBox->sizeHint().height());
}

void OfferItemsGrid::locateFindText(const QString& text)
{
    if (!m_dataset || text.isEmpty() || m_dataset->sortField().isEmpty())
        return;
    const int f = m_dataset->fieldIndex(m_dataset->sortField());
    if (f < 0)
        return;
    for (int r = 0; r < m_dataset->rowCount(); ++r) {
        if (m_dataset->text(r, f).startsWith(text, Qt::CaseInsensitive)) {
            m_dataset->setCurrentRow(r);
            showCurrentRow();
            Q_EMIT rowMoved();
            return;
        }
    }
}

bool OfferItemsGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_findBox) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                closeFind();
                return true;
            }
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                closeFind();
                QTableView::keyPressEvent(static_cast<QKeyEvent*>(event));
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            m_findBox->hide();
        }
    }
    return QTableView::eventFilter(watched, event);
}
