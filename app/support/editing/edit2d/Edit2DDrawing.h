#pragma once
// The scene of the 2D support view: the borders of every support surface, the walls and
// gussets of the current surface (and on request of the others) where they lie nominally and
// where they end at the support's platform height, the point markers and the wire frames of
// the surfaces' generated pieces (a selected piece in the selection colour). All of it as
// straight segments in pixels on a 2D renderer, between its Begin and End.
#include <cstdint>

#include "kernel/geometry/transforms/MMTransform.h"

class IVRender2D;
class MSupport;

namespace Edit2D {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Each channel moved by the signed amount and clamped to 0..255.
Rgb AdjustColorBrightness(Rgb colour, int amount);

struct SupportDrawOptions {
    // The other surfaces' walls and gussets too.
    bool showAll = false;
    // The current surface's walls, gussets and markers; off in the volume editor, whose
    // mode draws the outlines itself.
    bool drawActiveContent = true;
    // Walls as wide as 0.2 mm on the part (2000 units at the default resolution).
    bool lineWidthByScale = true;
    // The preference colours "current_support" and "selected_support".
    Rgb current{255, 255, 0};
    Rgb selected{0, 255, 0};
    // The widest pen, in pixels (the viewport's larger side).
    int widthCap = 4096;
};

// The two support colours of the preferences (their defaults without preferences).
void LoadSupportColours(SupportDrawOptions& options);

// The wall pen width of the view: round(2000 · m00), at least 1 (so 1 seen from below,
// where m00 is negative), at most the cap; 1 without scaling.
int SupportLineWidth(const MMTransformMatrix& view, const SupportDrawOptions& options);

// Nothing without a current surface.
void DrawSupport(IVRender2D& renderer, const MSupport& support, const MMTransformMatrix& view,
                 const SupportDrawOptions& options);

} // namespace Edit2D
