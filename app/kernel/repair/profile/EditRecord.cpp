#include "kernel/repair/profile/EditRecord.h"

#include <cassert>
#include <cstring>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/elements/MStlPointContainer.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

uint32_t AttributesOf(const MStlTriangle* t)
{
    uint32_t a;
    std::memcpy(&a, t->attributes, sizeof(a));
    return a;
}

} // namespace

EditRecord::EditRecord() = default;

EditRecord::~EditRecord()
{
    Listen(m_mesh, false);
    Release();
}

void EditRecord::Release()
{
    if (m_mesh && m_mesh->GetRemovedTriangles() == m_parked.get())
        m_mesh->SetRemovalMode(0, nullptr);
    // The parked triangles go back to the part's store.
    m_parked.reset();
    if (m_mesh && m_withPoints) {
        MStlPointContainer& c = m_mesh->GetPointContainer();
        if (c.GetFreedNodeSink() == &m_parkedPoints)
            c.SetFreedNodeSink(nullptr);
        // So do the parked points, but for one that a contour record of a cache still
        // names: it stays out of the list and out of the store, so that the record, freed
        // later, does not reach into a slot given to another point.
        for (MStlPointNode* node : m_parkedPoints)
            if (!node->value.users)
                c.FreeNode(node);
    }
    m_parkedPoints.clear();
    m_pointsBefore = PointSide{};
    m_pointsAfter = PointSide{};
    m_withPoints = false;
}

void EditRecord::Drop()
{
    Listen(m_mesh, false);
    Release();
    m_mesh = nullptr;
}

void EditRecord::CapturePoints(PointSide& side)
{
    MStlPointContainer& c = m_mesh->GetPointContainer();
    side.points.clear();
    side.points.reserve(size_t(c.GetCount()));
    side.sorted = c.IsSorted();
    for (MStlPoint* p = c.GetHead(); p; p = p->Next())
        side.points.push_back(PointState{p, p->owner, p->x, p->y, p->z, p->index, p->state, p->flags,
                                         p->duplicateRank});
}

void EditRecord::SwapPoints(const PointSide& to)
{
    MStlPointContainer& c = m_mesh->GetPointContainer();
    // A point is in the list, parked, or (let go of by the step) among the parked too.
    // Each is marked by its state byte, which the side shown writes back: those of the
    // side shown are linked in its order, the others are parked.
    constexpr uint8_t kShown = 0x80;
    std::vector<MStlPointNode*> all = std::move(m_parkedPoints);
    m_parkedPoints.clear();
    for (MStlPointNode* n = c.GetHeadNode(); n; n = n->next)
        all.push_back(n);
    for (MStlPointNode* n : all)
        n->value.state &= uint8_t(~kShown);
    for (const PointState& s : to.points)
        s.point->state |= kShown;
    for (MStlPointNode* n : all)
        if (!(n->value.state & kShown)) {
            n->value.flags &= uint8_t(~STL_POINT_LIST_BITS);
            n->value.owner = nullptr;
            n->next = nullptr;
            m_parkedPoints.push_back(n);
        }
    c.ForgetAll();
    MStlPointNode* head = nullptr;
    MStlPointNode* tail = nullptr;
    for (const PointState& s : to.points) {
        MStlPoint* p = s.point;
        // Every triangle has left the part: no fan holds one.
        assert(p->fanCount == 0);
        p->owner = s.owner;
        p->x = s.x;
        p->y = s.y;
        p->z = s.z;
        p->index = s.index;
        p->state = s.state;
        p->flags = s.flags;
        p->duplicateRank = s.duplicateRank;
        MStlPointNode* node = MStlPointNode::FromValue(p);
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
    }
    if (head)
        c.AdoptChain(head, tail, int32_t(to.points.size()));
    if (!to.sorted)
        c.SetUnsorted();
    for (MStlChangeKind k : {TrackGeometry, TrackTopology, TrackPoints, TrackBoundingBox})
        m_mesh->GetTracker(k).MarkChanged();
}

void EditRecord::Capture(Side& side)
{
    const size_t n = m_mesh->CountTriangles();
    side = Side{};
    side.triangles.reserve(n);
    side.owners.reserve(n);
    side.corners.reserve(3 * n);
    side.normals.reserve(3 * n);
    side.attributes.reserve(n);
    m_mesh->ForEachTriangle([&side](MStlTriangle* t) {
        side.triangles.push_back(t);
        side.owners.push_back(t->owner);
        side.corners.insert(side.corners.end(), t->points, t->points + 3);
        side.normals.insert(side.normals.end(), t->normal, t->normal + 3);
        side.attributes.push_back(AttributesOf(t));
    });
}

bool EditRecord::Begin(MStlBase& mesh, bool withPoints)
{
    Listen(m_mesh, false);
    Release();
    m_mesh = nullptr;
    if (mesh.GetRemovalMode() != 0)
        return false;
    if (withPoints) {
        MStlFeature* curves = mesh.GetCurveList();
        MStlGraphFeature* graph = mesh.GetGraphFeature();
        // The points go back without fans, which their triangles rebuild only where the part
        // keeps them.
        if (mesh.GetPointContainer().GetFreedNodeSink() || !mesh.GetKeepFans() ||
            (curves && (curves->CountCurves(true) || curves->CountCurveSets(true))) ||
            (graph && graph->CountGraphEdges()))
            return false;
    }
    m_mesh = &mesh;
    m_points = mesh.CountPoints();
    m_exact = true;
    m_haveAfter = false;
    m_atBefore = false;
    Capture(m_before);
    m_withPoints = withPoints;
    if (withPoints) {
        m_pointMode = mesh.GetPointContainer().GetMode();
        CapturePoints(m_pointsBefore);
        // What the step lets go of is kept, not freed, to be linked in again.
        mesh.GetPointContainer().SetFreedNodeSink(&m_parkedPoints);
    }
    m_parked = std::make_unique<MStlTriangleList>(&mesh);
    // What the step removes is kept, not freed, to be put back.
    mesh.SetRemovalMode(1, m_parked.get());
    Listen(m_mesh, true);
    return true;
}

bool EditRecord::End()
{
    Listen(m_mesh, false);
    if (!m_mesh)
        return false;
    if (m_mesh->GetRemovalMode() != 1 || m_mesh->GetRemovedTriangles() != m_parked.get())
        m_exact = false;
    else
        m_mesh->SetRemovalMode(0, nullptr);
    if (m_withPoints) {
        MStlPointContainer& c = m_mesh->GetPointContainer();
        if (c.GetFreedNodeSink() == &m_parkedPoints)
            c.SetFreedNodeSink(nullptr);
        else
            m_exact = false;
        if (c.GetMode() != m_pointMode)
            m_exact = false;
    }
    if (!m_exact || (!m_withPoints && m_mesh->CountPoints() != m_points))
        return false;
    // A triangle freed by other means than the part's removal is lost to the record (one
    // freed and taken again is not: each side sets its own corners).
    for (const MStlTriangle* t : m_before.triangles)
        if (!t->owner)
            return false;
    return true;
}

void EditRecord::Notify(int event, void*)
{
    switch (event) {
    case STL_EVENT_TRIANGLE_ADDED:
    case STL_EVENT_TRIANGLE_REMOVED:
    case STL_EVENT_CORNER_REPLACED:
    case STL_EVENT_TRIANGLE_INVERTED:
    case STL_EVENT_TRIANGLE_MOVED:
    case STL_EVENT_TRIANGLE_CREATED:
    case STL_EVENT_NORMALS_INVERTED:
        // The sides hold every triangle's corners, normal and place.
        break;
    case STL_EVENT_POINT_ADDED:
    case STL_EVENT_POINT_REMOVED:
    case STL_EVENT_POINT_MOVED:
    case STL_EVENT_POINT_REPLACED:
        // And with points recorded every point's place and order.
        if (!m_withPoints)
            m_exact = false;
        break;
    case STL_EVENT_COPIED:
        // A copy of the part was made: the part itself is as it was.
        break;
    case STL_EVENT_CLEARED:
        // The stores went with the part's elements: nothing parked is left to free.
        m_parkedPoints.clear();
        m_exact = false;
        break;
    default:
        m_exact = false;
        break;
    }
}

void EditRecord::Swap()
{
    // Its own moves are no step's.
    Listen(m_mesh, false);
    if (!m_mesh || !m_parked)
        return;
    if (!m_haveAfter) {
        Capture(m_after);
        if (m_withPoints)
            CapturePoints(m_pointsAfter);
        m_haveAfter = true;
    }
    m_atBefore = !m_atBefore;
    const Side& to = m_atBefore ? m_before : m_after;
    // Every triangle leaves the part, taking itself out of its corners' fans; those of the
    // side shown come back in its order with their own corners, so that the fans are as a
    // build in list order makes them.
    std::vector<MStlSurface*> surfaces;
    m_mesh->GetSurfaceList().VisitSurfaces([&surfaces](MStlSurface* s) { surfaces.push_back(s); });
    for (MStlSurface* s : surfaces)
        while (MStlTriangle* t = s->GetTriangles().GetHead())
            m_parked->Splice(t);
    if (m_withPoints)
        SwapPoints(m_atBefore ? m_pointsBefore : m_pointsAfter);
    const size_t n = to.triangles.size();
    for (size_t i = 0; i < n; ++i) {
        MStlTriangle* t = to.triangles[i];
        std::memcpy(t->points, &to.corners[3 * i], sizeof(t->points));
        std::memcpy(t->normal, &to.normals[3 * i], sizeof(t->normal));
        to.owners[i]->Splice(t);
        // The list bits are the list's.
        const uint8_t listBits = t->attributes[1] & STL_TRI_LIST_BITS;
        const uint32_t a = to.attributes[i];
        std::memcpy(t->attributes, &a, sizeof(a));
        t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_LIST_BITS) | listBits);
    }
}
