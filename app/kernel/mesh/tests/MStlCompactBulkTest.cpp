/*
 * Feeds the same triangles to two compacts, one by one and as a batch, and expects equal corners,
 * normals and valence, with valence and triangle bytes switched on and off in all four
 * combinations. The batch must also tell its listener of each triangle in turn.
 */
#include <gtest/gtest.h>
#include <vector>
#include "kernel/mesh/storage/MStlCompact.h"

namespace {

// Two compacts over the same points, one fed triangle by triangle, one in a batch.
TEST(MStlCompactBulk, AddTrianglesMatchesSingleAdds)
{
    struct Case {
        bool valence;
        bool bytes;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    const int32_t pts[][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {7, -3, 5}};
    // Five triples of point indices. The last, 0 0 1, repeats a corner, so a triangle without area
    // is covered as well.
    const std::vector<uint32_t> abc = {0, 1, 2, 0, 2, 3, 1, 3, 4, 4, 2, 0, 0, 0, 1};
    for (const Case& c : cases) {
        MStlCompact one, batch;
        for (auto* k : {&one, &batch}) {
            for (const auto& p : pts)
                k->AppendCompactPoint(p[0], p[1], p[2], 0);
            k->AddTriangle(4, 3, 2); // valence is kept only once there are triangles
            k->SetValence(c.valence);
            k->SetTriangleBytes(c.bytes);
        }
        std::vector<uint32_t> told;
        // Connected after the first triangle was added, so the indices heard start at 1, not 0.
        batch.triangleListeners.connect([&told](MStlCompact&, unsigned int n) { told.push_back(n); });
        for (size_t i = 0; i < abc.size(); i += 3)
            one.AddTriangle(abc[i], abc[i + 1], abc[i + 2]);
        batch.AddTriangles(abc.data(), uint32_t(abc.size() / 3));
        ASSERT_EQ(batch.GetTriangleCount(), one.GetTriangleCount());
        for (uint32_t t = 0; t < one.GetTriangleCount(); ++t) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(batch.GetTriangle(t).corners[k], one.GetTriangle(t).corners[k]);
            EXPECT_EQ(batch.GetTriangle(t).normal, one.GetTriangle(t).normal) << t;
        }
        // One call per triangle with its index, although the batch was a single call.
        EXPECT_EQ(told, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
        if (c.valence) {
            ASSERT_NE(batch.GetValence(), nullptr);
            for (uint32_t p = 0; p < 5; ++p)
                EXPECT_EQ((*batch.GetValence())[p], (*one.GetValence())[p]) << p;
        }
        if (c.bytes) {
            ASSERT_NE(batch.GetTriangleBytes(), nullptr);
            // One byte for each triangle: the first one plus the five of the batch.
            EXPECT_EQ(batch.GetTriangleBytes()->size(), 6u);
        }
        batch.AddTriangles(abc.data(), 0); // nothing
        EXPECT_EQ(batch.GetTriangleCount(), 6u);
    }
}

} // namespace
