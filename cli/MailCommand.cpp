/*
 * Mails one offer to one address with nobody at the keyboard. The options are checked first and
 * the firm is opened next, because the report registry and the offer's row are read after that. A
 * report is then chosen and loaded, the offer's row fills the print tables, and the laid-out
 * engine goes to SendOfferByEmail with a dialogs object that answers from the command line. The
 * exit code is 2 for options that do not fit, 1 for a failure in a later step and 0 once the
 * message was sent.
 */
#include "cli/MailCommand.h"

#include "printing/MailClient.h"
#include "printing/MailSettings.h"
#include "printing/OfferMail.h"
#include "printing/OfferPrintData.h"
#include "printing/PrintJob.h"
#include "printing/ReportEngine.h"
#include "printing/ReportRegistry.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "store/Paths.h"
#include "store/Ui.h"

#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

void out(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
}

// Passes the text through displayText first, while out prints its text as it is.
void fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", displayText(text).toUtf8().constData());
}

// The recipient and the documents come from the command line; subject and text
// from the settings' templates.
class CommandLineMailDialogs : public MailDialogs {
public:
    CommandLineMailDialogs(QString to, bool documents) : m_to(std::move(to)), m_documents(documents)
    {
    }
    bool askRecipient(MailRecipient& recipient, const QStringList& pages, MailPages) override
    {
        // Only the first call gets an answer; a caller that asks again gets false instead of the
        // same address once more.
        if (m_asked) // the address was refused: nobody can type another one
            return false;
        m_asked = true;
        recipient.address = m_to;
        recipient.withDocuments = m_documents;
        m_pages = pages;
        return true;
    }
    bool compose(MailMessage& message) override
    {
        // Approves the message as it came. The list appears ahead of the "server:" and "sent:"
        // lines, which wait until SendOfferByEmail has returned.
        for (const MailAttachment& a : message.attachments)
            out(QStringLiteral("attachment: ") + a.name + QStringLiteral(" (") + a.mimeType +
                QLatin1Char(')'));
        return true;
    }

private:
    QString m_to;
    bool m_documents;
    bool m_asked = false;
    QStringList m_pages;
};

} // namespace

int MailCommand(const QStringList& args, const std::function<bool()>& openFirm)
{
    QString offer, to, report;
    bool documents = false;
    bool pdf = false;
    // The test for a following argument is part of each value option's condition, so a value
    // option standing last is reported as unknown.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--documents")) {
            documents = true;
        } else if (a == QLatin1String("--pdf")) {
            pdf = true;
        } else if (i + 1 < args.size() && a == QLatin1String("--offer")) {
            offer = args[++i].trimmed();
        } else if (i + 1 < args.size() && a == QLatin1String("--to")) {
            to = args[++i];
        } else if (i + 1 < args.size() && a == QLatin1String("--report")) {
            report = args[++i].trimmed();
        } else {
            fail(QStringLiteral("Neznámý parametr příkazu mail: ") + a);
            return 2;
        }
    }
    if (offer.isEmpty() || to.isEmpty()) {
        fail(QStringLiteral("Použití: tarvel-cli --firm FIRMA mail --offer DOKLAD --to ADRESA "
                            "[--report SOUBOR] [--documents] [--pdf]"));
        return 2;
    }
    if (!openFirm())
        return 1;

    // The offer report: the one named, else the default of the offers' print.
    ReportRegistry registry;
    registry.open(1, QStringLiteral("TypSest=1"));
    // The shortened name also goes to entryOfFile: "Nabidka.pts" is looked up as "Nabidka".
    if (report.endsWith(QLatin1String(".PTS"), Qt::CaseInsensitive))
        report.chop(4); // the message names the report without its extension
    std::optional<ReportEntry> entry;
    if (const ReportEntry* current = registry.currentEntry())
        entry = *current;
    if (!report.isEmpty()) {
        // Overwrites the default even with nothing, so an unknown report name ends the run instead
        // of sending the default report.
        entry = registry.entryOfFile(report);
        if (!entry) {
            fail(QStringLiteral("Sestava ") + report +
                 QStringLiteral(" není tiskovou sestavou nabídky."));
            return 1;
        }
    }
    if (!entry) {
        fail(QStringLiteral("Není k dispozici žádná tisková sestava nabídky."));
        return 1;
    }
    const QString file = registry.fileOf(*entry);
    if (!QFileInfo(resolvePathCase(file)).isFile()) {
        fail(missingReportMessage(file, entry->original));
        return 1;
    }
    ReportEngine engine;
    if (!engine.load(resolvePathCase(file))) {
        fail(engine.errorText());
        return 1;
    }
    engine.setReportName(entry->nazev);

    Dataset offers =
        db().agenda.query(QStringLiteral("SELECT * FROM Nabidky WHERE Doklad = :Doklad"),
                          {{QStringLiteral("Doklad"), offer}});
    // A missing offer is noticed here and not at the query: a non-zero result is reported as an
    // offer that does not exist.
    if (FillOfferPrintData(offers, 0, offerPrintTables()) != 0) {
        fail(QStringLiteral("Nabídka ") + offer + QStringLiteral(" neexistuje."));
        return 1;
    }
    offers.first();
    BindPrintData(engine, 1, 1, false);
    engine.layout();

    MailSettings settings = mailSettings();
    // Changed in the local copy only, and before the client is built from it; this command uses
    // SMTP whatever transport the settings name.
    settings.transport = MailTransport::Smtp;
    SmtpMailClient client(settings);
    CommandLineMailDialogs dialogs(to, documents);
    const int rc = SendOfferByEmail(engine, offers, dialogs, client,
                                    pdf ? MailPages::Pdf : settings.pages, SentMark::WithoutAsking);
    // Printed before rc is looked at, so the server's answer to a refused message is shown too.
    if (!client.serverReply().isEmpty())
        out(QStringLiteral("server: ") + client.serverReply());
    if (rc != 0)
        return 1;
    out(QStringLiteral("sent: ") + offer);
    return 0;
}
