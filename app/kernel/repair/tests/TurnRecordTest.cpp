// The record the judged normals step is taken back by instead of a copy of the part: taking
// back gives the part exactly as it was given, doing again exactly as the step left it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/AutomaticFix.h"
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

TEST(TurnRecord, TakingBackTheNormalsStepGivesThePartBackBitForBit)
{
    for (const Case& c : {Case{"flipped patch", FlippedPatch}, Case{"inside-out cube", InsideOutCube}}) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        c.make(mesh);
        const PartState input = StateOf(mesh);
        AutomaticFixTarget target;
        target.mesh = &mesh;
        TurnRecord record;
        ASSERT_TRUE(record.Begin(mesh));
        FixNormalsStep(target);
        ASSERT_TRUE(record.End());
        EXPECT_GT(record.TurnCount(), 0u);
        const PartState result = StateOf(mesh);
        ASSERT_NE(result, input);
        record.Swap();
        EXPECT_TRUE(StateOf(mesh) == input);
        record.Swap();
        EXPECT_TRUE(StateOf(mesh) == result);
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
    ASSERT_TRUE(moved.Begin(mesh));
    MStlTriangle* t = fixtures::Triangles(mesh)[0];
    mesh.MovePoint(t->points[0], t->points[0]->x + 1, t->points[0]->y, t->points[0]->z, true);
    EXPECT_FALSE(moved.End());
}

} // namespace
