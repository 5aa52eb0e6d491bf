/*
 * Turns pointer events into props: one click fixes the start on a part or prop, a second click on
 * the same part fixes the end, and the prop controller receives both. Moves run the same surface
 * pick as clicks and store a preview, which DrawOverlay later hands to the controller for drawing.
 * The sub-mode selects what a click, a move, the cursor and the overlay do. The start of a prop
 * stays in the mode's fields between the two clicks, so cancelling has to clear them. Without a
 * controller, nothing is created, deleted or previewed.
 */
#include "ui/mouse/tooling/PropMode.h"

#include <cmath>

#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/tooling/ToolingServices.h"

using PropGeneration::PropDataItem;

namespace {

constexpr int kStartCursor = 1450;
constexpr int kEndCursor = 1451;
constexpr int kDeleteCursor = 1452;

// Held as a plain pointer, so whoever sets it must reset it to null before the controller dies.
// The mode tests it before each use.
PropGeneration::IPropController* g_controller = nullptr;

// Part and prop surfaces: the surface kind as the snapping preference says, items always.
class PickDetailsPartOrProp : public MMousePick::PickDetails {
public:
    // A null item fails both casts, so a hit that carries no item is refused as well.
    bool AcceptItem(CorvanCore::IPickable* item) override
    {
        return dynamic_cast<CorvanCore::Part*>(item) || dynamic_cast<PropDataItem*>(item);
    }
    bool AcceptsKind(int32_t kind) override
    {
        return kind == KIND_SURFACE ? PickDetails::AcceptsKind(kind) : kind == KIND_ITEM;
    }
};

// Sorts the picked item into part and prop. A prop reports itself and the part it stands on, a
// part leaves the prop null. True guarantees a non-null part; a prop without a part returns false
// although `prop` is already set.
bool PartOrPropOfPick(const MMousePick::PickDetails& details, PropDataItem*& prop, CorvanCore::Part*& part)
{
    prop = nullptr;
    part = nullptr;
    if (auto* p = dynamic_cast<CorvanCore::Part*>(details.item)) {
        part = p;
        return true;
    }
    if (auto* p = dynamic_cast<PropDataItem*>(details.item)) {
        prop = p;
        part = p->part;
        return part != nullptr;
    }
    return false;
}

// The unit normal of the surface hit in world directions; zero without a triangle.
MMPoint3d<double> HitNormal(const MSPicker::MIntersection& hit)
{
    // The hit holds either a full triangle in slot 0 or a compact one in slot 1. Compact normals
    // are stored as bytes scaled by 127, so bytes (0, 0, 127) give (0, 0, 1).
    MMPoint3d<double> local(0, 0, 0);
    if (auto* t = static_cast<MStlTriangle*>(hit.elements[0]))
        local = MMPoint3d<double>(t->normal[0], t->normal[1], t->normal[2]);
    else if (auto* c = static_cast<MStlCompactTriangle*>(hit.elements[1]))
        local = MMPoint3d<double>(c->NormalByte(0) / 127.0, c->NormalByte(1) / 127.0, c->NormalByte(2) / 127.0);
    else
        return local;
    MMPoint3d<double> world;
    // The flag is true here for a direction, whereas ProjectOntoProp passes false for points.
    // Normalizing comes after the transformation, because scaling in the matrix and byte rounding
    // both change the length.
    hit.item->GetPickTransformation().Transform(world, local, true);
    NormalizeIfNonZero(world);
    return world;
}

} // namespace

namespace PropGeneration {

IPropController* IPropController::GetInstance()
{
    return g_controller;
}
void IPropController::SetInstance(IPropController* controller)
{
    g_controller = controller;
}

MMPoint3d<double> ProjectOntoProp(const PropDataItem& prop, const MMPoint3d<double>& p)
{
    // Both end points go to world coordinates first, since `p` is given there. With a = (0,0,0), b
    // = (10,0,0) and p = (12,3,0) the parameter is 1.2 and the result (12,0,0), beyond the end of
    // the prop.
    MMPoint3d<double> a, b;
    prop.transformation.Transform(a, prop.points[0].local, false);
    prop.transformation.Transform(b, prop.points[1].local, false);
    return a + (b - a) * SegmentParameter(p, a, b);
}

} // namespace PropGeneration

MMousePropGeneration::MMousePropGeneration(CWnd* owner) : MMouseItemPick(owner, 0)
{
    // LoadCursorW returns shared cursors, so the mode has no handles to destroy.
    m_startCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kStartCursor));
    m_endCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kEndCursor));
    m_deleteCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kDeleteCursor));
    SetSubMode(PropSubMode::Idle);
}

// Leaves `fresh` off, so the provider is kept from one mouse move to the next while the data set
// stays the same.
MStlPickRPWrapper* MMousePropGeneration::_GetPicker()
{
    using namespace CorvanCore;
    return PickerOver<ProviderByPredicate<
        QueryDepthOr<IPickable, QueryDepthType<IPickable, Part>, QueryDepthType<IPickable, PropDataItem>>>>();
}

// The shared pick behind hovering, placing and deleting; the `details` passed in decides which
// items count. Kind and item are cleared first, so a miss leaves no result of an earlier pick
// behind. PICK_NEW means that an accepted item is in `details.item`.
int32_t MMousePropGeneration::PickOnSurfaces(MMPoint3d<double>& point, POINT at, PickDetails& details)
{
    details.kind = 0;
    details.item = nullptr;
    MStlPickRPWrapper* picker = _GetPicker();
    if (!picker)
        return PICK_NOTHING;
    // The switches go to the picker alone: a pick never rewrites what the user chose.
    picker->pickUsedPoints = false;
    picker->pickFreePoints = false;
    picker->pickWireframe = false;
    picker->pickBorders = false;
    picker->pickSections = false;
    picker->acceptSurfaces = true;
    picker->acceptSupportLines = CorvanCore::GetPreference<bool>(L"Snapping", L"points_stl_graph_edge", false);
    picker->acceptSupportPoints = CorvanCore::GetPreference<bool>(L"Snapping", L"points_stl_graph_vertex", false);
    picker->pickSlices = CorvanCore::GetPreference<bool>(L"Snapping", L"points_slice_preview", false);
    if (PickQueries::QueryPoint(at.x, at.y, *picker, point)) {
        // The nearest hit may belong to an item the filter refuses; kind then stays 0 and the
        // answer is PICK_NOTHING.
        CorvanCore::IPickable* item = picker->current ? picker->current->item : nullptr;
        if (details.AcceptItem(item)) {
            details.kind = PickDetails::KIND_ITEM;
            details.item = item;
        }
    }
    return details.kind ? PICK_NEW : PICK_NOTHING;
}

void MMousePropGeneration::OnMove(UINT, POINT at)
{
    // Cleared before any test, so that each early return hides the preview instead of leaving it
    // at an old position.
    m_previewValid = false;
    const int subMode = GetSubMode();
    if ((subMode != PropSubMode::PickStart && subMode != PropSubMode::PickEnd) || !g_controller ||
        !g_controller->IsPreviewOn()) {
        ToolingModes::RefreshOverlays();
        return;
    }
    PickDetailsPartOrProp details;
    MMPoint3d<double> point;
    PropDataItem* prop = nullptr;
    CorvanCore::Part* part = nullptr;
    // The end must lie on the part of the start. A prop counts through its own part, so hovering a
    // prop that stands on m_part is accepted.
    if (PickOnSurfaces(point, at, details) != PICK_NEW || !PartOrPropOfPick(details, prop, part) ||
        (subMode == PropSubMode::PickEnd && part != m_part)) {
        ToolingModes::RefreshOverlays();
        return;
    }
    if (subMode == PropSubMode::PickStart) {
        MStlPickRPWrapper* picker = _GetPicker();
        // The point query gives a position, but the start preview also needs the surface normal,
        // so the triangle under the pointer is fetched by a second query.
        MSPicker::MIntersection* hit = picker ? PickQueries::QuerySurface(at.x, at.y, *picker) : nullptr;
        if (!hit)
            return;
        // Hover values have their own fields; m_startPoint and m_startProp change only on a click.
        m_hoverPoint = point;
        m_hoverNormal = HitNormal(*hit);
        m_hoverOnProp = prop != nullptr;
    } else {
        m_endProp = prop;
        m_endPoint = point;
    }
    m_previewValid = true;
    ToolingModes::RefreshOverlays();
}

void MMousePropGeneration::OnLButtonDown(UINT, POINT at)
{
    MMPoint3d<double> point;
    PropDataItem* prop = nullptr;
    CorvanCore::Part* part = nullptr;
    switch (GetSubMode()) {
    case PropSubMode::PickStart: {
        PickDetailsPartOrProp details;
        if (PickOnSurfaces(point, at, details) != PICK_NEW || !PartOrPropOfPick(details, prop, part))
            return;
        // Part, prop and point are stored before the switch to PickEnd, because moves in that
        // sub-mode compare against m_part and draw from the start point.
        m_part = part;
        m_startProp = prop;
        m_startPoint = point;
        m_endProp = nullptr;
        SetSubMode(PropSubMode::PickEnd);
        SetTrackOnlyWhileDown(false);
        return;
    }
    case PropSubMode::PickEnd: {
        PickDetailsPartOrProp details;
        // A click beside the part, or on another part, is ignored and the start stays fixed for
        // another try.
        if (PickOnSurfaces(point, at, details) != PICK_NEW || !PartOrPropOfPick(details, prop, part) || part != m_part)
            return;
        m_endProp = prop;
        m_endPoint = point;
        if (g_controller)
            g_controller->CreateProp(m_endProp, m_startPoint, m_endPoint, m_part, m_startProp);
        // The mode goes back to PickStart whatever CreateProp answers, so props can be placed one
        // after another.
        m_part = nullptr;
        m_startProp = m_endProp = nullptr;
        SetSubMode(PropSubMode::PickStart);
        SetTrackOnlyWhileDown(false);
        return;
    }
    case PropSubMode::Delete: {
        PickDataItem<PropDataItem> details;
        if (PickOnSurfaces(point, at, details) != PICK_NEW || !details.item)
            return;
        // The prop is kept in m_startProp during the removal and set to null right after it, so
        // GetStartProp does not hand out a removed item.
        m_startProp = dynamic_cast<PropDataItem*>(details.item);
        m_startPoint = point;
        if (g_controller && m_startProp) {
            // The database is asked first; the data set removes the prop itself only when the prop
            // has no database.
            if (CorvanCore::Database* db = CorvanCore::GetItemDatabase(m_startProp))
                db->RemoveItem(m_startProp, true);
            else if (CorvanCore::DataSet* set = m_startProp->GetDataSet())
                set->RemoveItem(m_startProp, true);
            m_startProp = nullptr;
            ToolingModes::RedrawViews();
        }
        return;
    }
    default:
        return;
    }
}

void MMousePropGeneration::OnMouseLeave()
{
    m_previewValid = false;
    ToolingModes::RefreshOverlays();
}

// Drops a half-made prop. Idle ignores clicks and shows no preview, and no method of this class
// leaves it, so picking resumes only when SetSubMode is called from elsewhere.
void MMousePropGeneration::OnCancel()
{
    m_part = nullptr;
    m_startProp = m_endProp = nullptr;
    m_previewValid = false;
    SetSubMode(PropSubMode::Idle);
    SetTrackOnlyWhileDown(true);
}

// A sub-mode outside the four known ones leaves the cursor as it is.
void MMousePropGeneration::UpdateCursor(UINT, const POINT*)
{
    switch (GetSubMode()) {
    case PropSubMode::Idle:
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        break;
    case PropSubMode::PickStart:
        ::SetCursor(m_startCursor);
        break;
    case PropSubMode::PickEnd:
        ::SetCursor(m_endCursor);
        break;
    case PropSubMode::Delete:
        ::SetCursor(m_deleteCursor);
        break;
    default:
        break;
    }
}

void MMousePropGeneration::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    // The preview is drawn in 2D contexts only, and the controller's switch is read again because
    // it may have changed since the last move.
    if (!context || context->Is3D() || !m_previewValid || !g_controller || !g_controller->IsPreviewOn())
        return;
    const MMTransformMatrix view = ViewTransformation();
    if (GetSubMode() == PropSubMode::PickStart) {
        g_controller->DrawStartPreview(context, m_hoverPoint, m_hoverNormal, m_hoverOnProp, view);
    } else if (GetSubMode() == PropSubMode::PickEnd) {
        // An end on a prop is drawn from the prop's axis instead of its surface. CreateProp
        // receives the unprojected points, so this affects the drawing alone.
        const MMPoint3d<double> s =
            m_startProp ? PropGeneration::ProjectOntoProp(*m_startProp, m_startPoint) : m_startPoint;
        const MMPoint3d<double> e = m_endProp ? PropGeneration::ProjectOntoProp(*m_endProp, m_endPoint) : m_endPoint;
        g_controller->DrawPropPreview(view, s, e, m_startProp == nullptr, m_endProp == nullptr, context);
    }
}

void MMousePropGeneration::OnActivate(bool active)
{
    MMouseManagerBase* manager = GetManager();
    if (active) {
        // Without a controller the mode has no work, so it takes itself off the manager, but only
        // if it is the active mode there.
        if (!g_controller) {
            if (manager && manager->GetActiveMode() == this)
                manager->DropActiveMode();
            return;
        }
        ToolingModes::RefreshOverlays();
    } else if (IsSuspendedByTool() && manager && manager->IsModeActive(kIndex)) {
        // A real switch to another tool: the prop tool is not resumed when that one ends.
        manager->DropActiveMode();
    }
}
