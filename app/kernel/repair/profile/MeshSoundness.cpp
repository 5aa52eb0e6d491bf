#include "kernel/repair/profile/MeshSoundness.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// A step may change the enclosed volume of a sound part by this share at most.
constexpr double kVolumeTolerance = 0.01;
// A part with at most this share of its edges open counts as nearly closed: the volume of a
// part with more holes depends on where the origin lies.
constexpr double kNearlyClosedShare = 0.001;

// Triangles per parallel chunk of the edge count.
constexpr int64_t kChunk = 4096;

// Whether the edge k of t is the first use of its edge in the walked fan: the edge's uses
// are counted once, by that use. `other` is the last other triangle met on the edge.
bool FirstUse(const MStlTriangle* t, int k, const MStlPoint* a, const MStlPoint* b, EdgeUses& uses,
              const MStlTriangle*& other)
{
    const MStlPoint* walked = a->fanCount <= b->fanCount ? a : b;
    bool first = true;
    bool seenSelf = false;
    for (uint32_t i = 0; i < walked->fanCount; ++i) {
        const MStlTriangle* o = walked->fan[i];
        for (int j = 0; j < 3; ++j) {
            const MStlPoint* p = o->points[j];
            const MStlPoint* q = o->points[(j + 1) % 3];
            if (p == a && q == b)
                ++uses.along;
            else if (p == b && q == a)
                ++uses.against;
            else
                continue;
            if (o == t && j == k) {
                seenSelf = true;
                continue;
            }
            other = o;
            if (!seenSelf)
                first = false;
        }
    }
    return first;
}

} // namespace

bool MeshSoundness::VolumeTrusted() const
{
    return triangles > 0 && nonManifoldEdges == 0 && misorientedEdges == 0 && crossingTriangles == 0 &&
           double(openEdges) <= kNearlyClosedShare * double(edges);
}

bool MeshSoundness::Sound() const
{
    return triangles > 0 && openEdges == 0 && nonManifoldEdges == 0 && misorientedEdges == 0 &&
           crossingTriangles == 0 && volume > 0;
}

EdgeUses CountEdgeUses(const MStlPoint* a, const MStlPoint* b)
{
    EdgeUses uses;
    const MStlPoint* walked = a->fanCount <= b->fanCount ? a : b;
    for (uint32_t i = 0; i < walked->fanCount; ++i) {
        const MStlTriangle* o = walked->fan[i];
        for (int j = 0; j < 3; ++j) {
            const MStlPoint* p = o->points[j];
            const MStlPoint* q = o->points[(j + 1) % 3];
            uses.along += p == a && q == b;
            uses.against += p == b && q == a;
        }
    }
    return uses;
}

MeshSoundness MeasureSoundness(MStlBase& mesh)
{
    MeshSoundness s;
    const bool hadFans = mesh.GetKeepFans();
    if (!hadFans)
        mesh.SetKeepFans(true);
    std::vector<MStlTriangle*> tris;
    tris.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
    const int64_t n = int64_t(tris.size());
    s.triangles = n;
    std::unordered_map<const MStlTriangle*, uint32_t> number;
    number.reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i)
        number.emplace(tris[size_t(i)], uint32_t(i));
    // Each triangle's six-fold signed volume, and the manifold edges that join two
    // triangles into one body, per thread.
    std::vector<double> sixOf(static_cast<size_t>(n), 0.0);
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> joins(size_t(std::max(1, omp_get_max_threads())));
    int64_t edges = 0, open = 0, nonManifold = 0, misoriented = 0;
    double six = 0;
#pragma omp parallel for schedule(dynamic, kChunk) reduction(+ : edges, open, nonManifold, misoriented, six)
    for (int64_t i = 0; i < n; ++i) {
        const MStlTriangle* t = tris[size_t(i)];
        const MStlPoint* const* c = t->points;
        const double ax = c[0]->x, ay = c[0]->y, az = c[0]->z;
        const double bx = c[1]->x, by = c[1]->y, bz = c[1]->z;
        const double cx = c[2]->x, cy = c[2]->y, cz = c[2]->z;
        const double own = ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
        sixOf[size_t(i)] = own;
        six += own;
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = c[k];
            const MStlPoint* b = c[(k + 1) % 3];
            if (a == b)
                continue;
            EdgeUses uses;
            const MStlTriangle* other = nullptr;
            if (!FirstUse(t, k, a, b, uses, other))
                continue;
            const uint32_t total = uses.along + uses.against;
            if (total == 2 && other && other != t)
                joins[size_t(omp_get_thread_num())].emplace_back(uint32_t(i), number.at(other));
            ++edges;
            open += total == 1;
            nonManifold += total > 2;
            misoriented += total == 2 && uses.along != 1;
        }
    }
    s.edges = edges;
    s.openEdges = open;
    s.nonManifoldEdges = nonManifold;
    s.misorientedEdges = misoriented;
    s.volume = six / 6.0;
    // Bodies: triangles joined across manifold edges; each body's volume counts unsigned.
    std::vector<uint32_t> parent(static_cast<size_t>(n));
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = uint32_t(i);
    const auto root = [&parent](uint32_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const auto& list : joins)
        for (const auto& [x, y] : list) {
            const uint32_t rx = root(x), ry = root(y);
            if (rx != ry)
                parent[std::max(rx, ry)] = std::min(rx, ry);
        }
    std::vector<double> bodySix(static_cast<size_t>(n), 0.0);
    for (size_t i = 0; i < size_t(n); ++i)
        bodySix[root(uint32_t(i))] += sixOf[i];
    double material = 0;
    for (double v : bodySix)
        material += std::fabs(v);
    s.material = material / 6.0;
    if (!hadFans)
        mesh.SetKeepFans(false);

    if (n > 0) {
        MrtOperandSet set;
        set.AddMesh(&mesh, true, false, 255);
        MrtOperatorMarkIntersections marker;
        marker.SetOperandSet(&set);
        marker.SetProgressEnabled(false);
        s.crossingTriangles = marker.Execute() == MrtOperatorBoolean::kDone
                                  ? int64_t(marker.GetMarkedCount()) + marker.GetDegenerateCount()
                                  : -1;
    }
    return s;
}

SoundnessLoss CompareSoundness(const MeshSoundness& before, const MeshSoundness& after)
{
    if (after.openEdges > before.openEdges)
        return SoundnessLoss::OpenEdges;
    if (after.nonManifoldEdges > before.nonManifoldEdges)
        return SoundnessLoss::NonManifoldEdges;
    if (after.misorientedEdges > before.misorientedEdges)
        return SoundnessLoss::Orientation;
    const bool trusted = before.VolumeTrusted();
    if (trusted && before.volume > 0 && !(after.volume > 0))
        return SoundnessLoss::Orientation;
    // A check that no longer succeeds tells nothing good.
    if (after.crossingTriangles < 0 ? before.crossingTriangles >= 0
                                    : before.crossingTriangles >= 0 && after.crossingTriangles > before.crossingTriangles)
        return SoundnessLoss::Crossings;
    // Turning a body over (inside out, or into a cavity of the body around it) changes the
    // sign of its volume, not the material.
    if (trusted && std::fabs(after.material - before.material) > kVolumeTolerance * before.material)
        return SoundnessLoss::Volume;
    return SoundnessLoss::None;
}
