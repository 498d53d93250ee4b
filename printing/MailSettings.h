#pragma once

#include <QString>

class Connection;

// How an offer leaves the program by e-mail.
enum class MailTransport {
    SystemClient = 0, // the desktop's mail client opens with the attachments (xdg-email)
    Smtp = 1,         // the program sends the message itself over SMTP
};

// The protection of the SMTP connection.
enum class SmtpSecurity {
    None = 0,     // plain connection (a relay inside the office, no login)
    StartTls = 1, // plain connection upgraded by STARTTLS (port 587)
    Tls = 2,      // TLS from the first byte (port 465)
};

// What goes out as the offer's pages.
enum class MailPages {
    Jpeg = 0, // one JPEG picture per page ("nabidka.jpg", "nabidka_str1.jpg", ...)
    Pdf = 1,  // one PDF of the whole offer
};

// The e-mail settings of the firm (table Nastaveni, numbers 101 to 113), edited
// in the group "E-mail" of the settings window's global page.
struct MailSettings {
    MailTransport transport = MailTransport::SystemClient; // 101
    QString mailClient; // 102: the program that opens the client; empty = "xdg-email"
    QString server;     // 103
    int port = 587;     // 104
    SmtpSecurity security = SmtpSecurity::StartTls; // 105
    QString user;                                   // 106
    QString password;      // 107, in memory only in the clear; stored sealed (MailSecret)
    QString senderAddress; // 108
    QString senderName;    // 109
    QString subjectTemplate = QStringLiteral("Nabídka %CISLO% - %FIRMA%"); // 110
    QString bodyTemplate = QStringLiteral(
        "Dobrý den,\n\nv příloze Vám zasíláme nabídku %CISLO%.\n\nS pozdravem\n%FIRMA%"); // 111
    MailPages pages = MailPages::Jpeg;                                                    // 112
    // 113: a certificate file (PEM) the server's certificate is checked against,
    // for an office server with its own certificate; empty = the system's list.
    QString caFile;

    bool operator==(const MailSettings&) const = default;

    // The program that opens the system mail client.
    QString mailClientProgram() const;
    // The subject or body template with %CISLO% (the offer's number) and %FIRMA%
    // (the firm's name) filled in.
    static QString fillTemplate(const QString& text, const QString& offerNumber,
                                const QString& firmName);
};

// The settings of the open firm, read with the other firm settings.
MailSettings& mailSettings();

// Reads settings 101 to 113 (missing or malformed values keep the defaults). A
// password that cannot be unsealed here (another user's key) reads as empty.
MailSettings readMailSettings(Connection& firm);
// Writes settings 101 to 113, updating each row or inserting it; the password only
// sealed. The first failure shows "Při ukládání záznamu do \"Nastaveni\" došlo
// k chybě: metoda \"Execute\" selhala." (error) and gives false.
bool writeMailSettings(Connection& firm, const MailSettings& settings);
