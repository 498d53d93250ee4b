#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPointer>

// The date field of every window: a text field that takes a date as it is typed
// ("15.1.2027", "15.01.27", "15.1.": the nearest such date, see YearlessDate in
// store/InputText.h), can be selected and retyped, and shows it
// as "15.1.2027". The typed text counts when the field is left, on Enter and
// before a shortcut key (Shift+F12 saves what was typed). A text that is no date
// is refused with a message and the field goes back to its date; an emptied
// field stays empty where the date may be missing, otherwise it is refused too.
// The button at its right end (or F4, Alt+Down) opens a calendar on the date, or
// on today when the field is empty.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Empty { Allowed, Refused };

    DateEdit(const char* objectName, Empty empty, QWidget* parent = nullptr);

    // The date the field holds; invalid when it is empty.
    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    bool mayBeEmpty() const { return m_empty == Empty::Allowed; }
    // A field that looks ahead from another date ("Platnost do" from the issue
    // date): a day and month typed without a year are the first such date on or
    // after that field's date (after today while it is empty). Without it they are
    // the nearest such date to today.
    void looksAheadFrom(const DateEdit* start) { m_start = start; }
    // What the typed text means in this field; invalid when it is no date.
    QDate dateOfText(const QString& text) const;

    // Opens the calendar (the button's action); the calendar while it is open.
    void openCalendar();
    QCalendarWidget* calendar() const { return calendarOpen() ? m_calendar.data() : nullptr; }

Q_SIGNALS:
    // The held date changed (by typing and leaving the field, or by the calendar).
    void dateChanged(const QDate& date);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Takes the typed text: true when it is a date (or an allowed empty text);
    // otherwise the field shows its date again and the message is shown.
    bool acceptTyped();
    void take(const QDate& date);
    bool calendarOpen() const;

    Empty m_empty;
    QDate m_date;
    QPointer<QCalendarWidget> m_calendar;
    QPointer<const DateEdit> m_start;
};
