/*
 * Drives the editor as a user would, with focus changes, key presses and a scripted font dialog,
 * and then reads the character formats from its document. The toolbar follows the keyboard focus,
 * so the fixture shows a real window with a second field that can take the focus away. The
 * formatting tests therefore go in a fixed order: load the text, focus the edit, select, act.
 */
#include "store/ui/RichTextEditor.h"
#include "tests/support/ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct Editor : ::testing::Test {
    ScriptedUi ui;
    QWidget window;
    // The window is the parent of both widgets and deletes them. It must stay declared before
    // them, because their initialisers use it.
    RichTextEditor* editor = new RichTextEditor(&window);
    QLineEdit* other = new QLineEdit(&window);

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        // Widgets get the keyboard focus only in an active window, so the tests must not start
        // before activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void focusEditor()
    {
        editor->edit()->setFocus();
        // Lets pending events run, so that the state of the toolbar is current before a test looks
        // at it.
        QApplication::processEvents();
    }
    // Selects the characters [from, from + length) of the first paragraph.
    void select(int from, int length)
    {
        QTextCursor c(editor->edit()->document());
        c.setPosition(from);
        // The anchor stays at from and the cursor ends behind the last selected character.
        c.setPosition(from + length, QTextCursor::KeepAnchor);
        editor->edit()->setTextCursor(c);
    }
    QTextCharFormat formatAt(int position) const
    {
        QTextCursor c(editor->edit()->document());
        c.setPosition(position + 1); // the format of the character before the cursor
        return c.charFormat();
    }
};

TEST_F(Editor, ToolbarWorksOnlyWhileTheEditHasTheFocus)
{
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(editor->boldAction()->isEnabled());
    EXPECT_FALSE(editor->toolBar()->isEnabled());

    focusEditor();
    for (QAction* a : {editor->boldAction(), editor->italicAction(), editor->underlineAction(),
                       editor->fontAction()})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(editor->fontAction()->isEnabled());

    // Focus alone is not enough: in a read-only editor the actions stay disabled.
    editor->setReadOnly(true);
    focusEditor();
    EXPECT_FALSE(editor->boldAction()->isEnabled());
}

TEST_F(Editor, ShortcutsFormatTheSelectionAndSurviveRtf)
{
    // Text without RTF markup is accepted too and is shown in the document's default font.
    editor->setRtf(QStringLiteral("Tučné, kurzíva, podtržené"));
    EXPECT_EQ(editor->edit()->document()->defaultFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(editor->edit()->document()->defaultFont().pixelSize(), 12);
    focusEditor();

    struct Case {
        int from, length;
        Qt::Key key;
    };
    // The ranges cover just the words, at 0 to 4, 7 to 13 and 16 to 24. The commas and blanks
    // between them stay plain, which the checks at 5 and 15 rely on.
    const Case cases[] = {{0, 5, Qt::Key_B}, {7, 7, Qt::Key_I}, {16, 9, Qt::Key_U}};
    for (const Case& c : cases) {
        select(c.from, c.length);
        QTest::keyClick(editor->edit(), c.key, Qt::ControlModifier);
    }
    // Toggling again removes the formatting.
    select(0, 1);
    QTest::keyClick(editor->edit(), Qt::Key_B, Qt::ControlModifier);

    RichTextEditor reloaded;
    reloaded.setRtf(editor->rtf());
    // The same checks run on the edited document and on one loaded from its RTF, so a format lost
    // in writing or reading fails only in the second pass.
    for (QTextEdit* edit : {editor->edit(), reloaded.edit()}) {
        QTextCursor at(edit->document());
        auto fmt = [&](int pos) {
            at.setPosition(pos + 1);
            return at.charFormat();
        };
        EXPECT_LT(fmt(0).fontWeight(), QFont::Bold);
        EXPECT_EQ(fmt(1).fontWeight(), QFont::Bold);
        EXPECT_EQ(fmt(5).fontWeight(), QFont::Normal);
        EXPECT_TRUE(fmt(8).fontItalic());
        EXPECT_FALSE(fmt(8).fontUnderline());
        EXPECT_FALSE(fmt(15).fontItalic());
        EXPECT_TRUE(fmt(20).fontUnderline());
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("Tučné, kurzíva, podtržené"));
    }
    // The buttons show the format at the cursor.
    select(8, 2);
    // The selection of two characters from 8 leaves the cursor at 10, inside the italic word.
    EXPECT_TRUE(editor->italicAction()->isChecked());
    EXPECT_FALSE(editor->boldAction()->isChecked());
}

TEST_F(Editor, FontDialogStartsAtTheSelectionsFontAndAppliesTheChoice)
{
    // \fs counts half points, so \fs28 is 14 points and \fs20 is 10. The first blank after \fs20
    // only ends the control word; the second is text at position 5, so the second word starts at
    // 6.
    editor->setRtf(QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 DejaVu Sans;}}\\f0\\fs28\\b "
        "velk\\'e9\\b0\\fs20  mal\\'e9\\par}"));
    focusEditor();
    select(0, 5);

    QFont shown;
    // The answer is queued before the action is triggered, because the dialog takes it while it
    // runs.
    ui.dialogs.enqueue([&](QDialog& dialog) {
        // The cast to a reference throws if a dialog of another type opens.
        auto& fonts = dynamic_cast<QFontDialog&>(dialog);
        shown = fonts.currentFont();
        // This font is not bold, so applying it must also remove the bold of the selected word.
        fonts.setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 20));
        return int(QDialog::Accepted);
    });
    editor->fontAction()->trigger();
    // An empty queue shows that the dialog did open and that shown was filled.
    ASSERT_TRUE(ui.dialogs.isEmpty());
    EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(shown.pointSize(), 14);
    EXPECT_TRUE(shown.bold());

    for (int pos : {0, 4}) {
        EXPECT_EQ(formatAt(pos).fontFamilies().toStringList(), QStringList{"DejaVu Serif"}) << pos;
        EXPECT_EQ(formatAt(pos).fontPointSize(), 20) << pos;
        EXPECT_LT(formatAt(pos).fontWeight(), QFont::Bold) << pos;
    }
    // Outside the selection nothing changes.
    EXPECT_EQ(formatAt(7).fontPointSize(), 10);
    EXPECT_EQ(formatAt(7).fontFamilies().toStringList(), QStringList{"DejaVu Sans"});

    // Cancelled: nothing changes.
    select(6, 4);
    ui.dialogs.enqueue([](QDialog& dialog) {
        auto& fonts = dynamic_cast<QFontDialog&>(dialog);
        QFont f = fonts.currentFont();
        // The size is changed before the dialog is rejected, so a choice applied in spite of that
        // would show as 40 instead of 10.
        f.setPointSize(40);
        fonts.setCurrentFont(f);
        return int(QDialog::Rejected);
    });
    editor->fontAction()->trigger();
    EXPECT_EQ(formatAt(7).fontPointSize(), 10);
}

} // namespace
