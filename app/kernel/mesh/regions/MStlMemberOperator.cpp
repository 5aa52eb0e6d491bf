/*
 * Keeps a copy of a mesh's open contours and a list of preview triangles, and adds triangles
 * oriented to suit their neighbours. The contour copy is tied to the mesh's topology tracker
 * through m_borderSlot and is rebuilt by GetBorder when asked. It points at the mesh's own points,
 * while preview triangles stand on points they own, so freeing the two differs. Preview changes
 * are reported through m_previewTracker.
 */
#include "kernel/mesh/regions/MStlMemberOperator.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

void MStlPreviewTriangleList::DeleteNode(Node* node)
{
    // The points go before the node that holds their addresses. Deleting null does nothing, so a
    // node with only some of its points made can be freed here too.
    for (MStlPoint*& p : node->value.points) {
        delete p;
        p = nullptr;
    }
    D_LIST<MStlTriangle>::DeleteNode(node);
}

MRuzIvoerOperator::MRuzIvoerOperator(MStlBase* mesh)
    : MStlMemberOperator(mesh), IStlDependency(mesh),
      m_borderSlot(mesh ? &mesh->GetTracker(TrackTopology) : nullptr, L"MRuzIvoerOperator")
{
}

MRuzIvoerOperator::~MRuzIvoerOperator()
{
    FreePreviewTriangles();
    m_border.DeleteAllContours();
    m_borderSlot.UnregisterCacheSlot();
}

void MRuzIvoerOperator::Reset()
{
    m_border.DeleteAllContours();
    FreePreviewTriangles();
}

MStlBorder* MRuzIvoerOperator::GetBorder(bool refresh)
{
    // Without refresh the contours come back as they are, even if stale or never built. The
    // returned address stays the same across rebuilds, but the contours under it do not.
    if (refresh && !m_borderSlot.IsValid())
        RebuildBorder();
    return &m_border;
}

void MRuzIvoerOperator::RebuildBorder()
{
    m_border.DeleteAllContours();
    if (!mesh)
        return;
    MStlSurfaceBorderBadEdges& bad = mesh->GetSurfaceBorder(mesh->GetStorageState() == MStlStorageState::Standard);
    for (MStlSurfaceBorderContour* c = bad.GetFirst(); c; c = c->next) {
        MStlBorderContour* copy = m_border.AddContour();
        MStlContourPoint* r = c->GetFirst();
        // The count ends the walk even if the records are linked in a ring.
        for (int32_t i = 0; r && i < c->GetCount(); ++i, r = r->next) {
            MStlBorderPointData data;
            // Only the pointer is copied, so a change to the point's coordinates is seen through
            // this contour too.
            data.point = r->point;
            copy->AddPoint(data, 0.0, 0.0);
        }
    }
    // Validated last, so a rebuild that is broken off by an exception does not pass as complete.
    m_borderSlot.Validate();
}

MStlTriangle* MRuzIvoerOperator::AddPreviewTriangle(const MStlTriangle* source)
{
    if (!source)
        return nullptr;
    MStlPreviewTriangleList::Node* node = m_previewTriangles.NewNode();
    if (!node)
        throw std::bad_alloc();
    MStlTriangle& t = node->value;
    try {
        for (int k = 0; k < 3; ++k) {
            MStlPoint* p = new MStlPoint();
            // Stored before anything else can fail, so that DeleteNode finds it. A missing source
            // corner still gets a point, left as constructed.
            t.points[k] = p;
            if (const MStlPoint* s = source->points[k]) {
                p->x = s->x;
                p->y = s->y;
                p->z = s->z;
                p->state = s->state;
                p->duplicateRank = s->duplicateRank;
            }
        }
    } catch (...) {
        // The node is not linked yet, so clearing the list would not reach it and it must be freed
        // here.
        m_previewTriangles.DeleteNode(node);
        throw;
    }
    for (int i = 0; i < 3; ++i)
        t.normal[i] = source->normal[i];
    // The copy starts unmarked and visible, even when the source is marked or hidden, and belongs
    // to no mesh.
    t.attributes[0] = 0x00;
    t.attributes[1] = STL_TRI_VISIBLE;
    t.attributes[2] = 0x00;
    t.attributes[3] = 0x00;
    t.owner = nullptr;
    m_previewTriangles.LinkTail(node);
    m_previewTracker.MarkChanged();
    // The address is good until the preview triangles are freed, which Reset does as well.
    return &t;
}

void MRuzIvoerOperator::FreePreviewTriangles()
{
    m_previewTriangles.Clear();
    m_previewTracker.MarkChanged();
}

MRuzIvoerOperator* MRuzIvoerOperator::Get(MStlBase* mesh)
{
    return mesh ? MStlDependency<MRuzIvoerOperator>::GetOrCreate(mesh)->data : nullptr;
}

MStlTriangle* AddTriangleOrientedByNeighbours(MStlPoint* a, MStlPoint* b, MStlPoint* c, MRuzIvoerOperator* fixer)
{
    MStlBase* mesh = fixer ? fixer->GetMesh() : nullptr;
    if (!mesh || !a || !b || !c)
        return nullptr;
    // The vote is taken before the triangle is added, or it would count as a neighbour of its own
    // edges. Two edges running the same way as their neighbour and one running against it give 1 +
    // 1 - 1 = 1.
    int8_t vote = 0;
    MStlPoint* const corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        MStlPoint* p = corners[k];
        MStlPoint* q = corners[(k + 1) % 3];
        MStlTriangle* t = nullptr;
        MStlPoint* third = nullptr;
        if (GetEdgeTriangles(p, q, t, third, false) != 1)
            continue; // open or shared by several: no vote
        // The single neighbour runs p->q like the new triangle would: inconsistent.
        vote = int8_t(vote + (GetEdgeTriangles(p, q, t, third, true) == 1 ? 1 : -1));
    }
    // Exchanging two corners reverses all three edges. A tie or no votes at all keeps the caller's
    // order.
    if (vote > 0)
        std::swap(a, b);
    return mesh->AddTriangle(a, b, c, mesh->GetDefaultSurface());
}

void CountBorderPointUses(const MStlBorder& border)
{
    for (const MStlBorderContour* c = border.head; c; c = c->next) {
        const MStlBorderPoint* p = c->head;
        // The counts add to whatever state holds already, and a point used by two contours gains
        // 2. The border is const, yet the points it refers to are changed.
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            if (p->data.point)
                ++p->data.point->state;
    }
}
