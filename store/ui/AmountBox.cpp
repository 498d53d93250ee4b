#include "store/ui/AmountBox.h"

#include "store/InputText.h"
#include "store/Ui.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimer>

namespace {
constexpr double kAmountLimit = 999999999.0;

QString rangeText(const QLocale& locale, double value, int decimals)
{
    QString text = locale.toString(value, 'f', decimals);
    // "100,00" reads better as "100"
    const QString zeros = QString(locale.decimalPoint()) + QString(decimals, QLatin1Char('0'));
    if (decimals > 0 && text.endsWith(zeros))
        text.chop(zeros.size());
    return text;
}
} // namespace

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
    setGroupSeparatorShown(true); // "1 234,5000", edited or only shown
    // The longest value the field takes must fit: "-999 999 999,0000".
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-999999999,0000")) + 16);
    if (QLineEdit* edit = findChild<QLineEdit*>()) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this] { regroupTyped(); });
    }
}

void AmountBox::regroupTyped()
{
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const QString typed = typedText(text);
    if (!readAmount(typed) || !isGroupSeparatorShown())
        return; // what is no number yet is left as typed
    const int start = text.indexOf(typed);
    // The sign and the whole part's digits; the rest (the decimals) stays as typed.
    int end = start;
    QString sign;
    if (end < text.size() && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+')))
        sign = text.at(end++);
    QString digits;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        if (c.isDigit())
            digits += c;
        else if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F))
            break;
    }
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += locale().groupSeparator();
        grouped += digits.at(i);
    }
    const QString result = text.left(start) + sign + grouped + text.mid(end);
    if (result == text)
        return;
    // The cursor stays behind the same number of digits and signs.
    const int cursor = edit->cursorPosition();
    int kept = 0;
    for (int i = 0; i < cursor && i < text.size(); ++i)
        kept += text.at(i).isSpace() || text.at(i) == QChar(0x00A0) || text.at(i) == QChar(0x202F)
                    ? 0
                    : 1;
    int at = 0;
    for (int counted = 0; at < result.size() && counted < kept; ++at) {
        const QChar c = result.at(at);
        if (!(c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F)))
            ++counted;
    }
    const QSignalBlocker block(edit);
    edit->setText(result);
    edit->setCursorPosition(at);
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

QString AmountBox::typedText(const QString& text) const
{
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    t = t.trimmed();
    // The unit typed by the user after the value: "7 %" in a field shown as "7,00 %".
    const QString unit = suffix().trimmed();
    if (!unit.isEmpty() && t.endsWith(unit))
        t = t.chopped(unit.size()).trimmed();
    return t;
}

void AmountBox::setUnit(const QString& unit)
{
    const double held = value();
    setSuffix(unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
    setValue(held);
}

QValidator::State AmountBox::validate(QString& input, int&) const
{
    // Anything may be typed; what is no value of the field is refused when the
    // field is left (acceptTyped), so that the user is told why.
    const QString typed = typedText(input);
    if (typed.isEmpty())
        return minimum() <= 0 && maximum() >= 0 ? QValidator::Acceptable : QValidator::Intermediate;
    const std::optional<double> value = readAmount(typed);
    if (!value)
        return QValidator::Intermediate;
    return *value >= minimum() && *value <= maximum() ? QValidator::Acceptable
                                                      : QValidator::Intermediate;
}

double AmountBox::valueFromText(const QString& text) const
{
    return readAmount(typedText(text)).value_or(0.0);
}

bool AmountBox::acceptTyped()
{
    if (isReadOnly())
        return true;
    QString text = lineEdit()->text();
    int pos = 0;
    if (validate(text, pos) == QValidator::Acceptable) {
        m_valueBeforeTyping = valueFromText(text);
        return true;
    }
    const QString typed = typedText(text);
    const std::optional<double> number = readAmount(typed);
    setValue(m_valueBeforeTyping); // the typing is refused as a whole
    selectAll();
    const QString expectation =
        m_expectation.isEmpty() ? QString() : QStringLiteral("\r") + m_expectation;
    if (!number) {
        ui().warning(QStringLiteral("„") + typed + QStringLiteral("“ není platné číslo.") +
                     expectation);
    } else {
        const QLocale locale = this->locale();
        ui().warning(QStringLiteral("Hodnota musí být v rozmezí ") +
                     rangeText(locale, minimum(), decimals()) + QStringLiteral(" až ") +
                     rangeText(locale, maximum(), decimals()) + QStringLiteral(".") + expectation);
    }
    return false;
}

void AmountBox::keyPressEvent(QKeyEvent* event)
{
    // The decimal point and the keypad's decimal key type the decimal comma.
    const bool keypadDecimal = (event->modifiers() & Qt::KeypadModifier) &&
                               (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma);
    if (!isReadOnly() && (keypadDecimal || event->text() == QLatin1String("."))) {
        QKeyEvent comma(event->type(), Qt::Key_Comma, event->modifiers() & ~Qt::KeypadModifier,
                        QString(locale().decimalPoint()));
        QDoubleSpinBox::keyPressEvent(&comma);
        event->setAccepted(comma.isAccepted());
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !acceptTyped()) {
        event->accept(); // the window's default button waits for a number
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void AmountBox::focusInEvent(QFocusEvent* event)
{
    m_valueBeforeTyping = value();
    QDoubleSpinBox::focusInEvent(event);
}

void AmountBox::focusOutEvent(QFocusEvent* event)
{
    acceptTyped();
    QDoubleSpinBox::focusOutEvent(event);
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
