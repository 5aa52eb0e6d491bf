// Sweep order and grid size; the candidate-pair sweep against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <utility>

#include "ExactTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/sweep/MrtSweepOrder.h"
#include "kernel/boolean/sweep/MrtTriangleSweep.h"

namespace {

using Pair = std::pair<MStlTriangle*, MStlTriangle*>;

Pair Ordered(MStlTriangle* a, MStlTriangle* b)
{
    return a->index < b->index || (a->index == b->index && a->GetMesh() < b->GetMesh()) ? Pair{a, b} : Pair{b, a};
}

class SweepTest : public exact_test::PoolTest {
protected:
    MStlBase* NewMesh()
    {
        meshes.push_back(std::make_unique<MStlBase>());
        return meshes.back().get();
    }
    static MStlTriangle* Tri(MStlBase* m, std::array<int32_t, 9> c)
    {
        return m->AddTriangle(&c[0], &c[3], &c[6]);
    }
    // The operand set's meshes with their label and visit masks, fans on.
    std::vector<MStlBase*> TakeOperands()
    {
        std::vector<MStlBase*> list;
        labels.clear();
        visits.clear();
        for (size_t i = 0; i < set->GetCount(); ++i) {
            auto& o = set->GetOperand(i);
            list.push_back(o.mesh);
            labels.push_back(o.labels.get());
            visits.push_back(o.winding.get());
            fans.push_back(std::make_unique<MStlFansForWalk>(o.mesh));
        }
        return list;
    }
    // The sweep order of the operand set's meshes.
    void Prepare()
    {
        const std::vector<MStlBase*> list = TakeOperands();
        setup = MrtGridSetup();
        setup.groupLimit = set->GetHighestLabel();
        MrtSweepPrepare(setup, list.data(), unsigned(list.size()), labels.data(), visits.data());
    }
    // Every reported pair of one sweep, counted.
    std::map<Pair, int> Sweep(bool same, bool cross, int* purges = nullptr, MrtTriangleSweep::Filter list = nullptr)
    {
        std::map<Pair, int> pairs;
        int steps = 0;
        {
            MrtTriangleSweep sweep(
                setup, same, cross, nullptr, nullptr, std::move(list), [&] { ++steps; });
            for (; !sweep.AtEnd(); sweep.Next())
                ++pairs[Ordered(sweep.GetSource().triangle, sweep.GetOther().triangle)];
        }
        for (auto& r : setup.records) {
            delete r.graph;
            r.graph = nullptr;
        }
        if (purges)
            *purges = steps;
        return pairs;
    }

    std::vector<std::unique_ptr<MStlBase>> meshes;
    std::unique_ptr<MrtOperandSet> set = std::make_unique<MrtOperandSet>();
    std::vector<std::unique_ptr<MStlFansForWalk>> fans;
    std::vector<MrtTriangleByteMask*> labels, visits;
    MrtGridSetup setup;

    void TearDown() override
    {
        for (auto& r : setup.records)
            delete r.graph;
    }
};

TEST(MrtSweepOrder, GridCellCount)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 1},        {24, 1},      {99, 1},       {100, 2},
                                                   {224, 2},      {225, 3},     {1638400, 256}, {1638399, 255},
                                                   {50000000, 256}};
    for (auto [open, n] : cases)
        EXPECT_EQ(MrtGridCellCount(open), n) << open;
}

TEST(MrtSweepOrder, TwoListsMergeAsTheGeneralMerge)
{
    // Two operands take a merge of their own; it must visit what the heap of list heads
    // visits for the same lists: the point order, equal points in list order.
    exact_test::MeshPoints store;
    using Xyz = std::array<int32_t, 3>;
    const std::vector<std::vector<Xyz>> a = {{}, {{0, 0, 1}}, {{0, 0, 1}, {5, 0, 1}, {0, 0, 4}}, {{2, 2, 2}, {3, 0, 3}}};
    const std::vector<std::vector<Xyz>> b = {{{0, 0, 1}}, {}, {{0, 0, 1}, {1, 0, 1}, {0, 0, 4}, {0, 0, 9}}, {{0, 0, 0}, {9, 9, 1}}};
    for (size_t c = 0; c < a.size(); ++c) {
        std::vector<std::vector<MStlPoint*>> lists(2);
        for (const Xyz& p : a[c])
            lists[0].push_back(store.Add(p[0], p[1], p[2]));
        for (const Xyz& p : b[c])
            lists[1].push_back(store.Add(p[0], p[1], p[2]));
        std::vector<std::pair<MStlPoint*, unsigned>> pair, general;
        MrtMergePointLists(lists, [&](MStlPoint* p, unsigned list) { pair.emplace_back(p, list); });
        lists.emplace_back();
        MrtMergePointLists(lists, [&](MStlPoint* p, unsigned list) { general.emplace_back(p, list); });
        EXPECT_EQ(pair, general) << "case " << c;
        EXPECT_EQ(pair.size(), a[c].size() + b[c].size()) << "case " << c;
    }
}

TEST(MrtSweepOrder, LongPointListsAreReadInStretchesAsInOneWalk)
{
    // A grid of points long enough to be read in stretches on threads, every seventh left
    // without triangles: the points in the point order, with and without the unused ones,
    // are the same from one thread and from several.
    MStlBase mesh;
    mesh.SetKeepFans(true);
    constexpr int kSide = 300;
    std::vector<MStlPoint*> grid;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            grid.push_back(mesh.AddPoint(i * 10, j * 10, (i * 7 + j * 3) % 50));
    for (int i = 0; i + 1 < kSide; ++i)
        for (int j = 0; j + 1 < kSide; ++j) {
            if ((i * kSide + j) % 7 == 0)
                continue;
            MStlPoint* a = grid[size_t(i * kSide + j)];
            MStlPoint* b = grid[size_t((i + 1) * kSide + j)];
            MStlPoint* c = grid[size_t((i + 1) * kSide + j + 1)];
            mesh.AddTriangle(a, b, c);
        }
    ASSERT_GT(mesh.GetPointContainer().Runs(kPointRunSize).size(), 1u);
    for (bool usedOnly : {false, true}) {
        const std::vector<MStlPoint*> serial = MrtOrderedPoints(&mesh, usedOnly, 1);
        EXPECT_TRUE(std::is_sorted(serial.begin(), serial.end(), MrtPointOrderLess));
        size_t used = 0;
        for (MStlPoint* p : grid)
            used += p->fanCount != 0;
        EXPECT_EQ(serial.size(), usedOnly ? used : grid.size());
        for (int threads : {2, 8})
            EXPECT_TRUE(MrtOrderedPoints(&mesh, usedOnly, threads) == serial) << usedOnly << " at " << threads;
    }
}

TEST_F(SweepTest, WidestFrontSizesTheGrid)
{
    for (const int count : {99, 100}) {
        fans.clear();
        set = std::make_unique<MrtOperandSet>();
        MStlBase* m = NewMesh();
        // Disjoint triangles over the same z range: all open at once.
        for (int i = 0; i < count; ++i)
            Tri(m, {i * 100, 0, 0, i * 100 + 50, 0, 10, i * 100, 50, 5});
        set->AddMesh(m, true, false);
        Prepare();
        EXPECT_EQ(setup.maxOpen, uint32_t(count));
        EXPECT_EQ(setup.nx, count == 99 ? 1u : 2u);
        EXPECT_EQ(setup.minX, -10);
        EXPECT_EQ(setup.maxX, (count - 1) * 100 + 50 + 10);
        EXPECT_EQ(setup.cx, uint32_t(setup.maxX - setup.minX) / setup.nx + 1);
        EXPECT_EQ(setup.minZ, 0);
        EXPECT_EQ(setup.maxZ, 10);
        std::set<MStlTriangle*> once;
        for (auto& r : setup.records)
            EXPECT_TRUE(once.insert(r.triangle).second);
        EXPECT_EQ(once.size(), size_t(count));
    }
}

TEST_F(SweepTest, RecordsFollowLowestVertexAndOperandOrder)
{
    MStlBase* a = NewMesh();
    MStlBase* b = NewMesh();
    MStlTriangle* high = Tri(a, {0, 0, 20, 10, 0, 30, 0, 10, 25});
    MStlTriangle* sharedA = Tri(a, {0, 0, 0, 10, 0, 5, 0, 10, 5});
    MStlTriangle* sharedB = Tri(b, {0, 0, 0, 10, 5, 5, 5, 10, 5});
    MStlTriangle* low = Tri(b, {3, 3, -5, 10, 5, 15, 5, 10, 2});
    // b first: on the shared lowest point, its triangle comes first.
    set->AddMesh(b, true, false);
    set->AddMesh(a, true, false);
    Prepare();
    ASSERT_EQ(setup.records.size(), 4u);
    EXPECT_EQ(setup.records[0].triangle, low);
    EXPECT_EQ(setup.records[1].triangle, sharedB);
    EXPECT_EQ(setup.records[2].triangle, sharedA);
    EXPECT_EQ(setup.records[3].triangle, high);
    EXPECT_EQ(setup.records[0].label, 1);
    EXPECT_EQ(setup.records[2].label, 2);
    EXPECT_EQ(setup.maxOpen, 3u);
}

TEST_F(SweepTest, WalkOnTheTeamGivesTheSerialOrder)
{
    // The order, the widest front, the box and the visit bytes must not depend on the thread
    // count: on a height field whose points are shared by many triangles (and many of equal
    // z, ordered by x and y), on two operands meeting at equal points, with triangles outside
    // the operation, and with a triangle whose corners do not lie at three positions.
    // (name, a second operand, triangles outside, a doubled corner)
    const std::tuple<const char*, bool, bool, bool> cases[] = {
        {"one height field", false, false, false},
        {"two height fields on equal points", true, false, false},
        {"triangles outside the operation", true, true, false},
        {"a corner used twice", true, false, true},
    };
    for (const auto& [name, secondOperand, outsideTriangles, doubledCorner] : cases) {
        // Fans and operand masks hang on the meshes: they go first.
        fans.clear();
        set = std::make_unique<MrtOperandSet>();
        meshes.clear();
        MStlBase* a = NewMesh();
        MStlBase* b = secondOperand ? NewMesh() : nullptr;
        // 190 x 190 points per field: together above the size from which the team walks.
        constexpr int32_t kSide = 190;
        auto field = [](MStlBase* m, int32_t shift) {
            std::vector<MStlPoint*> p;
            for (int32_t k = 0; k < kSide * kSide; ++k) {
                const int32_t x = k % kSide, y = k / kSide;
                p.push_back(m->AddPoint(x * 10 + shift, y * 10, ((x * 7 + y * 3) % 11) * 4));
            }
            // Two triangles on every square, its corner k at the lower left.
            for (size_t k = 0; k + kSide + 1 < p.size(); ++k) {
                if (k % kSide + 1 == kSide)
                    continue;
                m->AddTriangle(p[k], p[k + 1], p[k + kSide + 1]);
                m->AddTriangle(p[k], p[k + kSide + 1], p[k + kSide]);
            }
        };
        field(a, 0);
        if (doubledCorner) {
            // Made by hand: the mesh's own calls refuse it.
            MStlPoint* q = a->AddPoint(5, 5, 1);
            MStlTriangleList& triangles = a->GetDefaultSurface()->GetTriangles();
            MStlTriangle* t = triangles.NewTriangle();
            t->points[0] = t->points[1] = q;
            t->points[2] = a->AddPoint(6, 5, 1);
            triangles.Append(t);
        }
        if (b)
            field(b, 950);
        set->AddMesh(a, true, false);
        if (b)
            set->AddMesh(b, true, false);
        if (outsideTriangles) {
            MStlTriangleCursor cursor(a);
            while (MStlTriangle* t = cursor.Take()) {
                if (t->index % 5 == 0)
                    set->GetOperand(0).labels->SetInfo(*t, 0);
            }
        }
        const std::vector<MStlBase*> list = TakeOperands();
        struct Walked {
            std::vector<std::pair<MStlTriangle*, uint8_t>> records;
            std::array<int64_t, 10> grid;
            std::vector<uint8_t> visits;
        };
        auto walk = [&](int threads) {
            MrtGridSetup s;
            s.groupLimit = set->GetHighestLabel();
            MrtSweepPrepare(s, list.data(), unsigned(list.size()), labels.data(), visits.data(), nullptr, threads);
            Walked w;
            for (const MrtTriangleRecord& r : s.records)
                w.records.emplace_back(r.triangle, r.label);
            w.grid = {s.maxOpen, s.nx, s.cx, s.cy, s.minX, s.maxX, s.minY, s.maxY, s.minZ, s.maxZ};
            for (size_t i = 0; i < list.size(); ++i) {
                MStlTriangleCursor cursor(list[i]);
                while (MStlTriangle* t = cursor.Take())
                    w.visits.push_back(visits[i]->GetInfo(*t));
            }
            return w;
        };
        const Walked serial = walk(1);
        ASSERT_GT(serial.records.size(), 60000u) << name;
        for (int threads : {2, 3, 8}) {
            const Walked team = walk(threads);
            EXPECT_TRUE(team.records == serial.records) << name << " at " << threads << " threads";
            EXPECT_EQ(team.grid, serial.grid) << name << " at " << threads << " threads";
            EXPECT_TRUE(team.visits == serial.visits) << name << " at " << threads << " threads";
        }
    }
}

TEST_F(SweepTest, WidestFrontTakesAPointsClosingsAndOpeningsInFanOrder)
{
    // Long triangles stay open across z = 500, where one short triangle closes and the next
    // opens at one point (the closing first in the point's fan): the front there is one more
    // than the long ones, never two, whether the walk runs on one thread or on the team.
    MStlBase* m = NewMesh();
    constexpr uint32_t kLong = 11000; // with their points, above the size from which the team walks
    for (int32_t k = 0; k < int32_t(kLong); ++k)
        m->AddTriangle(m->AddPoint(k * 10, 0, 100), m->AddPoint(k * 10 + 5, 0, 100), m->AddPoint(k * 10, 5, 1000));
    MStlPoint* handOver = m->AddPoint(-100, -100, 500);
    m->AddTriangle(m->AddPoint(-200, -100, 400), m->AddPoint(-100, -200, 450), handOver);
    m->AddTriangle(handOver, m->AddPoint(-200, -100, 550), m->AddPoint(-100, -200, 600));
    set->AddMesh(m, true, false);
    const std::vector<MStlBase*> list = TakeOperands();
    for (int threads : {1, 2, 8}) {
        MrtGridSetup s;
        s.groupLimit = set->GetHighestLabel();
        MrtSweepPrepare(s, list.data(), 1, labels.data(), visits.data(), nullptr, threads);
        EXPECT_EQ(s.records.size(), size_t(kLong) + 2) << threads << " threads";
        EXPECT_EQ(s.maxOpen, kLong + 1) << threads << " threads";
    }
}

TEST_F(SweepTest, NothingParticipating)
{
    MStlBase* m = NewMesh();
    MStlTriangle* t = Tri(m, {0, 0, 0, 10, 0, 0, 0, 10, 0});
    MStlSurface* empty = m->GetSurfaceList().AddSurface();
    set->AddSurface(empty, MrtOperandSet::kNextLabel, true, false);
    Prepare();
    EXPECT_TRUE(setup.records.empty());
    EXPECT_EQ(setup.nx, 1u);
    EXPECT_EQ(set->GetOperand(0).winding->GetInfo(*t), 0);
    EXPECT_TRUE(Sweep(true, false).empty());
}

TEST_F(SweepTest, LabelZeroTrianglesAreNoRecords)
{
    MStlBase* m = NewMesh();
    MStlTriangle* out = Tri(m, {0, 0, 2, 10, 10, 2, 0, 10, 2});
    MStlSurface* s = m->GetSurfaceList().AddSurface();
    MStlTriangle* in = m->AddTriangle(m->AddPoint(0, 0, 0), m->AddPoint(10, 0, 0), m->AddPoint(0, 10, 5), s);
    set->AddSurface(s, MrtOperandSet::kNextLabel, true, false);
    Prepare();
    ASSERT_EQ(setup.records.size(), 1u);
    EXPECT_EQ(setup.records[0].triangle, in);
    EXPECT_EQ(set->GetOperand(0).winding->GetInfo(*out), 0);
    EXPECT_TRUE(Sweep(true, false).empty());
}

TEST_F(SweepTest, PairSharingCellsReportedOnce)
{
    MStlBase* m = NewMesh();
    MStlTriangle* a = Tri(m, {0, 0, 0, 1000, 0, 10, 0, 1000, 10});
    MStlTriangle* b = Tri(m, {10, 10, 5, 990, 20, 15, 20, 990, 15});
    set->AddMesh(m, true, false);
    Prepare();
    // A fine grid: both ranges cover many cells.
    setup.nx = setup.ny = 8;
    setup.cx = uint32_t(setup.maxX - setup.minX) / 8 + 1;
    setup.cy = uint32_t(setup.maxY - setup.minY) / 8 + 1;
    const auto pairs = Sweep(true, false);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs.begin()->first, Ordered(a, b));
    EXPECT_EQ(pairs.begin()->second, 1);
}

TEST_F(SweepTest, ZRangeTouchingStillPairs)
{
    for (const int gap : {0, 1}) {
        meshes.clear();
        MStlBase* m = NewMesh();
        Tri(m, {0, 0, 0, 10, 0, 10, 0, 10, 10});
        Tri(m, {0, 0, 10 + gap, 10, 0, 20, 0, 10, 20});
        auto local = std::make_unique<MrtOperandSet>();
        local->AddMesh(m, true, false);
        std::vector<MStlBase*> list{m};
        std::vector<MrtTriangleByteMask*> l{local->GetOperand(0).labels.get()}, v{local->GetOperand(0).winding.get()};
        MStlFansForWalk keep(m);
        setup = MrtGridSetup();
        setup.groupLimit = 1;
        MrtSweepPrepare(setup, list.data(), 1, l.data(), v.data());
        EXPECT_EQ(Sweep(true, false).size(), gap == 0 ? 1u : 0u) << gap;
    }
}

TEST_F(SweepTest, LabelsChooseThePartners)
{
    MStlBase* a = NewMesh();
    MStlBase* b = NewMesh();
    MStlTriangle* a1 = Tri(a, {0, 0, 0, 10, 0, 10, 0, 10, 10});
    MStlTriangle* a2 = Tri(a, {1, 1, 1, 10, 1, 10, 1, 10, 10});
    MStlTriangle* b1 = Tri(b, {2, 2, 2, 10, 2, 10, 2, 10, 10});
    set->AddMesh(a, true, false);
    set->AddMesh(b, true, false);
    Prepare();
    const auto cross = Sweep(false, true);
    EXPECT_EQ(cross.size(), 2u);
    EXPECT_TRUE(cross.count(Ordered(a1, b1)) && cross.count(Ordered(a2, b1)));
    const auto same = Sweep(true, false);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_TRUE(same.count(Ordered(a1, a2)));
    EXPECT_EQ(Sweep(true, true).size(), 3u);
}

TEST_F(SweepTest, BandsOnThreadsGiveTheSerialOrder)
{
    // Small triangles scattered over a fine grid, two labels, many spanning cells; some
    // records are no sources, and with lists some are passed over. Everything the sweep hands on (pairs, leaving records, purge
    // steps) must come in the same order from bands on threads as from one thread.
    MStlBase* a = NewMesh();
    MStlBase* b = NewMesh();
    uint32_t seed = 12345;
    auto next = [&seed](int32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return int32_t((seed >> 8) % uint32_t(n));
    };
    for (int i = 0; i < 40000; ++i) {
        const int32_t x = next(100000), y = next(100000), z = next(100000);
        Tri(i % 2 ? a : b, {x, y, z, x + next(4000), y + next(900), z + next(1500), x + next(900), y + next(4000),
                            z + next(1500)});
    }
    set->AddMesh(a, true, false);
    set->AddMesh(b, true, false);
    Prepare();
    setup.nx = setup.ny = 16;
    setup.cx = uint32_t(setup.maxX - setup.minX) / 16 + 1;
    setup.cy = uint32_t(setup.maxY - setup.minY) / 16 + 1;
    // Far fewer records than bands usually need: lower the threshold for this sweep.
    MrtTriangleSweep::SetBandRecords(32768);
    // A pair the pair filter turns down makes no graph, so a record met only in such pairs
    // is never heard leaving; a pair handed out has both graphs.
    auto some = [](const MrtTriangleRecord& s, const MrtTriangleRecord& o) {
        return (s.triangle->index + o.triangle->index) % 3 != 0;
    };
    // A later pass: records swept before hold graphs (list 1), some of them changed; a
    // source is a changed graph or a record without one, which meets only list 1.
    auto swept = [](MrtTriangleRecord& r) { return r.graph && (r.graph->GetStateBits() & MRT_GRAPH_SWEPT); };
    auto changed = [](MrtTriangleRecord& r) {
        return r.triangle->index % 7 != 3 && (!r.graph || (r.graph->GetStateBits() & MRT_GRAPH_CHANGED));
    };
    using Step = std::tuple<char, MStlTriangle*, MStlTriangle*>;
    auto run = [&](bool same, bool cross, bool filtered, bool listed, int threads) {
        std::vector<Step> steps;
        for (auto& r : setup.records) {
            if (!listed || r.triangle->index % 5 != 0)
                continue;
            r.graph = new MrtPlanarGraph(r.triangle);
            r.graph->SetStateBit(MRT_GRAPH_SWEPT, true);
            r.graph->SetStateBit(MRT_GRAPH_CHANGED, r.triangle->index % 10 == 0);
        }
        {
            MrtTriangleSweep sweep(
                setup, same, cross,
                [&](MrtTriangleRecord& r) {
                    steps.emplace_back('v', r.triangle, nullptr);
                    delete r.graph;
                    r.graph = nullptr;
                },
                listed ? MrtTriangleSweep::Filter(changed)
                       : MrtTriangleSweep::Filter([](MrtTriangleRecord& r) { return r.triangle->index % 7 != 3; }),
                listed ? MrtTriangleSweep::Filter(swept) : nullptr,
                [&] { steps.emplace_back('p', nullptr, nullptr); }, 0, 0, threads,
                filtered ? MrtTriangleSweep::PairFilter(some) : nullptr);
            for (; !sweep.AtEnd(); sweep.Next()) {
                const bool graphs = sweep.GetSource().graph && sweep.GetOther().graph;
                steps.emplace_back(graphs ? 's' : '!', sweep.GetSource().triangle, sweep.GetOther().triangle);
            }
        }
        for (auto& r : setup.records) {
            delete r.graph;
            r.graph = nullptr;
        }
        return steps;
    };
    const std::tuple<bool, bool, bool, bool> kinds[] = {{true, false, false, false}, {false, true, false, false},
                                                        {true, true, false, false},  {true, true, true, false},
                                                        {true, false, true, true},   {true, true, false, true}};
    for (auto [same, cross, filtered, listed] : kinds) {
        const std::vector<Step> serial = run(same, cross, filtered, listed, 1);
        EXPECT_GT(std::count_if(serial.begin(), serial.end(), [](const Step& s) { return std::get<0>(s) == 's'; }),
                  1000);
        EXPECT_EQ(std::count_if(serial.begin(), serial.end(), [](const Step& s) { return std::get<0>(s) == '!'; }), 0);
        for (int threads : {2, 3, 8})
            EXPECT_TRUE(run(same, cross, filtered, listed, threads) == serial)
                << same << cross << filtered << listed << " at " << threads << " threads";
    }
    MrtTriangleSweep::SetBandRecords(0);
}

TEST_F(SweepTest, PurgePeriod)
{
    EXPECT_EQ(MrtTriangleSweep::PurgePeriod(15), 1u);
    EXPECT_EQ(MrtTriangleSweep::PurgePeriod(16), 1u);
    EXPECT_EQ(MrtTriangleSweep::PurgePeriod(17), 2u);
    MStlBase* m = NewMesh();
    for (int i = 0; i < 17; ++i)
        Tri(m, {i * 100, 0, i, i * 100 + 10, 0, i + 1, i * 100, 10, i});
    set->AddMesh(m, true, false);
    Prepare();
    int purges = 0;
    Sweep(true, false, &purges);
    // Positions 1, 3, ..., 17.
    EXPECT_EQ(purges, 9);
}

// Random soups: the reported pairs are exactly the pairs whose boxes overlap, each once,
// for every grid size the fronts give.
TEST_F(SweepTest, RandomSoupsMatchBruteForce)
{
    std::mt19937 rng(52);
    for (const int count : {50, 400, 3000}) {
        meshes.clear();
        auto local = std::make_unique<MrtOperandSet>();
        MStlBase* m = NewMesh();
        const int extent = 4000, size = count < 1000 ? 600 : 300;
        std::uniform_int_distribution<int> pos(0, extent), off(-size, size);
        std::vector<MStlTriangle*> tris;
        while (int(tris.size()) < count) {
            const int x = pos(rng), y = pos(rng), z = pos(rng);
            std::array<int32_t, 9> c{x, y, z, x + off(rng), y + off(rng), z + off(rng), x + off(rng), y + off(rng),
                                     z + off(rng)};
            if (MStlTriangle* t = Tri(m, c))
                tris.push_back(t);
        }
        local->AddMesh(m, true, false);
        std::vector<MStlBase*> list{m};
        std::vector<MrtTriangleByteMask*> l{local->GetOperand(0).labels.get()}, v{local->GetOperand(0).winding.get()};
        MStlFansForWalk keep(m);
        setup = MrtGridSetup();
        setup.groupLimit = 1;
        MrtSweepPrepare(setup, list.data(), 1, l.data(), v.data());
        ASSERT_EQ(setup.records.size(), tris.size());
        const auto pairs = Sweep(true, false);
        std::set<Pair> expected;
        int32_t boxes[2][6];
        for (size_t i = 0; i < tris.size(); ++i) {
            tris[i]->GetBoundingBox(boxes[0]);
            for (size_t j = i + 1; j < tris.size(); ++j) {
                tris[j]->GetBoundingBox(boxes[1]);
                bool overlap = true;
                for (int axis = 0; axis < 3; ++axis)
                    overlap = overlap && boxes[0][2 * axis] <= boxes[1][2 * axis + 1] &&
                              boxes[1][2 * axis] <= boxes[0][2 * axis + 1];
                if (overlap)
                    expected.insert(Ordered(tris[i], tris[j]));
            }
        }
        // Exactly the overlapping pairs, each once.
        std::set<Pair> found;
        for (const auto& [p, n] : pairs) {
            EXPECT_EQ(n, 1);
            found.insert(p);
        }
        EXPECT_EQ(found, expected) << count << " triangles, grid " << setup.nx;
        if (count == 3000) {
            EXPECT_GT(setup.nx, 1u);
        }
        // List 1 only in one corner: the others meet only those, and the records far from
        // them are passed over without losing a pair.
        auto listed = [](const MStlTriangle* t) { return t->points[0]->x < 900 && t->points[0]->y < 900; };
        std::set<Pair> withList;
        for (const Pair& p : expected) {
            if (listed(p.first) || listed(p.second))
                withList.insert(p);
        }
        found.clear();
        for (const auto& [p, n] : Sweep(true, false, nullptr, [&](MrtTriangleRecord& r) { return listed(r.triangle); })) {
            EXPECT_EQ(n, 1);
            found.insert(p);
        }
        EXPECT_EQ(found, withList) << count << " triangles with a list";
    }
}

} // namespace
