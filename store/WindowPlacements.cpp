/*
 * Maps each window to five consecutive profile numbers, counted from the first one of its block.
 * Loading and saving walk the same layout, so a change to one must be made in the other, or stored
 * values land in the wrong field.
 */
#include "store/WindowPlacements.h"

#include "store/Profile.h"

#include <QString>

namespace {

std::optional<int> loadInt(int number)
{
    bool ok = false;
    const int value = GlobalProfileValue(ProfileMode::Load, number).trimmed().toInt(&ok);
    // Empty or non-numeric text gives nullopt, which keeps a missing value apart from a stored 0.
    return ok ? std::optional<int>(value) : std::nullopt;
}

WindowPlacement loadOne(int first)
{
    WindowPlacement p;
    // Height comes before width: for the block starting at 6, left is 6, top 7, height 8, width 9
    // and the maximised flag 10.
    p.left = loadInt(first);
    p.top = loadInt(first + 1);
    p.height = loadInt(first + 2);
    p.width = loadInt(first + 3);
    p.maximised = storedBool(GlobalProfileValue(ProfileMode::Load, first + 4), true);
    return p;
}

void saveInt(int number, const std::optional<int>& value)
{
    GlobalProfileValue(ProfileMode::Save, number, value ? QString::number(*value) : QString());
}

void saveOne(int first, const WindowPlacement& p)
{
    saveInt(first, p.left);
    saveInt(first + 1, p.top);
    saveInt(first + 2, p.height);
    saveInt(first + 3, p.width);
    GlobalProfileValue(ProfileMode::Save, first + 4, boolToStored(p.maximised));
}

} // namespace

WindowPlacements LoadWindowPlacements()
{
    WindowPlacements w;
    w.offerCard = loadOne(1);
    w.offerList = loadOne(6);
    w.addressList = loadOne(11);
    w.priceList = loadOne(16);
    return w;
}

void SaveWindowPlacements(const WindowPlacements& placements)
{
    saveOne(1, placements.offerCard);
    saveOne(6, placements.offerList);
    saveOne(11, placements.addressList);
    saveOne(16, placements.priceList);
}
