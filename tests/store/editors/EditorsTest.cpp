// The shared amount and date fields, typed into as users type.
#include "store/InputText.h"
#include "store/ui/AmountBox.h"
#include "store/ui/DateEdit.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A dialog with the field under test, a second field to move to and an OK button.
struct Form {
    // Owns the widgets: the constructor makes the dialog their parent, so the tests create a field
    // with new and do not delete it.
    QDialog dialog;
    QLineEdit* next;
    QPushButton* ok;
    // Set when OK is clicked. It tells whether Enter in the field reached the default button.
    bool accepted = false;

    explicit Form(QWidget* field)
    {
        auto* layout = new QVBoxLayout(&dialog);
        field->setParent(&dialog);
        layout->addWidget(field);
        next = new QLineEdit(&dialog);
        layout->addWidget(next);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // Enter pressed in a field clicks the default button; the tests with Key_Return depend on
        // it.
        ok->setDefault(true);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { accepted = true; });
        dialog.show();
        // setFocus gives a widget the keyboard focus only in an active window, so the dialog is
        // activated and its events are run before the typing starts.
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
};

// Selects the whole text, types `text` and leaves the field with Tab.
void retype(QWidget* field, const QString& text, Qt::Key leaveWith = Qt::Key_Tab)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Delete is sent on its own because for an empty text keyClicks sends nothing, and the old
    // value would stay.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    // Tab moves the focus to the next field, while Return goes on to the OK button if the field
    // lets it through.
    QTest::keyClick(field, leaveWith);
}

TEST(ReadAmount, CommaPointSpacesAndWhatIsNoNumber)
{
    // An empty optional means the text is no number, which differs from a typed 0. Spaces may
    // separate digits, but "12 ,5" is refused, and so is a point together with a comma.
    const std::optional<double> none;
    const QList<QPair<QString, std::optional<double>>> cases = {
        {"12.5", 12.5},    {"12,5", 12.5},  {"1 234,5", 1234.5}, {"1\u00a0234,5", 1234.5},
        {"-3,25", -3.25},  {",5", 0.5},     {"12,", 12.0},       {"0", 0.0},
        {"abc", none},     {"-", none},     {"", none},          {"1.234,5", none},
        {"12,5 kč", none}, {"12 ,5", none}, {"1e5", none},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(readAmount(text), expected) << text.toStdString();
}

TEST(ReadDate, DayMonthYearAsTyped)
{
    const QDate today(2026, 12, 15);
    // An invalid QDate means the text is refused. A two-digit year can fall in either century, 27
    // in 2027 and 80 in 1980, while three digits are no year. The points are required: neither
    // "15012027" nor slashes are read.
    const QList<QPair<QString, QDate>> cases = {
        {"15.1.2027", QDate(2027, 1, 15)},
        {"15.01.2027", QDate(2027, 1, 15)},
        {"15.01.27", QDate(2027, 1, 15)},
        {"1. 2. 2027", QDate(2027, 2, 1)},
        {"3.4.80", QDate(1980, 4, 3)},
        {"15.1.", QDate(2027, 1, 15)}, // the nearest 15 January to 15 December 2026
        {"31.2.2027", QDate()},
        {"abc", QDate()},
        {"", QDate()},
        {"15012027", QDate()},
        {"15/1/2027", QDate()},
        {"15.1.202", QDate()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(readDate(text, today), expected) << text.toStdString();
}

// A day and month without a year: the nearest such date to the reference (the
// issue date, counted from today), or the first on or after it (a validity,
// counted from the issue date). "15.1." typed in December is next January.
TEST(ReadDate, YearlessDatesCountFromTheReference)
{
    struct Case {
        const char* typed;
        QDate reference;
        QDate nearest, onOrAfter;
    };
    // From 5 January 2027, 10 December 2026 lies 26 days back and is the nearest, but the first on
    // or after it is 10 December 2027. The 1 March case is close: from 31 August 2026 it is 183
    // days back and 182 ahead, so 2027 wins. The reference day itself counts as on or after. 29
    // February skips to 2028, and 31 April exists in no year.
    const Case cases[] = {
        {"15.1.", QDate(2026, 12, 20), QDate(2027, 1, 15), QDate(2027, 1, 15)},
        {"10.12.", QDate(2027, 1, 5), QDate(2026, 12, 10), QDate(2027, 12, 10)},
        {"20.12.", QDate(2026, 12, 20), QDate(2026, 12, 20), QDate(2026, 12, 20)},
        {"19.12.", QDate(2026, 12, 20), QDate(2026, 12, 19), QDate(2027, 12, 19)},
        {"1.7.", QDate(2026, 3, 1), QDate(2026, 7, 1), QDate(2026, 7, 1)},
        {"1. 3.", QDate(2026, 8, 31), QDate(2027, 3, 1), QDate(2027, 3, 1)},
        {"29.2.", QDate(2026, 12, 20), QDate(2028, 2, 29), QDate(2028, 2, 29)}, // a leap year
        {"31.4.", QDate(2026, 12, 20), QDate(), QDate()},
        {"15.1.2026", QDate(2026, 12, 20), QDate(2026, 1, 15), QDate(2026, 1, 15)},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::string(c.typed) + " from " + c.reference.toString(Qt::ISODate).toStdString();
        // Called without a third argument as well, to hold the default to Nearest.
        EXPECT_EQ(readDate(c.typed, c.reference), c.nearest) << label;
        EXPECT_EQ(readDate(c.typed, c.reference, YearlessDate::Nearest), c.nearest) << label;
        EXPECT_EQ(readDate(c.typed, c.reference, YearlessDate::OnOrAfter), c.onOrAfter) << label;
    }
}

TEST(DateEdit, AFieldThatLooksAheadCountsFromItsStartDate)
{
    ScriptedUi ui;
    auto* issued = new DateEdit("edtDatVystaveni", DateEdit::Empty::Allowed);
    auto* valid = new DateEdit("edtDatPlatnost", DateEdit::Empty::Allowed);
    // The start date is taken from the other field when a text is read, so a later change of
    // issued counts for the next typing.
    valid->looksAheadFrom(issued);
    Form form(valid);
    // Not part of the layout, but given the dialog as parent so that it is deleted with it.
    issued->setParent(&form.dialog);
    issued->setDate(QDate(2026, 12, 20));
    retype(valid, "15.1.");
    EXPECT_EQ(valid->date(), QDate(2027, 1, 15));
    retype(valid, "19.12.");
    EXPECT_EQ(valid->date(), QDate(2027, 12, 19)); // never before the issue date
    // With the issue date back in March, 19 December 2026 lies ahead again, so the same text no
    // longer jumps to 2027.
    issued->setDate(QDate(2026, 3, 1));
    retype(valid, "19.12.");
    EXPECT_EQ(valid->date(), QDate(2026, 12, 19));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Every kind of amount field the windows use: prices (4 places), percentages
// (2 places), the VAT rate of the settings (0 to 100, with a " %" suffix) and
// the filter's amounts shown with digit groups.
struct AmountKind {
    const char* name;
    // Applied to a box made with four decimals, so a kind changes just what differs from a price.
    std::function<void(AmountBox*)> setUp;
};

TEST(AmountBox, TypedTextsInEveryKindOfField)
{
    const QList<AmountKind> kinds = {
        {"price", [](AmountBox*) {}},
        {"percent", [](AmountBox* b) { b->setDecimals(2); }},
        {"rate",
         [](AmountBox* b) {
             b->setDecimals(2);
             b->setRange(0, 100);
             b->setSuffix(QStringLiteral(" %"));
         }},
        {"grouped", [](AmountBox* b) { b->setGroupSeparatorShown(true); }},
    };
    struct Case {
        QString typed;
        double value; // the value afterwards (7 when refused)
        bool refused;
    };
    // An empty text is a valid 0, not a refusal. 1234.5 is right for three of the kinds and too
    // large for the rate, which the loop works out from the box's maximum.
    const QList<Case> cases = {
        {"12.5", 12.5, false}, {"12,5", 12.5, false}, {"1 234,5", 1234.5, false},
        {"abc", 7, true},      {"-", 7, true},        {"", 0, false},
    };
    for (const AmountKind& kind : kinds) {
        for (const Case& c : cases) {
            const std::string label = std::string(kind.name) + " '" + c.typed.toStdString() + "'";
            // Each combination gets its own ScriptedUi, box and form, so the messages counted and
            // the accepted flag belong to one typing.
            for (Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
                ScriptedUi ui;
                auto* box = new AmountBox("curCena", 4);
                kind.setUp(box);
                // Starts at 7 so that a kept old value can be told from the 0 of an emptied field.
                box->setValue(7);
                Form form(box);
                retype(box, c.typed, leave);
                // For "1 234,5" in the rate field 1234.5 > 100 holds, and the box must go back to
                // 7 with a message about the range. No case is below a minimum, so just the
                // maximum is checked.
                const bool outOfRange = c.value > box->maximum();
                const bool refused = c.refused || outOfRange;
                EXPECT_DOUBLE_EQ(box->value(), refused ? 7.0 : c.value) << label;
                EXPECT_EQ(ui.messages.size(), refused ? 1 : 0) << label;
                if (c.refused) {
                    EXPECT_TRUE(ui.sawContaining("„" + c.typed + "“ není platné číslo")) << label;
                } else if (outOfRange) {
                    EXPECT_TRUE(ui.saw("Hodnota musí být v rozmezí 0 až 100.")) << label;
                }
                // The field shows its value again, never the refused text.
                EXPECT_EQ(box->valueFromText(box->text()), box->value()) << label;
                // Enter on a refused text keeps the window open.
                if (leave == Qt::Key_Return) {
                    EXPECT_EQ(form.accepted, !refused) << label;
                }
            }
        }
    }
}

// An edited field shows its digit groups as a read-only one does, and keeps
// them right while digits are typed and deleted.
TEST(AmountBox, DigitGroupsStayWhileTyping)
{
    ScriptedUi ui;
    auto* box = new AmountBox("curCena", 4);
    box->setValue(1234.5);
    Form form(box);
    // Taken from the locale, as the separator need not be a plain space; the expected texts below
    // are written with spaces and converted.
    const QString group = QLocale().groupSeparator();
    box->setFocus();
    EXPECT_EQ(box->text(), "1" + group + "234,5000"); // being edited, as when only shown
    struct Case {
        QString typed;
        QString shown;
        double value;
    };
    const QList<Case> cases = {
        {"1234567", "1 234 567", 1234567},
        {"-98765,25", "-98 765,25", -98765.25},
        {"12,3456", "12,3456", 12.3456},
    };
    for (const Case& c : cases) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        // While typing, the text gets groups but no filling zeros, and the value already follows
        // without leaving the field.
        EXPECT_EQ(box->text(), QString(c.shown).replace(' ', group)) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(box->value(), c.value) << c.typed.toStdString();
    }
    // Typing inside the number: the cursor stays between the same digits.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, "12345");
    // The digits are 12 345 with the cursor after the 1. The 9 gives 192 345, and the 8 goes in
    // behind the 9, giving 1 982 345. A separator now appears before the cursor, which must shift
    // by one character to stay behind the 8, or Backspace would delete the wrong digit.
    box->findChild<QLineEdit*>()->setCursorPosition(1); // after "1"
    QTest::keyClicks(box, "9");
    EXPECT_EQ(box->text(), "192" + group + "345");
    QTest::keyClicks(box, "8");
    EXPECT_EQ(box->text(), "1" + group + "982" + group + "345");
    QTest::keyClick(box, Qt::Key_Backspace); // the 8 again
    EXPECT_EQ(box->text(), "192" + group + "345");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(box->value(), 192345);
    EXPECT_EQ(box->text(), "192" + group + "345,0000");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(AmountBox, DecimalPointAndKeypadKeyTypeTheComma)
{
    ScriptedUi ui;
    auto* box = new AmountBox("curPocetMj", 4);
    Form form(box);
    // The keypad's decimal key may send a point or a comma, depending on the keyboard layout; both
    // must come out as the comma.
    for (const auto& [key, text] :
         QList<QPair<Qt::Key, QString>>{{Qt::Key_Period, "."}, {Qt::Key_Comma, ","}}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "1");
        QTest::keyClick(box, key, Qt::KeypadModifier); // the keypad's decimal key
        QTest::keyClicks(box, "5");
        EXPECT_EQ(box->cleanText(), QStringLiteral("1,5")) << text.toStdString();
        EXPECT_DOUBLE_EQ(box->value(), 1.5) << text.toStdString();
    }
    box->selectAll();
    QTest::keyClicks(box, "12.25");
    EXPECT_EQ(box->cleanText(), QStringLiteral("12,25"));
    EXPECT_DOUBLE_EQ(box->value(), 12.25);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(DateEdit, TypedDatesEmptiedFieldsAndWhatIsNoDate)
{
    const QDate held(2026, 3, 1);
    struct Case {
        QString typed;
        QDate expected; // invalid: empty
        QString shown;
    };
    const QList<Case> cases = {
        {"15.1.2027", QDate(2027, 1, 15), "15.1.2027"},
        {"15.01.27", QDate(2027, 1, 15), "15.1.2027"},
        {"31.2.2027", held, "1.3.2026"},
        {"abc", held, "1.3.2026"},
        {"", QDate(), ""},
    };
    for (DateEdit::Empty empty : {DateEdit::Empty::Allowed, DateEdit::Empty::Refused}) {
        for (const Case& c : cases) {
            for (Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
                const bool allowed = empty == DateEdit::Empty::Allowed;
                const std::string label = c.typed.toStdString() + (allowed ? " allowed" : "");
                ScriptedUi ui;
                auto* edit = new DateEdit("edtDatPlatnost", empty);
                // Set before the signal is connected, so that changes records just what the typing
                // does.
                edit->setDate(held);
                QList<QDate> changes;
                QObject::connect(edit, &DateEdit::dateChanged,
                                 [&changes](const QDate& d) { changes << d; });
                Form form(edit);
                retype(edit, c.typed, leave);
                // held as the expected date marks a text that is no date. An empty text is judged
                // by the field's Empty setting instead.
                const bool refused = c.typed.isEmpty() ? !allowed : c.expected == held;
                EXPECT_EQ(edit->date(), refused ? held : c.expected) << label;
                EXPECT_EQ(edit->text(), refused ? QStringLiteral("1.3.2026") : c.shown) << label;
                // A refusal must not emit dateChanged, and an accepted text emits it once, whether
                // the field is left by Tab or Return.
                EXPECT_EQ(changes.size(), refused ? 0 : 1) << label;
                EXPECT_EQ(ui.messages.size(), refused ? 1 : 0) << label;
                if (refused && !c.typed.isEmpty()) {
                    EXPECT_TRUE(ui.sawContaining("„" + c.typed + "“ není platné datum")) << label;
                }
                if (refused && c.typed.isEmpty()) {
                    EXPECT_TRUE(ui.saw("Datum musí být vyplněno.")) << label;
                }
                if (leave == Qt::Key_Return) {
                    EXPECT_EQ(form.accepted, !refused) << label;
                }
            }
        }
    }
}

TEST(DateEdit, CalendarOpensOnTheDateOrTodayAndItsChoiceIsTaken)
{
    ScriptedUi ui;
    auto* edit = new DateEdit("edtDatPlatnost", DateEdit::Empty::Allowed);
    Form form(edit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F4);
    ASSERT_NE(edit->calendar(), nullptr);
    // With no date held the calendar opens on today, but that is only a starting point: Escape
    // below leaves the field empty.
    EXPECT_EQ(edit->calendar()->selectedDate(), QDate::currentDate());
    QTest::keyClick(edit->calendar()->focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(edit->calendar(), nullptr);
    EXPECT_FALSE(edit->date().isValid());

    edit->setDate(QDate(2027, 1, 15));
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(edit->calendar(), nullptr);
    EXPECT_EQ(edit->calendar()->selectedDate(), QDate(2027, 1, 15));
    // Right moves the choice from 15 to 16 January and Return takes it into the field.
    QTest::keyClick(edit->calendar()->focusWidget(), Qt::Key_Right); // the next day
    QTest::keyClick(edit->calendar()->focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(edit->calendar(), nullptr);
    EXPECT_EQ(edit->date(), QDate(2027, 1, 16));
    EXPECT_EQ(edit->text(), QStringLiteral("16.1.2027"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
