#pragma once

#include "printing/OfferMail.h"

class QWidget;

// The dialogs of sending an offer as windows: TfrmPoslatMail and TfrmMailZprava,
// run through the Ui port.
class GuiMailDialogs : public MailDialogs {
public:
    explicit GuiMailDialogs(QWidget* parent) : m_parent(parent) {}
    bool askRecipient(MailRecipient& recipient, const QStringList& pages, MailPages kind) override;
    bool compose(MailMessage& message) override;

private:
    QWidget* m_parent;
};
