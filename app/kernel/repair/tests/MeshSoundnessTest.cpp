// The measure the automatic repair judges its steps by, on parts large enough that the
// edge walk runs in parallel and the triangles' numbers come from a table of many slots:
// bodies are found by joining triangles across their edges, so a triangle given the
// wrong number merges or splits bodies.
#include <gtest/gtest.h>
#include <omp.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/EditRecord.h"
#include "kernel/repair/profile/MeshSoundness.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Ball {
    std::array<double, 3> centre;
    double radius;
    bool inward;
};

TEST(MeshSoundness, BodiesOfALargePartAreFoundWhole)
{
    constexpr double r = 200000;
    const struct Case {
        const char* name;
        std::vector<Ball> balls;
        bool outwardApart;
    } cases[] = {
        {"four apart", {{{0, 0, 0}, r, false}, {{3 * r, 0, 0}, r, false}, {{0, 3 * r, 0}, r, false}, {{0, 0, 3 * r}, r, false}}, true},
        {"one turned inward", {{{0, 0, 0}, r, false}, {{3 * r, 0, 0}, r, true}, {{0, 3 * r, 0}, r, false}}, false},
        {"one inside another", {{{0, 0, 0}, r, false}, {{0, 0, 0}, r / 2, true}, {{3 * r, 0, 0}, r, false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        double material = 0;
        for (const Ball& b : c.balls) {
            fixtures::AddSphere(mesh, b.centre, b.radius, 160, 120, b.inward);
            material += 4.0 / 3.0 * kPi * b.radius * b.radius * b.radius;
        }
        ASSERT_GT(mesh.CountTriangles(), 100000u);
        const MeshSoundness s = MeasureSoundness(mesh, true, false);
        EXPECT_EQ(s.bodies, int64_t(c.balls.size()));
        EXPECT_EQ(s.openEdges, 0);
        EXPECT_EQ(s.nonManifoldEdges, 0);
        EXPECT_EQ(s.misorientedEdges, 0);
        EXPECT_EQ(s.outwardBodiesApart, c.outwardApart);
        // The faceted spheres hold a little less than the round ones.
        EXPECT_NEAR(s.material, material, 0.002 * material);
    }
}

// What the judge reads, besides the volumes (which it compares as they come).
struct Counts {
    int64_t triangles, edges, open, nonManifold, misoriented, crossing, bodies;
    bool outwardApart;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(const MeshSoundness& s)
{
    return {s.triangles, s.edges, s.openEdges, s.nonManifoldEdges, s.misorientedEdges, s.crossingTriangles,
            s.bodies, s.outwardBodiesApart};
}

std::ostream& operator<<(std::ostream& os, const Counts& c)
{
    return os << "{" << c.triangles << ", " << c.edges << ", " << c.open << ", " << c.nonManifold << ", "
              << c.misoriented << ", " << c.crossing << ", " << c.bodies << ", " << c.outwardApart << "}";
}

// Corners far from the origin, so that the orientations' products are too large for doubles
// to hold exactly; a + b - c and b + c - a lie in their plane.
// All stay within the exact count's range.
constexpr int32_t kA[3] = {-200000007, 99999937, 100000009};
constexpr int32_t kB[3] = {300000009, 100000021, -200000011};
constexpr int32_t kC[3] = {-100000019, 300000007, 200000003};
constexpr std::array<double, 3> kFar = {-1e8, 0.5e8, -0.3e8};

MStlPoint* Sum(MStlBase& m, const int32_t* p, const int32_t* q, const int32_t* r, int32_t dz = 0)
{
    const auto at = [&](int k) { return int32_t(int64_t(p[k]) + q[k] - r[k] + (k == 2 ? dz : 0)); };
    return m.AddPoint(at(0), at(1), at(2));
}

// The judge's measure after a step on a part free of crossings looks only at what the step
// touched and may only ever agree with the full exact measure, as the edge counts read from
// the fans must. Parts far from the origin (where doubles would round the orientations'
// products) in and out of one plane, crossing and not, before and after each kind of edit a
// step makes: triangles added, a corner moved, triangles turned over.
TEST(MeshSoundness, AgreesWithTheWholeExactMeasureBeforeAndAfterEachKindOfStep)
{
    using Changed = std::vector<const MStlTriangle*>;
    const auto sphere = [](MStlBase& m) { fixtures::AddSphere(m, kFar, 3.5e8, 48, 32); };
    const auto pair = [](MStlBase& m, MStlPoint* fourth) {
        MStlPoint* a = m.AddPoint(kA[0], kA[1], kA[2]);
        MStlPoint* b = m.AddPoint(kB[0], kB[1], kB[2]);
        m.AddTriangle(a, b, m.AddPoint(kC[0], kC[1], kC[2]));
        m.AddTriangle(b, a, fourth);
    };
    const struct Case {
        const char* name;
        std::function<void(MStlBase&)> build;
        std::function<void(MStlBase&, Changed&)> step; // null: none
        Counts before;
        Counts after;
    } cases[] = {
        {"a neighbour folded onto a triangle in its plane", [&](MStlBase& m) { pair(m, Sum(m, kB, kC, kA)); },
         nullptr, {2, 5, 4, 0, 0, 2, 1, true}, {}},
        {"a neighbour across the edge in its plane", [&](MStlBase& m) { pair(m, Sum(m, kA, kB, kC)); }, nullptr,
         {2, 5, 4, 0, 0, 0, 1, false}, {}},
        {"a neighbour folded a unit off the plane", [&](MStlBase& m) { pair(m, Sum(m, kB, kC, kA, 1)); }, nullptr,
         {2, 5, 4, 0, 0, 0, 1, true}, {}},
        {"two spheres through each other",
         [&](MStlBase& m) {
             sphere(m);
             fixtures::AddSphere(m, {kFar[0] + 3.5e8, kFar[1], kFar[2]}, 2.5e8, 40, 30);
         },
         nullptr, {5296, 7944, 0, 0, 0, 224, 2, false}, {}},
        {"a hole filled",
         [&](MStlBase& m) {
             sphere(m);
             m.RemoveTriangle(fixtures::Triangles(m)[700]);
         },
         [](MStlBase& m, Changed& changed) {
             // The hole's rim: the three corners whose edges are used once.
             std::vector<MStlPoint*> rim;
             for (MStlTriangle* t : fixtures::Triangles(m))
                 for (int k = 0; k < 3; ++k)
                     if (CountEdgeUses(t->points[k], t->points[(k + 1) % 3]).against == 0 &&
                         std::find(rim.begin(), rim.end(), t->points[k]) == rim.end())
                         rim.push_back(t->points[k]);
             ASSERT_EQ(rim.size(), 3u);
             // Of the two turns, the one that closes the hole.
             MStlTriangle* t = m.AddTriangle(rim[0], rim[1], rim[2]);
             if (CountEdgeUses(rim[0], rim[1]).along != 1) {
                 m.RemoveTriangle(t);
                 t = m.AddTriangle(rim[0], rim[2], rim[1]);
             }
             changed.push_back(t);
         },
         {2975, 4464, 3, 0, 0, 0, 1, true}, {2976, 4464, 0, 0, 0, 0, 1, true}},
        {"a fill through the sphere", sphere,
         [](MStlBase& m, Changed& changed) {
             // From inside the sphere to well outside it.
             const int32_t x = int32_t(kFar[0]), y = int32_t(kFar[1]), z = int32_t(kFar[2]);
             changed.push_back(m.AddTriangle(x, y, z, x + 100000000, y, z + 100000000,
                                             x + 400000000, y + 400000000, z + 400000000));
         },
         {2976, 4464, 0, 0, 0, 0, 1, true}, {2977, 4467, 3, 0, 0, 6, 2, false}},
        {"a corner moved in", sphere,
         [](MStlBase& m, Changed& changed) {
             MStlPoint* p = fixtures::Triangles(m)[500]->points[0];
             p = m.MovePoint(p, int32_t((p->x + kFar[0]) / 2), int32_t((p->y + kFar[1]) / 2), int32_t((p->z + kFar[2]) / 2), true);
             changed.insert(changed.end(), p->fan, p->fan + p->fanCount);
         },
         {2976, 4464, 0, 0, 0, 0, 1, true}, {2976, 4464, 0, 0, 0, 0, 1, true}},
        {"a corner pushed through the far side", sphere,
         [](MStlBase& m, Changed& changed) {
             MStlPoint* p = fixtures::Triangles(m)[500]->points[0];
             const int32_t x = int32_t(2 * kFar[0] - p->x), y = int32_t(2 * kFar[1] - p->y),
                           z = int32_t(2 * kFar[2] - p->z);
             p = m.MovePoint(p, x + (x - p->x) / 16, y + (y - p->y) / 16, z + (z - p->z) / 16, true);
             changed.insert(changed.end(), p->fan, p->fan + p->fanCount);
         },
         {2976, 4464, 0, 0, 0, 0, 1, true}, {2976, 4464, 0, 0, 0, 12, 1, true}},
        {"a patch turned over", sphere,
         [](MStlBase& m, Changed& changed) {
             const std::vector<MStlTriangle*> all = fixtures::Triangles(m);
             for (size_t i = 300; i < 340; ++i) {
                 MStlPoint* const* c = all[i]->points;
                 MStlPoint* a = c[0];
                 MStlPoint* b = c[1];
                 MStlPoint* d = c[2];
                 m.RemoveTriangle(all[i]);
                 changed.push_back(m.AddTriangle(a, d, b));
             }
         },
         {2976, 4464, 0, 0, 0, 0, 1, true}, {2976, 4464, 0, 0, 44, 0, 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        mesh.SetKeepFans(true);
        c.build(mesh);
        const MeshSoundness before = MeasureSoundness(mesh);
        EXPECT_EQ(CountsOf(before), c.before);
        EXPECT_EQ(ProvablyFreeOfCrossings(fixtures::Triangles(mesh)), before.crossingTriangles == 0);
        if (!c.step)
            continue;
        ASSERT_EQ(before.crossingTriangles, 0);
        Changed changed;
        c.step(mesh, changed);
        const MeshSoundness touched = MeasureSoundness(mesh, false, true, &changed);
        const MeshSoundness whole = MeasureSoundness(mesh);
        EXPECT_EQ(CountsOf(whole), c.after);
        EXPECT_EQ(CountsOf(touched), CountsOf(whole));
        EXPECT_EQ(touched.volume, whole.volume);
        EXPECT_EQ(touched.material, whole.material);
    }
}

// The measure after a step from its edits alone, carried from step to step, against the
// measure of the whole part: edits that keep a body whole, part it in three, take a piece of
// it away whole, leave one triangle hanging by its corners, and turn faces over. A small
// inward ball beside the large one keeps the bodies from being all outward (whose boxes the
// record does not keep).
TEST(MeshSoundness, AStepsEditsAloneGiveTheWholePartsMeasure)
{
    using Edited = std::vector<const MStlTriangle*>;
    constexpr double r = 200000;
    MStlBase mesh;
    mesh.SetKeepFans(true);
    // Fine enough that each step edits less than a twelfth of the part.
    fixtures::AddSphere(mesh, {0, 0, 0}, r, 96, 64);
    fixtures::AddSphere(mesh, {4 * r, 0, 0}, r / 4, 24, 16, true);
    const auto onLarge = [](const MStlTriangle* t) { return t->points[0]->x < 2 * r; };
    const auto remove = [&mesh](MStlTriangle* t, Edited& edited) {
        edited.push_back(t);
        mesh.RemoveTriangle(t);
    };
    // The large ball's triangles that have a corner, or all corners, where `at` holds.
    const auto where = [&](const std::function<bool(const MStlPoint*)>& at, bool all) {
        std::vector<MStlTriangle*> out;
        for (MStlTriangle* t : fixtures::Triangles(mesh)) {
            const int n = at(t->points[0]) + at(t->points[1]) + at(t->points[2]);
            if (onLarge(t) && (all ? n == 3 : n > 0))
                out.push_back(t);
        }
        return out;
    };
    const struct Step {
        const char* name;
        std::function<void(Edited&)> edit;
        int64_t bodies;
    } steps[] = {
        {"a triangle split at its middle",
         [&](Edited& edited) {
             MStlTriangle* t = where([](const MStlPoint*) { return true; }, true)[700];
             MStlPoint* a = t->points[0];
             MStlPoint* b = t->points[1];
             MStlPoint* c = t->points[2];
             remove(t, edited);
             MStlPoint* m = mesh.AddPoint((a->x + b->x + c->x) / 3, (a->y + b->y + c->y) / 3, (a->z + b->z + c->z) / 3);
             for (MStlTriangle* n : {mesh.AddTriangle(a, b, m), mesh.AddTriangle(b, c, m), mesh.AddTriangle(c, a, m)})
                 edited.push_back(n);
         },
         2},
        // Two places of one step that both border the belt between them.
        // The faces on the rings of corners near the poles.
        {"two bands cut round the large ball at once",
         [&](Edited& edited) {
             const double ring = r * std::cos(6 * kPi / 64);
             for (MStlTriangle* t : where([&](const MStlPoint* p) { return std::abs(std::abs(p->z) - ring) < 0.005 * r; }, false))
                 remove(t, edited);
         },
         4},
        {"its top cap taken away whole",
         [&](Edited& edited) {
             for (MStlTriangle* t : where([](const MStlPoint* p) { return p->z > 0.96 * r; }, true))
                 remove(t, edited);
         },
         3},
        {"a triangle of the bottom cap left hanging by its corners",
         [&](Edited& edited) {
             const MStlTriangle* t = where([](const MStlPoint* p) { return p->z < -0.97 * r; }, true)[40];
             std::vector<MStlTriangle*> beside;
             for (int k = 0; k < 3; ++k) {
                 const MStlPoint* a = t->points[k];
                 const MStlPoint* b = t->points[(k + 1) % 3];
                 for (uint32_t i = 0; i < a->fanCount; ++i) {
                     MStlTriangle* o = a->fan[i];
                     if (o != t && std::find(o->points, o->points + 3, b) != o->points + 3)
                         beside.push_back(o);
                 }
             }
             ASSERT_EQ(beside.size(), 3u);
             for (MStlTriangle* o : beside)
                 remove(o, edited);
         },
         4},
        {"faces of the cap turned over",
         [&](Edited& edited) {
             for (MStlTriangle* t : where([](const MStlPoint* p) { return p->z < -0.99 * r; }, true)) {
                 t->Invert();
                 edited.push_back(t);
             }
         },
         4},
    };
    SoundnessRecord record;
    MeasureSoundness(mesh, false, false, nullptr, &record);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The removed triangles are kept aside, as a judged step's record keeps them.
        EditRecord kept;
        ASSERT_TRUE(kept.Begin(mesh));
        Edited edited;
        step.edit(edited);
        kept.End();
        MeshSoundness local;
        ASSERT_TRUE(MeasureEditedSoundness(mesh, record, edited, local, false, false));
        const MeshSoundness whole = MeasureSoundness(mesh, false, false);
        EXPECT_EQ(whole.bodies, step.bodies);
        EXPECT_EQ(CountsOf(local), CountsOf(whole));
        EXPECT_NEAR(local.volume, whole.volume, 1e-9 * whole.material);
        EXPECT_NEAR(local.material, whole.material, 1e-9 * whole.material);
    }
}

// Large parts are measured on all cores: the cell lists, the packed triangles and the
// triangles' numbers are then filled by many threads at once. On one core and on several the
// counts, the volumes and the proof must be the same, and a crossing anywhere in the part
// must be found.
TEST(MeshSoundness, ALargePartMeasuresTheSameOnOneCoreAsOnMany)
{
    constexpr double r = 200000;
    const struct Case {
        const char* name;
        std::vector<Ball> balls;
        bool pushThrough; // one corner of the first ball pushed out through its far side
        int64_t crossing; // the exact count
    } cases[] = {
        {"apart", {{{0, 0, 0}, r, false}, {{2.5 * r, 0, 0}, r, false}}, false, 0},
        {"through each other", {{{0, 0, 0}, r, false}, {{1.5 * r, 0, 0}, r, false}}, false, 636},
        {"one inside another", {{{0, 0, 0}, r, false}, {{0.2 * r, 0, 0}, r / 2, true}}, false, 0},
        {"a corner pushed through", {{{0, 0, 0}, r, false}, {{2.5 * r, 0, 0}, r, false}}, true, 12},
    };
    const int saved = omp_get_max_threads();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        mesh.SetKeepFans(true);
        for (const Ball& b : c.balls)
            fixtures::AddSphere(mesh, b.centre, b.radius, 160, 120, b.inward);
        ASSERT_GT(mesh.CountTriangles(), 70000u);
        if (c.pushThrough) {
            MStlPoint* p = fixtures::Triangles(mesh)[500]->points[0];
            mesh.MovePoint(p, -p->x - p->x / 16, -p->y - p->y / 16, -p->z - p->z / 16, true);
        }
        // Every hundredth triangle as touched by a step: their pairs alone are proved apart.
        std::vector<const MStlTriangle*> touched;
        const std::vector<MStlTriangle*> all = fixtures::Triangles(mesh);
        for (size_t i = 0; i < all.size(); i += 100)
            touched.push_back(all[i]);
        // The thread counts include ones that share the blocks unevenly.
        constexpr int kRuns = 3;
        const int threads[kRuns] = {1, 3, 4};
        MeshSoundness measured[kRuns], local[kRuns];
        bool free[kRuns] = {};
        for (int run = 0; run < kRuns; ++run) {
            omp_set_num_threads(threads[run]);
            measured[run] = MeasureSoundness(mesh);
            local[run] = MeasureSoundness(mesh, false, false, &touched);
            free[run] = ProvablyFreeOfCrossings(all);
        }
        omp_set_num_threads(saved);
        EXPECT_EQ(free[0], c.crossing == 0);
        EXPECT_EQ(measured[0].crossingTriangles, c.crossing);
        // The measure after a step holds only where the rest of the part was free of crossings.
        std::vector<const MeshSoundness*> same;
        for (int run = 0; run < kRuns; ++run) {
            EXPECT_EQ(free[run], free[0]) << threads[run] << " threads";
            if (run > 0)
                same.push_back(&measured[run]);
            if (c.crossing == 0)
                same.push_back(&local[run]);
        }
        for (const MeshSoundness* s : same) {
            EXPECT_EQ(CountsOf(*s), CountsOf(measured[0]));
            // To the last bit: a step judged on a part is judged alike on any machine.
            EXPECT_EQ(s->volume, measured[0].volume);
            EXPECT_EQ(s->material, measured[0].material);
        }
        EXPECT_EQ(measured[0].bodies, int64_t(c.balls.size()));
    }
}

} // namespace
