/*
 * Exercises the scoped claims that algorithms take on a mesh's scratch bytes. A claim lasts as
 * long as its object. In builds without NDEBUG a second owner asking for the same byte of the same
 * mesh ends the process with a message naming both, so the clash is tested as a death test.
 */
#include <gtest/gtest.h>

#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlGrowBorder.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"

namespace {

#ifndef NDEBUG
// Gives the name of the current holder, or null when the byte is unclaimed.
const char* Owner(const MStlBase& mesh, MStlScratch byte)
{
    return MStlScratchClaim::OwnerOf(&mesh, byte);
}
#endif

} // namespace

TEST(MStlScratchClaim, SequentialAndSeparateClaimsAreFine)
{
    MStlBase a, b;
    fixtures::AddCube(a, 10);
    {
        MStlScratchClaim first(&a, MStlScratch::TriangleByte, "first");
        // Other bytes and other meshes are free; the holder may claim again.
        MStlScratchClaim points(&a, MStlScratch::PointByte, "second");
        MStlScratchClaim other(&b, MStlScratch::TriangleByte, "third");
        MStlScratchClaim again(&a, MStlScratch::TriangleByte, "first");
#ifndef NDEBUG
        EXPECT_STREQ(Owner(a, MStlScratch::TriangleByte), "first");
        EXPECT_STREQ(Owner(a, MStlScratch::PointByte), "second");
#endif
    }
#ifndef NDEBUG
    // Leaving the block ended both claims named "first", the repeated one included, so no owner
    // may remain.
    EXPECT_EQ(Owner(a, MStlScratch::TriangleByte), nullptr);
#endif
    // One algorithm after another on the same mesh.
    a.InvertShell(a.GetDefaultSurface()->GetTriangles().GetHead());
    a.ClearScratch();
    MStlScratchClaim later(&a, MStlScratch::TriangleByte, "later");
}

#ifndef NDEBUG
TEST(MStlScratchClaimDeathTest, AnAlgorithmTakingAHeldByteStops)
{
    // This style starts the test program afresh for the child process, so the mesh is built there
    // again before the claim.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        MStlScratch byte;
        void (*run)(MStlBase&);
        const char* message;
    } cases[] = {
        {MStlScratch::TriangleByte,
         [](MStlBase& m) { MStlScratchClaim nested(&m, MStlScratch::TriangleByte, "nested"); },
         "triangle scratch byte .* already claimed by outer when nested claims it"},
        {MStlScratch::TriangleByte, [](MStlBase& m) { m.InvertShell(m.GetDefaultSurface()->GetTriangles().GetHead()); },
         "already claimed by outer when shell inversion claims it"},
        {MStlScratch::PointByte,
         [](MStlBase& m) {
             MStlGrowBorder border;
             border.SetMesh(&m);
             border.GrowAll();
         },
         "point state byte .* already claimed by outer when grow border claims it"},
    };
    for (const auto& c : cases) {
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        // The outer claim is made inside the dying statement, so it exists only in the child.
        EXPECT_DEATH(
            {
                MStlScratchClaim outer(&mesh, c.byte, "outer");
                c.run(mesh);
            },
            c.message);
    }
}
#endif
