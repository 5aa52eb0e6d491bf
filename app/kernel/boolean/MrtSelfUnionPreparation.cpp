/*
 * Moves corners of zero-area triangles to free integer positions nearby until no mesh holds such a
 * triangle. Each pass merges coincident points, collects the first corner of every collinear
 * triangle and moves these one by one, drawing on a single random sequence for all meshes.
 */
#include "kernel/boolean/operator/MrtSelfUnionPreparation.h"

#include <set>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"

namespace {

bool CollinearAt(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c)
{
    return MrtCollinear(a, b, c);
}

// Whether every triangle around p stays non-degenerate with p at `at`.
bool FanStaysProper(const MStlPoint* p, const MStlPoint& at)
{
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        const MStlTriangle* t = p->fan[i];
        const MStlPoint* c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = t->points[k] == p ? &at : t->points[k];
        if (CollinearAt(c[0], c[1], c[2]))
            return false;
    }
    return true;
}

// Moves p to the first free position the sequence offers; false within no radius bound.
bool MovePoint(MStlBase* mesh, MStlPoint* p, MrtPerturbationRandom& random)
{
    const int32_t limit = MrtOperatorBoolean::kCoordinateLimit;
    for (int k = 1; k <= kMrtMaxPerturbationRadius; ++k) {
        const int m = 2 * k + 1;
        for (int a = 0; a < MrtPerturbationAttempts(k); ++a) {
            // With k = 2, m is 5 and a non-negative Next() gives offsets from -2 to 2. The sum is
            // formed in 64 bits, so it cannot overflow before the limit test.
            const int64_t x = int64_t(p->x) + random.Next() % m - k;
            const int64_t y = int64_t(p->y) + random.Next() % m - k;
            const int64_t z = int64_t(p->z) + random.Next() % m - k;
            if (x < -limit || x > limit || y < -limit || y > limit || z < -limit || z > limit)
                continue;
            // A zero offset finds p itself here and is refused like any other occupied position.
            if (mesh->FindPoint(int32_t(x), int32_t(y), int32_t(z)))
                continue;
            MStlPoint candidate;
            candidate.x = int32_t(x);
            candidate.y = int32_t(y);
            candidate.z = int32_t(z);
            if (!FanStaysProper(p, candidate))
                continue;
            MStlPoint* n = mesh->AddPoint(candidate.x, candidate.y, candidate.z);
            if (!n || n == p)
                return false;
            mesh->ReplacePoint(p, n);
            return true;
        }
    }
    return false;
}

} // namespace

bool PerturbCollinearTriangles(const std::vector<MStlBase*>& meshes)
{
    MrtPerturbationRandom random(6);
    for (;;) {
        bool found = false;
        for (MStlBase* mesh : meshes) {
            if (!mesh)
                continue;
            mesh->MergeCoincidentPoints();
            MStlFansForWalk fans(mesh);
            // In walk order, each point once: the order never depends on addresses.
            std::vector<MStlPoint*> work;
            std::set<MStlPoint*> seen;
            MStlTriangleCursor cursor(mesh);
            while (MStlTriangle* t = cursor.Take()) {
                // Moving one corner is enough to give the triangle an area; seen keeps a corner
                // shared by several such triangles from being moved twice.
                if (CollinearAt(t->points[0], t->points[1], t->points[2]) && seen.insert(t->points[0]).second)
                    work.push_back(t->points[0]);
            }
            found = found || !work.empty();
            for (MStlPoint* p : work) {
                if (!MovePoint(mesh, p, random))
                    return false;
            }
        }
        // A move also changes the triangles around it, so true is returned only after a whole pass
        // that found nothing to move.
        if (!found)
            return true;
    }
}
