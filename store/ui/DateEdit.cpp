/*
 * Edits a date as text while holding the last accepted one in m_date. Typed text is read by
 * acceptTyped() when the field loses the focus, on Enter or ahead of a shortcut key, and the
 * calendar delivers a picked day; both end in take(), which rewrites the text and signals a
 * change. A refused text is replaced by the held date, so outside typing the text and m_date
 * agree.
 */
#include "store/ui/DateEdit.h"

#include "store/InputText.h"
#include "store/Ui.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

DateEdit::DateEdit(const char* objectName, Empty empty, QWidget* parent)
    : QLineEdit(parent), m_empty(empty)
{
    setObjectName(QLatin1String(objectName));
    setMaxLength(12); // "15. 01. 2027"
    setPlaceholderText(QStringLiteral("d.m.rrrr"));
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("30.12.2027")) + 44);
    QAction* open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), TrailingPosition);
    open->setObjectName(QStringLiteral("acKalendar"));
    open->setToolTip(QStringLiteral("Kalendář (F4)"));
    connect(open, &QAction::triggered, this, &DateEdit::openCalendar);
}

// Sets the date without dateChanged, which take() adds for the user's own changes.
void DateEdit::setDate(const QDate& date)
{
    m_date = date.isValid() ? date : QDate();
    setText(dateText(m_date));
}

// The comparison comes before setDate() overwrites m_date and the signal after it, so a listener
// reading date() gets the new value. The text is rewritten even for an equal date: "15.01.2027"
// becomes "15.1.2027".
void DateEdit::take(const QDate& date)
{
    const bool changed = date != m_date;
    setDate(date);
    if (changed)
        Q_EMIT dateChanged(m_date);
}

// With a start field holding 20.12.2027, "15.1." means 15.1.2028. m_start is a guarded pointer:
// once that field is destroyed, the reading falls back to the nearest date.
QDate DateEdit::dateOfText(const QString& text) const
{
    if (m_start) {
        const QDate start = m_start->date().isValid() ? m_start->date() : QDate::currentDate();
        return readDate(text, start, YearlessDate::OnOrAfter);
    }
    return readDate(text);
}

bool DateEdit::acceptTyped()
{
    if (isReadOnly())
        return true;
    const QString typed = text().trimmed();
    if (typed.isEmpty() && mayBeEmpty()) {
        take(QDate());
        return true;
    }
    const QDate date = typed.isEmpty() ? QDate() : dateOfText(typed);
    if (date.isValid()) {
        take(date);
        return true;
    }
    // Restored before the message, whose window can take the focus: focusOutEvent() then checks
    // the held date's text instead of the refused one.
    setDate(m_date); // back to the date the field holds
    selectAll();
    if (typed.isEmpty())
        ui().warning(QStringLiteral("Datum musí být vyplněno."));
    else
        ui().warning(QStringLiteral("„") + typed +
                     QStringLiteral("“ není platné datum. Zadejte datum ve tvaru "
                                    "den.měsíc.rok, například 15.1.2027."));
    return false;
}

// Qt sends ShortcutOverride ahead of a shortcut. Accepting it makes the key an ordinary key press
// for this field, so the window's command does not run on a refused date.
bool DateEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // A function key or a combination with Ctrl or Alt may run a command of
        // the window: the typed date counts first, and a refused one stops it.
        auto* key = static_cast<QKeyEvent*>(event);
        // F4 and Down belong to the calendar and must not have the half-typed text checked first.
        const bool calendarKey = key->key() == Qt::Key_F4 || key->key() == Qt::Key_Down;
        const bool command =
            !calendarKey && ((key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35) ||
                             (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
        // These combinations work on the text being typed, so they must not have it taken or
        // refused.
        const bool editing = key->matches(QKeySequence::SelectAll) ||
                             key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
                             key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Undo);
        if (command && !editing && text() != dateText(m_date) && !acceptTyped()) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if ((event->key() == Qt::Key_F4 || altDown) && !isReadOnly()) {
        openCalendar();
        event->accept();
        return;
    }
    // After an accepted date the key goes on to QLineEdit, and from there to the dialog's default
    // button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !acceptTyped()) {
        event->accept(); // the window's default button waits for a date
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar takes the focus while it is open; its choice decides.
    if (!calendarOpen())
        acceptTyped();
}

// The popup is deleted some time after it closes; until then the pointer is still set, so
// visibility is asked too.
bool DateEdit::calendarOpen() const
{
    return m_calendar && m_calendar->window()->isVisible();
}

void DateEdit::openCalendar()
{
    if (isReadOnly() || calendarOpen())
        return;
    // What was typed counts when it is a date; the calendar opens on it, on the
    // held date, or on today.
    const QDate typed = dateOfText(text());
    // The typed text decides where the calendar opens; it is not taken into m_date here.
    const QDate start =
        typed.isValid() ? typed : (m_date.isValid() ? m_date : QDate::currentDate());

    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    m_calendar = new QCalendarWidget(popup);
    m_calendar->setObjectName(QStringLiteral("calKalendar"));
    m_calendar->setLocale(locale());
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(true);
    m_calendar->setSelectedDate(start);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    // The date is taken before the popup closes, so the text already agrees with it when the focus
    // returns. With the popup as context, the connection ends with it.
    connect(m_calendar, &QCalendarWidget::activated, popup, [this, popup](const QDate& date) {
        take(date);
        popup->close();
    });
    connect(m_calendar, &QCalendarWidget::clicked, popup, [this, popup](const QDate& date) {
        take(date);
        popup->close();
    });
    popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        // Above the field when it would leave the screen below.
        const QRect free = screen->availableGeometry();
        // at.y() is the field's lower edge. With a field from 1000 to 1024, a popup 200 high and a
        // screen ending at 1079, 1224 is too low, so the popup starts at 1000 - 200 = 800.
        if (at.y() + popup->height() > free.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        at.setX(qBound(free.left(), at.x(), free.right() - popup->width()));
    }
    popup->move(at);
    popup->show();
    m_calendar->setFocus();
}

// The meta-object code lives with the class, so that a program takes only the windows it uses.
#include "moc_DateEdit.cpp"
