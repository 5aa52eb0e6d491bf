/*
 * Turns pointer events into cones: HitAt finds the surface point, the controller fits its current
 * cone there, and that cone is then either drawn as the preview or copied into a placed item. The
 * preview flag and the controller's cone belong together, since DrawOverlay shows the cone only
 * while the flag is set. Removing works on the placed items alone, measured in window pixels. The
 * chosen action is shared by the whole file and read anew at each event.
 */
#include "tools/advanced/perforator/PerforatorMode.h"

#include <cmath>
#include <limits>
#include <memory>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "tools/advanced/SurfacePick.h"
#include "tools/advanced/perforator/PerforatorItems.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace Perforator {

namespace {

// Kept outside the mode object, so the choice survives when a mode is destroyed and made again.
ConeAction g_action = ConeAction::Place;
const COLORREF kPreviewColour = RGB(255, 128, 0);
const COLORREF kPlacedColour = RGB(0, 160, 255);

} // namespace

ConeAction GetConeAction()
{
    return g_action;
}
void SetConeAction(ConeAction action)
{
    g_action = action;
}

MMousePerforatorCone::MMousePerforatorCone(CWnd* owner) : MMousePick(owner, 0) {}

void MMousePerforatorCone::OnActivate(bool active)
{
    MMousePick::OnActivate(active);
    // Cleared on entering and on leaving alike, so a cone fitted earlier is not shown before the
    // pointer has met a surface again.
    m_previewValid = false;
    CorvanCore::RedrawAllViews();
}

std::optional<MMousePerforatorCone::SurfaceHit> MMousePerforatorCone::HitAt(POINT at)
{
    const std::optional<AdvancedTools::SurfacePoint> hit = AdvancedTools::PickPartSurface(_GetPicker(), at);
    if (!hit)
        return std::nullopt;
    // The surface normal is reversed to point into the part: (0, 0, 1) on a top face gives (0, 0,
    // -1).
    const Point inward(-hit->normal.x, -hit->normal.y, -hit->normal.z);
    // The part is passed on as its undo reference, not as a pointer, so ConePart can later tell
    // whether it is still live.
    return SurfaceHit{hit->point, inward, int32_t(hit->part->GetUndoReference())};
}

void MMousePerforatorCone::OnMove(UINT, POINT point)
{
    Controller* controller = Controller::GetInstance();
    if (!controller || GetConeAction() != ConeAction::Place || !controller->GetData().IsPreviewing()) {
        m_previewValid = false;
        return;
    }
    const std::optional<SurfaceHit> hit = HitAt(point);
    // Valid only when a surface was hit and the controller accepted the fit. PlaceCone also
    // updates the cone that DrawOverlay reads back through GetCone.
    m_previewValid = hit && controller->PlaceCone(hit->direction, hit->point, hit->part);
    // Only the overlay changes as the pointer moves: the kept 3D picture is reused.
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMousePerforatorCone::OnLButtonDown(UINT, POINT point)
{
    Controller* controller = Controller::GetInstance();
    if (!controller)
        return;
    if (GetConeAction() == ConeAction::Place) {
        // The cone is fitted where the click is, whether or not the pointer moved there.
        const std::optional<SurfaceHit> hit = HitAt(point);
        // GetCone must follow a successful PlaceCone, as it returns the cone just fitted. This
        // path does not ask whether previewing is on, so a click places a cone without a preview
        // too.
        if (hit && controller->PlaceCone(hit->direction, hit->point, hit->part))
            PlaceConeItem(controller->GetCone());
        return;
    }
    // Remove: the placed cone whose base lies nearest to the pointer within 20 pixels.
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::DataSet* set =
        application && application->GetDatabase() ? application->GetDatabase()->GetActiveDataSet() : nullptr;
    if (!view || !set)
        return;
    const MMTransformMatrix transform = view->GetViewTransformation();
    PerforatorCone* nearest = nullptr;
    // Distances are compared squared, which saves the root. A base 12 pixels across and 16 down
    // gives 144 + 256 = 400, exactly the limit, and still counts.
    double best = 20.0 * 20.0;
    for (PerforatorCone* cone : CorvanCore::DataSetQuery<PerforatorCone>(set)) {
        Point at;
        transform.Transform(at, cone->GetCone().basePoint, false);
        // Only window x and y enter, so depth plays no part in the choice.
        const double d = (at.x - point.x) * (at.x - point.x) + (at.y - point.y) * (at.y - point.y);
        // With equal distances the cone met later in the walk wins.
        if (d <= best) {
            best = d;
            nearest = cone;
        }
    }
    if (nearest) {
        // Detached after the loop has ended, so the query never walks a data set that is changing.
        set->GetDatabase()->DetachItem(nearest, false);
        // The button stays enabled only while the data set still holds a cone.
        if (controller->GetView())
            controller->GetView()->EnableOk(HasPerforatorCones(set));
        CorvanCore::RedrawAllViews();
    }
}

void MMousePerforatorCone::OnMouseLeave()
{
    m_previewValid = false;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
}

void MMousePerforatorCone::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    CorvanCore::DataSetView* view = GetOwnerView();
    Controller* controller = Controller::GetInstance();
    if (!dc || !view || !controller)
        return;
    const MMTransformMatrix transform = view->GetViewTransformation();
    // Holds the transformation by reference, so it may be used only during this call.
    const ViewMapping mapping = [&transform](const Point& p) {
        Point out;
        transform.Transform(out, p, false);
        return out;
    };
    // The view's units per pixel, from a unit step along the window's x.
    Point origin, step;
    transform.InverseTransform(origin, Point(0, 0, 0), false);
    transform.InverseTransform(step, Point(1, 0, 0), false);
    // Subtracting the two points cancels the view's offset. With origin (10, 0, 0) and step
    // (10.03, 0.04, 0) the scale is 0.05 units per pixel.
    const double scale =
        std::sqrt((step.x - origin.x) * (step.x - origin.x) + (step.y - origin.y) * (step.y - origin.y) +
                  (step.z - origin.z) * (step.z - origin.z));
    // Placed cones are drawn under both actions, so the user sees what can be removed; the preview
    // appears only while placing.
    if (CorvanCore::DataSet* set = view->GetDataSet())
        for (PerforatorCone* cone : CorvanCore::DataSetQuery<PerforatorCone>(set))
            DrawConePreview(dc->GetSafeHdc(), cone->GetCone(), mapping, scale, kPlacedColour);
    if (m_previewValid && GetConeAction() == ConeAction::Place)
        DrawConePreview(dc->GetSafeHdc(), controller->GetCone(), mapping, scale, kPreviewColour);
}

// Has to run before the factory is asked for this mode; each request then builds a new mode object
// for its owner window.
void RegisterPerforatorMouseMode()
{
    RegisterMouseMode(MMousePerforatorCone::kIndex,
                      [](CWnd* owner) { return std::make_unique<MMousePerforatorCone>(owner); });
}

} // namespace Perforator
