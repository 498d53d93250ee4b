#pragma once

#include <QStringList>
#include <functional>

// mail --offer NUMBER --to ADDRESS [--report NAME] [--documents] [--pdf]
// Sends the offer over the firm's SMTP settings, prints the attachments and the
// server's answer, marks the offer sent; 1 when the message was not accepted.
// `openFirm` opens the global and the firm database (false after its message).
int MailCommand(const QStringList& args, const std::function<bool()>& openFirm);
