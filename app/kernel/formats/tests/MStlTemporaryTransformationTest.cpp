/*
 * Checks that a matrix applied to a mesh by a scoped object moves the points while that object
 * lives and is undone when it goes. A typical test records the points, opens an inner block
 * holding the transformation, looks at the mesh inside it, and compares again after the closing
 * brace, where the restoring happens. Points left alone must return exactly, even where rounding
 * has lost their value, while points moved or added meanwhile are mapped back through the inverse
 * matrix. The last two tests read a written binary STL file back to see that scaling for output
 * keeps fractions and leaves the mesh as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "platform/tests/TempFolder.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTemporaryTransformation.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "platform/win/CodePage.h"

namespace {

using Xyz = std::array<int32_t, 3>;

struct Snapshot {
    // The address identifies a point for the whole test, so these pairs may be read through only
    // while the mesh still holds the points.
    std::vector<std::pair<MStlPoint*, Xyz>> points;
    explicit Snapshot(MStlBase& m)
    {
        for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
            points.push_back({p, {p->x, p->y, p->z}});
    }
};

Xyz At(const MStlPoint* p)
{
    return {p->x, p->y, p->z};
}

void ExpectUnchanged(const Snapshot& s)
{
    for (const auto& [p, xyz] : s.points)
        EXPECT_EQ(At(p), xyz);
}

// The last element stays 1 whatever d is, which makes this a uniform scale by d without
// translation.
std::array<double, 16> Diagonal(double d)
{
    return {d, 0, 0, 0, 0, d, 0, 0, 0, 0, d, 0, 0, 0, 0, 1};
}

// The shift is element 3, the end of the first row: the 16 values run row by row with the
// translation in the last column. tx is in millimetres, so callers divide by the internal units
// first.
std::array<double, 16> TranslationMm(double tx)
{
    return {1, 0, 0, tx, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Copies the coordinates by point number, so two results can be compared as whole vectors, lengths
// included.
std::vector<Xyz> CompactPoints(MStlBase& m)
{
    std::vector<Xyz> out;
    MStlCompact& c = m.GetHybrid().GetCompact();
    for (uint32_t i = 0; i < c.GetPointCount(); ++i)
        out.push_back({c.GetPoint(i).x, c.GetPoint(i).y, c.GetPoint(i).z});
    return out;
}

// Records the points as they stand when the mesh reports its destruction.
struct DestroyProbe : MStlCallback {
    // Has to be filled before the mesh dies, since Notify compares against it at that moment.
    std::vector<std::pair<MStlPoint*, Xyz>> wanted;
    // Starts false so that an event that never arrives fails the test just as a wrong position
    // does.
    bool restored = false;
    void Notify(int event, void*) override
    {
        if (event != STL_EVENT_DESTROYED)
            return;
        // Starts from true and is narrowed by each point. The points are read through their
        // addresses, so they must still exist while the event is delivered.
        restored = true;
        for (const auto& [p, xyz] : wanted)
            restored = restored && At(p) == xyz;
    }
};

} // namespace

TEST(MStlTempTransformation, NullAndExactIdentityChangeNothing)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 7, 1, 3, 5);
    const Snapshot before(mesh);
    // The mesh may have observers of its own, so the state before is the yardstick, not "no
    // observers".
    const bool listening = mesh.HasObservers(STL_EVENT_POINT_MOVED);
    const bool watchingDestruction = mesh.HasObservers(STL_EVENT_DESTROYED);
    const auto identity = Diagonal(1.0);
    // The cast gives both list elements the type const double*; a bare nullptr has another type
    // and the list would not deduce.
    for (const double* m : {static_cast<const double*>(nullptr), identity.data()}) {
        MStlTempTransformation t(&mesh, m);
        EXPECT_FALSE(t.IsApplied());
        EXPECT_EQ(mesh.HasObservers(STL_EVENT_POINT_MOVED), listening);
        EXPECT_EQ(mesh.HasObservers(STL_EVENT_DESTROYED), watchingDestruction);
        ExpectUnchanged(before);
    }
    ExpectUnchanged(before);
}

TEST(MStlTempTransformation, ANearIdentityDiagonalIsApplied)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 7);
    const Snapshot before(mesh);
    // At a coordinate of 7 this factor adds 7e-10, which whole-number coordinates cannot show.
    // Being applied is therefore judged by the matrix, not by whether a point moved.
    const auto m = Diagonal(1.0000000001);
    {
        MStlTempTransformation t(&mesh, m.data());
        EXPECT_TRUE(t.IsApplied());
        EXPECT_TRUE(mesh.HasObservers(STL_EVENT_POINT_MOVED));
    }
    ExpectUnchanged(before);
}

TEST(MStlTempTransformation, TranslationRoundsHalvesAwayAndMappingTruncates)
{
    // Dividing by this turns a shift counted in internal units into the millimetres the matrix
    // wants, so 2.5 / units arrives as 2.5 units.
    const double units = StdBase::MInternalUnits::Get();
    struct Case {
        std::array<double, 16> matrix;
        Xyz in;
        Xyz expected;
    };
    // The first two cases start at the origin, so they show the rounding of the translation alone;
    // the third has no translation and shows the truncation of the mapped point alone.
    const Case cases[] = {
        {TranslationMm(2.5 / units), {0, 0, 0}, {3, 0, 0}},   // 2.5 units -> 3
        {TranslationMm(-2.5 / units), {0, 0, 0}, {-3, 0, 0}}, // -2.5 units -> -3
        {Diagonal(0.9), {-3, 3, 0}, {-2, 2, 0}},              // -2.7 -> -2, 2.7 -> 2
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlPoint* p = mesh.AddPoint(c.in[0], c.in[1], c.in[2]);
        {
            MStlTempTransformation t(&mesh, c.matrix.data());
            ASSERT_TRUE(t.IsApplied());
            EXPECT_EQ(At(p), c.expected);
        }
        // The third case proves that the old position is put back rather than calculated: -3
        // became -2, and -2 / 0.9 is about -2.2, which would truncate to -2.
        EXPECT_EQ(At(p), c.in);
    }
}

TEST(MStlTempTransformation, RestoresExactlyAndMapsMovedAndAddedPointsBack)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 7, 1, 3, 5); // odd coordinates: halving loses them
    // Belongs to no triangle, so the removal of unused points inside the block frees it.
    MStlPoint* spare = mesh.AddPoint(101, 0, 0);
    const Snapshot before(mesh);
    // Which end of the list a new point goes to is not taken for granted: the two assertions below
    // make sure that this is a cube point still in use, which the removal must leave in place.
    MStlPoint* moved = before.points.back().first;
    ASSERT_NE(moved, spare);
    ASSERT_GT(moved->fanCount, 0u);
    const auto half = Diagonal(0.5);
    MStlPoint* added = nullptr;
    MStlPoint* recycled = nullptr;
    {
        MStlTempTransformation t(&mesh, half.data());
        // The point no longer stands where the transformation put it, so its old position is void
        // and the inverse factor 2 applies: 31, 41, 51 become 62, 82, 102.
        moved->SetPosition(31, 41, 51);
        // A slot freed meanwhile and handed to a new point brings no old position along.
        mesh.RemoveUnusedPointsAndUpdate(true);
        added = mesh.AddPoint(21, 23, 25);
        // Two points are added so that one can land in the slot freed by the spare. It must come
        // back as 201 * 2 = 402, not as the spare's 101.
        recycled = mesh.AddPoint(201, 0, 0);
    }
    EXPECT_EQ(At(moved), (Xyz{62, 82, 102}));
    EXPECT_EQ(At(added), (Xyz{42, 46, 50}));
    EXPECT_EQ(At(recycled), (Xyz{402, 0, 0}));
    // The spare is left out because its slot may now hold another point; its address is compared
    // here but not read through.
    for (const auto& [p, xyz] : before.points) {
        if (p != moved && p != spare) {
            EXPECT_EQ(At(p), xyz);
        }
    }
}

TEST(MStlTempTransformation, TransformationObjectFormIsUndone)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 9, 1, 1, 1);
    const Snapshot before(mesh);
    MMTransformMatrix r;
    r.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 0.3);
    {
        MStlTempTransformation t(&mesh, r);
        EXPECT_TRUE(t.IsApplied());
        // (10, 1, 1) is a corner of the cube, which has side 9 and starts at 1. The expected place
        // comes from the same matrix, and the casts cut off the fraction as the mapping does.
        MMPoint3d<double> q;
        r.Transform(q, MMPoint3d<double>(10, 1, 1), false);
        EXPECT_NE(mesh.FindPoint(int32_t(q.x), int32_t(q.y), int32_t(q.z)), nullptr);
    }
    ExpectUnchanged(before);
}

TEST(MStlTempTransformation, MeshDestructionRestoresFirst)
{
    auto mesh = std::make_unique<MStlBase>();
    fixtures::AddCube(*mesh, 7, 1, 3, 5);
    const Snapshot before(*mesh);
    const auto m = Diagonal(0.5);
    auto t = std::make_unique<MStlTempTransformation>(mesh.get(), m.data());
    // Asks for extra work at release, so the case also covers a release that comes when the mesh
    // is already gone.
    t->SetUpdateDataOnRelease(true);
    DestroyProbe probe;
    probe.wanted = before.points;
    probe.Attach(mesh.get());
    probe.Subscribe(STL_EVENT_DESTROYED);
    // The mesh dies while the transformation still refers to it. The probe sees the old
    // coordinates only if they are back by the time it is told.
    mesh.reset();
    EXPECT_TRUE(probe.restored);
    EXPECT_FALSE(t->IsApplied());
    t.reset(); // nothing left to do, and no mesh to call
}

TEST(MStlTempTransformation, CompactPointsComeBack)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 7, 1, 3, 5);
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(mesh.GetStorageState(), MStlStorageState::Compact);
    const std::vector<Xyz> original = CompactPoints(mesh);
    ASSERT_FALSE(original.empty());
    const auto half = Diagonal(0.5);
    {
        MStlTempTransformation t(&mesh, half.data());
        const std::vector<Xyz> moved = CompactPoints(mesh);
        // Integer division cuts off the fraction as the mapping does: 5 halves to 2, not 2.5 or 3.
        for (size_t i = 0; i < moved.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(moved[i][size_t(k)], original[i][size_t(k)] / 2);
    }
    EXPECT_EQ(CompactPoints(mesh), original);

    // Geometry changed meanwhile: the compact points are mapped back through the inverse.
    const auto twice = Diagonal(2.0);
    {
        MStlTempTransformation t(&mesh, twice.data());
        // In x a point goes from 1 to 2 by the scale, to 4 by this shift, and back to 2 through
        // the inverse, which is the + 1 expected below.
        mesh.Translate(2, 0, 0);
    }
    const std::vector<Xyz> after = CompactPoints(mesh);
    ASSERT_EQ(after.size(), original.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], (Xyz{original[i][0] + 1, original[i][1], original[i][2]}));
}

TEST(MStlTempTransformation, WriteStlFileWritesScaledValuesAndKeepsTheMesh)
{
    const testsupport::TempFolder folder("temptransform-");
    const std::string path = folder.File("scaled.stl");
    MStlBase mesh;
    const int32_t side = 30001; // odd: the halved coordinates keep their half
    fixtures::AddCube(mesh, side, 1, 3, 5);
    const Snapshot before(mesh);
    ASSERT_TRUE(mesh.WriteStlFile(2.0, hvn::win::Utf8ToWide(path).c_str()));
    ExpectUnchanged(before);

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // A binary STL file has an 80-byte header and a 4-byte facet count, then 50 bytes per facet;
    // the cube has 12 facets.
    ASSERT_EQ(bytes.size(), 84u + 12u * 50u);
    const double units = std::trunc(StdBase::MInternalUnits::Get());
    // Both start far outside the coordinates of the cube, so the first corner replaces them.
    float maxX = -1e30f, minZ = 1e30f;
    for (size_t r = 0; r < 12; ++r)
        for (int k = 0; k < 3; ++k) {
            float x, z;
            // A facet record starts with a 12-byte normal, so corner k has its x at 12 + 12 * k
            // and its z 8 bytes later. The copy is needed because records of 50 bytes leave the
            // floats unaligned.
            std::memcpy(&x, bytes.data() + 84 + 50 * r + 12 + 12 * k, 4);
            std::memcpy(&z, bytes.data() + 84 + 50 * r + 20 + 12 * k, 4);
            maxX = std::max(maxX, x);
            minZ = std::min(minZ, z);
        }
    EXPECT_EQ(maxX, float((side + 1) / (units * 2))); // 30002 / 2
    EXPECT_EQ(minZ, float(5 / (units * 2)));          // 2.5, not truncated

    // A file that cannot be opened must also leave the mesh in its old position.
    EXPECT_FALSE(mesh.WriteStlFile(2.0, L"/nonexistent-folder/x.stl"));
    ExpectUnchanged(before);
}

// Large factors keep every point apart: a cube of 0.5 mm written at 10000 units per file unit
// still has its 8 corners and 12 facets, and another program reads it as the same solid.
TEST(MStlTempTransformation, WriteStlFileAtLargeFactorsKeepsThePointsApart)
{
    const testsupport::TempFolder folder("stlwrite");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.File("cube.stl");
    const double units = std::trunc(StdBase::MInternalUnits::Get());
    for (const double factor : {1.0, 10.0, 10000.0, 1e6}) {
        MStlBase mesh;
        fixtures::AddCube(mesh, int32_t(units / 2), 0, 0, int32_t(units / 2));
        ASSERT_TRUE(mesh.WriteStlFile(factor, hvn::win::Utf8ToWide(path).c_str())) << factor;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), 84u + 12u * 50u) << "no facet lost at " << factor;
        std::vector<std::array<float, 3>> corners;
        for (size_t r = 0; r < 12; ++r)
            for (int k = 0; k < 3; ++k) {
                std::array<float, 3> p;
                std::memcpy(p.data(), bytes.data() + 84 + 50 * r + 12 + 12 * k, 12);
                corners.push_back(p);
            }
        // unique drops equal neighbours only, so the 36 facet corners are sorted first. The order
        // also puts the corner with the largest x, then y, then z last, which the two checks on
        // back() use.
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        ASSERT_EQ(corners.size(), 8u) << factor;
        EXPECT_EQ(corners.back()[0], float(0.5 / factor)) << factor;
        EXPECT_EQ(corners.back()[2], float(1.0 / factor)) << factor;
        // The outside check runs for one factor and is passed over where the tool is not
        // installed.
        if (factor == 10000.0 && std::system("command -v admesh >/dev/null 2>&1") == 0) {
            const std::string report = path + ".txt";
            ASSERT_EQ(std::system(("admesh '" + path + "' >'" + report + "' 2>&1").c_str()), 0);
            std::ifstream text(report);
            const std::string said((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
            // The blank after the 1 keeps a count such as 12 from matching.
            for (const char* found : {"All facets connected.", "Number of parts       :     1 ",
                                      "Degenerate facets     :     0", "Edges fixed           :     0"})
                EXPECT_NE(said.find(found), std::string::npos) << found << " in " << said;
        }
    }
}
