#pragma once

#include "printing/MailSettings.h"

#include <QList>
#include <QString>
#include <memory>

// One file attached to a message: its path and the name and type it goes out with.
struct MailAttachment {
    QString path;
    QString name;     // the file's own name
    QString mimeType; // "image/jpeg", "application/pdf", ...
};

struct MailMessage {
    QString to;
    QString subject; // the system client leaves subject and body to the user
    QString body;
    QList<MailAttachment> attachments;
};

// An address the program sends to or from: local part "@" domain with at least one
// dot, no blanks, no line breaks, no characters that would end or split an address
// in a header ("<>()[],;:\"\\").
bool isValidMailAddress(const QString& address);
// True for a text that would start a new header line (a CR or LF in it).
bool hasLineBreak(const QString& text);
// The attachment for a file: its name and its type by the suffix.
MailAttachment attachmentFor(const QString& path);

// How a message left the program.
enum class MailOutcome {
    Sent,      // the server accepted it
    Started,   // the system mail client opened with it; whether it went, the user knows
    Cancelled, // nothing left the program
    Failed,    // nothing left the program; the message was shown
};

// What stands behind "send": the desktop's mail client or an SMTP server.
class MailClient {
public:
    virtual ~MailClient() = default;
    // Whether the program writes subject and body itself (the compose dialog).
    virtual bool composesMessage() const = 0;
    // Sends or hands over the message; a failure shows its Czech message first.
    virtual MailOutcome send(const MailMessage& message) = 0;
    // The server's answer that decided: the first refusal (4xx or 5xx) of a
    // command when it refused one, else its last answer ("250 2.0.0 Ok: queued as
    // ..."); empty when none.
    virtual QString serverReply() const { return QString(); }
};

// The system mail client: runs the configured program (xdg-email) with an argument
// list, never through a shell: "--attach" FILE for each attachment and the address.
// Exit code 3 (no mail client set up) gives a message saying what to set up.
class SystemMailClient : public MailClient {
public:
    explicit SystemMailClient(QString program) : m_program(std::move(program)) {}
    bool composesMessage() const override { return false; }
    MailOutcome send(const MailMessage& message) override;

private:
    QString m_program;
};

// Direct sending over SMTP (libcurl). The password never appears in a message or
// a log; a login over an unprotected connection is refused before connecting.
class SmtpMailClient : public MailClient {
public:
    explicit SmtpMailClient(MailSettings settings) : m_settings(std::move(settings)) {}
    bool composesMessage() const override { return true; }
    MailOutcome send(const MailMessage& message) override;
    QString serverReply() const override { return m_reply; }

private:
    MailSettings m_settings;
    QString m_reply;
};

// The client chosen in the settings.
std::unique_ptr<MailClient> makeMailClient(const MailSettings& settings);
