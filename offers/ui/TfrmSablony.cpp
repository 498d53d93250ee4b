/*
 * Sets up the shared code-list window for the offer templates, with two columns, and routes its
 * add, edit and delete hooks to the template card and the delete function. Those functions receive
 * no row or key from here, so the choice of record is not made in this class.
 */
#include "offers/ui/TfrmSablony.h"

#include "offers/Templates.h"
#include "offers/ui/TemplateWindows.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/ui/PurchasePriceAction.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {
QList<DatasetColumn> templateColumns()
{
    return {DatasetColumn{Col::Zkratka, QStringLiteral("Zkratka"), 79},
            DatasetColumn{Col::Nazev, QStringLiteral("Nazev"), 274}};
}
} // namespace

TfrmSablony::TfrmSablony(int mode, QWidget* parent)
    : CodeListWindow(db().adqNabSablony, templateColumns(), QStringLiteral("grSablony"), QString(),
                     parent)
{
    setObjectName(QStringLiteral("frmSablony"));
    setWindowTitle(QStringLiteral("Šablony"));
    setMode(mode);
    setManage(true);
    // The template list has neither the refresh button nor a help panel.
    if (auto* refresh = findChild<QPushButton*>(QStringLiteral("btnObnovit")))
        refresh->hide();
    // Both widgets are found by object name; if a name stops matching, the widget simply stays
    // visible without an error.
    if (auto* help = findChild<QLabel*>(QStringLiteral("panNapoveda")))
        help->hide();
    new PurchasePriceAction(this);
    grid()->setFocus();
}

void TfrmSablony::addRecord()
{
    EditTemplateCard(CardMode::New);
}

void TfrmSablony::editRecord()
{
    EditTemplateCard(CardMode::Edit);
}

void TfrmSablony::deleteRecord()
{
    DeleteTemplate();
}
