/*
 * Checks the arithmetic behind a texture dialog and the way its values reach a texture and come
 * back. The first tests work on plain numbers: slider positions against percentages, percentages
 * against tile sizes, and an edge's two ends against a rotation. The later ones use a small
 * textured mesh and pass parameter structs through a bit mask that says which fields take part.
 * The last test relies on the same apply step to build, change and then restore a texture's state.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "tools/advanced/textures/TextureDialogValues.h"
#include "tools/advanced/textures/TextureParameters.h"

using namespace Textures;

// The three fixed points fit size = 10 * 10^(position / 100): position 0 gives 10 %, 100 gives 100
// % and 200 gives 1000 %. Equal slider steps therefore multiply the size by an equal factor.
TEST(TextureDialogValues, SizeSlidersAreLogarithmicAndInvert)
{
    const struct {
        int position;
        double percent;
    } ends[] = {{0, 10}, {100, 100}, {200, 1000}};
    for (const auto& e : ends) {
        EXPECT_NEAR(SliderPositionToSize(e.position), e.percent, 1e-9) << e.position;
        EXPECT_EQ(SizeToSliderPosition(e.percent), e.position) << e.percent;
    }
    // Truncation may lose at most one step on the way back.
    for (int p = 0; p <= 200; ++p)
        EXPECT_NEAR(SizeToSliderPosition(SliderPositionToSize(p)), p, 1) << p;
    // Strict growth means no two positions share a size, so a step of the slider has a visible
    // effect.
    for (int p = 1; p <= 200; ++p)
        EXPECT_GT(SliderPositionToSize(p), SliderPositionToSize(p - 1)) << p;
}

TEST(TextureDialogValues, SizesClampAndCouple)
{
    struct Case {
        bool uniform;
        char field; // 'u' size U, 'w' tile width, 'v' size V
        double value;
        double sizeU, sizeV, tileWidth, tileHeight;
        uint32_t flags;
    };
    // Sizes are percentages of the reference, 200 wide and 50 high, and are held to 10..1000. A
    // width of 400 gives 400 / 200 = 200 %. In the uniform row with width 1, 0.5 % is raised to 10
    // %, V follows, and the tile becomes 20 by 5.
    const Case cases[] = {
        {false, 'u', 5, 10, 100, 20, 50, kParamScaleU},
        {false, 'u', 2000, 1000, 100, 2000, 50, kParamScaleU},
        {false, 'w', 400, 200, 100, 400, 50, kParamScaleU},
        {false, 'v', 300, 100, 300, 200, 150, kParamScaleV},
        {true, 'u', 50, 50, 50, 100, 25, kParamScaleU | kParamScaleV},
        {true, 'w', 1, 10, 10, 20, 5, kParamScaleU | kParamScaleV},
        {true, 'v', 2000, 1000, 1000, 2000, 500, kParamScaleU | kParamScaleV},
    };
    for (const Case& c : cases) {
        TextureSizes s;
        s.referenceWidth = s.tileWidth = 200;
        s.referenceHeight = s.tileHeight = 50;
        s.uniform = c.uniform;
        // The setter's return value is the mask of fields it changed. With uniform on, a change on
        // one axis has to report both scale flags, or a caller applying by mask would miss the
        // coupled axis.
        const uint32_t flags = c.field == 'u' ? s.SetSizeU(c.value) : c.field == 'w' ? s.SetTileWidth(c.value)
                                                                                     : s.SetSizeV(c.value);
        SCOPED_TRACE(testing::Message() << c.uniform << c.field << c.value);
        EXPECT_EQ(flags, c.flags);
        EXPECT_DOUBLE_EQ(s.sizeU, c.sizeU);
        EXPECT_DOUBLE_EQ(s.sizeV, c.sizeV);
        EXPECT_DOUBLE_EQ(s.tileWidth, c.tileWidth);
        EXPECT_DOUBLE_EQ(s.tileHeight, c.tileHeight);
    }
    // Without a reference size nothing can be worked out.
    TextureSizes empty;
    // A zero reference would be the divisor for the percentage, so the setter reports no changed
    // field and leaves the size at its 100 % default.
    empty.referenceWidth = 0;
    EXPECT_EQ(empty.SetTileWidth(30), 0u);
    EXPECT_DOUBLE_EQ(empty.sizeU, 100);
}

// The result doesn't depend on which end comes first. An edge at 60 degrees to X gives 60 - 90 =
// -30 and one at 120 gives 30, while the diagonals keep their angle from X, 45 and 135. Edges
// along X, Y or Z, and an edge without length, give 0.
TEST(TextureDialogValues, RotationFromAnEdge)
{
    const double s60 = std::sqrt(3.0) / 2;
    const struct {
        double a[3], b[3];
        float degrees;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 0},
        {{10, 0, 0}, {0, 0, 0}, 0},
        {{0, 0, 0}, {0, 10, 0}, 0},
        {{0, 0, 0}, {5, 10 * s60, 0}, -30},
        {{5, 10 * s60, 0}, {0, 0, 0}, -30}, // either end first, either end nearer the origin
        {{20, 20, 0}, {25, 20 + 10 * s60, 0}, -30},
        {{0, 0, 0}, {-5, 10 * s60, 0}, 30},
        {{0, 0, 0}, {7, 7, 0}, 45},
        {{0, 0, 0}, {-7, -7, 0}, 45},
        {{0, 0, 0}, {-7, 7, 0}, 135},
        {{0, 0, 0}, {7, -7, 0}, 135},
        {{0, 0, 0}, {0, 0, 10}, 0},
        {{3, 3, 3}, {3, 3, 3}, 0}, // no length
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RotationFromEdge(c.a, c.b), c.degrees, 1e-3) << c.b[0] << ' ' << c.b[1];
}

namespace {

// Two textures on the same single triangle, so a change to one can be checked for its effect on
// the other. The first has a 4 by 2 image, and the tests below count on its 8 pixels.
struct TexturedMesh {
    MStlBase mesh;
    MStlTexture* a;
    MStlTexture* b;
    TexturedMesh()
    {
        MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 1000, 0, 0, 0, 1000, 0);
        MStlTextureFactory& factory = mesh.GetTextureFactory();
        a = factory.CreateTexture();
        b = factory.CreateTexture();
        const float uv[6] = {0, 1, 0, 0, 0, 1};
        a->AddTriangle(t, uv, true);
        b->AddTriangle(t, uv, true);
        a->GetImage().Resize(4, 2);
    }
};

} // namespace

// The unflagged fields are given values that differ from the texture's own, so a field that
// slipped past the mask would show up in the checks.
TEST(TextureParameters, ReadsAndAppliesOnlyTheFlaggedFields)
{
    TexturedMesh m;
    TextureParameters p;
    p.name = L"logo";
    p.offsetU = 0.5f;
    p.scaleV = 2;
    p.rotation = 30;
    p.tile = false;
    p.type = 1;
    p.visible = false;
    EXPECT_TRUE(ApplyTextureFields(*m.a, p, kParamName | kParamScaleV | kParamRotation));
    EXPECT_EQ(m.a->m_name, L"logo");
    EXPECT_EQ(m.a->m_scale[1], 2.0f);
    // Rotation goes in as degrees, and the texture keeps its sine beside it: sin 30 = 0.5.
    EXPECT_NEAR(m.a->m_rotationSin, 0.5f, 1e-6);
    EXPECT_EQ(m.a->m_offset[0], 0.0f);
    EXPECT_TRUE(m.a->m_tile);
    EXPECT_TRUE(m.a->m_visible);

    const TextureParameters read = ReadTextureParameters(m.a, kParamName | kParamRotation, true);
    EXPECT_EQ(read.name, L"logo");
    EXPECT_EQ(read.rotation, 30.0f);
    EXPECT_EQ(read.scaleV, 1.0f); // not asked for: the default
    EXPECT_FALSE(read.displacement);
    // The bitmap size is filled in although no flag asked for it.
    EXPECT_EQ(read.bitmapWidth, 4u);
    EXPECT_EQ(read.bitmapHeight, 2u);
    EXPECT_TRUE(ReadTextureParameters(m.a, kParamDisplacement, true).displacement);
    // A null texture is accepted and yields default parameters, with a bitmap width of 10.
    EXPECT_EQ(ReadTextureParameters(nullptr, kParamAll).bitmapWidth, 10u);
}

// Selecting one texture clears the other. Clearing one has no such side effect, which the last two
// calls check: b is switched off and a must stay selected.
TEST(TextureParameters, SelectedIsExclusiveWhenSet)
{
    TexturedMesh m;
    TextureParameters on;
    ApplyTextureFields(*m.a, on, kParamSelected);
    EXPECT_TRUE(m.a->IsSelected());
    ApplyTextureFields(*m.b, on, kParamSelected);
    EXPECT_FALSE(m.a->IsSelected());
    EXPECT_TRUE(m.b->IsSelected());
    TextureParameters off;
    off.selected = false;
    ApplyTextureFields(*m.a, on, kParamSelected);
    ApplyTextureFields(*m.b, off, kParamSelected);
    EXPECT_TRUE(m.a->IsSelected());
    EXPECT_FALSE(m.b->IsSelected());
}

TEST(TextureParameters, RestoreUndoesAnEditExactly)
{
    TexturedMesh m;
    TextureParameters start;
    start.scaleU = 2;
    start.offsetV = 0.25f;
    start.rotation = 10;
    ApplyTextureFields(*m.a, start, kParamAll);
    m.a->GetImage().pixels.assign(8, 0x00112233u);
    // The period is recorded before the edit because the scale changes from 2 to 5 and back, and
    // the recomputed value may differ by rounding. Hence the relative tolerance below.
    const double period[2] = {m.a->m_bitmapSize[0], m.a->m_bitmapSize[1]};
    const TextureSnapshot before = TakeTextureSnapshot(*m.a);

    TextureParameters edited = before.parameters;
    edited.scaleU = 5;
    edited.scaleV = 0.5f;
    edited.rotation = -70;
    edited.name = L"edited";
    ApplyTextureFields(*m.a, edited, kParamAll);
    // Shrinking the image as well as recolouring it makes the restore bring back both the
    // dimensions and the 8 pixels.
    m.a->GetImage().Resize(1, 1);
    m.a->GetImage().pixels[0] = 0xFFFFFFFFu;

    RestoreTextureSnapshot(*m.a, before);
    EXPECT_EQ(m.a->m_scale[0], 2.0f);
    EXPECT_EQ(m.a->m_scale[1], 1.0f);
    EXPECT_EQ(m.a->m_offset[1], 0.25f);
    EXPECT_EQ(m.a->m_rotation, 10.0f);
    EXPECT_EQ(m.a->m_name, before.parameters.name);
    EXPECT_NEAR(m.a->m_bitmapSize[0], period[0], 1e-9 * std::abs(period[0]));
    EXPECT_NEAR(m.a->m_bitmapSize[1], period[1], 1e-9 * std::abs(period[1]));
    EXPECT_EQ(m.a->GetImageWidth(), 4);
    EXPECT_EQ(m.a->GetImage().pixels, std::vector<uint32_t>(8, 0x00112233u));
}
