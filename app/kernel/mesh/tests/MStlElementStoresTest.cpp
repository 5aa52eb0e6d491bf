#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleListOrder.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/elements/MStlElementStores.h"

namespace {

// n live triangles and `freeSlots` free ones.
void Fill(MStlBase& mesh, int live, int freeSlots)
{
    std::vector<MStlTriangle*> extra;
    for (int i = 0; i < live + freeSlots; ++i) {
        MStlTriangle* t = mesh.AddTriangle(i, 0, 0, i, 10, 0, i, 0, 10);
        if (i >= live)
            extra.push_back(t);
    }
    for (MStlTriangle* t : extra)
        mesh.RemoveTriangle(t);
}

} // namespace

TEST(MStlElementStores, DefragmentReleasesOnlyWholeFreeChunks)
{
    struct Case {
        int live, freeSlots;
        size_t chunksAfter;
    } cases[] = {{2500, 500, 3}, {2500, 1500, 3}, {0, 1000, 0}, {1000, 1000, 1}};
    for (const Case& c : cases) {
        MStlBase mesh;
        Fill(mesh, c.live, c.freeSlots);
        MStlTriangleStore& store = mesh.GetElementStores().Triangles();
        ASSERT_EQ(store.GetChunkCount(), size_t((c.live + c.freeSlots + 999) / 1000));
        mesh.Defragment();
        EXPECT_EQ(store.GetChunkCount(), c.chunksAfter) << c.live << " " << c.freeSlots;
        EXPECT_EQ(mesh.CountTriangles(), uint32_t(c.live));
        EXPECT_EQ(store.GetFreeList().GetCount(), store.GetSlotCount() - uint32_t(c.live));
        // New triangles still come from the store after the release.
        ASSERT_NE(mesh.AddTriangle(-1, 0, 0, -1, 10, 0, -1, 0, 10), nullptr);
    }
}

TEST(MStlElementStores, ReversedTwoChunkListEndsInSlotOrder)
{
    MStlBase mesh;
    std::vector<MStlTriangle*> made;
    for (int i = 0; i < 2000; ++i)
        made.push_back(mesh.AddTriangle(i, 0, 0, i, 10, 0, i, 0, 10));
    MStlTriangleList& list = mesh.GetDefaultSurface()->GetTriangles();
    for (MStlTriangle* t : made)
        list.Splice(t, list.GetHead());
    MDataMask<MStlTriangle, int> m(&mesh.GetMasks(), 0);
    for (MStlTriangle* t : made)
        m.SetInfo(*t, t->points[0]->x);
    mesh.Defragment();
    MStlTriangleStore& store = mesh.GetElementStores().Triangles();
    ASSERT_EQ(store.GetChunkCount(), 2u);
    int i = 0;
    for (MStlTriangle* t = list.GetHead(); t; t = t->Next(), ++i) {
        ASSERT_EQ(t, &store.GetChunk(size_t(i) / 1000)[i % 1000].value);
        ASSERT_EQ(m.GetInfo(*t), 1999 - i);
        ASSERT_EQ(t->points[0]->x, 1999 - i);
    }
    EXPECT_EQ(i, 2000);
}

TEST(MStlElementStores, SwapSlotsKeepsListsAndValues)
{
    MStlBase mesh;
    MStlTriangle* a = mesh.AddTriangle(1, 0, 0, 1, 10, 0, 1, 0, 10);
    MStlTriangle* b = mesh.AddTriangle(2, 0, 0, 2, 10, 0, 2, 0, 10);
    MStlTriangle* c = mesh.AddTriangle(3, 0, 0, 3, 10, 0, 3, 0, 10);
    MDataMask<MStlTriangle, int> m(&mesh.GetMasks(), 0);
    m.SetInfo(*a, 1);
    m.SetInfo(*b, 2);
    m.SetInfo(*c, 3);
    MStlTriangleStore& store = mesh.GetElementStores().Triangles();
    store.SwapSlots(a, b); // neighbours
    store.SwapSlots(a, c);
    MStlTriangleList& list = mesh.GetDefaultSurface()->GetTriangles();
    std::vector<int> xs, values;
    for (MStlTriangle* t = list.GetHead(); t; t = t->Next()) {
        xs.push_back(t->points[0]->x);
        values.push_back(m.GetInfo(*t));
    }
    EXPECT_EQ(xs, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    int back = 0;
    for (MStlTriangle* t = list.GetTail(); t; t = t->Previous())
        ++back;
    EXPECT_EQ(back, 3);
}

TEST(MStlElementStores, ReleasingAChunkClearsItsIndexTableEntries)
{
    MStlBase mesh;
    mesh.PreallocateTriangles(1);
    MStlTriangleMaskContainer& c = mesh.GetMasks().Triangles();
    c.BuildIndexTable();
    MStlTriangle* first = &mesh.GetElementStores().Triangles().GetChunk(0)[0].value;
    EXPECT_EQ(c.GetElement(first->index), first);
    const uint32_t index = first->index;
    mesh.GetElementStores().Triangles().Clear();
    EXPECT_EQ(c.GetElement(index), nullptr);
    c.FreeIndexTable();
}

TEST(MStlElementStores, DefragmentAfterWeldGivesFreePointChunksBack)
{
    MStlBase mesh;
    mesh.GetPointContainer().SetIndexMode(0, false);
    // A strip of 3000 triangles over 1502 distinct points, corners repeated.
    for (int i = 0; i < 1500; ++i) {
        mesh.AddTriangle(mesh.AddPoint(i, 0, 0), mesh.AddPoint(i + 1, 0, 0), mesh.AddPoint(i, 10, 0));
        mesh.AddTriangle(mesh.AddPoint(i + 1, 0, 0), mesh.AddPoint(i + 1, 10, 0), mesh.AddPoint(i, 10, 0));
    }
    mesh.GetPointContainer().SetIndexMode(1, true);
    ASSERT_EQ(mesh.CountPoints(), 3002);
    MDataMask<MStlPoint, int> m(&mesh.GetMasks(), 0);
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        m.SetInfo(*p, p->x + 7 * p->y);
    MStlPointStore& points = mesh.GetElementStores().Points();
    EXPECT_EQ(points.GetChunkCount(), 9u);
    mesh.Defragment();
    EXPECT_EQ(points.GetChunkCount(), 4u);
    EXPECT_EQ(points.GetFreeCount(), 998u);
    EXPECT_EQ(mesh.GetMasks().Points().GetCount(), 4000u);
    int k = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next(), ++k) {
        ASSERT_EQ(p, &points.GetChunk(size_t(k) / 1000)[k % 1000].value);
        ASSERT_EQ(m.GetInfo(*p), p->x + 7 * p->y);
        for (uint32_t f = 0; f < p->fanCount; ++f)
            ASSERT_GE(p->fan[f]->CornerOf(p), 0);
    }
    EXPECT_EQ(mesh.FindPoint(750, 10, 0)->fanCount, 3u);
    ASSERT_NE(mesh.AddTriangle(mesh.AddPoint(0, 0, 0), mesh.AddPoint(0, 0, 5), mesh.AddPoint(0, 5, 5)), nullptr);
}

// A reserve is readied chunk by chunk, in its own memory and in order, also after chunks of
// it were released again; what was never readied goes with the store.
TEST(MStlElementStores, ReservedChunksAreReadiedInOrderAsSlotsAreTaken)
{
    MStlBase mesh;
    MStlTriangleStore& triangles = mesh.GetElementStores().Triangles();
    MStlPointStore& points = mesh.GetElementStores().Points();
    constexpr uint32_t CHUNK = MStlTriangleStore::CHUNK_SIZE;
    triangles.AddChunk(); // a heap chunk before the reserve
    triangles.ReserveAhead(40 * CHUNK);
    points.ReserveAhead(30 * CHUNK);
    EXPECT_EQ(triangles.GetChunkCount(), 1u);
    EXPECT_EQ(points.GetChunkCount(), 0u);
    auto take = [&](uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            triangles.TakeSlot();
    };
    take(3 * CHUNK); // the heap chunk, then two of the reserve, all taken
    EXPECT_EQ(triangles.GetChunkCount(), 3u);
    triangles.ReleaseLastChunk();
    take(2 * CHUNK + CHUNK / 2);
    ASSERT_EQ(triangles.GetChunkCount(), 5u);
    for (size_t c = 2; c < triangles.GetChunkCount(); ++c)
        EXPECT_EQ(triangles.GetChunk(c), triangles.GetChunk(c - 1) + CHUNK);
    std::vector<bool> seen(triangles.GetSlotCount() + 64 * CHUNK, false);
    for (size_t c = 0; c < triangles.GetChunkCount(); ++c)
        for (uint32_t i = 0; i < CHUNK; ++i) {
            const uint32_t index = triangles.GetChunk(c)[i].value.index;
            ASSERT_LT(index, seen.size());
            EXPECT_FALSE(seen[index]);
            seen[index] = true;
        }
    // Releasing everything drops the reserve too; a new one starts at the front.
    triangles.Clear();
    EXPECT_EQ(triangles.GetChunkCount(), 0u);
    triangles.ReserveAhead(20 * CHUNK);
    take(CHUNK + 1);
    EXPECT_EQ(triangles.GetChunkCount(), 2u);
    EXPECT_EQ(triangles.GetChunk(1), triangles.GetChunk(0) + CHUNK);
    // Clearing drops a reserve nothing was taken from; few chunks are readied at once.
    points.Clear();
    points.ReserveAhead(3 * CHUNK);
    EXPECT_EQ(points.GetChunkCount(), 3u);
    EXPECT_EQ(points.GetFreeCount(), 3 * CHUNK);
}

// Large memory starts on a huge-page boundary (else its first and last pages are small
// ones, each its own page fault), is zero and writable to its last byte, and goes back to
// the system whole: a mapping left off a boundary, trimmed into what was asked for, or
// freed only up to the bytes asked for (its rounded tail left mapped) fails here.
TEST(MStlElementStores, LargeMemoryIsWholeHugePagesAndGoesBackWhole)
{
    const size_t huge = size_t(2) << 20, page = size_t(sysconf(_SC_PAGESIZE));
    const size_t sizes[] = {page, huge - page, huge, huge + 1, 5 * huge + 12345, 8 * huge};
    for (size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        // Another mapping first, so that the system's next place is not a boundary by chance.
        void* before = LargeAllocate(3 * page);
        unsigned char* p = static_cast<unsigned char*>(LargeAllocate(bytes));
        ASSERT_NE(p, nullptr);
        if (bytes >= huge) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % huge, 0u);
        }
        size_t nonzero = 0;
        for (size_t i = 0; i < bytes; i += page)
            nonzero += p[i] != 0;
        EXPECT_EQ(nonzero + p[bytes - 1], 0u);
        p[0] = 1;
        p[bytes - 1] = 2;
        EXPECT_EQ(p[0] + p[bytes - 1], 3);
        const size_t mapped = (bytes + page - 1) / page * page;
        const size_t whole = bytes >= huge ? (bytes + huge - 1) / huge * huge : mapped;
        LargeFree(p, bytes);
        // Unmapped ranges fail to be synced.
        for (size_t at : {size_t(0), mapped - page, whole - page})
            EXPECT_NE(msync(p + at, page, MS_ASYNC), 0) << at;
        LargeFree(before, 3 * page);
    }
}

// Memory backed on the helper thread while this thread writes it keeps every value written,
// also when the backing is stopped early and started again.
TEST(MStlElementStores, MemoryBackedAheadKeepsWhatIsWritten)
{
    const size_t count = (size_t(24) << 20) / sizeof(uint64_t);
    uint64_t* a = static_cast<uint64_t*>(LargeAllocate(count * sizeof(uint64_t)));
    {
        MStlMemoryBacker backer;
        backer.Start({{a, count * sizeof(uint64_t)}});
        for (size_t i = 0; i < count / 2; ++i)
            a[i] = i * 7 + 1;
        backer.Stop();
        backer.Start({{a + count / 2, count / 2 * sizeof(uint64_t)}, {a, sizeof(uint64_t)}});
        for (size_t i = count / 2; i < count; ++i)
            a[i] = i * 7 + 1;
    }
    size_t wrong = 0;
    for (size_t i = 0; i < count; ++i)
        wrong += a[i] != i * 7 + 1;
    EXPECT_EQ(wrong, 0u);
    LargeFree(a, count * sizeof(uint64_t));
}

// The list order read from the slots must be the cursor's whatever edits left the list and
// the slots apart: a check that let a gap, a moved triangle, a reused slot or a second
// surface through would give other triangles or another order. Large cases are read by
// several threads.
TEST(MStlElementStores, TrianglesInListOrderAsTheCursorGivesThem)
{
    enum Edit { None, RemoveMiddle, RemoveAndAdd, RemoveFirstAndAdd, RemoveLast, LastToSecond, FirstToTail, SecondSurface, Empty };
    struct Case {
        int count;
        Edit edit;
    } cases[] = {{2500, None},         {2500, RemoveMiddle},  {2500, RemoveAndAdd}, {2500, RemoveFirstAndAdd},
                 {2000, RemoveLast},   {2500, LastToSecond},  {2500, FirstToTail},  {2500, SecondSurface},
                 {0, Empty},           {70000, None},         {70000, RemoveAndAdd}, {70000, LastToSecond}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " triangles, edit " << int(c.edit));
        MStlBase mesh;
        std::vector<MStlTriangle*> added;
        for (int i = 0; i < c.count; ++i)
            added.push_back(mesh.AddTriangle(i, 0, 0, i, 10, 0, i, 0, 10));
        switch (c.edit) {
        case RemoveMiddle:
            mesh.RemoveTriangle(added[999]);
            break;
        case RemoveAndAdd:
            mesh.RemoveTriangle(added[size_t(c.count / 2)]);
            mesh.AddTriangle(-1, 0, 0, -1, 10, 0, -1, 0, 10);
            break;
        case RemoveFirstAndAdd:
            mesh.RemoveTriangle(added[0]);
            mesh.AddTriangle(-1, 0, 0, -1, 10, 0, -1, 0, 10);
            break;
        case RemoveLast:
            mesh.RemoveTriangle(added.back());
            break;
        case LastToSecond:
            mesh.GetDefaultSurface()->GetTriangles().Splice(added.back(), added[1]);
            break;
        case FirstToTail:
            mesh.GetDefaultSurface()->GetTriangles().Splice(added[0]);
            break;
        case SecondSurface:
            mesh.GetSurfaceList().AddSurface()->GetTriangles().Splice(added[1200]);
            break;
        default:
            break;
        }
        std::vector<MStlTriangle*> expected;
        MStlTriangleCursor cursor(&mesh);
        while (MStlTriangle* t = cursor.Take())
            expected.push_back(t);
        MLargeArray<MStlTriangle*> triangles;
        MLargeArray<uint32_t> indices;
        TakeTrianglesInListOrder(&mesh, triangles, indices);
        ASSERT_EQ(triangles.Size(), expected.size());
        ASSERT_EQ(indices.Size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), triangles.begin()));
        for (size_t i = 0; i < expected.size(); ++i)
            if (indices[i] != expected[i]->index) {
                ADD_FAILURE() << "mask index at " << i;
                break;
            }
    }
}
