// Pricing of offer items: the totals of a large offer (target < 5 ms for 1 000
// items) and a bulk discount over all its items (target < 1 s).
#include "offers/BulkOperations.h"
#include "offers/ItemPricing.h"
#include "offers/OfferItem.h"
#include "offers/OfferTotals.h"
#include "store/Dataset.h"

#include <benchmark/benchmark.h>

namespace {

// An offer of `count` free items with varied prices, rates, roundings and
// quantities, each priced by the item routines.
Dataset largeOffer(int count)
{
    Dataset items(offerItemFields());
    const double rates[] = {0, 12, 21, 15};
    for (int i = 0; i < count; ++i) {
        OfferItem item;
        item.popis = QStringLiteral("Položka %1").arg(i);
        item.poradi = i + 1;
        item.nakCena = 10 + (i % 97) * 1.37;
        item.prodCena = item.nakCena * 1.35;
        item.sdph = i % 3 == 0;
        item.sazbaDPH = rates[i % 4];
        item.zaok = i % 3;
        item.pocetMJ = 1 + i % 7;
        item.sleva = i % 5 == 0 ? 10 : 0;
        item.ignorHr = i % 50 == 0;
        RecalculateOfferItem(item, ItemRecalc::Standard);
        writeOfferItem(items, items.appendRow(), item);
    }
    return items;
}

void BM_ComputeOfferTotals(benchmark::State& state)
{
    const Dataset items = largeOffer(int(state.range(0)));
    for (auto _ : state) {
        const OfferTotals totals = ComputeOfferTotals(items, 21, 12, 1);
        benchmark::DoNotOptimize(totals.celkem);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComputeOfferTotals)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BulkDiscount(benchmark::State& state)
{
    Dataset items = largeOffer(int(state.range(0)));
    double discount = 5;
    for (auto _ : state) {
        const QStringList lines =
            BulkSetItemValue(items, BulkMode::Set, BulkKind::Discount, discount);
        benchmark::DoNotOptimize(lines.size());
        discount = discount == 5 ? 7.5 : 5;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BulkDiscount)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
