#pragma once
// What the frame asks of the tool windows that other subsystems make for its slots: the
// slice preview's position for the step commands and its height for the views' sections,
// and the user coordinate system the three-point alignment sets. A window answers by implementing the interface; the frame
// only computes and hands over.
#include <array>
#include <cstdint>

namespace FrameTools {

// ---- slice preview steps ------------------------------------------------------------------

// Where the slice preview stands: a layer index in layer mode, a height otherwise.
struct SlicePosition {
    bool layerMode = true;
    int32_t layer = 0;
    int32_t lastLayer = 0;
    double height = 0;
    int32_t step = 1;    // layers, or heights in units of `factor`
    double factor = 1;   // the height of one step unit
};

// One step forward (+1) or back (-1). Layer mode stays within 0 and the last layer; a
// height is not clamped, the preview shows an empty section outside the part.
SlicePosition StepSlicePosition(SlicePosition position, int direction);

// The slice preview's display switches as the view reads them.
struct SlicePreviewDisplay {
    bool hideFront = false;
    bool hatchings = false;
    bool showParts = true;
    // The contour categories 100, 104, 101, 102, 103, 105 and 106.
    std::array<bool, 7> kinds{true, true, true, true, true, true, true};
    // Further contours inside each cut, and the distance from one to the next; none at 0.
    int32_t insideContours = 0;
    int32_t insideOffset = 0;
    bool supports = true;
};

class ISlicePreviewWindow {
public:
    virtual ~ISlicePreviewWindow() = default;
    virtual SlicePosition GetSlicePosition() const = 0;
    // Moves to the position and refreshes the preview.
    virtual void SetSlicePosition(const SlicePosition& position) = 0;
    // The height of the section shown (internal units); false while it shows none.
    virtual bool GetCurrentHeight(double& height) const = 0;
    // What the view draws at that height.
    virtual SlicePreviewDisplay GetDisplay() const { return {}; }
    // The lowest and highest point of the parts the view cuts (internal units).
    virtual void TakePartSpan(bool any, int32_t lowest, int32_t highest)
    {
        (void)any, (void)lowest, (void)highest;
    }
};

// ---- user coordinate systems --------------------------------------------------------------

using Vector3 = std::array<double, 3>;
// Row-major, column vectors: the axes are the first three columns, the origin the fourth.
using Matrix4 = std::array<double, 16>;

struct CoordinateFrame {
    Vector3 origin{};
    Vector3 xAxis{1, 0, 0};
    Vector3 yAxis{0, 1, 0};
    Vector3 zAxis{0, 0, 1};
};

// Origin a, x along b - a, z along (b - a) x (c - a), y = z x x; an axis shorter than 2^-26
// is left as it is (points on one line give a zero z and y rather than a division by it).
CoordinateFrame FrameFromThreePoints(const Vector3& a, const Vector3& b, const Vector3& c);
// False when b is (nearly) a or the three points (nearly) lie on one line, measured against
// the points' own size: such points give no frame.
bool PointsSpanAFrame(const Vector3& a, const Vector3& b, const Vector3& c);
// From the frame's coordinates into those it is given in; `left` applies after `right`.
Matrix4 FrameTransform(const CoordinateFrame& frame);
Matrix4 Multiply(const Matrix4& left, const Matrix4& right);

class IUserCoordinateSystemWindow {
public:
    virtual ~IUserCoordinateSystemWindow() = default;
    // The coordinate system the window shows takes the origin, axes and transformation.
    virtual void SetShownCoordinateSystem(const CoordinateFrame& frame, const Matrix4& transform) = 0;
};

// ---- the extrude tool ---------------------------------------------------------------------

class IExtrudeWindow {
public:
    virtual ~IExtrudeWindow() = default;
    virtual void SetDirection(float x, float y, float z) = 0;
    // The user asked for a direction of the dialog's own; without it the dialog's default
    // direction stands.
    virtual bool HasOwnDirection() const = 0;
    virtual void UseDefaultDirection() = 0;
    virtual void RefreshControls() = 0;
};

} // namespace FrameTools
