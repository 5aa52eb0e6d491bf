/*
 * Draws triangles, lines and points into tiny buffers and compares single pixels, depths and layer
 * lists with values worked out by hand. Canvas owns the colour memory and the renderer that writes
 * into it; Cover lays down a flat surface for other primitives to be tested against. Greater depth
 * means nearer to the viewer throughout, and a cleared pixel holds -FLT_MAX. The mode flags choose
 * the pixel size, culling and layer storage, so they are set before the buffer is handed over.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "visual/SpanRenderer.h"

namespace {

using vis::Colour;
using vis::SpanRenderer;

// The sign of the normal's z decides the side: positive shows the front, negative the back.
constexpr float kFacing[3] = {0, 0, 1};
constexpr float kAway[3] = {0, 0, -1};

// A true-colour value as the buffer holds it: blue lowest, then green, red, flags.
int32_t Bgra(Colour c)
{
    // Red 10, green 20, blue 30 and flags 0 give 0x000A141E. The casts come before the shifts
    // because a flag byte of 128 or more would not fit a signed int once shifted by 24.
    return int32_t(uint32_t(c[2]) | uint32_t(c[1]) << 8 | uint32_t(c[0]) << 16 | uint32_t(c[3]) << 24);
}

// A small true-colour or indexed buffer with the renderer drawing into it, depth cleared.
struct Canvas {
    // Both vectors are sized, but just the one matching the flags goes to the renderer. They are
    // declared before it and so outlive it, which matters because it draws through a raw pointer
    // into them.
    Canvas(int w, int h, int32_t flags, int layers = 0)
        : width(w), height(h), pixels(size_t(w * h), 0), bytes(size_t(w * h), 0)
    {
        spans.SetModeFlags(flags);
        void* buffer = (flags & SpanRenderer::kIndexed) ? static_cast<void*>(bytes.data()) : pixels.data();
        EXPECT_TRUE(spans.Allocate(buffer, w, h, layers));
        spans.ClearDepth();
    }
    int32_t At(int x, int y) const
    {
        return (spans.ModeFlags() & SpanRenderer::kIndexed) ? bytes[size_t(y * width + x)]
                                                            : pixels[size_t(y * width + x)];
    }
    float& Depth(int x, int y) { return spans.Depth()[y * width + x]; }
    int width, height;
    std::vector<int32_t> pixels;
    std::vector<uint8_t> bytes;
    SpanRenderer spans;
};

// A triangle covering the whole of a w × h buffer at a flat depth.
void Cover(SpanRenderer& s, int w, int h, float depth, const float* normal = kFacing)
{
    // The legs are three times the buffer's size, so the slanted side stays clear of it. For 4 × 4
    // that side runs along x + y = 11, while the far corner of the buffer has x + y = 8.
    const float a[3] = {-1, -1, depth}, b[3] = {float(3 * w), -1, depth}, c[3] = {-1, float(3 * h), depth};
    s.DrawTriangle(normal, a, b, c);
}

TEST(SpanRenderer, BackFacesNeedNoCullingOrLayersAndTakeTheBackPairFurtherBack)
{
    const Colour front{10, 20, 30, 0}, back{200, 100, 50, 0};
    struct Case {
        int32_t flags;
        bool drawn;
    } cases[] = {{SpanRenderer::kTrueColour, false}, {SpanRenderer::kTrueColour | SpanRenderer::kNoCulling, true}};
    for (const Case& c : cases) {
        Canvas canvas(4, 4, c.flags);
        canvas.spans.SetShadeColours(front, front);
        // Both ends of the pair hold the same colour, so the expected pixel does not depend on how
        // the face is shaded.
        canvas.spans.Back() = SpanRenderer::ShadePair{{back[0], back[1], back[2]}, {back[0], back[1], back[2]}, 0};
        Cover(canvas.spans, 4, 4, 1.0f, kAway);
        EXPECT_EQ(canvas.At(1, 1), c.drawn ? Bgra(back) : 0) << c.flags;
        // A drawn back face is stored 0.1 further away, 1.0 becoming 0.9, so a front face at the
        // same depth wins. A culled one leaves the cleared value.
        EXPECT_FLOAT_EQ(canvas.Depth(1, 1), c.drawn ? 0.9f : -FLT_MAX) << c.flags;
    }
    // Layer storage draws back faces too (its writers keep every fragment).
    Canvas layered(4, 4, SpanRenderer::kLayerStore, 1);
    Cover(layered.spans, 4, 4, 1.0f, kAway);
    ASSERT_NE(layered.spans.Layers(1, 1), nullptr);
    EXPECT_FLOAT_EQ(layered.spans.Layers(1, 1)[0].depth, 0.9f);
}

TEST(SpanRenderer, ASpanStartingLeftOfTheBufferBeginsAtZeroWithItsDepthAdvanced)
{
    // Depth equals x: the left edge lies three pixels outside at depth −3.
    Canvas canvas(12, 8, SpanRenderer::kTrueColour);
    // Row 4 runs from x = -3 to x = 10 with depth rising by one a pixel. Cutting off three pixels
    // on the left must add three steps to the starting depth, -3 + 3 = 0, or every pixel in the
    // row would be three too far back.
    const float top[3] = {-3, 0, -3}, middle[3] = {10, 4, 10}, bottom[3] = {-3, 8, -3};
    ASSERT_TRUE(canvas.spans.DrawTriangle(kFacing, top, middle, bottom));
    for (int x : {0, 1, 5})
        EXPECT_FLOAT_EQ(canvas.Depth(x, 4), float(x)) << x;
    EXPECT_FLOAT_EQ(canvas.spans.Nearest(), 10.0f);
    // The range follows the corners: -3 belongs to a corner outside the buffer, where no pixel is
    // drawn.
    EXPECT_FLOAT_EQ(canvas.spans.Farthest(), -3.0f);
}

TEST(SpanRenderer, LayerListsKeepTheGreatestDepths)
{
    Canvas canvas(3, 3, SpanRenderer::kLayerStore, 2);
    // A pixel without fragments has no list, so callers must test for null.
    EXPECT_EQ(canvas.spans.Layers(1, 1), nullptr);
    // The order tries both insertion and eviction: the two slots hold 1, then 3 and 1, and then 2
    // goes in between and pushes 1 out.
    for (float depth : {1.0f, 3.0f, 2.0f})
        Cover(canvas.spans, 3, 3, depth);
    const SpanRenderer::Fragment* list = canvas.spans.Layers(1, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(list[0].depth, 3.0f);
    EXPECT_FLOAT_EQ(list[1].depth, 2.0f);
}

TEST(SpanRenderer, EdgeColourAtSpanStartsInBothPixelKinds)
{
    const Colour face{40, 0, 0, 0}, edge{7, 8, 9, 0};
    struct Case {
        int32_t flags;
        int32_t face, edge;
    } cases[] = {{SpanRenderer::kTrueColour, Bgra(face), Bgra(edge)}, {SpanRenderer::kIndexed, 40, 7}};
    for (const Case& c : cases) {
        Canvas canvas(6, 6, c.flags);
        canvas.spans.SetShadeColours(face, face);
        canvas.spans.SetEdgeColour(edge, true);
        // A right triangle whose left edge is x = 1.
        const float a[3] = {1, 0, 0}, b[3] = {6, 6, 0}, d[3] = {1, 6, 0};
        ASSERT_TRUE(canvas.spans.DrawTriangle(kFacing, a, b, d));
        // The slanted side is at x = 1 + 5 · row / 6, so the span is 0.83 wide in row 1 and 1.67
        // in row 2.
        for (int row = 2; row < 6; ++row) { // row 1 is shorter than a pixel
            EXPECT_EQ(canvas.At(0, row), 0) << row;
            EXPECT_EQ(canvas.At(1, row), c.edge) << row;
        }
        // Row 5 reaches to about x = 5.2, so column 2 lies inside the span and past its single
        // edge pixel.
        EXPECT_EQ(canvas.At(2, 5), c.face);
    }
}

TEST(SpanRenderer, APlaneRemovesWhatLiesInFrontOfIt)
{
    // Depth equals x at each pixel's left side; the plane at depth 5.5 ends the span there.
    Canvas canvas(10, 4, SpanRenderer::kTrueColour);
    canvas.spans.SetShadeColours({1, 1, 1, 0}, {1, 1, 1, 0});
    canvas.spans.SetClipPlane(true, 5.5f, 0, 0);
    // Row 1 would run to about x = 23 without the plane, so what ends it inside the buffer is the
    // clipping. Pixel 5 covers depths 5 to 6 and is cut by 5.5, which leaves 4 as the last one
    // drawn.
    const float a[3] = {0, -1, 0}, b[3] = {30, -1, 30}, c[3] = {0, 8, 0};
    ASSERT_TRUE(canvas.spans.DrawTriangle(kFacing, a, b, c));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(canvas.At(x, 1) != 0, x <= 4) << x;
    canvas.spans.SetClipPlane(false, 0, 0, 0);
    EXPECT_EQ(canvas.spans.ModeFlags() & SpanRenderer::kClipping, 0);
}

TEST(SpanRenderer, LinesShowOnSurfacesOfTheirDepthAndStepOnePixelARow)
{
    const Colour surface{50, 50, 50, 0}, ink{255, 0, 0, 0};
    Canvas canvas(16, 16, SpanRenderer::kTrueColour);
    canvas.spans.SetShadeColours(surface, surface);
    Cover(canvas.spans, 16, 16, 5.0f);
    // Lines take the end colour of the front pair. It is changed after the surface was drawn, so
    // the surface keeps its 50s.
    canvas.spans.Front().end[0] = 255;
    canvas.spans.Front().end[1] = canvas.spans.Front().end[2] = 0;
    const float a[3] = {2, 3, 5}, b[3] = {12, 3, 5};
    // The line has exactly the surface's depth, 5, and must still show: a tie goes to the line.
    ASSERT_TRUE(canvas.spans.DrawLine(a, b));
    for (int x = 2; x <= 12; ++x)
        EXPECT_EQ(canvas.At(x, 3), Bgra(ink)) << x;

    // Steep: rows 1..14 after the cut to the inner rectangle, one pixel each.
    const float c[3] = {3, 0, 6}, d[3] = {7, 15, 6};
    ASSERT_TRUE(canvas.spans.DrawLine(c, d));
    for (int row = 1; row <= 14; ++row) {
        // Row 3 already holds the horizontal line in the same ink, so it is left out of the count
        // and its n stays 0.
        int n = 0;
        for (int x = 0; x < 16; ++x)
            n += row != 3 && canvas.At(x, row) == Bgra(ink);
        EXPECT_EQ(n, row == 3 ? 0 : 1) << row;
    }
    // The ends are 0.0005 apart on each axis, too short to draw, and the result says so.
    const float e[3] = {4, 4, 0}, f[3] = {4.0005f, 4.0005f, 0};
    EXPECT_FALSE(canvas.spans.DrawLine(e, f));
}

TEST(SpanRenderer, PointsTestTheRowStrictlyTheColumnInclusivelyAndLeaveTheDepth)
{
    Canvas canvas(9, 9, SpanRenderer::kTrueColour);
    for (int i = 0; i < 81; ++i)
        canvas.spans.Depth()[i] = 2.0f;
    canvas.spans.Front().end[0] = 9;
    const float p[3] = {4, 4, 2};
    ASSERT_TRUE(canvas.spans.DrawPoint(p, 2));
    const int32_t ink = Bgra({9, 0, 0, 0});
    for (int d = -2; d <= 2; ++d) {
        // The centre is inked by the column's pass, since the row's strict test rejects it as
        // well.
        EXPECT_EQ(canvas.At(4 + d, 4), d == 0 ? ink : 0) << d; // the row: 2 > 2 fails
        EXPECT_EQ(canvas.At(4, 4 + d), ink) << d; // the column: 2 >= 2
    }
    for (int i = 0; i < 81; ++i)
        ASSERT_FLOAT_EQ(canvas.spans.Depth()[i], 2.0f);
    // Column 9 is one past the last of a buffer nine wide.
    const float outside[3] = {9, 4, 2};
    EXPECT_FALSE(canvas.spans.DrawPoint(outside, 1));
}

TEST(SpanRenderer, APointGivesALayeredPixelOneFragment)
{
    // Two layers: the surface below, the point above; the centre must keep both.
    Canvas layered(9, 9, SpanRenderer::kLayerStore, 2);
    Cover(layered.spans, 9, 9, 1.0f, kAway);
    const float p[3] = {4, 4, 2};
    ASSERT_TRUE(layered.spans.DrawPoint(p, 1));
    const SpanRenderer::Fragment* centre = layered.spans.Layers(4, 4);
    ASSERT_NE(centre, nullptr);
    // If the row and the column each stored a fragment here, two at depth 2 would fill both slots
    // and drop the surface's 0.9.
    EXPECT_FLOAT_EQ(centre[0].depth, 2.0f);
    EXPECT_FLOAT_EQ(centre[1].depth, 0.9f) << "the surface's fragment (a back face, 0.1 further) is kept";
}

TEST(SpanRenderer, SizesThatOverflowAreRefused)
{
    SpanRenderer spans;
    struct Case {
        int32_t w, h;
        bool ok;
    } cases[] = {{70000, 70000, false}, {300000, 1, false}, {0, 0, true}, {-1, 4, false}, {8, 8, true}};
    for (const Case& c : cases)
        EXPECT_EQ(spans.Allocate(nullptr, c.w, c.h, 0), c.ok) << c.w << "x" << c.h;
    spans.ClearDepth();
    const float a[3] = {0, 0, 0}, b[3] = {5, 0, 0}, d[3] = {0, 5, 0};
    EXPECT_TRUE(spans.DrawTriangle(kFacing, a, b, d)); // no colour buffer: depth only
    // Edges reaching far outside are followed without overflow.
    const float far[3] = {-3e30f, 7.5f, 0}, farther[3] = {3e30f, 0.5f, 0};
    EXPECT_TRUE(spans.DrawTriangle(kFacing, a, far, farther));
}

TEST(SpanRenderer, ABufferIsWrittenOnlyInThePixelSizeItWasGivenFor)
{
    Canvas canvas(4, 4, SpanRenderer::kIndexed);
    canvas.spans.SetShadeColours({9, 9, 9, 0}, {9, 9, 9, 0});
    // The mode changes without a new Allocate. Sixteen true-colour pixels would need 64 bytes
    // where the buffer has 16, so no colour may be written. The bytes are checked directly because
    // At now looks at the other vector.
    canvas.spans.SetModeFlags(SpanRenderer::kTrueColour);
    Cover(canvas.spans, 4, 4, 1.0f);
    for (uint8_t b : canvas.bytes)
        ASSERT_EQ(b, 0);
}

} // namespace
