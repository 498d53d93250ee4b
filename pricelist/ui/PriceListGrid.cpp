/*
 * Takes the base grid's column and changes only the decimals of SazbaDPH, matched regardless of
 * case.
 */
#include "pricelist/ui/PriceListGrid.h"

#include "store/DatasetModel.h"

DatasetColumn PriceListGrid::layoutColumn(const GridLayout::Column& column) const
{
    DatasetColumn dc = ListGrid::layoutColumn(column);
    if (column.fieldName.compare(QLatin1String("SazbaDPH"), Qt::CaseInsensitive) == 0)
        dc.decimals = -1;
    return dc;
}
