/*
 * Shows the price levels in a CodeListWindow that is given the dataset db().adqCenHlad, two
 * columns and an explanatory text. The window itself holds no rules for price levels: its three
 * overrides pass adding, editing and deleting on to free functions. Choosing and managing are set
 * by the caller through mode and manage.
 */
#include "pricelist/ui/TfrmCenHlad.h"

#include "pricelist/PriceLevels.h"
#include "pricelist/ui/PriceLevelDialogs.h"
#include "store/Columns.h"
#include "store/DataModule.h"
#include "store/ui/WindowKeys.h"

namespace {
QList<DatasetColumn> levelColumns()
{
    DatasetColumn zkratka{Col::Zkratka, QStringLiteral("Zkratka"), 105};
    DatasetColumn popis{Col::Popis, QStringLiteral("Popis cenové hladiny"), 315};
    return {zkratka, popis};
}
} // namespace

TfrmCenHlad::TfrmCenHlad(int mode, bool manage, QWidget* parent)
    : CodeListWindow(db().adqCenHlad, levelColumns(), QStringLiteral("grCenHlad"),
                     QStringLiteral("        Cenová hladina představuje proměnnou jednotku, která "
                                    "může být definována jako sleva, marže nebo rabat z určené "
                                    "výchozí ceny. Zvláštní typ představuje tzv. fixní hladina, "
                                    "kterou lze použít pro individuální ceny v ceníku."),
                     parent)
{
    setObjectName(QStringLiteral("frmCenHlad"));
    setWindowTitle(QStringLiteral("Cenové hladiny"));
    setMode(mode);
    setManage(manage);
    bindWindowKeys(this, QStringLiteral("pgCenSkup.htm"));
}

// The leading :: in the body calls the free function at global scope, not a member of the window.
void TfrmCenHlad::addRecord()
{
    ::EditPriceLevel(CardMode::New);
}

void TfrmCenHlad::editRecord()
{
    ::EditPriceLevel(CardMode::Edit);
}

void TfrmCenHlad::deleteRecord()
{
    DeletePriceLevel();
}
