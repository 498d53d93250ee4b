/*
 * Lets the user name a document and point to its file, and hands both texts back through popis()
 * and link(). The constructor decides from the mode and the passed link which controls are shown
 * and usable. Showing the dialog for a new link starts chooseFile(), which fills both fields and
 * remembers the folder for the next choice. OK runs the link through
 * AddressCard::acceptDocumentLink(), and the dialog closes only when that agrees.
 */
#include "addressbook/ui/TfrmOdkaz.h"

#include "addressbook/AddressCard.h"
#include "store/Ui.h"
#include "store/ui/WindowKeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QString& TfrmOdkaz::lastFolder()
{
    // One string serves every dialog of both kinds. It is returned by reference because
    // chooseFile() assigns to it, and it is empty until a first file has been chosen.
    static QString folder;
    return folder;
}

TfrmOdkaz::TfrmOdkaz(int kind, qint64 ownerId, CardMode mode, const QString& popis,
                     const QString& link, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_ownerId(ownerId), m_adding(mode == CardMode::New)
{
    setObjectName(QStringLiteral("frmOdkaz"));
    setWindowTitle(m_adding ? QStringLiteral("Přidat odkaz na dokument")
                            : QStringLiteral("Opravit odkaz na dokument"));
    edtPopis = new QLineEdit(popis, this);
    edtPopis->setObjectName(QStringLiteral("edtPopis"));
    edtPopis->setMaxLength(50);
    edtOdkaz = new QLineEdit(link, this);
    edtOdkaz->setObjectName(QStringLiteral("edtOdkaz"));
    edtOdkaz->setMaxLength(255);
    btnVyberSoubor = new QPushButton(QStringLiteral("..."), this);
    btnVyberSoubor->setObjectName(QStringLiteral("btnVyberSoubor"));
    btnVyberSoubor->setToolTip(QStringLiteral("Výběr souboru z disku"));
    // Push buttons in a dialog are auto-default, so this one would take Enter over from OK while
    // it has the focus.
    btnVyberSoubor->setAutoDefault(false);
    connect(btnVyberSoubor, &QPushButton::clicked, this, &TfrmOdkaz::chooseFile);
    chckZkopirovat = new QCheckBox(QStringLiteral("Zkopírovat dokument do sdílené složky"), this);
    chckZkopirovat->setObjectName(QStringLiteral("chckZkopirovat"));
    // A stored link cannot be marked for copying again.
    chckZkopirovat->setVisible(m_adding);
    lblSdilenySoubor = new QLabel(QStringLiteral("Umístění sdílené složky"), this);
    edtSdilenySoubor = new QLineEdit(this);
    edtSdilenySoubor->setObjectName(QStringLiteral("edtSdilenySoubor"));
    edtSdilenySoubor->setReadOnly(true);
    // Decided once, from the link passed in: typing another link later neither shows the folder
    // row nor enables the file button again.
    const bool shared = isSharedLink(link);
    lblSdilenySoubor->setVisible(shared);
    edtSdilenySoubor->setVisible(shared);
    if (shared) {
        btnVyberSoubor->setEnabled(false);
        edtSdilenySoubor->setText(documentFolder(kind, ownerId));
    }

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Popis dokumentu"), this), 0, 0);
    grid->addWidget(edtPopis, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Odkaz na soubor"), this), 1, 0);
    grid->addWidget(edtOdkaz, 1, 1);
    grid->addWidget(btnVyberSoubor, 1, 2);
    grid->addWidget(chckZkopirovat, 2, 1, 1, 2);
    grid->addWidget(lblSdilenySoubor, 3, 0);
    grid->addWidget(edtSdilenySoubor, 3, 1, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOdkaz::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOdkaz::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    bindWindowKeys(this, QStringLiteral("pgDokumenty.htm"));
    // The height comes from the finished layout, so this must follow the adding of the rows; a
    // hidden folder row takes no room.
    resize(600, sizeHint().height());
}

QString TfrmOdkaz::popis() const
{
    return edtPopis->text();
}
QString TfrmOdkaz::link() const
{
    // Blanks around a typed or pasted path are not part of the link.
    return edtOdkaz->text().trimmed();
}
bool TfrmOdkaz::copyFile() const
{
    return chckZkopirovat->isVisible() && chckZkopirovat->isChecked();
}

void TfrmOdkaz::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag keeps the file choice from opening again when the same dialog is shown a second
    // time. The zero timer runs chooseFile() from the event loop, after this show event has
    // returned, instead of inside it.
    if (m_adding && !m_chosenOnShow) {
        m_chosenOnShow = true;
        QTimer::singleShot(0, this, &TfrmOdkaz::chooseFile);
    }
}

void TfrmOdkaz::chooseFile()
{
    const QString file = ui().openFileName(
        QStringLiteral("Vyberte požadovaný soubor"), lastFolder(),
        // The Qt dialog's filter form; "*" because "*.*" misses names without a dot.
        QStringLiteral("Všechny soubory (*);;Dokumenty MS Word (*.doc);;Sešity MS Excel "
                       "(*.xls);;Soubory Acrobat (*.pdf);;Textové soubory (*.txt)"));
    // A cancelled choice leaves both fields and the remembered folder as they were.
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    edtOdkaz->setText(info.absoluteFilePath());
    // Only the last extension is cut: report.final.pdf is "report.final".
    QString name = info.fileName();
    const int dot = name.lastIndexOf(u'.');
    // A dot in first place is not an extension: ".profile" gives 0 and stays whole, a name without
    // a dot gives -1, and "smlouva.doc" gives 7 and becomes "smlouva".
    if (dot > 0)
        name.truncate(dot);
    // Replaces a description typed before; 50 is the limit set on edtPopis.
    edtPopis->setText(name.left(50));
    lastFolder() = info.absolutePath() + u'/';
    edtPopis->setFocus();
}

void TfrmOdkaz::accept()
{
    if (AddressCard::acceptDocumentLink(edtOdkaz->text(), copyFile(), m_kind, m_ownerId))
        QDialog::accept();
}
