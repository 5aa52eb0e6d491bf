// Random operands cut against each other: every cut end lies exactly on both triangles, and
// the pieces of every cut triangle tile it exactly without crossing a cut.
#include "ArrangementTestSupport.h"

using namespace exact_test;

namespace {

enum class Kind { Crossing, Coplanar, Touching, NearDegenerate, Large };

class RandomArrangement : public ArrangementTest, public ::testing::WithParamInterface<Kind> {
protected:
    // The remainder runs from 0 to 2r, so r = 3 gives 0..6 and, shifted, -3..3 with both ends
    // included. r must not be negative.
    int32_t Any(int32_t r) { return int32_t(int64_t(rng() % (2 * uint64_t(r) + 1)) - r); }
    // The braced list is evaluated left to right, so x, y and z take successive draws and a seed
    // gives the same point under every compiler.
    Point3 AnyPoint(int32_t r) { return {Any(r), Any(r), Any(r)}; }

    // A triangle of the kind asked for, or null when it came out degenerate.
    MStlTriangle* Make(int operand)
    {
        Point3 a, b, c;
        switch (GetParam()) {
        case Kind::Crossing:
            a = AnyPoint(30), b = AnyPoint(30), c = AnyPoint(30);
            break;
        case Kind::Coplanar:
            // Most triangles on z = 0 or on x = 2y, some across.
            a = AnyPoint(12), b = AnyPoint(12), c = AnyPoint(12);
            // Three draws in four are flattened, half of them onto each plane: about 3/8 on z = 0,
            // 3/8 on x = 2y and 1/4 left as drawn. One choice serves all three corners, so the
            // whole triangle lies in the plane.
            if (rng() % 4 != 0) {
                const bool flat = rng() % 2 == 0;
                for (Point3* p : {&a, &b, &c}) {
                    if (flat)
                        (*p)[2] = 0;
                    else
                        (*p)[0] = 2 * (*p)[1];
                }
            }
            break;
        case Kind::Touching:
            // Only 343 positions exist in -3..3, so corners often coincide or fall on another
            // triangle's edge.
            a = AnyPoint(3), b = AnyPoint(3), c = AnyPoint(3);
            break;
        case Kind::NearDegenerate: {
            // Slivers through the middle: the third vertex one unit off the line.
            a = AnyPoint(40);
            for (int i = 0; i < 3; ++i) {
                // b lies opposite a, so a + b is within -3..3 and its truncated half within -1..1.
                // That puts c at most 2 from the origin on each axis, and all slivers crowd
                // together there.
                b[i] = -a[i] + Any(3);
                c[i] = (a[i] + b[i]) / 2 + Any(1);
            }
            break;
        }
        case Kind::Large: {
            // Around the middle of the coordinate range, reaching its ends.
            const int32_t r = (1 << 29) - 1;
            a = AnyPoint(r);
            for (int i = 0; i < 3; ++i) {
                // b may pass r by up to 2^20, which still stays below 2^30 and fits the 32-bit
                // coordinate.
                b[i] = -a[i] + Any(1 << 20);
                c[i] = Any(r);
            }
            break;
        }
        }
        MStlTriangle* t = Add(operand, a, b, c);
        // The random corners can be collinear. Null only keeps such a triangle out of the caller's
        // list; nothing here takes back what Add made.
        if (t && MrtCollinear(t->points[0], t->points[1], t->points[2]))
            return nullptr;
        return t;
    }

    // The seed is fixed and each test gets a new fixture, so every kind repeats its own sequence.
    // The rounds of one test continue it and differ.
    std::mt19937_64 rng{0x51};
};

} // namespace

TEST_P(RandomArrangement, PiecesTileEveryCutTriangle)
{
    int runs = 0, pieces = 0;
    // Huge coordinates make the exact reference slow: fewer rounds there.
    const int rounds = GetParam() == Kind::Large ? 3 : 8;
    for (int round = 0; round < rounds; ++round) {
        Build(2, 2);
        std::vector<MStlTriangle*> ops[2];
        for (int operand = 0; operand < 2; ++operand) {
            for (int k = 0; k < 7; ++k) {
                if (MStlTriangle* t = Make(operand))
                    ops[operand].push_back(t);
            }
        }
        for (MStlTriangle* a : ops[0]) {
            for (MStlTriangle* b : ops[1])
                Intersect(a, b);
        }
        // All cut ends are checked in a pass of their own, before the first Run works on any
        // graph.
        for (auto& [t, g] : graphs) {
            if (g->GetConstraints().IsEmpty())
                continue;
            for (const mrt_constraint* c : g->GetConstraints()) {
                for (const mrt_constraint_point* cp : {c->first, c->second}) {
                    const HPoint p = Homogeneous(*cp->point);
                    ASSERT_TRUE(OnTriangle(*t, p)) << "round " << round;
                    // A constraint without a generator, or a copy, is held only to the triangle
                    // whose graph it is in.
                    if (c->generator && !c->IsCopy()) {
                        ASSERT_TRUE(OnTriangle(*c->generator, p)) << "round " << round;
                    }
                }
            }
        }
        for (auto& [t, g] : graphs) {
            if (g->GetConstraints().IsEmpty())
                continue;
            // Taken before Run, so that the pieces are judged against the cuts as Intersect left
            // them.
            const auto cuts = Segments(*g);
            Run(*g);
            const auto made = PiecesOf(t);
            pieces += int(made.size());
            ++runs;
            const std::string fault = CheckTiling(*g, made, cuts);
            ASSERT_EQ(fault, "") << "round " << round << ", " << cuts.size() << " cuts, " << made.size() << " pieces";
        }
    }
    // These totals keep the test from passing on empty input: 8 rounds need at least 25 cut
    // triangles, 3 rounds at least 10, and some triangle must have come apart into several pieces.
    EXPECT_GT(runs, 3 * rounds);
    EXPECT_GT(pieces, runs);
}

namespace {

std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
    // Indexed by the enum's value, so the order must match Kind. A new kind needs an entry here, a
    // case in Make and a place in the instantiation below.
    static const char* const names[] = {"Crossing", "Coplanar", "Touching", "NearDegenerate", "Large"};
    return names[int(info.param)];
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, RandomArrangement,
                         ::testing::Values(Kind::Crossing, Kind::Coplanar, Kind::Touching, Kind::NearDegenerate,
                                           Kind::Large),
                         KindName);

namespace {

// The contact sweep against the plain one that tests every new constraint against all
// active ones: the same points on every constraint, the same groups, the same pieces.
class LiteralSweep : public ArrangementTest {
protected:
    // Needs the point links built and must run before Split. It walks the points in link order,
    // keeping in `active` the constraints begun but not yet ended.
    static void Reference(MrtConstraintTriangulator& tr, MrtPlanarGraph& g)
    {
        auto isEdge = [&tr](const mrt_constraint* c) {
            return c == tr.GetEdgeConstraint(0) || c == tr.GetEdgeConstraint(1) || c == tr.GetEdgeConstraint(2);
        };
        std::vector<mrt_constraint*> active;
        std::vector<mrt_constraint_point*> absorbed;
        for (const auto& [p, links] : tr.GetPointLinks()) {
            // Ending constraints go first, so one that ends at p is not tested against one that
            // starts there. Each must have been pushed at an earlier point, since erase needs a
            // position that exists.
            for (mrt_constraint* c : links.entering)
                active.erase(std::find(active.begin(), active.end(), c));
            for (mrt_constraint* n : links.leaving) {
                for (mrt_constraint* x : active) {
                    if (isEdge(n))
                        tr.IntersectConstraints(n, x);
                    else
                        tr.IntersectConstraints(x, n);
                }
                // Pushed only after its own tests, so no constraint meets itself and each pair is
                // tested once. With x active and n1, n2 leaving, the pairs are x-n1, x-n2 and
                // n1-n2.
                active.push_back(n);
            }
            if (links.leaving.empty() && links.entering.empty()) {
                mrt_constraint_point* cp = g.FindPoint(p);
                // A lone point is tested as a constraint of zero length that never enters the
                // graph's list. The loop goes on after a hit because every constraint through the
                // point has to be tried; repeats in `absorbed` do no harm.
                mrt_constraint probe(cp, cp);
                for (mrt_constraint* x : active) {
                    if (tr.IntersectConstraints(x, &probe))
                        absorbed.push_back(cp);
                }
            }
        }
        for (mrt_constraint *c = g.GetConstraints().First(), *next; c; c = next) {
            // Read ahead, because c may be deleted below.
            next = c->next;
            if (c->IsPointConstraint() && std::count(absorbed.begin(), absorbed.end(), c->first)) {
                g.GetConstraints().Unlink(c);
                delete c;
            }
        }
    }

    // Both lists hold constraints between the same points, with the same marks.
    static std::string Compare(const MrtPlanarGraph& a, const MrtPlanarGraph& b)
    {
        // Equal sizes are settled first, since the loop below tests only x for the end of the
        // list.
        if (a.GetConstraints().Size() != b.GetConstraints().Size())
            return "different counts";
        for (const mrt_constraint *x = a.GetConstraints().First(), *y = b.GetConstraints().First(); x;
             x = x->next, y = y->next) {
            // Points are compared by address, so both graphs must use the same point objects.
            if (x->first->point != y->first->point || x->second->point != y->second->point)
                return "different ends";
            if (!std::equal(x->points.begin(), x->points.end(), y->points.begin(), y->points.end()))
                return "different points found";
            if (x->group != y->group || x->flags != y->flags)
                return "different group or flags";
        }
        return {};
    }

    std::mt19937_64 rng{0x5151};
};

} // namespace

TEST_F(LiteralSweep, FindsWhatTheQuadraticSweepFinds)
{
    int compared = 0, grouped = 0;
    for (int round = 0; round < 20; ++round) {
        Build(2, 0);
        MStlTriangle* t = Add(0, {0, 0, 0}, {200, 0, 0}, {0, 200, 0});
        // Built on the same three points as t, so that both graphs get matching input and can be
        // compared by address.
        MStlTriangle* twin = meshes[0]->AddTriangle(t->points[0], t->points[1], t->points[2]);
        labelMasks[0]->SetInfo(*twin, 1);
        // Cutters along a few lines (x or y a multiple of 40), so that their cuts run along
        // each other and along the edges: walls standing across z = 0 and flat triangles
        // lying in it.
        std::vector<MStlTriangle*> cutters;
        for (int k = 0; k < 24; ++k) {
            const int axis = int(rng() % 2);
            const int32_t line = 40 * int32_t(rng() % 5), a = int32_t(rng() % 201), b = int32_t(rng() % 201);
            if (a == b)
                continue;
            // `along` is y for axis 0 and x for axis 1: at(50, 80, 0) gives (80, 50, 0) or (50,
            // 80, 0).
            auto at = [&](int32_t along, int32_t across, int32_t z) {
                return axis == 0 ? Point3{across, along, z} : Point3{along, across, z};
            };
            // Never zero, so a flat cutter's third corner stays off its line.
            const int32_t offset = (1 + int32_t(rng() % 30)) * (rng() % 2 ? 1 : -1);
            // A wall's cut is shorter than its base: with a = 0, b = 100 and the top at z = 20,
            // the sides pass z = 0 at 25 and 75.
            MStlTriangle* cutter = rng() % 2 ? Add(1, at(a, line, 0), at(b, line, 0), at((a + b) / 2, line + offset, 0))
                                             : Add(1, at(a, line, -20), at(b, line, -20),
                                                   at((a + b) / 2, line, 20 + int32_t(rng() % 9)));
            if (cutter && !MrtCollinear(cutter->points[0], cutter->points[1], cutter->points[2]))
                cutters.push_back(cutter);
        }
        // Both triangles meet the cutters in the same order, because Compare pairs the constraints
        // by their place in the list.
        for (MStlTriangle* cutter : cutters) {
            Intersect(t, cutter);
            Intersect(twin, cutter);
        }
        MrtPlanarGraph& g = Graph(t);
        MrtPlanarGraph& h = Graph(twin);
        if (g.GetConstraints().IsEmpty())
            continue;
        const auto cuts = Segments(g);
        MrtConstraintTriangulator plain(*ctx), fast(*ctx);
        plain.SetGraph(&g);
        fast.SetGraph(&h);
        for (MrtConstraintTriangulator* tr : {&plain, &fast}) {
            // Marked before AddEdgeConstraints, so this loop reaches the cuts and not the
            // triangle's edges.
            for (mrt_constraint* c : tr->GetGraph()->GetConstraints())
                c->flags |= MRT_CONSTRAINT_ON_CUT;
            tr->ComputeOrientation();
            tr->AddVertexPoints();
            tr->AddEdgeConstraints();
            tr->MergeDuplicates();
            tr->BuildPointLinks();
            tr->RemoveLinkedPointConstraints();
        }
        // Confirms equal starting states, so that a later difference comes from the sweeps.
        ASSERT_EQ(Compare(g, h), "") << round;
        Reference(plain, g);
        fast.SweepContacts();
        ASSERT_EQ(Compare(g, h), "") << round;
        ASSERT_EQ(plain.GetNextGroupId(), fast.GetNextGroupId()) << round;
        grouped += plain.GetNextGroupId() > 1 ? 1 : 0;
        for (MrtConstraintTriangulator* tr : {&plain, &fast}) {
            tr->Split();
            tr->ResolveGroups();
        }
        ASSERT_EQ(Compare(g, h), "") << round;
        // And the same pieces, tiling the triangle.
        for (MrtConstraintTriangulator* tr : {&plain, &fast}) {
            tr->Regularise();
            tr->TriangulateFaces();
        }
        ASSERT_EQ(CheckTiling(g, PiecesOf(t), cuts), "") << round;
        // A set leaves out the order in which pieces were made, but corner order and flags still
        // count. Only t's tiling is checked directly; the twin's pieces are covered by being
        // equal.
        auto corners = [](const std::vector<MrtRationalStlTriangle*>& pieces) {
            std::set<std::tuple<const void*, const void*, const void*, int>> out;
            for (const MrtRationalStlTriangle* p : pieces)
                out.emplace(p->vertices[0], p->vertices[1], p->vertices[2], p->flags);
            return out;
        };
        ASSERT_EQ(corners(PiecesOf(t)), corners(PiecesOf(twin))) << round;
        ++compared;
    }
    // More than 15 of the 20 rounds must have had cuts, and as many must have moved the next group
    // id past 1, or the comparison would show little.
    EXPECT_GT(compared, 15);
    EXPECT_GT(grouped, 15);
}
