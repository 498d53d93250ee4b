#pragma once

#include <optional>

// Where the four main windows were left, kept per user in the global database
// (profile values 1 to 20, the same for every firm) and applied at start-up.
struct WindowPlacement {
    // Each applied only when its stored value reads as an integer; otherwise the
    // window keeps its design value.
    std::optional<int> left, top, height, width;
    bool maximised = true; // normal only when "Max" reads as false
};

struct WindowPlacements {
    // In the order of their stored numbers: 1-5, 6-10, 11-15, 16-20.
    WindowPlacement offerCard;   // "Karta nabídky"
    WindowPlacement offerList;   // "Seznam nabídek"
    WindowPlacement addressList; // "Seznam adresáře"
    WindowPlacement priceList;   // "Ceník"
};

// Reads the global values 1 to 20 of the current user.
WindowPlacements LoadWindowPlacements();
// Writes Left, Top, Height, Width and Max of the four windows (an unknown
// position or size is written empty).
void SaveWindowPlacements(const WindowPlacements& placements);
