#pragma once
// Tracing the contours of a region of triangles, for borders whose region is decided edge
// by edge (wireframe, marked triangles, textured triangles).
#include <cstdint>
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/core/MStlTriangleListOrder.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace contour_trace {

// Scratch byte: bits 0-2 an edge traced as a contour edge, bits 3-5 an edge crossed by a walk.
// On consistent data every contour edge is traced once and every other edge crossed at most
// once, so a second visit means the neighbour data contradict themselves.
constexpr int CROSSED = 3;
inline bool Has(const MStlTriangle* t, int bit) { return (t->attributes[3] >> bit) & 1; }
inline void Set(MStlTriangle* t, int bit) { t->attributes[3] |= uint8_t(1u << bit); }

// Walks the contour that starts on edge e of T, a contour edge not traced yet, with the
// region on its left; `bound` caps the steps.
template <class IsContour>
void TraceContourFrom(MStlSurfaceBorder& border, MStlTriangle* T, int e, uint64_t bound, IsContour& isContour)
{
    MStlTriangle* N = nullptr;
    MStlSurfaceBorderContour* c = border.AddContour(nullptr);
    c->SetClosed(false);
    Set(T, e);
    MStlTriangle* C = T;
    int k = (e + 1) % 3;
    MStlPoint* P = T->points[k];
    c->AppendPoint(P);
    for (uint64_t steps = 0; steps < bound; ++steps) {
        MStlPoint* Q = C->points[(k + 1) % 3];
        if (!isContour(C, k, N)) {
            // Turn around the pivot into the neighbour; a neighbour without the pivot, or an
            // edge crossed before, ends the contour.
            const int at = N ? N->CornerOf(P) : -1;
            if (at < 0 || Has(C, CROSSED + k))
                break;
            Set(C, CROSSED + k);
            C = N;
            k = at;
            continue;
        }
        // Closed when the walk is back on the edge it started from; the first point alone
        // can come round earlier where contours touch.
        if (C == T && k == e) {
            c->SetClosed(true);
            break;
        }
        if (Has(C, k))
            break;
        Set(C, k);
        c->AppendPoint(Q);
        P = Q;
        k = (k + 1) % 3;
    }
}

// Traces every contour of `border`: each one bounds a region of triangles joined by edges
// that are not contour edges, with the region on its left. `isContour` (triangle, edge,
// out continuation) decides an edge; `step` runs once per triangle of the main loop.
template <class IsContour, class Step>
void TraceContours(MStlBase& mesh, MStlSurfaceBorder& border, IsContour&& isContour, Step&& step)
{
    MStlScratchClaim claim(&mesh, MStlScratch::TriangleByte, "contour trace");
    uint64_t triangles = 0;
    mesh.ForEachTriangle([&triangles](MStlTriangle* t) {
        t->attributes[3] = 0;
        ++triangles;
    });
    // Every step visits a new edge side, so a walk takes at most this many.
    const uint64_t bound = triangles * 3 + 3;
    mesh.ForEachTriangle([&](MStlTriangle* T) {
        step();
        for (int e = 0; e < 3; ++e) {
            MStlTriangle* N = nullptr;
            if (Has(T, e) || !isContour(T, e, N))
                continue;
            TraceContourFrom(border, T, e, bound, isContour);
            break;
        }
    });
}

// The same contours in the same order, for an `isContour` whose answer `judge` (triangle,
// edge) gives alone, reading the mesh only, on any number of threads at once: every edge
// is judged first on all threads, and the walk asks `isContour` only along the contours.
template <class IsContour, class Judge, class Step>
void TraceContoursJudgedFirst(MStlBase& mesh, MStlSurfaceBorder& border, IsContour&& isContour, Judge&& judge,
                              Step&& step)
{
    MStlScratchClaim claim(&mesh, MStlScratch::TriangleByte, "contour trace");
    MLargeArray<MStlTriangle*> order;
    TakeTrianglesInListOrder(&mesh, order);
    const int64_t n = int64_t(order.Size());
    MLargeArray<uint8_t> contourEdges;
    contourEdges.Resize(size_t(n));
    constexpr int64_t kParallelFrom = int64_t(1) << 15;
#pragma omp parallel for schedule(dynamic, 8192) if (n >= kParallelFrom)
    for (int64_t i = 0; i < n; ++i) {
        MStlTriangle* T = order[size_t(i)];
        T->attributes[3] = 0;
        uint8_t bits = 0;
        for (int e = 0; e < 3; ++e)
            if (judge(static_cast<const MStlTriangle*>(T), e))
                bits = uint8_t(bits | (1 << e));
        contourEdges[size_t(i)] = bits;
    }
    const uint64_t bound = uint64_t(n) * 3 + 3;
    for (int64_t i = 0; i < n; ++i) {
        step();
        const uint8_t bits = contourEdges[size_t(i)];
        if (!bits)
            continue;
        MStlTriangle* T = order[size_t(i)];
        for (int e = 0; e < 3; ++e) {
            if (Has(T, e) || !(bits & (1 << e)))
                continue;
            TraceContourFrom(border, T, e, bound, isContour);
            break;
        }
    }
}

} // namespace contour_trace

using contour_trace::TraceContours;
using contour_trace::TraceContoursJudgedFirst;
