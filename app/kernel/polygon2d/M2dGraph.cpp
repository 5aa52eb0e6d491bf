#include "kernel/polygon2d/M2dGraph.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>
#include "kernel/polygon2d/M2dRadixSort.h"

namespace {

// Owned payloads alive in the process. While there are none, a graph's end need not visit
// its lines to free any: most graphs never own one, and that walk misses the cache on
// every line of a large graph.
std::atomic<size_t> g_ownedPayloads{0};

} // namespace

// Line arrays of points in size classes of 2, 4, ... 32 entries, carved from pages of the
// shared page list; larger arrays come from the heap. Most points hold two or four lines,
// so the common arrays never reach the system allocator.
class M2dGraph::LineArrayPool {
public:
    static constexpr uint32_t MAX_POOLED = 32;
    static constexpr uint32_t CLASSES = MAX_POOLED / 2;

    LineArrayPool() = default;
    LineArrayPool(const LineArrayPool&) = delete;
    LineArrayPool& operator=(const LineArrayPool&) = delete;
    ~LineArrayPool() { ReleaseAll(); }

    M2dGraphLine** Allocate(uint32_t capacity)
    {
        if (capacity > MAX_POOLED) {
            M2dGraphLine** block = new M2dGraphLine*[capacity];
            ++m_heapArrays;
            return block;
        }
        const uint32_t c = capacity / 2 - 1;
        if (void* f = m_free[c]) {
            std::memcpy(&m_free[c], f, sizeof(void*));
            return static_cast<M2dGraphLine**>(f);
        }
        const size_t bytes = size_t(capacity) * sizeof(M2dGraphLine*);
        if (m_left < bytes) {
            void* page = m3dpages::AcquireZeroedPage();
            std::memcpy(page, &m_pages, sizeof(void*));
            m_pages = page;
            m_cursor = static_cast<char*>(page) + sizeof(void*);
            m_left = m3dpages::PAGE_SIZE - sizeof(void*);
        }
        void* block = m_cursor;
        m_cursor += bytes;
        m_left -= bytes;
        return static_cast<M2dGraphLine**>(block);
    }
    void Free(M2dGraphLine** block, uint32_t capacity)
    {
        if (!block)
            return;
        if (capacity > MAX_POOLED) {
            delete[] block;
            --m_heapArrays;
            return;
        }
        const uint32_t c = capacity / 2 - 1;
        std::memcpy(static_cast<void*>(block), &m_free[c], sizeof(void*));
        m_free[c] = block;
    }
    // Every pooled array goes at once; callers drop their pointers first.
    void ReleaseAll()
    {
        if (m_pages)
            m3dpages::ReleasePages(m_pages);
        m_pages = nullptr;
        m_cursor = nullptr;
        m_left = 0;
        std::fill(std::begin(m_free), std::end(m_free), nullptr);
    }

    // Arrays taken from the heap and not yet given back.
    size_t HeapArrays() const { return m_heapArrays; }

private:
    void* m_free[CLASSES] = {};
    size_t m_heapArrays = 0;
    void* m_pages = nullptr;
    char* m_cursor = nullptr;
    size_t m_left = 0;
};

namespace {

int ComparePointNodes(const M2dGraphPoint* data, const SLIST_ELEMENT<M2dGraphPoint>* node)
{
    return CompareGraphPoints(*data, node->value);
}

// A new point's value: the position alone (no id, lines or marks), a zero denominator read as 1.
M2dGraphPoint StoredPosition(const M2dGraphPoint& position)
{
    M2dGraphPoint value{};
    value.x = position.x;
    value.y = position.y;
    value.fx = position.fx;
    value.fy = position.fy;
    value.d = position.d == 0 ? 1 : position.d;
    return value;
}

uint32_t EvenCapacity(uint32_t count)
{
    return (count + 1) & ~1u;
}

} // namespace

// ---- lists bound to the graph ----

M2dGraph::MPointList::Node* M2dGraph::MPointList::NewNode()
{
    if (!graph)
        return S_LIST::NewNode();
    return graph->m_pointPool.Allocate();
}

void M2dGraph::MPointList::DeleteNode(Node* node)
{
    if (!graph) {
        S_LIST::DeleteNode(node);
        return;
    }
    M2dGraphPoint& p = node->value;
    graph->m_seenExact = false;
    graph->masks.pointContainer.SetElement(p.id, nullptr);
    graph->masks.pointContainer.ReleaseIndex(p.id);
    graph->FreePointLines(&p);
    graph->m_pointPool.Free(node);
}

M2dGraph::MLineList::~MLineList()
{
    // The base destructor would free pool nodes with `delete`.
    Clear();
}

M2dGraph::MLineList::Node* M2dGraph::MLineList::NewNode()
{
    ++edits;
    if (!graph)
        return D_LIST::NewNode();
    Node* node = graph->m_linePool.Allocate();
    M2dGraphLine& l = node->value;
    l.id = graph->masks.lineContainer.TakeIndex();
    graph->masks.lineContainer.SetElement(l.id, &l);
    graph->OnLineCreated(&l);
    return node;
}

void M2dGraph::MLineList::DeleteNode(Node* node)
{
    ++edits;
    M2dGraphLine& l = node->value;
    if (!graph) {
        if (l.OwnsPayload())
            FreeOwnedPayload(l.payload);
        D_LIST::DeleteNode(node);
        return;
    }
    graph->masks.lineContainer.SetElement(l.id, nullptr);
    graph->masks.lineContainer.ReleaseIndex(l.id);
    graph->OnLineDestroyed(&l);
    graph->m_linePool.Free(node);
}

M2dGraphLine* M2dGraph::MLineList::AddLine(M2dGraphPoint* to, M2dGraphPoint* from, bool marked)
{
    if (from == to)
        return nullptr;
    Node* node = NewNode();
    if (!node)
        throw std::bad_alloc();
    LinkTail(node);
    M2dGraphLine& l = node->value;
    l.start = from;
    l.end = to;
    l.flags = marked ? M2dGraphLine::MARKED : 0;
    l.parent = &l;
    if (graph) {
        l.serial = graph->nextSerial++;
        if (registers) {
            graph->AddLineToPoint(from, &l);
            graph->AddLineToPoint(to, &l);
        }
    }
    return &l;
}

void M2dGraph::MLineList::DeleteLine(M2dGraphLine* line)
{
    if (!line)
        return;
    Node* node = Node::FromValue(line);
    const bool detached = (line->state & M2dGraphLine::DETACHED) != 0;
    if (Remove(node) != 0)
        return;
    if (registers && graph && !detached) {
        graph->RemoveLineFromPoint(line->start, line);
        graph->RemoveLineFromPoint(line->end, line);
    }
    DeleteNode(node);
}

void M2dGraph::MLineList::DeleteAll()
{
    while (head)
        DeleteLine(&head->value);
    Clear();
}

// ---- masks ----

bool M2dGraph::MDataMaskOwner::RegisterMask(IDataMask* mask)
{
    if (dynamic_cast<MDataMaskBase<M2dGraphPoint>*>(mask)) {
        pointContainer.Accept(mask);
        return true;
    }
    if (dynamic_cast<MDataMaskBase<M2dGraphLine>*>(mask)) {
        lineContainer.Accept(mask);
        return true;
    }
    return false;
}

void M2dGraph::MDataMaskOwner::UnregisterMask(IDataMask* mask)
{
    if (!lineContainer.Drop(mask))
        pointContainer.Drop(mask);
}

// ---- the graph ----

M2dGraph::M2dGraph() : points(this), lines(this, true), m_arrays(new LineArrayPool())
{
    points.EnableSortedIndex(&ComparePointNodes);
}

M2dGraph::~M2dGraph()
{
    // Nothing outlives the graph, so its elements need no one-by-one release: payloads
    // and heap arrays are freed, the pooled memory goes back page by page.
    DiscardLines(lines);
    if (m_arrays->HeapArrays() != 0)
        for (PointNode* n = points.head; n; n = n->next)
            if (n->value.lineCount > LineArrayPool::MAX_POOLED)
                FreePointLines(&n->value);
    points.head = points.current = points.tail = nullptr;
    points.count = 0;
    points.bucketIndex.reset();
    points.compare = nullptr;
    m_linePool.ReleaseMemory(false);
    m_pointPool.ReleaseMemory(false);
    delete m_arrays;
    m_arrays = nullptr;
}

void M2dGraph::DiscardLines(MLineList& list)
{
    if (g_ownedPayloads.load(std::memory_order_relaxed) != 0)
        for (LineNode* n = list.head; n; n = n->next)
            if (n->value.OwnsPayload())
                FreeOwnedPayload(n->value.payload);
    list.head = list.current = list.tail = nullptr;
    list.count = 0;
    list.bucketIndex.reset();
    list.compare = nullptr;
}

void M2dGraph::Clear()
{
    // The points go too, so the lines need not leave their arrays one by one.
    lines.Clear();
    points.Clear();
    points.EnableSortedIndex(&ComparePointNodes);
    m_arrays->ReleaseAll();
    m_pointsWithLines = 0;
    nextSerial = 1;
    boundsValid = false;
    m_seenMinX = m_seenMinY = INT32_MAX;
    m_seenMaxX = m_seenMaxY = INT32_MIN;
    m_seenCount = 0;
    m_seenExact = true;
}

void M2dGraph::NotePoint(const M2dGraphPoint& p)
{
    m_seenMinX = std::min(m_seenMinX, p.x);
    m_seenMaxX = std::max(m_seenMaxX, p.x);
    m_seenMinY = std::min(m_seenMinY, p.y);
    m_seenMaxY = std::max(m_seenMaxY, p.y);
    ++m_seenCount;
}

M2dGraphPoint* M2dGraph::AddPoint(const M2dGraphPoint& position)
{
    boundsValid = false;
    const M2dGraphPoint value = StoredPosition(position);
    const int32_t before = points.count;
    PointNode* node = points.InsertSorted(value);
    if (!node)
        throw std::bad_alloc();
    M2dGraphPoint* p = &node->value;
    if (points.count != before) {
        p->id = masks.pointContainer.TakeIndex();
        masks.pointContainer.SetElement(p->id, p);
        NotePoint(*p);
    }
    return p;
}

M2dGraphPoint* M2dGraph::AddPointInOrder(const M2dGraphPoint& position, PointCursor& cursor)
{
    const M2dGraphPoint value = StoredPosition(position);
    // Not after the first point or equal to the last one: the plain insertion touches
    // only the list's ends.
    SortedBucketIndex* index = points.bucketIndex.get();
    if (!points.head || !index || CompareGraphPoints(value, static_cast<PointNode*>(index->First().key)->value) <= 0) {
        cursor.key = nullptr;
        return AddPoint(value);
    }
    const int atEnd = CompareGraphPoints(value, static_cast<PointNode*>(index->End().key)->value);
    if (atEnd == 0) {
        cursor.key = nullptr;
        return AddPoint(value);
    }
    boundsValid = false;
    const auto newPoint = [&](PointNode* after) {
        PointNode* node = points.NewNode();
        if (!node)
            throw std::bad_alloc();
        node->value = value;
        points.LinkAfter(after, node);
        M2dGraphPoint* p = &node->value;
        p->id = masks.pointContainer.TakeIndex();
        masks.pointContainer.SetElement(p->id, p);
        NotePoint(*p);
        return node;
    };
    if (atEnd > 0) {
        // After the last point, as the sorted insertion appends (sorted input mostly does).
        PointNode* node = newPoint(points.tail);
        index->End().key = node;
        const SortedBucketIndex::Pos last = index->LastPos();
        ++index->At(last).count;
        index->Rebalance(last, &dlist_detail::NextOf<PointNode>);
        cursor.key = nullptr;
        return &node->value;
    }
    const auto keyOf = [&](SortedBucketIndex::Pos p) { return static_cast<PointNode*>(index->At(p).key); };
    SortedBucketIndex::Pos pos;
    PointNode* previous = nullptr;
    if (cursor.key) {
        // The previous point's bucket is not after this point: move on over the keys.
        pos = cursor.pos;
        previous = static_cast<PointNode*>(cursor.node);
        for (SortedBucketIndex::Pos q = pos; index->Next(q);) {
            const int r = CompareGraphPoints(value, keyOf(q)->value);
            if (r < 0)
                break;
            pos = q;
            previous = nullptr;
            if (r == 0) {
                cursor.pos = pos;
                cursor.node = keyOf(pos);
                return &keyOf(pos)->value;
            }
        }
    } else {
        bool equal = false;
        pos = index->Search([&](void* key) { return CompareGraphPoints(value, static_cast<PointNode*>(key)->value); },
                            equal);
        if (equal) {
            cursor.pos = pos;
            cursor.key = keyOf(pos);
            cursor.node = cursor.key;
            return &keyOf(pos)->value;
        }
    }
    PointNode* after = keyOf(pos);
    if (CompareGraphPoints(value, after->value) == 0) {
        cursor.pos = pos;
        cursor.key = after;
        cursor.node = after;
        return &after->value;
    }
    // Still in the previous point's bucket: the walk goes on from that point rather than
    // from the bucket's first one (the same place is found, fewer nodes are read).
    if (previous && previous != after && CompareGraphPoints(value, previous->value) > 0)
        after = previous;
    for (PointNode* n = after->next; n; n = n->next) {
        const int r = CompareGraphPoints(value, n->value);
        if (r == 0) {
            points.current = n;
            cursor.pos = pos;
            cursor.key = keyOf(pos);
            cursor.node = n;
            return &n->value;
        }
        if (r < 0)
            break;
        after = n;
    }
    PointNode* node = newPoint(after);
    ++index->At(pos).count;
    const int32_t buckets = index->GetBucketCount();
    PointNode* key = keyOf(pos);
    index->Rebalance(pos, &dlist_detail::NextOf<PointNode>);
    // A split may move the bucket's slot: the next point searches again.
    cursor.pos = pos;
    cursor.key = index->GetBucketCount() == buckets ? key : nullptr;
    cursor.node = node;
    return &node->value;
}

M2dGraphPoint* M2dGraph::AddPoint(int32_t x, int32_t y)
{
    templatePoint.x = x;
    templatePoint.y = y;
    templatePoint.fx = templatePoint.fy = 0;
    templatePoint.d = 1;
    return AddPoint(templatePoint);
}

bool M2dGraph::Validate()
{
    return true;
}

void M2dGraph::OnLineCreated(M2dGraphLine*) {}

void M2dGraph::OnLineDestroyed(M2dGraphLine* line)
{
    if (line->OwnsPayload())
        FreeOwnedPayload(line->payload);
    line->flags &= uint8_t(~M2dGraphLine::OWNERSHIP_BITS);
    line->payload = nullptr;
}

void M2dGraph::OnLineSplitAt(M2dGraphPoint*, M2dGraphPoint*, M2dGraphPoint*) {}

void* M2dGraph::NewOwnedPayload(const void* words)
{
    void** copy = new void*[2];
    std::memcpy(static_cast<void*>(copy), words, 2 * sizeof(void*));
    g_ownedPayloads.fetch_add(1, std::memory_order_relaxed);
    return copy;
}

void M2dGraph::FreeOwnedPayload(void* payload)
{
    delete[] static_cast<void**>(payload);
    g_ownedPayloads.fetch_sub(1, std::memory_order_relaxed);
}

void M2dGraph::CopyLineAttributes(const M2dGraphLine* line, M2dGraphLine* piece)
{
    piece->winding = line->winding;
    piece->flags = line->flags;
    piece->state = line->state;
    piece->payload = line->OwnsPayload() ? NewOwnedPayload(line->payload) : line->payload;
    piece->serial = line->serial;
    masks.lineContainer.CopyElement(line->id, piece->id);
}

void M2dGraph::AddLineToPoint(M2dGraphPoint* point, M2dGraphLine* line)
{
    const uint32_t n = point->lineCount;
    if (n == 0)
        ++m_pointsWithLines;
    if ((n & 1u) == 0) {
        M2dGraphLine** grown = m_arrays->Allocate(n + 2);
        if (n)
            std::memcpy(static_cast<void*>(grown), point->lines, n * sizeof(M2dGraphLine*));
        m_arrays->Free(point->lines, n);
        point->lines = grown;
    }
    point->lines[n] = line;
    point->lineCount = n + 1;
}

void M2dGraph::AppendLinesToPoint(M2dGraphPoint* point, M2dGraphLine* const* added, uint32_t count)
{
    const uint32_t n = point->lineCount, total = n + count;
    if (count == 0)
        return;
    if (n == 0)
        ++m_pointsWithLines;
    if (n == 0 || EvenCapacity(total) != EvenCapacity(n)) {
        M2dGraphLine** grown = m_arrays->Allocate(EvenCapacity(total));
        if (n)
            std::memcpy(static_cast<void*>(grown), point->lines, n * sizeof(M2dGraphLine*));
        m_arrays->Free(point->lines, EvenCapacity(n));
        point->lines = grown;
    }
    std::memcpy(static_cast<void*>(point->lines + n), added, count * sizeof(M2dGraphLine*));
    point->lineCount = total;
}

void M2dGraph::RemoveLineFromPoint(M2dGraphPoint* point, M2dGraphLine* line)
{
    const uint32_t n = point->lineCount;
    uint32_t at = 0;
    while (at < n && point->lines[at] != line)
        ++at;
    if (at == n)
        return;
    const uint32_t left = n - 1;
    if (left == 0)
        --m_pointsWithLines;
    if ((left & 1u) == 0) {
        // Shrinks to exactly the remaining count (nothing at 0).
        M2dGraphLine** shrunk = left ? m_arrays->Allocate(left) : nullptr;
        if (left) {
            std::memcpy(static_cast<void*>(shrunk), point->lines, at * sizeof(M2dGraphLine*));
            std::memcpy(static_cast<void*>(shrunk + at), point->lines + at + 1,
                        (left - at) * sizeof(M2dGraphLine*));
        }
        m_arrays->Free(point->lines, EvenCapacity(n));
        point->lines = shrunk;
    } else {
        std::memmove(static_cast<void*>(point->lines + at), point->lines + at + 1,
                     (left - at) * sizeof(M2dGraphLine*));
    }
    point->lineCount = left;
}

void M2dGraph::DropDetachedLines(M2dGraphPoint* point)
{
    const uint32_t n = point->lineCount;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (!(point->lines[i]->state & M2dGraphLine::DETACHED))
            point->lines[kept++] = point->lines[i];
    if (kept == n)
        return;
    if (kept == 0)
        --m_pointsWithLines;
    if (EvenCapacity(kept) != EvenCapacity(n)) {
        M2dGraphLine** shrunk = kept ? m_arrays->Allocate(EvenCapacity(kept)) : nullptr;
        if (kept)
            std::memcpy(static_cast<void*>(shrunk), point->lines, kept * sizeof(M2dGraphLine*));
        m_arrays->Free(point->lines, EvenCapacity(n));
        point->lines = shrunk;
    }
    point->lineCount = kept;
}

void M2dGraph::FreePointLines(M2dGraphPoint* point)
{
    if (point->lineCount != 0)
        --m_pointsWithLines;
    if (m_arrays)
        m_arrays->Free(point->lines, EvenCapacity(point->lineCount));
    point->lines = nullptr;
    point->lineCount = 0;
}

void M2dGraph::ReplaceLineOfPoint(M2dGraphPoint* point, M2dGraphLine* oldLine, M2dGraphLine* newLine)
{
    for (uint32_t i = 0; i < point->lineCount; ++i)
        if (point->lines[i] == oldLine) {
            point->lines[i] = newLine;
            return;
        }
}

void M2dGraph::ComputeBounds()
{
    // Points only ever added since the last count: their box is already known.
    if (!m_seenExact || m_seenCount != points.count) {
        m_seenMinX = m_seenMinY = INT32_MAX;
        m_seenMaxX = m_seenMaxY = INT32_MIN;
        for (PointNode* n = points.head; n; n = n->next) {
            const M2dGraphPoint& p = n->value;
            m_seenMinX = std::min(m_seenMinX, p.x);
            m_seenMaxX = std::max(m_seenMaxX, p.x);
            m_seenMinY = std::min(m_seenMinY, p.y);
            m_seenMaxY = std::max(m_seenMaxY, p.y);
        }
        m_seenCount = points.count;
        m_seenExact = true;
    }
    minX = m_seenMinX;
    maxX = m_seenMaxX;
    minY = m_seenMinY;
    maxY = m_seenMaxY;
    boundsValid = true;
}

void M2dGraph::SplitLine(M2dGraphPoint* point, M2dGraphLine* line)
{
    if (!point || !line || point == line->start || point == line->end)
        return;
    M2dGraphPoint* oldEnd = line->end;
    M2dGraphLine* piece = lines.AddLine(oldEnd, point, false);
    CopyLineAttributes(line, piece);
    RemoveLineFromPoint(oldEnd, line);
    line->end = point;
    AddLineToPoint(point, line);
}

void M2dGraph::SplitLine(const std::vector<M2dGraphPoint*>& cuts, M2dGraphLine* line)
{
    // Each cut works on the piece the previous one left at the end.
    M2dGraphLine* piece = line;
    for (M2dGraphPoint* p : cuts) {
        if (p == piece->start || p == piece->end)
            continue;
        SplitLine(p, piece);
        piece = &lines.tail->value;
    }
}

uint32_t M2dGraph::SubdivisionCount(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t maxLength)
{
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > double(maxLength)))
        return 1;
    // Each end of a piece may lie up to a cell's diagonal off the exact division.
    const double room = std::max(1.0, double(maxLength) - 3);
    return uint32_t(std::min(std::ceil(len / room), std::max(1.0, std::floor(len))));
}

void M2dGraph::SubdivisionPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t j, uint32_t n, int32_t& x,
                                int32_t& y)
{
    using i128 = __int128;
    // Measured from the lesser end, so that a line and its opposite are cut alike.
    if (x1 < x0 || (x1 == x0 && y1 < y0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        j = n - j;
    }
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    // The lattice cell holding the exact point a + d j / n ...
    const auto floorDivide = [](i128 num, i128 den) {
        const i128 q = num / den;
        return q * den > num ? q - 1 : q;
    };
    const int64_t cx = int64_t(floorDivide(i128(dx) * j, n)), cy = int64_t(floorDivide(i128(dy) * j, n));
    // ... and the one of its corners nearest to the line (the left one of two as near): the
    // corners' distances from the line differ by at most a unit, so that one lies within
    // half a unit.
    i128 best = 0;
    for (int k = 0; k < 4; ++k) {
        const int64_t ux = cx + (k & 1), uy = cy + (k >> 1);
        const i128 cross = i128(ux) * dy - i128(uy) * dx; // negative: left of the line
        const i128 size = cross < 0 ? -2 * cross : 2 * cross + 1;
        if (k == 0 || size < best) {
            best = size;
            x = int32_t(x0 + ux);
            y = int32_t(y0 + uy);
        }
    }
}

void M2dGraph::SubdivideLongLines(int32_t maxLength)
{
    // In rounds over the list as it stands: the cut points of every long line are measured
    // first and entered at once in point order, each found by moving on from the last one
    // instead of by a search; then the lines are cut in list order. The pieces go to the
    // list's end, where the next round looks at them (they are short enough to pass).
    constexpr int PREFETCH_DISTANCE = 8;
    struct LongLine {
        M2dGraphLine* line;
        size_t first; // its cut points in `positions`, in order along the line
        uint32_t count;
    };
    std::vector<LongLine> longLines;
    std::vector<M2dGraphPoint> positions;
    std::vector<std::pair<uint64_t, uint32_t>> order;
    std::vector<M2dGraphPoint*> entered, cuts;
    for (LineNode* from = lines.head; from;) {
        LineNode* const last = lines.tail;
        longLines.clear();
        positions.clear();
        // The end points of lines in list order lie anywhere: fetched a few lines ahead.
        LineNode* ahead = from;
        for (int k = 0; ahead && ahead != last && k < PREFETCH_DISTANCE; ++k)
            ahead = ahead->next;
        for (LineNode* n = from;; n = n->next) {
            if (ahead) {
                __builtin_prefetch(ahead->value.start);
                __builtin_prefetch(ahead->value.end);
                ahead = ahead == last ? nullptr : ahead->next;
            }
            const M2dGraphLine* l = &n->value;
            // No longer than |dx| + |dy|: most lines need no square root to be let through.
            if (std::abs(int64_t(l->end->x) - l->start->x) + std::abs(int64_t(l->end->y) - l->start->y) > maxLength) {
                const int32_t x0 = l->start->x, y0 = l->start->y, x1 = l->end->x, y1 = l->end->y;
                const uint32_t pieces = SubdivisionCount(x0, y0, x1, y1, maxLength);
                if (pieces >= 2) {
                    // Every cut point is measured on the whole line.
                    longLines.push_back({&n->value, positions.size(), pieces - 1});
                    for (uint32_t j = 1; j < pieces; ++j) {
                        M2dGraphPoint p;
                        SubdivisionPoint(x0, y0, x1, y1, j, pieces, p.x, p.y);
                        positions.push_back(p);
                    }
                }
            }
            if (n == last)
                break;
        }
        if (longLines.empty())
            return;
        order.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            order[i] = {(uint64_t(uint32_t(positions[i].x) ^ 0x80000000u) << 32) |
                            uint64_t(uint32_t(positions[i].y) ^ 0x80000000u),
                        uint32_t(i)};
        RadixSortByKey(order, [](const std::pair<uint64_t, uint32_t>& o) { return o.first; });
        entered.resize(positions.size());
        PointCursor cursor;
        M2dGraphPoint* point = nullptr;
        for (size_t k = 0; k < order.size(); ++k) {
            if (k == 0 || order[k].first != order[k - 1].first)
                point = AddPointInOrder(positions[order[k].second], cursor);
            entered[order[k].second] = point;
        }
        for (const LongLine& longLine : longLines) {
            M2dGraphLine* l = longLine.line;
            cuts.clear();
            for (uint32_t j = 0; j < longLine.count; ++j) {
                M2dGraphPoint* m = entered[longLine.first + j];
                if (m != l->start && m != l->end && (cuts.empty() || cuts.back() != m))
                    cuts.push_back(m);
            }
            SplitLine(cuts, l);
        }
        from = last->next;
    }
}
