// Rubber-band shapes: what they draw comes off the screen again when drawn once more, an
// unchanged shape draws nothing, and the context's mix mode is what it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/printing/C2DInvertedShapes.h"
#include "platform/win/gdi/Gdi.h"

namespace {

// Side of the square raster in pixels. The shapes below keep their coordinates at 60 or less, so
// they lie inside it.
constexpr int kBandSize = 64;

// A raster of coloured stripes (NOT-XOR leaves some colours alone), a pen and a brush.
class StripedScreen {
public:
    StripedScreen() : m_raster(kBandSize, kBandSize)
    {
        // Sixteen stripes, 4 pixels wide, at i = 0, 4 to 60. At i = 8 the colour is RGB(32, 231,
        // 40), because 8 * 37 = 296 wraps to 40; red ends at 240 and green at 75, so neither
        // leaves the byte range.
        for (int i = 0; i < kBandSize; i += 4)
            m_raster.DC().FillSolidRect(i, 0, 4, kBandSize, RGB(i * 4, 255 - i * 3, (i * 37) % 256));
        m_pen = CreatePen(PS_SOLID, 1, RGB(200, 30, 90));
        m_brush = CreateSolidBrush(RGB(20, 140, 60));
        // The previous objects are kept because the destructor must select them again before it
        // deletes these two.
        m_oldPen = SelectObject(m_raster.Hdc(), m_pen);
        m_oldBrush = SelectObject(m_raster.Hdc(), m_brush);
        // R2_MASKPEN is not the default mix of a device context, so a shape that put back the
        // default instead of the caller's mode would be noticed.
        SetROP2(m_raster.Hdc(), R2_MASKPEN);
    }
    ~StripedScreen()
    {
        // GDI does not delete a pen or brush properly while it is selected in a device context, so
        // the old ones go back first.
        SelectObject(m_raster.Hdc(), m_oldPen);
        SelectObject(m_raster.Hdc(), m_oldBrush);
        DeleteObject(m_pen);
        DeleteObject(m_brush);
    }
    CDC* DC() { return &m_raster.DC(); }
    // Copies the raster row by row, so pixel (x, y) lands at index y * 64 + x and two pictures
    // compare with one ==.
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < kBandSize; ++y)
            for (int x = 0; x < kBandSize; ++x)
                out.push_back(m_raster.At(x, y));
        return out;
    }
    COLORREF At(int x, int y) { return m_raster.At(x, y); }
    int Mix() { return GetROP2(m_raster.Hdc()); }

private:
    guitest::Raster m_raster;
    HPEN m_pen;
    HBRUSH m_brush;
    HGDIOBJ m_oldPen, m_oldBrush;
};

// Lets a test write its points in braces; the order given is the order in which they are joined.
C2DInvertedPolyline::Points PointList(std::initializer_list<CPoint> list)
{
    C2DInvertedPolyline::Points points;
    for (const CPoint& p : list)
        points.Add(p);
    return points;
}

// One shape kind: draw shape 0 or 1, and erase what is remembered.
struct ShapeKind {
    std::string name;
    // The int picks one of two different shapes, so a test can repeat a shape or move to the other
    // without knowing its Draw arguments.
    std::function<void(CDC*, int)> draw;
    std::function<void(CDC*)> erase;
};

} // namespace

TEST(InvertedShapes, DrawnAgainTheyRestoreTheScreen)
{
    C2DInvertedPoint point(3);
    C2DInvertedLine line;
    C2DInvertedTriangle triangle;
    C2DInvertedPolyline polyline;
    polyline.SetRadius(2);
    C2DInvertedPolygon polygon;
    C2DInvertedMultiPolyline multi;
    // Shape 0 has four points and shape 1 three, so moving between them also changes the count.
    // The point kind uses element 1, (40, 9) or (60, 20); the line joins elements 0 and 2.
    const C2DInvertedPolyline::Points shapes[2] = {PointList({{5, 5}, {40, 9}, {30, 50}, {8, 33}}),
                                                   PointList({{12, 3}, {60, 20}, {50, 60}})};
    C2DInvertedMultiPolyline::Breaks breaks;
    // A break names the last point of a polyline. Break 1 splits the four points into 0-1 and 2-3,
    // and the three points into 0-1 and a lone 2.
    breaks.Add(1);
    const CPoint corners[2][3] = {{{4, 4}, {50, 10}, {20, 55}}, {{10, 40}, {60, 60}, {33, 2}}};
    // The lambdas hold references to the shape objects above, so what one call draws is still
    // remembered in the next.
    const std::vector<ShapeKind> kinds = {
        {"point", [&](CDC* dc, int i) { point.Draw(dc, shapes[i][1]); }, [&](CDC* dc) { point.Erase(dc); }},
        {"line", [&](CDC* dc, int i) { line.Draw(dc, shapes[i][0], shapes[i][2]); },
         [&](CDC* dc) { line.Erase(dc, true); }},
        {"triangle", [&](CDC* dc, int i) { triangle.Draw(dc, corners[i]); }, [&](CDC* dc) { triangle.Erase(dc); }},
        {"polyline", [&](CDC* dc, int i) { polyline.Draw(dc, shapes[i]); }, [&](CDC* dc) { polyline.Erase(dc, true); }},
        {"polygon", [&](CDC* dc, int i) { polygon.Draw(dc, shapes[i]); }, [&](CDC* dc) { polygon.Erase(dc, true); }},
        {"polylines", [&](CDC* dc, int i) { multi.Draw(dc, shapes[i], breaks); }, [&](CDC* dc) { multi.Erase(dc); }},
    };
    for (const ShapeKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // A fresh screen for each kind, because whole pictures are compared and leftovers of
        // another kind would count as differences.
        StripedScreen screen;
        const std::vector<COLORREF> before = screen.Pixels();
        kind.draw(screen.DC(), 0);
        const std::vector<COLORREF> first = screen.Pixels();
        EXPECT_NE(first, before) << "drawn";
        // Plain inverted drawing would wipe the shape out here; the shape has to notice that
        // nothing changed and skip the drawing.
        kind.draw(screen.DC(), 0);
        EXPECT_EQ(screen.Pixels(), first) << "the same shape draws nothing";
        // Moving takes two steps: the remembered shape is inverted away, then the new one is
        // drawn.
        kind.draw(screen.DC(), 1);
        const std::vector<COLORREF> second = screen.Pixels();
        EXPECT_NE(second, first);
        kind.draw(screen.DC(), 0);
        EXPECT_EQ(screen.Pixels(), first) << "moving back restores the first picture exactly";
        kind.erase(screen.DC());
        EXPECT_EQ(screen.Pixels(), before) << "erased";
        // After an erase the shape must also forget; if it still remembered, this call would bring
        // the picture back.
        kind.erase(screen.DC());
        EXPECT_EQ(screen.Pixels(), before) << "nothing remembered, nothing drawn";
        EXPECT_EQ(screen.Mix(), R2_MASKPEN) << "the caller's mix mode is back";
    }
}

TEST(InvertedShapes, UnchangedListsAnswerFalse)
{
    StripedScreen screen;
    C2DInvertedPolyline polyline;
    C2DInvertedPolygon polygon;
    C2DInvertedMultiPolyline multi;
    const C2DInvertedPolyline::Points empty, points = PointList({{1, 1}, {30, 30}});
    const C2DInvertedMultiPolyline::Breaks none;
    // Nothing is remembered yet, so an empty list equals the current state and even the first call
    // answers false.
    EXPECT_FALSE(polyline.Draw(screen.DC(), empty)) << "both empty";
    EXPECT_TRUE(polyline.Draw(screen.DC(), points));
    EXPECT_FALSE(polyline.Draw(screen.DC(), points));
    EXPECT_TRUE(polygon.Draw(screen.DC(), points));
    EXPECT_FALSE(polygon.Draw(screen.DC(), points));
    EXPECT_TRUE(multi.Draw(screen.DC(), points, none));
    EXPECT_FALSE(multi.Draw(screen.DC(), points, none));
    // The points are the same as in the call before, so a true answer can come only from comparing
    // the breaks too.
    C2DInvertedMultiPolyline::Breaks one;
    one.Add(0);
    EXPECT_TRUE(multi.Draw(screen.DC(), points, one)) << "only the breaks changed";
}

TEST(InvertedShapes, SegmentBackwardsIsTheSameSegment)
{
    StripedScreen screen;
    C2DInvertedLine line;
    line.Draw(screen.DC(), CPoint(3, 7), CPoint(50, 41));
    const std::vector<COLORREF> drawn = screen.Pixels();
    // GDI lines leave out their last pixel, so a segment really redrawn from the other end could
    // differ at its ends. Equal pixels show that the order of the end points does not count.
    line.Draw(screen.DC(), CPoint(50, 41), CPoint(3, 7));
    EXPECT_EQ(screen.Pixels(), drawn);
}

TEST(InvertedShapes, WithoutErasingTheShapesStay)
{
    StripedScreen screen;
    // One probe on each marker and one on the first segment, which runs along y = 50 from x = 0 to
    // 30. They are read before anything is drawn.
    const COLORREF a = screen.At(10, 10), b = screen.At(40, 40), c = screen.At(25, 50);
    C2DInvertedPoint point;
    point.SetErasePrevious(false);
    point.Draw(screen.DC(), CPoint(10, 10));
    point.Draw(screen.DC(), CPoint(40, 40));
    EXPECT_NE(screen.At(10, 10), a) << "the first marker stays";
    EXPECT_NE(screen.At(40, 40), b);
    C2DInvertedLine line;
    line.SetErasePrevious(false);
    line.Draw(screen.DC(), CPoint(0, 50), CPoint(30, 50));
    line.Draw(screen.DC(), CPoint(0, 60), CPoint(30, 60));
    EXPECT_NE(screen.At(25, 50), c) << "the first segment stays";
}

TEST(InvertedShapes, PolygonClosesOnceItHasThreePoints)
{
    StripedScreen screen;
    // The closing segment's middle: from (40, 40) back to (2, 2) passes (21, 21).
    const COLORREF middle = screen.At(21, 21);
    C2DInvertedPolygon polygon;
    // Starting with two points makes the next call go from an open line to a closed one, so the
    // change between the two is tested as well.
    polygon.Draw(screen.DC(), PointList({{2, 2}, {40, 2}}));
    polygon.Draw(screen.DC(), PointList({{2, 2}, {40, 2}, {40, 40}}));
    EXPECT_NE(screen.At(21, 21), middle) << "three points: closed";
    // The new closing segment runs from (50, 10) to (2, 2) and passes x = 21 near y = 5, so it
    // cannot touch the probe at (21, 21).
    polygon.Draw(screen.DC(), PointList({{2, 2}, {40, 2}, {50, 10}}));
    EXPECT_EQ(screen.At(21, 21), middle) << "the old closing segment is erased";

    StripedScreen open;
    const std::vector<COLORREF> before = open.Pixels();
    C2DInvertedPolygon two;
    C2DInvertedPolyline reference;
    two.Draw(open.DC(), PointList({{2, 2}, {40, 40}}));
    // Each object has its own memory, so the second draws on top of the first. Identical pixels
    // invert twice and cancel; an extra closing segment would leave a trace.
    reference.Draw(open.DC(), PointList({{2, 2}, {40, 40}}));
    EXPECT_EQ(open.Pixels(), before) << "two points draw as a polyline, no closing segment";
}

TEST(InvertedShapes, BreaksStartNewPolylines)
{
    StripedScreen screen;
    struct SegmentProbe {
        int x, y;
        bool drawn;
    };
    // Points 0-1-2 and 3-4; the gap from 2 to 3 stays empty.
    const std::vector<SegmentProbe> probes = {{15, 5, true}, {25, 15, true}, {35, 25, false}, {45, 35, true}};
    std::vector<COLORREF> before;
    for (const SegmentProbe& p : probes)
        before.push_back(screen.At(p.x, p.y));
    C2DInvertedMultiPolyline multi;
    C2DInvertedMultiPolyline::Breaks breaks;
    // Break 2 ends the first polyline at point 2, and point 3 starts the next.
    breaks.Add(2);
    EXPECT_TRUE(multi.Draw(screen.DC(), PointList({{5, 5}, {25, 5}, {25, 25}, {45, 25}, {45, 45}}), breaks));
    // A probe counts as drawn when its colour differs from the one stored under the same index
    // before drawing.
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(screen.At(probes[i].x, probes[i].y) != before[i], probes[i].drawn) << probes[i].x << "," << probes[i].y;
}
