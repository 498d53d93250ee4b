// tarvel-cli mail: the demonstration firm's offer sent to the tests' own SMTP
// server; a refused message, a bad address and an unknown offer exit 1 and leave
// the offer as it was.
#include "printing/MailSettings.h"
#include "store/Connection.h"
#include "tests/printing/mail/MimeParts.h"
#include "tests/support/CliRun.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <gtest/gtest.h>

namespace {

} // namespace

TEST(MailCli, SendsTheOfferAndFailsClearly)
{
    TempFolder tmp;
    ScriptedUi ui;
    const QString data = tmp.file(QStringLiteral("data"));
    // init creates the data folder with DEMO.MDB in it, which everything below opens.
    ASSERT_EQ(runCli({QStringLiteral("--data"), data, QStringLiteral("init")}).code, 0);
    const QString firm = data + QStringLiteral("/DEMO.MDB");
    // Run after the server is up, because its port is known only then. It also puts all offers
    // back to state 0, so each case starts unsent. The connection lives only inside the lambda and
    // is gone before the command opens the same file.
    const auto setMail = [&](quint16 port) {
        Connection demo;
        demo.open(firm);
        MailSettings s;
        s.transport = MailTransport::SystemClient; // the command sends over SMTP anyway
        s.server = QStringLiteral("127.0.0.1");
        s.port = port;
        s.security = SmtpSecurity::None;
        s.senderAddress = QStringLiteral("obchod@demo.cz");
        ASSERT_TRUE(writeMailSettings(demo, s));
        demo.execute(QStringLiteral("UPDATE Nabidky SET IDStav = 0"));
    };
    // Reads the state through a new connection, so it sees what the command wrote to the file.
    const auto state = [&] {
        Connection demo;
        demo.open(firm);
        return demo.scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE Doklad = 'NB99001'"))
            .toInt();
    };
    {
        Connection demo;
        demo.open(firm);
        demo.execute(QStringLiteral("INSERT INTO Nabidky (Doklad, Popis, AdrNazev, SazDPHZakl, "
                                    "SazDPHSniz, Celkem, IDStav) VALUES ('NB99001', 'Zkouška', "
                                    "'Odběratel', 21, 12, 121, 0)"));
    }
    // The folder and the firm stand before the subcommand; each case adds only the options of mail
    // itself.
    const QStringList base = {QStringLiteral("--data"), data, QStringLiteral("--firm"),
                              QStringLiteral("DEMO"), QStringLiteral("mail")};
    {
        // A new server for each block starts with no messages, so the counts below belong to one
        // run of the command.
        SmtpTestServer server(SmtpTestServer::Security::Plain);
        setMail(server.port());
        const CliResult r = runCli(
            base + QStringList{QStringLiteral("--offer"), QStringLiteral("NB99001"),
                               QStringLiteral("--to"), QStringLiteral("nakup@odberatel.cz")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("attachment: nabidka.jpg (image/jpeg)")))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("server: 250 2.0.0 Ok: queued as TEST1")));
        ASSERT_EQ(server.messages().size(), 1);
        // The angle brackets belong to the SMTP envelope address and are kept by the test server.
        EXPECT_EQ(server.messages()[0].rcptTo, QStringList{QStringLiteral("<nakup@odberatel.cz>")});
        const MimeMessage mail = parseMime(server.messages()[0].data);
        ASSERT_EQ(mail.parts.size(), 2);
        // Part 0 is the text of the message, part 1 the page. Decoding the picture shows that it
        // arrived whole, which its name and type alone would not.
        EXPECT_FALSE(QImage::fromData(mail.parts[1].body, "JPEG").isNull());
        // The command marks the offer as sent when the server has accepted the message.
        EXPECT_EQ(state(), 1);
    }
    {
        SmtpTestServer server(SmtpTestServer::Security::Plain);
        setMail(server.port());
        const CliResult r =
            runCli(base + QStringList{QStringLiteral("--offer"), QStringLiteral("NB99001"),
                                      QStringLiteral("--to"), QStringLiteral("nakup@odberatel.cz"),
                                      QStringLiteral("--pdf")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("attachment: nabidka.pdf (application/pdf)")));
        ASSERT_EQ(server.messages().size(), 1);
        // value(1) gives an empty part when there is no attachment, so the check fails instead of
        // reading past the list.
        EXPECT_TRUE(parseMime(server.messages()[0].data).parts.value(1).body.startsWith("%PDF"));
    }
    // The three cases stop at different points: the server turns the message down, the address
    // contains a line break, or the offer number is not in the table.
    const struct Case {
        SmtpTestServer::Behaviour behaviour;
        const char* offer;
        const char* to;
        const char* message;
    } failures[] = {
        {SmtpTestServer::Behaviour::RefuseMessage, "NB99001", "nakup@odberatel.cz",
         "zprávu nepřijal"},
        {SmtpTestServer::Behaviour::Accept, "NB99001", "nakup@odberatel.cz\nBcc: x@jinde.cz",
         "Zadejte platnou e-mailovou adresu."},
        {SmtpTestServer::Behaviour::Accept, "NB09999", "nakup@odberatel.cz",
         "Nabídka NB09999 neexistuje."},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.message);
        SmtpTestServer server(SmtpTestServer::Security::Plain, c.behaviour);
        setMail(server.port());
        const CliResult r =
            runCli(base + QStringList{QStringLiteral("--offer"), QString::fromUtf8(c.offer),
                                      QStringLiteral("--to"), QString::fromUtf8(c.to)});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // Holds for the refused message too: the server had the conversation but lists no message
        // from it.
        EXPECT_TRUE(server.messages().isEmpty());
        // setMail wrote 0 just before the run, so a 1 here would mean that a failed command marked
        // the offer.
        EXPECT_EQ(state(), 0);
    }
    // The temporary page folders are gone (TEMP/ beside the program).
    QDirIterator pages(builtProgramFolder() + QStringLiteral("TEMP"), {QStringLiteral("nabidka*")},
                       QDir::Files, QDirIterator::Subdirectories);
    // The text after << is evaluated only when the check fails, so next() is not called on an
    // iterator with nothing left.
    EXPECT_FALSE(pages.hasNext()) << pages.next().toStdString();
}
