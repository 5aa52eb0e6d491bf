#include <gtest/gtest.h>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"

namespace {
const int32_t P[6][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, -10, 0}, {5, 5, 10}, {5, -5, 10}};
MStlTriangle* Tri(MStlBase& m, int a, int b, int c) { return m.AddTriangle(P[a], P[b], P[c]); }
} // namespace

TEST(MStlNeighbourCache, LookupWithoutCache)
{
    struct Case {
        const char* name;
        int others[3][3]; // triangles beside t = (0, 1, 2); {0, 0, 0} ends the list
        bool partner;     // the first other triangle is the answer
        bool nonManifold;
    };
    const Case cases[] = {
        {"border edge", {{0, 0, 0}}, false, false},
        {"one partner running the other way", {{1, 0, 3}, {0, 0, 0}}, true, false},
        {"one partner running the same way", {{0, 1, 3}, {0, 0, 0}}, false, true},
        {"four triangles, two each way", {{1, 0, 3}, {1, 0, 4}, {0, 1, 5}}, false, true},
        {"three triangles", {{1, 0, 3}, {1, 0, 4}, {0, 0, 0}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        MStlTriangle* t = Tri(m, 0, 1, 2);
        MStlTriangle* first = nullptr;
        for (const auto& o : c.others)
            if (o[0] != o[1]) {
                MStlTriangle* u = Tri(m, o[0], o[1], o[2]);
                if (!first)
                    first = u;
            }
        MStlNeighbourCache& cache = m.GetNeighbourCache();
        MStlTriangle* result = reinterpret_cast<MStlTriangle*>(&m); // overwritten either way
        cache.GetNeighbour(&result, t, 0);
        EXPECT_EQ(result, c.partner ? first : nullptr);
        EXPECT_EQ(cache.IsAmbiguous(), c.nonManifold);
    }
}

TEST(MStlNeighbourCache, EnabledCacheRefreshesAMarkedCornerAndKeepsTheFlag)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    MStlTriangle* u = Tri(m, 1, 0, 3);
    // Edge 2 -> 0 of t is shared by two more triangles: non-manifold.
    Tri(m, 0, 2, 4);
    Tri(m, 0, 2, 5);
    MStlNeighbourCache& cache = m.GetNeighbourCache();
    cache.Build();
    MStlTriangle* result = nullptr;
    cache.GetNeighbour(&result, t, 0);
    EXPECT_EQ(result, u);
    EXPECT_FALSE(cache.IsAmbiguous());
    cache.GetNeighbour(&result, t, 2);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(cache.IsAmbiguous());

    // A stored partner answers without touching the flag of the last computed lookup.
    t->points[0]->flags |= STL_POINT_FAN_CHANGED;
    cache.GetNeighbour(&result, t, 0);
    EXPECT_EQ(result, u);
    EXPECT_TRUE(cache.IsAmbiguous());
    // The marked corner was refreshed: its mark is gone, the edge (one changed end) stays valid.
    EXPECT_EQ(t->points[0]->flags & STL_POINT_FAN_CHANGED, 0);
    EXPECT_TRUE(cache.IsEdgeCached(t, 0));

    // Both ends changed: the refresh drops the stored partner and the edge is asked again.
    MStlTriangle* v = Tri(m, 1, 0, 4);
    EXPECT_NE(t->points[0]->flags & STL_POINT_FAN_CHANGED, 0);
    cache.GetNeighbour(&result, t, 0);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(t->points[0]->flags & STL_POINT_FAN_CHANGED, 0);
    m.RemoveTriangle(v);
    t->points[0]->flags |= STL_POINT_FAN_CHANGED;
    t->points[1]->flags |= STL_POINT_FAN_CHANGED;
    cache.GetNeighbour(&result, t, 0);
    EXPECT_EQ(result, u);
}
