/*
 * Sums an offer's items by identifier code, shows the result in a modal dialog and turns the
 * user's choice back into marks on those items. ShowIdentifierBreakdown drives the path: it builds
 * the dataset, lends it to the window, runs the window and, after acceptance, hands the chosen
 * codes to MarkItemsByIdentifiers. Grid and footer work on that one dataset, so the rows marked in
 * it are both what the footer sums and what chosenCodes returns. The footer is a row of loose
 * labels that placeFooter aligns with the grid's header, so it has to run again whenever column
 * geometry or visibility changes.
 */
#include "offers/ui/TfrmRozpisIdentif.h"

#include "offers/IdentifierBreakdown.h"
#include "offers/ui/OfferItemDialogs.h"
#include "pricelist/PriceListColumns.h"
#include "store/AppState.h"
#include "store/DataAccess.h"
#include "store/Dataset.h"
#include "store/DatasetModel.h"
#include "store/DbError.h"
#include "store/FirmProfile.h"
#include "store/Ui.h"
#include "store/ui/ListGrid.h"
#include "store/ui/PurchasePriceAction.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/TfrmNapoveda.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char* const kHelpTopic = "pgRozpisIdentif.htm";
// The amount columns (a footer each), from the third column on.
const QStringList kAmountFields = {Col::NakCena, QStringLiteral("ProdBDPH"),
                                   QStringLiteral("ProdSDPH"), QStringLiteral("Zisk")};
// Index in breakdownColumns() of the first amount column. The amount columns must follow from here
// in the order of kAmountFields, because footer cell i is placed under column 2 + i: ProdSDPH has
// i = 2 and belongs to column 4.
const int kFirstAmountColumn = 2;

QList<DatasetColumn> breakdownColumns()
{
    // An invalid background, as for ProdBDPH, means no colour of its own; the constructor then
    // gives the matching footer cell the palette's Base colour.
    auto amount = [](const char* field, const char* title, QColor background) {
        DatasetColumn c;
        c.field = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.width = 90;
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.background = background;
        c.decimals = 2;
        c.thousands = true;
        c.sortable = false;
        return c;
    };
    DatasetColumn code;
    code.field = QStringLiteral("ZkrIdent");
    code.title = QStringLiteral("Zkratka");
    code.width = 75;
    code.sortable = false;
    DatasetColumn text;
    text.field = QStringLiteral("PopisIdent");
    text.title = QStringLiteral("Popis");
    text.width = 147;
    text.sortable = false;
    return {code,
            text,
            amount("NakCena", "Nák. cena ", QColor(255, 233, 213)),
            amount("ProdBDPH", "Bez DPH ", QColor()),
            amount("ProdSDPH", "S DPH ", QColor(221, 236, 236)),
            amount("Zisk", "Zisk ", QColor(208, 238, 209))};
}

} // namespace

TfrmRozpisIdentif::TfrmRozpisIdentif(Dataset& breakdown, QWidget* parent)
    : QDialog(parent), m_breakdown(breakdown)
{
    setObjectName(QStringLiteral("frmRozpisIdentif"));
    setWindowTitle(QStringLiteral("Rozpis identifikátorů"));
    installSmallDialogKeys(this);
    // findChild sees only an action that already exists as a child of this dialog, so the lookup
    // stands after installSmallDialogKeys. Without one, the columns are still set once in
    // showEvent.
    if (auto* prices = findChild<PurchasePriceAction*>())
        connect(prices, &PurchasePriceAction::displayChanged, this,
                [this] { applyPurchasePriceDisplay(); });

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("grRozpis"));
    m_grid->setDataset(&m_breakdown);
    m_grid->setColumns(breakdownColumns());
    m_grid->reload();

    // The footer: one right-aligned sum under each amount column, in its colour.
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("pnlSoucty"));
    const QList<DatasetColumn> columns = breakdownColumns();
    // Cells are created in the order of kAmountFields, so m_footerCells[i], kAmountFields[i] and
    // grid column kFirstAmountColumn + i stand for the same amount. They get no layout;
    // placeFooter sets their geometry.
    for (int i = 0; i < kAmountFields.size(); ++i) {
        auto* cell = new QLabel(m_footer);
        cell->setObjectName(QStringLiteral("lblSoucet") + kAmountFields[i]);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // A label does not fill its own background by default; without this the Window colour set
        // below would not show.
        cell->setAutoFillBackground(true);
        const QColor background = columns[kFirstAmountColumn + i].background;
        QPalette p = cell->palette();
        p.setColor(QPalette::Window,
                   background.isValid() ? background : palette().color(QPalette::Base));
        cell->setPalette(p);
        m_footerCells << cell;
    }
    // With no layout inside, the footer cannot take a height from its cells, so it is fixed here
    // and placeFooter stretches the cells to it.
    m_footer->setFixedHeight(fontMetrics().height() + 10);

    auto* sumWord = new QLabel(QStringLiteral("Součet"), this);
    QFont bold = sumWord->font();
    bold.setBold(true);
    sumWord->setFont(bold);
    auto* notEqual = new QLabel(QStringLiteral("nemusí souhlasit s celkovou cenou nabídky"), this);
    notEqual->setFont(bold);
    auto* cases =
        new QLabel(QStringLiteral("v těchto případech:\n"
                                  "- nabídka obsahuje jednu nebo více položek bez identifikátoru\n"
                                  "- nějaký identifikátor (uvedený na položce nabídky) má aktivní "
                                  "přepínač \"nepoužívat v rozpisu\"\n"
                                  "- některá položka v nabídce obsahuje více identifikátorů"),
                   this);
    cases->setObjectName(QStringLiteral("lblPripady"));
    cases->setWordWrap(true);
    auto* noteTop = new QHBoxLayout;
    noteTop->setSpacing(4);
    noteTop->addWidget(sumWord);
    noteTop->addWidget(notEqual);
    noteTop->addStretch(1);

    m_mark = makeDialogButton(this, QStringLiteral("Označit v nabídce"), "btnOznacit",
                              QStringLiteral("Označit vybrané identifikátory v nabídce (Enter)"));
    m_mark->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    auto* close = makeDialogButton(this, QStringLiteral("Zavřít"), "btnZavrit");
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto* help = makeDialogButton(this, QStringLiteral("Nápověda"), "btnNapoveda");
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    m_sum = new QCheckBox(QStringLiteral("součet ozn."), this);
    m_sum->setObjectName(QStringLiteral("chckSoucetOzn"));
    m_sum->setToolTip(QStringLiteral("Součtovat označené položky"));

    auto* side = new QVBoxLayout;
    side->addWidget(m_mark);
    side->addWidget(close);
    side->addWidget(help);
    side->addSpacing(12);
    side->addWidget(m_sum);
    side->addStretch(1);

    auto* left = new QVBoxLayout;
    // No gap, so the footer sits directly under the grid. Both share the same left edge, which the
    // x positions in placeFooter rely on.
    left->setSpacing(0);
    left->addWidget(m_grid, 1);
    left->addWidget(m_footer);
    left->addSpacing(8);
    left->addLayout(noteTop);
    left->addWidget(cases);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    connect(m_mark, &QPushButton::clicked, this, &QDialog::accept);
    // Activating a row acts as the mark button and obeys the same condition, so an empty list
    // cannot be accepted this way either.
    connect(m_grid, &ListGrid::activated, this, [this] {
        if (m_mark->isEnabled())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto openHelp = [this] { TfrmNapoveda::showTopic(QString::fromLatin1(kHelpTopic), this); };
    connect(help, &QPushButton::clicked, this, openHelp);
    auto* helpKey = new QAction(this);
    helpKey->setShortcut(QKeySequence(Qt::Key_F1));
    connect(helpKey, &QAction::triggered, this, openHelp);
    addAction(helpKey);
    connect(m_grid, &ListGrid::marksChanged, this, &TfrmRozpisIdentif::showFooter);
    connect(m_sum, &QCheckBox::toggled, this, &TfrmRozpisIdentif::showFooter);
    QHeaderView* header = m_grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &TfrmRozpisIdentif::placeFooter);
    connect(header, &QHeaderView::sectionMoved, this, &TfrmRozpisIdentif::placeFooter);
    connect(header, &QHeaderView::geometriesChanged, this, &TfrmRozpisIdentif::placeFooter);

    m_mark->setEnabled(m_breakdown.rowCount() > 0);
    showFooter();
    // Every column and the note fit without scrolling.
    int columnsWidth = 0;
    // The defined widths give 75 + 147 + 4 * 90 = 582 pixels. Hidden purchase columns do not
    // reduce this, as the definitions are added and not the header's current sizes.
    for (const DatasetColumn& c : columns)
        columnsWidth += c.width;
    m_grid->setMinimumWidth(columnsWidth + 2 * m_grid->frameWidth() + 24);
    int sideWidth = 0;
    // The loop's initializer list needs a single element type, hence the casts of the buttons and
    // the check box to QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(m_mark), static_cast<QWidget*>(close),
                       static_cast<QWidget*>(help), static_cast<QWidget*>(m_sum)})
        sideWidth = qMax(sideWidth, w->sizeHint().width());
    // The 40 covers the two outer margins and the spacing between the columns, 10 pixels each,
    // with 10 to spare.
    resize(m_grid->minimumWidth() + sideWidth + 40, 460);
}

// m_footerCells is a member and is destroyed before the QWidget base deletes the child widgets, so
// a late header or grid signal would reach showFooter or placeFooter with the list already gone.
TfrmRozpisIdentif::~TfrmRozpisIdentif()
{
    // The dialog's base hides the grid after the footer cells are gone: no more placing.
    m_grid->horizontalHeader()->disconnect(this);
    m_grid->disconnect(this);
}

// toggled fires only when the state changes, so showFooter is called directly to refresh the
// footer also when the box already had this state.
void TfrmRozpisIdentif::setSumMarked(bool on)
{
    m_sum->setChecked(on);
    showFooter();
}

bool TfrmRozpisIdentif::sumMarked() const
{
    return m_sum->isChecked();
}

QStringList TfrmRozpisIdentif::chosenCodes()
{
    // At eof there is no current row to fall back on, so nothing is marked and the returned list
    // is empty.
    if (m_breakdown.markedCount() == 0 && !m_breakdown.eof())
        m_breakdown.setMarked(m_breakdown.currentRow(), true);
    QStringList codes;
    for (int row : m_breakdown.markedRows())
        codes << m_breakdown.text(row, QStringLiteral("ZkrIdent"));
    return codes;
}

// The text includes the space showFooter appends: with no rows marked, a Czech locale gives "0,00
// ". A field that is not an amount column gives an empty string.
QString TfrmRozpisIdentif::footerText(const QString& field) const
{
    const int index = int(kAmountFields.indexOf(field));
    return index >= 0 ? m_footerCells[index]->text() : QString();
}

bool TfrmRozpisIdentif::isColumnShown(const QString& field) const
{
    const int column = m_grid->datasetModel()->columnOfField(field);
    return column >= 0 && !m_grid->isColumnHidden(column);
}

// The sums are recalculated even while the footer is hidden, so footerText follows the marks
// whatever the check box says. Marked rows with 100.50 and 20.25 give 120.75, written with the
// default locale's separators.
void TfrmRozpisIdentif::showFooter()
{
    m_footer->setVisible(m_sum->isChecked());
    const QLocale locale;
    const QList<int> marked = m_breakdown.markedRows();
    for (int i = 0; i < kAmountFields.size(); ++i) {
        double sum = 0;
        for (int row : marked)
            sum += m_breakdown.number(row, kAmountFields[i]);
        m_footerCells[i]->setText(locale.toString(sum, 'f', 2) + QLatin1Char(' '));
    }
    placeFooter();
}

void TfrmRozpisIdentif::placeFooter()
{
    const QHeaderView* header = m_grid->horizontalHeader();
    // Section positions count from the header's viewport, the cells from the grid's outer left
    // edge, so the frame and a visible vertical header are added. With a 1-pixel frame, no
    // vertical header, no scrolling and the defined widths, the NakCena cell starts at 1 + 75 +
    // 147 = 223.
    const int offset =
        m_grid->frameWidth() +
        (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    for (int i = 0; i < kAmountFields.size(); ++i) {
        const int column = kFirstAmountColumn + i;
        QLabel* cell = m_footerCells[i];
        // A cell follows its column, so the sums of purchase price and profit disappear together
        // with those columns.
        cell->setVisible(!header->isSectionHidden(column));
        cell->setGeometry(offset + header->sectionViewportPosition(column), 0,
                          header->sectionSize(column), m_footer->height());
    }
}

// One application-wide flag governs both NakCena and Zisk; the sale price columns are left alone.
// The footer is placed again at the end so its cells match the new column state.
void TfrmRozpisIdentif::applyPurchasePriceDisplay()
{
    const bool shown = app().purchasePricesShown;
    DatasetModel* model = m_grid->datasetModel();
    for (const char* field : {"NakCena", "Zisk"}) {
        const int column = model->columnOfField(QLatin1String(field));
        if (column >= 0)
            m_grid->setColumnHidden(column, !shown);
    }
    placeFooter();
}

// The constructor does not hide the purchase columns; that first happens here. The button and the
// sums are refreshed too, in case the dataset or its marks changed between construction and
// showing.
void TfrmRozpisIdentif::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_mark->setEnabled(m_breakdown.rowCount() > 0);
    applyPurchasePriceDisplay();
    showFooter();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// The base call comes first; the loose footer cells are then placed by hand, as no layout moves
// them.
void TfrmRozpisIdentif::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeFooter();
}

// Returns true only after the window was accepted and the items were marked. Cancelling, or a
// DbError while building the breakdown, which is reported here, returns false with no marking
// done.
bool ShowIdentifierBreakdown(Dataset& items, QWidget* parent)
{
    // Declared before the window, which keeps a reference to it: locals are destroyed in reverse
    // order, so the dataset outlives the window.
    Dataset breakdown;
    try {
        breakdown = BuildIdentifierBreakdown(items);
    } catch (const DbError& e) {
        reportEngineError(e);
        return false;
    }
    TfrmRozpisIdentif window(breakdown, parent);
    if (items.rowCount() > 0)
        window.setSumMarked(firmProfile().sumMarkedItems);
    const bool marked = ui().exec(window) == QDialog::Accepted;
    // Read back before the result is tested, so the check box state is kept after cancelling as
    // well.
    firmProfile().sumMarkedItems = window.sumMarked();
    if (!marked)
        return false;
    // chosenCodes may mark the current row, so it is called only after acceptance, while the
    // window still exists.
    MarkItemsByIdentifiers(items, window.chosenCodes());
    return true;
}

// The meta-object code lives with the class, so that a program takes only the windows it uses.
#include "moc_TfrmRozpisIdentif.cpp"
