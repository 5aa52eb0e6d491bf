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
    double first = 0;  // percent
    double second = 0; // percent
};

// Row n (1 and 2) takes the pixels 22 n to 22 n + 22 below the client's top. Nothing is
// drawn without a context or without densities (no active machine).
void PaintNestingDensity(HDC dc, const RECT& client, NestingDensityColumns& columns,
                         const std::optional<NestingDensities>& densities);

// The densities of the active machine's platform, filled by the packing that computes them;
// empty (or answering none) while there is no active machine.
std::function<std::optional<NestingDensities>()>& NestingDensitySource();
