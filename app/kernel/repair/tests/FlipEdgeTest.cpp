#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/holes/MStlBaseOperatorFlipEdge.h"

namespace {

using P3 = std::array<int32_t, 3>;

// Two triangles A-B-C and B-A-D on the edge A-B, both marked; returns the mesh's
// triangle count check value.
void AddQuad(MStlBase& m, const P3& a, const P3& b, const P3& c, const P3& d, bool markBoth = true)
{
    MStlTriangle* t1 = m.AddTriangle(a.data(), b.data(), c.data());
    MStlTriangle* t2 = m.AddTriangle(b.data(), a.data(), d.data());
    ASSERT_TRUE(t1 && t2);
    t1->Mark();
    if (markBoth)
        t2->Mark();
}

// Whether the mesh has an edge between the two positions.
bool HasEdge(MStlBase& m, const P3& p, const P3& q)
{
    bool found = false;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* u = t->points[k];
            const MStlPoint* v = t->points[(k + 1) % 3];
            const P3 pu{u->x, u->y, u->z}, pv{v->x, v->y, v->z};
            found |= (pu == p && pv == q) || (pu == q && pv == p);
        }
    });
    return found;
}

// A strip of `n` unit squares (side 100) in z = 0, all triangles marked.
void AddStrip(MStlBase& m, int n)
{
    for (int i = 0; i < n; ++i) {
        const P3 a{i * 100, 0, 0}, b{(i + 1) * 100, 0, 0}, c{(i + 1) * 100, 100, 0}, e{i * 100, 100, 0};
        m.AddTriangle(a.data(), b.data(), c.data())->Mark();
        m.AddTriangle(a.data(), c.data(), e.data())->Mark();
    }
}

FlipEdgeParameters Params(int mode, double maxAngle = 3.0)
{
    FlipEdgeParameters p;
    p.mode = mode;
    p.maxAngle = maxAngle;
    return p;
}

} // namespace

TEST(FlipEdge, DefaultsAndMaxAngleZero)
{
    const FlipEdgeParameters d;
    EXPECT_EQ(d.mode, 2);
    EXPECT_EQ(d.passes, 3);
    EXPECT_EQ(d.bendTolerance, 0.02);
    EXPECT_EQ(d.bendLimit, 0.7);
    EXPECT_EQ(d.maxAngle, 0.0);

    // A thin quad that mode 0 would flip: with maxAngle 0 no edge passes the pre-check.
    MStlBase m;
    const P3 a{0, 0, 0}, b{1000, 0, 0}, c{500, 100, 0}, d2{500, -100, 0};
    AddQuad(m, a, b, c, d2);
    MStlBaseOperatorFlipEdge op(&m, Params(0, 0.0));
    EXPECT_TRUE(op.Run());
    EXPECT_EQ(op.GetFlips(), 0);
    EXPECT_TRUE(HasEdge(m, a, b));

    MStlBaseOperatorFlipEdge none(nullptr, Params(0));
    EXPECT_FALSE(none.Run());
}

TEST(FlipEdge, ModesDecideOnSimpleQuads)
{
    // A-B the current diagonal, C on its left, D on its right (all in z = 0 unless given).
    struct Case {
        const char* name;
        int mode;
        bool useDirection;
        std::array<double, 3> direction;
        P3 a, b, c, d;
        bool flips;
    };
    const std::vector<Case> cases = {
        {"0: long diagonal goes", 0, false, {0, 0, 0}, {0, 0, 0}, {1000, 0, 0}, {500, 100, 0}, {500, -100, 0}, true},
        {"0: equal diagonals stay", 0, false, {0, 0, 0}, {0, 0, 0}, {100, 100, 0}, {0, 100, 0}, {100, 0, 0}, false},
        {"1: D inside the circle", 1, false, {0, 0, 0}, {0, 0, 0}, {1000, 0, 0}, {500, 100, 0}, {500, -100, 0}, true},
        {"1: a Delaunay pair stays", 1, false, {0, 0, 0}, {0, 0, 0}, {1000, 0, 0}, {500, 600, 0}, {500, -600, 0}, false},
        {"1: four points on a circle", 1, false, {0, 0, 0}, {0, 0, 0}, {100, 100, 0}, {0, 100, 0}, {100, 0, 0}, false},
        {"3: slivers become fat", 3, false, {0, 0, 0}, {0, 0, 0}, {1000, 0, 0}, {500, 100, 0}, {500, -100, 0}, true},
        {"4: slivers become fat", 4, false, {0, 0, 0}, {0, 0, 0}, {1000, 0, 0}, {500, 100, 0}, {500, -100, 0}, true},
        {"3: fat pair stays", 3, false, {0, 0, 0}, {-500, 0, 0}, {500, 0, 0}, {0, 1000, 0}, {0, -1000, 0}, false},
        {"5: off without the switch", 5, false, {0, 1, 0}, {0, 0, 0}, {100, 0, 0}, {50, 60, 0}, {50, -60, 0}, false},
        {"5: aligns with the direction", 5, true, {0, 1, 0}, {0, 0, 0}, {100, 0, 0}, {50, 60, 0}, {50, -60, 0}, true},
        {"5: already aligned", 5, true, {1, 0, 0}, {0, 0, 0}, {100, 0, 0}, {50, 60, 0}, {50, -60, 0}, false},
        {"6: off without the switch", 6, false, {0, 0, 1}, {0, 0, 0}, {100, 0, 0}, {50, 60, 30}, {50, -60, 30}, false},
        // Seen along z the roof A-B folds the pair onto itself; C-D spreads it.
        {"6: larger projected area", 6, true, {0, 0, 1}, {0, 0, 0}, {100, 0, 0}, {30, 50, 0}, {30, -50, 0}, false},
        {"7: unknown mode", 7, true, {0, 0, 1}, {0, 0, 0}, {1000, 0, 0}, {500, 100, 0}, {500, -100, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        AddQuad(m, c.a, c.b, c.c, c.d);
        FlipEdgeParameters p = Params(c.mode);
        p.useDirection = c.useDirection;
        for (int k = 0; k < 3; ++k)
            p.direction[k] = c.direction[k];
        MStlBaseOperatorFlipEdge op(&m, p);
        EXPECT_EQ(op.FlipEdges(1), c.flips);
        EXPECT_EQ(HasEdge(m, c.c, c.d), c.flips);
        EXPECT_EQ(HasEdge(m, c.a, c.b), !c.flips);
        EXPECT_EQ(m.CountTriangles(), 2u);
        if (c.flips) {
            // Both new triangles keep the orientation (+z) and the marks.
            m.ForEachTriangle([](MStlTriangle* t) {
                EXPECT_GT(t->normal[2], 0.0f);
                EXPECT_TRUE(t->IsMarked());
            });
        }
    }
}

TEST(FlipEdge, CandidatesNeedTwoMarkedTrianglesAndFollowLengthThenIndex)
{
    {
        MStlBase m;
        AddQuad(m, {0, 0, 0}, {1000, 0, 0}, {500, 100, 0}, {500, -100, 0}, false);
        MStlBaseOperatorFlipEdge op(&m, Params(0));
        EXPECT_TRUE(op.CollectCandidates().empty());
        EXPECT_FALSE(op.FlipEdges(3));
        EXPECT_EQ(op.GetAttempts(), 0);
    }
    MStlBase m;
    AddStrip(m, 3);
    MStlBaseOperatorFlipEdge op(&m, Params(0));
    const auto keys = op.CollectCandidates();
    // Three diagonals (length 141) and two inner sides (100).
    ASSERT_EQ(keys.size(), 5u);
    for (size_t i = 1; i < keys.size(); ++i) {
        EXPECT_LE(keys[i - 1].length, keys[i].length);
        if (keys[i - 1].length == keys[i].length) {
            EXPECT_LE(keys[i - 1].low->index, keys[i].low->index);
            EXPECT_LT(keys[i - 1].low->index, keys[i].low->index + (keys[i - 1].high->index < keys[i].high->index));
        }
        EXPECT_LT(keys[i].low->index, keys[i].high->index);
    }
    EXPECT_EQ(keys[0].length, 100.0);
    EXPECT_EQ(keys[1].length, 100.0);
}

TEST(FlipEdge, AttemptsAreBoundedByPassesTimesCandidates)
{
    // Mode 3 flips ties, so the square diagonals flip back and forth for ever; the
    // attempt limit ends it.
    for (int passes : {1, 3}) {
        SCOPED_TRACE(passes);
        MStlBase m;
        AddStrip(m, 3);
        MStlBaseOperatorFlipEdge op(&m, Params(3));
        const int32_t candidates = int32_t(op.CollectCandidates().size());
        EXPECT_TRUE(op.FlipEdges(passes));
        EXPECT_EQ(op.GetAttempts(), passes * candidates);
        EXPECT_EQ(m.CountTriangles(), 6u);
    }
}

TEST(FlipEdge, RefusesADiagonalThatIsAlreadyAnEdge)
{
    // A closed tetrahedron: the diagonal of any two faces is the third edge of the solid.
    MStlBase m;
    const P3 a{0, 0, 0}, b{1000, 0, 0}, c{0, 1000, 0}, d{0, 0, 1000};
    for (const auto& t : {std::array<P3, 3>{a, c, b}, {a, b, d}, {a, d, c}, {b, c, d}})
        m.AddTriangle(t[0].data(), t[1].data(), t[2].data())->Mark();
    MStlBaseOperatorFlipEdge op(&m, Params(3, 4.0));
    op.FlipEdges(3);
    EXPECT_EQ(op.GetFlips(), 0);
    EXPECT_EQ(m.CountTriangles(), 4u);
}

TEST(FlipEdge, BendSmoothingOnAFoldedStrip)
{
    // A strip folded along the line x = y: heights rise with |x - y|. Diagonals that run
    // along the fold keep it sharp; the crossing diagonal of the middle square bends
    // both of its triangles and is turned onto the fold.
    auto height = [](int32_t x, int32_t y) { return int32_t(std::abs(x - y) / 2); };
    for (bool crossing : {true, false}) {
        SCOPED_TRACE(crossing ? "crossing diagonal" : "diagonals along the fold");
        MStlBase m;
        const int32_t s = 100;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                auto p = [&](int di, int dj) {
                    const int32_t x = (i + di) * s, y = (j + dj) * s;
                    return P3{x, y, height(x, y)};
                };
                const P3 a = p(0, 0), b = p(1, 0), c = p(1, 1), e = p(0, 1);
                if (crossing && i == 1 && j == 1) {
                    m.AddTriangle(a.data(), b.data(), e.data())->Mark();
                    m.AddTriangle(b.data(), c.data(), e.data())->Mark();
                } else {
                    m.AddTriangle(a.data(), b.data(), c.data())->Mark();
                    m.AddTriangle(a.data(), c.data(), e.data())->Mark();
                }
            }
        FlipEdgeParameters p = Params(2);
        MStlBaseOperatorFlipEdge op(&m, p);
        op.FlipEdges(3);
        EXPECT_EQ(op.GetFlips(), crossing ? 1 : 0);
        EXPECT_TRUE(HasEdge(m, {s, s, 0}, {2 * s, 2 * s, 0}));
    }
}
