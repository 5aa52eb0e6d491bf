// The 2D support view's scene on a recording 2D renderer: which segments come in which pen,
// in which order, and how wide.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "render/overlay/Render2D.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportStlSet.h"
#include "support/editing/edit2d/Edit2DDrawing.h"

namespace {

using Edit2D::Rgb;

// Draws a support through Edit2D::DrawSupport onto a recorder and compares the segments with
// worked pixel positions, colours and widths. SupportScene builds a current surface with three
// walls, a second surface with one, and a view matrix; Draw() runs the drawing on a fresh recorder
// and returns its lines in the order they came. Tests change the options, the matrix or the
// surfaces' content before calling it. The order is part of what is checked, so the recorder must
// keep the lines as they were drawn.
struct DrawnLine {
    Rgb colour;
    int width;
    int x0, y0, x1, y1;
};

// Only lines are expected; any other shape is recorded as a failure.
class RecordingRenderer2D : public IVRender2D {
public:
    void Begin() override {}
    void End() override {}
    void Flush() override {}
    void Line(int x1, int y1, int x2, int y2) override
    {
        // The pen colour is held as floats from 0 to 1; adding 0.5 before the cast rounds to the
        // nearest channel value, so that 105 / 255 comes back as 105 and not as 104.
        const float* c = GetAttributes().penColor;
        lines.push_back({Rgb{int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f)},
                         GetAttributes().penWidth, x1, y1, x2, y2});
    }
    // Counted rather than failed here; Draw() expects the count to be 0 after the drawing.
    void SetPixel(int, int) override { ++others; }
    void Polyline(const POINT*, int) override { ++others; }
    void Rectangle(int, int, int, int) override { ++others; }
    void Triangle(const POINT&, const POINT&, const POINT&) override { ++others; }
    void Quad(const POINT&, const POINT&, const POINT&, const POINT&) override { ++others; }
    void Polygon(const POINT*, int) override { ++others; }
    void Ellipse(int, int, int, int) override { ++others; }
    void RoundRect(int, int, int, int, int, int) override { ++others; }
    void Bezier(const POINT*) override { ++others; }
    void PolyBezier(const POINT*, int) override { ++others; }
    void Pie(int, int, int, int, int, int, int, int) override { ++others; }
    void Arc(int, int, int, int, int, int, int, int) override { ++others; }
    void Chord(int, int, int, int, int, int, int, int) override { ++others; }
    void DrawImage(const uint32_t*, int, int, int, int) override { ++others; }
    void DrawText(const wchar_t*, int, int) override { ++others; }
    void StaticText(StaticTextObject&, int, int) override { ++others; }
    void StaticPolyLine(StaticPolyLineObject&, int, int) override { ++others; }
    void StaticPolygon(StaticPolygonObject&, int, int) override { ++others; }

    std::vector<DrawnLine> lines;
    int others = 0;
};

class SupportScene : public ::testing::Test {
protected:
    SupportScene() : support(nullptr)
    {
        active = support.NewSurface(1);
        other = support.NewSurface(1);
        support.currentSurface = active;
        AddWall(*active, 0, 0, 10000, 0, 22, false);
        AddWall(*active, 0, 20000, 10000, 0, 22, true);
        // A gusset request, type 26: it is left out of the pass at the walls' height and gets a
        // red marker at its start.
        AddWall(*active, 30000, 0, 0, 10000, 26, false);
        AddWall(*other, 50000, 0, 10000, 0, 22, false);
        // 1 pixel per 1000 units, y up, the origin at pixel (100, 100).
        double m[16] = {0.001, 0, 0, 100, 0, -0.001, 0, 100, 0, 0, 1, 0, 0, 0, 0, 1};
        // Pixel x is 100 + 0.001 x and pixel y is 100 - 0.001 y, so the wall at y 20000 lies on
        // pixel row 80.
        view.SetMatrix(m);
    }
    static void AddWall(MSupportSurface& surface, int32_t x, int32_t y, int32_t dx, int32_t dy, uint8_t type,
                        bool selected)
    {
        auto plane = std::make_unique<SupportPlane>();
        MakePlaneLine(*plane, x, y, dx, dy);
        plane->type = type;
        plane->flags = selected ? PLANE_SELECTED : 0;
        surface.planes.Append(std::move(plane));
    }
    std::vector<DrawnLine> Draw(const Edit2D::SupportDrawOptions& options)
    {
        RecordingRenderer2D renderer;
        Edit2D::DrawSupport(renderer, support, view, options);
        EXPECT_EQ(renderer.others, 0);
        return renderer.lines;
    }

    MSupport support;
    MSupportSurface* active = nullptr;
    MSupportSurface* other = nullptr;
    MMTransformMatrix view;
};

TEST(Edit2DColours, DarkeningClampsEachChannelAtZero)
{
    // 255 - 150 = 105, while 120 - 150 = -30 is held at 0.
    EXPECT_EQ(Edit2D::AdjustColorBrightness(Rgb{255, 120, 150}, -150), (Rgb{105, 0, 0}));
    // The upper end is clamped too: 250 + 20 = 270 is held at 255.
    EXPECT_EQ(Edit2D::AdjustColorBrightness(Rgb{250, 10, 0}, 20), (Rgb{255, 30, 20}));
}

TEST_F(SupportScene, TheCurrentSurfaceShowsWhereItsWallsEndAndWhereTheyLie)
{
    Edit2D::SupportDrawOptions options;
    options.current = Rgb{255, 255, 0};
    options.selected = Rgb{0, 255, 0};
    const std::vector<DrawnLine> lines = Draw(options);
    const int w = 2; // round(0.001 × 2000)
    // The marker keeps this colour whatever the options say; it runs from (129, 99) to (131, 101),
    // one pixel to either side of the request's start at pixel (130, 100).
    const Rgb red{200, 0, 0};
    // The walls at their height (not the gusset request), then where they lie with the
    // request's red marker.
    const std::vector<DrawnLine> expected = {
        {Rgb{105, 105, 0}, w, 100, 100, 110, 100},
        {Rgb{0, 105, 0}, w, 100, 80, 110, 80},
        {Rgb{255, 255, 0}, w, 100, 100, 110, 100},
        {Rgb{0, 255, 0}, w, 100, 80, 110, 80},
        {Rgb{255, 255, 0}, w, 130, 100, 130, 90},
        {red, w, 129, 99, 131, 101},
    };
    // The count must match first, since the loop indexes expected by the number of lines drawn.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].colour, expected[i].colour);
        EXPECT_EQ(lines[i].width, expected[i].width);
        EXPECT_EQ(lines[i].x0, expected[i].x0);
        EXPECT_EQ(lines[i].y0, expected[i].y0);
        EXPECT_EQ(lines[i].x1, expected[i].x1);
        EXPECT_EQ(lines[i].y1, expected[i].y1);
    }
}

TEST_F(SupportScene, OptionsChooseWidthsAndWhatIsDrawn)
{
    // The width is 2000 units times the scale, held between 1 and the cap: 0.001 gives 2, 0.0002
    // gives 0.4 and so 1, 10 gives 20000 and so 300. A negative scale also ends at 1. Without
    // lineWidthByScale the pen is 1 pixel wide.
    struct Case {
        const char* name;
        bool showAll, content, byScale;
        double scale; // m00; negative seen from below
        size_t lines;
        int width;
    } cases[] = {
        {"by scale", false, true, true, 0.001, 6, 2},
        {"by scale off", false, true, false, 0.001, 6, 1},
        {"seen from below", false, true, true, -0.001, 6, 1},
        {"zoomed far out", false, true, true, 0.0002, 6, 1},
        {"zoomed far in, capped", false, true, true, 10.0, 6, 300},
        {"the other surface too", true, true, true, 0.001, 8, 2},
        {"the volume editor: borders only", false, false, true, 0.001, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double m[16] = {c.scale, 0, 0, 100, 0, -0.001, 0, 100, 0, 0, 1, 0, 0, 0, 0, 1};
        view.SetMatrix(m);
        Edit2D::SupportDrawOptions options;
        options.showAll = c.showAll;
        options.drawActiveContent = c.content;
        options.lineWidthByScale = c.byScale;
        options.widthCap = 300;
        const std::vector<DrawnLine> lines = Draw(options);
        ASSERT_EQ(lines.size(), c.lines);
        // For the case without lines this loop has nothing to check, so the width of 0 in its row
        // is not compared.
        for (const DrawnLine& line : lines)
            EXPECT_EQ(line.width, c.width);
        if (c.showAll) {
            // The other surface comes first, so the current one is painted over it. Its darkened
            // colour lies 60 below {150, 100, 100} in each channel, where the current surface's is
            // darkened by 150.
            EXPECT_EQ(lines[0].colour, (Rgb{90, 40, 40})) << "the other surface's wall at its height";
            EXPECT_EQ(lines[1].colour, (Rgb{150, 100, 100}));
        }
    }
}

TEST_F(SupportScene, AGapSurfacesRegionIsHatchedFivePixelsApart)
{
    // Without walls, what is drawn comes from the region alone.
    active->planes.Clear();
    active->parameters.gap.Enabled = true;
    // A 40 by 40 pixel square region.
    CONTOUR* square = AppendContour(&active->volumeLines.layer, 4, true);
    ASSERT_NE(square, nullptr);
    const int32_t corners[4][2] = {{0, 0}, {40000, 0}, {40000, 40000}, {0, 40000}};
    for (int k = 0; k < 4; ++k) {
        square->points[k].x = corners[k][0];
        square->points[k].y = corners[k][1];
    }
    // The bounds follow from the points, so this call has to come after the loop that fills them.
    UpdateContourLayerBounds(&active->volumeLines.layer);
    Edit2D::SupportDrawOptions options;
    options.current = Rgb{255, 255, 0};
    const std::vector<DrawnLine> lines = Draw(options);
    // Two passes of diagonals 5 pixels apart: about 40 * sqrt(2) / 5 = 11 each.
    ASSERT_GT(lines.size(), 4u + 2 * 9);
    // Together with the 4 outline edges, 23 to 29 lines in all pass, which leaves room for how the
    // diagonals fall at the corners.
    ASSERT_LT(lines.size(), 4u + 2 * 13);
    for (const DrawnLine& line : lines) {
        EXPECT_EQ(line.colour, options.current);
        EXPECT_EQ(line.width, 1);
    }
    // The hatch is drawn before the outline, so the first line is a diagonal; the tolerance of 2
    // allows for ends brought to whole pixels.
    const DrawnLine& diagonal = lines.front();
    EXPECT_NEAR(std::abs(diagonal.x1 - diagonal.x0), std::abs(diagonal.y1 - diagonal.y0), 2) << "at 45 degrees";

    // Zoomed in so far that 5 pixels cover less than a unit: the outline alone.
    double m[16] = {10, 0, 0, 100, 0, -10, 0, 100, 0, 0, 1, 0, 0, 0, 0, 1};
    // At 10 pixels a unit, a spacing of 5 pixels is half a unit.
    view.SetMatrix(m);
    EXPECT_EQ(Draw(options).size(), 4u);
}

// A piece of one triangle: its wire frame is the triangle's three open edges.
void AddPiece(MSupportSurface& surface, int32_t x, bool selected, bool finished)
{
    auto item = std::make_unique<SupportStlItem>();
    item->raw = std::make_unique<MStlBase>();
    MStlBase* shown = item->raw.get();
    if (finished) {
        // The most finished mesh is the one shown: the raw one lies elsewhere.
        item->raw->AddTriangle(90000, 90000, 0, 95000, 90000, 0, 90000, 95000, 0);
        // The raw triangle would land at pixel 190, outside the range the test allows, so drawing
        // the wrong mesh shows up.
        item->postProcessed = std::make_unique<MStlBase>();
        shown = item->postProcessed.get();
    }
    shown->AddTriangle(x, 0, 0, x + 10000, 0, 0, x, 10000, 0);
    item->selected = selected;
    surface.meshes.items.push_back(std::move(item));
}

TEST_F(SupportScene, GeneratedPiecesAreDrawnAsWireFramesTheSelectedOnesLast)
{
    for (MSupportSurface* surface : {active, other})
        surface->planes.Clear();
    // The selected piece is first in the list, so it comes out last only when the drawing orders
    // the pieces by selection.
    AddPiece(*active, 0, true, true);
    AddPiece(*active, 20000, false, false);
    AddPiece(*other, 40000, false, false);
    Edit2D::SupportDrawOptions options;
    options.showAll = true;
    options.current = Rgb{255, 255, 0};
    options.selected = Rgb{0, 255, 0};
    const std::vector<DrawnLine> lines = Draw(options);
    // Three pieces with three edges each, grouped by piece.
    ASSERT_EQ(lines.size(), 9u);
    struct Expected {
        Rgb colour;
        int left; // the piece's pixel x
    } expected[3] = {{Rgb{150, 100, 100}, 140}, {options.current, 120}, {options.selected, 100}};
    for (size_t piece = 0; piece < 3; ++piece) {
        SCOPED_TRACE(piece);
        // Each edge of the triangle once, wherever the polyline starts.
        int horizontal = 0, vertical = 0, slanted = 0;
        for (size_t k = piece * 3; k < piece * 3 + 3; ++k) {
            const DrawnLine& line = lines[k];
            EXPECT_EQ(line.colour, expected[piece].colour);
            EXPECT_EQ(line.width, 2);
            EXPECT_GE(std::min(line.x0, line.x1), expected[piece].left);
            EXPECT_LE(std::max(line.x0, line.x1), expected[piece].left + 10);
            EXPECT_GE(std::min(line.y0, line.y1), 90);
            // A comparison adds 0 or 1, so the three counters sort the edges by direction; one of
            // each means no edge is missing or drawn twice.
            horizontal += line.y0 == line.y1;
            vertical += line.x0 == line.x1;
            slanted += line.x0 != line.x1 && line.y0 != line.y1;
        }
        EXPECT_EQ(horizontal, 1);
        EXPECT_EQ(vertical, 1);
        EXPECT_EQ(slanted, 1);
    }
}

TEST_F(SupportScene, NothingWithoutACurrentSurface)
{
    // Both surfaces still hold their walls; the missing current surface alone stops the drawing.
    support.currentSurface = nullptr;
    EXPECT_TRUE(Draw(Edit2D::SupportDrawOptions()).empty());
}

} // namespace
