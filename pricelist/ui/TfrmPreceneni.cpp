/*
 * Builds the page of price values for bulk repricing and turns its controls into the wizard's
 * RepricingSettings. Small helpers create the controls with their object names, and buildValues
 * lays them out and connects them. Any change of a check box or an action goes through
 * updateValueControls, which recomputes units, expectations and enabled states from scratch. Most
 * choices are copied by readValues, but the price group is written to the settings at the moment
 * it is chosen or cleared.
 */
#include "pricelist/ui/TfrmPreceneni.h"

#include "pricelist/PriceLevels.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "store/DataModule.h"
#include "store/ui/AmountBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The position of an entry is its meaning: index 0 sets, 1 raises and 2 multiplies, and the index
// is later cast to ValueAction. New entries must follow the order of that enum. With multiply
// false the box ends at index 1, so a margin or a rabat can never yield Multiply.
QComboBox* actionBox(QWidget* parent, const char* name, bool multiply)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItem(QStringLiteral("Nastavit jednotně"));
    box->addItem(QStringLiteral("Navýšit o"));
    if (multiply)
        box->addItem(QStringLiteral("Vynásobit koef."));
    return box;
}

// The unit beside a value and what its field expects, by the chosen action: a
// price is set or raised in Kč and multiplied by a coefficient; a margin or a
// rabat is set or raised in percent.
void showUnit(QDoubleSpinBox* box, const QComboBox* action, bool price)
{
    // The members are declared as QDoubleSpinBox, but the cast holds because the boxes passed here
    // come from amount(), which creates an AmountBox. A plain spin box must not be passed in.
    auto* amount = static_cast<AmountBox*>(box);
    const auto a = ValueAction(action->currentIndex());
    if (!price) {
        amount->setUnit(QStringLiteral("%"));
        amount->setExpectation(
            QStringLiteral("Zadejte hodnotu v procentech, například 7 nebo 7 %."));
    } else if (a == ValueAction::Multiply) {
        // A coefficient has no unit, so the one left from an earlier action is removed.
        amount->setUnit(QString());
        amount->setExpectation(
            QStringLiteral("Zadejte koeficient, například 1,07 pro navýšení ceny o 7 %."));
    } else {
        amount->setUnit(QStringLiteral("Kč"));
        amount->setExpectation(
            a == ValueAction::Raise
                ? QStringLiteral("Zadejte částku v Kč, o kterou se cena navýší. Pro navýšení o "
                                 "procenta zvolte „Vynásobit koef.“ (o 7 % = koeficient 1,07).")
                : QStringLiteral("Zadejte cenu v Kč."));
    }
}

// The range is symmetric, so negative numbers can be entered too. Prices are created with 4
// decimals, margin and rabat with 2.
QDoubleSpinBox* amount(QWidget* parent, const char* name, int decimals)
{
    auto* e = new AmountBox(name, decimals, parent);
    e->setRange(-99999999.9999, 99999999.9999);
    e->setMinimumWidth(120);
    return e;
}

QCheckBox* check(QWidget* parent, const QString& text, const char* name)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The action and the number are returned even for an unchecked box; the first member tells whether
// they are meant to apply.
RepricingValue valueOf(const QCheckBox* c, const QComboBox* action, const QDoubleSpinBox* value)
{
    return {c->isChecked(), ValueAction(action->currentIndex()), value->value()};
}

} // namespace

TfrmPreceneni::TfrmPreceneni(BulkWizard& wizard, QWidget* parent)
    : BulkWizardWindow(wizard, QStringLiteral("Hromadné operace - přecenění"),
                       QStringLiteral("Storno"), QStringLiteral("Pracuji, prosím čekejte..."),
                       parent)
{
    setObjectName(QStringLiteral("frmPreceneni"));
    // Created ahead of buildPages, which takes it as its first argument. Its state does not affect
    // the controls on the value page; readValues passes it on as setValues.
    m_setValues = check(this, QStringLiteral("hromadně nastavit také vybrané cenové hodnoty"),
                        "chckNastavitHodnoty");
    buildPages(m_setValues, buildValues());
    showRateFilter(true);
    resize(640, 440);
}

// The member pointers have no initial values, so all controls have to be created before the
// signals are connected and updateValueControls touches them. Keep that order when adding a
// control.
QWidget* TfrmPreceneni::buildValues()
{
    auto* page = new QWidget(this);
    m_chSazba = check(page, QStringLiteral("sazbu DPH"), "chckSazbaDPH");
    // The rate is later read from the item data of this box, not from its text.
    m_sazba = rateBox(page, "cbxSazbaDPH");
    m_chNakCena = check(page, QStringLiteral("nákupní cenu bez DPH"), "chckNakCena");
    m_nakAkce = actionBox(page, "cbxNakCenaAkce", true);
    m_nakCena = amount(page, "curNakCena", 4);
    m_chMarze = check(page, QStringLiteral("pevnou marži *)"), "chckMarze");
    m_marzeAkce = actionBox(page, "cbxMarzeAkce", false);
    m_marze = amount(page, "curMarze", 2);
    m_chRabat = check(page, QStringLiteral("pevný rabat *)"), "chckRabat");
    m_rabatAkce = actionBox(page, "cbxRabatAkce", false);
    m_rabat = amount(page, "curRabat", 2);
    m_chProdCena = check(page, QStringLiteral("zákl. prodejní cenu"), "chckProdCena");
    m_prodAkce = actionBox(page, "cbxProdCenaAkce", true);
    m_prodCena = amount(page, "curProdCena", 4);
    m_chCenSkup = check(page, QStringLiteral("Cenovou skupinu"), "chckCenSkup");
    m_cenSkup = new QLineEdit(page);
    m_cenSkup->setObjectName(QStringLiteral("edtCenSkup"));
    m_cenSkup->setReadOnly(true);
    // The field only displays the chosen group, so Tab skips it and goes to the buttons beside it.
    m_cenSkup->setFocusPolicy(Qt::NoFocus);
    m_cenSkupButton = new QToolButton(page);
    m_cenSkupButton->setObjectName(QStringLiteral("btnCenSkup"));
    m_cenSkupButton->setText(QStringLiteral("..."));
    m_cenSkupButton->setToolTip(QStringLiteral("Výběr cenové skupiny"));
    m_cenSkupClear = new QToolButton(page);
    m_cenSkupClear->setObjectName(QStringLiteral("btnCenSkupZrusit"));
    m_cenSkupClear->setText(QStringLiteral("X"));
    m_cenSkupClear->setToolTip(QStringLiteral("Zrušení cenové skupiny"));
    m_chZaok = check(page, QStringLiteral("Zaokrouhlení při výpočtu *)"), "chckZaok");
    m_zaok = new QComboBox(page);
    m_zaok->setObjectName(QStringLiteral("cbxZaok"));
    m_zaok->addItems(roundingTexts());
    m_chTypCeny = check(page, QStringLiteral("Typ ceny *)"), "chckTypCeny");
    m_typCeny = new QComboBox(page);
    m_typCeny->setObjectName(QStringLiteral("cbxTypCeny"));
    // Index 1 is the text for true, which readValues relies on when it fills sdph.
    m_typCeny->addItems({priceTypeText(false), priceTypeText(true)});
    m_chPrepocitat = check(page, QStringLiteral("Aut. přepočítat *)"), "chckPrepocitat");
    m_prepocitat = new QComboBox(page);
    m_prepocitat->setObjectName(QStringLiteral("cbxPrepocitat"));
    // "ano" comes first, so index 0 means yes here, the opposite of what a cast from index to bool
    // would give.
    m_prepocitat->addItems({QStringLiteral("ano"), QStringLiteral("ne")});
    m_typHodnoty = new QComboBox(page);
    m_typHodnoty->setObjectName(QStringLiteral("cbxTypHodnoty"));
    m_typHodnoty->addItems({QStringLiteral("pevné marže"), QStringLiteral("pevného rabatu")});

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one grid row, with the check box in column 0 and its controls from column 1 on, then
    // moves row forward. The counter is captured by reference, so rows added by hand in between
    // must increase it themselves.
    const auto line = [&](QCheckBox* c, QWidget* a, QWidget* b = nullptr, QWidget* d = nullptr) {
        grid->addWidget(c, row, 0);
        grid->addWidget(a, row, 1);
        if (b)
            grid->addWidget(b, row, 2);
        if (d)
            grid->addWidget(d, row, 3);
        ++row;
    };
    line(m_chSazba, m_sazba);
    line(m_chNakCena, m_nakAkce, m_nakCena);
    line(m_chMarze, m_marzeAkce, m_marze);
    line(m_chRabat, m_rabatAkce, m_rabat);
    line(m_chProdCena, m_prodAkce, m_prodCena);
    // The field and its two buttons are wrapped in one widget, which lets them span columns 1 and
    // 2 without adding grid columns for the buttons.
    auto* group = new QWidget(page);
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->addWidget(m_cenSkup, 1);
    groupRow->addWidget(m_cenSkupButton);
    groupRow->addWidget(m_cenSkupClear);
    grid->addWidget(m_chCenSkup, row, 0);
    grid->addWidget(group, row, 1, 1, 2);
    ++row;
    line(m_chZaok, m_zaok);
    line(m_chTypCeny, m_typCeny);
    line(m_chPrepocitat, m_prepocitat, m_typHodnoty);
    grid->setColumnStretch(3, 1);

    auto* note = new QLabel(
        QStringLiteral("Pozor: hodnoty nastavené v cenové skupině mají přednost! Proměnné "
                       "označené *) proto mohou mít po přepočtu jinou hodnotu, než je nastavené "
                       "v této funkci."),
        page);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QLabel(QStringLiteral("Nastavit na položky"), page);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(note);
    layout->addStretch(1);

    for (QCheckBox* c : {m_chSazba, m_chNakCena, m_chMarze, m_chRabat, m_chProdCena, m_chCenSkup,
                         m_chZaok, m_chTypCeny, m_chPrepocitat})
        connect(c, &QCheckBox::toggled, this, &TfrmPreceneni::updateValueControls);
    // The actions are watched as well as the check boxes, because the action decides the unit and,
    // for the basic price, whether type and group may be set.
    for (QComboBox* action : {m_nakAkce, m_marzeAkce, m_rabatAkce, m_prodAkce})
        connect(action, &QComboBox::currentIndexChanged, this, &TfrmPreceneni::updateValueControls);
    connect(m_cenSkupButton, &QToolButton::clicked, this, &TfrmPreceneni::choosePriceGroup);
    // The stored group and the shown text are cleared together, since readValues does not copy the
    // text and would not correct a difference.
    connect(m_cenSkupClear, &QToolButton::clicked, this, [this] {
        m_wizard.repricing.cenSkupina.clear();
        m_cenSkup->clear();
    });
    updateValueControls();
    return page;
}

// Safe to call at any time, as it derives everything from the current state. Example: with the
// basic price checked and "Navýšit o" chosen, basicSet is false, so price type and price group are
// unchecked and disabled. With the basic price unchecked its action does not matter and both stay
// available.
void TfrmPreceneni::updateValueControls()
{
    // A basic price that is raised or multiplied keeps its type and group.
    const bool basicSet = !m_chProdCena->isChecked() || m_prodAkce->currentIndex() == 0;
    for (QCheckBox* c : {m_chTypCeny, m_chCenSkup}) {
        // Unchecking a checked box emits toggled and enters this method again. That ends quickly,
        // because the nested call finds the box already unchecked and a repeated setChecked(false)
        // emits nothing. Disabling alone would not do: readValues would still see the box as
        // checked.
        if (!basicSet)
            c->setChecked(false);
        c->setEnabled(basicSet);
    }
    showUnit(m_nakCena, m_nakAkce, true);
    showUnit(m_marze, m_marzeAkce, false);
    showUnit(m_rabat, m_rabatAkce, false);
    showUnit(m_prodCena, m_prodAkce, true);
    // The value controls follow their check boxes from here on, after the loop above may have
    // cleared two of them.
    m_sazba->setEnabled(m_chSazba->isChecked());
    m_nakAkce->setEnabled(m_chNakCena->isChecked());
    m_nakCena->setEnabled(m_chNakCena->isChecked());
    m_marzeAkce->setEnabled(m_chMarze->isChecked());
    m_marze->setEnabled(m_chMarze->isChecked());
    m_rabatAkce->setEnabled(m_chRabat->isChecked());
    m_rabat->setEnabled(m_chRabat->isChecked());
    m_prodAkce->setEnabled(m_chProdCena->isChecked());
    m_prodCena->setEnabled(m_chProdCena->isChecked());
    m_cenSkup->setEnabled(m_chCenSkup->isChecked());
    m_cenSkupButton->setEnabled(m_chCenSkup->isChecked());
    m_cenSkupClear->setEnabled(m_chCenSkup->isChecked());
    m_zaok->setEnabled(m_chZaok->isChecked());
    m_typCeny->setEnabled(m_chTypCeny->isChecked());
    m_prepocitat->setEnabled(m_chPrepocitat->isChecked());
    m_typHodnoty->setEnabled(m_chPrepocitat->isChecked());
}

// Takes the group from the current row of the chooser's dataset. A cancelled dialog or an empty
// list leaves the previous group in place.
void TfrmPreceneni::choosePriceGroup()
{
    runCommand([this] {
        if (ChoosePriceGroup(1, 0, false) != QDialog::Accepted || db().adqCenSkup.isEmpty())
            return;
        // Only the Zkratka is kept, and the field is filled from the stored value so that both
        // agree.
        m_wizard.repricing.cenSkupina = db().adqCenSkup.text(QStringLiteral("Zkratka"));
        m_cenSkup->setText(m_wizard.repricing.cenSkupina);
    });
}

// Copies values regardless of their check boxes, each with its flag beside it. The index-based
// values depend on the order in which buildValues filled the combo boxes.
void TfrmPreceneni::readValues()
{
    RepricingSettings& s = m_wizard.repricing;
    s.setValues = m_setValues->isChecked();
    s.checkSazbaDPH = m_chSazba->isChecked();
    s.sazbaDPH = m_sazba->currentData().toDouble();
    s.nakCena = valueOf(m_chNakCena, m_nakAkce, m_nakCena);
    s.marze = valueOf(m_chMarze, m_marzeAkce, m_marze);
    s.rabat = valueOf(m_chRabat, m_rabatAkce, m_rabat);
    s.prodCena = valueOf(m_chProdCena, m_prodAkce, m_prodCena);
    // Only the flag is read for the price group; choosePriceGroup and the clear button have
    // already stored its text.
    s.checkCenSkupina = m_chCenSkup->isChecked();
    s.checkZaok = m_chZaok->isChecked();
    s.zaok = m_zaok->currentIndex();
    s.checkSDPH = m_chTypCeny->isChecked();
    s.sdph = m_typCeny->currentIndex() == 1;
    s.checkPrepocitat = m_chPrepocitat->isChecked();
    s.prepocitat = m_prepocitat->currentIndex() == 0;
    // Index 0 stands for "pevné marže" and 1 for "pevného rabatu".
    s.typHodnoty = m_typHodnoty->currentIndex();
}
