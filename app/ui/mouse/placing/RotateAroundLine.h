#pragma once
// Rotation about a picked line (60). Sub-mode 0 picks the axis for the rotation-around-line
// dialog; sub-mode 1 draws a ring about the axis' midpoint and turns the selected parts live
// while the ring is dragged, snapped to the interactive-rotate dialog's step. Axes are kept
// pointing the positive way, so the ring's arrow and the angle's sign mean the same turn
// however the edge was picked.
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "ui/mouse/HandleAxisMode.h"
#include "ui/mouse/placing/LineTool.h"

namespace CorvanCore {
class Part;
}

// What the rotation-around-line dialog hears of the picks.
class IRotationAroundLineDialog {
public:
    virtual ~IRotationAroundLineDialog() = default;
    // The part the axis was picked on (null id and placement: none).
    virtual void OnAxisPart(const MStlRevisionSystem::MGlobalGuid* part, const MMTransformMatrix* placement) = 0;
};

namespace RotationAroundLine {

// Turns `tilt` into the rotation that keeps a ring about `direction` at least 20 degrees
// from edge-on seen along `viewDirection`; false (tilt untouched) when it already is.
bool TiltAwayFromEdgeOn(const MMPoint3d<double>& direction, const MMPoint3d<double>& viewDirection,
                        MMTransformMatrix& tilt);

} // namespace RotationAroundLine

class MMouseRotateAroundLine : public MMouseLineTool, public IHandleAxisMode {
public:
    static constexpr int kIndex = 60;

    explicit MMouseRotateAroundLine(CWnd* owner);
    ~MMouseRotateAroundLine() override;

    int GetModeIndex() const override { return kIndex; }
    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnCancel() override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    void DrawLine(CDC& dc) override;

    void SetLineDialog(IRotationAroundLineDialog* dialog) { m_lineDialog = dialog; }
    const MMLine& GetAxis() const { return m_axis; }
    void SetAxis(const MMLine& axis) { m_axis = axis; }
    // The rotate dialog's axis: the picked line's midpoint and its direction.
    void GetHandleAxis(MMPoint3d<double>& point, MMPoint3d<double>& direction) const override;
    void Reset(bool clear) override;
    // The ring in window points as last drawn.
    const std::vector<POINT>& GetRingPoints() const { return m_ringPoints; }
    bool IsRingDragged() const { return m_ringDrag != 0; }
    bool IsRingHovered() const { return m_ringHover != 0; }
    double GetAngle() const { return m_angle; }
    const MMPoint3d<double>& GetStartVector() const { return m_startVector; }
    const MMPoint3d<double>& GetCurrentVector() const { return m_currentVector; }

    // The ring's points about the axis in world space, in drawing order before the far-side
    // reordering; empty without an axis.
    std::vector<MMPoint3d<double>> RingWorldPoints() const;
    // The point of the ring's plane under the window point, from the axis' midpoint; false
    // without an axis or when the plane is seen edge-on.
    bool RingPlaneVector(POINT point, MMPoint3d<double>& vector) const;
    // The current vector snapped to the dialog's step; then the signed angle in degrees.
    void SnapCurrentVector();
    double SignedAngle() const;

protected:
    void OnSelectionChanged() override;
    void OnDataSetChanged() override;
    void OnDocumentReset() override;
    bool FollowsModeChanges() const override { return IsSubMode(1); }
    void HideDialog() override;

private:
    void ApplyAngle(bool preview);
    // No axis: nothing drawn, hovered or dragged.
    void ClearAxis();
    bool TiltFor(const MMPoint3d<double>& direction, MMTransformMatrix& tilt) const;
    // The axis direction as the ring is drawn about it, tilted when nearly edge-on.
    MMPoint3d<double> TiltedDirection() const;
    // The head at ring point `tip` and the sector swept by the drag.
    void DrawArrowhead(CDC& dc, const std::vector<MMPoint3d<double>>& world,
                       const std::vector<MMPoint3d<double>>& window, size_t tip) const;
    void DrawSweep(CDC& dc, const MMTransformMatrix& toWindow) const;

    MMLine m_axis;
    bool m_deactivating = false;
    IRotationAroundLineDialog* m_lineDialog = nullptr;
    int m_ringDrag = 0;
    int m_ringHover = 0;
    POINT m_lastPoint{0, 0};
    MMPoint3d<double> m_startVector{0, 0, 0};
    MMPoint3d<double> m_currentVector{0, 0, 0};
    std::vector<POINT> m_ringPoints;
    double m_angle = 0;
};
