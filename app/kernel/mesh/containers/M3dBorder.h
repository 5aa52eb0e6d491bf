#pragma once
// Contour sets: a border is an ordered list of contours, a contour a ring of points. A
// contour's first few points live inside it, so a small contour costs one allocation and
// no page; further points come from a block pool of its own. Every pool takes its
// 4096-byte pages from one process-wide free list and gives them back there, so building
// and dropping contours does not reach the system allocator once the pages exist.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>
#include "xmlpersist/SAXPersist.h"

namespace m3dpages {
inline constexpr size_t PAGE_SIZE = 4096;
// A page from the shared free list, or a new zeroed one (std::bad_alloc when none).
void* AcquireZeroedPage();
// Gives a chain of pages, linked through their first word and ending in null, back; the
// next pages taken are the chain's, in chain order.
void ReleasePages(void* first);
// Pages on the shared free list (for tests and diagnostics).
size_t FreePageCount();
} // namespace m3dpages

class IReleaseableMemory {
public:
    virtual void ReleaseMemory(bool onlyIfUnused) = 0;

protected:
    ~IReleaseableMemory() = default;
};

// A growable array of trivial values whose first `N` live inside the object, so that a
// pool of one page (every small contour) keeps its bookkeeping without a heap block. The
// interface is the part of std::vector the pool uses.
template <class V, size_t N>
class MInlineFirstArray {
    static_assert(std::is_trivially_copyable_v<V> && N > 0);

public:
    MInlineFirstArray() = default;
    MInlineFirstArray(const MInlineFirstArray&) = delete;
    MInlineFirstArray& operator=(const MInlineFirstArray&) = delete;
    ~MInlineFirstArray() { delete[] m_heap; }

    V* data() { return m_heap ? m_heap : m_inline; }
    const V* data() const { return m_heap ? m_heap : m_inline; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_heap ? m_capacity : N; }
    bool empty() const { return m_size == 0; }
    V* begin() { return data(); }
    V* end() { return data() + m_size; }
    V& operator[](size_t i) { return data()[i]; }
    const V& operator[](size_t i) const { return data()[i]; }
    V& front() { return data()[0]; }
    V& back() { return data()[m_size - 1]; }

    void reserve(size_t n)
    {
        if (n <= capacity())
            return;
        V* grown = new V[n];
        if (m_size)
            std::memcpy(static_cast<void*>(grown), data(), m_size * sizeof(V));
        delete[] m_heap;
        m_heap = grown;
        m_capacity = n;
    }
    void push_back(const V& v)
    {
        if (m_size == capacity())
            reserve(2 * capacity());
        data()[m_size++] = v;
    }
    void resize(size_t n, const V& v = V())
    {
        reserve(n);
        for (size_t i = m_size; i < n; ++i)
            data()[i] = v;
        m_size = n;
    }
    // Keeps the storage, as the pool refills it at once.
    void clear() { m_size = 0; }

private:
    V* m_heap = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    V m_inline[N]{};
};

// Elements of T handed out from 4096-byte pages. A freed element is only flagged; freed
// elements are gathered again once more than a page's worth of them has piled up, and
// the last free of the pool returns all its pages.
//
// Each element is followed by a 32-bit word: bit 0 set while the element is free, the
// other bits the number of its page in the pool. Through it a free marks the element in
// its page's bitmap of freed elements, so gathering visits only the pages that hold freed
// elements and, within them, only the freed elements.
template <class T>
class MCyclicMemoryPool : public IReleaseableMemory {
    static_assert(std::is_trivially_destructible_v<T>, "pool elements are dropped with their pages");

    struct Slot {
        T value;
        uint32_t freed; // bit 0: 1 free, 0 in use; bits 1..31: page number
    };
    static_assert(sizeof(Slot) <= m3dpages::PAGE_SIZE);

public:
    static constexpr uint32_t BLOCK_SIZE = uint32_t(m3dpages::PAGE_SIZE / sizeof(Slot));
    static constexpr uint32_t BITMAP_WORDS = (BLOCK_SIZE + 63) / 64;

    MCyclicMemoryPool() = default;
    MCyclicMemoryPool(const MCyclicMemoryPool&) = delete;
    MCyclicMemoryPool& operator=(const MCyclicMemoryPool&) = delete;
    ~MCyclicMemoryPool() { ReleaseMemory(false); }

    // A value-initialised element.
    T* Allocate()
    {
        const uint32_t n = m_liveCount++;
        Slot* s = nullptr;
        uint32_t page = 0;
        if (m_freeList) {
            s = PopFree(page);
        } else if (m_cursor < m_blockEnd) {
            s = m_cursor++;
            page = m_nextBlock - 1;
        } else if (m_nextBlock < m_blockCount) {
            page = m_nextBlock++;
            s = m_blocks[page];
            m_cursor = s + 1;
            m_blockEnd = s + BLOCK_SIZE;
        } else if (uint64_t(m_blockCount) * BLOCK_SIZE >= uint64_t(n) + BLOCK_SIZE + 1) {
            CollectFreed();
            s = PopFree(page);
        } else {
            try {
                // Room first, so that nothing below can fail half-way; a free never
                // allocates, as m_freedPages holds each page at most once.
                Grow(m_blocks, 1);
                Grow(m_pageFreed, 1);
                Grow(m_pageListed, 1);
                Grow(m_freedPages, 1);
                Grow(m_freedBits, BITMAP_WORDS);
                s = static_cast<Slot*>(m3dpages::AcquireZeroedPage());
            } catch (...) {
                --m_liveCount;
                throw;
            }
            page = m_blockCount;
            m_blocks.push_back(s);
            m_pageFreed.push_back(0);
            m_pageListed.push_back(0);
            m_freedBits.resize(m_freedBits.size() + BITMAP_WORDS, 0);
            ++m_nextBlock;
            ++m_blockCount;
            m_cursor = s + 1;
            m_blockEnd = s + BLOCK_SIZE;
        }
        s->freed = page << 1;
        return new (&s->value) T();
    }

    // `n` elements, the same ones and in the same order as `n` calls of Allocate would
    // give, each value-initialised and handed to fill(element, index) at once. Runs of
    // never-used slots of a page are taken together and written ahead of use, so that
    // building a long ring is not a call and a cache miss per element.
    template <class Fill>
    void AllocateMany(uint32_t n, Fill&& fill)
    {
        // How far ahead (bytes) the slots about to be written are fetched.
        constexpr size_t kWriteAhead = 1024;
        for (uint32_t k = 0; k < n;) {
            if (m_freeList || m_cursor >= m_blockEnd) {
                fill(Allocate(), k++);
                continue;
            }
            const uint32_t page = m_nextBlock - 1;
            const uint32_t run = std::min<uint32_t>(n - k, uint32_t(m_blockEnd - m_cursor));
            Slot* s = m_cursor;
            m_cursor += run;
            m_liveCount += run;
            for (const uint32_t end = k + run; k < end; ++k, ++s) {
                __builtin_prefetch(reinterpret_cast<const char*>(s) + kWriteAhead, 1);
                s->freed = page << 1;
                fill(new (&s->value) T(), k);
            }
        }
    }

    // Null and already freed elements are ignored.
    void Free(T* e)
    {
        if (!e)
            return;
        Slot* s = reinterpret_cast<Slot*>(e);
        if (s->freed & 1u)
            return;
        s->freed |= 1u;
        const uint32_t page = s->freed >> 1;
        const uint32_t at = uint32_t(s - m_blocks[page]);
        m_freedBits[size_t(page) * BITMAP_WORDS + at / 64] |= uint64_t(1) << (at % 64);
        if (m_pageFreed[page]++ == 0 && !m_pageListed[page]) {
            m_pageListed[page] = 1;
            m_freedPages.push_back(page);
        }
        if (--m_liveCount == 0)
            ReleaseMemory(false);
    }

    // Rebuilds the free list from every freed element, page by page in the order the pages
    // were taken and within a page in address order. Pages without freed elements are not
    // visited.
    void CollectFreed()
    {
        m_freeList = nullptr;
        if (m_blockCount == 0)
            return;
        std::sort(m_freedPages.begin(), m_freedPages.end());
        Slot* last = nullptr;
        size_t kept = 0;
        for (const uint32_t page : m_freedPages) {
            if (m_pageFreed[page] == 0) {
                m_pageListed[page] = 0;
                continue;
            }
            m_freedPages[kept++] = page;
            Slot* first = m_blocks[page];
            const uint64_t* bits = &m_freedBits[size_t(page) * BITMAP_WORDS];
            for (uint32_t w = 0; w < BITMAP_WORDS; ++w)
                for (uint64_t b = bits[w]; b != 0; b &= b - 1) {
                    Slot* s = first + w * 64 + uint32_t(__builtin_ctzll(b));
                    SetLink(s, nullptr);
                    if (last)
                        SetLink(last, s);
                    else
                        m_freeList = s;
                    last = s;
                }
        }
        m_freedPages.resize(kept);
    }

    void ReleaseMemory(bool onlyIfUnused) override
    {
        if (onlyIfUnused && m_liveCount != 0)
            return;
        if (!m_blocks.empty()) {
            for (size_t i = 0; i + 1 < m_blocks.size(); ++i)
                std::memcpy(static_cast<void*>(m_blocks[i]), &m_blocks[i + 1], sizeof(void*));
            void* none = nullptr;
            std::memcpy(static_cast<void*>(m_blocks.back()), &none, sizeof(void*));
            m3dpages::ReleasePages(m_blocks.front());
            m_blocks.clear();
        }
        m_pageFreed.clear();
        m_pageListed.clear();
        m_freedPages.clear();
        m_freedBits.clear();
        m_liveCount = m_blockCount = m_nextBlock = 0;
        m_cursor = m_blockEnd = m_freeList = nullptr;
    }

    uint32_t GetLiveCount() const { return m_liveCount; }
    uint32_t GetBlockCount() const { return m_blockCount; }

private:
    // Room for `perPage` entries of one more page, growing geometrically.
    template <class V>
    void Grow(V& v, size_t perPage)
    {
        const size_t need = (size_t(m_blockCount) + 1) * perPage;
        if (v.capacity() < need)
            v.reserve(std::max<size_t>(16 * perPage, 2 * need));
    }
    static Slot* Link(Slot* s)
    {
        Slot* next;
        std::memcpy(&next, static_cast<void*>(s), sizeof(next));
        return next;
    }
    static void SetLink(Slot* s, Slot* next) { std::memcpy(static_cast<void*>(s), &next, sizeof(next)); }
    Slot* PopFree(uint32_t& page)
    {
        Slot* s = m_freeList;
        m_freeList = Link(s);
        page = s->freed >> 1;
        --m_pageFreed[page];
        const uint32_t at = uint32_t(s - m_blocks[page]);
        m_freedBits[size_t(page) * BITMAP_WORDS + at / 64] &= ~(uint64_t(1) << (at % 64));
        return s;
    }

    // Room for a page in place: most contours never need a second one.
    MInlineFirstArray<Slot*, 1> m_blocks;
    // Per page: freed elements, their bitmap, and whether the page is on m_freedPages.
    MInlineFirstArray<uint32_t, 1> m_pageFreed;
    MInlineFirstArray<uint64_t, BITMAP_WORDS> m_freedBits;
    MInlineFirstArray<uint8_t, 1> m_pageListed;
    // Pages that received a free since they were last found without freed elements.
    MInlineFirstArray<uint32_t, 1> m_freedPages;
    Slot* m_cursor = nullptr;
    Slot* m_blockEnd = nullptr;
    Slot* m_freeList = nullptr;
    uint32_t m_liveCount = 0;
    uint32_t m_blockCount = 0;
    uint32_t m_nextBlock = 0;
};

// Two coordinates, a payload and a tag that travels with copies of the point.
template <class T, class D>
struct M3dBorderPoint {
    T x{};
    T y{};
    D data{};
    int32_t tag = 0;
    M3dBorderPoint* next = nullptr;
    M3dBorderPoint* previous = nullptr;
};

// A ring of points: `head` is the first, its `previous` the last.
template <class T, class D, class Point, class Contour>
class M3dBorderContourBase : public ISAXReference {
public:
    M3dBorderContourBase() = default;
    M3dBorderContourBase(const M3dBorderContourBase&) = delete;
    M3dBorderContourBase& operator=(const M3dBorderContourBase&) = delete;
    ~M3dBorderContourBase() override { Clear(); }

    virtual void DeleteAllPoints() { Clear(); }

    // Points held inside the contour before its pool takes a page.
    static constexpr uint32_t INLINE_POINTS = 8;

    Point* AddPoint(const D& data, T x, T y)
    {
        Point* p = NewPoint();
        p->x = x;
        p->y = y;
        p->data = data;
        LinkAtEnd(p);
        return p;
    }
    Point* AddPointAsHead(const D& data, T x, T y)
    {
        Point* p = AddPoint(data, x, y);
        head = p;
        return p;
    }
    // A copy of `source` (coordinates, payload, tag) linked right after `after`.
    Point* InsertPointAfter(const Point& source, Point* after)
    {
        Point* p = NewPoint();
        p->x = source.x;
        p->y = source.y;
        p->data = source.data;
        p->tag = source.tag;
        if (!after) {
            LinkAtEnd(p);
            return p;
        }
        p->previous = after;
        p->next = after->next;
        after->next = p;
        Next(p)->previous = p;
        ++pointCount;
        return p;
    }
    // A copy of `source` at the end of the ring.
    Point* AppendCopy(const Point& source)
    {
        return InsertPointAfter(source, head ? Previous(head) : nullptr);
    }
    void RemovePoint(Point* p)
    {
        if (!p || pointCount == 0)
            return;
        if (pointCount == 1) {
            head = nullptr;
        } else {
            p->previous->next = p->next;
            p->next->previous = p->previous;
            if (p == head)
                head = Next(p);
        }
        --pointCount;
        FreePoint(p);
    }
    // Trapezoid sum: positive for a ring running clockwise in the x-y plane.
    double GetArea() const
    {
        double sum = 0;
        const Point* a = head;
        for (uint32_t i = 0; i < pointCount; ++i, a = Next(a)) {
            const Point* b = Next(a);
            if (b->x != a->x)
                sum += (double(b->y) + double(a->y)) * (double(b->x) - double(a->x)) * 0.5;
        }
        return sum;
    }
    // 0 on the ring, 1 inside, 2 outside (also for an empty ring), by the crossings of a
    // ray towards smaller x; each edge counts at its lower end only, so a ray through a
    // point crosses once.
    int ContainsPoint(double x, double y) const
    {
        if (!head || pointCount == 0)
            return 2;
        uint32_t crossings = 0;
        const Point* p = head;
        for (uint32_t i = 0; i < pointCount; ++i, p = Next(p)) {
            const Point* q = Next(p);
            const double px = double(p->x), py = double(p->y), qx = double(q->x), qy = double(q->y);
            if (x == px && y == py)
                return 0;
            if (py == y && qy == y) {
                if ((x - qx) * (x - px) <= 0)
                    return 0;
                continue;
            }
            if ((qy <= y && y < py) || (py <= y && y < qy)) {
                const double f = px + (y - py) * (qx - px) / (qy - py);
                if (x == f)
                    return 0;
                if (x > f)
                    ++crossings;
            }
        }
        return crossings % 2 == 1 ? 1 : 2;
    }
    void Reverse()
    {
        Point* p = head;
        for (uint32_t i = 0; i < pointCount; ++i) {
            Point* n = Next(p);
            std::swap(p->next, p->previous);
            p = n;
        }
        if (!closed && head)
            head = Next(head);
    }
    void CopyFrom(const M3dBorderContourBase& source)
    {
        if (&source == this)
            return;
        DeleteAllPoints();
        const Point* p = source.head;
        for (uint32_t i = 0; i < source.pointCount; ++i, p = Next(p))
            AppendCopy(*p);
        closed = source.closed;
        outer = source.outer;
        group = source.group;
        spare = source.spare;
        userValue = source.userValue;
    }

    static Point* Next(const Point* p) { return static_cast<Point*>(p->next); }
    static Point* Previous(const Point* p) { return static_cast<Point*>(p->previous); }

    Point* head = nullptr;
    uint32_t pointCount = 0;
    uint8_t closed = 1;
    uint8_t outer = 1;
    uint8_t group = 0;
    uint8_t spare = 0;
    int32_t userValue = 0;
    Contour* next = nullptr;
    Contour* previous = nullptr;
    MCyclicMemoryPool<Point> pool;

private:
    static_assert(INLINE_POINTS <= 32);

    // A value-initialised point: a free place inside the contour first, else from the pool.
    Point* NewPoint()
    {
        const uint32_t freePlaces = ~m_inlineUsed & ((uint64_t(1) << INLINE_POINTS) - 1);
        if (freePlaces == 0)
            return pool.Allocate();
        const uint32_t i = uint32_t(__builtin_ctz(freePlaces));
        m_inlineUsed |= 1u << i;
        return new (m_inlinePoints + i * sizeof(Point)) Point();
    }
    void FreePoint(Point* p)
    {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(m_inlinePoints);
        if (offset < sizeof(m_inlinePoints))
            m_inlineUsed &= ~(1u << (offset / sizeof(Point)));
        else
            pool.Free(p);
    }
    void LinkAtEnd(Point* p)
    {
        if (!head) {
            p->next = p->previous = p;
            head = p;
        } else {
            p->previous = head->previous;
            p->next = head;
            head->previous->next = p;
            head->previous = p;
        }
        ++pointCount;
    }
    void Clear()
    {
        // Bounded by the count, so a damaged ring cannot keep the loop going.
        while (pointCount != 0 && head)
            RemovePoint(head);
        head = nullptr;
        pointCount = 0;
        m_inlineUsed = 0;
        pool.ReleaseMemory(false);
    }

    // Bit i set while place i of m_inlinePoints holds a point.
    uint32_t m_inlineUsed = 0;
    alignas(Point) unsigned char m_inlinePoints[INLINE_POINTS * sizeof(Point)];
};

template <class T, class D, class Point>
class M3dBorderContour : public M3dBorderContourBase<T, D, Point, M3dBorderContour<T, D, Point>> {};

// An ordered list of owned contours.
template <class T, class D, class Contour>
class M3dBorder {
public:
    using ContourType = Contour;

    M3dBorder() = default;
    M3dBorder(const M3dBorder&) = delete;
    M3dBorder& operator=(const M3dBorder&) = delete;
    virtual ~M3dBorder() { DeleteAllContours(); }

    // A new empty contour that is in no list; null when memory runs out.
    virtual Contour* NewContour() { return new (std::nothrow) Contour(); }

    // A new contour at the end of the list (std::bad_alloc when none can be made).
    Contour* AddContour()
    {
        Contour* c = NewContour();
        if (!c)
            throw std::bad_alloc();
        AppendContour(c);
        return c;
    }
    // Links a contour that is in no list at the end.
    void AppendContour(Contour* c)
    {
        c->next = nullptr;
        c->previous = tail;
        if (tail)
            tail->next = c;
        else
            head = c;
        tail = c;
        ++contourCount;
    }
    // Unlinks a contour known to be in this list.
    void UnlinkContour(Contour* c)
    {
        if (c->previous)
            c->previous->next = c->next;
        else
            head = c->next;
        if (c->next)
            c->next->previous = c->previous;
        else
            tail = c->previous;
        c->next = c->previous = nullptr;
        --contourCount;
    }
    bool ContainsContour(const Contour* c) const
    {
        for (const Contour* x = head; x; x = x->next)
            if (x == c)
                return true;
        return false;
    }
    // Unlinks the contour when it is in the list. When asked, deletes it if it was found
    // or is in no list at all; a contour linked into another border is left to it.
    void RemoveContour(Contour* c, bool deleteIt)
    {
        if (!c)
            return;
        const bool found = ContainsContour(c);
        if (found)
            UnlinkContour(c);
        if (deleteIt && (found || (!c->next && !c->previous)))
            delete c;
    }
    void DeleteAllContours()
    {
        while (head) {
            Contour* c = head;
            UnlinkContour(c);
            delete c;
        }
        contourCount = 0;
        tail = nullptr;
    }
    void CopyFrom(const M3dBorder& source)
    {
        if (&source == this)
            return;
        DeleteAllContours();
        for (const Contour* c = source.head; c; c = c->next)
            AddContour()->CopyFrom(*c);
    }
    double GetArea() const
    {
        double sum = 0;
        for (const Contour* c = head; c; c = c->next)
            sum += c->GetArea();
        return sum;
    }
    void MarkOuterContours()
    {
        for (Contour* c = head; c; c = c->next)
            c->outer = c->GetArea() >= 0 ? 1 : 0;
    }
    // Turns every contour whose direction disagrees with its `outer` flag: an outer one with
    // a negative trapezoid sum, a hole with a sum of zero or more.
    void OrientContours()
    {
        for (Contour* c = head; c; c = c->next) {
            const double area = c->GetArea();
            if (c->outer ? area < 0 : area >= 0)
                c->Reverse();
        }
    }

    Contour* head = nullptr;
    Contour* tail = nullptr;
    uint32_t contourCount = 0;
};

// Empties `destination` and gives it a copy of every point of `source` (coordinates,
// payload, tag, in ring order) and its flags; returns `destination`.
template <class T, class D, class Point, class Contour>
M3dBorderContourBase<T, D, Point, Contour>& CopyContour(const M3dBorderContourBase<T, D, Point, Contour>& source,
                                                        M3dBorderContourBase<T, D, Point, Contour>& destination)
{
    destination.CopyFrom(source);
    return destination;
}

// Empties `destination` and appends, in order, a contour made by its own factory for every
// contour of `source`; returns `destination`.
template <class T, class D, class Contour>
M3dBorder<T, D, Contour>& CopyBorder(M3dBorder<T, D, Contour>& destination, const M3dBorder<T, D, Contour>& source)
{
    destination.CopyFrom(source);
    return destination;
}
