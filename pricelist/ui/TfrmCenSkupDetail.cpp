/*
 * Edits a price group together with its price levels, working on a PriceGroupCard owned by the
 * caller. The head and the settings are copied into controls by loadControls and return to the
 * card only on OK, through storeControls. The levels go another way: each button changes
 * m_card.mtCenHladAdd at once, and refreshLevels then redraws the table from it. Table rows and
 * dataset rows therefore carry the same numbers, which currentLevelRow depends on. OK passes the
 * filled card to acceptPriceGroupCard and closes the window only when that agrees.
 */
#include "pricelist/ui/TfrmCenSkupDetail.h"

#include "pricelist/ui/PriceLevelDialogs.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/ui/AmountBox.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/WindowKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// The group code is entered in upper case.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The line edit takes over the text changed here, so small letters turn into capitals while
    // typing. Everything is acceptable, even an empty code; that is dealt with on OK.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The suffix is for display only; value() returns the bare number.
QDoubleSpinBox* percentEdit(QWidget* parent, const char* name)
{
    auto* e = new AmountBox(name, 2, parent);
    e->setRange(-999999.99, 999999.99);
    e->setSuffix(QStringLiteral(" %"));
    return e;
}

// The Czech format is fixed and does not follow the system settings: 12.5 gives "12,50"
// everywhere.
QString percentText(double value)
{
    return QLocale(QLocale::Czech, QLocale::CzechRepublic).toString(value, 'f', 2);
}

} // namespace

// The card is held by reference and must outlive the dialog. Changes to its levels are already in
// it when Storno is pressed, so a caller can tell a cancelled card only by the dialog's result.
TfrmCenSkupDetail::TfrmCenSkupDetail(PriceGroupCard& card, bool canSave, QWidget* parent)
    : QDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("frmCenSkupDetail"));
    setWindowTitle(QStringLiteral("Karta cenové skupiny"));

    m_zkratka = new QLineEdit(this);
    m_zkratka->setObjectName(QStringLiteral("edtZkratka"));
    m_zkratka->setMaxLength(10);
    m_zkratka->setValidator(new UpperCaseValidator(m_zkratka));
    m_zkratka->setMaximumWidth(140);
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(50);

    // The basic sale price of the group's items.
    auto* settings = new QGroupBox(QStringLiteral("Údaje vztažené k Základní prodejní ceně"), this);
    m_typCeny = new QComboBox(settings);
    m_typCeny->setObjectName(QStringLiteral("cbxTypCeny"));
    // The index is the stored sdph: 0 is false, 1 is true.
    m_typCeny->addItems({priceTypeText(false), priceTypeText(true)});
    m_zaok = new QComboBox(settings);
    m_zaok->setObjectName(QStringLiteral("cbxZaokrouhleni"));
    m_zaok->addItems(roundingTexts());
    m_marze = percentEdit(settings, "curMarze");
    m_rabat = percentEdit(settings, "curRabat");
    m_prepocitat = new QCheckBox(QStringLiteral("cenu automaticky přepočítat podle"), settings);
    m_prepocitat->setObjectName(QStringLiteral("chckPrepocitat"));
    m_typHodnoty = new QComboBox(settings);
    m_typHodnoty->setObjectName(QStringLiteral("cbxTypHodnoty"));
    // The index is stored as typHodnoty, so the order is fixed: 0 for the margin, 1 for the rabat.
    m_typHodnoty->addItems({QStringLiteral("pevné marže"), QStringLiteral("pevného rabatu")});
    m_vlastni =
        new QCheckBox(QStringLiteral("vlastní nastavení na každé položce v ceníku"), settings);
    m_vlastni->setObjectName(QStringLiteral("chckVlastniNastav"));
    connect(m_vlastni, &QCheckBox::toggled, this, [this] { updateSettingsBox(); });

    auto* settingsGrid = new QGridLayout(settings);
    settingsGrid->addWidget(new QLabel(QStringLiteral("Typ ceny"), settings), 0, 0);
    settingsGrid->addWidget(m_typCeny, 0, 1);
    settingsGrid->addWidget(new QLabel(QStringLiteral("Pevná marže"), settings), 0, 2);
    settingsGrid->addWidget(m_marze, 0, 3);
    settingsGrid->addWidget(new QLabel(QStringLiteral("Zaokrouhlení při výpočtu"), settings), 1, 0);
    settingsGrid->addWidget(m_zaok, 1, 1);
    settingsGrid->addWidget(new QLabel(QStringLiteral("Pevný rabat"), settings), 1, 2);
    settingsGrid->addWidget(m_rabat, 1, 3);
    auto* recompute = new QHBoxLayout;
    recompute->addWidget(m_prepocitat);
    recompute->addWidget(m_typHodnoty);
    recompute->addStretch(1);
    settingsGrid->addLayout(recompute, 2, 0, 1, 4);
    settingsGrid->addWidget(m_vlastni, 3, 0, 1, 4);

    // The group's price levels.
    m_levelBox = new QGroupBox(QStringLiteral("Cenové hladiny přiřazené k cenové skupině"), this);
    // The seven columns must agree with the header texts, the widths below and the column numbers
    // used in refreshLevels.
    m_levels = new QTableWidget(0, 7, m_levelBox);
    m_levels->setObjectName(QStringLiteral("grCenHladAdd"));
    m_levels->setHorizontalHeaderLabels(
        {QStringLiteral("P"), QStringLiteral("Zkratka"), QStringLiteral("Hodnota  %"),
         QStringLiteral("Typ "), QStringLiteral("Výchozí cena"), QStringLiteral("Zaokrouhlení"),
         QStringLiteral("Typ ceny")});
    const int widths[] = {24, 80, 80, 60, 100, 112, 75};
    for (int c = 0; c < 7; ++c)
        m_levels->setColumnWidth(c, widths[c]);
    // The last column fills the remaining space, so its width from the list is only a starting
    // value.
    m_levels->horizontalHeader()->setStretchLastSection(true);
    m_levels->verticalHeader()->hide();
    m_levels->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_levels->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_levels->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are for display only. Editing goes through the level card, which also leaves the
    // double click free to open it.
    m_levels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_levels->setMinimumSize(560, 120);

    auto makeButton = [this](const QString& text, const char* name, QWidget* parent) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter on OK, the default button, when one of these buttons has the focus.
        b->setAutoDefault(false);
        return b;
    };
    // Belongs to the dialog and not to m_levelBox: that box is hidden while the group has no
    // levels, and the first one could then never be added.
    m_pridatHlad = makeButton(QStringLiteral("Přidat cenovou hladinu"), "btnPridatHlad", this);
    m_upravit = makeButton(QStringLiteral("Upravit"), "btnUpravitHlad", m_levelBox);
    m_upravitPuvodni = makeButton(QStringLiteral("Upravit hodnoty původní cenové hladiny"),
                                  "btnUpravitPuvodni", m_levelBox);
    m_vyjmout = makeButton(QStringLiteral("Vyjmout"), "btnVyjmoutHlad", m_levelBox);
    connect(m_pridatHlad, &QPushButton::clicked, this,
            [this] { run(&TfrmCenSkupDetail::addLevel); });
    connect(m_upravit, &QPushButton::clicked, this, [this] { run(&TfrmCenSkupDetail::editLevel); });
    // A double click makes its row current first, so editLevel works on the row under the mouse.
    connect(m_levels, &QTableWidget::doubleClicked, this,
            [this] { run(&TfrmCenSkupDetail::editLevel); });
    connect(m_upravitPuvodni, &QPushButton::clicked, this,
            [this] { run(&TfrmCenSkupDetail::editOriginalLevel); });
    connect(m_vyjmout, &QPushButton::clicked, this,
            [this] { run(&TfrmCenSkupDetail::removeLevel); });

    auto* levelButtons = new QHBoxLayout;
    levelButtons->addWidget(m_upravit);
    levelButtons->addWidget(m_upravitPuvodni);
    levelButtons->addStretch(1);
    levelButtons->addWidget(m_vyjmout);
    auto* levelLayout = new QVBoxLayout(m_levelBox);
    levelLayout->addWidget(m_levels, 1);
    levelLayout->addLayout(levelButtons);

    auto* help = new QLabel(
        QStringLiteral("Značka v prvním sloupci (P) znamená, že hladina přebírá nastavení z "
                       "původní cenové hladiny a při její změně se upraví i zde. Tlačítkem "
                       "„Upravit“ změníte hodnoty hladiny jen v této cenové skupině, tlačítkem "
                       "„Upravit hodnoty původní cenové hladiny“ změníte samotnou cenovou "
                       "hladinu ve všech skupinách. Každá cenová skupina může obsahovat "
                       "neomezený počet hladin, max. však 3 fixní."),
        this);
    help->setObjectName(QStringLiteral("panNapoveda"));
    help->setWordWrap(true);
    help->setFrameShape(QFrame::StyledPanel);
    help->setMargin(6);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_ok->setDefault(true);
    // With canSave false the card can still be opened and read, but it cannot be confirmed.
    m_ok->setEnabled(canSave);
    auto* storno = new QPushButton(QStringLiteral("Storno"), this);
    storno->setObjectName(QStringLiteral("btnStorno"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    storno->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { run(&TfrmCenSkupDetail::okClicked); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);

    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("Zkratka"), m_zkratka);
    head->addRow(QStringLiteral("Název"), m_nazev);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_pridatHlad);
    addRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(settings);
    layout->addLayout(addRow);
    layout->addWidget(m_levelBox, 1);
    layout->addWidget(help);
    layout->addLayout(buttons);

    bindWindowKeys(this, QStringLiteral("pgCenSkup.htm"));
    // Both need the finished controls. Row 0 makes the first level current, so the level buttons
    // have a row to work on from the start.
    loadControls();
    refreshLevels(0);
}

void TfrmCenSkupDetail::loadControls()
{
    const PriceGroupValues& g = m_card.group;
    m_zkratka->setText(g.zkratka);
    m_nazev->setText(g.popis);
    m_typCeny->setCurrentIndex(g.sdph ? 1 : 0);
    // An unknown stored number selects the nearest entry instead of leaving the box without a
    // choice, which storeControls would write back as -1.
    m_zaok->setCurrentIndex(qBound(0, g.zaok, m_zaok->count() - 1));
    m_marze->setValue(g.marze);
    m_rabat->setValue(g.rabat);
    m_prepocitat->setChecked(g.prepocitat);
    m_typHodnoty->setCurrentIndex(qBound(0, g.typHodnoty, 1));
    m_vlastni->setChecked(g.vlastni);
    // setChecked sends no signal when the box already has that state, so the first update is made
    // by hand.
    updateSettingsBox();
}

// Until this runs, the head and the settings in m_card are still those the card was opened with.
// Anything that reads them from the card must come after it.
void TfrmCenSkupDetail::storeControls()
{
    PriceGroupValues& g = m_card.group;
    g.zkratka = m_zkratka->text();
    g.popis = m_nazev->text();
    g.sdph = m_typCeny->currentIndex() == 1;
    g.zaok = m_zaok->currentIndex();
    g.marze = m_marze->value();
    g.rabat = m_rabat->value();
    g.prepocitat = m_prepocitat->isChecked();
    g.typHodnoty = m_typHodnoty->currentIndex();
    g.vlastni = m_vlastni->isChecked();
}

void TfrmCenSkupDetail::updateSettingsBox()
{
    const bool own = m_vlastni->isChecked();
    // Goes through the direct children of the settings box, labels included, so a control added to
    // the box later is covered without a change here. Inner parts, such as the line edit of a spin
    // box, follow their parent. m_vlastni is left out because the user must be able to uncheck it.
    for (QWidget* w :
         m_vlastni->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != m_vlastni)
            w->setEnabled(!own);
}

// Redraws the whole table from the card's dataset and makes selectRow current. Any number is
// accepted, since it is bounded to the existing rows.
void TfrmCenSkupDetail::refreshLevels(int selectRow)
{
    const Dataset& t = m_card.mtCenHladAdd;
    const QIcon mark = style()->standardIcon(QStyle::SP_DialogApplyButton);
    // Removes surplus rows together with their items. In the rows that stay, setItem takes
    // ownership of the new item and deletes the old one.
    m_levels->setRowCount(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r) {
        const PriceLevelValues v = groupLevelAt(t, r);
        const QString fixed = QStringLiteral("[fixní]");
        auto* p = new QTableWidgetItem;
        if (t.boolean(r, QStringLiteral("Prevzato"))) {
            p->setIcon(mark);
            p->setToolTip(QStringLiteral("přebírá nastavení z původní cenové hladiny"));
        }
        // A fixed level shows "[fixní]" instead of its value, type and base price, because none of
        // them is used for it. Rounding and price type still apply and show their own texts.
        auto* hodnota = new QTableWidgetItem(v.isFixed() ? fixed : percentText(v.hodnota));
        hodnota->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_levels->setItem(r, 0, p);
        m_levels->setItem(r, 1, new QTableWidgetItem(v.zkratka));
        m_levels->setItem(r, 2, hodnota);
        m_levels->setItem(r, 3,
                          new QTableWidgetItem(v.isFixed() ? fixed : levelTypeText(v.typHodnoty)));
        m_levels->setItem(r, 4,
                          new QTableWidgetItem(v.isFixed() ? fixed : levelBaseText(v.vychCena)));
        m_levels->setItem(r, 5, new QTableWidgetItem(roundingText(v.zaok)));
        m_levels->setItem(r, 6, new QTableWidgetItem(priceTypeText(v.sdph)));
    }
    // With no levels the whole box disappears, the table and its buttons included.
    const bool any = t.rowCount() > 0;
    m_levelBox->setVisible(any);
    for (QPushButton* b : {m_upravit, m_upravitPuvodni, m_vyjmout})
        b->setEnabled(any);
    // After deleting the last of three levels, selectRow is 2 and two rows remain, so row 1 is
    // selected. A -1 from currentLevelRow selects row 0. The test for rows comes first because an
    // empty table has no valid upper bound.
    if (any)
        m_levels->selectRow(qBound(0, selectRow, t.rowCount() - 1));
}

int TfrmCenSkupDetail::currentLevelRow() const
{
    const int row = m_levels->currentRow();
    // Gives -1 both when no cell is current and when the row has no counterpart in the dataset, so
    // callers need only one test before they index it.
    return row >= 0 && row < m_card.mtCenHladAdd.rowCount() ? row : -1;
}

void TfrmCenSkupDetail::addLevel()
{
    const int row = currentLevelRow();
    // With no current row there is no code to hand over, and the chooser gets an empty one.
    const QString code = row >= 0 ? m_card.mtCenHladAdd.text(row, Col::Zkratka) : QString();
    if (ChoosePriceLevel(1, code, false, true) != QDialog::Accepted)
        return;
    Dataset& list = db().adqCenHlad;
    // The chooser can be confirmed on an empty list; then there is no row to read.
    if (list.eof())
        return;
    // The chosen level is the current row of the shared list, so it is read right after the
    // chooser closes. A negative result means there is no new row to select, and the row that was
    // current before stays selected.
    const int added =
        addLevelToGroupCard(m_card.mtCenHladAdd, readLevelValues(list, list.currentRow()));
    refreshLevels(added >= 0 ? added : row);
}

void TfrmCenSkupDetail::editLevel()
{
    const int row = currentLevelRow();
    if (row < 0)
        return;
    // Works on the group's own row; the level card is passed in as a function. The table is
    // redrawn whatever the outcome, so no result has to be tested.
    editGroupLevelRow(m_card.mtCenHladAdd, row, &showGroupLevelCard);
    refreshLevels(row);
}

void TfrmCenSkupDetail::editOriginalLevel()
{
    const int row = currentLevelRow();
    if (row < 0)
        return;
    // Takes the same row as editLevel but shows the card of the original price level, so the
    // change concerns the level itself and not just this group.
    editOriginalLevelOfRow(m_card.mtCenHladAdd, row, &showPriceLevelCard);
    refreshLevels(row);
}

void TfrmCenSkupDetail::removeLevel()
{
    const int row = currentLevelRow();
    if (row < 0)
        return;
    // Takes the level out of the group's card only; db().adqCenHlad is not touched.
    m_card.mtCenHladAdd.removeRow(row);
    // The following level has moved up to this number and becomes current, so repeated clicks
    // remove one level after another.
    refreshLevels(row);
}

void TfrmCenSkupDetail::okClicked()
{
    // Must come first, because the check reads m_card and not the controls.
    storeControls();
    const bool accepted = acceptPriceGroupCard(m_card);
    // Done for both outcomes, so a refused card also shows the code in the form that was checked.
    m_zkratka->setText(m_card.group.zkratka); // trimmed
    if (!accepted) {
        // The window stays open with the table redrawn on the same level. The focus moves only
        // when the code is missing; after another refusal it stays where it was.
        refreshLevels(currentLevelRow());
        if (m_card.group.zkratka.isEmpty())
            m_zkratka->setFocus();
        return;
    }
    accept();
}

// The common way in for OK, the level buttons and the double click: each passes a member function,
// and runCommand calls it on this window. A new button should be connected through here too, so
// that its action runs under the same handling.
void TfrmCenSkupDetail::run(void (TfrmCenSkupDetail::*action)())
{
    runCommand([this, action] { (this->*action)(); });
}
