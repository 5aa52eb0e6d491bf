#pragma once
// What the construction modes share for their previews: the preview colour and marker size
// of the preferences, world points in window pixels, the database's notification proxy.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

class MMOUSE;
class MNotifier;
class MListener;
struct MStlPoint;
namespace CorvanCore {
class Part;
}

namespace ConstructOverlay {

// The creation tools' preview colour ("Snapping" chapter, "color_preview").
COLORREF PreviewColour();
// The radius in pixels of the hovered point's marker ("Snapping", "preview_marker_radius").
int PreviewMarkerRadius();
// A mesh point of the part in world coordinates.
MMPoint3d<double> World(const CorvanCore::Part& part, const MStlPoint& point);
// Truncated to whole pixels.
POINT ToPixel(const MMTransformMatrix& view, const MMPoint3d<double>& world);
// Shows the program's cursor resource; false when there is none of that number.
bool ShowCursor(int resourceId);
// The owner view's overlay drawn again and painted at once.
void RedrawOverlayNow(MMOUSE& mode);
// The text resource as an information message over the mode's owner.
void Inform(MMOUSE& mode, int textId);
// The listener joins or leaves the database's notification proxy and the operation
// manager, enabled while it listens; nothing where there is neither.
void Listen(MListener& listener, bool on);

} // namespace ConstructOverlay
