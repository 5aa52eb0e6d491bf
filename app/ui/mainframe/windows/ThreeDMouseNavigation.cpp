/*
 * Turns motion events of the 3D mouse into changes of a view's camera. A message is decoded, its
 * values are converted to a motion, queued motion messages are discarded, and the motion is then
 * applied as a rotation followed by a zoom or a pan. Both steps edit the same view point, and one
 * redraw is requested after them.
 */
#include "ui/mainframe/windows/ThreeDMouseNavigation.h"

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/transforms/ViewMapping.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/windows/ThreeDMouse.h"

namespace {

constexpr double kRotationDivisor = 50.0;
constexpr double kZoomFactor = 0.000125;
constexpr double kPanFactor = 0.025;

void Rotate(CorvanCore::ViewPoint& viewPoint, const float r[3])
{
    MMTransformMatrix rotation = viewPoint.GetRotationMatrix();
    // The turn is applied to the current rotation matrix and the angles are read back from the
    // result, because the view point is set by angles.
    rotation.RotateXYZ(r[0], r[1], r[2]);
    double a1 = 0, a2 = 0, a3 = 0;
    ExtractRotationAngles(rotation, a1, a2, a3);
    viewPoint.SetAngles(a1, a2, a3);
}

void Translate(CorvanCore::ViewPoint& viewPoint, const float t[3])
{
    double w[6];
    // The window is read as xMin, xMax, yMin, yMax but set as xMin, yMin, xMax, yMax; mixing up
    // the two orders would distort the view.
    viewPoint.GetViewWindow(w);
    const double xMin = w[0], xMax = w[1], yMin = w[2], yMax = w[3];
    if (t[0] == 0.0f && t[1] == 0.0f) {
        // Leaving here also keeps the division by k below from dividing by zero.
        if (t[2] == 0.0f)
            return;
        const double cx = (xMin + xMax) * 0.5, cy = (yMin + yMax) * 0.5;
        const double k = double(t[2]) * kZoomFactor;
        // This equals 1 / (1 + k). For tz = 400, k is 0.05 and the window shrinks to about 0.952
        // of its size, which zooms in; a negative tz enlarges it. Device values of -512 to 511
        // keep k within about 0.064 of zero, so the scale stays positive.
        const double scale = 1.0 - 1.0 / (1.0 / k + 1.0);
        const double hx = scale * (xMax - cx), hy = scale * (yMax - cy);
        viewPoint.SetViewWindow(cx - hx, cy - hy, cx + hx, cy + hy);
        return;
    }
    int32_t viewport[4];
    viewPoint.GetViewportRect(viewport);
    const WindowViewportMapping map(xMin, yMin, xMax, yMax, viewport[0], viewport[1], double(viewport[0]) + viewport[2],
                                    double(viewport[1]) + viewport[3]);
    // Mapping two points and subtracting leaves only the offset, without the window's own
    // position. A value of 40 is one pixel; the window moves against the offset, so the picture
    // moves along with it.
    const auto origin = map.ViewportToWindow({0.0, 0.0});
    const auto moved = map.ViewportToWindow({double(t[0]) * kPanFactor, double(t[1]) * kPanFactor});
    const double dx = moved.x - origin.x, dy = moved.y - origin.y;
    viewPoint.SetViewWindow(xMin - dx, yMin - dy, xMax - dx, yMax - dy);
}

} // namespace

ThreeDMouseMotion MotionFromEvent(const ThreeDMouseEvent& event)
{
    ThreeDMouseMotion motion;
    for (int i = 0; i < 3; ++i) {
        motion.translation[i] = float(event.axes[i]);
        // A device value of 25 becomes half a degree.
        motion.rotation[i] = float(double(event.axes[3 + i]) / kRotationDivisor);
    }
    return motion;
}

void ApplyThreeDMouseMotion(CorvanCore::DataSetView& view, const ThreeDMouseMotion& motion)
{
    CorvanCore::ViewPoint& viewPoint = view.GetViewPoint();
    const float* r = motion.rotation;
    if (r[0] != 0.0f || r[1] != 0.0f || r[2] != 0.0f)
        Rotate(viewPoint, r);
    Translate(viewPoint, motion.translation);
    view.RequestRedraw();
}

bool HandleThreeDMouseMessage(const ThreeDMouseLink* link, HWND frame, UINT message, WPARAM wParam, LPARAM lParam,
                              CorvanCore::DataSetView* view)
{
    ThreeDMouseEvent event;
    if (Decode3DMouseEvent(link, frame, message, wParam, lParam, event) != ThreeDMouseEvent::kMotion)
        return false;
    const ThreeDMouseMotion motion = MotionFromEvent(event);
    // The device sends faster than a frame draws: what waited is outdated by this event.
    MSG waiting;
    // The link cannot be null here, because decoding reports a motion only when there is one.
    while (PeekMessageW(&waiting, frame, link->motionMessage, link->motionMessage, PM_REMOVE)) {
    }
    if (view)
        ApplyThreeDMouseMotion(*view, motion);
    // Without a view the event still counts as handled, and the waiting motion messages are gone
    // as well.
    return true;
}
