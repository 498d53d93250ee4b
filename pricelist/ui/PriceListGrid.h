#pragma once

#include "store/ui/ListGrid.h"

// The grids of the price-list window (groups and items): the list grid with the
// price list's number formats. Prices show two decimals; a VAT rate shows as it is
// ("21", "12,5").
class PriceListGrid : public ListGrid {
    Q_OBJECT
public:
    using ListGrid::ListGrid;

protected:
    DatasetColumn layoutColumn(const GridLayout::Column& column) const override;
};
