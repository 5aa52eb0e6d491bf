// The crossing search's cheap placement of an edge point against a triangle: never the
// opposite of the exact classification, however close the point lies to a side or corner.
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include "kernel/field2d/M2dFieldGeometry.h"
#include "tooling/kernel/calculation/MtlEdgePlace.h"

namespace {

struct Pt {
    int64_t x, y;
};

bool Clockwise(Pt a, Pt b, Pt c)
{
    return __int128(b.x - a.x) * (c.y - a.y) - __int128(b.y - a.y) * (c.x - a.x) < 0;
}

bool Flat(Pt a, Pt b, Pt c)
{
    return __int128(b.x - a.x) * (c.y - a.y) - __int128(b.y - a.y) * (c.x - a.x) == 0;
}

// A field holding the triangle (t0, t1, t2) and the edge a-b, and the point n / d of the
// way from a to b: the quick, the extended and the exact answers for it.
struct Placed {
    int quick, extended, exact;
};

Placed PlaceOnEdge(Pt a, Pt b, int64_t n, int64_t d, Pt t0, Pt t1, Pt t2)
{
    M2dField f;
    const auto add = [&f](Pt p) { return f.FindOrAddPointValue(M2dFieldPointValue::Integral(p.x, p.y)); };
    if (!Clockwise(t0, t1, t2))
        std::swap(t1, t2);
    const uint32_t triangle = f.AddTriangle(add(t0), add(t1), add(t2));
    // The edge's own triangle, on a corner off its line.
    Pt c{a.x + (b.y - a.y) / 2 + 1, a.y - (b.x - a.x) / 2 + 1};
    if (Flat(a, b, c))
        c.x += 1;
    const uint32_t pa = add(a), pb = add(b), pc = add(c);
    if (Clockwise(a, b, c))
        f.AddTriangle(pa, pb, pc);
    else
        f.AddTriangle(pa, pc, pb);
    f.BuildEdgeList();
    const uint32_t edge = f.FindEdge(pa, pb);
    if (f.Edge(edge).first != pa)
        n = d - n;
    const RoundedPlace place = PlaceAlongEdge(f, edge, n, d);
    return {QuicklyPlaced(f, place, triangle), SurelyPlaced(f, place, triangle),
            ClassifyInTriangle(f, edge, n, d, triangle)};
}

} // namespace

TEST(EdgePlace, ClearCasesAreToldWithoutTheExactTest)
{
    const struct {
        const char* what;
        int64_t scale;
        int64_t px, py; // the point, as the midpoint of a long edge
        int expected;
    } cases[] = {
        {"well inside, small", 1, 3, 2, 1},
        {"well outside, small", 1, 30, 30, -1},
        {"well inside, beyond double's integers", int64_t(1) << 50, 3, 2, 1},
        {"well outside, beyond double's integers", int64_t(1) << 50, -5, 1, -1},
        {"on a side", 1, 5, 0, 0},
        {"at a corner", 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const int64_t s = c.scale;
        const Pt p{c.px * s, c.py * s};
        const Placed r = PlaceOnEdge({p.x - 7 * s, p.y - 3 * s}, {p.x + 7 * s, p.y + 3 * s}, 1, 2, {0, 0},
                                     {10 * s, 0}, {0, 10 * s});
        EXPECT_EQ(r.quick, c.expected) << c.what;
        EXPECT_EQ(r.quick > 0, r.exact == 64) << c.what;
    }
}

// Points a few parts in 2^40 of an edge away from a triangle's side or corner, at every
// magnitude the field's numerators take: the double answer, where it gives one, is the
// exact one, and so is the extended answer it falls back to.
TEST(EdgePlace, NearDegeneratePlacesNeverContradictTheExactTest)
{
    std::mt19937_64 rng(245);
    constexpr int64_t D = int64_t(1) << 40;
    for (const int bits : {6, 20, 31, 45, 53, 58, 61}) {
        const int64_t s = int64_t(1) << (bits - 2);
        std::uniform_int_distribution<int64_t> coord(-s, s);
        std::uniform_int_distribution<int> shift(-3, 3), kind(0, 3);
        for (int i = 0; i < 3000; ++i) {
            const Pt m{coord(rng), coord(rng)}, o{coord(rng), coord(rng)};
            const Pt w{coord(rng), coord(rng)}, z{coord(rng), coord(rng)};
            if ((o.x == 0 && o.y == 0) || (w.x == 0 && w.y == 0))
                continue;
            // The edge's midpoint m lies on the side t0-t1: inside it, at its corner, on
            // its line beyond it, or with the third corner nearly on that line as well.
            const int k = kind(rng);
            const Pt t0 = k == 1 ? m : Pt{m.x + w.x, m.y + w.y};
            const Pt t1 = k == 2 ? Pt{m.x + 2 * w.x, m.y + 2 * w.y} : Pt{m.x - w.x, m.y - w.y};
            const Pt t2 = k == 3 ? Pt{m.x + w.x / 2 + 1, m.y + w.y / 2} : Pt{m.x + z.x, m.y + z.y};
            if (Flat(t0, t1, t2))
                continue;
            const Placed r = PlaceOnEdge({m.x - o.x, m.y - o.y}, {m.x + o.x, m.y + o.y}, D / 2 + shift(rng), D, t0, t1, t2);
            for (const int placed : {r.quick, r.extended}) {
                ASSERT_FALSE(placed < 0 && r.exact == 64) << "bits " << bits << " case " << i;
                ASSERT_FALSE(placed > 0 && r.exact != 64) << "bits " << bits << " case " << i;
            }
        }
    }
}
