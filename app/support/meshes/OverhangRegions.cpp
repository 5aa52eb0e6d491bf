#include "support/meshes/OverhangRegions.h"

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

} // namespace

int CountOverhangRegions(MStlBase& mesh, float angle)
{
    if (std::isnan(angle) || mesh.GetStorageState() != MStlStorageState::Standard)
        return -1;
    const double limit = -std::cos(double(angle) * 3.141592653589793 / 180.0);
    const auto overhang = [limit](const MStlTriangle* t) { return double(t->normal[2]) < limit; };
    if (!mesh.GetKeepFans())
        mesh.SetKeepFans(true);
    MStlScratchClaim claim(&mesh, MStlScratch::TriangleByte, "CountOverhangRegions");
    mesh.ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = 0; });
    // One breadth-first queue for all regions: entries before `next` are done. Each entry
    // knows the edge it was reached across (3 for a seed): the one triangle there is the
    // marked one it came from, so that edge is not asked again.
    struct Reached {
        const MStlTriangle* triangle;
        int from;
    };
    std::vector<Reached> queue;
    int count = 0;
    mesh.ForEachTriangle([&](MStlTriangle* seed) {
        if (seed->attributes[3] == kOverhangVisited || !overhang(seed))
            return;
        ++count;
        seed->attributes[3] = kOverhangVisited;
        queue.clear();
        queue.push_back({seed, 3});
        for (size_t next = 0; next < queue.size(); ++next) {
            const Reached u = queue[next];
            for (int k = 0; k < 3; ++k) {
                if (k == u.from)
                    continue;
                MStlTriangle* n = OverhangEdgeNeighbour(u.triangle, k);
                if (n && n->attributes[3] != kOverhangVisited && overhang(n)) {
                    n->attributes[3] = kOverhangVisited;
                    // n runs the edge from corner k + 1 of u to corner k.
                    const MStlPoint* b = u.triangle->points[(k + 1) % 3];
                    queue.push_back({n, n->CornerOf(b)});
                }
            }
        }
    });
    return count;
}
