/*
 * Checks the operator that measures a mesh's walls and refines the mesh where they are thin.
 * Prepare validates the settings, can simplify the mesh first, and measures it; each Run then
 * splits the thin triangles and measures the new ones. Run therefore returns false until Prepare
 * has succeeded, and it can be repeated for finer passes. Values land in a caller's mask that must
 * belong to the same mesh, as fractions of the band 5000..15000 or, with keepFractions off, in
 * mesh units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "kernel/modelling/MStlBaseOperatorWallThickness.h"

namespace {

using fixtures::Triangles;

bool FacesUpOrDown(const MStlTriangle* t)
{
    return std::fabs(t->normal[2]) > 0.99f;
}

// An operator on the mesh without the pre-steps, so the triangles stay the ones built.
struct Measured {
    MStlBase mesh;
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    MStlBaseOperatorWallThickness op;
    // The operator keeps pointers to this object's own mesh and mask, so a copy would go on
    // working on the first object's members.
    Measured()
    {
        op.mesh = &mesh;
        op.resultMask = &result;
        op.reduce = false;
        op.filterSharpTriangles = false;
    }
};

// A plate 100000 wide and `thickness` thick at the origin, with a cube of side 60000 (walls
// far beyond the band) beside it.
void AddPlateAndCube(MStlBase& mesh, int32_t thickness)
{
    fixtures::AddBox(mesh, 0, 0, 0, 100000, 100000, thickness);
    // The cube starts at x = 200000, well clear of the plate's end at 100000, so neither is
    // measured against the other.
    fixtures::AddCube(mesh, 60000, 200000, 0, 0);
}

bool InCube(const MStlTriangle* t)
{
    // One corner is enough, since no triangle joins the plate and the cube.
    return t->points[0]->x >= 200000;
}

// Nine coordinates in the triangle's own corner order; the same triangle with its corners rotated
// would give another key.
std::vector<int32_t> Corners(const MStlTriangle* t)
{
    std::vector<int32_t> out;
    for (const MStlPoint* p : t->points)
        out.insert(out.end(), {p->x, p->y, p->z});
    return out;
}

// Keyed by address, so two snapshots can be compared only if no triangle was replaced between
// them.
std::map<MStlTriangle*, float> Results(Measured& m)
{
    std::map<MStlTriangle*, float> out;
    for (MStlTriangle* t : Triangles(m.mesh))
        out[t] = m.result.GetInfo(*t);
    return out;
}

} // namespace

TEST(WallThicknessOperator, MissingInputsAreReportedBeforeWork)
{
    struct Case {
        std::string name;
        bool withMesh, withMask, foreignMask;
        double minimum;
        int code;
    };
    const Case cases[] = {
        {"no mesh", false, true, false, 5000, MStlBaseOperatorWallThickness::NO_MESH},
        {"no mask", true, false, false, 5000, MStlBaseOperatorWallThickness::NO_RESULT_MASK},
        {"mask of another mesh", true, true, true, 5000, MStlBaseOperatorWallThickness::NO_RESULT_MASK},
        {"minimum not a number", true, true, false, std::numeric_limits<double>::quiet_NaN(),
         MStlBaseOperatorWallThickness::BAD_BAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh, other;
        fixtures::AddSphere(mesh, {0, 0, 0}, 30000, 16, 8);
        // Same type and start value, but attached to the other mesh's masks; the operator answers
        // as if no mask were given.
        MDataMask<MStlTriangle, float> own{&mesh.GetMasks(), -1.0f}, foreign{&other.GetMasks(), -1.0f};
        MStlBaseOperatorWallThickness op;
        op.mesh = c.withMesh ? &mesh : nullptr;
        op.resultMask = c.withMask ? (c.foreignMask ? &foreign : &own) : nullptr;
        op.minimum = c.minimum;
        // The pre-steps keep their default settings here, so an unchanged count shows the refusal
        // comes before the mesh is touched.
        const uint32_t before = mesh.CountTriangles();
        EXPECT_EQ(op.Prepare(), c.code);
        EXPECT_EQ(mesh.CountTriangles(), before);
        // A failed Prepare leaves no thickness object behind, and Run refuses to work.
        EXPECT_EQ(op.GetThickness(), nullptr);
        EXPECT_FALSE(op.Run());
    }
}

TEST(WallThicknessOperator, RunBeforePrepareIsRefused)
{
    Measured m;
    fixtures::AddBox(m.mesh, 0, 0, 0, 100000, 100000, 8000);
    EXPECT_FALSE(m.op.Run());
    EXPECT_EQ(m.mesh.CountTriangles(), 12u);
}

TEST(WallThicknessOperator, ThickPartHoldsOneAndRunRefinesNothing)
{
    Measured m;
    fixtures::AddCube(m.mesh, 60000);
    ASSERT_EQ(m.op.Prepare(), 0);
    // Walls 60000 apart are far above the maximum of 15000, so the clamped fraction is exactly 1.
    for (MStlTriangle* t : Triangles(m.mesh))
        EXPECT_EQ(m.result.GetInfo(*t), 1.0f);
    const auto before = Results(m);
    // Having nothing to split still counts as success.
    EXPECT_TRUE(m.op.Run());
    EXPECT_EQ(Results(m), before);
    // The fourth attribute holds the subdivision mark, which no triangle may carry after a pass
    // without candidates.
    for (MStlTriangle* t : Triangles(m.mesh))
        EXPECT_EQ(t->attributes[3], SUBDIVIDE_MARK_NONE);
}

TEST(WallThicknessOperator, ThinPlateIsSplitAndOnlyNewTrianglesMeasured)
{
    Measured m;
    AddPlateAndCube(m.mesh, 8000);
    ASSERT_EQ(m.op.Prepare(), 0);
    // Triangle slots are reused, so the cube's triangles are known by their corners.
    std::map<std::vector<int32_t>, float> cube;
    for (MStlTriangle* t : Triangles(m.mesh))
        if (InCube(t))
            cube[Corners(t)] = m.result.GetInfo(*t);
    ASSERT_EQ(cube.size(), 12u);

    ASSERT_TRUE(m.op.Run());
    int flat = 0, cubeSeen = 0;
    for (MStlTriangle* t : Triangles(m.mesh)) {
        // After a pass the compute mask shows which triangles were measured in it.
        const bool computed = m.op.GetThickness()->GetComputeMask()->GetInfo(*t);
        if (InCube(t)) {
            ++cubeSeen;
            ASSERT_TRUE(cube.count(Corners(t)));
            // The cube is thick and no candidate, so its values have to survive the pass bit for
            // bit.
            EXPECT_EQ(m.result.GetInfo(*t), cube[Corners(t)]);
            EXPECT_FALSE(computed);
            continue;
        }
        // Every plate triangle is new: split, or halved beside a split edge.
        EXPECT_TRUE(computed);
        EXPECT_NE(m.result.GetInfo(*t), -1.0f) << "every new triangle is measured";
        if (FacesUpOrDown(t)) {
            ++flat;
            EXPECT_NEAR(m.result.GetInfo(*t), 0.3f, 1e-6);
        }
    }
    EXPECT_EQ(cubeSeen, 12);
    // The four triangles of the plate's top and bottom, one into four each.
    EXPECT_EQ(flat, 16);
    // A second pass splits the 50000-long edges again.
    ASSERT_TRUE(m.op.Run());
    // Each of the 16 flat triangles is split into four again, giving 64.
    flat = 0;
    for (MStlTriangle* t : Triangles(m.mesh))
        flat += FacesUpOrDown(t) && !InCube(t);
    EXPECT_EQ(flat, 64);
}

TEST(WallThicknessOperator, SliverIsLeftUnsplit)
{
    Measured m;
    // Two facing sheets 8000 apart: a large triangle below, facing down, and a sliver above
    // it, facing up, whose shortest edge (1500) is under a tenth of the maximum edge.
    const int32_t a[3] = {0, 0, 0}, b[3] = {100000, 0, 0}, c[3] = {0, 100000, 0};
    // The order a, c, b turns the normal to -z, away from the sheet above, so the space between
    // the two counts as wall.
    m.mesh.AddTriangle(a, c, b);
    const int32_t p[3] = {10000, 10000, 8000}, q[3] = {90000, 10000, 8000}, r[3] = {90000, 11500, 8000};
    MStlTriangle* sliver = m.mesh.AddTriangle(p, q, r);
    ASSERT_EQ(m.op.Prepare(), 0);
    // The sliver has to be thin enough to be a candidate; otherwise it would stay whole for being
    // thick and the test would show nothing.
    ASSERT_LT(m.result.GetInfo(*sliver), 1.0f);
    ASSERT_TRUE(m.op.Run());
    // The same three points must still lead to the same triangle, so it was neither split nor
    // replaced.
    EXPECT_EQ(m.mesh.FindTriangle(sliver->points[0], sliver->points[1], sliver->points[2]), sliver);
    EXPECT_EQ(sliver->attributes[3], SUBDIVIDE_MARK_EXCLUDED);
    // The large one was split.
    EXPECT_GT(m.mesh.CountTriangles(), 2u);
}

TEST(WallThicknessOperator, ResultsInUnitsWithMappingMesh)
{
    Measured m;
    AddPlateAndCube(m.mesh, 8000);
    // The mask then holds mesh units after a pass: 0.3 becomes 5000 + 0.3 * 10000 = 8000.
    m.op.keepFractions = false;
    m.op.mappingMesh = &m.mesh;
    ASSERT_EQ(m.op.Prepare(), 0);
    // The second pass starts from the first one's values in units.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(m.op.Run());
        int flat = 0;
        for (MStlTriangle* t : Triangles(m.mesh)) {
            const float v = m.result.GetInfo(*t);
            // A fraction left unconverted would be 1 at most and fail here.
            EXPECT_GE(v, 5000.0f);
            EXPECT_LE(v, 15000.0f);
            if (FacesUpOrDown(t) && !InCube(t)) {
                ++flat;
                // The value has passed through a single-precision fraction, hence the tolerance.
                EXPECT_NEAR(v, 8000.0f, 0.01f);
            }
        }
        // Four flat plate triangles become 16 in the first pass and 64 in the second.
        EXPECT_EQ(flat, pass == 1 ? 16 : 64);
    }
}

TEST(WallThicknessOperator, SettingsAreNormalised)
{
    struct Case {
        std::string name;
        double minimum, connection;
        double takenMinimum, takenConnection;
    };
    // The minimum loses its decimals, 5000.7 to 5000. The angle drops full turns, 430 - 360 = 70,
    // and then its sign, -70 to 70.
    const Case cases[] = {
        {"as given", 5000, 70, 5000, 70},
        {"minimum truncated", 5000.7, 70, 5000, 70},
        {"angle folded", 5000, 430, 5000, 70},
        {"negative angle folded", 5000, -70, 5000, 70},
    };
    std::vector<float> reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Measured m;
        fixtures::AddBox(m.mesh, 0, 0, 0, 100000, 100000, 8000);
        m.op.minimum = c.minimum;
        m.op.connectionAngle = c.connection;
        ASSERT_EQ(m.op.Prepare(), 0);
        EXPECT_EQ(m.op.GetThickness()->minimum, c.takenMinimum);
        EXPECT_NEAR(m.op.GetThickness()->connectionAngle, c.takenConnection, 1e-9);
        std::vector<float> values;
        for (MStlTriangle* t : Triangles(m.mesh))
            values.push_back(m.result.GetInfo(*t));
        // The first case supplies the reference; the later ones must match it exactly, since their
        // settings reduce to the same ones.
        if (reference.empty())
            reference = values;
        EXPECT_EQ(values, reference);
    }
}

TEST(WallThicknessOperator, PreStepsSimplifyBeforeMeasuring)
{
    Measured m;
    // A finely triangulated thick cube: the reduction takes most of its flat faces' triangles.
    fixtures::AddCube(m.mesh, 64000);
    MStlSubdivider split(&m.mesh, false, false, false, 30.0, 0.0);
    // Each iteration makes four triangles of one, so the cube's 12 become 12 * 4 * 4 * 4 = 768.
    split.iterations = 3;
    split.Run();
    const uint32_t fine = m.mesh.CountTriangles();
    ASSERT_EQ(fine, 12u * 64u);
    m.op.reduce = true;
    m.op.filterSharpTriangles = true;
    ASSERT_EQ(m.op.Prepare(), 0);
    // Fewer than 768 / 4 = 192 may remain.
    EXPECT_LT(m.mesh.CountTriangles(), fine / 4);
    for (MStlTriangle* t : Triangles(m.mesh))
        EXPECT_EQ(m.result.GetInfo(*t), 1.0f);
}

TEST(WallThicknessOperator, CancelStopsPrepareAndRun)
{
    {
        SCOPED_TRACE("after the reduction");
        Measured m;
        m.op.reduce = true;
        fixtures::AddBox(m.mesh, 0, 0, 0, 100000, 100000, 8000);
        StatusRecorder recorder;
        // The first chance to stop is taken. Prepare then reports the cancel and keeps no
        // thickness object, as after a refused input.
        recorder.abortAt = 1;
        EXPECT_EQ(m.op.Prepare(), MStlBaseOperatorWallThickness::CANCELLED);
        EXPECT_EQ(m.op.GetThickness(), nullptr);
    }
    {
        SCOPED_TRACE("a pass");
        Measured m;
        fixtures::AddBox(m.mesh, 0, 0, 0, 100000, 100000, 8000);
        ASSERT_EQ(m.op.Prepare(), 0);
        // Created only after Prepare has finished, so the stop hits the pass and not the first
        // measurement.
        StatusRecorder recorder;
        recorder.abortAt = 1;
        EXPECT_FALSE(m.op.Run());
        // A pass stopped this early leaves the box's 12 triangles unsplit.
        EXPECT_EQ(m.mesh.CountTriangles(), 12u);
    }
}
