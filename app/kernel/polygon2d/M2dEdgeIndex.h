#pragma once
// A spatial index over the edges p -> p->next of rings of 2D points, for the crossing
// tests of ear clipping and hole bridging. Points are kept in the order given, eight to a
// leaf, under a binary tree of boxes; a query visits only the leaves whose box the
// segment can touch and hands the live points there to the caller, who applies the exact
// test. A box always holds every edge it stands for, so a query never misses one: an
// appended edge widens its leaf's box, and a removed edge or one whose end moved has its
// leaf's box made anew, so boxes also shrink again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace polygon2d_detail {

// Point address -> position, open addressing; erased entries keep their place.
class PointerSlots {
public:
    void Reset(size_t expected)
    {
        size_t cap = 16;
        while (cap < 2 * expected + 2)
            cap *= 2;
        m_keys.assign(cap, nullptr);
        m_values.assign(cap, 0);
        m_used = 0;
    }
    void Put(const void* key, uint32_t value)
    {
        if (2 * (m_used + 1) > m_keys.size())
            Rehash(2 * m_keys.size());
        size_t i = Home(key);
        while (m_keys[i] && m_keys[i] != Erased() && m_keys[i] != key)
            i = (i + 1) & (m_keys.size() - 1);
        if (m_keys[i] != key)
            ++m_used;
        m_keys[i] = key;
        m_values[i] = value;
    }
    bool Find(const void* key, uint32_t& value) const
    {
        if (m_keys.empty())
            return false;
        for (size_t i = Home(key);; i = (i + 1) & (m_keys.size() - 1)) {
            if (!m_keys[i])
                return false;
            if (m_keys[i] == key) {
                value = m_values[i];
                return true;
            }
        }
    }
    void Erase(const void* key)
    {
        if (m_keys.empty())
            return;
        for (size_t i = Home(key);; i = (i + 1) & (m_keys.size() - 1)) {
            if (!m_keys[i])
                return;
            if (m_keys[i] == key) {
                m_keys[i] = Erased();
                return;
            }
        }
    }

private:
    static const void* Erased() { return reinterpret_cast<const void*>(uintptr_t(1)); }
    size_t Home(const void* key) const
    {
        const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(key)) >> 3) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 20) & (m_keys.size() - 1);
    }
    void Rehash(size_t cap)
    {
        std::vector<const void*> keys;
        std::vector<uint32_t> values;
        keys.swap(m_keys);
        values.swap(m_values);
        m_keys.assign(cap, nullptr);
        m_values.assign(cap, 0);
        m_used = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] && keys[i] != Erased())
                Put(keys[i], values[i]);
    }
    std::vector<const void*> m_keys;
    std::vector<uint32_t> m_values;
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

} // namespace polygon2d_detail

template <class Point>
class M2dEdgeIndex {
public:
    static constexpr uint32_t LEAF = 8;

    // The edges starting at the given points (each point's edge runs to its `next`).
    void Build(const std::vector<Point*>& points)
    {
        m_items = points;
        m_slots.Reset(points.size());
        for (uint32_t i = 0; i < m_items.size(); ++i)
            m_slots.Put(m_items[i], i);
        Rebuild(LeafCount(m_items.size()));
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
        return Walk(
            [&](const Box& b) {
                if (b.minX > qMaxX || b.maxX < qMinX || b.minY > qMaxY || b.maxY < qMinY)
                    return true;
                // All four corners strictly on one side of the segment's line: no edge
                // inside the box can touch it.
                const double c1 = dx * (b.minY - ay) - dy * (b.minX - ax);
                const double c2 = dx * (b.minY - ay) - dy * (b.maxX - ax);
                const double c3 = dx * (b.maxY - ay) - dy * (b.minX - ax);
                const double c4 = dx * (b.maxY - ay) - dy * (b.maxX - ax);
                return (c1 > lineTolerance && c2 > lineTolerance && c3 > lineTolerance && c4 > lineTolerance) ||
                       (c1 < -lineTolerance && c2 < -lineTolerance && c3 < -lineTolerance && c4 < -lineTolerance);
            },
            visit);
    }
    // Calls visit(e) for every live point e (the start of its edge) inside the box, ends
    // included, until visit answers true; answers whether it did.
    template <class Visit>
    bool QueryBox(double minX, double minY, double maxX, double maxY, Visit&& visit) const
    {
        return Walk([&](const Box& b) { return b.minX > maxX || b.maxX < minX || b.minY > maxY || b.maxY < minY; },
                    [&](Point* p) { return p->x >= minX && p->x <= maxX && p->y >= minY && p->y <= maxY && visit(p); });
    }

private:
    using Box = polygon2d_detail::Box;

    // Depth first through the boxes that `prune` keeps; visit(e) for the live points of
    // the leaves reached, until it answers true.
    template <class Prune, class Visit>
    bool Walk(Prune&& prune, Visit&& visit) const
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
    // A complete tree: node 1 the root, leaves from m_leafCapacity on.
    void Rebuild(uint32_t leaves)
    {
        m_leafCapacity = 1;
        while (m_leafCapacity < leaves)
            m_leafCapacity *= 2;
        m_boxes.assign(2 * size_t(m_leafCapacity), Box{});
        for (uint32_t i = 0; i < m_items.size(); ++i)
            if (m_items[i])
                AddEdge(m_boxes[m_leafCapacity + i / LEAF], *m_items[i]);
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
        Box b;
        const uint32_t first = leaf * LEAF;
        const uint32_t last = std::min<uint32_t>(first + LEAF, uint32_t(m_items.size()));
        for (uint32_t i = first; i < last; ++i)
            if (m_items[i])
                AddEdge(b, *m_items[i]);
        uint32_t node = m_leafCapacity + leaf;
        m_boxes[node] = b;
        for (node /= 2; node >= 1; node /= 2) {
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
        for (uint32_t node = m_leafCapacity + leaf; node >= 1; node /= 2) {
            Box& b = m_boxes[node];
            if (b.Contains(edge.minX, edge.minY) && b.Contains(edge.maxX, edge.maxY))
                break;
            b.Add(edge);
        }
    }

    std::vector<Point*> m_items;
    std::vector<Box> m_boxes;
    uint32_t m_leafCapacity = 0;
    polygon2d_detail::PointerSlots m_slots;
};
