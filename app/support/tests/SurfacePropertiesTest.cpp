/*
 * Checks the measures computed for a support surface from its border: area, length, width,
 * slenderness, overhang and centroid, and the order in which the border's contours are left. The
 * fixture attaches a support to a box mesh, Surface fills a border from hand-written rings, and
 * ComputeGeometricProperties writes its results back into that same surface. The direction of a
 * ring decides the sign of its area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <utility>
#include <vector>
#include "SupportTestSupport.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/surface/SurfaceProperties.h"

namespace {

using Ring = std::vector<std::pair<int32_t, int32_t>>;

// Rings without mesh points: no edge of theirs has a wall below it.
class Properties : public ::testing::Test {
protected:
    Properties() : part(supporttest::MakeBox()), support(SupportAttachment::Create(nullptr, part.get())->support) {}
    ~Properties() override
    {
        // Members are destroyed after this body, so the part is still alive while its attachment
        // is taken off.
        SupportAttachment::Remove(part.get(), nullptr);
        ShutdownSupports();
    }
    MSupportSurface* Surface(int32_t type, const std::vector<Ring>& rings)
    {
        MSupportSurface* s = support->NewSurface(type);
        s->supportType = type;
        for (const Ring& r : rings) {
            MStlBorderContour* c = s->border.AddContour();
            for (const auto& [x, y] : r)
                c->AddPoint(MStlBorderPointData(), x, y);
        }
        s->borderValid = true;
        return s;
    }
    // Clockwise with y pointing up, which counts as positive area; reversed gives a hole.
    static Ring Square(int32_t x, int32_t y, int32_t side, bool reversed = false)
    {
        Ring r{{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
        if (reversed)
            std::reverse(r.begin(), r.end());
        return r;
    }

    // Must stay declared before support: initializers run in declaration order, and support is
    // created from part.get().
    std::unique_ptr<MStlBase> part;
    MSupport* support;
};

TEST_F(Properties, MeasuresTable)
{
    struct Case {
        const char* what;
        int32_t type;
        std::vector<Ring> rings;
        // Width is twice the area over the length, slenderness the squared length over the area:
        // for the square 200 / 40 = 5 and 1600 / 100 = 16. With an area of 0 the slenderness is
        // FLT_MAX. Far from the origin single precision gives 96 instead of 100, and 2 * 96 / 40 =
        // 4.8 follows from that.
        float area, length, width, slenderness, overhang;
        int32_t centroidX, centroidY;
    } cases[] = {
        {"square", 3, {Square(0, 0, 10)}, 100, 40, 5, 16, FLT_MAX, 5, 5},
        {"square backwards", 3, {Square(0, 0, 10, true)}, -100, 40, -5, -16, FLT_MAX, 5, 5},
        {"border line: no area", 4, {Square(0, 0, 10)}, 0, 40, 0, FLT_MAX, FLT_MAX, 5, 5},
        {"no contours", 3, {}, 0, 0, 0, FLT_MAX, FLT_MAX, 0, 0},
        {"with a hole", 3, {Square(0, 0, 10), Square(2, 2, 2, true)}, 96, 48, 4, 24, FLT_MAX, 5, 5},
        {"far away in single precision", 3, {Square(10000000, 10000000, 10)}, 96, 40, 4.8f, 16.666666f, FLT_MAX,
         10000005, 10000005},
        {"centroid", 0, {Square(2000, 3000, 1000)}, 1000000, 4000, 500, 16, FLT_MAX, 2500, 3500},
    };
    for (const Case& c : cases) {
        MSupportSurface* s = Surface(c.type, c.rings);
        ComputeGeometricProperties(*s);
        EXPECT_FLOAT_EQ(s->area, c.area) << c.what;
        EXPECT_FLOAT_EQ(s->borderLength, c.length) << c.what;
        EXPECT_FLOAT_EQ(s->width, c.width) << c.what;
        EXPECT_FLOAT_EQ(s->slenderness, c.slenderness) << c.what;
        EXPECT_FLOAT_EQ(s->pctSelfSupporting, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(s->overhang, c.overhang) << c.what;
        EXPECT_EQ(s->centroidX, c.centroidX) << c.what;
        EXPECT_EQ(s->centroidY, c.centroidY) << c.what;
        EXPECT_EQ(s->parameters.angulation.CenterX, c.centroidX) << c.what;
        EXPECT_EQ(s->parameters.angulation.CenterY, c.centroidY) << c.what;
        EXPECT_TRUE(s->propertiesValid) << c.what;
    }
}

TEST_F(Properties, TheOuterContourGoesFirst)
{
    struct Case {
        const char* what;
        std::vector<Ring> rings;
        // Size alone does not decide: of two backwards rings with areas -4 and -100, the larger
        // stays second.
        size_t first; // the ring that ends up first
    } cases[] = {
        {"hole first", {Square(2, 2, 2, true), Square(0, 0, 10)}, 1},
        {"two outers: the larger", {Square(50, 0, 5), Square(0, 0, 10), Square(2, 2, 2, true)}, 1},
        {"already first", {Square(0, 0, 10), Square(2, 2, 2, true)}, 0},
        {"one contour", {Square(0, 0, 10)}, 0},
        {"only a backwards one", {Square(2, 2, 2, true), Square(0, 0, 10, true)}, 0},
    };
    for (const Case& c : cases) {
        MSupportSurface* s = Surface(3, c.rings);
        std::vector<const MStlBorderContour*> before;
        for (const MStlBorderContour* k = s->border.head; k; k = k->next)
            before.push_back(k);
        ComputeGeometricProperties(*s);
        // The chosen contour moves to the front and the others keep their order: A, B, C with
        // first = 1 becomes B, A, C. Pointers are compared, so the contours must be relinked, not
        // copied.
        std::vector<const MStlBorderContour*> expected = before;
        expected.erase(expected.begin() + long(c.first));
        expected.insert(expected.begin(), before[c.first]);
        std::vector<const MStlBorderContour*> after;
        for (const MStlBorderContour* k = s->border.head; k; k = k->next) {
            after.push_back(k);
            EXPECT_EQ(k->previous, after.size() > 1 ? after[after.size() - 2] : nullptr) << c.what;
        }
        EXPECT_EQ(after, expected) << c.what;
        EXPECT_EQ(s->border.tail, after.back()) << c.what;
        EXPECT_EQ(s->border.contourCount, after.size()) << c.what;
    }
}

} // namespace
