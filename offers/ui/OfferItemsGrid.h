#pragma once

#include "store/GridLayout.h"

#include <QTableView>

class Dataset;
class DatasetModel;
class QLineEdit;
class QMenu;

// The offer card's items grid: the three frozen icon columns "C" (taken from the
// price list), "N" (cost item) and "I" (locked), then the columns of the saved
// layout. Cost items are red (white on maroon as the current row), marked rows
// white on grey (white on navy as the current row), an empty level shows
// "<zákl. prodejní>". Rows are marked by Ctrl+click, Space, Insert, Ctrl+plus and
// Ctrl+minus; typing opens the quick find on the current order (digits only while
// the order is "Poradi"). The footer row shows the sums the window gives it.
class OfferItemsGrid : public QTableView {
    Q_OBJECT
public:
    explicit OfferItemsGrid(QWidget* parent = nullptr);
    ~OfferItemsGrid() override;

    void setDataset(Dataset* dataset);
    DatasetModel* datasetModel() const;
    void applyLayout(const GridLayout& layout);
    QList<GridLayout::Saved> savedLayout() const;

    // The dataset changed: start anew on its current row.
    void reload();
    // Selects the dataset's current row.
    void showCurrentRow();
    // Columns whose values go blank (the purchase-price display).
    void setBlankedFields(const QStringList& fields);

    // The footer (hidden when `texts` is empty): one text per field, right-aligned
    // under its column.
    void setFooter(const QMap<QString, QString>& texts);
    bool footerVisible() const { return m_footerVisible; }
    QString footerText(const QString& field) const { return m_footer.value(field); }

    void markAll();
    void clearMarks();
    void toggleMark(int row);

    // Quick find.
    QLineEdit* findBox() const { return m_findBox; }
    bool isFindOpen() const;
    void openFind(const QString& text);
    void closeFind();
    QMenu* contextMenu() const { return m_menu; }
    int footerHeight() const;

Q_SIGNALS:
    void activated();                  // Enter, double click
    void removeRequested();            // Ctrl+Del
    void moveRequested(int direction); // Ctrl+Up, Ctrl+Down
    void lockRequested(bool locked);   // the pop-up menu
    void sortRequested(const QString& field);
    void marksChanged();
    void rowMoved();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Model;
    class Delegate;
    class Footer;
    void placeFooter();
    void placeFindBox();
    void locateFindText(const QString& text);
    bool poradiOrder() const;

    Dataset* m_dataset = nullptr;
    Model* m_model;
    Delegate* m_delegate;
    Footer* m_footerWidget;
    QMenu* m_menu;
    QMap<QString, QString> m_footer;
    bool m_footerVisible = false;
    int m_syncing = 0;
    QLineEdit* m_findBox = nullptr;
};
