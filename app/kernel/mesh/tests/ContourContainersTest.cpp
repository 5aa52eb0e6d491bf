// Contour containers, block pools, the pointer chunk queue and the temporary element pools.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>
#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/mesh/containers/MPointerChunkQueue.h"
#include "kernel/mesh/containers/MTempListElement.h"
#include "kernel/mesh/regions/MStlBorder.h"

namespace {

using Point = M3dBorderPoint<double, void*>;
using Contour = M3dBorderContour<double, void*, Point>;
using Border = M3dBorder<double, void*, Contour>;

// Three 32-bit integers, 12 bytes aligned to 4, used for nothing but its BLOCK_SIZE: with the
// 4-byte word a slot is 16 bytes, so a page holds 256.
struct Twelve {
    int32_t a, b, c;
};

// One named check. The closures run in table order inside a single test, so what one leaves in
// process-wide state, such as the free page list, is there for the next.
struct Case {
    const char* name;
    std::function<void()> run;
};

TEST(ContourContainers, EdgeCases)
{
    const std::vector<Case> cases = {
        {"one-point ring links to itself; a ring past its inner places gives its pages back when emptied",
         [] {
             Contour c;
             // The free list belongs to the process and may already hold pages from earlier tests,
             // so the counts below are compared with this start value and not with zero.
             const size_t freeBefore = m3dpages::FreePageCount();
             Point* p = c.AddPoint(nullptr, 1, 2);
             EXPECT_EQ(p->next, p);
             EXPECT_EQ(p->previous, p);
             c.RemovePoint(p);
             EXPECT_EQ(c.head, nullptr);
             EXPECT_EQ(c.pointCount, 0u);
             EXPECT_EQ(m3dpages::FreePageCount(), freeBefore);

             // Two page loads beyond the places inside the contour. A page holds 73 of these
             // points, so 146 of them have to come from the pool.
             const uint32_t n = Contour::INLINE_POINTS + 2 * MCyclicMemoryPool<Point>::BLOCK_SIZE;
             for (uint32_t i = 0; i < n; ++i)
                 c.AddPoint(nullptr, i, 0);
             // Read before the ring is emptied, since the pool's block count is back to 0 by then.
             const uint32_t pages = c.pool.GetBlockCount();
             EXPECT_GE(pages, 2u);
             while (c.head)
                 c.RemovePoint(c.head);
             EXPECT_EQ(c.pool.GetBlockCount(), 0u);
             // Pages come from the free list first, then fresh; all of them go back.
             EXPECT_EQ(m3dpages::FreePageCount(), std::max<size_t>(freeBefore, pages));
         }},
        {"removing head moves head on and keeps the ring closed",
         [] {
             // With points 0, 1, 2 the head is 0. Removing it must make 1 the head and join 2 and
             // 1 in both directions.
             Contour c;
             for (int i = 0; i < 3; ++i)
                 c.AddPoint(nullptr, i, 0);
             Point* second = Contour::Next(c.head);
             Point* last = Contour::Previous(c.head);
             c.RemovePoint(c.head);
             EXPECT_EQ(c.head, second);
             EXPECT_EQ(second->previous, last);
             EXPECT_EQ(last->next, second);
         }},
        {"one page all but one freed: the next element starts a new page",
         [] {
             MCyclicMemoryPool<Point> pool;
             const uint32_t n = MCyclicMemoryPool<Point>::BLOCK_SIZE;
             std::vector<Point*> e;
             for (uint32_t i = 0; i < n; ++i)
                 e.push_back(pool.Allocate());
             // Element 0 stays live on purpose: freeing the last live element would make the pool
             // give its page back, and the case would test an empty pool instead.
             for (uint32_t i = 1; i < n; ++i)
                 pool.Free(e[i]);
             // With 73 slots and one live element, 72 are free. A sweep for reuse needs a page's
             // worth and one, 74, so the pool takes a second page although the first is nearly
             // empty.
             Point* next = pool.Allocate();
             EXPECT_EQ(pool.GetBlockCount(), 2u);
             EXPECT_EQ(std::count(e.begin(), e.end(), next), 0);
         }},
        {"two pages with a page and one freed: the first freed element of page one comes back",
         [] {
             MCyclicMemoryPool<Point> pool;
             const uint32_t n = MCyclicMemoryPool<Point>::BLOCK_SIZE;
             std::vector<Point*> e;
             // Two pages of 73 give indices 0 to 145. The loop below frees 144 down to 70, which
             // is 75 elements and enough for a sweep; 145 stays live. The unsigned index stops at
             // 69, so it can't wrap.
             for (uint32_t i = 0; i < 2 * n; ++i)
                 e.push_back(pool.Allocate());
             // Freed from the second page backwards, so address order and free order differ.
             for (uint32_t i = 2 * n - 2; i >= n - 3; --i)
                 pool.Free(e[i]);
             // The sweep lists free elements by page and position, whatever order they were freed
             // in. So 70 comes first although it was freed last, then 71.
             EXPECT_EQ(pool.Allocate(), e[n - 3]);
             EXPECT_EQ(pool.Allocate(), e[n - 2]);
             EXPECT_EQ(pool.GetBlockCount(), 2u);
         }},
        {"pages given back come out again in the order the pool held them",
         [] {
             const uint32_t n = MCyclicMemoryPool<Point>::BLOCK_SIZE;
             // The first element handed out from each page stands for that page. With 73 per page
             // these are allocations 0, 73 and 146.
             std::vector<Point*> firsts;
             {
                 MCyclicMemoryPool<Point> pool;
                 for (uint32_t i = 0; i < 3 * n; ++i) {
                     Point* e = pool.Allocate();
                     if (i % n == 0)
                         firsts.push_back(e);
                 }
             }
             // The first pool has gone out of scope and released its three pages, so this one
             // draws them from the free list. Equal addresses in equal order show that the chain
             // was neither reversed nor mixed.
             MCyclicMemoryPool<Point> again;
             std::vector<Point*> now;
             for (uint32_t i = 0; i < 3 * n; ++i) {
                 Point* e = again.Allocate();
                 if (i % n == 0)
                     now.push_back(e);
             }
             EXPECT_EQ(now, firsts);
         }},
        {"a double free is counted once",
         [] {
             MCyclicMemoryPool<Point> pool;
             Point* a = pool.Allocate();
             // A second live element keeps the page in the pool. Without it the first Free would
             // empty the pool, and the repeated Free would touch a page already given back.
             pool.Allocate();
             pool.Free(a);
             pool.Free(a);
             pool.Free(nullptr);
             EXPECT_EQ(pool.GetLiveCount(), 1u);
         }},
        {"elements per page are 4096 over the padded slot size",
         [] {
             // Twelve bytes aligned to 4 plus the word: 16. The border point of doubles and a
             // pointer payload: 48 bytes aligned to 8, plus the word padded to 8: 56.
             EXPECT_EQ(MCyclicMemoryPool<Twelve>::BLOCK_SIZE, 4096u / 16u);
             EXPECT_EQ(sizeof(Point), 48u);
             EXPECT_EQ(MCyclicMemoryPool<Point>::BLOCK_SIZE, 4096u / 56u);
             // One byte padded to the word's alignment of 4, plus the word, makes 8: 512 elements
             // per page.
             EXPECT_EQ(MCyclicMemoryPool<char>::BLOCK_SIZE, 4096u / 8u);
         }},
        {"the queue changes chunk on the 1023rd append and frees it after 1023 takes",
         [] {
             MPointerChunkQueue q;
             // Slots 0 to 1022 of a chunk carry entries and slot 1023 links to the next chunk.
             // Filling slot 1022 is what brings in the new chunk, before there is an entry for it.
             MPointerChunkQueue::Chunk* first = q.writeChunk;
             int dummy[1023] = {};
             for (int i = 0; i < 1022; ++i)
                 AppendToBlockList(q, &dummy[i]);
             EXPECT_EQ(q.writeChunk, first);
             AppendToBlockList(q, &dummy[1022]);
             EXPECT_NE(q.writeChunk, first);
             EXPECT_EQ(q.writeIndex, 0u);
             EXPECT_EQ(first->slots[1023], q.writeChunk);
             // After 1022 takes the reader is still in the first chunk. The next take empties it
             // and moves on, after which `first` may be compared but not dereferenced.
             for (int i = 0; i < 1022; ++i)
                 EXPECT_EQ(TakeFromBlockList(q), &dummy[i]);
             EXPECT_EQ(q.readChunk, first);
             EXPECT_EQ(TakeFromBlockList(q), &dummy[1022]);
             EXPECT_EQ(q.readChunk, q.writeChunk);
             EXPECT_EQ(q.readIndex, 0u);
             // Taking from an empty queue returns null and must leave the count at 0 instead of
             // wrapping it.
             EXPECT_EQ(TakeFromBlockList(q), nullptr);
             EXPECT_EQ(q.count, 0u);
         }},
        {"IndexOfPointerInTriple: first position of a repeated pointer, 255 when absent",
         [] {
             // The addresses are compared, not the values, which are all 0 here.
             int a = 0, b = 0, c = 0;
             EXPECT_EQ(IndexOfPointerInTriple(&b, &a, &b, &b), 1);
             EXPECT_EQ(IndexOfPointerInTriple(&c, &a, &b, &c), 2);
             EXPECT_EQ(IndexOfPointerInTriple(&a, &a, &a, &a), 0);
             EXPECT_EQ(IndexOfPointerInTriple(&c, &a, &b, &a), 255);
         }},
        {"RemoveContour of a contour in no list still deletes it; one of another border stays",
         [] {
             Border b, other;
             Contour* kept = b.AddContour();
             b.RemoveContour(new Contour, true); // LeakSanitizer would report it otherwise
             EXPECT_EQ(b.contourCount, 1u);
             EXPECT_EQ(b.head, kept);
             EXPECT_EQ(b.tail, kept);
             // Two contours, so that the one passed to the wrong border has a predecessor: a
             // mistaken unlink would show in other.tail or in theirs->previous.
             other.AddContour();
             Contour* theirs = other.AddContour();
             b.RemoveContour(theirs, true); // AddressSanitizer would report its use below
             EXPECT_EQ(other.tail, theirs);
             EXPECT_EQ(theirs->previous, other.head);
             EXPECT_EQ(b.contourCount, 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// The pool against a model of the plain algorithm (a full sweep of every page whenever a
// page's worth and one are free): both must hand out the same elements in the same order.
struct PoolModel {
    // Elements are named by page and position instead of address. B is the number of elements per
    // page; a set flag in `freed` marks an element that was handed out and freed since.
    const uint32_t B;
    std::vector<std::vector<uint8_t>> freed; // per page
    std::vector<std::pair<uint32_t, uint32_t>> freeList;
    // Entries before freePos have been handed out. Elements freed after a sweep don't join this
    // list; they wait for the next one.
    size_t freePos = 0;
    uint32_t cursor = 0, live = 0;

    explicit PoolModel(uint32_t b) : B(b) {}
    std::pair<uint32_t, uint32_t> Allocate()
    {
        // The live count before this allocation, which the sweep condition below uses.
        const uint32_t n = live++;
        std::pair<uint32_t, uint32_t> e;
        if (freePos < freeList.size()) {
            // What the last sweep found goes out first, then the uncut rest of the newest page.
            // Only when both are used up is a sweep or a new page considered.
            e = freeList[freePos++];
        } else if (!freed.empty() && cursor < B) {
            e = {uint32_t(freed.size() - 1), cursor++};
        } else if (freed.size() * B >= size_t(n) + B + 1) {
            // Reached when at least B + 1 elements are free. With B = 73 and two pages, 146 slots,
            // 72 live elements allow a sweep (72 + 74 = 146) and 73 don't.
            freeList.clear();
            freePos = 0;
            for (uint32_t p = 0; p < freed.size(); ++p)
                for (uint32_t i = 0; i < B; ++i)
                    if (freed[p][i])
                        freeList.push_back({p, i});
            // The list can't be empty here: the newest page is fully cut, so each element that
            // isn't live carries its flag, and there are at least B + 1 of them.
            e = freeList[freePos++];
        } else {
            freed.emplace_back(B, 0);
            // Position 0 goes out at once, so cutting continues at 1.
            cursor = 1;
            e = {uint32_t(freed.size() - 1), 0};
        }
        freed[e.first][e.second] = 0;
        return e;
    }
    void Free(std::pair<uint32_t, uint32_t> e)
    {
        // The flag makes a second free of the same element do nothing, so the live count drops
        // once.
        if (freed[e.first][e.second])
            return;
        freed[e.first][e.second] = 1;
        // With the last live element gone every page is dropped. List and cursor must be reset
        // too, or they would refer to pages that no longer exist; the next allocation starts again
        // at page 0.
        if (--live == 0) {
            freed.clear();
            freeList.clear();
            freePos = 0;
            cursor = 0;
        }
    }
};

TEST(ContourContainers, OrientContoursFollowsTheOuterFlag)
{
    using P = std::pair<double, double>;
    // Directions are meant with y pointing up. Both lists start at (0, 0), so turning a closed
    // ring, which keeps its head, changes one list exactly into the other.
    const std::vector<P> clockwise = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const std::vector<P> anticlockwise = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // `expected` is read from the head. A closed ring keeps its first point when turned: 0, 1, 2
    // becomes 0, 2, 1. An open one starts at its old last point: 0, 1, 2, 3 becomes 3, 2, 1, 0.
    const struct {
        const char* name;
        std::vector<P> points;
        uint8_t outer, closed;
        std::vector<P> expected;
    } cases[] = {
        {"outer clockwise stays", clockwise, 1, 1, clockwise},
        {"outer anticlockwise turns", anticlockwise, 1, 1, clockwise},
        {"hole clockwise turns", clockwise, 0, 1, anticlockwise},
        {"hole anticlockwise stays", anticlockwise, 0, 1, anticlockwise},
        {"hole without area turns", {{0, 0}, {1, 0}, {2, 0}}, 0, 1, {{0, 0}, {2, 0}, {1, 0}}},
        {"open outer turns from its old last point", anticlockwise, 1, 0, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        Border border;
        Contour* contour = border.AddContour();
        for (const P& p : c.points)
            contour->AddPoint(nullptr, p.first, p.second);
        contour->outer = c.outer;
        contour->closed = c.closed;
        border.AddContour()->AddPoint(nullptr, 5, 5); // a neighbour without area is a hole's
        border.tail->outer = 0;
        border.OrientContours();
        std::vector<P> got;
        const Point* p = contour->head;
        // The links form a ring without a null end, so the point count ends the walk. The back
        // links are checked as well, because turning has to exchange both directions.
        for (uint32_t i = 0; i < contour->pointCount; ++i, p = Contour::Next(p)) {
            got.push_back({p->x, p->y});
            EXPECT_EQ(Contour::Next(p)->previous, p) << c.name;
        }
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(border.tail->pointCount, 1u) << c.name;
    }
}

TEST(ContourContainers, PoolReuseOrderMatchesFullSweep)
{
    using T = M3dBorderPoint<int32_t, int32_t>;
    const uint32_t B = MCyclicMemoryPool<T>::BLOCK_SIZE;
    // Half a page, three pages and twelve pages of live elements: from a pool that often runs
    // empty or nearly so to one whose sweeps cover many pages.
    for (const uint32_t liveTarget : {B / 2, 3 * B, 12 * B}) {
        SCOPED_TRACE(liveTarget);
        MCyclicMemoryPool<T> pool;
        PoolModel model(B);
        std::mt19937 rng(liveTarget);
        std::vector<T*> live;
        std::vector<std::pair<uint32_t, uint32_t>> liveModel;
        // Element identity in the pool: page by first-seen order of page addresses.
        std::vector<uintptr_t> pages;
        // Element plus 4-byte word, rounded up to the alignment. For 48 bytes aligned to 8 this
        // gives (48 + 4 + 7) / 8 * 8 = 56.
        const size_t slot = (sizeof(T) + 4 + alignof(T) - 1) / alignof(T) * alignof(T);
        auto idOf = [&](T* e) {
            const uintptr_t a = reinterpret_cast<uintptr_t>(e);
            for (uint32_t p = 0; p < pages.size(); ++p)
                if (a >= pages[p] && a < pages[p] + 4096)
                    return std::pair<uint32_t, uint32_t>{p, uint32_t((a - pages[p]) / slot)};
            // An address in no known page gets an id the model can't produce, so the comparison
            // fails.
            return std::pair<uint32_t, uint32_t>{~0u, ~0u};
        };
        for (int step = 0; step < 40000; ++step) {
            // Below the target two steps in three allocate, from the target on one in three, so
            // the live count hovers around it. With nothing live there is nothing to free, hence
            // the forced allocation.
            const bool alloc = live.empty() || (live.size() < liveTarget ? rng() % 3 != 0 : rng() % 3 == 0);
            // Each element handed out, singly or as part of a run, must be the model's next.
            bool same = true;
            auto take = [&](T* e) {
                // A risen block count means that this element opens a new page, so its address is
                // taken as the page's start. This needs `take` to run for each element in turn,
                // within runs too.
                if (pool.GetBlockCount() > pages.size())
                    pages.push_back(reinterpret_cast<uintptr_t>(e));
                const auto m = model.Allocate();
                // Handed out value-initialised, though a reused element was written before.
                same = same && idOf(e) == m && e->x == 0 && e->tag == 0 && !e->next && !e->previous;
                // Dirties the element, so that the check for cleared members means something once
                // it is reused.
                e->x = e->tag = step + 1;
                e->next = e->previous = e;
                live.push_back(e);
                liveModel.push_back(m);
            };
            if (alloc && rng() % 8 == 0) {
                // Runs of 1 to 2B elements, long enough to cross page borders and to pass from
                // swept elements to fresh ones within one call.
                const uint32_t n = rng() % (2 * B) + 1;
                uint32_t next = 0;
                pool.AllocateMany(n, [&](T* e, uint32_t k) {
                    same = same && k == next++;
                    take(e);
                });
                // Stops at the first difference: from there on pool and model are in different
                // states, and later mismatches would say nothing.
                ASSERT_TRUE(same && next == n) << "run at step " << step;
            } else if (alloc) {
                take(pool.Allocate());
                ASSERT_TRUE(same) << "step " << step;
            } else {
                const size_t k = rng() % live.size();
                pool.Free(live[k]);
                model.Free(liveModel[k]);
                // The last element fills the gap in both vectors at the same index, which keeps
                // each pool element paired with its model element.
                live[k] = live.back();
                live.pop_back();
                liveModel[k] = liveModel.back();
                liveModel.pop_back();
                // An emptied pool has given its pages back and may get others next time. The model
                // drops its pages at the same moment, so numbering restarts at 0 on both sides.
                if (pool.GetBlockCount() == 0)
                    pages.clear();
            }
            ASSERT_EQ(pool.GetLiveCount(), live.size());
        }
    }
}

TEST(ContourContainers, TempPoolsAreProcessWideAndClearedElements)
{
    auto& pool = GetTempElementPool<M2dTempElement>();
    EXPECT_EQ(&pool, &GetTempElementPool<M2dTempElement>());
    auto* e = pool.Allocate();
    // Value and link are both written, so that the element handed out after the Free shows whether
    // they were cleared.
    e->value.minX = 5;
    e->next = e;
    pool.Free(e);
    EXPECT_EQ(pool.GetLiveCount(), 0u);
    auto* again = pool.Allocate();
    EXPECT_EQ(again->value.minX, 0);
    EXPECT_EQ(again->next, nullptr);
    pool.Free(again);

    // A type local to this test has a list and a pool that no other test fills, so the exact
    // counts below hold in any test order.
    struct Other {
        double v;
    };
    MTempList<Other>& list = GetProcessTempList<Other>();
    list.AddTail({1.0});
    list.AddTail({2.0});
    auto* middle = list.current;
    list.AddTail({3.0});
    // The node is unlinked before it is given back, or its neighbours would point at a freed
    // element. Afterwards list count and pool live count must agree at 2.
    list.Remove(middle);
    list.DeleteNode(middle);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.head->next, list.tail);
    EXPECT_EQ(GetTempElementPool<Other>().GetLiveCount(), 2u);
    // What is left is given back at exit (LeakSanitizer would report it otherwise).
}

// Fresh pages are cut from large chunks that never go back to the system page by page:
// enough pages to cross several chunk boundaries must all be distinct, page-aligned and
// zero, keep what is written in them while they sit on the free list, and come back in
// chain order with the free count following.
TEST(ContourContainers, PagesAcrossChunksComeBackInChainOrder)
{
    using namespace m3dpages;
    // Links the pages as ReleasePages takes them: the first bytes of each page hold the address of
    // the next, and the last holds null. Only those bytes of a page's content are overwritten.
    auto chain = [](const std::vector<void*>& pages) {
        for (size_t i = 0; i < pages.size(); ++i) {
            void* next = i + 1 < pages.size() ? pages[i + 1] : nullptr;
            std::memcpy(pages[i], &next, sizeof(next));
        }
        return pages.empty() ? nullptr : pages.front();
    };
    // Empty the free list first so that every page below is freshly cut.
    std::vector<void*> held;
    // The count is read once, before the loop, because each acquisition lowers it. The pages are
    // kept in `held` and go back at the end.
    for (size_t n = FreePageCount(); n > 0; --n)
        held.push_back(AcquireZeroedPage());
    ASSERT_EQ(FreePageCount(), 0u);

    const size_t n = 1300; // more than two chunks' worth
    std::vector<void*> fresh;
    std::set<void*> distinct;
    for (size_t i = 0; i < n; ++i) {
        auto* page = static_cast<unsigned char*>(AcquireZeroedPage());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(page) % PAGE_SIZE, 0u);
        ASSERT_TRUE(std::all_of(page, page + PAGE_SIZE, [](unsigned char b) { return b == 0; })) << i;
        // The fill value runs from 1 to 251 and is never 0, so a written page can't pass for a
        // fresh one: page 250 gets 251, page 251 gets 1 again.
        std::memset(page, int(i % 251) + 1, PAGE_SIZE);
        fresh.push_back(page);
        distinct.insert(page);
    }
    EXPECT_EQ(distinct.size(), n);

    std::vector<void*> order = fresh;
    // A fixed seed gives a repeatable order that differs from the order of cutting, so the order
    // coming back can only stem from the chain.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    ReleasePages(chain(order));
    EXPECT_EQ(FreePageCount(), n);
    for (size_t i = 0; i < n; ++i) {
        auto* page = static_cast<unsigned char*>(AcquireZeroedPage());
        ASSERT_EQ(page, order[i]) << i;
        EXPECT_EQ(FreePageCount(), n - 1 - i);
        // The page's place in the order of cutting, from which its fill value follows; `i` is its
        // place in the shuffled chain.
        const size_t made = size_t(std::find(fresh.begin(), fresh.end(), page) - fresh.begin());
        // The last byte is looked at because the first ones carried the link. It shows that a page
        // from the free list comes with its old content, so a caller can't count on zeros there.
        EXPECT_EQ(page[PAGE_SIZE - 1], (made % 251) + 1) << i;
    }
    ReleasePages(chain(order));
    ReleasePages(chain(held));
    EXPECT_EQ(FreePageCount(), n + held.size());
}

} // namespace

TEST(ContourContainers, ContainsPointTellsBoundaryInsideAndOutside)
{
    // ContainsPoint answers 0 on the boundary, 1 inside and 2 outside, so its result can't be used
    // as a plain yes or no.
    struct Case {
        double x, y;
        int expected;
    };
    const auto check = [](std::vector<std::pair<double, double>> ring, std::vector<Case> cases) {
        Contour contour;
        for (const auto& [x, y] : ring)
            contour.AddPoint(nullptr, x, y);
        for (const Case& c : cases)
            EXPECT_EQ(contour.ContainsPoint(c.x, c.y), c.expected) << c.x << "," << c.y;
    };
    // The slanted side is x + y = 10: (2, 2) lies inside, (5, 5) on it and (20, 20) beyond. (0, 0)
    // is a corner, and (5, 0) and (0, 4) lie on the other two sides.
    check({{0, 0}, {10, 0}, {0, 10}}, {{2, 2, 1}, {5, 0, 0}, {20, 20, 2}, {0, 0, 0}, {5, 5, 0}, {0, 4, 0}, {-1, 5, 2}});
    // Rays through a corner cross once: the left corner of the diamond is level with the
    // points tested.
    check({{0, -10}, {10, 0}, {0, 10}, {-10, 0}}, {{5, 0, 1}, {-20, 0, 2}, {20, 0, 2}, {-10, 0, 0}});
    // A ring without points has no boundary and no inside.
    check({}, {{0, 0, 2}});
}

namespace {

// A copied border owns its contours and points; the payload's mesh points are shared.
// Assignment empties the target first.
TEST(ContourContainers, BorderCopiesAreDeepButShareTheirMeshPoints)
{
    // These live on the stack and outlast the borders below, which hold their addresses without
    // owning them.
    MStlPoint a{}, b{};
    MStlBorder source;
    MStlBorderContour* first = source.AddContour();
    MStlBorderPointData da, db;
    da.point = &a;
    db.point = &b;
    first->AddPoint(da, 1, 2);
    first->AddPoint(db, 3, 4);
    first->closed = 0;
    source.AddContour()->AddPoint(da, 5, 6);

    MStlBorder target;
    // Content that the assignment must drop: if it were kept, the target would have three contours
    // instead of two.
    target.AddContour()->AddPoint(db, 9, 9);
    target = source;
    const MStlBorder constructed(source);
    for (const MStlBorder* copy : {static_cast<const MStlBorder*>(&target), &constructed}) {
        ASSERT_EQ(copy->contourCount, 2u);
        const MStlBorderContour* c = copy->head;
        EXPECT_NE(c, first);
        ASSERT_EQ(c->pointCount, 2u);
        EXPECT_EQ(c->closed, 0);
        EXPECT_EQ((std::vector<double>{c->head->x, c->head->y, c->head->next->x, c->head->next->y}),
                  (std::vector<double>{1, 2, 3, 4}));
        EXPECT_EQ(c->head->data.point, &a);
        EXPECT_EQ(c->head->next->data.point, &b);
        EXPECT_EQ(c->next->head->x, 5);
    }
    // If the copies shared contours or points with the source, the reads below would touch freed
    // memory.
    source.DeleteAllContours();
    EXPECT_EQ(target.head->head->data.point, &a);
    EXPECT_EQ(constructed.CountPoints(), 3u);
}

} // namespace

TEST(ContourContainers, IntegerAreaAndCopyHelpers)
{
    using IPoint = M3dBorderPoint<int32_t, void*>;
    using IContour = M3dBorderContour<int32_t, void*, IPoint>;
    using IBorder = M3dBorder<int32_t, void*, IContour>;
    const int32_t square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    IBorder source;
    IContour* ccw = source.AddContour();
    IContour* cw = source.AddContour();
    // The second contour takes the same corners from the last to the first, so both enclose the
    // same square in opposite directions.
    for (int i = 0; i < 4; ++i) {
        ccw->AddPoint(nullptr, square[i][0], square[i][1]);
        cw->AddPoint(nullptr, square[3 - i][0], square[3 - i][1]);
    }
    cw->outer = 0;
    cw->userValue = 7;
    IContour single;
    single.AddPoint(nullptr, 5, 5);
    // The area is signed: 10 by 10 gives -100 anticlockwise and +100 clockwise, with y pointing
    // up.
    EXPECT_EQ(ccw->GetArea(), -100.0);
    EXPECT_EQ(cw->GetArea(), 100.0);
    EXPECT_EQ(single.GetArea(), 0.0);
    // Corners far apart must not wrap in 32 bits.
    IContour big;
    // The largest coordinate is 10 * 200000000 = 2e9, which still fits a 32-bit integer; the
    // products of two such coordinates don't.
    for (const auto& p : square)
        big.AddPoint(nullptr, p[0] * 200000000, p[1] * 200000000);
    EXPECT_DOUBLE_EQ(big.GetArea(), -100.0 * 4e16);

    IBorder copy;
    // An old contour in the target, which the copy must replace and not append to.
    copy.AddContour()->AddPoint(nullptr, 1, 1);
    EXPECT_EQ(&CopyBorder(copy, source), &copy);
    ASSERT_EQ(copy.contourCount, 2u);
    EXPECT_EQ(copy.head->GetArea(), -100.0);
    EXPECT_EQ(copy.tail->GetArea(), 100.0);
    EXPECT_EQ(copy.tail->outer, 0);
    EXPECT_EQ(copy.tail->userValue, 7);

    IBorder empty;
    // An empty source empties the target as well; it isn't skipped as having nothing to copy.
    CopyBorder(copy, empty);
    EXPECT_EQ(copy.contourCount, 0u);
    EXPECT_EQ(copy.head, nullptr);

    IContour target;
    // This point must go: 4 points after the copy, not 5.
    target.AddPoint(nullptr, 3, 3);
    EXPECT_EQ(&CopyContour(*cw, target), &target);
    EXPECT_EQ(target.pointCount, 4u);
    EXPECT_EQ(target.GetArea(), 100.0);
}
