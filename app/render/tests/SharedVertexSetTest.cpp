// Welding: equal vertices share an index, any differing component makes a new vertex,
// floats compare by canonical bits, and each chunk numbers from 0.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render/SharedVertexSet.h"

namespace {

// Adds vertices to a set and checks the number of distinct vertices kept and the list of 16-bit
// indices, which gets one entry per Add. A new vertex takes the next free number and a repeat
// takes the number of its first occurrence. Each set is given its size with Allocate before the
// first Add. The last two tests cover Reset and a set filled to its allocated size.
TEST(SharedVertexSet, QuadThroughDirect3DOrderWeldsToFourVertices)
{
    IVSharedVertexSet<IVVertexP> set;
    set.Allocate(12000);
    const IVVertexP A{{0, 0, 0}}, B{{1, 0, 0}}, C{{1, 1, 0}}, D{{0, 1, 0}};
    // (A, B, C) and (A, C, D) as a Direct3D stream adds them: A, C, B and A, D, C.
    for (const IVVertexP& v : {A, C, B, A, D, C})
        set.Add(v);
    EXPECT_EQ(set.Count(), 4u);
    // A, C and B take 0, 1 and 2; the second A is 0 again, D is new and takes 3, and the last C
    // finds 1.
    EXPECT_EQ(set.Indices(), (std::vector<uint16_t>{0, 1, 2, 0, 3, 1}));
    IVVertexP out[4];
    uint16_t indices[6];
    set.CopyOut(reinterpret_cast<unsigned char*>(out), indices, true);
    EXPECT_EQ(out[1].position[1], 1.f); // C at index 1
    EXPECT_EQ(out[3].position[0], 0.f);
    EXPECT_EQ(indices[5], 1);
}

TEST(SharedVertexSet, EveryComponentTakesPart)
{
    IVSharedVertexSet<IVVertexPN> pn;
    pn.Allocate(16);
    pn.Add({{1, 2, 3}, {0, 0, 1}});
    pn.Add({{1, 2, 3}, {0, 1, 0}});
    EXPECT_EQ(pn.Count(), 2u);

    IVSharedVertexSet<IVVertexPNC> pnc;
    pnc.Allocate(16);
    pnc.Add({{1, 2, 3}, {0, 0, 1}, {1, 2, 3, 4}});
    pnc.Add({{1, 2, 3}, {0, 0, 1}, {1, 2, 3, 5}});
    pnc.Add({{1, 2, 3}, {0, 0, 1}, {1, 2, 3, 4}});
    EXPECT_EQ(pnc.Count(), 2u);
    EXPECT_EQ(pnc.Indices(), (std::vector<uint16_t>{0, 1, 0}));

    IVSharedVertexSet<IVVertexPNCT> pnct;
    pnct.Allocate(16);
    pnct.Add({{1, 2, 3}, {0, 0, 1}, {1, 2, 3, 4}, {0.5f, 0.25f}});
    pnct.Add({{1, 2, 3}, {0, 0, 1}, {1, 2, 3, 4}, {0.5f, 0.75f}});
    EXPECT_EQ(pnct.Count(), 2u);
}

TEST(SharedVertexSet, SignedZerosAndNaNsWeld)
{
    IVSharedVertexSet<IVVertexP> set;
    set.Allocate(16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sign and quiet bits may differ from those of nan, so comparing raw bits could split the two,
    // and == would not even match a NaN with itself.
    const float otherNan = -std::numeric_limits<float>::signaling_NaN();
    set.Add({{0.f, 1, 1}});
    set.Add({{-0.f, 1, 1}});
    set.Add({{nan, 1, 1}});
    set.Add({{otherNan, 1, 1}});
    set.Add({{std::numeric_limits<float>::infinity(), 1, 1}});
    EXPECT_EQ(set.Count(), 3u);
    EXPECT_EQ(set.Indices(), (std::vector<uint16_t>{0, 0, 1, 1, 2}));
}

TEST(SharedVertexSet, AfterAResetIndicesStartAtZeroAgain)
{
    IVSharedVertexSet<IVVertexPT> set;
    set.Allocate(16);
    set.Add({{1, 1, 1}, {0, 0}});
    set.Add({{2, 2, 2}, {0, 0}});
    set.Reset();
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(set.IndexCount(), 0u);
    // This vertex had index 1 before the Reset. Getting 0 now shows that the lookup was emptied
    // along with the lists.
    set.Add({{2, 2, 2}, {0, 0}});
    EXPECT_EQ(set.Indices(), (std::vector<uint16_t>{0}));
    EXPECT_EQ(set.Unique()[0].position[0], 2.f);
}

TEST(SharedVertexSet, AFullChunkOfDistinctVerticesKeepsEveryIndex)
{
    IVSharedVertexSet<IVVertexP> set;
    set.Allocate(12000);
    // The pair (i % 100, i / 100) differs for each i, giving a grid of 100 by 120 distinct points.
    for (int i = 0; i < 12000; ++i)
        set.Add({{float(i % 100), float(i / 100), 0}});
    for (int i = 0; i < 12000; i += 7)
        set.Add({{float(i % 100), float(i / 100), 0}});
    ASSERT_EQ(set.Count(), 12000u);
    // Entry 12000 + n belongs to the repeat of vertex 7n, so entry 12002 must be 14.
    for (size_t k = 12000; k < set.IndexCount(); ++k)
        EXPECT_EQ(set.Indices()[k], uint16_t((k - 12000) * 7));
    EXPECT_EQ(set.Indices()[11999], 11999);
}

} // namespace
