#pragma once
// The direction mode of the projection-angle dialog: the horizontal direction from the
// sweep's origin to where the cursor meets the horizontal plane through it, shown as a
// circle with an arrow about the origin. The sweep's state is the program's (the frame
// sets it before any view made the mode), the mode only reads and edits it.
#include <array>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "platform/win/Geometry.h"
#include "tooling/model/draft/ToolingAngle.h"
#include "ui/mouse/MouseMode.h"

namespace ToolingDesign {

// Where the indicator lies on the screen: the circle's box and the arrow's three strokes
// (shaft from the origin to the tip, then the two head ends).
struct AngleIndicator {
    RECT box{0, 0, 0, 0};
    POINT origin{0, 0}, tip{0, 0}, heads[2]{{0, 0}, {0, 0}};
};

struct SweepState {
    // The origin in part coordinates, and the part's placement when it was taken.
    MMPoint3d<double> origin{0, 0, 0};
    MMTransformMatrix partToWorld;
    MToolingAngle angle = [] {
        MToolingAngle a;
        a.dirX = 0;
        a.dirY = 1;
        a.angle = 90;
        return a;
    }();
    bool geometryStale = true;
    AngleIndicator indicator;
    // The view (its matrix and extent) the indicator was last drawn for.
    std::array<double, 18> drawnFor{};
};
SweepState& Sweep();

// `view` maps world points to window pixels; width and height are the scene's extent the
// view shows.
// False, the angle kept, for a view looking along the horizontal plane or a cursor right
// above the origin.
bool PickDirection(SweepState& sweep, const MMTransformMatrix& view, POINT cursor);
// 15 times trunc((angle + 30) / 15) degrees, the direction following.
void SnapAngle(MToolingAngle& angle);
AngleIndicator ComputeIndicator(const SweepState& sweep, const MMTransformMatrix& view, double width, double height);
// The indicator again from the view when it is stale; the stale flag clears.
void UpdateIndicatorGeometry(SweepState& sweep, const MMTransformMatrix& view, double width, double height);

// The indicator as the context's view shows it, computed again when stale or when the view
// moved since its last drawing.
void DrawDirectionIndicator(CorvanCore::IRenderingContext* context, SweepState& sweep);
// The main window's projection-angle window is on the screen: the tooling drawing shows the
// indicator then, whether the mode is on top or not.
bool ProjectionAngleWindowShown();

class MMouseToolingAngle : public MMOUSE {
public:
    static constexpr int kModeIndex = 48;
    static constexpr int kCursor = 236;
    // Tells the main window (and, when the mode ends, the owner view) that the direction
    // changed.
    static constexpr UINT kDirectionChanged = WM_USER + 414;

    explicit MMouseToolingAngle(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }

    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

    // The indicator over the view's picture while the mode is on top, unless the tooling
    // drawing has it already.
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

private:
    bool PickAt(POINT point);
    void TakeMove(UINT flags, POINT point);
};

} // namespace ToolingDesign
