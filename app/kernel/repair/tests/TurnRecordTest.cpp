// The records the judged normals and duplicate steps are taken back by instead of a copy of
// the part: taking back gives the part exactly as it was given, doing again exactly as the
// step left it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/EditRecord.h"
#include "kernel/repair/profile/TurnRecord.h"

namespace {

// Every triangle in list order: its corners in order and its normal's bits, and the point
// count.
struct PartState {
    std::vector<std::array<int32_t, 9>> corners;
    std::vector<std::array<uint32_t, 3>> normals;
    int32_t points = 0;
    bool operator==(const PartState&) const = default;
};

PartState StateOf(MStlBase& mesh)
{
    PartState s;
    s.points = mesh.CountPoints();
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<int32_t, 9> c;
        for (int k = 0; k < 3; ++k) {
            c[size_t(3 * k)] = t->points[k]->x;
            c[size_t(3 * k + 1)] = t->points[k]->y;
            c[size_t(3 * k + 2)] = t->points[k]->z;
        }
        s.corners.push_back(c);
        std::array<uint32_t, 3> n;
        std::memcpy(n.data(), t->normal, sizeof(n));
        s.normals.push_back(n);
    });
    return s;
}

struct Case {
    const char* name;
    void (*make)(MStlBase&);
};

// A sphere large enough for the parallel walks, a patch of it turned over, normals as a
// file could give them (not what the corners say).
void FlippedPatch(MStlBase& mesh)
{
    fixtures::AddSphere(mesh, {0, 0, 0}, 200000, 200, 100);
    std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
    for (size_t i = 0; i < all.size(); ++i) {
        if (i >= 3000 && i < 4500)
            all[i]->Invert(0);
        all[i]->normal[0] = float(i % 7) * 0.25f;
        all[i]->normal[1] = -0.0f;
        all[i]->normal[2] = float(i % 3);
    }
}

// A cube inside out beside one outward: the whole shell turns.
void InsideOutCube(MStlBase& mesh)
{
    fixtures::AddCube(mesh, 10000);
    fixtures::AddCube(mesh, 10000, 50000, 0, 0, true);
}

// Two cubes, the second inside out, where edges with a middle on the grid get a corner
// there: one face is split and a zero-area face closes the seam, which the step removes by
// splitting its neighbour.
void SliversOnCubes(MStlBase& mesh)
{
    MStlBase cubes;
    InsideOutCube(cubes);
    using Corner = std::array<int32_t, 3>;
    std::vector<std::array<Corner, 3>> faces;
    for (const MStlTriangle* t : fixtures::Triangles(cubes))
        faces.push_back({Corner{t->points[0]->x, t->points[0]->y, t->points[0]->z},
                         Corner{t->points[1]->x, t->points[1]->y, t->points[1]->z},
                         Corner{t->points[2]->x, t->points[2]->y, t->points[2]->z}});
    std::set<Corner> used;
    std::vector<std::array<Corner, 3>> seams;
    const size_t n = faces.size();
    for (size_t i = 0; i < n; ++i) {
        const std::array<Corner, 3> f = faces[i];
        if (used.count(f[0]) || used.count(f[1]) || used.count(f[2]))
            continue;
        const Corner a = f[0], b = f[1], c = f[2];
        const Corner m{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        faces[i] = {a, m, c};
        faces.push_back({m, b, c});
        seams.push_back({a, b, m});
        used.insert(f.begin(), f.end());
    }
    faces.insert(faces.end(), seams.begin(), seams.end());
    for (size_t i = 0; i < faces.size(); ++i) {
        const auto& f = faces[i];
        MStlTriangle* t = mesh.AddTriangle(f[0].data(), f[1].data(), f[2].data());
        ASSERT_NE(t, nullptr);
        t->normal[0] = float(i % 5) * 0.5f;
    }
}

// A cube with two faces copied as they are and two copied turned over, strewn through the
// order.
void CopiedFaces(MStlBase& mesh)
{
    fixtures::AddCube(mesh, 10000);
    const std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
    for (size_t i : {1u, 4u, 6u, 9u}) {
        MStlPoint* const* c = all[i]->points;
        MStlTriangle* t = i % 2 ? mesh.AddTriangle(c[0], c[1], c[2]) : mesh.AddTriangle(c[0], c[2], c[1]);
        ASSERT_NE(t, nullptr);
        t->normal[1] = 0.5f;
        fixtures::AddCube(mesh, 1000, 20000 + 3000 * int32_t(i), 0, 0);
    }
}

struct RecordCase {
    const char* name;
    void (*make)(MStlBase&);
    void (*step)(AutomaticFixTarget&);
    bool edits; // recorded by its edits, not its turns
};

template <class Record>
void ExpectExactSwaps(const RecordCase& c)
{
    MStlBase mesh;
    c.make(mesh);
    const PartState input = StateOf(mesh);
    AutomaticFixTarget target;
    target.mesh = &mesh;
    Record record;
    ASSERT_TRUE(record.Begin(mesh));
    c.step(target);
    ASSERT_TRUE(record.End());
    const PartState result = StateOf(mesh);
    ASSERT_NE(result.corners, input.corners);
    // No zero-area triangle is left.
    TurnRecord probe;
    EXPECT_TRUE(probe.Begin(mesh));
    probe.End();
    for (int round = 0; round < 2; ++round) {
        record.Swap();
        EXPECT_TRUE(StateOf(mesh) == input);
        record.Swap();
        EXPECT_TRUE(StateOf(mesh) == result);
    }
    // The fans follow: every corner's fan holds exactly the triangles on it.
    size_t entries = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            bool found = false;
            for (uint32_t i = 0; i < p->fanCount; ++i)
                found = found || p->fan[i] == t;
            EXPECT_TRUE(found);
        }
        entries += 3;
    });
    size_t fans = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        fans += p->fanCount;
    EXPECT_EQ(fans, entries);
}

// The normals step that only turns is recorded by its turns; where a step removes triangles
// (the normals step its zero-area ones, splitting their neighbours; the duplicate step the
// copies), by its edits.
TEST(StepRecord, TakingBackARecordedStepGivesThePartBackBitForBit)
{
    for (const RecordCase& c : {RecordCase{"flipped patch", FlippedPatch, FixNormalsStep, false},
                                RecordCase{"inside-out cube", InsideOutCube, FixNormalsStep, false},
                                RecordCase{"normals on slivers", SliversOnCubes, FixNormalsStep, true},
                                RecordCase{"copied faces", CopiedFaces, RemoveDuplicateFacesStep, true}}) {
        SCOPED_TRACE(c.name);
        if (c.edits)
            ExpectExactSwaps<EditRecord>(c);
        else
            ExpectExactSwaps<TurnRecord>(c);
    }
}

TEST(TurnRecord, WhatIsNotATurnIsNotRecordedAsOne)
{
    // A zero-area triangle the step would remove: nothing recorded, the step needs a copy.
    MStlBase flat;
    fixtures::AddCube(flat, 10000);
    flat.AddTriangle(0, 0, 0, 5000, 0, 0, 10000, 0, 0);
    TurnRecord none;
    EXPECT_FALSE(none.Begin(flat));
    EXPECT_FALSE(none.End());

    // A removed triangle or a moved point makes the record inexact.
    MStlBase mesh;
    fixtures::AddCube(mesh, 10000);
    TurnRecord removed;
    ASSERT_TRUE(removed.Begin(mesh));
    fixtures::Triangles(mesh)[0]->Invert(0);
    EXPECT_TRUE(removed.OnlyTurns());
    mesh.RemoveTriangle(fixtures::Triangles(mesh)[1]);
    EXPECT_FALSE(removed.End());

    TurnRecord moved;
    EditRecord movedEdits; // nor a triangle edit
    ASSERT_TRUE(moved.Begin(mesh));
    ASSERT_TRUE(movedEdits.Begin(mesh));
    MStlTriangle* t = fixtures::Triangles(mesh)[0];
    mesh.MovePoint(t->points[0], t->points[0]->x + 1, t->points[0]->y, t->points[0]->z, true);
    EXPECT_FALSE(moved.End());
    EXPECT_FALSE(movedEdits.End());
}

} // namespace
