/*
 * Edits one import definition: where the data comes from, which source column or fixed value feeds
 * each field, and how found and new records are treated. run() loads a definition into the
 * controls, shows the window and stores the result back after OK. While it is open, almost any
 * change of a control goes through changed(), which reads all controls into m_s and then lets
 * applyState() enable, hide or correct controls from it. Values picked in choosers, such as
 * sheets, groups and codes, are written to m_s directly, since their fields are display only.
 * While code itself fills controls, m_loading keeps changed() from reading them half filled.
 */
#include "import/ui/TfrmImportNastaveni.h"

#include "import/ui/TfrmDBTabulky.h"
#include "import/ui/TfrmTextPozn.h"
#include "pricelist/ui/FilterDialogs.h"
#include "pricelist/ui/IdentifierDialogs.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "pricelist/ui/SheetDialogs.h"
#include "store/DataModule.h"
#include "store/DialogFolders.h"
#include "store/Ui.h"
#include "store/ui/AmountBox.h"
#include "store/ui/CommandBoundary.h"
#include "store/ui/TfrmNapoveda.h"
#include "store/ui/WindowKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kHelpTopic = QStringLiteral("pgImport.htm");

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// A click into a number box selects its text.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
            if (auto* box = qobject_cast<QAbstractSpinBox*>(watched->parent() ? watched->parent()
                                                                              : watched))
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
        }
        return false;
    }
};

QPushButton* smallButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter with the default button, OK, instead of whichever small button has the focus.
    b->setAutoDefault(false);
    return b;
}

// The field only displays a value that a chooser has set. It takes the window's background colour
// so it doesn't look like an input, and setText() from code still works.
QLineEdit* readOnlyField(QWidget* parent, const char* name, int width = 150)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setMinimumWidth(width);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    e->setPalette(p);
    return e;
}

QComboBox* choice(QWidget* parent, const QStringList& items, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

// "Soubory Access (*.mdb)|*.mdb|Všechny soubory (*.*)|*.*" as the file dialog takes it.
QString dialogFilter(const QString& filter)
{
    // The parts come in pairs of caption and pattern, and only the captions are kept. The four
    // parts of the Access filter give parts 0 and 2, "Soubory Access (*.mdb);;Všechny soubory
    // (*.*)". The patterns can be dropped because Qt reads them from the brackets in the caption;
    // a caption without brackets would lose its pattern. A last part without a partner is left
    // out.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i];
    return out.join(QStringLiteral(";;"));
}

} // namespace

TfrmImportNastaveni::TfrmImportNastaveni(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportNastaveni"));
    setWindowTitle(QStringLiteral("Nastavení importu"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    m_ok = smallButton(this, QStringLiteral("OK"), "btnOK");
    m_ok->setDefault(true);
    auto* storno = smallButton(this, QStringLiteral("Storno"), "btnStorno");
    auto* napoveda = smallButton(this, QStringLiteral("Nápověda"), "btnNapoveda");
    for (QPushButton* b : {m_ok, storno, napoveda})
        b->setMinimumWidth(96);
    connect(m_ok, &QPushButton::clicked, this, &TfrmImportNastaveni::accept);
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(napoveda, &QPushButton::clicked, this,
            [this] { TfrmNapoveda::showTopic(kHelpTopic, this); });
    bindWindowKeys(this, kHelpTopic);

    auto* top = new QGridLayout;
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(50);
    m_nazev->setMinimumWidth(330);
    auto* poznamka = smallButton(this, QStringLiteral("Poznámka"), "btnPoznamka");
    // The note has no control on this window, so readControls() doesn't touch it. It is edited in
    // m_edit itself and reaches the caller only through store(), so Storno drops it.
    connect(poznamka, &QPushButton::clicked, this,
            [this] { TfrmTextPozn::edit(m_edit.description, this); });
    m_typ = readOnlyField(this, "edtTypOperace", 180);
    // Filled by choice() before the signal is connected below. Adding the first item changes the
    // current index from -1 to 0, and a changed() at this point would read controls of pages that
    // are not built yet.
    m_zdroj = choice(this, sourceTypeCaptions(), "cbxZdroj");
    m_soubor = new QLineEdit(this);
    m_soubor->setObjectName(QStringLiteral("edtSoubor"));
    auto* souborButton = smallButton(this, QStringLiteral("..."), "btnSoubor");
    souborButton->setFixedWidth(32);
    m_tabulkaLabel = new QLabel(QStringLiteral("Název zdrojové tabulky"), this);
    m_tabulka = new QLineEdit(this);
    m_tabulka->setObjectName(QStringLiteral("edtTabulka"));
    m_tabulkaButton = smallButton(this, QStringLiteral("..."), "btnTabulka");
    m_tabulkaButton->setFixedWidth(32);
    connect(souborButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { browseFile(); }); });
    connect(m_tabulkaButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { chooseTable(); }); });
    // The source type and the file take part in changed(). The name and the table field are not
    // connected: text typed there is picked up by the next readControls(), at the latest in
    // accept().
    connect(m_zdroj, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(m_soubor, &QLineEdit::textChanged, this, [this] { changed(); });

    auto* nazevLabel = new QLabel(QStringLiteral("Název definice"), this);
    nazevLabel->setBuddy(m_nazev);
    auto* typLabel = new QLabel(QStringLiteral("Typ operace"), this);
    auto* zdrojLabel = new QLabel(QStringLiteral("Zdroj dat"), this);
    zdrojLabel->setBuddy(m_zdroj);
    auto* souborLabel = new QLabel(QStringLiteral("Název zdrojového souboru"), this);
    souborLabel->setBuddy(m_soubor);
    m_tabulkaLabel->setBuddy(m_tabulka);
    top->addWidget(nazevLabel, 0, 0);
    auto* nazevRow = new QHBoxLayout;
    nazevRow->addWidget(m_nazev, 1);
    nazevRow->addWidget(poznamka);
    top->addLayout(nazevRow, 0, 1);
    top->addWidget(typLabel, 0, 2);
    top->addWidget(m_typ, 0, 3);
    top->addWidget(zdrojLabel, 1, 0);
    top->addWidget(m_zdroj, 1, 1);
    top->addWidget(souborLabel, 2, 0);
    auto* souborRow = new QHBoxLayout;
    souborRow->addWidget(m_soubor, 1);
    souborRow->addWidget(souborButton);
    top->addLayout(souborRow, 2, 1, 1, 3);
    top->addWidget(m_tabulkaLabel, 3, 0);
    auto* tabulkaRow = new QHBoxLayout;
    tabulkaRow->addWidget(m_tabulka, 1);
    tabulkaRow->addWidget(m_tabulkaButton);
    top->addLayout(tabulkaRow, 3, 1, 1, 3);
    top->setColumnStretch(1, 1);

    // writeControls() picks the page by number: 0 for the price list, 1 for addresses, 2 for the
    // plain text of any other kind. The order here must stay the same.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcStranky"));
    m_pages->addWidget(buildPriceListPage());
    m_pages->addWidget(buildAddressPage());
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memNastaveni"));
    m_pages->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(storno);
    buttons->addWidget(napoveda);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    resize(1080, 700);
}

// Builds the controls of one target field and connects them to changed(). Page 0 of the value
// stack is the column list and page 1 the fixed value; applyState() switches by these numbers. A
// field gets either a number box or a text box, and the pointer of the other must stay null, since
// reading and writing test it. The widgets are not placed here, layRows() does that.
TfrmImportNastaveni::Row
TfrmImportNastaveni::makeRow(QWidget* parent, const ImportFieldTarget& target, const char* name)
{
    Row r;
    const QString key = QLatin1String(target.key);
    r.check = new QCheckBox(QString::fromUtf8(target.caption), parent);
    r.check->setObjectName(QStringLiteral("chck") + key);
    r.source = choice(parent, {QStringLiteral("z databáze"), QStringLiteral("pevná hodnota")},
                      "cbxSource");
    r.source->setObjectName(QStringLiteral("cbxSource") + key);
    r.value = new QStackedWidget(parent);
    r.column = new QComboBox(parent);
    r.column->setObjectName(QStringLiteral("cbxColumn") + key);
    // Editable, so a column name can be typed or shown while no source is open and the list is
    // empty. setEditText(), which load and setColumns() rely on, has no effect on a list that
    // isn't editable.
    r.column->setEditable(true);
    r.column->setMinimumWidth(170);
    r.value->addWidget(r.column);
    if (target.number) {
        r.fixedNumber = new AmountBox("curValue", 2, parent);
        r.fixedNumber->setObjectName(QStringLiteral("curValue") + key);
        // Without a range of its own a QDoubleSpinBox allows 0 to 99.99 and would silently cut
        // larger or negative values when a definition is loaded.
        r.fixedNumber->setRange(-999999999.99, 999999999.99);
        r.fixedNumber->installEventFilter(new SelectOnFocus(r.fixedNumber));
        r.value->addWidget(r.fixedNumber);
        connect(r.fixedNumber, &QDoubleSpinBox::valueChanged, this, [this] { changed(); });
    } else {
        r.fixedText = new QLineEdit(parent);
        r.fixedText->setObjectName(QStringLiteral("edtValue") + key);
        // A limit of 0 means the target sets none, and the edit keeps Qt's default length.
        if (target.limit > 0)
            r.fixedText->setMaxLength(target.limit);
        r.value->addWidget(r.fixedText);
        connect(r.fixedText, &QLineEdit::textChanged, this, [this] { changed(); });
    }
    // One fixed height for both pages of the stack, so a row doesn't jump when its source is
    // switched.
    r.value->setFixedHeight(r.column->sizeHint().height());
    // Connected last, after the lists are filled. Each of these signals rereads the whole window
    // and not just this row, because one row's choice can affect controls elsewhere.
    connect(r.check, &QCheckBox::toggled, this, [this] { changed(); });
    connect(r.source, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(r.column, &QComboBox::currentTextChanged, this, [this] { changed(); });
    Q_UNUSED(name);
    return r;
}

// Puts check box, source and value into columns 0 to 2 and the optional extra list into column 3.
// The extra lists must therefore exist before the call.
void TfrmImportNastaveni::layRows(QGridLayout* grid, Row* rows, int count, int firstRow)
{
    for (int i = 0; i < count; ++i) {
        Row& r = rows[i];
        grid->addWidget(r.check, firstRow + i, 0);
        grid->addWidget(r.source, firstRow + i, 1);
        grid->addWidget(r.value, firstRow + i, 2);
        if (r.extra)
            grid->addWidget(r.extra, firstRow + i, 3);
    }
}

QWidget* TfrmImportNastaveni::buildPriceListPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsCenik"));

    auto* rowsBox = new QGroupBox(QStringLiteral("Přiřazení proměnných:"), page);
    auto* grid = new QGridLayout(rowsBox);
    grid->setVerticalSpacing(3);
    // The field numbers serve as index into the targets, into m_items and into the setup's rows,
    // so the table of targets must keep the order of the Item field constants. FHodnota and
    // FProdCena below count on it.
    for (int i = 0; i < ItemFieldCount; ++i)
        m_items[i] = makeRow(rowsBox, itemFieldTargets()[size_t(i)], "");
    // "Hodnota": the check box reads the margin/rabat choice followed by "*)".
    m_items[FHodnota].check->setText(QString());
    // The list items are passed on creation and the signal is connected after both lists exist, so
    // filling them doesn't start changed().
    m_items[FHodnota].extra = choice(
        rowsBox, {QStringLiteral("pevná marže"), QStringLiteral("pevný rabat")}, "cbxTypHodnota");
    m_items[FProdCena].extra =
        choice(rowsBox, {QStringLiteral("bez daně"), QStringLiteral("s daní")}, "cbxProdCenaTyp");
    for (int i : {int(FHodnota), int(FProdCena)})
        connect(m_items[i].extra, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    layRows(grid, m_items.data(), ItemFieldCount, 0);
    // The margin/rabat choice stands where the caption would be.
    grid->removeWidget(m_items[FHodnota].check);
    // removeWidget() takes the list out of the grid only; it stays a child of the box and is
    // placed again in the small row layout below.
    grid->removeWidget(m_items[FHodnota].extra);
    auto* hodnota = new QHBoxLayout;
    hodnota->setSpacing(2);
    hodnota->addWidget(m_items[FHodnota].check);
    hodnota->addWidget(m_items[FHodnota].extra);
    hodnota->addWidget(new QLabel(QStringLiteral("*)"), rowsBox));
    hodnota->addStretch(1);
    // The rows were laid from row 0, so the field's number is also its grid row. A different first
    // row in layRows() would have to be added here.
    grid->addLayout(hodnota, FHodnota, 0);
    m_sazbaNove = new QLabel(rowsBox);
    m_sazbaNove->setObjectName(QStringLiteral("lblSazbaNove"));
    m_sazbaNove->setStyleSheet(QStringLiteral("color: #000080;"));
    m_sazbaNove->setWordWrap(true);
    auto* notice = new QLabel(
        QStringLiteral("Na každé importované položce dojde zároveň k přepočtu prodejních cen "
                       "(podle nastavení na kartě nebo nastavení v cen. skupině - pozor: parametry "
                       "definované v cenové skupině mají přednost!). Proměnné  označené *) proto "
                       "mohou mít  po přepočtu jinou hodnotu, než je nastavené v této definici."),
        rowsBox);
    notice->setObjectName(QStringLiteral("lblPrepocet"));
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: #800000;"));
    // ItemFieldCount is the first row free below the fields; the notes take it and the next one,
    // and the row after them takes up the spare height.
    grid->addWidget(m_sazbaNove, ItemFieldCount, 0, 1, 4);
    grid->addWidget(notice, ItemFieldCount + 1, 0, 1, 4);
    grid->setRowStretch(ItemFieldCount + 2, 1);

    // "Položky": the compare choices.
    auto* itemsBox = new QGroupBox(QStringLiteral("Položky"), page);
    m_pridatVse = new QRadioButton(QStringLiteral("neporovnávat (přidat vše jako nové)"), itemsBox);
    m_pridatVse->setObjectName(QStringLiteral("rbPridatVse"));
    m_porovnavat = new QRadioButton(QStringLiteral("porovnávat podle"), itemsBox);
    m_porovnavat->setObjectName(QStringLiteral("rbPorovnavat"));
    // Starts empty and is filled from the reference choices before its signal is connected. What
    // the definition keeps is the index into this list, so the order of the choices matters.
    m_reference = choice(itemsBox, {}, "cbxReference");
    for (const ReferenceChoice& c : referenceChoices(ImportKind::PriceList))
        m_reference->addItem(QString::fromUtf8(c.caption));
    m_referenceLabel = new QLabel(QStringLiteral("[referenční položka]"), itemsBox);
    auto* itemsLayout = new QGridLayout(itemsBox);
    itemsLayout->addWidget(m_pridatVse, 0, 0, 1, 3);
    itemsLayout->addWidget(m_porovnavat, 1, 0);
    itemsLayout->addWidget(m_reference, 1, 1);
    itemsLayout->addWidget(m_referenceLabel, 1, 2);
    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // choosing either one toggles this one.
    connect(m_porovnavat, &QRadioButton::toggled, this, [this] { changed(); });
    connect(m_reference, &QComboBox::currentIndexChanged, this, [this] { changed(); });

    // New items.
    auto* newBox = new QGroupBox(page);
    m_novaPolozka =
        new QCheckBox(QStringLiteral("nebude-li položka nalezena, vytvoř novou"), newBox);
    m_novaPolozka->setObjectName(QStringLiteral("chckNovaPolozka"));
    m_list = readOnlyField(newBox, "edtList");
    m_skupina = readOnlyField(newBox, "edtSkupina");
    m_listButton = smallButton(newBox, QStringLiteral("..."), "btnList");
    m_skupinaButton = smallButton(newBox, QStringLiteral("..."), "btnSkupina");
    auto* newLayout = new QGridLayout(newBox);
    newLayout->addWidget(m_novaPolozka, 0, 0, 1, 3);
    newLayout->addWidget(new QLabel(QStringLiteral("Zařadit do listu"), newBox), 1, 0);
    newLayout->addWidget(m_list, 1, 1);
    newLayout->addWidget(m_listButton, 1, 2);
    newLayout->addWidget(new QLabel(QStringLiteral(">>> do skupiny"), newBox), 2, 0);
    newLayout->addWidget(m_skupina, 2, 1);
    newLayout->addWidget(m_skupinaButton, 2, 2);
    connect(m_novaPolozka, &QCheckBox::toggled, this, [this] { changed(); });
    connect(m_listButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { chooseNewSheet(); }); });
    connect(m_skupinaButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { chooseNewGroup(); }); });

    // The filter.
    m_filterBox = new QGroupBox(page);
    m_filtr =
        new QCheckBox(QStringLiteral("filtr - hledat referenční položku pouze..."), m_filterBox);
    m_filtr->setObjectName(QStringLiteral("chckFiltr"));
    m_filtrList = new QCheckBox(QStringLiteral("... v listu"), m_filterBox);
    m_filtrList->setObjectName(QStringLiteral("chckFiltrList"));
    m_filtrList->setChecked(true);
    // Unchecking is undone at once. The inner setChecked(true) calls this handler again with `on`
    // true, where it does nothing, so there is no loop. The box isn't read anywhere else in this
    // window.
    connect(m_filtrList, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_filtrList->setChecked(true); // always checked
    });
    m_filtrListNazev = readOnlyField(m_filterBox, "edtFiltrList");
    m_filtrListButton = smallButton(m_filterBox, QStringLiteral("..."), "btnFiltrList");
    m_filtrSkupina = new QCheckBox(QStringLiteral("... ve skupině"), m_filterBox);
    m_filtrSkupina->setObjectName(QStringLiteral("chckFiltrSkupina"));
    m_filtrSkupinaNazev = readOnlyField(m_filterBox, "edtFiltrSkupina");
    m_filtrSkupinaButton = smallButton(m_filterBox, QStringLiteral("..."), "btnFiltrSkupina");
    m_filtrVypnuty = new QLabel(QStringLiteral("filtr je vypnutý - referenční položku bude program "
                                               "hledat v celém ceníku (tzn. ve všech listech)"),
                                m_filterBox);
    m_filtrVypnuty->setWordWrap(true);
    auto* filterLayout = new QGridLayout(m_filterBox);
    filterLayout->addWidget(m_filtr, 0, 0, 1, 3);
    filterLayout->addWidget(m_filtrList, 1, 0);
    filterLayout->addWidget(m_filtrListNazev, 1, 1);
    filterLayout->addWidget(m_filtrListButton, 1, 2);
    filterLayout->addWidget(m_filtrSkupina, 2, 0);
    filterLayout->addWidget(m_filtrSkupinaNazev, 2, 1);
    filterLayout->addWidget(m_filtrSkupinaButton, 2, 2);
    filterLayout->addWidget(m_filtrVypnuty, 3, 0, 1, 3);
    connect(m_filtr, &QCheckBox::toggled, this, [this] { changed(); });
    connect(m_filtrSkupina, &QCheckBox::toggled, this, [this] { changed(); });
    connect(m_filtrListButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { chooseFilterSheet(); }); });
    connect(m_filtrSkupinaButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { chooseFilterGroup(); }); });

    // Options.
    auto* optionsBox =
        new QGroupBox(QStringLiteral("Na importované položky ceníku nastavit"), page);
    m_nastavNaNove = new QCheckBox(QStringLiteral("pouze na nově vytvořené"), optionsBox);
    m_nastavNaNove->setObjectName(QStringLiteral("chckNastavNaNove"));
    m_cenSkup = new QCheckBox(QStringLiteral("Cenovou skupinu"), optionsBox);
    m_cenSkup->setObjectName(QStringLiteral("chckCenSkup"));
    m_cenSkupKod = readOnlyField(optionsBox, "edtCenSkup", 90);
    m_cenSkupButton = smallButton(optionsBox, QStringLiteral("..."), "btnCenSkup");
    m_cenSkupClear = smallButton(optionsBox, QStringLiteral("X"), "btnCenSkupZrusit");
    m_identif = new QCheckBox(QStringLiteral("Identifikátory"), optionsBox);
    m_identif->setObjectName(QStringLiteral("chckIdentif"));
    m_identifText = readOnlyField(optionsBox, "edtIdentif", 90);
    m_identifButton = smallButton(optionsBox, QStringLiteral("..."), "btnIdentif");
    m_zaok = new QCheckBox(QStringLiteral("Zaokrouhlení při výpočtu *)"), optionsBox);
    m_zaok->setObjectName(QStringLiteral("chckZaokrouhleni"));
    m_zaokValue = choice(optionsBox,
                         {QStringLiteral("nezaokrouhlovat"), QStringLiteral("na koruny"),
                          QStringLiteral("na desetníky")},
                         "cbxZaokrouhleni");
    m_typCeny = new QCheckBox(QStringLiteral("Typ ceny *)"), optionsBox);
    m_typCeny->setObjectName(QStringLiteral("chckTypCeny"));
    m_typCenyValue =
        choice(optionsBox, {QStringLiteral("bez daně"), QStringLiteral("s daní")}, "cbxTypCeny");
    m_prepocitat = new QCheckBox(QStringLiteral("cenu aut. přepočítat *)"), optionsBox);
    m_prepocitat->setObjectName(QStringLiteral("chckPrepocitat"));
    m_prepocitatValue =
        choice(optionsBox, {QStringLiteral("ano"), QStringLiteral("ne")}, "cbxPrepocitat");
    m_prepocPodle =
        choice(optionsBox, {QStringLiteral("pevné marže"), QStringLiteral("pevného rabatu")},
               "cbxPrepocPodle");
    // These buttons carry only "..." or "X", so they are held at a narrow fixed width.
    for (QPushButton* b : {m_listButton, m_skupinaButton, m_filtrListButton, m_filtrSkupinaButton,
                           m_cenSkupButton, m_cenSkupClear, m_identifButton})
        b->setFixedWidth(32);
    auto* options = new QGridLayout(optionsBox);
    options->addWidget(m_nastavNaNove, 0, 0, 1, 4);
    options->addWidget(m_cenSkup, 1, 0);
    options->addWidget(m_cenSkupKod, 1, 1);
    auto* cenSkupButtons = new QHBoxLayout;
    cenSkupButtons->addWidget(m_cenSkupButton);
    cenSkupButtons->addWidget(m_cenSkupClear);
    options->addLayout(cenSkupButtons, 1, 2);
    options->addWidget(m_identif, 2, 0);
    options->addWidget(m_identifText, 2, 1);
    options->addWidget(m_identifButton, 2, 2, Qt::AlignLeft);
    options->addWidget(m_zaok, 3, 0);
    options->addWidget(m_zaokValue, 3, 1, 1, 2);
    options->addWidget(m_typCeny, 4, 0);
    options->addWidget(m_typCenyValue, 4, 1, 1, 2);
    options->addWidget(m_prepocitat, 5, 0);
    options->addWidget(m_prepocitatValue, 5, 1);
    options->addWidget(m_prepocPodle, 5, 2);
    // All the options go through changed(), so ticking one enables its list or button at once by
    // way of applyState().
    for (QCheckBox* c : {m_nastavNaNove, m_cenSkup, m_identif, m_zaok, m_typCeny, m_prepocitat})
        connect(c, &QCheckBox::toggled, this, [this] { changed(); });
    for (QComboBox* c : {m_zaokValue, m_typCenyValue, m_prepocitatValue, m_prepocPodle})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(m_cenSkupButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { choosePriceGroup(); }); });
    // Clears the value and its display together. The field is not read by readControls(), so
    // emptying the field alone would leave the old code in m_s. No changed() is needed, as
    // readControls() has nothing new to pick up.
    connect(m_cenSkupClear, &QPushButton::clicked, this, [this] {
        m_s.cenSkupina.clear();
        m_cenSkupKod->clear();
    });
    connect(m_identifButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { editIdentifiers(); }); });

    auto* right = new QVBoxLayout;
    right->addWidget(itemsBox);
    right->addWidget(newBox);
    right->addWidget(m_filterBox);
    right->addWidget(optionsBox);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rowsBox, 1);
    layout->addLayout(right);
    return page;
}

// The address counterpart of buildPriceListPage(), with its own compare, reference and create-new
// controls. Both pages exist at the same time whatever is being edited; the kind of the definition
// decides in readControls() which set counts.
QWidget* TfrmImportNastaveni::buildAddressPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsAdresar"));
    auto* rowsBox = new QGroupBox(QStringLiteral("Přiřazení proměnných:"), page);
    auto* grid = new QGridLayout(rowsBox);
    grid->setVerticalSpacing(3);
    // As on the price list page, the field number is the index into the targets, the rows and the
    // setup, so their orders must agree.
    for (int i = 0; i < AddressFieldCount; ++i)
        m_addresses[i] = makeRow(rowsBox, addressFieldTargets()[size_t(i)], "");
    layRows(grid, m_addresses.data(), AddressFieldCount, 0);
    grid->setRowStretch(AddressFieldCount, 1);

    auto* adresyBox = new QGroupBox(QStringLiteral("Adresy"), page);
    m_pridatVseAdr =
        new QRadioButton(QStringLiteral("neporovnávat (přidat vše jako nové)"), adresyBox);
    m_pridatVseAdr->setObjectName(QStringLiteral("rbPridatVseAdr"));
    m_porovnavatAdr = new QRadioButton(QStringLiteral("porovnávat podle"), adresyBox);
    m_porovnavatAdr->setObjectName(QStringLiteral("rbPorovnavatAdr"));
    m_referenceAdr = choice(adresyBox, {}, "cbxReferenceAdr");
    // Filled before the connection below, so adding the choices doesn't trigger changed() while
    // this page is still being built.
    for (const ReferenceChoice& c : referenceChoices(ImportKind::Addresses))
        m_referenceAdr->addItem(QString::fromUtf8(c.caption));
    auto* adresy = new QGridLayout(adresyBox);
    adresy->addWidget(m_pridatVseAdr, 0, 0, 1, 2);
    adresy->addWidget(m_porovnavatAdr, 1, 0);
    adresy->addWidget(m_referenceAdr, 1, 1);
    connect(m_porovnavatAdr, &QRadioButton::toggled, this, [this] { changed(); });
    connect(m_referenceAdr, &QComboBox::currentIndexChanged, this, [this] { changed(); });

    auto* newBox = new QGroupBox(page);
    m_novaAdresa = new QCheckBox(QStringLiteral("nebude-li adr. nalezena, vytvoř novou"), newBox);
    m_novaAdresa->setObjectName(QStringLiteral("chckNovaAdresa"));
    auto* newLayout = new QVBoxLayout(newBox);
    newLayout->addWidget(m_novaAdresa);
    connect(m_novaAdresa, &QCheckBox::toggled, this, [this] { changed(); });

    auto* optionsBox = new QGroupBox(QStringLiteral("Na import. adresy nastavit"), page);
    m_nastavNaNoveAdr = new QCheckBox(QStringLiteral("pouze na nově vytvořené"), optionsBox);
    m_nastavNaNoveAdr->setObjectName(QStringLiteral("chckNastavNaNoveAdr"));
    m_cenHlad = new QCheckBox(QStringLiteral("Cenovou hladinu"), optionsBox);
    m_cenHlad->setObjectName(QStringLiteral("chckCenHlad"));
    m_cenHladKod = readOnlyField(optionsBox, "edtCenHlad", 90);
    m_cenHladButton = smallButton(optionsBox, QStringLiteral("..."), "btnCenHlad");
    m_cenHladButton->setToolTip(QStringLiteral("Výběr cenové hladiny"));
    m_cenHladClear = smallButton(optionsBox, QStringLiteral("X"), "btnCenHladZrusit");
    m_cenHladClear->setToolTip(QStringLiteral("Zrušení cenové hladiny"));
    m_cenHladButton->setFixedWidth(32);
    m_cenHladClear->setFixedWidth(32);
    auto* options = new QGridLayout(optionsBox);
    options->addWidget(m_nastavNaNoveAdr, 0, 0, 1, 4);
    options->addWidget(m_cenHlad, 1, 0);
    options->addWidget(m_cenHladKod, 1, 1);
    options->addWidget(m_cenHladButton, 1, 2);
    options->addWidget(m_cenHladClear, 1, 3);
    connect(m_nastavNaNoveAdr, &QCheckBox::toggled, this, [this] { changed(); });
    connect(m_cenHlad, &QCheckBox::toggled, this, [this] { changed(); });
    connect(m_cenHladButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { choosePriceLevel(); }); });
    // Code and display are cleared together, because readControls() doesn't read this field back.
    connect(m_cenHladClear, &QPushButton::clicked, this, [this] {
        m_s.cenHlad.clear();
        m_cenHladKod->clear();
    });

    auto* right = new QVBoxLayout;
    right->addWidget(adresyBox);
    right->addWidget(newBox);
    right->addWidget(optionsBox);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rowsBox, 1);
    layout->addLayout(right);
    return page;
}

// Returns pointers into the member arrays, so the caller changes the real rows. For a kind with
// neither page the list is empty and setColumns() has nothing to do.
QList<TfrmImportNastaveni::Row*> TfrmImportNastaveni::pageRows()
{
    QList<Row*> rows;
    if (m_edit.kind == ImportKind::PriceList)
        for (Row& r : m_items)
            rows << &r;
    else if (m_edit.kind == ImportKind::Addresses)
        for (Row& r : m_addresses)
            rows << &r;
    return rows;
}

// ---------------------------------------------------------------- values

void TfrmImportNastaveni::load(const ImportDefinitionEdit& edit)
{
    m_edit = edit;
    // Each setText() or setChecked() in writeControls() would otherwise fire changed(), which
    // would read controls still showing the previous definition and overwrite values not yet
    // written out. With the flag set they are ignored, and applyState() then runs once on the
    // complete state.
    m_loading = true;
    // Every open starts from empty column lists and texts.
    for (Row& r : m_items)
        r.column->clear();
    for (Row& r : m_addresses)
        r.column->clear();
    writeControls();
    m_loading = false;
    applyState();
    // Reading the columns means opening the source, so it is done only when the caller asks for it
    // and the definition has field rows. It comes last because it reads the file and type back
    // from the controls just filled.
    if (edit.listColumns &&
        (edit.kind == ImportKind::PriceList || edit.kind == ImportKind::Addresses))
        openSourceColumns();
}

// Reads the controls once more, as the name, the table and the plain text don't report their
// changes. Then the caller's definition is replaced as a whole, so this belongs after OK, as in
// run().
void TfrmImportNastaveni::store(ImportDefinitionEdit& edit)
{
    readControls();
    edit = m_edit;
}

void TfrmImportNastaveni::writeControls()
{
    m_nazev->setText(m_edit.name);
    // A kind with no page of its own is shown as "#" and its number, and its settings appear as
    // plain text on the third page.
    m_typ->setText(m_edit.kind == ImportKind::PriceList || m_edit.kind == ImportKind::Addresses
                       ? importKindText(m_edit.kind)
                       : QLatin1Char('#') + QString::number(m_edit.kind));
    m_pages->setCurrentIndex(m_edit.kind == ImportKind::PriceList   ? 0
                             : m_edit.kind == ImportKind::Addresses ? 1
                                                                    : 2);
    m_text->setPlainText(m_edit.text);
    // The list index is the numeric value of the source type, here and in readControls(), so the
    // captions must be in the order of the enum.
    m_zdroj->setCurrentIndex(int(m_s.sourceType));
    m_soubor->setText(m_s.fileName);
    m_tabulka->setText(m_s.tableName);

    // Only the side in use gets its value; the other is emptied or set to 0, so nothing from the
    // definition edited before stays visible when the user switches the source. setEditText()
    // shows a saved column name even though the list holds no items yet.
    const auto writeRows = [](Row* rows, const ImportFieldRow* values, int count) {
        for (int i = 0; i < count; ++i) {
            Row& r = rows[i];
            const ImportFieldRow& v = values[i];
            r.check->setChecked(v.check);
            r.source->setCurrentIndex(v.source);
            r.column->setEditText(v.fromSource() ? v.column : QString());
            if (r.fixedText)
                r.fixedText->setText(v.fromSource() ? QString() : v.fixedText);
            if (r.fixedNumber)
                r.fixedNumber->setValue(v.fromSource() ? 0 : v.fixedNumber);
        }
    };
    writeRows(m_items.data(), m_s.items.data(), ItemFieldCount);
    writeRows(m_addresses.data(), m_s.addresses.data(), AddressFieldCount);
    m_items[FHodnota].extra->setCurrentIndex(m_s.typHodnota);
    m_items[FProdCena].extra->setCurrentIndex(m_s.prodCenaTypCeny);

    // One reference index is stored for both kinds, but the two lists have different choices. It
    // is applied to the list of the current kind, and the other one goes back to its first item.
    // Compare and create-new are written to both pages, as readControls() later reads only the one
    // that matches the kind.
    const bool addresses = m_edit.kind == ImportKind::Addresses;
    (m_s.compare ? m_porovnavat : m_pridatVse)->setChecked(true);
    (m_s.compare ? m_porovnavatAdr : m_pridatVseAdr)->setChecked(true);
    (addresses ? m_referenceAdr : m_reference)->setCurrentIndex(m_s.referenceChoice);
    (addresses ? m_reference : m_referenceAdr)->setCurrentIndex(0);
    m_novaPolozka->setChecked(m_s.createNew);
    m_novaAdresa->setChecked(m_s.createNew);
    // Only the names of sheets and groups are shown; their ids have no control and stay in m_s.
    m_list->setText(m_s.sheetNewName);
    m_skupina->setText(m_s.groupNewName);
    m_filtr->setChecked(m_s.filter);
    m_filtrListNazev->setText(m_s.sheetFilterName);
    m_filtrSkupina->setChecked(m_s.filterInGroup);
    m_filtrSkupinaNazev->setText(m_s.groupFilterName);
    m_nastavNaNove->setChecked(m_s.onlyNew);
    m_cenSkup->setChecked(m_s.checkCenSkup);
    m_cenSkupKod->setText(m_s.cenSkupina);
    m_identif->setChecked(m_s.checkIdentif);
    m_identifText->setText(m_s.identif);
    m_zaok->setChecked(m_s.checkZaokrouhleni);
    m_zaokValue->setCurrentIndex(m_s.zaokrouhleni);
    m_typCeny->setChecked(m_s.checkTypCeny);
    m_typCenyValue->setCurrentIndex(m_s.typCeny);
    m_prepocitat->setChecked(m_s.checkPrepocitat);
    m_prepocitatValue->setCurrentIndex(m_s.prepocitat);
    m_prepocPodle->setCurrentIndex(m_s.prepocPodle);
    m_nastavNaNoveAdr->setChecked(m_s.onlyNewAddresses);
    m_cenHlad->setChecked(m_s.checkCenHlad);
    m_cenHladKod->setText(m_s.cenHlad);
}

// Takes over what the user can type, tick or select. Values from choosers (sheets, groups, price
// group, identifiers, price level) are left out, since the choosers store them themselves. It
// changes no control, so it can be called before any step that needs a current m_s.
void TfrmImportNastaveni::readControls()
{
    m_edit.name = m_nazev->text();
    m_edit.text = m_text->toPlainText();
    m_s.kind = m_edit.kind;
    // A list without a selection reports -1; qMax turns that into the first source type. The row
    // sources below are treated alike.
    m_s.sourceType = ImportSourceType(qMax(0, m_zdroj->currentIndex()));
    m_s.fileName = m_soubor->text();
    m_s.tableName = m_tabulka->text();
    // `source` is stored before fromSource() is asked, and then only the side in use is kept. If a
    // row with column "Cena" is switched to a fixed value, its stored column becomes empty, but
    // the widget still holds "Cena", so switching back brings it in again. That lasts until the
    // next load().
    const auto readRows = [](const Row* rows, ImportFieldRow* values, int count) {
        for (int i = 0; i < count; ++i) {
            const Row& r = rows[i];
            ImportFieldRow& v = values[i];
            v.check = r.check->isChecked();
            v.source = qMax(0, r.source->currentIndex());
            v.column = v.fromSource() ? r.column->currentText() : QString();
            v.fixedText = r.fixedText && !v.fromSource() ? r.fixedText->text() : QString();
            v.fixedNumber = r.fixedNumber && !v.fromSource() ? r.fixedNumber->value() : 0;
        }
    };
    readRows(m_items.data(), m_s.items.data(), ItemFieldCount);
    readRows(m_addresses.data(), m_s.addresses.data(), AddressFieldCount);
    m_s.typHodnota = m_items[FHodnota].extra->currentIndex();
    m_s.prodCenaTypCeny = m_items[FProdCena].extra->currentIndex();
    // The setup has one set of compare, reference and create-new values, so they must come from
    // the page of the current kind. The other page's controls may hold something else and are
    // ignored.
    if (m_edit.kind == ImportKind::Addresses) {
        m_s.compare = m_porovnavatAdr->isChecked();
        m_s.referenceChoice = m_referenceAdr->currentIndex();
        m_s.createNew = m_novaAdresa->isChecked();
    } else {
        m_s.compare = m_porovnavat->isChecked();
        m_s.referenceChoice = m_reference->currentIndex();
        m_s.createNew = m_novaPolozka->isChecked();
    }
    // Out of compare mode the filter is off.
    m_s.filter = m_s.compare && m_filtr->isChecked();
    m_s.filterInGroup = m_filtrSkupina->isChecked();
    m_s.onlyNew = m_nastavNaNove->isChecked();
    m_s.checkCenSkup = m_cenSkup->isChecked();
    m_s.checkIdentif = m_identif->isChecked();
    m_s.checkZaokrouhleni = m_zaok->isChecked();
    m_s.zaokrouhleni = m_zaokValue->currentIndex();
    m_s.checkTypCeny = m_typCeny->isChecked();
    m_s.typCeny = m_typCenyValue->currentIndex();
    m_s.checkPrepocitat = m_prepocitat->isChecked();
    m_s.prepocitat = m_prepocitatValue->currentIndex();
    m_s.prepocPodle = m_prepocPodle->currentIndex();
    m_s.onlyNewAddresses = m_nastavNaNoveAdr->isChecked();
    m_s.checkCenHlad = m_cenHlad->isChecked();
}

void TfrmImportNastaveni::changed()
{
    // Signals raised while code fills the controls end here; load() runs applyState() itself
    // afterwards, and applyState() shields its own correction of the filter box the same way.
    if (m_loading)
        return;
    // Reading has to come first: applyState() works out what to enable from m_s and not from the
    // widgets.
    readControls();
    applyState();
}

void TfrmImportNastaveni::applyState()
{
    // importWindowState() makes the decisions from the setup alone; the rest of the method carries
    // them over to the widgets. m_s must be current, so call readControls() or load a definition
    // before this.
    const ImportWindowState w = importWindowState(m_s);
    const auto applyRows = [](Row* rows, const ImportWindowState::Row* state, int count) {
        for (int i = 0; i < count; ++i) {
            Row& r = rows[i];
            r.source->setEnabled(state[i].enabled);
            r.value->setEnabled(state[i].enabled);
            // Page 0 of the stack is the column list, page 1 the fixed value, in the order
            // makeRow() added them.
            r.value->setCurrentIndex(state[i].columnVisible ? 0 : 1);
            if (r.extra)
                r.extra->setEnabled(state[i].enabled);
        }
    };
    applyRows(m_items.data(), w.items.data(), ItemFieldCount);
    applyRows(m_addresses.data(), w.addresses.data(), AddressFieldCount);
    m_sazbaNove->setText(QStringLiteral("Sazba DPH není přiřazena: ") + w.newItemVatNote);
    m_sazbaNove->setVisible(!w.newItemVatNote.isEmpty());
    // One flag serves the reference lists of both pages, as with the create-new boxes below; only
    // the page of the current kind is visible anyway.
    m_reference->setEnabled(w.referenceEnabled);
    m_referenceLabel->setEnabled(w.referenceEnabled);
    m_referenceAdr->setEnabled(w.referenceEnabled);
    m_novaPolozka->setVisible(w.createNewVisible);
    m_novaAdresa->setVisible(w.createNewVisible);
    m_listButton->setEnabled(w.newPlaceEnabled);
    m_skupinaButton->setEnabled(w.newPlaceEnabled);
    m_filterBox->setEnabled(w.filterEnabled);
    // A tick left in a disabled filter box would keep showing the filter as on. Clearing it fires
    // `toggled`, and without the raised m_loading that would run changed() and a second
    // applyState() inside this one. The earlier value is put back instead of plain false, so a
    // caller that already holds the flag keeps it.
    if (!w.filterEnabled && m_filtr->isChecked()) {
        const bool loading = m_loading;
        m_loading = true;
        m_filtr->setChecked(false);
        m_loading = loading;
    }
    // The casts give the mixed widget types one common type, which the braced list in a range-for
    // needs.
    for (QWidget* c :
         {static_cast<QWidget*>(m_filtrList), static_cast<QWidget*>(m_filtrListNazev),
          static_cast<QWidget*>(m_filtrListButton), static_cast<QWidget*>(m_filtrSkupina),
          static_cast<QWidget*>(m_filtrSkupinaNazev), static_cast<QWidget*>(m_filtrSkupinaButton)})
        c->setVisible(w.filterControlsVisible);
    m_filtrVypnuty->setVisible(w.filterOffNoticeVisible);
    m_filtrSkupinaButton->setEnabled(w.filterGroupEnabled);
    m_cenSkupButton->setEnabled(w.cenSkupEnabled);
    m_cenSkupClear->setEnabled(w.cenSkupEnabled);
    m_identifButton->setEnabled(w.identifEnabled);
    m_zaokValue->setEnabled(w.zaokEnabled);
    m_typCenyValue->setEnabled(w.typCenyEnabled);
    m_prepocitatValue->setEnabled(w.prepocitatEnabled);
    m_prepocPodle->setEnabled(w.prepocitatEnabled);
    m_cenHladButton->setEnabled(w.cenHladEnabled);
    m_cenHladClear->setEnabled(w.cenHladEnabled);
    m_tabulkaLabel->setText(w.tableLabel);
    for (QWidget* c : {static_cast<QWidget*>(m_tabulkaLabel), static_cast<QWidget*>(m_tabulka),
                       static_cast<QWidget*>(m_tabulkaButton)})
        c->setVisible(w.tableVisible);
    // When the user can't enter a table, its name is derived from the other settings. Field and
    // m_s are set together: with only m_s changed, the next readControls() would copy the old text
    // of the hidden field back.
    if (!w.tableVisible) {
        const QString table = definitionTableName(m_s);
        if (m_tabulka->text() != table) {
            const bool loading = m_loading;
            m_loading = true;
            m_tabulka->setText(table);
            m_s.tableName = table;
            m_loading = loading;
        }
    }
}

// Replacing the items makes the first column current, which would overwrite the user's assignment,
// so the text is saved and put back. With "Cena" entered and the new columns "Kod" and "Nazev",
// the row passes through "Kod" and ends with "Cena" again, although the list lacks it. The
// changed() calls fired on the way store the passing texts; the last one stores the final text.
void TfrmImportNastaveni::setColumns(const QStringList& columns)
{
    for (Row* r : pageRows()) {
        const QString text = r->column->currentText();
        r->column->clear();
        r->column->addItems(columns);
        r->column->setEditText(text);
    }
}

// ---------------------------------------------------------------- source

void TfrmImportNastaveni::openSourceColumns()
{
    // File and type are taken from the controls first. If the source can't be opened or its
    // columns can't be read, the method just ends: the lists stay empty and the saved column names
    // remain in their edit fields.
    readControls();
    if (OpenImportSource(m_s.fileName, m_s.sourceType) != 0)
        return;
    QStringList columns;
    if (FillSourceColumns(m_s, columns) == 0)
        setColumns(columns);
}

void TfrmImportNastaveni::browseFile()
{
    // Indexed by the numeric source type, so the entries must keep the enum's order. A further
    // source type needs a further entry, or the index runs past the array.
    static const char* const filters[] = {
        "Soubory Access (*.mdb)|*.mdb|Všechny soubory (*.*)|*.*",
        "Sešity MS Excel (*.xls *.xlsx)|*.xls;*.xlsx|Všechny soubory (*.*)|*.*",
        "Soubory dBase (*.dbf)|*.dbf|Všechny soubory (*.*)|*.*",
        "Textové soubory (*.csv)|*.csv|Všechny soubory (*.*)|*.*"};
    // Makes m_s current before the start folder and the filter are taken from it.
    readControls();
    // The definition's own file, else the folder the last source was chosen in.
    const QString folder = m_s.fileName.trimmed().isEmpty()
                               ? dialogFolder(DialogPurpose::ImportSource)
                               : QFileInfo(m_s.fileName).absolutePath();
    const QString file = ui().openFileName(QStringLiteral("Vyberte zdrojový soubor"), folder,
                                           dialogFilter(S(filters[int(m_s.sourceType)])));
    if (file.isEmpty())
        return;
    rememberDialogFolder(DialogPurpose::ImportSource, file);
    m_soubor->setText(file);
    // The new file name must be in m_s before the source is opened with it.
    readControls();
    // The source has to be open before the table dialog, which lists the tables of the open source
    // and returns -1 without one.
    if (OpenImportSource(m_s.fileName, m_s.sourceType) != 0)
        return;
    // For these two types the user picks a table or sheet; for the others the method goes straight
    // on to the columns. Cancelling the choice keeps the new file name but leaves the table and
    // the column lists as they were.
    if (m_s.sourceType == ImportSourceType::Access || m_s.sourceType == ImportSourceType::Excel) {
        QString table;
        if (TfrmDBTabulky::choose(table, this) != QDialog::Accepted)
            return;
        m_tabulka->setText(table);
    }
    afterSourceOpened();
}

void TfrmImportNastaveni::chooseTable()
{
    readControls();
    // Unlike browseFile(), this starts from a file name that may be missing or out of date, so the
    // empty name and the failed opening each get a message of their own.
    if (m_s.fileName.trimmed().isEmpty()) {
        ui().information(S(ImportMessages::ChooseFileFirst));
        return;
    }
    if (OpenImportSource(m_s.fileName, m_s.sourceType) != 0) {
        ui().warning(S(ImportMessages::SourceNotOpened));
        return;
    }
    QString table;
    // Covers Storno as well as the -1 that choose() returns when it can't list the tables.
    if (TfrmDBTabulky::choose(table, this) != QDialog::Accepted)
        return;
    m_tabulka->setText(table);
    afterSourceOpened();
}

void TfrmImportNastaveni::afterSourceOpened()
{
    // The table was just written into the field, which doesn't report its changes, so it is read
    // here before the columns are looked up. applyState() comes in between because it may replace
    // the table name with a derived one, and the columns must belong to the final name.
    readControls();
    applyState();
    QStringList columns;
    if (FillSourceColumns(m_s, columns) == 0)
        setColumns(columns);
}

// ---------------------------------------------------------------- choosers

void TfrmImportNastaveni::chooseNewSheet()
{
    // After OK the chosen sheet is the current record of adqSklady; eof() covers a confirmed
    // dialog without a record.
    if (ChooseSheet(1, false) != QDialog::Accepted || db().adqSklady.eof())
        return;
    m_s.sheetNew = db().adqSklady.integer(QStringLiteral("ID"));
    m_s.sheetNewName = db().adqSklady.text(QStringLiteral("Nazev"));
    // A group belongs to its sheet, so a new sheet drops the group chosen before, id, name and
    // display alike. An id of 0 stands for nothing chosen, which chooseNewGroup() tests for the
    // sheet.
    m_s.groupNew = 0;
    m_s.groupNewName.clear();
    m_list->setText(m_s.sheetNewName);
    m_skupina->clear();
}

void TfrmImportNastaveni::chooseNewGroup()
{
    // Groups are offered per sheet, so without a sheet there is nothing to choose from and the
    // user is told to pick one first.
    if (m_s.sheetNew == 0) {
        ui().information(S(ImportMessages::ChooseNewSheetFirst));
        return;
    }
    if (ChooseGroup(m_s.sheetNew) == QDialog::Accepted && !db().agendaFree1.eof()) {
        m_s.groupNew = db().agendaFree1.integer(QStringLiteral("ID"));
        m_s.groupNewName = db().agendaFree1.text(QStringLiteral("Nazev"));
        m_skupina->setText(m_s.groupNewName);
    }
    // Closed after OK and after Storno alike, and only once id and name have been read from the
    // current record.
    DataModule::closeFree(db().agendaFree1);
}

// Works like chooseNewSheet(), but for the sheet that limits the search for the reference item.
// The two sheets and their groups are kept apart, so choosing one doesn't disturb the other.
void TfrmImportNastaveni::chooseFilterSheet()
{
    if (ChooseSheet(1, false) != QDialog::Accepted || db().adqSklady.eof())
        return;
    m_s.sheetFilter = db().adqSklady.integer(QStringLiteral("ID"));
    m_s.sheetFilterName = db().adqSklady.text(QStringLiteral("Nazev"));
    m_s.groupFilter = 0;
    m_s.groupFilterName.clear();
    m_filtrListNazev->setText(m_s.sheetFilterName);
    m_filtrSkupinaNazev->clear();
}

void TfrmImportNastaveni::chooseFilterGroup()
{
    // The group of the filter depends on the filter's own sheet, not on the sheet for new items.
    if (m_s.sheetFilter == 0) {
        ui().information(S(ImportMessages::ChooseFilterSheetFirst));
        return;
    }
    if (ChooseGroup(m_s.sheetFilter) == QDialog::Accepted && !db().agendaFree1.eof()) {
        m_s.groupFilter = db().agendaFree1.integer(QStringLiteral("ID"));
        m_s.groupFilterName = db().agendaFree1.text(QStringLiteral("Nazev"));
        m_filtrSkupinaNazev->setText(m_s.groupFilterName);
    }
    DataModule::closeFree(db().agendaFree1);
}

void TfrmImportNastaveni::choosePriceGroup()
{
    // The setup keeps only the code of the price group, so the id is remembered in this window and
    // passed in at the next choice. It changes on OK alone, and the clear button leaves it as it
    // is.
    qint64 id = m_lastPriceGroup;
    QString code;
    if (ChoosePriceGroupForFilter(id, code) != QDialog::Accepted)
        return;
    m_lastPriceGroup = id;
    m_s.cenSkupina = code;
    m_cenSkupKod->setText(code);
}

void TfrmImportNastaveni::editIdentifiers()
{
    // The dialog works on a copy, so Storno leaves the stored identifiers alone.
    QString text = m_s.identif;
    if (EditIdentifierList(text, true) == QDialog::Accepted) {
        m_s.identif = text;
        m_identifText->setText(text);
    }
}

void TfrmImportNastaveni::choosePriceLevel()
{
    if (ChoosePriceLevel(1, QString(), false, false) == QDialog::Accepted &&
        !db().adqCenHlad.eof()) {
        m_s.cenHlad = db().adqCenHlad.text(QStringLiteral("Zkratka"));
        m_cenHladKod->setText(m_s.cenHlad);
    }
    // Closed on every path, after the code has been copied from the current record.
    db().adqCenHlad.close();
}

// ---------------------------------------------------------------- OK

void TfrmImportNastaveni::accept()
{
    // accept() can be called without a click on OK, so the disabled button alone wouldn't stop it.
    // run() disables OK when the definition doesn't allow confirming.
    if (!m_ok->isEnabled())
        return;
    readControls();
    // The check sees fresh values because the controls are read just before. If it fails, the
    // window stays open with everything the user entered.
    if (!CheckImportDefinition(m_edit.name, m_edit.kind, m_s))
        return;
    QDialog::accept();
}

// Shows the window for one definition and returns true after OK. The same window object serves
// many runs, so load() comes first and resets controls and column lists. `edit` is written only on
// OK; after Storno the caller's copy is unchanged.
bool TfrmImportNastaveni::run(ImportDefinitionEdit& edit)
{
    load(edit);
    m_ok->setEnabled(edit.okEnabled);
    m_nazev->setFocus();
    if (ui().exec(*this) != QDialog::Accepted)
        return false;
    store(edit);
    return true;
}
