#pragma once

#include "printing/MailClient.h"
#include "printing/MailSettings.h"

#include <QString>
#include <QStringList>

class Dataset;
class ReportEngine;

// What the dialog "Odeslat e-mail" (TfrmPoslatMail) asks.
struct MailRecipient {
    QString address;
    bool withDocuments = false; // "připojit i dokumenty z nabídky"
};

// The dialogs of sending an offer: the windowed program shows its windows
// (printing/ui), tests answer from scripts.
class MailDialogs {
public:
    virtual ~MailDialogs() = default;
    // TfrmPoslatMail with the address proposed; false for "Storno". `pages` names
    // the attachments made of the offer's pages.
    virtual bool askRecipient(MailRecipient& recipient, const QStringList& pages,
                              MailPages kind) = 0;
    // The compose dialog (SMTP): subject and body filled from the templates; false
    // when the user gives up.
    virtual bool compose(MailMessage& message) = 0;
};

// Checks an address typed into the dialog; false after "Zadejte platnou e-mailovou
// adresu." (warning).
bool checkMailRecipient(const QString& address);

// The temporary page folder: TempFolder + n + "/" for the smallest n from 1 whose
// folder does not exist, below 1000000; empty when all are taken.
QString freePageFolder(const QString& tempFolder);
// The page files: "nabidka.jpg" for one page, "nabidka_str1.jpg" ... for more.
QString pagePictureName(int page, int pageCount);

// Whether a sent offer is marked sent after the question of MarkOfferSent (the
// windows) or at once (the command line, where nobody answers).
enum class SentMark { Ask, WithoutAsking };

// Sends the offer at the current row of `offers` (the offer list) by e-mail with
// the pages `engine` laid out (PreparePrintJob ran): writes the pages (JPEG of
// quality 100, or one PDF) into a temporary page folder, asks the recipient, adds
// the offer's documents when asked, lets the user write subject and body when the
// client sends itself, sends, and marks the offer sent (MarkOfferSent) only after
// a message was sent: by the server's acceptance, or for the system client by the
// user's answer to "Byla nabídka odeslána?". The page folder is removed on every
// way out. 0 when the message was sent or handed to the mail client, -1 otherwise.
int SendOfferByEmail(const ReportEngine& engine, Dataset& offers, MailDialogs& dialogs,
                     MailClient& client, MailPages pages, SentMark mark = SentMark::Ask);
