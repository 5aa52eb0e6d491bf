/*
 * Checks the tooling holes from their stored bytes to their meshes. The record checks write a
 * hole, then either list its nested chunks or read it back and compare fields. The geometry checks
 * set a hole's fields, build its part and compare the mesh under its placement with an area, a box
 * or radii worked out by hand. Drawing goes through a surface that records each call as text, so
 * shapes are compared as lists of strings. The small helpers turn sides, which count from 1, into
 * axes, which count from 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "tooling/model/objects/Holes.h"
#include "tooling/model/tests/ToolingTestSupport.h"

using namespace tooling_test;

namespace {

// Flattens the chunk tree into paths such as "TLHB/TLH /DATA:20" and keeps the ones the layout
// check cares about. A DATA chunk carries its size, so a field added to or dropped from a class
// changes the text. MUID chunks are kept at every depth, so a second identity inside a base chunk
// would show up as an extra path.
std::vector<std::string> HoleLayout(const Bytes& bytes)
{
    const std::vector<ChunkNode> tree = ParseChunks(bytes, 0, bytes.size());
    std::vector<std::pair<std::string, const ChunkNode*>> all;
    Flatten(tree, "", all);
    std::vector<std::string> out;
    for (const auto& [path, node] : all)
        if (node->tag == "DATA" || node->tag == "MUID" || node->tag == "TLH " || node->tag == "TLFEAT")
            out.push_back(node->tag == "DATA" ? path + ":" + std::to_string(node->size) : path);
    return out;
}

// The lowest and highest coordinate along each axis of the mesh's corners.
std::array<std::pair<int32_t, int32_t>, 3> Extents(MStlBase& mesh)
{
    std::array<std::pair<int32_t, int32_t>, 3> range;
    // The range starts inverted so that the first corner sets both ends. A mesh without triangles
    // keeps INT32_MAX as its lowest and INT32_MIN as its highest value, which matches no real box.
    range.fill({INT32_MAX, INT32_MIN});
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            for (size_t a = 0; a < 3; ++a) {
                const int32_t v = a == 0 ? p->x : a == 1 ? p->y : p->z;
                range[a] = {std::min(range[a].first, v), std::max(range[a].second, v)};
            }
    });
    return range;
}

// Axis 0 is x, 1 is y and every other value gives z, so callers holding a side must subtract 1
// first.
int32_t Coordinate(const ToolingPoint3& p, size_t axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// How far the point lies from the centre across the punch axis of the side.
double DistanceAcross(const ToolingPoint3& p, const ToolingPoint3& centre, int side)
{
    double sum = 0;
    // Leaves out the punch axis and measures in the plane of the other two: for side 3 the
    // distance uses x and y. The differences are taken as doubles, so far-apart coordinates cannot
    // overflow int32.
    for (size_t a = 0; a < 3; ++a)
        if (a != size_t(side - 1))
            sum += std::pow(double(Coordinate(p, a)) - Coordinate(centre, a), 2);
    return std::sqrt(sum);
}

// What a hole drew, one line a call.
class RecordingDrawing : public IToolingDrawing {
public:
    double Zoom() const override { return zoom; }
    void BeginInverted() override { calls.push_back("invert"); }
    void EndInverted() override { calls.push_back("end invert"); }
    void BeginPen(uint32_t colour) override { calls.push_back("pen " + std::to_string(colour)); }
    void EndPen() override { calls.push_back("end pen"); }
    void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override { Box("rectangle", l, t, r, b); }
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override { Box("ellipse", l, t, r, b); }
    void Polyline(const std::vector<ToolingPoint2>& p) override { calls.push_back("polyline " + std::to_string(p.size())); }
    void Polygon(const std::vector<ToolingPoint2>& p) override { calls.push_back("polygon " + std::to_string(p.size())); }
    double zoom = 1;
    std::vector<std::string> calls;

private:
    // Rectangles and ellipses share one text form, "name left top right bottom", which the
    // expected lists spell out literally.
    void Box(const char* what, int32_t l, int32_t t, int32_t r, int32_t b)
    {
        calls.push_back(std::string(what) + " " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) +
                        " " + std::to_string(b));
    }
};

} // namespace

TEST(HoleRecords, EachKindNestsTheHoleAndFeatureChunksWithOneIdentityOutermost)
{
    RegisterToolingClasses();
    const struct {
        std::function<std::unique_ptr<MHole>()> make;
        const char* tag;
        int dataSize;
    } cases[] = {
        {[] { return std::make_unique<MHoleBox>(); }, "TLHB", 8},
        {[] { return std::make_unique<MHoleCutBox>(); }, "TLHCB", 16},
        {[] { return std::make_unique<MHoleRoundedBox>(); }, "TLHRB", 20},
        {[] { return std::make_unique<MHoleCylinder>(); }, "TLHCYL", 12},
        {[] { return std::make_unique<MHoleCone>(); }, "TLHCON", 24},
    };
    for (const auto& c : cases) {
        const std::string k = c.tag;
        // The expected order is that of the chunks in the bytes. The sizes follow from the fields:
        // the hole's 20 bytes are top, bottom and the three position coordinates, and a box adds 8
        // for width and height. The feature's DATA is empty, which is why side and level do not
        // survive a round trip.
        const std::vector<std::string> expected = {k + "/MUID", k + "/TLH ", k + "/TLH /TLFEAT",
                                                   k + "/TLH /TLFEAT/TLPRND/MDEPD/DATA:16",
                                                   k + "/TLH /TLFEAT/TLPRND/DATA:5", k + "/TLH /TLFEAT/DATA:0",
                                                   k + "/TLH /DATA:20", k + "/DATA:" + std::to_string(c.dataSize)};
        auto hole = c.make();
        EXPECT_EQ(HoleLayout(WrittenBy(*hole)), expected) << c.tag;
    }
}

TEST(HoleRecords, ConeReadsBackInEitherByteOrderWithoutSideOrLevel)
{
    // The same order is passed to the writing and the reading side, so each round checks a
    // matching pair.
    for (unsigned char order : {MSwap::MACHINE_ORDER, static_cast<unsigned char>(0)}) {
        const Bytes bytes = [&] {
            MHoleCone cone;
            // The arguments are top, bottom, level, top radius, accuracy and angle. The bottom
            // radius is derived: tan(10.5 degrees) * 520 + 30 is about 126.4, stored as 126. Level
            // 9 here and side 3 below differ from what is expected after reading, so a value that
            // slipped into the record would be noticed.
            EXPECT_TRUE(cone.SetParameters(500, -20, 9, 30, 0.25, 10.5));
            cone.position = {1, -2, 3};
            cone.side = 3;
            cone.SetName(L"Hole1");
            return WrittenBy(cone, order);
        }();
        int result = 0;
        vis::MHDynBase read = ReadBack(bytes, result, order);
        ASSERT_EQ(result, 1);
        auto* cone = dynamic_cast<MHoleCone*>(read.Get());
        ASSERT_NE(cone, nullptr);
        EXPECT_EQ(cone->topRadius, 30);
        EXPECT_EQ(cone->bottomRadius, ToolingRound(std::tan(10.5 * std::numbers::pi / 180) * 520 + 30));
        EXPECT_EQ(cone->accuracy, 0.25);
        EXPECT_EQ(cone->angle, 10.5);
        EXPECT_EQ(cone->minSegments, 4);
        EXPECT_EQ(cone->top, 500);
        EXPECT_EQ(cone->bottom, -20);
        EXPECT_EQ(cone->position, (ToolingPoint3{1, -2, 3}));
        EXPECT_EQ(cone->name, L"Hole1");
        // A hole that was read stands on side 1 and level 0 whatever it was written with; code
        // that loads holes has to set both again.
        EXPECT_EQ(cone->side, 1);
        EXPECT_EQ(cone->level, 0);
    }
}

TEST(HoleRecords, BoxWithoutItsHoleChunkStillReadsItsOwnFields)
{
    Bytes bytes = [] {
        MHoleBox box;
        box.width = 40, box.height = 60, box.top = 7;
        return WrittenBy(box);
    }();
    const std::vector<ChunkNode> tree = ParseChunks(bytes, 0, bytes.size());
    for (const ChunkNode& child : tree.at(0).children)
        if (child.tag == "TLH ")
            bytes[child.offset - 12 + 3] = 'X';
    int result = 0;
    vis::MHDynBase read = ReadBack(bytes, result);
    ASSERT_EQ(result, 1);
    auto* box = dynamic_cast<MHoleBox*>(read.Get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width, 40);
    EXPECT_EQ(box->height, 60);
    // The top was stored as 7 in the renamed chunk, so it keeps its default while the read as a
    // whole still succeeds.
    EXPECT_EQ(box->top, 0);
}

TEST(Holes, ConeRefusesANegativeRadiusButKeepsTheValues)
{
    // The bottom radius is the top radius plus tan(angle) times the height, whichever end lies
    // higher: 10 + 1 * 100 = 110 for both orders of 100 and 0. An angle of -45 gives 10 - 100 =
    // -90, and a top radius of -1 at 10 degrees gives 16.6, rounded to 17. Both are refused
    // because one radius is negative, yet the values stay in the cone.
    const struct {
        int32_t top, bottom, topRadius;
        double angle;
        bool accepted;
        int32_t bottomRadius;
    } cases[] = {
        {100, 0, 10, 45, true, 110},  {0, 100, 10, 45, true, 110}, {100, 0, 10, 0, true, 10},
        {100, 0, 10, -45, false, -90}, {100, 0, -1, 10, false, 17}, {100, 0, 10, 90, false, 0},
    };
    for (const auto& c : cases) {
        MHoleCone cone;
        // A value other than 4, so that the check below shows SetParameters putting the minimum
        // back.
        cone.minSegments = 9;
        const bool accepted = cone.SetParameters(c.top, c.bottom, 3, c.topRadius, 0.5, c.angle);
        EXPECT_EQ(accepted, c.accepted) << c.angle;
        EXPECT_EQ(cone.topRadius, c.topRadius);
        EXPECT_EQ(cone.angle, c.angle);
        EXPECT_EQ(cone.level, 3);
        EXPECT_EQ(cone.minSegments, 4);
        // At 90 degrees the tangent has no meaningful value, so only the refusal and the kept
        // inputs are checked, not the radius.
        if (c.angle != 90)
            EXPECT_EQ(cone.bottomRadius, c.bottomRadius) << c.angle;
    }
}

TEST(Holes, CircleSegmentsFollowTheAccuracyWithinBounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With n segments a chord strays from the arc by at most r * (1 - cos(pi / n)). For radius
    // 1000 and accuracy 1 that takes at least 71 segments, and 72 are expected. An accuracy equal
    // to the radius is still accepted and gives the minimum of 4; one step above it gives 0, as do
    // a radius or accuracy that is zero or negative and a NaN accuracy. Very fine accuracies stop
    // at 4096.
    const struct {
        int32_t radius;
        double accuracy;
        int32_t segments;
    } cases[] = {{10, 10, 4},    {10, std::nextafter(10.0, 11.0), 0}, {10, 0, 0},      {0, 1, 0}, {10, -1, 0},
                 {10, nan, 0},   {-10, 1, 0},                         {1000, 1, 72},   {10, 1e-12, 4096},
                 {INT32_MAX, 1e-3, 4096}};
    for (const auto& c : cases) {
        // A marker no valid step can equal: when the count is 0 the caller's step must be left as
        // it was, so callers have to test the count before using the step.
        double step = -1;
        EXPECT_EQ(MHole::ComputeCircleSegments(c.radius, c.accuracy, 4, step), c.segments)
            << c.radius << " " << c.accuracy;
        if (c.segments)
            EXPECT_DOUBLE_EQ(step, 2 * std::numbers::pi / c.segments);
        else
            EXPECT_EQ(step, -1) << "step unchanged";
    }
}

TEST(Holes, CloneCopiesTheFieldsButNotTheBoxOrThePart)
{
    MHoleRoundedBox hole;
    // The arguments are top, bottom, width, height, corner radius, level and accuracy.
    hole.SetParameters(50, 10, 300, 200, 20, 5, 0.5);
    hole.position = {7, 8, 9};
    hole.screenPosition = {3, 4};
    hole.side = 3;
    hole.SetName(L"Hole2");
    // Gives the original a real box around y = 8, so the clone's failing IsInsideBox further down
    // shows that its box started empty again instead of being copied.
    hole.UpdateBox();
    // The hole deletes this part when it is destroyed. If the clone carried the same pointer, the
    // part would be deleted twice at the end of the scope.
    hole.part = new CorvanCore::Part();
    const std::unique_ptr<MHole> made = hole.Clone();
    auto* clone = dynamic_cast<MHoleRoundedBox*>(made.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->part, nullptr);
    EXPECT_EQ(clone->name, L"Hole2");
    EXPECT_EQ(std::vector<int>({clone->side, clone->level, clone->top, clone->bottom, clone->width, clone->height,
                                clone->cornerRadius, clone->minSegments}),
              std::vector<int>({3, 5, 50, 10, 300, 200, 20, 4}));
    EXPECT_EQ(clone->accuracy, 0.5);
    EXPECT_EQ(clone->position, (ToolingPoint3{7, 8, 9}));
    EXPECT_EQ(clone->screenPosition, (ToolingPoint2{3, 4}));
    EXPECT_FALSE(clone->IsInsideBox(8, 2));
    EXPECT_TRUE(hole.IsInsideBox(8, 2));
    // The template's fields loaded into another hole never share its part either.
    MHoleRoundedBox loaded;
    loaded.AssignFrom(hole);
    EXPECT_EQ(loaded.part, nullptr);
    EXPECT_EQ(loaded.cornerRadius, 20);
}

TEST(Holes, CornerDistanceOnTheHolesSideOnly)
{
    MHoleCylinder hole;
    hole.side = 2;
    EXPECT_EQ(hole.CornerDistance({0, 0}, 2, 99), 99) << "no outline";
    // The distance is the sum of the x and y differences: from (0, 0) the corner (-3, -3) is 3 + 3
    // = 6 away and (10, 5) is 15, so 6 wins. A smaller bound of 4 is returned instead, and on
    // another side the bound comes back untouched. The last point checks a distance of 40000,
    // beyond the 16-bit range.
    hole.outline = {{10, 5}, {-3, -3}, {40000, 0}};
    const struct {
        ToolingPoint2 point;
        int side;
        int32_t bound, distance;
    } cases[] = {{{0, 0}, 2, 99, 6}, {{0, 0}, 1, 99, 99}, {{0, 0}, 2, 4, 4}, {{80000, 0}, 2, 1 << 20, 40000}};
    for (const auto& c : cases)
        EXPECT_EQ(hole.CornerDistance(c.point, c.side, c.bound), c.distance) << c.point.x << " side " << c.side;
}

TEST(Holes, CastsAnswerForTheClassAndItsBasesOnly)
{
    RegisterToolingClasses();
    MHoleCone cone;
    EXPECT_EQ(cone.DynCast(MHoleBox::ClassInfo()), nullptr);
    for (const vis::MDynClassInfo* record : {&MHoleCone::ClassInfo(), &MHole::ClassInfo(), &MToolingFeature::ClassInfo(),
                                             &MToolingOperand::ClassInfo(), &vis::MDependency::ClassInfo(),
                                             &vis::MUID::ClassInfo()})
        EXPECT_NE(cone.DynCast(*record), nullptr) << record->ClassName();
    // A sweep is a feature but not a hole, so the cast must fail even though both share the base
    // classes from MToolingFeature downwards.
    EXPECT_EQ(MToolingSweep().DynCast(MHole::ClassInfo()), nullptr);
}

TEST(HoleGeometry, SolidsAreClosedOutwardAndSpanTheirHeights)
{
    // The area of a regular polygon with n corners on a circle of radius r. The cylinder is
    // compared with its 72-sided polygon, about 3137607, rather than with the full circle, about
    // 3141593.
    const auto ngon = [](int n, double r) { return 0.5 * n * r * r * std::sin(2 * std::numbers::pi / n); };
    const struct {
        const char* what;
        std::function<std::unique_ptr<MHole>()> make;
        double area; // of the cross-section
        size_t triangles; // 0: not checked
    } cases[] = {
        {"box",
         [] {
             auto h = std::make_unique<MHoleBox>();
             h->top = 50, h->bottom = 10, h->width = 300, h->height = 200;
             return h;
         },
         300.0 * 200, 12},
        {"cut box without chamfers is a plain prism",
         [] {
             auto h = std::make_unique<MHoleCutBox>();
             h->SetParameters(50, 10, 300, 200, 0, 0, 0);
             return h;
         },
         300.0 * 200, 12},
        {"cut box",
         [] {
             auto h = std::make_unique<MHoleCutBox>();
             h->SetParameters(50, 10, 300, 200, 0, 20, 10);
             return h;
         },
         300.0 * 200 - 2 * 20 * 10, 0},
        {"rounded box of radius 0 is a plain prism",
         [] {
             auto h = std::make_unique<MHoleRoundedBox>();
             h->SetParameters(50, 10, 300, 200, 0, 0, 1);
             return h;
         },
         300.0 * 200, 12},
        {"rounded box",
         [] {
             auto h = std::make_unique<MHoleRoundedBox>();
             h->SetParameters(50, 10, 300, 200, 20, 0, 20);
             return h;
         },
         300.0 * 200 - (4 - 2) * 20 * 20, 0},
        {"cylinder",
         [] {
             auto h = std::make_unique<MHoleCylinder>();
             h->top = 50, h->bottom = 10, h->radius = 1000, h->accuracy = 1;
             return h;
         },
         ngon(72, 1000), 0},
    };
    // Every coordinate is different and none is zero, so swapped axes show up. The coordinate
    // along the punch axis must have no effect, since top and bottom alone place the body there.
    const ToolingPoint3 centre{500, -700, 3};
    for (int side : {1, 2, 3})
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + " along side " + std::to_string(side);
            auto hole = c.make();
            hole->side = uint8_t(side);
            hole->position = centre;
            // Set after make(), because SetParameters in some of the cases writes the level
            // itself.
            hole->level = 11;
            hole->BuildPart(nullptr);
            ASSERT_NE(hole->part, nullptr) << what;
            if (c.triangles)
                EXPECT_EQ(hole->part->GetStl()->CountTriangles(), c.triangles) << what;
            // What the scene and the booleans see: the mesh under its placement.
            const std::unique_ptr<MStlBase> body = CorvanCore::WorldCopyOfPart(*hole->part);
            EXPECT_EQ(modellingtest::BadEdges(*body), 0) << what;
            const double depth = 40;
            // Integral corners keep the cylinder's area within a little of its polygon's.
            EXPECT_NEAR(modellingtest::Volume(*body), c.area * depth, 1e-3 * c.area * depth) << what;
            // The hole's own box, which spans bottom to top along the punch axis and its
            // size around the position across it; the body is moved along the axis by the
            // level (kept negated along Y, as a sweep's).
            hole->UpdateBox();
            const size_t punch = size_t(side - 1);
            const int32_t shift = side == 2 ? -11 : 11;
            const auto range = Extents(*body);
            // With level 11 the body spans 21 to 61 along x or z and -1 to 39 along y. The hole's
            // own box leaves the level out, so the shift is added to it for the comparison below.
            EXPECT_EQ(range[punch], std::make_pair(10 + shift, 50 + shift)) << what;
            for (size_t a = 0; a < 3; ++a)
                EXPECT_EQ(range[a], std::make_pair(hole->boxMin[a] + (a == punch ? shift : 0),
                                                   hole->boxMax[a] + (a == punch ? shift : 0)))
                    << what << " axis " << a;
            EXPECT_EQ(hole->visible, 1);
        }
}

TEST(HoleGeometry, ConeKeepsEachRadiusAtItsOwnEnd)
{
    const ToolingPoint3 centre{-300, 400, 700};
    for (int side : {1, 2, 3})
        for (const auto& [topIn, bottomIn] : {std::pair{100, 0}, std::pair{0, 100}}) {
            // Ordinary variables that the lambda below can capture; before C++20 a lambda could
            // not capture structured bindings.
            const int32_t top = topIn, bottom = bottomIn;
            MHoleCone cone;
            cone.side = uint8_t(side);
            cone.position = centre;
            // At 30 degrees over a height of 100 the bottom radius is 200 + 57.7, rounded to 258.
            // The two ends differ by far more than the tolerance, so a cone built with its radii
            // exchanged fails for either order of the heights.
            ASSERT_TRUE(cone.SetParameters(top, bottom, 0, 200, 1, 30));
            cone.BuildPart(nullptr);
            const std::unique_ptr<MStlBase> body = CorvanCore::WorldCopyOfPart(*cone.part);
            EXPECT_EQ(modellingtest::BadEdges(*body), 0);
            EXPECT_GT(modellingtest::Volume(*body), 0);
            // The widest point at each end along the punch axis tells its radius.
            double atTop = 0, atBottom = 0;
            body->ForEachTriangle([&](MStlTriangle* t) {
                for (const MStlPoint* p : t->points) {
                    const ToolingPoint3 q{p->x, p->y, p->z};
                    const int32_t along = Coordinate(q, size_t(side - 1));
                    double& widest = along == top ? atTop : atBottom;
                    widest = std::max(widest, DistanceAcross(q, centre, side));
                    // The level is 0, so each corner has to lie exactly in one of the two end
                    // planes. A corner between them would otherwise be counted as a bottom one
                    // without notice.
                    EXPECT_TRUE(along == top || along == bottom) << side << ": " << along;
                }
            });
            EXPECT_NEAR(atTop, 200, 1.5) << side << " " << top;
            EXPECT_NEAR(atBottom, cone.bottomRadius, 1.5) << side << " " << top;
        }
}

TEST(HoleGeometry, OutlinesAndBoxes)
{
    const CorvanCore::ViewPoint view = PlainView();
    const struct {
        // The box takes bottom and top along the punch axis and position plus or minus radius
        // across it. For side 1 that is x from 10 to 50, not around the position's 100, then y 200
        // +/- 10 and z 0 +/- 10.
        uint8_t side;
        std::array<int32_t, 3> min, max;
    } boxes[] = {{1, {10, 190, -10}, {50, 210, 10}}, {2, {90, 10, -10}, {110, 50, 10}}, {3, {90, 190, 10}, {110, 210, 50}}};
    for (const auto& b : boxes) {
        MHoleCylinder cylinder;
        cylinder.side = b.side, cylinder.top = 50, cylinder.bottom = 10, cylinder.radius = 10;
        cylinder.accuracy = 1e-9; // the outline keeps its 12 segments whatever the accuracy
        cylinder.position = {100, 200, 0};
        cylinder.ProjectOutline(view);
        ASSERT_EQ(cylinder.viewOutline.size(), 24u);
        // Both rings in the part, around the punch axis at the top and the bottom.
        for (size_t k = 0; k < 24; ++k) {
            // Outline points have whole coordinates. Rounding moves a point by at most half a unit
            // per axis, about 0.71 in the plane, which the tolerance of 0.75 just covers.
            EXPECT_NEAR(DistanceAcross(cylinder.viewOutline[k], cylinder.position, b.side), 10, 0.75);
            EXPECT_EQ(Coordinate(cylinder.viewOutline[k], size_t(b.side - 1)), k < 12 ? 50 : 10) << int(b.side);
        }
        EXPECT_EQ(cylinder.boxMin, b.min) << int(b.side);
        EXPECT_EQ(cylinder.boxMax, b.max) << int(b.side);
        // ProjectOutline also sets the screen position, which for this view is the position's x
        // and y on every side.
        EXPECT_EQ(cylinder.screenPosition, (ToolingPoint2{100, 200}));
    }
    MHoleCone cone;
    cone.side = 3;
    ASSERT_TRUE(cone.SetParameters(100, 0, 0, 20, 1, 10));
    cone.ProjectOutline(view);
    ASSERT_EQ(cone.viewOutline.size(), 24u);
    // The first ring is the top one and starts at angle 0, so point 0 lies one top radius along x.
    // Point 12 opens the bottom ring in the same direction with the bottom radius.
    EXPECT_EQ(cone.viewOutline[0], (ToolingPoint3{20, 0, 100}));
    EXPECT_EQ(cone.viewOutline[12], (ToolingPoint3{cone.bottomRadius, 0, 0}));
    EXPECT_EQ(cone.boxMax, (std::array<int32_t, 3>{20, 20, 100}));

    MHoleCutBox cut;
    cut.SetParameters(5, 0, 10, 10, 0, 0, 0);
    cut.side = 3;
    cut.ProjectOutline(view);
    // Two rings of eight corners, although without chamfers the corners coincide in pairs. The
    // built mesh drops such doubles, the outline does not.
    EXPECT_EQ(cut.viewOutline.size(), 16u) << "the outline keeps every corner";
    MHoleRoundedBox rounded;
    rounded.SetParameters(5, 0, 100, 100, 10, 0, 10);
    rounded.side = 3;
    rounded.ProjectOutline(view);
    // Radius 10 with accuracy 10 gives 4 segments to the circle, one per corner. Each corner arc
    // needs both of its end points, hence 4 + 4 points a ring, at two heights.
    EXPECT_EQ(rounded.viewOutline.size(), 2u * (4 + 4));
    const std::vector<ToolingPoint2> ring = rounded.Ring(0, 0, 1);
    EXPECT_EQ(ring, (std::vector<ToolingPoint2>{{-50, -40}, {-40, -50}, {40, -50}, {50, -40},
                                                {50, 40},   {40, 50},   {-40, 50}, {-50, 40}}));
    // The plain box: its rectangle at both heights, and its box.
    MHoleBox box;
    box.width = 10, box.height = 6, box.top = 5, box.side = 3;
    box.position = {100, 200, 0};
    box.ProjectOutline(view);
    ASSERT_EQ(box.viewOutline.size(), 8u);
    // The top rectangle comes first, from its lowest corner: 100 - 5, 200 - 3, top 5. Index 6 is
    // the third corner of the bottom rectangle, diagonally opposite.
    EXPECT_EQ(box.viewOutline[0], (ToolingPoint3{95, 197, 5}));
    EXPECT_EQ(box.viewOutline[6], (ToolingPoint3{105, 203, 0}));
    EXPECT_EQ(box.boxMin, (std::array<int32_t, 3>{95, 197, 0}));
    EXPECT_EQ(box.boxMax, (std::array<int32_t, 3>{105, 203, 5}));
    EXPECT_TRUE(box.IsInsideBox(1, 3));
}

TEST(HoleGeometry, DrawsItsShapes)
{
    MHoleBox box;
    box.width = 10, box.height = 4;
    MHoleCylinder cylinder;
    cylinder.radius = 5, cylinder.side = 3, cylinder.screenPosition = {50, 60};
    MHoleCone cone;
    cone.side = 3, cone.topRadius = 5, cone.bottomRadius = 10;
    MHoleCutBox cut;
    cut.width = 10, cut.height = 10;
    // The expected numbers use a zoom of 2. The box spans 100 +/- 10 by 100 +/- 4, with one pixel
    // added right and bottom, giving 90 96 111 105. A placed cylinder gets the same extra pixel
    // (50 + 10 + 1 = 61), while the placing circles do not. The cone draws one circle per radius,
    // the top one first. The cut box takes 9 points for 8 corners, as an open polyline has to
    // return to its start.
    const struct {
        const char* what;
        std::function<void(IToolingDrawing&)> draw;
        std::vector<std::string> calls;
    } cases[] = {
        {"box", [&](IToolingDrawing& d) { box.DrawPlacingShape(d, {100, 100}); },
         {"invert", "rectangle 90 96 111 105", "end invert"}},
        {"cylinder placing", [&](IToolingDrawing& d) { cylinder.DrawPlacingShape(d, {0, 0}); },
         {"invert", "ellipse -10 -10 10 10", "end invert"}},
        {"cylinder placed", [&](IToolingDrawing& d) { cylinder.DrawInEditor(d, 255, 3); },
         {"pen 255", "ellipse 40 50 61 71", "end pen"}},
        {"cylinder on another side", [&](IToolingDrawing& d) { cylinder.DrawInEditor(d, 255, 1); }, {}},
        {"cone placing", [&](IToolingDrawing& d) { cone.DrawPlacingShape(d, {0, 0}); },
         {"invert", "ellipse -10 -10 10 10", "ellipse -20 -20 20 20", "end invert"}},
        {"cut box", [&](IToolingDrawing& d) { cut.DrawPlacingShape(d, {0, 0}); },
         {"invert", "polyline 9", "end invert"}},
    };
    for (const auto& c : cases) {
        RecordingDrawing drawing;
        drawing.zoom = 2;
        c.draw(drawing);
        EXPECT_EQ(drawing.calls, c.calls) << c.what;
    }
}
