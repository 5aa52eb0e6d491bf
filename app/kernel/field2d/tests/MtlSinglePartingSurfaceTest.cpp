// Sides of parting surfaces, and the triangulation of contour sets with holes.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>
#include "kernel/field2d/M2dContourTriangulation.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"

namespace {

// A ring through the points, each on the field's integral point there.
MtlSingleBorderContour* Ring(MtlSinglePartingBorder& b, M2dField& f, std::initializer_list<std::pair<int, int>> pts,
                             uint8_t group = 0)
{
    MtlSingleBorderContour* c = b.AddContour();
    c->group = group;
    for (const auto& [x, y] : pts) {
        MtlSinglePartingBorderElement e;
        e.fieldPoint = f.FindOrAddPoint(x, y, 0, 0);
        c->AddPoint(e, x, y);
    }
    return c;
}

// Adds up signed areas, half the cross product of two sides, so a clockwise triple counts negative
// and callers negate the sum. For (0, 0), (0, 10), (10, 0) the cross product is 0 * 0 - 10 * 10 =
// -100 and the area -50. Triangles turned opposite ways cancel out.
double TriplesArea(const M2dField& f, const std::vector<uint32_t>& t)
{
    double sum = 0;
    // Adding 2 to i, rather than taking 2 from the size, keeps an empty list from wrapping the
    // unsigned size round to a huge bound; a trailing part of a triple is ignored.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const M2dFieldPoint &a = f.Point(t[i]), &b = f.Point(t[i + 1]), &c = f.Point(t[i + 2]);
        sum += ((b.GetX() - a.GetX()) * (c.GetY() - a.GetY()) - (b.GetY() - a.GetY()) * (c.GetX() - a.GetX())) / 2;
    }
    return sum;
}

} // namespace

TEST(ContourTriangulation, CasesOfTheContourSet)
{
    M2dField f;
    {
        SCOPED_TRACE("one clockwise triangle: the ring's first three points in order");
        MtlSinglePartingBorder b;
        Ring(b, f, {{0, 0}, {0, 10}, {10, 0}});
        const auto t = TriangulateContourSet(b);
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[0].fieldPoint, f.FindPoint(0, 0));
        EXPECT_EQ(t[1].fieldPoint, f.FindPoint(0, 10));
        EXPECT_EQ(t[2].fieldPoint, f.FindPoint(10, 0));
    }
    {
        SCOPED_TRACE("a square with a square hole of its group");
        MtlSinglePartingBorder b;
        Ring(b, f, {{0, 0}, {0, 30}, {30, 30}, {30, 0}});
        Ring(b, f, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}); // counter-clockwise
        // The merge works on the border in place. Joining the hole takes a bridge walked both
        // ways, which repeats the point at each end: 4 outer points, 4 hole points and 2 repeats
        // make the 10 expected in the one contour that is left.
        contourtri::MergeHolesIntoContours(b);
        ASSERT_EQ(b.contourCount, 1u);
        EXPECT_EQ(b.head->pointCount, 10u);
        // A second, unmerged border is needed since the first one has already lost its hole
        // contour. Here the whole path runs, merge included: a contour of 10 points gives 10 - 2 =
        // 8 triangles.
        MtlSinglePartingBorder again;
        Ring(again, f, {{0, 0}, {0, 30}, {30, 30}, {30, 0}});
        Ring(again, f, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
        const std::vector<uint32_t> t = TriangulateSingleBorder(again);
        EXPECT_EQ(t.size(), 8u * 3);
        EXPECT_DOUBLE_EQ(-TriplesArea(f, t), 900.0 - 100.0); // clockwise triangles
        EXPECT_EQ(again.contourCount, 2u); // the border given is left alone
    }
    {
        SCOPED_TRACE("a hole of another group stays a contour of its own");
        MtlSinglePartingBorder b;
        // The rings are those of the block before; the group alone must keep them apart. After the
        // merge, outer is 1 for the clockwise ring and 0 for the other, and each is cut on its own
        // into 2 triangles.
        Ring(b, f, {{0, 0}, {0, 30}, {30, 30}, {30, 0}}, 0);
        Ring(b, f, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 1);
        contourtri::MergeHolesIntoContours(b);
        EXPECT_EQ(b.contourCount, 2u);
        EXPECT_EQ(b.head->outer, 1);
        EXPECT_EQ(b.tail->outer, 0);
        const auto t = TriangulateContourSet(b);
        EXPECT_EQ(t.size(), 4u * 3);
    }
    {
        SCOPED_TRACE("an L shape with a collinear point");
        MtlSinglePartingBorder b;
        // The last point, (10, 0), lies in the middle of the bottom side. It still counts as a
        // corner, so 7 points give 5 triangles; the area is 10 * 20 for the upright part plus 10 *
        // 10 for the foot.
        Ring(b, f, {{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}, {10, 0}});
        std::vector<uint32_t> t = TriangulateSingleBorder(b);
        EXPECT_EQ(t.size(), 5u * 3);
        EXPECT_DOUBLE_EQ(-TriplesArea(f, t), 300.0);
    }
    {
        SCOPED_TRACE("contours of two points or fewer");
        MtlSinglePartingBorder b;
        Ring(b, f, {{0, 0}, {0, 20}});
        Ring(b, f, {{5, 5}});
        EXPECT_TRUE(TriangulateContourSet(b).empty());
    }
}

// Each hole joins the contour that holds it, through whatever lies to its left.
TEST(ContourTriangulation, HolesJoinTheContourAroundThem)
{
    using Rings = std::vector<std::vector<std::pair<int, int>>>;
    // Clockwise (y upwards) for outer rings, counter-clockwise for holes.
    const auto cw = [](int x0, int y0, int x1, int y1) {
        return std::vector<std::pair<int, int>>{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    };
    const auto ccw = [](int x0, int y0, int x1, int y1) {
        return std::vector<std::pair<int, int>>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    // The expected counts follow from the rings: n outer points, h holes and m hole points make
    // one contour of n + m + 2h points, and two triangles fewer than that. The first case has two
    // such contours, each with 4 + 4 + 2 - 2 = 8 triangles.
    struct Case {
        const char* name;
        uint32_t contoursLeft;
        size_t triangles;
        double area; // of the clockwise triangles, holes taken away
        Rings rings;
    };
    // The row of holes is listed out of order (70, 10, 50, 30), so the result must not depend on
    // the order of the list. The ring outside the outer contour keeps its own direction, so its 2
    // triangles count against the area: 900 - 100.
    const Case cases[] = {
        {"an island with a hole inside a hole", 2, 16, 10000 - 6400 + 3600 - 1600,
         {cw(0, 0, 100, 100), ccw(10, 10, 90, 90), cw(20, 20, 80, 80), ccw(30, 30, 70, 70)}},
        {"the island listed before the hole around it", 2, 16, 10000 - 6400 + 3600 - 1600,
         {cw(20, 20, 80, 80), ccw(30, 30, 70, 70), cw(0, 0, 100, 100), ccw(10, 10, 90, 90)}},
        {"a row of holes, each seeing only the one before it", 1, 4 + 16 + 8 - 2, 2000 - 4 * 50,
         {cw(0, 0, 100, 20), ccw(70, 5, 75, 15), ccw(10, 5, 15, 15), ccw(50, 5, 55, 15), ccw(30, 5, 35, 15)}},
        {"a hole level with the outer corners", 1, 4 + 8 + 4 - 2, 900 - 100 - 60,
         {cw(0, 0, 30, 30), ccw(10, 10, 20, 20), ccw(22, 10, 28, 20)}},
        {"a hole outside the outer contour stays a contour of its own", 2, 4, 900 - 100,
         {cw(0, 0, 30, 30), ccw(50, 50, 60, 60)}},
    };
    M2dField f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Merging changes its border, so the same rings go into two: merged shows how many
        // contours are left, whole goes through the full triangulation from an untouched start.
        MtlSinglePartingBorder merged, whole;
        for (const auto& r : c.rings) {
            for (MtlSinglePartingBorder* b : {&merged, &whole}) {
                MtlSingleBorderContour* contour = b->AddContour();
                for (const auto& [x, y] : r) {
                    MtlSinglePartingBorderElement e;
                    e.fieldPoint = f.FindOrAddPoint(x, y, 0, 0);
                    contour->AddPoint(e, x, y);
                }
            }
        }
        contourtri::MergeHolesIntoContours(merged);
        EXPECT_EQ(merged.contourCount, c.contoursLeft);
        const std::vector<uint32_t> t = TriangulateSingleBorder(whole);
        EXPECT_EQ(t.size(), 3 * c.triangles);
        EXPECT_DOUBLE_EQ(-TriplesArea(f, t), c.area);
    }
}

// Rings as a refined border has them (long straight runs of points), and degenerate ones:
// every ring still gives n - 2 triangles.
TEST(ContourTriangulation, StraightRunsAndDegenerateRings)
{
    // A square's sides from (x0, y0) to (x0 + size, y0 + size) with `per` points each,
    // clockwise (y upwards) or not.
    const auto refined = [](int x0, int y0, int size, int per, bool clockwise) {
        const int corners[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
        std::vector<std::pair<int, int>> ring;
        for (int side = 0; side < 4; ++side)
            for (int k = 0; k < per; ++k) {
                // k stops short of per, leaving the end corner to the next side, so no point comes
                // twice. Multiplying before dividing keeps the integer steps even: size 1000 with
                // 250 points a side gives 0, 4, 8 and so on up to 996.
                const int* a = corners[side];
                const int* b = corners[side + 1];
                ring.emplace_back(x0 + size * a[0] + (b[0] - a[0]) * size * k / per,
                                  y0 + size * a[1] + (b[1] - a[1]) * size * k / per);
            }
        if (!clockwise)
            std::reverse(ring.begin(), ring.end());
        return ring;
    };
    struct Case {
        const char* name;
        size_t triangles;
        double area; // taken from the clockwise triangles; counter-clockwise ones add to it
        bool allClockwise;
        std::vector<std::vector<std::pair<int, int>>> rings;
    };
    // The refined holes have 4 * 60 = 240 points each, so the second case expects 1000 + 480 + 4 -
    // 2 = 1482 triangles. In the third, (0, 10) is listed twice, and 5 points still give 3
    // triangles. The last ring covers 100 plus a peak of 10 * 2 / 2, and its triangles keep the
    // ring's turn, hence -110.
    const Case cases[] = {
        {"a refined square", 998, 1e6, true, {refined(0, 0, 1000, 250, true)}},
        {"a refined square with refined holes", 1000 + 480 + 4 - 2, 1e6 - 2 * 9e4, true,
         {refined(0, 0, 1000, 250, true), refined(100, 100, 300, 60, false), refined(600, 500, 300, 60, false)}},
        {"a zero-length edge", 3, 100, true, {{{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}}}},
        {"a counter-clockwise ring alone", 3, -110, false, {{{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M2dField f;
        MtlSinglePartingBorder b;
        for (const auto& r : c.rings) {
            MtlSingleBorderContour* contour = b.AddContour();
            for (const auto& [x, y] : r) {
                MtlSinglePartingBorderElement e;
                e.fieldPoint = f.FindOrAddPoint(x, y, 0, 0);
                contour->AddPoint(e, x, y);
            }
        }
        const std::vector<uint32_t> t = TriangulateSingleBorder(b);
        ASSERT_EQ(t.size(), 3 * c.triangles);
        double clockwise = 0;
        bool turnedOver = false;
        for (size_t i = 0; i < t.size(); i += 3) {
            // Each triangle is measured alone, since in one sum a triangle turned over could hide
            // behind the others.
            const std::vector<uint32_t> one(t.begin() + long(i), t.begin() + long(i) + 3);
            const double a = TriplesArea(f, one);
            // Strictly above 0: a triangle without area, as the doubled point gives, does not
            // count as turned over.
            turnedOver |= a > 0;
            clockwise -= a;
        }
        EXPECT_DOUBLE_EQ(clockwise, c.area);
        EXPECT_EQ(!turnedOver, c.allClockwise);
    }
}

// The ear test's quick comparison of two turns answers as the exact turns do: also for
// corners a rounding apart, straight on or back, with a zero-length leg, and at the ends
// of the coordinates' range, where it leaves the answer to the exact turns.
TEST(ContourTriangulation, QuickTurnComparisonAnswersAsTheExactTurns)
{
    struct Pt {
        double x, y;
    };
    // The reference answer: the first turn is not zero and lies strictly below the second. Equal
    // turns give false, and so does a first turn of exactly 0, however large the second is.
    const auto exact = [](const Pt& o1, const Pt& a1, const Pt& b1, const Pt& o2, const Pt& a2, const Pt& b2) {
        const double t1 = contourtri::Turn(&o1, &a1, &b1);
        return t1 != 0 && t1 < contourtri::Turn(&o2, &a2, &b2);
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    // A cross product of two legs grows with the square of the scale: at 1e130 it is near 1e260,
    // at 1e-70 near 1e-140. Both still fit a double, though squaring the larger would not.
    for (const double scale : {1.0, 1e7, 1e-50, 1e-70, 1e110, 1e130}) {
        for (int k = 0; k < 4000; ++k) {
            const Pt o{unit(random) * scale, unit(random) * scale};
            const Pt a{unit(random) * scale, unit(random) * scale};
            Pt b{unit(random) * scale, unit(random) * scale};
            // The second corner: the first one's far leg nudged by a few units in the last
            // place, or put straight on, straight back, or onto the corner itself.
            Pt b2 = b;
            // nextafter aims at 2 * b.x, so x moves away from zero whatever its sign. Case 1
            // mirrors a through o, so the legs point opposite ways up to rounding. The default
            // leaves b2 equal to b, and neither turn is below the other.
            switch (k % 5) {
            case 0: b2 = {std::nextafter(b.x, 2 * b.x), b.y}; break;
            case 1: b2 = {o.x + (o.x - a.x), o.y + (o.y - a.y)}; break;
            case 2: b2 = a; break;
            case 3: b2 = o; break;
            default: break;
            }
            if (k % 7 == 0)
                b = b2;
            // The comparison is not symmetric, so each pair is asked both ways round.
            for (const auto& [first, second] : {std::pair{b, b2}, std::pair{b2, b}}) {
                EXPECT_EQ(contourtri::TurnNonzeroAndBelow(&o, &a, &first, &o, &a, &second),
                          exact(o, a, first, o, a, second))
                    << scale << " " << k;
            }
        }
    }
}

// Crossing points on one mesh edge lie exactly on one line while their doubles turn a
// little either way. Given the points' exact values the clipper never cuts such a
// straight corner: every piece has area, turns clockwise, and the pieces cover the ring.
TEST(ContourTriangulation, ExactPointsNeverCutAStraightCorner)
{
    // The numerators must rise and stay below the denominator, since the points join the ring in
    // that order from a to b; a swap would make the line double back on itself.
    const struct {
        int64_t ax, ay, bx, by; // the line's ends
        int64_t denominator;
        std::vector<int64_t> along; // numerators of the points between its ends
    } cases[] = {
        {-1042, 667, 1424, 775, 1035559, {44231, 244270, 1013356}},
        {-1335, 883, 1346, 822, 1032312, {357808, 883070, 1005059}},
    };
    for (const auto& tc : cases) {
        M2dField f;
        const M2dFieldPointValue a = M2dFieldPointValue::Integral(tc.ax, tc.ay),
                                 b = M2dFieldPointValue::Integral(tc.bx, tc.by);
        // Clockwise: down the right, along the bottom, up the left, then along the line
        // from a to b through its points.
        std::vector<uint32_t> ring = {f.FindOrAddPointValue(b), f.FindOrAddPoint(900, -800, 0, 0),
                                      f.FindOrAddPoint(-900, -800, 0, 0), f.FindOrAddPointValue(a)};
        // Each point lies at k / denominator of the way from a to b. For 44231 / 1035559, about
        // 0.0427, that is close to (-936.7, 671.6), a position no pair of doubles holds exactly.
        for (const int64_t k : tc.along)
            ring.push_back(f.FindOrAddPointValue(EdgePositionPoint(a, b, k, tc.denominator)));
        MtlSinglePartingBorder border;
        MtlSingleBorderContour* c = border.AddContour();
        long double area = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            MtlSinglePartingBorderElement e;
            e.fieldPoint = ring[i];
            // The contour itself gets the coordinates as doubles; the exact ones reach the clipper
            // through the lookup below, by field point.
            c->AddPoint(e, f.Point(ring[i]).GetX(), f.Point(ring[i]).GetY());
            const M2dFieldPointValue p = f.Point(ring[i]).Value(), q = f.Point(ring[(i + 1) % ring.size()]).Value();
            // The shoelace sum comes out negative for this clockwise ring, as does the sum over
            // the pieces, so the two are compared without a change of sign.
            area += (p.X() * q.Y() - q.X() * p.Y()) / 2;
        }
        std::vector<MtlSinglePartingBorderElement> pieces;
        contourtri::TriangulateContour(*c, pieces, contourtri::WithExactPoints([&f](const MtlSingleBorderPoint* p) {
            return f.Point(p->data.fieldPoint).Value();
        }));
        ASSERT_EQ(pieces.size(), 3 * (ring.size() - 2)) << tc.denominator;
        long double covered = 0;
        for (size_t i = 0; i + 2 < pieces.size(); i += 3) {
            const M2dFieldPointValue p = f.Point(pieces[i].fieldPoint).Value(),
                                     q = f.Point(pieces[i + 1].fieldPoint).Value(),
                                     r = f.Point(pieces[i + 2].fieldPoint).Value();
            // -1 is a clockwise turn by the exact values. 0 would mean that three points of the
            // line were cut off as a piece without area, which the total below could not show.
            EXPECT_EQ(SideOfLine(p, q, r), -1) << tc.denominator << ": piece " << i / 3;
            covered += ((q.X() - p.X()) * (r.Y() - p.Y()) - (q.Y() - p.Y()) * (r.X() - p.X())) / 2;
        }
        EXPECT_NEAR(double(covered), double(area), 1e-9 * std::fabs(double(area))) << tc.denominator;
    }
}

TEST(MtlSinglePartingSurface, FlatFillAndReset)
{
    M2dField half(nullptr, FIELD_KIND_LOWER);
    MtlSinglePartingSurface* side = half.SingleSurfaces().AddSide();
    EXPECT_EQ(side->GetField(), &half);
    Ring(*side, half, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    // FlatFill cuts the contour into 4 - 2 = 2 triangles and gives each a single record at height
    // 0. The argument comes back as the record's facing, and source names the side it belongs to.
    side->FlatFill(1);
    ASSERT_EQ(side->Triangles().size(), 2u);
    for (const M2dFieldTriangle& t : side->Triangles()) {
        ASSERT_EQ(t.zdata.size(), 1u);
        EXPECT_EQ(t.zdata[0].z[0], 0);
        EXPECT_EQ(t.zdata[0].z[1], 0);
        EXPECT_EQ(t.zdata[0].z[2], 0);
        EXPECT_EQ(t.zdata[0].facing, 1);
        EXPECT_EQ(t.zdata[0].origin, 2);
        EXPECT_EQ(t.zdata[0].source, side);
    }
    // Its record in a field triangle that a part record shares: only the record goes.
    const uint32_t a = half.FindPoint(0, 0), b = half.FindPoint(0, 10), c = half.FindPoint(10, 0);
    const uint32_t shared = half.GetOrCreateTriangle(a, b, c, true);
    M2dFieldZData part;
    part.z[0] = part.z[1] = part.z[2] = 5;
    half.Triangle(shared).zdata.Insert(part);
    // Insert tells where the record ended up. That index goes into FieldRecords with the
    // triangle's, so the side can find its record again; taking 1 for granted would tie the test
    // to the insertion order.
    const uint32_t k = half.Triangle(shared).zdata.Insert(side->Triangles()[0].zdata[0]);
    side->FieldRecords().push_back({shared, k});
    // This triangle holds nothing but the side's record, so Reset must remove the triangle as
    // well; that leaves the count at 1.
    const uint32_t alone = half.GetOrCreateTriangle(b, half.FindPoint(10, 10), c, true);
    half.Triangle(alone).zdata.Insert(side->Triangles()[1].zdata[0]);
    side->FieldRecords().push_back({alone, 0});
    side->Reset();
    EXPECT_TRUE(side->Triangles().empty());
    EXPECT_TRUE(side->FieldRecords().empty());
    EXPECT_EQ(half.GetTriangleCount(), 1u);
    ASSERT_EQ(half.Triangle(shared).zdata.size(), 1u);
    EXPECT_EQ(half.Triangle(shared).zdata[0].origin, 0);

    MtlSinglePartingSurface* other = half.SingleSurfaces().AddSide();
    // Filling again without a new ring works because Reset dropped the triangles but kept the
    // contour.
    side->FlatFill(0);
    // The triangles move rather than being copied: side ends up empty, and source in the records
    // is changed to the new owner.
    other->TakeTrianglesFrom(*side);
    EXPECT_TRUE(side->Triangles().empty());
    ASSERT_EQ(other->Triangles().size(), 2u);
    EXPECT_EQ(other->Triangles()[0].zdata[0].source, other);
    half.SingleSurfaces().RemoveSide(other);
    half.SingleSurfaces().RemoveSide(other); // not in the list any more: nothing
    EXPECT_EQ(half.SingleSurfaces().size(), 1u);
}

TEST(MtlSinglePartingSurface, ContoursFromTheRootAndBounds)
{
    M2dField root;
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    MtlSinglePartingBorder& lines = root.GetBorder();
    MtlSingleBorderContour* c = Ring(lines, root, {{-30, 5}, {-30, 9}, {-10, 9}, {-10, 5}});
    root.Point(c->head->data.fieldPoint).SetClass(FIELD_POINT_RIM);
    MtlSinglePartingSurface* side = lower.SingleSurfaces().AddSide();
    EXPECT_GT(side->XMin(), side->XMax()); // a new side has no box
    // The contour belongs to root, but the side works in lower. Its 4 points are made anew in
    // lower, class included, and the copied elements refer to those; an index from root would mean
    // nothing there.
    side->AppendContour(root, *c);
    EXPECT_EQ(side->XMax(), -10.0); // negative, from the most negative double
    EXPECT_EQ(side->XMin(), -30.0);
    EXPECT_EQ(lower.GetPointCount(), 4u);
    EXPECT_EQ(lower.Point(side->head->head->data.fieldPoint).GetClass(), FIELD_POINT_RIM);
    EXPECT_EQ(lower.Point(side->head->head->data.fieldPoint).Value(), root.Point(c->head->data.fieldPoint).Value());
    side->ComputeBounds();
    EXPECT_EQ(side->YMax(), 9.0);

    MtlSinglePartingSurface copy(nullptr);
    // The copy starts without a field and takes over side's. It gets contour objects of its own
    // instead of sharing side's.
    copy.AssignFrom(*side);
    EXPECT_EQ(copy.GetField(), &lower);
    EXPECT_EQ(copy.contourCount, 1u);
    EXPECT_NE(copy.head, side->head);
}

TEST(MtlSinglePartingSurface, BoxOverlap)
{
    M2dField f;
    auto side = [&f](int x0, int y0, int x1, int y1, bool box) {
        auto s = std::make_unique<MtlSinglePartingSurface>(&f);
        Ring(*s, f, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
        s->ComputeBounds();
        s->SetBoxSide(box);
        return s;
    };
    struct Case {
        const char* name;
        std::unique_ptr<MtlSinglePartingSurface> a, b;
        double expected;
    };
    // In the second case the shared 10 by 10 is 100, half of the larger box's 200. Touching boxes
    // share an edge but no area. Equal boxes with different flags still count as 0, and so does a
    // box of zero width.
    Case cases[] = {
        {"identical", side(0, 0, 10, 10, false), side(0, 0, 10, 10, false), 1.0},
        {"inside one twice its size", side(0, 0, 10, 10, false), side(0, 0, 20, 10, false), 0.5},
        {"touching along an edge", side(0, 0, 10, 10, false), side(10, 0, 20, 10, false), 0.0},
        {"box flags differ", side(0, 0, 10, 10, true), side(0, 0, 10, 10, false), 0.0},
        {"no area", side(0, 0, 0, 10, false), side(0, 0, 10, 10, false), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BoxOverlap(*c.a, *c.b), c.expected) << c.name;
}

TEST(MtlSinglePartingSurface, ALentTriangleGoesBackToItsSide)
{
    M2dField half(nullptr, FIELD_KIND_UPPER);
    MtlSinglePartingSurface* side = half.SingleSurfaces().AddSide();
    const uint32_t a = half.FindOrAddPoint(0, 0, 0, 0), b = half.FindOrAddPoint(0, 10, 0, 0);
    const uint32_t c = half.FindOrAddPoint(10, 0, 0, 0);
    const uint32_t t = half.GetOrCreateTriangle(a, b, c, false);
    M2dFieldZData z;
    z.origin = 2;
    z.source = side;
    half.Triangle(t).zdata.Insert(z);
    // Removing the triangle from the field must not lose it for the side: it is put back among
    // side's triangles with its corners in the same order, so b is still corner 1.
    half.RemoveTriangle(t);
    EXPECT_EQ(half.GetTriangleCount(), 0u);
    ASSERT_EQ(side->Triangles().size(), 1u);
    EXPECT_EQ(side->Triangles()[0].corners[1], b);
}

TEST(ContourTriangulation, LargeNoisyRingsWithHolesAreCoveredExactly)
{
    // Rings of more points than are scanned whole: the crossing tests go through the grid.
    for (const auto& [points, holes] : {std::pair{300, 0}, std::pair{300, 3}, std::pair{2000, 9}}) {
        std::mt19937 random{uint32_t(points + holes)};
        // No field is used here: a point's fieldPoint is simply its index in at, shared by all
        // rings.
        std::vector<std::pair<double, double>> at;
        MtlSinglePartingBorder border;
        // Coordinates are whole numbers of at most about 1.1e6, so products stay near 1e12 and the
        // sums far below 2^53, where doubles hold integers exactly. That is why the areas can be
        // compared so strictly.
        double twiceArea = 0;
        const auto ring = [&](double cx, double cy, double r, int n, bool clockwise) {
            std::uniform_real_distribution<double> noise(-0.1 * r, 0.1 * r);
            MtlSingleBorderContour* c = border.AddContour();
            std::vector<std::pair<double, double>> made;
            for (int k = 0; k < n; ++k) {
                // The angle only ever moves on, while the radius jumps by up to a tenth, so the
                // ring is jagged but does not cross itself. A negative angle makes it clockwise.
                const double a = (clockwise ? -1.0 : 1.0) * 2 * M_PI * k / n, rr = r + noise(random);
                made.emplace_back(std::round(cx + rr * std::cos(a)), std::round(cy + rr * std::sin(a)));
                MtlSinglePartingBorderElement e;
                e.fieldPoint = uint32_t(at.size());
                at.push_back(made.back());
                c->AddPoint(e, made.back().first, made.back().second);
            }
            double a = 0;
            for (size_t k = 0; k < made.size(); ++k) {
                const auto& p = made[k];
                const auto& q = made[(k + 1) % made.size()];
                a += p.first * q.second - q.first * p.second;
            }
            // The shoelace sum is negative for a clockwise ring, so -a adds the outer area, while
            // a hole always takes its area away.
            twiceArea += clockwise ? -a : -std::fabs(a);
        };
        ring(0, 0, 1e6, points, true);
        // Hole centres lie on a 3 by 3 grid, 3e5 apart. With a radius of at most 8.8e4 the holes
        // neither touch one another nor reach the outer ring, which stays about 9e5 or more from
        // the middle.
        for (int h = 0; h < holes; ++h)
            ring((h % 3 - 1) * 3e5, (h / 3 - 1) * 3e5, 8e4, points / 10, false);
        const auto corners = TriangulateContourSet(border);
        // With 2000 points and 9 holes of 200 points, that is 2000 + 1800 + 18 - 2 = 3816
        // triangles.
        ASSERT_EQ(corners.size(), 3u * size_t(points + points / 10 * holes + 2 * holes - 2)) << points << " " << holes;
        double covered = 0;
        for (size_t t = 0; t < corners.size(); t += 3) {
            const auto& a = at[corners[t].fieldPoint];
            const auto& b = at[corners[t + 1].fieldPoint];
            const auto& c = at[corners[t + 2].fieldPoint];
            const double twice = (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
            EXPECT_LE(twice, 0) << "every triangle clockwise";
            covered -= twice;
        }
        EXPECT_DOUBLE_EQ(covered, twiceArea) << points << " " << holes;
    }
}

// Refined rectangles with holes in random cells of a grid: many holes level with one
// another and with the outer corners, and long straight runs everywhere.
TEST(ContourTriangulation, RandomHolesInAGridAreCoveredExactly)
{
    std::mt19937 random{7};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // An inset of at most 8 on each side leaves a hole at least 60 - 16 = 44 wide, so with up
        // to 6 pieces a side no two of its points fall together. Insets of at least 1 keep holes
        // off the outline and off each other.
        std::uniform_int_distribution<int> per(1, 6), cells(1, 6), inset(1, 8);
        M2dField f;
        MtlSinglePartingBorder border;
        double area = 0;
        size_t points = 0, holes = 0;
        // Sides of (x0, y0)-(x1, y1), each cut into `per` pieces; clockwise or not.
        const auto rectangle = [&](int x0, int y0, int x1, int y1, bool clockwise) {
            const int corners[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
            std::vector<std::pair<int, int>> ring;
            for (int side = 0; side < 4; ++side) {
                const int n = per(random);
                for (int k = 0; k < n; ++k)
                    ring.emplace_back(corners[side][0] + (corners[side + 1][0] - corners[side][0]) * k / n,
                                      corners[side][1] + (corners[side + 1][1] - corners[side][1]) * k / n);
            }
            if (!clockwise)
                std::reverse(ring.begin(), ring.end());
            MtlSingleBorderContour* c = border.AddContour();
            for (const auto& [x, y] : ring) {
                MtlSinglePartingBorderElement e;
                e.fieldPoint = f.FindOrAddPoint(x, y, 0, 0);
                c->AddPoint(e, x, y);
            }
            points += ring.size();
            area += (clockwise ? 1.0 : -1.0) * double(x1 - x0) * double(y1 - y0);
        };
        const int nx = cells(random), ny = cells(random), cell = 60;
        rectangle(0, 0, nx * cell, ny * cell, true);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                if (random() % 2) {
                    rectangle(i * cell + inset(random), j * cell + inset(random), (i + 1) * cell - inset(random),
                              (j + 1) * cell - inset(random), false);
                    ++holes;
                }
        const std::vector<uint32_t> t = TriangulateSingleBorder(border);
        // All holes lie in the one outer ring, so a single merged contour is left. Without holes
        // and with one piece per side it is 4 points and 2 triangles.
        ASSERT_EQ(t.size(), 3 * (points + 2 * holes - 2));
        double covered = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            const double a = -TriplesArea(f, {t[i], t[i + 1], t[i + 2]});
            ASSERT_GE(a, 0) << "a triangle turned over";
            covered += a;
        }
        EXPECT_DOUBLE_EQ(covered, area);
    }
}
