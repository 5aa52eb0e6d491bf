/*
 * Exercises MCADUVField, a triangulation in UV whose points also have a 3D place and an integer
 * mesh point. Larger tests follow one path: fill the field with a grid, locate and insert loop
 * points, turn the loop's segments into edges, trim, and write the rest to a mesh surface.
 * Segments need their end points in the field and trimming needs the segments, so that order is
 * fixed. The refinement tests take a plane or a sphere and check which triangles are split and
 * when the splitting ends. The signed UV area serves throughout as the check for gaps and folds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "cad/field/MCADUVField.h"
#include "cad/field/MCADUVFieldEdges.h"
#include "cad/loops/MCADLoop.h"
#include "cad/tests/CadFieldTestSupport.h"
#include "cad/tests/CadLoopTestSupport.h"
#include "cad/tests/CadTestSurfaces.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

int CadFieldMeshTriangles(MStlBase& mesh)
{
    // Counted in the mesh itself, because the return value of WriteTriangles also includes
    // triangles that were not written.
    int n = 0;
    mesh.ForEachTriangle([&n](MStlTriangle*) { ++n; });
    return n;
}

TEST(CadField, FieldPointsShareAPositionAndRoundTheirMeshPoint)
{
    MStlBase mesh;
    MCADUVField field(nullptr, &mesh);
    struct Case {
        MCADUV uv;
        MMPoint3d<double> at;
        int32_t x; // the mesh point's x, or the point refused
        bool made;
    };
    // Halves are rounded away from zero: 2.5 gives 3 and -2.5 gives -3. The largest 32-bit integer
    // is still accepted, one more is refused, and a single bad coordinate, be it x, y or z,
    // refuses the whole point.
    const Case cases[] = {
        {{0, 0}, {2.5, 0, 0}, 3, true},
        {{1, 0}, {-2.5, 0, 0}, -3, true},
        {{2, 0}, {2.4999, 0, 0}, 2, true},
        {{3, 0}, {2147483647.0, 0, 0}, 2147483647, true},
        {{4, 0}, {2147483648.0, 0, 0}, 0, false},
        {{5, 0}, {0, -3e9, 0}, 0, false},
        {{6, 0}, {0, 0, std::nan("")}, 0, false},
    };
    for (const Case& c : cases) {
        const uint32_t p = field.CreateFieldPoint(c.uv, c.at);
        EXPECT_EQ(p != MCADUVField::kNoPoint, c.made) << c.uv.x;
        if (c.made)
            EXPECT_EQ(field.GetMeshPoint(p)->x, c.x) << c.uv.x;
    }
    const uint32_t a = field.CreateFieldPoint({0.5, 0.5}, {1, 2, 3});
    EXPECT_EQ(field.CreateFieldPoint({0.5, 0.5}, {1, 2, 3}), a);
    // The two zeros compare equal but differ in their bits, so a lookup by raw bits would make two
    // points here.
    EXPECT_EQ(field.CreateFieldPoint({-0.0, -0.0}, {3, 0, 0}), field.CreateFieldPoint({0.0, 0.0}, {3, 0, 0}));
    EXPECT_EQ(field.GetPointUV(a), MCADUV(0.5, 0.5));
    // A triangle needs three different corners that exist: the first call repeats one, the second
    // names point 1000, which was not made.
    EXPECT_EQ(field.AddTriangle(a, a, 0), MCADUVField::kNoPoint);
    EXPECT_EQ(field.AddTriangle(a, 0, 1000), MCADUVField::kNoPoint);
}

TEST(CadField, MeshPointsOfEvaluatedPointsAreTruncated)
{
    // A plane z = 0 moved by (0.75, -0.75, 0): evaluation places the point, the mesh point
    // truncates toward zero.
    MStlBase mesh;
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(plane.Get());
    face->Translate({0.75, -0.75, 0});
    MCADUVField field(face.Get(), &mesh);
    const uint32_t p = field.CreateFieldPoint({2, 3}, {0, 0, 0});
    MMPoint3d<double> at;
    field.EvaluatePoint(at, {2, 3});
    EXPECT_EQ(at, (MMPoint3d<double>{2.75, 2.25, 0}));
    // Until this call the mesh point stands where the 3D place given above put it, at the origin.
    // Evaluation moves it to (2.75, 2.25), which is cut to (2, 2); rounding would give 3 for x.
    EXPECT_TRUE(field.CreateMeshPoints());
    EXPECT_EQ(field.GetMeshPoint(p)->x, 2);
    EXPECT_EQ(field.GetMeshPoint(p)->y, 2);
    // Placed: the 3D position is moved first, then rounded.
    const uint32_t q = field.CreateFieldPointPlaced({4, 4}, {1, 1, 0});
    EXPECT_EQ(field.GetMeshPoint(q)->x, 2);
    EXPECT_EQ(field.GetMeshPoint(q)->y, 0);
}

TEST(CadField, TrianglesOnTheSameMeshPointsAreWrittenOnce)
{
    struct Case {
        const char* name;
        std::vector<MMPoint3d<double>> at; // of the field points 0..3
        int written;
    };
    // Field triangles (0, 1, 2) and (0, 3, 2).
    const Case cases[] = {
        {"distinct", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 2},
        {"same mesh points", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 0, 0}}, 1},
        {"collapsed in 3D", {{0, 0, 0}, {0, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 1},
    };
    // In the second case the points 1 and 3 have equal 3D places and share a mesh point, so both
    // field triangles have the same three corners in the mesh. In the third the points 0 and 1
    // fall together, and the first triangle has no area left to write.
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlSurface* surface = mesh.GetSurfaceList().AddSurface();
        MCADUVField field(nullptr, &mesh);
        const MCADUV uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::vector<uint32_t> ids;
        for (int i = 0; i < 4; ++i)
            ids.push_back(field.CreateFieldPoint(uv[i], c.at[size_t(i)]));
        field.AddTriangle(ids[0], ids[1], ids[2]);
        field.AddTriangle(ids[0], ids[3], ids[2]);
        // The return value counts the field's triangles, so it is 2 in each case, whatever reaches
        // the mesh.
        EXPECT_EQ(field.WriteTriangles(surface), 2) << c.name;
        EXPECT_EQ(CadFieldMeshTriangles(mesh), c.written) << c.name;
    }
}

TEST(CadField, TriangleOnTheSameMeshPointsIsFoundFromAnyCorner)
{
    // The repeat (0, 1, 2) comes after (0, 2, 3): its first corner then has the larger fan,
    // its second the smallest; the one beside it on (1, 3, 2) is a new triangle.
    MStlBase mesh;
    MStlSurface* surface = mesh.GetSurfaceList().AddSurface();
    MCADUVField field(nullptr, &mesh);
    const MCADUV uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<uint32_t> p;
    for (int i = 0; i < 4; ++i)
        p.push_back(field.CreateFieldPoint(uv[i], {uv[i].x * 10, uv[i].y * 10, 0}));
    field.AddTriangle(p[0], p[1], p[2]);
    field.AddTriangle(p[0], p[2], p[3]);
    field.AddTriangle(p[0], p[1], p[2]);
    // The same triangle again, this time starting from its third corner: the comparison must not
    // depend on where the corners begin.
    field.AddTriangle(p[2], p[0], p[1]);
    field.AddTriangle(p[1], p[3], p[2]);
    // Five field triangles, three of them different: (0, 1, 2), (0, 2, 3) and (1, 3, 2).
    EXPECT_EQ(field.WriteTriangles(surface), 5);
    EXPECT_EQ(CadFieldMeshTriangles(mesh), 3);
}

// The unit square as two triangles (0, 1, 2) and (0, 2, 3), 3D = 1000 x UV.
void CadFieldSquare(MCADUVField& field)
{
    // The field has to be empty on entry, because the triangles below name the points by the
    // indices 0 to 3 that this order gives them.
    const MCADUV uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const MCADUV& p : uv)
        field.CreateFieldPoint(p, {p.x * 1000, p.y * 1000, 0});
    field.AddTriangle(0, 1, 2);
    field.AddTriangle(0, 2, 3);
}

double CadFieldArea(const MCADUVField& field)
{
    // The area is signed: clockwise triangles count as negative, so a triangle folded over lowers
    // the sum.
    return cadtest::FieldUVArea(field);
}

TEST(CadField, PointsAreLocatedAndInserted)
{
    struct Case {
        const char* name;
        MCADUV uv;
        bool located;
        char kind;          // 'v' a vertex, 'e' an edge, 'i' inside
        uint32_t points;    // afterwards
        uint32_t triangles; // afterwards
        MCADUV placed;      // of the resulting field point
    };
    // The counts follow from the kind of hit. A vertex adds nothing. A point on the inner edge
    // splits both triangles beside it, 2 to 4; one on a border edge splits the only one there, 2
    // to 3; one inside turns its triangle into three, 2 to 4.
    const Case cases[] = {
        {"on a vertex", {1, 1}, true, 'v', 4, 2, {1, 1}},
        {"within the vertex tolerance", {1 - 1e-7, 1}, true, 'v', 4, 2, {1, 1}},
        {"on the inner edge", {0.5, 0.5}, true, 'e', 5, 4, {0.5, 0.5}},
        {"near a border edge", {0.5, 1e-9}, true, 'e', 5, 3, {0.5, 0}},
        {"inside", {0.3, 0.6}, true, 'i', 5, 4, {0.3, 0.6}},
        {"just outside", {0.5, -1e-4}, true, 'e', 5, 3, {0.5, 0}},
        {"beyond 2^-13", {0.5, -2e-4}, false, ' ', 4, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MCADUVField field(nullptr, &mesh);
        CadFieldSquare(field);
        int position = 0;
        // No triangle to start from: the search has to find a beginning itself.
        uint32_t triangle = MCADUVField::kNoPoint;
        const MMPoint3d<double> at{c.uv.x * 1000, c.uv.y * 1000, 0};
        ASSERT_EQ(field.LocatePoint(position, triangle, c.uv, at, 0.05, 2e-05), c.located) << c.name;
        if (c.located) {
            // The position tells the kind of hit by its range: below 8 a vertex, from 8 to 63 an
            // edge, from 64 on the inside.
            const char kind = position < 8 ? 'v' : (position < 64 ? 'e' : 'i');
            EXPECT_EQ(kind, c.kind) << c.name;
            // The triangle is passed by reference. Inserting may remove the one that was located,
            // so the call leaves a usable one behind, and loops use it as the start for their next
            // point.
            const uint32_t p = field.InsertPoint(triangle, c.uv, at, position);
            ASSERT_NE(p, MCADUVField::kNoPoint) << c.name;
            EXPECT_EQ(field.GetPointUV(p), c.placed) << c.name;
            EXPECT_NE(triangle, MCADUVField::kNoPoint) << c.name;
        }
        EXPECT_EQ(field.GetField().GetPointCount(), c.points) << c.name;
        EXPECT_EQ(field.GetField().GetTriangleCount(), c.triangles) << c.name;
        // Still the square, every triangle counter-clockwise.
        EXPECT_NEAR(CadFieldArea(field), 1.0, 1e-12) << c.name;
        for (const M2dFieldTriangle& t : field.GetField().Triangles())
            if (!t.IsRemoved()) {
                const MCADUV a = field.GetPointUV(t.corners[0]), b = field.GetPointUV(t.corners[1]),
                             q = field.GetPointUV(t.corners[2]);
                // Strictly positive: a triangle without area fails as well as one that is turned
                // over.
                EXPECT_GT((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x), 0.0) << c.name;
            }
    }
}

TEST(CadField, LocationWalksFromAnyTriangle)
{
    // A grid of 8 x 8 cells; every point found from every start, each time inside a
    // triangle that holds it.
    MStlBase mesh;
    MCADUVField field(nullptr, &mesh);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            field.CreateFieldPoint({i / 8.0, j / 8.0}, {i * 100.0, j * 100.0, 0});
    // Matches the order in which the points were made, with j running fastest over 9 values.
    const auto id = [](int i, int j) { return uint32_t(i * 9 + j); };
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            field.AddTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            field.AddTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    const MCADUV targets[] = {{0.01, 0.02}, {0.99, 0.97}, {0.51, 0.33}, {0.2, 0.9}};
    // The first, a middle and the last of the 128 triangles.
    for (uint32_t start : {0u, 64u, 127u})
        for (const MCADUV& p : targets) {
            int position = 0;
            uint32_t triangle = start;
            // The 3D place passed is the origin for all targets, which is exactly where the grid's
            // first vertex lies. The target (0.01, 0.02) close to that vertex must still come out
            // as inside, so a matching 3D place alone does not make a vertex hit.
            ASSERT_TRUE(field.LocatePoint(position, triangle, p, {0, 0, 0}, 0.05, 2e-05));
            EXPECT_EQ(position, 64);
            const M2dFieldTriangle& t = field.GetField().Triangle(triangle);
            double minX = 1, maxX = 0, minY = 1, maxY = 0;
            for (uint32_t k : t.corners) {
                const MCADUV q = field.GetPointUV(k);
                minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
                minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
            }
            EXPECT_TRUE(minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY);
        }
}

// A grid of n x n cells over the unit square, counter-clockwise triangles.
void CadFieldGrid(MCADUVField& field, int n)
{
    // Point (i, j) gets the index i * (n + 1) + j only when the field is empty on entry; with n =
    // 8 the point (1, 0) is number 9.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            field.CreateFieldPoint({double(i) / n, double(j) / n}, {i * 1000.0 / n, j * 1000.0 / n, 0});
    const auto id = [n](int i, int j) { return uint32_t(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            field.AddTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            field.AddTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
}

// The loop's points into the field, each located from the previous one's triangle.
std::vector<uint32_t> CadFieldInsertLoop(MCADUVField& field, const std::vector<MCADUV>& loop)
{
    std::vector<uint32_t> ids;
    // Carried from point to point: neighbouring loop points lie close together, so each search
    // starts next to its goal.
    uint32_t triangle = MCADUVField::kNoPoint;
    for (const MCADUV& p : loop) {
        int position = 0;
        const MMPoint3d<double> at{p.x * 1000, p.y * 1000, 0};
        // One point that cannot be located empties the whole list, which the callers notice by
        // comparing sizes.
        if (!field.LocatePoint(position, triangle, p, at, 0.05, 2e-05))
            return {};
        ids.push_back(field.InsertPoint(triangle, p, at, position));
    }
    return ids;
}

bool CadFieldHasEdge(const MCADUVField& field, uint32_t a, uint32_t b)
{
    return cadtest::FieldHasEdge(field, a, b);
}

TEST(CadField, SegmentsBecomeEdgesAndGapsFill)
{
    {
        // Ends already sharing a triangle: nothing changes.
        MStlBase mesh;
        MCADUVField field(nullptr, &mesh);
        CadFieldSquare(field);
        // The segment 0-2 is already the diagonal, so this succeeds without any change. The next
        // segment, 1-3, crosses it: the diagonal is turned, and there are still two triangles.
        EXPECT_EQ(field.InsertSegment(0, 2), 1);
        EXPECT_EQ(field.InsertSegment(1, 3), 1);
        EXPECT_TRUE(CadFieldHasEdge(field, 1, 3));
        EXPECT_FALSE(CadFieldHasEdge(field, 0, 2));
        EXPECT_EQ(field.GetField().GetTriangleCount(), 2u);
        EXPECT_NEAR(CadFieldArea(field), 1.0, 1e-12);
        // Equal ends and an unknown index are refused with 0.
        EXPECT_EQ(field.InsertSegment(1, 1), 0);
        EXPECT_EQ(field.InsertSegment(1, 99), 0);
    }
    {
        // Three points make one triangle, two none.
        MStlBase mesh;
        MCADUVField field(nullptr, &mesh);
        CadFieldSquare(field);
        // Two points enclose nothing; that counts as success and adds no triangle.
        EXPECT_EQ(field.FillGap({0, 1}), 1);
        EXPECT_EQ(field.GetField().GetTriangleCount(), 2u);
        // Opens a real gap, which the three points then close. Filling it a second time must not
        // lay another triangle on top, so the count stays at 2.
        field.GetField().RemoveTriangle(0);
        EXPECT_EQ(field.FillGap({0, 1, 2}), 1);
        EXPECT_EQ(field.GetField().GetTriangleCount(), 2u);
        EXPECT_EQ(field.FillGap({0, 1, 2}), 1);
        EXPECT_EQ(field.GetField().GetTriangleCount(), 2u);
    }
    // Long segments across a grid, through vertices or not.
    struct Case {
        MCADUV a, b;
    };
    // The second segment runs along the grid line v = 4/8 and so passes exactly through vertices;
    // the other two cut across the cells.
    const Case cases[] = {{{0.05, 0.1}, {0.93, 0.81}}, {{0.1, 0.5}, {0.9, 0.5}}, {{0.3, 0.95}, {0.35, 0.02}}};
    for (const Case& c : cases) {
        MStlBase mesh;
        MCADUVField field(nullptr, &mesh);
        CadFieldGrid(field, 8);
        const std::vector<uint32_t> ids = CadFieldInsertLoop(field, {c.a, c.b});
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(field.InsertSegment(ids[0], ids[1]), 1);
        // The segment may pass through grid vertices: it is then a chain of edges.
        EXPECT_NEAR(CadFieldArea(field), 1.0, 1e-12);
        // Area alone could hide a fold that is balanced elsewhere, so triangles that are turned
        // over or flat are counted one by one.
        int negative = 0;
        for (const M2dFieldTriangle& t : field.GetField().Triangles())
            if (!t.IsRemoved()) {
                const MCADUV p = field.GetPointUV(t.corners[0]), q = field.GetPointUV(t.corners[1]),
                             r = field.GetPointUV(t.corners[2]);
                negative += (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x) <= 0 ? 1 : 0;
            }
        EXPECT_EQ(negative, 0);
    }
}

TEST(CadField, SquareWithARoundHoleTrimsToTheAnnulus)
{
    // With 64 points a side the spacing is 0.8 / 64 = 0.0125, ten points to a grid cell of 0.125,
    // so many short segments lie within single cells.
    for (int n : {8, 64}) {
        MStlBase mesh;
        MCADUVField field(nullptr, &mesh);
        CadFieldGrid(field, 8);
        // The outer square [0.1, 0.9]^2 counter-clockwise, n points a side.
        std::vector<MCADUV> outer;
        // Each side leaves out its end corner, which is the first point of the next side; a
        // repeated corner would make a segment with equal ends, and those are refused.
        const MCADUV corners[4] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
        for (int s = 0; s < 4; ++s)
            for (int i = 0; i < n; ++i)
                outer.push_back(corners[s] + (corners[(s + 1) % 4] - corners[s]) * (double(i) / n));
        // The hole: a circle of 4n points clockwise.
        std::vector<MCADUV> hole;
        for (int i = 0; i < 4 * n; ++i) {
            // The minus sign makes the circle run clockwise, which is what marks it as a hole when
            // trimming.
            const double a = -2 * cadtest::kPi * i / (4 * n);
            hole.push_back({0.5 + 0.27 * std::cos(a), 0.5 + 0.27 * std::sin(a)});
        }
        double holeArea = 0;
        for (size_t i = 0; i < hole.size(); ++i) {
            const MCADUV& p = hole[i];
            const MCADUV& q = hole[(i + 1) % hole.size()];
            holeArea += (p.x * q.y - q.x * p.y) / 2;
        }
        std::vector<std::vector<uint32_t>> loops;
        // The points of both loops go in before any segment, and the segments of both before the
        // first trim. Inserting a point splits triangles and edges, so it must not come after the
        // edges it could disturb.
        for (const std::vector<MCADUV>* loop : {&outer, &hole}) {
            loops.push_back(CadFieldInsertLoop(field, *loop));
            ASSERT_EQ(loops.back().size(), loop->size());
        }
        for (const std::vector<uint32_t>& loop : loops)
            for (size_t i = 0; i < loop.size(); ++i)
                ASSERT_EQ(field.InsertSegment(loop[i], loop[(i + 1) % loop.size()]), 1) << n << " " << i;
        // Trimming keeps the side to the left of the chain: the inside of the counter-clockwise
        // square and the outside of the clockwise circle. The edges are checked first, since a
        // missing one would leave the chain open.
        for (const std::vector<uint32_t>& loop : loops) {
            for (size_t i = 0; i < loop.size(); ++i)
                EXPECT_TRUE(CadFieldHasEdge(field, loop[i], loop[(i + 1) % loop.size()]));
            EXPECT_EQ(field.TrimOutsideChain(loop), 1);
        }
        // The hole's area is negative because its loop is clockwise, so adding it subtracts the
        // hole from 0.8 x 0.8. It is the area of the polygon and not of the circle, which allows
        // the narrow tolerance.
        EXPECT_NEAR(CadFieldArea(field), 0.64 + holeArea, 1e-9) << n;
        for (const std::vector<uint32_t>& loop : loops)
            for (size_t i = 0; i < loop.size(); ++i)
                EXPECT_TRUE(CadFieldHasEdge(field, loop[i], loop[(i + 1) % loop.size()]));
        for (const M2dFieldTriangle& t : field.GetField().Triangles()) {
            if (t.IsRemoved())
                continue;
            MCADUV c(0, 0);
            for (uint32_t k : t.corners)
                c = c + field.GetPointUV(k) * (1.0 / 3);
            EXPECT_TRUE(c.x > 0.1 && c.x < 0.9 && c.y > 0.1 && c.y < 0.9);
            // The limit lies a little under the radius 0.27 because the hole is a polygon: with 32
            // points the middle of a side is 0.27 * cos(pi / 32), about 0.2687, from the centre.
            EXPECT_GT(std::hypot(c.x - 0.5, c.y - 0.5), 0.26);
        }
    }
}

// The points of a closed polygon with n points a side, the first repeated at the end.
std::vector<MCADUV> CadFieldPolygonPoints(const std::vector<MCADUV>& corners, int n)
{
    std::vector<MCADUV> points;
    for (size_t s = 0; s < corners.size(); ++s)
        for (int i = 0; i < n; ++i)
            points.push_back(corners[s] + (corners[(s + 1) % corners.size()] - corners[s]) * (double(i) / n));
    points.push_back(corners.front());
    return points;
}

std::vector<MCADUV> CadFieldCircle(MCADUV centre, double r, int n, bool clockwise)
{
    std::vector<MCADUV> points;
    for (int i = 0; i <= n; ++i) {
        // i % n makes the last point bit for bit equal to the first; the cosine and sine of a full
        // turn would differ from it by rounding.
        const double a = (clockwise ? -2 : 2) * cadtest::kPi * (i % n) / n;
        points.push_back(centre + MCADUV(std::cos(a), std::sin(a)) * r);
    }
    return points;
}

class CadFieldLoopTest : public ::testing::Test {
protected:
    // The face is built from the plane, and the field from the face and the mesh, so the members
    // must stay declared in the order mesh, plane, face, field.
    CadFieldLoopTest() : face(cadtest::NewCadFaceOn(plane.Get())), field(face.Get(), &mesh)
    {
        // The plane's grid over [0, 10] x [0, 5].
        MCADTriangulationResult r;
        static_cast<cadtest::PlaneSurface*>(plane.Get())->TriangulateDomain(r, field, MCADTriangulationParameters());
    }
    AHandle<MCADLoop> Loop(const std::vector<MCADUV>& points)
    {
        AHandle<MCADLoop> loop = cadtest::NewCadLoop();
        cadtest::AddCadFins(*loop, {points});
        return loop;
    }

    MStlBase mesh;
    AHandle<MCADUVSurface> plane{new cadtest::PlaneSurface()};
    AHandle<MCADFace> face;
    MCADUVField field;
};

TEST_F(CadFieldLoopTest, LoopsWithFailedPointsSurviveWhileFiveTimesAsManyAreLeft)
{
    struct Case {
        int points;
        int outside;
        int result;
    };
    // A loop survives when the points left are at least five times the failures: 12 with 2 outside
    // leave 10, which is just enough, while 10 with 2 leave 8, too few. Likewise 6 with 1 leave 5
    // and pass, 5 with 1 leave 4 and fail.
    const Case cases[] = {{12, 2, 1}, {10, 2, 0}, {10, 0, 1}, {6, 1, 1}, {5, 1, 0}};
    for (const Case& c : cases) {
        std::vector<MCADUV> points = CadFieldCircle({5, 2.5}, 2, c.points - c.outside, false);
        // The circle repeats its first point at the end; without this the loop would have one
        // point more than the case says.
        points.pop_back();
        // The points at v = 8 and 9 lie above the domain, which ends at 5. They go to places 1 and
        // 3, so a good point stands between two failures.
        for (int i = 0; i < c.outside; ++i)
            points.insert(points.begin() + 1 + 2 * i, MCADUV(5, 8 + i));
        AHandle<MCADLoop> loop = Loop(points);
        EXPECT_EQ(field.InsertLoopPoints(*loop), c.result) << c.points << " " << c.outside;
        // The failed points are gone from the loop even when the loop is rejected.
        EXPECT_EQ(loop->GetPointCount(false), c.points - c.outside);
    }
}

TEST_F(CadFieldLoopTest, AFailedJunctionPointLeavesBothFins)
{
    AHandle<MCADLoop> loop = cadtest::NewCadLoop();
    // The junction (5, 8) is the end of the first fin and the start of the second, and it lies
    // outside the domain.
    cadtest::AddCadFins(*loop, {{{4, 2}, {6, 2}, {5, 8}}, {{5, 8}, {6, 3}, {4, 3}, {4, 2}}});
    EXPECT_EQ(field.InsertLoopPoints(*loop), 1); // one failure, five points left
    const auto& fins = loop->Fins();
    // The first fin does not simply get shorter: it takes over the second fin's new first point
    // (6, 3), so the two still meet. Three points in each fin with one shared give the 5 checked
    // at the end.
    ASSERT_EQ(fins.front()->GetPointCount(), 3);
    EXPECT_EQ(fins.front()->Points().back().m_u, 6.0);
    EXPECT_EQ(fins.front()->Points().back().m_v, 3.0);
    EXPECT_TRUE(fins.front()->EndsAtStartOf(fins.back().Get()));
    EXPECT_EQ(loop->GetPointCount(false), 5);
}

TEST_F(CadFieldLoopTest, TrimKeepsTheRegionBetweenTheLoops)
{
    MCADLoopList loops;
    // An 8 x 3 rectangle, area 24, counter-clockwise; the circle after it turns the other way and
    // cuts the hole.
    loops.push_back(Loop(CadFieldPolygonPoints({{1, 1}, {9, 1}, {9, 4}, {1, 4}}, 10)));
    loops.push_back(Loop(CadFieldCircle({5, 2.5}, 1.0, 48, true)));
    MCADTriangulationResult status;
    EXPECT_EQ(field.Trim(loops, status, MCADTriangulationParameters()), 1);
    double holeArea = 0;
    const std::vector<MCADUV> hole = CadFieldCircle({5, 2.5}, 1.0, 48, true);
    for (size_t i = 0; i + 1 < hole.size(); ++i)
        holeArea += (hole[i].x * hole[i + 1].y - hole[i + 1].x * hole[i].y) / 2;
    EXPECT_NEAR(CadFieldArea(field), 24.0 + holeArea, 1e-9);
    for (const AHandle<MCADLoop>& loop : loops) {
        const std::vector<uint32_t> chain = field.LoopChain(*loop);
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            EXPECT_TRUE(CadFieldHasEdge(field, chain[i], chain[i + 1]));
    }
    // Into the mesh: every field triangle whose mesh points differ (the plane's mesh points
    // are its UV rounded to whole units, so small triangles collapse).
    int distinct = 0;
    for (const M2dFieldTriangle& t : field.GetField().Triangles())
        if (!t.IsRemoved()) {
            const MStlPoint* m[3] = {field.GetMeshPoint(t.corners[0]), field.GetMeshPoint(t.corners[1]),
                                     field.GetMeshPoint(t.corners[2])};
            distinct += m[0] != m[1] && m[1] != m[2] && m[0] != m[2] ? 1 : 0;
        }
    MStlSurface* surface = mesh.GetSurfaceList().AddSurface();
    // As the return value counts field triangles, it has to match the field's own count. The mesh
    // may hold fewer than the distinct ones, since different field triangles can round onto the
    // same mesh points.
    EXPECT_EQ(field.WriteTriangles(surface), int(field.GetField().GetTriangleCount()));
    EXPECT_GT(distinct, 0);
    EXPECT_LE(CadFieldMeshTriangles(mesh), distinct);
    // No loops: nothing to do.
    MCADLoopList none;
    EXPECT_EQ(field.Trim(none, status, MCADTriangulationParameters()), 1);
}

class CadFieldRefineTest : public ::testing::Test {
protected:
    CadFieldRefineTest() : face(cadtest::NewCadFaceOn(sphere.Get())), field(face.Get(), &mesh) {}
    uint32_t PointAt(const MCADUV& uv)
    {
        MMPoint3d<double> p;
        field.EvaluatePoint(p, uv);
        return field.CreateFieldPoint(uv, p);
    }

    MStlBase mesh;
    // The radius is large because mesh points are whole units: rounding by half a unit is small
    // beside the sags of 5 and 20 units that decide about a split.
    AHandle<MCADUVSurface> sphere{new cadtest::SphereSurface(100000.0)};
    AHandle<MCADFace> face;
    MCADUVField field;
};

TEST_F(CadFieldRefineTest, MarkedEdgesSplitTheTriangle)
{
    // On a sphere of radius 10^5 with the length 10.5: a chord of 0.04 rad sags 20 units
    // (marked), one of about 0.02 rad about 5 (kept).
    struct Case {
        MCADUV c;
        size_t triangles;
    };
    // Near the origin of UV the angles are close to arc lengths, and a chord of angle a sags about
    // R * a * a / 8. The first case has one long edge of 0.04, the second has two (0.04 and
    // 0.041), the third has all three; each marked edge adds one triangle.
    const Case cases[] = {{{0.02, 0.005}, 2}, {{0.04, 0.01}, 3}, {{0.02, 0.04}, 4}};
    for (const Case& c : cases) {
        MStlBase m;
        // A field of its own for each run, because a split changes the triangle that the next rule
        // has to start from.
        MCADUVField f(face.Get(), &m);
        MMPoint3d<double> p;
        std::vector<uint32_t> ids;
        for (const MCADUV& uv : {MCADUV(0, 0), MCADUV(0.04, 0), c.c}) {
            f.EvaluatePoint(p, uv);
            ids.push_back(f.CreateFieldPoint(uv, p));
        }
        const uint32_t t = f.AddTriangle(ids[0], ids[1], ids[2]);
        std::vector<uint32_t> created;
        EXPECT_EQ(f.RefineTriangleByProjection(t, created, 10.5), c.triangles > 0) << c.triangles;
        EXPECT_EQ(created.size(), c.triangles);
        EXPECT_EQ(f.GetField().GetTriangleCount(), c.triangles > 0 ? c.triangles : 1u);
        // Half of base times height of the UV triangle: splitting must not change the area
        // covered.
        EXPECT_NEAR(CadFieldArea(f), (0.04 * c.c.y) / 2, 1e-15);
        // The chord's distance from the surface and the distance from the triangles along
        // the edge mark the same edges here; the second split reuses the first's points.
        for (int rule = 0; rule < 2; ++rule) {
            MStlBase m2;
            MCADUVField g(face.Get(), &m2);
            std::vector<uint32_t> gi;
            for (const MCADUV& uv : {MCADUV(0, 0), MCADUV(0.04, 0), c.c}) {
                g.EvaluatePoint(p, uv);
                gi.push_back(g.CreateFieldPoint(uv, p));
            }
            const uint32_t u = g.AddTriangle(gi[0], gi[1], gi[2]);
            std::vector<uint32_t> made;
            const bool split = rule == 0 ? g.RefineTriangleByChordDistance(u, made, 10.5)
                                         : g.RefineTriangleByProjectionConforming(u, made, 10.5);
            EXPECT_TRUE(split) << rule << " " << c.triangles;
            EXPECT_EQ(made.size(), c.triangles) << rule;
            // Both fields began with the same three corners, so equal counts mean that the same
            // number of edge midpoints was added.
            EXPECT_EQ(g.GetField().GetPointCount(), f.GetField().GetPointCount()) << rule;
        }
    }
}

TEST_F(CadFieldRefineTest, GenerationsSplitUntilChordsFollowTheSurface)
{
    MCADTriangulationResult r;
    static_cast<cadtest::SphereSurface*>(sphere.Get())->TriangulateDomain(r, field, MCADTriangulationParameters());
    const uint32_t before = field.GetField().GetTriangleCount();
    struct Case {
        int32_t generations;
        int32_t maxTriangles;
        bool ok;
        std::vector<int32_t> codes;
        bool splits;
    };
    // A budget not above the mesh's count stops in the first generation (what was split stays).
    const Case cases[] = {{0, 5000000, true, {0}, false}, {10, 0, false, {0, 6}, true}, {10, 5000000, true, {0}, true}};
    for (const Case& c : cases) {
        MCADTriangulationParameters parameters;
        parameters.SetMaxGenerations(c.generations);
        parameters.SetMaxTriangles(c.maxTriangles);
        MCADTriangulationResult status;
        EXPECT_EQ(field.RefineByProjection(status, parameters), c.ok);
        EXPECT_EQ(status.GetCodes(), c.codes);
        EXPECT_EQ(field.GetField().GetTriangleCount() > before, c.splits);
    }
    // Every edge longer than the limit now has its chord midpoint within it of the sphere.
    const double limit = MCADTriangulationParameters().GetChordLength() + 0.5;
    for (const M2dFieldTriangle& t : field.GetField().Triangles()) {
        if (t.IsRemoved())
            continue;
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = field.GetMeshPoint(t.corners[k]);
            const MStlPoint* b = field.GetMeshPoint(t.corners[(k + 1) % 3]);
            const MMPoint3d<double> pa{double(a->x), double(a->y), double(a->z)}, pb{double(b->x), double(b->y), double(b->z)};
            // The sphere's centre is the origin, so the radius minus the distance of the chord's
            // midpoint is the sag. Shorter edges are not examined by the rule and are left out
            // here too.
            if (pa.Distance(pb) > limit)
                EXPECT_LT(100000.0 - ((pa + pb) * 0.5).Distance({0, 0, 0}), limit);
        }
    }
}


TEST(CadField, ProjectionRefinementExaminesEdgesFrom1234AndAHalfUnits)
{
    // With the default parameters: an edge whose chord midpoint lies far off the plane's
    // domain is split once it is longer than the chord length 1234 + 0.5, not before. The
    // edge runs 1234 along x and y across: 1234.36 long for 30, 1234.65 for 40.
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(plane.Get());
    struct Case {
        double y;
        uint32_t triangles;
    };
    for (const Case& c : {Case{30, 1}, Case{40, 2}}) {
        MStlBase mesh;
        MCADUVField field(face.Get(), &mesh);
        // The 3D places are given freely and do not match what the plane has at these UV points.
        // The third corner lies about 617 from the other two, half the limit, so only the edge
        // under test can be split and the count is 1 or 2.
        const uint32_t v0 = field.CreateFieldPoint({0, 0}, {4383, 0, 0});
        const uint32_t v1 = field.CreateFieldPoint({4, 0}, {5617, c.y, 0});
        const uint32_t v2 = field.CreateFieldPoint({0, 4}, {5000, 1, 0});
        field.AddTriangle(v0, v1, v2);
        MCADTriangulationParameters parameters;
        // One generation only, so that the count shows this single decision and not the splits
        // that would follow from it.
        parameters.SetMaxGenerations(1);
        MCADTriangulationResult status;
        EXPECT_TRUE(field.RefineByProjection(status, parameters)) << c.y;
        EXPECT_EQ(field.GetField().GetTriangleCount(), c.triangles) << c.y;
    }
}

TEST(CadField, DiagonalsOfNearlyOneLengthIn3DAreDecidedInUV)
{
    // On the plane, the corner at UV (4, 0), lifted to 100 in 3D, marks the two edges at
    // it; their new points sit at (2, 0, 0) and (2, 2, 0). The diagonal from (2, 0) to the
    // far corner is 3 long in 3D, the one from (2, 2) to the origin corner as long as that
    // corner's 3D place makes it. Within 0.866 the diagonal shorter in UV, (2, 2) to the
    // origin, is taken; beyond it the one shorter in 3D.
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(plane.Get());
    struct Case {
        MMPoint3d<double> origin;
        bool uvDecides;
    };
    // The first origin lies sqrt(10) = 3.16 from (2, 2, 0), only 0.16 more than the other
    // diagonal's 3, so UV decides: 2.83 against 4.47. The second lies 4 away, a difference of 1,
    // and the 3D length of 3 wins.
    for (const Case& c : {Case{{2, 5, 1}, true}, Case{{2, 6, 0}, false}}) {
        MStlBase mesh;
        MCADUVField field(face.Get(), &mesh);
        const uint32_t v0 = field.CreateFieldPoint({0, 0}, c.origin);
        const uint32_t v1 = field.CreateFieldPoint({4, 0}, {4, 0, 100});
        const uint32_t v2 = field.CreateFieldPoint({0, 4}, {2, 3, 0});
        std::vector<uint32_t> created;
        ASSERT_TRUE(field.RefineTriangleByProjection(field.AddTriangle(v0, v1, v2), created, 10.0)) << c.origin.y;
        // Two marked edges give three triangles. With any other number there would be no choice of
        // diagonal to check.
        ASSERT_EQ(created.size(), 3u) << c.origin.y;
        // The new points are looked up by their UV place, since the split does not return their
        // indices.
        const uint32_t xp = field.GetField().FindPointValue(M2dFieldPointValue::Double(2, 0));
        const uint32_t xs = field.GetField().FindPointValue(M2dFieldPointValue::Double(2, 2));
        EXPECT_EQ(CadFieldHasEdge(field, xs, v0), c.uvDecides) << c.origin.y;
        EXPECT_EQ(CadFieldHasEdge(field, xp, v2), !c.uvDecides) << c.origin.y;
    }
}

TEST(CadField, RefineContextsMeasureTrianglesIn3D)
{
    struct Case {
        MMPoint3d<double> p[3];
        double area;
        bool tooSmall;
        int longest;
        MMPoint3d<double> x, y, z;
    };
    const double r = std::sqrt(0.5);
    // Edge k runs from corner k to the next one, so in a right triangle with its right angle at
    // corner 0 the longest is edge 1. The X axis follows edge 0, Z is the normal given by the
    // order of the corners, and Y lies in the plane. The last triangle is clockwise, hence its Z
    // of -1.
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5, true, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 2.0, false, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Equilateral as far as whole units allow; the two equal sides win over the third.
        {{{0, 0, 0}, {100, 0, 0}, {50, 87, 0}}, 4350, false, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{{0, 0, 0}, {0, 0, 30}, {40, 0, 0}}, 600, false, 1, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{{0, 0, 0}, {50, 0, 0}, {0, 10, 0}}, 250, false, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{{0, 0, 0}, {5, 0, 0}, {0, 50, 0}}, 125, false, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{{0, 0, 0}, {50, 0, 0}, {49, 1, 0}}, 25, false, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{{0, 0, 0}, {10, 10, 0}, {20, 0, 0}}, 100, false, 2, {r, r, 0}, {r, -r, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MCADUVField field(nullptr, &mesh);
        const MCADUV uv[3] = {{0, 0}, {1, 0}, {0, 1}};
        uint32_t ids[3];
        for (int i = 0; i < 3; ++i)
            ids[i] = field.CreateFieldPoint(uv[i], c.p[i]);
        const uint32_t t = field.AddTriangle(ids[0], ids[1], ids[2]);
        const MCADUVFieldTriangleRefineContext context(field, t);
        EXPECT_NEAR(context.m_area, c.area, 1.0) << c.area;
        EXPECT_EQ(context.m_tooSmall, c.tooSmall) << c.area;
        EXPECT_EQ(context.GetLongestEdge(), c.longest) << c.area;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(context.axisX[k], c.x[k], 1e-12) << c.area;
            EXPECT_NEAR(context.axisY[k], c.y[k], 1e-12) << c.area;
            EXPECT_NEAR(context.axisZ[k], c.z[k], 1e-12) << c.area;
        }
        EXPECT_EQ(context.origin, c.p[0]);
        // dZ is the constant of the plane's equation: axisZ * p + dZ is 0 for points of the
        // triangle's plane, so the same sum gives any point's signed distance from it.
        EXPECT_DOUBLE_EQ(context.dZ, -(context.axisZ.x * c.p[0].x + context.axisZ.y * c.p[0].y + context.axisZ.z * c.p[0].z));
        const MCADUV centroid = GetUVCentroid(context);
        EXPECT_DOUBLE_EQ(centroid.x, 1.0 / 3);
        EXPECT_DOUBLE_EQ(centroid.y, 1.0 / 3);
    }
}

TEST(CadField, EdgesKnowTheirTrianglesAndNeighboursComeInRotation)
{
    // A closed fan of six triangles around point 0, then the same with one triangle gone.
    MStlBase mesh;
    MCADUVField field(nullptr, &mesh);
    field.CreateFieldPoint({0, 0}, {0, 0, 0});
    for (int i = 0; i < 6; ++i) {
        const double a = cadtest::kPi * i / 3;
        field.CreateFieldPoint({std::cos(a), std::sin(a)}, {std::cos(a) * 100, std::sin(a) * 100, 0});
    }
    std::vector<uint32_t> fan;
    // The modulo closes the fan: the last triangle runs from rim point 6 back to 1.
    for (uint32_t i = 0; i < 6; ++i)
        fan.push_back(field.AddTriangle(0, 1 + i, 1 + (i + 1) % 6));
    // The rim points 1 and 4 lie opposite each other and share no triangle, so this edge does not
    // exist in the field.
    const MCADUVFieldEdge inner(field, 0, 1), border(field, 1, 2), none(field, 1, 4);
    EXPECT_EQ(inner.m_triangles.size(), 2u);
    EXPECT_FALSE(inner.IsBorderEdge());
    EXPECT_TRUE(border.IsBorderEdge());
    bool found = true;
    // The distance is 0 here as well, just as for a point lying on the triangles; only the flag
    // tells the two apart.
    EXPECT_EQ(none.GetDistanceToEdgeTriangles({0, 0, 0}, found), 0.0);
    EXPECT_FALSE(found);
    // 30 above the fan's plane, over the triangle (0, 1, 2).
    EXPECT_NEAR(inner.GetDistanceToEdgeTriangles({40, 10, 30}, found), 30.0, 1e-9);
    EXPECT_TRUE(found);

    const auto walk = [&field](uint32_t center, bool direction) {
        MCADUVFieldNeighbourIterator it(field.GetField());
        it.m_center = center;
        it.m_direction = direction;
        it.Start();
        std::vector<uint32_t> seen;
        // State 2 ends a walk. The guard of 20 steps only keeps a walk that never ends from
        // hanging the test.
        for (int guard = 0; it.m_state != 2 && guard < 20; ++guard) {
            seen.push_back(it.m_current);
            it.Next();
        }
        return std::make_pair(seen, it.m_current);
    };
    std::vector<uint32_t> ring = walk(0, true).first;
    ASSERT_EQ(ring.size(), 6u);
    // Each neighbour is followed by the next rim point counter-clockwise, and 6 is followed by 1.
    // Where the ring begins is left open.
    for (size_t i = 0; i < ring.size(); ++i)
        EXPECT_EQ(ring[(i + 1) % 6], 1 + ring[i] % 6) << i;
    ring = walk(0, false).first;
    ASSERT_EQ(ring.size(), 6u);
    // The other direction steps back by one: from 1 the formula gives 1 + 5 % 6 = 6, from 3 it
    // gives 2.
    EXPECT_EQ(ring[1], 1 + (ring[0] + 4) % 6);
    // Without triangle (0, 3, 4) point 0 lies on the border: from 4 round to 3, then off.
    field.GetField().RemoveTriangle(fan[2]);
    const auto [open, end] = walk(0, true);
    // On an open fan the start is no longer free: it must be the border edge from which the
    // rotation reaches all six neighbours in one pass. The walk then ends on kNone instead of
    // coming back to its first neighbour.
    EXPECT_EQ(open, (std::vector<uint32_t>{4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(end, MCADUVFieldNeighbourIterator::kNone);
    // A point on the border, and one without triangles.
    EXPECT_EQ(walk(1, true).first, (std::vector<uint32_t>{2, 0, 6}));
    MCADUVFieldNeighbourIterator lonely(field.GetField());
    lonely.m_center = field.CreateFieldPoint({5, 5}, {500, 500, 0});
    lonely.Start();
    EXPECT_EQ(lonely.m_stop, MCADUVFieldNeighbourIterator::kNone);
}

TEST(CadField, TrianglesTurnedFromTheSurfaceAreSplit)
{
    // On the plane (normal +Z): a triangle counter-clockwise in UV faces the surface's way,
    // one clockwise faces against it (cosine -1) and is split even at the threshold -1.
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(plane.Get());
    struct Case {
        bool clockwise;
        bool flipped; // RefineTriangleFlippedNormal, else ByNormalAngle
        double cosine;
        bool kept;
    };
    // A triangle is kept only when its cosine is above the threshold, not equal to it: the
    // clockwise one with -1 is split at -1, and the one facing the surface's way, with cosine 1,
    // is split at 1.0.
    const Case cases[] = {
        {false, true, -1.0, true}, {true, true, -1.0, false}, {true, true, 0.7, false},
        {false, false, 0.7, true}, {true, false, -1.0, false}, {false, false, 1.0, false},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MCADUVField field(face.Get(), &mesh);
        const MCADUV uv[3] = {{0, 0}, {8, 0}, {0, 4}};
        uint32_t ids[3];
        for (int i = 0; i < 3; ++i)
            ids[i] = field.CreateFieldPoint(uv[i], {uv[i].x, uv[i].y, 0});
        const uint32_t t = c.clockwise ? field.AddTriangle(ids[0], ids[2], ids[1]) : field.AddTriangle(ids[0], ids[1], ids[2]);
        std::vector<uint32_t> created;
        // These two return true when the triangle is kept, the opposite of the projection and
        // chord rules, which return true when they split it.
        const bool kept = c.flipped ? field.RefineTriangleFlippedNormal(t, created, c.cosine)
                                    : field.RefineTriangleByNormalAngle(t, created, c.cosine);
        EXPECT_EQ(kept, c.kept) << c.clockwise << c.flipped << c.cosine;
        EXPECT_EQ(created.size(), c.kept ? 0u : 2u);
        // The sign depends on the order of the corners, so only the size is compared: 8 x 4 / 2 =
        // 16.
        EXPECT_NEAR(std::fabs(CadFieldArea(field)), 16.0, 1e-12);
        if (!c.kept) // split at the longest edge's midpoint (4, 2)
            EXPECT_NE(field.GetField().FindPointValue(M2dFieldPointValue::Double(4, 2)), M2dField::NONE);
    }
    // Too small in 3D to measure: kept.
    MStlBase mesh;
    MCADUVField field(face.Get(), &mesh);
    const uint32_t a = field.CreateFieldPoint({0, 0}, {0, 0, 0}), b = field.CreateFieldPoint({1, 0}, {1, 0, 0}),
                   d = field.CreateFieldPoint({0, 1}, {0, 1, 0});
    std::vector<uint32_t> created;
    // This triangle is clockwise and the threshold is 1.0, so by its normal alone it would be
    // split. Its area of 0.5 square units is what keeps it.
    EXPECT_TRUE(field.RefineTriangleFlippedNormal(field.AddTriangle(a, d, b), created, 1.0));
    // The triangle across the longest edge is split with it: two become four.
    MStlBase big;
    MCADUVField square(face.Get(), &big);
    const MCADUV corners[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (const MCADUV& p : corners)
        square.CreateFieldPoint(p, {p.x, p.y, 0});
    // Both triangles are clockwise and share the diagonal 0-2, their longest edge. Splitting only
    // one of them would leave a vertex in the middle of the other's side.
    const uint32_t cw = square.AddTriangle(0, 2, 1);
    square.AddTriangle(0, 3, 2);
    created.clear();
    EXPECT_FALSE(square.RefineTriangleFlippedNormal(cw, created, 0.0));
    EXPECT_EQ(square.GetField().GetTriangleCount(), 4u);
    // The halves of the neighbour are reported too, so a caller that works through the created
    // triangles sees all four.
    EXPECT_EQ(created.size(), 4u);
    EXPECT_NEAR(CadFieldArea(square), -16.0, 1e-12);
}



// The maximum normal angle in degrees.
class CadFieldAngleParameters : public MCADTriangulationParameters {
public:
    explicit CadFieldAngleParameters(double degrees) : m_degrees(degrees) {}
    // The override replaces the angle alone; the other parameters keep their defaults.
    double GetMaxAngleRadians() const override { return m_degrees / 180.0 * cadtest::kPi; }
    double m_degrees;
};

TEST_F(CadFieldRefineTest, EveryRefinementKeepsTheDomainCovered)
{
    struct Case {
        const char* name;
        int rule; // 0 chord distance, 1 normal angle, 2 chord height, 3 flipped normals
        double degrees;
        bool splits;
    };
    // The grid of the sphere is fine enough for 45 degrees but not for 1, so the two angle rules
    // are checked once without and once with splits.
    const Case cases[] = {
        {"chord distance", 0, 45, true},
        {"normal angle 45", 1, 45, false},
        {"normal angle 1", 1, 1, true},
        {"chord height", 2, 45, true},
        {"flipped normals 45", 3, 45, false},
        {"flipped normals 1", 3, 1, true},
    };
    for (const Case& c : cases) {
        MStlBase m;
        MCADUVField f(face.Get(), &m);
        MCADTriangulationResult r;
        static_cast<cadtest::SphereSurface*>(sphere.Get())->TriangulateDomain(r, f, MCADTriangulationParameters());
        const double area = CadFieldArea(f);
        const uint32_t before = f.GetField().GetTriangleCount();
        const CadFieldAngleParameters parameters(c.degrees);
        MCADTriangulationResult status;
        switch (c.rule) {
        case 0: EXPECT_TRUE(f.RefineByChordDistance(status, parameters)) << c.name; break;
        case 1: EXPECT_TRUE(f.RefineByNormalAngle(status, parameters)) << c.name; break;
        // This rule reports success as 0, unlike the others, and takes no status; the check of the
        // codes below is trivially met for it.
        case 2: EXPECT_EQ(f.RefineByChordHeight(50), 0) << c.name; break;
        default: EXPECT_TRUE(f.RefineFlippedNormals(status, parameters)) << c.name; break;
        }
        EXPECT_EQ(status.GetCodes(), std::vector<int32_t>{0}) << c.name;
        EXPECT_EQ(f.GetField().GetTriangleCount() > before, c.splits) << c.name;
        EXPECT_NEAR(CadFieldArea(f), area, 1e-9) << c.name;
        if (c.rule == 1) // the generations stop once they made more than the field had
            EXPECT_LE(f.GetField().GetTriangleCount(), 4 * before) << c.name;
    }
    // Chord distance: every chord longer than the limit lies within it of the sphere.
    MStlBase m;
    MCADUVField f(face.Get(), &m);
    MCADTriangulationResult r;
    static_cast<cadtest::SphereSurface*>(sphere.Get())->TriangulateDomain(r, f, MCADTriangulationParameters());
    EXPECT_TRUE(f.RefineByChordDistance(r, MCADTriangulationParameters()));
    const double limit = MCADTriangulationParameters().GetChordLength() + 0.5;
    for (const M2dFieldTriangle& t : f.GetField().Triangles()) {
        if (t.IsRemoved())
            continue;
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = f.GetMeshPoint(t.corners[k]);
            const MStlPoint* b = f.GetMeshPoint(t.corners[(k + 1) % 3]);
            const MMPoint3d<double> pa{double(a->x), double(a->y), double(a->z)}, pb{double(b->x), double(b->y), double(b->z)};
            // One unit more is allowed here than in the test of the projection rule.
            if (pa.Distance(pb) > limit)
                EXPECT_LT(100000.0 - ((pa + pb) * 0.5).Distance({0, 0, 0}), limit + 1.0);
        }
    }
}

TEST_F(CadFieldLoopTest, LoopsTurningLikeTheOuterOneTrimTogether)
{
    // Two squares side by side turning the same way, a hole in the first: with list flag 4
    // they trim as one region, the hole on its own.
    MCADLoopList loops;
    // The squares have the areas 9 and 6. If they were trimmed one after the other, each would cut
    // away all that lies outside itself, the other square included, and nothing would remain.
    loops.push_back(Loop(CadFieldPolygonPoints({{1, 1}, {4, 1}, {4, 4}, {1, 4}}, 6)));
    loops.push_back(Loop(CadFieldPolygonPoints({{6, 1}, {9, 1}, {9, 3}, {6, 3}}, 6)));
    loops.push_back(Loop(CadFieldCircle({2.5, 2.5}, 0.5, 24, true)));
    loops.SetListFlags(4);
    loops.AttachLoops(face.Get());
    MCADLoopList same, other;
    EXPECT_EQ(loops.SplitByOrientation(same, other), 2);
    double holeArea = 0;
    const std::vector<MCADUV> hole = CadFieldCircle({2.5, 2.5}, 0.5, 24, true);
    for (size_t i = 0; i + 1 < hole.size(); ++i)
        holeArea += (hole[i].x * hole[i + 1].y - hole[i + 1].x * hole[i].y) / 2;
    MCADTriangulationParameters parameters;
    // Puts the points and segments of all three loops into the field; TrimOutside relies on the
    // edges this leaves behind.
    ASSERT_EQ(field.InsertLoops(parameters, loops), 1);
    EXPECT_EQ(field.TrimOutside(loops), 1);
    EXPECT_NEAR(CadFieldArea(field), 9.0 + 6.0 + holeArea, 1e-9);
}

// Loops whose fins all run on UV curves.
class CadFieldUVCurveLoops : public MCADLoopList {
public:
    // The loops of these tests hold bare points without curves; this answer makes the field treat
    // them as loops on UV curves.
    int GetCommonCurveKind() const override { return 1; }
};

TEST_F(CadFieldLoopTest, BorderSegmentsAreSkippedOnlyForUndividedChords)
{
    // The first two points claim the domain's lower side: their segment is left to the
    // border's own edges only when the chord was not divided.
    struct Case {
        double divisor;
        bool edge;
    };
    for (const Case& c : {Case{1.0, false}, Case{2.0, true}}) {
        MStlBase m;
        MCADUVField f(face.Get(), &m);
        MCADTriangulationResult r;
        static_cast<cadtest::PlaneSurface*>(plane.Get())->TriangulateDomain(r, f, MCADTriangulationParameters());
        AHandle<MCADLoop> loop = Loop({{1, 1}, {8.3, 3.7}, {2.1, 4.2}, {1, 1}});
        std::vector<MCADUVLoopPoint>& points = loop->Fins().front()->Points();
        // The marks are set by hand on points that do not lie on the lower side at all. The grid
        // therefore has no edge between them by itself, and a skipped segment shows as a missing
        // edge.
        points[0].SetPointFlags(0x400000, true);
        points[1].SetPointFlags(0x400000, true);
        CadFieldUVCurveLoops loops;
        loops.push_back(loop);
        MCADTriangulationParameters parameters;
        parameters.SetChordDivisor(c.divisor);
        // An unusual value, so that the check of the field's tolerance further down cannot be met
        // by a default.
        parameters.GetSegmentation().SetPointTolerance(1e-9);
        ASSERT_EQ(f.InsertLoops(parameters, loops), 1) << c.divisor;
        EXPECT_EQ(CadFieldHasEdge(f, points[0].m_fieldPoint, points[1].m_fieldPoint), c.edge) << c.divisor;
        // One marked end is not enough: the second point has the mark, the third does not, and the
        // segment goes in whatever the divisor.
        EXPECT_TRUE(CadFieldHasEdge(f, points[1].m_fieldPoint, points[2].m_fieldPoint)) << c.divisor;
        // The location tolerances are the parameters' own.
        EXPECT_EQ(f.m_snapTolerance, 1e-9);
        EXPECT_EQ(f.m_edgeTolerance, parameters.GetEdgeTolerance());
        EXPECT_EQ(f.m_vertexTolerance, parameters.GetVertexTolerance());
    }
}

TEST_F(CadFieldLoopTest, PointsInsideARunAlongTheBorderStayOutOfTheField)
{
    // The lower side of the loop runs along the domain's lower side: its inner points are
    // marked as a run and left to the field's own border; the upper side goes in.
    AHandle<MCADLoop> loop = Loop(CadFieldPolygonPoints({{0, 0}, {10, 0}, {10, 3}, {0, 3}}, 5));
    CadFieldUVCurveLoops loops;
    loops.push_back(loop);
    loops.AttachLoops(face.Get());
    MCADTriangulationResult status;
    EXPECT_EQ(field.Trim(loops, status, MCADTriangulationParameters()), 1);
    EXPECT_NEAR(CadFieldArea(field), 30.0, 1e-9);
    const std::vector<MCADUVLoopPoint>& points = loop->Fins().front()->Points();
    // Stops before the last point, which only repeats the first to close the loop.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const MCADUVLoopPoint& p = points[i];
        // The points at u = 2, 4, 6 and 8. The corners are left out because a run's ends have to
        // be field points, so that the sides joining there have something to start from.
        const bool inRun = p.m_v == 0.0 && p.m_u > 0.0 && p.m_u < 10.0;
        if (inRun) {
            EXPECT_TRUE(p.HasPointFlags(0x40000)) << p.m_u;
            EXPECT_EQ(p.m_fieldPoint, MCADUVField::kNoPoint) << p.m_u;
        } else if (p.m_v == 3.0) {
            EXPECT_FALSE(p.HasPointFlags(0x40000)) << p.m_u;
            EXPECT_NE(p.m_fieldPoint, MCADUVField::kNoPoint) << p.m_u;
        }
    }
}

TEST(CadField, EndlessFlippedNormalsStopAtTheStepLimitAndTellIt)
{
    // On the plane, clockwise triangles face against the surface and every split makes more
    // of them; counter-clockwise ones are kept and nothing is logged.
    MLogManager manager;
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    const LONG mask = plugIn.GetLevel(MLogPlugIn::OUTPUT_FILE);
    // The level is shared by the whole process; the mask read above is set again after both
    // rounds.
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask | 3);
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    AHandle<MCADFace> face = cadtest::NewCadFaceOn(plane.Get());
    for (bool clockwise : {true, false}) {
        testlog::Capture log("Log");
        MStlBase mesh;
        MCADUVField field(face.Get(), &mesh);
        const MCADUV corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
        // The large 3D scale matters: triangles too small to measure are kept, so on a small
        // square the splitting would end by itself before reaching the limit.
        for (const MCADUV& p : corners)
            field.CreateFieldPoint(p, {p.x * 1e5, p.y * 1e5, 0});
        if (clockwise) {
            field.AddTriangle(0, 2, 1);
            field.AddTriangle(0, 3, 2);
        } else {
            field.AddTriangle(0, 1, 2);
            field.AddTriangle(0, 2, 3);
        }
        MCADTriangulationParameters parameters;
        parameters.SetLogEnabled(true);
        parameters.SetLogPlugIn(&plugIn);
        MCADTriangulationResult status;
        // Running into the limit is not an error: the call still returns true with the plain code
        // 0, and the log line is the only sign of it.
        EXPECT_TRUE(field.RefineFlippedNormals(status, parameters));
        EXPECT_EQ(status.GetCodes(), std::vector<int32_t>{0});
        EXPECT_EQ(field.GetField().GetTriangleCount() > 2, clockwise);
        std::vector<std::string> lines;
        for (const testlog::Event& e : log.Events())
            lines.push_back(e.message);
        EXPECT_EQ(lines, clockwise ? std::vector<std::string>{"Refine flipping normals iteration exceeded"}
                                   : std::vector<std::string>{});
    }
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask);
}

TEST(CadField, SegmentsOfDenselySampledArcsBecomeEdges)
{
    // Points 2 x 10^-6 apart on an arc of radius 0.27: consecutive chords turn by less than
    // the fixed collinearity threshold allows for, yet every segment must go in.
    MStlBase mesh;
    MCADUVField field(nullptr, &mesh);
    CadFieldGrid(field, 8);
    std::vector<MCADUV> arc;
    for (int i = 0; i < 3000; ++i) {
        // The step is a 786432nd of a turn, which on the radius 0.27 gives points about 2.16 x
        // 10^-6 apart; the 3000 points cover only about 0.024 radians.
        const double a = -0.19 - 2 * cadtest::kPi / 786432 * i;
        arc.push_back({0.5 + 0.27 * std::cos(a), 0.5 + 0.27 * std::sin(a)});
    }
    // 3D at 10^8 x UV, so that no point is taken for its neighbour.
    std::vector<uint32_t> ids;
    uint32_t triangle = MCADUVField::kNoPoint;
    for (const MCADUV& p : arc) {
        int position = 0;
        // At this scale neighbours are about 216 units apart in 3D. At the 1000 x UV of the other
        // tests it would be 0.002 units, less than the 0.05 passed to the search.
        const MMPoint3d<double> at{p.x * 1e8, p.y * 1e8, 0};
        ASSERT_TRUE(field.LocatePoint(position, triangle, p, at, 0.05, 2e-05));
        ids.push_back(field.InsertPoint(triangle, p, at, position));
        // A point merged with its neighbour would make a segment with equal ends, which
        // InsertSegment refuses; stopping here names the real cause.
        ASSERT_TRUE(ids.size() < 2 || ids[ids.size() - 2] != ids.back());
    }
    for (size_t i = 0; i + 1 < ids.size(); ++i)
        ASSERT_EQ(field.InsertSegment(ids[i], ids[i + 1]), 1) << i;
    // Checked in a second pass, after all segments are in: inserting one turns edges nearby and
    // must not undo an earlier segment.
    for (size_t i = 0; i + 1 < ids.size(); ++i)
        EXPECT_TRUE(CadFieldHasEdge(field, ids[i], ids[i + 1])) << i;
    EXPECT_NEAR(CadFieldArea(field), 1.0, 1e-12);
}

} // namespace
