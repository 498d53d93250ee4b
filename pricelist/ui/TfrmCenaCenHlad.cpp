/*
 * Shows one price level of an item and lets a fixed level's price be typed, with the opposite net
 * or gross price following each change. The constructor copies the entry, fills the controls from
 * it and ends in recompute(), which also runs whenever the amount box changes and keeps the result
 * in m_derived. The caller's entry stays untouched while the dialog is open. After OK the caller
 * has to call takeInto() to get both prices, because accepting the dialog writes nothing back by
 * itself.
 */
#include "pricelist/ui/TfrmCenaCenHlad.h"

#include "pricelist/Pricing.h"
#include "store/Ui.h"
#include "store/ui/AmountBox.h"
#include "store/ui/WindowKeys.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const char* const kOnlyFixed = "Manuální změnu ceny lze provádět pouze u fixních hladin!";

// Fixes number formatting to Czech rules, so the decimal comma does not depend on the locale set
// on the computer.
QLocale czech()
{
    return QLocale(QLocale::Czech, QLocale::CzechRepublic);
}

QLabel* valueLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}
} // namespace

TfrmCenaCenHlad::TfrmCenaCenHlad(const FixedLevelPriceEntry& entry, QWidget* parent)
    : QDialog(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("frmCenaCenHlad"));
    setWindowTitle(QStringLiteral("Cenová hladina"));
    const PriceLevelValues& level = entry.level;
    const bool fixed = level.isFixed();

    m_zkratka = new QLineEdit(level.zkratka, this);
    m_zkratka->setObjectName(QStringLiteral("edtZkratka"));
    m_zkratka->setReadOnly(true);
    m_cena = new AmountBox("curCena", 4, this);
    // The range has to be set before the value, because a spin box clamps whatever setValue()
    // gives it to the range in force at that moment.
    m_cena->setRange(-1e12, 1e12);
    m_cena->setValue(double(entry.entered()));
    m_cena->setReadOnly(!fixed);
    m_cena->installEventFilter(this);
    m_odvozena = new QLineEdit(this);
    m_odvozena->setObjectName(QStringLiteral("curCena2"));
    m_odvozena->setReadOnly(true);
    m_odvozena->setAlignment(Qt::AlignRight);
    m_odvozena->setFocusPolicy(Qt::NoFocus);

    const QString typ = fixed ? QStringLiteral("fixní") : levelTypeText(level.typHodnoty);
    const QString vych = fixed ? QStringLiteral("fixní") : levelBaseText(level.vychCena);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Cenová hladina"), this), 0, 0);
    grid->addWidget(m_zkratka, 0, 1);
    grid->addWidget(valueLabel(typ, "lblTyp", this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Cena"), this), 1, 0);
    grid->addWidget(m_cena, 1, 1);
    grid->addWidget(new QLabel(priceTypeText(level.sdph), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Cena"), this), 2, 0);
    grid->addWidget(m_odvozena, 2, 1);
    grid->addWidget(new QLabel(priceTypeText(!level.sdph), this), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Hodnota:"), this), 3, 0);
    grid->addWidget(valueLabel(czech().toString(level.hodnota, 'f', 2) + QStringLiteral(" %"),
                               "lblHodnota", this),
                    3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Výchozí cena:"), this), 4, 0);
    grid->addWidget(valueLabel(vych, "lblVychCena", this), 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Zaokrouhlení:"), this), 5, 0);
    grid->addWidget(valueLabel(roundingText(level.zaok), "lblZaok", this), 5, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ok->setDefault(true);
    auto* storno = new QPushButton(QStringLiteral("Storno"), this);
    storno->setObjectName(QStringLiteral("btnStorno"));
    storno->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // With auto-default off, Storno does not take the default role from OK when it receives focus.
    storno->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cena, &QDoubleSpinBox::valueChanged, this, [this] { recompute(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    bindWindowKeys(this, QStringLiteral("pgNovaCenKarta.htm"));
    // The starting price was set before valueChanged was connected, so the derived price has to be
    // computed once by hand.
    recompute();
}

long double TfrmCenaCenHlad::enteredPrice() const
{
    return m_cena->value();
}

// The level's sdph flag tells which side was entered, and the other side is computed and rounded
// to the decimals of the level's rounding. At a VAT rate of 21 %, an entered 121 with VAT gives
// 100 without it, while an entered 100 without VAT gives 121. Only the derived price is rounded
// here.
void TfrmCenaCenHlad::recompute()
{
    const long double price = enteredPrice();
    const int d = RoundingDecimals(m_entry.level.zaok);
    m_derived = m_entry.level.sdph ? RoundPrice(NetFromGross(m_entry.rate, price), d)
                                   : RoundPrice(GrossFromNet(m_entry.rate, price), d);
    m_odvozena->setText(czech().toString(double(m_derived), 'f', 4));
}

void TfrmCenaCenHlad::takeInto(FixedLevelPriceEntry& entry) const
{
    // The flag is read from the dialog's own copy, the same one recompute() used, so the two
    // prices cannot end up swapped. With sdph set, 121 entered and 100 derived go to priceWithVat
    // and priceWithoutVat.
    const long double entered = enteredPrice();
    entry.priceWithVat = m_entry.level.sdph ? entered : m_derived;
    entry.priceWithoutVat = m_entry.level.sdph ? m_derived : entered;
}

bool TfrmCenaCenHlad::eventFilter(QObject* watched, QEvent* event)
{
    // The box of a level that is not fixed is read-only and would swallow digits silently, so a
    // typed digit brings up the reason instead. Returning true stops the key there; keys without a
    // digit, such as Tab or the arrows, go on as usual.
    if (watched == m_cena && event->type() == QEvent::KeyPress && !m_entry.level.isFixed()) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty() && typed.at(0).isDigit()) {
            ui().warning(QString::fromUtf8(kOnlyFixed));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
