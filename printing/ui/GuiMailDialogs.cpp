/*
 * Runs the two mail dialogs and copies their edits into the caller's structure once they are
 * accepted; any other result returns false and leaves that structure unchanged.
 */
#include "printing/ui/GuiMailDialogs.h"

#include "printing/ui/TfrmMailZprava.h"
#include "printing/ui/TfrmPoslatMail.h"
#include "store/Ui.h"

#include <QCheckBox>
#include <QLineEdit>

bool GuiMailDialogs::askRecipient(MailRecipient& recipient, const QStringList&, MailPages kind)
{
    TfrmPoslatMail dialog(kind, m_parent);
    dialog.edtEmail->setText(recipient.address);
    // The documents box starts unchecked each time, whatever recipient.withDocuments held.
    dialog.chckDokumenty->setChecked(false);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    recipient.address = dialog.edtEmail->text().trimmed();
    recipient.withDocuments = dialog.chckDokumenty->isChecked();
    return true;
}

bool GuiMailDialogs::compose(MailMessage& message)
{
    TfrmMailZprava dialog(message, m_parent);
    if (ui().exec(dialog) != QDialog::Accepted)
        return false;
    dialog.takeInto(message);
    return true;
}
