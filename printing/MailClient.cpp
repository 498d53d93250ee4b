/*
 * Sends a mail message in one of two ways, chosen by makeMailClient from the settings: by starting
 * a mail program with the recipient and attachments, or by talking to an SMTP server through
 * libcurl. The SMTP way checks settings and message first, then builds the envelope, headers and
 * MIME parts, and runs the transfer while onDebug collects the server's answers, from which the
 * error text is chosen. Both ways show their own error or warning before they return Failed, so
 * the caller need not add one. Both call processEvents while they wait, so other program events
 * can run before send returns.
 */
#include "printing/MailClient.h"

#include "store/Ui.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <curl/curl.h>

namespace {

// A fragment for the middle or end of a sentence: it has no leading space and no full stop, so the
// texts around it supply them.
const QString kWhereToSetUp = QStringLiteral(
    "v nastavení programu (Ostatní - Nastavení programu - Globální nastavení - E-mail)");

// A header value: plain when it is printable ASCII, else RFC 2047 encoded words of
// UTF-8 (each at most 75 characters, cut between characters).
QByteArray headerText(const QString& text)
{
    // One character outside 0x20 to 0x7e makes the whole text encoded: "Nabídka" becomes
    // "=?UTF-8?B?TmFiw61ka2E=?=". An empty text counts as plain and stays empty.
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain)
        return text.toLatin1();
    QByteArray out;
    QString chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Mail readers drop the white space between neighbouring encoded words, so this separator
        // does not show up in the text.
        if (!out.isEmpty())
            out += ' ';
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString next = text.at(i);
        // Both halves of a surrogate pair travel together; converted apart, neither would give a
        // valid UTF-8 character.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            next += text.at(++i);
        // 45 bytes make 60 Base64 characters, and with the 12 of "=?UTF-8?B?" and "?=" a word has
        // 72. A 46th byte would need 64 + 12 = 76, over the limit of 75.
        if ((chunk + next).toUtf8().size() > 45)
            flush();
        chunk += next;
    }
    flush();
    return out;
}

// These deleters let unique_ptr release libcurl objects with the function that belongs to each, on
// the early returns of send too.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// What the server answered during one sending.
struct ServerAnswers {
    QString last;    // its last answer line
    QString command; // the command word of the program's last command ("RCPT")
    QString refusal; // its first answer of 4xx or 5xx, and the command it answered
    QString refusedCommand;
};

// Keeps the server's answers. Of the lines the program sends only a known command
// word is kept (MAIL, RCPT, DATA ...), so nothing of the login is kept or shown.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    // This is the pointer given as CURLOPT_DEBUGDATA.
    auto& answers = *static_cast<ServerAnswers*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        const QByteArray word = line.left(line.indexOf(' ')).toUpper();
        // Cleared first, so that after a line with no known word a refusal is not blamed on an
        // earlier command.
        answers.command.clear();
        for (const char* known :
             {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "RSET", "QUIT"})
            if (word == known)
                answers.command = QString::fromLatin1(known);
    } else if (type == CURLINFO_HEADER_IN) {
        // The data is not zero-terminated, hence the explicit size.
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (line.isEmpty())
            return 0;
        answers.last = line;
        // Only the first refusal is kept, with the command before it: if a 550 to RCPT is followed
        // by a 2xx line, last moves on but refusal still holds the 550.
        if (answers.refusal.isEmpty() && (line.startsWith(u'4') || line.startsWith(u'5'))) {
            answers.refusal = line;
            answers.refusedCommand = answers.command;
        }
    }
    return 0;
}

int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // curl_easy_perform blocks its caller, and libcurl calls this regularly meanwhile, which gives
    // the user interface its turn. A non-zero result would abort the transfer.
    ui().processEvents();
    return 0;
}

// Checks the characters, not whether the host exists. The host is pasted into a URL, so "/", "@"
// and, outside a bracketed IPv6 address, ":" must not get in; a host typed with its port, as
// "server:587", is therefore rejected.
bool isValidHost(const QString& host)
{
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[[0-9A-Fa-f:.]+\\]$"));
    return name.match(host).hasMatch() || ipv6.match(host).hasMatch();
}

} // namespace

// Either character alone counts, not just the pair. The SMTP way uses it on the subject and the
// sender name, which go into header lines.
bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool isValidMailAddress(const QString& address)
{
    // Letters, digits and ". _ + ' -" before the "@" (not starting with "." or "-"),
    // a domain of labels with a final label of letters: nothing that could end an
    // address, start a header or an option, or add a mailto: field.
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9_+'][A-Za-z0-9._+'-]*@([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\\.)+"
        "[A-Za-z]{2,}$"));
    // The pattern allows repeated dots before the "@", so ".." needs its own test.
    return address.size() <= 254 && pattern.match(address).hasMatch() &&
           !address.contains(QLatin1String(".."));
}

// The type is judged from the last suffix alone, without opening the file: "Foto.JPG" gives
// image/jpeg, while "data.tar.gz" or a name without a suffix gives application/octet-stream. A
// missing file is not noticed here.
MailAttachment attachmentFor(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    static const QHash<QString, QString> types{
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("rtf"), QStringLiteral("application/rtf")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xlsx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("odt"), QStringLiteral("application/vnd.oasis.opendocument.text")},
        {QStringLiteral("ods"), QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")},
    };
    return {path, info.fileName(), types.value(suffix, QStringLiteral("application/octet-stream"))};
}

// ---- the system mail client

MailOutcome SystemMailClient::send(const MailMessage& message)
{
    QStringList args;
    // Each path is an argument of its own and no shell is involved, so spaces need no quoting. Two
    // attachments give --attach, path, --attach, path, recipient.
    for (const MailAttachment& a : message.attachments)
        args << QStringLiteral("--attach") << a.path;
    args << message.to;

    // The process lives on while the client's compose window keeps it waiting.
    auto* process = new QProcess;
    process->setProgram(m_program);
    process->setArguments(args);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    // Waits up to 10 seconds for the start itself, without processing events.
    if (!process->waitForStarted(10000)) {
        delete process;
        ui().error(QStringLiteral("Poštovního klienta nelze spustit: program \"") + m_program +
                   QStringLiteral("\" nebyl nalezen.\r\rNainstalujte balíček xdg-utils, nebo ") +
                   kWhereToSetUp + QStringLiteral(" zvolte odesílání přes server SMTP."));
        return MailOutcome::Failed;
    }
    // xdg-email returns once the client took the message; some clients keep it
    // until their window closes, which counts as started.
    for (int waited = 0; waited < 15000 && process->state() != QProcess::NotRunning;
         waited += 100) {
        process->waitForFinished(100);
        ui().processEvents();
    }
    if (process->state() != QProcess::NotRunning) {
        // Deleting a running QProcess would kill the program, so the object frees itself once the
        // program ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return MailOutcome::Started;
    }
    // After a crash the exit code means nothing, so -1 stands in for it and leads to the general
    // message below. It has to be read before the delete.
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    delete process;
    if (code == 0)
        return MailOutcome::Started;
    // xdg-email ends with 3 when it finds no tool it could use, which calls for advice different
    // from other failures.
    if (code == 3) {
        ui().error(QStringLiteral(
                       "V systému není nastaven žádný poštovní klient, e-mail nelze připravit."
                       "\r\rNastavte v systému výchozí poštovní program (např. Thunderbird nebo "
                       "Evolution), nebo ") +
                   kWhereToSetUp + QStringLiteral(" zvolte odesílání přes server SMTP."));
        return MailOutcome::Failed;
    }
    ui().error(QStringLiteral("Poštovní klient nepřevzal e-mail (program \"") + m_program +
               QStringLiteral("\" skončil s kódem ") + QString::number(code) +
               QStringLiteral(")."));
    return MailOutcome::Failed;
}

// ---- SMTP

MailOutcome SmtpMailClient::send(const MailMessage& message)
{
    const MailSettings& s = m_settings;
    // Emptied before the checks, so that a message refused by them does not leave the answer from
    // an earlier sending.
    m_reply.clear();
    const QString host = s.server.trimmed();
    // From here to the creation of the curl handle no server is contacted; the first check that
    // fails ends the sending.
    if (host.isEmpty() || !isValidHost(host)) {
        ui().warning(QStringLiteral("Zadejte platnou adresu serveru SMTP ") + kWhereToSetUp +
                     QStringLiteral("."));
        return MailOutcome::Failed;
    }
    if (!isValidMailAddress(s.senderAddress.trimmed())) {
        ui().warning(QStringLiteral("Zadejte platnou e-mailovou adresu odesílatele ") +
                     kWhereToSetUp + QStringLiteral("."));
        return MailOutcome::Failed;
    }
    if (!isValidMailAddress(message.to)) {
        ui().warning(QStringLiteral("Zadejte platnou e-mailovou adresu."));
        return MailOutcome::Failed;
    }
    if (hasLineBreak(message.subject) || hasLineBreak(s.senderName)) {
        ui().warning(QStringLiteral("Předmět e-mailu ani jméno odesílatele nesmí obsahovat "
                                    "konec řádku."));
        return MailOutcome::Failed;
    }
    // An empty user is allowed with this setting: the mail then goes out without a login.
    if (!s.user.isEmpty() && s.security == SmtpSecurity::None) {
        ui().warning(QStringLiteral("Heslo k serveru SMTP se nezabezpečeným spojením neposílá. "
                                    "Zvolte zabezpečení STARTTLS nebo TLS ") +
                     kWhereToSetUp + QStringLiteral("."));
        return MailOutcome::Failed;
    }

    // Runs once, at the first sending that gets this far. The result is remembered, so a failed
    // initialisation fails later sendings too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, CurlDeleter> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) {
        ui().error(QStringLiteral("E-mail nelze odeslat: knihovnu pro odesílání se nepodařilo "
                                  "spustit."));
        return MailOutcome::Failed;
    }
    CURL* c = curl.get();
    const QByteArray url =
        (s.security == SmtpSecurity::Tls ? QByteArray("smtps://") : QByteArray("smtp://")) +
        host.toLatin1() + ':' + QByteArray::number(s.port);
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(s.caFile.trimmed());
    // The bracketed form serves both the SMTP envelope and the From and To headers.
    const QByteArray from = '<' + s.senderAddress.trimmed().toLatin1() + '>';
    const QByteArray to = '<' + message.to.toLatin1() + '>';
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // Gives up when less than 1 byte per second moves for 60 seconds. There is no limit on the
    // total time, so a large attachment may take as long as it keeps moving.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // CURLUSESSL_ALL makes the upgrade compulsory: if the server does not offer it, the transfer
    // ends with CURLE_USE_SSL_FAILED instead of going on unencrypted.
    if (s.security == SmtpSecurity::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Set only when given, as it replaces libcurl's default certificate bundle.
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    // libcurl keeps just the pointer to a list, so the recipients, like the headers and the MIME
    // parts below, must live until the transfer is over.
    std::unique_ptr<curl_slist, SlistDeleter> recipients(
        curl_slist_append(nullptr, to.constData()));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    const QByteArray senderDomain =
        s.senderAddress.trimmed().section(QLatin1Char('@'), 1).toLatin1();
    // Only the message's own headers are listed; libcurl adds the MIME ones from the parts.
    // Without a sender name, From is the bare address in brackets.
    const QByteArray headerLines[] = {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + (s.senderName.trimmed().isEmpty()
                        ? from
                        : headerText(s.senderName.trimmed()) + ' ' + from),
        "To: " + to,
        "Subject: " + headerText(message.subject),
        "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
            senderDomain + '>',
    };
    curl_slist* headerList = nullptr;
    // curl_slist_append copies the line and returns the head of the list, which is new for the
    // first line, so the result must be stored.
    for (const QByteArray& line : headerLines)
        headerList = curl_slist_append(headerList, line.constData());
    std::unique_ptr<curl_slist, SlistDeleter> headers(headerList);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    QString bodyText = message.body;
    // Brings mixed line ends to CRLF: "a\r\nb\rc" turns into "a\nb\nc" and then "a\r\nb\r\nc". The
    // pair has to go first, or its "\r" would become a second line break.
    bodyText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    bodyText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    bodyText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray body = bodyText.toUtf8();
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    // Keeps accented text within 7-bit characters and short lines for the transport.
    curl_mime_encoder(text, "quoted-printable");
    for (const MailAttachment& a : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // Reports an unreadable file at once, so one bad attachment stops the mail before the
        // server is contacted. The content itself is read during the transfer.
        if (curl_mime_filedata(part, QFile::encodeName(a.path).constData()) != CURLE_OK) {
            ui().error(QStringLiteral("Přílohu ") + a.path +
                       QStringLiteral(" nelze přečíst, e-mail nebyl odeslán."));
            return MailOutcome::Failed;
        }
        // Comes after curl_mime_filedata, which sets a file name of its own from the path; this
        // one replaces it.
        curl_mime_filename(part, headerText(a.name).constData());
        curl_mime_type(part, a.mimeType.toLatin1().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L); // for the server's answers only (onDebug)
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    ServerAnswers answers;
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &answers);
    // Progress reporting is off by default, and without this line onProgress would not be called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);

    const CURLcode rc = curl_easy_perform(c);
    long code = 0;
    // For SMTP this is the last reply code received; it stays 0 when the server never answered.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    m_reply = answers.last;
    // Both conditions are required: a transfer without an error and a final 2xx code. m_reply then
    // holds the last answer line.
    if (rc == CURLE_OK && code >= 200 && code < 300)
        return MailOutcome::Sent;
    // After a failure the first refusal tells more than the last line, so it takes its place.
    // Without one the last line stays, possibly empty.
    if (!answers.refusal.isEmpty())
        m_reply = answers.refusal;

    const QString server = host + QLatin1Char(':') + QString::number(s.port);
    // Empty when the server said nothing, so the messages can append it without a test.
    const QString answer =
        m_reply.isEmpty() ? QString() : QStringLiteral("\r\rOdpověď serveru: ") + m_reply;
    const QString notSent = QStringLiteral("\r\rE-mail nebyl odeslán.");
    // A server that refused the recipient or the sender said so: its answer is the
    // reason, whatever the transfer reports after it.
    if (answers.refusedCommand == QLatin1String("RCPT")) {
        ui().error(QStringLiteral("Server SMTP ") + server +
                   QStringLiteral(" odmítl adresu příjemce ") + message.to + QLatin1Char('.') +
                   answer + notSent);
        return MailOutcome::Failed;
    }
    if (answers.refusedCommand == QLatin1String("MAIL")) {
        ui().error(QStringLiteral("Server SMTP ") + server +
                   QStringLiteral(" odmítl adresu odesílatele ") + s.senderAddress.trimmed() +
                   QStringLiteral(". Zkontrolujte ji ") + kWhereToSetUp + QLatin1Char('.') +
                   answer + notSent);
        return MailOutcome::Failed;
    }
    // Reached when neither address was refused. The connection, encryption and interruption
    // messages go without the server's answer; login and the general case include it.
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        ui().error(QStringLiteral("Nepodařilo se spojit se serverem SMTP ") + server +
                   QStringLiteral(". Zkontrolujte, zda je server dostupný a zda jsou jeho adresa "
                                  "a port správně zadány ") +
                   kWhereToSetUp + QLatin1Char('.') + notSent);
        break;
    case CURLE_LOGIN_DENIED:
        ui().error(QStringLiteral("Server SMTP ") + server +
                   QStringLiteral(" odmítl přihlášení uživatele \"") + s.user +
                   QStringLiteral("\". Zkontrolujte uživatele a heslo ") + kWhereToSetUp +
                   QLatin1Char('.') + answer + notSent);
        break;
    case CURLE_USE_SSL_FAILED:
        ui().error(QStringLiteral("Server SMTP ") + server +
                   QStringLiteral(" nenabízí zabezpečení STARTTLS. Zvolte jiné zabezpečení ") +
                   kWhereToSetUp + QLatin1Char('.') + notSent);
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        ui().error(QStringLiteral("Zabezpečené spojení se serverem SMTP ") + server +
                   QStringLiteral(" se nepodařilo navázat (") +
                   QString::fromUtf8(curl_easy_strerror(rc)) +
                   QStringLiteral("). Zkontrolujte zabezpečení a certifikát serveru ") +
                   kWhereToSetUp + QLatin1Char('.') + notSent);
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
        ui().error(QStringLiteral("Spojení se serverem SMTP ") + server +
                   QStringLiteral(" bylo přerušeno.") + notSent);
        break;
    default:
        // A code from 400 up means the server turned the message down for some other reason, so
        // its answer explains it. Otherwise only libcurl's own description of the error is left.
        if (code >= 400)
            ui().error(QStringLiteral("Server SMTP ") + server +
                       QStringLiteral(" zprávu nepřijal.") + answer + notSent);
        else
            ui().error(QStringLiteral("E-mail se nepodařilo odeslat (") +
                       QString::fromUtf8(curl_easy_strerror(rc)) + QStringLiteral(").") + answer +
                       notSent);
        break;
    }
    return MailOutcome::Failed;
}

// The caller owns the client. Any transport other than Smtp gets the system mail client, which
// needs only the program from the settings.
std::unique_ptr<MailClient> makeMailClient(const MailSettings& settings)
{
    if (settings.transport == MailTransport::Smtp)
        return std::make_unique<SmtpMailClient>(settings);
    return std::make_unique<SystemMailClient>(settings.mailClientProgram());
}
