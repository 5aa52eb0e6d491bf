// The bulk triangle insert against adding the same triangles one by one, and the store and
// clearing paths it stands on.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/elements/MStlRegisteredIDs.h"
#include "MeshFixtures.h"

namespace {

using Corners = std::array<int32_t, 9>;

// A grid of quads in two layers with shared corners, every other quad's corners rotated,
// a repeated triangle and two degenerate ones.
std::vector<Corners> Soup(int n)
{
    std::vector<Corners> out;
    for (int layer = 0; layer < 2; ++layer)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int32_t z = layer * 70, x0 = i * 10, x1 = x0 + 10, y0 = j * 10 - 50, y1 = y0 + 10;
                if ((i + j) % 2)
                    out.push_back({x1, y0, z, x1, y1, z, x0, y0, z});
                else
                    out.push_back({x0, y0, z, x1, y0, z, x1, y1, z});
                out.push_back({x0, y0, z, x1, y1, z, x0, y1, z});
            }
    out.push_back(out[3]);
    out.push_back({5, 5, 5, 5, 5, 5, 1, 2, 3});
    out.push_back({1, 2, 3, 4, 5, 6, 4, 5, 6});
    return out;
}

// The events that adding points and triangles sends.
struct Recorder : MStlCallback {
    std::vector<std::array<int64_t, 4>> events;
    void Notify(int event, void* data) override
    {
        if (event == STL_EVENT_POINT_ADDED) {
            const MStlPoint* p = static_cast<MStlEventPoint*>(data)->point;
            events.push_back({event, p->x, p->y, p->z});
        } else if (event == STL_EVENT_TRIANGLE_ADDED) {
            const MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
            events.push_back({event, t->points[0]->x, t->points[1]->y, t->points[2]->z});
        }
    }
};

struct Variant {
    const char* name;
    int mode;         // point index mode
    bool fans;        // keep fans
    bool prefilled;   // the mesh holds points and triangles before
};

void Prepare(MStlBase& m, const Variant& s)
{
    m.GetPointContainer().SetIndexMode(s.mode, false);
    m.SetKeepFans(s.fans);
    if (s.prefilled) {
        // Corners shared with the soup (the cube's lower face lies on its grid) and others.
        fixtures::AddCube(m, 10, 0, -50, -10);
        fixtures::AddCube(m, 10, 1000, 1000, 1000);
    }
}

// Both ways at once: the triangle into the bulk insert, and point by point into `single`
// when the bulk insert takes it.
void AddBothWays(MStlBulkTriangleInsert& insert, MStlBase& single, const Corners& c)
{
    if (!insert.Add(c.data()))
        return;
    MStlPoint* a = single.AddPoint(c[0], c[1], c[2]);
    MStlPoint* b = single.AddPoint(c[3], c[4], c[5]);
    MStlPoint* d = single.AddPoint(c[6], c[7], c[8]);
    single.AddTriangle(a, b, d);
}

} // namespace

TEST(MStlBulkInsert, LeavesWhatAddingOneByOneLeaves)
{
    const Variant setups[] = {
        {"empty", 1, true, false},         {"x first", 2, true, false},          {"without fans", 1, false, false},
        {"prefilled", 1, true, true},      {"prefilled x first", 2, true, true}, {"prefilled without fans", 1, false, true},
    };
    const std::vector<Corners> soup = Soup(12);
    for (const Variant& s : setups) {
        SCOPED_TRACE(s.name);
        MStlBase bulk, single;
        Prepare(bulk, s);
        Prepare(single, s);
        Recorder heardBulk, heardSingle;
        for (auto [mesh, heard] : {std::pair{&bulk, &heardBulk}, std::pair{&single, &heardSingle}}) {
            heard->Attach(mesh);
            heard->Subscribe(STL_EVENT_POINT_ADDED);
            heard->Subscribe(STL_EVENT_TRIANGLE_ADDED);
        }
        {
            MStlBulkTriangleInsert insert(bulk, int64_t(soup.size()));
            for (const Corners& c : soup) {
                // As the readers add: nothing for coinciding corners, else corner 0 first.
                const bool degenerate = std::equal(c.begin(), c.begin() + 3, c.begin() + 3) ||
                                        std::equal(c.begin(), c.begin() + 3, c.begin() + 6) ||
                                        std::equal(c.begin() + 3, c.begin() + 6, c.begin() + 6);
                EXPECT_EQ(insert.Add(c.data()) == nullptr, degenerate);
                if (degenerate)
                    continue;
                MStlPoint* a = single.AddPoint(c[0], c[1], c[2]);
                MStlPoint* b = single.AddPoint(c[3], c[4], c[5]);
                MStlPoint* d = single.AddPoint(c[6], c[7], c[8]);
                EXPECT_NE(single.AddTriangle(a, b, d), nullptr);
            }
            insert.Finish();
        }
        EXPECT_EQ(fixtures::Layout(bulk), fixtures::Layout(single));
        EXPECT_EQ(heardBulk.events, heardSingle.events);
        EXPECT_EQ(bulk.CountPoints(), single.CountPoints());
    }
}

TEST(MStlBulkInsert, UnannouncedCornersOutgrowingTheTableAllMeet)
{
    // Announced as none (as text files are), with far more distinct corners than the first
    // table holds: every growth must keep each position found under its number.
    const std::vector<Corners> soup = Soup(40);
    MStlBase bulk, single;
    {
        MStlBulkTriangleInsert insert(bulk, 0);
        for (const Corners& c : soup)
            if (insert.Add(c.data())) {
                MStlPoint* a = single.AddPoint(c[0], c[1], c[2]);
                MStlPoint* b = single.AddPoint(c[3], c[4], c[5]);
                MStlPoint* d = single.AddPoint(c[6], c[7], c[8]);
                single.AddTriangle(a, b, d);
            }
        insert.Finish();
        EXPECT_EQ(insert.GetDistinctCorners(), 2u * 41u * 41u);
    }
    EXPECT_EQ(bulk.CountPoints(), single.CountPoints());
    EXPECT_EQ(fixtures::Layout(bulk), fixtures::Layout(single));
}

TEST(MStlBulkInsert, ScatteredRepeatsAndExtremeCoordinatesMeetAsOneByOne)
{
    // Corners drawn from a pool larger than any cache of recent positions, so that equal
    // corners meet again far apart and across batches, with coordinates over the whole
    // 32-bit range (ranges too wide to pack into 64 bits) and at its ends.
    std::mt19937 random(7);
    const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    std::vector<std::array<int32_t, 3>> pool(40000);
    for (size_t i = 0; i < pool.size(); ++i)
        for (int32_t& v : pool[i])
            v = i % 5 == 0 ? ends[random() % 7] : int32_t(random());
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        MStlBase bulk, single;
        bulk.GetPointContainer().SetIndexMode(mode, false);
        single.GetPointContainer().SetIndexMode(mode, false);
        std::mt19937 pick(11);
        {
            MStlBulkTriangleInsert insert(bulk, 30000);
            for (int t = 0; t < 30000; ++t) {
                Corners c;
                for (int k = 0; k < 3; ++k)
                    std::copy_n(pool[pick() % pool.size()].begin(), 3, c.begin() + 3 * k);
                AddBothWays(insert, single, c);
            }
            insert.Finish();
        }
        EXPECT_EQ(bulk.CountPoints(), single.CountPoints());
        EXPECT_EQ(fixtures::Layout(bulk), fixtures::Layout(single));
    }
}

TEST(MStlBulkInsert, WithoutIndexNewPointsAreAppendedMerged)
{
    // An unindexed list is not searched: the new distinct corners follow the points already
    // there, one point each.
    MStlBase mesh;
    mesh.GetPointContainer().SetIndexMode(0, false);
    fixtures::AddCube(mesh, 10, 0, -50, -10);
    const int32_t before = mesh.CountPoints();
    const std::vector<Corners> soup = Soup(4);
    {
        MStlBulkTriangleInsert insert(mesh, 0);
        for (const Corners& c : soup)
            insert.Add(c.data());
        insert.Finish();
    }
    EXPECT_EQ(mesh.GetPointContainer().GetMode(), 0);
    EXPECT_EQ(mesh.CountPoints(), before + 2 * 25);
    mesh.GetPointContainer().SetIndexMode(1, true);
    EXPECT_EQ(mesh.CountPoints(), 2 * 25 + 4);
}

TEST(MStlBulkInsert, GivenNormalsAreKeptAndUnfinishedTrianglesGoBack)
{
    MStlBase mesh;
    const Corners c{0, 0, 0, 10, 0, 0, 0, 10, 0};
    const float n[3] = {0.25f, 0.5f, 0.75f};
    {
        MStlBulkTriangleInsert insert(mesh, 5000);
        insert.Add(c.data(), n);
        insert.Finish();
    }
    ASSERT_EQ(mesh.CountTriangles(), 1u);
    EXPECT_EQ(mesh.GetDefaultSurface()->GetTriangles().GetHead()->normal[1], 0.5f);
    // The slots made for the announced count stay free for later use.
    EXPECT_GE(mesh.GetElementStores().Triangles().GetFreeList().GetCount(), 4999u);
    const uint32_t free = mesh.GetElementStores().Triangles().GetFreeList().GetCount();
    {
        MStlBulkTriangleInsert insert(mesh, 0);
        for (int i = 1; i <= 100; ++i) {
            const Corners d{i, 0, 0, i + 10, 0, 0, i, 10, 0};
            insert.Add(d.data());
        }
    }
    EXPECT_EQ(mesh.CountTriangles(), 1u);
    EXPECT_EQ(mesh.CountPoints(), 3);
    EXPECT_EQ(mesh.GetElementStores().Triangles().GetFreeList().GetCount(), free);
}

TEST(MStlBulkInsert, FansOfTheBlockGrowAndShrinkLikeOthers)
{
    MStlBase mesh;
    {
        MStlBulkTriangleInsert insert(mesh, 0);
        for (const Corners& c : Soup(6))
            insert.Add(c.data());
        insert.Finish();
    }
    // Growing a fan out of the shared block, removing triangles, dropping and rebuilding fans.
    MStlPoint* p = mesh.FindPoint(30, -20, 0);
    ASSERT_NE(p, nullptr);
    const uint32_t before = p->fanCount;
    for (int i = 0; i < 20; ++i)
        mesh.AddTriangle(p, mesh.AddPoint(500 + i, 500, 0), mesh.AddPoint(500 + i, 501, 0));
    EXPECT_EQ(p->fanCount, before + 20);
    while (MStlTriangle* t = mesh.GetDefaultSurface()->GetTriangles().GetHead())
        if (mesh.CountTriangles() > 30)
            mesh.RemoveTriangle(t);
        else
            break;
    mesh.SetKeepFans(false);
    mesh.SetKeepFans(true);
    mesh.ShrinkFans();
    uint32_t uses = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { uses += t->CornerOf(p) >= 0; });
    EXPECT_EQ(p->fanCount, uses);
}

TEST(MStlBulkInsert, ClearingWholeTellsEveryoneWhoAsked)
{
    // Registered identities die with their elements; an observer of removals hears each.
    struct Removals : MStlCallback {
        int heard = 0;
        void Notify(int, void*) override { ++heard; }
    };
    for (bool observed : {false, true}) {
        SCOPED_TRACE(observed);
        MStlBase mesh;
        fixtures::AddGrid(mesh, 30);
        Removals removals;
        if (observed) {
            removals.Attach(&mesh);
            removals.Subscribe(STL_EVENT_TRIANGLE_REMOVED);
        }
        MStlTriangle* t = mesh.GetDefaultSurface()->GetTriangles().GetHead();
        MStlTriangleHandle th(t);
        MStlPointHandle ph(t->points[0]);
        mesh.Clear(true);
        EXPECT_EQ(th.Get(), nullptr);
        EXPECT_EQ(ph.Get(), nullptr);
        EXPECT_EQ(removals.heard, observed ? 1800 : 0);
        EXPECT_EQ(mesh.CountPoints(), 0);
        EXPECT_EQ(mesh.GetElementStores().Triangles().GetChunkCount(), 0u);
        fixtures::AddCube(mesh, 10);
        EXPECT_EQ(mesh.CountTriangles(), 12u);
    }
}

TEST(MStlBulkInsert, ManyChunksAtOnceAreReleasedOneByOneOrWhole)
{
    MStlBase mesh;
    MStlTriangleStore& triangles = mesh.GetElementStores().Triangles();
    MStlPointStore& points = mesh.GetElementStores().Points();
    triangles.Preallocate(3);
    triangles.Preallocate(40000); // a block of chunks behind a single one
    points.Reserve(25000);
    EXPECT_EQ(triangles.GetChunkCount(), 40u);
    EXPECT_EQ(points.GetChunkCount(), 25u);
    // Every slot's mask index is its own.
    std::vector<bool> seen(triangles.GetSlotCount(), false);
    for (size_t c = 0; c < triangles.GetChunkCount(); ++c)
        for (uint32_t i = 0; i < MStlTriangleStore::CHUNK_SIZE; ++i) {
            const uint32_t index = triangles.GetChunk(c)[i].value.index;
            ASSERT_LT(index, seen.size());
            EXPECT_FALSE(seen[index]);
            seen[index] = true;
        }
    fixtures::AddGrid(mesh, 10);
    mesh.Defragment();
    EXPECT_EQ(mesh.CountTriangles(), 200u);
    while (points.GetChunkCount() > 1)
        points.ReleaseLastChunk();
    triangles.Preallocate(30000);
    mesh.Clear(true);
    EXPECT_EQ(triangles.GetChunkCount(), 0u);
}

TEST(MStlBulkInsert, IndicesTakenAtOnceAreThoseTakenOneByOne)
{
    MStlBase a, b;
    MStlTriangleMaskContainer& one = a.GetMasks().Triangles();
    MStlTriangleMaskContainer& many = b.GetMasks().Triangles();
    for (MStlTriangleMaskContainer* c : {&one, &many}) {
        for (int i = 0; i < 300; ++i)
            c->TakeIndex();
        for (uint32_t i : {17u, 250u, 3u})
            c->ReleaseIndex(i);
    }
    std::vector<uint32_t> expected(1000), got(1000);
    for (uint32_t& i : expected)
        i = one.TakeIndex();
    many.TakeIndices(got.data(), 1000);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(many.GetCount(), one.GetCount());
    EXPECT_EQ(many.TakeIndex(), one.TakeIndex());
}

TEST(MStlBulkInsert, UnindexedCornersMeetTheirTwinsWhenIndexingComesBack)
{
    // Without the index a repeated corner keeps rank 0, so the merge finds it; a duplicate
    // asked for keeps its rank and stays.
    MStlBase mesh;
    mesh.GetPointContainer().SetIndexMode(0, false);
    const int32_t corners[6][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}};
    MStlPoint* p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = mesh.AddPoint(corners[i]);
    mesh.AddTriangle(p[0], p[1], p[2]);
    mesh.AddTriangle(p[3], p[4], p[5]);
    EXPECT_EQ(p[3]->duplicateRank, 0);
    MStlPoint* forced = mesh.AddPoint(10, 10, 0, true);
    EXPECT_EQ(forced->duplicateRank, 1);
    mesh.GetPointContainer().SetIndexMode(1, true);
    EXPECT_EQ(mesh.CountPoints(), 5);
    EXPECT_EQ(mesh.CountTriangles(), 2u);
}

// The quick normal must be the extended-precision one bit for bit: small and large parts,
// slivers whose quotients crowd near float midpoints, and corners too far apart for the
// quick path.
TEST(MStlBulkInsert, QuickNormalsAreTheExactOnesBitForBit)
{
    std::mt19937_64 random(5);
    const int64_t spans[] = {3, 1000, 10000000, (int64_t(1) << 29) - 1, int64_t(1) << 31};
    int checked = 0;
    for (int64_t span : spans)
        for (int i = 0; i < 100000; ++i) {
            int32_t c[9];
            for (int32_t& v : c)
                v = int32_t(int64_t(random() % uint64_t(2 * span + 1)) - span);
            if (i % 3 == 0)
                for (int k = 0; k < 3; ++k) // a sliver: the third corner near the first edge
                    c[6 + k] = int32_t((int64_t(c[k]) + c[3 + k]) / 2 + int64_t(random() % 3) - 1);
            float quick[3], exact[3];
            const bool q = CalculateStlNormalQuickly(c, c + 3, c + 6, quick);
            const bool e = CalculateStlNormal(c, c + 3, c + 6, exact);
            ASSERT_EQ(q, e) << span << " " << i;
            ASSERT_EQ(std::memcmp(quick, exact, sizeof quick), 0) << span << " " << i;
            ++checked;
        }
    EXPECT_GT(checked, 0);
}

// Normals computed many at once are the extended-precision ones bit for bit, whatever their
// neighbours in the batch: general and sliver triangles of all sizes, triangles in axis
// planes (zero components whose sign matters), degenerate ones and corners too far apart,
// mixed, in counts that leave a remainder.
TEST(MStlBulkInsert, NormalsOfABatchAreTheExactOnesBitForBit)
{
    std::mt19937_64 random(11);
    const int64_t spans[] = {3, 1000, 10000000, (int64_t(1) << 29) - 1, (int64_t(1) << 30) + 5, int64_t(1) << 31};
    std::vector<std::array<int32_t, 9>> triangles;
    for (int i = 0; i < 60003; ++i) {
        const int64_t span = spans[size_t(random() % std::size(spans))];
        std::array<int32_t, 9> c;
        for (int32_t& v : c)
            v = int32_t(int64_t(random() % uint64_t(2 * span + 1)) - span);
        switch (i % 5) {
        case 1: // a sliver: the third corner near the first edge
            for (int k = 0; k < 3; ++k)
                c[size_t(6 + k)] = int32_t((int64_t(c[size_t(k)]) + c[size_t(3 + k)]) / 2 + int64_t(random() % 3) - 1);
            break;
        case 2: // in a plane of two axes, either sign of the third
            for (int k = 0; k < 3; ++k)
                c[size_t(3 * k + (i / 5) % 3)] = (i / 15) % 2 ? 0 : c[0];
            break;
        case 3: // on a line, or two corners equal
            for (int k = 0; k < 3; ++k)
                c[size_t(6 + k)] = (i / 5) % 2 ? c[size_t(3 + k)] : int32_t(2 * int64_t(c[size_t(3 + k)]) - c[size_t(k)]);
            break;
        default:
            break;
        }
        triangles.push_back(c);
    }
    for (size_t count : {size_t(1), size_t(3), size_t(4), size_t(7), triangles.size()}) {
        std::vector<const int32_t*> corners;
        std::vector<std::array<float, 3>> normals(count);
        std::vector<float*> targets;
        for (size_t i = 0; i < count; ++i) {
            corners.push_back(triangles[i].data());
            targets.push_back(normals[i].data());
        }
        CalculateStlNormalsQuickly(corners.data(), targets.data(), count);
        for (size_t i = 0; i < count; ++i) {
            const int32_t* c = triangles[i].data();
            float exact[3];
            CalculateStlNormal(c, c + 3, c + 6, exact);
            ASSERT_EQ(std::memcmp(normals[i].data(), exact, sizeof exact), 0)
                << i << ": " << normals[i][0] << " " << normals[i][1] << " " << normals[i][2] << " / " << exact[0]
                << " " << exact[1] << " " << exact[2];
        }
    }
}

// Points in the list's order however their positions spread over the range: evenly, in a
// dense cluster with one corner far off (nearly all in one narrow slice of the range), along
// one line, on two far-apart planes, and on a fine grid next to a coarse one.
TEST(MStlBulkInsert, PointsComeInListOrderHoweverTheyAreSpread)
{
    using Place = std::function<std::array<int32_t, 3>(std::mt19937&, int)>;
    const std::pair<const char*, Place> spreads[] = {
        {"even", [](std::mt19937& r, int) { return std::array<int32_t, 3>{int32_t(r() % 200000), int32_t(r() % 200000), int32_t(r() % 200000)}; }},
        {"cluster and a far corner",
         [](std::mt19937& r, int i) {
             if (i == 7)
                 return std::array<int32_t, 3>{2000000000, -2000000000, 2000000000};
             return std::array<int32_t, 3>{int32_t(r() % 64), int32_t(r() % 64), int32_t(r() % 64)};
         }},
        {"one line", [](std::mt19937& r, int) { return std::array<int32_t, 3>{5, int32_t(r() % 1000000), -3}; }},
        {"two planes",
         [](std::mt19937& r, int) {
             return std::array<int32_t, 3>{int32_t(r() % 5000), int32_t(r() % 5000), r() % 2 ? -40000000 : 40000000};
         }},
        {"fine and coarse",
         [](std::mt19937& r, int i) {
             const int32_t step = i % 2 ? 1 : 100000;
             return std::array<int32_t, 3>{int32_t(r() % 90) * step, int32_t(r() % 90) * step, int32_t(r() % 9)};
         }},
    };
    for (const auto& [name, place] : spreads)
        for (const int mode : {1, 2}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(mode));
            std::mt19937 random(3);
            MStlBase bulk, single;
            bulk.GetPointContainer().SetIndexMode(mode, false);
            single.GetPointContainer().SetIndexMode(mode, false);
            {
                MStlBulkTriangleInsert insert(bulk, 8000);
                for (int t = 0; t < 8000; ++t) {
                    Corners c;
                    for (int k = 0; k < 3; ++k) {
                        const std::array<int32_t, 3> p = place(random, 3 * t + k);
                        std::copy_n(p.begin(), 3, c.begin() + 3 * k);
                    }
                    AddBothWays(insert, single, c);
                }
                insert.Finish();
            }
            EXPECT_EQ(bulk.CountPoints(), single.CountPoints());
            EXPECT_EQ(fixtures::Layout(bulk), fixtures::Layout(single));
        }
}

namespace {

std::vector<uint32_t> FreeOrder(MStlBase& m)
{
    std::vector<uint32_t> out;
    for (MStlTriangle* t = m.GetElementStores().Triangles().GetFreeList().GetHead(); t; t = t->Next())
        out.push_back(t->index);
    return out;
}

} // namespace

// The insert may hold slots it has not used yet: whether it finishes or is dropped part-way,
// the free list must come out as if the slots had been taken one at a time.
TEST(MStlBulkInsert, FreeSlotsKeepTheirOrderWhateverTheInsertStoppedAt)
{
    for (const bool finish : {true, false})
        for (const int count : {1, 2, 31, 32, 33, 64, 65, 999, 1000, 1001, 2500}) {
            SCOPED_TRACE(std::to_string(count) + (finish ? " finished" : " dropped"));
            MStlBase bulk, single;
            for (MStlBase* m : {&bulk, &single}) {
                // A used mesh: released slots sit in the free list behind fresh ones.
                fixtures::AddCube(*m, 10, 0, 0, 0);
                m->GetElementStores().Triangles().AddChunk();
                MStlTriangleList& tris = m->GetDefaultSurface()->GetTriangles();
                while (tris.GetCount() > 4)
                    m->RemoveTriangle(tris.GetHead());
            }
            ASSERT_EQ(FreeOrder(bulk), FreeOrder(single));
            MStlTriangleStore& store = single.GetElementStores().Triangles();
            std::vector<MStlTriangle*> taken;
            {
                MStlBulkTriangleInsert insert(bulk, 0);
                for (int i = 0; i < count; ++i) {
                    const Corners c{i, 0, 0, i + 1, 0, 0, i, 1, 7};
                    if (finish) {
                        AddBothWays(insert, single, c);
                    } else {
                        taken.push_back(store.TakeSlot());
                        EXPECT_EQ(insert.Add(c.data())->index, taken.back()->index);
                    }
                }
                if (finish)
                    insert.Finish();
            }
            EXPECT_EQ(bulk.GetElementStores().Triangles().GetLastSlot()->index, store.GetLastSlot()->index);
            // Dropped triangles go back behind the free ones, first taken first.
            for (MStlTriangle* t : taken)
                store.ReturnSlot(t);
            EXPECT_EQ(FreeOrder(bulk), FreeOrder(single));
        }
}
