/*
 * Turns mouse movement and left clicks in the view into entities for the constraint being
 * assembled. The alignment data's state decides which side is being picked and so which kind of
 * geometry is wanted; OnMove picks that kind under the cursor, sets the matching draw bit and
 * remembers the part in m_hovered. OnLButtonUp builds an entity from the held or freshly picked
 * geometry, gives it a part and a name, and passes it to OfferEntity, which stores it on the side
 * being picked. A plane by points takes several clicks, so its points stay in m_plane between
 * them.
 */
#include "alignment/ui/AlignMouseMode.h"

#include <algorithm>

#include "common/strings/LoadResourceText.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace Alignment {

namespace {

// Points on parts only while the first entity is picked; grid points are accepted otherwise.
class AlignPickDetails : public MMousePick::PickDetails {
public:
    explicit AlignPickDetails(bool partRequired) : m_partRequired(partRequired) {}
    // A point on a face of the part counts as a point on the part: a cube's face has no vertex
    // near its middle.
    bool AcceptsKind(int32_t k) override
    {
        // With a part required, items pass, surfaces follow the base class's rule and every other
        // kind is refused. Otherwise the base class decides for all kinds.
        return m_partRequired && k != KIND_SURFACE ? k == KIND_ITEM : PickDetails::AcceptsKind(k);
    }
    bool AcceptItem(CorvanCore::IPickable* item) override
    {
        // The cast also refuses a null item while a part is required.
        return !m_partRequired || dynamic_cast<CorvanCore::Part*>(item) != nullptr;
    }

private:
    bool m_partRequired;
};

bool Snapping(const wchar_t* key) { return PreferenceValue<bool>(L"Snapping", key, true); }

} // namespace

bool OfferEntity(MAlignData& data, std::unique_ptr<MAlignEntity> entity)
{
    const AlignState state = data.GetState();
    if (!entity || (state != PickFirst && state != PickSecond))
        return false;
    // The entity to compare with is the one on the opposite side: the fixed one while the first is
    // picked, the moving one while the second is. It is null when that side is still empty, and
    // then the group check is skipped.
    const MAlignInstruction* current = data.GetCurrent();
    const MAlignEntity* other = current ? AsPicked(state == PickFirst ? current->fixed.get() : current->moving.get())
                                        : nullptr;
    // Both entities may lie on the same part, and parts without a group never clash. Parts A and B
    // of one group are refused, because both sides of the constraint would then belong to that
    // group.
    if (other && other->part && entity->part && other->part != entity->part && other->part->GetGroup() &&
        other->part->GetGroup() == entity->part->GetGroup()) {
        GetAlignmentHost().messageBox(kSameGroup, MB_OK | MB_ICONERROR);
        return false;
    }
    if (state == PickFirst)
        data.SetFirstEntity(std::move(entity));
    else
        data.SetSecondEntity(std::move(entity));
    return true;
}

std::unique_ptr<MAlignEntity> PlaneByPoints::Add(const MMPoint3d<double>& p, CorvanCore::Part* part)
{
    // Only the first m_count entries are compared, since later ones are left over from an earlier
    // plane. The comparison is exact, so points that differ by the smallest step count as
    // distinct.
    for (int k = 0; k < m_count; ++k)
        if (m_points[k] == p) {
            GetAlignmentHost().messageBox(kPointsCoincide, MB_OK);
            return nullptr;
        }
    if (m_count < 2) {
        m_points[m_count++] = p;
        return nullptr;
    }
    // A third point off any part is dropped while m_count stays 2, so the next click can still
    // complete the plane.
    if (!part)
        return nullptr;
    // Resetting the count leaves both stored points in place, which is why they can still be read
    // on the next line.
    m_count = 0;
    auto plane = MAlignEntity::PlaneFromTriangle(m_points[0], m_points[1], p);
    plane->part = part;
    return plane;
}

MMouseAlign::MMouseAlign(CWnd* owner) : MMousePick(owner, 0)
{
    // A cursor that fails to load gets no row in the map, and UpdateCursor then shows the arrow
    // for it.
    for (UINT id : {566u, 567u, 571u, 569u, 200u, 201u, 202u, 568u, 570u})
        if (HCURSOR cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)))
            m_cursors[id] = cursor;
}

UINT MMouseAlign::CursorIdOf(int32_t kind, bool byPoints, int collected)
{
    switch (kind) {
    case 1: return 566;
    case 2: return 567;
    case 3: return 571;
    // Collected counts of 0, 1 and 2 give cursors 200, 201 and 202. The clamp keeps any other
    // count within these three.
    case 4: return byPoints ? UINT(200 + std::clamp(collected, 0, 2)) : 569;
    case 6: return 568;
    case 7: return 570;
    default: return 0;
    }
}

UINT MMouseAlign::CurrentCursorId(const POINT* point) const
{
    const MAlignData* data = Data();
    if (!point || !data || (data->GetState() != PickFirst && data->GetState() != PickSecond))
        return 0;
    bool byPoints = false;
    const int32_t kind = CurrentKind(*data, byPoints);
    return CursorIdOf(kind, byPoints, m_plane.Count());
}

MAlignData* MMouseAlign::Data() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    return view ? GetAlignData(view->GetDataSet()) : nullptr;
}

int32_t MMouseAlign::CurrentKind(const MAlignData& data, bool& byPoints)
{
    byPoints = false;
    if (data.GetState() == PickFirst) {
        byPoints = data.firstPlaneByPoints;
        return data.firstKind;
    }
    if (data.GetState() == PickSecond) {
        byPoints = data.secondPlaneByPoints;
        return data.secondKind;
    }
    return 0;
}

void MMouseAlign::OnActivate(bool active)
{
    MMousePick::OnActivate(active);
    // The remembered part is dropped with the mode, so that a later activation does not start with
    // a part from the earlier one.
    if (!active)
        m_hovered = nullptr;
    InvalidateOwnerView();
}

CorvanCore::Part* MMouseAlign::PartAt(POINT at)
{
    PickDataItem<CorvanCore::Part> details;
    MMPoint3d<double> ignored;
    // Picking the part goes through PickPoint, which would replace the point the mode is holding.
    // The point is saved first and put back afterwards, so that asking for the part leaves the
    // highlighted point as it was.
    const MMPoint3d<double> kept = [this] {
        MMPoint3d<double> p;
        GetPoint(p);
        return p;
    }();
    PickPoint(ignored, at, &details);
    SetPoint(kept);
    return dynamic_cast<CorvanCore::Part*>(details.item);
}

void MMouseAlign::UpdateCursor(UINT, const POINT* point)
{
    // Id 0 is never a key of the map, so it ends at the arrow too.
    const auto found = m_cursors.find(CurrentCursorId(point));
    ::SetCursor(found != m_cursors.end() ? found->second : ::LoadCursorW(nullptr, IDC_ARROW));
}

void MMouseAlign::OnMove(UINT flags, POINT at)
{
    MAlignData* data = Data();
    // Nothing is picked while the left button is down, so the geometry held at the press is still
    // there for OnLButtonUp.
    if (!data || (flags & MK_LBUTTON))
        return;
    bool byPoints = false;
    const int32_t k = CurrentKind(*data, byPoints);
    // Points have their own preference and lines share one with circles. Planes, cylinders and
    // spheres (kinds 4, 6 and 7) all follow the cylinder preference.
    const bool gate = k == 1 ? Snapping(L"points_immediate_snapping")
                      : (k == 2 || k == 3) ? Snapping(L"lines_immediate_snapping")
                                           : Snapping(L"cylinder_immediate_snapping");
    if (k == 0 || !gate)
        return;
    int32_t result = PICK_NOTHING;
    int32_t bit = 0;
    switch (k) {
    case 1: {
        AlignPickDetails details(data->GetState() == PickFirst);
        MMPoint3d<double> p;
        result = PickPoint(p, at, &details);
        // Points take their part from this pick's own item; the other kinds need the extra pick of
        // PartAt below.
        if (result == PICK_NEW)
            m_hovered = dynamic_cast<CorvanCore::Part*>(details.item);
        bit = DRAW_POINT;
        break;
    }
    case 2: {
        MMLine line;
        result = PickLine(line, at);
        bit = DRAW_LINE;
        break;
    }
    case 3: {
        MMArc arc;
        result = PickCircle(arc, at);
        bit = DRAW_CIRCLE;
        break;
    }
    case 4:
        if (byPoints) {
            // No part is required here, even for a first entity: the first two points may lie
            // elsewhere, and PlaneByPoints::Add asks for the part at the third.
            AlignPickDetails details(false);
            MMPoint3d<double> p;
            result = PickPoint(p, at, &details);
            bit = DRAW_POINT;
        } else {
            MMPlane plane;
            float corners[12];
            result = PickPlane(plane, corners, at, nullptr);
            bit = DRAW_PLANE_TRIANGLE;
        }
        break;
    case 6: {
        MMCylinder cylinder;
        result = PickCylinder(cylinder, at);
        bit = DRAW_CYLINDER;
        break;
    }
    case 7: {
        MMSphere sphere;
        result = PickSphere(sphere, at);
        bit = DRAW_SPHERE;
        break;
    }
    default: return;
    }
    // A new pick sets the kind's draw bit and an empty one clears it along with the held picks.
    // With any other result the display already fits, and no redraw is asked for.
    if (result == PICK_NEW) {
        if (k != 1)
            m_hovered = PartAt(at);
        SetModeState(GetModeState() | bit);
        InvalidateOwnerView();
    } else if (result == PICK_NOTHING) {
        SetModeState(GetModeState() & ~bit);
        ResetPicks();
        InvalidateOwnerView();
    }
}

std::unique_ptr<MAlignEntity> MMouseAlign::PointEntityOf(bool first, const MMPoint3d<double>& p, int32_t kind,
                                                         CorvanCore::IPickable* item)
{
    // The first entity says what moves: it must lie on a part.
    if (first && kind != PickDetails::KIND_ITEM)
        return nullptr;
    std::unique_ptr<MAlignEntity> entity = MAlignEntity::Point(p);
    // A point on a surface takes neither branch when it is picked as the second entity, so it is
    // left without a part.
    if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && kind == PickDetails::KIND_ITEM) {
        entity->part = part;
        entity->name = MAlignEntity::PartLabel(*part);
    } else if (kind == PickDetails::KIND_GRID) {
        entity->name = LoadResourceText(kGridPointName);
    }
    return entity;
}

void MMouseAlign::OnLButtonUp(UINT, POINT at)
{
    MAlignData* data = Data();
    if (!data)
        return;
    bool byPoints = false;
    const int32_t k = CurrentKind(*data, byPoints);
    const bool first = data->GetState() == PickFirst;
    std::unique_ptr<MAlignEntity> entity;
    switch (k) {
    case 1: {
        // The point shown under the cursor, or, when nothing followed the cursor (immediate
        // snapping off), the point under the click.
        MMPoint3d<double> shown;
        // The position comes from the highlighted point when there is one, but the kind and the
        // part always come from the new pick at the click.
        const bool hovered = GetPoint(shown);
        AlignPickDetails details(first);
        MMPoint3d<double> clicked;
        PickPoint(clicked, at, &details);
        if (hovered || details.kind != 0)
            entity = PointEntityOf(first, hovered ? shown : clicked, details.kind, details.item);
        break;
    }
    case 2: {
        MMLine line;
        if (GetLine(line))
            entity = MAlignEntity::Line(line.A, line.B);
        break;
    }
    case 3: {
        MMArc arc;
        if (GetCircle(arc))
            entity = MAlignEntity::Circle(arc);
        break;
    }
    case 4:
        if (byPoints) {
            MMPoint3d<double> p;
            // The first two clicks return null here, so nothing is offered until the third
            // completes the plane.
            if (GetPoint(p))
                entity = m_plane.Add(p, m_hovered ? m_hovered : PartAt(at));
        } else {
            MMPoint3d<double> triangle[3];
            if (PickTriangle(triangle, at) != PICK_NOTHING)
                entity = MAlignEntity::PlaneFromTriangle(triangle[0], triangle[1], triangle[2]);
        }
        break;
    case 6: {
        MMCylinder cylinder;
        // The click's own pick comes first; the cylinder held since the last move serves only when
        // that finds nothing. Spheres follow the same rule.
        if (PickCylinder(cylinder, at) != PICK_NOTHING || GetCylinder(cylinder))
            entity = MAlignEntity::Cylinder(cylinder);
        break;
    }
    case 7: {
        MMSphere sphere;
        if (PickSphere(sphere, at) != PICK_NOTHING || GetSphere(sphere))
            entity = MAlignEntity::Sphere(sphere);
        break;
    }
    default: break;
    }
    // Point entities are left out because PointEntityOf has already settled their part and name.
    if (entity && k != 1) {
        if (!entity->part)
            entity->part = m_hovered ? m_hovered : PartAt(at);
        if (entity->part)
            entity->name = MAlignEntity::PartLabel(*entity->part);
    }
    // A first entity needs its part: the alignment moves it.
    if (entity && first && !entity->part)
        entity.reset();
    if (entity)
        OfferEntity(*data, std::move(entity));
    // This runs after every click, whether or not an entity was accepted, so the next pick starts
    // with no highlight. The points collected in m_plane are not touched.
    ResetPicks();
    SetModeState(0);
    InvalidateOwnerView();
}

void RegisterAlignMouseMode(bool install)
{
    if (install)
        RegisterMouseMode(CorvanCore::MouseModes::Align,
                          [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMouseAlign>(owner); });
    else
        RegisterMouseMode(CorvanCore::MouseModes::Align, {});
}

} // namespace Alignment
