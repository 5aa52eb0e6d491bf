#pragma once
// A spatial index over the edges p -> p->next of rings of 2D points, for the crossing
// tests of ear clipping and hole bridging. Points are kept in the order given, eight to a
// leaf, under a binary tree of boxes; a query visits only the leaves whose box the
// segment can touch and hands the live points there to the caller, who applies the exact
// test. A box always holds every edge it stands for, so a query never misses one: an
// appended edge widens its leaf's box, and a removed edge or one whose end moved has its
// leaf's box made anew, so boxes also shrink again (after a cut ear, whose moved edge
// ends inside the leaf that lost one, only every few cuts).
//
// A leaf also keeps a rectangle turned along the run of its edges (from its first point
// to its last). A comb of long parallel edges lying at a slant, as a jagged outline has
// them, fills upright boxes almost wholly with empty corners, so that a diagonal along
// the comb met the leaves of a fixed share of the ring; the turned rectangle is as thin
// as the leaf's part of the comb, and the query meets a few.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace polygon2d_detail {

// Point address -> position, open addressing; erased entries keep their place. Key and
// value side by side: a lookup touches one cache line.
class PointerSlots {
public:
    void Reset(size_t expected)
    {
        size_t cap = 16;
        while (cap < 2 * expected + 2)
            cap *= 2;
        m_slots.assign(cap, Slot{});
        m_used = 0;
    }
    void Put(const void* key, uint32_t value)
    {
        if (2 * (m_used + 1) > m_slots.size())
            Rehash(std::max<size_t>(16, 2 * m_slots.size()));
        // The key may stand behind an erased entry: look on to the end of its run before
        // reusing the first erased place, or it would be held twice.
        size_t i = Home(key), reuse = SIZE_MAX;
        for (; m_slots[i].key && m_slots[i].key != key; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].key == Erased() && reuse == SIZE_MAX)
                reuse = i;
        if (m_slots[i].key == key) {
            m_slots[i].value = value;
            return;
        }
        if (reuse != SIZE_MAX)
            i = reuse; // an erased place still counts as used
        else
            ++m_used;
        m_slots[i] = {key, value};
    }
    bool Find(const void* key, uint32_t& value) const
    {
        if (m_slots.empty())
            return false;
        for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
            if (!m_slots[i].key)
                return false;
            if (m_slots[i].key == key) {
                value = m_slots[i].value;
                return true;
            }
        }
    }
    void Erase(const void* key)
    {
        if (m_slots.empty())
            return;
        for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
            if (!m_slots[i].key)
                return;
            if (m_slots[i].key == key) {
                m_slots[i].key = Erased();
                return;
            }
        }
    }

private:
    struct Slot {
        const void* key = nullptr;
        uint32_t value = 0;
    };
    static const void* Erased() { return reinterpret_cast<const void*>(uintptr_t(1)); }
    // Near addresses get near places: the points of a ring, made one after another from a
    // pool and then looked up in ring order, touch few cache lines. The number of the 4 MB
    // block is scattered, so that blocks do not land on each other's places.
    size_t Home(const void* key) const
    {
        const uint64_t k = uint64_t(reinterpret_cast<uintptr_t>(key));
        return size_t((k >> 4) + (k >> 22) * 0x9E3779B1ull) & (m_slots.size() - 1);
    }
    void Rehash(size_t cap)
    {
        std::vector<Slot> slots(cap);
        slots.swap(m_slots);
        m_used = 0;
        for (const Slot& s : slots)
            if (s.key && s.key != Erased())
                Put(s.key, s.value);
    }
    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void Add(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void Add(const Box& b)
    {
        minX = std::min(minX, b.minX);
        minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX);
        maxY = std::max(maxY, b.maxY);
    }
    bool Contains(double x, double y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

// A rectangle turned along the unit direction (ux, uy): the points p with p.u in
// [aMin, aMax] and p.v in [bMin, bMax], v = (-uy, ux). The direction is fixed when the
// tree is made, the extents follow the edges; `used` is false where the rectangle is
// hardly smaller than the upright box (along the axes, as refined squares run, the same).
struct Frame {
    double ux = 1, uy = 0;
    double aMin = std::numeric_limits<double>::infinity();
    double aMax = -std::numeric_limits<double>::infinity();
    double bMin = std::numeric_limits<double>::infinity();
    double bMax = -std::numeric_limits<double>::infinity();
    bool turned = false; // the direction is not an axis
    bool used = false;

    double A(double x, double y) const { return x * ux + y * uy; }
    double B(double x, double y) const { return y * ux - x * uy; }
    void Add(double x, double y)
    {
        const double a = A(x, y), b = B(x, y);
        aMin = std::min(aMin, a);
        aMax = std::max(aMax, a);
        bMin = std::min(bMin, b);
        bMax = std::max(bMax, b);
    }
    void Clear()
    {
        aMin = bMin = std::numeric_limits<double>::infinity();
        aMax = bMax = -std::numeric_limits<double>::infinity();
        used = false;
    }
    // Widened past the rounding of the projections (a few units in the last place of the
    // box's largest coordinate), so that the rectangle never loses an edge it holds; used
    // when it covers at most half of the box.
    void Settle(const Box& box)
    {
        const double pad = 1e-12 * std::max({std::fabs(box.minX), std::fabs(box.maxX), std::fabs(box.minY),
                                             std::fabs(box.maxY), 1.0});
        aMin -= pad;
        aMax += pad;
        bMin -= pad;
        bMax += pad;
        used = turned && (aMax - aMin) * (bMax - bMin) <= 0.5 * (box.maxX - box.minX) * (box.maxY - box.minY);
    }
    // The unit direction from (x0, y0) to (x1, y1); upright (and unused) when they coincide.
    void Aim(double x0, double y0, double x1, double y1)
    {
        const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
        turned = dx != 0 && dy != 0 && length > 0 && std::isfinite(length);
        ux = turned ? dx / length : 1;
        uy = turned ? dy / length : 0;
    }
};

} // namespace polygon2d_detail

template <class Point>
class M2dEdgeIndex {
public:
    static constexpr uint32_t LEAF = 8;
    // A leaf is refitted after every so many edges it lost by RemoveAndTouch.
    static constexpr uint32_t SHRINK_EVERY = 4;

    // The edges starting at the given points (each point's edge runs to its `next`).
    // Room is made for `appended` more, which then come without the tree being made anew.
    void Build(const std::vector<Point*>& points, size_t appended = 0)
    {
        m_items.reserve(points.size() + appended);
        m_items.assign(points.begin(), points.end());
        m_slots.Reset(points.size() + appended);
        for (uint32_t i = 0; i < m_items.size(); ++i)
            m_slots.Put(m_items[i], i);
        Rebuild(LeafCount(m_items.size() + appended));
    }
    // One more edge, starting at p.
    void Append(Point* p)
    {
        const uint32_t i = uint32_t(m_items.size());
        m_items.push_back(p);
        m_slots.Put(p, i);
        if (LeafCount(m_items.size()) > m_leafCapacity) {
            Rebuild(std::max<uint32_t>(2 * m_leafCapacity, LeafCount(m_items.size())));
            return;
        }
        Widen(i / LEAF, *p);
    }
    // The edge starting at p is gone.
    void Remove(const Point* p)
    {
        uint32_t i;
        if (!m_slots.Find(p, i))
            return;
        m_items[i] = nullptr;
        m_slots.Erase(p);
        Refit(i / LEAF);
    }
    // The edges starting at the given points, kept at their places in the list and found
    // only by those (RemoveAndTouchAt, Edge): no table of points is made.
    void BuildByPosition(const std::vector<Point*>& points)
    {
        m_items = points;
        m_slots = {};
        Rebuild(LeafCount(m_items.size()));
    }
    // The edge starting at `gone` is gone and the one starting at `touched` now ends where
    // that one ended (an ear cut off after `touched`).
    void RemoveAndTouch(const Point* gone, const Point* touched)
    {
        uint32_t i, j;
        const bool had = m_slots.Find(gone, i);
        if (had)
            m_slots.Erase(gone);
        if (!m_slots.Find(touched, j)) {
            if (had) {
                m_items[i] = nullptr;
                Refit(i / LEAF);
            }
            return;
        }
        if (had)
            RemoveAndTouchAt(i, j);
        else
            Refit(j / LEAF);
    }
    // The same by the places of the two edges. The new end of the touched edge is the old
    // end of the gone one: within the gone one's leaf, which therefore still holds every
    // edge it stands for and is only refitted from time to time, to shrink again; the
    // touched edge's leaf, where it is another one, is widened.
    void RemoveAndTouchAt(uint32_t gone, uint32_t touched)
    {
        m_items[gone] = nullptr;
        if (gone / LEAF != touched / LEAF && m_items[touched])
            Widen(touched / LEAF, *m_items[touched]);
        if (++m_changes[gone / LEAF] % SHRINK_EVERY == 0)
            Refit(gone / LEAF);
    }
    // The edge starting at `from` is now the one starting at `to`, which lies where it
    // lay (a copy of its ring taken over by another): its place and boxes stay.
    void Replace(const Point* from, Point* to)
    {
        uint32_t i;
        if (!m_slots.Find(from, i))
            return;
        m_slots.Erase(from);
        m_slots.Put(to, i);
        m_items[i] = to;
    }
    // The edge starting at p now ends elsewhere.
    void Touch(const Point* p)
    {
        uint32_t i;
        if (m_slots.Find(p, i))
            Refit(i / LEAF);
    }

    // Where the edge starting at p is kept, for Edge; false when it is not here.
    bool Position(const Point* p, uint32_t& i) const { return m_slots.Find(p, i); }
    // The edge kept at a position, null once it is gone (positions stay with their edge).
    Point* Edge(uint32_t i) const { return i < m_items.size() ? m_items[i] : nullptr; }
    // Calls visit(e) for every live point e whose edge may touch the segment a-b, until
    // visit answers true; answers whether it did.
    template <class Visit>
    bool Query(double ax, double ay, double bx, double by, Visit&& visit) const
    {
        if (m_items.empty())
            return false;
        // Rounding in the caller's exact test is covered by a margin well above it.
        const double scale = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), 1.0});
        const double margin = scale * 1e-9;
        const double qMinX = std::min(ax, bx) - margin, qMaxX = std::max(ax, bx) + margin;
        const double qMinY = std::min(ay, by) - margin, qMaxY = std::max(ay, by) + margin;
        const double dx = bx - ax, dy = by - ay;
        const double lineTolerance = margin * (std::fabs(dx) + std::fabs(dy)) + margin * margin;
        // A margin box around the segment's ends reaches at most this far along any direction.
        const double turnedMargin = 1.5 * margin;
        // Which corners of a box lie farthest to either side of the segment's line: the
        // side measure below grows with y when dx > 0 and falls with x when dy > 0, also as
        // rounded, so those two corners answer for all four.
        const bool dxUp = dx > 0, dyUp = dy > 0;
        return Walk(
            [&](const Box& b) {
                if (b.minX > qMaxX || b.maxX < qMinX || b.minY > qMaxY || b.maxY < qMinY)
                    return true;
                // All four corners strictly on one side of the segment's line: no edge
                // inside the box can touch it.
                const double low = dx * ((dxUp ? b.minY : b.maxY) - ay) - dy * ((dyUp ? b.maxX : b.minX) - ax);
                const double high = dx * ((dxUp ? b.maxY : b.minY) - ay) - dy * ((dyUp ? b.minX : b.maxX) - ax);
                return low > lineTolerance || high < -lineTolerance;
            },
            [&](const Frame& f) {
                const double a0 = f.A(ax, ay), a1 = f.A(bx, by);
                if (std::min(a0, a1) - turnedMargin > f.aMax || std::max(a0, a1) + turnedMargin < f.aMin)
                    return true;
                const double b0 = f.B(ax, ay), b1 = f.B(bx, by);
                return std::min(b0, b1) - turnedMargin > f.bMax || std::max(b0, b1) + turnedMargin < f.bMin;
            },
            visit);
    }
    // Calls visit(e) for every live point e (the start of its edge) inside the box, ends
    // included, until visit answers true; answers whether it did.
    template <class Visit>
    bool QueryBox(double minX, double minY, double maxX, double maxY, Visit&& visit) const
    {
        return Walk([&](const Box& b) { return b.minX > maxX || b.maxX < minX || b.minY > maxY || b.maxY < minY; },
                    [](const Frame&) { return false; },
                    [&](Point* p) { return p->x >= minX && p->x <= maxX && p->y >= minY && p->y <= maxY && visit(p); });
    }

private:
    using Box = polygon2d_detail::Box;
    using Frame = polygon2d_detail::Frame;

    // Depth first through the boxes that `prune` keeps (and the leaves' rectangles that
    // `pruneLeaf` keeps, where they are used); visit(e) for the live points of the leaves
    // reached, until it answers true.
    template <class Prune, class PruneLeaf, class Visit>
    bool Walk(Prune&& prune, PruneLeaf&& pruneLeaf, Visit&& visit) const
    {
        if (m_items.empty())
            return false;
        uint32_t stack[64];
        uint32_t top = 0;
        stack[top++] = 1;
        while (top) {
            const uint32_t node = stack[--top];
            if (prune(m_boxes[node]))
                continue;
            if (node >= m_leafCapacity) {
                const Frame& frame = m_frames[node - m_leafCapacity];
                if (frame.used && pruneLeaf(frame))
                    continue;
                const uint32_t first = (node - m_leafCapacity) * LEAF;
                const uint32_t last = std::min<uint32_t>(first + LEAF, uint32_t(m_items.size()));
                for (uint32_t i = first; i < last; ++i)
                    if (m_items[i] && visit(m_items[i]))
                        return true;
            } else {
                stack[top++] = 2 * node + 1;
                stack[top++] = 2 * node;
            }
        }
        return false;
    }
    static uint32_t LeafCount(size_t items) { return uint32_t((items + LEAF - 1) / LEAF); }
    static void AddEdge(Box& b, const Point& p)
    {
        b.Add(p.x, p.y);
        b.Add(p.next->x, p.next->y);
    }
    // The leaf's box and rectangle from its live edges (a point shared by two of them
    // taken once).
    void FitLeaf(uint32_t leaf)
    {
        Box b;
        Frame& f = m_frames[leaf];
        f.Clear();
        const uint32_t first = leaf * LEAF;
        const uint32_t last = std::min<uint32_t>(first + LEAF, uint32_t(m_items.size()));
        const Point* end = nullptr; // the end of the edge before, when it is still to be added
        for (uint32_t i = first; i < last; ++i) {
            const Point* p = m_items[i];
            if (!p)
                continue;
            if (end && end != p) {
                b.Add(end->x, end->y);
                if (f.turned)
                    f.Add(end->x, end->y);
            }
            b.Add(p->x, p->y);
            if (f.turned)
                f.Add(p->x, p->y);
            end = p->next;
        }
        if (end) {
            b.Add(end->x, end->y);
            if (f.turned)
                f.Add(end->x, end->y);
            if (f.turned)
                f.Settle(b);
        }
        m_boxes[m_leafCapacity + leaf] = b;
    }
    // A complete tree: node 1 the root, leaves from m_leafCapacity on.
    void Rebuild(uint32_t leaves)
    {
        m_leafCapacity = 1;
        while (m_leafCapacity < leaves)
            m_leafCapacity *= 2;
        m_boxes.assign(2 * size_t(m_leafCapacity), Box{});
        m_frames.assign(size_t(m_leafCapacity), Frame{});
        m_changes.assign(size_t(m_leafCapacity), 0);
        for (uint32_t leaf = 0; leaf < m_leafCapacity; ++leaf) {
            // Aimed from the first live edge's start to the last one's end.
            const uint32_t first = leaf * LEAF;
            const uint32_t last = std::min<uint32_t>(first + LEAF, uint32_t(m_items.size()));
            const Point* from = nullptr;
            const Point* to = nullptr;
            for (uint32_t i = first; i < last; ++i)
                if (m_items[i]) {
                    from = from ? from : m_items[i];
                    to = m_items[i];
                }
            if (from)
                m_frames[leaf].Aim(from->x, from->y, to->next->x, to->next->y);
            FitLeaf(leaf);
        }
        for (uint32_t node = m_leafCapacity - 1; node >= 1; --node) {
            m_boxes[node] = m_boxes[2 * node];
            m_boxes[node].Add(m_boxes[2 * node + 1]);
        }
    }
    // The leaf's box made anew from its live edges, and its ancestors' from their children
    // as far as they change: as an ear clipper's fan grows, the edges from its apex get
    // ever longer and are then cut away, and boxes that kept every extent once held would
    // end up covering the whole ring.
    void Refit(uint32_t leaf)
    {
        FitLeaf(leaf);
        for (uint32_t node = (m_leafCapacity + leaf) / 2; node >= 1; node /= 2) {
            Box u = m_boxes[2 * node];
            u.Add(m_boxes[2 * node + 1]);
            Box& old = m_boxes[node];
            if (u.minX == old.minX && u.minY == old.minY && u.maxX == old.maxX && u.maxY == old.maxY)
                break;
            old = u;
        }
    }
    void Widen(uint32_t leaf, const Point& p)
    {
        Box edge;
        AddEdge(edge, p);
        Frame& f = m_frames[leaf];
        if (f.used) {
            f.Add(p.x, p.y);
            f.Add(p.next->x, p.next->y);
            Box b = m_boxes[m_leafCapacity + leaf];
            b.Add(edge);
            f.Settle(b);
        }
        for (uint32_t node = m_leafCapacity + leaf; node >= 1; node /= 2) {
            Box& b = m_boxes[node];
            if (b.Contains(edge.minX, edge.minY) && b.Contains(edge.maxX, edge.maxY))
                break;
            b.Add(edge);
        }
    }

    std::vector<Point*> m_items;
    std::vector<Box> m_boxes;
    std::vector<Frame> m_frames; // one per leaf
    std::vector<uint8_t> m_changes; // edges lost per leaf, for SHRINK_EVERY
    uint32_t m_leafCapacity = 0;
    polygon2d_detail::PointerSlots m_slots;
};
