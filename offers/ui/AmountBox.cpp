#include "offers/ui/AmountBox.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
constexpr double kAmountLimit = 999999999.0;
}

AmountBox::AmountBox(const char* objectName, int decimals, QWidget* parent) : QDoubleSpinBox(parent)
{
    setObjectName(QLatin1String(objectName));
    setDecimals(decimals);
    setRange(-kAmountLimit, kAmountLimit);
    setSingleStep(1);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(false);
    setKeyboardTracking(true);
    // The longest value the field takes must fit: "-999 999 999,0000".
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-999999999,0000")) + 16);
    if (QLineEdit* edit = findChild<QLineEdit*>())
        edit->installEventFilter(this);
}

void AmountBox::setDisplayOnly()
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setGroupSeparatorShown(true); // shown like the summary, never typed into
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    setPalette(p);
}

bool AmountBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && !isReadOnly()) {
        // After the click placed the cursor: select everything.
        QTimer::singleShot(0, this, [this] { selectAll(); });
    }
    return QDoubleSpinBox::eventFilter(watched, event);
}

// The meta-object code lives with the class, so that a program takes only the windows it uses.
#include "moc_AmountBox.cpp"
