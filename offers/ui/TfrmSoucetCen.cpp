/*
 * Displays offer totals that were computed before the window opened; it runs no query of its own.
 * The constructor keeps its own copy of the sums, and each choice in the list makes showGroup
 * write one group of that copy into the labels. Separately, a change of the purchase price display
 * makes applyPurchasePriceDisplay show or hide the profit row. The two paths are independent, so
 * the labels hold the right texts whether or not the profit is visible.
 */
#include "offers/ui/TfrmSoucetCen.h"

#include "store/AppState.h"
#include "store/DatasetModel.h"
#include "store/ui/PurchasePriceAction.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSoucetCen::TfrmSoucetCen(const OfferSums& sums, QWidget* parent) : QDialog(parent), m_sums(sums)
{
    setObjectName(QStringLiteral("frmSoucetCen"));
    setWindowTitle(QStringLiteral("Součet cen"));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("cbSoucetPro"));
    // The order is part of the logic: showGroup uses the position as an index, so the first entry
    // stands for all offers and entry n for byState[n - 1]. A text inserted or moved here would
    // show the sums of another state.
    m_group->addItems({QStringLiteral("všechny nabídky"),
                       QStringLiteral("rozpracované (zatím neodeslané)"),
                       QStringLiteral("odeslané (čekáme na vyjádření odběratele)"),
                       QStringLiteral("korekce (dodatečná úprava)"),
                       QStringLiteral("uzavřené (odběratel nabídku akceptoval)"),
                       QStringLiteral("bez reakce (vyhrála konkurence ?)"),
                       QStringLiteral("zamítnuté (nechceme pokračovat, jiný důvod)"),
                       QStringLiteral("stornované")});
    grid->addWidget(new QLabel(QStringLiteral("Zobrazit součet pro"), this), 0, 0);
    grid->addWidget(m_group, 0, 1);

    // The value labels share one look, and the name given here becomes the object name by which a
    // label can be found.
    auto value = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    m_count = value("lblPocet");
    m_withoutVat = value("lblCelkemBDPH");
    m_withVat = value("lblCelkem");
    m_profit = value("lblZisk");
    m_profitLabel = new QLabel(QStringLiteral("Celkem zisk"), this);
    grid->addWidget(new QLabel(QStringLiteral("Počet"), this), 1, 0);
    grid->addWidget(m_count, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Celkem bez DPH"), this), 2, 0);
    grid->addWidget(m_withoutVat, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Celkem s DPH"), this), 3, 0);
    grid->addWidget(m_withVat, 3, 1);
    grid->addWidget(m_profitLabel, 4, 0);
    grid->addWidget(m_profit, 4, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnZavrit"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    auto* prices = new PurchasePriceAction(this);
    connect(prices, &PurchasePriceAction::displayChanged, this,
            [this] { applyPurchasePriceDisplay(); });
    // Connected only now because filling an empty list selects its first entry and signals it. Had
    // the connection been made before addItems, showGroup would have run before the labels
    // existed.
    connect(m_group, &QComboBox::currentIndexChanged, this, &TfrmSoucetCen::showGroup);

    m_group->setCurrentIndex(0);
    // Entry 0 is already current, so setCurrentIndex emits no signal and the labels have to be
    // filled by this direct call.
    showGroup(0);
    applyPurchasePriceDisplay();
    setMinimumWidth(460);
}

QString TfrmSoucetCen::amountText(long double value)
{
    // The narrowing to double affects just the displayed text; the stored sums stay as they are.
    return DatasetModel::formatNumber(double(value), 2, true);
}

void TfrmSoucetCen::showGroup(int entry)
{
    // Entries are one ahead of byState, so an entry equal to its size is still valid: with seven
    // states, entry 7 reads byState[6]. The -1 of a list without a choice is ignored and the old
    // texts stay.
    if (entry < 0 || entry > int(m_sums.byState.size()))
        return;
    const OfferSums::Group& g = entry == 0 ? m_sums.all : m_sums.byState[size_t(entry - 1)];
    m_count->setText(QString::number(g.count));
    m_withoutVat->setText(amountText(g.withoutVat));
    m_withVat->setText(amountText(g.withVat));
    m_profit->setText(amountText(g.profit));
}

// Caption and amount are hidden together. showGroup writes the profit text even while it is
// hidden, so showing it again needs no refill.
void TfrmSoucetCen::applyPurchasePriceDisplay()
{
    const bool shown = app().purchasePricesShown;
    m_profitLabel->setVisible(shown);
    m_profit->setVisible(shown);
}

QString TfrmSoucetCen::countText() const
{
    return m_count->text();
}
QString TfrmSoucetCen::withoutVatText() const
{
    return m_withoutVat->text();
}
QString TfrmSoucetCen::withVatText() const
{
    return m_withVat->text();
}
QString TfrmSoucetCen::profitText() const
{
    return m_profit->text();
}
bool TfrmSoucetCen::profitShown() const
{
    // isHidden tells whether the label itself was hidden. isVisible would also be false as long as
    // the window has not been shown.
    return !m_profit->isHidden();
}
