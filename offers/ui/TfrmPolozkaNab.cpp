/*
 * Runs the card of one offer item: the user edits texts, prices, discount, quantity and print
 * flags, and the dependent prices, margin and profit follow at once. load() fills m_item and the
 * controls, react() reads the inputs back into m_item, calculates and shows the results, and
 * item() hands over the finished item after accept(). While m_updating is not zero the calculation
 * handlers ignore signals, so showing a result does not start another calculation. m_levels runs
 * parallel to the entries of the price-level list. load() has to come before showing, because
 * showEvent() recalculates from the controls and takes the snapshot that reject() uses.
 */
#include "offers/ui/TfrmPolozkaNab.h"

#include "pricelist/ui/IdentifierDialogs.h"
#include "store/AppState.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/DbError.h"
#include "store/FirmSettings.h"
#include "store/Shell.h"
#include "store/Ui.h"
#include "store/ui/AmountBox.h"
#include "store/ui/PurchasePriceAction.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/TfrmNapoveda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace {

// The position matters: readInputs() takes index 1 as a price with tax and anything else as a
// price without it.
const QStringList kPriceTypes = {QStringLiteral("bez daně"), QStringLiteral("s daní")};
// The index itself is kept in the item's zaok (0, 1 or 2), so reordering the entries would change
// the meaning of stored items. A new entry also needs the upper bound in showValues() raised.
const QStringList kRoundings = {QStringLiteral("nezaokrouhlovat"), QStringLiteral("na koruny"),
                                QStringLiteral("na desetníky")};
// Display text only. item() stores the abbreviation from the level row, which is empty for the
// basic level, and not this caption.
const QString kBasicLevel = QStringLiteral("<základní prodejní>");
const char* const kHelpTopic = "pgNovaPol.htm";
const QColor kSummaryColour(0, 64, 128);

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// A limit of zero or less keeps QLineEdit's own maximum. setText() also cuts at the limit, and
// item() reads the texts back from the fields, so the limit applies to loaded values as well as
// typed ones.
QLineEdit* lineEdit(const char* name, int limit, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (limit > 0)
        e->setMaxLength(limit);
    return e;
}

// The entries are added before connectReactions() runs, so filling the list here starts no
// calculation.
QComboBox* comboBox(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

// A number cell of the summary: right-aligned, framed, on the base colour.
QLabel* summaryCell(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Measured on a sample with a sign, nine integer digits and four decimals in the cell's own
    // font, so that results up to that size do not change the column width.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("-999 999 999,0000")) +
                       12);
    // A QLabel does not paint its background by itself; without this the Base role set next would
    // have no visible effect.
    l->setAutoFillBackground(true);
    l->setBackgroundRole(QPalette::Base);
    l->setMargin(2);
    return l;
}

// A push button in a QDialog is an auto-default button unless told otherwise, so Enter could open
// the calculator instead of confirming the card. Without focus the button is also skipped by Tab,
// and a click leaves the focus in the field being edited.
QPushButton* calculatorButton(const char* name, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("%"), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("%")) + 20);
    return b;
}

// Does not block valueChanged. Callers raise m_updating first, otherwise the write would come back
// through react().
void setBox(AmountBox* box, double value)
{
    box->setValue(value);
}

// Rounds halves away from zero. With 2 decimals 0.004 becomes 0.4, then 0, so showColours() treats
// such a residue as no profit at all.
double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

TfrmPolozkaNab::TfrmPolozkaNab(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPolozkaNab"));
    setWindowTitle(QStringLiteral("Položka nabídky"));
    installSmallDialogKeys(this);
    // Looked up after installSmallDialogKeys(), since nothing earlier in this constructor could
    // have added the action. Without one, the display is still brought up to date by showEvent()
    // and changeEvent().
    if (auto* prices = findChild<PurchasePriceAction*>())
        connect(prices, &PurchasePriceAction::displayChanged, this,
                [this] { applyPurchasePriceDisplay(); });

    // The panels are built in this order for two reasons: creation order is Tab order, and
    // buildPrices() assigns m_purchaseParts while buildSummary() only appends to it.
    QWidget* description = buildDescription();
    QWidget* prices = buildPrices();
    QWidget* summary = buildSummary();
    QWidget* printing = buildPrinting();

    auto* calculator = makeDialogButton(this, QStringLiteral("Kalkulačka"), "btnKalkulacka");
    auto* help = makeDialogButton(this, QStringLiteral("Nápověda"), "btnNapoveda");
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    const auto [ok, storno] = makeOkStornoButtons(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calculator);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(storno);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(summary);
    right->addWidget(printing);
    right->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(10);
    middle->addWidget(prices, 1);
    middle->addLayout(right, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(description);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TfrmPolozkaNab::accept);
    connect(storno, &QPushButton::clicked, this, &TfrmPolozkaNab::reject);
    connect(calculator, &QPushButton::clicked, this, [] { RunCalculator(); });
    auto openHelp = [this] { TfrmNapoveda::showTopic(QString::fromLatin1(kHelpTopic), this); };
    connect(help, &QPushButton::clicked, this, openHelp);

    // Makes a shortcut owned by the dialog. It works wherever the focus is inside the window, also
    // in a text field.
    auto key = [this](int keyCode, auto&& run) {
        auto* shortcut = new QShortcut(QKeySequence(keyCode), this);
        connect(shortcut, &QShortcut::activated, this, run);
    };
    key(Qt::Key_F1, openHelp);
    key(Qt::Key_F3, [this] { editIdentifiers(); });
    // The fields must already exist here, because the pointers are copied into the list at this
    // point; the builders therefore run earlier.
    const QList<QPair<int, QWidget*>> focusKeys = {
        {Qt::Key_F5, m_marze},   {Qt::Key_F6, m_rabat},     {Qt::Key_F7, m_sleva},
        {Qt::Key_F9, m_nakCena}, {Qt::Key_F11, m_prodCena}, {Qt::Key_F12, m_pocet}};
    for (const auto& [code, target] : focusKeys) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        QWidget* field = target;
        key(code, [field] {
            // The margin, rabat and purchase price fields are hidden while purchase prices are not
            // shown; their keys then do nothing instead of moving the focus to an invisible field.
            if (field->isVisible() && field->isEnabled()) {
                field->setFocus(Qt::ShortcutFocusReason);
                // Selecting the content lets the next typed digit replace the old value.
                if (auto* box = qobject_cast<AmountBox*>(field))
                    box->selectAll();
            }
        });
    }

    // Comes after the builders, because it connects the controls they create.
    connectReactions();
    reset(false);
    m_item = OfferItem();
}

// Builds the panel with the texts of the item. None of these fields takes part in the price
// calculation, so they have no reactions; showTexts() fills them and item() reads them.
QWidget* TfrmPolozkaNab::buildDescription()
{
    auto* box = new QGroupBox(QStringLiteral("Položka"), this);
    box->setObjectName(QStringLiteral("gbPolozka"));
    m_popis = lineEdit("edtPopis", 50, box);
    // Created in the order they are shown, which is the order Tab takes.
    m_katalog = lineEdit("edtKatalog", 20, box);
    m_zkratka = lineEdit("edtZkratka", 20, box);
    m_plu = lineEdit("edtPLU", 6, box);
    m_barCode = lineEdit("edtBarCode", 20, box);
    m_identif = lineEdit("edtIdentif", 255, box);
    // The identifiers change only through editIdentifiers(), opened by the button beside the field
    // or by F3. The window colour set below makes the field look read-only.
    m_identif->setReadOnly(true);
    QPalette ro = m_identif->palette();
    ro.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_identif->setPalette(ro);
    auto* identifButton = new QToolButton(box);
    identifButton->setObjectName(QStringLiteral("btnIdentif"));
    identifButton->setText(QStringLiteral("..."));
    identifButton->setToolTip(QStringLiteral("Úprava identifikátorů (F3)"));
    identifButton->setFocusPolicy(Qt::NoFocus);
    connect(identifButton, &QToolButton::clicked, this, &TfrmPolozkaNab::editIdentifiers);
    m_poznamka = new QPlainTextEdit(box);
    m_poznamka->setObjectName(QStringLiteral("memPoznamka"));
    // Tab leaves the note for the next control; a plain text editor would insert a tab character
    // instead.
    m_poznamka->setTabChangesFocus(true);
    m_poznamka->setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);

    auto* identifRow = new QHBoxLayout;
    identifRow->setSpacing(2);
    identifRow->addWidget(m_identif, 1);
    identifRow->addWidget(identifButton);

    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(5);
    g->addWidget(label(QStringLiteral("Popis položky"), m_popis, box), 0, 0);
    g->addWidget(m_popis, 0, 1, 1, 5);
    g->addWidget(label(QStringLiteral("Katalog"), m_katalog, box), 1, 0);
    g->addWidget(m_katalog, 1, 1);
    g->addWidget(label(QStringLiteral("Zkratka (alternativní Katalog)"), m_zkratka, box), 1, 2);
    g->addWidget(m_zkratka, 1, 3);
    g->addWidget(label(QStringLiteral("PLU"), m_plu, box), 1, 4);
    g->addWidget(m_plu, 1, 5);
    g->addWidget(label(QStringLiteral("Čárový kód"), m_barCode, box), 2, 0);
    g->addWidget(m_barCode, 2, 1);
    g->addWidget(label(QStringLiteral("Identifikátory"), m_identif, box), 2, 2);
    g->addLayout(identifRow, 2, 3, 1, 3);
    g->addWidget(label(QStringLiteral("Poznámka"), m_poznamka, box), 3, 0, Qt::AlignTop);
    g->addWidget(m_poznamka, 3, 1, 1, 5);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);
    m_plu->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMM")) + 12);
    return box;
}

// Builds the panel with the inputs of the calculation. The rate list stays empty here, because its
// entries depend on the offer and come from fillRates() during load().
QWidget* TfrmPolozkaNab::buildPrices()
{
    auto* box = new QGroupBox(QStringLiteral("Cena a množství"), this);
    box->setObjectName(QStringLiteral("gbCena"));
    m_nakCena = new AmountBox("curNakCena", 4, box);
    m_nakCenaCalc = calculatorButton(
        "btnNakCenaKalk", QStringLiteral("Úprava nákupní ceny pomocí % kalkulačky"), box);
    m_sazba = comboBox("cbxSazbaDPH", {}, box);
    m_prodCena = new AmountBox("curProdCena", 4, box);
    m_prodCenaCalc = calculatorButton(
        "btnProdCenaKalk", QStringLiteral("Úprava prodejní ceny pomocí % kalkulačky"), box);
    m_typCeny = comboBox("cbxTypCeny", kPriceTypes, box);
    m_cenHlad = comboBox("cbxCenHlad", {kBasicLevel}, box);
    m_neexistuje = new QLabel(QStringLiteral("[neexistuje]"), box);
    m_neexistuje->setObjectName(QStringLiteral("lblNeexistuje"));
    m_neexistuje->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    m_zaok = comboBox("cbxZaokrouhleni", kRoundings, box);
    m_marze = new AmountBox("curMarze", 2, box);
    m_rabat = new AmountBox("curRabat", 2, box);
    m_sleva = new AmountBox("curSleva", 2, box);
    m_prodCenaPo = new AmountBox("curProdCenaPoSleve", 4, box);
    // A result: showValues() writes it from the item and readInputs() does not read it.
    m_prodCenaPo->setDisplayOnly();
    m_pocet = new AmountBox("curPocetMj", 4, box);
    m_textMj = lineEdit("edtTextMj", 10, box);
    m_textMj->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMM")) + 12);

    QLabel* nakLabel = label(QStringLiteral("Nákupní cena bez DPH"), m_nakCena, box);
    QLabel* nakUnit = new QLabel(QStringLiteral("Kč"), box);
    QLabel* marzeLabel = label(QStringLiteral("Marže %"), m_marze, box);
    QLabel* rabatLabel = label(QStringLiteral("Rabat %"), m_rabat, box);
    auto* pocetLabel = label(QStringLiteral("Počet m.j. *"), m_pocet, box);
    QFont boldFont = pocetLabel->font();
    boldFont.setBold(true);
    pocetLabel->setFont(boldFont);
    auto* pocetHint =
        new QLabel(QStringLiteral("* zadejte počet m.j., který chcete vložit do nabídky"), box);
    pocetHint->setObjectName(QStringLiteral("lblPocetMjNapoveda"));
    pocetHint->setWordWrap(true);
    pocetHint->setStyleSheet(QStringLiteral("QLabel { color: #505050; }"));

    auto* levelRow = new QHBoxLayout;
    levelRow->setSpacing(6);
    levelRow->addWidget(m_cenHlad, 1);
    levelRow->addWidget(m_neexistuje);

    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(5);
    int row = 0;
    g->addWidget(nakLabel, row, 0);
    g->addWidget(m_nakCena, row, 1);
    g->addWidget(nakUnit, row, 2);
    g->addWidget(m_nakCenaCalc, row, 3);
    ++row;
    g->addWidget(label(QStringLiteral("DPH %"), m_sazba, box), row, 0);
    g->addWidget(m_sazba, row, 1);
    ++row;
    g->addWidget(label(QStringLiteral("Prodejní cena"), m_prodCena, box), row, 0);
    g->addWidget(m_prodCena, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Kč"), box), row, 2);
    g->addWidget(m_prodCenaCalc, row, 3);
    ++row;
    g->addWidget(label(QStringLiteral("Typ ceny"), m_typCeny, box), row, 0);
    g->addWidget(m_typCeny, row, 1);
    ++row;
    g->addWidget(label(QStringLiteral("Cenová hladina"), m_cenHlad, box), row, 0);
    g->addLayout(levelRow, row, 1, 1, 3);
    ++row;
    g->addWidget(label(QStringLiteral("Zaokrouhlení při výpočtu"), m_zaok, box), row, 0);
    g->addWidget(m_zaok, row, 1);
    ++row;
    g->addWidget(marzeLabel, row, 0);
    g->addWidget(m_marze, row, 1);
    ++row;
    g->addWidget(rabatLabel, row, 0);
    g->addWidget(m_rabat, row, 1);
    ++row;
    g->addWidget(label(QStringLiteral("Sleva v %"), m_sleva, box), row, 0);
    g->addWidget(m_sleva, row, 1);
    ++row;
    g->addWidget(label(QStringLiteral("Výsledná prod. cena"), m_prodCenaPo, box), row, 0);
    g->addWidget(m_prodCenaPo, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Kč"), box), row, 2);
    ++row;
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    g->addWidget(line, row, 0, 1, 4);
    ++row;
    g->addWidget(pocetLabel, row, 0);
    g->addWidget(m_pocet, row, 1);
    ++row;
    g->addWidget(label(QStringLiteral("Text m.j."), m_textMj, box), row, 0);
    g->addWidget(m_textMj, row, 1);
    ++row;
    g->addWidget(pocetHint, row, 0, 1, 4);
    g->setColumnStretch(1, 1);
    // The empty row under the last one takes the spare height, so the fields stay together at the
    // top.
    g->setRowStretch(row + 1, 1);

    // Everything that applyPurchasePriceDisplay() hides. Margin and rabat belong here too, since
    // the purchase price could be worked out from them and the sale price. This is an assignment,
    // so it would drop parts that were added earlier.
    m_purchaseParts = {nakLabel,   m_nakCena, nakUnit,    m_nakCenaCalc,
                       marzeLabel, m_marze,   rabatLabel, m_rabat};
    return box;
}

// Builds the panel of results: prices per unit and for the whole item, without and with tax, and
// the profits. Nothing is read back from here; showValues() fills it from m_item.
QWidget* TfrmPolozkaNab::buildSummary()
{
    m_summary = new QGroupBox(QStringLiteral("Ceny - souhrn"), this);
    m_summary->setObjectName(QStringLiteral("gbSouhrn"));
    m_bdphMJ = summaryCell("lblPCBDPHMJ", m_summary);
    m_sdphMJ = summaryCell("lblPCSDPHMJ", m_summary);
    m_bdphPol = summaryCell("lblPCBDPHPOL", m_summary);
    m_sdphPol = summaryCell("lblPCSDPHPOL", m_summary);
    m_ziskMJ = new AmountBox("curZiskZaMj", 2, m_summary);
    m_ziskMJ->setDisplayOnly();
    m_ziskPol = new AmountBox("curZiskZaPol", 2, m_summary);
    m_ziskPol->setDisplayOnly();

    auto* perUnit = new QLabel(QStringLiteral("Za m.j."), m_summary);
    m_perItemTitle = new QLabel(QStringLiteral(" Za položku"), m_summary);
    m_perItemTitle->setObjectName(QStringLiteral("lblZaPolozku"));
    auto* net = new QLabel(QStringLiteral("Bez DPH"), m_summary);
    auto* gross = new QLabel(QStringLiteral("Včetně DPH"), m_summary);
    for (QLabel* l : {net, gross})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = perUnit->font();
    bold.setBold(true);
    for (QLabel* l : {perUnit, m_perItemTitle, net, gross})
        l->setFont(bold);

    auto* ziskMJLabel = label(QStringLiteral("Zisk za m.j."), m_ziskMJ, m_summary);
    auto* ziskPolLabel = label(QStringLiteral("Zisk za položku"), m_ziskPol, m_summary);
    auto* ziskMJUnit = new QLabel(QStringLiteral("Kč"), m_summary);
    auto* ziskPolUnit = new QLabel(QStringLiteral("Kč"), m_summary);

    auto* g = new QGridLayout(m_summary);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(5);
    g->addWidget(net, 0, 1);
    g->addWidget(gross, 0, 2);
    g->addWidget(perUnit, 1, 0);
    g->addWidget(m_bdphMJ, 1, 1);
    g->addWidget(m_sdphMJ, 1, 2);
    g->addWidget(m_perItemTitle, 2, 0);
    g->addWidget(m_bdphPol, 2, 1);
    g->addWidget(m_sdphPol, 2, 2);
    auto* profits = new QGridLayout;
    profits->setHorizontalSpacing(8);
    profits->addWidget(ziskMJLabel, 0, 0);
    profits->addWidget(m_ziskMJ, 0, 1);
    profits->addWidget(ziskMJUnit, 0, 2);
    profits->addWidget(ziskPolLabel, 1, 0);
    profits->addWidget(m_ziskPol, 1, 1);
    profits->addWidget(ziskPolUnit, 1, 2);
    profits->setColumnStretch(3, 1);
    g->addLayout(profits, 3, 0, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    // Profit is hidden with the purchase price, since the sale price less the profit would reveal
    // it. Appending keeps the parts that buildPrices() put in.
    m_purchaseParts << ziskMJLabel << m_ziskMJ << ziskMJUnit << ziskPolLabel << m_ziskPol
                    << ziskPolUnit;
    return m_summary;
}

QWidget* TfrmPolozkaNab::buildPrinting()
{
    auto* box = new QGroupBox(QStringLiteral("Tisk a hromadné cenové operace"), this);
    box->setObjectName(QStringLiteral("gbTisk"));
    m_poradi = new QSpinBox(box);
    m_poradi->setObjectName(QStringLiteral("edtPoradi"));
    // The same limits as in showTexts(), which fits the stored order into them before setting it.
    m_poradi->setRange(1, 999999999);
    m_poradi->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_poradi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_poradi->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("999999999")) + 16);
    m_costBar = new QFrame(box);
    m_costBar->setObjectName(QStringLiteral("pnlNakladova"));
    m_costBar->setFixedWidth(6);
    // The palette colour set below is painted only with this on. showColours() decides whether the
    // bar is visible.
    m_costBar->setAutoFillBackground(true);
    QPalette red = m_costBar->palette();
    red.setColor(QPalette::Window, Qt::red);
    m_costBar->setPalette(red);
    m_naklad =
        new QCheckBox(QStringLiteral("položka ovlivňuje cenu dokladu, ale netiskne se"), box);
    m_naklad->setObjectName(QStringLiteral("chckNakladPol"));
    // Optional: priced and printed in its own section, outside the offer's totals.
    m_volitelna = new QCheckBox(QStringLiteral("volitelná položka"), box);
    m_volitelna->setObjectName(QStringLiteral("chckVolitelna"));
    m_volitelna->setToolTip(QStringLiteral("Položka se tiskne zvlášť jako volitelná a nezapočítává "
                                           "se do celkové ceny nabídky"));
    auto* bulk = new QLabel(QStringLiteral("Hromadné cenové operace"), box);
    m_ignor = new QCheckBox(QStringLiteral("ignorovat (zamknout)"), box);
    m_ignor->setObjectName(QStringLiteral("chckIgnorovatHr"));

    auto* poradiRow = new QHBoxLayout;
    poradiRow->setSpacing(6);
    poradiRow->addWidget(m_poradi);
    poradiRow->addWidget(m_costBar);
    poradiRow->addStretch(1);
    auto* bulkRow = new QHBoxLayout;
    bulkRow->addWidget(bulk);
    bulkRow->addSpacing(6);
    bulkRow->addWidget(m_ignor);
    bulkRow->addStretch(1);

    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(5);
    g->addWidget(label(QStringLiteral("Pořadí při tisku"), m_poradi, box), 0, 0);
    g->addLayout(poradiRow, 0, 1);
    g->addWidget(m_naklad, 1, 0, 1, 2);
    g->addWidget(m_volitelna, 2, 0, 1, 2);
    g->addLayout(bulkRow, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    return box;
}

// The common path of a user's change: read all inputs, calculate, show the results. source is the
// control being edited and is left alone by showValues(), so the text and cursor are not disturbed
// during typing; null means that every control may be rewritten. Changes made while m_updating is
// raised come from the program and are ignored.
template <typename F> void TfrmPolozkaNab::react(QWidget* source, F&& calculation)
{
    if (m_updating)
        return;
    readInputs();
    calculation();
    showValues(source);
}

void TfrmPolozkaNab::connectReactions()
{
    // Left with Tab or a click: the quantity that will be stored is shown at once
    // (Enter shows it from accept()).
    connect(m_pocet, &QAbstractSpinBox::editingFinished, this, [this] {
        // editingFinished also comes on Enter, when the box still has the focus; accept() does the
        // check in that case, so the message is not shown from two places.
        if (!m_updating && !m_pocet->hasFocus())
            showQuantityClamp();
    });
    // The reaction to a changed price, quantity, discount, price type, rate or rounding: the
    // prices lead, and margin and rabat are derived from them. Typing a margin or a rabat goes the
    // other way and has handlers of its own.
    auto standard = [this] {
        ItemMargin(m_item, MarginWay::ValueFromPrices);
        ItemRabat(m_item, MarginWay::ValueFromPrices);
        ComputeItemPrices(m_item);
    };
    for (AmountBox* box : {m_nakCena, m_prodCena, m_pocet, m_sleva})
        connect(box, &QDoubleSpinBox::valueChanged, this,
                [this, box, standard] { react(box, standard); });
    for (QComboBox* list : {m_typCeny, m_sazba, m_zaok})
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, list, standard] { react(list, standard); });
    // Here the typed margin leads. The sale price has to be set from it first, because rabat is
    // then derived from that new price; in the opposite order it would describe the old one.
    connect(m_marze, &QDoubleSpinBox::valueChanged, this, [this] {
        react(m_marze, [this] {
            ItemMargin(m_item, MarginWay::SalePriceFromValue);
            ItemRabat(m_item, MarginWay::ValueFromPrices);
            ComputeItemPrices(m_item);
        });
    });
    // The mirror of the margin handler: rabat sets the sale price, then the margin is derived from
    // it.
    connect(m_rabat, &QDoubleSpinBox::valueChanged, this, [this] {
        react(m_rabat, [this] {
            ItemRabat(m_item, MarginWay::SalePriceFromValue);
            ItemMargin(m_item, MarginWay::ValueFromPrices);
            ComputeItemPrices(m_item);
        });
    });
    // Does not use react(), because levelChosen() reads the inputs and shows the values itself.
    connect(m_cenHlad, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating)
            levelChosen(index);
    });
    connect(m_nakCenaCalc, &QPushButton::clicked, this, [this] { adjustPrice(true); });
    connect(m_prodCenaCalc, &QPushButton::clicked, this, [this] { adjustPrice(false); });
    // clicked comes only from the user, so loading a cost item does not tick the lock by itself.
    // toggled also comes from setChecked(), so the colours follow program changes too.
    connect(m_naklad, &QCheckBox::clicked, this, &TfrmPolozkaNab::costItemClicked);
    connect(m_naklad, &QCheckBox::toggled, this, [this] { showColours(); });
    connect(m_ignor, &QCheckBox::toggled, this, [this] { showColours(); });
}

// Empties the controls and the level rows before another item is loaded. It leaves m_item, the
// rate list and the print order alone; load() sets those afterwards. The level can be chosen only
// for an item from the price list.
void TfrmPolozkaNab::reset(bool fromPriceList)
{
    // A counter and not a flag, so one guarded section may run inside another without switching
    // the reactions on too early. Every increase needs its decrease.
    ++m_updating;
    for (QLineEdit* e : {m_popis, m_katalog, m_barCode, m_plu, m_zkratka, m_identif, m_textMj})
        e->clear();
    m_poznamka->clear();
    m_typCeny->setCurrentIndex(0);
    m_zaok->setCurrentIndex(0);
    for (AmountBox* box : {m_nakCena, m_prodCena, m_prodCenaPo, m_sleva, m_marze, m_rabat})
        box->setValue(0);
    m_pocet->setValue(1);
    // The rows and the list entries have to be cleared together, as an index into one is used in
    // the other.
    m_levels.clear();
    m_cenHlad->clear();
    m_cenHlad->addItem(kBasicLevel);
    m_cenHlad->setEnabled(fromPriceList);
    m_neexistuje->hide();
    m_naklad->setChecked(false);
    m_volitelna->setChecked(false);
    m_ignor->setChecked(false);
    --m_updating;
}

// Refills the list of rates and selects the one equal to rate. Clearing and filling change the
// current index, so without the guard each step would start a calculation with a passing rate.
void TfrmPolozkaNab::fillRates(const QStringList& rates, double rate)
{
    ++m_updating;
    m_sazba->clear();
    m_sazba->addItems(rates);
    // The entry holding the rate; "0" (the first entry) when the list has none.
    const QLocale locale;
    int index = 0;
    for (int i = 0; i < rates.size(); ++i) {
        bool ok = false;
        const double value = locale.toDouble(rates[i], &ok);
        // Compared as numbers, not texts: "21" matches 21.0, and a binary rounding residue below
        // 1e-9 does not matter.
        if (ok && std::abs(value - rate) < 1e-9) {
            index = i;
            break;
        }
    }
    m_sazba->setCurrentIndex(index);
    --m_updating;
}

// Reads the rate in the notation of the default locale first, then with a decimal point. With a
// comma locale "12,5" is read by the first attempt and "12.5" by the second. An empty or
// unreadable entry gives 0.
double TfrmPolozkaNab::chosenRate() const
{
    bool ok = false;
    const double rate = QLocale().toDouble(m_sazba->currentText(), &ok);
    return ok ? rate : m_sazba->currentText().toDouble();
}

// Rebuilds the level list from m_levels, one entry per row in the same order, which chosenLevel()
// and levelChosen() depend on. Only the first row gets the basic caption when its abbreviation is
// empty.
void TfrmPolozkaNab::fillLevels(int selected)
{
    ++m_updating;
    m_cenHlad->clear();
    for (size_t i = 0; i < m_levels.size(); ++i)
        m_cenHlad->addItem(i == 0 && m_levels[i].zkratka.isEmpty() ? kBasicLevel
                                                                   : m_levels[i].zkratka);
    // An item without levels still shows the basic caption, but no row stands behind it, so
    // chosenLevel() returns null.
    if (m_levels.empty())
        m_cenHlad->addItem(kBasicLevel);
    // A selection outside the list is moved to the nearest entry: -1 selects the first one. The
    // list has at least one entry here, so the upper bound is not negative.
    m_cenHlad->setCurrentIndex(qBound(0, selected, m_cenHlad->count() - 1));
    const ItemLevelRow* level = chosenLevel();
    m_neexistuje->setVisible(level && !level->existuje);
    --m_updating;
}

// Prepares the card for one item. A new item from the price list is built from the row
// priceListRow of zasoby, a stored one looks up its price-list row again, and an item without a
// price-list origin gets no levels. The rates and levels are filled before the values are shown.
// zasoby is used only during this call.
void TfrmPolozkaNab::load(const OfferItem& item, CardMode mode, ItemOrigin origin,
                          const OfferItemContext& context, const Dataset* zasoby, int priceListRow)
{
    const bool isNew = mode == CardMode::New;
    const bool fromPriceList = origin == ItemOrigin::PriceList;
    m_isNew = isNew;
    m_fromPriceList = fromPriceList;
    m_focusQuantity = false;
    reset(fromPriceList);
    m_item = item;
    int selected = 0;

    // Without a data set or with a row outside it, nothing is built and the item passed in is
    // shown with no levels.
    if (isNew && fromPriceList && zasoby && priceListRow >= 0 &&
        priceListRow < zasoby->rowCount()) {
        // The next line replaces the whole item, so the print order given by the caller is put
        // aside and restored.
        const qint64 poradi = item.poradi;
        m_item = OfferItemFromPriceList(*zasoby, priceListRow);
        m_item.poradi = poradi;
        m_levels = BuildItemLevelList(*zasoby, priceListRow,
                                      zasoby->text(priceListRow, QStringLiteral("CenSkupina")));
        selected = SelectOfferLevel(m_levels, context.effectiveLevel);
        // With no usable selection the prices from the price list stay as they are, and
        // fillLevels() shows the nearest entry.
        if (selected >= 0 && size_t(selected) < m_levels.size())
            ApplyItemLevel(m_item, m_levels[size_t(selected)]);
        // Texts and prices are already filled from the price list, so showEvent() puts the cursor
        // in the quantity.
        m_focusQuantity = true;
    } else if (!isNew && fromPriceList) {
        bool found = false;
        // Held in an optional so that the waiting notice can be ended before an error is reported;
        // otherwise it lasts to the end of this branch.
        std::optional<WorkingScope> working(
            std::in_place, QStringLiteral("Načítám ceníkovou položku\rprosím čekejte..."));
        try {
            const Dataset row = db().agenda.query(
                QStringLiteral("SELECT * FROM Zasoby WHERE ID = :ID"), {{"ID", item.cisloKarty}});
            // No row, like a failed query, leaves found false, and the card opens with the stored
            // price as its one level.
            if (row.rowCount() > 0) {
                m_levels = BuildItemLevelList(row, 0, row.text(0, QStringLiteral("CenSkupina")));
                found = true;
            }
        } catch (const DbError& e) {
            working.reset();
            reportEngineError(e);
        }
        if (found) {
            // Only selects the level; the stored prices are not replaced by the current ones from
            // the price list.
            selected = SelectExistingItemLevel(m_levels, item);
        } else {
            // The price-list item is gone: its own price is the only choice, so
            // the stored values stay as they are unless the user changes them.
            ItemLevelRow own;
            own.zkratka = item.cenHladina;
            // Both prices take the stored sale price, so the number is the same whichever price
            // type is read. The type itself is copied below.
            own.cenaBDPH = item.prodCena;
            own.cenaSDPH = item.prodCena;
            own.zaok = item.zaok;
            own.sdph = item.sdph;
            // Makes fillLevels() show the "[neexistuje]" label beside the list.
            own.existuje = false;
            m_levels = {own};
            selected = 0;
        }
    }

    // A new item typed by hand starts with the offer's basic rate; the others keep the rate they
    // carry.
    const double rate = isNew && !fromPriceList ? context.offerBasicRate : m_item.sazbaDPH;
    fillRates(ItemRateList(context.offerBasicRate, context.offerReducedRate,
                           firmSettings().vatBasic, firmSettings().vatReduced, rate),
              rate);
    fillLevels(selected);
    setWindowTitle(fromPriceList ? QStringLiteral("Položka nabídky z ceníku")
                                 : QStringLiteral("Položka nabídky"));
    // When the list has no matching entry the first one is selected, so the item takes the rate
    // the user actually sees.
    m_item.sazbaDPH = chosenRate();
    showTexts();
    showValues();
}

// Raises a quantity below the minimum to the minimum, recalculates, tells the user and returns to
// the field. Returns true when it corrected something, which makes accept() keep the card open;
// false means the quantity was acceptable and nothing changed.
bool TfrmPolozkaNab::showQuantityClamp()
{
    const double typed = m_pocet->value();
    if (typed >= kMinimumItemQuantity)
        return false;
    const QLocale locale;
    ++m_updating;
    // Written before the message and before readInputs(), which takes the quantity from this box.
    // A second OK then finds the corrected value and goes on.
    setBox(m_pocet, kMinimumItemQuantity);
    --m_updating;
    readInputs();
    ComputeItemPrices(m_item);
    showValues(m_pocet);
    ui().information(QStringLiteral("Počet m.j. musí být větší než nula. Místo ") +
                     locale.toString(typed, 'f', 4) + QStringLiteral(" se použije ") +
                     locale.toString(kMinimumItemQuantity, 'f', 4) +
                     QStringLiteral("; opravte počet, nebo potvrďte OK."));
    m_pocet->setFocus(Qt::OtherFocusReason);
    m_pocet->selectAll();
    return true;
}

// Copies the inputs of the calculation from the controls to m_item. Results and texts are not read
// here. Hidden purchase fields are read as well, so hiding them does not lose their values.
void TfrmPolozkaNab::readInputs()
{
    m_item.nakCena = m_nakCena->value();
    m_item.prodCena = m_prodCena->value();
    m_item.sdph = m_typCeny->currentIndex() == 1;
    m_item.sazbaDPH = chosenRate();
    m_item.sleva = m_sleva->value();
    // A list with no selection reports -1, which becomes 0, no rounding.
    m_item.zaok = qMax(0, m_zaok->currentIndex());
    m_item.marze = m_marze->value();
    m_item.rabat = m_rabat->value();
    m_item.pocetMJ = m_pocet->value();
    // Done last, on the complete set of inputs, so that calculations start from normalised values.
    NormalizeItemInputs(m_item);
}

// Shows the texts and flags that item() later reads back directly. They are not copied into m_item
// while the user edits.
void TfrmPolozkaNab::showTexts()
{
    ++m_updating;
    m_popis->setText(m_item.popis);
    m_katalog->setText(m_item.katalog);
    m_barCode->setText(m_item.barCode);
    m_plu->setText(m_item.plu);
    m_zkratka->setText(m_item.zkratka);
    m_identif->setText(m_item.identif);
    m_textMj->setText(m_item.mj);
    m_poznamka->setPlainText(m_item.poznamka);
    // Limited as a 64-bit number before the conversion to int, which could otherwise overflow. A
    // stored 0 is shown as 1, and item() then returns 1.
    m_poradi->setValue(int(qBound(qint64(1), m_item.poradi, qint64(999999999))));
    m_naklad->setChecked(m_item.nakladova);
    m_volitelna->setChecked(m_item.volitelna);
    m_ignor->setChecked(m_item.ignorHr);
    --m_updating;
}

// Writes the inputs and results of m_item to the controls, except the one being edited. The rate
// and level lists are not touched; they are filled by load() and changed by the user.
void TfrmPolozkaNab::showValues(QWidget* source)
{
    ++m_updating;
    const QList<QPair<AmountBox*, double>> amounts = {
        {m_nakCena, m_item.nakCena},       {m_prodCena, m_item.prodCena},
        {m_sleva, m_item.sleva},           {m_marze, m_item.marze},
        {m_rabat, m_item.rabat},           {m_pocet, m_item.pocetMJ},
        {m_prodCenaPo, m_item.prodCenaPo}, {m_ziskMJ, m_item.ziskMJ},
        {m_ziskPol, m_item.ziskPol}};
    for (const auto& [box, value] : amounts)
        if (box != source)
            setBox(box, value);
    if (source != m_typCeny)
        m_typCeny->setCurrentIndex(m_item.sdph ? 1 : 0);
    if (source != m_zaok)
        m_zaok->setCurrentIndex(qBound(0, m_item.zaok, 2));
    const QLocale locale;
    // Prices per unit have four decimals, those for the whole item two: 12.34567 would read
    // 12.3457 in the first pair and 12.35 in the second, with the locale's separators.
    m_bdphMJ->setText(locale.toString(m_item.pcbdphMJ, 'f', 4));
    m_sdphMJ->setText(locale.toString(m_item.pcsdphMJ, 'f', 4));
    m_bdphPol->setText(locale.toString(m_item.pcbdphPol, 'f', 2));
    m_sdphPol->setText(locale.toString(m_item.pcsdphPol, 'f', 2));
    --m_updating;
    // Comes after the values, because the colours depend on the new profit and on the discount
    // box.
    showColours();
}

// Sets the colours and the state of the controls that depend on the profit, the discount and the
// flags. It changes no value, so it can run at any time, also while m_updating is raised.
void TfrmPolozkaNab::showColours()
{
    // Profit: white on green above 0, white on maroon below, navy on the face colour at 0.
    const double profit = rounded(m_item.ziskPol, 2);
    QString profitStyle;
    if (profit > 0)
        profitStyle = QStringLiteral("QDoubleSpinBox { background-color: #008000; color: white; }");
    else if (profit < 0)
        profitStyle = QStringLiteral("QDoubleSpinBox { background-color: #800000; color: white; }");
    else
        profitStyle = QStringLiteral("QDoubleSpinBox { background-color: palette(button); "
                                     "color: #000080; }");
    // Both boxes follow the profit of the whole item. The style rule for QDoubleSpinBox applies to
    // its subclass AmountBox too.
    m_ziskMJ->setStyleSheet(profitStyle);
    m_ziskPol->setStyleSheet(profitStyle);

    // Taken from the box and rounded to 2 decimals, so a discount of 0.004 is not highlighted. An
    // empty style sheet brings back the normal look.
    m_sleva->setStyleSheet(
        rounded(m_sleva->value(), 2) != 0
            ? QStringLiteral("QDoubleSpinBox { background-color: #0000ff; color: white; }")
            : QString());

    const bool cost = m_naklad->isChecked();
    m_naklad->setStyleSheet(cost ? QStringLiteral("QCheckBox { color: #ff0000; }") : QString());
    const QString perItem = cost ? QStringLiteral("#ff0000") : kSummaryColour.name();
    m_perItemTitle->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(perItem));
    for (QLabel* cell : {m_bdphPol, m_sdphPol})
        cell->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(perItem));
    for (QLabel* cell : {m_bdphMJ, m_sdphMJ})
        cell->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(kSummaryColour.name()));
    // The print order has no use for an item that is not printed. The number stays in the disabled
    // box, and item() still returns it.
    m_poradi->setEnabled(!cost);
    m_costBar->setVisible(cost);
    m_ignor->setStyleSheet(m_ignor->isChecked()
                               ? QStringLiteral("QCheckBox { background-color: black; "
                                                "color: white; }")
                               : QString());
}

// Applies the chosen level to the item. The inputs are read first, so that a quantity or discount
// already entered is in m_item before the level changes it. All controls are then rewritten, as no
// box is being typed in.
void TfrmPolozkaNab::levelChosen(int index)
{
    // Also covers the basic entry of an item without levels, which has no row to apply.
    if (index < 0 || size_t(index) >= m_levels.size())
        return;
    readInputs();
    ApplyItemLevel(m_item, m_levels[size_t(index)]);
    m_neexistuje->setVisible(!m_levels[size_t(index)].existuje);
    showValues();
}

// Ticking the cost flag locks the item against bulk price operations as well. Unticking leaves the
// lock on, and the user may remove it separately.
void TfrmPolozkaNab::costItemClicked(bool checked)
{
    if (checked)
        m_ignor->setChecked(true);
}

// Returns the row behind the selected entry, or null when there is none. The pointer leads into
// m_levels and is valid only until that is refilled.
const ItemLevelRow* TfrmPolozkaNab::chosenLevel() const
{
    const int index = m_cenHlad->currentIndex();
    if (index < 0 || size_t(index) >= m_levels.size())
        return nullptr;
    return &m_levels[size_t(index)];
}

// Joins the numbers calculated in m_item with the texts and flags as they stand in the controls.
// The numbers are final after accept(), which reads and calculates them one last time.
OfferItem TfrmPolozkaNab::item() const
{
    OfferItem out = m_item;
    out.popis = m_popis->text();
    out.katalog = m_katalog->text();
    out.barCode = m_barCode->text();
    out.plu = m_plu->text();
    out.zkratka = m_zkratka->text();
    out.identif = m_identif->text();
    out.mj = m_textMj->text();
    out.poznamka = m_poznamka->toPlainText();
    out.poradi = m_poradi->value();
    out.nakladova = m_naklad->isChecked();
    out.volitelna = m_volitelna->isChecked();
    out.ignorHr = m_ignor->isChecked();
    const ItemLevelRow* level = chosenLevel();
    // An item without levels is stored with an empty level, not with the caption shown in the
    // list.
    out.cenHladina = level ? level->zkratka : QString();
    return out;
}

// Changes the purchase or sale price with the percentage calculator. When that returns false, the
// price and the item stay untouched.
void TfrmPolozkaNab::adjustPrice(bool purchase)
{
    AmountBox* box = purchase ? m_nakCena : m_prodCena;
    double price = 0;
    if (!AdjustPriceByPercent(purchase ? QStringLiteral("nákupní cena")
                                       : QStringLiteral("prodejní cena"),
                              box->value(), &price, this))
        return;
    // Under the guard valueChanged starts no calculation of its own. react() below reads the price
    // from the box and runs once, even when the new price equals the old one and no signal would
    // come. Its null source lets this box be rewritten too.
    ++m_updating;
    box->setValue(price);
    --m_updating;
    react(nullptr, [this] {
        ItemMargin(m_item, MarginWay::ValueFromPrices);
        ItemRabat(m_item, MarginWay::ValueFromPrices);
        ComputeItemPrices(m_item);
    });
}

// Edits a copy, so leaving the list without accepting changes nothing. The field has to be set
// too, because item() takes the identifiers from it.
void TfrmPolozkaNab::editIdentifiers()
{
    QString identif = m_identif->text();
    if (EditIdentifierList(identif, true) == QDialog::Accepted) {
        m_item.identif = identif;
        m_identif->setText(identif);
    }
}

// Remembers the setting it applied, so that changeEvent() can tell whether it has changed since.
void TfrmPolozkaNab::applyPurchasePriceDisplay()
{
    m_shownPurchasePrices = app().purchasePricesShown;
    for (QWidget* w : m_purchaseParts)
        w->setVisible(m_shownPurchasePrices);
}

// Closes the card only with a description filled in and a quantity that needed no correction. A
// corrected quantity keeps the card open, so the user sees the new prices before confirming again.
void TfrmPolozkaNab::accept()
{
    if (m_popis->text().isEmpty()) {
        ui().information(QStringLiteral("Musíte vyplnit popis položky."));
        m_popis->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The values the controls show are the values stored (item()).
    if (showQuantityClamp())
        return;
    // item() takes the numbers from m_item, so the last state of the controls is read and
    // calculated before the dialog closes.
    readInputs();
    ComputeItemPrices(m_item);
    QDialog::accept();
}

// Completes what load() prepared: load() shows the results stored in the item, and here they are
// calculated again from the inputs.
void TfrmPolozkaNab::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    applyPurchasePriceDisplay();
    readInputs();
    ComputeItemPrices(m_item);
    showValues();
    if (m_focusQuantity) {
        m_pocet->setFocus(Qt::OtherFocusReason);
        m_pocet->selectAll();
    } else {
        m_popis->setFocus(Qt::OtherFocusReason);
    }
    // Taken after the recalculation, so that its effect is not seen as a change by the user. A
    // later show, such as after minimising, keeps the first snapshot.
    if (!m_loaded.taken())
        m_loaded.take(this);
}

// QDialog also sends Escape and the window's close button here, so those ways out ask the same
// question as Storno. accept() does not pass through this check.
void TfrmPolozkaNab::reject()
{
    if (confirmLeaveCard(m_loaded, this))
        QDialog::reject();
}

// The display of purchase prices may have been switched while another window was active. It is
// compared on return, and the fields are touched only when the setting differs from the one shown.
void TfrmPolozkaNab::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        m_shownPurchasePrices != app().purchasePricesShown)
        applyPurchasePriceDisplay();
}

// The meta-object code lives with the class, so that a program takes only the windows it uses.
#include "moc_TfrmPolozkaNab.cpp"
