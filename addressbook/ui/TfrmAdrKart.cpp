/*
 * Builds the address card window and ties its controls to an AddressCard, which holds the data.
 * Address fields and the note reach the card object with each change of text; contacts and
 * documents are edited in dialogs, stored into the card, and their grid is then reloaded. The
 * window never calls save: OK validates and closes, and the caller saves or cancels the card. In
 * the constructor the edits must exist before the layout and the registry button use them, and the
 * loaded state is taken last.
 */
#include "addressbook/ui/TfrmAdrKart.h"

#include "addressbook/ui/PostalCodeWindows.h"
#include "addressbook/ui/RegistryWindows.h"
#include "store/Columns.h"
#include "store/Shell.h"
#include "store/ui/CommandBoundary.h"

#include "addressbook/AddressCard.h"
#include "addressbook/ui/DocumentLinks.h"
#include "addressbook/ui/TfrmKontakt.h"
#include "addressbook/ui/TfrmOdkaz.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "store/DataModule.h"
#include "store/DatasetModel.h"
#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/TfrmNapoveda.h"
#include "store/ui/WindowKeys.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Buttons in a QDialog are auto-default from the start. Switching that off keeps Enter in an edit
// for the window's default button, OK, instead of one of these.
QPushButton* sideButton(QWidget* parent, const QString& text, const char* name,
                        const QString& shortcut = QString())
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    if (!shortcut.isEmpty())
        b->setShortcut(QKeySequence(shortcut));
    return b;
}

struct Labelled {
    const char* column;
    const char* control;
    const char* label;
};

} // namespace

// The document resolver below captures `card` by reference, so the card must outlive the window;
// EditAddressCardOf() declares it first for that order.
TfrmAdrKart::TfrmAdrKart(AddressCard& card, QWidget* parent) : QDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("frmAdrKart"));
    QString caption = QStringLiteral("Karta adresy");
    if (card.mode() == AddressCard::Mode::View)
        caption += QStringLiteral(" - prohlížení");
    setWindowTitle(caption);

    static const Labelled fields[] = {
        {"Nazev", "edtNazev", "Název"},     {"Ulice", "edtUlice", "Ulice"},
        {"Psc", "edtPsc", "PSČ"},           {"Misto", "edtMisto", "Místo"},
        {"Stat", "edtStat", "Stát"},        {"ICO", "edtICO", "IČO"},
        {"DIC", "edtDIC", "DIČ"},           {"Telefon", "edtTelefon", "Telefon"},
        {"Fax", "edtFax", "Fax"},           {"Email", "edtEmail", "E-mail"},
        {"WWW", "edtInternet", "Internet"}, {"EANKod", "edtEANKod", "EAN kód"},
        {"Zprava", "edtZprava", "Zpráva"},  {"CenHladina", "edtCenHlad", "Hladina"},
    };
    // Maximum lengths come from the card's own field list. A column missing there would get 0, and
    // its edit would then accept no text.
    QMap<QString, int> lengths;
    for (const AddressCard::AddressField& f : AddressCard::addressFields())
        lengths.insert(QLatin1String(f.column), f.length);
    for (const Labelled& f : fields) {
        // The stored text is set and limited before the signal is connected, so loading does not
        // write back to the card.
        auto* e = new QLineEdit(card.value(QLatin1String(f.column)), this);
        e->setObjectName(QLatin1String(f.control));
        e->setMaxLength(lengths.value(QLatin1String(f.column)));
        m_edits.insert(QLatin1String(f.column), e);
        // textChanged also fires for text set by code, which textEdited would not. The place
        // lookup, the registry data and the chosen price level reach the card this way.
        connect(
            e, &QLineEdit::textChanged, this,
            [this, c = QString::fromLatin1(f.column)](const QString& t) { m_card.setValue(c, t); });
    }
    QFont bold = m_edits["Nazev"]->font();
    bold.setBold(true);
    m_edits["Nazev"]->setFont(bold);
    // Blocks typing only: the two buttons beside it still change the text, and the card follows.
    m_edits["CenHladina"]->setReadOnly(true);

    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    auto* address = new QWidget;
    auto* g = new QGridLayout(address);
    g->addWidget(label("Název"), 0, 0);
    g->addWidget(m_edits["Nazev"], 0, 1, 1, 5);
    g->addWidget(label("Ulice"), 1, 0);
    g->addWidget(m_edits["Ulice"], 1, 1, 1, 5);
    g->addWidget(label("PSČ"), 2, 0);
    auto* pscRow = new QHBoxLayout;
    pscRow->setContentsMargins(0, 0, 0, 0);
    pscRow->addWidget(m_edits["Psc"]);
    pscRow->addWidget(attachPostalCodeHelpers(m_edits["Psc"], m_edits["Misto"], this));
    g->addLayout(pscRow, 2, 1);
    g->addWidget(label("Místo"), 2, 2);
    g->addWidget(m_edits["Misto"], 2, 3, 1, 3);
    g->addWidget(label("Stát"), 3, 0);
    g->addWidget(m_edits["Stat"], 3, 1);
    g->addWidget(label("IČO"), 3, 2);
    auto* icoRow = new QHBoxLayout;
    icoRow->setContentsMargins(0, 0, 0, 0);
    icoRow->addWidget(m_edits["ICO"]);
    icoRow->addWidget(registryButton());
    g->addLayout(icoRow, 3, 3);
    g->addWidget(label("DIČ"), 3, 4);
    g->addWidget(m_edits["DIC"], 3, 5);
    g->addWidget(label("Telefon"), 4, 0);
    g->addWidget(m_edits["Telefon"], 4, 1, 1, 3);
    g->addWidget(label("Fax"), 4, 4);
    g->addWidget(m_edits["Fax"], 4, 5);
    auto* btnGoEmail = sideButton(this, QStringLiteral("@"), "btnGoEmail");
    btnGoEmail->setFixedWidth(40);
    btnGoEmail->setToolTip(QStringLiteral("Zaslání e-mailu"));
    // The address is read at the click, so one just typed works before the card is saved.
    connect(btnGoEmail, &QPushButton::clicked, this,
            [this] { SendMailTo(m_edits["Email"]->text()); });
    auto* mail = new QHBoxLayout;
    mail->addWidget(m_edits["Email"]);
    mail->addWidget(btnGoEmail);
    g->addWidget(label("E-mail"), 5, 0);
    g->addLayout(mail, 5, 1, 1, 5);
    auto* btnGoWWW = sideButton(this, QStringLiteral("www"), "btnGoWWW");
    btnGoWWW->setFixedWidth(40);
    btnGoWWW->setToolTip(QStringLiteral("Navštívení internetové stránky"));
    connect(btnGoWWW, &QPushButton::clicked, this, [this] { OpenUrl(m_edits["WWW"]->text()); });
    auto* web = new QHBoxLayout;
    web->addWidget(m_edits["WWW"]);
    web->addWidget(btnGoWWW);
    g->addWidget(label("Internet"), 6, 0);
    g->addLayout(web, 6, 1, 1, 5);
    g->addWidget(label("EAN kód"), 7, 0);
    g->addWidget(m_edits["EANKod"], 7, 1, 1, 2);
    auto* level = new QHBoxLayout;
    level->addWidget(m_edits["CenHladina"]);
    auto* btnVyberCenHlad = sideButton(this, QStringLiteral("..."), "btnVyberCenHlad");
    btnVyberCenHlad->setFixedWidth(40);
    btnVyberCenHlad->setToolTip(QStringLiteral("Výběr cenové hladiny"));
    connect(btnVyberCenHlad, &QPushButton::clicked, this, &TfrmAdrKart::choosePriceLevel);
    auto* btnZrusitCenHlad = sideButton(this, QStringLiteral("X"), "btnZrusitCenHlad");
    btnZrusitCenHlad->setFixedWidth(40);
    btnZrusitCenHlad->setToolTip(QStringLiteral("Zrušení cenové hladiny"));
    // Clearing the edit emits textChanged, which empties the card's value too.
    connect(btnZrusitCenHlad, &QPushButton::clicked, this,
            [this] { m_edits["CenHladina"]->clear(); });
    level->addWidget(btnVyberCenHlad);
    level->addWidget(btnZrusitCenHlad);
    g->addWidget(label("Hladina"), 7, 3);
    level->addStretch();
    g->addLayout(level, 7, 4, 1, 2);
    g->addWidget(label("Zpráva"), 8, 0);
    g->addWidget(m_edits["Zprava"], 8, 1, 1, 5);
    // The empty row 9 takes the spare height and keeps the rows above it together.
    g->setRowStretch(9, 1);

    memPoznamka = new QPlainTextEdit(card.value(Col::Poznamka), this);
    memPoznamka->setObjectName(QStringLiteral("memPoznamka"));
    // This signal carries no text, so the handler reads the whole note back.
    connect(memPoznamka, &QPlainTextEdit::textChanged, this,
            [this] { m_card.setValue(Col::Poznamka, memPoznamka->toPlainText()); });
    pcAdresa = new QTabWidget(this);
    pcAdresa->setObjectName(QStringLiteral("pcAdresa"));
    pcAdresa->addTab(address, QStringLiteral("Adresa"));
    pcAdresa->addTab(memPoznamka, QStringLiteral("Poznámka"));

    // Contacts
    m_contactModel =
        new DatasetModel(&card.contacts(),
                         {{"Prijmeni", QStringLiteral("Příjmení"), 110},
                          {"Jmeno", QStringLiteral("Jméno"), 80},
                          {"Ulice", "Ulice", 110, {}, {}, -1, false, false, false},
                          {"PSC", QStringLiteral("PSČ"), 50, {}, {}, -1, false, false, false},
                          {"Misto", QStringLiteral("Místo"), 100, {}, {}, -1, false, false, false},
                          {"Telefon", "Telefon", 90, {}, {}, -1, false, false, false},
                          {"Mobil", "Mobil", 90, {}, {}, -1, false, false, false},
                          {"Email", "E-mail", 120, {}, {}, -1, false, false, false},
                          {"Funkce", "Funkce", 90, {}, {}, -1, false, false, false}},
                         this);
    grKontakty = makeListGrid(this, "grKontakty", m_contactModel);
    // Lets eventFilter() catch Enter in the grid before the default button reacts to it.
    grKontakty->installEventFilter(this);
    connect(grKontakty, &QTableView::doubleClicked, this, &TfrmAdrKart::editContact);
    // The last argument is the place a sorted column moves to: 0 here, 1 in the documents grid,
    // whose icon column keeps the front.
    connect(grKontakty->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortGrid(grKontakty, m_contactModel, column, 0); });
    auto* btnPridatKont = sideButton(this, QStringLiteral("Přidat kontakt"), "btnPridatKont");
    btnOpravitKont = sideButton(this, QStringLiteral("Opravit kontakt"), "btnOpravitKont");
    btnVyjmoutKont = sideButton(this, QStringLiteral("Vyjmout kontakt"), "btnVyjmoutKont");
    connect(btnPridatKont, &QPushButton::clicked, this, &TfrmAdrKart::addContact);
    connect(btnOpravitKont, &QPushButton::clicked, this, &TfrmAdrKart::editContact);
    connect(btnVyjmoutKont, &QPushButton::clicked, this, &TfrmAdrKart::removeContact);
    auto* contactsPage = new QWidget;
    auto* cl = new QHBoxLayout(contactsPage);
    cl->addWidget(grKontakty, 1);
    auto* cb = new QVBoxLayout;
    cb->addWidget(btnPridatKont);
    cb->addWidget(btnOpravitKont);
    cb->addWidget(btnVyjmoutKont);
    cb->addStretch();
    cl->addLayout(cb);

    // Documents
    m_documentModel = new DocumentLinkModel(
        &card.documents(), [&card](int row) { return card.resolvedDocument(row); },
        {{"Empty", "I", 22, {}, {}, -1, false, false, false},
         {"Popis", "Popis", 180},
         {"File", "Odkaz na soubor", 330, {}, {}, -1, false, false, false}},
        this);
    grDokumenty = makeListGrid(this, "grDokumenty", m_documentModel);
    grDokumenty->installEventFilter(this);
    connect(grDokumenty, &QTableView::doubleClicked, this, &TfrmAdrKart::openDocument);
    connect(grDokumenty->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortGrid(grDokumenty, m_documentModel, column, 1); });
    btnOtevritDoc = sideButton(this, QStringLiteral("Otevřít dokument"), "btnOtevritDoc", "Alt+D");
    auto* btnPridatDoc = sideButton(this, QStringLiteral("Přidat odkaz"), "btnPridatDoc", "Alt+P");
    btnOpravitDoc = sideButton(this, QStringLiteral("Opravit odkaz"), "btnOpravitDoc", "Alt+O");
    btnSmazatDoc = sideButton(this, QStringLiteral("Vyjmout odkaz"), "btnSmazatDoc", "Alt+V");
    connect(btnOtevritDoc, &QPushButton::clicked, this, &TfrmAdrKart::openDocument);
    connect(btnPridatDoc, &QPushButton::clicked, this, &TfrmAdrKart::addDocument);
    connect(btnOpravitDoc, &QPushButton::clicked, this, &TfrmAdrKart::editDocument);
    connect(btnSmazatDoc, &QPushButton::clicked, this, &TfrmAdrKart::removeDocument);
    auto* documentsPage = new QWidget;
    auto* dl = new QHBoxLayout(documentsPage);
    dl->addWidget(grDokumenty, 1);
    auto* db_ = new QVBoxLayout;
    db_->addWidget(btnOtevritDoc);
    db_->addWidget(btnPridatDoc);
    db_->addWidget(btnOpravitDoc);
    db_->addWidget(btnSmazatDoc);
    db_->addStretch();
    dl->addLayout(db_);

    pcKontakty = new QTabWidget(this);
    pcKontakty->setObjectName(QStringLiteral("pcKontakty"));
    pcKontakty->addTab(contactsPage, QStringLiteral("Kontaktní osoby"));
    pcKontakty->addTab(documentsPage, QStringLiteral("Dokumenty"));

    btnOK = sideButton(this, QStringLiteral("OK"), "btnOK");
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    // In View mode OK is hidden; in the others canSave() decides whether it can be pressed.
    btnOK->setVisible(card.mode() != AddressCard::Mode::View);
    btnOK->setEnabled(card.canSave());
    auto* btnStorno = sideButton(this, QStringLiteral("Storno"), "btnStorno");
    auto* btnNapoveda = sideButton(this, QStringLiteral("Nápověda"), "btnNapoveda");
    connect(btnOK, &QPushButton::clicked, this, &TfrmAdrKart::accept);
    connect(btnStorno, &QPushButton::clicked, this, &TfrmAdrKart::reject);
    connect(btnNapoveda, &QPushButton::clicked, this,
            [this] { TfrmNapoveda::showTopic(QStringLiteral("pgNovaAdr.htm"), this); });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnStorno);
    bottom->addWidget(btnNapoveda);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcAdresa);
    layout->addWidget(pcKontakty, 1);
    layout->addLayout(bottom);
    bindWindowKeys(this, QStringLiteral("pgNovaAdr.htm"));

    pcAdresa->setCurrentIndex(0);
    pcKontakty->setCurrentIndex(0);
    // Both reloads end in refreshButtons(), so the grids and all the row buttons must have been
    // created by now.
    reloadContacts();
    reloadDocuments();
    m_edits["Nazev"]->setFocus();
    resize(760, 620);
    // Comes last, when the controls hold their loaded values; reject() passes this state to the
    // leave question.
    m_loaded.take(this);
}

// Enter in a grid acts like a double click: it edits the contact or opens the document. Returning
// true consumes the key, which would otherwise go on to the dialog and could press OK.
bool TfrmAdrKart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == grKontakty) {
                editContact();
                return true;
            }
            if (watched == grDokumenty) {
                openDocument();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Closes only if validate() agrees. Otherwise `field` names the column to correct and its edit
// gets the focus; for a column without an edit the window just stays open. The saving itself
// follows in EditAddressCardOf() once exec() has returned.
void TfrmAdrKart::accept()
{
    QString field;
    if (!m_card.validate(&field)) {
        if (QWidget* edit = m_edits.value(field))
            edit->setFocus();
        return;
    }
    QDialog::accept();
}

// Storno and the window's close button both arrive here. The tests run from left to right, so View
// mode and a card that cannot be saved close without a question; otherwise the window stays open
// unless confirmLeaveCard() agrees.
void TfrmAdrKart::reject()
{
    if (m_card.mode() == AddressCard::Mode::View || !m_card.canSave() ||
        confirmLeaveCard(m_loaded, this))
        QDialog::reject();
}

// The row commands follow the row count. A double click or Enter in a grid bypasses these buttons,
// which is why the commands test eof() again themselves.
void TfrmAdrKart::refreshButtons()
{
    const bool contacts = m_card.contacts().rowCount() > 0;
    btnOpravitKont->setEnabled(contacts);
    btnVyjmoutKont->setEnabled(contacts);
    const bool documents = m_card.documents().rowCount() > 0;
    btnOtevritDoc->setEnabled(documents);
    btnOpravitDoc->setEnabled(documents);
    btnSmazatDoc->setEnabled(documents);
}

// Needed after each change of the contacts: removing the last one must also switch off the edit
// and remove buttons.
void TfrmAdrKart::reloadContacts()
{
    reloadListGrid(grKontakty, m_contactModel);
    refreshButtons();
}

void TfrmAdrKart::reloadDocuments()
{
    reloadListGrid(grDokumenty, m_documentModel);
    refreshButtons();
}

void TfrmAdrKart::addContact()
{
    // A new contact starts with just this one value preset, as the card decides; no other key is
    // passed to the dialog.
    QVariantMap start{{"Zobrazit", m_card.newContactStartsPrimary()}};
    TfrmKontakt dialog(start, this);
    if (ui().exec(dialog) != QDialog::Accepted)
        return;
    // -1 asks for a new row, where editContact() passes the number of the row it edited.
    m_card.storeContact(-1, dialog.values());
    reloadContacts();
}

void TfrmAdrKart::editContact()
{
    Dataset& c = m_card.contacts();
    if (c.eof())
        return;
    // The row number is fixed before the dialog runs and used again to store the result.
    const int row = c.currentRow();
    QVariantMap values;
    // The dialog gets a copy of the values, so cancelling it leaves the contact as it was.
    for (const QString& f : AddressCard::contactDataFields())
        values.insert(f, c.value(row, f));
    TfrmKontakt dialog(values, this);
    if (ui().exec(dialog) != QDialog::Accepted)
        return;
    m_card.storeContact(row, dialog.values());
    reloadContacts();
}

void TfrmAdrKart::removeContact()
{
    Dataset& c = m_card.contacts();
    // The empty list is tested first, so the question appears only when there is a row to remove.
    if (c.eof() || !ui().confirm(QStringLiteral("Opravdu chcete vyjmout označený kontakt ?")))
        return;
    m_card.removeContact(c.currentRow());
    reloadContacts();
}

// 1 is the address card's kind in the shared document commands, and the card's id names the owner
// of the folder. The grid is reloaded only if a link was stored.
void TfrmAdrKart::addDocument()
{
    if (AddDocumentLink(m_card, 1, m_card.id(), this))
        reloadDocuments();
}

void TfrmAdrKart::editDocument()
{
    if (EditDocumentLink(m_card, 1, m_card.id(), this))
        reloadDocuments();
}

void TfrmAdrKart::removeDocument()
{
    if (RemoveDocumentLink(m_card))
        reloadDocuments();
}

void TfrmAdrKart::openDocument()
{
    OpenDocumentLink(m_card);
}

// After OK the choice is read from the current row of the shared list db().adqCenHlad; at its end
// the edit keeps its old text. Setting the edit passes the value on to the card.
void TfrmAdrKart::choosePriceLevel()
{
    if (ChoosePriceLevel(1, m_edits["CenHladina"]->text(), false, false) != QDialog::Accepted)
        return;
    Dataset& list = db().adqCenHlad;
    if (!list.eof())
        m_edits["CenHladina"]->setText(list.text(Col::Zkratka));
}

void TfrmAdrKart::sortGrid(QTableView* grid, DatasetModel* model, int column, int firstPlace)
{
    // A click on a column not marked sortable is ignored: it neither sorts nor moves.
    if (column < 0 || column >= model->columns().size() || !model->column(column).sortable)
        return;
    model->sortBy(column);
    QHeaderView* header = grid->horizontalHeader();
    // The click reports a logical index, but moveSection() expects visual ones. Once column 4 has
    // been moved to place 0, column 0 is shown at place 1, and visualIndex() supplies that 1.
    header->moveSection(header->visualIndex(column), firstPlace);
}

// Creates the button beside the IČO and, outside View mode, also sets up the question on Enter in
// that edit. The ICO edit must therefore exist before the call. Both ways run loadFromRegistry()
// through runCommand() with the same m_busy.
QPushButton* TfrmAdrKart::registryButton()
{
    auto* btnAres = sideButton(this, QString::fromUtf8(kRegistryButtonText), "btnAres");
    btnAres->setToolTip(QString::fromUtf8(kRegistryButtonHint));
    btnAres->setEnabled(m_card.mode() != AddressCard::Mode::View);
    connect(btnAres, &QPushButton::clicked, this,
            [this, btnAres] { runCommand(m_busy, btnAres, [this] { loadFromRegistry(); }); });
    // The stored IČO is copied now. The card's value follows each keystroke, so reading it at
    // Enter would match the typed number and the question would never appear.
    if (m_card.mode() != AddressCard::Mode::View)
        askRegistryOnIcoEnter(
            m_edits["ICO"], [stored = m_card.value(QStringLiteral("ICO"))] { return stored; },
            [this] { runCommand(m_busy, [this] { loadFromRegistry(); }); });
    return btnAres;
}

// Works on the same edits the user types into, so their textChanged handlers carry the accepted
// values to the card, and the result needs no handling here.
void TfrmAdrKart::loadFromRegistry()
{
    FillFromRegistry(firmRegistryOptions(), m_edits, this);
}
