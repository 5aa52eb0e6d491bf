// The exact boolean gives the same result, triangle for triangle and in the same order, at
// every thread count: what the threads find is recorded in the order of the serial run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "SolidTestSupport.h"
#include "common/progress/ProgressDelegate.h"
#include "kernel/boolean/labels/MrtWindingLabels.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/boolean/sweep/MrtTriangleSweep.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

namespace {

using solid_test::kDifference;
using solid_test::kIntersection;
using solid_test::kUnion;
using solid_test::Op;

// The triangles of a mesh, corner coordinates in cursor order.
using Triangles = std::vector<std::array<int32_t, 9>>;

Triangles Read(MStlBase& m)
{
    Triangles out;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        std::array<int32_t, 9> v{};
        for (int i = 0; i < 3; ++i) {
            v[3 * i] = t->points[i]->x;
            v[3 * i + 1] = t->points[i]->y;
            v[3 * i + 2] = t->points[i]->z;
        }
        out.push_back(v);
    }
    return out;
}

struct Case {
    std::string name;
    std::function<void(MStlBase&, MStlBase&)> make;
};

// The box (0, 0, 0) - (10, 10, 10) and a second box.
std::function<void(MStlBase&, MStlBase&)> TwoBoxes(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return [=](MStlBase& a, MStlBase& b) {
        solid_test::AddBox(a, 0, 0, 0, 10, 10, 10);
        solid_test::AddBox(b, x0, y0, 0, x1, y1, 10);
    };
}

const Case kCases[] = {
    {"identical boxes", TwoBoxes(0, 0, 10, 10)},
    {"boxes sharing a face", TwoBoxes(10, 0, 20, 10)},
    {"boxes touching along an edge", TwoBoxes(10, 10, 20, 20)},
    {"boxes overlapping in four planes", TwoBoxes(5, 0, 15, 10)},
    {"overlapping spheres", [](MStlBase& a, MStlBase& b) {
         solid_test::AddSphere(a, 0, 0, 0, 100000, 44, 22);
         solid_test::AddSphere(b, 50000, 1000, 500, 100000, 40, 20);
     }},
    {"fine overlapping spheres", [](MStlBase& a, MStlBase& b) {
         // Large enough that the record, neighbour and pair stages and the walks of whole
         // operands each share out their work.
         solid_test::AddSphere(a, 0, 0, 0, 100000, 140, 70);
         solid_test::AddSphere(b, 50000, 1000, 500, 100000, 136, 68);
     }},
    {"row of fine spheres through a long box", [](MStlBase& a, MStlBase& b) {
         // Spread along x: the candidate-pair sweep splits its grid into bands on threads,
         // each with cuts of its own.
         solid_test::AddBox(a, -320000, -60000, -60000, 320000, 60000, 40000);
         for (int i = -1; i <= 1; ++i)
             solid_test::AddSphere(b, i * 210000.0, 3000, 1000, 100000, 120, 60);
     }},
    {"fine sphere inside a sphere cut by a box", [](MStlBase& a, MStlBase& b) {
         // The inner sphere meets nothing: a region with no rim, labelled by its own ray.
         solid_test::AddSphere(a, 0, 0, 0, 100000, 120, 60);
         solid_test::AddSphere(a, 3000, 2000, 1000, 50000, 150, 75);
         solid_test::AddBox(b, 60000, -150000, -150000, 200000, 150000, 150000);
     }},
    {"identical spheres", [](MStlBase& a, MStlBase& b) {
         solid_test::AddSphere(a, 0, 0, 0, 100000, 24, 12);
         solid_test::AddSphere(b, 0, 0, 0, 100000, 24, 12);
     }},
    {"identical fine spheres", [](MStlBase& a, MStlBase& b) {
         // Every triangle lies on one of the other operand's: coincident pairs throughout.
         solid_test::AddSphere(a, 0, 0, 0, 100000, 96, 48);
         solid_test::AddSphere(b, 0, 0, 0, 100000, 96, 48);
     }},
    {"row of touching boxes standing on a box", [](MStlBase& a, MStlBase& b) {
         // The top face is cut into many coplanar pieces under the boxes' feet, and each box
         // touches the next across a shared face.
         solid_test::AddBox(a, 0, 0, 0, 90, 30, 10);
         for (int i = 0; i < 8; ++i)
             solid_test::AddBox(b, 5 + 10 * i, 5, 10, 15 + 10 * i, 25, 20);
     }},
    {"fine sphere on a box face", [](MStlBase& a, MStlBase& b) {
         // The sphere's equator plane is the box's top: coplanar pieces along the cut.
         solid_test::AddBox(a, -150000, -150000, -150000, 150000, 150000, 0);
         solid_test::AddSphere(b, 0, 0, 0, 100000, 48, 24);
     }},
    {"sphere through two overlapping spheres of one part", [](MStlBase& a, MStlBase& b) {
         // Three surfaces meet at points inside triangles of each: every such point is made
         // by three cut triangles, which may be cut on different threads.
         solid_test::AddSphere(a, 0, 0, 0, 100000, 96, 48);
         solid_test::AddSphere(b, 70000, -30000, 2000, 70000, 80, 40);
         solid_test::AddSphere(b, 70000, 30000, -3000, 70000, 84, 42);
     }},
    {"grazing fine tori", [](MStlBase& a, MStlBase& b) {
         // The tubes cut at a shallow angle: cut points crowd round the other operand's
         // corners, and the rounded pieces there are checked against all near them, in
         // parts on threads.
         solid_test::AddTorus(a, 0, 0, 0, 100000, 30000, 150, 50);
         solid_test::AddTorusAroundY(b, 1000, -7873, -3200, 97000, 29000, 151, 51);
     }},
    {"torus through a box", [](MStlBase& a, MStlBase& b) {
         solid_test::AddBox(a, -20000, -20000, -5000, 20000, 20000, 5000);
         solid_test::AddTorusAroundY(b, 0, 0, 0, 15000, 4000, 40, 16);
     }},
};

// a op b into a at the given thread count; the labels spread by regions from `regions`
// operand triangles on (0: the usual threshold). The candidate-pair sweep splits into bands
// from the operands' thread threshold, so the fine cases sweep in bands as large parts do.
Triangles RunCase(const Case& c, Op op, int threads, int* code, uint64_t regions = 0)
{
    MStlBase a, b;
    c.make(a, b);
    MrtWindingLabels::SetRegionTriangles(regions);
    MrtTriangleSweep::SetBandRecords(kMrtTrianglesForOperandThreads);
    *code = solid_test::Combine(a, b, op, threads);
    MrtTriangleSweep::SetBandRecords(0);
    MrtWindingLabels::SetRegionTriangles(0);
    return Read(a);
}

// Every case and operation: the reference run at one thread, then a run at each thread
// count, and the same triangles from all.
void ExpectRunsAlike(uint64_t referenceRegions, uint64_t regions, std::initializer_list<int> threadCounts)
{
    const char* const names[] = {"union", "difference", "intersection"};
    for (const Case& c : kCases) {
        for (Op op : {kUnion, kDifference, kIntersection}) {
            SCOPED_TRACE(c.name + ", " + names[op]);
            int code = -1;
            const Triangles reference = RunCase(c, op, 1, &code, referenceRegions);
            ASSERT_EQ(code, MrtOperatorBoolean::kDone);
            for (int threads : threadCounts) {
                SCOPED_TRACE(threads);
                const Triangles run = RunCase(c, op, threads, &code, regions);
                ASSERT_EQ(code, MrtOperatorBoolean::kDone);
                ASSERT_EQ(run.size(), reference.size());
                EXPECT_TRUE(run == reference);
            }
        }
    }
}

TEST(MrtBooleanThreads, ResultsAreTheSameAtEveryThreadCount)
{
    ExpectRunsAlike(0, 0, {2, 8});
}

// The copies' new points are made in one batch, unless someone listens for new points on the
// target: then one by one, each just before its first triangle. Both ways give the same points
// in the same slots and list order, and the same triangles.
TEST(MrtBooleanThreads, CopiedPointsMadeAtOnceAreThoseMadeOneByOne)
{
    class Listener : public MStlCallback {
    public:
        explicit Listener(MStlBase* mesh)
        {
            Attach(mesh);
            Subscribe(STL_EVENT_POINT_ADDED);
        }
        void Notify(int, void*) override { ++heard; }
        int heard = 0;
    };
    // Points in list order: slot, then position.
    auto points = [](MStlBase& m) {
        std::vector<std::array<int64_t, 4>> out;
        for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
            out.push_back({p->index, p->x, p->y, p->z});
        return out;
    };
    for (const Case& c : kCases) {
        for (Op op : {kUnion, kDifference}) {
            {
                const int threads = 8;
                SCOPED_TRACE(c.name + (op == kUnion ? ", union" : ", difference"));
                MStlBase a, b, heardA, heardB;
                c.make(a, b);
                c.make(heardA, heardB);
                Listener listener(&heardA);
                ASSERT_EQ(solid_test::Combine(a, b, op, threads), MrtOperatorBoolean::kDone);
                ASSERT_EQ(solid_test::Combine(heardA, heardB, op, threads), MrtOperatorBoolean::kDone);
                EXPECT_TRUE(points(a) == points(heardA));
                EXPECT_TRUE(Read(a) == Read(heardA));
            }
        }
    }
}

// The copies are written in one batch, unless someone listens for new triangles on the
// target: then one by one. Both ways give the same triangles in the same slots and lists,
// with the same corners, normals and bytes, and the same fans in the same order.
TEST(MrtBooleanThreads, CopiesWrittenAtOnceAreThoseWrittenOneByOne)
{
    class Listener : public MStlCallback {
    public:
        explicit Listener(MStlBase* mesh)
        {
            Attach(mesh);
            Subscribe(STL_EVENT_TRIANGLE_ADDED);
        }
        void Notify(int, void*) override {}
    };
    // Per triangle in cursor order its slot, its surface (numbered as met), its corners'
    // slots, its normal's bits and its bytes; per point in list order its slot, fan and
    // flags; the next slot.
    auto written = [](MStlBase& m) {
        std::vector<std::vector<int64_t>> out;
        std::map<const MStlFeatureItem*, int64_t> surfaces;
        MStlTriangleCursor cursor(&m);
        while (MStlTriangle* t = cursor.Take()) {
            const int64_t surface = surfaces.emplace(t->owner->GetItem(), int64_t(surfaces.size())).first->second;
            std::vector<int64_t> row{t->index, surface};
            for (int i = 0; i < 3; ++i) {
                uint32_t bits = 0;
                std::memcpy(&bits, &t->normal[i], sizeof bits);
                row.insert(row.end(), {int64_t(t->points[i]->index), int64_t(bits), int64_t(t->attributes[i])});
            }
            row.push_back(t->attributes[3]);
            out.push_back(row);
        }
        for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next()) {
            std::vector<int64_t> row{p->index, p->fanCount, p->flags, p->state};
            for (uint32_t i = 0; p->fan && i < p->fanCount; ++i)
                row.push_back(p->fan[i]->index);
            out.push_back(row);
        }
        const int32_t a[3] = {7, 1, -900000}, b[3] = {9, 1, -900000}, c[3] = {7, 4, -900000};
        out.push_back({m.AddTriangle(a, b, c)->index});
        return out;
    };
    for (const Case& c : kCases) {
        for (Op op : {kUnion, kDifference}) {
            SCOPED_TRACE(c.name + (op == kUnion ? ", union" : ", difference"));
            MStlBase a, b, heardA, heardB;
            c.make(a, b);
            c.make(heardA, heardB);
            Listener listener(&heardA);
            ASSERT_EQ(solid_test::Combine(a, b, op, 8), MrtOperatorBoolean::kDone);
            ASSERT_EQ(solid_test::Combine(heardA, heardB, op, 8), MrtOperatorBoolean::kDone);
            EXPECT_TRUE(written(a) == written(heardA));
        }
    }
}

TEST(MrtBooleanThreads, RegionsLabelAsTheWalkDoes)
{
    // Every case by regions against triangle by triangle, the small ones too: coplanar,
    // touching and identical operands have rims at pieces and fixed triangles, and regions
    // that cross from one operand to the other.
    ExpectRunsAlike(UINT64_MAX, 1, {1, 8});
}

TEST(MrtBooleanThreads, MarkingIsTheSameAtEveryThreadCount)
{
    // A chain of tori, each cutting the next, in one mesh.
    auto marked = [](int threads) {
        MStlBase m;
        for (int t = 0; t < 4; ++t) {
            if (t % 2)
                solid_test::AddTorusAroundY(m, t * 9000.0, 0, 0, 6000, 1700, 80, 16);
            else
                solid_test::AddTorus(m, t * 9000.0, 0, 0, 6000, 1700, 80, 16);
        }
        MrtOperandSet set;
        set.AddMesh(&m, true, false);
        MrtOperatorMarkIntersections marker;
        marker.SetOperandSet(&set);
        marker.SetThreadCount(threads);
        EXPECT_EQ(marker.Execute(), MrtOperatorBoolean::kDone);
        std::vector<bool> out;
        MStlTriangleCursor cursor(&m);
        while (MStlTriangle* t = cursor.Take())
            out.push_back(marker.IsMarked(*t));
        return out;
    };
    const std::vector<bool> serial = marked(1);
    EXPECT_GT(std::count(serial.begin(), serial.end(), true), 0);
    // The chain is swept in one piece as it is, and in bands of columns on the threads once
    // the threshold is below its size (the pair filter and the graphs then work on the team).
    for (size_t bands : {size_t(0), size_t(1024)}) {
        MrtTriangleSweep::SetBandRecords(bands);
        for (int threads : {2, 8})
            EXPECT_TRUE(marked(threads) == serial) << threads << " threads, bands from " << bands;
        MrtTriangleSweep::SetBandRecords(0);
    }
}

// Cancels on the n-th time it is asked.
class CancelAfter : public IProgressDelegate {
public:
    explicit CancelAfter(int asks) : m_left(asks) {}
    bool IsProgressCanceled() const override { return --m_left <= 0; }

private:
    mutable int m_left;
};

// The boolean of a and b, kept in a, told of its progress; its result code.
int RunWithProgress(MStlBase& a, MStlBase& b, int threads, boost::shared_ptr<IProgressDelegate> progress)
{
    MrtOperandSet set;
    set.AddMesh(&a, true, false);
    set.AddMesh(&b, true, false);
    MrtOperatorBoolean o;
    o.SetOperandSet(&set);
    o.SetKeepMode(0);
    o.SetKeepLabel(0);
    o.SetThreadCount(threads);
    o.AddTarget(&a);
    o.SetProgressDelegate(std::move(progress));
    return o.Execute();
}

TEST(MrtBooleanThreads, CancelInsideTheParallelStagesLeavesThePartsUnchanged)
{
    const Case& c = kCases[4];
    for (int asks : {1, 5, 40, 200, 1000}) {
        for (int threads : {1, 8}) {
            SCOPED_TRACE(std::to_string(asks) + " asks, " + std::to_string(threads) + " threads");
            MStlBase a, b;
            c.make(a, b);
            const Triangles before = Read(a), beforeB = Read(b);
            const int code = RunWithProgress(a, b, threads, boost::shared_ptr<IProgressDelegate>(new CancelAfter(asks)));
            if (code == MrtOperatorBoolean::kDone)
                continue; // the cancel came after the result was written
            EXPECT_TRUE(code == MrtOperatorBoolean::kCancelled || code == MrtOperatorBoolean::kIntersectionFailed)
                << code;
            EXPECT_TRUE(Read(a) == before);
            EXPECT_TRUE(Read(b) == beforeB);
        }
    }
}

// Cancels on the first ask once a stage of the given text has begun.
class CancelInStage : public IProgressDelegate {
public:
    explicit CancelInStage(std::string stage) : m_stage(std::move(stage)) {}
    void OnProgressStarted(const ProgressInfo& info) override { m_in = m_in || info.GetProgressId() == m_stage; }
    bool IsProgressCanceled() const override { return m_asked = m_asked || m_in; }
    bool Asked() const { return m_asked; }

private:
    std::string m_stage;
    bool m_in = false;
    mutable bool m_asked = false;
};

TEST(MrtBooleanThreads, CancelWhileTrianglesAreCutOnTheTeamLeavesThePartsUnchanged)
{
    // The cut triangles give their graphs back on the team: a cancel there must leave each
    // graph given back once, by the team or by the records' release, never by both.
    const Case& c = kCases[5];
    MStlBase a, b;
    c.make(a, b);
    const Triangles before = Read(a), beforeB = Read(b);
    auto cancel = boost::shared_ptr<CancelInStage>(new CancelInStage("Performing boolean operation..."));
    EXPECT_EQ(RunWithProgress(a, b, 8, cancel), MrtOperatorBoolean::kIntersectionFailed);
    EXPECT_TRUE(cancel->Asked());
    EXPECT_TRUE(Read(a) == before);
    EXPECT_TRUE(Read(b) == beforeB);
}

} // namespace

TEST(MrtBooleanThreads, LongPointListsAreTidiedWhereverTheUnusedPointLies)
{
    // A point list long enough to be walked in stretches on the team: an unused point at
    // its start, in its middle or at its end is deleted before the run, as on one walk.
    const std::array<int32_t, 3> unused[] = {{5, 5, -30000}, {3, 7, 11}, {-5, 9, 30000}};
    for (const auto& at : unused) {
        for (int threads : {1, 8}) {
            SCOPED_TRACE("unused point at z " + std::to_string(at[2]) + ", " + std::to_string(threads) + " threads");
            MStlBase a, b;
            solid_test::AddSphere(a, 0, 0, 0, 20000, 160, 110);
            solid_test::AddBox(b, 15000, -3000, -3000, 26000, 3000, 3000);
            ASSERT_GE(a.CountTriangles() + b.CountTriangles(), int32_t(kMrtTrianglesForOperandThreads));
            a.AddPoint(at[0], at[1], at[2], true);
            ASSERT_TRUE(a.FindPoint(at[0], at[1], at[2]));
            ASSERT_EQ(solid_test::Combine(a, b, kUnion, threads), MrtOperatorBoolean::kDone);
            EXPECT_FALSE(a.FindPoint(at[0], at[1], at[2]));
            EXPECT_EQ(solid_test::CountCrossing(a), 0);
        }
    }
}
