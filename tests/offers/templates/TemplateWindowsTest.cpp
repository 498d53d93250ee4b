/*
 * Drives the template windows through their real widgets: the list, the card for one template and
 * the rich text editor opened from the card. A function queued in ui.dialogs stands in for the
 * user: it receives the dialog that opens, acts on it, and its return value becomes the dialog's
 * result. It therefore has to be queued before the call that opens the dialog. Windows that a test
 * creates itself are shown without a modal loop and clicked directly.
 */
#include "tests/offers/templates/TemplatesFixture.h"

#include "offers/ui/TemplateWindows.h"
#include "offers/ui/TfrmEditTRtf.h"
#include "offers/ui/TfrmSablony.h"
#include "offers/ui/TfrmSablonyDetail.h"
#include "store/Rtf.h"
#include "store/ui/RichTextEditor.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

namespace {

using Kind = Ui::MessageKind;
using TemplateWindows = TemplatesFixture;

TEST_F(TemplateWindows, ChoosingLeavesTheQueryOnTheChosenTemplate)
{
    addTemplate("STD");
    addTemplate("ZAK");
    addTemplate("VELKO");
    // The row picked is ZAK because the list keeps the order of insertion; sorted by code, row 1
    // would be VELKO.
    ui.dialogs.enqueue([](QDialog& dialog) {
        auto& list = dynamic_cast<TfrmSablony&>(dialog);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Šablony"));
        EXPECT_EQ(list.grid()->model()->headerData(1, Qt::Horizontal).toString(),
                  QStringLiteral("Nazev"));
        EXPECT_EQ(list.grid()->columnWidth(0), 79);
        EXPECT_TRUE(child<QPushButton>(list, "btnObnovit")->isHidden());
        list.grid()->setCurrentIndex(list.grid()->model()->index(1, 0));
        QTest::keyClick(list.grid(), Qt::Key_Return); // Enter chooses in mode 1
        // Returning the window's own result means that Accepted below can only come from the Enter
        // key and not from this function.
        return list.result();
    });
    EXPECT_EQ(OpenTemplateList(1, false, true), int(QDialog::Accepted));
    ASSERT_TRUE(db().adqNabSablony.isOpen());
    EXPECT_EQ(db().adqNabSablony.text("Zkratka"), QStringLiteral("ZAK"));

    // Without showing, only the query opens; closeAfter closes it.
    EXPECT_EQ(OpenTemplateList(1, false, false), 0);
    EXPECT_EQ(db().adqNabSablony.rowCount(), 3);
    OpenTemplateList(1, true, false);
    EXPECT_FALSE(db().adqNabSablony.isOpen());
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

TEST_F(TemplateWindows, ButtonsFollowWhetherTheListHasRows)
{
    addTemplate("STD");
    // The window is created directly here and not through OpenTemplateList, so the query it lists
    // has to be opened first.
    OpenTemplateQuery();
    TfrmSablony list(1);
    list.show();
    QPushButton* ok = child<QPushButton>(list, "btnOK");
    QPushButton* opravit = child<QPushButton>(list, "btnOpravit");
    QPushButton* vyjmout = child<QPushButton>(list, "btnVyjmout");
    EXPECT_TRUE(ok->isEnabled() && opravit->isEnabled() && vyjmout->isEnabled());

    // No dialog function is queued, so the row must go without a question. The same button
    // pointers are read again afterwards, which shows that the open window updates them.
    vyjmout->click(); // the only template
    EXPECT_EQ(count("SELECT count(*) FROM NabSablony"), 0);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(opravit->isEnabled());
    EXPECT_FALSE(vyjmout->isEnabled());

    // "Přidat": the code is upper case as it is typed.
    QString shownCode;
    ui.dialogs.enqueue([&](QDialog& dialog) {
        dialog.show();
        auto* code = dialog.findChild<QLineEdit*>(QStringLiteral("edtZkratka"));
        QTest::keyClicks(code, QStringLiteral("std"));
        // Read before OK is clicked, so the upper case comes from the typing and not from the
        // saving.
        shownCode = code->text();
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("edtNazev")),
                         QStringLiteral("Hlavni"));
        // OK closes the card only if it accepts the values; the result returned next is what the
        // click left behind.
        child<QPushButton>(dialog, "btnOK")->click();
        return dialog.result();
    });
    child<QPushButton>(list, "btnPridat")->click();
    EXPECT_EQ(shownCode, QStringLiteral("STD"));
    EXPECT_EQ(storedCodes(), QStringList{"STD"});
    EXPECT_TRUE(ok->isEnabled() && opravit->isEnabled() && vyjmout->isEnabled());
}

TEST_F(TemplateWindows, CardRefusesAnEmptyCodeAndIsReadOnlyWhileLockedElsewhere)
{
    TfrmSablonyDetail card;
    EXPECT_EQ(card.windowTitle(), QStringLiteral("Detail šablony"));
    card.show();
    // The card is still empty, so OK must warn, leave the card open and not set Accepted.
    child<QPushButton>(card, "btnOK")->click();
    EXPECT_NE(card.result(), int(QDialog::Accepted));
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList{QStringLiteral("Musíte zadat zkratku.")});

    const qint64 id = addTemplate("STD");
    standOn("STD");
    lockedElsewhere(id);
    ui.clear();
    // Starts as true so that the false expected below proves the function ran and found the button
    // disabled.
    bool okEnabled = true;
    ui.dialogs.enqueue([&](QDialog& dialog) {
        okEnabled = child<QPushButton>(dialog, "btnOK")->isEnabled();
        return int(QDialog::Rejected);
    });
    // A locked template still opens its card, for reading only. Leaving it is not an error, hence
    // 0.
    EXPECT_EQ(EditTemplateCard(CardMode::Edit), 0);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(ui.texts(Kind::Information), QStringList{QString::fromUtf8(kRecordInUse)});
}

TEST_F(TemplateWindows, TheEditorWorksOnACopyThatOnlyOkTakesBack)
{
    TemplateValues v;
    v.zkratka = "STD";
    // The escape \'fd is the byte FD, which is ý in code page 1250, so the text shown also checks
    // that the code page is honoured.
    v.textPred = "{\\rtf1\\ansi\\ansicpg1250 Dobr\\'fd den}";
    v.textZa = "{\\rtf1 Za}";
    TfrmSablonyDetail card;
    card.setValues(v);

    QString shown;
    ui.dialogs.enqueue([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TfrmEditTRtf&>(dialog);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Editor"));
        QTextEdit* edit = editor.editor()->edit();
        shown = edit->toPlainText();
        // Text is inserted at the cursor, so it has to be moved behind "den" first.
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(QStringLiteral(", příteli"));
        return int(QDialog::Accepted);
    });
    card.editTextPred();
    EXPECT_EQ(shown, QStringLiteral("Dobrý den"));
    // Compared as plain text, because the RTF the editor produces need not match the markup it was
    // given.
    EXPECT_EQ(RtfToPlainText(card.values().textPred), QStringLiteral("Dobrý den, příteli"));

    ui.dialogs.enqueue([](QDialog& dialog) {
        dynamic_cast<TfrmEditTRtf&>(dialog).editor()->edit()->setPlainText("zahozeno");
        return int(QDialog::Rejected);
    });
    card.editTextZa();
    // Compared as raw RTF: after Cancel the text must be the very same string, not one the editor
    // has written out again.
    EXPECT_EQ(card.values().textZa, QStringLiteral("{\\rtf1 Za}"));
    EXPECT_TRUE(ui.dialogs.isEmpty());
}

} // namespace
