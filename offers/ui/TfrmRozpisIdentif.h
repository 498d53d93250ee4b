#pragma once

#include <QDialog>
#include <QList>

class Dataset;
class ListGrid;
class QCheckBox;
class QLabel;
class QPushButton;

// The identifier breakdown "Rozpis identifikátorů": the offer's items summed by
// identifier code. The user marks codes and closes the window with "Označit
// v nabídce" to mark the items carrying them on the offer card.
class TfrmRozpisIdentif : public QDialog {
    Q_OBJECT
public:
    // `breakdown` (from BuildIdentifierBreakdown) is not owned.
    explicit TfrmRozpisIdentif(Dataset& breakdown, QWidget* parent = nullptr);
    ~TfrmRozpisIdentif() override;

    // "součet ozn.": the footer sums of the marked rows shown.
    void setSumMarked(bool on);
    bool sumMarked() const;
    // The codes to mark on the card: those of the marked rows, or of the current
    // row when none is marked (which it then marks).
    QStringList chosenCodes();

    ListGrid* grid() const { return m_grid; }
    QPushButton* markButton() const { return m_mark; }
    // The footer text of an amount column ("NakCena", "ProdBDPH", "ProdSDPH", "Zisk").
    QString footerText(const QString& field) const;
    bool isColumnShown(const QString& field) const;

    void applyPurchasePriceDisplay();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFooter();
    void placeFooter();

    Dataset& m_breakdown;
    ListGrid* m_grid;
    QWidget* m_footer;
    QList<QLabel*> m_footerCells; // one per amount column
    QPushButton* m_mark;
    QCheckBox* m_sum;
};
