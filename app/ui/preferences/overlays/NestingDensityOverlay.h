#pragma once
// The two packing densities of the active machine's platform, written with their labels in
// the view's top right corner while the nesting-density display is on.
#include <functional>
#include <optional>

#include "platform/win/gdi/Gdi.h"

// Kept by the display's switch while it is on; both 0 when it is switched on.
struct NestingDensityColumns {
    int labelWidth = 0; // set on the first paint
    int valueWidth = 0; // only ever grows, so the figures do not jump about
};

struct NestingDensities {
    double first = 0;  // percent of the build volume the parts fill
    double second = 0; // percent of the platform up to the highest part that parts inside fill
};

// Row n (1 and 2) takes the pixels 22 n to 22 n + 22 below the client's top. Nothing is
// drawn without a context or without densities (no active machine).
void PaintNestingDensity(HDC dc, const RECT& client, NestingDensityColumns& columns,
                         const std::optional<NestingDensities>& densities);

// The fill and the packing density of the active machine's platform; none without an
// active machine and none while the main data set (the part list, no platform) is active.
std::optional<NestingDensities> ActiveMachineNestingDensities();
// Where the view takes the densities from: the active machine's unless a caller puts
// another source in; empty (or answering none) draws nothing.
std::function<std::optional<NestingDensities>()>& NestingDensitySource();
