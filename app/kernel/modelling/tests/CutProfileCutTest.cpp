#include <gtest/gtest.h>
#include <boost/multiprecision/cpp_int.hpp>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "kernel/modelling/profilecut/MTriangleTrimmer.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"

namespace {

using boost::multiprecision::cpp_rational;

struct XY {
    int32_t x, y;
};

void AddProfileContour(MCutProfile& profile, const std::vector<XY>& points)
{
    profile.AddContour();
    for (const XY& p : points)
        profile.AppendPoint(p.x, p.y);
}

// The profile cuts a copy of the source that it owns.
void CutACopy(MCutProfile& profile, MStlBase& source)
{
    profile.sourceMesh = &source;
    profile.workingMesh = source.CreateEmpty();
    profile.workingMesh->CopyFrom(source);
    profile.ownsWorkingMesh = true;
}

// The profile of one contour cuts a copy of the source, caps every face it opened and
// shares the triangles into both parts; the runs of segments left open.
uint32_t CutIntoParts(MCutProfile& profile, MStlBase& source, const std::vector<XY>& contour)
{
    CutACopy(profile, source);
    AddProfileContour(profile, contour);
    profile.CreateResultParts(true, true);
    profile.BuildEdges();
    EXPECT_EQ(profile.Cut(), 0);
    const uint32_t open = profile.CloseCut();
    profile.DistributeTriangles();
    return open;
}

// Twice the area the triangles cover seen from above, signed by their facing.
double TwiceProjectedArea(MStlBase& mesh, uint8_t flag = 0)
{
    double a = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (flag && !(t->attributes[3] & flag))
            return;
        const MStlPoint* p = t->points[0];
        const MStlPoint* q = t->points[1];
        const MStlPoint* r = t->points[2];
        a += double(q->x - p->x) * double(r->y - p->y) - double(q->y - p->y) * double(r->x - p->x);
    });
    return a;
}

// Directed sides without their reverse: the open outline of a sheet, 0 for a closed shell.
int OpenSides(MStlBase& mesh)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> sides;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++sides[{t->points[k], t->points[(k + 1) % 3]}];
    });
    int open = 0;
    for (const auto& [s, n] : sides)
        open += sides.find({s.second, s.first}) == sides.end() ? n : 0;
    return open;
}

// Triangles with no area or with the corners of another: what an outside checker rejects.
int FlawedTriangles(MStlBase& mesh)
{
    std::set<std::vector<const MStlPoint*>> seen;
    int flawed = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const auto a = modellingtest::Pos(t->points[0]), b = modellingtest::Pos(t->points[1]),
                   c = modellingtest::Pos(t->points[2]);
        const auto n = Cross(b - a, c - a);
        std::vector<const MStlPoint*> key(t->points, t->points + 3);
        std::sort(key.begin(), key.end());
        flawed += (n.x == 0 && n.y == 0 && n.z == 0) || !seen.insert(key).second;
    });
    return flawed;
}

double MinZ(MStlBase& m)
{
    double z = 1e300;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            z = std::min(z, double(p->z));
    });
    return z;
}

double MaxZ(MStlBase& m)
{
    double z = -1e300;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            z = std::max(z, double(p->z));
    });
    return z;
}

struct ZCase {
    const char* name;
    std::function<void(MStlBase&)> build;
    int32_t level;
    int32_t capPointLimit = 500;
};

// Cut at a height, through the middle of faces, through a ring of vertices and along
// faces lying in the plane.
TEST(CutProfileAtZ, BothPartsClosedWithCapsThatAddUp)
{
    const ZCase cases[] = {
        {"cube", [](MStlBase& m) { modellingtest::AddSquaredBox(m, 1000, 3, [](int, int, int) { return false; }); },
         500},
        {"cube on a vertex row", [](MStlBase& m) { modellingtest::AddSquaredBox(m, 900, 3, [](int, int, int) { return false; }); },
         300},
        {"sphere", [](MStlBase& m) { fixtures::AddSphere(m, {0, 0, 0}, 1000, 24, 12); }, 137},
        {"sphere at its equator", [](MStlBase& m) { fixtures::AddSphere(m, {0, 0, 0}, 1000, 24, 12); }, 0},
        {"torus", [](MStlBase& m) { fixtures::AddTorus(m, {0, 0, 0}, 2000, 600, 32, 16); }, 101},
        {"torus at its equator", [](MStlBase& m) { fixtures::AddTorus(m, {0, 0, 0}, 2000, 600, 32, 16); }, 0},
        // Caps cut in pieces of a few points: the mesh edges under the cuts are split too.
        {"sphere, caps of 8 points", [](MStlBase& m) { fixtures::AddSphere(m, {0, 0, 0}, 1000, 24, 12); }, 137, 8},
        {"torus, caps of 8 points", [](MStlBase& m) { fixtures::AddTorus(m, {0, 0, 0}, 2000, 600, 32, 16); }, 101, 8},
    };
    for (const ZCase& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase source;
        source.SetName(L"C:\\parts\\body.stl");
        c.build(source);
        ASSERT_EQ(modellingtest::BadEdges(source), 0);
        const double volume = modellingtest::Volume(source);

        MCutProfile profile;
        CutACopy(profile, source);
        profile.operation = MCutProfile::OPERATION_CUT_AT_Z;
        profile.level = c.level;
        profile.capPointLimit = c.capPointLimit;
        ASSERT_EQ(profile.Execute(), 0);
        ASSERT_NE(profile.insidePart, nullptr);
        ASSERT_NE(profile.outsidePart, nullptr);
        MStlBase& in = *profile.insidePart;
        MStlBase& out = *profile.outsidePart;
        EXPECT_EQ(modellingtest::BadEdges(in), 0);
        EXPECT_EQ(modellingtest::BadEdges(out), 0);
        EXPECT_EQ(FlawedTriangles(in), 0);
        EXPECT_EQ(FlawedTriangles(out), 0);
        EXPECT_LE(MaxZ(in), c.level);
        EXPECT_GE(MinZ(out), c.level);
        const double vin = modellingtest::Volume(in), vout = modellingtest::Volume(out);
        EXPECT_GT(vin, 0);
        EXPECT_GT(vout, 0);
        // Cut points are rounded to the grid: the two halves may differ from the whole by
        // the cap's area times one unit.
        double cap = 0;
        in.ForEachTriangle([&](MStlTriangle* t) {
            if (t->points[0]->z == c.level && t->points[1]->z == c.level && t->points[2]->z == c.level)
                cap += 0.5 * std::fabs(double(t->points[1]->x - t->points[0]->x) * (t->points[2]->y - t->points[0]->y) -
                                       double(t->points[1]->y - t->points[0]->y) * (t->points[2]->x - t->points[0]->x));
        });
        EXPECT_GT(cap, 0);
        EXPECT_NEAR(vin + vout, volume, cap * 1.0 + 1e-6 * volume);
        EXPECT_EQ(std::wstring(in.GetName()), L"C:\\parts\\inside_of_body.stl");
    }
}

TEST(CutProfileAtZ, CapsFlaggedForEachSideOnTheCutsPoints)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 1000, 24, 12);
    MCutProfile profile;
    profile.workingMesh = &mesh;
    profile.sourceMesh = &mesh;
    ASSERT_EQ(profile.CutAtAxis(-250, 2), 0);
    std::set<const MStlPoint*> wallPoints, capPoints;
    int inside = 0, outside = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const uint8_t f = t->attributes[3];
        if (f == (CUT_TRIANGLE_INSIDE | CUT_TRIANGLE_CLOSING) || f == (CUT_TRIANGLE_OUTSIDE | CUT_TRIANGLE_CLOSING)) {
            (f & CUT_TRIANGLE_INSIDE ? inside : outside) += 1;
            for (const MStlPoint* p : t->points) {
                capPoints.insert(p);
                EXPECT_EQ(p->z, -250);
            }
        } else {
            EXPECT_TRUE(f == CUT_TRIANGLE_INSIDE || f == CUT_TRIANGLE_OUTSIDE) << int(f);
            for (const MStlPoint* p : t->points)
                if (p->z == -250)
                    wallPoints.insert(p);
        }
    });
    EXPECT_GT(inside, 0);
    EXPECT_EQ(inside, outside);
    EXPECT_EQ(capPoints, wallPoints);
}

TEST(CutProfileAtZ, MeshAboveTheLevelIsAllOutside)
{
    MStlBase source;
    fixtures::AddCube(source, 100, 0, 0, 50);
    MCutProfile profile;
    CutACopy(profile, source);
    profile.operation = MCutProfile::OPERATION_CUT_AT_Z;
    profile.level = 50;
    ASSERT_EQ(profile.Execute(), 0);
    EXPECT_EQ(profile.insidePart->CountTriangles(), 0u);
    EXPECT_EQ(profile.outsidePart->CountTriangles(), source.CountTriangles());
}

TEST(CutProfileAtZ, OnlyTheZAxisAndKnownOperations)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    MCutProfile profile;
    profile.workingMesh = &mesh;
    EXPECT_EQ(profile.CutAtAxis(50, 0), 1);
    profile.operation = 0;
    EXPECT_EQ(profile.Execute(), 1);
    EXPECT_EQ(mesh.CountTriangles(), 12u);
}

// A grid sheet (10 x 10 squares of 10 units, diagonals from the lower left) cut by a
// profile lying within it.
struct SheetCut {
    MStlBase mesh;
    MCutProfile profile;
    double insideArea = 0, outsideArea = 0;
    int openBefore = 0;
    void Run(const std::vector<XY>& contour)
    {
        fixtures::AddGrid(mesh, 10);
        openBefore = OpenSides(mesh);
        profile.workingMesh = &mesh;
        AddProfileContour(profile, contour);
        profile.BuildEdges();
        ASSERT_EQ(profile.Cut(), 0);
        insideArea = 0.5 * TwiceProjectedArea(mesh, CUT_TRIANGLE_INSIDE);
        outsideArea = 0.5 * TwiceProjectedArea(mesh, CUT_TRIANGLE_OUTSIDE);
    }
};

struct SheetCase {
    const char* name;
    std::vector<XY> contour;
    double area;
};

// The pieces inside cover the profile exactly and share every point with their neighbours
// (no new open side), whether the profile crosses triangles, runs through grid points,
// along grid lines or has a vertex on a diagonal.
TEST(CutProfileSheet, PiecesCoverTheProfileWithoutCracks)
{
    const SheetCase cases[] = {
        {"square across triangles", {{13, 17}, {13, 77}, {83, 77}, {83, 17}}, 70.0 * 60},
        {"square on grid lines", {{20, 20}, {20, 60}, {70, 60}, {70, 20}}, 50.0 * 40},
        {"L with its reflex corner inside a triangle", {{12, 12}, {12, 88}, {44, 88}, {44, 47}, {88, 47}, {88, 12}},
         32.0 * 76 + 44.0 * 35},
        {"vertex on a diagonal", {{35, 35}, {35, 85}, {85, 85}, {85, 35}}, 0},
        {"triangle within one triangle", {{31, 33}, {31, 39}, {37, 39}}, 0},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        SheetCut cut;
        cut.Run(c.contour);
        // The shoelace area of the contour, whichever way it was given.
        double twice = 0;
        for (size_t i = 0; i < c.contour.size(); ++i) {
            const XY& p = c.contour[i];
            const XY& q = c.contour[(i + 1) % c.contour.size()];
            twice += double(p.x) * q.y - double(q.x) * p.y;
        }
        const double area = c.area ? c.area : std::fabs(twice) / 2;
        EXPECT_DOUBLE_EQ(cut.insideArea, area);
        EXPECT_DOUBLE_EQ(cut.outsideArea, 100.0 * 100 - area);
        EXPECT_EQ(OpenSides(cut.mesh), cut.openBefore);
        EXPECT_EQ(FlawedTriangles(cut.mesh), 0);
        cut.mesh.ForEachTriangle([](MStlTriangle* t) {
            EXPECT_TRUE(t->attributes[3] == CUT_TRIANGLE_INSIDE || t->attributes[3] == CUT_TRIANGLE_OUTSIDE);
        });
    }
}

TEST(CutProfileSheet, VertexOnASideSplitsBothTrianglesAtOnePoint)
{
    SheetCut cut;
    cut.Run({{35, 35}, {35, 85}, {85, 85}, {85, 35}});
    MStlPoint* p = cut.mesh.FindPoint(35, 35, 0);
    ASSERT_NE(p, nullptr);
    int using_ = 0;
    cut.mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* q : t->points)
            using_ += q == p;
    });
    // Both halves of the square's diagonal through it, and the corner's pieces.
    EXPECT_GE(using_, 4);
}

TEST(CutProfileSheet, MeshWhollyInsideIsNotCrossed)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    MCutProfile profile;
    profile.workingMesh = &mesh;
    AddProfileContour(profile, {{-10, -10}, {-10, 200}, {200, 200}, {200, -10}});
    profile.BuildEdges();
    ASSERT_EQ(profile.Cut(), 0);
    EXPECT_EQ(mesh.CountTriangles(), 12u);
    mesh.ForEachTriangle([](MStlTriangle* t) { EXPECT_EQ(t->attributes[3], CUT_TRIANGLE_INSIDE); });
    for (auto* n = profile.edges->head; n; n = n->next)
        EXPECT_EQ(n->value.segments.count, 0u);
}

TEST(CutProfileSheet, UpFacingTriangleTouchingAnEdgeLineStaysWhole)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(50, 20, 0);
    MStlPoint* b = mesh.AddPoint(80, 20, 0);
    MStlPoint* c = mesh.AddPoint(80, 60, 0);
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    ASSERT_NE(t, nullptr);
    MCutProfile profile;
    profile.workingMesh = &mesh;
    // The left wall's line x = 50 passes through a; the rest lies inside.
    AddProfileContour(profile, {{50, 0}, {50, 100}, {100, 100}, {100, 0}});
    profile.BuildEdges();
    ASSERT_EQ(profile.Cut(), 0);
    ASSERT_EQ(mesh.CountTriangles(), 1u);
    mesh.ForEachTriangle([&](MStlTriangle* u) {
        EXPECT_EQ(u->attributes[3], CUT_TRIANGLE_INSIDE);
        EXPECT_EQ(u->points[0], a);
    });
}

// Where neighbouring triangles meet on a wall they give the same point and the same exact
// fraction along the edge.
TEST(CutProfileWalls, NeighboursEndTheirSegmentsAtTheSameFraction)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 100000, 40, 20);
    MCutProfile profile;
    profile.workingMesh = &mesh;
    AddProfileContour(profile, {{-70001, -30017}, {-20011, 80021}, {60013, 50003}, {50021, -60029}});
    profile.BuildEdges();
    ASSERT_EQ(profile.Cut(), 0);
    size_t joins = 0;
    for (auto* n = profile.edges->head; n; n = n->next) {
        std::map<const MStlPoint*, cpp_rational> starts;
        for (auto* s = n->value.segments.head; s; s = s->next) {
            EXPECT_GT(s->value.startDen, 0);
            EXPECT_GT(s->value.endDen, 0);
            starts[s->value.startPoint] = cpp_rational(int64_t(s->value.startNum)) / int64_t(s->value.startDen);
        }
        for (auto* s = n->value.segments.head; s; s = s->next) {
            const auto next = starts.find(s->value.endPoint);
            if (next == starts.end())
                continue;
            ++joins;
            EXPECT_EQ(cpp_rational(int64_t(s->value.endNum)) / int64_t(s->value.endDen), next->second);
        }
    }
    EXPECT_GT(joins, 40u);
}


struct PrismCase {
    const char* name;
    std::vector<XY> contour;
    double insideVolume;
    uint32_t open = 0;
};

// A squared cube (side 900, 3 x 3 squares a face) cut by prisms whose walls meet inside
// the solid, run out of it, or meet its upright faces: both parts closed, the faces on
// each wall joined down and up the wall's ends.
TEST(CutProfilePrism, WallsMeetingInsideTheSolidGiveClosedParts)
{
    const PrismCase cases[] = {
        {"square inside", {{200, 200}, {200, 700}, {700, 700}, {700, 200}}, 500.0 * 500 * 900},
        {"square over a corner", {{-100, -100}, {-100, 500}, {500, 500}, {500, -100}}, 500.0 * 500 * 900},
        {"L with its reflex corner inside", {{100, 100}, {100, 800}, {400, 800}, {400, 400}, {800, 400}, {800, 100}},
         (300.0 * 700 + 400.0 * 300) * 900},
        {"walls on grid lines", {{300, 300}, {300, 600}, {600, 600}, {600, 300}}, 300.0 * 300 * 900},
    };
    for (const PrismCase& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase source;
        modellingtest::AddSquaredBox(source, 900, 3, [](int, int, int) { return false; });
        MCutProfile profile;
        EXPECT_EQ(CutIntoParts(profile, source, c.contour), c.open);
        MStlBase& in = *profile.insidePart;
        MStlBase& out = *profile.outsidePart;
        EXPECT_EQ(modellingtest::BadEdges(in), 0);
        EXPECT_EQ(modellingtest::BadEdges(out), 0);
        EXPECT_EQ(FlawedTriangles(in), 0);
        EXPECT_EQ(FlawedTriangles(out), 0);
        EXPECT_DOUBLE_EQ(modellingtest::Volume(in), c.insideVolume);
        EXPECT_DOUBLE_EQ(modellingtest::Volume(out), 900.0 * 900 * 900 - c.insideVolume);
    }
}

// Curved solids cut by slanted walls meeting inside them: closed parts whose volumes add up
// to the solid's within the rounding of the cut points to the grid.
TEST(CutProfilePrism, CurvedSolidsBySlantedWalls)
{
    const std::function<void(MStlBase&)> solids[] = {
        [](MStlBase& m) { fixtures::AddSphere(m, {0, 0, 0}, 100000, 40, 20); },
        [](MStlBase& m) { fixtures::AddTorus(m, {0, 0, 0}, 200000, 60000, 48, 16); },
    };
    const std::vector<XY> profiles[] = {
        {{-70001, -30017}, {-20011, 80021}, {60013, 50003}, {50021, -60029}},
        {{-3, -250000}, {-120007, 190001}, {170003, 20011}},
        {{1000, 1000}, {1000, 300000}, {300000, 300000}, {300000, 1000}},
    };
    for (size_t si = 0; si < std::size(solids); ++si)
        for (size_t pi = 0; pi < std::size(profiles); ++pi) {
            SCOPED_TRACE(::testing::Message() << "solid " << si << " profile " << pi);
            MStlBase source;
            solids[si](source);
            const double volume = modellingtest::Volume(source);
            MCutProfile profile;
            CutACopy(profile, source);
            AddProfileContour(profile, profiles[pi]);
            profile.CreateResultParts(true, true);
            profile.BuildEdges();
            ASSERT_EQ(profile.Cut(), 0);
            EXPECT_EQ(profile.CloseCut(), 0u);
            profile.DistributeTriangles();
            EXPECT_EQ(modellingtest::BadEdges(*profile.insidePart), 0);
            EXPECT_EQ(modellingtest::BadEdges(*profile.outsidePart), 0);
            EXPECT_EQ(FlawedTriangles(*profile.insidePart), 0);
            EXPECT_EQ(FlawedTriangles(*profile.outsidePart), 0);
            const double vin = modellingtest::Volume(*profile.insidePart);
            const double vout = modellingtest::Volume(*profile.outsidePart);
            EXPECT_GE(vin, 0); // the first profile lies in the torus's hole
            EXPECT_GT(vout, 0);
            EXPECT_NEAR(vin + vout, volume, 1e-6 * volume);
        }
}

// Directed sides whose reverse is not used as often: 0 for a closed, consistently oriented
// mesh, also where it pinches to a line (a wall's corner touching an upright face).
int UnbalancedSides(MStlBase& mesh)
{
    const auto sides = modellingtest::DirectedEdges(mesh);
    int bad = 0;
    for (const auto& [s, n] : sides) {
        const auto back = sides.find({s.second, s.first});
        bad += back == sides.end() || back->second != n;
    }
    return bad;
}

// Walls that pass within a grid unit of mesh corners, and a profile corner on an upright
// face: no triangle is lost, doubled or given to the wrong part, and both parts stay closed.
TEST(CutProfilePrism, WallsGrazingCornersOnTheGrid)
{
    struct Case {
        const char* name;
        std::function<void(MStlBase&)> solid;
        std::vector<XY> contour;
        bool insideManifold;
        uint32_t open = 0;
    };
    const auto cube = [](MStlBase& m) { modellingtest::AddSquaredBox(m, 900, 3, [](int, int, int) { return false; }); };
    const auto sphere = [](MStlBase& m) { fixtures::AddSphere(m, {450, 450, 450}, 450, 12, 8); };
    const auto torus = [](MStlBase& m) { fixtures::AddTorus(m, {450, 450, 450}, 300, 120, 12, 8); };
    const Case cases[] = {
        // The corner's upright line: both walls' caps pass through the face's cut points.
        {"corner on an upright face", cube, {{100, 900}, {-100, 200}, {200, 300}}, true},
        // Both crossings round to one point beside a corner: the sliver goes, the rest stays.
        {"crossings on one grid point", sphere, {{0, 1100}, {-100, 600}, {1150, -100}}, true},
        // One crossing rounds onto a corner: the segment runs along a side and divides
        // nothing, but the side takes the other crossing's point.
        {"crossing on a corner", torus, {{-100, 700}, {650, 500}, {500, -200}}, true},
        // A wall cuts a sliver off a corner on the grid: the other two corners decide.
        {"sliver at a corner", sphere, {{750, 400}, {800, 800}, {450, -100}}, true},
        // A wall in an upright face: the face's pieces go to the part behind them, split at
        // the profile's corner, and the wall needs no cap (the one run along its foot is
        // left open).
        {"wall in an upright face", cube, {{500, 900}, {300, 900}, {1150, 0}}, true, 1},
        // Two walls meeting inside a triangle cross its side on one grid point: the spike
        // between them has no width and divides nothing (the inside pinches to its line), and
        // the two walls' caps there, face to face, go.
        {"spike of no width", torus, {{900, 300}, {400, 700}, {600, 500}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase source;
        c.solid(source);
        const double volume = modellingtest::Volume(source);
        MCutProfile profile;
        EXPECT_EQ(CutIntoParts(profile, source, c.contour), c.open);
        MStlBase& in = *profile.insidePart;
        MStlBase& out = *profile.outsidePart;
        if (c.insideManifold) {
            EXPECT_EQ(modellingtest::BadEdges(in), 0);
        }
        EXPECT_EQ(UnbalancedSides(in), 0);
        EXPECT_EQ(UnbalancedSides(out), 0);
        EXPECT_EQ(FlawedTriangles(in), 0);
        EXPECT_EQ(FlawedTriangles(out), 0);
        // The cut points lie on the grid: the parts may differ from the solid by the caps'
        // area times a unit.
        EXPECT_NEAR(modellingtest::Volume(in) + modellingtest::Volume(out), volume, 1e-4 * volume);
    }
}

// A cancelled cut drops a working copy the profile owns but leaves the caller's own mesh
// whole in place, only split.
TEST(CutProfileCancel, OnlyAnOwnedWorkingMeshIsCleared)
{
    for (const bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "owned copy" : "in place");
        MStlBase source;
        fixtures::AddSphere(source, {0, 0, 0}, 1000, 24, 12);
        const double volume = modellingtest::Volume(source);
        MCutProfile profile;
        profile.sourceMesh = &source;
        if (owned)
            CutACopy(profile, source);
        else
            profile.workingMesh = &source;
        profile.operation = MCutProfile::OPERATION_CUT_AT_Z;
        profile.level = 100;
        StatusRecorder status;
        status.abortAt = 50;
        EXPECT_EQ(profile.Execute(), 2);
        EXPECT_TRUE(profile.cancelled);
        if (owned)
            EXPECT_EQ(profile.workingMesh->CountTriangles(), 0u);
        else {
            EXPECT_EQ(modellingtest::BadEdges(source), 0);
            EXPECT_DOUBLE_EQ(modellingtest::Volume(source), volume);
            EXPECT_GT(MinZ(source), -1001); // turned back to where it was
            EXPECT_LT(MinZ(source), -999);
        }
    }
}

struct BlockCase {
    const char* name;
    int32_t blockFloor, downFacingOffset, upFacingDrop;
    double angleFactor, maxAngle;
    double bottom, top; // of the kept column
};

// A cube of 1000 from z 2000 up, its underside marked, over a square profile of 600: the
// block is the column from the floor up to the underside, lowered or raised by the offsets.
TEST(CutProfileSupportBlock, ColumnUnderTheMarkedUnderside)
{
    const double u = StdBase::MInternalUnits::m_value_default;
    const BlockCase cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 2000},
        {"top dropped", 0, 0, 500, 0, 0, 0, 1500},
        {"slope term without a drop moves nothing", 0, 0, 0, 1.0, 0.5, 0, 2000},
        {"flat top: no slope added to the drop", 0, 0, 500, 1.0, 0.5, 0, 1500},
        {"floor points at the floor stay", 0, 300, 0, 0, 0, 0, 2000},
        {"floor below the requested one", 2500, 300, 0, 0, 0, 2000 - u + 300, 2000},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        StdBase::MInternalUnits::GetInstance().SetConversionFactor(u);
        MStlBase source;
        source.SetName(L"C:\\parts\\bracket.stl");
        modellingtest::AddSquaredBox(source, 1000, 2, [](int, int, int) { return false; });
        source.Translate(0, 0, 2000);
        MCutProfile profile;
        CutACopy(profile, source);
        profile.workingMesh->ForEachTriangle([](MStlTriangle* t) {
            if (t->points[0]->z == 2000 && t->points[1]->z == 2000 && t->points[2]->z == 2000)
                t->Mark();
        });
        AddProfileContour(profile, {{200, 200}, {200, 800}, {800, 800}, {800, 200}});
        profile.operation = MCutProfile::OPERATION_SUPPORT_BLOCK;
        profile.blockFloor = c.blockFloor;
        profile.downFacingOffset = c.downFacingOffset;
        profile.upFacingDrop = c.upFacingDrop;
        profile.angleFactor = c.angleFactor;
        profile.maxAngle = c.maxAngle;
        ASSERT_EQ(profile.Execute(), 0);
        ASSERT_NE(profile.insidePart, nullptr);
        EXPECT_EQ(profile.outsidePart, nullptr);
        MStlBase& block = *profile.insidePart;
        EXPECT_EQ(std::wstring(block.GetName()), L"C:\\parts\\inside_of_bracket.stl");
        EXPECT_EQ(modellingtest::BadEdges(block), 0);
        EXPECT_EQ(FlawedTriangles(block), 0);
        EXPECT_DOUBLE_EQ(MinZ(block), c.bottom);
        EXPECT_DOUBLE_EQ(MaxZ(block), c.top);
        EXPECT_DOUBLE_EQ(modellingtest::Volume(block), 600.0 * 600 * (c.top - c.bottom));
    }
}

// An upside-down corner tetrahedron: its slanted face z = 2000 + x + y is the underside.
// Inverted it faces up at acos(1 / sqrt 3), about 0.96, capped by maxAngle 0.5: the drop
// grows by trunc(0.5 x 1 x 180 / pi) = 28, over the whole top of the column.
TEST(CutProfileSupportBlock, SlopeAddsToTheDrop)
{
    StdBase::MInternalUnits::GetInstance().SetConversionFactor(StdBase::MInternalUnits::m_value_default);
    const auto volumeWithDrop = [](int32_t drop) {
        MStlBase source;
        MStlPoint* o = source.AddPoint(0, 0, 6000);
        MStlPoint* x = source.AddPoint(4000, 0, 6000);
        MStlPoint* y = source.AddPoint(0, 4000, 6000);
        MStlPoint* apex = source.AddPoint(0, 0, 2000);
        source.AddTriangle(o, x, y);
        source.AddTriangle(o, apex, x);
        source.AddTriangle(x, apex, y);
        source.AddTriangle(y, apex, o);
        EXPECT_EQ(modellingtest::BadEdges(source), 0);
        MCutProfile profile;
        CutACopy(profile, source);
        profile.workingMesh->ForEachTriangle([](MStlTriangle* t) {
            t->CalculateNormal();
            if (t->normal[2] < 0)
                t->Mark(); // the underside alone
        });
        AddProfileContour(profile, {{500, 500}, {500, 1500}, {1500, 1500}, {1500, 500}});
        profile.operation = MCutProfile::OPERATION_SUPPORT_BLOCK;
        profile.upFacingDrop = drop;
        profile.angleFactor = 1.0;
        profile.maxAngle = 0.5;
        EXPECT_EQ(profile.Execute(), 0);
        EXPECT_EQ(modellingtest::BadEdges(*profile.insidePart), 0);
        return modellingtest::Volume(*profile.insidePart);
    };
    EXPECT_DOUBLE_EQ(volumeWithDrop(0), 1000.0 * 1000 * 4000);
    EXPECT_DOUBLE_EQ(volumeWithDrop(100), 1000.0 * 1000 * (4000 - 128));
}

// Profiles with nothing to cut by: no contours, a contour of two points, collinear or
// repeated points. Every triangle ends inside or outside, the mesh is left whole.
TEST(CutProfilePrism, DegenerateProfilesLeaveTheMeshWhole)
{
    const std::vector<std::vector<XY>> profiles = {
        {},
        {{100, 100}, {500, 500}},
        {{100, 100}, {300, 300}, {500, 500}},
        {{200, 200}, {200, 200}, {200, 200}},
    };
    for (size_t i = 0; i < profiles.size(); ++i) {
        SCOPED_TRACE(i);
        MStlBase mesh;
        modellingtest::AddSquaredBox(mesh, 900, 3, [](int, int, int) { return false; });
        const double volume = modellingtest::Volume(mesh);
        MCutProfile profile;
        profile.workingMesh = &mesh;
        if (!profiles[i].empty())
            AddProfileContour(profile, profiles[i]);
        profile.BuildEdges();
        ASSERT_EQ(profile.Cut(), 0);
        profile.CloseCut();
        EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
        EXPECT_DOUBLE_EQ(modellingtest::Volume(mesh), volume);
        mesh.ForEachTriangle([](MStlTriangle* t) {
            EXPECT_TRUE(t->attributes[3] == CUT_TRIANGLE_INSIDE || t->attributes[3] == CUT_TRIANGLE_OUTSIDE);
        });
    }
}

// A part of 20 m near the int32 limits: products of its coordinates pass 64 bits, and its
// open half-plane's long walls stay single edges.
TEST(CutProfileAtZ, PartNearTheCoordinateLimits)
{
    const double cx = 2.0e9, r = 1.0e8;
    MStlBase source;
    fixtures::AddSphere(source, {cx, -cx, 0.95 * cx}, r, 24, 12);
    const double volume = modellingtest::Volume(source);
    MCutProfile profile;
    CutACopy(profile, source);
    profile.operation = MCutProfile::OPERATION_CUT_AT_Z;
    profile.level = int32_t(0.95 * cx + 0.3 * r + 17);
    ASSERT_EQ(profile.Execute(), 0);
    EXPECT_EQ(modellingtest::BadEdges(*profile.insidePart), 0);
    EXPECT_EQ(modellingtest::BadEdges(*profile.outsidePart), 0);
    EXPECT_NEAR(modellingtest::Volume(*profile.insidePart) + modellingtest::Volume(*profile.outsidePart), volume,
                1e-6 * volume);
}

// ---- trimming one triangle ----

struct TrimFixture {
    MStlBase mesh;
    MStlTriangle* t = nullptr;
    MTriangleTrimmer trimmer;
    TrimFixture()
    {
        t = mesh.AddTriangle(mesh.AddPoint(0, 0, 0), mesh.AddPoint(120, 0, 0), mesh.AddPoint(0, 120, 0));
        trimmer.Begin(t);
    }
    MTrimEnd OnSide(int side, double along, int32_t x, int32_t y)
    {
        MTrimEnd e;
        e.point = mesh.AddPoint(x, y, 0);
        e.side = int8_t(side);
        e.along = along;
        return e;
    }
    MTrimEnd Inside(int32_t x, int32_t y) { return OnSide(-1, 0, x, y); }
    double SideArea(int side)
    {
        double a = 0;
        for (const auto& p : trimmer.pieces)
            if (p.side == side) {
                const MStlPoint* const* q = p.triangle->points;
                a += 0.5 * (double(q[1]->x - q[0]->x) * (q[2]->y - q[0]->y) - double(q[1]->y - q[0]->y) * (q[2]->x - q[0]->x));
            }
        return a;
    }
};

TEST(TriangleTrimmer, OneSegmentGivesOneRegionPerSide)
{
    TrimFixture f;
    // From side 2 (corner 2 to corner 0, x = 0) to side 0 (corner 0 to 1, y = 0): cuts off
    // the corner at the origin, which lies on the right.
    ASSERT_TRUE(f.trimmer.AddSegment(f.OnSide(2, 0.5, 0, 60), f.OnSide(0, 0.5, 60, 0)));
    EXPECT_FALSE(f.trimmer.AddSegment(f.OnSide(2, 0.5, 0, 60), f.OnSide(0, 0.5, 60, 0))); // stored once
    ASSERT_TRUE(f.trimmer.Trim());
    EXPECT_EQ(f.trimmer.errors, 0u);
    EXPECT_DOUBLE_EQ(f.SideArea(0), 1800);
    EXPECT_DOUBLE_EQ(f.SideArea(1), 7200 - 1800);
    for (const auto& p : f.trimmer.pieces)
        EXPECT_EQ(p.triangle->attributes[3], f.trimmer.sideClass[p.side]);
}

TEST(TriangleTrimmer, LoopInsideGivesTheOutlineAroundItsHole)
{
    TrimFixture f;
    // A clockwise loop strictly inside: side 0 is the loop, side 1 the triangle round it.
    const MTrimEnd a = f.Inside(20, 20), b = f.Inside(20, 50), c = f.Inside(50, 20);
    f.trimmer.AddSegment(a, b);
    f.trimmer.AddSegment(b, c);
    f.trimmer.AddSegment(c, a);
    ASSERT_TRUE(f.trimmer.Trim());
    EXPECT_DOUBLE_EQ(f.SideArea(0), 450);
    EXPECT_DOUBLE_EQ(f.SideArea(1), 7200 - 450);
}

TEST(TriangleTrimmer, SegmentFloatingInsideIsDropped)
{
    TrimFixture f;
    f.trimmer.AddSegment(f.Inside(20, 20), f.Inside(40, 30));
    EXPECT_FALSE(f.trimmer.Trim());
    EXPECT_EQ(f.trimmer.errors & 1u, 1u);
    EXPECT_TRUE(f.trimmer.pieces.empty());
}

TEST(TriangleTrimmer, RegionsLostToAGapKeepTheTriangleWhole)
{
    TrimFixture f;
    // A real cut off the corner at the origin, and a chain in from the long side and out
    // again with a gap in the middle: both sides drop the regions round the gap.
    f.trimmer.AddSegment(f.OnSide(2, 0.5, 0, 60), f.OnSide(0, 0.5, 60, 0));
    f.trimmer.AddSegment(f.OnSide(1, 0.25, 90, 30), f.Inside(60, 40));
    f.trimmer.AddSegment(f.Inside(40, 60), f.OnSide(1, 0.75, 30, 90));
    EXPECT_FALSE(f.trimmer.Trim());
    EXPECT_EQ(f.trimmer.errors & 1u, 1u);
    EXPECT_TRUE(f.trimmer.pieces.empty());
    EXPECT_EQ(f.mesh.CountTriangles(), 1u);
}

TEST(TriangleTrimmer, TwoSegmentsFromOnePointTakeTheRightmostTurn)
{
    TrimFixture f;
    // A notch: in from side 0 to a point inside and out again to side 0 further on, the
    // notch on the right.
    const MTrimEnd in = f.OnSide(0, 0.25, 30, 0), tip = f.Inside(45, 40), out = f.OnSide(0, 0.5, 60, 0);
    f.trimmer.AddSegment(in, tip);
    f.trimmer.AddSegment(tip, out);
    // A second notch starting where the first ends: the walk must not run on into it.
    const MTrimEnd tip2 = f.Inside(75, 20), out2 = f.OnSide(0, 0.75, 90, 0);
    f.trimmer.AddSegment(out, tip2);
    f.trimmer.AddSegment(tip2, out2);
    ASSERT_TRUE(f.trimmer.Trim());
    EXPECT_EQ(f.trimmer.errors, 0u);
    EXPECT_DOUBLE_EQ(f.SideArea(0), 600 + 300);
    EXPECT_DOUBLE_EQ(f.SideArea(1), 7200 - 900);
}

} // namespace

namespace {

// What an outside checker asks of one result part.
struct PartCheck {
    int unpaired = 0;   // directed sides whose reverse is not used as often
    int flawed = 0;     // triangles of no area or with another's corners
    long crossing = 0;  // triangles crossing another of the part's (-1: the marker failed)
    double volume = 0;
};

PartCheck CheckPart(MStlBase& part)
{
    return {UnbalancedSides(part), FlawedTriangles(part), solid_test::CountCrossing(part), modellingtest::Volume(part)};
}

// Cuts each solid by the random profile of each seed (points on multiples of `grid`, any
// point for 1) and reports every result an outside checker would reject: a side without
// its reverse, a doubled or flat face, crossing triangles (unless the seed and solid are in
// `stillCrossing`), a negative volume or volumes not adding up. `open` runs count too unless
// `allowOpenRuns`.
void CheckRandomProfiles(const std::vector<std::function<void(MStlBase&)>>& solids, const std::vector<uint32_t>& seeds,
                         int32_t grid, bool allowOpenRuns,
                         const std::set<std::pair<uint32_t, size_t>>& stillCrossing = {})
{
    for (const uint32_t seed : seeds) {
        std::mt19937 random(seed);
        const auto coordinate = [&] { return int32_t(random() % 120000) / grid * grid - 15000; };
        std::vector<XY> contour(4 + random() % 6);
        for (XY& p : contour)
            p = {coordinate(), coordinate()};
        for (size_t si = 0; si < solids.size(); ++si) {
            MStlBase source;
            solids[si](source);
            const double volume = modellingtest::Volume(source);
            MCutProfile profile;
            // Every other profile has its caps cut in pieces of a few points.
            profile.capPointLimit = seed % 2 ? 500 : 8;
            const uint32_t open = CutIntoParts(profile, source, contour);
            const PartCheck in = CheckPart(*profile.insidePart), out = CheckPart(*profile.outsidePart);
            if (in.crossing < 0 || out.crossing < 0)
                ADD_FAILURE() << "seed " << seed << " solid " << si << ": the crossing check failed to run";
            const bool crossing = in.crossing != 0 || out.crossing != 0;
            const bool known = stillCrossing.count({seed, si}) != 0;
            if (known && !crossing)
                ADD_FAILURE() << "seed " << seed << " solid " << si << " no longer crosses: take it off the list";
            const bool bad = (open != 0 && !allowOpenRuns) || in.unpaired || out.unpaired || in.flawed || out.flawed ||
                             (crossing && !known) || in.volume < 0 || out.volume < 0 || std::fabs(in.volume + out.volume - volume) > 1e-4 * volume;
            if (bad) {
                std::string pts;
                for (const XY& p : contour)
                    pts += "{" + std::to_string(p.x) + "," + std::to_string(p.y) + "},";
                ADD_FAILURE() << "seed " << seed << " solid " << si << " open " << open << " unpaired " << in.unpaired
                              << "/" << out.unpaired << " flawed " << in.flawed << "/" << out.flawed << " crossing " << in.crossing << "/"
                              << out.crossing << " volumes "
                              << in.volume << " + " << out.volume << " vs " << volume << " profile " << pts;
            }
        }
    }
}

void AddBox(MStlBase& m)
{
    modellingtest::AddSquaredBox(m, 90000, 3, [](int, int, int) { return false; });
}

} // namespace

// Self-crossing profiles of random points (the regularisation untangles them) cut closed
// bodies: every part closed, without duplicate faces, and the volumes adding up.
TEST(CutProfileRandom, SelfCrossingProfilesGiveClosedParts)
{
    // Seeds 12, 18, 202, 763 and 1219 once found cracks (crossings a unit beside a profile
    // corner or a mesh corner, caps ear-clipped over three points on one line), 725 a cap
    // doubling a mesh triangle that lies in the wall; 8, 9, 12, 18 and 1219 ears of a cap or
    // of a cut triangle that stood across their plane and folded over their neighbours.
    CheckRandomProfiles({AddBox, [](MStlBase& m) { fixtures::AddSphere(m, {45000, 45000, 45000}, 45000, 24, 12); },
                         [](MStlBase& m) { fixtures::AddTorus(m, {45000, 45000, 45000}, 30000, 12000, 24, 12); }},
                        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 18, 202, 725, 763, 1219}, 1, false,
                        // Still crossing, by a unit or less: where the part's outline along a
                        // wall has points rounded to both sides of the wall's plane, a thin
                        // triangle of the cap between them passes through the part's
                        // triangles, and no swap inside the cap removes it.
                        {{4, 2}, {5, 1}, {6, 2}, {7, 1}, {8, 2}, {202, 2}, {763, 2}});
}

// Profiles on a coarse grid put walls in the box's faces, along its edges and through its
// mesh's corners: coplanar and touching, and still closed parts without doubled faces.
// Seeds 13 and 47 once doubled a face (a wall ending a unit beside a side, on the next
// wall's crossing of it), 28 kept a flat piece over three points on one line, 20 and 52
// left cracks on a corner's line up an upright face where another cap had put a point.
// Walls in upright faces may still count runs as open.
TEST(CutProfileRandom, ProfilesAlongTheFacesOfABox)
{
    CheckRandomProfiles({AddBox}, {1, 2, 3, 4, 13, 20, 28, 47, 52}, 15000, true);
}
