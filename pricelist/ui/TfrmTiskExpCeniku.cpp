/*
 * Lets the user set up a price-list print or export, then fills the print tables and opens the
 * print window. OpenPriceListPrint() prepares a PriceListPrintSetup and lends it to the window,
 * which edits it in place. showSettings() copies the setup into the controls and takeSettings()
 * copies them back, so a command that saves or prints takes first, and one that loads or resets
 * shows afterwards. Between these two points the user's changes exist only in the controls.
 * updateControls() derives the enabled states and has to run whenever a choice or the setting's id
 * changes.
 */
#include "pricelist/ui/TfrmTiskExpCeniku.h"

#include "pricelist/NamedSettings.h"
#include "pricelist/ui/FilterDialogs.h"
#include "pricelist/ui/TfrmVyberDealerCeny.h"
#include "printing/ui/PrintWindow.h"
#include "store/CardMode.h"
#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"
#include "store/ui/WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString numbered(const char* prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

// An enabled edit has the window colour, a disabled one the button face.
void setEditEnabled(QLineEdit* edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // The colour comes from the style's standard palette and not from the edit's own, whose Base
    // was already overwritten by the previous call.
    const QColor base = edit->style()->standardPalette().color(
        QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
    // A disabled edit paints from the Disabled group and one in a background window from Inactive,
    // so the colour has to be set in all three.
    for (const auto group : {QPalette::Disabled, QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, base);
    edit->setPalette(palette);
}

// Item i stands for row i; takeCheckList() relies on this order, so the list must not be sorted or
// filtered. Clearing first drops the checks the user has not yet had taken over.
void fillCheckList(QListWidget* list, const QList<PriceListFilterLists::Row>& rows)
{
    list->clear();
    for (const PriceListFilterLists::Row& row : rows) {
        auto* item = new QListWidgetItem(row.nazev, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Matches by position and stops at the shorter side: with 5 rows and 3 items, rows 3 and 4 keep
// their previous checks.
void takeCheckList(const QListWidget* list, QList<PriceListFilterLists::Row>& rows)
{
    for (int i = 0; i < rows.size() && i < list->count(); ++i)
        rows[i].checked = list->item(i)->checkState() == Qt::Checked;
}

} // namespace

// Only a reference to the setup is kept. The widgets are built and connected first and filled at
// the very end, since showSettings() and updateControls() touch nearly all of them.
TfrmTiskExpCeniku::TfrmTiskExpCeniku(PriceListPrintSetup& setup, QWidget* parent)
    : QDialog(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("frmTiskExpCeniku"));
    setWindowTitle(QStringLiteral("Tisk - export ceníku"));
    // F1, Ctrl+Q, and minimising takes the whole program along.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    minimiseProgramWith(this);
    bindWindowKeys(this, QStringLiteral("pgTiskCeniku.htm"));

    // Sheets.
    auto* listyBox = named(new QGroupBox(QStringLiteral("Listy ceníku"), this), "grListy");
    // Radio buttons with the same parent exclude one another, so the parent group box is what
    // keeps the choices of sheets, groups and output independent.
    m_aktualniList =
        named(new QRadioButton(QStringLiteral("pouze aktuální list"), listyBox), "rbAktualniList");
    m_vsechnyListy =
        named(new QRadioButton(QStringLiteral("všechny listy"), listyBox), "rbVsechnyListy");
    m_vybraneListy =
        named(new QRadioButton(QStringLiteral("vybrané listy"), listyBox), "rbVybraneListy");
    m_listy = named(new QListWidget(listyBox), "chckLBVyberListu");
    m_netisknoutNazev = named(new QCheckBox(QStringLiteral("netisknout název listu"), listyBox),
                              "chckNetisknoutNazev");
    auto* listyLayout = new QVBoxLayout(listyBox);
    listyLayout->addWidget(m_aktualniList);
    listyLayout->addWidget(m_vsechnyListy);
    listyLayout->addWidget(m_vybraneListy);
    listyLayout->addWidget(m_listy, 1);
    listyLayout->addWidget(m_netisknoutNazev);

    // Groups.
    m_skupinyBox = named(new QGroupBox(QStringLiteral("Skladové skupiny"), this), "grSkupiny");
    m_vsechnySkup =
        named(new QRadioButton(QStringLiteral("všechny skupiny v daném listu"), m_skupinyBox),
              "rbVsechnySkup");
    m_vybraneSkup =
        named(new QRadioButton(QStringLiteral("vybrané skupiny"), m_skupinyBox), "rbVybraneSkup");
    m_skupiny = named(new QListWidget(m_skupinyBox), "chckLBVyberSkupin");
    m_skupinyVypnute = named(new QLabel(QStringLiteral("[skladové skupiny jsou vypnuté]"), this),
                             "lblSkupinyVypnute");
    auto* skupinyLayout = new QVBoxLayout(m_skupinyBox);
    skupinyLayout->addWidget(m_vsechnySkup);
    skupinyLayout->addWidget(m_vybraneSkup);
    skupinyLayout->addWidget(m_skupiny, 1);
    // Adding the label to this layout moves it from the window into the group box, so it is greyed
    // together with the box.
    skupinyLayout->addWidget(m_skupinyVypnute);

    auto* filtrRow = new QHBoxLayout;
    filtrRow->addWidget(
        new QLabel(QStringLiteral("Filtr položek (aktuální stav v ceníku):"), this));
    m_filtrPol = named(new QLabel(this), "lblFiltrPol");
    filtrRow->addWidget(m_filtrPol);
    filtrRow->addStretch(1);

    // Dealer columns.
    auto* dealerBox = named(new QGroupBox(QStringLiteral("Ceny"), this), "grDealer");
    m_dealersky =
        named(new QCheckBox(QStringLiteral("dealerský ceník"), dealerBox), "chckDealersky");
    auto* columns = new QGridLayout;
    columns->addWidget(new QLabel(QStringLiteral("Sloupec"), dealerBox), 0, 0);
    columns->addWidget(new QLabel(QStringLiteral("Cena"), dealerBox), 0, 1);
    columns->addWidget(new QLabel(QStringLiteral("DPH"), dealerBox), 0, 3);
    columns->addWidget(new QLabel(QStringLiteral("Nadpis sloupce"), dealerBox), 0, 4);
    // Columns count from 0 in the code and from 1 on screen: n = 2 is labelled "3. sloupec", sits
    // in grid row 3 below the titles and has the object names lblCena3, btnVyberCeny3 and so on.
    for (int n = 0; n < 6; ++n) {
        columns->addWidget(
            new QLabel(QString::number(n + 1) + QStringLiteral(". sloupec"), dealerBox), n + 1, 0);
        // The label's text is also the working value of the column's price: chooseColumn() writes
        // it and takeSettings() reads it back as the source. Text added for display only would end
        // up in the settings.
        m_cena[n] = new QLabel(dealerBox);
        m_cena[n]->setObjectName(numbered("lblCena", n + 1));
        m_cena[n]->setFrameShape(QFrame::StyledPanel);
        m_cena[n]->setFrameShadow(QFrame::Sunken);
        m_cena[n]->setMinimumWidth(110);
        m_vyberCeny[n] = new QToolButton(dealerBox);
        m_vyberCeny[n]->setObjectName(numbered("btnVyberCeny", n + 1));
        m_vyberCeny[n]->setText(QStringLiteral("..."));
        m_vyberCeny[n]->setToolTip(QStringLiteral("Výběr ceny sloupce"));
        m_typCeny[n] = new QComboBox(dealerBox);
        m_typCeny[n]->setObjectName(numbered("cbxTypCeny", n + 1));
        // The order matters: showSettings() and takeSettings() treat index 1 as "with VAT" and
        // index 0 as "without".
        m_typCeny[n]->addItems({QStringLiteral("bez daně"), QStringLiteral("s daní")});
        m_nadpis[n] = new QLineEdit(dealerBox);
        m_nadpis[n]->setObjectName(numbered("edtNadpis", n + 1));
        m_nadpis[n]->setMaxLength(30);
        m_nadpis[n]->setMinimumWidth(150);
        columns->addWidget(m_cena[n], n + 1, 1);
        columns->addWidget(m_vyberCeny[n], n + 1, 2);
        columns->addWidget(m_typCeny[n], n + 1, 3);
        columns->addWidget(m_nadpis[n], n + 1, 4);
        // n is captured by value, so each button keeps its own column after the loop has moved on.
        connect(m_vyberCeny[n], &QToolButton::clicked, this,
                [this, n] { runCommand(m_busy, [this, n] { chooseColumn(n); }); });
    }
    columns->setColumnStretch(4, 1);
    m_tisknoutZPC =
        named(new QCheckBox(QStringLiteral("pokud cenová hladina na položce neexistuje, tisknout "
                                           "základní prodejní cenu"),
                            dealerBox),
              "chckTisknoutZPC");
    auto* dealerLayout = new QVBoxLayout(dealerBox);
    dealerLayout->addWidget(m_dealersky);
    dealerLayout->addLayout(columns);
    dealerLayout->addWidget(m_tisknoutZPC);

    auto* nadpisBox = named(new QGroupBox(QStringLiteral("Nadpis"), this), "grNadpis");
    m_vlastniNadpis = named(new QCheckBox(QStringLiteral("vlastní nadpis ceníku"), nadpisBox),
                            "chckVlastniNadpis");
    m_vlastniNadpisText = named(new QLineEdit(nadpisBox), "edtVlastniNadpis");
    m_vlastniNadpisText->setMaxLength(255);
    auto* nadpisLayout = new QHBoxLayout(nadpisBox);
    nadpisLayout->addWidget(m_vlastniNadpis);
    nadpisLayout->addWidget(m_vlastniNadpisText, 1);

    auto* vystupBox = named(new QGroupBox(QStringLiteral("Výstup"), this), "grVystup");
    m_tiskCeniku =
        named(new QRadioButton(QStringLiteral("tisknout ceník"), vystupBox), "rbTiskCeniku");
    m_exportCeniku =
        named(new QRadioButton(QStringLiteral("exportovat ceník do MS Excel"), vystupBox),
              "rbExportCeniku");
    auto* vystupLayout = new QHBoxLayout(vystupBox);
    vystupLayout->addWidget(m_tiskCeniku);
    vystupLayout->addWidget(m_exportCeniku);
    vystupLayout->addStretch(1);

    auto* nastaveniRow = new QHBoxLayout;
    nastaveniRow->addWidget(new QLabel(QStringLiteral("Nastavení:"), this));
    m_nazevNastaveni = named(new QLabel(this), "lblNazevNastaveni");
    QFont bold = m_nazevNastaveni->font();
    bold.setBold(true);
    m_nazevNastaveni->setFont(bold);
    nastaveniRow->addWidget(m_nazevNastaveni, 1);

    // The side buttons.
    const OkStornoButtons buttons = makeOkStornoButtons(this);
    m_ok = buttons.ok;
    m_ok->setToolTip(QStringLiteral("Vytisknout nebo exportovat ceník (Enter)"));
    buttons.storno->setToolTip(QStringLiteral("Zavřít okno (Esc)"));
    auto* nacist = makeDialogButton(this, QStringLiteral("Načíst nastavení"), "btnNacist",
                                    QStringLiteral("Načíst pojmenované nastavení"));
    m_ulozit = makeDialogButton(this, QStringLiteral("Uložit nastavení"), "btnUlozit",
                                QStringLiteral("Uložit nastavení pod názvem"));
    auto* menu = new QMenu(m_ulozit);
    m_ulozitSoucasny = menu->addAction(QStringLiteral("Uložit pod současným názvem"));
    m_ulozitSoucasny->setObjectName(QStringLiteral("acUlozitSoucasny"));
    QAction* ulozitNovy = menu->addAction(QStringLiteral("Uložit pod novým názvem"));
    ulozitNovy->setObjectName(QStringLiteral("acUlozitNovy"));
    // With a menu set, pressing the button opens the menu, so the two actions are connected below
    // and the button itself is not.
    m_ulozit->setMenu(menu);
    auto* standardButton = makeDialogButton(this, QStringLiteral("Standard"), "btnStandard",
                                            QStringLiteral("Aktivovat standardní nastavení"));

    // The commands of this window all go through runCommand() with the same m_busy; a new one
    // should do so too. Storno only rejects the dialog and needs no such wrapping.
    connect(m_ok, &QPushButton::clicked, this,
            [this] { runCommand(m_busy, [this] { okClicked(); }); });
    connect(buttons.storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(nacist, &QPushButton::clicked, this,
            [this] { runCommand(m_busy, [this] { loadNamed(); }); });
    connect(m_ulozitSoucasny, &QAction::triggered, this,
            [this] { runCommand(m_busy, [this] { saveUnderCurrent(); }); });
    connect(ulozitNovy, &QAction::triggered, this,
            [this] { runCommand(m_busy, [this] { saveUnderNew(); }); });
    connect(standardButton, &QPushButton::clicked, this,
            [this] { runCommand(m_busy, [this] { standard(); }); });
    // clicked comes from the user and is not emitted by setChecked(). Filling the controls in
    // showSettings() thus causes no updates halfway through, and that method calls
    // updateControls() once itself.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             m_aktualniList, m_vsechnyListy, m_vybraneListy, m_vsechnySkup, m_vybraneSkup,
             m_dealersky, m_vlastniNadpis, m_tiskCeniku, m_exportCeniku})
        connect(b, &QAbstractButton::clicked, this, [this] { updateControls(); });

    // Group names carry their sheet's name: room for both.
    for (QListWidget* list : {m_listy, m_skupiny})
        list->setMinimumWidth(340);
    auto* left = new QVBoxLayout;
    left->addWidget(listyBox, 1);
    left->addWidget(m_skupinyBox, 1);
    left->addLayout(filtrRow);
    auto* right = new QVBoxLayout;
    right->addWidget(dealerBox);
    right->addWidget(nadpisBox);
    right->addWidget(vystupBox);
    right->addLayout(nastaveniRow);
    right->addStretch(1);
    // Widens a button to its text plus 12 pixels but never narrows it: with a minimum of 100, a
    // hint of 120 gives 132, while a hint of 80 leaves 100.
    for (QPushButton* b : {nacist, m_ulozit, standardButton})
        b->setMinimumWidth(std::max(b->minimumWidth(), b->sizeHint().width() + 12));
    auto* side = new QVBoxLayout;
    side->addWidget(m_ok);
    side->addWidget(buttons.storno);
    side->addSpacing(16);
    side->addWidget(nacist);
    side->addWidget(m_ulozit);
    side->addWidget(standardButton);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);
    layout->addLayout(side);

    // The output choice is set here and not in showSettings(), so loading a named setting or the
    // standard one leaves the user's print or export choice on screen alone.
    m_tiskCeniku->setChecked(!m_setup.exportToFile);
    m_exportCeniku->setChecked(m_setup.exportToFile);
    // The item filter of the price-list window.
    const bool filterOn = m_setup.view.itemFilterOn;
    m_filtrPol->setText(filterOn ? QStringLiteral("zapnutý") : QStringLiteral("vypnutý"));
    QFont font = m_filtrPol->font();
    font.setBold(filterOn);
    m_filtrPol->setFont(font);
    if (filterOn)
        m_filtrPol->setStyleSheet(QStringLiteral("color: blue;"));
    showSettings();
}

void TfrmTiskExpCeniku::showSettings()
{
    const PriceListPrintSettings& s = m_setup.settings;
    // The checked button of an exclusive group ignores setChecked(false); it goes off when another
    // one is checked. Going from Current to All, the first line has no effect and the second one
    // switches both buttons.
    m_aktualniList->setChecked(s.sheets == SheetChoice::Current);
    m_vsechnyListy->setChecked(s.sheets == SheetChoice::All);
    m_vybraneListy->setChecked(s.sheets == SheetChoice::Selected);
    m_netisknoutNazev->setChecked(s.noSheetNames);
    m_vsechnySkup->setChecked(s.groups == GroupChoice::All);
    m_vybraneSkup->setChecked(s.groups == GroupChoice::Selected);
    // Both lists are rebuilt from the setup, so checks not taken over by takeSettings() are lost
    // at this point.
    fillCheckList(m_listy, m_setup.lists.sheets);
    fillCheckList(m_skupiny, m_setup.lists.groups);
    m_dealersky->setChecked(s.dealer);
    m_tisknoutZPC->setChecked(s.baseFallback);
    for (int n = 0; n < 6; ++n) {
        m_cena[n]->setText(s.columns[n].source);
        m_typCeny[n]->setCurrentIndex(s.columns[n].withVat ? 1 : 0);
        m_nadpis[n]->setText(s.columns[n].heading);
    }
    m_vlastniNadpis->setChecked(s.ownHeading);
    m_vlastniNadpisText->setText(s.ownHeadingText);
    m_nazevNastaveni->setText(m_setup.settingName);
    updateControls();
}

void TfrmTiskExpCeniku::takeSettings()
{
    PriceListPrintSettings& s = m_setup.settings;
    // Current is the fallback when neither of the other two buttons is checked; in the same way
    // the groups below fall back to All.
    s.sheets = m_vsechnyListy->isChecked()   ? SheetChoice::All
               : m_vybraneListy->isChecked() ? SheetChoice::Selected
                                             : SheetChoice::Current;
    s.noSheetNames = m_netisknoutNazev->isChecked();
    s.groups = m_vybraneSkup->isChecked() ? GroupChoice::Selected : GroupChoice::All;
    s.dealer = m_dealersky->isChecked();
    s.baseFallback = m_tisknoutZPC->isChecked();
    for (int n = 0; n < 6; ++n) {
        s.columns[n].source = m_cena[n]->text();
        s.columns[n].withVat = m_typCeny[n]->currentIndex() == 1;
        s.columns[n].heading = m_nadpis[n]->text();
    }
    s.ownHeading = m_vlastniNadpis->isChecked();
    s.ownHeadingText = m_vlastniNadpisText->text();
    // The checks must be in the setup's lists before takeChecks() runs; called earlier, it would
    // see the previous ones.
    takeCheckList(m_listy, m_setup.lists.sheets);
    takeCheckList(m_skupiny, m_setup.lists.groups);
    m_setup.takeChecks();
    // The output choice is kept in the setup beside the settings, not inside them, which is why it
    // is copied separately.
    m_setup.exportToFile = m_exportCeniku->isChecked();
}

// Changes only what is enabled or visible, never a value. With the dealer price list switched off,
// the six columns keep their prices and headings, and takeSettings() still stores them.
void TfrmTiskExpCeniku::updateControls()
{
    const bool dealer = m_dealersky->isChecked();
    for (int n = 0; n < 6; ++n) {
        m_cena[n]->setEnabled(dealer);
        m_vyberCeny[n]->setEnabled(dealer);
        m_typCeny[n]->setEnabled(dealer);
        m_nadpis[n]->setEnabled(dealer);
    }
    m_tisknoutZPC->setEnabled(dealer);
    m_listy->setEnabled(m_vybraneListy->isChecked());
    const bool groupsOn = m_setup.view.groupsOn;
    m_skupinyBox->setEnabled(groupsOn);
    // The list needs both conditions: groups in use in the price-list window and "vybrané skupiny"
    // chosen here.
    m_skupiny->setEnabled(groupsOn && m_vybraneSkup->isChecked());
    m_skupinyVypnute->setVisible(!groupsOn);
    setEditEnabled(m_vlastniNadpisText, m_vlastniNadpis->isChecked());
    // Saving under the current name needs the id of a stored setting. An id of 0, as set by
    // saveUnderNew() before its save, does not count as one.
    m_ulozitSoucasny->setEnabled(m_setup.settingId > 0);
}

// Cancelling the choice returns before anything is touched. Name and id are set only after the
// load, so if that throws, the setup still carries the former ones. showSettings() then replaces
// the user's unsaved edits with the loaded values.
void TfrmTiskExpCeniku::loadNamed()
{
    QString name;
    qint64 id = 0;
    if (ChooseNamedSetting(NamedSettings::PriceListPrint, name, id) != QDialog::Accepted)
        return;
    m_setup.LoadPriceListSettings(id);
    m_setup.settingName = name;
    m_setup.settingId = id;
    showSettings();
}

void TfrmTiskExpCeniku::saveUnderCurrent()
{
    // The save works from the setup, so the controls have to be copied into it first; otherwise
    // the values from the last show or take would be stored.
    takeSettings();
    m_setup.SavePriceListSettings(m_setup.settingId);
    updateControls();
}

void TfrmTiskExpCeniku::saveUnderNew()
{
    QString name;
    if (EditSettingName(CardMode::New, name) != QDialog::Accepted)
        return;
    // The settings are taken only once the name is confirmed, so a cancelled name leaves the setup
    // as it was.
    takeSettings();
    m_setup.settingName = name;
    // The old id belongs to the setting under the former name and is cleared so that it is not
    // carried over to the new one.
    m_setup.settingId = 0;
    // The label is set directly because showSettings(), which normally fills it, is not called:
    // the controls already show what is being saved.
    m_nazevNastaveni->setText(name);
    m_setup.SavePriceListSettings(0);
    // Comes after the save because it reads settingId to decide whether saving under the current
    // name is offered.
    updateControls();
}

void TfrmTiskExpCeniku::standard()
{
    if (!ui().confirm(QStringLiteral("Aktivovat standardní nastavení ?")))
        return;
    // Only the output choice is taken over from the window before the reset. The other edits are
    // not, and showSettings() overwrites them with the setup's values.
    m_setup.exportToFile = m_exportCeniku->isChecked();
    m_setup.ResetPriceListSettings();
    showSettings();
}

// Changes only the label; the setup learns of the choice at the next takeSettings(). For n = 1 the
// chooser gets "2. sloupec" and the price now shown in that column.
void TfrmTiskExpCeniku::chooseColumn(int n)
{
    QString code;
    const int result = ChoosePriceColumn(QString::number(n + 1) + QStringLiteral(". sloupec"),
                                         m_cena[n]->text(), code);
    // -2 leaves the column as it is, -1 empties it to the "unset" constant and 0 selects the base
    // price. For other results the text is the code the chooser filled in.
    if (result == -2)
        return;
    if (result == -1)
        m_cena[n]->setText(QString::fromUtf8(kColumnUnset));
    else if (result == 0)
        m_cena[n]->setText(QString::fromUtf8(kColumnBasePrice));
    else
        m_cena[n]->setText(code);
}

// The order counts: the controls are copied first because the check, the print tables and the save
// all work from the setup. When checkSelection() fails the window stays open for a correction,
// with the setup already holding the user's values.
void TfrmTiskExpCeniku::okClicked()
{
    takeSettings();
    if (!m_setup.checkSelection())
        return;
    BuildPriceListPrintData(m_setup);
    {
        // The inner block limits the message to the save; the scope object is gone before accept()
        // closes the window.
        const WorkingScope working(
            QStringLiteral("Uložení aktuálních filtrů...\r[prosím čekejte]"));
        // -1 marks the settings used last, as opposed to the id of a named setting in
        // saveUnderCurrent() and the 0 of a new one in saveUnderNew().
        m_setup.SavePriceListSettings(-1);
    }
    accept();
}

int BuildPriceListPrintData(PriceListPrintSetup& setup)
{
    // Repeated here although takeSettings() has done it for okClicked(), so the function also
    // works for a caller that changed the lists without the window.
    setup.takeChecks();
    if (FillPriceListPrintTables(setup.settings.toText(), setup.view) != 0)
        return -1;
    OpenPrintWindow(setup.printCode());
    // The print window works on these tables, so they may be closed only after OpenPrintWindow()
    // has returned.
    priceListPrintTables().close();
    return 0;
}

void OpenPriceListPrint(const PriceListPrintView& view)
{
    // Declared before the window so that it is destroyed after it; the window holds only a
    // reference.
    PriceListPrintSetup setup;
    // The optional allows the message to end before the function does: reset() removes it once the
    // window is built. Without that it would stay up for as long as the user works in the dialog.
    std::optional<WorkingScope> working(
        std::in_place, QStringLiteral("Příprava tisku/exportu...\rprosím čekejte..."));
    // Has to come before the window is constructed, because the constructor already reads the
    // settings, the lists and the view.
    setup.open(view);
    TfrmTiskExpCeniku window(setup, QApplication::activeWindow());
    working.reset();
    ui().exec(window);
}
