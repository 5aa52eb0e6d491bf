// Picking slice lines: running segment indices over a layer's contours, hidden skin types,
// hatch vectors, the picked line grown along its contour, the circle fit around it and the
// placement of picks through the picker's transformation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/SlicePicking.h"
#include "ui/sliceviewer/tests/SliceViewerFakes.h"
#include "ui/mouse/Picker.h"

namespace {

using namespace SliceViewer;

// Builds slice stacks by hand, runs SlicePicker over them and checks which segments and vectors it
// reports and at what height. AddContour and AddVectors fill layers that the fixture creates in
// its stack. Most tests then pick into a Context, whose predicate stands in for the cursor, and
// question a returned pick through GetLine or GetArc. The hover test uses a real view matrix
// instead and compares picking through a SlicePickIndex with picking without one. The stack must
// outlive any pick that is still asked for a line or circle.
void AddContour(M2DSlice& slice, const std::vector<std::pair<int32_t, int32_t>>& points, bool closed,
                int32_t type = 1)
{
    M2DSliceContoursAccess contours = slice.EditContours();
    M2DSliceContour* c = contours->AddContour();
    for (const auto& [x, y] : points)
        c->AddPoint(x, y);
    c->closed = closed;
    c->GetVectorType().type = type;
}

// Puts all vectors of one call into a single new block. The type belongs to the block, so vectors
// of another type need another call.
void AddVectors(M2DSlice& slice, int32_t type, std::initializer_list<M2DSliceVector> vectors)
{
    M2DSliceVectorsAccess access = slice.EditVectors();
    M2DSliceVectorBlock* block = access->AddBlock();
    block->GetVectorType().type = type;
    block->assign(vectors);
}

// Takes every segment the predicate accepts; points are on the line when collinear with it.
class Context : public Corvan::PickingContext {
public:
    std::function<bool(const Corvan::PickLine&)> hits = [](const Corvan::PickLine&) { return true; };
    std::vector<Corvan::PickLine> tested;
    std::vector<std::shared_ptr<PickedSlice>> picked;

    // Compares the 2D cross product with exactly zero and ignores z, which works because the tests
    // use whole coordinates. The line has no ends here: for (100, 0) to (200, 0) the point (400,
    // 0) is accepted, while (300, 5) gives 100 * 5 - 0 * 200 = 500 and is refused.
    bool IsPointOnLine(const double p[3], const Corvan::PickLine& l) const override
    {
        const double ux = l.second[0] - l.first[0], uy = l.second[1] - l.first[1];
        const double vx = p[0] - l.first[0], vy = p[1] - l.first[1];
        return ux * vy - uy * vx == 0;
    }
    bool TestSegment(const Corvan::PickLine& segment) override
    {
        // Recorded before the predicate runs, so refused segments are listed too and an empty list
        // means nothing was tested at all.
        tested.push_back(segment);
        return hits(segment);
    }
    void AddHit(const std::shared_ptr<Corvan::PickedObject>& object) override
    {
        picked.push_back(std::dynamic_pointer_cast<PickedSlice>(object));
    }
    double GetFirstFitTolerance() const override { return 5; }
    double GetSecondFitTolerance() const override { return 5; }
};

class SlicePicking : public ::testing::Test {
protected:
    SlicePicking() : stack(std::make_shared<M2DSliceStack>()) { stack->SetSliceThickness(100); }
    M2DSlice& Layer(int32_t height) { return *stack->GetOrCreateSlice(height); }
    // The first contour hit of the lowest layer.
    std::shared_ptr<PickedSlice> PickFirst(const MMTransformMatrix& toWorld = {})
    {
        SliceViewSettings settings;
        settings.ShowAllHeights = true;
        SlicePicker picker(settings, stack, toWorld, ShownStackLayers(*stack, settings, 0), 0);
        Context context;
        picker.Pick(context);
        // Vectors are hits as well, so they are skipped by their value. With a predicate that
        // accepts everything, the pick returned is the first shown contour's first segment. It
        // outlives the picker, settings and context, which are locals here.
        for (auto& p : context.picked)
            if (p->GetLayerIndex() == 0 && !p->GetVector())
                return p;
        // Callers have to assert the result before using it.
        return nullptr;
    }

    std::shared_ptr<M2DSliceStack> stack;
};

TEST_F(SlicePicking, SegmentIndicesRunOverContoursAndHiddenSkinStillCounts)
{
    M2DSlice& layer = Layer(500);
    AddContour(layer, {{0, 0}, {100, 0}, {0, 100}}, true, 6);     // 0, 1, 2
    AddContour(layer, {{0, 0}, {50, 0}, {50, 50}}, false);        // 3, 4
    AddContour(layer, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true); // 5 to 8
    AddVectors(layer, 6, {{0, 0, 1, 1}});
    AddVectors(layer, 1, {{2, 2, 3, 3}, {4, 4, 5, 5}});

    // Type 6 counts as hatching, for contours as well as vectors, so the second pass hides the
    // first contour and one of the three vectors.
    for (bool hatching : {true, false}) {
        SliceViewSettings settings;
        settings.ShowHatching = hatching;
        // The window is compared with placed heights: the layer at 500 with offset 50 lies at 550,
        // inside 500 to 600. The same offset goes to the range and to the picker.
        settings.ShownFromHeight = 500;
        settings.ShownToHeight = 600;
        SlicePicker picker(settings, stack, MMTransformMatrix(), ShownStackLayers(*stack, settings, 50), 50);
        Context context;
        picker.Pick(context);
        std::vector<int64_t> segments;
        int vectors = 0;
        for (const auto& p : context.picked) {
            if (p->GetVector())
                ++vectors;
            else
                segments.push_back(p->GetSegmentIndex());
        }
        // A closed contour has as many segments as points, an open one has one fewer: 3, 2 and 4
        // here. Hiding the first contour must not renumber the rest, so the open one still starts
        // at 3.
        const std::vector<int64_t> expected =
            hatching ? std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8} : std::vector<int64_t>{3, 4, 5, 6, 7, 8};
        EXPECT_EQ(segments, expected) << hatching;
        EXPECT_EQ(vectors, hatching ? 3 : 2);
        EXPECT_EQ(context.tested.front().first[2], 550) << "tested at the placed height";
    }
}

TEST_F(SlicePicking, EmptyRangesDeadStacksAndTransformedPicks)
{
    AddContour(Layer(0), {{0, 0}, {100, 0}, {100, 100}}, true);
    Context context;
    // A range whose first index is above its last is empty, even though the stack has a layer at
    // index 0.
    SlicePicker none(SliceViewSettings{}, stack, MMTransformMatrix(), LayerIndexRange{1, 0}, 0);
    none.Pick(context);
    EXPECT_TRUE(context.tested.empty());

    // The layer lies at 0 and is picked with offset 0, so the 1000 in the line's z comes from the
    // transformation alone.
    MMTransformMatrix lift;
    lift.SetTranslation(MMPoint3d<double>(0, 0, 1000));
    std::shared_ptr<PickedSlice> picked = PickFirst(lift);
    ASSERT_TRUE(picked);
    Corvan::PickLine line;
    ASSERT_TRUE(picked->GetLine(context, line));
    EXPECT_EQ(line.first[2], 1000);
    EXPECT_EQ(line.second[2], 1000);

    // The set dropped its stack: the pick gives no line and no circle.
    stack.reset();
    // Resetting the fixture's pointer ends the stack only if neither the picker still in scope nor
    // the pick shares ownership of it.
    double circle[13];
    EXPECT_FALSE(picked->GetLine(context, line));
    EXPECT_FALSE(picked->GetArc(context, circle));
}

TEST_F(SlicePicking, LineGrowsAlongTheContourUntilTheFirstRefusedPoint)
{
    // Segment 0 runs from (100, 0) to (200, 0); (300, 5) breaks the run although (400, 0)
    // lies on it again.
    AddContour(Layer(0), {{100, 0}, {200, 0}, {300, 5}, {400, 0}, {400, 300}, {-100, 300}, {-100, 0}, {0, 0}}, true);
    std::shared_ptr<PickedSlice> picked = PickFirst();
    ASSERT_TRUE(picked);
    Context context;
    Corvan::PickLine line;
    ASSERT_TRUE(picked->GetLine(context, line));
    // Growth also runs backwards over the closing seam: from point 0 at (100, 0) to the last point
    // (0, 0), then to (-100, 0), and stops at (-100, 300). Forwards it ends at 200.
    EXPECT_EQ(line.first[0], -100);
    EXPECT_EQ(line.second[0], 200);
    EXPECT_EQ(line.first[1], 0);
}

TEST_F(SlicePicking, CircleNeedsEightPointsAndFiveDegrees)
{
    const double radius = 100000;
    auto arc = [&](int points, double degrees) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int i = 0; i < points; ++i) {
            // Spreads the points over the whole angle, both ends included: 8 points over 90
            // degrees are 90 / 7, about 12.9 degrees apart. The product is already a double when
            // it is divided, so no step is cut to an integer.
            const double a = degrees * M_PI / 180 * i / (points - 1);
            out.push_back({int32_t(std::lround(radius * std::cos(a))), int32_t(std::lround(radius * std::sin(a)))});
        }
        return out;
    };
    struct Case {
        int points;
        double degrees;
        bool accepted;
    };
    // The two refused cases each break one limit only: 7 points span a wide enough angle, and 3
    // degrees are covered by enough points.
    for (const Case c : {Case{7, 90, false}, Case{8, 3, false}, Case{8, 90, true}}) {
        // Each case gets its own stack, otherwise the earlier contours would stay in layer 0 and
        // PickFirst would return the first of them again.
        stack = std::make_shared<M2DSliceStack>();
        AddContour(Layer(0), arc(c.points, c.degrees), false);
        std::shared_ptr<PickedSlice> picked = PickFirst();
        ASSERT_TRUE(picked);
        Context context;
        double circle[13] = {};
        EXPECT_EQ(picked->GetArc(context, circle), c.accepted) << c.points << " points over " << c.degrees;
        if (c.accepted) {
            // Rounding to whole coordinates moves a point by up to half a unit per axis, so the
            // fitted radius can't match exactly.
            EXPECT_NEAR(circle[6], radius, 2);
        }
    }
}

using ViewContext = slicetest::ViewPickContext;

// Builds a row-major matrix that turns the model, scales it by 0.001 and moves it by 200 in x and
// y. Without rotation or perspective, (3000, 0, 0) lands at (203, 200). The perspective values
// fill the last row, so the divisor is 1 plus their dot product with the point.
MMTransformMatrix WindowView(double ax, double ay, const double perspective[3])
{
    MMTransformMatrix r;
    r.RotateXYZ(ax, ay, 0);
    double m[16] = {0};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m[row * 4 + c] = 0.001 * r.At(row, c);
    m[3] = m[7] = 200;
    for (int c = 0; c < 3; ++c)
        m[12 + c] = perspective[c];
    m[15] = 1;
    MMTransformMatrix view;
    view.SetMatrix(m);
    return view;
}

TEST_F(SlicePicking, HoverThroughLayerTreesHitsWhatAFullScanHits)
{
    // Squares of side 2000 every 3000 with a diagonal vector each; every third square skin.
    for (int32_t h : {0, 100, 200}) {
        M2DSlice& layer = Layer(h);
        for (int32_t gx = 0; gx < 12; ++gx)
            for (int32_t gy = 0; gy < 12; ++gy) {
                // The shift by the layer height keeps the outlines of the three layers from
                // coinciding when seen from above.
                const int32_t x = gx * 3000 + h, y = gy * 3000;
                const int32_t type = (gx + gy) % 3 == 0 ? 6 : 1;
                AddContour(layer, {{x, y}, {x + 2000, y}, {x + 2000, y + 2000}, {x, y + 2000}}, true, type);
                AddVectors(layer, type, {{x, y, x + 2000, y + 2000}});
            }
    }
    MMTransformMatrix turned;
    turned.RotateXYZ(0, 0, 30);
    struct Case {
        const char* name;
        double ax, ay;
        double perspective[3];
        const MMTransformMatrix* placement;
        bool bounded; // the context bounds the region: fewer segments are tested
    };
    const MMTransformMatrix identity;
    // In the case behind the eye the divisor 1 - 1.1e-4 * x reaches zero near x = 9091, inside the
    // squares' extent of 35200, so part of the layer has a negative divisor. Edge on, the layer
    // plane collapses to a line in the window. Neither gives a usable region, and the trees must
    // still find every hit.
    const Case cases[] = {
        {"top", 0, 0, {0, 0, 0}, &identity, true},
        {"tilted", 35, 20, {0, 0, 0}, &identity, true},
        {"turned placement", 10, 0, {0, 0, 0}, &turned, true},
        {"perspective", 20, 10, {1e-5, 4e-6, 1e-6}, &identity, true},
        {"behind the eye", 0, 0, {-1.1e-4, 0, 0}, &identity, false},
        {"edge on", 90, 0, {0, 0, 0}, &identity, false},
    };
    for (const Case& c : cases) {
        MSPicker picker(nullptr);
        picker.SetView(WindowView(c.ax, c.ay, c.perspective));
        picker.pickRadius = 2;
        size_t hits = 0, scanned = 0, indexed = 0;
        // One index serves all cursor positions and both hatching settings of a case, so trees
        // kept from the first pass must still respect the filter in the second.
        auto index = std::make_shared<SlicePickIndex>();
        for (bool hatching : {true, false}) {
            SliceViewSettings settings;
            settings.ShowAllHeights = true;
            settings.ShowHatching = hatching;
            const LayerIndexRange all = ShownStackLayers(*stack, settings, 0);
            // The squares cover about 200 to 235 in the unturned window, so the cursor also passes
            // over empty space on both sides.
            for (int32_t cx = 190; cx <= 250; cx += 6)
                for (int32_t cy = 188; cy <= 248; cy += 6) {
                    picker.SetCursor(cx, cy);
                    ViewContext full(picker), fast(picker);
                    SlicePicker(settings, stack, *c.placement, all, 0).Pick(full);
                    SlicePicker(settings, stack, *c.placement, all, 0, index).Pick(fast);
                    // Compares the lists element by element, so the order and number of hits must
                    // agree too.
                    ASSERT_EQ(fast.hits, full.hits) << c.name << " at " << cx << ", " << cy << " " << hatching;
                    hits += full.hits.size();
                    scanned += full.tested;
                    indexed += fast.tested;
                }
        }
        // Without this, two empty lists at every position would pass as equal.
        EXPECT_GT(hits, 0u) << c.name;
        // Checks both directions: bounded cases must test under a quarter of the segments, and the
        // others must not.
        EXPECT_EQ(indexed < scanned / 4, c.bounded) << c.name;
        EXPECT_EQ(index->GetLayerCount(), 3u) << c.name;
    }

    // Layers that leave the picked range lose their trees.
    auto index = std::make_shared<SlicePickIndex>();
    MSPicker picker(nullptr);
    // The temporary array lives until the end of this statement, which is enough because
    // WindowView copies its values.
    picker.SetView(WindowView(0, 0, std::array<double, 3>{0, 0, 0}.data()));
    ViewContext context(picker);
    SliceViewSettings settings;
    SlicePicker(settings, stack, MMTransformMatrix(), {0, 2}, 0, index).Pick(context);
    SlicePicker(settings, stack, MMTransformMatrix(), {1, 1}, 0, index).Pick(context);
    EXPECT_EQ(index->GetLayerCount(), 1u);
}

} // namespace
