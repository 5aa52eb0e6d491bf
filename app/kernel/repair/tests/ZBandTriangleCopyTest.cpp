#include <gtest/gtest.h>

#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/repair/fixes/ZBandTriangleCopy.h"

namespace {

// A triangle standing at x = 0 with its corners at the given heights.
MStlTriangle* AddAt(MStlBase& m, int32_t x, int32_t z0, int32_t z1, int32_t z2)
{
    const int32_t a[3] = {x, 0, z0}, b[3] = {x + 10, 0, z1}, c[3] = {x, 10, z2};
    return m.AddTriangle(a, b, c);
}

void Copy(MStlBase& source, MStlBase& target, int32_t zMin = 100, int32_t zMax = 200)
{
    ZBandCopyRequest request;
    request.zMin = zMin;
    request.zMax = zMax;
    request.source = &source;
    request.target = &target;
    CopyTrianglesInZBand(request);
}

TEST(ZBandTriangleCopy, BoundsAreInclusiveAndTrianglesStayWhole)
{
    struct Case {
        const char* what;
        int32_t z[3];
        bool copied;
    };
    const Case cases[] = {
        {"all below", {0, 50, 99}, false},
        {"one corner at the lower bound", {100, 0, 50}, true},
        {"all above", {201, 300, 250}, false},
        {"one corner at the upper bound", {300, 200, 250}, true},
        {"one corner inside", {0, 150, 0}, true},
        {"spanning the band", {0, 300, 0}, true},
        {"inside", {120, 130, 140}, true},
    };
    for (const Case& c : cases) {
        MStlBase source, target;
        AddAt(source, 0, c.z[0], c.z[1], c.z[2]);
        Copy(source, target);
        ASSERT_EQ(target.CountTriangles(), c.copied ? 1u : 0u) << c.what;
        if (!c.copied)
            continue;
        // Not cut: the corners are the source's, in order.
        target.ForEachTriangle([&](MStlTriangle* t) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(t->points[k]->z, c.z[k]) << c.what;
        });
    }
}

TEST(ZBandTriangleCopy, SharedAndExistingPointsAreReused)
{
    MStlBase source, target;
    const int32_t a[3] = {0, 0, 150}, b[3] = {10, 0, 150}, c[3] = {0, 10, 150}, d[3] = {10, 10, 150};
    source.AddTriangle(a, b, c);
    source.AddTriangle(b, d, c);
    MStlPoint* existing = target.AddPoint(a[0], a[1], a[2]);
    Copy(source, target);
    EXPECT_EQ(target.CountTriangles(), 2u);
    EXPECT_EQ(target.GetPointContainer().GetCount(), 4u);
    EXPECT_EQ(target.FindPoint(0, 0, 150), existing);
}

TEST(ZBandTriangleCopy, ColourAndAttributeBytesTravel)
{
    MStlBase source, target;
    MStlTriangle* t = AddAt(source, 0, 150, 150, 150);
    SetTriangleColor(source, t, 0x00123456u);
    t->attributes[0] = 0x5A;
    t->attributes[2] = 0x33;
    Copy(source, target);
    ASSERT_EQ(target.CountTriangles(), 1u);
    target.ForEachTriangle([&](MStlTriangle* copy) {
        EXPECT_EQ(GetTriangleColor(target, copy), 0x00123456u);
        EXPECT_EQ(copy->attributes[0], 0x5A);
        EXPECT_EQ(copy->attributes[2], 0x33);
    });
}

TEST(ZBandTriangleCopy, TexturesAreCopiedOncePerCall)
{
    {
        MStlBase source, target;
        AddAt(source, 0, 150, 150, 150);
        Copy(source, target);
        EXPECT_EQ(target.FindTextureFactory(), nullptr);
    }
    MStlBase source, target;
    MStlTriangle* inBand = AddAt(source, 0, 150, 150, 150);
    AddAt(source, 100, 0, 0, 0);
    MStlTextureFactory& factory = source.GetTextureFactory();
    MStlTexture* covering = factory.CreateTexture();
    MStlTexture* unused = factory.CreateTexture();
    covering->m_offset[0] = 0.25f;
    covering->m_scale[1] = 2.0f;
    covering->m_type = 1; // wrap: all-negative u read one period on
    (void)unused;
    const float uv[6] = {-0.5f, -0.25f, -0.75f, 0.1f, 0.2f, 0.3f};
    covering->AddTriangle(inBand, uv, true);
    float expected[6];
    ASSERT_TRUE(covering->GetTriangleUV(expected, inBand, true));

    Copy(source, target);
    ASSERT_NE(target.FindTextureFactory(), nullptr);
    const std::vector<MStlTexture*> first = target.FindTextureFactory()->GetTextures();
    ASSERT_EQ(first.size(), 2u);
    MStlTriangle* copy = nullptr;
    target.ForEachTriangle([&](MStlTriangle* t) { copy = t; });
    ASSERT_NE(copy, nullptr);
    float got[6];
    ASSERT_TRUE(first[0]->GetTriangleUV(got, copy, true));
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6) << i;
    EXPECT_EQ(first[0]->m_offset[0], 0.25f);
    EXPECT_FALSE(first[1]->IsAppliedTo(copy));

    // A second call adds another texture per source texture, and the copies use them.
    Copy(source, target);
    const std::vector<MStlTexture*>& second = target.FindTextureFactory()->GetTextures();
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[2]->GetTriangleCount(), 1u);
    EXPECT_EQ(first[0]->GetTriangleCount(), 1u);
}

TEST(ZBandTriangleCopy, MissingOrSameMeshDoesNothing)
{
    MStlBase mesh;
    AddAt(mesh, 0, 150, 150, 150);
    ZBandCopyRequest request{100, 200, &mesh, &mesh};
    CopyTrianglesInZBand(request);
    EXPECT_EQ(mesh.CountTriangles(), 1u);
    request.target = nullptr;
    CopyTrianglesInZBand(request);
    EXPECT_EQ(mesh.CountTriangles(), 1u);
}

} // namespace
