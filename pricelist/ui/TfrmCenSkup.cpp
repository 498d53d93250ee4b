/*
 * Shows the price groups in a CodeListWindow that is given the dataset db().adqCenSkup, its
 * columns and an explanatory text. The overrides pass adding, editing and deleting on to free
 * functions that hold the rules for price groups.
 */
#include "pricelist/ui/TfrmCenSkup.h"

#include "pricelist/PriceGroups.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/ui/WindowKeys.h"

namespace {
QList<DatasetColumn> groupColumns()
{
    DatasetColumn zkratka{Col::Zkratka, QStringLiteral("Zkratka"), 105};
    DatasetColumn popis{Col::Popis, QStringLiteral("Popis cenové skupiny"), 340};
    return {zkratka, popis};
}
} // namespace

TfrmCenSkup::TfrmCenSkup(int mode, QWidget* parent)
    : CodeListWindow(db().adqCenSkup, groupColumns(), QStringLiteral("grCenSkup"),
                     QStringLiteral("        Cenová skupina může sdružovat tzv. cenové hladiny, "
                                    "pomocí kterých lze nadefinovat další ceny na položce v "
                                    "ceníku."),
                     parent)
{
    setObjectName(QStringLiteral("frmCenSkup"));
    setWindowTitle(QStringLiteral("Cenové skupiny"));
    setMode(mode);
    // Managing is on in every mode here, unlike in the list of price levels, where the caller
    // decides.
    setManage(true);
    bindWindowKeys(this, QStringLiteral("pgCenSkup.htm"));
}

// The leading :: in the body selects the free function at global scope.
void TfrmCenSkup::addRecord()
{
    ::EditPriceGroup(CardMode::New);
}

void TfrmCenSkup::editRecord()
{
    ::EditPriceGroup(CardMode::Edit);
}

void TfrmCenSkup::deleteRecord()
{
    DeletePriceGroup();
}
