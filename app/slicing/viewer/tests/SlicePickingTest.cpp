// Picking slice lines: running segment indices over a layer's contours, hidden skin types,
// hatch vectors, the picked line grown along its contour, the circle fit around it and the
// placement of picks through the picker's transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "slicing/viewer/SlicePicking.h"

namespace {

using namespace SliceViewer;

// A closed contour has one segment more than an open one of the same points: three points give 3
// segments closed and 2 open. The default type 1 lies outside the skin types.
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

// The type belongs to the block, so the vectors of one call share it; mixing types in a layer
// takes several calls.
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

    bool IsPointOnLine(const double p[3], const Corvan::PickLine& l) const override
    {
        const double ux = l.second[0] - l.first[0], uy = l.second[1] - l.first[1];
        const double vx = p[0] - l.first[0], vy = p[1] - l.first[1];
        // The cross product is compared with zero exactly, which works because the contours use
        // whole coordinates. For the line (100, 0) to (200, 0), the point (300, 5) gives 100 * 5 -
        // 0 * 200 = 500 and is refused, while (400, 0) gives 0. The line counts as endless and z
        // is ignored.
        return ux * vy - uy * vx == 0;
    }
    bool TestSegment(const Corvan::PickLine& segment) override
    {
        tested.push_back(segment);
        return hits(segment);
    }
    void AddHit(const std::shared_ptr<Corvan::PickedObject>& object) override
    {
        // The cast gives null for an object of another class, and the tests use the entries
        // unchecked, so they expect nothing but PickedSlice here.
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
        // Picks of hatch vectors are built without a layer index, so the index alone would not
        // keep them out.
        for (auto& p : context.picked)
            if (p->GetLayerIndex() == 0 && !p->GetVector())
                return p;
        return nullptr;
    }

    // The sole lasting owner: pickers and picks hold the stack weakly, so resetting this pointer
    // is enough to make them lose it.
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

    // Turning hatching off hides the type 6 contour and the type 6 vector alike, but the two type
    // 1 vectors stay pickable, hence 3 vectors against 2.
    for (bool hatching : {true, false}) {
        SliceViewSettings settings;
        settings.ShowHatching = hatching;
        settings.ShownFromHeight = 500;
        settings.ShownToHeight = 600;
        // The offset of 50 places the layer of height 500 at 550, inside the shown band of 500 to
        // 600.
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
        // The hidden contour keeps its indices 0 to 2, so the next one starts at 3 in both runs.
        // An index thus names the same segment whatever the settings show.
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
    // First layer 1 past last layer 0 makes the range empty. The check is on the tested segments
    // rather than the hits, so not even a refused segment may be offered.
    SlicePicker none(SliceViewSettings{}, stack, MMTransformMatrix(), LayerIndexRange{1, 0}, 0);
    none.Pick(context);
    EXPECT_TRUE(context.tested.empty());

    // The contour lies at height 0, so a z of 1000 in the line can come from this matrix alone.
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
    double circle[13];
    // The same pick gave a line before the reset, so these failures come from the lost stack and
    // not from a bad segment.
    EXPECT_FALSE(picked->GetLine(context, line));
    EXPECT_FALSE(picked->GetArc(context, circle));
}

TEST_F(SlicePicking, LineGrowsAlongTheContourUntilTheFirstRefusedPoint)
{
    // Segment 0 runs from (100, 0) to (200, 0); (300, 5) breaks the run although (400, 0)
    // lies on it again.
    AddContour(Layer(0), {{100, 0}, {200, 0}, {300, 5}, {400, 0}, {400, 300}, {-100, 300}, {-100, 0}, {0, 0}}, true);
    // The contour's first segment has to be the one returned, as the expected ends are those of a
    // run grown from segment 0.
    std::shared_ptr<PickedSlice> picked = PickFirst();
    ASSERT_TRUE(picked);
    Context context;
    Corvan::PickLine line;
    ASSERT_TRUE(picked->GetLine(context, line));
    // Backwards the run wraps from the first point to the last: (0, 0) and (-100, 0) are collinear
    // and (-100, 300) ends it. Forwards (300, 5) is refused at once, so the end stays at 200.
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
            // Dividing by points - 1 puts the last point at the full angle, so at least two points
            // are needed; 7 points over 90 degrees lie 15 degrees apart.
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
    // Each refused case breaks one condition alone: 7 points are too few though they span 90
    // degrees, and 8 points are enough but span just 3.
    for (const Case c : {Case{7, 90, false}, Case{8, 3, false}, Case{8, 90, true}}) {
        // A fresh stack per case, since Layer(0) would otherwise return the existing layer and the
        // first hit would be the previous arc.
        stack = std::make_shared<M2DSliceStack>();
        AddContour(Layer(0), arc(c.points, c.degrees), false);
        std::shared_ptr<PickedSlice> picked = PickFirst();
        ASSERT_TRUE(picked);
        Context context;
        double circle[13] = {};
        EXPECT_EQ(picked->GetArc(context, circle), c.accepted) << c.points << " points over " << c.degrees;
        if (c.accepted) {
            // Rounding to whole units moves a point by at most about 0.71, so the fitted radius is
            // allowed a small difference.
            EXPECT_NEAR(circle[6], radius, 2);
        }
    }
}

} // namespace
