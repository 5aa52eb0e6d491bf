/*
 * Puts cuts and isolated points into the planar graph of a triangle T, runs the triangulation on
 * it and checks the pieces and the remaining constraints in exact arithmetic. Most cases go the
 * same way: Cut or Dot fill the graph, RunChecked runs it and checks that the pieces tile T, and
 * Between then finds constraints by the positions of their ends. The cuts must be in the graph
 * before the run, because the run splits constraints and adds the edges and diagonals to the same
 * list. The cases share the triangle and graph pointers of the fixture, which have to be set again
 * whenever the scene is rebuilt.
 */
#include "ArrangementTestSupport.h"

using namespace exact_test;

namespace {

// The cut triangle T lies in z = 0, counter-clockwise seen from above; every cut is made by
// a wall of its own standing on the segment.
class Triangulator : public ArrangementTest {
protected:
    // Some cases call this again inside a loop to start with an empty graph. The base part has to
    // come first, since Add and Graph work on the scene it builds.
    void SetUp() override
    {
        ArrangementTest::SetUp();
        t = Add(0, {0, 0, 0}, {60, 0, 0}, {0, 60, 0});
        g = &Graph(t);
    }

    mrt_constraint* Cut(Point3 p, Point3 q, int side = 0) { return CutIn(*g, p, q, side); }
    // The wall's third corner stands 10 above p, so the wall meets z = 0 in just the segment p -
    // q. The ends are stored with the lesser point first, whichever way the caller gives them;
    // cases that look at `first` and `second` count on this.
    mrt_constraint* CutIn(MrtPlanarGraph& graph, Point3 p, Point3 q, int side = 0)
    {
        MStlTriangle* wall = Add(1, p, q, {p[0], p[1], 10});
        MrtRationalStlPoint* a = Vertex(wall, 0);
        MrtRationalStlPoint* b = Vertex(wall, 1);
        if (b->IsLess(*a))
            std::swap(a, b);
        auto c = std::make_unique<mrt_constraint>(End(graph, a), End(graph, b));
        c->generator = wall;
        c->SetSideCode(side);
        // The list takes the bare pointer while the unique_ptr still owns the constraint, so an
        // exception up to here frees it. Ownership is given up only after the insertion.
        graph.GetConstraints().PushBack(c.get());
        return c.release();
    }
    // A point constraint.
    mrt_constraint* Dot(Point3 p)
    {
        // Only p lies in z = 0, the other two corners are at height 10, so the marker touches T in
        // that single point. The constraint has the same point at both ends.
        MStlTriangle* marker = Add(1, p, {p[0] + 1, p[1], 10}, {p[0], p[1] + 1, 10});
        mrt_constraint_point* cp = End(*g, Vertex(marker, 0));
        auto c = std::make_unique<mrt_constraint>(cp, cp);
        c->generator = marker;
        g->GetConstraints().PushBack(c.get());
        return c.release();
    }
    mrt_constraint_point* End(MrtPlanarGraph& graph, MrtRationalStlPoint* p)
    {
        mrt_constraint_point* cp = graph.FindOrAddPoint(p);
        // Each end is located against T's edges as soon as it is added, so that an end on the
        // boundary is known as a point of that edge when the run starts.
        MrtLocateConstraintPointOnEdge(*ctx, graph, *cp);
        return cp;
    }

    // Runs T and checks that its pieces tile it; returns them.
    std::vector<MrtRationalStlTriangle*> RunChecked()
    {
        // The segments are recorded before the run, which changes the list of constraints. The
        // tiling is thus checked against the cuts as they were given.
        const auto cuts = Segments(*g);
        Run(*g);
        auto pieces = PiecesOf(t);
        EXPECT_EQ(CheckTiling(*g, pieces, cuts), "");
        return pieces;
    }

    // The graph's constraint between two positions, or null.
    mrt_constraint* Between(Point3 p, Point3 q) const
    {
        // Ends are compared by exact position in both directions, so the stored direction does not
        // matter. A constraint that was split is no longer found under its old ends, which is how
        // the cases prove that a split took place.
        const RatPoint a{{p[0], p[1], p[2]}}, b{{q[0], q[1], q[2]}};
        for (mrt_constraint* c : g->GetConstraints()) {
            const RatPoint x = Exact(*c->first->point), y = Exact(*c->second->point);
            if ((x == a && y == b) || (x == b && y == a))
                return c;
        }
        return nullptr;
    }
    size_t PointConstraints() const
    {
        size_t n = 0;
        for (const mrt_constraint* c : g->GetConstraints())
            n += c->IsPointConstraint() ? 1 : 0;
        return n;
    }
    // The exact coordinates of a chain.
    static std::vector<RatPoint> Positions(const MrtEdgeChain& chain)
    {
        std::vector<RatPoint> out;
        for (const MrtRationalStlPoint* p : chain)
            out.push_back(Exact(*p));
        return out;
    }
    static RatPoint At(BigRat x, BigRat y) { return {{x, y, 0}}; }

    // Both point into the current scene; after SetUp or Build the earlier values must not be used.
    MStlTriangle* t = nullptr;
    MrtPlanarGraph* g = nullptr;
};

} // namespace

TEST_F(Triangulator, ACutAlongAnEdgeJoinsItsGroup)
{
    Cut({0, 0, 0}, {30, 0, 0});
    const auto pieces = RunChecked();
    // With i inner points and b boundary points, corners included, a triangulation has 2i + b - 2
    // pieces. Here (30, 0) joins the three corners, which gives 0 + 4 - 2 = 2. The other cases
    // count their pieces by the same rule.
    EXPECT_EQ(pieces.size(), 2u);
    ASSERT_NE(Between({0, 0, 0}, {30, 0, 0}), nullptr);
    ASSERT_NE(Between({30, 0, 0}, {60, 0, 0}), nullptr);
    EXPECT_EQ(Between({0, 0, 0}, {60, 0, 0}), nullptr);
    // The cut's part carries its on-cut mark, the rest of the edge does not.
    EXPECT_TRUE(Between({0, 0, 0}, {30, 0, 0})->IsOnCut());
    EXPECT_FALSE(Between({30, 0, 0}, {60, 0, 0})->IsOnCut());
    // Only the edge with a point between its corners gets a chain; the two whole edges get none.
    ASSERT_EQ(ctx->GetEdgeChains().size(), 1u);
    EXPECT_EQ(Positions(ctx->GetEdgeChains().begin()->first),
              (std::vector<RatPoint>{At(0, 0), At(30, 0), At(60, 0)}));
    EXPECT_EQ(ctx->GetEdgeChains().begin()->second, t);
    // The piece edge on the cut is on the cut; the others are not.
    int onCut = 0;
    for (const MrtRationalStlTriangle* piece : pieces)
        onCut += piece->onCut[0] + piece->onCut[1] + piece->onCut[2];
    EXPECT_EQ(onCut, 1);
}

TEST_F(Triangulator, TwoCrossingCutsShareOnePoint)
{
    for (const bool madeBefore : {false, true}) {
        SetUp();
        // In the second round a point at the crossing (20, 10) exists before the run. The run has
        // to find and use it instead of adding another at the same position.
        MrtRationalStlPoint* before = madeBefore ? exact->AddPoint(MakeRational(20, 10, 0, 7)) : nullptr;
        Cut({10, 10, 0}, {40, 10, 0});
        Cut({20, 5, 0}, {20, 30, 0});
        // Counted after the cuts, so that a difference can only come from points made by the run.
        const size_t points = exact->GetPoints().size();
        const auto pieces = RunChecked();
        EXPECT_EQ(exact->GetPoints().size(), points + (madeBefore ? 0 : 1));
        mrt_constraint* west = Between({10, 10, 0}, {20, 10, 0});
        mrt_constraint* south = Between({20, 5, 0}, {20, 10, 0});
        ASSERT_TRUE(west && south);
        // The crossing is the greater end of both parts and so their `second`. Comparing pointers
        // shows that the cuts share one point object and not merely a position.
        EXPECT_EQ(west->second, south->second);
        if (madeBefore) {
            EXPECT_EQ(west->second->point, before);
        }
        EXPECT_TRUE(Between({20, 10, 0}, {40, 10, 0}) && Between({20, 10, 0}, {20, 30, 0}));
        // 3 vertices and 5 more points, one face around the cross: 2 * 5 + 1 pieces.
        EXPECT_EQ(pieces.size(), 11u);
    }
}

TEST_F(Triangulator, ACutEndingOnAnEdgeSplitsItAndHandsItsChain)
{
    Cut({20, 20, 0}, {30, 0, 0});
    const auto pieces = RunChecked();
    // Four points on the boundary, one inside: 4 + 2 - 2 pieces.
    EXPECT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(Between({0, 0, 0}, {30, 0, 0}) && Between({30, 0, 0}, {60, 0, 0}));
    // The cut meets the edge only with its end at (30, 0), yet the chain is the same as for a cut
    // that runs along the edge.
    ASSERT_EQ(ctx->GetEdgeChains().size(), 1u);
    EXPECT_EQ(Positions(ctx->GetEdgeChains().begin()->first),
              (std::vector<RatPoint>{At(0, 0), At(30, 0), At(60, 0)}));
}

TEST_F(Triangulator, AnEndOnAnotherCutIsInsertedWithoutACrossing)
{
    Cut({10, 10, 0}, {50, 10, 0});
    Cut({30, 10, 0}, {30, 25, 0});
    // (30, 10) is already a point of the graph as the end of the second cut. The first cut is
    // split there without constructing a crossing, so the number of points must not change.
    const size_t points = exact->GetPoints().size();
    RunChecked();
    EXPECT_EQ(exact->GetPoints().size(), points);
    EXPECT_TRUE(Between({10, 10, 0}, {30, 10, 0}) && Between({30, 10, 0}, {50, 10, 0}));
    EXPECT_TRUE(Between({30, 10, 0}, {30, 25, 0}));
}

TEST_F(Triangulator, DuplicatesKeepTheLaterSideCode)
{
    struct Case {
        std::vector<int> sides;
        int kept;
    };
    // The last code other than 0 wins, and a 0 does not overwrite an earlier code: 2, 1, 0 ends
    // with 1, and 2, 0 stays 2.
    const Case cases[] = {{{1, 2}, 2}, {{2, 0}, 2}, {{0, 1, 0}, 1}, {{2, 1, 0}, 1}};
    for (const Case& c : cases) {
        SetUp();
        for (int side : c.sides)
            Cut({10, 10, 0}, {20, 15, 0}, side);
        RunChecked();
        int copies = 0;
        for (const mrt_constraint* k : g->GetConstraints()) {
            // One direction is enough here, because CutIn puts the lesser end first.
            if (Exact(*k->first->point) == At(10, 10) && Exact(*k->second->point) == At(20, 15)) {
                ++copies;
                EXPECT_EQ(k->GetSideCode(), c.kept);
            }
        }
        EXPECT_EQ(copies, 1);
    }
}

TEST_F(Triangulator, IsolatedPointsAreAbsorbedOrKept)
{
    Cut({10, 10, 0}, {50, 10, 0});
    Dot({30, 10, 0}); // on the cut
    Dot({10, 30, 0}); // apart
    Dot({60, 0, 0});  // at a vertex: an end of the edges
    const auto pieces = RunChecked();
    // The point on the cut becomes an end of the two halves and the one at the vertex an end of
    // the edges, so neither needs a constraint of its own. Only (10, 30) remains.
    EXPECT_EQ(PointConstraints(), 1u);
    EXPECT_TRUE(Between({10, 10, 0}, {30, 10, 0}) && Between({30, 10, 0}, {50, 10, 0}));
    size_t atApart = 0;
    for (const MrtRationalStlTriangle* piece : pieces) {
        for (const MrtRationalStlPoint* v : piece->vertices)
            atApart += Exact(*v) == At(10, 30) ? 1 : 0;
    }
    // An inner point of a triangulation is a corner of at least three pieces.
    EXPECT_GE(atApart, 3u);
}

TEST_F(Triangulator, OverlappingCollinearCutsGiveThreePieces)
{
    Cut({10, 10, 0}, {30, 10, 0}, 1); // A: p0 - p2
    Cut({20, 10, 0}, {40, 10, 0}, 2); // B: p1 - p3
    RunChecked();
    mrt_constraint* p01 = Between({10, 10, 0}, {20, 10, 0});
    mrt_constraint* p12 = Between({20, 10, 0}, {30, 10, 0});
    mrt_constraint* p23 = Between({30, 10, 0}, {40, 10, 0});
    ASSERT_TRUE(p01 && p12 && p23);
    // The stretch from 20 to 30 belongs to both cuts and takes the code of the later one, 2, as
    // full duplicates do. The outer parts keep the code of the cut they come from.
    EXPECT_EQ(p01->GetSideCode(), 1);
    EXPECT_EQ(p12->GetSideCode(), 2);
    EXPECT_EQ(p23->GetSideCode(), 2);
    EXPECT_EQ(Between({10, 10, 0}, {30, 10, 0}), nullptr);
    EXPECT_EQ(Between({20, 10, 0}, {40, 10, 0}), nullptr);
    for (mrt_constraint* k : {p01, p12, p23})
        EXPECT_TRUE(k->IsOnCut());
}

TEST_F(Triangulator, OneStraightCutGivesThreePiecesOnOppositeSides)
{
    Cut({30, 0, 0}, {0, 30, 0}, 1);
    const auto pieces = RunChecked();
    ASSERT_EQ(pieces.size(), 3u);
    // The side of the cut line x + y = 30 that each piece lies on, against its side code:
    // pieces along the cut carry a code, the one away from it none.
    std::map<int, std::set<int>> codes;
    for (const MrtRationalStlTriangle* piece : pieces) {
        BigRat s = 0;
        int onLine = 0;
        for (const MrtRationalStlPoint* v : piece->vertices) {
            const BigRat d = ExactCoordinate(*v, 0) + ExactCoordinate(*v, 1);
            s += d;
            onLine += d == 30 ? 1 : 0;
        }
        // Two corners on the line mean that the piece has an edge on the cut. Its sum is then 60
        // plus the value of the third corner: the piece at (0, 0) gives 60, the one beyond the cut
        // 60 + 60 = 120, and 90 parts them. The third piece has one corner on the line.
        if (onLine == 2)
            codes[s < 90 ? 0 : 1].insert(piece->GetSideCode());
        else
            EXPECT_EQ(piece->GetSideCode(), 0);
    }
    ASSERT_EQ(codes[0].size(), 1u);
    ASSERT_EQ(codes[1].size(), 1u);
    const int near = *codes[0].begin(), far = *codes[1].begin();
    EXPECT_NE(near, 0);
    // The codes on the two sides add up to 3, as 1 and 2 do. Which side gets which is left open
    // here.
    EXPECT_EQ(far, 3 - near);
}

TEST_F(Triangulator, AFloatingCutIsConnectedBothWays)
{
    Cut({10, 10, 0}, {20, 15, 0});
    const auto pieces = RunChecked();
    // Two interior points: 2 * 2 + 1 pieces.
    EXPECT_EQ(pieces.size(), 5u);
    // The diagonals of both sweeps stay in the graph.
    EXPECT_GT(g->GetConstraints().Size(), 4u);
}

TEST_F(Triangulator, WithoutCutPointsTheTriangleItselfComesOut)
{
    struct Case {
        const char* what;
        int side;
    };
    // None of the three inputs adds a point besides the corners, so there is nothing to split. A
    // side code below 0 selects the point constraint instead of a cut.
    for (const Case& c : {Case{"a point at a vertex", -1}, Case{"a cut along a whole edge", 0},
                          Case{"a cut with a side code along a whole edge", 1}}) {
        SetUp();
        if (c.side < 0)
            Dot({0, 0, 0});
        else
            Cut({0, 0, 0}, {60, 0, 0}, c.side);
        const auto pieces = RunChecked();
        ASSERT_EQ(pieces.size(), 1u) << c.what;
        const MrtRationalStlTriangle& piece = *pieces[0];
        // The corners are compared as a set of pointers: the piece must use T's own vertices, but
        // may start at any of them.
        std::set<const MrtRationalStlPoint*> corners(piece.vertices, piece.vertices + 3);
        EXPECT_EQ(corners, (std::set<const MrtRationalStlPoint*>{Vertex(t, 0), Vertex(t, 1), Vertex(t, 2)}));
        EXPECT_EQ(piece.GetSideCode() != 0, c.side > 0) << c.what;
        EXPECT_EQ(piece.source, t);
        EXPECT_EQ(piece.flags & 0x38, 0x38);
    }
}

TEST_F(Triangulator, IsolatedInteriorPointsStopClassificationAcrossTheirEdges)
{
    mrt_constraint* dot = Dot({10, 30, 0});
    dot->first->FlipToggle();
    Cut({30, 5, 0}, {35, 10, 0});
    const auto pieces = RunChecked();
    const RatPoint isolated = At(10, 30);
    for (const MrtRationalStlTriangle* piece : pieces) {
        for (int i = 0; i < 3; ++i) {
            const bool touches = Exact(*piece->vertices[i]) == isolated ||
                                 Exact(*piece->vertices[(i + 1) % 3]) == isolated;
            // The flag is clear exactly on the edges that end in the isolated point. It stays set
            // on all others, those along the ordinary cut included.
            EXPECT_EQ((piece->flags & (MRT_PIECE_CROSS_EDGE0 << i)) == 0, touches);
        }
    }
}

TEST_F(Triangulator, CoincidentGraphsGetTheSameDiagonals)
{
    // The twin is built on T's own three points and in the same mesh, so both graphs describe the
    // same area.
    MStlTriangle* twin = meshes[0]->AddTriangle(t->points[0], t->points[1], t->points[2]);
    labelMasks[0]->SetInfo(*twin, 1);
    MrtPlanarGraph& other = Graph(twin);
    ASSERT_TRUE(MrtIsTrivialContact(*ctx, *g, other));
    for (MrtPlanarGraph* graph : {g, &other}) {
        CutIn(*graph, {10, 10, 0}, {20, 15, 0});
        CutIn(*graph, {30, 20, 0}, {35, 5, 0});
    }
    // RunChecked runs only T's graph. What the twin's graph gains meanwhile are the copies of T's
    // diagonals, and nothing else may be added to it.
    const size_t before = other.GetConstraints().Size();
    RunChecked();
    size_t copies = 0;
    for (const mrt_constraint* c : other.GetConstraints())
        copies += c->IsCopy() ? 1 : 0;
    EXPECT_GT(copies, 0u);
    EXPECT_EQ(other.GetConstraints().Size(), before + copies);
    // Taken after the copies arrived, so the twin's tiling has to respect the copied diagonals as
    // well as its own cuts.
    const auto cuts = Segments(other);
    Run(other);
    EXPECT_EQ(CheckTiling(other, PiecesOf(twin), cuts), "");
    // Sets of corner sets make the comparison independent of the order of the pieces and of the
    // corner each one starts with.
    auto corners = [](const std::vector<MrtRationalStlTriangle*>& pieces) {
        std::set<std::set<const MrtRationalStlPoint*>> out;
        for (const MrtRationalStlTriangle* p : pieces)
            out.insert(std::set<const MrtRationalStlPoint*>(p->vertices, p->vertices + 3));
        return out;
    };
    EXPECT_EQ(corners(PiecesOf(t)), corners(PiecesOf(twin)));
}

TEST_F(Triangulator, SideCodesFollowTheCuttingPlane)
{
    // Whichever way the triangle and the cutting triangle run, the pieces along the cut in
    // front of the cutting plane carry one code and those behind it the other.
    std::set<int> front, behind;
    for (int flipT : {0, 1}) {
        for (int flipWall : {0, 1}) {
            for (int tilt : {-7, 0, 9}) {
                // Each of the twelve combinations gets a new scene, so `t` and `g` are set again
                // right after it.
                Build(2, 0);
                Point3 a = {0, 0, 0}, b = {60, 0, 0}, c = {0, 60, 0};
                if (flipT)
                    std::swap(b, c);
                t = Add(0, a, b, c);
                g = &Graph(t);
                // The wall passes z = 0 a third of the way up from -15 to 30. With tilt 0 it is
                // upright and cuts T along x + y = 20; with tilt 9 it leans and cuts along x + y =
                // 23. The segment reaches beyond T at both ends, so T is cut from edge to edge,
                // while the same cut floats inside the wall.
                Point3 p = {40, -20, -15}, q = {-20, 40, -15}, r = {10 + tilt, 10, 30};
                if (flipWall)
                    std::swap(p, q);
                MStlTriangle* wall = Add(1, p, q, r);
                Intersect(t, wall);
                ASSERT_EQ(g->GetConstraints().Size(), 1u);
                RunChecked();
                Run(Graph(wall));
                // Each triangle's pieces against the other's plane.
                for (auto [cut, by] : {std::pair(t, wall), std::pair(wall, t)}) {
                    const MrtPlanarGraph& w = Graph(by);
                    for (const MrtRationalStlTriangle* piece : PiecesOf(cut)) {
                        if (!piece->GetSideCode())
                            continue;
                        // Three times the centroid against the plane.
                        BigRat side = 0;
                        for (int axis = 0; axis < 3; ++axis) {
                            BigRat sum = 0;
                            for (const MrtRationalStlPoint* v : piece->vertices)
                                sum += ExactCoordinate(*v, axis);
                            side += BigRat(w.normal[axis]) * (sum - 3 * BigRat(MrtCoordinate(*w.origin, axis)));
                        }
                        // Pieces do not reach across the cut and the two planes are not parallel,
                        // so the centroid of a piece is strictly on one side.
                        ASSERT_NE(side, 0);
                        (side > 0 ? front : behind).insert(piece->GetSideCode());
                    }
                }
            }
        }
    }
    // The codes were collected over all combinations and for both triangles of each pair. A single
    // code in each set means that it depends on the side of the cutting plane alone, not on how
    // either triangle runs.
    ASSERT_EQ(front.size(), 1u);
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_EQ(*front.begin() + *behind.begin(), 3);
}

TEST_F(Triangulator, ATriangleWithoutAreaGivesNoPieces)
{
    // Collinear corners, cut by a flat triangle lying across it.
    MStlTriangle* flat = Add(0, {0, 0, 0}, {30, 30, 0}, {60, 60, 0});
    // The line x = y of the flat triangle runs over this one from (20, 20) on its first edge to
    // its corner (50, 50). This triangle must still be tiled, although its partner has no normal.
    MStlTriangle* across = Add(1, {0, 40, 0}, {40, 0, 0}, {50, 50, 0});
    int coplanar = 0;
    MrtIntersectTrianglePair(*ctx, Graph(flat), coplanar, nullptr, Graph(across));
    EXPECT_EQ(coplanar, 1);
    Run(Graph(flat));
    EXPECT_TRUE(PiecesOf(flat).empty());
    const auto cuts = Segments(Graph(across));
    Run(Graph(across));
    EXPECT_EQ(CheckTiling(Graph(across), PiecesOf(across), cuts), "");
}

TEST_F(Triangulator, AStarOfCutsAroundOnePoint)
{
    // Twenty-four cuts leave one point, all towards larger x: the pieces around it find
    // their bounding cuts among many.
    const Point3 centre = {3, 25, 0};
    int made = 0;
    for (int k = 0; k < 24; ++k) {
        const double angle = (-80.0 + k * 160.0 / 23) * 3.14159265358979 / 180;
        // The directions run from -80 to 80 degrees in steps of about 7. Neighbouring ends are
        // some 2.4 apart before rounding, so they stay distinct, and all of them lie inside T: the
        // lowest y is 5 and x + y stays below 60.
        const int32_t dx = int32_t(std::lround(20 * std::cos(angle))), dy = int32_t(std::lround(20 * std::sin(angle)));
        Cut(centre, {centre[0] + dx, centre[1] + dy, 0}, 1 + k % 2);
        ++made;
    }
    const auto pieces = RunChecked();
    // 24 + 1 inner points, none on the boundary: 3 + 2 * 25 - 2 pieces.
    EXPECT_EQ(pieces.size(), 51u);
    int coded = 0;
    for (const MrtRationalStlTriangle* piece : pieces)
        coded += piece->GetSideCode() != 0 ? 1 : 0;
    // Each cut has a piece on either side, 48 sides in all. A piece can border at most two cuts of
    // the star, so at least 24 pieces carry a code.
    EXPECT_GE(coded, made);
}

TEST_F(Triangulator, DiagonalsReachExactlyThePartnersThatHoldThem)
{
    // A grid of 3 x 3 cells lying on T: 18 coplanar partners, found through their boxes;
    // a short cut in each cell, so that T's diagonals run inside the cells.
    std::vector<MStlTriangle*> grid;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The cells cover 3 to 30 in x and y, with the far corner (30, 30) just on T's edge x
            // + y = 60. Each cell is halved by its diagonal, and of the two short cuts below the
            // first lies in the lower half and the second in the upper.
            const int32_t x = 3 + 9 * i, y = 3 + 9 * j;
            grid.push_back(Add(1, {x, y, 0}, {x + 9, y, 0}, {x + 9, y + 9, 0}));
            grid.push_back(Add(1, {x, y, 0}, {x + 9, y + 9, 0}, {x, y + 9, 0}));
            Cut({x + 5, y + 2, 0}, {x + 7, y + 3, 0});
            Cut({x + 2, y + 5, 0}, {x + 3, y + 7, 0});
        }
    }
    for (MStlTriangle* cell : grid)
        Intersect(t, cell);
    ASSERT_EQ(g->GetCoincidentGraphs().size(), grid.size());
    RunChecked();
    // Every diagonal of T (no generator, off T's boundary), tried against every cell.
    auto onBoundary = [this](const mrt_constraint* c) {
        for (int e = 0; e < 3; ++e) {
            if (MrtOrient2D(*ctx, *g, e, *c->first->point) == 0 && MrtOrient2D(*ctx, *g, e, *c->second->point) == 0)
                return true;
        }
        return false;
    };
    size_t diagonals = 0, copied = 0;
    for (MStlTriangle* cell : grid) {
        const MrtPlanarGraph& h = Graph(cell);
        // The expected number comes from testing each diagonal against the cell directly. A
        // partner that the run failed to find would show up as too few copies.
        size_t expected = 0, copies = 0;
        for (const mrt_constraint* c : g->GetConstraints()) {
            if (c->generator || onBoundary(c))
                continue;
            // Every pass walks the same graph, so the diagonals are counted only in the pass of
            // the first cell.
            diagonals += cell == grid[0] ? 1 : 0;
            const int a = MrtClassifyPointInGraph(*ctx, h, *c->first->point);
            const int b = MrtClassifyPointInGraph(*ctx, h, *c->second->point);
            expected += a != 4 && b != 4 && !(a >= 10 && b >= 10) ? 1 : 0;
        }
        for (const mrt_constraint* c : h.GetConstraints())
            copies += c->IsCopy() ? 1 : 0;
        EXPECT_EQ(copies, expected);
        copied += copies;
        if (copies == 0)
            continue; // the operator keeps such a triangle whole
        const auto cuts = Segments(h);
        Run(Graph(cell));
        EXPECT_EQ(CheckTiling(h, PiecesOf(cell), cuts), "");
    }
    // These two keep the comparison from passing on nothing, with no diagonals or no copies at
    // all.
    EXPECT_GT(diagonals, 10u);
    EXPECT_GT(copied, 0u);
}
