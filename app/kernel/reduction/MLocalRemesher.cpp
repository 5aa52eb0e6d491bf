/*
 * Carries out one small mesh edit in two stages. LocalRemesher stores a request, settles its
 * position as integers and copies it into its LocalRemeshContext, which dispatches by kind either
 * to a calculation or to the code here that changes the mesh. Calculate has to come first, because
 * it makes a request current and fixes the position that Apply reuses. The free function at the
 * end rates a few candidate positions by trial calculations and can serve as the position
 * optimiser.
 */
#include "kernel/reduction/MLocalRemesher.h"
#include <cmath>
#include <unordered_set>
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/meshops/MOperationsProcessor.h"
#include "kernel/meshops/MTriangleChildAttributesInitializer.h"
#include "kernel/reduction/LocalRemeshEdits.h"
#include "kernel/reduction/MCapRemover.h"
#include "kernel/reduction/MLocalSlicer.h"
#include "kernel/reduction/MTargetShapeOptimizer.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"
#include "kernel/repair/sharp/MTextureUpdater.h"

namespace {

MStlPoint* CreatePoint(MStlBase* mesh, const int32_t at[3])
{
    return mesh->AddPoint(at[0], at[1], at[2]);
}

// Reads the fan array directly, so fans must exist; the MStlFansForWalk guard in LocalRemesher
// covers this. A null point adds nothing.
void AppendFan(const MStlPoint* p, std::vector<MStlTriangle*>& out)
{
    if (p)
        out.insert(out.end(), p->fan, p->fan + p->fanCount);
}

void UpdateIfAsked(MStlBase* mesh, const LocalRemeshRequest& r)
{
    if (r.updateMesh)
        mesh->RemoveUnusedPointsAndUpdate(false);
}

// Replaces the two triangles on the edge pointA-pointB by the pair on the other diagonal. An edge
// with a triangle on one side only refuses the flip before anything changes.
bool ApplyEdgeFlip(MStlBase* mesh, const LocalRemeshRequest& r, std::vector<MStlTriangle*>& out)
{
    MStlEdgeQuery query;
    FillEdgeQuery(query, r.pointA, r.pointB);
    if (query.Edges(0).empty() || query.Edges(1).empty())
        return false;
    MStlTriangle* ta = query.Edges(0)[0].triangle;
    MStlTriangle* tb = query.Edges(1)[0].triangle;
    MStlPoint* oa = query.Edges(0)[0].third;
    MStlPoint* ob = query.Edges(1)[0].third;
    // Both new triangles get the surface of the larger old one: areas 4 and 9 pick the one with 9,
    // equal areas keep ta. It is read here because both sources are removed next.
    MStlSurface* surface = SurfaceOfTriangle(tb->CalculateArea() > ta->CalculateArea() ? tb : ta);
    MStlPoint* a = r.pointA;
    MStlPoint* b = r.pointB;
    mesh->RemoveTriangle(ta);
    mesh->RemoveTriangle(tb);
    for (const RemeshCorners& c : FlipTriangles(a, b, oa, ob))
        if (MStlTriangle* t = mesh->AddTriangle(c[0], c[1], c[2], surface))
            out.push_back(t);
    return true;
}

bool ApplyTriangleSplit(MStlBase* mesh, const LocalRemeshRequest& r, std::vector<MStlTriangle*>& out)
{
    MStlTriangle* t = r.triangleA;
    if (PositionTaken(mesh, r.target))
        return false;
    MStlPoint* p = CreatePoint(mesh, r.target);
    // An index of 0 to 2 splits that edge, index 2 joining corners 2 and 0; a larger one puts the
    // point inside and makes three triangles. Each is (p, c[i], c[i+1]), which keeps the winding
    // of t.
    if (r.edgeIndex > 2) {
        MStlSurface* surface = SurfaceOfTriangle(t);
        MStlPoint* c[3] = {t->points[0], t->points[1], t->points[2]};
        for (int i = 0; i < 3; ++i)
            mesh->AddTriangle(p, c[i], c[(i + 1) % 3], surface);
        mesh->RemoveTriangle(t);
    } else {
        mesh->SplitEdge(p, t->points[r.edgeIndex], t->points[(r.edgeIndex + 1) % 3]);
    }
    AppendFan(p, out);
    return true;
}

bool ApplyEdgeCollapse(MStlBase* mesh, const LocalRemeshRequest& r, std::vector<MStlTriangle*>& out)
{
    // The surface test comes before CreatePoint, so a refused collapse leaves no new point behind.
    if (!EdgeCollapseKeepsSurface(mesh, r))
        return false;
    MStlPoint* p = CreatePoint(mesh, r.target);
    {
        using Handle = HvnMesh::StlBase::Handle::StlHandle;
        OperatorsFramework::MStlOperationsProcessor processor(Handle(mesh), true);
        OperatorsFramework::Updaters::MStlTextureUpdater textures;
        OperatorsFramework::Tools::MStlTriangleChildAttributesInitializer attributes;
        processor.AttachObserver(&textures);
        processor.AttachObserver(&attributes);
        // The merge and the optional update both run while the observers are attached. The
        // processor is declared first and so destroyed last; detaching keeps it from pointing at
        // observers that are already gone.
        processor.MergePoints(p, r.pointA, r.pointB);
        UpdateIfAsked(mesh, r);
        processor.DetachObserver(&attributes);
        processor.DetachObserver(&textures);
    }
    AppendFan(p, out);
    return true;
}

// Splits the longest edge of the triangle at the target, then moves the opposite corner onto the
// new point. Both halves of the triangle lose their area, while the apex's other triangles stretch
// to p.
bool ApplyApexToLongestEdge(MStlBase* mesh, const LocalRemeshRequest& r, std::vector<MStlTriangle*>& out)
{
    MStlTriangle* t = r.triangleA;
    const MMPoint3d<double> c[3] = {PointPosition(t->points[0]), PointPosition(t->points[1]),
                                    PointPosition(t->points[2])};
    const int apexIndex = OppositeCornerOfLongestEdge(c);
    const int l = (apexIndex + 1) % 3;
    if (PositionTaken(mesh, r.target))
        return false;
    MStlPoint* apex = t->points[apexIndex];
    MStlPoint* e0 = t->points[l];
    MStlPoint* e1 = t->points[(l + 1) % 3];
    MStlPoint* p = CreatePoint(mesh, r.target);
    mesh->SplitEdge(p, e0, e1);
    mesh->ReplacePoint(apex, p);
    AppendFan(p, out);
    return true;
}

// Midpoint m[i] belongs to the edge from c[i] to c[i+1]. All three positions are worked out before
// a point is created, so a refusal changes nothing.
bool ApplySubdivide4(MStlBase* mesh, const LocalRemeshRequest& r, std::vector<MStlTriangle*>& out)
{
    MStlTriangle* t = r.triangleA;
    int32_t at[3][3];
    if (!SubdivisionMidpoints(mesh, t, at))
        return false;
    MStlPoint* c[3] = {t->points[0], t->points[1], t->points[2]};
    MStlPoint* m[3];
    for (int i = 0; i < 3; ++i)
        m[i] = CreatePoint(mesh, at[i]);
    MStlSurface* surface = SurfaceOfTriangle(t);
    if (MStlTriangle* n = mesh->AddTriangle(m[0], m[1], m[2], surface))
        out.push_back(n);
    // For i = 0 this gives (c0, m0, m2), the piece at corner 0 between the midpoints of its two
    // edges, wound like t.
    for (int i = 0; i < 3; ++i)
        if (MStlTriangle* n = mesh->AddTriangle(c[i], m[i], m[(i + 2) % 3], surface))
            out.push_back(n);
    // t goes before the edges are split, so SplitEdge works on the triangles beyond them.
    // Splitting those at the same midpoints keeps them joined to the new triangles.
    mesh->RemoveTriangle(t);
    for (int j = 0; j < 3; ++j)
        mesh->SplitEdge(m[j], c[j], c[(j + 1) % 3]);
    return true;
}

// Starts from the one requested triangle. The angle is in radians, since its cosine is what the
// remover takes. The result is true even when the run changes nothing.
bool ApplyCapRemoval(const LocalRemeshRequest& r, std::vector<MStlTriangle*>& out)
{
    CapWorkSet set{r.triangleA};
    MCapRemoverForRemesher remover(&set, &out, std::cos(r.angle));
    remover.Run();
    return true;
}

// Whether the request names the elements its kind needs.
bool HasElements(const LocalRemeshRequest& r)
{
    switch (r.kind) {
    case REMESH_EDGE_FLIP:
    case REMESH_EDGE_SPLIT:
    case REMESH_EDGE_COLLAPSE:
    case REMESH_LOCAL_SLICE:
        return r.pointA && r.pointB && r.pointA != r.pointB;
    case REMESH_POINT_MOVE:
        return r.pointA != nullptr;
    default:
        return r.triangleA != nullptr;
    }
}

} // namespace

bool LocalRemeshContext::Calculate(LocalRemeshRecords* records, LocalRemeshResult& result)
{
    if (request.kind < REMESH_EDGE_FLIP || request.kind > REMESH_CORNER_RELOCATION)
        return false;
    MStlBase* mesh = GetMesh();
    if (!mesh || !HasElements(request))
        return false;
    return CalculateLocalEdit(*this, mesh, records, result);
}

// Uses request.target as it stands and does not repeat the calculation: each kind makes only its
// own checks, so the edit should have been found feasible first.
bool LocalRemeshContext::Apply(std::vector<MStlTriangle*>& triangles)
{
    if (request.kind < REMESH_EDGE_FLIP || request.kind > REMESH_CORNER_RELOCATION)
        return false;
    MStlBase* mesh = GetMesh();
    if (!mesh || !HasElements(request))
        return false;
    const LocalRemeshRequest& r = request;
    switch (r.kind) {
    case REMESH_EDGE_FLIP:
        return ApplyEdgeFlip(mesh, r, triangles);
    case REMESH_POINT_MOVE: {
        if (TargetIsAnotherPoint(mesh, r.target, {r.pointA}))
            return false;
        MStlPoint* p = CreatePoint(mesh, r.target);
        mesh->ReplacePoint(r.pointA, p);
        UpdateIfAsked(mesh, r);
        AppendFan(p, triangles);
        return true;
    }
    case REMESH_TRIANGLE_SPLIT:
        return ApplyTriangleSplit(mesh, r, triangles);
    case REMESH_EDGE_SPLIT: {
        if (PositionTaken(mesh, r.target))
            return false;
        MStlPoint* p = CreatePoint(mesh, r.target);
        mesh->SplitEdge(p, r.pointA, r.pointB);
        AppendFan(p, triangles);
        return true;
    }
    case REMESH_TRIANGLE_COLLAPSE: {
        // The corners are copied because the first ReplacePoint already changes the triangle they
        // would be read from.
        MStlPoint* c[3] = {r.triangleA->points[0], r.triangleA->points[1], r.triangleA->points[2]};
        if (TargetIsAnotherPoint(mesh, r.target, {c[0], c[1], c[2]}))
            return false;
        MStlPoint* p = CreatePoint(mesh, r.target);
        for (MStlPoint* corner : c)
            mesh->ReplacePoint(corner, p);
        UpdateIfAsked(mesh, r);
        AppendFan(p, triangles);
        return true;
    }
    case REMESH_EDGE_COLLAPSE:
        return ApplyEdgeCollapse(mesh, r, triangles);
    case REMESH_APEX_TO_LONGEST_EDGE:
        return ApplyApexToLongestEdge(mesh, r, triangles);
    case REMESH_TRIANGLE_SUBDIVIDE4:
        return ApplySubdivide4(mesh, r, triangles);
    case REMESH_CAP_REMOVAL:
        return ApplyCapRemoval(r, triangles);
    case REMESH_LOCAL_SLICE: {
        MLocalSlicer slicer(mesh, r.pointA, r.pointB, r.shapeMeasure, LOCAL_SLICE_SNAP_DISTANCE, &triangles);
        return slicer.Slice();
    }
    default:
        // The corner relocation is only calculated: with the trace flag every context carries
        // it changes nothing, and without it there is no application to run either.
        return false;
    }
}

void LocalRemeshRecords::Recycle()
{
    for (auto& r : removed)
        m_spareRemoved.push_back(std::move(r));
    for (auto& r : replacements)
        m_spareReplacements.push_back(std::move(r));
    removed.clear();
    replacements.clear();
    newTriangles.clear();
}

std::unique_ptr<RemovedTriangleRecord> LocalRemeshRecords::NewRemoved()
{
    if (m_spareRemoved.empty())
        return std::make_unique<RemovedTriangleRecord>();
    std::unique_ptr<RemovedTriangleRecord> r = std::move(m_spareRemoved.back());
    m_spareRemoved.pop_back();
    *r = RemovedTriangleRecord{};
    return r;
}

std::unique_ptr<ReplacementRecord> LocalRemeshRecords::NewReplacement()
{
    if (m_spareReplacements.empty())
        return std::make_unique<ReplacementRecord>();
    // Fields are reset one by one, since assigning a fresh record would drop the list's room. A
    // field added to the record needs its reset here too.
    std::unique_ptr<ReplacementRecord> r = std::move(m_spareReplacements.back());
    m_spareReplacements.pop_back();
    // The triangle list keeps its room for the next use.
    r->removed = nullptr;
    r->triangles.clear();
    r->value = 0.0;
    return r;
}

LocalRemesher::LocalRemesher() : m_scratch(std::make_unique<LocalRemeshScratch>())
{
    // The lambda holds the scratch's address, not this, so m_scratch must not be replaced while
    // the default optimiser is in use.
    LocalRemeshScratch* scratch = m_scratch.get();
    m_optimiser = [scratch](const LocalRemeshContext& context) { return OptimiseTargetShape(context, *scratch); };
}

void LocalRemesher::SetMesh(MStlBase* mesh, int32_t tag)
{
    m_context.SetMesh(mesh, tag);
}

MMPoint3d<double> LocalRemesher::OptimisePosition()
{
    const int32_t kind = m_request.kind;
    if (kind >= REMESH_POINT_MOVE && kind <= REMESH_APEX_TO_LONGEST_EDGE && m_request.optimisePosition &&
        m_optimiser) {
        // The probe takes m_request because the context may still hold an earlier request. Its
        // flag is cleared so that the edits tried by the optimiser do not ask for optimisation
        // again.
        LocalRemeshContext probe = m_context;
        probe.request = m_request;
        probe.request.optimisePosition = false;
        return m_optimiser(probe);
    }
    return {double(m_request.target[0]), double(m_request.target[1]), double(m_request.target[2])};
}

// Makes the position final: once the flag is cleared, a second pass returns the same integers, so
// Apply edits at the point Calculate rated. A position that cannot be converted returns false
// before the request or the context is touched.
bool LocalRemesher::PrepareRequest(LocalRemeshResult& result)
{
    const MMPoint3d<double> position = OptimisePosition();
    int32_t at[3];
    // A position with no integer point refuses the edit (saturating would move it elsewhere).
    if (!TruncatePosition(position, at))
        return false;
    for (int i = 0; i < 3; ++i)
        m_request.target[i] = at[i];
    result.position[0] = at[0];
    result.position[1] = at[1];
    result.position[2] = at[2];
    m_request.optimisePosition = false;
    m_context.request = m_request;
    return true;
}

bool LocalRemesher::Calculate(const LocalRemeshRequest& request, LocalRemeshResult& result, LocalRemeshRecords* records)
{
    m_request = request;
    // Every edit walks point fans; a mesh that does not keep them has them for the call.
    MStlFansForWalk fans(m_context.GetMesh());
    if (!PrepareRequest(result))
        return false;
    return m_context.Calculate(records, result);
}

bool LocalRemesher::Apply(std::vector<MStlTriangle*>& triangles)
{
    // The guard lasts through both steps, so fans are there for the optimiser and for AppendFan.
    // Whether the last Calculate succeeded is not remembered; applying only feasible requests is
    // up to the caller.
    MStlFansForWalk fans(m_context.GetMesh());
    LocalRemeshResult ignored;
    if (!PrepareRequest(ignored))
        return false;
    return m_context.Apply(triangles);
}

// Candidates are rated at their truncated position but returned untruncated; PrepareRequest
// truncates them the same way. Their order matters: on equal errors the earlier one wins, and the
// first is returned when none is feasible.
MMPoint3d<double> SearchCandidatePositions(const LocalRemeshContext& context)
{
    const LocalRemeshRequest& r = context.request;
    std::vector<MMPoint3d<double>> candidates;
    auto mean = [](std::initializer_list<const MStlPoint*> points) {
        MMPoint3d<double> m{0, 0, 0};
        for (const MStlPoint* p : points) {
            m.x += p->x;
            m.y += p->y;
            m.z += p->z;
        }
        const double n = double(points.size());
        return MMPoint3d<double>{m.x / n, m.y / n, m.z / n};
    };
    switch (r.kind) {
    case REMESH_POINT_MOVE:
        if (r.pointA)
            candidates.push_back(PointPosition(r.pointA));
        break;
    case REMESH_EDGE_SPLIT:
    case REMESH_EDGE_COLLAPSE:
        if (r.pointA && r.pointB) {
            candidates.push_back(mean({r.pointA, r.pointB}));
            if (r.kind == REMESH_EDGE_COLLAPSE) {
                candidates.push_back(PointPosition(r.pointA));
                candidates.push_back(PointPosition(r.pointB));
            }
        }
        break;
    case REMESH_TRIANGLE_SPLIT:
    case REMESH_TRIANGLE_COLLAPSE:
        if (const MStlTriangle* t = r.triangleA) {
            if (r.kind == REMESH_TRIANGLE_SPLIT && r.edgeIndex <= 2)
                candidates.push_back(mean({t->points[r.edgeIndex], t->points[(r.edgeIndex + 1) % 3]}));
            else
                candidates.push_back(mean({t->points[0], t->points[1], t->points[2]}));
            if (r.kind == REMESH_TRIANGLE_COLLAPSE)
                for (const MStlPoint* p : t->points)
                    candidates.push_back(PointPosition(p));
        }
        break;
    case REMESH_APEX_TO_LONGEST_EDGE:
        if (const MStlTriangle* t = r.triangleA) {
            const MMPoint3d<double> c[3] = {PointPosition(t->points[0]), PointPosition(t->points[1]),
                                            PointPosition(t->points[2])};
            const int apex = OppositeCornerOfLongestEdge(c);
            const MMPoint3d<double>& a = c[(apex + 1) % 3];
            const MMPoint3d<double>& b = c[(apex + 2) % 3];
            const MMPoint3d<double> d{b.x - a.x, b.y - a.y, b.z - a.z};
            // Projects the apex onto the edge: with a = (0,0,0), b = (10,0,0) and apex (3,4,0), s
            // is 30 / 100 = 0.3 and the candidate is (3,0,0), tried before the midpoint (5,0,0).
            // An edge of no length takes 0.5 to avoid dividing by zero.
            const double l2 = d.x * d.x + d.y * d.y + d.z * d.z;
            double s = l2 > 0 ? ((c[apex].x - a.x) * d.x + (c[apex].y - a.y) * d.y + (c[apex].z - a.z) * d.z) / l2
                              : 0.5;
            // On the longest edge the foot of the height lies between the ends, so the clamp only
            // takes up rounding.
            s = std::min(1.0, std::max(0.0, s));
            candidates.push_back({a.x + s * d.x, a.y + s * d.y, a.z + s * d.z});
            candidates.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
        }
        break;
    default:
        break;
    }
    if (candidates.empty())
        return {double(r.target[0]), double(r.target[1]), double(r.target[2])};
    MStlBase* mesh = context.GetMesh();
    MMPoint3d<double> best = candidates.front();
    if (!mesh)
        return best;
    // The trials overwrite the target, so they run on a copy and the caller's context keeps its
    // own.
    LocalRemeshContext probe = context;
    if (r.kind == REMESH_EDGE_COLLAPSE) {
        // Whether the ends may merge at all does not depend on where they go.
        if (!MergeKeepsClosed(r.pointA, r.pointB))
            return best;
        probe.topologyChecked = true;
    }
    double bestError = HUGE_VAL;
    for (const MMPoint3d<double>& c : candidates) {
        int32_t at[3];
        if (!TruncatePosition(c, at))
            continue;
        // The two ends may already lie there, since the collapse merges them; another point at
        // that spot rules the candidate out.
        if (r.kind == REMESH_EDGE_COLLAPSE && TargetIsAnotherPoint(mesh, at, {r.pointA, r.pointB}))
            continue;
        for (int i = 0; i < 3; ++i)
            probe.request.target[i] = at[i];
        LocalRemeshResult result;
        // Null records limit the trial to feasibility and error. Starting from HUGE_VAL lets the
        // first feasible candidate with a finite error take the lead.
        if (CalculateLocalEdit(probe, mesh, nullptr, result) && result.error < bestError) {
            bestError = result.error;
            best = c;
        }
    }
    return best;
}
