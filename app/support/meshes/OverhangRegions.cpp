#include "support/meshes/OverhangRegions.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/tracking/MStlStorageState.h"

namespace {

constexpr uint8_t kOverhangVisited = 1;

// The one other triangle on edge k of t when the edge is manifold and runs the other way
// there; else null. With a single other triangle on the edge, counting only those that run
// it the other way comes down to asking that one triangle.
MStlTriangle* OverhangEdgeNeighbour(const MStlTriangle* t, int k)
{
    MStlTriangle* only = nullptr;
    if (CountEdgeNeighbours(t, k, only, false) != 1)
        return nullptr;
    const MStlPoint* a = t->points[k];
    const MStlPoint* b = t->points[(k + 1) % 3];
    for (int j = 0; j < 3; ++j)
        if (only->points[j] == b && only->points[(j + 1) % 3] == a)
            return only;
    return nullptr;
}

// Breadth-first walks over the triangles whose scratch byte is kCandidate, seeds in mesh
// order: each region's triangles to `region`, every walked triangle's byte set to `visited`.
template <class Region>
void WalkRegions(MStlBase& mesh, uint8_t candidate, uint8_t visited, Region&& region)
{
    // One breadth-first queue per region: entries before `next` are done. Each entry knows
    // the edge it was reached across (3 for a seed): the one triangle there is the marked
    // one it came from, so that edge is not asked again.
    struct Reached {
        MStlTriangle* triangle;
        int from;
    };
    std::vector<Reached> queue;
    std::vector<MStlTriangle*> members;
    mesh.ForEachTriangle([&](MStlTriangle* seed) {
        if (seed->attributes[3] != candidate)
            return;
        seed->attributes[3] = visited;
        queue.clear();
        members.clear();
        queue.push_back({seed, 3});
        for (size_t next = 0; next < queue.size(); ++next) {
            const Reached u = queue[next];
            members.push_back(u.triangle);
            for (int k = 0; k < 3; ++k) {
                if (k == u.from)
                    continue;
                MStlTriangle* n = OverhangEdgeNeighbour(u.triangle, k);
                if (n && n->attributes[3] == candidate) {
                    n->attributes[3] = visited;
                    // n runs the edge from corner k + 1 of u to corner k.
                    const MStlPoint* b = u.triangle->points[(k + 1) % 3];
                    queue.push_back({n, n->CornerOf(b)});
                }
            }
        }
        region(members);
    });
}

} // namespace

namespace {

constexpr uint8_t kOverhangCandidate = 2;

double OverhangLimit(float angle)
{
    return -std::cos(double(angle) * 3.141592653589793 / 180.0);
}

} // namespace

int CountOverhangRegions(MStlBase& mesh, float angle)
{
    if (std::isnan(angle) || mesh.GetStorageState() != MStlStorageState::Standard)
        return -1;
    const double limit = OverhangLimit(angle);
    if (!mesh.GetKeepFans())
        mesh.SetKeepFans(true);
    MStlScratchClaim claim(&mesh, MStlScratch::TriangleByte, "CountOverhangRegions");
    mesh.ForEachTriangle([limit](MStlTriangle* t) {
        t->attributes[3] = double(t->normal[2]) < limit ? kOverhangCandidate : 0;
    });
    int count = 0;
    WalkRegions(mesh, kOverhangCandidate, kOverhangVisited, [&](const std::vector<MStlTriangle*>&) { ++count; });
    return count;
}

namespace {

bool OnFloor(const MStlTriangle* t, const OverhangSearch& search)
{
    if (!search.hasFloor)
        return false;
    const int64_t top = int64_t(search.floorZ) + search.floorTolerance;
    return t->points[0]->z <= top && t->points[1]->z <= top && t->points[2]->z <= top;
}

// The corner is lower than every other corner of its fan and above the floor, and no
// triangle of the fan is taken already (byte not 0: a region's or an excluded one).
bool HangsAlone(const MStlPoint* p, const OverhangSearch& search)
{
    if (search.hasFloor && int64_t(p->z) <= int64_t(search.floorZ) + search.floorTolerance)
        return false;
    if (p->fanCount == 0)
        return false;
    bool down = false;
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        const MStlTriangle* t = p->fan[i];
        if (t->attributes[3] != 0)
            return false;
        down = down || t->normal[2] < 0.0f;
        for (const MStlPoint* q : t->points)
            if (q != p && q->z <= p->z)
                return false;
    }
    return down;
}

} // namespace

bool FindOverhangs(MStlBase& mesh, const OverhangSearch& search, OverhangFindings& found)
{
    found.regions.clear();
    found.minima.clear();
    if (std::isnan(search.angle) || mesh.GetStorageState() != MStlStorageState::Standard)
        return false;
    const double limit = OverhangLimit(search.angle);
    if (!mesh.GetKeepFans())
        mesh.SetKeepFans(true);
    MStlScratchClaim claim(&mesh, MStlScratch::TriangleByte, "FindOverhangs");
    std::vector<MStlTriangle*> all;
    all.reserve(size_t(mesh.CountTriangles()));
    mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    const int64_t n = int64_t(all.size());
    // Judging a triangle reads only its own corners: the cores share the list.
#pragma omp parallel for schedule(static) if (n > 65536)
    for (int64_t i = 0; i < n; ++i) {
        MStlTriangle* t = all[size_t(i)];
        t->attributes[3] = double(t->normal[2]) < limit && !OnFloor(t, search) ? kOverhangCandidate : 0;
    }
    constexpr uint8_t kTaken = 3;
    for (const MStlTriangle* t : search.excluded)
        const_cast<MStlTriangle*>(t)->attributes[3] = kTaken;
    WalkRegions(mesh, kOverhangCandidate, kOverhangVisited,
                [&](const std::vector<MStlTriangle*>& members) { found.regions.push_back(members); });
    // Each corner is judged once, from the first triangle of its fan; collected in mesh
    // order whatever the number of cores.
    std::vector<uint8_t> hangs(size_t(n) * 3, 0);
#pragma omp parallel for schedule(static) if (n > 65536)
    for (int64_t i = 0; i < n; ++i) {
        const MStlTriangle* t = all[size_t(i)];
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* p = t->points[k];
            hangs[size_t(i) * 3 + size_t(k)] = p->fanCount > 0 && p->fan[0] == t && HangsAlone(p, search);
        }
    }
    for (size_t i = 0; i < hangs.size(); ++i)
        if (hangs[i])
            found.minima.push_back(all[i / 3]->points[i % 3]);
    for (MStlTriangle* t : all)
        t->attributes[3] = 0;
    return true;
}
