/*
 * Edits the parameters of one price level in a modal card. A caller fills it with setValues, adds
 * setGroupRow for a level inside a price group, runs it and reads values() and prevzato()
 * afterwards; nothing is saved here. The check boxes for a fixed level and for taking over the
 * original settings steer the other controls through updateControls, which runs after every change
 * of either.
 */
#include "pricelist/ui/TfrmCenHladDetail.h"

#include "pricelist/ui/PriceLevelDialogs.h"
#include "store/Columns.h"
#include "store/ui/AmountBox.h"
#include "store/ui/WindowKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The order of items matters, because the cards store the index of the chosen text and not the
// text.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}
} // namespace

TfrmCenHladDetail::TfrmCenHladDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCenHladDetail"));
    setWindowTitle(QStringLiteral("Cenová hladina"));

    m_zkratka = new QLineEdit(this);
    m_zkratka->setObjectName(QStringLiteral("edtZkratka"));
    m_zkratka->setMaxLength(10);
    m_zkratka->setMaximumWidth(140);
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(50);
    m_hodnota = new AmountBox("curCenHodnota", 2, this);
    // Negative percentages are allowed. The spin box bounds whatever it is given, so 1000000
    // becomes 999999.99.
    m_hodnota->setRange(-999999.99, 999999.99);
    m_typ = combo(this, "cbxCenTypHodnoty", levelTypeTexts());
    m_vych = combo(this, "cbxCenVychCena", levelBaseTexts());
    m_zaok = combo(this, "cbxCenZaokrouhleni", roundingTexts());
    // Index 0 stands for sdph false and index 1 for sdph true; setValues and values() rely on this
    // order.
    m_typCeny = combo(this, "cbxCenTypCeny", {priceTypeText(false), priceTypeText(true)});
    m_fixni = new QCheckBox(QStringLiteral("fixní cenová hladina"), this);
    m_fixni->setObjectName(QStringLiteral("chckFixniHladina"));
    m_prevzit = new QCheckBox(QStringLiteral("převzít nastavení z původní cenové hladiny"), this);
    m_prevzit->setObjectName(QStringLiteral("chckPrevzitZPuvodni"));
    // Only setGroupRow shows this box; for a level of the list it stays hidden and unchecked.
    m_prevzit->hide();

    m_hodnotaLabel = new QLabel(QStringLiteral("Hodnota %"), this);
    m_typLabel = new QLabel(QStringLiteral("Typ"), this);
    m_vychLabel = new QLabel(QStringLiteral("Vychozí cena"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Zkratka"), m_zkratka);
    form->addRow(QStringLiteral("Název"), m_nazev);
    form->addRow(m_hodnotaLabel, m_hodnota);
    form->addRow(m_typLabel, m_typ);
    form->addRow(m_vychLabel, m_vych);
    form->addRow(QStringLiteral("Zaokrouhlení při výpočtu"), m_zaok);
    form->addRow(QStringLiteral("Typ ceny"), m_typCeny);
    form->addRow(QString(), m_fixni);
    form->addRow(QString(), m_prevzit);

    auto* help = new QLabel(
        QStringLiteral("Doporučujeme zvolit stejný typ ceny, jaký má základní prodejní cena "
                       "položek v ceníku: druhá cena se dopočítává buď z ceny s daní, nebo z "
                       "ceny bez daně."),
        this);
    help->setObjectName(QStringLiteral("panNapoveda"));
    help->setWordWrap(true);
    help->setFrameShape(QFrame::StyledPanel);
    help->setMargin(6);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_ok->setDefault(true);
    auto* storno = new QPushButton(QStringLiteral("Storno"), this);
    storno->setObjectName(QStringLiteral("btnStorno"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Without auto-default, Enter keeps pressing OK even while Storno has the focus.
    storno->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fixni, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(m_prevzit, &QCheckBox::toggled, this, [this] { updateControls(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(help);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    bindWindowKeys(this, QStringLiteral("pgCenSkup.htm"));
    // Comes last because setValues writes to the controls and needs all of them created.
    setValues(PriceLevelValues());
}

void TfrmCenHladDetail::setValues(const PriceLevelValues& v)
{
    // The whole structure is kept because the card has no control for some of it, such as the ID;
    // values() starts from this copy.
    m_values = v;
    m_zkratka->setText(v.zkratka);
    m_nazev->setText(v.popis);
    m_nazev->setCursorPosition(0); // a long name shows from its start
    m_hodnota->setValue(v.hodnota);
    // A stored number outside the list is moved to the nearest entry: with three texts, 7 selects
    // index 2 and -1 selects index 0. Without the bound the box would show no choice and values()
    // would return -1.
    m_typ->setCurrentIndex(qBound(0, v.typHodnoty, m_typ->count() - 1));
    m_vych->setCurrentIndex(qBound(0, v.vychCena, m_vych->count() - 1));
    m_zaok->setCurrentIndex(qBound(0, v.zaok, m_zaok->count() - 1));
    m_typCeny->setCurrentIndex(v.sdph ? 1 : 0);
    m_fixni->setChecked(v.isFixed());
    // Called directly because setChecked sends toggled only when the state really changes.
    updateControls();
}

PriceLevelValues TfrmCenHladDetail::values() const
{
    // The three inputs hidden for a fixed level are still read, so their numbers survive when the
    // level is switched to fixed and back.
    PriceLevelValues v = m_values;
    v.zkratka = m_zkratka->text();
    v.popis = m_nazev->text();
    v.hodnota = m_hodnota->value();
    v.typHodnoty = m_typ->currentIndex();
    v.vychCena = m_vych->currentIndex();
    v.zaok = m_zaok->currentIndex();
    v.sdph = m_typCeny->currentIndex() == 1;
    // A fixed level is one that is not recalculated, so the check box is the reverse of
    // prepocitat.
    v.prepocitat = !m_fixni->isChecked();
    return v;
}

// Works before or after setValues, since neither touches the state the other one sets. The card
// cannot be turned back into one for a level of the list.
void TfrmCenHladDetail::setGroupRow(bool prevzato)
{
    m_groupRow = true;
    m_zkratka->setReadOnly(true);
    m_nazev->setReadOnly(true);
    m_prevzit->show();
    m_prevzit->setChecked(prevzato);
    // Needed even after setChecked: when prevzato is false the box was already unchecked and sends
    // no signal, yet m_groupRow has changed.
    updateControls();
}

bool TfrmCenHladDetail::prevzato() const
{
    return m_prevzit->isChecked();
}

void TfrmCenHladDetail::setCanSave(bool canSave)
{
    m_ok->setEnabled(canSave);
}

void TfrmCenHladDetail::updateControls()
{
    // A fixed level has no value, type or base price to calculate from, so these go away with
    // their labels. Rounding and price type stay visible for both kinds.
    const bool fixed = m_fixni->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_hodnotaLabel), static_cast<QWidget*>(m_hodnota),
                       static_cast<QWidget*>(m_typLabel), static_cast<QWidget*>(m_typ),
                       static_cast<QWidget*>(m_vychLabel), static_cast<QWidget*>(m_vych)})
        w->setVisible(!fixed);
    // The take-over mark counts only on a group row. For example, m_groupRow true with the box
    // checked locks the parameters, while unchecking it unlocks them at once. The box itself is
    // not in the list below, otherwise it could not be unchecked again.
    const bool editable = !(m_groupRow && m_prevzit->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(m_hodnota), static_cast<QWidget*>(m_typ),
                       static_cast<QWidget*>(m_vych), static_cast<QWidget*>(m_typCeny),
                       static_cast<QWidget*>(m_zaok), static_cast<QWidget*>(m_fixni)})
        w->setEnabled(editable);
}

void TfrmCenHladDetail::okClicked()
{
    QString code = m_zkratka->text();
    const bool entered = checkCodeEntered(code);
    // Written back before the result is looked at, so the field shows the code as the check left
    // it even when the card stays open.
    m_zkratka->setText(code);
    if (!entered) {
        m_zkratka->setFocus();
        return;
    }
    accept();
}
