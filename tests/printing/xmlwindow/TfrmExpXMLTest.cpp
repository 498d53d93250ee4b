// The "Export do XML" dialog: its entries filled from the list's profile values,
// the program controls following their check box, OK refusing without closing,
// OK writing the file, starting the program and keeping the values, "Zpět"
// keeping the previous values, the file dialogs and the keys.
#include "printing/ui/TfrmExpXML.h"
#include "printing/XmlExport.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/FirmSettings.h"
#include "store/Profile.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using Kind = Ui::MessageKind;

namespace {

// Drives the XML export dialog in two ways: built directly with loaded settings, and opened
// through OpenXmlExport as the program does. The fixture stores one offer and leaves the offers
// dataset open on it, so that an export has a record to write. A test queues its steps with
// whenShown before it calls OpenXmlExport; the scripted UI then runs them on the dialog and takes
// their return value as the dialog's result. The second test depends on its order, because its
// second opening reads the values which the first export kept.
struct TfrmExpXMLTest : FirmDatabaseFixture {
    void SetUp() override
    {
        // The base fixture comes first, because the insert below already uses its database.
        FirmDatabaseFixture::SetUp();
        db().agenda.execute(QStringLiteral("INSERT INTO Nabidky (Doklad) VALUES ('NB00001')"));
        Dataset& offers = db().adqNabidky;
        offers.setQuery(&db().agenda, QStringLiteral("SELECT * FROM Nabidky"));
        offers.open();
        offers.first();
    }
    void TearDown() override
    {
        // The dataset reads through the agenda connection, so it is closed before the base fixture
        // is torn down.
        db().adqNabidky.close();
        FirmDatabaseFixture::TearDown();
    }
    // Runs `body` on the shown dialog instead of the user.
    void whenShown(const std::function<int(TfrmExpXML&)>& body)
    {
        // The body is captured by value, since the queued function runs only after whenShown has
        // returned. What a body itself holds by reference must live until the dialog has been
        // opened.
        ui.dialogs.enqueue([body](QDialog& dialog) {
            auto* window = qobject_cast<TfrmExpXML*>(&dialog);
            EXPECT_NE(window, nullptr);
            // EXPECT_NE only records the failure and goes on, so a dialog of another type has to
            // be turned away here before it is dereferenced.
            if (!window)
                return int(QDialog::Rejected);
            window->show();
            QApplication::setActiveWindow(window);
            // Pending events are delivered first, so that the body finds the dialog shown and can
            // send it keys.
            QApplication::processEvents();
            const int result = body(*window);
            window->hide();
            return result;
        });
    }
};

} // namespace

TEST_F(TfrmExpXMLTest, ProgramControlsFollowTheirCheckBoxAndTheEntriesComeFromTheProfile)
{
    // Starting the program is off while the file as parameter is on, so the parameter box must
    // come up checked although it is disabled.
    SaveXmlExportSettings(
        XmlExportModule::Addresses,
        {QStringLiteral("/tmp/adresy.xml"), QStringLiteral("/usr/bin/true"), false, true});
    TfrmExpXML w(XmlExportModule::Addresses, LoadXmlExportSettings(XmlExportModule::Addresses));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Export do XML"));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(child<QLineEdit>(w, "edtSoubor")->text(), QStringLiteral("/tmp/adresy.xml"));
    auto* program = child<QLineEdit>(w, "edtProgram");
    auto* start = child<QCheckBox>(w, "chckSpustit");
    auto* parameter = child<QCheckBox>(w, "chckParametr");
    EXPECT_EQ(program->text(), QStringLiteral("/usr/bin/true"));
    EXPECT_TRUE(parameter->isChecked());
    // The colour is read anew on each call, because it changes with the check box.
    const auto base = [&] { return program->palette().color(QPalette::Base); };
    const QColor buttonFace = program->style()->standardPalette().color(QPalette::Button);

    struct State {
        bool checked;
        bool enabled;
    };
    // The box is loaded unchecked, so the first pass changes nothing and checks the state the
    // dialog opened with. The other two passes cover switching on and switching off again.
    for (const State s : {State{false, false}, State{true, true}, State{false, false}}) {
        start->setChecked(s.checked);
        EXPECT_EQ(program->isEnabled(), s.enabled);
        EXPECT_EQ(child<QPushButton>(w, "btnProgram")->isEnabled(), s.enabled);
        EXPECT_EQ(parameter->isEnabled(), s.enabled);
        // Comparing two truth values checks both directions: button colour when disabled, another
        // colour when enabled.
        EXPECT_EQ(base() == buttonFace, !s.enabled);
    }
    EXPECT_TRUE(child<QLabel>(w, "lblInfo")
                    ->text()
                    .contains(QStringLiteral("označte je nejprve v seznamu")));
}

TEST_F(TfrmExpXMLTest, OkRefusesWithoutClosingThenExportsStartsTheProgramAndKeepsTheValues)
{
    const QString file = tmp.file(QStringLiteral("nabidky.xml"));
    whenShown([&](TfrmExpXML& w) {
        child<QLineEdit>(w, "edtSoubor")->setText(QString());
        // With an empty entry OK gives one message and leaves the dialog open, so the steps below
        // go on in the same window.
        child<QPushButton>(w, "btnOK")->click();
        EXPECT_EQ(ui.texts(Kind::Information), QStringList{QString::fromUtf8(kXmlNoFileName)});
        EXPECT_TRUE(w.isVisible());

        // The file dialog proposes the folder of the entry; the default extension.
        child<QLineEdit>(w, "edtSoubor")->setText(tmp.file(QStringLiteral("x.xml")));
        // The answer must be queued before the click that asks for it. It has no extension:
        // "nabidky" is expected in the entry as "nabidky.xml".
        ui.fileAnswers.enqueue(tmp.file(QStringLiteral("nabidky")));
        child<QPushButton>(w, "btnSoubor")->click();
        EXPECT_EQ(ui.fileDialogStarts.last(), tmp.file(QStringLiteral("x.xml")));
        EXPECT_EQ(child<QLineEdit>(w, "edtSoubor")->text(), file);

        child<QCheckBox>(w, "chckSpustit")->setChecked(true);
        child<QLineEdit>(w, "edtProgram")->setText(QStringLiteral("/opt/ucto/nacti"));
        child<QCheckBox>(w, "chckParametr")->setChecked(true);
        QTest::keyClick(child<QLineEdit>(w, "edtProgram"), Qt::Key_Return); // Enter is OK
        EXPECT_FALSE(w.isVisible());
        return w.result();
    });
    // The queued steps run inside this call, so the file, the started program and the kept values
    // can be checked only after it.
    EXPECT_EQ(OpenXmlExport(XmlExportModule::Offers), 0);
    EXPECT_TRUE(QFileInfo(file).isFile());
    // Comparing the whole list also proves that the program was started just once, with the file
    // as its only argument.
    EXPECT_EQ(ui.startedPrograms,
              (QList<QPair<QString, QStringList>>{{QStringLiteral("/opt/ucto/nacti"), {file}}}));
    const XmlExportSettings kept = LoadXmlExportSettings(XmlExportModule::Offers);
    EXPECT_EQ(kept.file, file);
    EXPECT_EQ(kept.program, QStringLiteral("/opt/ucto/nacti"));
    EXPECT_TRUE(kept.startProgram);
    EXPECT_TRUE(kept.fileAsParameter);

    // "Zpět" (Esc) after changing everything keeps the values of the last export.
    whenShown([&](TfrmExpXML& w) {
        EXPECT_EQ(child<QLineEdit>(w, "edtSoubor")->text(), file);
        child<QLineEdit>(w, "edtSoubor")->setText(tmp.file(QStringLiteral("jiny.xml")));
        child<QCheckBox>(w, "chckSpustit")->setChecked(false);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        return w.result();
    });
    // The list still holds the start from the first export, which would hide whether the cancelled
    // dialog started anything.
    ui.startedPrograms.clear();
    OpenXmlExport(XmlExportModule::Offers);
    EXPECT_TRUE(ui.startedPrograms.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("jiny.xml"))));
    EXPECT_EQ(LoadXmlExportSettings(XmlExportModule::Offers).file, file);
    // The box was unchecked before Esc, so a true value here shows that the change was dropped.
    EXPECT_TRUE(LoadXmlExportSettings(XmlExportModule::Offers).startProgram);
}
