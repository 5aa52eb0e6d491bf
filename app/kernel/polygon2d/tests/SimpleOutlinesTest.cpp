// Outlines the 2D kernel gives back are simple: checked here by a segment-crossing test of
// its own (sort and sweep over integer boxes, exact orientations) on the results of
// booleans and offsets of random polygon pairs, with and without the default clean-up, and
// compared with the exact result: every point within a unit of the exact outline.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include "PolygonBooleanSupport.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "kernel/polygon2d/M2dGraphBorderConvert.h"
#include "kernel/polygon2d/M2dOffsetter.h"

using namespace booltest;

namespace {

using i128 = __int128;

struct Seg {
    int64_t x0, y0, x1, y1;
    uint32_t contour, index, count;
};

int Orient(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy)
{
    const i128 v = i128(bx - ax) * (cy - ay) - i128(by - ay) * (cx - ax);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// What is wrong with the outline, or "" when its contours are simple: no zero-length edge,
// no edge folding back onto the previous one, no two edges crossing or overlapping (they
// may share points).
std::string Fault(const MIntBorder& border)
{
    std::vector<Seg> segs;
    uint32_t ci = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next, ++ci) {
        const std::vector<XY> p = PointsOf(c);
        const uint32_t n = uint32_t(p.size());
        if (!c->closed)
            return "an open contour";
        if (n < 3)
            return "a contour of " + std::to_string(n) + " points";
        for (uint32_t i = 0; i < n; ++i) {
            const XY a = p[i], b = p[(i + 1) % n], q = p[(i + 2) % n];
            if (a == b)
                return "a zero-length edge";
            if (Orient(a.first, a.second, b.first, b.second, q.first, q.second) == 0 &&
                (int64_t(b.first) - a.first) * (int64_t(q.first) - b.first) +
                        (int64_t(b.second) - a.second) * (int64_t(q.second) - b.second) <
                    0)
                return "a contour folding back at " + std::to_string(b.first) + "," + std::to_string(b.second);
            segs.push_back({a.first, a.second, b.first, b.second, ci, i, n});
        }
    }
    std::sort(segs.begin(), segs.end(),
              [](const Seg& a, const Seg& b) { return std::min(a.x0, a.x1) < std::min(b.x0, b.x1); });
    for (size_t i = 0; i < segs.size(); ++i) {
        const Seg& s = segs[i];
        const int64_t sMaxX = std::max(s.x0, s.x1);
        for (size_t j = i + 1; j < segs.size() && std::min(segs[j].x0, segs[j].x1) <= sMaxX; ++j) {
            const Seg& t = segs[j];
            if (std::max(s.y0, s.y1) < std::min(t.y0, t.y1) || std::max(t.y0, t.y1) < std::min(s.y0, s.y1))
                continue;
            const int o1 = Orient(s.x0, s.y0, s.x1, s.y1, t.x0, t.y0), o2 = Orient(s.x0, s.y0, s.x1, s.y1, t.x1, t.y1);
            const int o3 = Orient(t.x0, t.y0, t.x1, t.y1, s.x0, s.y0), o4 = Orient(t.x0, t.y0, t.x1, t.y1, s.x1, s.y1);
            const std::string where = " near " + std::to_string(s.x0) + "," + std::to_string(s.y0);
            if (o1 * o2 < 0 && o3 * o4 < 0)
                return "two edges cross" + where;
            if (o1 == 0 && o2 == 0) {
                // Collinear: an overlap of positive length?
                const bool onX = s.x0 != s.x1;
                const int64_t a0 = onX ? s.x0 : s.y0, a1 = onX ? s.x1 : s.y1;
                const int64_t b0 = onX ? t.x0 : t.y0, b1 = onX ? t.x1 : t.y1;
                if (std::min(std::max(a0, a1), std::max(b0, b1)) > std::max(std::min(a0, a1), std::min(b0, b1)))
                    return "two edges overlap" + where;
            }
        }
    }
    return "";
}

double Distance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The largest distance of a result point from the exact outline (which the boolean gives
// before anything is rounded).
double FarthestFromExact(const MIntBorder& result, const MDoubleBorder& exact)
{
    struct E {
        double ax, ay, bx, by;
    };
    std::vector<E> edges;
    for (const MDoubleBorderContour* c = exact.head; c; c = c->next) {
        const MDoubleBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MDoubleBorderContour::Next(p)) {
            const MDoubleBorderPoint* q = MDoubleBorderContour::Next(p);
            edges.push_back({p->x, p->y, q->x, q->y});
        }
    }
    // Some hundreds of the result's points, spread over all of it.
    std::vector<XY> points;
    for (const MIntBorderContour* c = result.head; c; c = c->next)
        for (const XY& p : PointsOf(c))
            points.push_back(p);
    const size_t step = std::max<size_t>(1, points.size() / 400);
    double worst = 0;
    for (size_t k = 0; k < points.size(); k += step) {
        const XY p = points[k];
        double best = 1e300;
        for (const E& e : edges)
            best = std::min(best, Distance(p.first, p.second, e.ax, e.ay, e.bx, e.by));
        worst = std::max(worst, best);
    }
    return worst;
}

std::vector<XY> Star(std::mt19937& rng, int spikes, double cx, double cy, double inner, double outer)
{
    std::uniform_real_distribution<double> turn(0, 2 * M_PI), jitter(0.7, 1.0);
    const double a0 = turn(rng);
    std::vector<XY> v;
    for (int k = 0; k < 2 * spikes; ++k) {
        const double a = a0 - M_PI * k / spikes; // clockwise
        const double r = (k % 2 ? inner : outer) * jitter(rng);
        v.push_back({int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a)))});
    }
    return v;
}

// A clockwise 1000-gon (or n-gon): a wavy circle with a little noise, of `waves` waves.
std::vector<XY> Wavy(std::mt19937& rng, int n, double cx, double cy, double r, int waves)
{
    std::uniform_real_distribution<double> noise(-40, 40);
    std::vector<XY> v;
    for (int k = 0; k < n; ++k) {
        const double a = -2 * M_PI * k / n, rr = r * (1 + 0.08 * std::sin(waves * a)) + noise(rng);
        v.push_back({int32_t(std::lround(cx + rr * std::cos(a))), int32_t(std::lround(cy + rr * std::sin(a)))});
    }
    return v;
}

using Rings = std::vector<std::vector<XY>>;

// n by n squares of side a at pitch p, turned by an angle about (cx, cy).
void AddGrid(Rings& b, int n, double a, double pitch, double angle, double cx, double cy)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            std::vector<XY> ring;
            for (auto [u, v] : {std::pair{0.0, 0.0}, {0.0, a}, {a, a}, {a, 0.0}}) {
                const double x = (i - n / 2.0) * pitch + u, y = (j - n / 2.0) * pitch + v;
                ring.push_back({int32_t(std::lround(cx + c * x - s * y)), int32_t(std::lround(cy + s * x + c * y))});
            }
            b.push_back(ring);
        }
}

struct Pair {
    std::string name;
    Rings a, b;
};

void Fill(MIntBorder& border, const Rings& rings)
{
    for (const std::vector<XY>& r : rings)
        AddRing(border, r);
}

std::vector<Pair> Pairs()
{
    std::mt19937 rng(8686);
    std::vector<Pair> pairs;
    for (int round = 0; round < 2; ++round) {
        // Two wavy 1000-gons over one another, crossing along their outlines; the second
        // with a 1000-gon hole.
        pairs.push_back({"1000-gons " + std::to_string(round), {}, {}});
        pairs.back().a.push_back(Wavy(rng, 1000, 50000, 50000, 40000, 7 + round));
        pairs.back().b.push_back(Wavy(rng, 1000, 52000, 47000, 39000, 11));
        pairs.back().b.push_back(Reversed(Wavy(rng, 1000, 51000, 49000, 20000, 5)));
    }
    // Two random 200-gons, crossing themselves and each other everywhere.
    pairs.push_back({"random 200-gons", {}, {}});
    pairs.back().a.push_back(RandomPolygon(rng, 200, 0, 0, 100000));
    pairs.back().b.push_back(RandomPolygon(rng, 200, 3000, 7000, 100000));
    for (int round = 0; round < 2; ++round) {
        // Stars of fine spikes over one another, a small hole in one.
        pairs.push_back({"stars " + std::to_string(round), {}, {}});
        pairs.back().a.push_back(Star(rng, 300, 50000, 50000, 20000, 48000));
        pairs.back().a.push_back(Reversed(Star(rng, 40, 50000, 50000, 3000, 9000)));
        pairs.back().b.push_back(Star(rng, 257, 53000, 49000, 25000, 47000));
    }
    for (int round = 0; round < 2; ++round) {
        // Grids of small squares turned against each other.
        pairs.push_back({"grids " + std::to_string(round), {}, {}});
        AddGrid(pairs.back().a, 20, 70, 97, 0.0, 2000, 2000);
        AddGrid(pairs.back().b, 20, 70, 97, 0.3 + 0.2 * round, 2013, 1991);
    }
    return pairs;
}

// 0 union, 1 intersection, 2 difference.
void Operate(int op, const MIntBorder& a, const MIntBorder& b, MIntBorder& out, const BorderOperationOptions& o)
{
    if (op == 0)
        UniteBorders(a, b, out, &o);
    else if (op == 1)
        IntersectBorders(a, b, out, &o);
    else
        SubtractBorders(a, b, out, &o);
}

void Exact(const MIntBorder& a, const MIntBorder& b, bool reverseB, int16_t keep, MDoubleBorder& exact)
{
    M2dBoolean boolean;
    boolean.AddBorder(false, a, false, true);
    boolean.AddBorder(false, b, reverseB, true);
    boolean.Run(keep, M2dBoolean::NO_WINDING);
    boolean.ExtractDoubleBorder(M2dBoolean::NO_WINDING, exact);
}

} // namespace

TEST(SimpleOutlines, BooleansOfRandomPairs)
{
    for (const Pair& p : Pairs()) {
        MIntBorder a, b;
        Fill(a, p.a);
        Fill(b, p.b);
        for (int op = 0; op < 3; ++op) {
            const char* names[] = {"union", "intersection", "difference"};
            MDoubleBorder exact;
            Exact(a, b, op == 2, op == 1 ? 1 : 0, exact);
            for (bool clean : {true, false}) {
                SCOPED_TRACE(p.name + ", " + names[op] + (clean ? ", cleaned" : ", raw"));
                BorderOperationOptions o;
                o.cleanResult = clean;
                MIntBorder out;
                Operate(op, a, b, out, o);
                ASSERT_GT(out.contourCount, 0u);
                EXPECT_EQ(Fault(out), "");
                // Rounding alone moves no point further than half a unit on either axis.
                if (!clean) {
                    EXPECT_LE(FarthestFromExact(out, exact), std::sqrt(0.5) + 1e-9);
                }
            }
        }
    }
}

TEST(SimpleOutlines, UnionOfABorderWithItselfAndOffsets)
{
    for (const Pair& p : Pairs()) {
        SCOPED_TRACE(p.name);
        MIntBorder united;
        Fill(united, p.a);
        Fill(united, p.b);
        UniteBorder(united);
        EXPECT_EQ(Fault(united), "");
        for (int32_t distance : {-700, 333}) {
            SCOPED_TRACE(distance);
            MIntBorder grown;
            OffsetBorderWithCornerStyle(nullptr, united, grown, distance);
            EXPECT_EQ(Fault(grown), "");
        }
    }
}

// The rounding of a crossing that lands between two near lines: rounded down alone, the
// thin wedge's cut point would be put across the neighbouring edge.
TEST(SimpleOutlines, CrossingRoundedNextToANearEdge)
{
    MIntBorder a, b, out;
    AddRing(a, {{0, 0}, {0, 10}, {1000, 3}, {1000, 0}});
    AddRing(b, {{500, -5}, {499, 20}, {503, 20}});
    BorderOperationOptions raw;
    raw.cleanResult = false;
    for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE(op);
        Operate(op, a, b, out, raw);
        EXPECT_EQ(Fault(out), "");
        for (const MIntBorderContour* c = out.head; c; c = c->next)
            EXPECT_GT(c->GetArea() * (c->outer ? 1 : -1), 0);
    }
}

// A band six units wide along a line two thousand million units long, cut by a box: the
// points where its long edges are split for the exact cuts lie within half a unit of them,
// on either side, so the band keeps its area, six times its run through the box, within a
// small part of what a unit's shift of an edge would change.
TEST(SimpleOutlines, LongSliverKeepsItsArea)
{
    const int32_t x0 = -1000000000, y0 = -300000001, x1 = 1000000000, y1 = 300000000, w = 6;
    MIntBorder band, box, out;
    AddRing(band, {{x0, y0}, {x0, y0 + w}, {x1, y1 + w}, {x1, y1}});
    AddRing(box, {{-200000000, -1000000000}, {-200000000, 1000000000}, {300000000, 1000000000}, {300000000, -1000000000}});
    IntersectBorders(band, box, out);
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_EQ(Fault(out), "");
    EXPECT_NEAR(out.head->GetArea(), double(w) * 500000000.0, 0.05 * 500000000.0);
}
