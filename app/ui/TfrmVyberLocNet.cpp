/*
 * Lets the user choose between the local data folder and a network one. The two radio buttons hold
 * the choice, and updateEnabled() makes the fields follow them. The caller may preset the dialog
 * with setChoice(), runs it, and reads choice() after it was accepted. accept() checks a network
 * folder before closing, so values read after a refusal by the user have not passed that check.
 * Paths are shown with native separators and converted back in choice().
 */
#include "app/ui/TfrmVyberLocNet.h"

#include "app/Startup.h"

#include "store/AppState.h"
#include "store/Ui.h"
#include "store/ui/TfrmNapoveda.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One topic for both the help button and F1.
const QString kHelpTopic = QStringLiteral("pgSitovyProvoz.htm");
}

TfrmVyberLocNet::TfrmVyberLocNet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVyberLocNet"));
    setWindowTitle(QStringLiteral("Umístění datové složky"));

    m_lokalni = new QRadioButton(QStringLiteral("lokální umístění"), this);
    m_lokalni->setObjectName(QStringLiteral("rbLokalni"));
    m_sitova = new QRadioButton(QStringLiteral("síťové umístění *"), this);
    m_sitova->setObjectName(QStringLiteral("rbSitova"));
    // The group is exclusive: checking one button unchecks the other, so exactly one place is
    // chosen.
    auto* group = new QButtonGroup(this);
    group->addButton(m_lokalni);
    group->addButton(m_sitova);
    m_lokalni->setChecked(true);

    m_lokalniCesta = new QLineEdit(this);
    m_lokalniCesta->setObjectName(QStringLiteral("edtLokalni"));
    m_lokalniCesta->setReadOnly(true);
    // No separator is added before DATA/, so writableFolder has to end with one.
    m_lokalniCesta->setText(
        QDir::toNativeSeparators(app().writableFolder + QStringLiteral("DATA/")));

    m_sitovaCesta = new QLineEdit(this);
    m_sitovaCesta->setObjectName(QStringLiteral("edtSitova"));
    m_sitovaCesta->setPlaceholderText(QStringLiteral("např. /mnt/server/tarvel"));
    m_vybrat = new QToolButton(this);
    m_vybrat->setObjectName(QStringLiteral("btnVybrat"));
    m_vybrat->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_vybrat->setToolTip(QStringLiteral("Vyberte datovou složku"));

    auto* places = new QGroupBox(QStringLiteral("Datová složka programu"), this);
    auto* grid = new QGridLayout(places);
    grid->setColumnMinimumWidth(0, 20);
    grid->addWidget(m_lokalni, 0, 0, 1, 3);
    grid->addWidget(m_lokalniCesta, 1, 1, 1, 2);
    grid->addItem(new QSpacerItem(0, 8), 2, 0);
    grid->addWidget(m_sitova, 3, 0, 1, 3);
    grid->addWidget(m_sitovaCesta, 4, 1);
    grid->addWidget(m_vybrat, 4, 2);
    grid->setColumnStretch(1, 1);

    auto* explanation = new QLabel(
        QStringLiteral(
            "<p><b>Lokální umístění</b> zvolte, pokud s programem pracujete jen na tomto "
            "počítači. Data se uloží do složky DATA u programu.</p>"
            "<p><b>* Síťové umístění</b> zvolte, pokud s programem pracuje více stanic nad "
            "společnými daty. Složka musí být sdílená s právy pro čtení i zápis pro všechny "
            "uživatele programu a na každé stanici připojená do systému souborů jako síťové "
            "úložiště (např. <i>/mnt/server/tarvel</i>), nikoli zadaná adresou typu "
            "<i>smb://server/slozka</i>. Všechny stanice musí používat tutéž složku.</p>"),
        this);
    explanation->setObjectName(QStringLiteral("lblVysvetleni"));
    explanation->setWordWrap(true);
    explanation->setTextFormat(Qt::RichText);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* storno =
        buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    storno->setObjectName(QStringLiteral("btnStorno"));
    // A button of HelpRole emits helpRequested() and leaves the dialog open.
    QPushButton* help = buttons->addButton(QStringLiteral("Nápověda"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btnNapoveda"));
    for (QPushButton* b : {storno, help})
        b->setAutoDefault(false);
    // Bound to this class's accept(), so OK passes through the folder checks before the dialog can
    // close.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmVyberLocNet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { TfrmNapoveda::showTopic(kHelpTopic, this); });

    auto* f1 = new QAction(this);
    f1->setObjectName(QStringLiteral("acNapoveda"));
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    connect(f1, &QAction::triggered, this, [this] { TfrmNapoveda::showTopic(kHelpTopic, this); });
    // The action has no menu or button; adding it to the dialog is what makes its shortcut work
    // here.
    addAction(f1);

    // One button is enough to watch: in an exclusive pair, m_lokalni changes its state on a switch
    // in either direction.
    connect(m_lokalni, &QRadioButton::toggled, this, &TfrmVyberLocNet::updateEnabled);
    connect(m_vybrat, &QToolButton::clicked, this, &TfrmVyberLocNet::chooseFolder);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(places);
    layout->addWidget(explanation);
    layout->addWidget(buttons);
    setMinimumWidth(520);
    // The initial setChecked() ran before the signal was connected, so the fields are brought in
    // line here.
    updateEnabled();
}

// The folder is filled in for a local choice too, where it waits in the disabled field until the
// user switches to the network.
void TfrmVyberLocNet::setChoice(const DataFolderChoice& choice)
{
    (choice.network ? m_sitova : m_lokalni)->setChecked(true);
    m_sitovaCesta->setText(QDir::toNativeSeparators(choice.folder));
    // Called directly because setChecked() sends no signal when the button is already checked.
    updateEnabled();
}

// Carries a folder only for the network choice. With the local one the folder stays empty even if
// a path is left in the network field; a typed " /mnt/server/tarvel " comes back without the
// spaces.
DataFolderChoice TfrmVyberLocNet::choice() const
{
    DataFolderChoice c;
    c.network = m_sitova->isChecked();
    if (c.network)
        c.folder = QDir::fromNativeSeparators(m_sitovaCesta->text().trimmed());
    return c;
}

QString TfrmVyberLocNet::localPath() const
{
    return m_lokalniCesta->text();
}

// Checks only the network choice; the local one closes at once. On a failed check the user gets a
// warning, the focus returns to the path and the dialog stays open with the entry kept.
void TfrmVyberLocNet::accept()
{
    if (m_sitova->isChecked()) {
        const QString folder = m_sitovaCesta->text().trimmed();
        // isDir() is false for a missing path and also for an ordinary file. The empty text is
        // tested on its own, before the file system is asked.
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            ui().warning(QStringLiteral("Složka ") + folder +
                         QStringLiteral(" neexistuje! Zadejte platné umístění."));
            m_sitovaCesta->setFocus();
            return;
        }
        // dataFolderTooLong() returns the warning text itself; an empty string means no objection.
        // It is asked only after the folder is known to exist.
        if (const QString tooLong = dataFolderTooLong(folder); !tooLong.isEmpty()) {
            ui().warning(tooLong);
            m_sitovaCesta->setFocus();
            return;
        }
    }
    // The base version closes the dialog; calling accept() without the class name would recurse.
    QDialog::accept();
}

// Only enables and disables. The typed network path is kept, so switching to local and back does
// not lose it.
void TfrmVyberLocNet::updateEnabled()
{
    const bool network = m_sitova->isChecked();
    m_sitovaCesta->setEnabled(network);
    m_vybrat->setEnabled(network);
    m_lokalniCesta->setEnabled(!network);
}

// Starts from the path in the field, or from /mnt when it is blank. An empty result leaves the
// field as it was. The chosen folder is checked later, in accept().
void TfrmVyberLocNet::chooseFolder()
{
    const QString start = m_sitovaCesta->text().trimmed();
    const QString folder = ui().chooseFolder(QStringLiteral("Vyberte datovou složku"),
                                             start.isEmpty() ? QStringLiteral("/mnt") : start);
    if (!folder.isEmpty())
        m_sitovaCesta->setText(QDir::toNativeSeparators(folder));
}
