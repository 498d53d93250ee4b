/*
 * Runs the offer card window on top of an OfferCard, which holds the data. loadFromCard copies
 * header, texts, items and documents into the controls, and syncToCard copies header and texts
 * back before commands that need them. Items are not kept here: the grid shows the card's dataset,
 * and commands such as adding or moving an item change it and then call reloadItems to refresh
 * grid, buttons, sums and marks. While m_loading is set, change signals do not mark the card as
 * modified. OK lets the card validate before the window closes, and Storno asks the card first.
 */
#include "offers/ui/TfrmNabidkaKart.h"

#include "addressbook/AddressCard.h"
#include "addressbook/ui/AddressListWindow.h"
#include "addressbook/ui/DocumentLinks.h"
#include "addressbook/ui/TfrmOdkaz.h"
#include "offers/BulkOperations.h"
#include "offers/OfferCard.h"
#include "offers/ui/OfferItemDialogs.h"
#include "offers/ui/OfferItemsGrid.h"
#include "offers/ui/TemplateWindows.h"
#include "offers/ui/TfrmVerzeNab.h"
#include "pricelist/PriceListColumns.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "pricelist/ui/PriceListWindow.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/DatasetModel.h"
#include "store/FirmProfile.h"
#include "store/FirmSettings.h"
#include "store/Shell.h"
#include "store/Ui.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/DateEdit.h"
#include "store/ui/PurchasePriceAction.h"
#include "store/ui/RichTextEditor.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/TabOrder.h"
#include "store/ui/TfrmNapoveda.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kGrey(128, 128, 128);
const QColor kPurple(128, 0, 128);
const QColor kTotalBlue(0, 64, 128);

// Auto-default is switched off because a push button in a dialog would otherwise answer Enter,
// which the item and document grids use to open the current row.
QPushButton* button(QWidget* parent, const QString& text, const char* name,
                    const QString& hint = QString())
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// Takes the state's position in the list; 4 and above, and also a negative number, end in red.
QColor stateTextColour(int state)
{
    switch (state) {
    case 0:
        return Qt::blue;
    case 1:
        return Qt::black;
    case 2:
        return kPurple;
    case 3:
        return kGreen;
    default:
        return Qt::red;
    }
}

// The bar carries white text. State 3 is green both as text and as bar, while state 4 is red as
// text but maroon as bar.
QColor stateBarColour(int state)
{
    return state >= 4 ? kMaroon : stateTextColour(state);
}

// The state list draws each entry in its state's colour.
class StateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The row number is taken as the state, so this delegate fits only a list whose entries stand
    // in state order. A selected row keeps the highlight colours of the style.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, stateTextColour(index.row()));
    }
};

QString money(double value)
{
    return DatasetModel::formatNumber(value, 2, true);
}

// A label does not fill its background by default, so without auto-fill the Window colour would
// not show. Calling this again replaces the earlier colours, which updateTotals uses for the
// profit.
void paintLabel(QLabel* label, const QColor& background, const QColor& foreground = Qt::white)
{
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, foreground);
    label->setPalette(p);
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setFrameShape(QFrame::StyledPanel);
    l->setContentsMargins(4, 1, 4, 1);
    return l;
}

} // namespace

TfrmNabidkaKart::TfrmNabidkaKart(OfferCard& card, QWidget* parent) : QDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("frmNabidkaKart"));
    // A dialog does not have to offer a minimise button by default; with it the user can reach the
    // handling in changeEvent.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Stays set for the whole construction: filling the combo boxes and editors sends their change
    // signals, which would mark an untouched offer as modified.
    m_loading = true;

    pcNabidka = new QTabWidget(this);
    pcNabidka->setObjectName(QStringLiteral("pcNabidka"));
    pcNabidka->addTab(buildHeaderPage(), QStringLiteral("Hlavička dokladu"));
    reTextPred = new RichTextEditor(this);
    reTextPred->setObjectName(QStringLiteral("reTextPred"));
    pcNabidka->addTab(reTextPred, QStringLiteral("Text před položkami"));
    reTextZa = new RichTextEditor(this);
    reTextZa->setObjectName(QStringLiteral("reTextZa"));
    pcNabidka->addTab(reTextZa, QStringLiteral("Text za položkami"));
    memPoznamka = new QPlainTextEdit(this);
    memPoznamka->setObjectName(QStringLiteral("memPoznamka"));
    pcNabidka->addTab(memPoznamka, QStringLiteral("Poznámka"));
    pcNabidka->addTab(buildDocumentsPage(), QStringLiteral("Dokumenty"));
    connect(reTextPred, &RichTextEditor::changed, this, [this] { markChanged(); });
    connect(reTextZa, &RichTextEditor::changed, this, [this] { markChanged(); });
    connect(memPoznamka, &QPlainTextEdit::textChanged, this, [this] { markChanged(); });

    QWidget* items = buildItemsPanel();
    QWidget* totals = buildTotalsPanel();

    btnOK =
        button(this, QStringLiteral("OK"), "btnOK", QStringLiteral("Uložit nabídku (Shift+F12)"));
    btnStorno = button(this, QStringLiteral("Storno"), "btnStorno",
                       QStringLiteral("Opustit doklad bez uložení (Esc)"));
    auto* btnVyberSablony =
        button(this, QStringLiteral("Šablony"), "btnVyberSablony", QStringLiteral("(Alt+S)"));
    auto* btnRunCalc = button(this, QStringLiteral("Kalkulačka"), "btnRunCalc");
    auto* btnRozpisIdent = button(this, QStringLiteral("Rozpis identifikátorů"), "btnRozpisIdent",
                                  QStringLiteral("Cenový rozpis identifikátorů (F3)"));
    btnNovaVerze = button(this, QStringLiteral("Nová verze"), "btnNovaVerze",
                          QStringLiteral("Uložená nabídka zůstane beze změny jako dřívější verze, "
                                         "na kartě pokračuje její nová verze (Alt+N)"));
    btnVerze = button(this, QStringLiteral("Verze…"), "btnVerze",
                      QStringLiteral("Všechny verze nabídky: zobrazení a tisk (Alt+R)"));
    auto* btnNapoveda =
        button(this, QStringLiteral("Nápověda"), "btnNapoveda", QStringLiteral("Nápověda (F1)"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmNabidkaKart::accept);
    connect(btnStorno, &QPushButton::clicked, this, &TfrmNabidkaKart::reject);
    connect(btnVyberSablony, &QPushButton::clicked, this, &TfrmNabidkaKart::chooseTemplate);
    connect(btnRunCalc, &QPushButton::clicked, this, [] { RunCalculator(); });
    connect(btnRozpisIdent, &QPushButton::clicked, this, &TfrmNabidkaKart::showIdentifierBreakdown);
    connect(btnNovaVerze, &QPushButton::clicked, this, &TfrmNabidkaKart::makeNewVersion);
    connect(btnVerze, &QPushButton::clicked, this, &TfrmNabidkaKart::showVersions);
    connect(btnNapoveda, &QPushButton::clicked, this,
            [this] { TfrmNapoveda::showTopic(QStringLiteral("pgNovaNab.htm"), this); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnVyberSablony);
    bottom->addWidget(btnRozpisIdent);
    bottom->addWidget(btnRunCalc);
    bottom->addWidget(btnNovaVerze);
    bottom->addWidget(btnVerze);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnStorno);
    bottom->addWidget(btnNapoveda);

    setTabSequence({btnVyberSablony, btnRozpisIdent, btnRunCalc, btnNovaVerze, btnVerze, btnOK,
                    btnStorno, btnNapoveda});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcNabidka);
    // Only the items panel stretches, so extra height of the window goes to the item grid.
    layout->addWidget(items, 1);
    layout->addWidget(totals);
    layout->addLayout(bottom);

    bindKeys();
    auto* purchase = new PurchasePriceAction(this);
    // When the display of purchase prices changes while the card is open, the columns and totals
    // that depend on it follow at once.
    connect(purchase, &PurchasePriceAction::displayChanged, this,
            [this] { updatePurchaseDisplay(); });

    // Must come after the pages, panels and buttons exist, because it writes to controls from all
    // of them.
    loadFromCard();
    m_loading = false;
    resize(1000, 760);
}

TfrmNabidkaKart::~TfrmNabidkaKart() = default;

QWidget* TfrmNabidkaKart::buildHeaderPage()
{
    auto* page = new QWidget;
    auto label = [page](const QString& text) { return new QLabel(text, page); };

    edtCisloDokl = new QLineEdit(page);
    edtCisloDokl->setObjectName(QStringLiteral("edtCisloDokl"));
    edtCisloDokl->setMaxLength(15); // "<automaticky>" fits; the number is cut to 10 on saving
    QFont bold = edtCisloDokl->font();
    bold.setBold(true);
    edtCisloDokl->setFont(bold);
    QPalette navy = edtCisloDokl->palette();
    navy.setColor(QPalette::Text, kNavy);
    edtCisloDokl->setPalette(navy);
    btnZrusCislo =
        button(page, QStringLiteral("x"), "btnZrusCislo", QStringLiteral("Zrušení čísla dokladu"));
    btnZrusCislo->setFixedWidth(28);
    connect(btnZrusCislo, &QPushButton::clicked, this, &TfrmNabidkaKart::releaseNumber);
    edtPopisDokl = new QLineEdit(page);
    edtPopisDokl->setObjectName(QStringLiteral("edtPopisDokl"));
    edtPopisDokl->setMaxLength(50);
    cbxZpusobPlatby = new QComboBox(page);
    cbxZpusobPlatby->setObjectName(QStringLiteral("cbxZpusobPlatby"));
    // Editable, so the entries are only suggestions; loadFromCard uses setEditText to show a
    // stored text that matches none of them.
    cbxZpusobPlatby->setEditable(true);
    cbxZpusobPlatby->addItems(OfferCard::paymentTexts());
    cbxZpusobPlatby->lineEdit()->setMaxLength(20);
    cbxDoprava = new QComboBox(page);
    cbxDoprava->setObjectName(QStringLiteral("cbxDoprava"));
    cbxDoprava->setEditable(true);
    cbxDoprava->addItems(OfferCard::transportTexts());
    cbxDoprava->lineEdit()->setMaxLength(20);
    auto* btnNadpis = button(page, QStringLiteral("Nadpis"), "btnNadpis",
                             QStringLiteral("Změna nadpisu nabídky"));
    connect(btnNadpis, &QPushButton::clicked, this, &TfrmNabidkaKart::changeTitle);

    // The version of the offer ("verze 2"), in the number's colour.
    lblVerze = new QLabel(page);
    lblVerze->setObjectName(QStringLiteral("lblVerze"));
    lblVerze->setFont(bold);
    QPalette navyText = lblVerze->palette();
    navyText.setColor(QPalette::WindowText, kNavy);
    lblVerze->setPalette(navyText);

    auto* doc = new QGridLayout;
    doc->addWidget(label(QStringLiteral("Číslo dokladu")), 0, 0);
    auto* number = new QHBoxLayout;
    number->addWidget(edtCisloDokl);
    number->addWidget(btnZrusCislo);
    number->addWidget(lblVerze);
    doc->addLayout(number, 0, 1);
    doc->addWidget(btnNadpis, 0, 2);
    doc->addWidget(label(QStringLiteral("Interní popis")), 1, 0);
    doc->addWidget(edtPopisDokl, 1, 1, 1, 2);
    doc->addWidget(label(QStringLiteral("Způsob platby")), 2, 0);
    doc->addWidget(cbxZpusobPlatby, 2, 1, 1, 2);
    doc->addWidget(label(QStringLiteral("Doprava")), 3, 0);
    doc->addWidget(cbxDoprava, 3, 1, 1, 2);

    // Each of the three dates may be left out.
    edtDatVystaveni = new DateEdit("edtDatVystaveni", DateEdit::Empty::Allowed, page);
    edtDatPlatnost = new DateEdit("edtDatPlatnost", DateEdit::Empty::Allowed, page);
    edtDatVyrizeni = new DateEdit("edtDatVyrizeni", DateEdit::Empty::Allowed, page);
    // "15.1." in the validity and the settlement date is the next 15 January after the issue.
    edtDatPlatnost->looksAheadFrom(edtDatVystaveni);
    edtDatVyrizeni->looksAheadFrom(edtDatVystaveni);
    auto* dates = new QGroupBox(QStringLiteral("Datum"), page);
    auto* dl = new QGridLayout(dates);
    dl->addWidget(label(QStringLiteral("Vystavení")), 0, 0);
    dl->addWidget(edtDatVystaveni, 0, 1);
    dl->addWidget(label(QStringLiteral("Platnost do")), 1, 0);
    dl->addWidget(edtDatPlatnost, 1, 1);
    dl->addWidget(label(QStringLiteral("Vyřízení (zamítnutí)")), 2, 0);
    dl->addWidget(edtDatVyrizeni, 2, 1);

    cbxStav = new QComboBox(page);
    cbxStav->setObjectName(QStringLiteral("cbxStav"));
    cbxStav->addItems(OfferCard::stateTexts());
    cbxStav->setItemDelegate(new StateDelegate(cbxStav));
    pnlStav = new QFrame(page);
    pnlStav->setObjectName(QStringLiteral("pnlStav"));
    pnlStav->setAutoFillBackground(true);
    auto* stavLabel = new QLabel(QStringLiteral("Stav nabídky"), pnlStav);
    auto* sl = new QHBoxLayout(pnlStav);
    sl->setContentsMargins(6, 2, 6, 2);
    sl->addWidget(stavLabel);
    // The colours have to follow the state while the card is loading too, so they are set without
    // a condition; markChanged tests m_loading itself.
    connect(cbxStav, &QComboBox::currentIndexChanged, this, [this] {
        showStateColours();
        markChanged();
    });

    auto makeAddressEdit = [page](const char* name, int length) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        return e;
    };
    edtAdrNazev = makeAddressEdit("edtAdrNazev", 50);
    edtAdrNazev->setFont(bold);
    edtAdrKontakt = makeAddressEdit("edtAdrKontakt", 85);
    edtAdrUlice = makeAddressEdit("edtAdrUlice", 30);
    edtAdrPsc = makeAddressEdit("edtAdrPsc", 10);
    edtAdrMisto = makeAddressEdit("edtAdrMisto", 40);
    // The fields' own captions, for hints and screen readers: the labels beside
    // them omit the group's name.
    const QList<QPair<QLineEdit*, QString>> captions = {
        {edtAdrNazev, QStringLiteral("Odběratel - název firmy")},
        {edtAdrKontakt, QStringLiteral("Odběratel - kontaktní osoba")},
        {edtAdrUlice, QStringLiteral("Odběratel - ulice")},
        {edtAdrPsc, QStringLiteral("Odběratel - PSČ")},
        {edtAdrMisto, QStringLiteral("Odběratel - místo")}};
    for (const auto& [edit, caption] : captions) {
        edit->setAccessibleName(caption);
        edit->setToolTip(caption);
    }
    btnVyberAdresu = button(page, QStringLiteral("..."), "btnVyberAdresu",
                            QStringLiteral("Výběr firmy z adresáře (Alt+A)"));
    btnVyberAdresu->setFixedWidth(32);
    btnDetailAdresy = button(page, QStringLiteral("#"), "btnDetailAdresy",
                             QStringLiteral("Zobrazit detail adresy (jen pro čtení)"));
    btnDetailAdresy->setFixedWidth(32);
    connect(btnVyberAdresu, &QPushButton::clicked, this, &TfrmNabidkaKart::chooseAddress);
    connect(btnDetailAdresy, &QPushButton::clicked, this, &TfrmNabidkaKart::showAddressDetail);
    auto* customer = new QGroupBox(QStringLiteral("Odběratel"), page);
    auto* cl = new QGridLayout(customer);
    cl->addWidget(label(QStringLiteral("Název firmy")), 0, 0);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edtAdrNazev);
    nameRow->addWidget(btnVyberAdresu);
    nameRow->addWidget(btnDetailAdresy);
    cl->addLayout(nameRow, 0, 1, 1, 3);
    cl->addWidget(label(QStringLiteral("Kontaktní osoba")), 1, 0);
    cl->addWidget(edtAdrKontakt, 1, 1, 1, 3);
    cl->addWidget(label(QStringLiteral("Ulice")), 2, 0);
    cl->addWidget(edtAdrUlice, 2, 1, 1, 3);
    cl->addWidget(label(QStringLiteral("PSČ")), 3, 0);
    edtAdrPsc->setMaximumWidth(80);
    cl->addWidget(edtAdrPsc, 3, 1);
    cl->addWidget(label(QStringLiteral("Místo")), 3, 2);
    cl->addWidget(edtAdrMisto, 3, 3);
    cl->setColumnStretch(3, 1);

    edtCenHlad = new QLineEdit(page);
    edtCenHlad->setObjectName(QStringLiteral("edtCenHlad"));
    // Read-only, because the field shows the level in force, which may come from the address. The
    // user changes it through the check box and the two buttons beside it.
    edtCenHlad->setReadOnly(true);
    edtCenHlad->setMaximumWidth(120);
    chckCHzadresy = new QCheckBox(QStringLiteral("z adresy"), page);
    chckCHzadresy->setObjectName(QStringLiteral("chckCHzadresy"));
    btnVyberCenHlad = button(page, QStringLiteral("..."), "btnVyberCenHlad",
                             QStringLiteral("Výběr cenové hladiny"));
    btnVyberCenHlad->setFixedWidth(32);
    btnZrusitCenHlad = button(page, QStringLiteral("x"), "btnZrusitCenHlad",
                              QStringLiteral("Zrušení cenové hladiny"));
    btnZrusitCenHlad->setFixedWidth(32);
    // clicked and not toggled is used, so that setChecked in loadFromCard does not bring up the
    // question about recalculating the items.
    connect(chckCHzadresy, &QCheckBox::clicked, this, &TfrmNabidkaKart::levelFromAddressToggled);
    connect(btnVyberCenHlad, &QPushButton::clicked, this, &TfrmNabidkaKart::choosePriceLevel);
    connect(btnZrusitCenHlad, &QPushButton::clicked, this, &TfrmNabidkaKart::clearPriceLevel);
    auto* level = new QHBoxLayout;
    level->addWidget(label(QStringLiteral("Cenová hladina ceníku")));
    level->addWidget(edtCenHlad);
    level->addWidget(chckCHzadresy);
    level->addWidget(btnVyberCenHlad);
    level->addWidget(btnZrusitCenHlad);
    level->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(doc);
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(pnlStav);
    stateRow->addWidget(cbxStav, 1);
    left->addLayout(stateRow);
    left->addWidget(dates);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(customer);
    right->addLayout(level);
    right->addStretch();
    auto* row = new QHBoxLayout(page);
    row->addLayout(left, 2);
    row->addLayout(right, 3);

    // Tab reads the page as it is shown: the left column, then the customer.
    setTabSequence({edtCisloDokl,    btnZrusCislo,   btnNadpis,     edtPopisDokl,
                    cbxZpusobPlatby, cbxDoprava,     cbxStav,       edtDatVystaveni,
                    edtDatPlatnost,  edtDatVyrizeni, edtAdrNazev,   btnVyberAdresu,
                    btnDetailAdresy, edtAdrKontakt,  edtAdrUlice,   edtAdrPsc,
                    edtAdrMisto,     edtCenHlad,     chckCHzadresy, btnVyberCenHlad,
                    btnZrusitCenHlad});

    // textEdited is sent for typing but not for setText, so filling these fields by code does not
    // mark the card. The combo boxes below send currentTextChanged for changes made by code too
    // and depend on m_loading.
    for (QLineEdit* e : {edtCisloDokl, edtPopisDokl, edtAdrNazev, edtAdrKontakt, edtAdrUlice,
                         edtAdrPsc, edtAdrMisto})
        connect(e, &QLineEdit::textEdited, this, [this] { markChanged(); });
    for (QComboBox* c : {cbxZpusobPlatby, cbxDoprava})
        connect(c, &QComboBox::currentTextChanged, this, [this] { markChanged(); });
    for (DateEdit* d : {edtDatVystaveni, edtDatPlatnost, edtDatVyrizeni})
        connect(d, &DateEdit::dateChanged, this, [this] { markChanged(); });
    return page;
}

QWidget* TfrmNabidkaKart::buildDocumentsPage()
{
    auto* page = new QWidget;
    // The model works on the card's own documents dataset and asks the card to resolve a row, so
    // no copy of the links is kept here. After a link is added, edited or removed, reloadDocuments
    // has to refresh the grid.
    m_documentModel = new DocumentLinkModel(
        &m_card.documents(), [this](int row) { return m_card.resolvedDocument(row); },
        {{"Empty", "I", 22, {}, {}, -1, false, false, false},
         {"Popis", "Popis", 220},
         {"File", "Odkaz na soubor", 420, {}, {}, -1, false, false, false}},
        this);
    grDokumenty = makeListGrid(page, "grDokumenty", m_documentModel);
    connect(grDokumenty, &QTableView::doubleClicked, this, &TfrmNabidkaKart::openDocument);
    // Enter in the documents grid opens the document, as on the address card.
    for (const QKeySequence& enter : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* open = new QShortcut(enter, grDokumenty);
        // Enter counts only while the grid itself has the focus; with the window context it would
        // also fire while the user is in another field of the card.
        open->setContext(Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, &TfrmNabidkaKart::openDocument);
    }
    btnOtevritDoc = button(page, QStringLiteral("Otevřít dokument"), "btnOtevritDoc");
    auto* btnPridatDoc = button(page, QStringLiteral("Přidat odkaz"), "btnPridatDoc");
    btnOpravitDoc = button(page, QStringLiteral("Opravit odkaz"), "btnOpravitDoc");
    btnSmazatDoc = button(page, QStringLiteral("Vyjmout odkaz"), "btnSmazatDoc");
    connect(btnOtevritDoc, &QPushButton::clicked, this, &TfrmNabidkaKart::openDocument);
    connect(btnPridatDoc, &QPushButton::clicked, this, &TfrmNabidkaKart::addDocument);
    connect(btnOpravitDoc, &QPushButton::clicked, this, &TfrmNabidkaKart::editDocument);
    connect(btnSmazatDoc, &QPushButton::clicked, this, &TfrmNabidkaKart::removeDocument);
    auto* l = new QHBoxLayout(page);
    l->addWidget(grDokumenty, 1);
    auto* b = new QVBoxLayout;
    b->addWidget(btnOtevritDoc);
    b->addWidget(btnPridatDoc);
    b->addWidget(btnOpravitDoc);
    b->addWidget(btnSmazatDoc);
    b->addStretch();
    l->addLayout(b);
    return page;
}

QWidget* TfrmNabidkaKart::buildItemsPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("Položky nabídky (F11)"), this);
    btnPridatPol = button(panel, QStringLiteral("Přidat položku"), "btnPridatPol",
                          QStringLiteral("Alt+P (nebo F2)"));
    btnPridatSklPol = button(panel, QStringLiteral("Přidat položku z ceníku"), "btnPridatSklPol",
                             QStringLiteral("Alt+C (nebo F4)"));
    btnOpravitPol = button(panel, QStringLiteral("Opravit položku"), "btnOpravitPol",
                           QStringLiteral("Alt+O (nebo Enter)"));
    btnVyjmoutPol = button(panel, QStringLiteral("Vyjmout položku"), "btnVyjmoutPol",
                           QStringLiteral("Alt+V (nebo Ctrl+Del)"));
    btnPolNahoru = button(panel, QStringLiteral("▲"), "btnPolNahoru",
                          QStringLiteral("Posunout položku nahoru (Ctrl+šipka nahoru)"));
    btnPolDolu = button(panel, QStringLiteral("▼"), "btnPolDolu",
                        QStringLiteral("Posunout položku dolů (Ctrl+šipka dolů)"));
    btnPolNahoru->setFixedWidth(32);
    btnPolDolu->setFixedWidth(32);
    btnMarze = button(panel, QStringLiteral("Marže"), "btnMarze",
                      QStringLiteral("Nastavit hromadně marži na položky (F5)"));
    btnRabat = button(panel, QStringLiteral("Rabat"), "btnRabat",
                      QStringLiteral("Nastavit hromadně rabat na položky (F6)"));
    btnSleva = button(panel, QStringLiteral("Sleva"), "btnSleva",
                      QStringLiteral("Nastavit hromadně slevu na položky (F7)"));
    btnAktualizovat = new QToolButton(panel);
    btnAktualizovat->setObjectName(QStringLiteral("btnAktualizovat"));
    btnAktualizovat->setText(QStringLiteral("Aktualizace cen"));
    // The button has no command of its own: pressing it opens the menu straight away.
    btnAktualizovat->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnAktualizovat);
    menu->addAction(QStringLiteral("Nastavit hromadně na položky aktuální cenovou hladinu"), this,
                    &TfrmNabidkaKart::applyCurrentLevel);
    menu->addAction(QStringLiteral("Aktualizovat všechny ceny z ceníku"), this,
                    &TfrmNabidkaKart::updateAllPrices);
    btnAktualizovat->setMenu(menu);
    btnAktualizovat->setMinimumWidth(btnAktualizovat->sizeHint().width() + 14);
    chckSouctovat = new QCheckBox(QStringLiteral("součet ozn."), panel);
    chckSouctovat->setObjectName(QStringLiteral("chckSouctovat"));
    chckSouctovat->setToolTip(QStringLiteral("Součtovat označené položky"));
    // clicked comes from the user only. The setChecked in loadFromCard stays silent, and the
    // reloadItems that follows it there brings the footer up to date.
    connect(chckSouctovat, &QCheckBox::clicked, this, [this] { updateMarks(); });
    lblOznaceno = new QLabel(panel);
    lblOznaceno->setObjectName(QStringLiteral("lblOznaceno"));
    paintLabel(lblOznaceno, kNavy);
    // The label and the bold "Sleva !" keep their room while hidden or plain, so
    // that marking items or giving a discount never widens the card past the screen.
    lblOznaceno->setMinimumWidth(
        lblOznaceno->fontMetrics().horizontalAdvance(QStringLiteral(" Označeno 9999 z 9999 ")) +
        lblOznaceno->contentsMargins().left() + lblOznaceno->contentsMargins().right());
    lblOznaceno->setAlignment(Qt::AlignCenter);
    QSizePolicy keepRoom = lblOznaceno->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    lblOznaceno->setSizePolicy(keepRoom);
    lblOznaceno->hide();
    {
        // sizeHint depends on the font and text the button has at the moment, so it is given its
        // discount look just long enough to be measured. The minimum width remains after the plain
        // look is back, and updateTotals can later switch between the two.
        const QFont plain = btnSleva->font();
        QFont bold = plain;
        bold.setBold(true);
        btnSleva->setFont(bold);
        btnSleva->setText(QStringLiteral("Sleva !"));
        btnSleva->setMinimumWidth(btnSleva->sizeHint().width());
        btnSleva->setFont(plain);
        btnSleva->setText(QStringLiteral("Sleva"));
    }

    connect(btnPridatPol, &QPushButton::clicked, this, &TfrmNabidkaKart::addItem);
    connect(btnPridatSklPol, &QPushButton::clicked, this, &TfrmNabidkaKart::addItemsFromPriceList);
    connect(btnOpravitPol, &QPushButton::clicked, this, &TfrmNabidkaKart::editItem);
    connect(btnVyjmoutPol, &QPushButton::clicked, this, &TfrmNabidkaKart::removeItem);
    // -1 means up and +1 means down. The grid's moveRequested signal feeds the same method, so its
    // numbers must have the same meaning.
    connect(btnPolNahoru, &QPushButton::clicked, this, [this] { moveItem(-1); });
    connect(btnPolDolu, &QPushButton::clicked, this, [this] { moveItem(+1); });
    connect(btnMarze, &QPushButton::clicked, this, [this] { bulkValue(BulkKind::Margin); });
    connect(btnRabat, &QPushButton::clicked, this, [this] { bulkValue(BulkKind::Rabat); });
    connect(btnSleva, &QPushButton::clicked, this, [this] { bulkValue(BulkKind::Discount); });

    grPolozky = new OfferItemsGrid(panel);
    grPolozky->setObjectName(QStringLiteral("grPolozky"));
    // The grid gets the card's own dataset and not a copy. The item commands can therefore take
    // the current row from the dataset without asking the grid.
    grPolozky->setDataset(&m_card.items());
    grPolozky->applyLayout(firmProfile().offerItems);
    connect(grPolozky, &OfferItemsGrid::activated, this, &TfrmNabidkaKart::editItem);
    connect(grPolozky, &OfferItemsGrid::removeRequested, this, &TfrmNabidkaKart::removeItem);
    connect(grPolozky, &OfferItemsGrid::moveRequested, this, &TfrmNabidkaKart::moveItem);
    connect(grPolozky, &OfferItemsGrid::lockRequested, this, &TfrmNabidkaKart::setItemLocks);
    connect(grPolozky, &OfferItemsGrid::marksChanged, this, [this] { updateMarks(); });
    // A click on a sortable title (Popis, Katalog, # Pořadí) sorts the items and
    // numbers them in the new order.
    connect(grPolozky, &OfferItemsGrid::sortRequested, this, [this](int column) {
        // The column number is valid only for the grid's present layout, so it is turned into a
        // field name before the card sorts by it.
        m_card.sortItems(grPolozky->datasetModel()->column(column).field);
        reloadItems();
        grPolozky->showSortedColumn(column);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPridatPol);
    buttons->addWidget(btnPridatSklPol);
    buttons->addWidget(btnOpravitPol);
    buttons->addWidget(btnVyjmoutPol);
    buttons->addWidget(btnPolNahoru);
    buttons->addWidget(btnPolDolu);
    buttons->addSpacing(12);
    buttons->addWidget(btnMarze);
    buttons->addWidget(btnRabat);
    buttons->addWidget(btnSleva);
    buttons->addWidget(btnAktualizovat);
    buttons->addStretch();
    buttons->addWidget(lblOznaceno);
    buttons->addWidget(chckSouctovat);
    auto* l = new QVBoxLayout(panel);
    l->addLayout(buttons);
    l->addWidget(grPolozky, 1);
    return panel;
}

QWidget* TfrmNabidkaKart::buildTotalsPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlCelkem"));
    auto caption = [panel](const QString& text) {
        auto* l = new QLabel(text, panel);
        l->setContentsMargins(4, 1, 4, 1);
        return l;
    };
    auto currency = [panel]() {
        auto* l = new QLabel(QStringLiteral("  Kč"), panel);
        return l;
    };
    lblCelkemBDPH = valueLabel(panel, "lblCelkemBDPH");
    lblCelkemSDPH = valueLabel(panel, "lblCelkemSDPH");
    lblCelkemNC = valueLabel(panel, "lblCelkemNC");
    lblZisk = valueLabel(panel, "lblZisk");
    lblCelkemZaokr = valueLabel(panel, "lblCelkemZaokr");
    QFont bold = lblCelkemZaokr->font();
    bold.setBold(true);
    lblCelkemZaokr->setFont(bold);

    auto* ncCaption = caption(QStringLiteral("Celkem nákupní cena"));
    paintLabel(ncCaption, kMaroon);
    paintLabel(lblCelkemNC, kMaroon);
    auto* ncCurrency = currency();
    auto* ziskCaption = caption(QStringLiteral("Celkový zisk"));
    auto* ziskCurrency = currency();
    // The profit widgets stand in both lists, because two methods handle them differently:
    // updateTotals recolours them by the sign of the profit, and updatePurchaseDisplay hides them
    // together with the purchase total.
    m_profitWidgets = {ziskCaption, lblZisk, ziskCurrency};
    m_purchaseWidgets = {ncCaption, lblCelkemNC, ncCurrency, ziskCaption, lblZisk, ziskCurrency};
    for (QWidget* w : m_profitWidgets)
        if (auto* l = qobject_cast<QLabel*>(w))
            paintLabel(l, kGrey);
    auto* zaokrCaption = caption(QStringLiteral("Celkem s DPH zaokr."));
    zaokrCaption->setFont(bold);
    paintLabel(zaokrCaption, kTotalBlue);
    paintLabel(lblCelkemZaokr, kTotalBlue);

    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(2);
    g->addWidget(caption(QStringLiteral("Celkem bez DPH")), 0, 0);
    g->addWidget(lblCelkemBDPH, 0, 1);
    g->addWidget(currency(), 0, 2);
    g->addWidget(caption(QStringLiteral("s DPH")), 1, 0);
    g->addWidget(lblCelkemSDPH, 1, 1);
    g->addWidget(currency(), 1, 2);
    // The rounding of the total with VAT (setting 15) on its own line, so that
    // "s DPH" and it add up to "Celkem s DPH zaokr.".
    auto* zaokrLineCaption = caption(QStringLiteral("Zaokrouhlení"));
    zaokrLineCaption->setObjectName(QStringLiteral("lblZaokrouhleniCaption"));
    lblZaokrouhleni = valueLabel(panel, "lblZaokrouhleni");
    auto* zaokrLineCurrency = currency();
    // Caption, amount and currency are kept together so that updateTotals can show or hide the
    // whole line.
    m_roundingWidgets = {zaokrLineCaption, lblZaokrouhleni, zaokrLineCurrency};
    g->addWidget(zaokrLineCaption, 2, 0);
    g->addWidget(lblZaokrouhleni, 2, 1);
    g->addWidget(zaokrLineCurrency, 2, 2);
    g->setColumnMinimumWidth(3, 24);
    g->addWidget(ncCaption, 0, 4);
    g->addWidget(lblCelkemNC, 0, 5);
    g->addWidget(ncCurrency, 0, 6);
    g->addWidget(ziskCaption, 1, 4);
    g->addWidget(lblZisk, 1, 5);
    g->addWidget(ziskCurrency, 1, 6);
    g->setColumnStretch(7, 1);
    g->addWidget(zaokrCaption, 0, 8, 3, 1);
    g->addWidget(lblCelkemZaokr, 0, 9, 3, 1);
    lblCelkemZaokr->setMinimumWidth(140);
    g->addWidget(currency(), 0, 10, 3, 1);
    return panel;
}

// A shortcut calls its method directly and so passes by the disabled state of the matching button.
// Commands whose button can be disabled are therefore tested with isEnabled first, while accept
// makes that test itself. A new shortcut for a button that can be disabled needs the same test.
void TfrmNabidkaKart::bindKeys()
{
    // The shortcut is a child of the window and is deleted with it, so callers may ignore the
    // returned pointer.
    auto key = [this](const QString& sequence, const std::function<void()>& run) {
        auto* s = new QShortcut(QKeySequence(sequence), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, run);
        return s;
    };
    key(QStringLiteral("Shift+F12"), [this] { accept(); });
    key(QStringLiteral("Alt+S"), [this] { chooseTemplate(); });
    key(QStringLiteral("F3"), [this] { showIdentifierBreakdown(); });
    key(QStringLiteral("Alt+N"), [this] {
        if (btnNovaVerze->isEnabled())
            makeNewVersion();
    });
    key(QStringLiteral("Alt+R"), [this] {
        if (btnVerze->isEnabled())
            showVersions();
    });
    key(QStringLiteral("F1"),
        [this] { TfrmNapoveda::showTopic(QStringLiteral("pgNovaNab.htm"), this); });
    key(QStringLiteral("Alt+A"), [this] {
        if (btnVyberAdresu->isEnabled())
            chooseAddress();
    });
    key(QStringLiteral("F5"), [this] { bulkValue(BulkKind::Margin); });
    key(QStringLiteral("F6"), [this] { bulkValue(BulkKind::Rabat); });
    key(QStringLiteral("F7"), [this] { bulkValue(BulkKind::Discount); });
    key(QStringLiteral("Alt+P"), [this] { addItem(); });
    key(QStringLiteral("F2"), [this] { addItem(); });
    key(QStringLiteral("Alt+C"), [this] { addItemsFromPriceList(); });
    key(QStringLiteral("F4"), [this] { addItemsFromPriceList(); });
    key(QStringLiteral("Alt+O"), [this] {
        if (btnOpravitPol->isEnabled())
            editItem();
    });
    key(QStringLiteral("Alt+V"), [this] {
        if (btnVyjmoutPol->isEnabled())
            removeItem();
    });
    key(QStringLiteral("F11"), [this] { grPolozky->setFocus(Qt::ShortcutFocusReason); });
}

bool TfrmNabidkaKart::sumMarked() const
{
    return chckSouctovat->isChecked();
}

// ---- loading and storing the controls

void TfrmNabidkaKart::loadFromCard()
{
    // The earlier value is put back at the end and not simply false, because the constructor calls
    // this method within its own loading phase.
    const bool wasLoading = m_loading;
    m_loading = true;
    const OfferCard::Header& h = m_card.header();
    edtCisloDokl->setText(h.doklad);
    edtCisloDokl->setEnabled(m_card.numberEditable());
    edtPopisDokl->setText(h.popis);
    cbxZpusobPlatby->setEditText(h.zpPlatby);
    cbxDoprava->setEditText(h.doprava);
    edtDatVystaveni->setDate(h.datVystaveni);
    edtDatPlatnost->setDate(h.datPlatnosti);
    edtDatVyrizeni->setDate(h.datVyrizeni);
    // The position in the list is the state number. If the combo box already stands there it sends
    // no signal, and the colours then depend on showEvent calling showStateColours.
    cbxStav->setCurrentIndex(h.idStav);
    edtAdrNazev->setText(h.adrNazev);
    edtAdrKontakt->setText(h.adrKontakt);
    edtAdrUlice->setText(h.adrUlice);
    edtAdrPsc->setText(h.adrPsc);
    edtAdrMisto->setText(h.adrMisto);
    reTextPred->setRtf(h.textPred);
    reTextZa->setRtf(h.textZa);
    memPoznamka->setPlainText(h.poznamka);
    chckCHzadresy->setChecked(m_card.levelFromAddress());
    // This tick comes from the firm's profile and not from the offer.
    chckSouctovat->setChecked(firmProfile().sumMarkedItems);
    btnOK->setEnabled(m_card.canSave());
    showVersion();
    setWindowTitle(m_card.caption());
    // Each load goes back to the first tab, also the one that chooseAddress makes after an address
    // has been unlinked.
    pcNabidka->setCurrentIndex(0);
    showAddressState();
    // Must come after the check box has been set, since updateMarks, called from here, reads it to
    // decide whether there is a footer.
    reloadItems();
    reloadDocuments();
    updatePurchaseDisplay();
    m_loading = wasLoading;
}

void TfrmNabidkaKart::showVersion()
{
    lblVerze->setText(QStringLiteral("verze ") + QString::number(m_card.version()));
    // A new offer shows no version number unless the card holds an earlier version.
    lblVerze->setVisible(!m_card.isNewOffer() || m_card.isEarlierVersion());
    // A new version is made of a stored offer that this card may change.
    btnNovaVerze->setEnabled(m_card.mode() == CardMode::Edit && m_card.canSave());
    // Looking at the versions needs no permission to save, so a card in Edit mode with a disabled
    // OK button can still open them.
    btnVerze->setEnabled(m_card.mode() == CardMode::Edit || m_card.isEarlierVersion());
}

void TfrmNabidkaKart::makeNewVersion()
{
    runCommand([this] {
        // The card has to know what was typed before it makes the version. If the call below then
        // returns anything but 0, the command ends with the controls unchanged and without the
        // closing message.
        syncToCard();
        if (m_card.makeNewVersion() != 0)
            return;
        // What the user typed stays; the state, dates and number of the new version show.
        const bool wasLoading = m_loading;
        m_loading = true;
        cbxStav->setCurrentIndex(m_card.header().idStav);
        edtDatVystaveni->setDate(m_card.header().datVystaveni);
        edtDatVyrizeni->setDate(m_card.header().datVyrizeni);
        // Called directly, because a state that keeps its position in the list sends no change
        // signal.
        showStateColours();
        showVersion();
        m_loading = wasLoading;
        ui().information(QStringLiteral("Byla vytvořena verze ") +
                         QString::number(m_card.version()) +
                         QStringLiteral(" nabídky. Předchozí verze zůstala uložená beze změny "
                                        "(tlačítko \"Verze…\")."));
    });
}

void TfrmNabidkaKart::showVersions()
{
    // Only the offer's ID is passed, so values typed on this card and not yet stored are not
    // handed to the versions window.
    runCommand([this] { ShowOfferVersions(m_card.offerId()); });
}

// Copies each rich text only if its editor reports a change. A text the user has emptied is stored
// as an empty string, because the RTF of an empty document can still contain markup.
void TfrmNabidkaKart::storeTextsToCard()
{
    // An untouched text keeps the RTF it was loaded from (stored or from a
    // template), so saving an unchanged offer rewrites nothing.
    OfferCard::Header& h = m_card.header();
    if (reTextPred->isModified())
        h.textPred = reTextPred->isEmpty() ? QString() : reTextPred->rtf();
    if (reTextZa->isModified())
        h.textZa = reTextZa->isEmpty() ? QString() : reTextZa->rtf();
}

// Copies the controls into the header without judging them; validate does that later. Call it
// before a command that fills controls from the card again. Without it, chooseAddress would lose
// the typed values when it unlinks the address and runs loadFromCard.
void TfrmNabidkaKart::syncToCard()
{
    OfferCard::Header& h = m_card.header();
    h.doklad = edtCisloDokl->text();
    h.popis = edtPopisDokl->text();
    h.zpPlatby = cbxZpusobPlatby->currentText();
    h.doprava = cbxDoprava->currentText();
    h.datVystaveni = edtDatVystaveni->date();
    h.datPlatnosti = edtDatPlatnost->date();
    h.datVyrizeni = edtDatVyrizeni->date();
    // With nothing selected the combo box gives -1, which is stored as state 0.
    h.idStav = std::max(0, cbxStav->currentIndex());
    h.adrNazev = edtAdrNazev->text();
    h.adrKontakt = edtAdrKontakt->text();
    h.adrUlice = edtAdrUlice->text();
    h.adrPsc = edtAdrPsc->text();
    h.adrMisto = edtAdrMisto->text();
    h.poznamka = memPoznamka->toPlainText();
    storeTextsToCard();
}

void TfrmNabidkaKart::markChanged()
{
    if (!m_loading)
        m_card.setModified(true);
}

// Finishes what the constructor leaves open: the state colours, the level in force and the
// starting focus. It runs at each showing by the program, but not when the window system brings
// the window back.
void TfrmNabidkaKart::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) // restored from the task bar: nothing to start anew
        return;
    showStateColours();
    showEffectiveLevel();
    updateMarks();
    // An offer without items starts in the internal description, one with items in the item grid.
    if (m_card.items().rowCount() == 0)
        edtPopisDokl->setFocus(Qt::OtherFocusReason);
    else
        grPolozky->setFocus(Qt::OtherFocusReason);
    // Comes last, so that the card counts as unchanged when the user gets it, whatever the steps
    // above have set. Hiding the window and showing it again by code would run this too and clear
    // the flag after real edits.
    m_card.setModified(false);
}

void TfrmNabidkaKart::changeEvent(QEvent* event)
{
    // Minimising the card minimises the whole application.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // The minimised flag is removed from the card before the main window is minimised, so the
        // card is not left minimised on its own. This call sends another state change event, but
        // with the flag gone the condition above fails and nothing repeats.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // Without a parent there is no window to minimise, and the card just stays open.
        if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
            main->showMinimized();
    }
    QDialog::changeEvent(event);
}

// Shift+F12 leads here as well as the button, so a disabled OK has to be tested again. The
// settlement date is read back from the header after validate on both outcomes, so the field shows
// the date the card holds even when the window stays open.
void TfrmNabidkaKart::accept()
{
    if (!btnOK->isEnabled())
        return;
    syncToCard();
    if (!m_card.validate()) {
        edtDatVyrizeni->setDate(m_card.header().datVyrizeni);
        return;
    }
    edtDatVyrizeni->setDate(m_card.header().datVyrizeni);
    QDialog::accept();
}

// Qt sends Esc and the close button of the title bar through reject too, so the card is asked in
// those cases as well. A refusal keeps the window open with the inputs as they are.
void TfrmNabidkaKart::reject()
{
    if (!m_card.confirmLeave())
        return;
    QDialog::reject();
}

// ---- header commands

void TfrmNabidkaKart::releaseNumber()
{
    // The number typed last is handed over first, so the card works with what is on the screen and
    // not with an older value.
    syncToCard();
    if (!m_card.releaseNumber())
        return;
    // The field shows the number the header holds after the release, and it opens for editing even
    // if loadFromCard had disabled it.
    edtCisloDokl->setText(m_card.header().doklad);
    edtCisloDokl->setEnabled(true);
    edtCisloDokl->setFocus();
}

void TfrmNabidkaKart::changeTitle()
{
    // The input box works on this local copy, so cancelling leaves the card's title alone. After a
    // change the window caption is fetched again from the card.
    QString title = m_card.title();
    if (!ui().inputText(QStringLiteral("Změna nadpisu"),
                        QStringLiteral("Zadejte nový nadpis dokladu, který se bude tisknout v "
                                       "hlavičce nabídky:"),
                        title))
        return;
    m_card.setTitle(title);
    setWindowTitle(m_card.caption());
}

// With a linked address the five customer fields are locked and the detail button appears; without
// one they can be typed by hand. Call this after each change of the link, as the method only shows
// what the card says.
void TfrmNabidkaKart::showAddressState()
{
    const bool linked = m_card.addressLinked();
    for (QLineEdit* e : {edtAdrNazev, edtAdrKontakt, edtAdrUlice, edtAdrPsc, edtAdrMisto})
        e->setReadOnly(linked);
    btnVyberAdresu->setToolTip(linked ? QStringLiteral("Výběr jiné firmy z adresáře (Alt+A)")
                                      : QStringLiteral("Výběr firmy z adresáře (Alt+A)"));
    btnDetailAdresy->setVisible(linked);
}

// A linked address is unlinked first, and if the card refuses, the command ends there. The
// controls are reloaded before the address list opens, so closing the list without a choice leaves
// the offer unlinked with the fields open for typing.
void TfrmNabidkaKart::chooseAddress()
{
    syncToCard();
    if (m_card.addressLinked()) {
        if (!m_card.unlinkAddress())
            return;
        loadFromCard();
        showEffectiveLevel();
        edtAdrNazev->setFocus();
    }
    const int result = OpenAddressList(ListWindowMode::Choose, false, 0);
    // The list leaves its choice as the current row of this shared query. The ID has to be read
    // before the close below, which runs whether or not something was chosen.
    Dataset& addresses = db().adqAdresar;
    QString message;
    bool chosen = false;
    if (result == 1 && addresses.isOpen() && !addresses.eof()) {
        // Whether the link was made comes back through chosen and not through the text; a message
        // is kept until the fields show the new address.
        message = m_card.linkAddress(addresses.integer(Col::ID), &chosen);
    }
    addresses.close();
    if (!chosen)
        return;
    // Only the address fields are filled again, under m_loading, and not the whole card. The lock
    // on the fields and the price level follow from the two calls below.
    m_loading = true;
    const OfferCard::Header& h = m_card.header();
    edtAdrNazev->setText(h.adrNazev);
    edtAdrKontakt->setText(h.adrKontakt);
    edtAdrUlice->setText(h.adrUlice);
    edtAdrPsc->setText(h.adrPsc);
    edtAdrMisto->setText(h.adrMisto);
    m_loading = false;
    showAddressState();
    showEffectiveLevel();
    grPolozky->setFocus();
    if (!message.isEmpty())
        ui().information(message);
    // A level taken from the address can change with the link, while the items already entered
    // keep their prices until the user agrees. With an own level or without items there is nothing
    // to ask.
    if (m_card.levelFromAddress() && m_card.items().rowCount() > 0 &&
        ui().confirm(m_card.addressLevelQuestion()))
        runLevelUpdate(LevelSource::OfferLevel, ItemScope::All);
}

void TfrmNabidkaKart::showAddressDetail()
{
    if (m_card.addressLinked())
        OpenAddressList(ListWindowMode::Browse, false, int(m_card.addressId()));
}

// Shows the level in force and remembers it in m_shownLevel, with which levelFromAddressToggled
// compares the next one. While the level follows the address, the buttons for choosing and
// clearing an own level are disabled.
void TfrmNabidkaKart::showEffectiveLevel()
{
    const QString level = m_card.effectiveLevel();
    edtCenHlad->setText(level);
    const bool own = !m_card.levelFromAddress();
    btnVyberCenHlad->setEnabled(own);
    btnZrusitCenHlad->setEnabled(own);
    m_shownLevel = level;
}

// The level on the card has already changed when this is asked. Answering no leaves the new level
// in place and only spares the items.
void TfrmNabidkaKart::askLevelQuestion(const QString& question)
{
    if (ui().confirm(question))
        runLevelUpdate(LevelSource::OfferLevel, ItemScope::All);
}

// The old level has to be saved first, because showEffectiveLevel overwrites m_shownLevel. The
// question comes only if the level in force has really changed: going from an own level "A" to an
// address level "a" counts as no change.
void TfrmNabidkaKart::levelFromAddressToggled(bool checked)
{
    const QString before = m_shownLevel;
    m_card.setLevelFromAddress(checked);
    showEffectiveLevel();
    if (m_shownLevel.compare(before, Qt::CaseInsensitive) != 0)
        askLevelQuestion(m_card.levelQuestion());
}

void TfrmNabidkaKart::choosePriceLevel()
{
    if (ChoosePriceLevel(1, m_card.ownLevel(), false, false) == QDialog::Accepted) {
        Dataset& levels = db().adqCenHlad;
        if (levels.isOpen() && !levels.eof()) {
            m_card.setOwnLevel(levels.text(Col::Zkratka));
            showEffectiveLevel();
            // The level has been copied to the card by now, so the query is closed before the
            // question and the possible update of the items. The return then skips the close at
            // the end, which serves the cases without a choice.
            levels.close();
            askLevelQuestion(m_card.levelQuestion());
            return;
        }
    }
    db().adqCenHlad.close();
}

// Unlike levelFromAddressToggled, this does not compare the levels first, so the question comes
// even when the level was already empty.
void TfrmNabidkaKart::clearPriceLevel()
{
    m_card.setOwnLevel(QString());
    showEffectiveLevel();
    askLevelQuestion(OfferCard::clearLevelQuestion());
}

// Picks one of two ways. The offer's level on all items goes through the card's
// applyLevelToAllItems; the items' own levels, or the scope MarkedOrAll, go through
// ApplyLevelToItems. So a confirmed level question, with OfferLevel and All, takes the card's
// method, and both commands of the price menu, with MarkedOrAll, take the function. The returned
// lines are shown only after the grid has the new prices.
void TfrmNabidkaKart::runLevelUpdate(LevelSource source, ItemScope scope)
{
    const QStringList lines =
        source == LevelSource::ItemLevel || scope == ItemScope::MarkedOrAll
            ? ApplyLevelToItems(m_card.items(), source, scope, m_card.effectiveLevel())
            : m_card.applyLevelToAllItems();
    // Set directly, because changes made to the items by this update do not pass through the
    // change signals of the header controls.
    m_card.setModified(true);
    reloadItems();
    if (!lines.isEmpty())
        ShowInformationWindow(lines, this);
}

// The level and the number of marked items are read while the question is built, so the text
// describes the state the update starts from.
void TfrmNabidkaKart::applyCurrentLevel()
{
    const QString question =
        QStringLiteral("• tato funkce zaktualizuje prodejní cenu na ceníkových položkách podle "
                       "zadané cenové hladiny (vychází se ze současných cen v ceníku)\r\r") +
        LevelLine(m_card.effectiveLevel()) + QStringLiteral("\r\r") +
        ScopeLine(m_card.items().markedCount()) + QStringLiteral("\r\r\rPokračovat ?");
    if (ui().confirm(question))
        runLevelUpdate(LevelSource::OfferLevel, ItemScope::MarkedOrAll);
}

// Uses the levels stored on the items, so the question does not name the offer's level as the one
// in applyCurrentLevel does.
void TfrmNabidkaKart::updateAllPrices()
{
    const QString question =
        QStringLiteral("• tato funkce zaktualizuje všechny ceny (vč. nákupní) na ceníkových "
                       "položkách podle současného ceníku\r\r• budou zachovány stávající zkratky "
                       "cenových hladin na jednotlivých položkách a podle nich dopočítána "
                       "prodejní cena\r\r") +
        ScopeLine(m_card.items().markedCount()) + QStringLiteral("\r\r\rPokračovat ?");
    if (ui().confirm(question))
        runLevelUpdate(LevelSource::ItemLevel, ItemScope::MarkedOrAll);
}

// The chosen template is the current row of the shared query, and the card reads it from there.
// The list is therefore opened without closing the query afterwards, and the close comes at the
// end, after applyTemplate or when nothing was chosen.
void TfrmNabidkaKart::chooseTemplate()
{
    syncToCard();
    if (OpenTemplateList(1, false, true) == 1) {
        Dataset& templates = db().adqNabSablony;
        if (templates.isOpen() && !templates.eof() && m_card.confirmTemplate()) {
            m_card.applyTemplate(templates);
            // m_loading is not set here, so a change signal from the editors counts as an edit of
            // the offer.
            reTextPred->setRtf(m_card.header().textPred);
            reTextZa->setRtf(m_card.header().textZa);
            setWindowTitle(m_card.caption());
        }
    }
    db().adqNabSablony.close();
}

// ---- items

void TfrmNabidkaKart::reloadItems()
{
    grPolozky->reload();
    updateItemButtons();
    updateTotals();
    updateMarks();
}

// Without items there is no row to edit, remove or move. The shortcuts for editing and removing
// test these buttons, and the commands themselves also stop when the dataset is at its end.
void TfrmNabidkaKart::updateItemButtons()
{
    const bool any = m_card.items().rowCount() > 0;
    btnOpravitPol->setEnabled(any);
    btnVyjmoutPol->setEnabled(any);
    btnPolNahoru->setEnabled(any);
    btnPolDolu->setEnabled(any);
}

void TfrmNabidkaKart::updateTotals()
{
    // All figures below come from this one result, so sums, rounding and profit belong to the same
    // state of the items.
    const OfferTotals t = m_card.totals();
    // "Celkem bez DPH" is the offer's total without VAT as the list and the print
    // show it (rounded with setting 15).
    lblCelkemBDPH->setText(money(t.celkemBDPH));
    lblCelkemSDPH->setText(money(double(t.grossTotal)));
    lblZaokrouhleni->setText(money(t.rounding));
    // With 1210.40 including VAT and a rounding of -0.40 the line explains the total of 1210.00.
    // With a rounding of 0 both totals are equal and the line is hidden.
    for (QWidget* w : m_roundingWidgets)
        w->setVisible(t.rounding != 0);
    lblCelkemNC->setText(money(double(t.purchaseTotal)));
    lblZisk->setText(money(double(t.profit)));
    lblCelkemZaokr->setText(money(t.celkem));
    // A profit of 120 turns green, -5 maroon and exactly 0 grey.
    const QColor profit = t.profit > 0 ? kGreen : t.profit < 0 ? kMaroon : kGrey;
    for (QWidget* w : m_profitWidgets)
        if (auto* l = qobject_cast<QLabel*>(w))
            paintLabel(l, profit);
    // Font, text and colour are set in both directions, so removing the last discount brings the
    // plain button back. The width reserved in buildItemsPanel keeps the neighbouring buttons in
    // place.
    QFont f = btnSleva->font();
    f.setBold(t.anyDiscount);
    btnSleva->setFont(f);
    btnSleva->setText(t.anyDiscount ? QStringLiteral("Sleva !") : QStringLiteral("Sleva"));
    QPalette p = btnSleva->palette();
    p.setColor(QPalette::ButtonText, t.anyDiscount ? QColor(Qt::blue) : QColor(Qt::black));
    btnSleva->setPalette(p);
}

// The counter and the footer are independent: the counter shows whenever the card gives a text for
// it, while the footer also needs the check box. Call this after each change of the marks or of
// the item values, since the sums are taken anew here.
void TfrmNabidkaKart::updateMarks()
{
    const QString label = m_card.marksLabel();
    lblOznaceno->setText(label);
    lblOznaceno->setVisible(!label.isEmpty());
    if (!chckSouctovat->isChecked()) {
        grPolozky->setFooter({});
        return;
    }
    const OfferCard::MarkedSums s = m_card.markedSums();
    QMap<QString, QString> footer;
    // The keys are field names of the grid's columns, and each text is placed by its key, so a
    // renamed field has to be renamed here too. The added space keeps the right-aligned figure
    // away from the column's edge.
    footer.insert(QStringLiteral("NakCenaPol"), money(s.nakCenaPol) + u' ');
    footer.insert(QStringLiteral("PCBDPHPOL"), money(s.pcbdphPol) + u' ');
    footer.insert(QStringLiteral("PCSDPHPOL"), money(s.pcsdphPol) + u' ');
    footer.insert(QStringLiteral("ZiskPol"), money(s.ziskPol) + u' ');
    grPolozky->setFooter(footer);
}

// Purchase price, profit, margin and rabat are blanked together, since one of them beside the
// selling price can give the cost away: a price of 100 with a profit of 20 means a cost of 80. An
// empty list makes all columns readable again.
void TfrmNabidkaKart::updatePurchaseDisplay()
{
    const bool shown = app().purchasePricesShown;
    grPolozky->setBlankedFields(
        shown ? QStringList()
              : QStringList{Col::NakCena, QStringLiteral("NakCenaPol"), QStringLiteral("ZiskMJ"),
                            QStringLiteral("ZiskPol"), QStringLiteral("Marze"),
                            QStringLiteral("Rabat")});
    for (QWidget* w : m_purchaseWidgets)
        w->setVisible(shown);
}

void TfrmNabidkaKart::showStateColours()
{
    const int state = std::max(0, cbxStav->currentIndex());
    QPalette bar = pnlStav->palette();
    bar.setColor(QPalette::Window, stateBarColour(state));
    bar.setColor(QPalette::WindowText, Qt::white);
    pnlStav->setPalette(bar);
    // The caption gets the same palette, so its text is white on the coloured bar.
    for (QLabel* l : pnlStav->findChildren<QLabel*>())
        l->setPalette(bar);
    QPalette text = cbxStav->palette();
    text.setColor(QPalette::Text, stateTextColour(state));
    text.setColor(QPalette::ButtonText, stateTextColour(state));
    cbxStav->setPalette(text);
    // The settlement date belongs to the states from 3 on. In a lower state the field is disabled
    // and takes the window's background, but its date is not cleared here: going from state 2 to 3
    // opens the field with the date it already holds.
    const bool usable = state >= 3;
    edtDatVyrizeni->setEnabled(usable);
    QPalette d = edtDatVyrizeni->palette();
    d.setColor(QPalette::Base,
               usable ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    edtDatVyrizeni->setPalette(d);
}

// Collects what the item dialog needs to know about the offer. It is built anew for each dialog,
// so a price level changed on the card in the meantime is taken into account.
static OfferItemContext itemContext(const OfferCard& card)
{
    OfferItemContext c;
    c.offerBasicRate = card.vatBasic();
    c.offerReducedRate = card.vatReduced();
    c.effectiveLevel = card.effectiveLevel();
    return c;
}

// The item gets its order number before the dialog opens, and a cancelled dialog stores nothing.
// The -1 for storeItem stands for an item that has no row yet, where editItem passes the row it
// read.
void TfrmNabidkaKart::addItem()
{
    OfferItem item;
    item.poradi = m_card.nextPoradi();
    if (!EditOfferItemDialog(item, CardMode::New, ItemOrigin::Free, itemContext(m_card), this))
        return;
    m_card.storeItem(-1, item);
    reloadItems();
}

void TfrmNabidkaKart::addItemsFromPriceList()
{
    // The price list stays open in choose mode until it is closed without a choice.
    m_priceListKept = true;
    // Each accepted choice leads to the item dialog. Cancelling that dialog leaves out this one
    // item and the price list opens again; only closing the list without a choice ends the loop.
    // The order number is asked for in each round, because the item stored before it has changed
    // the offer.
    while (OpenPriceList(ListWindowMode::Choose, false, PriceListKeep::Keep) == QDialog::Accepted) {
        OfferItem item;
        item.poradi = m_card.nextPoradi();
        if (EditOfferItemDialog(item, CardMode::New, ItemOrigin::PriceList, itemContext(m_card),
                                this)) {
            m_card.storeItem(-1, item);
            reloadItems();
        }
    }
    // Also reached when nothing was added, so the user is back in the items after the price list
    // closes.
    grPolozky->setFocus();
}

void TfrmNabidkaKart::editItem()
{
    Dataset& items = m_card.items();
    if (items.eof())
        return;
    // The row is noted before the dialog and used again for storing, so the changes go to the item
    // that was read even if the current row has moved. The dialog works on a copy, and cancelling
    // leaves the dataset alone.
    const int row = items.currentRow();
    OfferItem item = readOfferItem(items, row);
    // An item with a nonzero cisloKarty is edited as one from the price list, an item with 0 as a
    // free one.
    if (!EditOfferItemDialog(item, CardMode::Edit,
                             item.cisloKarty != 0 ? ItemOrigin::PriceList : ItemOrigin::Free,
                             itemContext(m_card), this))
        return;
    m_card.storeItem(row, item);
    reloadItems();
}

// An empty item list ends here without effect, which matters for Ctrl+Del in the grid, as that
// signal does not look at the button's state.
void TfrmNabidkaKart::removeItem()
{
    Dataset& items = m_card.items();
    if (items.eof())
        return;
    m_card.removeItem(items.currentRow());
    reloadItems();
}

void TfrmNabidkaKart::moveItem(int direction)
{
    Dataset& items = m_card.items();
    if (items.eof())
        return;
    // If the card reports that nothing was moved, the grid is left as it is and no reload follows.
    if (m_card.moveItem(items.currentRow(), direction))
        reloadItems();
}

// The current row goes along with the wanted state, and the card decides which items it applies
// to. A repaint is enough to show the lock icons, so totals and buttons are not worked out again.
void TfrmNabidkaKart::setItemLocks(bool locked)
{
    m_card.setItemLocks(locked, m_card.items().currentRow());
    grPolozky->viewport()->update();
}

// The user can give up twice: in the dialog, which then returns no mode, and during the update,
// which reports it through cancelled. In both cases the card is not marked as modified here and no
// reload follows. Otherwise the grid is refreshed first, and then the returned lines are shown.
void TfrmNabidkaKart::bulkValue(BulkKind kind)
{
    double value = 0;
    const std::optional<BulkMode> mode = AskBulkValue(kind, &value, this);
    if (!mode)
        return;
    bool cancelled = false;
    const QStringList lines = BulkSetItemValue(m_card.items(), *mode, kind, value, &cancelled);
    if (cancelled)
        return;
    m_card.setModified(true);
    reloadItems();
    if (!lines.isEmpty())
        ShowInformationWindow(lines, this);
}

void TfrmNabidkaKart::showIdentifierBreakdown()
{
    // The marks and their sums are worked out again only when the window returns true; the repaint
    // below follows in either case.
    if (ShowIdentifierBreakdown(m_card.items(), this))
        updateMarks();
    grPolozky->viewport()->update();
}

// ---- documents

void TfrmNabidkaKart::reloadDocuments()
{
    reloadListGrid(grDokumenty, m_documentModel);
    // Adding a link needs no existing row, so that button stays enabled. The other three work on a
    // link in the list.
    const bool any = m_card.documents().rowCount() > 0;
    btnOtevritDoc->setEnabled(any);
    btnOpravitDoc->setEnabled(any);
    btnSmazatDoc->setEnabled(any);
}

void TfrmNabidkaKart::addDocument()
{
    if (AddDocumentLink(m_card, 2, m_card.documentOwner(), this))
        reloadDocuments();
}

void TfrmNabidkaKart::editDocument()
{
    if (EditDocumentLink(m_card, 2, m_card.documentOwner(), this))
        reloadDocuments();
}

void TfrmNabidkaKart::removeDocument()
{
    if (RemoveDocumentLink(m_card))
        reloadDocuments();
}

// The button, a double click and Enter in the grid all lead here. Opening leaves the list of links
// as it is, so unlike the other document commands it needs no reload.
void TfrmNabidkaKart::openDocument()
{
    OpenDocumentLink(m_card);
}
