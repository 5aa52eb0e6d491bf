#pragma once
// The frame's side of the tooling's picking modes: what the frame sets before it starts one
// of them lands here, where each mode reads it when it runs (the modes are made per view,
// later than the frame may set them). Installed once at start-up, the frame's other tooling
// hooks kept.
#include <cstdint>

#include "ui/mainframe/tooling/ToolingPageHelpers.h"

class MtlPartingBorderContour;
class MtlPartingSurface;

namespace ToolingDesign {

class ToolingPlaneModes : public ToolingPages::IPlaneModes {
public:
    // The parting-line point mode's start: the flags and the surface it edits.
    void UpdatePlaneMode(uint32_t flags) override;
    void ClearPlaneModePending() override;
    void PreparePlaneMode(int32_t plane) override;
    // The direction mode's origin: the first point of the tooled part's first parting
    // contour, in the part's placement; unchanged without one.
    void SetSweepReference() override;
    void SetSweepValues(const std::array<double, 3>& values) override;
    void SetSweepPending() override;
    RECT GetSweepRect() const override;
    void SetInformationTarget() override;
    int32_t GetKindModeKind() const override { return m_kind; }
    void SetKindMode(int32_t kind, int32_t value) override;
    // The drilling-points mode forgets what it picked.
    void FinishPoints() override;

    uint32_t PlaneFlags() const { return m_planeFlags; }
    // Counts the plane mode's starts: the mode takes the flags anew after each.
    uint32_t PlaneGeneration() const { return m_planeGeneration; }
    int32_t PreparedPlane() const { return m_plane; }
    bool PlanePending() const { return m_planePending; }
    int32_t KindValue() const { return m_kindValue; }

private:
    uint32_t m_planeFlags = 0;
    uint32_t m_planeGeneration = 0;
    int32_t m_plane = 0;
    bool m_planePending = false;
    int32_t m_kind = 0, m_kindValue = 0;
};

ToolingPlaneModes& PlaneModes();
// The contour of the surface's border round the part (the one of the smallest extent; the
// block's outline is the other), null for an empty border.
MtlPartingBorderContour* PartOutlineContour(MtlPartingSurface& surface);
// The point pick (its last point forgotten) on top, or ended when it is on top. While
// `hold` is set it shows the point it would take but puts nothing into the line.
void TogglePointPickMode(bool hold);
void SetPointPickHold(bool hold);
// The frame's hooks gain the modes above; the rest stay as they are.
void InstallPlaneModes();

} // namespace ToolingDesign
