// The software z-buffer rasteriser, read back from the pixels and depths it leaves.
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "render/soft/ColorBufferDIB.h"
#include "render/soft/ZBuffer.h"

namespace {

// Width and height differ, so a mix-up of rows and columns shows in the results.
constexpr int kW = 40, kH = 30;
constexpr uint32_t kRed = 0x000000FFu, kGreen = 0x0000FF00u, kBlue = 0x00FF0000u; // packed, red low
constexpr uint32_t kRedPixel = 0x00FF0000u, kGreenPixel = 0x0000FF00u;           // the DIB's order

// One colour buffer with its z-buffer, both cleared and ready to draw in red. The buffer is
// declared before z, so the z-buffer that was given its address is destroyed first.
struct Rig {
    IVColorBufferDIB buffer;
    std::unique_ptr<IVZBufferBase> z;
    Rig(bool seeThrough, bool topDown) : buffer(topDown)
    {
        if (seeThrough)
            z = std::make_unique<IVZBufferSeeThrough>();
        else
            z = std::make_unique<IVZBufferOpaque>();
        EXPECT_TRUE(buffer.Create(kW, kH));
        z->SetColorBuffer(&buffer, buffer.GetStride(), topDown);
        EXPECT_TRUE(z->Create(kW, kH));
        // With zero everywhere, a pixel that differs from zero has been drawn, which Covered
        // relies on.
        buffer.Fill(0);
        z->Clear(0);
        z->SetFrontColor(kRed);
    }
    // Memory rows, as the rasteriser is handed them.
    uint32_t Pixel(int x, int row) { return buffer.GetBits()[row * kW + x] & 0xFFFFFFu; }
    // Valid only in a Rig made with seeThrough true, as the cast is unchecked. The pointer reads
    // the live cell: later draws show through it.
    const IVZBufferSeeThrough::Fragment* Fragments(int x, int row)
    {
        return static_cast<IVZBufferSeeThrough*>(z.get())->FragmentsAt(x, row);
    }
    // All three corners get the same depth, so the triangle lies parallel to the picture. Without
    // a normal the front colour is drawn unshaded.
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, float depth, const Vec3* n = nullptr)
    {
        const float a[3] = {x0, y0, depth}, b[3] = {x1, y1, depth}, c[3] = {x2, y2, depth};
        z->DrawTriangle(a, b, c, n);
    }
    // Two triangles cut along the diagonal from (x0, y0) to (x1, y1). The colour given stays the
    // front colour for later draws.
    void Square(float x0, float y0, float x1, float y1, float depth, uint32_t colour)
    {
        z->SetFrontColor(colour);
        Triangle(x0, y0, x1, y0, x1, y1, depth);
        Triangle(x0, y0, x1, y1, x0, y1, depth);
    }
    // Pixel drops the top byte, so a value with alpha bits set would match nothing.
    int Count(uint32_t pixel)
    {
        int n = 0;
        for (int row = 0; row < kH; ++row)
            for (int x = 0; x < kW; ++x)
                n += Pixel(x, row) == pixel;
        return n;
    }
    int Covered() { return kW * kH - Count(0); }
};

// One row of the test table. The name ends up in the test's name, so it must be unique and made of
// letters, digits and underscores.
struct Case {
    const char* name;
    bool seeThrough;
    std::function<void(Rig&)> run;
    // Last and with a default, so that just the bottom-up cases need to spell it out.
    bool topDown = true;
};

const Case kCases[] = {
    {"IntegralRowsCoverTheTopRowAndNotTheBottomOne", false,
     [](Rig& r) {
         // The slanted edge is at x = 20 − 2·(y − 10), so row 19 reaches x = 2 and still holds
         // column 1, the one probed.
         r.Triangle(0, 10, 20, 10, 0, 20, 0);
         EXPECT_EQ(r.Pixel(1, 9), 0u);
         EXPECT_EQ(r.Pixel(1, 10), kRedPixel);
         EXPECT_EQ(r.Pixel(1, 19), kRedPixel);
         EXPECT_EQ(r.Pixel(1, 20), 0u);
         EXPECT_EQ(r.Pixel(19, 10), kRedPixel); // columns up to, not including, x = 20
         EXPECT_EQ(r.Pixel(20, 10), 0u);
     }},
    {"TrianglesSharingAnEdgeCoverItsPixelsOnce", true,
     [](Rig& r) {
         // A quad of odd corners cut along a diagonal: every pixel gets at most one fragment
         // and the inside has no holes.
         const float p[4][2] = {{2.3f, 1.7f}, {35.6f, 3.2f}, {33.1f, 27.9f}, {4.4f, 26.5f}};
         // Corners 0, 1, 2 and then 0, 2, 3: both triangles have the edge from corner 0 to corner
         // 2.
         for (int i = 0; i < 2; ++i) {
             const float a[3] = {p[0][0], p[0][1], 0}, b[3] = {p[1 + i][0], p[1 + i][1], 0},
                         c[3] = {p[2 + i][0], p[2 + i][1], 0};
             r.z->DrawTriangle(a, b, c, nullptr);
         }
         for (int row = 0; row < kH; ++row)
             for (int x = 0; x < kW; ++x) {
                 const auto* f = r.Fragments(x, row);
                 // An empty slot has depth -FLT_MAX, so a second fragment, from an edge pixel
                 // drawn twice, would show here.
                 EXPECT_EQ(f[1].z, -FLT_MAX) << x << "," << row;
                 // These bounds lie wholly inside the four slanted sides; nearer the border a
                 // pixel may be covered or not.
                 if (x >= 6 && x <= 32 && row >= 4 && row <= 25) {
                     EXPECT_EQ(f[0].z, 0.f) << x << "," << row;
                 }
             }
     }},
    {"EqualDepthTheLaterWins", false,
     [](Rig& r) {
         // An equal depth passes the depth test, so redrawing at the same depth replaces the
         // colour.
         r.Square(5, 5, 15, 15, 0.5f, kRed);
         r.Square(5, 5, 15, 15, 0.5f, kGreen);
         EXPECT_EQ(r.Pixel(10, 10), kGreenPixel);
     }},
    {"EqualDepthSeeThroughKeepsBothTheLaterBehind", true,
     [](Rig& r) {
         // The top byte is alpha. The fragments keep it while red and blue change places into the
         // DIB's order.
         r.Square(5, 5, 15, 15, 0.5f, kRed | 0x80000000u);
         r.Square(5, 5, 15, 15, 0.5f, kGreen | 0x80000000u);
         const auto* f = r.Fragments(10, 10);
         EXPECT_EQ(f[0].colour, kRedPixel | 0x80000000u);
         EXPECT_EQ(f[1].colour, kGreenPixel | 0x80000000u);
         EXPECT_EQ(f[1].z, 0.5f);
     }},
    {"TrianglesOutsideOrFlatDrawNothing", false,
     [](Rig& r) {
         r.Triangle(-10, 2, -1, 5, -3, 20, 0);                      // left of x = 0
         r.Triangle(kW + 1.f, 2, kW + 9.f, 5, kW + 2.f, 20, 0);     // right of the width
         r.Triangle(2, 7, 30, 7, 15, 7, 0);                         // all on one row
         r.Triangle(2, 2, 10, 10, 20, 20, 0);                       // along a line
         r.Triangle(NAN, 2, 10, 10, 2, 20, 0);                      // damaged
         EXPECT_EQ(r.Covered(), 0);
         // Starting at 0 shows that the call writes both values even when no depth was drawn.
         float nearest = 0, farthest = 0;
         r.z->GetDepthRange(&nearest, &farthest);
         EXPECT_EQ(nearest, FLT_MAX);
         EXPECT_EQ(farthest, -FLT_MAX);
     }},
    {"LinesStayOnePixelInsideTheBorder", false,
     [](Rig& r) {
         // Rows 0 and 29 belong to the border, where lines leave nothing. Row 1 is the first that
         // takes them, with both end columns drawn, unlike a triangle's right edge.
         const float top0[3] = {3, 0, 0}, top1[3] = {30, 0, 0};
         const float bottom0[3] = {3, kH - 1.f, 0}, bottom1[3] = {30, kH - 1.f, 0};
         r.z->DrawLine(top0, top1);
         r.z->DrawLine(bottom0, bottom1);
         EXPECT_EQ(r.Covered(), 0);
         const float a[3] = {3, 1, 0}, b[3] = {30, 1, 0};
         r.z->DrawLine(a, b);
         EXPECT_EQ(r.Pixel(3, 1), kRedPixel);
         EXPECT_EQ(r.Pixel(30, 1), kRedPixel);
         // Cut at the margin: from outside the buffer to inside.
         const float c[3] = {-20, 10, 0}, d[3] = {10, 10, 0};
         r.z->DrawLine(c, d);
         EXPECT_EQ(r.Pixel(0, 10), 0u);
         EXPECT_EQ(r.Pixel(1, 10), kRedPixel);
         EXPECT_EQ(r.Pixel(10, 10), kRedPixel);
     }},
    {"ReadDepthOfEmptyAndOutside", false,
     [](Rig& r) {
         r.Square(0, 0, 10, 10, 2.5f, kRed);
         EXPECT_EQ(r.z->ReadDepth(5, 5), 2.5f);
         // Empty reads as the farthest depth and outside as the nearest, so the two can be told
         // apart. Column 40 and row 30 are the first outside.
         EXPECT_EQ(r.z->ReadDepth(20, 20), -FLT_MAX);
         EXPECT_EQ(r.z->ReadDepth(kW, 0), FLT_MAX);
         EXPECT_EQ(r.z->ReadDepth(0, kH), FLT_MAX);
     }},
    {"ReadDepthMirrorsTheRowsOfABottomUpBuffer", false,
     [](Rig& r) {
         r.Square(0, 0, 10, 3, 1.f, kRed); // memory rows 0 to 2: the bottom of the picture
         // ReadDepth and PixelAt count rows from the top of the picture: row 29 is memory row 0.
         EXPECT_EQ(r.z->ReadDepth(5, kH - 1), 1.f);
         EXPECT_EQ(r.z->ReadDepth(5, 0), -FLT_MAX);
         EXPECT_EQ(*r.buffer.PixelAt(5, kH - 1) & 0xFFFFFFu, kRedPixel);
     },
     false},
    {"CountVisiblePixelsTakesPictureRowsOfABottomUpBuffer", false,
     [](Rig& r) {
         // Memory rows 10 to 29 are picture rows 0 to 19. The low triangle starts at picture row
         // 20, memory row 9, and stays clear of the near depth; the high one lies behind it.
         r.z->FillDepthRect(5, 0, 10, kW, kH); // memory rows 10 on: the top of the picture, near
         const Vec3 n{0, 0, 1};
         const Vec3 low[3] = {{0, 20, 0}, {10, 20, 0}, {0, 30, 0}}, high[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
         EXPECT_GT(r.z->CountVisiblePixels(&low[0], &low[1], &low[2], &n, 0, kW, 0, kH, 1000), 0);
         // The row limit is in picture rows too: up to 15 it misses a triangle that starts at 20.
         EXPECT_EQ(r.z->CountVisiblePixels(&low[0], &low[1], &low[2], &n, 0, kW, 0, 15, 1000), 0);
         EXPECT_EQ(r.z->CountVisiblePixels(&high[0], &high[1], &high[2], &n, 0, kW, 0, kH, 1000), 0);
     },
     false},
    {"LinesAreCutByThePlanes", false,
     [](Rig& r) {
         r.z->AddClipPlane(12.5f, 0, 0, false); // keeps depths from 12.5 on; depth runs with x
         const float a[3] = {2, 5, 2}, b[3] = {30, 5, 30}, c[3] = {2, 8, 2}, d[3] = {10, 8, 10};
         r.z->DrawLine(a, b);
         r.z->DrawLine(c, d); // wholly cut away
         EXPECT_EQ(r.Pixel(10, 5), 0u);
         EXPECT_EQ(r.Pixel(14, 5), kRedPixel);
         EXPECT_EQ(r.Pixel(30, 5), kRedPixel);
         // Columns 13 to 30 have a depth of at least 12.5: 30 − 13 + 1 = 18.
         EXPECT_EQ(r.Count(kRedPixel), 18);
     }},
    {"SeeThroughKeepsTheThreeNearest", true,
     [](Rig& r) {
         // A larger depth is nearer. The fourth square, at 3, pushes out the 1 and leaves 4, 3, 2.
         const float depths[] = {2, 4, 1, 3};
         const uint32_t colours[] = {1, 2, 3, 4};
         for (int i = 0; i < 4; ++i)
             r.Square(5, 5, 15, 15, depths[i], colours[i]);
         const auto* f = r.Fragments(10, 10);
         EXPECT_EQ(f[0].z, 4.f);
         EXPECT_EQ(f[1].z, 3.f);
         EXPECT_EQ(f[2].z, 2.f);
         r.Square(5, 5, 15, 15, 0.5f, 9); // farther than all three
         // f still points at the same cell, so this reads it after the fifth square.
         EXPECT_EQ(f[2].z, 2.f);
         EXPECT_EQ(r.z->ReadDepth(10, 10), 4.f);
     }},
    {"SeeThroughResolveBlendsFarthestFirstOverTheBackground", true,
     [](Rig& r) {
         r.z->Clear(kBlue);
         ASSERT_TRUE(r.z->Create(kW, kH)); // made again: the background stays blue
         r.Square(5, 5, 15, 15, 1, kRed | 0xFF000000u);   // alpha 248 (low bits cleared), behind
         r.Square(5, 5, 15, 15, 2, kGreen | 0x80000000u); // half green in front
         r.z->Resolve();
         // Red over blue: red 248, blue 7; then green 128 over it: red 127·248 / 255 → 124,
         // blue 127·7 / 255 → 3, each rounded to the nearest.
         EXPECT_EQ(r.Pixel(10, 10), 0x007C8003u);
         EXPECT_EQ(r.Pixel(20, 20), 0x000000FFu); // the background, blue in the low byte
     }},
    {"DepthCueKeepsTheNearestAndHalvesTheFarthest", false,
     [](Rig& r) {
         r.Square(0, 0, 10, 10, 1, 0x00C8C8C8u);
         r.Square(20, 0, 30, 10, 3, 0x00C8C8C8u);
         r.Square(0, 15, 10, 25, 2, 0x00C8C8C8u);
         // The factor runs with depth from 0.5 at the farthest, 1, to 1 at the nearest, 3. With
         // 0xC8 = 200, depth 1 gives 100, depth 2 gives 150 and depth 3 stays 200.
         r.z->SetDepthCue(0.5f);
         r.z->Resolve();
         EXPECT_EQ(r.Pixel(25, 5), 0x00C8C8C8u);
         EXPECT_EQ(r.Pixel(5, 5), 0x00646464u);
         EXPECT_EQ(r.Pixel(5, 20), 0x00969696u); // three quarters
         // Empty pixels have no depth to cue and stay as they were.
         EXPECT_EQ(r.Pixel(35, 25), 0u);
     }},
    {"CountVisiblePixelsStopsAtTheLimit", false,
     [](Rig& r) {
         r.Square(0, 0, kW, kH, 0, kRed);
         // The triangle lies at the very depth already drawn, which counts as visible.
         const Vec3 a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0}, n{0, 0, 1};
         EXPECT_EQ(r.z->CountVisiblePixels(&a, &b, &c, &n, 0, kW, 0, kH, 1), 1);
         EXPECT_EQ(r.z->CountVisiblePixels(&a, &b, &c, &n, 0, kW, 0, kH, 1000), 55); // 10 + 9 + … + 1
         // The column limit is inclusive: 0 to 0 still takes column 0, ten rows high.
         EXPECT_EQ(r.z->CountVisiblePixels(&a, &b, &c, &n, 0, 0, 0, kH, 1000), 10); // first column only
         // Without a normal the answer is 0, though the same triangle has just given 55.
         EXPECT_EQ(r.z->CountVisiblePixels(&a, &b, &c, nullptr, 0, kW, 0, kH, 1000), 0);
         const Vec3 behind{0, 0, -1}, hidden[3] = {{0, 0, -1}, {10, 0, -1}, {0, 10, -1}};
         EXPECT_EQ(r.z->CountVisiblePixels(&hidden[0], &hidden[1], &hidden[2], &n, 0, kW, 0, kH, 1000), 0);
         EXPECT_EQ(r.z->CountVisiblePixels(&a, &b, &c, &behind, 0, kW, 0, kH, 1000), 0); // culled
     }},
    {"ShadingByTheNormal", false,
     [](Rig& r) {
         const uint8_t* table = IVZBufferBase::ShadingTable();
         EXPECT_EQ(table[0], 33);
         EXPECT_EQ(table[255], 254);
         // Red and blue are equal here and the back colour is pure green, so the change to the
         // DIB's order alters neither expected value.
         r.z->SetFrontColor(0x00FF00FFu);
         r.z->SetBackColor(0x0000FF00u);
         // Each has length 1. The z component decides the shade, and at 0 or below nothing is
         // drawn while back faces are off.
         const Vec3 front{0, 0, 1}, slanted{0.6f, 0, 0.8f}, back{0, 0, -1}, edgeOn{1, 0, 0};
         r.Triangle(0, 0, 10, 0, 0, 10, 0, &front);
         r.Triangle(20, 0, 30, 0, 20, 10, 0, &slanted);
         r.Triangle(0, 15, 10, 15, 0, 25, 0, &back);
         r.Triangle(20, 15, 30, 15, 20, 25, 0, &edgeOn);
         // 63 + (254 · 192 >> 8) and 63 + (174 · 192 >> 8).
         EXPECT_EQ(r.Pixel(2, 2), 0x00FD00FDu);
         EXPECT_EQ(r.Pixel(22, 2), 0x00C100C1u);
         EXPECT_EQ(r.Pixel(2, 17), 0u); // culled
         EXPECT_EQ(r.Pixel(22, 17), 0u);
         r.z->SetBackFaces(true);
         // The same triangle as before, now in the back colour with the full shade, 253 = 0xFD.
         r.Triangle(0, 15, 10, 15, 0, 25, 0, &back);
         EXPECT_EQ(r.Pixel(2, 17), 0x0000FD00u);
     }},
    {"EdgeFlagMarksTheFirstColumnOfEachSpan", false,
     [](Rig& r) {
         r.z->SetEdgeColor(kGreen);
         r.z->SetEdgeFlag(true);
         r.Square(5, 5, 15, 15, 0, kRed);
         // On row 8 the second triangle spans columns 5 to 7, so 5 is marked and 6 is not. The
         // first triangle's span starts at column 8, which is not probed.
         EXPECT_EQ(r.Pixel(5, 8), kGreenPixel);
         EXPECT_EQ(r.Pixel(6, 8), kRedPixel);
     }},
    {"DepthRectangleAndCross", false,
     [](Rig& r) {
         r.z->FillDepthRect(5, 10, 10, 0, 0); // corners in any order
         // Columns and rows 0 to 9 are filled; the larger corner is not included.
         EXPECT_EQ(r.z->ReadDepth(9, 9), 5.f);
         EXPECT_EQ(r.z->ReadDepth(10, 10), -FLT_MAX);
         r.Square(0, 0, 10, 10, 1, kRed); // behind the rectangle's depth
         // Still 0: the rectangle wrote depth without colour, and the red square at 1 is behind 5.
         EXPECT_EQ(r.Pixel(5, 5), 0u);
         const float centre[3] = {20, 20, 0};
         // The arms reach 2 to either side, columns 18 to 22 and rows 18 to 22; the diagonal
         // neighbours stay empty.
         r.z->DrawCross(centre, 2, nullptr);
         EXPECT_EQ(r.Pixel(18, 20), kRedPixel);
         EXPECT_EQ(r.Pixel(20, 22), kRedPixel);
         EXPECT_EQ(r.Pixel(21, 21), 0u);
         const Vec3 away{0, 0, -1};
         const float other[3] = {30, 20, 0};
         r.z->DrawCross(other, 0, &away);
         // With a normal facing away not even the centre is drawn.
         EXPECT_EQ(r.Pixel(30, 20), 0u);
     }},
};

class Rasterizer : public testing::TestWithParam<Case> {};

// Each case gets a fresh Rig, so no colour, plane or depth carries over.
TEST_P(Rasterizer, Case)
{
    Rig rig(GetParam().seeThrough, GetParam().topDown);
    GetParam().run(rig);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rasterizer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Depth grows by one a column (z = x) along the rows of a wide triangle; the planes are
// depth planes with no slope across the rows.
struct PlaneCase {
    const char* name;
    // The plane's depth at column x is constant + dx · x.
    float constant, dx;
    // True keeps depths up to the plane, false those from the plane on.
    bool keepFarther;
    int first, last; // the columns drawn on row 2, or first > last for none
};

// A crossing at 12.5 falls in column 12: leaving ends at 11 and entering starts at 12, so the two
// halves neither overlap nor leave a gap. In the last case 0.001·x = 0.0105 gives 10.5, hence
// column 10.
const PlaneCase kPlaneCases[] = {
    {"Inside", -5, 0, false, 0, 35},
    {"Leaving", 12.5f, 0, true, 0, 11},
    {"Entering", 12.5f, 0, false, 12, 35},
    {"OutsideAndRunningAway", 50, 0, false, 1, 0},
    // Nearly parallel to the span: closer than ε is no crossing, so an outside start stays out.
    {"ParallelWithinEpsilonStaysOut", 1, 1 - 0.00005f, false, 1, 0},
    {"ParallelBeyondEpsilonEnters", 0.0105f, 1 - 0.001f, false, 10, 35},
};

class RasterizerPlanes : public testing::TestWithParam<PlaneCase> {};

TEST_P(RasterizerPlanes, SpanCut)
{
    const PlaneCase& c = GetParam();
    Rig rig(false, true);
    rig.z->AddClipPlane(c.constant, c.dx, 0, c.keepFarther);
    // Depth equals x at all three corners, hence over the whole triangle. At y = 2 the slanted
    // edge is halfway, at x = 18.
    const float a[3] = {0, 0, 0}, b[3] = {36, 0, 36}, d[3] = {0, 4, 0};
    rig.z->DrawTriangle(a, b, d, nullptr);
    // Row 2 spans x 0 to 18.
    const int last = std::min(c.last, 17);
    for (int x = 0; x < kW; ++x)
        EXPECT_EQ(rig.Pixel(x, 2) != 0, x >= c.first && x <= last) << c.name << " column " << x;
}

INSTANTIATE_TEST_SUITE_P(Cases, RasterizerPlanes, testing::ValuesIn(kPlaneCases),
                         [](const testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

TEST(Rasterizer, CreateRefusesEmptySizesAndNothingIsDrawnWithoutPixels)
{
    IVZBufferOpaque z;
    EXPECT_FALSE(z.Create(0, 10));
    EXPECT_FALSE(z.Create(10, -1));
    // After the refused sizes there are no cells, so even (0, 0) counts as outside.
    EXPECT_EQ(z.ReadDepth(0, 0), FLT_MAX);
    IVColorBufferDIB empty; // never created: no pixels
    z.SetColorBuffer(&empty, 0, true);
    ASSERT_TRUE(z.Create(4, 4));
    const float a[3] = {0, 0, 1}, b[3] = {4, 0, 1}, c[3] = {0, 4, 1};
    z.DrawTriangle(a, b, c, nullptr);
    // The triangle would cover (1, 1) at depth 1; the empty depth shows that without pixels no
    // depth is written either.
    EXPECT_EQ(z.ReadDepth(1, 1), -FLT_MAX);
}

} // namespace
