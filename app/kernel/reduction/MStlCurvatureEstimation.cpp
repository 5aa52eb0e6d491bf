/*
 * Estimates a curvature value for the three corners of each triangle in a mesh, then optionally
 * colours the triangles from those values and joins selected edges into contours. Run drives the
 * stages in a fixed order: an adjacency table is made ready, the corner values are filled into a
 * result mask by several threads, and the colouring reads that mask once it is complete. The edge
 * stage runs last on one thread and uses edge directions and triangle normals, not the curvature
 * values. The adjacency table is kept between runs and rebuilt when it no longer matches the mesh
 * or the neighbour cosine.
 */
#include "kernel/reduction/MStlCurvatureEstimation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "common/progress/ProgressReporter.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/reduction/MCurvCalculator.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

namespace {

// Progress steps are handed on in batches: the counter is shared by every thread.
constexpr uint64_t kProgressBatch = 256;

// Corner slots are read while other threads may be storing to them, so both sides go through
// atomic_ref. Relaxed order is enough because a slot's value stands alone: no other data is
// published through it.
float LoadCorner(float& slot)
{
    return std::atomic_ref<float>(slot).load(std::memory_order_relaxed);
}

void StoreCorner(float& slot, float value)
{
    std::atomic_ref<float>(slot).store(value, std::memory_order_relaxed);
}

using Base = MStlBaseOperatorCurvatureEstExBase;

// Every corner's value, computed once per sector of the walks around its vertex. Where the
// walk is a whole sector (every step answered by the step back), the sector's first triangle
// in list order computes it for every triangle of the sector, so the values are the same
// whichever thread gets there first; a corner whose walk is not (some non-manifold edges)
// takes the value of the walk from that walk's first triangle, for itself alone.
void EstimateCorners(MStlBase* mesh, const MAdjacentTrianglesCalculatorCached& table, const Base::MCurvParams& params,
                     Base::ResultMask& result, int threads, IncrementalProgress& progress)
{
    const MLargeArray<MStlTriangle*>& triangles = table.GetTriangles();
    const int64_t n = int64_t(triangles.Size());
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int64_t i = 0; i < n; ++i) {
        Base::MCurvInf& v = result.GetInfoAt(table.GetIndices()[size_t(i)]);
        // The marker must be in place before the second parallel region, whose loop skips any slot
        // that differs from it. Without this reset, a mask reused from an earlier run would keep
        // its old values.
        v.value[0] = v.value[1] = v.value[2] = Base::kNotComputed;
    }
    MCurvSettings settings;
    settings.measure = params.measure;
    settings.method = params.method;
    settings.radius = double(params.radius);
    settings.neighbourCosine = params.neighbourCosine;
#pragma omp parallel num_threads(threads)
    {
        // One calculator per thread. Each Compute below follows a CollectFan for the same triangle
        // and corner on the same calculator, an order to preserve when changing this loop.
        MCurvCalculator calculator(settings, mesh, table);
        uint64_t steps = 0;
#pragma omp for schedule(dynamic, 64)
        for (int64_t i = 0; i < n; ++i) {
            MStlTriangle* t = triangles[size_t(i)];
            for (int c = 0; c < 3; ++c) {
                // Only a shortcut. If another thread's store is not visible yet, the walk is
                // simply repeated and leads to the same value.
                if (LoadCorner(result.GetInfo(*t).value[c]) != Base::kNotComputed)
                    continue;
                const MStlPoint* p = t->points[c];
                const MVertexFan& fan = calculator.CollectFan(t, c);
                MStlTriangle* first = t;
                // Places are positions in the triangle list, so the loop index is this triangle's
                // own place and the starting candidate for the lowest one.
                uint32_t firstAt = uint32_t(i);
                bool whole = fan.reciprocal;
                for (MStlTriangle* x : fan.triangles) {
                    const uint32_t at = table.PlaceOf(x);
                    if (at == MAdjacentTrianglesCalculatorCached::kNoPlace)
                        whole = false;
                    else if (at < firstAt) {
                        first = x;
                        firstAt = at;
                    }
                }
                if (whole) {
                    // With a sector at places 4, 9 and 12, the turns of 9 and 12 stop here, and
                    // the turn of 4 computes once and fills all three. The lowest place is in the
                    // list, so its turn does come.
                    if (first != t)
                        continue; // the sector's first triangle does it
                    const float value = float(calculator.Compute(t, c));
                    for (MStlTriangle* x : fan.triangles)
                        StoreCorner(result.GetInfo(*x).value[x->CornerOf(p)], value);
                } else {
                    // The vertex can be a different corner number in the other triangle, so it is
                    // looked up by point. Only this triangle's slot is stored below, because the
                    // other triangles of the walk may have walks of their own.
                    const int fc = first->CornerOf(p);
                    if (first != t)
                        calculator.CollectFan(first, fc);
                    StoreCorner(result.GetInfo(*t).value[c], float(calculator.Compute(first, fc)));
                }
            }
            if (++steps == kProgressBatch) {
                progress.AddValue(steps);
                steps = 0;
            }
        }
        // Hands on the remainder: a thread that handled 600 triangles has reported 256 twice and
        // reports the last 88 here, so the total reaches the triangle count.
        if (steps)
            progress.AddValue(steps);
    }
}

// The ramp colour of every triangle, into the mesh's colour mask (made first, so that the
// threads only write their own triangles' entries).
void ColourByCurvature(MStlBase* mesh, const MAdjacentTrianglesCalculatorCached& table, const Base::MCurvParams& params,
                       const Base::ResultMask& result, int threads)
{
    const MLargeArray<MStlTriangle*>& triangles = table.GetTriangles();
    MStlTriangleColors& colours = mesh->GetTriangleColors();
    MDataMask<MStlTriangle, MStlColor>* mask = colours.GetMask() ? colours.GetMask() : colours.CreateMask();
    const int64_t n = int64_t(triangles.Size());
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int64_t i = 0; i < n; ++i) {
        const MStlTriangle* t = triangles[size_t(i)];
        mask->SetInfo(*t, Base::RampColour(result.GetInfo(*t), params.colourRadiusMin, params.colourRadiusMax));
    }
    // Marked once, after the parallel loop has ended, so the threads never touch the tracker.
    colours.GetTracker().MarkChanged();
}

} // namespace

// ---- colours ----

uint32_t MStlBaseOperatorCurvatureEstExBase::RampColour(const MCurvInf& values, uint32_t radiusMin,
                                                        uint32_t radiusMax)
{
    const double m = (double(values.value[0]) + double(values.value[1]) + double(values.value[2])) / 3.0;
    double a = 0.5;
    // A mean this close to zero would make the radius below blow up, so flat triangles keep 0.5,
    // the green middle of the ramp.
    if (std::fabs(m) >= geo::kZeroLength) {
        const double r = std::fabs(1.0 / m);
        const double lo = radiusMin, hi = radiusMax;
        double c;
        if (hi <= lo)
            c = r <= lo ? 1.0 : 0.0; // no band between the limits: a step at the minimum
        else if (r < lo)
            c = 1.0;
        else if (r > hi)
            c = 0.0;
        else
            c = 1.0 - (r - lo) / (hi - lo);
        // A small radius moves the colour away from the middle, towards red for positive means and
        // blue for negative ones. With limits 1 and 3, a mean of 0.5 gives radius 2, c = 0.5 and a
        // = 0.75, which is yellow; a mean of -0.5 gives a = 0.25, which is cyan.
        a = m >= 0 ? 0.5 + 0.5 * c : 0.5 * (1.0 - c);
    }
    static const double ramp[5][3] = {
        {0.0, 0.0, 0.85}, {0.0, 0.9, 0.9}, {0.0, 0.75, 0.0}, {0.9, 0.9, 0.0}, {0.85, 0.0, 0.0}};
    // At a = 1 the floor is 4, which would read past the last ramp row. Capping k at 3 makes f =
    // 1, which lands exactly on the last colour.
    const int k = std::min(3, int(std::floor(4.0 * a)));
    const double f = 4.0 * a - k;
    uint32_t channel[3];
    for (int i = 0; i < 3; ++i)
        channel[i] = uint32_t(((1.0 - f) * ramp[k][i] + f * ramp[k + 1][i]) * 255.0) & 0xFFu;
    return channel[0] | channel[1] << 8 | channel[2] << 16;
}

// ---- edges ----

void MStlBaseOperatorCurvatureEstExBase::VisitEveryEdge(MStlBase* mesh, EdgeProcessorBase& processor)
{
    if (!mesh)
        return;
    // Bits 0 to 2 of a triangle's entry mark its edges as visited, where edge k runs from point k
    // to point k + 1.
    MDataMaskBits<MStlTriangle> visited(uint8_t(4), uint8_t(0), &mesh->GetMasks());
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            const uint8_t bits = visited.GetInfo(*t);
            if (bits & (1u << k))
                continue;
            visited.SetInfo(*t, uint8_t(bits | (1u << k)));
            // The same edge seen from its one other triangle; an edge with more has none.
            if (MStlTriangle* u = t->GetConsistentNeighbourAcrossEdge(k))
                for (int j = 0; j < 3; ++j)
                    if (u->points[(j + 1) % 3] == t->points[k]) {
                        // The neighbour runs along the shared edge the opposite way, so its edge j
                        // ends where edge k starts. For t = (A, B, C) and u = (B, A, D), edge 0 of
                        // t is A to B and matches edge 0 of u, B to A.
                        visited.SetInfo(*u, uint8_t(visited.GetInfo(*u) | (1u << j)));
                        break;
                    }
            // An edge without a consistent neighbour is marked in this triangle alone, so the
            // processor can receive it again from another triangle that shares it.
            processor.ProcessEdge(t->points[k], t->points[(k + 1) % 3]);
        }
    });
}

// Empties the edge set, moving each edge into one contour. Starting from B-C among A-B, B-C and
// C-D, the first end is extended to A and the last to D, giving the open contour A, B, C, D.
void MStlBaseOperatorCurvatureEstExBase::ChainEdges(MStlEdgeSet& edges, MStlSurfaceBorder& border)
{
    std::vector<MStlPoint*> neighbours;
    std::unordered_set<const MStlPoint*> onContour;
    while (!edges.Empty()) {
        const MStlEdgeSet::Edge seed = edges.First();
        // The seed must leave the set first; otherwise the first search would find its other end
        // and close a contour of two points.
        edges.Remove(seed.first, seed.second);
        MStlSurfaceBorderContour* contour = border.AddContour();
        contour->SetClosed(false);
        contour->AppendPoint(seed.first);
        contour->AppendPoint(seed.second);
        onContour.clear();
        onContour.insert(seed.first);
        onContour.insert(seed.second);
        // ends[0] is the contour's first point, ends[1] its last.
        MStlPoint* ends[2] = {seed.first, seed.second};
        bool closed = false;
        for (int end = 0; end < 2 && !closed; ++end) {
            for (;;) {
                MStlPoint* c = ends[end];
                CollectPointNeighbours(c, neighbours);
                MStlPoint* next = nullptr;
                // Points already on the contour are refused, apart from the opposite end, so a
                // contour never passes through a point twice. An edge refused for this reason
                // stays in the set for a later contour. At a branch the first usable neighbour
                // wins.
                for (MStlPoint* l : neighbours)
                    if ((!onContour.count(l) || l == ends[1 - end]) && edges.Contains(c, l)) {
                        next = l;
                        break;
                    }
                if (!next)
                    break;
                edges.Remove(c, next);
                // The closing edge is expressed by the flag alone; the shared point is not added a
                // second time.
                if (next == ends[1 - end]) {
                    contour->SetClosed(true);
                    closed = true;
                    break;
                }
                if (end == 0)
                    contour->PrependPoint(next);
                else
                    contour->AppendPoint(next);
                onContour.insert(next);
                ends[end] = next;
            }
        }
    }
}

MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>::EdgeProcessor::EdgeProcessor(MStlEdgeSet& edges,
                                                                                 const MCurvParams& params,
                                                                                 MStlBase* mesh)
    : EdgeProcessorBase(edges), m_params(params), m_mesh(mesh)
{
}

void MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>::EdgeProcessor::ProcessEdge(MStlPoint* a, MStlPoint* b)
{
    MMPoint3d<double> d(double(a->x) - double(b->x), double(a->y) - double(b->y), double(a->z) - double(b->z));
    NormalizeVector(d);
    const MMPoint3d<double> direction(m_params.edgeDirection[0], m_params.edgeDirection[1], m_params.edgeDirection[2]);
    // The absolute value makes the order of the two end points irrelevant. The given direction is
    // not normalised here, so the product is a true cosine only when it has unit length.
    if (std::fabs(DotProduct(d, direction)) < m_params.edgeCosine)
        return;
    thread_local MStlReduceEdge edge;
    edge.Collect(a, b);
    // Keeps edges with exactly one triangle on each side, which also guarantees the two element
    // reads below.
    if (edge.SideA().size() != 1 || edge.SideB().size() != 1)
        return;
    const MStlTriangle* t = edge.SideA()[0].triangle;
    const MStlTriangle* u = edge.SideB()[0].triangle;
    const double dot = double(t->normal[0]) * u->normal[0] + double(t->normal[1]) * u->normal[1] +
                       double(t->normal[2]) * u->normal[2];
    // A larger dot product means a flatter edge. With a limit of 0.5, normals 30 degrees apart
    // (about 0.87) pass and normals 90 degrees apart (0) do not.
    if (dot >= m_params.neighbourCosine)
        m_edges->Insert(a, b);
}

// ---- the run ----

MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>::~MStlBaseOperatorCurvatureEstEx() = default;

bool MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>::Run()
{
    if (!m_mesh || (m_params.processEdges && !m_params.border))
        return false;
    m_ranParallel = m_params.parallel && ProcessorCount() > 1;
    const int threads = m_ranParallel ? ProcessorCount() : 1;

    // Stands in when the caller gives no mask, so that colouring still has values to read. It must
    // live until the end of the run because result points into it.
    std::unique_ptr<ResultMask> temporary;
    ResultMask* result = m_params.result;
    if (!result) {
        temporary = std::make_unique<ResultMask>(&m_mesh->GetMasks(), MCurvInf());
        result = temporary.get();
    }
    // Built before any thread needs it, and again when the mesh changed since.
    if (!m_table || !m_table->IsCurrent(m_mesh, m_params.neighbourCosine)) {
        // The old table is released before the new one is built, so the two are never in memory
        // together.
        m_table.reset();
        m_table = std::make_unique<MAdjacentTrianglesCalculatorCached>(m_mesh, m_ranParallel, m_params.neighbourCosine);
        ++m_tableBuilds;
    }

    // A mask of the caller's that does not cover the mesh's triangles is not written.
    if (result->GetCount() < m_table->GetIndexCount())
        return false;
    const uint64_t n = m_table->GetTriangles().Size();
    {
        IncrementalProgress progress(m_progressDelegate, "", n, false);
        EstimateCorners(m_mesh, *m_table, m_params, *result, threads, progress);
    }
    // An empty mesh is skipped, so no colour mask is created for it.
    if (m_params.colourTriangles && n > 0)
        ColourByCurvature(m_mesh, *m_table, m_params, *result, threads);
    // Contours are added to whatever the caller's border already holds; nothing is cleared here.
    if (m_params.processEdges) {
        MStlEdgeSet edges;
        EdgeProcessor processor(edges, m_params, m_mesh);
        VisitEveryEdge(m_mesh, processor);
        ChainEdges(edges, *m_params.border);
    }
    return true;
}
