// Qt's own dialogs speak Czech: the translation the program installs at start.
#include "app/ui/GuiUi.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

// The widgets are built after the translator is installed, because they take their captions when
// they are created.
TEST(QtTranslations, ButtonsFileDialogAndPrintPreviewAreCzech)
{
    QTranslator* translator = installQtTranslations();
    ASSERT_NE(translator, nullptr) << "Qt's Czech translations are not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušit"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Uložit"));
    QFileDialog files;
    // A native file dialog has no Qt child widgets, so lookInLabel could not be found in it.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Hledat v:"));
    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Náhled tisku"));
    // The test disposes of the translator: it is taken out of the application first and then
    // deleted, so later tests in the same process see untranslated texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
