// The surface movers: side walls where moved surfaces leave their neighbours, stretched
// neighbours, skirts along open borders, and every point moved once.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "kernel/boolean/operator/MStlBaseOperatorMoveSurface.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

constexpr int32_t kS = 20000, kD = 5000;

// A box [0, kS]^3 with outward triangles; its top face is a surface of its own (or two,
// split along the diagonal), the rest another one.
struct Box {
    MStlBase mesh;
    MStlSurface* top[2] = {nullptr, nullptr};
    MStlSurface* rest = nullptr;

    explicit Box(bool splitTop = false)
    {
        MStlSurfaceList& list = mesh.GetSurfaceList();
        top[0] = list.AddSurface();
        top[1] = splitTop ? list.AddSurface() : top[0];
        rest = list.AddSurface();
        const int32_t c[8][3] = {{0, 0, 0},   {kS, 0, 0},   {kS, kS, 0},   {0, kS, 0},
                                 {0, 0, kS},  {kS, 0, kS},  {kS, kS, kS},  {0, kS, kS}};
        const int q[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
        for (int f = 0; f < 6; ++f) {
            mesh.AddTriangle(c[q[f][0]], c[q[f][1]], c[q[f][2]], f == 0 ? top[0] : rest);
            mesh.AddTriangle(c[q[f][0]], c[q[f][2]], c[q[f][3]], f == 0 ? top[1] : rest);
        }
    }
};

// An open n x n grid over [0, n kS / 2]^2 at z = 0, facing +z, as one surface.
MStlSurface* AddSheet(MStlBase& m, int n)
{
    MStlSurface* s = m.GetSurfaceList().AddSurface();
    const int32_t w = kS / 2;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m.AddTriangle(w * i, w * j, 0, w * (i + 1), w * j, 0, w * (i + 1), w * (j + 1), 0, s);
            m.AddTriangle(w * i, w * j, 0, w * (i + 1), w * (j + 1), 0, w * i, w * (j + 1), 0, s);
        }
    return s;
}

// Directed edges with their use counts; closed when each is used once and so is its reverse.
struct Edges {
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> used;
    explicit Edges(MStlBase& m)
    {
        MStlTriangleCursor cursor(&m);
        while (MStlTriangle* t = cursor.Take())
            for (int k = 0; k < 3; ++k)
                ++used[{t->points[k], t->points[(k + 1) % 3]}];
    }
    int Open() const
    {
        int open = 0;
        for (const auto& [e, n] : used) {
            auto back = used.find({e.second, e.first});
            open += n != 1 || back == used.end() || back->second != 1;
        }
        return open;
    }
};

// Triangles outside the given surfaces, with their z range.
struct Others {
    int count = 0;
    int32_t low = INT32_MAX, high = INT32_MIN;
};
Others TrianglesOutside(MStlBase& m, std::initializer_list<const MStlSurface*> surfaces)
{
    Others o;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        bool inside = false;
        for (const MStlSurface* s : surfaces)
            inside = inside || SurfaceOfTriangle(t) == s;
        if (inside)
            continue;
        ++o.count;
        for (const MStlPoint* p : t->points) {
            o.low = std::min(o.low, p->z);
            o.high = std::max(o.high, p->z);
        }
    }
    return o;
}

std::unique_ptr<MStlBaseOperatorMoveSurface> MakeMover(bool adjust, bool keepOpenBorders)
{
    std::unique_ptr<MStlBaseOperatorMoveSurface> mover;
    if (adjust)
        mover = std::make_unique<MStlOperatorMoveSurfaceAdjustNeighbours>();
    else
        mover = std::make_unique<MStlOperatorMoveSurfaceAddSideSurface>();
    mover->keepOpenBorders = keepOpenBorders;
    return mover;
}

void MoveBy(MStlBaseOperatorMoveSurface& mover, double dz)
{
    mover.displacement[0] = 0;
    mover.displacement[1] = 0;
    mover.displacement[2] = dz;
    ASSERT_TRUE(mover.Move());
    mover.RemoveEmptySurfaces();
    mover.RemoveEmptyGroups();
    mover.UpdateMeshes();
}

} // namespace

TEST(MStlMoveSurface, AddSideSurfaceRingsAMovedBoxTop)
{
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "top in two surfaces" : "top as one surface");
        Box box(split);
        MStlOperatorMoveSurfaceAddSideSurface mover;
        mover.AddSurface(box.top[0]);
        mover.AddSurface(box.top[1]);
        MoveBy(mover, kD);
        // Eight wall triangles of height d, the sides unchanged, and no wall between the
        // two top surfaces.
        const Others walls = TrianglesOutside(box.mesh, {box.top[0], box.top[1], box.rest});
        EXPECT_EQ(walls.count, 8);
        EXPECT_EQ(walls.low, kS);
        EXPECT_EQ(walls.high, kS + kD);
        const Others sides = TrianglesOutside(box.mesh, {box.top[0], box.top[1]});
        EXPECT_EQ(sides.high, kS + kD);
        EXPECT_EQ(TrianglesOutside(box.mesh, {box.top[0], box.top[1]}).count, 10 + 8);
        EXPECT_EQ(box.mesh.CountPoints(), 12);
        const solid_test::Shape shape = solid_test::Measure(box.mesh);
        EXPECT_TRUE(shape.closed);
        EXPECT_EQ(shape.duplicates, 0u);
        EXPECT_TRUE(shape.sixVolume == __int128(6) * kS * kS * (kS + kD));
        for (MStlTriangle* t = box.rest->GetTriangles().GetHead(); t; t = t->Next())
            for (const MStlPoint* p : t->points)
                EXPECT_LE(p->z, kS);
    }
}

TEST(MStlMoveSurface, AdjustNeighboursStretchesTheSides)
{
    Box box;
    MStlOperatorMoveSurfaceAdjustNeighbours mover;
    mover.AddSurface(box.top[0]);
    mover.AddSurface(box.top[0]); // added twice, moved once
    mover.AddSurface(nullptr);
    EXPECT_EQ(mover.surfaces.size(), 1u);
    MoveBy(mover, kD);
    EXPECT_EQ(box.mesh.CountTriangles(), 12u);
    EXPECT_EQ(box.mesh.CountPoints(), 8);
    const solid_test::Shape shape = solid_test::Measure(box.mesh);
    EXPECT_TRUE(shape.closed);
    EXPECT_TRUE(shape.sixVolume == __int128(6) * kS * kS * (kS + kD));
    EXPECT_EQ(TrianglesOutside(box.mesh, {box.top[0]}).high, kS + kD);
    // No side feature was needed: the mover's features left the mesh again.
    EXPECT_EQ(box.mesh.GetSurfaceList().CountFeatures(false), 0);
}

TEST(MStlMoveSurface, OpenSheetGetsASkirtUnlessOpenBordersKept)
{
    struct Case {
        const char* name;
        bool adjust, keep;
        int walls;
    };
    // A 2 x 2 sheet has 8 border edges, two wall triangles each.
    const Case cases[] = {
        {"adjust neighbours", true, false, 16},
        {"adjust neighbours, open borders kept", true, true, 0},
        {"side surfaces", false, false, 16},
        {"side surfaces, open borders kept", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        MStlSurface* sheet = AddSheet(mesh, 2);
        std::unique_ptr<MStlBaseOperatorMoveSurface> mover = MakeMover(c.adjust, c.keep);
        mover->AddSurface(sheet);
        MoveBy(*mover, kD);
        const Others walls = TrianglesOutside(mesh, {sheet});
        EXPECT_EQ(walls.count, c.walls);
        for (MStlTriangle* t = sheet->GetTriangles().GetHead(); t; t = t->Next())
            for (const MStlPoint* p : t->points)
                EXPECT_EQ(p->z, kD);
        if (c.walls) {
            EXPECT_EQ(walls.low, 0);
            EXPECT_EQ(walls.high, kD);
            // The skirt continues the sheet: only its lower rim is open.
            EXPECT_EQ(Edges(mesh).Open(), 8);
            EXPECT_EQ(mesh.CountPoints(), 9 + 8);
        } else {
            EXPECT_EQ(mesh.CountPoints(), 9);
        }
    }
}

TEST(MStlMoveSurface, DisplacementOutOfRangeChangesNothing)
{
    for (double dz : {double(INT32_MAX), std::nan(""), 1e300}) {
        Box box;
        MStlOperatorMoveSurfaceAddSideSurface mover;
        mover.AddSurface(box.top[0]);
        mover.displacement[2] = dz;
        EXPECT_FALSE(mover.Move());
        // Not even the features a move would fill.
        EXPECT_EQ(box.mesh.GetSurfaceList().CountFeatures(false), 0);
        EXPECT_EQ(box.mesh.CountTriangles(), 12u);
        EXPECT_EQ(box.mesh.CountPoints(), 8);
        EXPECT_EQ(TrianglesOutside(box.mesh, {}).high, kS);
    }
}

// Points left at the old places are what the walls and the staying triangles use: right after
// the move, before any clean-up, no point is unused.
TEST(MStlMoveSurface, OldPlacesOnlyWhereSomethingStaysThere)
{
    struct Case {
        const char* name;
        bool adjust, keep, sheet;
        int points;
    };
    const Case cases[] = {
        // The sheet's nine points moved, a copy for each of its eight border points that the
        // skirt hangs from, none for its middle one.
        {"sheet, adjust neighbours", true, false, true, 9 + 8},
        {"sheet, side surfaces", false, false, true, 9 + 8},
        {"sheet, open borders kept", true, true, true, 9},
        {"sheet, side surfaces, open borders kept", false, true, true, 9},
        // The box top's four corners: the sides go back to copies, or stretch along.
        {"box, side surfaces", false, false, false, 8 + 4},
        {"box, adjust neighbours", true, false, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box box;
        MStlBase sheet;
        MStlBase& mesh = c.sheet ? sheet : box.mesh;
        MStlSurface* moved = c.sheet ? AddSheet(sheet, 2) : box.top[0];
        std::unique_ptr<MStlBaseOperatorMoveSurface> mover = MakeMover(c.adjust, c.keep);
        mover->AddSurface(moved);
        mover->displacement[0] = 0;
        mover->displacement[2] = kD;
        ASSERT_TRUE(mover->Move());
        std::set<const MStlPoint*> used;
        MStlTriangleCursor cursor(&mesh);
        while (MStlTriangle* t = cursor.Take())
            used.insert(t->points, t->points + 3);
        EXPECT_EQ(mesh.CountPoints(), c.points);
        EXPECT_EQ(used.size(), size_t(c.points));
    }
}
