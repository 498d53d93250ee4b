// Sending an offer by e-mail: the page files, the recipient, the documents, the
// SMTP conversation with the tests' own server (plain and STARTTLS), the system
// mail client, and every failure leaving the offer's state and no page folder.
#include "printing/OfferMail.h"
#include "printing/MailClient.h"
#include "printing/MailSecret.h"
#include "printing/MailSettings.h"
#include "printing/ReportEngine.h"
#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/FirmSettings.h"
#include "tests/printing/mail/MimeParts.h"
#include "tests/support/FirmDatabaseFixture.h"
#include "tests/support/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Rows of 130 mm on an A4 page with 10 mm margins: two rows a page.
const char* const kPagesReport = R"(<report margins="10 10 10 10">
  <data><band kind="detail" height="130"/></data>
</report>)";

// The dialogs answered from the test: the recipient typed (or kept) and the
// documents box, the compose dialog confirmed with an optional new subject.
struct ScriptedMailDialogs : MailDialogs {
    QStringList addresses; // answers in turn; the last one repeats
    bool withDocuments = false;
    bool cancelRecipient = false;
    bool cancelCompose = false;
    // Unset keeps the subject the dialog was given; an empty string would replace it with nothing.
    std::optional<QString> subject;
    QString proposed; // the address the dialog opened with
    QStringList pages;
    // Counts answers that were confirmed; a cancelled dialog leaves it as it was.
    int recipientAsked = 0;
    // Stays empty when the compose dialog is not opened, which the test of the system client
    // relies on.
    MailMessage composed;

    bool askRecipient(MailRecipient& r, const QStringList& p, MailPages) override
    {
        // Only the first call shows what the program proposed; by a repeated one the address may
        // be an earlier answer from the list.
        if (recipientAsked == 0)
            proposed = r.address;
        pages = p;
        if (cancelRecipient)
            return false;
        // With three addresses the calls take entries 0, 1, 2 and then 2 again. An empty list
        // leaves the proposed address, as if the user just pressed OK.
        if (!addresses.isEmpty())
            r.address = addresses.value(std::min<int>(recipientAsked, int(addresses.size()) - 1));
        ++recipientAsked;
        r.withDocuments = withDocuments;
        return true;
    }
    bool compose(MailMessage& m) override
    {
        if (subject)
            m.subject = *subject;
        // Recorded after the subject is replaced and before the dialog is confirmed or cancelled,
        // so a test sees the message as the user left it.
        composed = m;
        return !cancelCompose;
    }
};

// One firm database with one customer and one unsent offer, and a small report that stands in for
// the printed offer. Tests choose the number of pages with usePages, make settings with smtp and
// call send, then look at the server, the offer's state and the temporary folder.
struct OfferMailTest : FirmDatabaseFixture {
    // Declared before the engine, which holds a pointer to it, so it is destroyed after the
    // engine.
    Dataset rows;
    ReportEngine engine;
    qint64 offerId = 0;
    QString configHome;

    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        configHome = tmp.file(QStringLiteral("config"));
        // Per-user configuration goes under the test's own folder, so the tests leave the files of
        // whoever runs them alone.
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        firmSettings() = FirmSettings::defaults();
        firmSettings().name = QStringLiteral("Kovo Žďár s.r.o.");
        firm.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Email) VALUES ('Odběratel', "
                                    "'nakup@odberatel.cz')"));
        // Read right after the insert: the identity of the offer inserted next replaces this one.
        const qint64 address = firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        firm.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, AdrCislo, IDStav) VALUES "
                                    "('NB00007', :A, 0)"),
                     {{QStringLiteral("A"), address}});
        offerId = firm.scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong();
        db().adqNabidky.setQuery(&firm, QStringLiteral("SELECT * FROM Nabidky ORDER BY ID"));
        db().adqNabidky.requery();
        // send passes this dataset on, and its current row is the offer to be mailed.
        db().adqNabidky.first();
        // The settings are shared by the whole program, so they are reset before and after each
        // test.
        mailSettings() = MailSettings();
        usePages(1);
    }

    void TearDown() override
    {
        // Closed while the firm's connection still exists; the base class takes the database down
        // last.
        db().adqNabidky.close();
        mailSettings() = MailSettings();
        qunsetenv("XDG_CONFIG_HOME");
        FirmDatabaseFixture::TearDown();
    }

    // Fills the report with rowCount rows. At two rows a page, 1 row gives (1 + 1) / 2 = 1 page
    // and 5 rows give 3.
    void usePages(int rowCount)
    {
        rows = Dataset({{QStringLiteral("N"), FieldType::Integer, 0}});
        for (int i = 0; i < rowCount; ++i)
            rows.setValue(rows.appendRow(), 0, i);
        ASSERT_TRUE(engine.loadXml(kPagesReport));
        // The master is set again after each load and before layout, which counts the pages from
        // its rows.
        engine.setMaster(&rows);
        ASSERT_EQ(engine.layout(), (rowCount + 1) / 2);
    }

    // Asks the database and not the open dataset, so it shows what was really written.
    qint64 offerState()
    {
        return firm
            .scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = ") +
                    QString::number(offerId))
            .toLongLong();
    }

    // No page folder is left in TEMP/.
    bool tempIsEmpty() const
    {
        return QDir(app().tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }

    // Stores the settings for the program and also returns a copy. Tests change that copy, for
    // example to add a login, and hand it to the client; the stored settings do not follow.
    MailSettings smtp(quint16 port, SmtpSecurity security = SmtpSecurity::None)
    {
        MailSettings s;
        s.transport = MailTransport::Smtp;
        s.server = QStringLiteral("127.0.0.1");
        s.port = port;
        s.security = security;
        s.senderAddress = QStringLiteral("obchod@kovo.cz");
        s.senderName = QStringLiteral("Kovo Žďár");
        mailSettings() = s;
        return s;
    }

    // Returns 0 when the offer went out and -1 when it did not, whether by a failure or because
    // the user stopped it.
    int send(MailClient& client, ScriptedMailDialogs& dialogs, MailPages pages = MailPages::Jpeg)
    {
        return SendOfferByEmail(engine, db().adqNabidky, dialogs, client, pages);
    }
};

} // namespace

// The valid rows show that a plus sign, dots and an apostrophe are allowed. The refused ones are
// malformed, carry characters with a meaning in a header, a link or a command line, or go beyond
// ASCII.
TEST(MailAddress, AcceptsAddressesAndRefusesWhatCouldSplitAHeader)
{
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"nakup@odberatel.cz", true},
        {"jan.novak+nabidky@mail.example.com", true},
        {"o'brien@firma.ie", true},
        {"", false},
        {"nakup", false},
        {"nakup@odberatel", false}, // no dot in the domain
        {"nakup@@odberatel.cz", false},
        {"jan novak@odberatel.cz", false}, // a blank
        {"nakup@odberatel.cz\r\nBcc: vsichni@jinde.cz", false},
        {"nakup@odberatel.cz\nBcc: x@y.cz", false},
        {"nakup@odberatel.cz>, <x@y.cz", false},
        {"-oQ/tmp/x@odberatel.cz", false}, // would look like an option
        {"nakup@odberatel.cz?attach=/etc/passwd", false},
        {"jan..novak@odberatel.cz", false},
        {"nákup@odberatel.cz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidMailAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
    EXPECT_TRUE(hasLineBreak(QStringLiteral("Nabídka\r\nBcc: x@y.cz")));
    EXPECT_FALSE(hasLineBreak(QStringLiteral("Nabídka NB00007")));
}

TEST(MailAddress, PageNamesTemplatesAndTheFreeFolder)
{
    // The page number appears in the name only when there is more than one page.
    EXPECT_EQ(pagePictureName(1, 1), QStringLiteral("nabidka.jpg"));
    EXPECT_EQ(pagePictureName(1, 3), QStringLiteral("nabidka_str1.jpg"));
    EXPECT_EQ(pagePictureName(3, 3), QStringLiteral("nabidka_str3.jpg"));
    // Placeholders are found in either letter case: %cislo% is filled just like %FIRMA%.
    EXPECT_EQ(MailSettings::fillTemplate(QStringLiteral("Nabídka %cislo% od %FIRMA%"),
                                         QStringLiteral("NB00007"), QStringLiteral("Kovo")),
              QStringLiteral("Nabídka NB00007 od Kovo"));
    TempFolder tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("1"));
    QDir(tmp.path()).mkpath(QStringLiteral("2"));
    // Folders 1 and 2 are taken, so 3 is the first free number. The path comes back with a slash
    // at the end, ready for a file name.
    EXPECT_EQ(freePageFolder(tmp.path()), tmp.path() + QStringLiteral("3/"));
}

TEST_F(OfferMailTest, SettingsKeepThePasswordSealedWithTheUsersKey)
{
    MailSettings s = smtp(2525, SmtpSecurity::StartTls);
    s.user = QStringLiteral("obchod");
    s.password = QStringLiteral("Tajné-heslo 42");
    s.pages = MailPages::Pdf;
    s.subjectTemplate = QStringLiteral("Nabídka %CISLO%");
    ASSERT_TRUE(writeMailSettings(firm, s));
    ASSERT_TRUE(writeMailSettings(firm, s)); // updates, no second row
    // Both writes together leave 13 rows in the table; inserting instead of updating would have
    // left more.
    EXPECT_EQ(firm.scalar(QStringLiteral("SELECT COUNT(*) FROM Nastaveni")).toInt(), 13);
    // Row 107 holds the password, and the prefix marks the value as sealed.
    const QString stored =
        firm.scalar(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 107"))
            .toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("sb1:"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("Tajné")));
    QFile db(app().firmDatabasePath());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_FALSE(db.readAll().contains("Tajn")); // nowhere in the file

    // Everything that was written has to come back equal, the password unsealed with the key file
    // that is still in place.
    const MailSettings back = readMailSettings(firm);
    EXPECT_EQ(back.password, s.password);
    EXPECT_EQ(back.user, s.user);
    EXPECT_EQ(back.server, s.server);
    EXPECT_EQ(back.port, 2525);
    EXPECT_EQ(back.security, SmtpSecurity::StartTls);
    EXPECT_EQ(back.transport, MailTransport::Smtp);
    EXPECT_EQ(back.pages, MailPages::Pdf);
    EXPECT_EQ(back.subjectTemplate, s.subjectTemplate);
    // The key file gives group and others neither read nor write permission; the mask leaves the
    // owner's bits out of the comparison.
    EXPECT_EQ(QFileInfo(MailSecret::keyFile()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // Another user's key (or a damaged text) gives an empty password, not garbage.
    QFile::remove(MailSecret::keyFile());
    EXPECT_EQ(readMailSettings(firm).password, QString());
    // A sealed text that is damaged and a text without the prefix both give no value, so the
    // caller can tell them from an empty password.
    EXPECT_FALSE(MailSecret::unseal(QStringLiteral("sb1:AAAA")).has_value());
    EXPECT_FALSE(MailSecret::unseal(QStringLiteral("heslo")).has_value());
}

TEST_F(OfferMailTest, SendsTheOfferOverSmtpWithPagesAndDocuments)
{
    // A document in the offer's shared folder written as the program of old wrote it.
    const QString shared = app().dataFolder + QStringLiteral("Dokumenty/FIRMA1/Nabidky/") +
                           QString::number(offerId) + QLatin1Char('/');
    // The folder is named after the ID of the offer. The document row below refers to it by a
    // placeholder and a backslash, and the program has to turn both into this path.
    QDir().mkpath(shared);
    QFile doc(shared + QStringLiteral("smlouva.pdf"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    // 17 + 3000 = 3017 bytes, enough for the encoded attachment to run over many lines. The
    // comparison further down then proves that they join again without a byte changed.
    const QByteArray docBytes = QByteArray("%PDF-1.4 smlouva\n") + QByteArray(3000, '\x7f');
    doc.write(docBytes);
    doc.close();
    firm.execute(QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (:N, "
                                "'Smlouva', '%sdilena_slozka%\\smlouva.pdf')"),
                 {{QStringLiteral("N"), offerId}});

    // One row gives a single page and five rows give three, so both ways of naming the pictures
    // are sent.
    for (const int pageRows : {1, 5}) {
        SCOPED_TRACE(pageRows);
        // The first round marks the offer as sent, and a sent offer is not asked about again.
        // Without the reset and the requery the second round would go a different way.
        firm.execute(QStringLiteral("UPDATE Nabidky SET IDStav = 0"));
        db().adqNabidky.requery();
        usePages(pageRows);
        SmtpTestServer server(SmtpTestServer::Security::Plain);
        SmtpMailClient client(smtp(server.port()));
        ScriptedMailDialogs dialogs;
        dialogs.withDocuments = true;
        ui.confirmAnswers.enqueue(true); // mark it sent
        ASSERT_EQ(send(client, dialogs), 0) << ui.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(dialogs.proposed, QStringLiteral("nakup@odberatel.cz")); // from the address
        // The subject takes the full name from the firm's settings, while the From header below
        // uses the shorter sender's name from the mail settings.
        EXPECT_EQ(dialogs.composed.subject, QStringLiteral("Nabídka NB00007 - Kovo Žďár s.r.o."));
        EXPECT_EQ(client.serverReply(), QStringLiteral("250 2.0.0 Ok: queued as TEST1"));

        const QList<SmtpTestServer::Received> got = server.messages();
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].mailFrom, QStringLiteral("<obchod@kovo.cz>"));
        EXPECT_EQ(got[0].rcptTo, QStringList{QStringLiteral("<nakup@odberatel.cz>")});
        const MimeMessage mail = parseMime(got[0].data);
        EXPECT_EQ(mail.header("to"), QByteArray("<nakup@odberatel.cz>"));
        EXPECT_EQ(decodeWords(mail.header("subject")),
                  QStringLiteral("Nabídka NB00007 - Kovo Žďár s.r.o."));
        EXPECT_EQ(decodeWords(mail.header("from")), QStringLiteral("Kovo Žďár <obchod@kovo.cz>"));
        EXPECT_FALSE(mail.header("date").isEmpty());

        // The recipient dialog is shown these names, and the attachments must carry them in the
        // same order.
        const QStringList names = pageRows == 1 ? QStringList{QStringLiteral("nabidka.jpg")}
                                                : QStringList{QStringLiteral("nabidka_str1.jpg"),
                                                              QStringLiteral("nabidka_str2.jpg"),
                                                              QStringLiteral("nabidka_str3.jpg")};
        EXPECT_EQ(dialogs.pages, names);
        // Three parts for the single page, five for the three pages. The order is fixed, since the
        // checks below find the text first and the document last.
        ASSERT_EQ(mail.parts.size(), names.size() + 2); // text, pages, the document
        EXPECT_TRUE(mail.parts[0].header("content-type").startsWith("text/plain"));
        EXPECT_TRUE(QString::fromUtf8(mail.parts[0].body)
                        .contains(QStringLiteral("zasíláme nabídku NB00007")));
        for (int i = 0; i < names.size(); ++i) {
            const MimePart& page = mail.parts[i + 1];
            EXPECT_EQ(page.fileName(), names[i]);
            EXPECT_EQ(page.header("content-type"), QByteArray("image/jpeg"));
            const QImage picture = QImage::fromData(page.body, "JPEG");
            // 210 mm / 25.4 × 150 is 1240 pixels and 297 mm / 25.4 × 150 is 1754, after rounding.
            EXPECT_EQ(picture.size(), QSize(1240, 1754)); // A4 at 150 dpi
        }
        const MimePart& document = mail.parts.last();
        EXPECT_EQ(document.fileName(), QStringLiteral("smlouva.pdf"));
        EXPECT_EQ(document.header("content-type"), QByteArray("application/pdf"));
        EXPECT_EQ(document.body, docBytes);

        EXPECT_TRUE(ui.sawContaining(QStringLiteral("označit příznakem")));
        // The state changes only because the queued answer to the question was yes.
        EXPECT_EQ(offerState(), 1);
        EXPECT_TRUE(tempIsEmpty());
    }
}

TEST_F(OfferMailTest, StartTlsLoginAndOnePdfInsteadOfPictures)
{
    QString cert, key;
    ASSERT_TRUE(SmtpTestServer::makeCertificate(tmp.path(), &cert, &key));
    SmtpTestServer server(SmtpTestServer::Security::StartTls, SmtpTestServer::Behaviour::Accept,
                          cert, key);
    MailSettings s = smtp(server.port(), SmtpSecurity::StartTls);
    s.user = QStringLiteral("obchod");
    s.password = QStringLiteral("heslo-42");
    // The certificate was made for this test and no system store knows it, so the client has to be
    // told to accept it. Without this line the connection fails, as the unknown certificate case
    // of the next test shows.
    s.caFile = cert;
    SmtpMailClient client(s);
    ScriptedMailDialogs dialogs;
    // The typed address replaces the one from the customer's record, and the envelope check below
    // must show it.
    dialogs.addresses = {QStringLiteral("jiny@odberatel.cz")};
    // Three pages, so that two parts in the message prove they were joined into one file.
    usePages(5);
    ui.confirmAnswers.enqueue(false); // not marked sent this time
    ASSERT_EQ(send(client, dialogs, MailPages::Pdf), 0)
        << ui.texts().join(QLatin1Char('\n')).toStdString();
    const QList<SmtpTestServer::Received> got = server.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].encrypted);
    EXPECT_EQ(got[0].user, QStringLiteral("obchod"));
    EXPECT_EQ(got[0].password, QStringLiteral("heslo-42"));
    EXPECT_EQ(got[0].rcptTo, QStringList{QStringLiteral("<jiny@odberatel.cz>")});
    const MimeMessage mail = parseMime(got[0].data);
    ASSERT_EQ(mail.parts.size(), 2);
    EXPECT_EQ(mail.parts[1].fileName(), QStringLiteral("nabidka.pdf"));
    EXPECT_EQ(mail.parts[1].header("content-type"), QByteArray("application/pdf"));
    EXPECT_TRUE(mail.parts[1].body.startsWith("%PDF"));
    // The message went out, yet the state stays 0, because the user answered no.
    EXPECT_EQ(offerState(), 0);
    EXPECT_TRUE(tempIsEmpty());
    // The password must not turn up in anything shown to the user.
    for (const QString& text : ui.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("heslo-42")));
}

TEST_F(OfferMailTest, EveryServerFailureLeavesTheOfferAsItWas)
{
    QString cert, key;
    ASSERT_TRUE(SmtpTestServer::makeCertificate(tmp.path(), &cert, &key));
    using B = SmtpTestServer::Behaviour;
    using S = SmtpTestServer::Security;
    // Each row sets up one failure and names a piece of the text the user must see. Where the
    // server gave an answer, it is quoted after two carriage returns, the line breaks these
    // messages use.
    const struct Case {
        const char* name;
        bool serverUp;
        S security;
        B behaviour;
        bool trustCertificate;
        const char* message;
    } cases[] = {
        {"server down", false, S::Plain, B::Accept, false, "Nepodařilo se spojit se serverem SMTP"},
        {"login refused", true, S::StartTls, B::RefuseLogin, true, "odmítl přihlášení uživatele"},
        {"dropped half-way", true, S::Plain, B::DropDuringData, false, "bylo přerušeno"},
        {"recipient refused", true, S::Plain, B::RefuseRecipient, false,
         "odmítl adresu příjemce nakup@odberatel.cz.\r\rOdpověď serveru: 554 5.7.1 "
         "<nakup@odberatel.cz>: Recipient address rejected: Access denied"},
        {"message refused", true, S::Plain, B::RefuseMessage, false,
         "zprávu nepřijal.\r\rOdpověď serveru: 554 5.7.1 Message rejected as spam"},
        {"unknown certificate", true, S::StartTls, B::Accept, false,
         "Zabezpečené spojení se serverem SMTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        ui.confirmAnswers.clear();
        // Stays null when the server is meant to be down; the client then gets a port nobody
        // listens on.
        std::unique_ptr<SmtpTestServer> server;
        if (c.serverUp)
            server = std::make_unique<SmtpTestServer>(c.security, c.behaviour, cert, key);
        MailSettings s =
            smtp(server ? server->port() : SmtpTestServer::closedPort(),
                 c.security == S::StartTls ? SmtpSecurity::StartTls : SmtpSecurity::None);
        // Only the encrypted cases log in. With a login set, the client refuses a plain connection
        // before sending, and that message would hide the failure the row is about.
        if (c.security == S::StartTls) {
            s.user = QStringLiteral("obchod");
            s.password = QStringLiteral("heslo-42");
        }
        // Left out for the last row, where the same kind of server must then be refused for its
        // certificate.
        if (c.trustCertificate)
            s.caFile = cert;
        SmtpMailClient client(s);
        ScriptedMailDialogs dialogs;
        // If the question came after a failure, this yes would change the state and the check
        // below would notice.
        ui.confirmAnswers.enqueue(true); // would mark it sent
        EXPECT_EQ(send(client, dialogs), -1);
        EXPECT_TRUE(ui.sawContaining(QString::fromUtf8(c.message)))
            << ui.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ui.sawContaining(QStringLiteral("E-mail nebyl odeslán.")));
        EXPECT_FALSE(ui.sawContaining(QStringLiteral("označit příznakem")));
        for (const QString& text : ui.texts())
            EXPECT_FALSE(text.contains(QStringLiteral("heslo-42")));
        if (server) {
            // Also holds for the connection dropped half-way: a message that was not completed
            // does not count as received.
            EXPECT_TRUE(server->messages().isEmpty());
        }
        EXPECT_EQ(offerState(), 0);
        EXPECT_TRUE(tempIsEmpty());
    }
}

TEST_F(OfferMailTest, HeaderInjectionGetsNowhere)
{
    // One server serves the whole test, so the counts and the transcript at the end cover all the
    // attempts together.
    SmtpTestServer server(SmtpTestServer::Security::Plain);
    {
        // A line break in the address: asked again until a good one is typed.
        SmtpMailClient client(smtp(server.port()));
        ScriptedMailDialogs dialogs;
        // The first answer has a line break and the second is empty. Each brings a warning and a
        // new question, so the third answer is the one that is used.
        dialogs.addresses = {QStringLiteral("nakup@odberatel.cz\r\nBcc: vsichni@jinde.cz"),
                             QString(), QStringLiteral("nakup@odberatel.cz")};
        ASSERT_EQ(send(client, dialogs), 0);
        EXPECT_EQ(dialogs.recipientAsked, 3);
        EXPECT_EQ(ui.texts(Ui::MessageKind::Warning)
                      .count(QStringLiteral("Zadejte platnou e-mailovou adresu.")),
                  2);
    }
    {
        // A line break in the subject or the sender's name: nothing is sent.
        ui.clear();
        ui.confirmAnswers.clear();
        ScriptedMailDialogs dialogs;
        // Put in through the compose dialog, so the check has to come after the user's last edit.
        dialogs.subject = QStringLiteral("Nabídka\r\nBcc: vsichni@jinde.cz");
        SmtpMailClient client(smtp(server.port()));
        EXPECT_EQ(send(client, dialogs), -1);
        MailSettings named = smtp(server.port());
        // Changed only in the client's copy, which shows that the client's own settings are
        // checked as well.
        named.senderName = QStringLiteral("Kovo\nBcc: vsichni@jinde.cz");
        SmtpMailClient namedClient(named);
        ScriptedMailDialogs plain;
        EXPECT_EQ(send(namedClient, plain), -1);
        EXPECT_EQ(ui.texts(Ui::MessageKind::Warning)
                      .count(QStringLiteral("Předmět e-mailu ani jméno odesílatele nesmí obsahovat "
                                            "konec řádku.")),
                  2);
    }
    // The one message is from the first block; the two refused attempts added none.
    EXPECT_EQ(server.messages().size(), 1);
    // The transcript holds the conversation itself, so this also covers an address that was sent
    // but then turned down.
    EXPECT_FALSE(server.transcript().contains("vsichni@jinde.cz"));
    // A login is never sent over an unprotected connection.
    ui.clear();
    // smtp uses no encryption by default; adding a user and password is what makes the client
    // stop.
    MailSettings login = smtp(server.port());
    login.user = QStringLiteral("obchod");
    login.password = QStringLiteral("heslo-42");
    SmtpMailClient loginClient(login);
    ScriptedMailDialogs dialogs;
    EXPECT_EQ(send(loginClient, dialogs), -1);
    EXPECT_TRUE(ui.sawContaining(QStringLiteral("nezabezpečeným spojením neposílá")));
    EXPECT_FALSE(server.transcript().contains("AUTH"));
    EXPECT_TRUE(tempIsEmpty());
}

TEST_F(OfferMailTest, MissingDocumentCancelledDialogsAndNoTempFolder)
{
    SmtpTestServer server(SmtpTestServer::Security::Plain);
    firm.execute(QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (:N, "
                                "'Výkres', '/nikde/vykres.pdf')"),
                 {{QStringLiteral("N"), offerId}});
    const QString question = QStringLiteral("Soubor /nikde/vykres.pdf neexistuje a nebude tedy "
                                            "připojen k e-mailu. Chcete pokračovat ?");
    {
        SmtpMailClient client(smtp(server.port()));
        ScriptedMailDialogs dialogs;
        // The attached documents are looked at only when the user ticked the box in the recipient
        // dialog.
        dialogs.withDocuments = true;
        ui.confirmAnswers.enqueue(false); // do not go on without it
        // Refusing to go on without the file ends the whole sending, not just this attachment.
        EXPECT_EQ(send(client, dialogs), -1);
        EXPECT_TRUE(ui.saw(question));
        EXPECT_TRUE(server.messages().isEmpty());
    }
    {
        ui.clear();
        ui.confirmAnswers.clear();
        SmtpMailClient client(smtp(server.port()));
        ScriptedMailDialogs dialogs;
        dialogs.withDocuments = true;
        // The answers are taken in the order of the questions: first whether to continue, then
        // whether to mark the offer as sent.
        ui.confirmAnswers << true << false; // go on without it; do not mark
        EXPECT_EQ(send(client, dialogs), 0);
        ASSERT_EQ(server.messages().size(), 1);
        EXPECT_EQ(parseMime(server.messages()[0].data).parts.size(), 2); // text and the page
    }
    // The first round cancels the recipient dialog and the second the compose dialog; both must
    // return -1 and clean up the page folder.
    for (const bool cancelCompose : {false, true}) {
        SmtpMailClient client(smtp(server.port()));
        ScriptedMailDialogs dialogs;
        dialogs.cancelRecipient = !cancelCompose;
        dialogs.cancelCompose = cancelCompose;
        EXPECT_EQ(send(client, dialogs), -1);
    }
    // Still the one message from the block that went on without the document.
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(offerState(), 0);
    EXPECT_TRUE(tempIsEmpty());

    // The offer deleted meanwhile (by another workstation): nothing is sent.
    ui.clear();
    // The dataset was loaded earlier and still has the row, so the program must ask the database
    // again before sending.
    firm.execute(QStringLiteral("DELETE FROM Nabidky"));
    {
        SmtpMailClient client(smtp(server.port()));
        ScriptedMailDialogs dialogs;
        EXPECT_EQ(send(client, dialogs), -1);
        EXPECT_TRUE(ui.saw(QStringLiteral("Nabídka NB00007 již neexistuje, e-mail nebude "
                                          "odeslán.")));
    }
    // A temporary folder that cannot be made.
    ui.clear();
    // A plain file takes the place of the temporary folder, and no folder can be created beneath a
    // file.
    const QString blocked = tmp.file(QStringLiteral("soubor"));
    QFile(blocked).open(QIODevice::WriteOnly);
    app().tempFolder = blocked + QLatin1Char('/');
    SmtpMailClient client(smtp(server.port()));
    ScriptedMailDialogs dialogs;
    EXPECT_EQ(send(client, dialogs), -1);
    EXPECT_TRUE(ui.saw(QStringLiteral("Chyba : nelze vytvořit dočasný adresář ") + blocked +
                       QStringLiteral("/1/")));
    // The page folder is made before the first dialog, so the user is not asked for an address in
    // vain.
    EXPECT_EQ(dialogs.recipientAsked, 0);
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(OfferMailTest, SystemMailClientGetsAnArgumentListAndTheUserSaysWhetherItWent)
{
    // A stand-in for xdg-email: records its arguments and the files it saw, exits
    // with the code given.
    const QString log = tmp.file(QStringLiteral("args.txt"));
    const QString script = tmp.file(QStringLiteral("xdg-email"));
    // Each argument goes on a line of its own, followed by EXISTS when it names a file. The log is
    // overwritten by each run. Closing the file first matters, as Linux will not run a script that
    // is still open for writing.
    const auto writeScript = [&](int code) {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                               "[ -f \"$a\" ] && echo EXISTS; done > '%1'\nexit %2\n")
                    .arg(log)
                    .arg(code)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The result and the state are separate: with exit code 0 and the answer no, the call still
    // returns 0 but the offer stays unsent. For codes 3 and 4 the queued answers must make no
    // difference.
    const struct Case {
        int exitCode;
        bool answer; // "Byla nabídka odeslána?"
        int result;
        qint64 state;
        const char* message;
    } cases[] = {
        {0, true, 0, 1, "Byla nabídka odeslána?"},
        {0, false, 0, 0, "Byla nabídka odeslána?"},
        {3, true, -1, 0, "V systému není nastaven žádný poštovní klient"},
        {4, true, -1, 0, "skončil s kódem 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        ui.clear();
        // Answers a case did not use would otherwise be taken by the next one; after a no to the
        // first question the second is still waiting.
        ui.confirmAnswers.clear();
        firm.execute(QStringLiteral("UPDATE Nabidky SET IDStav = 0"));
        db().adqNabidky.requery();
        writeScript(c.exitCode);
        SystemMailClient client(script);
        ScriptedMailDialogs dialogs;
        ui.confirmAnswers << c.answer << true; // sent?; mark it sent
        EXPECT_EQ(send(client, dialogs), c.result);
        EXPECT_TRUE(ui.sawContaining(QString::fromUtf8(c.message)))
            << ui.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(offerState(), c.state);
        EXPECT_TRUE(dialogs.composed.to.isEmpty()); // the client composes itself
        // The log reads "--attach", the path, "EXISTS" and the address, one line each. It is split
        // at line ends, so the last element is empty.
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        ASSERT_GE(args.size(), 4);
        EXPECT_EQ(args[0], QStringLiteral("--attach"));
        // The folder is number 1 in each round, because the one before has been removed again.
        EXPECT_TRUE(args[1].endsWith(QStringLiteral("/1/nabidka.jpg"))) << args[1].toStdString();
        EXPECT_EQ(args[2], QStringLiteral("EXISTS")); // the file was there for the client
        // The address is an argument by itself, not part of a command line put together as text.
        EXPECT_EQ(args[3], QStringLiteral("nakup@odberatel.cz"));
        EXPECT_TRUE(tempIsEmpty());
    }
    // An offer sent before: no question, the client's files stay until the user is done.
    ui.clear();
    ui.confirmAnswers.clear();
    // The dataset is read again so that the program sees state 1 before it starts.
    firm.execute(QStringLiteral("UPDATE Nabidky SET IDStav = 1"));
    db().adqNabidky.requery();
    writeScript(0);
    {
        SystemMailClient client(script);
        ScriptedMailDialogs dialogs;
        EXPECT_EQ(send(client, dialogs), 0);
        // The whole list is compared, so one extra question would fail the test.
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Dokončete odeslání e-mailu v poštovním "
                                                         "klientu a potom klepněte na OK.")});
        EXPECT_TRUE(tempIsEmpty());
    }
    // No such program.
    ui.clear();
    // Nothing exists at this path, so the program cannot be started at all, unlike the scripts
    // above that start and return a code.
    SystemMailClient missing(tmp.file(QStringLiteral("neni-xdg-email")));
    ScriptedMailDialogs dialogs;
    EXPECT_EQ(send(missing, dialogs), -1);
    EXPECT_TRUE(ui.sawContaining(QStringLiteral("Nainstalujte balíček xdg-utils")));
    EXPECT_TRUE(tempIsEmpty());
}
