/*
 * Turns left clicks in a view into placing or removing tags and paints the tags over that view.
 * The mode and its owner meet in two file-level variables: the data a click works on, which has to
 * be set before a click has any effect, and a handler told afterwards that the tags changed. The
 * pick mode in that data selects the branch: 0 places, 1 removes, and another value ignores the
 * click. Drawing needs none of this state, as it takes the tags from the view's data set.
 */
#include "tools/advanced/labeltags/LabelTagsMode.h"

#include "tools/advanced/SurfacePick.h"

#include <cmath>
#include <memory>
#include <vector>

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
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace LabelTags {

namespace {

// Borrowed, not owned: nothing here deletes it, so whoever set it has to reset it to null before
// the data goes away.
LabelTagsData* g_data = nullptr;
std::function<void()> g_changed;
const COLORREF kTagColour = RGB(40, 170, 90);

void Changed()
{
    // Calling an empty std::function throws, so a mode without a handler has to be caught here.
    if (g_changed)
        g_changed();
}

} // namespace

COLORREF TagColour()
{
    return kTagColour;
}
void SetModeData(LabelTagsData* data)
{
    g_data = data;
}
LabelTagsData* GetModeData()
{
    return g_data;
}
void SetTagsChangedHandler(std::function<void()> handler)
{
    g_changed = std::move(handler);
}

MMouseLabelTags::MMouseLabelTags(CWnd* owner) : MMousePick(owner, 0) {}

void MMouseLabelTags::OnActivate(bool active)
{
    MMousePick::OnActivate(active);
    // Runs on entering and on leaving alike, so the views are repainted in both cases.
    CorvanCore::RedrawAllViews();
}

std::optional<MMouseLabelTags::SurfaceHit> MMouseLabelTags::HitAt(POINT at)
{
    const std::optional<AdvancedTools::SurfacePoint> hit = AdvancedTools::PickPartSurface(_GetPicker(), at);
    if (!hit)
        return std::nullopt;
    return SurfaceHit{hit->part, hit->point, hit->normal};
}

bool MMouseLabelTags::Click(POINT at)
{
    LabelTagsData* data = g_data;
    if (!data)
        return false;
    if (data->pickMode == 0) {
        const std::optional<SurfaceHit> hit = HitAt(at);
        if (!hit)
            return false;
        // A part without a mesh gets the same warning as a defective one. The test comes before
        // the data is touched, so a refused click leaves the previous pick as it was.
        if (!hit->part->GetStl() || HasTopologyDefect(*hit->part->GetStl())) {
            AfxMessageBox(kDefectWarning, MB_OK | MB_ICONWARNING);
            return false;
        }
        // PlaceTag gets the pick through the data, so part, point and normal must be filled in
        // before the call. They stay there even when the placing fails.
        data->pickedPart = hit->part;
        data->pickPoint = hit->point;
        data->pickNormal = hit->normal;
        bool collided = false;
        if (PlaceTag(*data, &collided))
            return true;
        // Other failures of PlaceTag end without a message.
        if (collided)
            AfxMessageBox(kCollisionWarning, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (data->pickMode != 1)
        return false;
    // The tag whose foot lies nearest to the pointer within 20 pixels.
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return false;
    const MMTransformMatrix transform = view->GetViewTransformation();
    LabelTagsItem* nearest = nullptr;
    // Kept squared to spare the square root. With the pointer at (100, 100), a foot at (112, 116)
    // gives 144 + 256 = 400 and still counts; of two equally near feet the later one in the query
    // wins.
    double best = 20.0 * 20.0;
    for (LabelTagsItem* tag : CorvanCore::DataSetQuery<LabelTagsItem>(set)) {
        Point p;
        transform.Transform(p, tag->GetAnchor(), false);
        const double d = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
        if (d <= best) {
            best = d;
            nearest = tag;
        }
    }
    if (!nearest)
        return false;
    // Removed only after the loop, so the data set does not change while the query walks over it.
    RemoveTag(nearest);
    return true;
}

void MMouseLabelTags::OnLButtonDown(UINT, POINT point)
{
    if (Click(point))
        Changed();
}

void MMouseLabelTags::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!dc || !set)
        return;
    const MMTransformMatrix transform = view->GetViewTransformation();
    HDC hdc = dc->GetSafeHdc();
    HPEN pen = ::CreatePen(PS_SOLID, 1, kTagColour);
    HBRUSH brush = ::CreateSolidBrush(kTagColour);
    // The previous objects are kept to be selected back at the end, because GDI does not delete a
    // pen or brush that is still selected into a device context.
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
    for (LabelTagsItem* tag : CorvanCore::DataSetQuery<LabelTagsItem>(set)) {
        CorvanCore::Part* owner = tag->GetOwner();
        // The mesh is held in the owner's coordinates, so a tag without an owner has no place in
        // the world and is left out.
        if (!owner)
            continue;
        const MMTransformMatrix& placement = owner->GetTransformation();
        // Flat in one colour: a tag's outline is what tells the user where it stands.
        tag->GetMesh().ForEachTriangle([&](MStlTriangle* t) {
            POINT corners[3];
            for (int i = 0; i < 3; ++i) {
                Point world, screen;
                placement.Transform(world, Point(t->points[i]->x, t->points[i]->y, t->points[i]->z), false);
                transform.Transform(screen, world, false);
                corners[i] = POINT{LONG(std::lround(screen.x)), LONG(std::lround(screen.y))};
            }
            ::Polygon(hdc, corners, 3);
        });
    }
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

void RegisterLabelTagsMouseMode()
{
    RegisterMouseMode(kMouseMode, [](CWnd* owner) { return std::make_unique<MMouseLabelTags>(owner); });
}

void EndLabelTagsMouseMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    // Pops only its own mode: if another one has become current, or this one has already ended,
    // the call does nothing.
    if (mouse && mouse->GetActiveModeIndex() == kMouseMode)
        mouse->PopMode(true);
}

} // namespace LabelTags
