/*
 * Shows the items of an offer in a ListGrid with icon cells, coloured rows and a footer of sums.
 * Setting the dataset looks up the flag columns once, and the row style and the cell painting then
 * read the flags through those indexes. Footer texts arrive ready formatted; setting them runs the
 * geometry update, which reserves a strip below the viewport and places the footer widget there.
 * Locking, removing and moving items are only requested by signals, so the owner has to carry them
 * out.
 */
#include "offers/ui/OfferItemsGrid.h"

#include "store/Dataset.h"
#include "store/DatasetModel.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

namespace {

const QColor kCostCurrent(128, 0, 0);
const QString kLevelField = QStringLiteral("CenHladina");
const QString kOptionalField = QStringLiteral("Volitelna");
const QColor kOptionalText(0, 110, 120); // optional items: outside the offer's totals

// The small pictures of the three icon columns.
QPixmap iconPixmap(const QString& letter, const QColor& colour)
{
    QPixmap p(14, 14);
    // A new QPixmap has undefined content. Clearing it also lets the row's colour show around the
    // rounded corners.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    // The half-pixel offset centres the one-pixel outline on whole pixels, 0 and 13, so it stays
    // sharp.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    QFont f = QApplication::font();
    f.setPixelSize(10);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, letter);
    return p;
}

bool isIconField(const QString& field)
{
    return field.startsWith(QLatin1String("Empty"));
}

} // namespace

// The footer row under the grid: the sums right-aligned under their columns.
class OfferItemsGrid::Footer : public QWidget {
public:
    explicit Footer(OfferItemsGrid* grid) : QWidget(grid), m_grid(grid)
    {
        // A child widget does not paint its own background unless this is set, and the palette
        // colour below would have no effect.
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
        for (auto it = m_grid->m_footer.begin(); it != m_grid->m_footer.end(); ++it) {
            // Looked up by field name at each paint, so a sum follows its column when the user
            // moves it. A sum whose column is absent or hidden is not drawn.
            const int column = m_grid->datasetModel()->columnOfField(it.key());
            if (column < 0 || header->isSectionHidden(column))
                continue;
            // The position already includes horizontal scrolling. It can be used unchanged because
            // placeFooter aligns the footer's left edge with the viewport's.
            const int x = header->sectionViewportPosition(column);
            const QRect cell(x, 1, header->sectionSize(column) - 2, height() - 2);
            painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, it.value());
        }
    }

private:
    OfferItemsGrid* m_grid;
};

OfferItemsGrid::OfferItemsGrid(QWidget* parent) : ListGrid(parent)
{
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_footerWidget = new Footer(this);
    m_footerWidget->hide();
    // The footer is a widget of its own that reads the header only while painting, so each change
    // of column position or width has to trigger a repaint.
    auto repaintFooter = [this] { m_footerWidget->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);

    QMenu* menu = contextMenu();
    menu->addSeparator();
    QAction* lock = menu->addAction(QStringLiteral("Nastavit zámek"));
    lock->setObjectName(QStringLiteral("acNastavitZamek"));
    QAction* unlock = menu->addAction(QStringLiteral("Zrušit zámek"));
    unlock->setObjectName(QStringLiteral("acZrusitZamek"));
    connect(lock, &QAction::triggered, this, [this] { Q_EMIT lockRequested(true); });
    connect(unlock, &QAction::triggered, this, [this] { Q_EMIT lockRequested(false); });

    // Marked rows keep the grid's white on grey; cost items are red.
    setRowStyle([this](int row) {
        RowStyle style;
        // The indexes are read when a row is painted, so the style set here follows later
        // datasets. Cost is tested first: an item that is both cost and optional is red.
        if (m_naklad >= 0 && dataset()->boolean(row, m_naklad)) {
            style.text = Qt::red;
            style.highlight = kCostCurrent;
        } else if (m_volitelna >= 0 && dataset()->boolean(row, m_volitelna)) {
            style.text = kOptionalText;
        }
        return style;
    });
}

OfferItemsGrid::~OfferItemsGrid() = default;

void OfferItemsGrid::setDataset(Dataset* dataset)
{
    // The base class goes first, because bindFlags reads the dataset it stores.
    ListGrid::setDataset(dataset);
    bindFlags();
}

void OfferItemsGrid::bindFlags()
{
    const Dataset* d = dataset();
    // An index of -1 stands for no dataset or no such field; the users of these indexes test for
    // it before reading a row. Call this again whenever the dataset's fields change.
    m_karta = d ? d->fieldIndex(QStringLiteral("CisloKarty")) : -1;
    m_naklad = d ? d->fieldIndex(QStringLiteral("Nakladova")) : -1;
    m_zamek = d ? d->fieldIndex(QStringLiteral("IgnorHr")) : -1;
    m_volitelna = d ? d->fieldIndex(kOptionalField) : -1;
}

void OfferItemsGrid::applyLayout(const GridLayout& layout)
{
    // The icon columns stay in front and keep their size.
    setFrozenColumns(int(GridLayout::fixedColumns(GridLayout::Grid::OfferItems).size()));
    ListGrid::applyLayout(layout, dataset() ? dataset()->sortField() : QString());
}

QList<GridLayout::Saved> OfferItemsGrid::savedLayout() const
{
    QList<GridLayout::Saved> out = ListGrid::savedLayout();
    // The icon columns are fixed by the program, so they are kept out of the layout saved for the
    // user.
    out.removeIf([](const GridLayout::Saved& s) { return isIconField(s.fieldName); });
    return out;
}

DatasetColumn OfferItemsGrid::layoutColumn(const GridLayout::Column& c) const
{
    DatasetColumn dc = ListGrid::layoutColumn(c);
    // Drops the number format chosen by the base class, so that just the amounts matched below get
    // one.
    dc.decimals = -1;
    dc.thousands = false;
    if (c.centered)
        dc.alignment = Qt::AlignCenter;
    // Unit prices in four decimals, the other amounts in two.
    if (c.fieldName == QLatin1String("PCBDPHMJ") || c.fieldName == QLatin1String("PCSDPHMJ") ||
        c.fieldName == QLatin1String("NakCena")) {
        // These names must be tested before the "PC" prefix below, which PCBDPHMJ and PCSDPHMJ
        // also match: a unit price of 1,2345 would otherwise lose its last two decimals.
        dc.decimals = 4;
        dc.thousands = true;
    } else if (c.fieldName.startsWith(QLatin1String("PC")) ||
               c.fieldName.contains(QLatin1String("Zisk")) ||
               c.fieldName == QLatin1String("NakCenaPol")) {
        dc.decimals = 2;
        dc.thousands = true;
    }
    return dc;
}

bool OfferItemsGrid::isCustomField(const QString& field) const
{
    // Each field accepted here is drawn by paintCustomCell. A new one needs its own branch there,
    // or it is drawn as a price level.
    return isIconField(field) || field.compare(kLevelField, Qt::CaseInsensitive) == 0 ||
           field.compare(kOptionalField, Qt::CaseInsensitive) == 0;
}

void OfferItemsGrid::paintCustomCell(QPainter* painter, const QRect& rect, int row,
                                     const QString& field, const QColor& foreground) const
{
    const Dataset* d = dataset();
    if (field.compare(kOptionalField, Qt::CaseInsensitive) == 0) {
        // "volitelná" on an optional item, nothing on the others.
        if (m_volitelna >= 0 && d->boolean(row, m_volitelna)) {
            painter->setPen(foreground);
            painter->setFont(font());
            painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignCenter,
                              QStringLiteral("volitelná"));
        }
        return;
    }
    if (!isIconField(field)) {
        // The level; an empty one is the basic selling price.
        const int f = d->fieldIndex(field);
        // A missing field is treated like an empty level and shows the same text.
        const QString level = f >= 0 ? d->text(row, f) : QString();
        painter->setPen(foreground);
        painter->setFont(font());
        painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          level.isEmpty() ? QStringLiteral("<zákl. prodejní>") : level);
        return;
    }
    // Made once, at the first icon cell painted. They cannot be globals, since a QPixmap needs the
    // running application object.
    static const QPixmap karta = iconPixmap(QStringLiteral("C"), QColor(0, 90, 170));
    static const QPixmap naklad = iconPixmap(QStringLiteral("N"), QColor(190, 0, 0));
    static const QPixmap zamek = iconPixmap(QStringLiteral("I"), QColor(40, 40, 40));
    const QPixmap* icon = nullptr;
    if (field == QLatin1String("Empty1") && m_karta >= 0 && d->integer(row, m_karta) != 0)
        icon = &karta;
    else if (field == QLatin1String("Empty2") && m_naklad >= 0 && d->boolean(row, m_naklad))
        icon = &naklad;
    else if (field == QLatin1String("Empty3") && m_zamek >= 0 && d->boolean(row, m_zamek))
        icon = &zamek;
    // The +1 balances the rounding of QRect::center: in a cell 20 wide the centre is 9, so the
    // 14-pixel icon starts at 9 - 7 + 1 = 3 and leaves 3 pixels on both sides.
    if (icon)
        painter->drawPixmap(rect.center().x() - icon->width() / 2 + 1,
                            rect.center().y() - icon->height() / 2 + 1, *icon);
}

bool OfferItemsGrid::poradiOrder() const
{
    return dataset() &&
           dataset()->sortField().compare(QLatin1String("Poradi"), Qt::CaseInsensitive) == 0;
}

bool OfferItemsGrid::opensFind(QChar typed) const
{
    // Space marks; in the printing order only a digit opens the search strip.
    return !typed.isSpace() && (!poradiOrder() || typed.isDigit());
}

QString OfferItemsGrid::findText(const QString& typed) const
{
    // In other sort orders the text is searched as typed. In printing order "1a2-" becomes "-12".
    if (!poradiOrder())
        return typed;
    // Digits only, and one leading "-" wherever it was typed.
    QString digits;
    for (QChar c : typed)
        if (c.isDigit())
            digits += c;
    return typed.contains(u'-') ? QStringLiteral("-") + digits : digits;
}

void OfferItemsGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Arrow and Delete keys of the numeric keypad carry this extra modifier; without the mask the
    // exact comparison with Ctrl would fail for them.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Delete:
            Q_EMIT removeRequested();
            // Returning here keeps the key from the base class, which could otherwise act on it as
            // well.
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
    if (key == Qt::Key_Space && mods == Qt::NoModifier) {
        toggleMark(currentDataRow());
        return;
    }
    ListGrid::keyPressEvent(event);
}

void OfferItemsGrid::setFooter(const QMap<QString, QString>& texts)
{
    m_footer = texts;
    // An empty map removes the footer, and the geometry update then gives its space back to the
    // rows.
    m_footerVisible = !texts.isEmpty();
    updateGeometries();
}

int OfferItemsGrid::footerHeight() const
{
    return m_footerVisible ? fontMetrics().height() + 6 : 0;
}

void OfferItemsGrid::updateGeometries()
{
    // The table places its title row by the viewport's top margin and resets the
    // others; the footer takes the bottom one. The viewport resizes that this
    // causes come back here and are left to this call.
    if (m_placingFooter)
        return;
    m_placingFooter = true;
    ListGrid::updateGeometries();
    const int footer = footerHeight();
    if (footer > 0) {
        const QMargins margins = viewportMargins();
        setViewportMargins(margins.left(), margins.top(), margins.right(), footer);
        // The rows' scroll range for the shorter viewport (rows are of one height).
        const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
        const int rows = model() ? model()->rowCount() : 0;
        const int fit = qMax(1, viewport()->height() / rowHeight);
        verticalScrollBar()->setRange(0, qMax(0, rows - fit));
        verticalScrollBar()->setPageStep(fit);
    }
    m_placingFooter = false;
    // Comes last because it reads the viewport's final geometry.
    placeFooter();
}

void OfferItemsGrid::placeFooter()
{
    m_footerWidget->setVisible(m_footerVisible);
    if (!m_footerVisible)
        return;
    const QRect vp = viewport()->geometry();
    // QRect::bottom is the last row inside the rectangle, hence the +1: a viewport at 24 with
    // height 200 ends at 223 and the footer starts at 224.
    m_footerWidget->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footerHeight());
    m_footerWidget->raise();
    m_footerWidget->update();
}
