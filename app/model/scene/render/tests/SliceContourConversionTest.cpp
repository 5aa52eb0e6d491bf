/*
 * Checks how contours travel between slice layers, contour lists and plain polygons, and how their
 * outer flag is decided, by nesting or by winding. Each test builds small contours by hand, runs a
 * conversion or classification and reads the result back as coordinate pairs or as a string of
 * flags in list order. Several tests start with flags opposite to the expected ones, so a
 * classifier that did nothing would fail. The contour lists are plain structures that need
 * explicit setup and clearing, which ListHolder ties to a scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/scene/render/SliceContourConversion.h"

using namespace CorvanCore;

namespace {

using Points = std::vector<CONTOUR_POINT>;

// Clockwise (positive trapezoid sum) square of side 2h around (cx, cy).
Points Square(int32_t cx, int32_t cy, int32_t h)
{
    // Goes from the lower left corner up, right and down. For h = 100 around the origin the terms
    // (x2 - x1) * (y1 + y2) are 0, 40000, 0 and 40000, a sum of 80000, twice the area.
    return {{cx - h, cy - h}, {cx - h, cy + h}, {cx + h, cy + h}, {cx + h, cy - h}};
}

M2DSliceContour* AddContour(M2DSliceContourLayer& layer, const Points& points, bool closed = true,
                            uint8_t kind = 0, uint8_t outer = 1)
{
    M2DSliceContour* c = layer.AddContour();
    for (const CONTOUR_POINT& p : points)
        c->AddPoint(p.x, p.y);
    c->closed = closed ? 1 : 0;
    // The layer's contour keeps its kind in spare; the conversions carry it to and from the list
    // contour's kind.
    c->spare = kind;
    c->outer = outer;
    return c;
}

// Points as pairs, which compare and print.
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

Pairs P(const Points& points)
{
    Pairs out;
    for (const CONTOUR_POINT& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

Pairs PointsOf(const M2DSliceContour& c)
{
    Pairs out;
    const M2DSliceContourPoint* p = c.head;
    // The count ends the walk, not the pointer, so the head of an empty contour is never read.
    for (uint32_t i = 0; i < c.pointCount; ++i, p = M2DSliceContour::Next(p))
        out.emplace_back(p->x, p->y);
    return out;
}

Pairs PointsOf(const CONTOUR& c) { return P(Points(c.points, c.points + c.count)); }

std::string OuterFlags(const M2DSliceContourLayer& layer)
{
    std::string s;
    for (const M2DSliceContour* c = layer.head; c; c = c->next)
        s += c->outer ? 'o' : 'i';
    return s;
}

struct ListHolder {
    LIST_CONTOUR list;
    ListHolder() { InitListContour(&list); }
    // Runs as well when a failed ASSERT leaves the test early, so the list's contours and
    // polylines are released either way.
    ~ListHolder() { ClearListContour(&list); }
};

} // namespace

TEST(ClassifyOuterContours, NestingDecidesOuterAndInner)
{
    struct Case {
        const char* name;
        std::vector<Points> contours;
        const char* expected;
    };
    // Depth decides by turns: the outermost contour is outer, one inside it inner, one inside that
    // outer again, which gives "oio" for three nested squares.
    const Case cases[] = {
        {"square in a square", {Square(0, 0, 100), Square(0, 0, 50)}, "oi"},
        {"inner listed first", {Square(0, 0, 50), Square(0, 0, 100)}, "io"},
        {"island in a hole", {Square(0, 0, 300), Square(0, 0, 200), Square(0, 0, 100)}, "oio"},
        {"side by side", {Square(0, 0, 10), Square(100, 0, 10)}, "oo"},
        {"two holes in one outline",
         {{{-300, -100}, {-300, 100}, {300, 100}, {300, -100}}, Square(-150, 0, 50), Square(150, 0, 50)},
         "oii"},
        // The hole's direction says nothing: only the crossings count.
        {"counter-clockwise hole", {Square(0, 0, 100), {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}}, "oi"},
    };
    for (const Case& c : cases) {
        M2DSliceContourLayer layer;
        // Each flag starts as 7, which reads as 'o', so every 'i' in the result was written by the
        // classification.
        for (const Points& p : c.contours)
            AddContour(layer, p, true, 0, 7);
        ClassifyOuterContours(layer);
        EXPECT_EQ(OuterFlags(layer), c.expected) << c.name;
    }
}

TEST(ClassifyOuterContours, SingleContourIsOuterAndEmptyContoursAreLeftAlone)
{
    M2DSliceContourLayer single;
    AddContour(single, Square(0, 0, 10), true, 0, 0);
    // The flag was 0 before: a lone contour is set to outer, not just left as it was.
    ClassifyOuterContours(single);
    EXPECT_EQ(OuterFlags(single), "o");

    M2DSliceContourLayer withEmpty;
    AddContour(withEmpty, Square(0, 0, 100));
    AddContour(withEmpty, {}, true, 0, 0);
    AddContour(withEmpty, Square(0, 0, 50));
    ClassifyOuterContours(withEmpty);
    // The empty contour keeps its 0 and does not disturb the others; the small square after it
    // still counts as lying inside the large one.
    EXPECT_EQ(OuterFlags(withEmpty), "oii");
}

// Many contours share scan lines: a grid of framed holes, each frame outer and each hole
// inner, whatever the other cells on the same lines.
TEST(ClassifyOuterContours, GridOfFramesSharingScanLines)
{
    M2DSliceContourLayer layer;
    std::string expected;
    for (int32_t row = 0; row < 30; ++row)
        for (int32_t col = 0; col < 30; ++col) {
            // Frames reach 400 from centres 1000 apart, so neighbours stay 200 clear of each
            // other. A line through one row crosses 30 frames and 30 holes, and the crossings must
            // be kept apart by contour.
            AddContour(layer, Square(col * 1000, row * 1000, 400), true, 0, 0);
            AddContour(layer, Square(col * 1000, row * 1000, 200), true, 0, 1);
            expected += "oi";
        }
    ClassifyOuterContours(layer);
    EXPECT_EQ(OuterFlags(layer), expected);
}

TEST(ClassifyContourOrientation, WindingAloneDecides)
{
    M2DSliceContourLayer layer;
    AddContour(layer, Square(0, 0, 100), true, 0, 0);
    AddContour(layer, {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}, true, 0, 1); // counter-clockwise
    AddContour(layer, {}, true, 0, 0);
    AddContour(layer, {{0, 0}, {10, 0}, {20, 0}}, true, 0, 0);                   // no area
    // Far from the origin the edge products exceed 32 bits.
    AddContour(layer, {{2000000000, 2000000000}, {2000000100, 2000000000}, {2000000100, 2000000100}}, true, 0, 1);
    ClassifyContourOrientation(layer);
    // The exact reverse of the flags given above. A contour without points or without area counts
    // as outer. The last one adds products such as 100 * 4000000000, and a wrapped sum could come
    // out with the wrong sign.
    EXPECT_EQ(OuterFlags(layer), "oiooi");
}

TEST(SliceContourConversion, LayerToListCopiesClosedContoursWithFlags)
{
    M2DSliceContourLayer layer;
    layer.height = 12345;
    AddContour(layer, Square(0, 0, 100), true, 'b', 1);
    // Open contours stay behind, and so does the empty one after this, so two of the four arrive
    // in the list.
    AddContour(layer, {{0, 0}, {5, 5}}, false, 'o', 1);
    AddContour(layer, {}, true);
    AddContour(layer, Square(0, 0, 50), true, 'c', 0);

    ListHolder h;
    // A leftover that the conversion has to clear. The length counts single numbers, two for a
    // point, so these four make a line of two points.
    AddPolyline(&h.list.polylines, std::vector<int32_t>{1, 2, 3, 4}.data(), 4, 0);
    ASSERT_TRUE(LayerToContourList(layer, h.list));
    EXPECT_EQ(h.list.value, 12345);
    EXPECT_EQ(h.list.polylines.count, 0);
    ASSERT_EQ(h.list.contours.count, 2);
    const CONTOUR* a = h.list.contours.head;
    const CONTOUR* b = a->next;
    EXPECT_EQ(PointsOf(*a), P(Square(0, 0, 100)));
    EXPECT_EQ(PointsOf(*b), P(Square(0, 0, 50)));
    EXPECT_EQ(a->outer, 1);
    EXPECT_EQ(b->outer, 0);
    EXPECT_EQ(a->kind, 'b');
    EXPECT_EQ(b->kind, 'c');
    EXPECT_TRUE(a->closed && b->closed);
    // The bounds cover the copied contours together, and the larger square sets them.
    EXPECT_EQ(h.list.contours.minX, -100);
    EXPECT_EQ(h.list.contours.maxY, 100);
}

TEST(SliceContourConversion, ListToLayerTakesContoursAndChainsSegments)
{
    ListHolder h;
    h.list.value = -700;
    // Makes room for four points and leaves them to be filled in; the copy below must supply
    // exactly as many.
    CONTOUR* c = AppendContour(&h.list.contours, 4, true);
    const Points square = Square(0, 0, 10);
    std::copy(square.begin(), square.end(), c->points);
    c->outer = 0;
    c->kind = 'e';
    CONTOUR* lone = AppendContour(&h.list.contours, 1, true);
    lone->points[0] = {9, 9};
    // Two runs that meet end to start chain into one open contour; a third run elsewhere
    // starts another.
    const std::vector<int32_t> run1 = {0, 0, 10, 0, 10, 10};
    const std::vector<int32_t> run2 = {10, 10, 20, 10};
    const std::vector<int32_t> run3 = {50, 50, 60, 60};
    const std::vector<int32_t> tooShort = {1, 1};
    // The run of a single point stands between the others on purpose: it is skipped and yields no
    // contour.
    for (const auto* r : {&run1, &run2, &tooShort, &run3})
        AddPolyline(&h.list.polylines, r->data(), int32_t(r->size()), 0);

    M2DSliceContourLayer layer;
    // Already in the layer before the conversion, and expected to be gone after it.
    AddContour(layer, Square(5, 5, 5));
    ContourListToLayer(h.list, layer);
    EXPECT_EQ(layer.height, -700);
    // The square, the one-point contour, the chain of run1 and run2, and run3.
    ASSERT_EQ(layer.GetCount(), 4u);
    const M2DSliceContour* k = layer.head;
    EXPECT_EQ(PointsOf(*k), P(square));
    EXPECT_TRUE(k->closed);
    // The flag comes over as it was, although nothing surrounds this square: the conversion does
    // not classify.
    EXPECT_EQ(k->outer, 0);
    EXPECT_EQ(k->spare, 'e');
    k = k->next;
    EXPECT_EQ(k->pointCount, 0u) << "a contour of one point comes over empty";
    k = k->next;
    EXPECT_FALSE(k->closed);
    // The point (10, 10) where the two runs meet appears once in the chain.
    EXPECT_EQ(PointsOf(*k), (Pairs{{0, 0}, {10, 0}, {10, 10}, {20, 10}}));
    k = k->next;
    EXPECT_FALSE(k->closed);
    EXPECT_EQ(PointsOf(*k), (Pairs{{50, 50}, {60, 60}}));
}

TEST(SliceContourConversion, PolygonsIntoListsAndLayers)
{
    Points ccw = Square(0, 0, 50);
    std::reverse(ccw.begin(), ccw.end());
    const std::vector<ContourPolygon> polygons = {{Square(0, 0, 100), true}, {ccw, true}, {{{0, 0}, {1, 1}}, false}};

    ListHolder h;
    ASSERT_TRUE(PolygonsToContourList(polygons, h.list, true));
    // Adds to the list instead of replacing it, so three contours and one more make four.
    ASSERT_TRUE(PolygonsToContourList({polygons[0]}, h.list, false));
    ASSERT_EQ(h.list.contours.count, 4);
    std::string flags;
    for (const CONTOUR* c = h.list.contours.head; c; c = c->next)
        flags += std::string(1, c->outer ? 'o' : 'i') + (c->closed ? 'c' : '-');
    // Two characters a contour, the flag and then 'c' for closed or '-' for open: "oc", "ic",
    // "i-", "oc".
    EXPECT_EQ(flags, "ocici-oc");
    EXPECT_EQ(h.list.contours.maxX, 100);

    M2DSliceContourLayer layer;
    PolygonsToLayer({{Square(0, 0, 100), true}, {{}, true}, {Square(0, 0, 50), true}}, layer, true);
    EXPECT_EQ(OuterFlags(layer), "oi") << "the empty polygon is left out, the rest classified";
    // Unlike the list version, this replaces what the layer held: three flags come back, not five.
    PolygonsToLayer(polygons, layer, true);
    EXPECT_EQ(OuterFlags(layer), "ooo") << "not classified with an open polygon among them";
    // The open polygon was given last, so it is the layer's tail, and it stays open.
    EXPECT_FALSE(layer.tail->closed);
}
