/*
 * Asks which parts of an archive to restore and turns the three check boxes into a RestoreChoice.
 * The constructor sets the boxes from the archive's flags. "OK" runs confirm(), which hands
 * choice() to Backup::confirmRestoreChoice and closes the dialog only when that returns true. The
 * caller reads choice() again after the dialog closes, so the dialog object must still exist then.
 */
#include "app/ui/TfrmZalObnov.h"

#include "store/ui/TfrmNapoveda.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmZalObnov::TfrmZalObnov(const QString& activeFirm, const Backup::Archive& archive,
                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZalObnov"));
    setWindowTitle(QStringLiteral("Obnova ze záložní kopie"));

    auto boldLabel = [this](const QString& text, const char* name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setStyleSheet(QStringLiteral("color: #000080;"));
        return label;
    };
    auto* firms = new QFormLayout;
    firms->addRow(QStringLiteral("Aktivní firma:"), boldLabel(activeFirm, "lblAktivniFirma"));
    firms->addRow(QStringLiteral("Firma ze zálohy:"), boldLabel(archive.name, "lblFirmaZalohy"));

    m_firma = new QCheckBox(
        QStringLiteral("obnovit databázi firmy (přepsat aktivní firmu záložní kopií)"), this);
    m_firma->setObjectName(QStringLiteral("chckFirma"));
    // The firm is the one part ticked at the start; the other two have to be chosen by hand.
    m_firma->setChecked(true);
    m_globalni = new QCheckBox(
        QStringLiteral(
            "obnovit globální databázi (poznámky na ploše, seznam uživatelů a PSČ, ...)"),
        this);
    m_globalni->setObjectName(QStringLiteral("chckGlobalni"));
    // Follows the archive's own flag. A box for a part that is not there stays visible but cannot
    // be ticked.
    m_globalni->setEnabled(archive.global);
    m_formulare = new QCheckBox(QStringLiteral("obnovit upravené tiskové formuláře"), this);
    m_formulare->setObjectName(QStringLiteral("chckFormulare"));
    m_formulare->setEnabled(archive.frm);

    auto* warning =
        new QLabel(QStringLiteral("Upozornění: aktuální data budou nenávratně ztracena !"), this);
    warning->setObjectName(QStringLiteral("lblUpozorneni"));
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    warning->setStyleSheet(QStringLiteral("color: #c00000;"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* zpet = new QPushButton(QStringLiteral("Zpět"), this);
    zpet->setObjectName(QStringLiteral("btnZpet"));
    // Connected to confirm() and not to accept(), so a refused confirmation leaves the dialog open
    // with its ticks kept.
    connect(ok, &QPushButton::clicked, this, &TfrmZalObnov::confirm);
    connect(zpet, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(zpet);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(firms);
    layout->addSpacing(8);
    layout->addWidget(m_firma);
    layout->addWidget(m_globalni);
    layout->addWidget(m_formulare);
    layout->addSpacing(8);
    layout->addWidget(warning);
    layout->addSpacing(4);
    layout->addLayout(buttons);
}

Backup::RestoreChoice TfrmZalObnov::choice() const
{
    Backup::RestoreChoice c;
    c.firm = m_firma->isChecked();
    // A disabled box counts as not chosen, whatever its tick: with archive.global false, c.global
    // is false. isEnabled() does not depend on visibility, so the answer stays the same once the
    // dialog is hidden.
    c.global = m_globalni->isEnabled() && m_globalni->isChecked();
    c.reports = m_formulare->isEnabled() && m_formulare->isChecked();
    return c;
}

void TfrmZalObnov::confirm()
{
    if (Backup::confirmRestoreChoice(choice()))
        accept();
}

void TfrmZalObnov::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        TfrmNapoveda::showTopic(QStringLiteral("pgZalohaObnov.htm"), this);
        return;
    }
    // Other keys must reach QDialog, which handles Enter and Escape.
    QDialog::keyPressEvent(event);
}
