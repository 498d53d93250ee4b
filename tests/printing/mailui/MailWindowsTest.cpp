// The e-mail windows: the dialog "Odeslat e-mail", the compose dialog, the link
// "zde" of the print window sending a real offer report to the tests' own SMTP
// server, and the group "E-mail" of the settings window.
#include "app/ui/TfrmNastaveni.h"
#include "printing/MailSettings.h"
#include "printing/ui/TfrmMailZprava.h"
#include "printing/ui/TfrmPoslatMail.h"
#include "printing/ui/TfrmTisk.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "tests/printing/mail/MimeParts.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/Widgets.h"
#include "tests/support/WindowFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the real mail and settings windows without a user: the tests set widget values, press
// keys or click buttons, then read back the dialog result, the messages collected in ui and the
// mail the local server received. Dialogs opened by the code under test are answered by functions
// queued in ui.dialogs, and questions by ui.confirmAnswers, so both queues must be filled, in
// order, before the action that opens the windows. The fixture gives each test its own global
// database and default mail settings; mailSettings() is shared by the whole process, so it is
// reset before and after.
struct MailWindows : FirmDatabaseFixture {
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        // Points the configuration folder below the test's temporary folder, so that code
        // resolving it through XDG_CONFIG_HOME stays away from the configuration of the user
        // running the tests.
        qputenv("XDG_CONFIG_HOME", tmp.file(QStringLiteral("config")).toUtf8());
        openNewTestDatabase(db().global, app().globalDatabasePath());
        createGlobalSchema(db().global);
        mailSettings() = MailSettings();
    }
    // The base TearDown comes last, because adqNabidky runs on the base fixture's firm connection
    // and has to be closed first. The close also runs after tests that never opened it.
    void TearDown() override
    {
        db().adqNabidky.close();
        db().global.close();
        mailSettings() = MailSettings();
        qunsetenv("XDG_CONFIG_HOME");
        FirmDatabaseFixture::TearDown();
    }
};

} // namespace

TEST_F(MailWindows, RecipientDialogRefusesABadAddressAndStaysOpen)
{
    TfrmPoslatMail w(MailPages::Jpeg);
    expectFitsLaptop(w, "odeslat-email");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Odeslat e-mail"));
    EXPECT_EQ(w.focusWidget(), w.edtEmail);
    EXPECT_EQ(w.chckDokumenty->text(), QStringLiteral("připojit i dokumenty z nabídky"));
    EXPECT_TRUE(w.lblInformace->text().contains(QStringLiteral("ve formátu *.jpg (obrázek)")));
    EXPECT_TRUE(w.btnOK->isDefault());
    // An empty text, blanks only, and a valid address followed by a line break. In a mail header
    // that break would end the line and start a Bcc line, so a good beginning must not be enough.
    for (const char* bad : {"", "  ", "nakup@odberatel.cz\nBcc: x@y.cz"}) {
        // Messages of the previous round are dropped, otherwise its warning would satisfy the
        // check for this one.
        ui.clear();
        w.edtEmail->setText(QString::fromUtf8(bad));
        // The line edit passes Return on to the dialog, which clicks its default button, so this
        // goes the same way as OK.
        QTest::keyClick(w.edtEmail, Qt::Key_Return);
        EXPECT_TRUE(ui.saw(QStringLiteral("Zadejte platnou e-mailovou adresu."))) << bad;
        EXPECT_TRUE(w.isVisible()) << bad;
    }
    // Outer blanks are removed rather than refused, and the trimmed address is written back to the
    // field, where callers read it after acceptance.
    w.edtEmail->setText(QStringLiteral(" nakup@odberatel.cz "));
    QTest::keyClick(w.edtEmail, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.edtEmail->text(), QStringLiteral("nakup@odberatel.cz"));

    TfrmPoslatMail pdf(MailPages::Pdf);
    EXPECT_TRUE(pdf.lblInformace->text().contains(QStringLiteral("*.pdf")));
}

TEST_F(MailWindows, PrintWindowLinkSendsTheOfferReport)
{
    QFile::copy(QStringLiteral(TARVEL_SOURCE_DIR "/res/reports/_NABKSP.PTS"),
                app().printFolder + QStringLiteral("_NABKSP.PTS"));
    // The offer starts with IDStav 0, so the 1 read at the end shows that the confirmed question
    // changed it.
    firm.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, AdrNazev, SazDPHZakl, SazDPHSniz, "
                                "IDStav) VALUES ('NB00012', 'Odběratel', 21, 12, 0)"));
    db().adqNabidky.setQuery(&firm, QStringLiteral("SELECT * FROM Nabidky"));
    db().adqNabidky.requery();
    db().adqNabidky.first();
    // The server must exist before the settings are filled in, because its port is known only from
    // the running object. SmtpSecurity::None has to match the Plain server.
    SmtpTestServer server(SmtpTestServer::Security::Plain);
    mailSettings().transport = MailTransport::Smtp;
    mailSettings().server = QStringLiteral("127.0.0.1");
    mailSettings().port = server.port();
    mailSettings().security = SmtpSecurity::None;
    mailSettings().senderAddress = QStringLiteral("obchod@kovo.cz");
    firmSettings().name = QStringLiteral("Kovo Žďár s.r.o.");

    // The link is there for offer reports only.
    TfrmTisk list(1, QStringLiteral("TypSest=2"));
    list.show();
    EXPECT_FALSE(list.grpFunkce->isVisible());
    TfrmTisk w(1, QStringLiteral("TypSest=1"));
    expectFitsLaptop(w, "tisk-email");
    ASSERT_TRUE(w.grpFunkce->isVisible());
    EXPECT_EQ(w.grpFunkce->title(), QStringLiteral("Přídavné funkce"));
    // The report is looked up by its text, so the test does not depend on its position in the
    // list.
    for (int row = 0; row < w.grSestavy->count(); ++row)
        if (w.grSestavy->item(row)->text() == QStringLiteral("Nabídka standardní"))
            w.grSestavy->setCurrentRow(row);

    // Answers the first dialog, the recipient. The cast to a reference throws if another window
    // comes first, so the order of the dialogs is checked too.
    ui.dialogs.enqueue([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmPoslatMail&>(d);
        EXPECT_EQ(dialog.edtEmail->text(), QString()); // the offer has no address
        dialog.edtEmail->setText(QStringLiteral("nakup@odberatel.cz"));
        dialog.btnOK->click();
        return dialog.result();
    });
    // Answers the second dialog, which must have taken over the recipient typed in the first. The
    // refused click leaves result() at 0 and the same dialog open, so it can be completed and
    // sent.
    ui.dialogs.enqueue([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmMailZprava&>(d);
        expectFitsLaptop(dialog, "zprava-emailu");
        EXPECT_EQ(dialog.edtKomu->text(), QStringLiteral("nakup@odberatel.cz"));
        EXPECT_EQ(dialog.lblPrilohy->text(), QStringLiteral("nabidka.jpg"));
        dialog.edtPredmet->clear();
        dialog.btnOdeslat->click(); // an empty subject is refused
        EXPECT_EQ(dialog.result(), 0);
        dialog.edtPredmet->setText(QStringLiteral("Naše nabídka"));
        dialog.memZprava->setPlainText(QStringLiteral("Dobrý den,\nposíláme nabídku."));
        dialog.btnOdeslat->click();
        return dialog.result();
    });
    ui.confirmAnswers.enqueue(true); // mark it sent
    // Emitting the signal replaces a mouse click on the link text. Both dialogs, the sending and
    // the question are over when it returns, so the results are checked directly below.
    child<QLabel>(w, "lblPoslatMail")->linkActivated(QStringLiteral("mail"));
    EXPECT_TRUE(ui.dialogs.isEmpty());
    EXPECT_TRUE(ui.saw(QStringLiteral("Vyplňte předmět e-mailu.")));
    ASSERT_EQ(server.messages().size(), 1) << ui.texts().join(QLatin1Char('\n')).toStdString();
    const MimeMessage mail = parseMime(server.messages()[0].data);
    EXPECT_EQ(decodeWords(mail.header("subject")), QStringLiteral("Naše nabídka"));
    // The typed \n arrives as \r\n, the line end used in mail. value(0) yields an empty part if
    // there is none, so the check fails instead of reading past the end.
    EXPECT_EQ(QString::fromUtf8(mail.parts.value(0).body),
              QStringLiteral("Dobrý den,\r\nposíláme nabídku."));
    EXPECT_EQ(firm.scalar(QStringLiteral("SELECT IDStav FROM Nabidky")).toInt(), 1);
    EXPECT_FALSE(w.isVisible()); // closes as after printing
}

TEST_F(MailWindows, SettingsGroupEditsTheMailSettings)
{
    TfrmNastaveni w;
    MailSettings s;
    s.transport = MailTransport::Smtp;
    s.server = QStringLiteral("smtp.kovo.cz");
    s.port = 587; // an unusual pair is kept as it was stored
    s.security = SmtpSecurity::Tls;
    s.user = QStringLiteral("obchod");
    s.password = QStringLiteral("heslo");
    s.senderAddress = QStringLiteral("obchod@kovo.cz");
    s.senderName = QStringLiteral("Kovo Žďár");
    s.pages = MailPages::Pdf;
    w.setMailValues(s);
    // Loading must not trigger the port adjustment tested below: if filling in the protection also
    // set a usual port, the stored 587 would be lost.
    EXPECT_EQ(w.mailValues(), s);
    EXPECT_EQ(child<QLineEdit>(w, "edtSmtpHeslo")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QLineEdit>(w, "edtSmtpServer")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(w, "edtMailKlient")->isEnabled());
    child<QRadioButton>(w, "rbMailKlient")->setChecked(true);
    EXPECT_FALSE(child<QLineEdit>(w, "edtSmtpServer")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(w, "edtMailKlient")->isEnabled());
    EXPECT_EQ(w.mailValues().transport, MailTransport::SystemClient);
    // A usual port follows the protection; a port of the user's own stays.
    auto* security = child<QComboBox>(w, "cbxSmtpZabezpeceni");
    auto* port = child<QSpinBox>(w, "curSmtpPort");
    // 587 is already shown, so this step changes nothing visible; the next one moves it to 25, and
    // 2525 then survives a change of protection.
    security->setCurrentIndex(int(SmtpSecurity::StartTls));
    EXPECT_EQ(port->value(), 587);
    security->setCurrentIndex(int(SmtpSecurity::None));
    EXPECT_EQ(port->value(), 25);
    port->setValue(2525);
    security->setCurrentIndex(int(SmtpSecurity::Tls));
    EXPECT_EQ(port->value(), 2525);

    // OK refuses a bad sender address on the global page.
    child<QLineEdit>(w, "edtNazev")->setText(QStringLiteral("Kovo"));
    child<QLineEdit>(w, "edtPrefix")->setText(QStringLiteral("NB"));
    // The domain has no dot, which is what makes this address bad.
    child<QLineEdit>(w, "edtOdesilatelAdresa")->setText(QStringLiteral("obchod@kovo"));
    w.accept();
    EXPECT_TRUE(ui.saw(QStringLiteral("Zadejte platnou e-mailovou adresu odesílatele.")));
    // The refusal also brings up the page with the faulty field, while result() stays 0.
    EXPECT_EQ(w.pages()->currentIndex(), 1);
    EXPECT_EQ(w.result(), 0);
    expectFitsLaptop(w, "nastaveni");
    w.pages()->setCurrentIndex(1); // the page with the group (for the screenshot)
    child<QRadioButton>(w, "rbMailSmtp")->setChecked(true);
    child<QLineEdit>(w, "edtOdesilatelAdresa")->setText(QStringLiteral("obchod@kovo.cz"));
    // Lets pending layout and paint events finish before the window is grabbed.
    QApplication::processEvents();
    if (const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOTS"); !folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QStringLiteral("nastaveni-email-1366x768.png")));
}
