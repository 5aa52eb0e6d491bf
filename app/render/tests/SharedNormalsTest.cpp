// Smooth corner normals and their per-triangle caches on small hinged meshes: the 30-degree
// rule, byte quantisation, blended corner colours, and rebuilding only after a geometry or
// colour change, in standard and compact storage.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "render/mesh/SharedNormals.h"

namespace {

constexpr int32_t L = 100000;

// Two triangles on the x axis: a flat one with normal (0, 0, 1) and one turned about the
// axis so that its normal is `degrees` away; the shared corners are (0, 0, 0) and (L, 0, 0).
struct Hinge {
    MStlBase mesh;
    MStlTriangle* flat = nullptr;
    MStlTriangle* bent = nullptr;

    explicit Hinge(double degrees)
    {
        const double a = degrees * M_PI / 180.0;
        const int32_t y = int32_t(std::lround(-L * std::cos(a))), z = int32_t(std::lround(L * std::sin(a)));
        flat = mesh.AddTriangle(0, 0, 0, L, 0, 0, 0, L, 0);
        bent = mesh.AddTriangle(L, 0, 0, 0, 0, 0, 0, y, z);
    }
};

int CornerOf(const MStlTriangle& t, int32_t x, int32_t y, int32_t z)
{
    for (int k = 0; k < 3; ++k)
        if (t.points[k]->x == x && t.points[k]->y == y && t.points[k]->z == z)
            return k;
    return -1;
}

TEST(SharedNormals, FacesWithin30DegreesShareTheirMeanOthersKeepTheirOwn)
{
    struct Case {
        double degrees;
        int8_t shared[3]; // flat triangle's corner at the origin
    };
    const double s29 = std::sin(29 * M_PI / 180), c29 = std::cos(29 * M_PI / 180);
    const Case cases[] = {
        {29, {0, int8_t(s29 / 2 * 127), int8_t((1 + c29) / 2 * 127)}},
        {31, {0, 0, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Hinge h(c.degrees);
        const MSharedNormal n = ComputeSharedNormal(*h.flat);
        const int at = CornerOf(*h.flat, 0, 0, 0);
        ASSERT_GE(at, 0);
        EXPECT_EQ(n.n[3 * at], c.shared[0]);
        EXPECT_EQ(n.n[3 * at + 1], c.shared[1]);
        EXPECT_EQ(n.n[3 * at + 2], c.shared[2]);
        // The corner only the flat triangle uses keeps its normal.
        const int lone = CornerOf(*h.flat, 0, L, 0);
        EXPECT_EQ(n.n[3 * lone + 2], 127);
        EXPECT_EQ(n.n[3 * lone + 1], 0);
    }
    Hinge h(29);
    const Vec3 mean = ComputeCornerNormal(*h.flat->points[CornerOf(*h.flat, 0, 0, 0)], *h.flat);
    EXPECT_LT(std::sqrt(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z), 0.99f);
}

TEST(SharedNormals, ComponentsAreTruncatedTowardZeroTimes127)
{
    const struct {
        float v;
        int8_t byte;
    } cases[] = {{1.f, 127}, {-1.f, -127}, {0.999f, 126}, {-0.999f, -126}, {0.f, 0}, {2.f, 127}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QuantiseNormalComponent(c.v), c.byte) << c.v;
}

TEST(SharedNormals, CornerColoursBlendTheNeighboursAndUncolouredOnesTakeTheDefault)
{
    Hinge h(10);
    const SharedNormalDefaultColour grey{0.5f, 0.5f, 0.5f};
    const int at = CornerOf(*h.flat, 0, 0, 0);
    EXPECT_EQ(ComputeSharedNormalColor(*h.flat, grey).colour[at] & 0xFFFFFF, 0x808080u);

    SetTriangleColor(h.mesh, h.flat, 0x000000FFu); // red
    SetTriangleColor(h.mesh, h.bent, 0x00FF0000u); // blue
    const MSharedNormalColor blended = ComputeSharedNormalColor(*h.flat, grey);
    EXPECT_EQ(blended.colour[at] & 0xFFFFFF, 0x800080u);
    EXPECT_EQ(blended.colour[CornerOf(*h.flat, 0, L, 0)] & 0xFFFFFF, 0x0000FFu);

    // Byte 3 belongs to the caller.
    uint32_t packed = 0xAB000000u;
    ComputeCornerNormalAndColor(*h.flat->points[at], *h.flat, grey, packed);
    EXPECT_EQ(packed, 0xAB800080u);
}

TEST(SharedNormals, TheCacheRebuildsAfterAMoveOrAColourChangeOnly)
{
    Hinge h(29);
    SharedNormalCache cache(h.mesh);
    EXPECT_TRUE(cache.Update());
    EXPECT_FALSE(cache.Update());
    const int at = CornerOf(*h.flat, 0, 0, 0);
    EXPECT_GT(cache.GetMask()->GetInfo(*h.flat).n[3 * at + 1], 0);

    // Flatten the bent triangle: both now share (0, 0, 1).
    MStlPoint* tip = h.bent->points[2];
    tip->SetPosition(0, -L, 0);
    h.bent->CalculateNormal();
    EXPECT_TRUE(cache.Update());
    EXPECT_EQ(cache.GetMask()->GetInfo(*h.flat).n[3 * at + 1], 0);
    EXPECT_EQ(cache.GetMask()->GetInfo(*h.flat).n[3 * at + 2], 127);
    EXPECT_FALSE(cache.Update());

    SetTriangleColor(h.mesh, h.flat, 0x0000FFu);
    EXPECT_TRUE(cache.Update());
    EXPECT_FALSE(cache.Update());

    // The coloured variant follows colour changes the same way and uses the default given.
    const SharedNormalDefaultColour grey{0.5f, 0.5f, 0.5f};
    EXPECT_TRUE(cache.UpdateWithColor(grey));
    EXPECT_FALSE(cache.UpdateWithColor(grey));
    EXPECT_EQ(cache.GetColorMask()->GetInfo(*h.bent).colour[2] & 0xFFFFFF, 0x808080u); // its tip, alone
    EXPECT_EQ(cache.GetColorMask()->GetInfo(*h.bent).colour[0] & 0xFFFFFF, 0x4040BFu); // red and grey
    SetTriangleColor(h.mesh, h.bent, 0x00FF0000u);
    EXPECT_TRUE(cache.UpdateWithColor(grey));
    EXPECT_EQ(cache.GetColorMask()->GetInfo(*h.flat).colour[at] & 0xFFFFFF, 0x800080u);
}

TEST(SharedNormals, HiddenStandardTrianglesGetNoValue)
{
    Hinge h(29);
    h.bent->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    SharedNormalCache cache(h.mesh);
    cache.Update();
    // The default of a new element is all zero bytes; a computed one is never.
    EXPECT_EQ(cache.GetMask()->GetInfo(*h.bent).n[2], 0);
    EXPECT_NE(cache.GetMask()->GetInfo(*h.flat).n[2], 0);
}

TEST(SharedNormals, CompactTrianglesAreCachedByIndexAndTheirFansFreedAgain)
{
    Hinge h(29);
    h.mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    MStlCompact& compact = h.mesh.GetHybrid().GetCompact();
    ASSERT_EQ(compact.GetTriangleCount(), 2u);
    ASSERT_FALSE(compact.HasFans());

    SharedNormalCache cache(h.mesh);
    EXPECT_TRUE(cache.Update());
    EXPECT_FALSE(compact.HasFans());
    ASSERT_GE(cache.GetMask()->GetCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const MSharedNormal n = cache.GetMask()->GetInfoAt(i);
        // Every corner on the hinge leans toward the other face; the lone one keeps its own.
        int shared = 0;
        for (int k = 0; k < 3; ++k) {
            const MSharedNormal own = ComputeCompactSharedNormal(h.mesh, i); // without fans: own normal
            shared += n.n[3 * k + 1] != own.n[3 * k + 1] || n.n[3 * k + 2] != own.n[3 * k + 2];
        }
        EXPECT_EQ(shared, 2) << i;
    }

    // A static fill builds the fans and is told to free them; with fans there it is not.
    std::unique_ptr<SharedNormalCache> none;
    EXPECT_TRUE(PrepareSharedNormals(h.mesh, none, false));
    EXPECT_TRUE(compact.HasFans());
    EXPECT_FALSE(PrepareSharedNormals(h.mesh, none, false));
    compact.BuildPointFans(false);
    EXPECT_EQ(none, nullptr);
    // A dynamic one makes the cache once.
    EXPECT_FALSE(PrepareSharedNormals(h.mesh, none, true));
    ASSERT_NE(none, nullptr);
    SharedNormalCache* made = none.get();
    PrepareSharedNormals(h.mesh, none, true);
    EXPECT_EQ(none.get(), made);
}

} // namespace
