/*
 * Passes the corner marks of a box on to a drawer registered through one global pointer. The
 * pointer is not owned, and drawing does nothing while it is null.
 */
#include "model/scene/items/BoxOverlays.h"

namespace CorvanCore {

namespace {
IBoxCornerMarkDrawer* g_cornerMarkDrawer = nullptr;
} // namespace

void SetBoxCornerMarkDrawer(IBoxCornerMarkDrawer* drawer)
{
    g_cornerMarkDrawer = drawer;
}

void DrawBoxCornerMarks(IRenderingContext* context, const double corners[8][3], const MColor& visible,
                        const MColor& hidden)
{
    if (g_cornerMarkDrawer)
        g_cornerMarkDrawer->DrawBoxCornerMarks(context, corners, visible, hidden);
}

} // namespace CorvanCore
