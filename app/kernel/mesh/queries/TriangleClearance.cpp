/*
 * Marks the triangles of two placed meshes that come within a clearance of each other, and offers
 * exact squared distances between segments and between triangles. The pair check makes two passes
 * with the roles swapped: each builds a tree over one mesh and asks it about the other mesh's
 * triangles, carried into the tree's frame. Queries run in parallel and share the tree, while
 * marking goes through a lock. A false result can leave marks already set.
 */
#include "kernel/mesh/queries/TriangleClearance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "kernel/mesh/queries/CompactCollisionSet.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"

namespace {

double Dot3(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A triangle without area gets the zero vector instead of a division by zero. Corners (0,0,0),
// (2,0,0), (0,3,0) give the product (0,0,6) and the normal (0,0,1).
void UnitNormal(const double t[3][3], double n[3])
{
    const double u[3] = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const double v[3] = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double length = std::sqrt(Dot3(n, n));
    for (int k = 0; k < 3; ++k)
        n[k] = length > 0.0 ? n[k] / length : 0.0;
}

MMPoint3d<double> P(const double p[3])
{
    return MMPoint3d<double>(p[0], p[1], p[2]);
}

void Corners(const MStlTriangle* t, double out[3][3])
{
    for (int k = 0; k < 3; ++k) {
        out[k][0] = t->points[k]->x;
        out[k][1] = t->points[k]->y;
        out[k][2] = t->points[k]->z;
    }
}

// Marks every triangle of the list for which `query` (triangle, its corners out) finds a
// partner; the marking is called from one thread at a time. An exception must not leave a
// parallel loop (that ends the program): the first one stops the remaining work and the
// result is false.
template <class Query>
bool MarkMatching(const std::vector<MStlTriangle*>& triangles, IStlMarkTriangles& marking, Query&& query)
{
    std::mutex marks;
    std::atomic<bool> failed{false};
    const int64_t n = int64_t(triangles.size());
#pragma omp parallel for schedule(dynamic, 100) if (n > 100)
    for (int64_t k = 0; k < n; ++k) {
        // An OpenMP loop cannot be left early, so the remaining rounds run empty. Relaxed order is
        // enough: the flag guards no other data, and seeing it late costs a few more queries.
        if (failed.load(std::memory_order_relaxed))
            continue;
        try {
            MStlTriangle* tri = triangles[size_t(k)];
            if (query(tri)) {
                std::lock_guard<std::mutex> guard(marks);
                marking.Mark(tri);
            }
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
        }
    }
    return !failed.load();
}

// Marks the triangles of the query mesh within the clearance of the tree mesh.
bool MarkOneDirection(MStlBase* treeMesh, const MMTransformMatrix& treeTransform, MStlBase* queryMesh,
                      IStlMarkTriangles& marking, const MMTransformMatrix& queryTransform, double clearance)
{
    // A flattened placement has no inverse: the other part cannot be brought into its frame.
    MMTransformMatrix t = treeTransform;
    if (!t.Invert())
        return false;
    // Combines the query mesh's placement with the inverse of the tree's. With the tree mesh moved
    // by 10 along x and the query mesh by 13, t shifts corners by 3.
    t.PostMultiply(queryTransform, false);
    const ClearanceTriangles treeTriangles(*treeMesh);
    if (treeTriangles.Count() == 0)
        return true;
    const ClearanceTree tree(treeTriangles);
    const ClearanceTriangles query(*queryMesh);
    // The search bound is squared: a clearance of 5 starts at 25.
    const double start = std::isinf(clearance) ? clearance : clearance * clearance;
    return MarkMatching(query.Standard(), marking, [&](MStlTriangle* tri) {
        double corners[3][3];
        Corners(tri, corners);
        TriangleClearanceQuery q;
        q.Set(corners, &t);
        q.clearance = clearance;
        // Starts anew for each triangle, since a bound tightened by one would hide partners of the
        // next. The query state is local too, so threads do not share it.
        double best = start;
        const void* hit = nullptr;
        return tree.FindWithinClearance(q, best, hit) && q.found;
    });
}

} // namespace

double SegmentDistance2(const double p0[3], const double p1[3], const double q0[3], const double q1[3])
{
    const double d1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double d2[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
    const double r[3] = {p0[0] - q0[0], p0[1] - q0[1], p0[2] - q0[2]};
    const double a = Dot3(d1, d1), e = Dot3(d2, d2), f = Dot3(d2, r);
    double s = 0.0, t = 0.0;
    if (a <= 0.0 && e <= 0.0) {
        s = t = 0.0;
    } else if (a <= 0.0) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = Dot3(d1, r);
        if (e <= 0.0) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = Dot3(d1, d2);
            const double denominator = a * e - b * b;
            // Parallel segments have no unique solution, so s starts at 0 and t follows from it.
            s = denominator > 0.0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // When t leaves its segment it is pinned to that end and s solved again for it. For
            // (0,0,0)-(10,0,0) and (12,3,0)-(12,8,0), s clamps from 1.2 to 1 and t comes out at
            // -0.6; pinning t to 0 keeps s at 1, and the result is 4 + 9 = 13.
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = (p0[k] + d1[k] * s) - (q0[k] + d2[k] * t);
        sum += d * d;
    }
    return sum;
}

double TriangleDistance2(const double a[3][3], const double b[3][3])
{
    double na[3], nb[3];
    UnitNormal(a, na);
    UnitNormal(b, nb);
    // Has to come first: when one triangle pierces the other, the corner and edge distances below
    // can all stay above zero.
    if (MeshQueries::TrianglesIntersect(a, na, b, nb))
        return 0.0;
    double best = std::numeric_limits<double>::infinity();
    // Triangles that stay apart are closest at a corner against a triangle or at a pair of edges,
    // so six corner tests and nine edge pairs suffice.
    for (int k = 0; k < 3; ++k) {
        best = std::min(best, GetPointTriangleDistance2(P(b[0]), P(a[k]), P(b[1]), P(b[2]), nullptr));
        best = std::min(best, GetPointTriangleDistance2(P(a[0]), P(b[k]), P(a[1]), P(a[2]), nullptr));
        for (int j = 0; j < 3; ++j)
            best = std::min(best, SegmentDistance2(a[k], a[(k + 1) % 3], b[j], b[(j + 1) % 3]));
    }
    return best;
}

bool ClearanceCheckPair(const ClearanceRequest& request)
{
    if (!request.meshA)
        return true;
    IStlMarkTriangles& markingA = request.markingA ? *request.markingA : request.meshA->GetMarking();
    if (!request.meshB)
        return true;
    IStlMarkTriangles& markingB = request.markingB ? *request.markingB : request.meshB->GetMarking();
    // The first pass marks A against a tree of B, the second B against a tree of A. If the first
    // fails, the second does not run and B gets no marks.
    return MarkOneDirection(request.meshB, request.transformB, request.meshA, markingA, request.transformA,
                            request.clearance) &&
           MarkOneDirection(request.meshA, request.transformA, request.meshB, markingB, request.transformB,
                            request.clearance);
}
