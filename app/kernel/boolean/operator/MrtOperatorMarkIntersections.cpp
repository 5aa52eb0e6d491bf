#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/arrangement/MrtConstraint.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

MrtOperatorMarkIntersections::MrtOperatorMarkIntersections()
{
    SetKeepMode(1);
}

MrtOperatorMarkIntersections::~MrtOperatorMarkIntersections()
{
    HvnRational::CurrentScope scope(GetMemoryManager());
    m_masks.clear();
}

MrtOperatorMarkIntersections::MarkMask* MrtOperatorMarkIntersections::GetMarkedMask(const MStlBase* mesh) const
{
    for (const auto& [m, mask] : m_masks) {
        if (m == mesh)
            return mask.get();
    }
    return nullptr;
}

bool MrtOperatorMarkIntersections::IsMarked(const MStlTriangle& t) const
{
    const MarkMask* mask = GetMarkedMask(t.GetMesh());
    return mask && mask->GetInfo(t);
}

bool MrtOperatorMarkIntersections::Prepare()
{
    if (!MrtOperatorBoolean::Prepare())
        return false;
    m_masks.clear();
    m_markedCount = 0;
    m_degenerateCount = 0;
    for (unsigned i = 0; i < GetOperandCount(); ++i) {
        MStlBase* mesh = GetOperandMesh(i);
        m_masks.emplace_back(mesh, std::make_unique<MarkMask>(&mesh->GetMasks(), false));
    }
    return true;
}

void MrtOperatorMarkIntersections::OnCandidatePairs(std::vector<MrtTriangleRecord>& records)
{
    const MrtIntersectionContext& ctx = *GetIntersectionContext();
    for (MrtTriangleRecord& r : records) {
        // Every participating triangle has a record, which the sweep has told whether it is
        // degenerate (on the team): no walk of the mesh of its own is needed for the count.
        if (r.known & MRT_RECORD_COLLINEAR)
            ++m_degenerateCount;
        if (!r.graph)
            continue;
        // Nothing is re-triangulated; only triangles with a graph would be.
        SetTriangleFlags(*r.triangle, uint8_t(GetTriangleFlags(*r.triangle) & ~MRT_TRI_TAKE_PART));
        const MStlTriangle& t = *r.triangle;
        const MrtRationalStlPoint* corners[3] = {ctx.GetVertexPoint(*t.points[0]), ctx.GetVertexPoint(*t.points[1]),
                                                 ctx.GetVertexPoint(*t.points[2])};
        // Location 3 stands for a vertex and for the inside alike: only a vertex is contact.
        auto atVertex = [&](const mrt_constraint_point* cp) {
            return cp->GetLocation() == 3 &&
                   (cp->point == corners[0] || cp->point == corners[1] || cp->point == corners[2]);
        };
        bool own = false;
        for (mrt_constraint* c = r.graph->GetConstraints().First(); c; c = c->next) {
            if (atVertex(c->first) && atVertex(c->second))
                continue;
            own = true;
            // A coplanar partner's edge reaching past this triangle's corners means the two
            // overlap. The partner may lie wholly inside this triangle, so its own graph gets
            // no such constraint: it is marked from here.
            if (c->coplanarMark && c->generator && !c->IsCopy())
                MarkTriangle(*c->generator);
        }
        if (own)
            MarkTriangle(t);
    }
}

void MrtOperatorMarkIntersections::MarkTriangle(const MStlTriangle& t)
{
    MarkMask& mask = *m_masks[OperandOf(t)].second;
    if (mask.GetInfo(t))
        return;
    mask.SetInfo(t, true);
    ++m_markedCount;
}

namespace {

// The marker run on a copy of a mesh; `done` false when it fails.
struct MarkedCopy {
    MStlBase copy;
    MrtOperandSet set;
    MrtOperatorMarkIntersections marker;
    bool done;

    explicit MarkedCopy(const MStlBase& mesh)
    {
        copy.CopyFrom(mesh);
        set.AddMesh(&copy, true, false);
        marker.SetOperandSet(&set);
        marker.SetProgressEnabled(false);
        done = marker.Execute() == MrtOperatorBoolean::kDone;
    }
};

} // namespace

long VisitCrossingTriangles(const MStlBase& mesh, const std::function<void(const MStlTriangle&)>& visit)
{
    MarkedCopy m(mesh);
    if (!m.done)
        return -1;
    m.copy.ForEachTriangle([&](MStlTriangle* t) {
        if (m.marker.IsMarked(*t))
            visit(*t);
    });
    return m.marker.GetMarkedCount();
}

long CountCrossingTriangles(const MStlBase& mesh, bool withCollinear)
{
    MarkedCopy m(mesh);
    if (!m.done)
        return -1;
    return long(m.marker.GetMarkedCount()) + (withCollinear ? m.marker.GetDegenerateCount() : 0);
}
