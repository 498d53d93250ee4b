/*
 * Lets the user pick one table or sheet of the import source that is already open. The static
 * entry fetches the names first, so no window appears when that fails; otherwise it runs the
 * dialog modally and copies the current row's text out after OK.
 */
#include "import/ui/TfrmDBTabulky.h"

#include "import/ImportDefinitions.h"
#include "store/Ui.h"
#include "store/ui/SmallDialogSupport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmDBTabulky::TfrmDBTabulky(const QStringList& names, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBTabulky"));
    setWindowTitle(QStringLiteral("Vyberte importní tabulku"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("grSeznamTabulek"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Název tabulky nebo listu")});
    for (const QString& name : names)
        new QTreeWidgetItem(m_list, {name.left(50)}); // mtSeznamTabulek.Nazev holds 50
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    const OkStornoButtons buttons = makeOkStornoButtons(this);
    m_ok = buttons.ok;
    // With no names OK stays disabled, and the double-click handler tests the same button, so an
    // empty list can't be accepted either way.
    m_ok->setEnabled(!names.isEmpty());
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.storno, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ok->isEnabled())
            accept();
    });
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(m_ok);
    bar->addWidget(buttons.storno);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(bar);
    installSmallDialogKeys(this);
    resize(380, 360);
}

QString TfrmDBTabulky::current() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? item->text(0) : QString();
}

// Gives -1, 0 (Storno) or 1 (OK), so a caller that compares with QDialog::Accepted covers both
// other cases at once. `chosen` is written after OK alone and otherwise keeps the caller's value.
int TfrmDBTabulky::choose(QString& chosen, QWidget* parent)
{
    QStringList names;
    if (sourceTableNames(names) != 0)
        return -1;
    TfrmDBTabulky dialog(names, parent);
    const int result = ui().exec(dialog);
    if (result == QDialog::Accepted)
        chosen = dialog.current();
    return result;
}
