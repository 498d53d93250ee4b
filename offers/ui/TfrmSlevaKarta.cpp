/*
 * Asks for one percentage and for one of three ways to apply it to offer items, and hands both
 * back to the caller; no item is changed here. AskBulkValue creates the dialog, runs it and reads
 * its answer only after it was accepted. The kind of value changes just the Czech wording, which
 * the constructor takes from wordsOf. The amount box and the radio buttons hold the whole answer,
 * so mode() and value() have to be read while the dialog still exists.
 */
#include "offers/ui/TfrmSlevaKarta.h"

#include "offers/ui/OfferItemDialogs.h"
#include "store/Shell.h"
#include "store/Ui.h"
#include "store/ui/AmountBox.h"
#include "store/ui/SmallDialogSupport.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Czech declines the word by its role in the sentence, so each kind carries three forms and the
// texts are joined from them. A new kind needs all three.
struct KindWords {
    const char* caption; // caption and label word
    const char* object;  // object word
    const char* after;   // the word after "ke stávající "
};

KindWords wordsOf(BulkKind kind)
{
    switch (kind) {
    case BulkKind::Margin:
        return {"marže", "marži", "marži"};
    case BulkKind::Rabat:
        return {"rabatu", "rabat", "rabatu"};
    case BulkKind::Discount:
        // Discount leaves the switch and takes the return at the end, which also gives a result
        // for a value outside the enum.
        break;
    }
    return {"slevy", "slevu", "slevě"};
}

QString text(const char* utf8)
{
    // The words hold accented letters, so the bytes must be decoded as UTF-8 before they are
    // joined to the QString texts.
    return QString::fromUtf8(utf8);
}

// The pictures of the items grid the help text points at: the row marker and
// the lock of a locked item.
QPixmap markerPicture()
{
    QPixmap pixmap(14, 14);
    // A new pixmap starts with undefined content, so it is cleared before anything is painted on
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(12, 7), QPoint(3, 12)}));
    return pixmap;
}

QPixmap lockPicture()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 80), 1.6));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, so 180 * 16 draws the upper half of the ellipse.
    // Its ends lie at y = 5.5 (1.5 plus half of 8), exactly where the two straight lines below
    // continue the shackle.
    p.drawArc(QRectF(3.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(3.5, 5.5), QPointF(3.5, 7));
    p.drawLine(QPointF(10.5, 5.5), QPointF(10.5, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 150, 0));
    // The body is painted last and starts at y = 6.5, so it covers the ends of the shackle lines,
    // which reach down to 7.
    p.drawRect(QRectF(2, 6.5, 10, 7));
    return pixmap;
}

} // namespace

TfrmSlevaKarta::TfrmSlevaKarta(BulkKind kind, QWidget* parent) : QDialog(parent)
{
    const KindWords w = wordsOf(kind);
    setObjectName(QStringLiteral("frmSlevaKarta"));
    setWindowTitle(QStringLiteral("Hromadné nastavení ") + text(w.caption));
    installSmallDialogKeys(this);

    m_value = new AmountBox("curSleva", 2, this);
    auto* label = new QLabel(QStringLiteral("Zadejte výši ") + text(w.caption), this);
    label->setObjectName(QStringLiteral("lblZadejte"));
    label->setBuddy(m_value);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(label);
    valueRow->addSpacing(8);
    valueRow->addWidget(m_value);
    valueRow->addWidget(new QLabel(QStringLiteral("%"), this));
    valueRow->addStretch(1);

    m_set =
        new QRadioButton(text(w.object) + QStringLiteral(" nastavit na položky jednotně"), this);
    m_set->setObjectName(QStringLiteral("rbSlevuNastavit"));
    m_add = new QRadioButton(text(w.object) + QStringLiteral(" připočíst ke stávající ") +
                                 text(w.after) + QStringLiteral(" na položkách"),
                             this);
    m_add->setObjectName(QStringLiteral("rbSlevuPripocist"));
    m_clear = new QRadioButton(
        QStringLiteral("vynulovat ") + text(w.object) + QStringLiteral(" na položkách"), this);
    m_clear->setObjectName(QStringLiteral("rbSlevuVynulovat"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {m_set, m_add, m_clear})
        group->addButton(b);
    // One button of the exclusive group is checked from the start, so the user can switch between
    // the modes but not leave them all off.
    m_set->setChecked(true);
    // Clearing needs no number, so the box is disabled while that button is on. The number in it
    // is kept and can be used again after switching back.
    connect(m_clear, &QRadioButton::toggled, this, [this](bool on) { m_value->setEnabled(!on); });

    // The help panel with the grid's marker and lock pictures in the gaps of its text.
    auto* help = new QTextEdit(this);
    help->setObjectName(QStringLiteral("pnlNapoveda"));
    help->setReadOnly(true);
    help->setFocusPolicy(Qt::NoFocus);
    help->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    help->setStyleSheet(QStringLiteral("QTextEdit { background-color: #ffffe1; color: #000000; }"));
    QTextDocument* doc = help->document();
    // The resource names must equal the img sources in the HTML below; with another name the
    // picture would not be found.
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("marker")), markerPicture());
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("lock")), lockPicture());
    help->setHtml(QStringLiteral(
        "<p><img src=\"lock\"> Funkce ovlivní pouze označené položky - označení "
        "<img src=\"marker\"> je viditelné na levé straně seznamu (pokud není ozna- čena "
        "žádná položka, potom všechny). Zamknuté položky se ignorují.</p>"));
    // The scroll bar is switched off, so the fixed height has to hold the whole text: four lines
    // plus 16 pixels. A longer text needs a larger count here, or its end is cut off.
    help->setFixedHeight(help->fontMetrics().lineSpacing() * 4 + 16);

    auto* calculator = makeDialogButton(this, QStringLiteral("Kalkulačka"), "btnKalkulacka");
    const auto [ok, storno] = makeOkStornoButtons(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calculator);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(storno);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(valueRow);
    layout->addSpacing(4);
    layout->addWidget(m_set);
    layout->addWidget(m_add);
    layout->addWidget(m_clear);
    layout->addSpacing(4);
    layout->addWidget(help);
    layout->addLayout(buttons);

    // This button neither accepts nor rejects, so the dialog stays open with its values.
    connect(calculator, &QPushButton::clicked, this, [] { RunCalculator(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(460);
    adjustSize();
    m_value->setFocus(Qt::OtherFocusReason);
}

BulkMode TfrmSlevaKarta::mode() const
{
    // Set is the answer when neither of the other two buttons is checked.
    if (m_clear->isChecked())
        return BulkMode::Clear;
    return m_add->isChecked() ? BulkMode::Add : BulkMode::Set;
}

double TfrmSlevaKarta::value() const
{
    // Rounds to hundredths, halves away from zero: 7.126 becomes 712.6, then 713, then 7.13.
    return std::round(m_value->value() * 100.0) / 100.0;
}

void TfrmSlevaKarta::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Selecting the whole number lets the first typed digit replace it. This is done on showing,
    // so it is repeated if the dialog is shown again.
    m_value->setFocus(Qt::OtherFocusReason);
    m_value->selectAll();
}

// An empty result means that the dialog was not accepted, and *value is then left as it was.
// `value` may be null if only the mode is wanted. With Clear the number of the disabled box is
// still written, so the caller has to look at the mode first.
std::optional<BulkMode> AskBulkValue(BulkKind kind, double* value, QWidget* parent)
{
    TfrmSlevaKarta dialog(kind, parent);
    if (ui().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    if (value)
        *value = dialog.value();
    return dialog.mode();
}

// The meta-object code lives with the class, so that a program takes only the windows it uses.
#include "moc_TfrmSlevaKarta.cpp"
