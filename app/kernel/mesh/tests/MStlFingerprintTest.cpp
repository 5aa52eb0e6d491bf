// The fingerprint of a mesh's point and triangle records: the same on any thread count and
// for a mesh left alone, another after an edit of points, corners or list order.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "MeshFixtures.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlFingerprint.h"

namespace {

MStlFingerprint Of(MStlBase& mesh)
{
    return FingerprintPointsAndTriangles(mesh, {&mesh.GetDefaultSurface()->GetTriangles()});
}

TEST(MStlFingerprint, OneThreadReadsWhatAllDoAndEveryEditChangesIt)
{
    // Enough chunks of 1000 records to be read on all cores.
    MStlBase mesh;
    fixtures::AddTorus(mesh, {0, 0, 0}, 100000, 30000, 200, 150);
    const MStlFingerprint all = Of(mesh);
    {
        ScopedProcessorCount one(1);
        EXPECT_TRUE(Of(mesh) == all);
    }
    EXPECT_TRUE(Of(mesh) == all);
    EXPECT_FALSE(FingerprintPointsAndTriangles(mesh, {}) == all);

    MStlTriangle* head = mesh.GetDefaultSurface()->GetTriangles().GetHead();
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"a coordinate", [&] { mesh.GetPointContainer().GetHead()->y += 1; }},
        {"a corner", [&] { std::swap(head->points[1], head->points[2]); }},
        {"a triangle added", [&] { mesh.AddTriangle(900000, 0, 0, 901000, 0, 0, 900000, 1000, 0); }},
        {"a triangle removed", [&] { mesh.RemoveTriangle(mesh.GetDefaultSurface()->GetTriangles().GetTail()); }},
    };
    std::vector<MStlFingerprint> seen{all};
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        edit();
        const MStlFingerprint now = Of(mesh);
        for (const MStlFingerprint& before : seen)
            EXPECT_FALSE(now == before);
        seen.push_back(now);
    }
}

} // namespace
