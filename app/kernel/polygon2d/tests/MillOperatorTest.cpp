#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/MStlBaseOperatorMill.h"

namespace {

constexpr int32_t MM = 10000;

struct Band {
    int32_t low = std::numeric_limits<int32_t>::max();
    int32_t high = std::numeric_limits<int32_t>::min();
};

void Configure(MStlBaseOperatorMill& mill, MStlBase& part, MStlBase& output, int32_t radius, double step)
{
    mill.SetOperand(MStlOperand(&part, MStlOperand::KIND_MESH));
    mill.output = &output;
    mill.radius = radius;
    mill.step = step;
    mill.inside = radius > 0;
}

// The z span of every output triangle, which must be one band: two corners at one height,
// one at the other.
std::vector<std::pair<int32_t, int32_t>> BandSpans(MStlBase& output)
{
    std::vector<std::pair<int32_t, int32_t>> spans;
    output.ForEachTriangle([&](MStlTriangle* t) {
        int32_t lo = t->points[0]->z, hi = lo;
        for (const MStlPoint* p : t->points) {
            lo = std::min(lo, p->z);
            hi = std::max(hi, p->z);
        }
        spans.push_back({lo, hi});
    });
    return spans;
}

} // namespace

TEST(MillOperator, InsideModeMarksTheFourUprightEdgesOfASquarePrismLevelByLevel)
{
    MStlBase part, output;
    fixtures::AddBox(part, 0, 0, 0, 40 * MM, 40 * MM, 30 * MM);
    MStlBaseOperatorMill mill;
    Configure(mill, part, output, 5 * MM, 10 * MM);
    StatusRecorder status;
    ASSERT_TRUE(mill.Execute());
    // Levels 30, 20, 10 and 0 mm: the top one cuts nothing; each band reaches one step up.
    ASSERT_EQ(status.ranges.size(), 1u);
    EXPECT_EQ(status.ranges[0].from, 0.0);
    EXPECT_EQ(status.ranges[0].to, 30.0 * MM);
    EXPECT_EQ(status.ranges[0].text, L"");
    EXPECT_EQ(status.ranges[0].steps, std::vector<double>(4, 10.0 * MM));
    ASSERT_GT(output.CountTriangles(), 0u);
    std::set<std::pair<int32_t, int32_t>> spans;
    for (const auto& s : BandSpans(output))
        spans.insert(s);
    EXPECT_EQ(spans, (std::set<std::pair<int32_t, int32_t>>{{0, 10 * MM}, {10 * MM, 20 * MM}, {20 * MM, 30 * MM}}));

    // Every band stands at a corner of the square, where the round tool cannot reach: within
    // the radius of it, and every corner has its bands.
    const std::array<std::array<int32_t, 2>, 4> corners = {{{0, 0}, {40 * MM, 0}, {40 * MM, 40 * MM}, {0, 40 * MM}}};
    std::map<int, std::array<double, 3>> centre; // per corner: sum of x, sum of y, count
    for (MStlPoint* p = output.GetPointContainer().GetHead(); p; p = p->Next()) {
        int nearest = -1;
        for (int k = 0; k < 4; ++k)
            if (std::abs(p->x - corners[k][0]) <= 5 * MM && std::abs(p->y - corners[k][1]) <= 5 * MM)
                nearest = k;
        ASSERT_GE(nearest, 0) << p->x << " " << p->y;
        auto& c = centre[nearest];
        c[0] += p->x;
        c[1] += p->y;
        c[2] += 1;
    }
    EXPECT_EQ(centre.size(), 4u);
    // The walls face out of the areas they outline (left of each contour edge): over a closed
    // band, the area-weighted normal times the position sums to twice the outlined area times
    // the band's height, positive only when the normals point out.
    double flux = 0;
    output.ForEachTriangle([&](MStlTriangle* t) {
        EXPECT_FLOAT_EQ(t->normal[2], 0.0f);
        const double cx = (t->points[0]->x + t->points[1]->x + t->points[2]->x) / 3.0;
        const double cy = (t->points[0]->y + t->points[1]->y + t->points[2]->y) / 3.0;
        flux += t->CalculateArea() * (cx * t->normal[0] + cy * t->normal[1]);
    });
    EXPECT_GT(flux, 0);
    // The part itself is not changed.
    EXPECT_EQ(part.CountTriangles(), 12u);
    EXPECT_EQ(part.CountPoints(), 8);
}

TEST(MillOperator, OutsideModeMarksTheGapBetweenTwoPrismsCloserThanTheTool)
{
    // A 6 mm gap, a tool of 10 mm across: the closing fills the gap; what it adds, less
    // slivers, grown by 0.05 mm (500 units) on each side, is the band outline.
    MStlBase part, output;
    fixtures::AddBox(part, 0, 0, 0, 40 * MM, 40 * MM, 20 * MM);
    fixtures::AddBox(part, 46 * MM, 0, 0, 86 * MM, 40 * MM, 20 * MM);
    MStlBaseOperatorMill mill;
    Configure(mill, part, output, -5 * MM, 10 * MM);
    ASSERT_TRUE(mill.Execute());
    ASSERT_GT(output.CountTriangles(), 0u);
    int32_t box[6] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
    for (MStlPoint* p = output.GetPointContainer().GetHead(); p; p = p->Next()) {
        const int32_t v[3] = {p->x, p->y, p->z};
        for (int k = 0; k < 3; ++k) {
            box[2 * k] = std::min(box[2 * k], v[k]);
            box[2 * k + 1] = std::max(box[2 * k + 1], v[k]);
        }
    }
    EXPECT_NEAR(box[0], 40 * MM - 500, 2);
    EXPECT_NEAR(box[1], 46 * MM + 500, 2);
    EXPECT_NEAR(box[2], 0, 2);
    EXPECT_NEAR(box[3], 40 * MM, 2);
    EXPECT_EQ(box[4], 0);
    EXPECT_EQ(box[5], 20 * MM);
    // Inside mode finds nothing on these straight-sided prisms but their corners.
    MStlBase inner;
    Configure(mill, part, inner, 5 * MM, 10 * MM);
    ASSERT_TRUE(mill.Execute());
    for (MStlPoint* p = inner.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_TRUE(p->x < 5 * MM || p->x > 81 * MM || (p->x > 35 * MM && p->x < 51 * MM)) << p->x;
}

TEST(MillOperator, StepThatCannotLowerTheLevelIsRefused)
{
    // Also a step that the level at 30 mm cannot take away, and one that would make
    // 300,000 levels of the 30 mm part.
    for (const double step : {0.0, -10.0 * MM, std::nan(""), 1e-12, 30 * MM / 300000.0}) {
        MStlBase part, output;
        fixtures::AddBox(part, 0, 0, 0, 40 * MM, 40 * MM, 30 * MM);
        MStlBaseOperatorMill mill;
        Configure(mill, part, output, 5 * MM, step);
        EXPECT_FALSE(mill.Execute()) << step;
        EXPECT_EQ(output.CountTriangles(), 0u) << step;
    }
    MStlBaseOperatorMill none;
    MStlBase output;
    none.output = &output;
    none.step = 10;
    EXPECT_FALSE(none.Execute());
}

TEST(MillOperator, CancellationStopsAtTheNextLevelAndKeepsTheBandsMade)
{
    MStlBase part, output;
    fixtures::AddBox(part, 0, 0, 0, 40 * MM, 40 * MM, 30 * MM);
    MStlBaseOperatorMill mill;
    Configure(mill, part, output, 5 * MM, 10 * MM);
    StatusRecorder status;
    // Asked before each level: the levels 30 and 20 mm run, the third question cancels.
    status.abortAt = 3;
    EXPECT_FALSE(mill.Execute());
    for (const auto& s : BandSpans(output))
        EXPECT_EQ(s, std::make_pair(20 * MM, 30 * MM));
    EXPECT_GT(output.CountTriangles(), 0u);
    ASSERT_EQ(status.ranges.size(), 1u);
    EXPECT_TRUE(status.ranges[0].ended);
}

TEST(MillOperator, SliceContoursBecomeIntegerContoursTruncatedTowardZero)
{
    MSliceContourSet source;
    MSliceContour* c = source.AddContour();
    c->AddPoint({}, 2.7, -2.7);
    c->AddPoint({}, -0.5, 9.99);
    c->outer = 0;
    c->closed = 0;
    source.AddContour(); // no points: an empty contour in its place
    MIntBorder target;
    target.AddContour()->AddPoint(nullptr, 1, 1);
    ConvertToIntegerContours(source, target);
    ASSERT_EQ(target.contourCount, 2u);
    const MIntBorderContour* t = target.head;
    ASSERT_EQ(t->pointCount, 2u);
    EXPECT_EQ(t->head->x, 2);
    EXPECT_EQ(t->head->y, -2);
    EXPECT_EQ(MIntBorderContour::Next(t->head)->x, 0);
    EXPECT_EQ(MIntBorderContour::Next(t->head)->y, 9);
    EXPECT_EQ(t->head->data, nullptr);
    EXPECT_EQ(t->outer, 0);
    EXPECT_EQ(t->closed, 1); // only the outer flag is taken over
    EXPECT_EQ(t->next->pointCount, 0u);
    ConvertToIntegerContours(MSliceContourSet(), target);
    EXPECT_EQ(target.contourCount, 0u);
}
