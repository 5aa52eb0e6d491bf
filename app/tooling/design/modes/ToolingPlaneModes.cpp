/*
 * Holds what the frame sets for the tooling's picking modes and ties those modes into the page
 * hooks and the view's drawing. Setters either store values here for a mode to read later or write
 * straight into the shared sweep state and the plane pick's target flag. Modes are looked up
 * through the mouse manager at each use and may be absent, in which case the call does nothing.
 * InstallPlaneModes has to run before the frame can reach any of this through the hooks.
 */
#include "tooling/design/modes/ToolingPlaneModes.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/modes/AutoProjectionMode.h"
#include "tooling/design/modes/PartingLineMode.h"
#include "tooling/design/modes/PlanePickModes.h"
#include "tooling/design/modes/ToolingAngleMode.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/model/ToolingGlobal.h"
#include "ui/mouse/MouseManager.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

namespace ToolingDesign {

namespace {

MMouseManagerBase* Manager() { return dynamic_cast<MMouseManagerBase*>(CorvanCore::IMouseManager::GetInstance()); }

} // namespace

MtlPartingBorderContour* PartOutlineContour(MtlPartingSurface& surface)
{
    // A surface's border holds the block's outline too, round the part's own line: the
    // contour of the smallest extent is the part's.
    MtlPartingBorderContour* contour = nullptr;
    double smallest = 0;
    // Compares the areas of the bounding boxes: one of 200 by 100 counts 20000 and one of 80 by 40
    // counts 3200, so the second is returned. On a tie the earlier contour stays.
    for (MtlPartingBorderContour* c = surface.Border().head; c; c = c->next) {
        // Skipping empty contours lets callers read the result's head without a test of their own.
        if (!c->head || c->pointCount == 0)
            continue;
        double minX = c->head->x, maxX = minX, minY = c->head->y, maxY = minY;
        const MtlPartingBorderPoint* p = c->head;
        // The point count bounds the walk, so it also ends in a list whose last point links back
        // to the first; the null test covers a list shorter than its count.
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
        const double extent = (maxX - minX) * (maxY - minY);
        if (!contour || extent < smallest) {
            contour = c;
            smallest = extent;
        }
    }
    return contour;
}

ToolingPlaneModes& PlaneModes()
{
    static ToolingPlaneModes modes;
    return modes;
}

void ToolingPlaneModes::UpdatePlaneMode(uint32_t flags)
{
    m_planeFlags = flags;
    // The counter lets a reader notice a new start even when the flags are the same as last time.
    ++m_planeGeneration;
    m_planePending = true;
}

void ToolingPlaneModes::ClearPlaneModePending() { m_planePending = false; }

void ToolingPlaneModes::PreparePlaneMode(int32_t plane)
{
    m_plane = plane;
    m_planePending = false;
}

void ToolingPlaneModes::SetSweepReference()
{
    CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance();
    M2dField* field = page ? page->State().Field() : nullptr;
    if (!field)
        return;
    // Surfaces without a usable contour are passed over and the first one that has one decides. If
    // none has, the loop runs out and the former origin and placement stay.
    for (MtlPartingSurface& surface : field->RootPartingSurfaces().Surfaces()) {
        const MtlPartingBorderContour* contour = PartOutlineContour(surface);
        if (!contour)
            continue;
        SweepState& sweep = Sweep();
        const MtlPartingBorderPoint& p = *contour->head;
        sweep.origin = MMPoint3d<double>(p.x, p.y, double(p.data.height));
        CCorvanDoc* document = CCorvanDoc::GetCurrent();
        MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
        CorvanCore::Part* part = tooling ? tooling->GetMainPart() : nullptr;
        // The placement is copied together with the origin, so both describe the same moment. A
        // part moved afterwards needs a new call here.
        sweep.partToWorld = part ? part->GetTransformation() : MMTransformMatrix();
        sweep.geometryStale = true;
        return;
    }
}

// The order is x, y, then the angle in degrees, the same as TakeMove builds it. The values are
// stored as given: a direction that is not of unit length would stretch or shrink the arrow.
void ToolingPlaneModes::SetSweepValues(const std::array<double, 3>& values)
{
    SweepState& sweep = Sweep();
    sweep.angle.dirX = values[0];
    sweep.angle.dirY = values[1];
    sweep.angle.angle = values[2];
    sweep.geometryStale = true;
}

void ToolingPlaneModes::SetSweepPending() { Sweep().geometryStale = true; }

// This is the box of the last computation, all zeros before the first drawing; a stale indicator
// is not computed again here.
RECT ToolingPlaneModes::GetSweepRect() const { return Sweep().indicator.box; }

// While this flag is false, a click in the plane pick returns before it looks for a surface.
void ToolingPlaneModes::SetInformationTarget() { MMouseSelectPartingPlane::HasTarget() = true; }

void ToolingPlaneModes::SetKindMode(int32_t kind, int32_t value)
{
    m_kind = kind;
    m_kindValue = value;
}

void ToolingPlaneModes::FinishPoints()
{
    if (MMouseManagerBase* mice = Manager())
        if (MMOUSE* points = mice->FindMode(ToolingPages::kPointsMode))
            points->ResetState();
}

void TogglePointPickMode(bool hold)
{
    MMouseManagerBase* mice = Manager();
    if (!mice)
        return;
    // A second call ends the mode, and `hold` has no effect then.
    if (mice->GetActiveModeIndex() == MMouseSelectPoint::kModeIndex) {
        mice->PopMode(false);
        return;
    }
    // The old point is dropped before the mode comes up, so its first overlay cannot show a point
    // from the last use.
    if (MMOUSE* points = mice->FindMode(MMouseSelectPoint::kModeIndex))
        points->ResetState();
    mice->ActivateMode(MMouseSelectPoint::kModeIndex);
    // SetPointPickHold quietly does nothing when the lookup finds no such mode, so it comes after
    // the activation.
    SetPointPickHold(hold);
}

void SetPointPickHold(bool hold)
{
    MMouseManagerBase* mice = Manager();
    if (auto* points = dynamic_cast<MMouseSelectPoint*>(mice ? mice->FindMode(MMouseSelectPoint::kModeIndex) : nullptr))
        points->SetHold(hold);
}

void InstallPlaneModes()
{
    // The hooks are copied, changed in one member and put back, which keeps those that others have
    // installed.
    ToolingPages::Hooks hooks = ToolingPages::GetHooks();
    hooks.modes = &PlaneModes();
    ToolingPages::InstallHooks(hooks);
    // The view's overlay pass shows these modes' marks while one of them is on top; what
    // the layer drew before stays first.
    FrameLayer& layer = CCorvanView::FrameLayers().mouseMode;
    // The capture copies the former layer before the assignment replaces it. Each further call
    // would wrap the layer again and draw the overlay once more per pass, so this belongs in
    // start-up only. The manager is asked at every pass, since the active mode changes.
    layer = [before = layer](CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set) {
        if (before)
            before(context, set);
        MMouseManagerBase* mice = Manager();
        MMOUSE* mode = mice ? mice->GetActiveMode() : nullptr;
        const int index = mode ? mode->GetModeIndex() : -1;
        if (index == MMouseSelectPoint::kModeIndex || index == MMouseToolingAngle::kModeIndex ||
            index == MMouseTooling3D::kModeIndex || index == MMousePartingPlaneAutoProjection::kModeIndex)
            mode->DrawOverlay(context);
    };
}

} // namespace ToolingDesign
