/*
 * Edits one price-list item held in an ItemCard that belongs to the caller. Price controls write
 * to the card at once through react(), and showPricing() then redraws the prices, levels and
 * profit from the card, which does the calculating. The descriptive fields wait until accept()
 * collects them with takeDescriptive(), while the picture and the identifiers are stored as soon
 * as they are chosen. The m_updating counter is above zero while code fills the controls, so that
 * their signals are not taken for edits. Price changes are therefore already in the card even when
 * the dialog is rejected.
 */
#include "pricelist/ui/TfrmKartaZasoby.h"

#include "pricelist/ItemCard.h"
#include "pricelist/PictureStore.h"
#include "pricelist/ui/IdentifierDialogs.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "pricelist/ui/PriceListWindow.h"
#include "store/AppState.h"
#include "store/Columns.h"
#include "store/DataAccess.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/DialogFolders.h"
#include "store/Ui.h"
#include "store/ui/AmountBox.h"
#include "store/ui/TfrmNapoveda.h"
#include "store/ui/WindowKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The position in this list carries the meaning: connectReactions() treats index 1 as a price with
// VAT, and showPricing() selects by the same rule.
const QStringList kPriceTypes = {QStringLiteral("bez daně"), QStringLiteral("s daní")};
// The index goes straight to the card as its rounding code, and the card's code selects the entry,
// so the order must not change.
const QStringList kRoundings = {QStringLiteral("nezaokrouhlovat"), QStringLiteral("na koruny"),
                                QStringLiteral("na desetníky")};
// The index is passed to the card as the value type, so the order is fixed here too.
const QStringList kValueTypes = {QStringLiteral("pevné marže"), QStringLiteral("pevného rabatu")};
// Indexed by a level's typHodnoty when the grid is filled.
const QStringList kLevelTypes = {QStringLiteral("sleva"), QStringLiteral("marže"),
                                 QStringLiteral("rabat")};

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QLabel* unit(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// The card calculates in long double while a spin box holds a double. The box also rounds to its
// own decimals and clamps to its range, so what it shows can differ slightly from the card's
// value.
void setNumber(QDoubleSpinBox* box, long double value)
{
    box->setValue(double(value));
}

void selectIndex(QComboBox* box, int index)
{
    // Indexes out of range are pulled back in: with three entries, 5 selects entry 2 and -4
    // becomes -1, which means no selection. An empty list gives -1 as well.
    box->setCurrentIndex(qBound(-1, index, box->count() - 1));
}

// The profit fields: navy on the face colour at 0, white on green above, white on
// maroon below.
void paintProfit(QLabel* field, long double value)
{
    const double v = double(value);
    // The sign is judged after rounding to two decimals, so the colour agrees with the number
    // shown. A profit of 0.004 becomes 0.00 and is painted as zero, while 0.006 becomes 0.01 and
    // turns green.
    const double rounded = std::round(v * 100.0) / 100.0;
    QString style;
    if (rounded > 0)
        style = QStringLiteral("background-color: #008000; color: white;");
    else if (rounded < 0)
        style = QStringLiteral("background-color: #800000; color: white;");
    else
        style = QStringLiteral("color: #000080;");
    field->setStyleSheet(QStringLiteral("QLabel { ") + style +
                         QStringLiteral(" padding: 2px 6px; border: 1px solid #a0a0a0; }"));
    field->setText(QLocale().toString(rounded, 'f', 2));
}

} // namespace

TfrmKartaZasoby::TfrmKartaZasoby(ItemCard& card, QWidget* parent) : QDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("frmKartaZasoby"));
    setWindowTitle(QStringLiteral("Položka ceníku"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcKarta"));
    // The order sets the page numbers used by togglePage() and picturePageShown(): prices are 0
    // and the picture is 1.
    m_pages->addWidget(buildPricePage());
    m_pages->addWidget(buildPicturePage());

    m_pageButton = new QPushButton(QStringLiteral("Obrázek (F2)"), this);
    m_pageButton->setObjectName(QStringLiteral("btnObrazek"));
    // Without this the button would become the default one when focused, and Enter would press it
    // instead of OK.
    m_pageButton->setAutoDefault(false);
    auto* help = new QPushButton(QStringLiteral("Nápověda"), this);
    help->setObjectName(QStringLiteral("btnNapoveda"));
    help->setAutoDefault(false);
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_storno = new QPushButton(QStringLiteral("Storno"), this);
    m_storno->setObjectName(QStringLiteral("btnStorno"));
    m_storno->setAutoDefault(false);
    m_storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* b : {m_ok, m_storno})
        b->setMinimumWidth(96);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pageButton);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_storno);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(buildDescription());
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TfrmKartaZasoby::accept);
    connect(m_storno, &QPushButton::clicked, this, &TfrmKartaZasoby::reject);
    connect(m_pageButton, &QPushButton::clicked, this, &TfrmKartaZasoby::togglePage);
    connect(help, &QPushButton::clicked, this,
            [this] { TfrmNapoveda::showTopic(QString::fromLatin1(kItemCardHelpTopic), this); });
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &TfrmKartaZasoby::togglePage);
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, &TfrmKartaZasoby::editIdentifiers);
    bindListWindowKeys(this, QString::fromLatin1(kItemCardHelpTopic),
                       [this] { applyPurchasePriceDisplay(); });
    // The signals are already connected when the fields are first filled, so showValues() relies
    // on m_updating to keep the loaded values from being written back to the card as edits.
    connectReactions();
    showValues();
    resize(980, 640);
}

// Creates an amount box with the dialog as its parent; adding it to a group's layout later moves
// it into that group. A read-only box takes no focus, so Tab skips it, and has the window colour
// as its background to look like plain output.
QDoubleSpinBox* TfrmKartaZasoby::makeNumber(const char* name, int decimals, bool readOnly)
{
    auto* box = new AmountBox(name, decimals, this);
    box->setReadOnly(readOnly);
    box->setMinimumWidth(110);
    box->setMaximumWidth(150);
    if (readOnly) {
        box->setFocusPolicy(Qt::NoFocus);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        box->setPalette(p);
    }
    return box;
}

QWidget* TfrmKartaZasoby::buildDescription()
{
    auto* box = new QWidget(this);
    auto makeEdit = [box](const char* name, int limit) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QLatin1String(name));
        if (limit > 0)
            e->setMaxLength(limit);
        return e;
    };
    // Created in the order they are shown, which is the order Tab takes.
    m_popis = makeEdit("edtPopis", 50);
    m_katalog = makeEdit("edtKatalog", 20);
    m_zkratka = makeEdit("edtZkratka", 20);
    m_barCode = makeEdit("edtBarCode", 20);
    m_plu = makeEdit("edtPLU", 6);
    m_textMj = makeEdit("edtTextMj", 10);
    m_dostupnost = new QComboBox(box);
    m_identif = makeEdit("edtIdentif", 255);
    // The text is not typed here: editIdentifiers() replaces it as a whole, from the button or F3.
    m_identif->setReadOnly(true);
    QPalette ro = m_identif->palette();
    ro.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_identif->setPalette(ro);
    auto* identifButton = new QToolButton(box);
    identifButton->setObjectName(QStringLiteral("btnIdentif"));
    identifButton->setText(QStringLiteral("..."));
    identifButton->setToolTip(QStringLiteral("Úprava identifikátorů (F3)"));
    connect(identifButton, &QToolButton::clicked, this, &TfrmKartaZasoby::editIdentifiers);
    m_dostupnost->setObjectName(QStringLiteral("cbxDostupnost"));
    // The position in this list is translated to the card's availability code and back by
    // availabilityCode() and availabilityIndex(), so both must match this order.
    m_dostupnost->addItems(ItemCard::availabilityTexts());
    m_poznamka = new QPlainTextEdit(box);
    m_poznamka->setObjectName(QStringLiteral("memPoznamka"));
    // Tab moves on to the next field instead of putting a tab character into the note.
    m_poznamka->setTabChangesFocus(true);
    m_poznamka->setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    grid->addWidget(label(QStringLiteral("Popis položky"), m_popis, box), 0, 0);
    grid->addWidget(m_popis, 0, 1, 1, 5);
    grid->addWidget(label(QStringLiteral("Katalog"), m_katalog, box), 1, 0);
    grid->addWidget(m_katalog, 1, 1);
    grid->addWidget(label(QStringLiteral("Zkratka (alternativní Katalog)"), m_zkratka, box), 1, 2);
    grid->addWidget(m_zkratka, 1, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("Čárový kód"), m_barCode, box), 2, 0);
    grid->addWidget(m_barCode, 2, 1);
    grid->addWidget(label(QStringLiteral("PLU"), m_plu, box), 2, 2);
    grid->addWidget(m_plu, 2, 3);
    grid->addWidget(label(QStringLiteral("Měrná jednotka"), m_textMj, box), 2, 4);
    grid->addWidget(m_textMj, 2, 5);
    grid->addWidget(label(QStringLiteral("Dostupnost"), m_dostupnost, box), 3, 0);
    grid->addWidget(m_dostupnost, 3, 1);
    grid->addWidget(label(QStringLiteral("Identifikátory"), m_identif, box), 3, 2);
    auto* identifRow = new QHBoxLayout;
    identifRow->setSpacing(2);
    identifRow->addWidget(m_identif, 1);
    identifRow->addWidget(identifButton);
    grid->addLayout(identifRow, 3, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("Poznámka"), m_poznamka, box), 4, 0, Qt::AlignTop);
    grid->addWidget(m_poznamka, 4, 1, 1, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    return box;
}

// Creates the price controls and lays them out, but neither fills nor connects them. showPricing()
// gives them values and connectReactions() ties them to the card, so a new price field needs a
// place in all three methods.
QWidget* TfrmKartaZasoby::buildPricePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsCeny"));

    // Basic sale price.
    auto* prices = new QGroupBox(QStringLiteral("Základní prodejní cena"), page);
    prices->setObjectName(QStringLiteral("gbCeny"));
    m_nakCena = makeNumber("curNakCena", 4);
    m_sazba = new QComboBox(prices);
    m_sazba->setObjectName(QStringLiteral("cbxSazbaDPH"));
    m_cena1 = makeNumber("curPrCena", 4);
    m_typCeny1 = new QComboBox(prices);
    m_typCeny1->setObjectName(QStringLiteral("cbxTypCeny"));
    m_typCeny1->addItems(kPriceTypes);
    // The second price and its type are output only. They show the entered price from the other
    // side, without VAT when the entered one is with VAT and the reverse.
    m_cena2 = makeNumber("curPrCena2", 4, true);
    m_typCeny2 = new QComboBox(prices);
    m_typCeny2->setObjectName(QStringLiteral("cbxTypCeny2"));
    m_typCeny2->addItems(kPriceTypes);
    m_typCeny2->setEnabled(false);
    m_zaok = new QComboBox(prices);
    m_zaok->setObjectName(QStringLiteral("cbxZaokrouhleni"));
    m_zaok->addItems(kRoundings);
    m_marze = makeNumber("curMarze", 2);
    m_rabat = makeNumber("curRabat", 2);
    m_skutMarze = makeNumber("curSkutMarze", 2, true);
    m_skutRabat = makeNumber("curSkutRabat", 2, true);
    m_prepocitat = new QCheckBox(QStringLiteral("cenu automaticky přepočítat podle"), prices);
    m_prepocitat->setObjectName(QStringLiteral("chckPrepocitat"));
    m_typHodnoty = new QComboBox(prices);
    m_typHodnoty->setObjectName(QStringLiteral("cbxTypHodnoty"));
    m_typHodnoty->addItems(kValueTypes);
    m_prepocitatZnovu = new QPushButton(QStringLiteral("Znovu přepočítat"), prices);
    m_prepocitatZnovu->setObjectName(QStringLiteral("btnPrepocitat"));
    m_prepocitatZnovu->setAutoDefault(false);

    QLabel* nakLabel = label(QStringLiteral("Nákupní cena"), m_nakCena, prices);
    QLabel* nakUnit = unit(QStringLiteral("Kč bez DPH"), prices);
    QLabel* marzeLabel = label(QStringLiteral("Pevná marže"), m_marze, prices);
    QLabel* marzeUnit = unit(QStringLiteral("%"), prices);
    QLabel* rabatLabel = label(QStringLiteral("Pevný rabat"), m_rabat, prices);
    QLabel* rabatUnit = unit(QStringLiteral("%"), prices);
    QLabel* skutMarzeLabel = label(QStringLiteral("Skutečnost"), m_skutMarze, prices);
    QLabel* skutMarzeUnit = unit(QStringLiteral("%"), prices);
    QLabel* skutRabatLabel = label(QStringLiteral("Skutečnost"), m_skutRabat, prices);
    QLabel* skutRabatUnit = unit(QStringLiteral("%"), prices);

    auto* g = new QGridLayout(prices);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(5);
    g->addWidget(nakLabel, 0, 0);
    g->addWidget(m_nakCena, 0, 1);
    g->addWidget(nakUnit, 0, 2, 1, 2);
    g->addWidget(label(QStringLiteral("Sazba DPH"), m_sazba, prices), 1, 0);
    g->addWidget(m_sazba, 1, 1);
    g->addWidget(unit(QStringLiteral("%"), prices), 1, 2);
    g->addWidget(label(QStringLiteral("Prodejní cena"), m_cena1, prices), 2, 0);
    g->addWidget(m_cena1, 2, 1);
    g->addWidget(m_typCeny1, 2, 2, 1, 2);
    g->addWidget(m_cena2, 3, 1);
    g->addWidget(m_typCeny2, 3, 2, 1, 2);
    g->addWidget(label(QStringLiteral("Zaokrouhlení"), m_zaok, prices), 4, 0);
    g->addWidget(m_zaok, 4, 1, 1, 3);
    g->addWidget(marzeLabel, 5, 0);
    g->addWidget(m_marze, 5, 1);
    g->addWidget(marzeUnit, 5, 2);
    g->addWidget(skutMarzeLabel, 5, 3);
    g->addWidget(m_skutMarze, 5, 4);
    g->addWidget(skutMarzeUnit, 5, 5);
    g->addWidget(rabatLabel, 6, 0);
    g->addWidget(m_rabat, 6, 1);
    g->addWidget(rabatUnit, 6, 2);
    g->addWidget(skutRabatLabel, 6, 3);
    g->addWidget(m_skutRabat, 6, 4);
    g->addWidget(skutRabatUnit, 6, 5);
    g->addWidget(m_prepocitat, 7, 0, 1, 2);
    g->addWidget(m_typHodnoty, 7, 2, 1, 3);
    g->addWidget(m_prepocitatZnovu, 8, 0, 1, 2, Qt::AlignLeft);
    g->setRowStretch(9, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    // These are the widgets that applyPurchasePriceDisplay() hides together, labels and units
    // included. A new field that shows the purchase price, or lets it be worked out from a margin
    // or discount, belongs in this list too.
    m_purchaseParts = {nakLabel,     m_nakCena,     nakUnit,        marzeLabel,  m_marze,
                       marzeUnit,    rabatLabel,    m_rabat,        rabatUnit,   skutMarzeLabel,
                       m_skutMarze,  skutMarzeUnit, skutRabatLabel, m_skutRabat, skutRabatUnit,
                       m_prepocitat, m_typHodnoty};

    // Price group and levels.
    auto* levels = new QGroupBox(QStringLiteral("Cenová skupina a cenové hladiny"), page);
    levels->setObjectName(QStringLiteral("gbHladiny"));
    m_cenSkupina = new QLineEdit(levels);
    m_cenSkupina->setObjectName(QStringLiteral("edtCenSkupina"));
    m_cenSkupina->setReadOnly(true);
    QPalette ro = m_cenSkupina->palette();
    ro.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_cenSkupina->setPalette(ro);
    m_vyberCenSkup = new QToolButton(levels);
    m_vyberCenSkup->setObjectName(QStringLiteral("btnVyberCenSkup"));
    m_vyberCenSkup->setText(QStringLiteral("..."));
    m_vyberCenSkup->setToolTip(QStringLiteral("Výběr cenové skupiny"));
    m_zrusitCenSkup = new QToolButton(levels);
    m_zrusitCenSkup->setObjectName(QStringLiteral("btnZrusitCenSkup"));
    m_zrusitCenSkup->setText(QStringLiteral("x"));
    m_zrusitCenSkup->setToolTip(QStringLiteral("Zrušení cenové skupiny"));
    // The five columns correspond to the five texts that showLevels() builds for each row, in the
    // same order.
    m_levels = new QTableWidget(0, 5, levels);
    m_levels->setObjectName(QStringLiteral("grSezCenHlad"));
    m_levels->setHorizontalHeaderLabels(
        {QStringLiteral("Hladina"), QStringLiteral("Typ"), QStringLiteral("Hodnota %"),
         QStringLiteral("Cena bez DPH"), QStringLiteral("Cena s DPH")});
    m_levels->verticalHeader()->hide();
    m_levels->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_levels->setSelectionMode(QAbstractItemView::SingleSelection);
    m_levels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of walking through its cells.
    m_levels->setTabKeyNavigation(false);
    m_levels->horizontalHeader()->setStretchLastSection(true);
    m_levels->horizontalHeader()->setHighlightSections(false);
    m_levels->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_levels->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_levels->setWordWrap(false);
    m_levels->setColumnWidth(0, 76);
    m_levels->setColumnWidth(1, 52);
    m_levels->setColumnWidth(2, 76);
    m_levels->setColumnWidth(3, 100);
    // Fixed levels are blue; a selected row is white on navy.
    m_levels->setStyleSheet(
        QStringLiteral("QTableWidget::item:selected { background-color: #000080; color: white; }"));
    m_noLevels = new QLabel(
        QStringLiteral("Tato položka ceníku neobsahuje žádné další cenové hladiny"), levels);
    m_noLevels->setObjectName(QStringLiteral("lblZadneHladiny"));
    m_noLevels->setWordWrap(true);
    m_noLevels->setAlignment(Qt::AlignCenter);
    m_noLevels->setStyleSheet(QStringLiteral("color: #606060;"));

    auto* groupRow = new QHBoxLayout;
    groupRow->setSpacing(2);
    groupRow->addWidget(label(QStringLiteral("Cenová skupina"), m_cenSkupina, levels));
    groupRow->addSpacing(6);
    groupRow->addWidget(m_cenSkupina, 1);
    groupRow->addWidget(m_vyberCenSkup);
    groupRow->addWidget(m_zrusitCenSkup);

    m_profitBox = new QGroupBox(QStringLiteral("Zisková kalkulačka"), levels);
    m_profitBox->setObjectName(QStringLiteral("gbZisk"));
    m_pocet = makeNumber("curPocet", 4);
    m_pocet->setValue(1);
    m_zisk = new QLabel(m_profitBox);
    m_zisk->setObjectName(QStringLiteral("lblZisk"));
    m_zisk->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ziskHladinaLabel = new QLabel(m_profitBox);
    m_ziskHladinaLabel->setObjectName(QStringLiteral("lblZiskHladinaPopis"));
    m_ziskHladina = new QLabel(m_profitBox);
    m_ziskHladina->setObjectName(QStringLiteral("lblZiskHladina"));
    m_ziskHladina->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pg = new QGridLayout(m_profitBox);
    pg->setHorizontalSpacing(8);
    pg->addWidget(label(QStringLiteral("Při počtu"), m_pocet, m_profitBox), 0, 0);
    pg->addWidget(m_pocet, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Zisk ze základní ceny"), m_profitBox), 1, 0);
    pg->addWidget(m_zisk, 1, 1);
    pg->addWidget(m_ziskHladinaLabel, 2, 0);
    pg->addWidget(m_ziskHladina, 2, 1);
    pg->setColumnStretch(1, 1);

    auto* lv = new QVBoxLayout(levels);
    lv->addLayout(groupRow);
    lv->addWidget(m_levels, 1);
    // The grid and this message share the same space in the layout; showLevels() makes exactly one
    // of them visible, depending on the number of levels.
    lv->addWidget(m_noLevels, 1);
    lv->addWidget(m_profitBox);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(prices, 4);
    layout->addWidget(levels, 5);
    return page;
}

QWidget* TfrmKartaZasoby::buildPicturePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsObrazek"));
    m_obrazek = new QLineEdit(page);
    m_obrazek->setObjectName(QStringLiteral("edtObrazek"));
    m_obrazek->setReadOnly(true);
    m_obrazek->setMaxLength(PictureStore::kNameLimit);
    QPalette ro = m_obrazek->palette();
    ro.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_obrazek->setPalette(ro);
    m_vyberObrazek = new QPushButton(QStringLiteral("Vybrat soubor..."), page);
    m_vyberObrazek->setObjectName(QStringLiteral("btnVyberObrazek"));
    m_vyberObrazek->setToolTip(QStringLiteral("Výběr souboru s obrázkem"));
    m_zrusitObrazek = new QPushButton(QStringLiteral("Zrušit odkaz"), page);
    m_zrusitObrazek->setObjectName(QStringLiteral("btnZrusitObrazek"));
    m_zrusitObrazek->setToolTip(QStringLiteral("Zrušení odkazu na obrázek"));
    m_zobrazitObrazek = new QPushButton(QStringLiteral("Zobrazit..."), page);
    m_zobrazitObrazek->setObjectName(QStringLiteral("btnZobrazitObrazek"));
    m_zobrazitObrazek->setToolTip(QStringLiteral("Zobrazení obrázku v externím programu"));
    for (QPushButton* b : {m_vyberObrazek, m_zrusitObrazek, m_zobrazitObrazek})
        b->setAutoDefault(false);
    // The link has no real target. Its click arrives as linkActivated, which opens the information
    // about the picture store.
    auto* storeLink = new QLabel(QStringLiteral("<a href=\"#\">Úložiště obrázků...</a>"), page);
    storeLink->setObjectName(QStringLiteral("lblUloziste"));
    storeLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(storeLink, &QLabel::linkActivated, this, &TfrmKartaZasoby::showPictureStoreInfo);
    m_image = new QLabel(page);
    m_image->setObjectName(QStringLiteral("imgObrazek"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(320, 200);
    m_image->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // With the size ignored, a large picture cannot push the dialog wider or higher through the
    // label's size hint. The minimum of 320 by 200 still applies.
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_missing = new QLabel(QStringLiteral("Soubor s obrázkem nebyl na disku nalezen!"), page);
    m_missing->setObjectName(QStringLiteral("lblObrazekNenalezen"));
    m_missing->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));

    connect(m_vyberObrazek, &QPushButton::clicked, this, &TfrmKartaZasoby::choosePicture);
    connect(m_zrusitObrazek, &QPushButton::clicked, this, &TfrmKartaZasoby::clearPicture);
    connect(m_zobrazitObrazek, &QPushButton::clicked, this,
            &TfrmKartaZasoby::showPictureExternally);

    auto* row = new QHBoxLayout;
    row->addWidget(label(QStringLiteral("Obrázek"), m_obrazek, page));
    row->addWidget(m_obrazek, 1);
    row->addWidget(m_vyberObrazek);
    row->addWidget(m_zrusitObrazek);
    row->addWidget(m_zobrazitObrazek);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_missing);
    bottom->addStretch(1);
    bottom->addWidget(storeLink);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_image, 1);
    layout->addLayout(bottom);
    return page;
}

// The path each price edit takes: the change goes to the card first, then everything that depends
// on it is redrawn. The source is the control the user is working in, and showPricing() leaves a
// number box given as source alone, because rewriting it would disturb the typing. A null source
// redraws every box. Calls that come while m_updating is raised stem from a redraw and are
// dropped.
template <typename F> void TfrmKartaZasoby::react(QWidget* source, F&& change)
{
    if (m_updating)
        return;
    change();
    showPricing(source);
}

void TfrmKartaZasoby::connectReactions()
{
    using Spin = QDoubleSpinBox;
    connect(m_nakCena, &Spin::valueChanged, this,
            [this](double v) { react(m_nakCena, [&] { m_card.setPurchasePrice(v); }); });
    connect(m_marze, &Spin::valueChanged, this,
            [this](double v) { react(m_marze, [&] { m_card.setMargin(v); }); });
    connect(m_rabat, &Spin::valueChanged, this,
            [this](double v) { react(m_rabat, [&] { m_card.setRabat(v); }); });
    connect(m_typHodnoty, &QComboBox::currentIndexChanged, this,
            [this](int index) { react(m_typHodnoty, [&] { m_card.setValueType(index); }); });
    connect(m_prepocitat, &QCheckBox::toggled, this,
            [this](bool on) { react(m_prepocitat, [&] { m_card.setRecalculates(on); }); });
    connect(m_cena1, &Spin::valueChanged, this,
            [this](double v) { react(m_cena1, [&] { m_card.setEnteredPrice(v); }); });
    connect(m_typCeny1, &QComboBox::currentIndexChanged, this,
            [this](int index) { react(m_typCeny1, [&] { m_card.setPriceWithVat(index == 1); }); });
    connect(m_zaok, &QComboBox::currentIndexChanged, this,
            [this](int index) { react(m_zaok, [&] { m_card.setRounding(index); }); });
    connect(m_sazba, &QComboBox::currentIndexChanged, this, [this](int index) {
        react(m_sazba, [&] {
            // Clearing or refilling the list can report index -1, and an index is usable only
            // while it lies within the card's rates.
            if (index >= 0 && index < m_card.rates().size())
                m_card.setRate(m_card.rates().at(index));
        });
    });
    connect(m_prepocitatZnovu, &QPushButton::clicked, this,
            [this] { react(nullptr, [&] { m_card.recalculateAll(); }); });
    connect(m_vyberCenSkup, &QToolButton::clicked, this, &TfrmKartaZasoby::choosePriceGroup);
    connect(m_zrusitCenSkup, &QToolButton::clicked, this, &TfrmKartaZasoby::cancelPriceGroup);
    connect(m_levels, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { editLevelPrice(row); });
    // Filling the grid also moves the current cell. The guard skips those signals, since
    // showPricing() draws the profit itself once the rows are complete.
    connect(m_levels, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_updating)
            showProfit();
    });
    connect(m_pocet, &Spin::valueChanged, this, [this](double v) {
        if (!m_updating)
            setProfitQuantity(v);
    });
}

void TfrmKartaZasoby::setReadOnly(bool readOnly)
{
    // The controls stay usable. The flag makes accept() do nothing and lets reject() close without
    // asking about changes.
    m_readOnly = readOnly;
    m_ok->setEnabled(!readOnly);
}

// Fills the descriptive fields from the card, the counterpart of takeDescriptive(); a new
// descriptive field has to be added to both. Prices and picture are left to their own methods,
// which are also called separately later.
void TfrmKartaZasoby::showValues()
{
    ++m_updating;
    m_popis->setText(m_card.popis);
    m_katalog->setText(m_card.katalog);
    m_barCode->setText(m_card.barCode);
    m_plu->setText(m_card.plu);
    m_zkratka->setText(m_card.zkratka);
    m_textMj->setText(m_card.textMJ);
    m_identif->setText(m_card.identif);
    m_dostupnost->setCurrentIndex(ItemCard::availabilityIndex(m_card.dostupnost));
    m_poznamka->setPlainText(m_card.poznamka);
    m_pocet->setValue(m_profitQuantity);
    --m_updating;
    showPricing();
    showPicture();
}

// Redraws all price controls from the card. The source, if given, is the control being edited; for
// the four number boxes tested below it keeps the user's text in place.
void TfrmKartaZasoby::showPricing(QWidget* source)
{
    ++m_updating;
    if (source != m_nakCena)
        setNumber(m_nakCena, m_card.purchasePrice());
    // The list is rebuilt only when its texts differ, because clear() drops the selection and
    // there is no need for that on each typed digit.
    const QStringList rates = m_card.rateTexts();
    QStringList shown;
    for (int i = 0; i < m_sazba->count(); ++i)
        shown << m_sazba->itemText(i);
    if (shown != rates) {
        m_sazba->clear();
        m_sazba->addItems(rates);
    }
    // The rate's position among the card's rates is also its position in the list. A rate that is
    // not found gives -1 and leaves the box without a selection.
    selectIndex(m_sazba, int(m_card.rates().indexOf(m_card.rate())));
    if (source != m_cena1)
        setNumber(m_cena1, m_card.enteredPrice());
    selectIndex(m_typCeny1, m_card.priceWithVat() ? 1 : 0);
    selectIndex(m_typCeny2, m_card.priceWithVat() ? 0 : 1); // always the opposite
    setNumber(m_cena2, m_card.otherPrice());
    selectIndex(m_zaok, m_card.rounding());
    if (source != m_marze)
        setNumber(m_marze, m_card.margin());
    if (source != m_rabat)
        setNumber(m_rabat, m_card.rabat());
    setNumber(m_skutMarze, m_card.actualMargin());
    setNumber(m_skutRabat, m_card.actualRabat());
    m_prepocitat->setChecked(m_card.recalculates());
    selectIndex(m_typHodnoty, m_card.valueType());
    m_cenSkupina->setText(m_card.priceGroupCode());
    --m_updating;
    // The levels come before the profit, since showProfit() reads the grid's current row, which
    // showLevels() may move.
    showLevels();
    showProfit();
}

void TfrmKartaZasoby::showLevels()
{
    ++m_updating;
    // The current row is read before the row count changes, because shrinking the grid can move
    // it. With nothing selected, -1 becomes 0, so the first level gets selected.
    const int current = qMax(0, m_levels->currentRow());
    const int count = m_card.levelCount();
    m_levels->setRowCount(count);
    const QLocale locale;
    for (int row = 0; row < count; ++row) {
        const PriceLevel level = m_card.level(row);
        const PricePair price = m_card.levelPrice(row);
        // A fixed level shows its type as fixed and leaves the percentage blank. For the others, a
        // type outside kLevelTypes gives an empty text instead of an index error.
        const QStringList texts = {level.zkratka,
                                   level.isFixed() ? QStringLiteral("fixní")
                                                   : kLevelTypes.value(level.typHodnoty, QString()),
                                   level.isFixed() ? QString()
                                                   : locale.toString(level.hodnota, 'f', 2),
                                   locale.toString(double(price.net), 'f', 4),
                                   locale.toString(double(price.gross), 'f', 4)};
        for (int column = 0; column < texts.size(); ++column) {
            // Cells are created on the first pass and then reused, as the table owns them. On
            // later redraws just their text, alignment and colour are set again.
            QTableWidgetItem* item = m_levels->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_levels->setItem(row, column, item);
            }
            item->setText(texts[column]);
            item->setTextAlignment(column >= 2 ? (Qt::AlignRight | Qt::AlignVCenter)
                                               : (Qt::AlignLeft | Qt::AlignVCenter));
            // The empty brush is needed for reused cells: it takes the blue away when a row that
            // held a fixed level now shows another kind.
            item->setForeground(level.isFixed() ? QBrush(Qt::blue) : QBrush());
        }
    }
    // The selection returns to the same row where it still exists. If row 3 was current and two
    // levels remain, the last one, row 1, is selected.
    if (count > 0)
        m_levels->setCurrentCell(qMin(current, count - 1), 0);
    m_levels->setVisible(count > 0);
    m_noLevels->setVisible(count == 0);
    --m_updating;
}

void TfrmKartaZasoby::showProfit()
{
    paintProfit(m_zisk, m_card.profit(m_profitQuantity));
    const int row = m_levels->currentRow();
    // The current row is -1 when the grid is empty, so the row is checked against the card's
    // levels before it is used. Without a usable row, the level's profit and its label are hidden.
    const bool level = m_card.levelCount() > 0 && row >= 0 && row < m_card.levelCount();
    m_ziskHladinaLabel->setVisible(level);
    m_ziskHladina->setVisible(level);
    if (level) {
        m_ziskHladinaLabel->setText(QStringLiteral("Zisk z hladiny ") + m_card.level(row).zkratka);
        paintProfit(m_ziskHladina, m_card.levelProfit(row, m_profitQuantity));
    }
}

// Serves both the quantity box and direct callers. Called from the box, the values already agree;
// called directly, the box is set under the guard, so its signal does not lead back here.
void TfrmKartaZasoby::setProfitQuantity(double quantity)
{
    m_profitQuantity = quantity;
    if (m_pocet->value() != quantity) {
        ++m_updating;
        m_pocet->setValue(quantity);
        --m_updating;
    }
    showProfit();
}

void TfrmKartaZasoby::showPicture()
{
    const PictureStore store = PictureStore::ofCurrentFirm();
    const QString name = m_card.obrazek;
    m_obrazek->setText(name);
    const bool present = store.contains(name);
    QPixmap picture;
    // Loading can still fail for a file that exists. The image is then cleared without the "not
    // found" message, and external viewing remains enabled because the file is present.
    if (present)
        picture.load(store.filePath(name));
    if (!picture.isNull()) {
        // The label can still be small before it has been laid out, so at least 320 by 200 is
        // assumed, less 8 pixels each way. In the resulting 312 by 192, a picture of 1000 by 500
        // is scaled to 312 by 156. Pictures that already fit are not enlarged.
        const QSize room = m_image->size().expandedTo(QSize(320, 200)) - QSize(8, 8);
        m_image->setPixmap(picture.size().width() > room.width() ||
                                   picture.size().height() > room.height()
                               ? picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : picture);
    } else {
        m_image->clear();
    }
    // The message is meant for a name whose file is gone; an item without a picture name shows
    // none.
    m_missing->setVisible(!name.isEmpty() && !present);
    m_zrusitObrazek->setEnabled(!name.isEmpty());
    m_zobrazitObrazek->setEnabled(present);
}

void TfrmKartaZasoby::applyPurchasePriceDisplay()
{
    // The state just applied is remembered, so that changeEvent() can tell later whether the
    // application's setting has moved on. Hiding affects the widgets alone and leaves the card's
    // prices as they are.
    m_shownPurchasePrices = app().purchasePricesShown;
    for (QWidget* w : m_purchaseParts)
        w->setVisible(m_shownPurchasePrices);
    m_profitBox->setVisible(m_shownPurchasePrices);
}

void TfrmKartaZasoby::togglePage()
{
    const bool toPicture = !picturePageShown();
    m_pages->setCurrentIndex(toPicture ? 1 : 0);
    m_pageButton->setText(toPicture ? QStringLiteral("Zpět (F2)") : QStringLiteral("Obrázek (F2)"));
    // Opening the page looks for the file again and fits the picture to the label's current size,
    // so changes made since the last look show up.
    if (toPicture)
        showPicture();
}

bool TfrmKartaZasoby::picturePageShown() const
{
    return m_pages->currentIndex() == 1;
}

void TfrmKartaZasoby::editIdentifiers()
{
    // The editor works on a local copy. The card and the field are updated together on acceptance,
    // and a cancelled edit leaves both as they were.
    QString identif = m_identif->text();
    if (EditIdentifierList(identif, true) == QDialog::Accepted) {
        m_card.identif = identif;
        m_identif->setText(identif);
    }
}

void TfrmKartaZasoby::choosePicture()
{
    const QString file = ui().openFileName(
        QStringLiteral("Výběr souboru s obrázkem"),
        dialogFolder(DialogPurpose::ItemPicture, QDir::homePath()),
        QStringLiteral("Soubory JPG (*.jpg *.jpeg *.JPG *.JPEG);;Všechny soubory (*)"));
    if (file.isEmpty())
        return;
    // The folder is remembered before the copy, so the next choice starts there even if this file
    // is not taken.
    rememberDialogFolder(DialogPurpose::ItemPicture, file);
    // The card keeps the name returned by the store, not the chosen path. An empty name means
    // there is nothing to refer to, and the previous picture stays.
    const QString name = PictureStore::ofCurrentFirm().copyIn(file);
    if (name.isEmpty())
        return;
    m_card.obrazek = name;
    showPicture();
}

void TfrmKartaZasoby::clearPicture()
{
    if (!ui().confirm(QStringLiteral("Opravdu chcete zrušit odkaz na obrázek?")))
        return;
    // This removes just the reference in the card; the picture file is not touched here.
    m_card.obrazek.clear();
    showPicture();
}

void TfrmKartaZasoby::showPictureExternally()
{
    PictureStore::ofCurrentFirm().openExternally(m_card.obrazek);
}

void TfrmKartaZasoby::showPictureStoreInfo()
{
    ui().information(PictureStore::ofCurrentFirm().description());
}

void TfrmKartaZasoby::choosePriceGroup()
{
    try {
        if (ChoosePriceGroup(1, m_card.priceGroupId(), false) == QDialog::Accepted &&
            !db().adqCenSkup.eof()) {
            // The dialog leaves the chosen group as the current record of the shared dataset, so
            // its ID must be read before the dataset is closed. The dataset is closed before the
            // group is applied, and the cancelled path below closes it as well.
            const qint64 id = db().adqCenSkup.integer(Col::ID);
            db().adqCenSkup.close();
            react(nullptr, [&] { m_card.ApplyPriceGroup(id); });
            return;
        }
        db().adqCenSkup.close();
    } catch (const DbError& e) {
        reportEngineError(e);
    }
}

void TfrmKartaZasoby::cancelPriceGroup()
{
    // An ID of 0 stands for no price group. The null source makes every price box follow the
    // change.
    react(nullptr, [&] { m_card.ApplyPriceGroup(0); });
}

// Called with the double-clicked row. The dialog receives the card itself and the row, so after
// acceptance the grid and the profit are redrawn from the card; the basic price fields are not
// refreshed.
void TfrmKartaZasoby::editLevelPrice(int row)
{
    if (row < 0 || row >= m_card.levelCount())
        return;
    if (EditFixedLevelPrice(m_card, row) != QDialog::Accepted)
        return;
    showLevels();
    showProfit();
}

// Copies the descriptive fields into the card. Prices, price group and picture are absent because
// they were written there when they changed.
void TfrmKartaZasoby::takeDescriptive()
{
    m_card.popis = m_popis->text();
    m_card.katalog = m_katalog->text();
    m_card.barCode = m_barCode->text();
    m_card.plu = m_plu->text();
    m_card.zkratka = m_zkratka->text();
    m_card.textMJ = m_textMj->text();
    m_card.identif = m_identif->text();
    m_card.dostupnost = ItemCard::availabilityCode(m_dostupnost->currentIndex());
    m_card.poznamka = m_poznamka->toPlainText();
}

void TfrmKartaZasoby::accept()
{
    if (m_readOnly)
        return;
    // The texts must be in the card before the check, because descriptionMessage() judges the card
    // and not the controls. An empty message means the description is accepted.
    takeDescriptive();
    const QString message = m_card.descriptionMessage();
    if (!message.isEmpty()) {
        ui().information(message);
        // A refused card returns to the price page with the focus on the item's description. The
        // dialog stays open, and the texts already taken are simply taken again at the next OK.
        if (picturePageShown())
            togglePage();
        m_popis->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}

void TfrmKartaZasoby::reject()
{
    // A card that cannot be saved has nothing to lose.
    if (m_readOnly || confirmLeaveCard(m_loaded, this))
        QDialog::reject();
}

void TfrmKartaZasoby::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    applyPurchasePriceDisplay();
    // The card is drawn again on showing, so changes made to it after the constructor ran are
    // visible.
    showPricing();
    m_popis->setFocus(Qt::OtherFocusReason);
    // The state to compare against is taken last, once the fields hold their loaded values, and
    // just once. Taking it again on a later show would count the user's edits as loaded, and
    // leaving would no longer ask about them.
    if (!m_loaded.taken())
        m_loaded.take(this);
}

void TfrmKartaZasoby::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The setting for showing purchase prices can change while another window is active. It is
    // compared when this window becomes active again and applied only if it differs from the state
    // shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        m_shownPurchasePrices != app().purchasePricesShown)
        applyPurchasePriceDisplay();
}
