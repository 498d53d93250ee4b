#pragma once

#include "store/ui/ListGrid.h"

#include <QMap>

// The offer card's items grid: the list grid with the three frozen icon columns
// "C" (taken from the price list), "N" (cost item) and "I" (locked) in front of
// the columns of the saved layout. Cost items are red (white on maroon as the
// current row), an empty level shows "<zákl. prodejní>". Besides the list grid's
// keys, Space marks a row, Ctrl+Del removes, Ctrl+Up and Ctrl+Down move the item;
// in the printing order ("Poradi") only digits open the search strip. The footer
// row shows the sums the window gives it.
class OfferItemsGrid : public ListGrid {
    Q_OBJECT
public:
    explicit OfferItemsGrid(QWidget* parent = nullptr);
    ~OfferItemsGrid() override;

    void setDataset(Dataset* dataset);
    void applyLayout(const GridLayout& layout);
    // The layout columns as the user left them (without the icon columns).
    QList<GridLayout::Saved> savedLayout() const;

    // The footer (hidden when `texts` is empty): one text per field, right-aligned
    // under its column.
    void setFooter(const QMap<QString, QString>& texts);
    bool footerVisible() const { return m_footerVisible; }
    QString footerText(const QString& field) const { return m_footer.value(field); }
    int footerHeight() const;

Q_SIGNALS:
    void removeRequested();            // Ctrl+Del
    void moveRequested(int direction); // Ctrl+Up, Ctrl+Down
    void lockRequested(bool locked);   // the pop-up menu

protected:
    DatasetColumn layoutColumn(const GridLayout::Column& column) const override;
    bool isCustomField(const QString& field) const override;
    void paintCustomCell(QPainter* painter, const QRect& rect, int row, const QString& field,
                         const QColor& foreground) const override;
    bool opensFind(QChar typed) const override;
    QString findText(const QString& typed) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;

private:
    class Footer;
    void bindFlags();
    void placeFooter();
    bool poradiOrder() const;

    Footer* m_footerWidget;
    QMap<QString, QString> m_footer;
    bool m_footerVisible = false;
    bool m_placingFooter = false;
    int m_karta = -1, m_naklad = -1, m_zamek = -1, m_volitelna = -1;
};
