#include "kernel/modelling/profilecut/CutCapOutlines.h"

#include <algorithm>
#include <set>
#include <unordered_map>

CutCapOutlines::Box CutCapOutlines::BoxOf(const CapRing& ring)
{
    Box b{{0, 0}, {0, 0}};
    if (ring.empty())
        return b;
    b.lo[0] = b.hi[0] = ring[0].x;
    b.lo[1] = b.hi[1] = ring[0].y;
    for (const CapVertex& v : ring) {
        b.lo[0] = std::min(b.lo[0], v.x);
        b.lo[1] = std::min(b.lo[1], v.y);
        b.hi[0] = std::max(b.hi[0], v.x);
        b.hi[1] = std::max(b.hi[1], v.y);
    }
    return b;
}

void CutCapOutlines::AddRing(const std::vector<CapVertex>& ring)
{
    CapRing& r = m_rings.emplace_back();
    r.reserve(ring.size());
    for (const CapVertex& v : ring)
        r.push_back({v.x, v.y, v.point, m_nextId++});
    m_boxes.push_back(BoxOf(r));
}

double CutCapOutlines::Area(const CapRing& ring)
{
    double sum = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const CapVertex& a = ring[i];
        const CapVertex& b = ring[(i + 1) % n];
        sum += (b.y + a.y) * (b.x - a.x) * 0.5;
    }
    return sum;
}

size_t CutCapOutlines::Find(const CapRing& ring, uint32_t id) const
{
    for (size_t i = 0; i < ring.size(); ++i)
        if (ring[i].id == id)
            return i;
    return SIZE_MAX;
}

void CutCapOutlines::SplitAtHoles()
{
    m_rings.erase(std::remove_if(m_rings.begin(), m_rings.end(), [](const CapRing& r) { return r.size() < 3; }),
                  m_rings.end());
    m_boxes.clear();
    for (const CapRing& r : m_rings)
        m_boxes.push_back(BoxOf(r));
    std::set<double> middles;
    for (const CapRing& r : m_rings)
        if (Area(r) < 0) {
            const auto [lo, hi] =
                std::minmax_element(r.begin(), r.end(), [](const CapVertex& a, const CapVertex& b) { return a.x < b.x; });
            middles.insert((hi->x + lo->x) / 2);
        }
    for (const double x : middles)
        SplitAt(0, x);
}

void CutCapOutlines::LimitPoints(size_t limit)
{
    // A ring that a cut through its box's middle does not divide is left as it is: cutting
    // it again at the same line would change nothing.
    std::vector<char> stuck;
    size_t from = 0;
    while (true) {
        stuck.resize(m_rings.size(), 0);
        size_t i = from;
        double box[4] = {0, 0, 0, 0};
        for (; i < m_rings.size(); ++i) {
            if (stuck[i] || m_rings[i].size() <= limit)
                continue;
            const Box& b = m_boxes[i];
            box[0] = b.lo[0], box[1] = b.lo[1], box[2] = b.hi[0], box[3] = b.hi[1];
            if (box[2] > box[0] || box[3] > box[1])
                break;
            stuck[i] = 1;
        }
        if (i == m_rings.size())
            return;
        // Rings before it are stuck or short enough, and stay so: a cut only makes them
        // shorter, and new rings go to the end.
        from = i;
        const bool wide = box[2] - box[0] > box[3] - box[1];
        const size_t before = m_rings.size();
        const bool divided = wide ? SplitAt(0, (box[0] + box[2]) / 2, i) : SplitAt(1, (box[1] + box[3]) / 2, i);
        if (m_rings.size() < before) {
            // A hole left over was joined to its ring: the places of the rings moved.
            stuck.assign(m_rings.size(), 0);
            from = 0;
        } else if (!divided)
            stuck[i] = 1;
    }
}

bool CutCapOutlines::SplitAt(int axis, double value, size_t watch)
{
    const auto across = [axis](const CapVertex& v) { return axis == 0 ? v.x : v.y; };
    const auto along = [axis](const CapVertex& v) { return axis == 0 ? v.y : v.x; };
    std::unordered_map<uint32_t, size_t> ringOf;
    std::vector<Crossing> ups, downs;
    std::vector<size_t> touched;
    // Where each ring of this cut came from, to tell whether the watched one was divided.
    std::vector<size_t> origin(m_rings.size());
    for (size_t ri = 0; ri < m_rings.size(); ++ri) {
        origin[ri] = ri;
        CapRing& ring = m_rings[ri];
        if (ring.empty() || m_boxes[ri].lo[axis] > value || m_boxes[ri].hi[axis] < value)
            continue;
        touched.push_back(ri);
        // A point where a side crosses the line.
        CapRing cut;
        cut.reserve(ring.size() + 8);
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            const CapVertex& b = ring[i];
            const CapVertex& e = ring[(i + 1) % n];
            cut.push_back(b);
            const double cb = across(b), ce = across(e);
            if ((cb < value && ce > value) || (cb > value && ce < value)) {
                // From the lower end, so that two rings sharing the side (run either way)
                // make the same point.
                const bool fromB = b.x != e.x ? b.x < e.x : b.y < e.y;
                const CapVertex& lo = fromB ? b : e;
                const CapVertex& hi = fromB ? e : b;
                const double r = (value - across(lo)) / (across(hi) - across(lo));
                const double o = along(lo) + r * (along(hi) - along(lo));
                CapVertex p;
                p.x = axis == 0 ? value : o;
                p.y = axis == 0 ? o : value;
                p.point = m_crossing(lo.point, hi.point, r);
                p.id = m_nextId++;
                cut.push_back(p);
            }
        }
        ring.swap(cut);
        // On the line: up where the outline arrives from the low side, down where it leaves
        // for it.
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            const CapVertex& v = ring[i];
            ringOf[v.id] = ri;
            if (across(v) != value)
                continue;
            if (across(ring[(i + n - 1) % n]) < value)
                ups.push_back({v.id, along(v), v.point});
            if (across(ring[(i + 1) % n]) < value)
                downs.push_back({v.id, along(v), v.point});
        }
    }
    if (ups.empty() || ups.size() != downs.size())
        return false;
    const auto order = [](const Crossing& a, const Crossing& b) {
        return a.along != b.along ? a.along < b.along : std::less<const MStlPoint*>()(a.point, b.point);
    };
    std::sort(ups.begin(), ups.end(), order);
    std::sort(downs.begin(), downs.end(), order);
    bool divided = false, watchedDivided = false;
    for (size_t k = 0; k < ups.size(); ++k) {
        const size_t ru = ringOf[ups[k].id], rc = ringOf[downs[k].id];
        CapRing& u = m_rings[ru];
        const size_t iu = Find(u, ups[k].id);
        if (ru == rc) {
            const size_t n = u.size();
            const size_t ic = Find(u, downs[k].id);
            if (iu == SIZE_MAX || ic == SIZE_MAX || ic == iu || ic == (iu + 1) % n)
                continue;
            // The ring keeps c .. u, closed along the line from u to c; the points after u
            // up to c make a ring of their own, closed from c back to u.
            CapRing kept, moved;
            moved.push_back(Copy(u[ic]));
            moved.push_back(Copy(u[iu]));
            for (size_t i = ic;; i = (i + 1) % n) {
                kept.push_back(u[i]);
                if (i == iu)
                    break;
            }
            for (size_t i = (iu + 1) % n; i != ic; i = (i + 1) % n)
                moved.push_back(u[i]);
            u.swap(kept);
            const size_t rn = m_rings.size();
            for (const CapVertex& v : moved)
                ringOf[v.id] = rn;
            m_rings.push_back(std::move(moved));
            origin.push_back(origin[ru]);
            touched.push_back(rn);
        } else {
            // Two rings become one, along the line from u to c and back.
            CapRing& c = m_rings[rc];
            const size_t ic = Find(c, downs[k].id);
            if (iu == SIZE_MAX || ic == SIZE_MAX)
                continue;
            CapRing joined(u.begin(), u.begin() + long(iu) + 1);
            for (size_t i = 0; i < c.size(); ++i)
                joined.push_back(c[(ic + i) % c.size()]);
            joined.push_back(Copy(c[ic]));
            joined.push_back(Copy(u[iu]));
            joined.insert(joined.end(), u.begin() + long(iu) + 1, u.end());
            for (const CapVertex& v : c)
                ringOf[v.id] = ru;
            c.clear();
            u.swap(joined);
        }
        divided = true;
        watchedDivided = watchedDivided || origin[ru] == watch || origin[rc] == watch;
    }
    m_boxes.resize(m_rings.size());
    for (const size_t ri : touched)
        m_boxes[ri] = BoxOf(m_rings[ri]);
    // Joined rings leave empty ones behind; only a cut through holes joins rings.
    size_t kept = 0;
    for (size_t ri = 0; ri < m_rings.size(); ++ri)
        if (!m_rings[ri].empty()) {
            if (kept != ri) {
                m_rings[kept] = std::move(m_rings[ri]);
                m_boxes[kept] = m_boxes[ri];
            }
            ++kept;
        }
    m_rings.resize(kept);
    m_boxes.resize(kept);
    return watch == SIZE_MAX ? divided : watchedDivided;
}
