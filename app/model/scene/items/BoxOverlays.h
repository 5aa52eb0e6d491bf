#pragma once
// Box overlays of the scene. The drawing itself comes with the render layer; until it is
// there a drawer that the program or a test installs receives the corner marks.
#include "guicontrols/drawing/MColor.h"

namespace CorvanCore {

class IRenderingContext;

class IBoxCornerMarkDrawer {
public:
    virtual ~IBoxCornerMarkDrawer() = default;
    virtual void DrawBoxCornerMarks(IRenderingContext* context, const double corners[8][3], const MColor& visible,
                                    const MColor& hidden) = 0;
};

// Null removes it; without one nothing is drawn.
void SetBoxCornerMarkDrawer(IBoxCornerMarkDrawer* drawer);
// A short mark at each of the eight corners, in the visible colour where the scene does not
// hide it and in the hidden colour where it does.
void DrawBoxCornerMarks(IRenderingContext* context, const double corners[8][3], const MColor& visible,
                        const MColor& hidden);

} // namespace CorvanCore
