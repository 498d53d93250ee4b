/*
 * Converts between a discount percentage and a new price, in both directions, against an original
 * price that stays fixed while the dialog is open. Typing in one box runs percentTyped or
 * newPriceTyped, which stores the result in m_newPrice and writes the counterpart into the other
 * box. The counter m_updating marks such writes by the program, so they do not set off the
 * opposite calculation. AdjustPriceByPercent is the entry point: it turns a zero price away, runs
 * the dialog and passes the result on after OK.
 */
#include "offers/ui/TfrmUpravaCeny.h"

#include "offers/ui/OfferItemDialogs.h"
#include "pricelist/Pricing.h"
#include "store/Shell.h"
#include "store/Ui.h"
#include "store/ui/AmountBox.h"
#include "store/ui/SmallDialogSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// m_newPrice starts as the price itself, not as the number shown in a box, so OK without typing
// returns the original price unchanged.
TfrmUpravaCeny::TfrmUpravaCeny(const QString& priceName, double price, QWidget* parent)
    : QDialog(parent), m_price(price), m_newPrice(price)
{
    setObjectName(QStringLiteral("frmUpravaCeny"));
    setWindowTitle(QStringLiteral("Úprava ceny"));
    installSmallDialogKeys(this);

    m_original = new AmountBox("curPuvodniCena", 2, this);
    m_original->setDisplayOnly();
    m_original->setValue(price);
    m_percent = new AmountBox("curProcento", 2, this);
    // The range covers both signs because a negative discount is a surcharge.
    m_percent->setRange(-999999.99, 999999.99);
    m_new = new AmountBox("curNovaCena", 2, this);
    m_new->setValue(price);

    m_discountWord = new QLabel(QStringLiteral("Sleva"), this);
    m_discountWord->setObjectName(QStringLiteral("lblSleva"));
    m_surchargeWord = new QLabel(QStringLiteral("Přirážka"), this);
    m_surchargeWord->setObjectName(QStringLiteral("lblPrirazka"));
    auto* words = new QHBoxLayout;
    words->setSpacing(4);
    words->addWidget(m_discountWord);
    words->addWidget(new QLabel(QStringLiteral("/"), this));
    words->addWidget(m_surchargeWord);
    words->addStretch(1);

    auto* originalLabel = new QLabel(QStringLiteral("Původní ") + priceName, this);
    originalLabel->setBuddy(m_original);
    auto* newLabel = new QLabel(QStringLiteral("Nová cena"), this);
    newLabel->setBuddy(m_new);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(originalLabel, 0, 0);
    grid->addWidget(m_original, 0, 1);
    grid->addLayout(words, 1, 0);
    grid->addWidget(m_percent, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
    grid->addWidget(newLabel, 2, 0);
    grid->addWidget(m_new, 2, 1);
    grid->setColumnStretch(3, 1);

    auto* help = new QLabel(
        QStringLiteral("Pomocí této jednoduché % kalkulačky můžete upravit původní cenu. Pokud "
                       "zadáte procento slevy mínusem, jedná se o přirážku. Můžete postupovat i "
                       "obráceně - tzn. zadat novou cenu, program potom vyčíslí slevu nebo "
                       "přirážku v procentech. Jedná se o pomocný výpočet ceny, který nenahrazuje "
                       "slevu - pokud chcete zadat tisknutelnou slevu, zadejte ji přímo na kartě "
                       "položky."),
        this);
    help->setObjectName(QStringLiteral("lblNapoveda"));
    help->setWordWrap(true);
    help->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    help->setMargin(6);
    help->setStyleSheet(QStringLiteral("QLabel { background-color: #ffffe1; color: #000000; }"));

    auto* calculator = makeDialogButton(this, QStringLiteral("Kalkulačka"), "btnKalkulacka");
    const auto [ok, storno] = makeOkStornoButtons(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calculator);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(storno);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(grid);
    layout->addWidget(help);
    layout->addLayout(buttons);

    connect(calculator, &QPushButton::clicked, this, [] { RunCalculator(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    // Both boxes also signal when the program sets them, so the handlers react only while
    // m_updating is 0, that is, to input from the user.
    connect(m_percent, &QDoubleSpinBox::valueChanged, this, [this](double p) {
        if (!m_updating)
            percentTyped(p);
    });
    connect(m_new, &QDoubleSpinBox::valueChanged, this, [this](double n) {
        if (!m_updating)
            newPriceTyped(n);
    });

    // At 0 % neither word applies, so both start in the normal font.
    showPercentWords(0);
    setFixedWidth(420);
    // The wrapped help text needs its full height at the dialog's width.
    const QMargins margins = layout->contentsMargins();
    // With margins of 12 on both sides, the text is measured at a width of 420 - 24 = 396. A
    // change of the fixed width has to be made in both places.
    help->setMinimumHeight(help->heightForWidth(420 - margins.left() - margins.right()));
    adjustSize();
    m_percent->setFocus(Qt::OtherFocusReason);
}

void TfrmUpravaCeny::percentTyped(double percent)
{
    // The percentage is always taken from the original price, so repeated typing does not add up.
    // From 200, 15 % gives 170 and -10 % gives 220. The long double literal keeps the calculation
    // in the wider type until the price is rounded to two decimals.
    m_newPrice = double(RoundPrice(m_price - m_price * percent / 100.0L, 2));
    // Has to be raised before setValue, because the signal arrives during that call. Otherwise
    // newPriceTyped would recompute the percentage and overwrite what the user is typing.
    ++m_updating;
    m_new->setValue(m_newPrice);
    --m_updating;
    showPercentWords(percent);
}

void TfrmUpravaCeny::newPriceTyped(double price)
{
    // The typed price is kept exactly as entered. Were it derived again from the displayed
    // percentage, going from 300 to 200 would show 33.33 % and come back as 200.01.
    m_newPrice = price;
    // m_price is never 0 here: the calculator refuses a zero price before it opens.
    const double percent = double((m_price - price) * 100.0L / m_price);
    ++m_updating;
    m_percent->setValue(percent);
    --m_updating;
    // The box is read back so that the words follow the number displayed: a difference too small
    // for two decimals shows 0 and leaves both words normal.
    showPercentWords(m_percent->value());
}

void TfrmUpravaCeny::showPercentWords(double percent)
{
    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    // A positive percentage makes the discount word bold, a negative one the surcharge word; at 0
    // both are reset.
    m_discountWord->setFont(percent > 0 ? bold : normal);
    m_surchargeWord->setFont(percent < 0 ? bold : normal);
}

bool AdjustPriceByPercent(const QString& priceName, double price, double* newPrice, QWidget* parent)
{
    // newPriceTyped divides by the price, so zero must be stopped here, before the dialog is
    // created.
    if (price == 0) {
        ui().information(QStringLiteral("Chcete-li upravit cenu pomocí % kalkulačky, cena nesmí "
                                        "být nulová."));
        return false;
    }
    TfrmUpravaCeny dialog(priceName, price, parent);
    // Cancelling returns false just as a zero price does, and *newPrice stays untouched in both
    // cases.
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    // `newPrice` may be null; the result then tells only that the user confirmed.
    if (newPrice)
        *newPrice = dialog.newPrice();
    return true;
}

// The meta-object code lives with the class, so that a program takes only the windows it uses.
#include "moc_TfrmUpravaCeny.cpp"
