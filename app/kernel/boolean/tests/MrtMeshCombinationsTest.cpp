// Whole-mesh unions, intersections and subtractions into a target, judged by closedness,
// manifold edges, orientation and exact volume.
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>

#include <string>
#include <vector>

#include "SolidTestSupport.h"
#include "common/progress/ProgressDelegateLego.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"

namespace {

using Rational = boost::multiprecision::cpp_rational;
using solid_test::AddBox;
using solid_test::AddSphere;
using solid_test::Measure;
using solid_test::Shape;

// The enclosed volume, exactly (outward triangles count positive).
Rational Volume(MStlBase& m)
{
    Rational six = 0;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        six += Rational(a.x) * (Rational(b.y) * c.z - Rational(b.z) * c.y) -
               Rational(a.y) * (Rational(b.x) * c.z - Rational(b.z) * c.x) +
               Rational(a.z) * (Rational(b.x) * c.y - Rational(b.y) * c.x);
    }
    return six / 6;
}

Rational BoxVolume(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    return Rational(x1 - x0) * (y1 - y0) * (z1 - z0);
}

void ExpectSolid(MStlBase& m, const Rational& volume)
{
    const Shape s = Measure(m);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.nonManifold, 0u);
    EXPECT_EQ(s.duplicates, 0u);
    EXPECT_EQ(s.zeroArea, 0u);
    EXPECT_EQ(solid_test::CountCrossing(m), 0);
    EXPECT_EQ(Volume(m), volume);
}

enum Call { kMerge, kPair, kList, kAddSubtract, kMergeSubtract };

// Box A is 0..10 on every axis, box B 5..15; each call with its own argument order.
TEST(MeshCombinations, ArgumentOrdersAndWantedLevels)
{
    struct Case {
        std::string name;
        Call call;
        Rational volume;
    };
    const Rational a = 1000, b = 1000, common = 125;
    const Case cases[] = {
        {"merge: the union", kMerge, a + b - common},
        {"pair: the common part", kPair, common},
        {"list of two: the common part", kList, common},
        {"add B, remove A", kAddSubtract, b - common},
        {"merge A, remove B", kMergeSubtract, a - common},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase target, ma, mb;
        AddBox(ma, 0, 0, 0, 10, 10, 10);
        AddBox(mb, 5, 5, 5, 15, 15, 15);
        int written = -1, code = -1;
        switch (c.call) {
        case kMerge: code = MergeMeshes(&target, &ma, &mb, &written); break;
        case kPair: code = CombineMeshPair(&target, &ma, &written, &mb); break;
        case kList: code = CombineMeshList(&written, &target, {&ma, &mb}); break;
        case kAddSubtract: code = AddAndSubtractMesh(&ma, &mb, &written, &target); break;
        case kMergeSubtract: code = MergeAndSubtract({&ma}, &written, {&mb}, &target); break;
        }
        ASSERT_EQ(code, MrtOperatorBoolean::kDone);
        EXPECT_EQ(written, code);
        ExpectSolid(target, c.volume);
        // The operands are as they were: outward, untouched.
        EXPECT_EQ(Volume(ma), a);
        EXPECT_EQ(Volume(mb), b);
    }
}

TEST(MeshCombinations, CubeMinusCubeIsClosedAndTheRemovedCubeTurnsBack)
{
    struct Case {
        std::string name;
        int32_t lo, hi; // of the removed cube on every axis
        Rational volume;
    };
    const Case cases[] = {
        {"a corner cut away", 5, 15, 1000 - 125},
        {"a hole inside", 3, 7, 1000 - 64},
        {"a face shared", 5, 10, 1000 - 125},
        {"identical", 0, 10, 0},
        {"apart", 20, 30, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase target, add, removed;
        AddBox(add, 0, 0, 0, 10, 10, 10);
        AddBox(removed, c.lo, c.lo, c.lo, c.hi, c.hi, c.hi);
        ASSERT_EQ(MergeAndSubtract({&add}, nullptr, {&removed}, &target), MrtOperatorBoolean::kDone);
        ExpectSolid(target, c.volume);
        EXPECT_EQ(Volume(removed), BoxVolume(c.lo, c.lo, c.lo, c.hi, c.hi, c.hi));
    }
}

TEST(MeshCombinations, ListsOfMeshes)
{
    struct Case {
        std::string name;
        size_t adds, removes; // boxes 0..10, 5..15, 8..18 taken in order
        Rational volume;
    };
    const Case cases[] = {
        {"an empty remove list joins", 2, 0, 2000 - 125},
        {"three joined", 3, 0, 3000 - 125 - 343 - 8 + 8},
        {"one added, two removed", 1, 2, 1000 - 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase target, boxes[3];
        AddBox(boxes[0], 0, 0, 0, 10, 10, 10);
        AddBox(boxes[1], 5, 5, 5, 15, 15, 15);
        AddBox(boxes[2], 8, 8, 8, 18, 18, 18);
        std::vector<MStlBase*> add, remove;
        for (size_t i = 0; i < c.adds + c.removes; ++i)
            (i < c.adds ? add : remove).push_back(&boxes[i]);
        ASSERT_EQ(MergeAndSubtract(add, nullptr, remove, &target), MrtOperatorBoolean::kDone);
        ExpectSolid(target, c.volume);
        for (MStlBase& m : boxes)
            EXPECT_GT(Volume(m), 0);
    }
}

TEST(MeshCombinations, CombineMeshListOfOneIsTheUnionWithItself)
{
    MStlBase target, m;
    AddBox(m, 0, 0, 0, 10, 10, 10);
    AddBox(m, 5, 5, 5, 15, 15, 15); // one mesh overlapping itself
    ASSERT_EQ(CombineMeshList(nullptr, &target, {&m}), MrtOperatorBoolean::kDone);
    ExpectSolid(target, 2000 - 125);
}

TEST(MeshCombinations, TargetAmongTheOperands)
{
    // Removed from itself: the target holds B minus its old content and stays outward.
    MStlBase target, b;
    AddBox(target, 0, 0, 0, 10, 10, 10);
    AddBox(b, 5, 5, 5, 15, 15, 15);
    ASSERT_EQ(MergeAndSubtract({&b}, nullptr, {&target}, &target), MrtOperatorBoolean::kDone);
    ExpectSolid(target, 1000 - 125);
    // United with another mesh in its place.
    MStlBase t2, c;
    AddBox(t2, 0, 0, 0, 10, 10, 10);
    AddBox(c, 5, 5, 5, 15, 15, 15);
    ASSERT_EQ(MergeMeshes(&t2, &t2, &c, nullptr), MrtOperatorBoolean::kDone);
    ExpectSolid(t2, 2000 - 125);
    // Intersected with another mesh in its place: only the common part stays.
    MStlBase t3, d;
    AddBox(t3, 5, 5, 5, 15, 15, 15);
    AddBox(d, 0, 0, 0, 10, 10, 10);
    ASSERT_EQ(CombineMeshList(nullptr, &t3, {&d, &t3}), MrtOperatorBoolean::kDone);
    ExpectSolid(t3, 125);
}

TEST(MeshCombinations, MeshesAreCombinedInTheirPlacements)
{
    // B is stored at 0..10 but placed 5 further on every axis; after the call it is back
    // where it was stored.
    MStlBase target, a, b;
    AddBox(a, 0, 0, 0, 10, 10, 10);
    AddBox(b, 0, 0, 0, 10, 10, 10);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(5, 5, 5));
    b.GetPosition().SetTransformationToWorld(shift);
    ASSERT_EQ(CombineMeshPair(&target, &a, nullptr, &b), MrtOperatorBoolean::kDone);
    ExpectSolid(target, 125);
    b.Update(0xffff);
    EXPECT_EQ(b.GetBoundingBoxMinX(), 0);
    EXPECT_EQ(b.GetBoundingBoxMaxX(), 10);
}

TEST(MeshCombinations, FailuresTouchNothingAndTurnEverythingBack)
{
    // A removed mesh beyond the boolean's coordinate range: the run fails, and both the
    // removed meshes (one listed twice) and the target that was removed are outward again.
    const int32_t far = MrtOperatorBoolean::kCoordinateLimit + 10;
    MStlBase target, add, removed;
    AddBox(target, 0, 0, 0, 10, 10, 10);
    AddBox(add, 0, 0, 0, 10, 10, 10);
    AddBox(removed, far - 10, 0, 0, far, 10, 10);
    int written = 0;
    EXPECT_NE(MergeAndSubtract({&add}, &written, {&removed, &target, &removed}, &target), MrtOperatorBoolean::kDone);
    EXPECT_NE(written, MrtOperatorBoolean::kDone);
    EXPECT_GT(Volume(removed), 0);
    EXPECT_EQ(Volume(target), 1000);
    // Null meshes: nothing is run.
    const int noOperands = MrtOperatorBoolean::kNoOperands;
    EXPECT_EQ(MergeMeshes(nullptr, &add, &add, nullptr), noOperands);
    EXPECT_EQ(CombineMeshPair(&target, nullptr, nullptr, &add), noOperands);
    EXPECT_EQ(CombineMeshList(nullptr, &target, {&add, nullptr}), noOperands);
    EXPECT_EQ(AddAndSubtractMesh(nullptr, &add, nullptr, &target), noOperands);
    EXPECT_EQ(MergeAndSubtract({&add}, nullptr, {nullptr}, &target), noOperands);
    EXPECT_EQ(Volume(target), 1000);
    EXPECT_EQ(Volume(add), 1000);
}

TEST(MeshCombinations, SphereCutByABox)
{
    // A curved operand: the box takes the sphere's top off, and the top is the common part.
    // Both results round their cut points onto the grid, so together they differ from the
    // sphere by at most a unit-thick slab of the cut (area below pi r^2).
    MStlBase target, sphere, box, top;
    AddSphere(sphere, 0, 0, 0, 1000, 24, 12);
    AddBox(box, -2000, -2000, 300, 2000, 2000, 2000);
    ASSERT_EQ(AddAndSubtractMesh(&box, &sphere, nullptr, &target), MrtOperatorBoolean::kDone);
    ASSERT_EQ(CombineMeshPair(&top, &sphere, nullptr, &box), MrtOperatorBoolean::kDone);
    const Shape s = Measure(target), t = Measure(top);
    EXPECT_TRUE(s.closed);
    EXPECT_TRUE(t.closed);
    EXPECT_EQ(s.nonManifold + t.nonManifold, 0u);
    const Rational gap = abs(Volume(target) + Volume(top) - Volume(sphere));
    EXPECT_LT(gap, Rational(4 * 1000 * 1000));
    EXPECT_GT(Volume(top), 0);
    EXPECT_GT(Volume(target), Volume(top));
}

// A box minus only the sphere's triangles near it, the rest of the sphere given through its
// tree, is the box minus the whole sphere: also where the box's faces lie inside the sphere
// with no sphere triangle near below them, which only the rest can tell.
TEST(MeshCombinations, SubtractingThePartNearTheOtherMesh)
{
    struct Case {
        std::string name;
        int32_t lo[3], hi[3];
    };
    const Case cases[] = {
        {"inside, away from every face", {-200, -200, -200}, {200, 200, 200}},
        {"from the middle up through the top", {-200, -200, 0}, {200, 200, 2000}},
        {"through the side", {500, -100, -100}, {1500, 100, 100}},
        {"apart", {3000, 0, 0}, {3100, 100, 100}},
    };
    MStlBase sphere;
    AddSphere(sphere, 0, 0, 0, 1000, 24, 12);
    const TriangleBoxTree tree(sphere, false, true, 10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase whole, part, box, near;
        AddBox(box, c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]);
        ASSERT_EQ(AddAndSubtractMesh(&sphere, &box, nullptr, &whole), MrtOperatorBoolean::kDone);
        MrtMeshRest rest;
        rest.tree = &tree;
        for (int axis = 0; axis < 3; ++axis) {
            rest.taken[2 * axis] = c.lo[axis];
            rest.taken[2 * axis + 1] = c.hi[axis];
        }
        MStlTriangleCursor cursor(&sphere);
        while (MStlTriangle* t = cursor.Take())
            if (!rest.IsRest(*t))
                near.AddTriangle(t->points[0]->x, t->points[0]->y, t->points[0]->z, t->points[1]->x, t->points[1]->y,
                                 t->points[1]->z, t->points[2]->x, t->points[2]->y, t->points[2]->z);
        ASSERT_EQ(AddAndSubtractMeshPart(&near, rest, &box, nullptr, &part), MrtOperatorBoolean::kDone);
        EXPECT_EQ(part.CountTriangles(), whole.CountTriangles());
        EXPECT_EQ(Measure(part).closed, Measure(whole).closed);
        EXPECT_EQ(Volume(part), Volume(whole));
        // And a solid of its own where anything is left.
        if (part.CountTriangles() != 0) {
            const Shape s = Measure(part);
            EXPECT_TRUE(s.closed);
            EXPECT_EQ(s.zeroArea, 0u);
            EXPECT_EQ(s.duplicates, 0u);
            EXPECT_EQ(s.nonManifold, 0u);
            EXPECT_EQ(solid_test::CountCrossing(part), 0);
            EXPECT_GT(Volume(part), 0);
            EXPECT_LE(Volume(part), BoxVolume(c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]));
        }
    }
}

// The listener given reaches the boolean: it hears the stages advance, and a cancel answered
// in the middle stops the run unwritten, the target empty and the removed mesh turned back.
TEST(MeshCombinations, TheGivenProgressHearsTheRunAndACancelStopsIt)
{
    const Rational a = 1000, b = 1000;
    for (Call call : {kList, kAddSubtract, kMergeSubtract}) {
        for (bool cancel : {false, true}) {
            SCOPED_TRACE(std::to_string(int(call)) + (cancel ? " cancelled" : " heard"));
            MStlBase target, ma, mb;
            AddBox(ma, 0, 0, 0, 10, 10, 10);
            AddBox(mb, 5, 5, 5, 15, 15, 15);
            boost::shared_ptr<ProgressDelegateLego> progress = ProgressDelegateLego::Create();
            bool advanced = false;
            ProgressDelegateLego* raw = progress.get();
            progress->SetHandlerOnAdvance([&advanced, raw, cancel](const ProgressInfo&) {
                advanced = true;
                if (cancel)
                    raw->TurnCancelFlagOn();
            });
            int written = -1, code = -1;
            switch (call) {
            case kList: code = CombineMeshList(&written, &target, {&ma, &mb}, progress); break;
            case kAddSubtract: code = AddAndSubtractMesh(&ma, &mb, &written, &target, progress); break;
            default: code = MergeAndSubtract({&ma}, &written, {&mb}, &target, progress); break;
            }
            EXPECT_TRUE(advanced);
            EXPECT_EQ(written, code);
            if (cancel) {
                // The operator reports a cancel while it cuts the intersections as their
                // failure; either way nothing was written.
                EXPECT_TRUE(code == MrtOperatorBoolean::kCancelled || code == MrtOperatorBoolean::kIntersectionFailed)
                    << code;
                EXPECT_EQ(target.CountTriangles(), 0u);
            } else {
                EXPECT_EQ(code, MrtOperatorBoolean::kDone);
                EXPECT_GT(target.CountTriangles(), 0u);
            }
            EXPECT_EQ(Volume(ma), a);
            EXPECT_EQ(Volume(mb), b);
        }
    }
}

} // namespace
