// The 2D overlay: geometry on a recording back-end (pens, dashes, fills, arcs, image tiles,
// retained objects) and pictures on Mesa and on the software back-end.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "KeepingStub.h"
#include "SoftTestSupport.h"
#include "render/overlay/Render2DIV.h"

namespace {

using namespace keeping;
using PcStream = KeepingStream<IVVertexPC>;

// Starts inside out, so the first value added sets both ends, and a range without values keeps lo
// above hi.
struct Range {
    float lo = 1e30f, hi = -1e30f;
    void Add(float v) { lo = std::min(lo, v), hi = std::max(hi, v); }
};

TEST(Render2D, WidePenRectangleEdges)
{
    Rig rig;
    IVRender2DIV overlay(rig.render);
    overlay.Begin();
    // Without the brush the outline is the only batch, so the vertex offsets below start at the
    // first edge.
    overlay.EnableBrush(false);
    overlay.SetPenWidth(2);
    overlay.Rectangle(0, 0, 10, 10);
    overlay.End();
    ASSERT_EQ(PcStream::Finished().size(), 1u);
    const std::vector<IVVertexPC>& v = PcStream::Finished()[0];
    ASSERT_EQ(v.size(), 24u) << "four edges of two triangles";
    // Edge segments (1.5 .. 8.5 upright, -0.5 .. 10.5 across) with corners cut to whole pixels.
    Range left, top;
    for (size_t i = 0; i < 6; ++i)
        left.Add(v[i].position[1]);
    for (size_t i = 12; i < 18; ++i)
        top.Add(v[i].position[0]);
    // The ends are cut towards zero: 1.5 gives 1 and 8.5 gives 8, while -0.5 gives 0, not -1, and
    // 10.5 gives 10. The upright edges stop short so that the edges running across fill the
    // corners.
    EXPECT_EQ(left.lo, 1.f);
    EXPECT_EQ(left.hi, 8.f);
    EXPECT_EQ(top.lo, 0.f);
    EXPECT_EQ(top.hi, 10.f);
}

// Dash 3, gap 3: a corner keeps the pattern going, a far start restarts it.
TEST(Render2D, DashesRunOnAcrossACornerAndRestartFarAway)
{
    PcStream s(true);
    // Holds the pen's last position and its place in the pattern between calls; a fresh state
    // would start each segment with a full dash.
    overlay::LineState state;
    const overlay::Pen pen{0xFF000000u, 1, 2};
    overlay::AddPenSegment(s, state, pen, 0, 0, 10, 0, true);
    overlay::AddPenSegment(s, state, pen, 10, 0, 10, 10, true);
    overlay::AddPenSegment(s, state, pen, 50, 50, 60, 50, true);
    // The first segment ends one pixel into a gap, so the next dash begins two pixels down at y 2.
    // The dash from y 8 is cut at 10 by the segment's end. The third segment does not start where
    // the second ended, so it begins with a full dash, 50 to 53.
    const std::vector<std::vector<float>> expected = {{0, 0, 3, 0},    {6, 0, 9, 0},     {10, 2, 10, 5},
                                                      {10, 8, 10, 10}, {50, 50, 53, 50}, {56, 50, 59, 50}};
    ASSERT_EQ(s.vertices.size(), expected.size() * 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(s.vertices[2 * i].position[0], expected[i][0], 1e-4);
        EXPECT_NEAR(s.vertices[2 * i].position[1], expected[i][1], 1e-4);
        EXPECT_NEAR(s.vertices[2 * i + 1].position[0], expected[i][2], 1e-4);
        EXPECT_NEAR(s.vertices[2 * i + 1].position[1], expected[i][3], 1e-4);
    }
}

TEST(Render2D, ConcavePolygonsFillBetweenSortedCrossings)
{
    // A U open at the top, listed so that its crossings come out of x order.
    const POINT u[] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 0}, {4, 6}, {6, 6}, {6, 0}};
    PcStream s(true);
    // On row 2 the edges are met in the order 10, 0, 4, 6. Pairing them as they come would fill 10
    // to 0 and 4 to 6, the notch; sorted first, they give 0 to 4 and 6 to 10.
    overlay::AddScanlineFill(s, u, 8, 0xFF0000FFu);
    std::vector<std::pair<float, float>> row2;
    for (size_t i = 0; i + 1 < s.vertices.size(); i += 2)
        if (s.vertices[i].position[1] == 2.f)
            row2.push_back({s.vertices[i].position[0], s.vertices[i + 1].position[0]});
    EXPECT_EQ(row2, (std::vector<std::pair<float, float>>{{0, 4}, {6, 10}}));
    // Every filled row has exactly one span starting at x 0, in the arms as well as below the
    // notch, so counting those counts the rows.
    size_t rows = 0;
    for (size_t i = 0; i < s.vertices.size(); i += 2)
        rows += s.vertices[i].position[0] == 0.f;
    EXPECT_EQ(rows, 9u) << "rows 1 to 9: a row counts an edge with one end above it";
}

// Far-off geometry ends and draws only what lies on the clip (a 100 × 100 surface).
TEST(Render2D, FarOffDashesAndFillsStayOnTheSurface)
{
    const overlay::Clip clip{0, 0, 100, 100};
    {
        PcStream s(true);
        overlay::LineState state;
        // The segment is six thousand million pixels long. Walking it dash by dash would take
        // about a thousand million steps, so the part before the clip has to be skipped by
        // calculation while the pattern stays in phase.
        overlay::AddPenSegment(s, state, {0xFF000000u, 1, 2}, -3e9f, 10, 3e9f, 10, true, clip);
        ASSERT_FALSE(s.vertices.empty());
        Range x;
        for (const IVVertexPC& v : s.vertices) {
            x.Add(v.position[0]);
            EXPECT_EQ(v.position[1], 10.f);
        }
        EXPECT_GE(x.lo, 0.f);
        EXPECT_LE(x.hi, 100.f);
        // One dash and one gap are 6 pixels, so the first dash on the surface starts at most that
        // far from the edge, and the last one ends within 6 of the other.
        EXPECT_LE(x.lo, 6.f) << "the dashes cover the surface from its left edge";
        EXPECT_GE(x.hi, 94.f) << "to its right edge";
    }
    // Differences between such corners reach 4000000000, more than a 32-bit int holds, so the edge
    // arithmetic needs a wider type; the row loop must also be limited to the clip to end in
    // reasonable time.
    const struct {
        const char* what;
        std::vector<POINT> points;
    } polygons[] = {
        {"a corner far below", {{10, 10}, {90, 10}, {50, 2000000000}}},
        {"a corner far above and left", {{-2000000000, -2000000000}, {90, 50}, {10, 90}}},
        {"corners far apart both ways", {{-2000000000, 50}, {2000000000, 50}, {2000000000, 60}, {-2000000000, 60}}},
    };
    for (const auto& c : polygons) {
        SCOPED_TRACE(c.what);
        PcStream s(true);
        overlay::AddScanlineFill(s, c.points.data(), int(c.points.size()), 0xFF0000FFu, 0, 0, clip);
        ASSERT_FALSE(s.vertices.empty());
        for (const IVVertexPC& v : s.vertices) {
            EXPECT_GE(v.position[0], 0.f);
            EXPECT_LE(v.position[0], 100.f);
            EXPECT_GE(v.position[1], 0.f);
            EXPECT_LE(v.position[1], 101.f);
        }
    }
}

TEST(Render2D, ArcStepsAndPieWithEqualEnds)
{
    // A full turn has 64 steps of 5.625 degrees and one triangle per step. One pixel off at a
    // radius of about 20 is nearly 2.9 degrees: just past the start that is a single part step,
    // just before it about 357 degrees or 63.5 steps, rounded up to 64.
    const struct {
        const char* what;
        int x3, y3, x4, y4;
        size_t triangles;
    } cases[] = {
        {"equal ends: a full turn", 40, 20, 40, 20, 64},
        {"a quarter turn", 40, 20, 20, 0, 16},
        {"just past the start: one part step", 40, 20, 40, 19, 1},
        {"just before the start: nearly a turn", 40, 20, 40, 21, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        IVRender2DIV overlay(rig.render);
        overlay.Begin();
        // With the pen off, the fan of triangles is the only batch that the overlay finishes.
        overlay.EnablePen(false);
        overlay.Pie(0, 0, 41, 41, c.x3, c.y3, c.x4, c.y4);
        overlay.End();
        ASSERT_EQ(PcStream::Finished().size(), 1u);
        EXPECT_EQ(PcStream::Finished()[0].size(), 3 * c.triangles);
    }
}

// What each shape puts into its batches: the brush's triangles, then the thin pen's lines.
TEST(Render2D, ShapesFillTheirBatches)
{
    // Seven points describe two curves, the fourth point ending one and starting the next.
    const POINT curve[7] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}};
    const POINT none[1] = {{0, 0}};
    const struct {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything and get both point
        // arrays as arguments.
        void (*draw)(IVRender2DIV&, const POINT*, const POINT*);
        // Vertex counts per finished batch, in order. The rounded rectangle has three bands of two
        // triangles and four corners of 16, outlined by 4 straight lines and 64 arc lines; the
        // chord's 65th line closes it; depth 3 halves a curve into 8 lines. An empty list means
        // that no batch was finished.
        std::vector<size_t> vertices;
    } cases[] = {
        {"ellipse", [](IVRender2DIV& o, const POINT*, const POINT*) { o.Ellipse(0, 0, 20, 10); }, {3 * 64, 2 * 64}},
        {"rounded rectangle: three bands and four corner fans",
         [](IVRender2DIV& o, const POINT*, const POINT*) { o.RoundRect(0, 0, 40, 30, 9, 9); },
         {3 * (6 + 64), 2 * (4 + 64)}},
        {"chord of a full turn",
         [](IVRender2DIV& o, const POINT*, const POINT*) { o.Chord(0, 0, 21, 21, 20, 10, 20, 10); },
         {3 * 64, 2 * 65}},
        {"straight curve: subdivided to depth 3",
         [](IVRender2DIV& o, const POINT* c, const POINT*) { o.Bezier(c); },
         {2 * 8}},
        {"two curves", [](IVRender2DIV& o, const POINT* c, const POINT*) { o.PolyBezier(c, 7); }, {2 * 16}},
        {"polygon without points", [](IVRender2DIV& o, const POINT*, const POINT* n) { o.Polygon(n, 0); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        IVRender2DIV overlay(rig.render);
        overlay.Begin();
        c.draw(overlay, curve, none);
        overlay.End();
        std::vector<size_t> sizes;
        for (const auto& stream : PcStream::Finished())
            sizes.push_back(stream.size());
        EXPECT_EQ(sizes, c.vertices);
    }
}

TEST(Render2D, ImagesAreCutIntoPowerOfTwoTiles)
{
    Rig rig;
    const std::vector<uint32_t> pixels(1500 * 300, 0xFF00FF00u);
    const std::vector<overlay::ImageTile> tiles = overlay::TileImage(pixels.data(), 1500, 300, rig.render);
    ASSERT_EQ(tiles.size(), 2u);
    // Position, width and texture size of each tile. 1500 is split into 1024 and 476, and the rest
    // goes into a texture of 512, the next power of two; the height of 300 needs 512 as well.
    const int expected[2][4] = {{0, 1024, 1024, 512}, {1024, 476, 512, 512}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(tiles[i].x, expected[i][0]);
        EXPECT_EQ(tiles[i].width, expected[i][1]);
        EXPECT_EQ(tiles[i].height, 300);
        EXPECT_EQ(tiles[i].texture->GetWidth(), expected[i][2]);
        EXPECT_EQ(tiles[i].texture->GetHeight(), expected[i][3]);
    }
    IVRender2DIV overlay(rig.render);
    overlay.Begin();
    overlay.DrawImage(pixels.data(), 5, 7, 1500, 300);
    // An image without width must add no quad, or the 12 vertices expected below, six for each of
    // two tiles, would not fit.
    overlay.DrawImage(pixels.data(), 5, 7, 0, 300); // nothing
    overlay.End();
    const auto& quads = KeepingStream<IVVertexPT>::Finished();
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(quads[0].size(), 12u);
    // Quads are moved half a pixel to line texels up with pixels: 5 becomes 4.5, and the second
    // tile starts at 5 + 1024 - 0.5.
    EXPECT_FLOAT_EQ(quads[0][0].position[0], 4.5f);
    EXPECT_FLOAT_EQ(quads[0][6].position[0], 1028.5f) << "the second tile";
    // The image fills 300 of the texture's 512 rows, so the coordinate stops there and the unused
    // rest is not drawn.
    EXPECT_FLOAT_EQ(quads[0][7].texture[1], 300.f / 512.f);
}

TEST(Render2D, RetainedPolygonIsBuiltOnceUntilTheRendererReleasesIt)
{
    Rig rig;
    IVRender2DIV overlay(rig.render);
    IVRender2D::StaticPolygonObject polygon;
    polygon.polygons = {{{0, 0}, {10, 0}, {10, 10}}};
    polygon.outline = true;
    overlay.Begin();
    // The x translation, kept to check that drawing at 3, 4 moves the origin for the duration of
    // the call only.
    const float origin = overlay.GetMatrix()[3];
    for (int i = 0; i < 2; ++i)
        overlay.StaticPolygon(polygon, 3, 4);
    EXPECT_EQ(overlay.GetStaticBuilds(), 1);
    EXPECT_EQ(overlay.GetMatrix()[3], origin) << "the origin moved back";
    // Releasing the device resources empties the retained polygon but leaves its handle, so the
    // next draw builds it again and the one after that reuses it.
    rig.render->ReleaseDeviceResources();
    overlay.StaticPolygon(polygon, 3, 4);
    overlay.StaticPolygon(polygon, 3, 4);
    EXPECT_EQ(overlay.GetStaticBuilds(), 2);

    // Hidden: nothing is drawn or built and the handle stays.
    IVRender2D::IStaticPolygon* handle = polygon.handle.get();
    polygon.visible = false;
    const size_t renders = rig.log.staticRenders;
    overlay.StaticPolygon(polygon, 3, 4);
    EXPECT_EQ(rig.log.staticRenders, renders);
    // Released while hidden: the draw that follows must not rebuild, so the count stays at 2.
    rig.render->ReleaseDeviceResources();
    overlay.StaticPolygon(polygon, 3, 4);
    EXPECT_EQ(overlay.GetStaticBuilds(), 2);
    EXPECT_EQ(polygon.handle.get(), handle);
    overlay.End();
}

TEST(Render2D, EscapementTurnsTheTextBox)
{
    Rig rig;
    IVRender2DIV overlay(rig.render);
    // Without a measuring context the width is reported as -1 and not as 0, so callers can tell it
    // from an empty text.
    const SIZE unmeasured = overlay.GetTextExtent(L"Corvan");
    EXPECT_EQ(unmeasured.cx, -1) << "no measuring context";
    CDC measuring;
    measuring.Attach(CreateCompatibleDC(nullptr));
    overlay.SetMeasuringDC(&measuring);
    const SIZE measured = overlay.GetTextExtent(L"Corvan");
    // Detached before it is deleted, so the wrapper's destructor does not delete the same handle
    // again.
    DeleteDC(measuring.Detach());
    overlay.SetTextAlign(1, 0);
    POINT flat[4], turned[4];
    overlay.GetTextBox(L"Corvan", 100, 100, 0, 0, flat);
    const int w = flat[1].x - flat[0].x, h = flat[2].y - flat[0].y;
    // The text has to be wider than it is high, or the exchange of the two sides below would prove
    // nothing.
    ASSERT_GT(w, h);
    EXPECT_EQ(w, measured.cx);
    EXPECT_EQ(h, measured.cy);
    // An odd width is halved upwards, so a text 7 wide starts 4 to the left of the given point.
    EXPECT_EQ(flat[0].x, 100 - (w + 1) / 2) << "centred";
    LOGFONTW font = overlay.GetAttributes().font;
    // Escapement counts tenths of a degree anticlockwise, so 900 is a quarter turn.
    font.lfEscapement = 900;
    overlay.SetFont(&font);
    overlay.GetTextBox(L"Corvan", 100, 100, 0, 0, turned);
    // The text's width now runs upwards and its height to the right.
    EXPECT_NEAR(turned[2].x, turned[0].x, 1);
    // Flat, corner 1 lies w to the right of corner 0 and corner 2 lies h below it; turned, corner
    // 2 lies w above corner 0 and corner 1 h to its right. The tolerance of 1 covers rounding to
    // whole pixels.
    EXPECT_NEAR(turned[0].y - turned[2].y, w, 1);
    EXPECT_NEAR(turned[1].x - turned[0].x, h, 1);
    EXPECT_NEAR(turned[1].y, turned[0].y, 1);
}

TEST(Render2D, RetainedTextKeepsItsClassAndReplacesAnother)
{
    gltest::GlRig rig(kRenderOpenGLBufferObjects);
    ASSERT_NE(rig.render, nullptr);
    IVRender2DIV overlay(rig.render);
    // A handle of another class that reports its own destruction through the referenced flag,
    // which is declared before the text object and so outlives the handle.
    struct Foreign : IVRender2D::IStaticText {
        explicit Foreign(bool& gone) : gone(gone) {}
        ~Foreign() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    IVRender2D::StaticTextObject text;
    text.text = L"Corvan";
    text.font = overlay.GetAttributes().font;
    text.handle = std::make_unique<Foreign>(gone);
    overlay.Begin();
    overlay.StaticText(text, 5, 5);
    EXPECT_TRUE(gone) << "the old handle is deleted";
    // Taken after the replacement, so the later comparison is about the overlay's own handle.
    IVRender2D::IStaticText* handle = text.handle.get();
    overlay.StaticText(text, 5, 5);
    EXPECT_EQ(overlay.GetStaticBuilds(), 1);
    rig.render->ReleaseDeviceResources();
    overlay.StaticText(text, 5, 5);
    EXPECT_EQ(overlay.GetStaticBuilds(), 2);
    EXPECT_EQ(text.handle.get(), handle) << "a handle of the text class stays";

    IVRender2D::StaticPolyLineObject line;
    line.lines = {{{0, 0}, {10, 0}, {10, 10}}};
    line.visible = false;
    overlay.StaticPolyLine(line, 0, 0);
    // A hidden line that has never been drawn does not even get a handle, unlike the hidden
    // polygon, which keeps the one it had.
    EXPECT_EQ(line.handle, nullptr) << "hidden: nothing built";
    line.visible = true;
    overlay.StaticPolyLine(line, 0, 0);
    overlay.StaticPolyLine(line, 0, 0);
    // The counter covers every kind of retained object: two text builds and one for the line,
    // whose second draw reuses it.
    EXPECT_EQ(overlay.GetStaticBuilds(), 3);
    overlay.End();
}

// The same strokes on both back-ends: a brush square, a 2-pixel pen outline around it.
template <class Pixel>
void CheckPicture(IVRender* render, Pixel pixel)
{
    // The pixel callback takes x and y and returns a COLORREF, which hides how each back-end is
    // read; the checks are therefore the same for both.
    IVRender2DIV overlay(render);
    overlay.Begin();
    // The square is filled without a pen and the outline drawn without a brush, so each colour
    // checked below has one possible source.
    overlay.EnablePen(false);
    overlay.SetBrushColor(1, 0, 0, -1);
    overlay.Rectangle(10, 10, 20, 20);
    overlay.EnableBrush(false);
    overlay.EnablePen(true);
    overlay.SetPenColor(0, 1, 0, 1);
    overlay.SetPenWidth(2);
    overlay.Rectangle(30, 10, 50, 30);
    const std::vector<uint32_t> blue(6 * 4, 0xFF0000FFu); // blue, green, red, alpha bytes
    overlay.DrawImage(blue.data(), 10, 30, 6, 4);
    overlay.SetTextColor(1, 1, 1, 1);
    overlay.DrawText(L"W", 54, 2);
    overlay.End();
    EXPECT_EQ(pixel(12, 32), RGB(0, 0, 255)) << "the image";
    // The image covers x 10 to 15, so 18 lies beyond it, where a stretched or shifted quad would
    // show.
    EXPECT_EQ(pixel(18, 32), RGB(0, 0, 0)) << "beside the image";
    // Glyph shapes and smoothing differ between the renderers, so bright pixels are counted in the
    // text's area instead of comparing single ones.
    int text = 0;
    for (int y = 2; y < 20; ++y)
        for (int x = 54; x < 64; ++x)
            text += GetRValue(pixel(x, y)) > 128;
    EXPECT_GT(text, 4) << "the text";
    EXPECT_EQ(pixel(14, 14), RGB(255, 0, 0));
    EXPECT_EQ(pixel(24, 14), RGB(0, 0, 0));
    EXPECT_EQ(pixel(30, 20), RGB(0, 255, 0)) << "left edge";
    EXPECT_EQ(pixel(40, 20), RGB(0, 0, 0)) << "inside the outline";
}

TEST(Render2D, PicturesOnMesa)
{
    gltest::GlRig rig(kRenderOpenGLBufferObjects);
    ASSERT_NE(rig.render, nullptr);
    CheckPicture(rig.render, [](int x, int y) { return gltest::GlRig::Pixel(x, y); });
}

TEST(Render2D, PicturesOnTheSoftwareBackEnd)
{
    // The stub's own renderer: its streams draw there.
    ASSERT_NE(SelectRenderBackEnd(kRenderSoftware), nullptr);
    IVRender* render = GetCurrentRenderFactoryStub()->GetRender();
    // Declared after the back-end is selected and detached before it goes out of scope, so the
    // renderer does not draw into a destroyed surface.
    IVDisplaySurfaceSoft surface;
    // 64 x 48 pixels take in every point that the picture checks read.
    ASSERT_TRUE(surface.SetWindowRect(RECT{0, 0, 64, 48}, true, nullptr));
    // The checks beside and inside the shapes expect black, so the surface has to start that way.
    surface.Clear(RGB(0, 0, 0), true, true);
    ASSERT_TRUE(render->Attach(&surface, nullptr));
    // The buffer keeps red in bits 16 to 23 and blue in the lowest byte, the reverse of a
    // COLORREF, so the channels are taken apart and put together again: 0xFF0000 becomes RGB(255,
    // 0, 0).
    CheckPicture(render, [&](int x, int y) {
        const uint32_t p = *surface.GetColorBuffer()->PixelAt(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    });
    // The surface is released first, while the renderer that the shutdown destroys still exists.
    render->Detach();
    ShutdownRenderBackEnd();
}

} // namespace
