#pragma once
// The parting-line point mode of the 3D view: the start and the end of the current parting
// surface's range (the run of parting-line points the page's height tools work on) picked
// among the points of the surface's parting line, each pick one undoable step. The frame's
// flags say which end the next pick sets, whether the picks alternate, and whether only the
// points shared with another line count. The range itself is the surface's (the mode holds
// no surface: what it picks from is made anew from the page's current surface each time).
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "platform/win/Geometry.h"
#include "ui/mouse/MouseMode.h"

class IVRender;

namespace ToolingDesign {

// What the frame's flag word means to the mode.
enum PartingLineFlags : uint32_t {
    kLineOneContour = 0x1, // hover and click may keep to one contour
    kLineSecondCursors = 0x2,
    kLineAlternate = 0x4,
    kLineEndContour = 0x8, // with 0x1 and 0x10 the hover keeps to the end's contour
    kLinePickStart = 0x10,
    kLinePickEnd = 0x20,
    kLineAllContours = 0x40, // every point shared with another line; no range shown
    kLineClear = 0x100,
    kLineNoUndo = 0x200,
};

// A point that can be picked, where it shows on the screen.
struct PartingLineCandidate {
    int32_t x = 0, y = 0;
    float depth = 0;
    uint8_t enabled = 1;
    MtlPartingBorderContour* contour = nullptr;
    MtlPartingBorderPoint* node = nullptr;
};

// The mode's work without a window: which points count, which one the cursor is on and
// what a click does to the surface's range.
class PartingLinePicks {
public:
    // The undo kinds of a start and an end pick.
    static constexpr int32_t kStartKind = 1007, kEndKind = 1008;
    // Cursors A to E; -1 the mode's default.
    static constexpr int kCursors[5] = {232, 233, 235, 234, 237};

    using ToScreen = std::function<MMPoint3d<double>(const MtlPartingBorderPoint&)>;

    // The flags become the sub-mode and choose the cursor (an index into kCursors).
    void SetEditContext(uint32_t flags);
    uint32_t Flags() const { return m_flags; }
    int Cursor() const { return m_cursor; }

    // The candidates of the surface for the view: the range's points from its start to its
    // end, and the others.
    void Build(MtlPartingSurface& surface, const ToScreen& toScreen);
    const std::vector<PartingLineCandidate>& Others() const { return m_others; }
    const std::vector<PartingLineCandidate>& Segment() const { return m_segment; }

    // The enabled candidate on the contour (any for null) nearest to the point, closer than
    // a squared distance of 50; one right on the point at once. The range's own points win
    // only when strictly nearer than the best of the others.
    const PartingLineCandidate* Pick(POINT at, const MtlPartingBorderContour* contour) const;
    // The contour a hover or a click keeps to, by the flags and the range.
    const MtlPartingBorderContour* HoverContour(const MtlSelectionRange& range) const;
    const MtlPartingBorderContour* ClickContour(const MtlSelectionRange& range) const;

    // True when what is hovered changed.
    bool Hover(POINT at, const MtlSelectionRange& range);
    const std::optional<POINT>& Hovered() const { return m_hover; }
    void ForgetHover() { m_hover.reset(); }

    // The candidate under the point becomes the range's start or end (or both) as the
    // flags say; `record` is called with the undo kind before each change unless the flags
    // ask for none. False when the click found no point.
    bool Click(POINT at, MtlPartingSurface& surface, const std::function<void(int32_t kind)>& record);

private:
    uint32_t m_flags = 0;
    int m_cursor = -1;
    std::vector<PartingLineCandidate> m_others, m_segment;
    std::optional<POINT> m_hover;
};

class MMouseTooling3D : public MMOUSE {
public:
    static constexpr int kModeIndex = 47;
    static constexpr int kDefaultCursor = 232;

    explicit MMouseTooling3D(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }

    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnActivate(bool active) override;
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void ResetState() override;
    // The range's points as markers (the others, the range's, its two ends) and the point
    // under the cursor, over the view's picture.
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    PartingLinePicks& Picks() { return m_picks; }
    // The frame's latest flag word, once per start of the mode.
    void TakeFrameFlags();

    // Where a border point of the tooled part's field shows in the view.
    static MMPoint3d<double> PartPointToScreen(const MMTransformMatrix& partToWorld, const MMTransformMatrix& view,
                                               const MtlPartingBorderPoint& p);

private:
    // The page's current surface when it is joined (its border is the parting line), and
    // the candidates built anew for the view; null otherwise.
    MtlPartingSurface* Prepare();

    PartingLinePicks m_picks;
    uint32_t m_appliedFlags = 0;
    bool m_flagsApplied = false;
};

// The candidates the range's markers are drawn from outside the mode's own events (the
// tooling drawing, the page's overlay): the mode's when a view made it, else kept here,
// either with the frame's latest flags.
PartingLinePicks& RangePicks();

// Over the picture: the full form puts circles at the candidates (the others yellow, the
// range's red, unless every contour's points are shown), the short form only at the range's
// ends (its last magenta, its first green), which the full form ends with too.
void DrawPartingLineMarkers(HDC dc, const PartingLinePicks& picks, bool full);
// The grey point under the cursor, inverted.
void DrawHoveredPoint(HDC dc, const PartingLinePicks& picks);

// In the 3D picture, in the part's coordinates: a double pyramid of `size` at each marked
// border point, in the same colours as above; the range's own points red only when
// `rangeInRed`, else like the others.
void DrawPartingLineMarkers3D(IVRender* renderer, const PartingLinePicks& picks, int32_t size, bool full,
                              bool rangeInRed);
// The part-space length of 10 pixels of the view, truncated: markers keep their size on the
// screen. 0 when the view cannot be inverted.
int32_t MarkerSize(const MMTransformMatrix& partToWorld, const MMTransformMatrix& view);

} // namespace ToolingDesign
