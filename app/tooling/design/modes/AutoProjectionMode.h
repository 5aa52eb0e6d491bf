#pragma once
// The corner pick of the automatic projection window: the parting-line point nearest the
// cursor is shown, and a click makes it the split point of the corner the window's button
// chose, when it keeps the four corners in their order along the part's outline.
#include <cstdint>
#include <optional>

#include "kernel/geometry/transforms/MMTransform.h"
#include "platform/win/Geometry.h"
#include "tooling/kernel/calculation/MtlProjectionSplit.h"
#include "ui/mouse/MouseMode.h"

namespace ToolingDesign {

// The window's split points: the program's one set, on the surface the window was filled for.
MtlProjectionSplit& AutomaticProjection();
// The split's surface while it is still the page's current one (null otherwise: a surface
// chosen or remade meanwhile is not the one the split points were found on).
MtlPartingSurface* AutomaticProjectionSurface();

struct NearestNode {
    MtlPartingBorderPoint* node = nullptr;
    POINT at{0, 0};
};
// The point of the surface's border nearest to the cursor on the screen, closer than a
// squared distance of 20 pixels; the first at equal distance.
std::optional<NearestNode> FindNearestNode(MtlPartingSurface& surface, const MMTransformMatrix& partToWorld,
                                           const MMTransformMatrix& view, POINT cursor);

class MMousePartingPlaneAutoProjection : public MMOUSE {
public:
    static constexpr int kModeIndex = 37;
    static constexpr int kDefaultCursor = 667;
    // The cursors of the corners 0 to 3.
    static constexpr int kCornerCursors[4] = {669, 670, 668, 667};

    explicit MMousePartingPlaneAutoProjection(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }

    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void ResetState() override { m_hovered.reset(); }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    // The corner being picked (the frame's kind for this mode).
    static int Corner();
    const std::optional<NearestNode>& Hovered() const { return m_hovered; }

private:
    std::optional<NearestNode> Nearest(POINT point);
    void Track(POINT point, bool always);

    std::optional<NearestNode> m_hovered;
};

} // namespace ToolingDesign
