#include "tooling/kernel/calculation/MtlPartingLines.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <initializer_list>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/field2d/M2dFieldBlockList.h"
#include "kernel/field2d/M2dFieldBox.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/geometry/Parallel.h"
#ifdef _OPENMP
#include <omp.h>
#endif
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "tooling/kernel/MtlContourNesting.h"
#include "tooling/kernel/calculation/MtlEdgePlace.h"
#include "tooling/kernel/fill/M2dFieldContourMaker.h"
#include "tooling/kernel/fill/M2dFieldLayers.h"
#include "tooling/kernel/fill/M2dFieldReducer.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

std::string PartingLineProgressText(bool lower, bool upper, bool undercuts)
{
    if (!lower && !upper && !undercuts)
        return {};
    std::string passes;
    for (auto [on, name] : {std::pair{lower, "lower"}, {upper, "upper"}, {undercuts, "undercuts"}}) {
        if (!on)
            continue;
        if (!passes.empty())
            passes += ',';
        passes += name;
    }
    return "Calculating Parting Lines (" + passes + ")";
}

void CreateChildFields(M2dField& root, bool lower, bool upper, bool undercuts)
{
    root.DeleteChild(FIELD_KIND_LOWER);
    root.DeleteChild(FIELD_KIND_UPPER);
    if (lower)
        root.EnsureChild(FIELD_KIND_LOWER);
    if (upper)
        root.EnsureChild(FIELD_KIND_UPPER);
    if (undercuts)
        root.EnsureChild(FIELD_KIND_UNDERCUT);
}

void ResetUndercuts(M2dField& root, std::vector<MStlTriangle*>& undercutTriangles)
{
    undercutTriangles.clear();
    root.SetUndercutArea(0);
    if (M2dField* u = root.GetChild(FIELD_KIND_UNDERCUT))
        u->ClearTriangulation();
}

void SelectTriangles(M2dField& root, double low, double high, MtlBoundaryPoints* boundary)
{
    MStlBase* mesh = root.GetMesh();
    if (!mesh)
        return;
    if (boundary)
        boundary->clear();
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        const double nz = t->normal[2];
        if (nz >= low && nz <= high) {
            root.AddMeshTriangle(t, true);
        } else if (boundary) {
            for (const MStlPoint* p : t->points)
                if (p)
                    boundary->emplace_back(p->x, p->y);
        }
    });
    if (boundary) {
        std::sort(boundary->begin(), boundary->end());
        boundary->erase(std::unique(boundary->begin(), boundary->end()), boundary->end());
    }
}

void AddUndercutTriangles(M2dField& root, const std::vector<MStlTriangle*>& triangles)
{
    for (MStlTriangle* t : triangles)
        if (t && t->normal[2] != 0)
            root.AddMeshTriangle(t, true);
}

int LocateInTriangle(const M2dField& field, uint32_t triangle, int64_t x, int64_t y)
{
    const M2dFieldTriangle& t = field.Triangle(triangle);
    int64_t cx[3], cy[3];
    for (int k = 0; k < 3; ++k) {
        const M2dFieldPoint& p = field.Point(t.corners[k]);
        cx[k] = p.numeratorX;
        cy[k] = p.numeratorY;
        if (cx[k] == x && cy[k] == y)
            return 1 << k;
    }
    int onSide = -1;
    for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        // Left of a clockwise triangle's side is outside.
        const __int128 cross = __int128(cx[j] - cx[k]) * (y - cy[k]) - __int128(cy[j] - cy[k]) * (x - cx[k]);
        if (cross > 0)
            return 0;
        if (cross == 0) {
            if (onSide >= 0) // on two sides' lines: their common corner
                return k == onSide + 1 ? 1 << k : 1 << onSide;
            onSide = k;
        }
    }
    return onSide < 0 ? 64 : 8 << onSide;
}

MtlTriangleBound TriangleBound(const M2dField& field, uint32_t triangle)
{
    const M2dFieldTriangle& t = field.Triangle(triangle);
    int64_t x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = field.Point(t.corners[k]).numeratorX;
        y[k] = field.Point(t.corners[k]).numeratorY;
    }
    MtlTriangleBound b;
    b.minX = std::min({x[0], x[1], x[2]});
    b.maxX = std::max({x[0], x[1], x[2]});
    b.minY = std::min({y[0], y[1], y[2]});
    b.maxY = std::max({y[0], y[1], y[2]});
    // With no area, a point on the corners' line beyond them is told as at a corner.
    b.flat = __int128(x[1] - x[0]) * (y[2] - y[0]) == __int128(y[1] - y[0]) * (x[2] - x[0]);
    return b;
}

namespace {

struct Box {
    int64_t minX, maxX, minY, maxY;
};

Box TriangleBox(const M2dField& f, uint32_t t)
{
    Box b{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
          std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    for (uint32_t c : f.Triangle(t).corners) {
        const M2dFieldPoint& p = f.Point(c);
        const auto x = int64_t(p.GetX()), y = int64_t(p.GetY());
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
    }
    return b;
}

// The record's height at (x, y) on the plane through its three corners; the corner's own
// height at a corner, and the first corner's when the record stands vertical.
int32_t HeightOnRecord(const M2dField& f, const M2dFieldTriangle& t, const M2dFieldZData& r, long double x,
                       long double y)
{
    long double px[3], py[3];
    for (int k = 0; k < 3; ++k) {
        const M2dFieldPointValue v = f.Point(t.corners[k]).Value();
        px[k] = v.X();
        py[k] = v.Y();
    }
    const long double ux = px[1] - px[0], uy = py[1] - py[0], uz = (long double)r.z[1] - r.z[0];
    const long double vx = px[2] - px[0], vy = py[2] - py[0], vz = (long double)r.z[2] - r.z[0];
    const long double a = uy * vz - uz * vy, b = uz * vx - ux * vz, c = ux * vy - uy * vx;
    if (c == 0)
        return r.z[0];
    const long double z = r.z[0] - (a * (x - px[0]) + b * (y - py[0])) / c;
    return FieldHeightToPayload(double(z), true);
}

// Triangle t split at point p (on side `side`, or inside for side 3): the new triangles,
// each with every record of t at their corners; t removed.
std::vector<uint32_t> SplitTriangle(M2dField& f, uint32_t t, uint32_t p, int side, bool searchExisting)
{
    const M2dFieldTriangle old = f.Triangle(t);
    const uint32_t c0 = old.corners[0], c1 = old.corners[1], c2 = old.corners[2];
    std::vector<std::array<uint32_t, 3>> parts;
    if (side == 0)
        parts = {{p, c1, c2}, {c0, p, c2}};
    else if (side == 1)
        parts = {{c0, c1, p}, {c0, p, c2}};
    else if (side == 2)
        parts = {{c0, c1, p}, {p, c1, c2}};
    else
        parts = {{p, c0, c1}, {p, c1, c2}, {p, c2, c0}};
    const M2dFieldPointValue pv = f.Point(p).Value();
    std::vector<uint32_t> made;
    for (const auto& q : parts) {
        const uint32_t n = f.GetOrCreateTriangle(q[0], q[1], q[2], searchExisting);
        if (n == M2dField::NONE)
            continue;
        for (uint32_t k = 0; k < old.zdata.size(); ++k) {
            const M2dFieldZData& r = old.zdata[k];
            M2dFieldZData copy = r;
            for (int j = 0; j < 3; ++j) {
                if (q[j] == p) {
                    copy.z[j] = HeightOnRecord(f, old, r, pv.X(), pv.Y());
                    continue;
                }
                for (int i = 0; i < 3; ++i)
                    if (old.corners[i] == q[j])
                        copy.z[j] = r.z[i];
            }
            // A reused triangle may start at another corner than q does.
            f.InsertRecord(n, q.data(), copy);
        }
        made.push_back(n);
    }
    f.RemoveTriangle(t);
    return made;
}

// Items of a sweep band by their closed ranges in y, in levels of buckets whose height
// grows eightfold from one level to the next: an item stands in the lowest level where it
// spans at most two buckets. A query then visits few buckets a level, and most items in
// them overlap it, whatever the band's width. Items are numbered from 0 (the count given
// grows as needed); an item found gone is dropped from the buckets it is met in.
class BandIndex {
public:
    // The levels' cells from the items' heights in y (the median one, at least a share of
    // the band's span), for `count` items in all.
    struct Layout {
        int64_t minY = 0, range = 0, cell = 1;
        size_t count = 0;
    };
    // `perRoot`: the buckets of the lowest level, at most, per square root of the count.
    static Layout LayOut(int64_t minY, int64_t maxY, std::vector<int64_t> heights, int64_t perRoot = 4)
    {
        Layout l{minY, std::max<int64_t>(0, maxY - minY), 1, heights.size()};
        if (!heights.empty()) {
            std::erase(heights, 0);
            if (!heights.empty()) {
                std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
                l.cell = std::max<int64_t>(1, heights[heights.size() / 2]);
            }
        }
        // Bounded by the square root of the count: the band holds about that many at once.
        const int64_t most = perRoot * int64_t(std::sqrt(double(l.count))) + 64;
        l.cell = std::max(l.cell, l.range / most + 1);
        return l;
    }

    BandIndex(int64_t minY, int64_t maxY, std::vector<int64_t> heights)
        : BandIndex(LayOut(minY, maxY, std::move(heights)))
    {
    }
    // Sweeps sharing a layout (each numbering its items from 0) build it once.
    explicit BandIndex(const Layout& layout) : m_minY(layout.minY)
    {
        const int64_t range = layout.range;
        int64_t cell = layout.cell;
        for (;;) {
            m_cells.push_back(cell);
            m_buckets.emplace_back(size_t(range / cell + 1));
            if (range / cell < 2 || cell > std::numeric_limits<int64_t>::max() / 8)
                break;
            cell *= 8;
        }
    }

    void Insert(uint32_t id, int64_t lo, int64_t hi)
    {
        if (id >= m_seen.size())
            m_seen.resize(size_t(id) + 1, 0);
        lo -= m_minY;
        hi -= m_minY;
        size_t level = 0;
        while (level + 1 < m_cells.size() && hi / m_cells[level] - lo / m_cells[level] > 1)
            ++level;
        auto& buckets = m_buckets[level];
        const int64_t last = std::min<int64_t>(hi / m_cells[level], int64_t(buckets.size()) - 1);
        for (int64_t b = lo / m_cells[level]; b <= last; ++b)
            buckets[size_t(b)].push_back(id);
    }

    // Every live item whose bucket meets [lo, hi] once, in ascending number.
    template <class Gone>
    const std::vector<uint32_t>& Query(int64_t lo, int64_t hi, Gone gone)
    {
        return Query(lo, hi, gone, [](uint32_t) { return true; });
    }
    // The same, only the items `keep` takes (asked once an item): a search that tests its
    // candidates here sorts only what it keeps.
    template <class Gone, class Keep>
    const std::vector<uint32_t>& Query(int64_t lo, int64_t hi, Gone gone, Keep keep)
    {
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            m_stamp = 1;
        }
        m_found.clear();
        lo = std::max<int64_t>(lo - m_minY, 0);
        hi -= m_minY;
        if (hi < lo)
            return m_found;
        for (size_t level = 0; level < m_cells.size(); ++level) {
            auto& buckets = m_buckets[level];
            const int64_t last = std::min<int64_t>(hi / m_cells[level], int64_t(buckets.size()) - 1);
            for (int64_t b = lo / m_cells[level]; b <= last; ++b) {
                std::vector<uint32_t>& items = buckets[size_t(b)];
                for (size_t k = 0; k < items.size();) {
                    const uint32_t id = items[k];
                    if (gone(id)) {
                        items[k] = items.back();
                        items.pop_back();
                        continue;
                    }
                    if (m_seen[id] != m_stamp) {
                        m_seen[id] = m_stamp;
                        if (keep(id))
                            m_found.push_back(id);
                    }
                    ++k;
                }
            }
        }
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }

private:
    int64_t m_minY;
    std::vector<int64_t> m_cells;
    std::vector<std::vector<std::vector<uint32_t>>> m_buckets;
    std::vector<uint32_t> m_seen;
    std::vector<uint32_t> m_found;
    uint32_t m_stamp = 0;
};

// The triangles of a point sweep's band, in the levels of a band index, each entry with a
// copy of its triangle's corners: a point passes over the triangles beside it (at other
// heights, left behind in x, or round it but not holding it) without reading them, whose
// slots lie all over a large field while a point holds a few. A copy is only a first
// test: what it lets through is asked of the triangle as it is now.
class PointBand {
public:
    explicit PointBand(const BandIndex::Layout& layout) : m_minY(layout.minY)
    {
        int64_t cell = layout.cell;
        for (;;) {
            m_cells.push_back(cell);
            m_buckets.emplace_back(size_t(layout.range / cell + 1));
            if (layout.range / cell < 2 || cell > std::numeric_limits<int64_t>::max() / 8)
                break;
            cell *= 8;
        }
    }

    // Triangle `id` of the field, whose box is `b`.
    void Insert(const M2dField& f, uint32_t id, const Box& b)
    {
        const int64_t lo = b.minY - m_minY, hi = b.maxY - m_minY;
        size_t level = 0;
        while (level + 1 < m_cells.size() && hi / m_cells[level] - lo / m_cells[level] > 1)
            ++level;
        auto& buckets = m_buckets[level];
        const int64_t last = std::min<int64_t>(hi / m_cells[level], int64_t(buckets.size()) - 1);
        const Entry e = MakeEntry(f, id, b);
        for (int64_t k = lo / m_cells[level]; k <= last; ++k)
            buckets[size_t(k)].push_back(e);
    }

    // Every triangle at (x, y) (in it, on a side or at a corner), once, in ascending
    // number, among those `gone` does not drop and whose box `holds` the point. A triangle
    // met twice (entered again, or a slot's earlier triangle's entry let through) is
    // dropped after the sort: a mark by slot would span the whole field.
    template <class Gone, class Holds>
    const std::vector<uint32_t>& Query(int64_t x, int64_t y, Gone gone, Holds holds)
    {
        m_found.clear();
        const int64_t at = y - m_minY;
        if (at < 0)
            return m_found;
        for (size_t level = 0; level < m_cells.size(); ++level) {
            auto& buckets = m_buckets[level];
            const int64_t k = at / m_cells[level];
            if (k >= int64_t(buckets.size()))
                continue;
            std::vector<Entry>& entries = buckets[size_t(k)];
            for (size_t i = 0; i < entries.size();) {
                const Entry& e = entries[i];
                if (e.LeftBehind(x)) {
                    entries[i] = entries.back();
                    entries.pop_back();
                    continue;
                }
                if (!e.MayHold(x, y)) {
                    ++i;
                    continue;
                }
                const uint32_t id = e.Id();
                if (gone(id)) {
                    entries[i] = entries.back();
                    entries.pop_back();
                    continue;
                }
                if (holds(id))
                    m_found.push_back(id);
                ++i;
            }
        }
        std::sort(m_found.begin(), m_found.end());
        m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
        return m_found;
    }

private:
    // The corners' coordinates as LocateInTriangle reads them, 28 bytes. Corners past 32
    // bits, or not whole numbers, are not copied (the number's top bit): such an entry lets
    // every point through to its triangle.
    static constexpr uint32_t kNotCopied = 0x80000000u;
    struct Entry {
        uint32_t word; // the triangle's number, with kNotCopied
        int32_t x[3], y[3];

        uint32_t Id() const { return word & ~kNotCopied; }
        // Behind the sweep at x for good, as its triangle is.
        bool LeftBehind(int64_t px) const { return !(word & kNotCopied) && px > std::max({x[0], x[1], x[2]}); }
        // False only where LocateInTriangle tells the point outside.
        bool MayHold(int64_t px, int64_t py) const
        {
            if (word & kNotCopied)
                return true;
            if (py < std::min({y[0], y[1], y[2]}) || py > std::max({y[0], y[1], y[2]}))
                return false;
            for (int k = 0; k < 3; ++k)
                if (x[k] == px && y[k] == py)
                    return true;
            for (int k = 0; k < 3; ++k) {
                const int j = (k + 1) % 3;
                if (__int128(int64_t(x[j]) - x[k]) * (py - y[k]) - __int128(int64_t(y[j]) - y[k]) * (px - x[k]) > 0)
                    return false;
            }
            return true;
        }
    };
    static Entry MakeEntry(const M2dField& f, uint32_t id, const Box& b)
    {
        constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        if (id & kNotCopied)
            throw std::length_error("too many triangles for the point sweep");
        Entry e{id | kNotCopied, {}, {}};
        const uint32_t* corners = f.Triangle(id).corners;
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPoint& p = f.Point(corners[k]);
            if (p.denominator != 1 || p.numeratorX < lo || p.numeratorX > hi || p.numeratorY < lo || p.numeratorY > hi)
                return e;
            e.x[k] = int32_t(p.numeratorX);
            e.y[k] = int32_t(p.numeratorY);
        }
        // The box's right end is the corners' wherever they are whole numbers.
        if (b.maxX != std::max({e.x[0], e.x[1], e.x[2]}))
            return e;
        e.word = id;
        return e;
    }

    int64_t m_minY;
    std::vector<int64_t> m_cells;
    std::vector<std::vector<std::vector<Entry>>> m_buckets;
    std::vector<uint32_t> m_found;
};

// Whether one of the point's triangles lies wholly in triangle t (its other corners in t
// or on its sides). Such a triangle crosses none of t's sides, so unless t is split at the
// point the division would never see that t covers it.
// Whether the point's triangle r, a layer other than t, has its other corners in t or on
// its sides.
bool StarTriangleWithin(const M2dField& f, uint32_t point, uint32_t r, uint32_t t)
{
    const M2dFieldTriangle& R = f.Triangle(r);
    if (r == t || R.IsRemoved() || R.zdata.empty())
        return false;
    for (int k = 0; k < 3; ++k)
        if (R.corners[k] != point) {
            const M2dFieldPoint& c = f.Point(R.corners[k]);
            if (LocateInTriangle(f, t, c.numeratorX, c.numeratorY) == 0)
                return false;
        }
    return true;
}

bool StarTriangleLiesIn(const M2dField& f, uint32_t point, uint32_t t)
{
    for (const uint32_t r : f.Point(point).triangles)
        if (StarTriangleWithin(f, point, r, t))
            return true;
    return false;
}

void GiveBackFreeHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// A round's marks by triangle slot, four bits a slot: its state (1 active, 2 split away: a
// queued entry of it is skipped, and a triangle made later in the slot is active already)
// and whether the round made it. The round spans every slot of the field, most of them in
// its late rounds neither queued nor made: a byte or a box a slot was a large share of a
// finely threaded part's peak.
class RoundMarks {
public:
    explicit RoundMarks(size_t slots) { Grow(slots); }
    size_t size() const { return m_size; }
    void Grow(size_t slots)
    {
        if (slots > m_size) {
            m_words.resize((slots + 15) / 16, 0);
            m_size = slots;
        }
    }
    unsigned State(uint32_t t) const { return unsigned(m_words[t >> 4] >> Shift(t)) & 3; }
    void SetState(uint32_t t, unsigned state) { Set(t, 3, state); }
    bool Made(uint32_t t) const { return (m_words[t >> 4] >> Shift(t)) & 4; }
    void SetMade(uint32_t t, bool made) { Set(t, 4, made ? 4 : 0); }

private:
    static unsigned Shift(uint32_t t) { return (t & 15) * 4; }
    void Set(uint32_t t, uint64_t mask, uint64_t bits)
    {
        uint64_t& w = m_words[t >> 4];
        w = (w & ~(mask << Shift(t))) | (bits << Shift(t));
    }

    std::vector<uint64_t> m_words;
    size_t m_size = 0;
};

// Triangles left whole at a point inside them, with the point. A finely threaded part
// spares millions: held in blocks, the sweeps' pairs grow with no old and new array
// standing at once, and a round's own pairs need no copy of their own.
using SparedPairs = M2dFieldBlockList<std::pair<uint32_t, uint32_t>, 13>;

// One round of the sweeps: the queued triangles split at the points inside them or on their
// sides; the triangles made are the next round's queue. The round's spared pairs are added
// to `spared`, which keeps them only with `keep`. Returns the splits made.
template <bool Narrow>
uint32_t SplitRound(M2dField& f, const std::vector<std::pair<int64_t, int64_t>>& points, bool inside,
                    bool searchExisting, std::vector<uint32_t>& queue, SparedPairs& spared, bool keep)
{
    uint32_t splits = 0;
    const size_t roundFrom = spared.size();
    // The queue by its boxes' left ends: the boxes themselves are read again from the corners
    // as the triangles enter the band.
    using Coord = std::conditional_t<Narrow, int32_t, int64_t>;
    std::vector<std::pair<Coord, uint32_t>> order;
    order.reserve(queue.size());
    // The triangles reaching the point's x, by their ranges in y: a point meets only those
    // round its own y, however many long ones the band holds.
    std::vector<int64_t> heights;
    heights.reserve(queue.size());
    int64_t low = std::numeric_limits<int64_t>::max(), high = std::numeric_limits<int64_t>::min();
    for (const uint32_t t : queue) {
        const Box b = TriangleBox(f, t);
        order.emplace_back(Coord(b.minX), t);
        low = std::min(low, b.minY);
        high = std::max(high, b.maxY);
        heights.push_back(b.maxY - b.minY);
    }
    std::vector<uint32_t>().swap(queue);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Room for the slots there are; the splits' new slots grow it as they come.
    RoundMarks marks(f.GetTriangleSlotCount() + 16);
    std::vector<uint32_t> made;
    // Finer than an edge band's: a point's query reads every entry of its buckets, and
    // where the triangles are much thinner in y than the square root bound allows
    // (strips across a heat sink's base) the entries beside the point are most of them.
    PointBand band(BandIndex::LayOut(low, high, std::move(heights), 32));
    // Reaching x: entered and not yet left behind in x nor split away. In a narrow field
    // every band entry copies its triangle's corners, which tell both of its box already;
    // elsewhere the box is read from the corners.
    int64_t x = 0;
    const auto gone = [&](uint32_t t) {
        if (marks.State(t) != 1 || f.Triangle(t).IsRemoved() || f.Triangle(t).zdata.empty())
            return true;
        if constexpr (Narrow)
            return false;
        else
            return TriangleBox(f, t).maxX < x;
    };
    const auto holds = [&](uint32_t t, int64_t y) {
        if constexpr (Narrow)
            return true;
        else {
            const Box b = TriangleBox(f, t);
            return y >= b.minY && y <= b.maxY;
        }
    };
    size_t next = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        x = points[i].first;
        const int64_t y = points[i].second;
        for (; next < order.size() && order[next].first <= x; ++next) {
            const uint32_t t = order[next].second;
            if (marks.State(t) == 0) {
                marks.SetState(t, 1);
                band.Insert(f, t, TriangleBox(f, t));
            }
        }
        // The point may lie on one of a split's parts' other sides too: asked again
        // until nothing splits.
        for (bool split = true; split;) {
            split = false;
            // Under many layers a bucket holds many triangles beside the point: only
            // those whose box holds it are sorted. Nothing changes before the first
            // split, after which the band is asked again.
            const std::vector<uint32_t> found = band.Query(x, y, gone, [&](uint32_t t) { return holds(t, y); });
            for (const uint32_t t : found) {
                const int code = LocateInTriangle(f, t, x, y);
                int side = code == 8 ? 0 : code == 16 ? 1 : code == 32 ? 2 : -1;
                if (side < 0 && code == 64 && inside) {
                    const uint32_t p = f.FindPoint(int32_t(x), int32_t(y));
                    if (p == M2dField::NONE || !StarIsComplete(f, p) || StarTriangleLiesIn(f, p, t))
                        side = 3;
                    else
                        spared.push_back({t, p});
                }
                if (side < 0)
                    continue;
                const uint32_t p = f.FindOrAddPoint(int32_t(x), int32_t(y), FIELD_POINT_FREE, 0);
                const std::vector<uint32_t> parts = SplitTriangle(f, t, p, side, searchExisting);
                ++splits;
                marks.SetState(t, 2);
                marks.SetMade(t, false);
                if (marks.size() < f.GetTriangleSlotCount())
                    marks.Grow(f.GetTriangleSlotCount() + 16);
                for (uint32_t n : parts) {
                    // An active slot holds the triangle its entries copy: a part found
                    // there is that triangle, as the field searched for it by its
                    // corners.
                    if (marks.State(n) != 1) {
                        marks.SetState(n, 1);
                        band.Insert(f, n, TriangleBox(f, n));
                    }
                    if (!marks.Made(n)) {
                        marks.SetMade(n, true);
                        made.push_back(n);
                    }
                }
                split = true;
                break;
            }
        }
    }
    std::erase_if(made, [&](uint32_t t) { return !marks.Made(t); });
    // A triangle left whole at a point was judged by the point's star as it stood then.
    // Splits made afterwards at other corners of that star can leave a star triangle
    // wholly inside it: three corners of other layers just inside one of its sides close
    // a sliver it covers but whose sides it never crosses, and the division would fill
    // that sliver without its layer. Where the star has changed by the end of the round
    // it is asked again. A later round's splits (which sweep only the new triangles) can
    // still nest one; asking every spared triangle after each round as well splits so
    // many more that a threaded rod's division took twice as long. Those are found once
    // the sweeps are done instead, and the division gives a nested triangle it hands on
    // whole the layers it lies under.
    if (!made.empty() && spared.size() > roundFrom) {
        std::vector<uint8_t> changed(f.GetPointCount(), 0);
        for (const uint32_t t : made)
            for (const uint32_t c : f.Triangle(t).corners)
                changed[c] = 1;
        bool split = false;
        for (size_t i = roundFrom; i < spared.size(); ++i) {
            const auto [t, p] = spared[i];
            const M2dFieldPoint& v = f.Point(p);
            if (!changed[p] || f.Triangle(t).IsRemoved() || f.Triangle(t).zdata.empty() ||
                LocateInTriangle(f, t, v.numeratorX, v.numeratorY) != 64 || !StarTriangleLiesIn(f, p, t))
                continue;
            const std::vector<uint32_t> parts = SplitTriangle(f, t, p, 3, searchExisting);
            ++splits;
            split = true;
            marks.Grow(f.GetTriangleSlotCount());
            for (const uint32_t n : parts)
                if (!marks.Made(n)) {
                    marks.SetMade(n, true);
                    made.push_back(n);
                }
        }
        if (split)
            std::erase_if(made, [&](uint32_t t) { return f.Triangle(t).IsRemoved(); });
    }
    if (!keep)
        spared.Truncate(roundFrom);
    queue = std::move(made);
    return splits;
}

// A field whose rounds' lists take some megabytes.
constexpr uint32_t kSlotsWorthGivingBack = 1u << 18;

// One family of sweeps of points in x order against the triangles: splits while any
// point lies on (or, with `inside`, in) a triangle. Returns the splits made.
uint32_t SplitSweeps(M2dField& f, const std::vector<std::pair<int64_t, int64_t>>& points, bool inside,
                     bool searchExisting, SparedPairs* sparedEver = nullptr)
{
    std::vector<uint32_t> queue;
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        if (!f.Triangle(t).IsRemoved() && !f.Triangle(t).zdata.empty())
            queue.push_back(t);
    std::vector<int8_t> starComplete; // per point of `points` when inside: -1 unknown
    // Triangles left whole at a point inside them because its star showed no need, with
    // the point: a round's own where the sweeps keep none.
    SparedPairs roundSpared;
    SparedPairs& spared = sparedEver ? *sparedEver : roundSpared;
    uint32_t splits = 0;
    // Where every point is integral and within 32 bits (a part's projection always is: the
    // sweeps split only at integral points), every band entry copies its triangle's
    // corners, and the queue's keys take 4 bytes, not 8.
    const auto narrowField = [&] {
        constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        for (uint32_t i = 0; i < f.GetPointCount(); ++i) {
            const M2dFieldPoint& p = f.Point(i);
            if (p.denominator != 1 || p.numeratorX < lo || p.numeratorX > hi || p.numeratorY < lo || p.numeratorY > hi)
                return false;
        }
        return true;
    };
    // Each round lets its lists (the queue's order, the band, the marks) go at its end, and
    // on a large field the next round's (as many again or more) were faulted in beside the
    // freed room rather than in it: the second round set a finely threaded part's peak. The
    // room is given back between the rounds; small fields, whose rounds are short, never pay
    // for the walk.
    bool giveBack = false;
    while (!queue.empty()) {
        if (giveBack)
            GiveBackFreeHeap();
        giveBack = f.GetTriangleSlotCount() >= kSlotsWorthGivingBack;
        if (narrowField())
            splits += SplitRound<true>(f, points, inside, searchExisting, queue, spared, sparedEver != nullptr);
        else
            splits += SplitRound<false>(f, points, inside, searchExisting, queue, spared, sparedEver != nullptr);
    }
    return splits;
}

// Every triangle lying wholly in another, with it. A triangle lying in another has a corner
// strictly inside it, and every triangle the sweeps leave was asked against every point:
// where it held one strictly inside and was not split there the pair was kept, so those
// pairs, asked once the sweeps are done, find every such nesting. A slot made anew since its
// pair was kept is asked as it is now.
MtlNestedTriangles NestedTriangles(const M2dField& f, SparedPairs& spared)
{
    // The nestings found are sorted once at the end, so the pairs need no order of their
    // own: they are read a block at a time from the last, each block sorted alone to skip
    // its repeats, and each block goes once read. Sorting them all wanted a copy of them
    // beside the blocks; a pair met in two blocks only adds its nestings twice.
    MtlNestedTriangles out;
    for (size_t end = spared.size(); end > 0;) {
        const size_t from = (end - 1) / SparedPairs::kBlock * SparedPairs::kBlock;
        std::pair<uint32_t, uint32_t>* first = &spared[from];
        std::pair<uint32_t, uint32_t>* last = first + (end - from);
        std::sort(first, last);
        last = std::unique(first, last);
        for (; first != last; ++first) {
            const auto [t, p] = *first;
            const M2dFieldTriangle& T = f.Triangle(t);
            const M2dFieldPoint& v = f.Point(p);
            if (T.IsRemoved() || T.zdata.empty() || LocateInTriangle(f, t, v.numeratorX, v.numeratorY) != 64)
                continue;
            for (const uint32_t r : v.triangles)
                if (StarTriangleWithin(f, p, r, t))
                    out.emplace_back(r, t);
        }
        spared.Truncate(from);
        end = from;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::pair<int64_t, int64_t>> FieldIntegralPoints(const M2dField& f)
{
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const M2dFieldPoint& p : f.Points())
        if (p.denominator == 1 && !p.triangles.empty())
            out.emplace_back(p.numeratorX, p.numeratorY);
    std::sort(out.begin(), out.end());
    return out;
}

void MergeIdenticalTriangles(M2dField& f)
{
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
        if (f.Triangle(t).IsRemoved())
            continue;
        const uint32_t a = f.Triangle(t).corners[0], b = f.Triangle(t).corners[1], c = f.Triangle(t).corners[2];
        const std::vector<uint32_t> fan = f.Point(a).triangles;
        for (uint32_t r : fan) {
            if (r == t || f.Triangle(r).IsRemoved())
                continue;
            M2dFieldTriangle& other = f.Triangle(r);
            int at = -1;
            for (int k = 0; k < 3; ++k)
                if (other.corners[k] == a)
                    at = k;
            if (at < 0 || other.corners[(at + 1) % 3] != b || other.corners[(at + 2) % 3] != c)
                continue;
            for (uint32_t k = 0; k < other.zdata.size(); ++k) {
                M2dFieldZData moved = other.zdata[k];
                for (int j = 0; j < 3; ++j)
                    moved.z[j] = other.zdata[k].z[(at + j) % 3];
                f.Triangle(t).zdata.Insert(moved);
            }
            f.Triangle(r).zdata.Clear();
        }
    }
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        if (!f.Triangle(t).IsRemoved() && f.Triangle(t).zdata.empty())
            f.RemoveTriangle(t);
}

} // namespace

namespace {

uint32_t SplitAtBoundaryPoints(M2dField& field, const MtlBoundaryPoints& points)
{
    std::vector<std::pair<int64_t, int64_t>> list(points.begin(), points.end());
    std::sort(list.begin(), list.end());
    return SplitSweeps(field, list, false, true);
}

} // namespace

// The division that follows searches the whole field and adds nothing to it: the room its
// lists kept for growing is given back first.
uint32_t PrepareDataMode1(M2dField& field, const MtlBoundaryPoints& points)
{
    const uint32_t splits = SplitAtBoundaryPoints(field, points);
    field.ShrinkToFit();
    return splits;
}

uint32_t PrepareDataMode2(M2dField& field, const MtlBoundaryPoints* points, MtlNestedTriangles* nested)
{
    uint32_t splits = points && !points->empty() ? SplitAtBoundaryPoints(field, *points) : 0;
    SparedPairs spared;
    splits += SplitSweeps(field, FieldIntegralPoints(field), true, false, nested ? &spared : nullptr);
    MergeIdenticalTriangles(field);
    if (nested)
        *nested = NestedTriangles(field, spared);
    field.ShrinkToFit();
    return splits;
}

void ResetPass(M2dField& root)
{
    root.ClearTriangulation();
}

namespace {

struct EdgeBox {
    int64_t minX, maxX, minY, maxY;
};

EdgeBox BoxOfSegment(const M2dField& f, uint32_t first, uint32_t second)
{
    const M2dFieldPoint& a = f.Point(first);
    const M2dFieldPoint& b = f.Point(second);
    const auto ax = int64_t(a.GetX()), ay = int64_t(a.GetY()), bx = int64_t(b.GetX()), by = int64_t(b.GetY());
    return {std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)};
}

__int128 Gcd(__int128 a, __int128 b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Binary gcd whose shift is worked out from the difference alone, beside the smaller of
// the two, not after it: some three times as fast as std::gcd here, where every crossing
// of a fine thread (millions a pass) is reduced.
uint64_t Gcd64(uint64_t u, uint64_t v)
{
    if (u == 0 || v == 0)
        return u | v;
    const int shift = std::countr_zero(u | v);
    u >>= std::countr_zero(u);
    v >>= std::countr_zero(v);
    while (u != v) {
        const uint64_t diff = u > v ? u - v : v - u;
        u = std::min(u, v);
        v = diff >> std::countr_zero(diff);
    }
    return u << shift;
}

// The three parameters in 64 bits: reduced, and on very long edges rounded down
// together until they fit (the crossing then moves by less than a unit). True when they
// were rounded: the crossing then lies on its own edge only.
bool FitParameters(__int128& n, __int128& m, __int128& d)
{
    const __int128 limit = __int128(INT64_MAX);
    // Nearly always they fit already: the same reduction in 64 bits, far cheaper.
    if (n >= 0 && m >= 0 && d > 0 && n <= limit && m <= limit && d <= limit) {
        uint64_t un = uint64_t(n), um = uint64_t(m), ud = uint64_t(d);
        // One gcd of two full-width numbers, not two: mostly n and d share nothing, and a
        // common factor is small, so that m's share of it is asked of m's remainder.
        uint64_t g = Gcd64(un, ud);
        if (g > 1)
            g = Gcd64(g, um % g);
        if (g > 1) {
            un /= g;
            um /= g;
            ud /= g;
        }
        n = un;
        m = um;
        d = ud;
        return false;
    }
    const __int128 g = Gcd(Gcd(n, m), d);
    if (g > 1) {
        n /= g;
        m /= g;
        d /= g;
    }
    bool rounded = false;
    while (d > limit || n > limit || m > limit) {
        n >>= 1;
        m >>= 1;
        d >>= 1;
        rounded = true;
    }
    if (d == 0)
        d = 1;
    return rounded;
}

// The floor and ceiling of a + (b - a) n / d, exactly, for d > 0 and b - a, (b - a) n
// and a + (b - a) n / d in range (narrow points and 0 <= n <= d).
std::pair<int64_t, int64_t> FloorCeilAlong(int64_t a, int64_t b, int64_t n, int64_t d)
{
    const __int128 step = __int128(b - a) * n;
    auto q = int64_t(step / d);
    const __int128 r = step - __int128(q) * d;
    if (r < 0)
        --q;
    return {a + q, a + q + (r != 0 ? 1 : 0)};
}

M2dDirection EdgeDirection(const M2dField& f, uint32_t e)
{
    const M2dFieldPoint& a = f.Point(f.Edge(e).first);
    const M2dFieldPoint& b = f.Point(f.Edge(e).second);
    return {int64_t(b.GetX()) - int64_t(a.GetX()), int64_t(b.GetY()) - int64_t(a.GetY())};
}

// The record in `slot` of the crossing's place for walking `edge` on `side` up to the
// crossing: it turns right onto the other edge (faces are traced with their inside on the
// right). The maker continues on the first edge in its direction unless both directions
// agree.
M2dFieldCrossing& WalkRecord(M2dFieldCrossingPlace& place, unsigned slot, const M2dField& f, uint32_t edge, int side,
                             uint32_t other)
{
    M2dDirection d = EdgeDirection(f, edge);
    if (side) {
        d.dx = -d.dx;
        d.dy = -d.dy;
    }
    const M2dDirection v = EdgeDirection(f, other);
    const __int128 cross = __int128(d.dx) * v.dy - __int128(d.dy) * v.dx;
    const uint8_t turn = cross < 0 ? 0 : 1;
    if (turn != side)
        return place.Use(slot, other != place.edge, turn, uint8_t(side));
    return place.Use(slot, edge != place.edge, uint8_t(side), turn);
}

} // namespace

namespace {

// The maker fed by the sweep.
class MakerFeed : public MtlDividingSweepVisitor {
public:
    MakerFeed(const M2dField& root, M2dFieldContourMaker& maker) : m_root(root), m_maker(maker) {}
    void Crossing(const MtlSweptCrossing& c, const std::vector<uint32_t>& inside,
                  const std::vector<uint32_t>& onSides) override
    {
        // The four records share one copy of the triangles round the crossing; those it lies
        // on a side of follow, marked, for each record's face to take or leave.
        const std::vector<uint32_t>* list = &inside;
        if (!onSides.empty()) {
            m_list.assign(inside.begin(), inside.end());
            for (const uint32_t t : onSides)
                m_list.push_back(t | M2dFieldCrossing::kOnSide);
            list = &m_list;
        }
        const uint32_t shared = m_maker.KeepTriangles(*list, 4);
        M2dFieldCrossingPlace& place = m_maker.NewCrossing();
        place.edge = c.on;
        place.numerator = c.n;
        place.otherEdge = c.off;
        place.otherNumerator = c.m;
        place.denominator = c.d;
        place.triangles = shared;
        // Every record is in use before any is added: one the maker lets go of at once must
        // not free the place under the others.
        M2dFieldCrossing* records[4];
        for (int side = 0; side < 2; ++side) {
            records[2 * side] = &WalkRecord(place, unsigned(2 * side), m_root, c.on, side, c.off);
            records[2 * side + 1] = &WalkRecord(place, unsigned(2 * side + 1), m_root, c.off, side, c.on);
        }
        for (int side = 0; side < 2; ++side) {
            m_maker.AddCrossing(c.on, side, *records[2 * side]);
            m_maker.AddCrossing(c.off, side, *records[2 * side + 1]);
        }
    }
    void Passed(uint32_t triangle) override { m_maker.Advance(triangle); }

private:
    const M2dField& m_root;
    M2dFieldContourMaker& m_maker;
    std::vector<uint32_t> m_list;
};

} // namespace

namespace {

// An edge's ends (the numerators the exact crossing works on), kept in sweep order so that
// the search reads them in one stream; the ends run in x, so that where every end is an
// integral point the ends are the box and no box need be held beside them (the edges are
// the search's largest share of memory after the found crossings).
struct SweptEdge {
    int64_t x0, y0, x1, y1;
};

// What the sweep and its visitors read of the edges: each one's ends and the triangles on
// either side. Read from a table of these alone, taken from the field's edge list in the
// same edge order (the hidden search): the field's record, at 48 bytes an edge with room
// for two triangles a side and flags nobody here reads, was the largest single share of
// the hidden search's peak; the table holds some 16 bytes an edge and 4 a side's triangle.
class SweepEdgeTable {
public:
    struct Side {
        const uint32_t *from, *to;
        const uint32_t* begin() const { return from; }
        const uint32_t* end() const { return to; }
        bool empty() const { return from == to; }
        size_t size() const { return size_t(to - from); }
        uint32_t operator[](size_t i) const { return from[i]; }
    };
    struct Edge {
        uint32_t first, second;
        Side sides[2];
    };

    // The field's list may go after it.
    static SweepEdgeTable Taken(const M2dField& f)
    {
        SweepEdgeTable table;
        const M2dFieldEdgeList& edges = f.Edges();
        table.m_ends.reserve(edges.size());
        table.m_sideStart.reserve(2 * edges.size() + 1);
        size_t count = 0;
        for (const M2dFieldEdge& e : edges)
            count += e.sides[0].size() + e.sides[1].size();
        if (count >= std::numeric_limits<uint32_t>::max())
            throw std::length_error("too many edge sides for the hidden search");
        table.m_triangles.reserve(count);
        table.m_sideStart.push_back(0);
        for (const M2dFieldEdge& e : edges) {
            table.m_ends.push_back({e.first, e.second});
            for (const M2dFieldEdgeSide& side : e.sides) {
                table.m_triangles.insert(table.m_triangles.end(), side.begin(), side.end());
                table.m_sideStart.push_back(uint32_t(table.m_triangles.size()));
            }
        }
        return table;
    }
    size_t size() const { return m_ends.size(); }
    Edge operator[](uint32_t e) const
    {
        const uint32_t* t = m_triangles.data();
        const uint32_t* at = m_sideStart.data() + 2 * size_t(e);
        return {m_ends[e][0], m_ends[e][1], {{t + at[0], t + at[1]}, {t + at[1], t + at[2]}}};
    }

private:
    SweepEdgeTable() = default;

    std::vector<std::array<uint32_t, 2>> m_ends;
    std::vector<uint32_t> m_sideStart; // side s of edge e from [2e + s] to [2e + s + 1]
    std::vector<uint32_t> m_triangles;
};

// The same read from the field's edge list in place (the division's sweep). The sweep is
// made for each source, not told at each read which one it has: the division's hottest
// loop reads an edge at every crossing.
class FieldSweepEdges {
public:
    explicit FieldSweepEdges(const M2dField& f) : m_field(f) {}
    size_t size() const { return m_field.Edges().size(); }
    SweepEdgeTable::Edge operator[](uint32_t e) const
    {
        const M2dFieldEdge& fe = m_field.Edge(e);
        return {fe.first, fe.second, {SideOf(fe.sides[0]), SideOf(fe.sides[1])}};
    }

private:
    static SweepEdgeTable::Side SideOf(const M2dFieldEdgeSide& side) { return {side.begin(), side.end()}; }

    const M2dField& m_field;
};

// The edges in sweep order and their boxes: read from the ends where every end is an
// integral point that a double holds exactly (as the boxes' own truncation would give
// them), held on their own otherwise. The ends take 32 bits each while every one fits
// (a part's points almost always do): at 32 bytes an edge they stood among the largest
// shares of a fine thread's peak, in its layers' sweep.
class SweptEdges {
public:
    void Reserve(size_t n)
    {
        m_reserved = n;
        m_narrow.reserve(n);
    }
    void Add(const M2dField& f, uint32_t first, uint32_t second, const EdgeBox& box)
    {
        const M2dFieldPoint *a = &f.Point(first), *b = &f.Point(second);
        if (b->numeratorX < a->numeratorX)
            std::swap(a, b);
        const SweptEdge ends{a->numeratorX, a->numeratorY, b->numeratorX, b->numeratorY};
        if (!m_wide && !(Fits(ends.x0) && Fits(ends.y0) && Fits(ends.x1) && Fits(ends.y1))) {
            // The first end beyond 32 bits: the ends before it are widened.
            m_wide = true;
            m_ends.reserve(std::max(m_reserved, m_narrow.size() + 1));
            for (const NarrowEdge& n : m_narrow)
                m_ends.push_back({n.x0, n.y0, n.x1, n.y1});
            std::vector<NarrowEdge>().swap(m_narrow);
        }
        if (m_wide)
            m_ends.push_back(ends);
        else
            m_narrow.push_back({int32_t(ends.x0), int32_t(ends.y0), int32_t(ends.x1), int32_t(ends.y1)});
        if (m_boxes.empty() && !(Plain(*a) && Plain(*b))) {
            // The first end read otherwise: the boxes before it are their ends.
            m_boxes.reserve(std::max(m_reserved, size()));
            for (size_t r = 0; r + 1 < size(); ++r)
                m_boxes.push_back(FromEnds((*this)[r]));
        }
        if (!m_boxes.empty())
            m_boxes.push_back(box);
    }
    size_t size() const { return m_wide ? m_ends.size() : m_narrow.size(); }
    SweptEdge operator[](size_t r) const
    {
        if (m_wide)
            return m_ends[r];
        const NarrowEdge& n = m_narrow[r];
        return {n.x0, n.y0, n.x1, n.y1};
    }
    EdgeBox Box(size_t r) const { return m_boxes.empty() ? FromEnds((*this)[r]) : m_boxes[r]; }
    int64_t MinY(size_t r) const
    {
        if (!m_boxes.empty())
            return m_boxes[r].minY;
        const SweptEdge e = (*this)[r];
        return std::min(e.y0, e.y1);
    }
    int64_t MaxY(size_t r) const
    {
        if (!m_boxes.empty())
            return m_boxes[r].maxY;
        const SweptEdge e = (*this)[r];
        return std::max(e.y0, e.y1);
    }
    int64_t MaxX(size_t r) const
    {
        if (!m_boxes.empty())
            return m_boxes[r].maxX;
        return m_wide ? m_ends[r].x1 : m_narrow[r].x1;
    }

private:
    struct NarrowEdge {
        int32_t x0, y0, x1, y1;
    };
    static bool Fits(int64_t v)
    {
        return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    }
    static bool Plain(const M2dFieldPoint& p)
    {
        constexpr int64_t exact = int64_t(1) << 53;
        return p.denominator == 1 && p.numeratorX >= -exact && p.numeratorX <= exact && p.numeratorY >= -exact &&
               p.numeratorY <= exact;
    }
    static EdgeBox FromEnds(const SweptEdge& e) { return {e.x0, e.x1, std::min(e.y0, e.y1), std::max(e.y0, e.y1)}; }
    size_t m_reserved = 0;
    bool m_wide = false;
    std::vector<NarrowEdge> m_narrow;
    std::vector<SweptEdge> m_ends;
    std::vector<EdgeBox> m_boxes;
};

// The triangles in sweep order and their boxes. Where the points are narrow (integral and
// within 2^30 of the origin), each triangle's corners, read where a triangle near a
// crossing is asked about (its record and its three points would be four reads far
// apart), and its box read from them as `TriangleBox` gives it: the corners and a box
// beside them were the search's largest share of memory on a field of many crossings.
// Otherwise the boxes alone.
//
// The corners are kept in blocks of consecutive triangles, each with its highest x, so
// that a block the search has left behind can go while it goes on: once no crossing is
// still to be looked for within reach of a block, nothing asks for its triangles, and a
// question about one far behind is answered from the block's bound alone. A triangle's
// corners are its first and the other two from it in 16 bits each, where they fit (a
// part's triangles but a few hundred), at 16 bytes rather than 24.
class SweptTriangles {
public:
    using Corners = std::array<int32_t, 6>;
    SweptTriangles(const M2dField& f, const std::vector<uint32_t>& triangles, bool narrow) : m_size(triangles.size())
    {
        if (!narrow) {
            m_boxes.resize(triangles.size());
            for (size_t r = 0; r < triangles.size(); ++r)
                m_boxes[r] = TriangleBox(f, triangles[r]);
            return;
        }
        const size_t blocks = (triangles.size() + kBlock - 1) / kBlock;
        m_blocks.resize(blocks);
        m_blockMaxX.assign(blocks, std::numeric_limits<int64_t>::min());
        for (size_t k = 0; k < blocks; ++k) {
            const size_t from = k * kBlock, to = std::min(triangles.size(), from + kBlock);
            m_blocks[k].reset(new Packed[to - from]);
            for (size_t r = from; r < to; ++r) {
                Corners c;
                const uint32_t* corner = f.Triangle(triangles[r]).corners;
                for (int i = 0; i < 3; ++i) {
                    c[2 * i] = int32_t(f.Point(corner[i]).numeratorX);
                    c[2 * i + 1] = int32_t(f.Point(corner[i]).numeratorY);
                    m_blockMaxX[k] = std::max<int64_t>(m_blockMaxX[k], c[2 * i]);
                }
                Packed& p = m_blocks[k][r - from];
                p.x = c[0];
                p.y = c[1];
                bool fits = true;
                for (int i = 0; i < 4; ++i) {
                    const int64_t d = int64_t(c[2 + i]) - c[i & 1];
                    fits = fits && d > kWide && d <= std::numeric_limits<int16_t>::max();
                    p.d[i] = fits ? int16_t(d) : 0;
                }
                if (!fits) {
                    p.x = int32_t(m_wide.size());
                    p.d[0] = kWide;
                    m_wide.push_back(c);
                }
            }
        }
    }
    size_t size() const { return m_size; }
    Box operator[](size_t r) const
    {
        if (m_blocks.empty())
            return m_boxes[r];
        const Corners& t = CornersOf(r);
        return {std::min({t[0], t[2], t[4]}), std::max({t[0], t[2], t[4]}), std::min({t[1], t[3], t[5]}),
                std::max({t[1], t[3], t[5]})};
    }
    int64_t MaxX(size_t r) const
    {
        if (m_blocks.empty())
            return m_boxes[r].maxX;
        const Corners& t = CornersOf(r);
        return std::max({t[0], t[2], t[4]});
    }
    // Only where the points are narrow.
    Corners CornersOf(size_t r) const
    {
        const Packed& p = m_blocks[r >> kShift][r & (kBlock - 1)];
        if (p.d[0] == kWide)
            return m_wide[size_t(p.x)];
        return {p.x, p.y, p.x + p.d[0], p.y + p.d[1], p.x + p.d[2], p.y + p.d[3]};
    }
    // Whether the triangle's box, widened by one, surely lies wholly before x: told by its
    // block's bound, without reading its corners, which may be gone.
    bool SurelyBefore(size_t r, int64_t x) const { return !m_blockMaxX.empty() && m_blockMaxX[r >> kShift] + 1 < x; }
    // Gives back the corners of the blocks that lie wholly before x, by a margin: only
    // once nothing will ask about a point before x but through SurelyBefore.
    void LetGoBefore(int64_t x)
    {
        for (size_t k = m_kept; k < m_blocks.size(); ++k)
            if (m_blocks[k] && m_blockMaxX[k] + 4 < x)
                m_blocks[k].reset();
        while (m_kept < m_blocks.size() && !m_blocks[m_kept])
            ++m_kept;
    }

private:
    static constexpr int kShift = 12;
    static constexpr size_t kBlock = size_t(1) << kShift;
    // The first corner, and the others from it; or where they do not fit, d[0] kWide and
    // x the place of the corners among the wide ones.
    struct Packed {
        int32_t x, y;
        int16_t d[4];
    };
    static constexpr int16_t kWide = std::numeric_limits<int16_t>::min();
    size_t m_size = 0;
    std::vector<std::unique_ptr<Packed[]>> m_blocks;
    std::vector<Corners> m_wide;
    std::vector<int64_t> m_blockMaxX;
    size_t m_kept = 0; // the blocks before it are gone
    std::vector<Box> m_boxes;
};

int Orientation(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy)
{
    const __int128 d = __int128(bx - ax) * (cy - ay) - __int128(by - ay) * (cx - ax);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// Whether two edges cross strictly inside both: each one's ends lie strictly on both sides
// of the other's line. Exact, and far cheaper than working out where they cross, which
// only the few pairs that do need.
bool CrossInside(const SweptEdge& a, const SweptEdge& b)
{
    if (Orientation(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0) * Orientation(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1) >= 0)
        return false;
    return Orientation(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0) * Orientation(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1) < 0;
}

// Whether a triangle may meet a box, widened by a unit for the corners' rounding: false
// only when the box lies, by more than the arithmetic's error, wholly beyond the line of
// one of its sides.
bool TriangleMayMeetBox(const M2dField& f, uint32_t triangle, const Box& box)
{
    const uint32_t* c = f.Triangle(triangle).corners;
    long double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = f.Point(c[k]).GetX();
        y[k] = f.Point(c[k]).GetY();
    }
    const long double bx[2] = {static_cast<long double>(box.minX) - 1, static_cast<long double>(box.maxX) + 1};
    const long double by[2] = {static_cast<long double>(box.minY) - 1, static_cast<long double>(box.maxY) + 1};
    for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3, o = (k + 2) % 3;
        const long double ex = x[j] - x[k], ey = y[j] - y[k];
        const long double inner = ex * (y[o] - y[k]) - ey * (x[o] - x[k]);
        if (inner == 0)
            return true; // flat: its box tells
        bool beyond = true;
        for (int i = 0; i < 4 && beyond; ++i) {
            const long double px = bx[i & 1], py = by[i >> 1];
            const long double side = ex * (py - y[k]) - ey * (px - x[k]);
            const long double error =
                (std::fabs(ex) * (std::fabs(py) + std::fabs(y[k])) + std::fabs(ey) * (std::fabs(px) + std::fabs(x[k]))) *
                0x1p-50L;
            beyond = inner > 0 ? side < -error : side > error;
        }
        if (beyond)
            return false;
    }
    return true;
}

// The numbers of `keyed` ordered by (key, number), given in ascending number: where the
// keys span less than 32 bits, by a stable radix sort of the keys alone (packed above the
// numbers), which keeps the numbers' order among equal keys; a sort of the pairs otherwise.
std::vector<uint32_t> OrderedByKey(std::vector<std::pair<int64_t, uint32_t>>&& keyed)
{
    std::vector<uint32_t> out;
    if (keyed.empty())
        return out;
    int64_t lo = keyed[0].first, hi = lo;
    for (const auto& k : keyed) {
        lo = std::min(lo, k.first);
        hi = std::max(hi, k.first);
    }
    const uint64_t span = uint64_t(hi) - uint64_t(lo);
    if (span >> 32 != 0 || keyed.size() < 256) {
        std::sort(keyed.begin(), keyed.end());
        out.reserve(keyed.size());
        for (const auto& k : keyed)
            out.push_back(k.second);
        return out;
    }
    const int bits = std::bit_width(span);
    const int passes = std::max(1, (bits + 10) / 11);
    const int width = (bits + passes - 1) / passes;
    // Packed first and the pairs given back, so that no more than two arrays of the
    // numbers stand at once.
    std::vector<uint64_t> a(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        a[i] = (uint64_t(keyed[i].first) - uint64_t(lo)) << 32 | keyed[i].second;
    keyed = {};
    std::vector<uint64_t> b(a.size());
    std::vector<uint32_t> count(size_t(1) << width);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = 32 + pass * width;
        const uint64_t mask = (uint64_t(1) << width) - 1;
        std::fill(count.begin(), count.end(), 0);
        for (const uint64_t v : a)
            ++count[size_t(v >> shift & mask)];
        uint32_t sum = 0;
        for (uint32_t& c : count)
            sum += std::exchange(c, sum);
        for (const uint64_t v : a)
            b[count[size_t(v >> shift & mask)]++] = v;
        a.swap(b);
    }
    b = {};
    out.reserve(a.size());
    for (const uint64_t v : a)
        out.push_back(uint32_t(v));
    return out;
}

// The same test made for many boxes of one triangle: where its corners are integral
// points, its sides are worked out once and each box is tried exactly against each side's
// line at the box's corner nearest the inside, the box widened by a unit as above.
class TriangleBoxTest {
public:
    TriangleBoxTest(const M2dField& f, uint32_t triangle) : m_field(f), m_triangle(triangle)
    {
        const uint32_t* c = f.Triangle(triangle).corners;
        constexpr int64_t exact = int64_t(1) << 53;
        int64_t x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPoint& p = f.Point(c[k]);
            if (p.denominator != 1 || p.numeratorX < -exact || p.numeratorX > exact || p.numeratorY < -exact ||
                p.numeratorY > exact)
                return; // left to the general test
            x[k] = p.numeratorX;
            y[k] = p.numeratorY;
        }
        const __int128 inner = __int128(x[1] - x[0]) * (y[2] - y[0]) - __int128(y[1] - y[0]) * (x[2] - x[0]);
        m_mode = inner == 0 ? Mode::Flat : Mode::Exact;
        for (int k = 0; k < 3; ++k) {
            const int j = (k + 1) % 3;
            // Turned so that the inside lies where the side's value is not negative.
            const int64_t ex = inner > 0 ? x[j] - x[k] : x[k] - x[j], ey = inner > 0 ? y[j] - y[k] : y[k] - y[j];
            m_sides[k] = {ex, ey, x[k], y[k]};
        }
    }

    bool operator()(const Box& box) const
    {
        if (m_mode == Mode::Flat)
            return true; // its box tells
        if (m_mode == Mode::General)
            return TriangleMayMeetBox(m_field, m_triangle, box);
        for (const Side& s : m_sides) {
            // The side's value ex (py - y) - ey (px - x) is largest at this corner.
            const int64_t px = s.ey > 0 ? box.minX - 1 : box.maxX + 1;
            const int64_t py = s.ex > 0 ? box.maxY + 1 : box.minY - 1;
            if (__int128(s.ex) * (py - s.y) - __int128(s.ey) * (px - s.x) < 0)
                return false;
        }
        return true;
    }

private:
    struct Side {
        int64_t ex, ey, x, y;
    };
    enum class Mode { General, Flat, Exact };
    const M2dField& m_field;
    uint32_t m_triangle;
    Mode m_mode = Mode::General;
    Side m_sides[3] = {};
};

// A crossing of the edge at a sweep place, before the triangles round it are known: the
// exact parameters (on `on`), whether they were rounded to fit, and the integral box round
// the point.
struct PendingCrossing {
    int64_t n, m, d;
    uint32_t on, off;
    bool rounded;
    int64_t fx, fy, cx, cy;
};

// A triangle (sweep rank | kOnSide where on a side) round the crossings at places
// [begin, end) of an edge's crossings in order along it: those strictly inside its stretch
// of the edge follow one another there, so that one run stands for a dozen entries.
struct HeldRun {
    uint32_t begin, end, triangle;
};

// One search thread's room for finding the triangles round the crossings of an edge: a
// mark per triangle for the candidates met more than once, and the lists reused from edge
// to edge. `sorted[start[j] .. start[j + 1])` are crossing j's triangles (sweep ranks) in
// ascending order.
struct HeldScratch {
    std::vector<uint64_t> seen;
    std::vector<uint32_t> candidates, offLine, order, inPieces, start, sorted;
    std::vector<uint8_t> coded; // the edge's crossings, as CodeFound codes them
    std::vector<double> along, sortedAlong;
    // Of the crossings asked one at a time: (crossing, triangle rank | kOnSide where on a side).
    std::vector<std::pair<uint32_t, uint32_t>> hits;
    std::vector<HeldRun> runs;
    std::vector<int32_t> depth;
};

// Marks a triangle the crossing lies on a side of, beside those it lies strictly inside: in
// the stretches' lists and on their ranks both (no field holds 2^31 triangles), so that
// such a triangle sorts after every one the crossing lies inside.
constexpr uint32_t kOnSide = M2dFieldCrossing::kOnSide;

// A searching thread's way out when the sweep stops while it waits for the calling thread.
struct SweepStopped {};

// Blocks of 64 kB: a searching thread fills the lists and the calling thread gives them
// back, and given back a few hundred bytes at a time a fine thread's lists took the sweep a
// sixth of a second a pass, a free each, each reaching into the other thread's heap.
template <class T>
using SweepList = M2dFieldBlockList<T, std::bit_width((size_t(64) << 10) / sizeof(T)) - 1>;

// What one stretch [first, last) of the sweep found, in sweep order: the crossings of place
// r are coded in bytes [start[r - first], start[r - first + 1]) of `coded` (see CodeFound).
// Held in blocks, so that a growing list never stands copied beside itself: the found
// crossings are the search's largest share of memory.
struct SweepPart {
    size_t first = 0;
    std::vector<uint32_t> start;
    SweepList<uint8_t> coded;
};

// Unsigned numbers 7 bits a byte, the low bits first, a set top bit saying more follow.
void PutCoded(uint64_t v, std::vector<uint8_t>& out)
{
    for (; v >= 0x80; v >>= 7)
        out.push_back(uint8_t(v | 0x80));
    out.push_back(uint8_t(v));
}

uint64_t TakeCoded(const uint8_t*& at)
{
    uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const uint8_t b = *at++;
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}

// A found crossing as its other edge, its denominator (doubled, plus one where the
// parameters lie along the other edge rather than along the place's own), its two
// numerators, and its triangles (ascending sweep ranks, those it lies on a side of last):
// the count of each kind, then each kind's steps from the rank before. The triangles round
// one point lie close in the sweep, so that a rank takes a byte or so, not four; with the
// numbers coded too a crossing takes some 30 bytes, not 90 (a finely threaded part finds
// dozens of crossings a triangle and a dozen and more triangles round each).
void CodeFound(uint32_t other, int64_t n, int64_t m, int64_t d, bool alongOther, const uint32_t* begin,
               const uint32_t* end, std::vector<uint8_t>& out)
{
    PutCoded(other, out);
    PutCoded(uint64_t(d) << 1 | (alongOther ? 1 : 0), out);
    PutCoded(uint64_t(n), out);
    PutCoded(uint64_t(m), out);
    const uint32_t* onSide = std::partition_point(begin, end, [](uint32_t r) { return (r & kOnSide) == 0; });
    PutCoded(uint64_t(onSide - begin), out);
    PutCoded(uint64_t(end - onSide), out);
    uint32_t prev = 0;
    for (const uint32_t* r = begin; r != end; ++r) {
        if (r == onSide)
            prev = 0;
        const uint32_t rank = *r & ~kOnSide;
        PutCoded(rank - prev, out);
        prev = rank;
    }
}

// The crossing CodeFound coded at `at`, which moves past it; its triangles as sweep ranks.
MtlSweptCrossing ReadFound(const uint8_t*& at, uint32_t edge, std::vector<uint32_t>& inside,
                           std::vector<uint32_t>& onSides)
{
    const auto other = uint32_t(TakeCoded(at));
    const uint64_t d = TakeCoded(at);
    const auto n = int64_t(TakeCoded(at));
    const auto m = int64_t(TakeCoded(at));
    inside.resize(size_t(TakeCoded(at)));
    onSides.resize(size_t(TakeCoded(at)));
    for (std::vector<uint32_t>* list : {&inside, &onSides}) {
        uint32_t prev = 0;
        for (uint32_t& r : *list)
            r = prev += uint32_t(TakeCoded(at));
    }
    return d & 1 ? MtlSweptCrossing{other, edge, n, m, int64_t(d >> 1)}
                 : MtlSweptCrossing{edge, other, n, m, int64_t(d >> 1)};
}

// Runs f(begin, end) over [0, n) in chunks, on the calling thread and up to `threads` - 1
// threads started for it; a thread that cannot be started leaves its chunks to the others.
template <class F>
void InChunks(size_t n, int threads, size_t chunk, const F& f)
{
    std::atomic<size_t> next{0};
    // A failure on a started thread (memory running out) ends the others' work and is
    // raised on the calling thread once every thread is joined.
    std::exception_ptr failure;
    std::mutex failing;
    const auto run = [&] {
        try {
            for (size_t begin; (begin = next.fetch_add(chunk)) < n;)
                f(begin, std::min(n, begin + chunk));
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failing);
            if (!failure)
                failure = std::current_exception();
            next = n;
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads && size_t(t) * chunk < n; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;
        }
    }
    run();
    for (std::thread& h : helpers)
        h.join();
    if (failure)
        std::rethrow_exception(failure);
}

// The triangles by place, for asking which may hold a point: grids whose cells grow
// eightfold in x and in y on their own, each triangle (its box widened by one) in the grid
// of the finest cells that it meets at most four of each way, so that a long thin triangle
// keeps thin cells across it. A point then meets one cell a grid, and most triangles there
// lie near it. Built once and only read, so that the search's threads share it.
class PointGrid {
public:
    explicit PointGrid(const std::vector<Box>& boxes)
        : PointGrid(boxes, [](size_t) { return [](const Box&) { return true; }; })
    {
    }

    // `meetsOf(i)` gives a test `(cell) -> bool` that may leave out of a cell an item that
    // surely holds no point of it (a thin triangle running across its box holds few of the
    // cells the box meets); such an item is then not met at a point of that cell. The cell
    // is given as the box of the points that look in it, widened by one.
    template <class Boxes, class MeetsOf>
    PointGrid(const Boxes& boxes, MeetsOf meetsOf, int threads = 1)
    {
        if (boxes.size() == 0)
            return;
        std::vector<int64_t> widths, heights;
        widths.reserve(boxes.size());
        heights.reserve(boxes.size());
        m_minX = m_minY = std::numeric_limits<int64_t>::max();
        int64_t maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box b = boxes[i];
            m_minX = std::min(m_minX, b.minX - 1);
            m_minY = std::min(m_minY, b.minY - 1);
            maxX = std::max(maxX, b.maxX + 1);
            maxY = std::max(maxY, b.maxY + 1);
            widths.push_back(b.maxX - b.minX + 2);
            heights.push_back(b.maxY - b.minY + 2);
        }
        // Cells as small as the smaller triangles (a tenth are smaller): the larger ones
        // go to the coarser grids.
        const auto small = [](std::vector<int64_t>& v) {
            std::nth_element(v.begin(), v.begin() + v.size() / 10, v.end());
            return std::max<int64_t>(1, v[v.size() / 10]);
        };
        int64_t cx = small(widths), cy = small(heights);
        // Given back at once: the fill after them is the build's largest moment.
        std::vector<int64_t>().swap(widths);
        std::vector<int64_t>().swap(heights);
        const double spanX = double(maxX - m_minX) + 1, spanY = double(maxY - m_minY) + 1;
        // No more cells in the finest grid than a few a triangle.
        const double most = 4.0 * double(boxes.size()) + 64;
        if (const double cells = (spanX / double(cx) + 1) * (spanY / double(cy) + 1); cells > most) {
            const double grow = std::sqrt(cells / most);
            cx = int64_t(std::ceil(double(cx) * grow));
            cy = int64_t(std::ceil(double(cy) * grow));
        }
        const auto sizes = [](int64_t cell, int64_t span) {
            std::vector<int64_t> out;
            for (;;) {
                out.push_back(cell);
                if (span / cell < 4 || cell > std::numeric_limits<int64_t>::max() / 8)
                    return out;
                cell *= 8;
            }
        };
        m_cellX = sizes(cx, maxX - m_minX);
        m_cellY = sizes(cy, maxY - m_minY);
        m_grids.resize(m_cellX.size() * m_cellY.size());
        for (size_t i = 0; i < m_cellX.size(); ++i)
            for (size_t j = 0; j < m_cellY.size(); ++j) {
                Grid& g = m_grids[i * m_cellY.size() + j];
                g.cx = m_cellX[i];
                g.cy = m_cellY[j];
                g.nx = (maxX - m_minX) / g.cx + 1;
                g.ny = (maxY - m_minY) / g.cy + 1;
            }
        const auto finest = [](const std::vector<int64_t>& cells, int64_t lo, int64_t hi) {
            size_t k = 0;
            while (k + 1 < cells.size() && hi / cells[k] - lo / cells[k] >= 4)
                ++k;
            return k;
        };
        // Per item its grid and, where it meets at most 16 cells there, which of them it
        // holds, so that the fill repeats no test; the rare larger item is tested again.
        std::vector<uint32_t> gridOf(boxes.size());
        std::vector<uint16_t> held(boxes.size(), 0);
        const auto cellBox = [&](const Grid& g, int64_t x, int64_t y) {
            return Box{m_minX + x * g.cx - 1, m_minX + (x + 1) * g.cx + 1, m_minY + y * g.cy - 1,
                       m_minY + (y + 1) * g.cy + 1};
        };
        const auto cellsOf = [&](size_t i, const Grid& g) {
            const Box b = boxes[i];
            return std::array<int64_t, 4>{(b.minX - 1 - m_minX) / g.cx, (b.maxX + 1 - m_minX) / g.cx,
                                          (b.minY - 1 - m_minY) / g.cy, (b.maxY + 1 - m_minY) / g.cy};
        };
        // The tests, each item on its own, on the threads given.
        InChunks(boxes.size(), threads, 4096, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                const Box b = boxes[i];
                gridOf[i] = uint32_t(finest(m_cellX, b.minX - 1 - m_minX, b.maxX + 1 - m_minX) * m_cellY.size() +
                                     finest(m_cellY, b.minY - 1 - m_minY, b.maxY + 1 - m_minY));
                const Grid& g = m_grids[gridOf[i]];
                const auto [x0, x1, y0, y1] = cellsOf(i, g);
                // Only whole-box items fill every cell.
                if (x0 == x1 && y0 == y1) {
                    held[i] = 1;
                    continue;
                }
                if ((x1 - x0 + 1) * (y1 - y0 + 1) > 16)
                    continue;
                const auto meets = meetsOf(i);
                uint16_t mask = 0;
                int bit = 0;
                for (int64_t y = y0; y <= y1; ++y)
                    for (int64_t x = x0; x <= x1; ++x, ++bit)
                        if (meets(cellBox(g, x, y)))
                            mask = uint16_t(mask | (1u << bit));
                held[i] = mask;
            }
        });
        // Counted, then filled; an item of more cells than a mask holds is tested again.
        const auto forEachCell = [&](size_t i, const Grid& g, const auto& at) {
            const auto [x0, x1, y0, y1] = cellsOf(i, g);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) <= 16) {
                int bit = 0;
                for (int64_t y = y0; y <= y1; ++y)
                    for (int64_t x = x0; x <= x1; ++x, ++bit)
                        if ((held[i] >> bit & 1) != 0)
                            at(size_t(y * g.nx + x));
                return;
            }
            const auto meets = meetsOf(i);
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x)
                    if (meets(cellBox(g, x, y)))
                        at(size_t(y * g.nx + x));
        };
        for (size_t i = 0; i < boxes.size(); ++i) {
            Grid& g = m_grids[gridOf[i]];
            if (g.start.empty())
                g.start.assign(size_t(g.nx * g.ny + 1), 0);
            forEachCell(i, g, [&](size_t c) { ++g.start[c + 1]; });
        }
        // Each grid's items in one array, by cell; only the grids that hold any are kept.
        for (Grid& g : m_grids) {
            for (size_t c = 1; c < g.start.size(); ++c)
                g.start[c] += g.start[c - 1];
            g.items.resize(g.start.empty() ? 0 : g.start.back());
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            Grid& g = m_grids[gridOf[i]];
            forEachCell(i, g, [&](size_t c) { g.items[--g.start[c + 1]] = uint32_t(i); });
        }
        // The fill counted each cell's end down to its start, one place on: move them back.
        for (Grid& g : m_grids) {
            if (g.start.empty())
                continue;
            for (size_t c = 0; c + 1 < g.start.size(); ++c)
                g.start[c] = g.start[c + 1];
            g.start.back() = uint32_t(g.items.size());
        }
        std::erase_if(m_grids, [](const Grid& g) { return g.items.empty(); });
    }

    // Every triangle whose widened box may meet the box `b`, some of them more than once,
    // until `f` answers false.
    template <class F>
    void ForEachInBoxWhile(const Box& b, F f) const
    {
        for (const Grid& g : m_grids) {
            const int64_t x0 = std::max<int64_t>(0, (b.minX - m_minX) / g.cx);
            const int64_t y0 = std::max<int64_t>(0, (b.minY - m_minY) / g.cy);
            const int64_t x1 = std::min(g.nx - 1, (b.maxX - m_minX) / g.cx);
            const int64_t y1 = std::min(g.ny - 1, (b.maxY - m_minY) / g.cy);
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x) {
                    const size_t c = size_t(y * g.nx + x);
                    for (uint32_t k = g.start[c]; k < g.start[c + 1]; ++k)
                        if (!f(g.items[k]))
                            return;
                }
        }
    }

    // Every triangle whose widened box may hold the integral point (x, y), each once.
    template <class F>
    void ForEachNear(int64_t x, int64_t y, F f) const
    {
        ForEachNearWhile(x, y, [&f](uint32_t r) {
            f(r);
            return true;
        });
    }
    // The same until `f` answers false: under many layers a point has hundreds of
    // triangles near it, and the first one in front settles it.
    template <class F>
    void ForEachNearWhile(int64_t x, int64_t y, F f) const
    {
        if (x < m_minX || y < m_minY)
            return;
        for (const Grid& g : m_grids) {
            const int64_t cx = (x - m_minX) / g.cx, cy = (y - m_minY) / g.cy;
            if (cx >= g.nx || cy >= g.ny)
                continue;
            const size_t c = size_t(cy * g.nx + cx);
            for (uint32_t k = g.start[c]; k < g.start[c + 1]; ++k)
                if (!f(g.items[k]))
                    return;
        }
    }

    // The finest cells' size: a box no larger meets at most two cells each way in any grid.
    int64_t FinestCellX() const { return m_cellX.empty() ? 1 : m_cellX.front(); }
    int64_t FinestCellY() const { return m_cellY.empty() ? 1 : m_cellY.front(); }

private:
    struct Grid {
        int64_t cx = 1, cy = 1, nx = 1, ny = 1;
        std::vector<uint32_t> start; // per cell, and one past the last
        std::vector<uint32_t> items;
    };
    int64_t m_minX = 0, m_minY = 0;
    std::vector<int64_t> m_cellX, m_cellY;
    std::vector<Grid> m_grids;
};

} // namespace

template <class Edges>
uint32_t SweepEdgeCrossings(const M2dField& root, const Edges& edgeTable, MtlDividingSweepVisitor& visitor,
                            const boost::shared_ptr<IProgressDelegate>& progress, bool* cancelled, bool countSteps,
                            bool fineStretches)
{
    if (cancelled)
        *cancelled = false;
    // Edges and triangles are ordered by their lowest x (then number) through pairs of the
    // two, so that no box of every one stands beside the boxes in sweep order.
    using Keyed = std::pair<int64_t, uint32_t>;
    std::vector<uint32_t> edges;
    {
        std::vector<Keyed> keyed;
        keyed.reserve(edgeTable.size());
        for (uint32_t e = 0; e < uint32_t(edgeTable.size()); ++e)
            if (const SweepEdgeTable::Edge E = edgeTable[e]; !E.sides[0].empty() || !E.sides[1].empty())
                keyed.emplace_back(BoxOfSegment(root, E.first, E.second).minX, e);
        edges = OrderedByKey(std::move(keyed));
    }
    SweptEdges swept;
    swept.Reserve(edges.size());
    for (size_t r = 0; r < edges.size(); ++r) {
        const SweepEdgeTable::Edge E = edgeTable[edges[r]];
        swept.Add(root, E.first, E.second, BoxOfSegment(root, E.first, E.second));
    }
    std::vector<uint32_t> triangles;
    {
        std::vector<Keyed> keyed;
        keyed.reserve(root.GetTriangleCount());
        for (uint32_t t = 0; t < root.GetTriangleSlotCount(); ++t)
            if (!root.Triangle(t).IsRemoved())
                keyed.emplace_back(TriangleBox(root, t).minX, t);
        triangles = OrderedByKey(std::move(keyed));
    }
    // Where every point of the edges and triangles searched is integral and none lies 2^30
    // or more from the origin, a difference of two points is below 2^31, a product of two
    // differences below 2^62 and a cross product below 2^63: the search's cross products
    // are then exact in 64 bits.
    const bool narrow = [&] {
        constexpr int64_t limit = int64_t(1) << 30;
        const auto fits = [&](uint32_t i) {
            const M2dFieldPoint& p = root.Point(i);
            return p.denominator == 1 && p.numeratorX > -limit && p.numeratorX < limit && p.numeratorY > -limit &&
                   p.numeratorY < limit;
        };
        for (const uint32_t e : edges)
            if (!fits(edgeTable[e].first) || !fits(edgeTable[e].second))
                return false;
        for (const uint32_t t : triangles)
            for (const uint32_t c : root.Triangle(t).corners)
                if (!fits(c))
                    return false;
        return true;
    }();
    SweptTriangles sortedTris(root, triangles, narrow);
    std::optional<MStlProgressSteps> steps;
    if (progress && countSteps)
        steps.emplace(progress, "Dividing data", 2 * uint64_t(edges.size()), true);
    const auto aborted = [&] { return steps ? steps->IsAborted() : progress && progress->IsProgressCanceled(); };

    // The search: stretches of the sweep run on their own, each starting with the earlier
    // edges still in the band at its first edge, so the crossings are those a single sweep
    // finds, in its order. The triangles round a crossing come from a grid of all of them:
    // those a crossing lies strictly inside are in the sweep's band anyway.
    BandIndex::Layout edgeLayout;
    {
        int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
        std::vector<int64_t> heights;
        heights.reserve(swept.size());
        for (size_t r = 0; r < swept.size(); ++r) {
            lo = std::min(lo, swept.MinY(r));
            hi = std::max(hi, swept.MaxY(r));
            heights.push_back(swept.MaxY(r) - swept.MinY(r));
        }
        if (swept.size() == 0)
            lo = hi = 0;
        edgeLayout = BandIndex::LayOut(lo, hi, std::move(heights));
    }
    // A triangle is looked for only in the cells it may hold a point of: the sliver of a
    // finely divided part, lying across its box, would otherwise be tried at every point
    // of the box (dozens of triangles for each one a crossing lies in).
    const int threads = edges.size() > 4096 ? std::max(1, ProcessorCount()) : 1;
    std::atomic<bool> stop{false};
    // The sweep's wait for a stretch is woken when it is ready, and looks again now and then
    // for a stop: on a field that crosses nowhere a stretch takes less than a sleep's slack.
    std::mutex waiting;
    std::condition_variable partReady;
    const auto tellReady = [&] {
        { const std::lock_guard<std::mutex> lock(waiting); }
        partReady.notify_all();
    };
    // Built when the search finds its first crossing (most fields cross nowhere), and always
    // on the calling thread, which a searching thread asks for it: built on a searching
    // thread, its tens of megabytes went to that thread's heap, where they stayed resident
    // once freed, another thread's heap at each pass, beside all the later stages.
    std::optional<PointGrid> nearGrid;
    std::once_flag nearBuilt;
    std::atomic<bool> nearWanted{false}, nearReady{false};
    const std::thread::id caller = std::this_thread::get_id();
    const auto buildNear = [&] {
        std::call_once(nearBuilt, [&] {
            nearGrid.emplace(sortedTris, [&](size_t r) { return TriangleBoxTest(root, triangles[r]); }, threads);
        });
        nearReady = true;
        tellReady();
    };
    const auto nearTriangles = [&]() -> const PointGrid& {
        if (nearReady)
            return *nearGrid;
        if (std::this_thread::get_id() == caller) {
            buildNear();
            return *nearGrid;
        }
        nearWanted = true;
        tellReady();
        std::unique_lock<std::mutex> lock(waiting);
        while (!nearReady && !stop)
            partReady.wait_for(lock, std::chrono::microseconds(200));
        if (!nearReady)
            throw SweepStopped{};
        return *nearGrid;
    };
    std::vector<HeldScratch> scratch(size_t(threads) + 1);
    // A triangle the crossing lies on a side of, that side neither of the crossing's edges:
    // three or more edges cross there. The faces between the two edges lie on one side of
    // the third, and only the walk round each face can tell which: the triangle goes with
    // the crossing, marked. A side of the crossing's own edges hands on its triangles anyway.
    const auto onThirdSide = [&](const PendingCrossing& c, uint32_t t, int code) {
        if (code == 0 || code == 64)
            return false;
        const uint32_t* corner = root.Triangle(t).corners;
        const auto has = [corner](uint32_t p) { return corner[0] == p || corner[1] == p || corner[2] == p; };
        for (const uint32_t e : {c.on, c.off})
            if (has(edgeTable[e].first) && has(edgeTable[e].second))
                return false;
        return true;
    };
    // The triangles a crossing lies strictly inside, asked of each triangle near it.
    const auto heldAt = [&](HeldScratch& h, uint32_t j, const PendingCrossing& c) {
        const SweepEdgeTable::Edge on = edgeTable[c.on];
        const RoundedPlace place = PlaceAlongSegment(root, on.first, on.second, c.n, c.d);
        nearTriangles().ForEachNear(c.fx, c.fy, [&](uint32_t r) {
            if (sortedTris.SurelyBefore(r, c.cx))
                return;
            const Box tb = sortedTris[r];
            if (c.fx < tb.minX - 1 || c.cx > tb.maxX + 1 || c.fy < tb.minY - 1 || c.cy > tb.maxY + 1)
                return;
            const int placed = PlacedBeforeExact(root, place, triangles[r]);
            if (placed > 0) {
                h.hits.emplace_back(j, r);
            } else if (placed == 0) {
                const int code = ClassifyInTriangle(root, on.first, on.second, c.n, c.d, triangles[r]);
                if (code == 64)
                    h.hits.emplace_back(j, r);
                else if (onThirdSide(c, triangles[r], code))
                    h.hits.emplace_back(j, r | kOnSide);
            }
        });
    };
    // The same for every crossing of an edge at once. Along the edge, the points strictly
    // inside a triangle are one open stretch of its parameter, bounded where the edge meets
    // the lines of the sides: the crossings, sorted by parameter, are cut into pieces that
    // each fit four cells of the finest grid, the triangles near any piece are asked once
    // for the edge, and each one holds the crossings inside its stretch. Only crossings
    // within rounding of a stretch's end are classified exactly. A crossing whose
    // parameters were rounded lies off this edge when given on the other, and is asked on
    // its own, as is a piece of one crossing.
    const auto heldAlongEdge = [&](HeldScratch& h, uint32_t edge, const std::vector<PendingCrossing>& pending) {
        h.hits.clear();
        h.start.assign(pending.size() + 1, 0);
        h.sorted.clear();
        if (pending.empty())
            return;
        const PointGrid& near = nearTriangles();
        h.order.clear();
        h.along.resize(pending.size());
        for (uint32_t j = 0; j < uint32_t(pending.size()); ++j) {
            const PendingCrossing& c = pending[j];
            if (c.rounded && c.on != edge) {
                heldAt(h, j, c);
                continue;
            }
            h.along[j] = double(c.on == edge ? c.n : c.m) / double(c.d);
            h.order.push_back(j);
        }
        std::sort(h.order.begin(), h.order.end(), [&](uint32_t a, uint32_t b) { return h.along[a] < h.along[b]; });
        const SweepEdgeTable::Edge fe = edgeTable[edge];
        const M2dFieldPoint &ea = root.Point(fe.first), &eb = root.Point(fe.second);
        const __int128 ax = ea.numeratorX, ay = ea.numeratorY;
        const __int128 abx = __int128(eb.numeratorX) - ax, aby = __int128(eb.numeratorY) - ay;
        const int64_t ax64 = ea.numeratorX, ay64 = ea.numeratorY;
        const int64_t abx64 = narrow ? int64_t(abx) : 0, aby64 = narrow ? int64_t(aby) : 0;
        // Pieces of four finest cells: each triangle's stretch is worked out once for the
        // edge, so wider pieces mostly save reading the same cells again; much wider ones
        // read more triangles off the edge.
        const int64_t spanX = 4 * near.FinestCellX(), spanY = 4 * near.FinestCellY();
        // The bounds, in doubles. A parameter n/d of two 64-bit integers, 0 < n < d, is the
        // quotient of two conversions and a division, each within a relative 2^-53: it
        // lies within 2^-51 of its value. A stretch's end -a/b is the same of two exact
        // 64-bit cross products (where the points are narrow), or of two 128-bit ones
        // divided in extended precision and rounded once to a double: within a relative
        // 2^-51, so within 2^-49 where it lies in [-4, 4]; an end beyond that lies beyond
        // every crossing (0 < s < 1) with either value. A crossing more than `margin` inside
        // a stretch as computed is thus strictly inside it, and one not within `margin` of
        // a stretch as computed is not in it; every other one gets the exact test.
        constexpr double margin = 0x1p-40;
        if (h.seen.empty())
            h.seen.assign(triangles.size() / 64 + 1, 0);
        // The triangles near each piece, each triangle once for the whole edge: one that
        // spans several pieces has its stretch worked out once, and holds the crossings of
        // all of them that lie in it.
        h.candidates.clear();
        h.offLine.clear();
        h.runs.clear();
        h.inPieces.clear();
        h.sortedAlong.clear();
        for (size_t i0 = 0; i0 < h.order.size();) {
            const PendingCrossing& c0 = pending[h.order[i0]];
            Box box{c0.fx, c0.cx, c0.fy, c0.cy};
            size_t i1 = i0 + 1;
            for (; i1 < h.order.size(); ++i1) {
                const PendingCrossing& c = pending[h.order[i1]];
                const Box grown{std::min(box.minX, c.fx), std::max(box.maxX, c.cx), std::min(box.minY, c.fy),
                                std::max(box.maxY, c.cy)};
                if (grown.maxX - grown.minX > spanX || grown.maxY - grown.minY > spanY)
                    break;
                box = grown;
            }
            if (i1 == i0 + 1) {
                heldAt(h, h.order[i0], c0);
                i0 = i1;
                continue;
            }
            for (size_t i = i0; i < i1; ++i) {
                h.inPieces.push_back(h.order[i]);
                h.sortedAlong.push_back(h.along[h.order[i]]);
            }
            // Marked only once its box meets the piece's: it may meet a later piece's.
            near.ForEachInBoxWhile(Box{box.minX, box.maxX, box.minY, box.maxY}, [&](uint32_t r) {
                uint64_t& word = h.seen[r >> 6];
                const uint64_t bit = uint64_t(1) << (r & 63);
                if (word & bit)
                    return true;
                if (narrow) {
                    if (sortedTris.SurelyBefore(r, box.minX))
                        return true;
                    const SweptTriangles::Corners& t = sortedTris.CornersOf(r);
                    if (box.maxX < std::min({t[0], t[2], t[4]}) - 1 || box.minX > std::max({t[0], t[2], t[4]}) + 1 ||
                        box.maxY < std::min({t[1], t[3], t[5]}) - 1 || box.minY > std::max({t[1], t[3], t[5]}) + 1)
                        return true;
                    // A triangle wholly on one side of the edge's line holds no point of
                    // it, in this piece or any other.
                    const int64_t s0 = abx64 * (t[1] - ay64) - aby64 * (t[0] - ax64);
                    const int64_t s1 = abx64 * (t[3] - ay64) - aby64 * (t[2] - ax64);
                    const int64_t s2 = abx64 * (t[5] - ay64) - aby64 * (t[4] - ax64);
                    if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) {
                        word |= bit;
                        h.offLine.push_back(r);
                        return true;
                    }
                } else {
                    const Box tb = sortedTris[r];
                    if (box.maxX < tb.minX - 1 || box.minX > tb.maxX + 1 || box.maxY < tb.minY - 1 ||
                        box.minY > tb.maxY + 1)
                        return true;
                }
                word |= bit;
                h.candidates.push_back(r);
                return true;
            });
            i0 = i1;
        }
        for (const uint32_t r : h.offLine)
            h.seen[r >> 6] &= ~(uint64_t(1) << (r & 63));
        // The candidates in ascending sweep order, so that each crossing's list comes out in
        // order (in the grid's order, most lists of a fine thread needed a sort): read off
        // their marks where they lie close together in the order, sorted otherwise.
        if (!h.candidates.empty()) {
            const auto [least, most] = std::minmax_element(h.candidates.begin(), h.candidates.end());
            const size_t from = *least >> 6, to = *most >> 6;
            if (to - from < 4 * h.candidates.size()) {
                h.candidates.clear();
                for (size_t w = from; w <= to; ++w)
                    for (uint64_t bits = std::exchange(h.seen[w], 0); bits != 0; bits &= bits - 1)
                        h.candidates.push_back(uint32_t(w << 6 | size_t(std::countr_zero(bits))));
            } else {
                for (const uint32_t r : h.candidates)
                    h.seen[r >> 6] &= ~(uint64_t(1) << (r & 63));
                std::sort(h.candidates.begin(), h.candidates.end());
            }
        }
        if (!h.inPieces.empty()) {
            for (const uint32_t r : h.candidates) {
                double lo = -1, hi = 2;
                bool never = false;
                // The side from (px, py) to (qx, qy): its cross product along the edge is
                // a + b s, and the inside lies where it is negative (clockwise).
                // Without branches: which side bounds the stretch, and from where, is
                // as good as random from one candidate to the next.
                const auto narrowSide = [&](int64_t px, int64_t py, int64_t qx, int64_t qy) {
                    const int64_t ex = qx - px, ey = qy - py;
                    const int64_t a = ex * (ay64 - py) - ey * (ax64 - px);
                    const int64_t b = ex * aby64 - ey * abx64;
                    const double end = -double(a) / double(b == 0 ? 1 : b);
                    never = never || (b == 0 && a >= 0);
                    hi = b > 0 && end < hi ? end : hi;
                    lo = b < 0 && lo < end ? end : lo;
                };
                if (narrow) {
                    const SweptTriangles::Corners& t = sortedTris.CornersOf(r);
                    narrowSide(t[0], t[1], t[2], t[3]);
                    narrowSide(t[2], t[3], t[4], t[5]);
                    narrowSide(t[4], t[5], t[0], t[1]);
                } else {
                    const uint32_t* corner = root.Triangle(triangles[r]).corners;
                    for (int i = 0; i < 3 && !never; ++i) {
                        const M2dFieldPoint &p = root.Point(corner[i]), &q = root.Point(corner[i == 2 ? 0 : i + 1]);
                        const __int128 ex = __int128(q.numeratorX) - p.numeratorX,
                                       ey = __int128(q.numeratorY) - p.numeratorY;
                        const __int128 a = ex * (ay - p.numeratorY) - ey * (ax - p.numeratorX);
                        const __int128 b = ex * aby - ey * abx;
                        if (b == 0)
                            never = a >= 0;
                        else if (b > 0)
                            hi = std::min(hi, double(-static_cast<long double>(a) / static_cast<long double>(b)));
                        else
                            lo = std::max(lo, double(-static_cast<long double>(a) / static_cast<long double>(b)));
                    }
                }
                if (never || lo > hi + margin || hi + margin < h.sortedAlong.front() ||
                    lo - margin > h.sortedAlong.back())
                    continue;
                const size_t count = h.sortedAlong.size();
                size_t i = size_t(std::lower_bound(h.sortedAlong.begin(), h.sortedAlong.end(), lo - margin) -
                                  h.sortedAlong.begin());
                // The crossings near either end, each tried exactly.
                const auto nearEnd = [&](size_t at) {
                    const uint32_t j = h.inPieces[at];
                    const PendingCrossing& c = pending[j];
                    // Most crossings near a stretch's end lie on a side of the triangle: the
                    // other edge's, strictly between its ends.
                    if (!c.rounded) {
                        const SweepEdgeTable::Edge other = edgeTable[c.on == edge ? c.off : c.on];
                        const uint32_t* corner = root.Triangle(triangles[r]).corners;
                        const auto has = [corner](uint32_t p) {
                            return corner[0] == p || corner[1] == p || corner[2] == p;
                        };
                        if (has(other.first) && has(other.second))
                            return;
                    }
                    const SweepEdgeTable::Edge on = edgeTable[c.on];
                    const int code = ClassifyInTriangle(root, on.first, on.second, c.n, c.d, triangles[r]);
                    if (code == 64)
                        h.runs.push_back({uint32_t(at), uint32_t(at + 1), r});
                    else if (onThirdSide(c, triangles[r], code))
                        h.runs.push_back({uint32_t(at), uint32_t(at + 1), r | kOnSide});
                };
                const auto strictly = [&](double s) { return s > lo + margin && s < hi - margin; };
                for (; i < count && h.sortedAlong[i] <= hi + margin && !strictly(h.sortedAlong[i]); ++i)
                    nearEnd(i);
                // Those strictly inside the stretch run on, one after the other.
                const size_t runBegin = i;
                while (i < count && strictly(h.sortedAlong[i]))
                    ++i;
                if (i > runBegin)
                    h.runs.push_back({uint32_t(runBegin), uint32_t(i), r});
                for (; i < count && h.sortedAlong[i] <= hi + margin; ++i)
                    nearEnd(i);
            }
        }
        // By crossing, then in sweep order: a crossing's list holds the triangles of the
        // runs over its place along the edge, counted once a place.
        h.start.assign(pending.size() + 1, 0);
        for (const auto& hit : h.hits)
            ++h.start[hit.first + 1];
        if (!h.runs.empty()) {
            h.depth.assign(h.inPieces.size() + 1, 0);
            for (const HeldRun& run : h.runs) {
                ++h.depth[run.begin];
                --h.depth[run.end];
            }
            int32_t depth = 0;
            for (size_t i = 0; i < h.inPieces.size(); ++i) {
                depth += h.depth[i];
                h.start[h.inPieces[i] + 1] += uint32_t(depth);
            }
        }
        for (size_t j = 0; j < pending.size(); ++j)
            h.start[j + 1] += h.start[j];
        h.sorted.resize(h.start[pending.size()]);
        for (const auto& hit : h.hits)
            h.sorted[h.start[hit.first]++] = hit.second;
        for (const HeldRun& run : h.runs)
            for (uint32_t i = run.begin; i < run.end; ++i)
                h.sorted[h.start[h.inPieces[i]]++] = run.triangle;
        for (size_t j = pending.size(); j > 0; --j)
            h.start[j] = h.start[j - 1];
        h.start[0] = 0;
        // A list in order already is left as it is.
        for (size_t j = 0; j < pending.size(); ++j)
            if (!std::is_sorted(h.sorted.begin() + h.start[j], h.sorted.begin() + h.start[j + 1]))
                std::sort(h.sorted.begin() + h.start[j], h.sorted.begin() + h.start[j + 1]);
    };
    // Parts are taken in sweep order; one is searched only while it lies within `window`
    // of the first the sweep has not yet left, so that what waits for the sweep stays a
    // few stretches, not every crossing of the part.
    const size_t window = size_t(threads) * 2;
    // Many stretches a thread, also for one: a stretch holds all it found until the sweep
    // has left it, and a finely threaded part finds dozens of crossings a triangle, each
    // with the triangles round it. What waits is the window's stretches and the sweep's
    // own: sixty-four windows a pass keep that to a small share of the pass's crossings for
    // the same lead of the search over the sweep (at sixteen, the found lists of the
    // window were the largest share of a fine thread's peak, in its layers' sweep). Where
    // every edge crosses dozens of others (every layer of a layered part) on few threads,
    // stretches of about the band's width, the square root of the edges, keep it to a
    // small share. Each stretch first lists the band, so where crossings are few the
    // longer stretches save that work. Where the caller expects dozens of crossings an
    // edge, four times as many: at sixty-four windows the found lists waiting for the
    // sweep were still some 25 bytes a triangle of a threaded part's hidden search, at
    // its pass's largest, and the search ran no slower with the shorter stretches.
    const size_t stretches = fineStretches ? size_t(std::sqrt(double(edges.size()))) : 0;
    const size_t partCount = edges.size() > 4096 ? std::max(window * (fineStretches ? 256 : 64), stretches) : 1;
    std::vector<SweepPart> parts(partCount);
    // Per stretch, the first place from which the edges' running highest x reaches the
    // stretch's lowest: no earlier edge is still in the band at its start. The stretches
    // start in x order, so one walk finds them all.
    std::vector<size_t> partBase(partCount, 0);
    if (!edges.empty()) {
        size_t r = 0;
        int64_t reach = swept.MaxX(0);
        for (size_t part = 0; part < partCount; ++part) {
            const size_t first = edges.size() * part / partCount;
            if (first == edges.size())
                break;
            const int64_t startX = swept.Box(first).minX;
            while (r < edges.size() && reach < startX)
                if (++r < edges.size())
                    reach = std::max(reach, swept.MaxX(r));
            partBase[part] = r;
        }
    }
    std::atomic<uint64_t> searched{0};
    std::atomic<size_t> nextPart{0}, consumed{0};
    std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[partCount]);
    // Also woken when a searching thread asks for the triangles' grid.
    const auto waitForReady = [&](size_t part) {
        std::unique_lock<std::mutex> lock(waiting);
        partReady.wait_for(lock, std::chrono::microseconds(200),
                           [&] { return stop || ready[part] || (nearWanted && !nearReady); });
    };
    for (size_t i = 0; i < partCount; ++i)
        ready[i] = false;
    // Heard every 1024 edges; the calling thread also listens for a cancel, and tells the
    // steps itself when it searches alone.
    const bool alone = threads == 1;
    const auto heard = [&](uint64_t count, bool caller) {
        searched += count;
        if (caller && progress) {
            if (alone && steps)
                steps->Steps(count);
            if (aborted())
                stop = true;
        }
        return stop.load();
    };
    const auto searchPart = [&](size_t part, bool caller, int slot) {
        const size_t first = edges.size() * part / partCount, last = edges.size() * (part + 1) / partCount;
        if (first == last)
            return;
        SweepPart& out = parts[part];
        out.first = first;
        out.start.assign(last - first + 1, 0);
        // Each stretch numbers the items from the first still in the band at its start,
        // in sweep order, so that its marks stay as small as the band.
        BandIndex edgeIndex(edgeLayout);
        const int64_t startX = swept.Box(first).minX;
        const size_t edgeBase = partBase[part];
        HeldScratch& held = scratch[slot];
        std::vector<PendingCrossing> pending;
        for (size_t r = edgeBase; r < first; ++r)
            if (swept.MaxX(r) >= startX)
                edgeIndex.Insert(uint32_t(r - edgeBase), swept.MinY(r), swept.MaxY(r));
        uint64_t unreported = 0;
        for (size_t rank = first; rank < last; ++rank) {
            out.start[rank - first] = uint32_t(out.coded.size());
            if (++unreported == 1024) {
                unreported = 0;
                if (heard(1024, caller))
                    return;
            }
            const SweptEdge se = swept[rank];
            const EdgeBox eb = swept.Box(rank);
            const auto edgeGone = [&](uint32_t r) { return swept.MaxX(edgeBase + r) < eb.minX; };
            const auto crosses = [&](uint32_t r) {
                return swept.MaxY(edgeBase + r) >= eb.minY && swept.MinY(edgeBase + r) <= eb.maxY &&
                       CrossInside(se, swept[edgeBase + r]);
            };
            pending.clear();
            for (const uint32_t ar : edgeIndex.Query(eb.minY, eb.maxY, edgeGone, crosses)) {
                M2dSegmentCrossing test;
                {
                    const SweepEdgeTable::Edge A = edgeTable[edges[rank]], B = edgeTable[edges[edgeBase + ar]];
                    test.SetA(root, edges[rank], A.first, A.second);
                    test.SetB(root, edges[edgeBase + ar], B.first, B.second);
                }
                if (!test.EdgesCross())
                    continue;
                __int128 n = test.numerator, m = test.otherNumerator, d = test.denominator;
                if (n <= 0 || n >= d || m <= 0 || m >= d)
                    continue;
                const bool rounded = FitParameters(n, m, d);
                // Against integral bounds, px < k is floor(px) < k and px > k is ceil(px) > k.
                int64_t fx, fy, cx, cy;
                if (narrow) {
                    const SweepEdgeTable::Edge on = edgeTable[test.onEdge];
                    const M2dFieldPoint &p = root.Point(on.first), &q = root.Point(on.second);
                    std::tie(fx, cx) = FloorCeilAlong(p.numeratorX, q.numeratorX, int64_t(n), int64_t(d));
                    std::tie(fy, cy) = FloorCeilAlong(p.numeratorY, q.numeratorY, int64_t(n), int64_t(d));
                } else {
                    const SweepEdgeTable::Edge on = edgeTable[test.onEdge];
                    const M2dFieldPointValue a = root.Point(on.first).Value();
                    const M2dFieldPointValue at =
                        EdgePositionPoint(a, root.Point(on.second).Value(), int64_t(n), int64_t(d));
                    const long double px = at.X(), py = at.Y();
                    fx = int64_t(std::floor(px));
                    fy = int64_t(std::floor(py));
                    cx = int64_t(std::ceil(px));
                    cy = int64_t(std::ceil(py));
                }
                pending.push_back({int64_t(n), int64_t(m), int64_t(d), test.onEdge, test.otherEdge, rounded, fx, fy,
                                   cx, cy});
            }
            heldAlongEdge(held, edges[rank], pending);
            // In the triangles' sweep order, as the band holds them: the edge's lists, one
            // after the other, in one go.
            held.coded.clear();
            for (size_t j = 0; j < pending.size(); ++j) {
                const PendingCrossing& c = pending[j];
                const bool alongOwn = c.on == edges[rank];
                CodeFound(alongOwn ? c.off : c.on, c.n, c.m, c.d, !alongOwn, held.sorted.data() + held.start[j],
                          held.sorted.data() + held.start[j + 1], held.coded);
            }
            if (out.coded.size() + held.coded.size() >= std::numeric_limits<uint32_t>::max())
                throw std::length_error("too many edge crossings in one stretch of the sweep");
            out.coded.Append(held.coded.data(), held.coded.data() + held.coded.size());
            edgeIndex.Insert(uint32_t(rank - edgeBase), eb.minY, eb.maxY);
        }
        out.start[last - first] = uint32_t(out.coded.size());
        heard(unreported, caller);
    };
    // A failure on any thread (memory running out) stops the others and is raised again
    // on the calling thread, as a single sweep would raise it.
    std::exception_ptr failure;
    std::mutex failing;
    const auto failed = [&] {
        const std::lock_guard<std::mutex> lock(failing);
        if (!failure)
            failure = std::current_exception();
        stop = true;
    };
    const auto worker = [&](int slot) {
        try {
            // A stretch is taken only once it lies within the window, so that none waits
            // on a sleeping thread while the sweep could search it itself.
            while (!stop) {
                size_t part = nextPart;
                if (part >= partCount)
                    break;
                if (part >= consumed + window) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
                if (!nextPart.compare_exchange_weak(part, part + 1))
                    continue;
                searchPart(part, false, slot);
                ready[part] = true;
                tellReady();
            }
        } catch (const SweepStopped&) {
            // Stopped while waiting for the grid: the stop's cause is told elsewhere.
        } catch (...) {
            failed();
        }
    };

    // The sweep proper, in x order, on the calling thread: triangles passed as the sweep
    // leaves them, between the crossings of each edge. A stretch not yet searched when the
    // sweep reaches it is searched here, unless a searching thread has taken it already.
    uint32_t crossings = 0;
    bool done = false;
    const auto sweep = [&](bool tell) {
        // The triangles by their highest x: a place leaves behind those below its lowest,
        // which it has reached (the places run in lowest x).
        // Made only for a visitor that takes them: at 21 bytes a triangle while they are
        // ordered, they stood on a fine thread's hidden search at its largest.
        const bool passing = visitor.TakesPassed();
        const std::vector<uint32_t> ending = [&] {
            if (!passing)
                return std::vector<uint32_t>();
            std::vector<Keyed> keyed(triangles.size());
            for (size_t r = 0; r < triangles.size(); ++r)
                keyed[r] = {sortedTris.MaxX(r), uint32_t(r)};
            return OrderedByKey(std::move(keyed));
        }();
        std::vector<uint8_t> passed(passing ? triangles.size() : 0, 0);
        std::vector<uint32_t> leaving, inside, onSides;
        std::vector<uint8_t> coded;
        size_t nextEnding = 0;
        uint64_t told = 0;
        const auto tellSearched = [&] {
            if (!tell)
                return;
            const uint64_t now = searched;
            if (steps)
                steps->Steps(now - told);
            told = now;
            if (aborted())
                stop = true;
        };
        // The visitor's own comings and goings (a maker's records let go, fans moved, a
        // filler's lists grown and freed) leave free room in the heaps that the pieces
        // after them do not fit into, and the search's threads leave theirs: resident, it
        // was a fifth of a threaded part's peak. It is given back as the sweep goes, at most
        // four times a second (a walk of the heaps' free lists, about a millisecond), so a
        // short sweep never pays for it.
        auto givenBack = std::chrono::steady_clock::now();
        const auto giveBackNowAndThen = [&] {
            const auto now = std::chrono::steady_clock::now();
            if (now - givenBack >= std::chrono::milliseconds(250)) {
                GiveBackFreeHeap();
                givenBack = now;
            }
        };
        size_t part = 0;
        for (uint32_t rank = 0; rank < edges.size(); ++rank) {
            // A part whose layers cross everywhere (a fine thread) divides for long: a
            // cancel must stop it here, not after the pass.
            if (steps ? steps->StepAndAborted() : progress && (rank & 1023) == 0 && progress->IsProgressCanceled()) {
                return;
            }
            const EdgeBox eb = swept.Box(rank);
            leaving.clear();
            for (; nextEnding < ending.size() && sortedTris.MaxX(ending[nextEnding]) < eb.minX; ++nextEnding)
                leaving.push_back(ending[nextEnding]);
            std::sort(leaving.begin(), leaving.end());
            for (const uint32_t r : leaving) {
                passed[r] = 1;
                visitor.Passed(triangles[r]);
            }
            // The stretch holding this place, every stretch before it let go.
            for (;;) {
                if (part == partCount)
                    break;
                if (!ready[part]) {
                    size_t free = part;
                    if (nextPart.compare_exchange_strong(free, part + 1)) {
                        searchPart(part, true, 0);
                        ready[part] = true;
                    }
                    while (!ready[part] && !stop) {
                        tellSearched();
                        waitForReady(part);
                        if (nearWanted && !nearReady)
                            buildNear();
                    }
                }
                if (stop)
                    return;
                const SweepPart& p = parts[part];
                if (!p.start.empty() && rank < p.first + p.start.size() - 1)
                    break;
                parts[part] = {};
                consumed = ++part;
                // No crossing still to be searched or handed on lies before this stretch's
                // first edge (one found of a rounded place, within a unit of it): the corners
                // of the triangles wholly before it are not read again. Not while the grid of
                // them is still to be made from them, nor where the visitor is told of the
                // triangles passed, by their highest x.
                if (!passing && nearReady && part < partCount)
                    if (const size_t first = edges.size() * part / partCount; first < edges.size())
                        sortedTris.LetGoBefore(swept.Box(first).minX);
                giveBackNowAndThen();
            }
            if ((rank & 1023) == 0)
                tellSearched();
            if (stop)
                return;
            if (part == partCount || rank < parts[part].first)
                continue;
            const SweepPart& p = parts[part];
            const size_t at = rank - p.first;
            // Block by block, not item by item.
            coded.resize(p.start[at + 1] - p.start[at]);
            p.coded.CopyOut(p.start[at], p.start[at + 1], coded.data());
            uint32_t found = 0;
            for (const uint8_t* c = coded.data(); c != coded.data() + coded.size(); ++found) {
                const MtlSweptCrossing crossing = ReadFound(c, edges[rank], inside, onSides);
                for (uint32_t& t : inside)
                    t = triangles[t];
                for (uint32_t& t : onSides)
                    t = triangles[t];
                visitor.Crossing(crossing, inside, onSides);
            }
            // Counted by the edge: the count is one of the sweep's locals beside those the
            // searching threads keep reading, and a store to it for each crossing waited for
            // their cores to give up that line.
            crossings += found;
        }
        for (uint32_t r = 0; r < passed.size(); ++r)
            if (!passed[r])
                visitor.Passed(triangles[r]);
        done = true;
    };
    const auto sweepOrFail = [&](bool tell) {
        try {
            sweep(tell);
        } catch (...) {
            failed();
        }
        // The searching threads may wait for the sweep: they are let go.
        stop = true;
    };
#ifdef _OPENMP
    if (!alone) {
#pragma omp parallel num_threads(threads + 1)
        {
            if (omp_get_thread_num() == 0)
                sweepOrFail(true);
            else
                worker(omp_get_thread_num());
        }
    } else
#endif
        sweepOrFail(false);
    if (failure)
        std::rethrow_exception(failure);
    if (!done && cancelled)
        *cancelled = true;
    return crossings;
}

uint32_t SweepEdgeCrossings(const M2dField& root, MtlDividingSweepVisitor& visitor,
                            const boost::shared_ptr<IProgressDelegate>& progress, bool* cancelled, bool countSteps,
                            bool fineStretches)
{
    return SweepEdgeCrossings(root, FieldSweepEdges(root), visitor, progress, cancelled, countSteps, fineStretches);
}

namespace {

// The crossing searches run on threads, and each thread's heap keeps the room the crossings
// it found took once the sweep has let them go: the calling thread cannot use it, and a
// search or pass that follows finds it still resident beside its own. Where a search found
// many crossings a triangle (a finely threaded part: dozens), that room is given back once
// it is done, so that the peak is what one stage holds, not every heap's highest added up
// (some hundreds of bytes a triangle there). Elsewhere what a search held once done is
// little; but where layers are hidden a half pass gives back all free room before its
// searches, whose threads cannot use what the calling thread's heap holds either (see
// DivideData).
bool HeldManyCrossings(uint32_t crossings, size_t triangles)
{
    return crossings > 4 * uint64_t(triangles);
}

// How far apart two layers must lie for one to be surely nearer the pass's side: more than
// the heights the division truncates on new corners could move them.
constexpr long double kSurelyNearer = 4;

// A triangle's record heights at a point, as seen from the pass's side: `sign` 1 for the
// lower pass (smaller is nearer), -1 for the upper. The nearest of its records.
long double NearestHeightAt(const M2dField& f, uint32_t triangle, long double px, long double py, int sign)
{
    const M2dFieldTriangle& T = f.Triangle(triangle);
    long double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        const M2dFieldPointValue v = f.Point(T.corners[k]).Value();
        x[k] = v.X();
        y[k] = v.Y();
    }
    const long double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    long double best = std::numeric_limits<long double>::infinity();
    if (area == 0)
        return best;
    const long double w1 = ((px - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (py - y[0])) / area;
    const long double w2 = ((x[1] - x[0]) * (py - y[0]) - (px - x[0]) * (y[1] - y[0])) / area;
    for (uint32_t r = 0; r < T.zdata.size(); ++r) {
        const int32_t* z = T.zdata[r].z;
        best = std::min(best, sign * (z[0] + (z[1] - z[0]) * w1 + (z[2] - z[0]) * w2));
    }
    return best;
}

// The lowest and highest height of a triangle's records.
std::pair<int32_t, int32_t> HeightSpan(const M2dFieldTriangle& X)
{
    int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
    for (uint32_t r = 0; r < X.zdata.size(); ++r)
        for (const int32_t z : X.zdata[r].z)
            lo = std::min(lo, z), hi = std::max(hi, z);
    return {lo, hi};
}

// Layers whose heights lie apart cannot meet.
bool HeightsApart(std::pair<int32_t, int32_t> t, std::pair<int32_t, int32_t> s)
{
    return int64_t(s.first) >= int64_t(t.second) - 1 || int64_t(s.second) <= int64_t(t.first) + 1;
}

// Whether another layer may pass through the triangle's layer where the two overlap in the
// plane, so that each is nearer over part of the overlap (a mesh that runs through itself).
// Heights within a unit of each other are taken as meeting, not crossing.
bool LayersMayCross(const M2dField& f, uint32_t t, uint32_t s)
{
    const M2dFieldTriangle& T = f.Triangle(t);
    const M2dFieldTriangle& S = f.Triangle(s);
    constexpr long double kMeeting = 1;
    // Most pairs end here.
    if (HeightsApart(HeightSpan(T), HeightSpan(S)))
        return false;
    long double tx[3], ty[3], sx[3], sy[3];
    for (int k = 0; k < 3; ++k) {
        const M2dFieldPointValue a = f.Point(T.corners[k]).Value(), b = f.Point(S.corners[k]).Value();
        tx[k] = a.X(), ty[k] = a.Y(), sx[k] = b.X(), sy[k] = b.Y();
    }
    const auto area = [](const long double* x, const long double* y) {
        return (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    };
    if (area(tx, ty) == 0 || area(sx, sy) == 0)
        return false;
    // Their overlap: the triangle cut down by each side of the other (both clockwise, left
    // of a side outside).
    // A triangle cut by three half planes keeps at most six corners.
    using Corner = std::array<long double, 2>;
    // Each cut writes into the other buffer: no copy of the corners back.
    Corner buffers[2][9];
    buffers[0][0] = {tx[0], ty[0]};
    buffers[0][1] = {tx[1], ty[1]};
    buffers[0][2] = {tx[2], ty[2]};
    Corner* overlap = buffers[0];
    Corner* kept = buffers[1];
    size_t count = 3;
    for (int k = 0; k < 3 && count >= 3; ++k) {
        const int j = (k + 1) % 3;
        const auto out = [&](const Corner& p) {
            return (sx[j] - sx[k]) * (p[1] - sy[k]) - (sy[j] - sy[k]) * (p[0] - sx[k]);
        };
        size_t n = 0;
        for (size_t i = 0; i < count; ++i) {
            const Corner& p = overlap[i];
            const Corner& q = overlap[(i + 1) % count];
            const long double op = out(p), oq = out(q);
            if (op <= 0)
                kept[n++] = p;
            if ((op < 0 && oq > 0) || (op > 0 && oq < 0)) {
                const long double u = op / (op - oq);
                kept[n++] = {p[0] + (q[0] - p[0]) * u, p[1] + (q[1] - p[1]) * u};
            }
        }
        std::swap(overlap, kept);
        count = n;
    }
    if (count < 3)
        return false;
    long double twice = 0;
    for (size_t i = 0; i < count; ++i) {
        const Corner& p = overlap[i];
        const Corner& q = overlap[(i + 1) % count];
        twice += p[0] * q[1] - q[0] * p[1];
    }
    // Touching only along a line or at a point (to the coordinates' rounding).
    if (std::fabs(twice) <= 1e-6L * std::fabs(area(tx, ty)))
        return false;
    // A layer's height anywhere in the plane, carried on from its triangle.
    const auto plane = [&](const long double* x, const long double* y, const int32_t* z, long double px, long double py) {
        const long double a = area(x, y);
        const long double w1 = ((px - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (py - y[0])) / a;
        const long double w2 = ((x[1] - x[0]) * (py - y[0]) - (px - x[0]) * (y[1] - y[0])) / a;
        return z[0] + (z[1] - z[0]) * w1 + (z[2] - z[0]) * w2;
    };
    // The difference of two layers' heights is affine: over the overlap it lies between
    // its values at the overlap's corners.
    for (uint32_t a = 0; a < T.zdata.size(); ++a)
        for (uint32_t b = 0; b < S.zdata.size(); ++b) {
            if (S.zdata[b].source == T.zdata[a].source)
                continue; // pieces of one mesh triangle lie in one plane
            bool below = false, above = false;
            for (size_t i = 0; i < count; ++i) {
                const Corner& p = overlap[i];
                const long double d = plane(sx, sy, S.zdata[b].z, p[0], p[1]) - plane(tx, ty, T.zdata[a].z, p[0], p[1]);
                below = below || d < -kMeeting;
                above = above || d > kMeeting;
            }
            if (below && above)
                return true;
        }
    return false;
}

// Which triangles of a half pass are seen at some crossing on their sides: not surely
// behind a triangle the crossing lies strictly inside, nor behind a nearer triangle on
// the same side of their edge, nor behind the other edge where its layers cover both of
// its sides.
//
// Where the part hides many layers its crossings are many more than its triangles: they are
// judged on a thread of their own, in batches in the order met, while the sweep's thread
// goes on searching. Nothing reads the marks before Finish has returned. A mark is a byte
// a slot, of which the visitor reads and sets kSeenMark alone: the caller may keep other
// bits there.
enum : uint8_t { kSeenMark = 1, kCandidateMark = 2 };

class SeenTriangleVisitor : public MtlDividingSweepVisitor {
public:
    SeenTriangleVisitor(const M2dField& root, const SweepEdgeTable& edges, int sign, std::vector<uint8_t>& seen)
        : m_root(root), m_edges(edges), m_sign(sign), m_seen(seen)
    {
        if (ProcessorCount() > 1)
            m_judge = std::thread([this] { JudgeBatches(); });
    }
    ~SeenTriangleVisitor() override
    {
        if (m_judge.joinable()) {
            Close();
            m_judge.join();
        }
    }
    void Crossing(const MtlSweptCrossing& c, const std::vector<uint32_t>& inside, const std::vector<uint32_t>&) override
    {
        if (!m_judge.joinable()) {
            Judge(c, inside.data(), inside.size());
            return;
        }
        // The batch being filled was last read by the judging thread, on another core, and
        // each store had to take its line back from there: they are asked for, to be
        // written, some way ahead.
        std::vector<MtlSweptCrossing>& crossings = m_filling.crossings;
        if (crossings.size() + kStoreAhead < crossings.capacity())
            PrefetchToWrite(crossings.data() + crossings.size() + kStoreAhead);
        if (m_filling.inside.size() + 4 * kStoreAhead < m_filling.inside.capacity())
            PrefetchToWrite(m_filling.inside.data() + m_filling.inside.size() + 4 * kStoreAhead);
        crossings.push_back(c);
        m_filling.inside.insert(m_filling.inside.end(), inside.begin(), inside.end());
        m_filling.ends.push_back(uint32_t(m_filling.inside.size()));
        if (m_filling.crossings.size() >= kBatch)
            HandOver();
    }
    void Passed(uint32_t) override {}
    bool TakesPassed() const override { return false; }
    // Every crossing met is judged; a failure on the judging thread is raised here.
    void Finish()
    {
        if (!m_judge.joinable())
            return;
        if (!m_filling.crossings.empty())
            HandOver();
        Close();
        m_judge.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    static constexpr size_t kBatch = 4096;
    static constexpr size_t kStoreAhead = 16; // crossings, some eight cache lines
    // A plain prefetch brings the line to be read only, and the store still waits for the
    // other core to give it up.
    static void PrefetchToWrite(const void* p)
    {
#if defined(__x86_64__)
        asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
        __builtin_prefetch(p, 1);
#endif
    }
    struct Batch {
        std::vector<MtlSweptCrossing> crossings;
        std::vector<uint32_t> inside, ends; // crossing i's from ends[i - 1] (or 0) to ends[i]
        void Clear()
        {
            crossings.clear();
            inside.clear();
            ends.clear();
        }
    };

    void HandOver()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_readyFull; });
        std::swap(m_ready, m_filling);
        m_readyFull = true;
        m_changed.notify_all();
        lock.unlock();
        m_filling.Clear();
    }
    void Close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    void JudgeBatches()
    {
        Batch working;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_readyFull || m_closed; });
                if (!m_readyFull)
                    return;
                std::swap(working, m_ready);
                m_readyFull = false;
                m_changed.notify_all();
            }
            if (!m_failure)
                try {
                    for (size_t i = 0; i < working.crossings.size(); ++i) {
                        const uint32_t from = i ? working.ends[i - 1] : 0;
                        Judge(working.crossings[i], working.inside.data() + from, working.ends[i] - from);
                    }
                } catch (...) {
                    m_failure = std::current_exception();
                }
            working.Clear();
        }
    }

    void Judge(const MtlSweptCrossing& c, const uint32_t* inside, size_t insideCount)
    {
        constexpr long double kNone = std::numeric_limits<long double>::infinity();
        // Under many layers nearly every crossing has a side layer still unseen, but the
        // layers it lies inside are some forty, and one of them surely in front of every
        // unseen side layer settles them all: the search for the nearest stops there.
        bool open = false;
        for (int k = 0; k < 2 && !open; ++k) {
            const SweepEdgeTable::Edge e = m_edges[k ? c.off : c.on];
            for (int s = 0; s < 2 && !open; ++s)
                for (const uint32_t t : e.sides[s])
                    open = open || !(m_seen[t] & kSeenMark);
        }
        if (!open)
            return;
        const SweepEdgeTable::Edge on = m_edges[c.on];
        const M2dFieldPointValue at =
            EdgePositionPoint(m_root.Point(on.first).Value(), m_root.Point(on.second).Value(), c.n, c.d);
        const long double px = at.X(), py = at.Y();
        long double across[2];
        // Below this every unseen side layer is surely behind.
        long double settles = kNone;
        for (int k = 0; k < 2; ++k) {
            const SweepEdgeTable::Edge e = m_edges[k ? c.off : c.on];
            long double farther = -kNone;
            for (int s = 0; s < 2; ++s) {
                std::vector<long double>& h = m_heights[k][s];
                h.clear();
                for (const uint32_t t : e.sides[s]) {
                    h.push_back(NearestHeightAt(m_root, t, px, py, m_sign));
                    farther = std::max(farther, h.back());
                    // A NaN height is seen whatever lies in front.
                    if (!(m_seen[t] & kSeenMark) && !std::isnan(h.back()))
                        settles = std::min(settles, h.back() - kSurelyNearer);
                }
            }
            // The edge's layers cover the other edge there only when they lie on both its sides.
            across[k] = e.sides[0].empty() || e.sides[1].empty() ? kNone : farther;
        }
        long double cover = kNone;
        for (size_t i = 0; i < insideCount; ++i) {
            if (cover < settles)
                break;
            cover = std::min(cover, NearestHeightAt(m_root, inside[i], px, py, m_sign));
        }
        for (int k = 0; k < 2; ++k) {
            const SweepEdgeTable::Edge e = m_edges[k ? c.off : c.on];
            const long double nearer = std::min(cover, across[1 - k]);
            for (int s = 0; s < 2; ++s)
                MarkSeen(e.sides[s], m_heights[k][s], nearer);
        }
    }

    // A layer on a side is seen unless `nearer` or another layer of the side is surely in
    // front of it. The nearest of the others is the side's nearest, or for that one the
    // next nearest.
    template <class Side>
    void MarkSeen(const Side& side, const std::vector<long double>& heights, long double nearer)
    {
        size_t first = 0;
        long double least = std::numeric_limits<long double>::infinity(), next = least;
        bool ordered = true; // without a NaN, where min's order would matter
        for (size_t j = 0; j < heights.size(); ++j) {
            ordered = ordered && !std::isnan(heights[j]);
            if (heights[j] < least) {
                next = least;
                least = heights[j];
                first = j;
            } else if (heights[j] < next)
                next = heights[j];
        }
        for (size_t i = 0; i < heights.size(); ++i) {
            long double front = nearer;
            if (ordered)
                front = std::min(front, i == first ? next : least);
            else
                for (size_t j = 0; j < heights.size(); ++j)
                    if (j != i)
                        front = std::min(front, heights[j]);
            if (!(front < heights[i] - kSurelyNearer))
                m_seen[side[i]] |= kSeenMark;
        }
    }

    const M2dField& m_root;
    const SweepEdgeTable& m_edges;
    int m_sign;
    std::vector<uint8_t>& m_seen;
    std::vector<long double> m_heights[2][2]; // per edge and side, at the crossing
    // The batch the sweep fills, the one handed over and waiting, and the judging thread.
    Batch m_filling, m_ready;
    bool m_readyFull = false, m_closed = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::exception_ptr m_failure;
    std::thread m_judge;
};

// Whether the directions from a point to its triangles' other corners, each triangle a
// sector turning clockwise from the direction to the corner after the point to the one
// before it, leave no direction uncovered: past every sector's last direction another
// sector goes on.
bool SectorsSurround(const std::vector<std::array<int64_t, 4>>& sectors)
{
    if (sectors.empty())
        return false;
    const auto cross = [](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
        return __int128(ax) * by - __int128(ay) * bx;
    };
    for (const auto& end : sectors) {
        const int64_t rx = end[2], ry = end[3];
        bool goesOn = false;
        for (const auto& s : sectors) {
            const __int128 fromStart = cross(s[0], s[1], rx, ry);
            const bool pastStart =
                fromStart < 0 || (fromStart == 0 && __int128(s[0]) * rx + __int128(s[1]) * ry > 0);
            if (pastStart && cross(rx, ry, s[2], s[3]) < 0) {
                goesOn = true;
                break;
            }
        }
        if (!goesOn)
            return false;
    }
    return true;
}

// A mark per mesh triangle, by its address, in one open table: asked for every piece of
// a large pass, a table of nodes missed the cache twice a question.
class SourceMarks {
public:
    explicit SourceMarks(size_t most) : m_slots(std::bit_ceil(2 * most + 2)) {}
    // The mark of `source`, and whether it was added (as `mark`) now.
    std::pair<uint8_t*, bool> Insert(const void* source, bool mark)
    {
        Slot& s = SlotOf(source);
        if (s.source)
            return {&s.mark, false};
        s = {source, uint8_t(mark)};
        return {&s.mark, true};
    }
    uint8_t* Find(const void* source)
    {
        Slot& s = SlotOf(source);
        return s.source ? &s.mark : nullptr;
    }

private:
    struct Slot {
        const void* source = nullptr;
        uint8_t mark = 0;
    };
    Slot& SlotOf(const void* source)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t((reinterpret_cast<uintptr_t>(source) * 0x9E3779B97F4A7C15ull) >> 20) & mask;;
             i = (i + 1) & mask)
            if (m_slots[i].source == source || !m_slots[i].source)
                return m_slots[i];
    }
    std::vector<Slot> m_slots;
};

// A half pass's triangles that are surely hidden everywhere: part layers facing the pass's
// way (several where pieces of other mesh triangles lie on the same corners), every corner
// strictly inside a triangle surely nearer the pass's side than the nearest of them (or a
// corner of nearer ones all round it), and behind nearer layers at each crossing on its
// sides, and no layer passing through it. Where such a triangle's sides
// run behind other layers between those places they cannot come out without crossing an
// edge, nor can a hole in the layers in front open inside it (its outline's points would
// be corners of the triangle), so it is never the visible layer. Only mesh triangles all
// of whose pieces are so are taken. They go from the root before it is divided, as the
// hidden layers they are (their area counted as undercut), so the division meets none of
// the crossings of the layers behind the visible one.
//
// The corners are asked first, on their own (`HiddenAtCorners`): they read the triangles
// and points alone, so that they run before the search's edges are made, and their boxes
// and grid never stand beside those edges.
struct CornerSearch {
    std::vector<uint32_t> candidates; // ascending
    std::vector<uint8_t> hiddenCorners; // per candidate
    // Only triangles hidden at every corner may be hidden wholly: without any, no crossing
    // need be looked at.
    bool AnyHidden() const
    {
        return std::find(hiddenCorners.begin(), hiddenCorners.end(), uint8_t(1)) != hiddenCorners.end();
    }
};

CornerSearch HiddenAtCorners(M2dField& root, int sign)
{
    std::vector<uint32_t> live;
    live.reserve(root.GetTriangleCount());
    for (uint32_t t = 0; t < root.GetTriangleSlotCount(); ++t)
        if (!root.Triangle(t).IsRemoved())
            live.push_back(t);
    std::vector<uint32_t> candidates;
    for (const uint32_t t : live) {
        const M2dFieldTriangle& T = root.Triangle(t);
        // A piece on the same corners as pieces of other mesh triangles (a finely threaded
        // part's turns, split at each other's points) is asked as a piece of one is, at its
        // nearest layer: left out, it kept its mesh triangles and the layers behind them in
        // the division, a quarter of a threaded rod's pieces at some sizes.
        bool facing = !T.zdata.empty();
        for (uint32_t r = 0; r < T.zdata.size() && facing; ++r) {
            const M2dFieldZData& z = T.zdata[r];
            const float nz = z.IsPartRecord() && z.source ? static_cast<const MStlTriangle*>(z.source)->normal[2] : 0;
            facing = sign > 0 ? nz < 0 : nz > 0;
        }
        if (!facing)
            continue;
        bool integral = true;
        for (const uint32_t c : T.corners)
            integral = integral && root.Point(c).Value().IsIntegral();
        if (integral)
            candidates.push_back(t);
    }
    if (candidates.empty())
        return {};
    // Held through the whole search: the room its growth left goes now, while little else stands.
    candidates.shrink_to_fit();
    std::vector<Box> boxes(live.size());
    for (size_t i = 0; i < live.size(); ++i)
        boxes[i] = TriangleBox(root, live[i]);
    // Most triangles near a corner lie beside it: their bounds tell so from the boxes,
    // which are the bounds wherever the corners are whole numbers; a byte a triangle says
    // which (a second array of bounds stood beside the boxes at the pass's largest).
    enum : uint8_t { kFlat = 1, kBoxIsBound = 2 };
    std::vector<uint8_t> shapes(live.size());
    std::vector<uint8_t> layered(live.size()); // beside the boxes, where the overlap test reads it
    // Under many layers a triangle's box meets some forty others a layer, nearly all of
    // them at other heights: told from one array, without reading their records.
    std::vector<std::pair<int32_t, int32_t>> spans(live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        const MtlTriangleBound b = TriangleBound(root, live[i]);
        bool integral = true;
        for (const uint32_t c : root.Triangle(live[i]).corners)
            integral = integral && root.Point(c).Value().IsIntegral();
        shapes[i] = uint8_t((b.flat ? kFlat : 0) | (integral ? kBoxIsBound : 0));
        layered[i] = !root.Triangle(live[i]).zdata.empty();
        spans[i] = HeightSpan(root.Triangle(live[i]));
    }
    const auto surelyOutside = [&](size_t r, int64_t x, int64_t y) {
        if (shapes[r] & kFlat)
            return false;
        if (!(shapes[r] & kBoxIsBound))
            return TriangleBound(root, live[r]).SurelyOutside(x, y);
        const Box& o = boxes[r];
        return x < o.minX || x > o.maxX || y < o.minY || y > o.maxY;
    };
    std::vector<uint8_t> hiddenCorners(candidates.size(), 0);
    {
        const PointGrid near(boxes);
#pragma omp parallel for schedule(dynamic, 256)
        for (int64_t n = 0; n < int64_t(candidates.size()); ++n) {
            const size_t i = size_t(n);
            const M2dFieldTriangle& T = root.Triangle(candidates[i]);
            thread_local std::vector<std::array<int64_t, 4>> sectors;
            for (int k = 0; k < 3; ++k) {
                const M2dFieldPoint& p = root.Point(T.corners[k]);
                const int64_t x = p.numeratorX, y = p.numeratorY;
                long double own = std::numeric_limits<long double>::infinity();
                for (uint32_t r = 0; r < T.zdata.size(); ++r)
                    own = std::min(own, sign * static_cast<long double>(T.zdata[r].z[k]));
                // Strictly inside a nearer triangle, or a corner of nearer ones round it.
                bool behind = false;
                sectors.clear();
                near.ForEachNearWhile(x, y, [&](uint32_t r) {
                    if (live[r] == candidates[i])
                        return true;
                    if (surelyOutside(r, x, y))
                        return true;
                    const int where = LocateInTriangle(root, live[r], x, y);
                    if (where == 64) {
                        behind = NearestHeightAt(root, live[r], x, y, sign) < own - kSurelyNearer;
                        return !behind;
                    }
                    if (where != 1 && where != 2 && where != 4)
                        return true;
                    const int at = where == 1 ? 0 : where == 2 ? 1 : 2;
                    const M2dFieldTriangle& C = root.Triangle(live[r]);
                    long double front = std::numeric_limits<long double>::infinity();
                    for (uint32_t q = 0; q < C.zdata.size(); ++q)
                        front = std::min(front, sign * static_cast<long double>(C.zdata[q].z[at]));
                    if (!(front < own - kSurelyNearer))
                        return true;
                    const M2dFieldPoint& next = root.Point(C.corners[(at + 1) % 3]);
                    const M2dFieldPoint& prev = root.Point(C.corners[(at + 2) % 3]);
                    sectors.push_back({next.numeratorX - x, next.numeratorY - y, prev.numeratorX - x, prev.numeratorY - y});
                    return true;
                });
                behind = behind || SectorsSurround(sectors);
                if (!behind)
                    break;
                if (k == 2)
                    hiddenCorners[i] = 1;
            }
            // Where a layer passes through it, the triangle comes out from behind inside its
            // own area, where no corner or crossing on its sides shows it: it is divided as
            // every other layer is.
            if (hiddenCorners[i]) {
                bool crossed = false;
                const size_t own = size_t(std::lower_bound(live.begin(), live.end(), candidates[i]) - live.begin());
                const Box& b = boxes[own];
                near.ForEachInBoxWhile(b, [&](uint32_t r) {
                    const Box& o = boxes[r];
                    if (r == own || o.maxX < b.minX || o.minX > b.maxX || o.maxY < b.minY || o.minY > b.maxY)
                        return true;
                    if (layered[r] && !HeightsApart(spans[own], spans[r]))
                        crossed = LayersMayCross(root, candidates[i], live[r]);
                    return !crossed;
                });
                if (crossed)
                    hiddenCorners[i] = 0;
            }
        }
    }
    // The boxes go before the sweep, which makes its own, and so do the live triangles'
    // numbers: the field does not change until the search is done, and its slots tell them.
    std::vector<Box>().swap(boxes);
    std::vector<uint32_t>().swap(live);
    std::vector<uint8_t>().swap(shapes);
    std::vector<uint8_t>().swap(layered);
    std::vector<std::pair<int32_t, int32_t>>().swap(spans);
    return {std::move(candidates), std::move(hiddenCorners)};
}

// Asked only where some candidate is hidden at every corner.
std::vector<uint32_t> SurelyHiddenTriangles(M2dField& root, const SweepEdgeTable& edges, int sign,
                                            CornerSearch corners, const boost::shared_ptr<IProgressDelegate>& progress,
                                            bool& cancelled)
{
    cancelled = false;
    const std::vector<uint8_t>& hiddenCorners = corners.hiddenCorners;
    // Only the triangles hidden at every corner are asked whether they were seen: the rest
    // count as seen from the start, so that a crossing among them alone is passed over.
    // The candidates are marked there too, and their list goes: at five bytes a candidate
    // it stood through the sweep beside the marks.
    std::vector<uint8_t> seen(root.GetTriangleSlotCount(), kSeenMark);
    for (size_t i = 0; i < corners.candidates.size(); ++i)
        seen[corners.candidates[i]] = uint8_t(kCandidateMark | (hiddenCorners[i] ? 0 : kSeenMark));
    corners = {};
    const auto isCandidate = [&](uint32_t t) { return (seen[t] & kCandidateMark) != 0; };
    SeenTriangleVisitor visitor(root, edges, sign, seen);
    // Every layer of a layered part is met here, not only the visible ones the division meets.
    const uint32_t crossings = SweepEdgeCrossings(root, edges, visitor, progress, &cancelled, false, true);
    visitor.Finish();
    if (HeldManyCrossings(crossings, root.GetTriangleCount()))
        GiveBackFreeHeap();
    if (cancelled)
        return {};
    const uint32_t slots = root.GetTriangleSlotCount();
    size_t layers = 0;
    for (uint32_t t = 0; t < slots; ++t)
        if (isCandidate(t))
            layers += root.Triangle(t).zdata.size();
    SourceMarks wholly(layers); // per mesh triangle: every piece hidden
    for (uint32_t t = 0; t < slots; ++t) {
        if (!isCandidate(t))
            continue;
        const M2dFieldTriangle& T = root.Triangle(t);
        const bool hiddenHere = !(seen[t] & kSeenMark);
        for (uint32_t r = 0; r < T.zdata.size(); ++r) {
            auto [mark, added] = wholly.Insert(T.zdata[r].source, hiddenHere);
            if (!added)
                *mark = *mark && hiddenHere;
        }
    }
    // A mesh triangle with a piece that is not one of the candidates is seen, or may be.
    for (uint32_t t = 0; t < slots; ++t) {
        const M2dFieldTriangle& T = root.Triangle(t);
        if (T.IsRemoved())
            continue;
        for (uint32_t r = 0; r < T.zdata.size(); ++r)
            if (uint8_t* mark = wholly.Find(T.zdata[r].source); mark && *mark && !isCandidate(t))
                *mark = 0;
    }
    std::vector<uint32_t> out;
    for (uint32_t t = 0; t < slots; ++t) {
        if (!isCandidate(t))
            continue;
        const M2dFieldZList& z = root.Triangle(t).zdata;
        bool all = true;
        for (uint32_t r = 0; r < z.size() && all; ++r)
            all = *wholly.Find(z[r].source) != 0;
        if (all)
            out.push_back(t);
    }
    return out;
}

} // namespace

uint32_t DivideData(M2dField& root, bool lower, bool upper, bool undercut, std::vector<void*>* hidden,
                    const boost::shared_ptr<IProgressDelegate>& progress, MtlReduction reduction,
                    MtlHiddenLayerSets* sets, const MtlNestedTriangles* nested)
{
    // The reduction's marks start clear, whichever way it runs.
    for (auto [kind, on] : {std::pair{FIELD_KIND_LOWER, lower}, {FIELD_KIND_UPPER, upper}})
        if (M2dField* side = on ? root.GetChild(kind) : nullptr)
            for (M2dFieldPoint& p : side->Points())
                p.flags = uint8_t(p.flags & ~(FIELD_POINT_KEEP | FIELD_POINT_JUNCTION));
    // A half pass divides only what may be seen from its side: the surely hidden layers
    // are hidden wholly, in the order of the root's triangles. With `undercut` it also
    // writes its hidden layers, those surely hidden whole, into the undercut field, which
    // the other half writes too: that field is reduced once more after both.
    const bool half = lower != upper;
    M2dField* undercutField = half && undercut ? &root.EnsureChild(FIELD_KIND_UNDERCUT) : nullptr;
    MtlNestedTriangles renumbered;
    if (half) {
        // The hidden search's threads take their lists from heaps of their own, which cannot
        // use the free room the preparation left resident in the calling thread's (some
        // tens of megabytes at 0.1M triangles); nor can the division's sweep use what the
        // search's threads let go. Where layers are hidden, the room is given back before
        // the search when an earlier pass hid some (before its corners are asked, and again
        // once the field's edge records are gone), and before the division when this
        // search hid a large share of the field; else the peak is every heap's highest
        // added up. Elsewhere, or on one processor, the pages faulted in again would cost
        // some percent of the pass for a peak well within bounds.
        const bool threaded = ProcessorCount() > 1;
        if (threaded && root.GetUndercutArea() > 0)
            GiveBackFreeHeap();
        CornerSearch corners = HiddenAtCorners(root, lower ? 1 : -1);
        // The division makes the edge list anew, from the triangles as they are then.
        root.FreeEdgeList();
        bool cancelled = false;
        std::vector<uint32_t> behind;
        if (corners.AnyHidden()) {
            // The search reads the field's edge records only for their ends and sides, which
            // it takes into a table of its own before the records go. Where no triangle is
            // hidden at every corner, neither is made.
            root.BuildEdgeList();
            const SweepEdgeTable searchEdges = SweepEdgeTable::Taken(root);
            root.FreeEdgeList();
            if (threaded && root.GetUndercutArea() > 0)
                GiveBackFreeHeap();
            behind = SurelyHiddenTriangles(root, searchEdges, lower ? 1 : -1, std::move(corners), progress, cancelled);
        }
        if (cancelled)
            return 0;
        long double area = 0;
        std::unordered_set<const void*> listed;
        for (const uint32_t t : behind) {
            const M2dFieldTriangle& T = root.Triangle(t);
            M2dFieldPointValue c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = root.Point(T.corners[k]).Value();
            // Each of its layers is a hidden one.
            area += T.zdata.size() *
                    std::fabs((c[1].X() - c[0].X()) * (c[2].Y() - c[0].Y()) - (c[2].X() - c[0].X()) * (c[1].Y() - c[0].Y())) / 2;
            if (undercutField) {
                uint32_t pts[3];
                for (int k = 0; k < 3; ++k)
                    pts[k] = undercutField->FindOrAddPointValue(c[k]);
                for (uint32_t r = 0; r < T.zdata.size(); ++r)
                    AddRecordOver(*undercutField, pts, T.zdata[r].z, T.zdata[r]);
            }
            for (uint32_t r = 0; r < T.zdata.size(); ++r) {
                void* source = T.zdata[r].source;
                if (hidden && listed.insert(source).second) {
                    hidden->push_back(source);
                    if (sets)
                        sets->whollyHidden.insert(source);
                }
            }
        }
        root.SetUndercutArea(root.GetUndercutArea() + double(area));
        const bool hidMany = !behind.empty() && behind.size() * 4 >= root.GetTriangleCount();
        root.RemoveTriangles(behind);
        // The hidden triangles' slots would stand free through the division, which adds
        // no triangles to this field: on a part of many layers (a threaded rod) they are
        // more than the triangles left. The live ones keep their order, so the division
        // meets them as before; the nested pairs follow their new numbers.
        std::vector<uint32_t> newNumber;
        if (!behind.empty() && root.CompactTriangles(newNumber) && nested) {
            for (const auto& [inner, outer] : *nested)
                if (inner < newNumber.size() && outer < newNumber.size() && newNumber[inner] != M2dField::NONE &&
                    newNumber[outer] != M2dField::NONE)
                    renumbered.emplace_back(newNumber[inner], newNumber[outer]);
            nested = &renumbered;
        }
        if (threaded && hidMany)
            GiveBackFreeHeap();
    }
    M2dFieldContourMaker maker(root, lower, upper, undercut, CONTOUR_MAKER_SIDE_FIELDS);
    if (maker.Filler())
        maker.Filler()->SetNestedTriangles(nested);
    if (auto* sub = dynamic_cast<M2dFieldSubFieldContourFiller*>(maker.Filler())) {
        sub->SetHiddenTriangles(hidden, sets);
        if (undercut && !lower && !upper && sets)
            sub->SetWhollyHidden(&sets->whollyHidden);
        sub->SetHandOver(reduction == MtlReduction::WhileDividing);
        // The side fields' writes and their reduction were a third of the division's
        // serial time on a part of many layers; nothing reads the side fields before the
        // walk has finished.
        sub->SetWriteBehind(true);
        // The shared undercut field is cut where its sheets' borders meet once both halves
        // have written it: its sheets may be merged along their straight borders first.
        sub->SetMergeStraightBorders(undercutField != nullptr);
    }
    MakerFeed feed(root, maker);
    bool cancelled = false;
    const uint32_t crossings = SweepEdgeCrossings(root, feed, progress, &cancelled);
    if (cancelled) {
        // The side fields are left half-written for ReleaseData.
        root.FreeEdgeList();
        return crossings;
    }
    maker.SetProgressDelegate(progress);
    maker.Finish();
    if (auto* sub = dynamic_cast<M2dFieldSubFieldContourFiller*>(maker.Filler())) {
        sub->WaitForWrites();
        sub->CollectHiddenLayers();
    }
    for (auto [kind, on] : {std::pair{FIELD_KIND_LOWER, lower}, {FIELD_KIND_UPPER, upper}, {FIELD_KIND_UNDERCUT, undercut}}) {
        M2dField* side = on ? root.GetChild(kind) : nullptr;
        if (!side || side == undercutField)
            continue;
        M2dFieldReducer reducer(*side);
        reducer.SetProgressDelegate(progress);
        if (kind == FIELD_KIND_UNDERCUT)
            reducer.ReduceMode2();
        else
            reducer.ReduceMode1(false);
    }
    root.FreeEdgeList();
    return crossings;
}

namespace {

// Whether the triangle's corners lie on one line, told exactly (false when it cannot be).
bool IsFlatTriangle(const M2dField& f, const M2dFieldTriangle& t)
{
    return LieExactlyOnOneLine(f.Point(t.corners[0]).Value(), f.Point(t.corners[1]).Value(),
                               f.Point(t.corners[2]).Value());
}

} // namespace

uint32_t SplitAtPointsOnSides(M2dField& f, const boost::shared_ptr<IProgressDelegate>& progress, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    std::vector<uint32_t> points;
    long double minX = std::numeric_limits<long double>::max(), minY = minX;
    long double maxX = std::numeric_limits<long double>::lowest(), maxY = maxX;
    for (uint32_t i = 0; i < f.GetPointCount(); ++i) {
        const M2dFieldPoint& p = f.Point(i);
        if (p.triangles.empty() || p.denominator == 0)
            continue;
        points.push_back(i);
        minX = std::min(minX, p.Value().X()), maxX = std::max(maxX, p.Value().X());
        minY = std::min(minY, p.Value().Y()), maxY = std::max(maxY, p.Value().Y());
    }
    if (points.empty())
        return 0;
    // Points by square cells of about one point each, in one flat table; a side looks in
    // the cells along it and those next to them (a point on a cell's edge may round into
    // either).
    const long double cell =
        std::max<long double>(1, std::sqrt((maxX - minX + 1) * (maxY - minY + 1) / (long double)points.size()));
    const int64_t columns = int64_t((maxX - minX) / cell) + 1, rows = int64_t((maxY - minY) / cell) + 1;
    const auto cellOf = [&](long double x, long double y) {
        const int64_t cx = std::clamp<int64_t>(int64_t((x - minX) / cell), 0, columns - 1);
        const int64_t cy = std::clamp<int64_t>(int64_t((y - minY) / cell), 0, rows - 1);
        return std::pair{cx, cy};
    };
    std::vector<uint32_t> start(size_t(columns * rows) + 1, 0), inCell(points.size());
    for (const uint32_t i : points) {
        const auto [cx, cy] = cellOf(f.Point(i).Value().X(), f.Point(i).Value().Y());
        ++start[size_t(cy * columns + cx) + 1];
    }
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (const uint32_t i : points) {
            const auto [cx, cy] = cellOf(f.Point(i).Value().X(), f.Point(i).Value().Y());
            inCell[fill[size_t(cy * columns + cx)]++] = i;
        }
    }
    std::vector<uint32_t> stamp(f.GetPointCount(), 0);
    uint32_t query = 0;
    std::vector<std::pair<long double, uint32_t>> onSide; // by the distance from the side's start
    // The points strictly inside the side, in order from a to b.
    const auto pointsOnSide = [&](uint32_t a, uint32_t b) {
        onSide.clear();
        const M2dFieldPointValue va = f.Point(a).Value(), vb = f.Point(b).Value();
        if (va.w == 0 || vb.w == 0)
            return;
        if (++query == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            query = 1;
        }
        stamp[a] = stamp[b] = query;
        const long double ax = va.X(), ay = va.Y(), bx = vb.X(), by = vb.Y();
        const int64_t steps = int64_t(std::hypot(bx - ax, by - ay) / cell) + 1;
        // Most points of the cells along the side lie plainly off it: they are passed over
        // in extended precision, by margins far above its rounding, before the exact test.
        const long double lowX = std::min(ax, bx), highX = std::max(ax, bx);
        const long double lowY = std::min(ay, by), highY = std::max(ay, by);
        const long double reach = (std::fabs(ax) + std::fabs(bx) + std::fabs(ay) + std::fabs(by) + 1) * 0x1p-50L;
        const long double ux = bx - ax, uy = by - ay;
        const auto plainlyOff = [&](const M2dFieldPointValue& v) {
            const long double x = v.X(), y = v.Y();
            if (x < lowX - reach || x > highX + reach || y < lowY - reach || y > highY + reach)
                return true;
            const long double across = ux * (y - ay) - uy * (x - ax);
            const long double error =
                (std::fabs(ux) * (std::fabs(y) + std::fabs(ay)) + std::fabs(uy) * (std::fabs(x) + std::fabs(ax)) + 1) *
                0x1p-50L;
            return std::fabs(across) > error;
        };
        for (int64_t s = 0; s <= steps; ++s) {
            const long double t = (long double)s / steps;
            const auto [cx, cy] = cellOf(ax + (bx - ax) * t, ay + (by - ay) * t);
            for (int64_t y = std::max<int64_t>(0, cy - 1); y <= std::min(rows - 1, cy + 1); ++y)
                for (int64_t x = std::max<int64_t>(0, cx - 1); x <= std::min(columns - 1, cx + 1); ++x) {
                    const size_t c = size_t(y * columns + x);
                    for (uint32_t k = start[c]; k < start[c + 1]; ++k) {
                        const uint32_t p = inCell[k];
                        if (stamp[p] == query)
                            continue;
                        stamp[p] = query;
                        if (!plainlyOff(f.Point(p).Value()) && LiesStrictlyInsideSegment(va, vb, f.Point(p).Value())) {
                            const M2dFieldPointValue v = f.Point(p).Value();
                            onSide.emplace_back(std::fabs(v.X() - ax) + std::fabs(v.Y() - ay), p);
                        }
                    }
                }
        }
        std::sort(onSide.begin(), onSide.end());
    };
    // A flat triangle covers nothing, yet its layers would stand on both sides of its
    // sides: it goes, and the triangle beyond its long side is split at its middle corner
    // instead (which also keeps splitting from cycling through flat triangles, whose sides
    // overlap one another).
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        if (!f.Triangle(t).IsRemoved() && IsFlatTriangle(f, f.Triangle(t)))
            f.RemoveTriangle(t);
    const auto sideKey = [](uint32_t a, uint32_t b) { return uint64_t(std::min(a, b)) << 32 | std::max(a, b); };
    uint32_t splits = 0;
    uint64_t worked = 0;
    // Only sides whose walls would not pair are cut (as many layers facing each way across
    // them, as the walls count them); elsewhere a point on a side changes no wall, and
    // cutting there would undo the reduction along every edge the sheets share. A cut may
    // leave a part of the side unpaired still, which the next round takes.
    for (;;) {
        // Each triangle on a side adds its layers facing one way and takes those facing the
        // other, signed by the way it runs along the side: a side pairs where the sum
        // vanishes. A side is summed at its lesser end over that point's triangles, not from
        // the field's edge list, which on a threaded part stood at the split's peak (tens of
        // megabytes). The keys come out sorted: a set of millions of sides takes an eighth
        // of the memory a hashed one does.
        f.FreeEdgeList();
        std::vector<uint64_t> unpaired;
        std::vector<uint32_t> fan;
        std::vector<std::pair<uint32_t, int32_t>> ends; // the side's other end, its sum
        for (uint32_t a = 0; a < f.GetPointCount(); ++a) {
            fan.assign(f.Point(a).triangles.begin(), f.Point(a).triangles.end());
            std::sort(fan.begin(), fan.end());
            fan.erase(std::unique(fan.begin(), fan.end()), fan.end());
            ends.clear();
            for (const uint32_t t : fan) {
                const M2dFieldTriangle& T = f.Triangle(t);
                if (T.IsRemoved())
                    continue;
                int32_t across = 0;
                for (uint32_t r = 0; r < T.zdata.size(); ++r)
                    across += (T.zdata[r].facing & 1) ? -1 : 1;
                if (across == 0)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    if (T.corners[k] != a)
                        continue;
                    const uint32_t next = T.corners[(k + 1) % 3], previous = T.corners[(k + 2) % 3];
                    if (next > a)
                        ends.emplace_back(next, across);
                    if (previous > a)
                        ends.emplace_back(previous, -across);
                }
            }
            std::sort(ends.begin(), ends.end());
            for (size_t i = 0; i < ends.size();) {
                const uint32_t b = ends[i].first;
                int64_t sum = 0;
                for (; i < ends.size() && ends[i].first == b; ++i)
                    sum += ends[i].second;
                if (sum != 0)
                    unpaired.push_back(sideKey(a, b));
            }
        }
        const auto isUnpaired = [&](uint32_t a, uint32_t b) {
            return std::binary_search(unpaired.begin(), unpaired.end(), sideKey(a, b));
        };
        std::vector<uint32_t> queue;
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& T = f.Triangle(t);
            if (!T.IsRemoved() && !T.zdata.empty())
                for (int k = 0; k < 3; ++k)
                    if (isUnpaired(T.corners[k], T.corners[(k + 1) % 3])) {
                        queue.push_back(t);
                        break;
                    }
        }
        const uint32_t before = splits;
        while (!queue.empty()) {
            if (progress && (++worked & 1023) == 0 && progress->IsProgressCanceled()) {
                if (cancelled)
                    *cancelled = true;
                return splits;
            }
            const uint32_t t = queue.back();
            queue.pop_back();
            if (f.Triangle(t).IsRemoved() || f.Triangle(t).zdata.empty())
                continue;
            for (int k = 0; k < 3; ++k) {
                const M2dFieldTriangle& T = f.Triangle(t);
                const uint32_t a = T.corners[k], b = T.corners[(k + 1) % 3];
                if (!isUnpaired(a, b))
                    continue;
                pointsOnSide(a, b);
                if (onSide.empty())
                    continue;
                // Split at the point nearest b, then the part still holding the side at the
                // next one, and so on: each cut's other part is done with this side.
                uint32_t holder = t;
                int side = k;
                for (auto it = onSide.rbegin(); it != onSide.rend(); ++it) {
                    const uint32_t from = f.Triangle(holder).corners[side];
                    const std::vector<uint32_t> parts = SplitTriangle(f, holder, it->second, side, true);
                    ++splits;
                    holder = M2dField::NONE;
                    for (const uint32_t part : parts) {
                        const M2dFieldTriangle& P = f.Triangle(part);
                        for (int j = 0; j < 3; ++j)
                            if (P.corners[j] == from && P.corners[(j + 1) % 3] == it->second)
                                holder = part, side = j;
                        if (holder != part)
                            queue.push_back(part);
                    }
                    if (holder == M2dField::NONE)
                        break;
                }
                if (holder != M2dField::NONE)
                    queue.push_back(holder);
                break;
            }
        }
        if (splits == before)
            break;
    }
    return splits;
}

namespace {

// The undercut field both halves wrote their hidden layers into, reduced once (each sheet's
// pieces merged along the straight borders the divisions cut them at too), then cut where
// one sheet's outline runs through another's points.
void FinishSharedUndercutField(M2dField& root, const boost::shared_ptr<IProgressDelegate>& progress)
{
    M2dField* field = root.GetChild(FIELD_KIND_UNDERCUT);
    if (!field)
        return;
    M2dFieldReducer reducer(*field);
    reducer.SetProgressDelegate(progress);
    reducer.SetMergeStraightBorders(true);
    reducer.ReduceMode2();
    SplitAtPointsOnSides(*field, progress);
}

// The pass's outlines to its half-field: every outer contour (and the first, the box's)
// starts a side, the holes after it join it.
void HandOverContours(M2dField& root, std::initializer_list<M2dField*> halves)
{
    MtlSinglePartingBorder& border = root.GetBorder();
    border.MarkOuterContours();
    NestContours(border);
    MtlSinglePartingSurface* current[2] = {nullptr, nullptr};
    bool first = true;
    for (MtlSingleBorderContour* c = border.head; c; c = c->next) {
        if (c->pointCount == 0)
            continue;
        if (first || c->outer) {
            for (size_t i = 0; i < halves.size(); ++i) {
                current[i] = halves.begin()[i]->SingleSurfaces().AddSide();
                current[i]->SetBoxSide(first);
            }
        }
        for (size_t i = 0; i < halves.size(); ++i) {
            current[i]->AppendContour(root, *c);
            current[i]->ComputeBounds();
        }
        first = false;
    }
    border.DeleteAllContours();
}

// The box taken over and the half-fields made anew, the box applied to them.
void RenewHalfFields(M2dField& root, const M2dFieldBox& box, MtlNearLineTable& nearLine, bool lower, bool upper,
                     bool undercuts)
{
    // The surfaces name sides of the half-fields about to go.
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        if (auto it = nearLine.find(&s); it != nearLine.end())
            ForgetNearLine(s, it->second);
    nearLine.clear();
    if (M2dFieldBox* own = root.GetBox())
        CopyBox(*own, box);
    CreateChildFields(root, lower, upper, undercuts);
    ApplyMouldBox(root, box);
    ResetPass(root);
}

struct PointPairHash {
    size_t operator()(const std::pair<const MStlPoint*, const MStlPoint*>& p) const
    {
        return std::hash<const void*>()(p.first) * 31u ^ std::hash<const void*>()(p.second);
    }
};

// The border of a set of mesh triangles as closed rings of mesh points: every directed
// side whose reverse is not a side of the set, chained end to start. A point where
// several rings touch continues along the first side found from it.
std::vector<std::vector<const MStlPoint*>> FeatureBorder(const std::vector<const MStlTriangle*>& triangles)
{
    std::unordered_set<std::pair<const MStlPoint*, const MStlPoint*>, PointPairHash> sides;
    for (const MStlTriangle* t : triangles)
        for (int k = 0; k < 3; ++k)
            sides.emplace(t->points[k], t->points[(k + 1) % 3]);
    std::unordered_multimap<const MStlPoint*, const MStlPoint*> from;
    std::vector<std::pair<const MStlPoint*, const MStlPoint*>> order;
    // Walked in the feature's order (not hash order) so that the rings come out the same each run.
    for (const MStlTriangle* t : triangles)
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = t->points[k];
            const MStlPoint* b = t->points[(k + 1) % 3];
            if (a != b && !sides.count({b, a})) {
                from.emplace(a, b);
                order.emplace_back(a, b);
            }
        }
    std::vector<std::vector<const MStlPoint*>> rings;
    for (const auto& start : order) {
        auto it = from.end();
        for (auto [lo, hi] = from.equal_range(start.first); lo != hi; ++lo)
            if (lo->second == start.second)
                it = lo;
        if (it == from.end())
            continue; // already in a ring
        std::vector<const MStlPoint*> ring;
        const MStlPoint* a = start.first;
        while (it != from.end()) {
            ring.push_back(a);
            const MStlPoint* b = it->second;
            from.erase(it);
            a = b;
            it = from.find(a);
            if (a == start.first)
                break;
        }
        // An open chain (a non-manifold or unclosed set) closes back on its start.
        rings.push_back(std::move(ring));
    }
    return rings;
}

} // namespace

MStlFeature* ChooseBaseFeature(M2dField& root)
{
    MStlBase* mesh = root.GetMesh();
    if (!mesh)
        return nullptr;
    MStlFeatureFeatureList& top = mesh->GetSurfaceList().Features();
    MStlFeature* best = nullptr;
    double bestScore = 0;
    for (size_t i = 0, n = top.Count(); i < n; ++i) {
        MStlFeature* f = top.Get(i);
        double area = 0, weighted = 0;
        for (size_t j = 0, m = f->Surfaces().Count(); j < m; ++j)
            for (const MStlTriangle* t = f->Surfaces().Get(j)->GetTriangles().GetHead(); t; t = t->Next()) {
                const MStlPoint *a = t->points[0], *b = t->points[1], *c = t->points[2];
                if (!a || !b || !c)
                    continue;
                const double cross =
                    (double(b->x) - a->x) * (double(c->y) - a->y) - (double(b->y) - a->y) * (double(c->x) - a->x);
                const double at = std::fabs(cross) / 2;
                area += at;
                weighted += at * t->normal[2];
            }
        if (area > std::ldexp(1.0, -26)) {
            const double score = weighted / area;
            if (!best || score > bestScore) {
                best = f;
                bestScore = score;
            }
        }
    }
    return best ? best : top.Count() > 0 ? top.Get(0) : nullptr;
}

bool SurfaceBasedPartingLines(M2dField& root, MStlFeature& feature, const M2dFieldBox& box, MtlNearLineTable& nearLine,
                              const boost::shared_ptr<IProgressDelegate>& progress)
{
    MStlBase* mesh = root.GetMesh();
    if (!mesh || feature.GetMesh() != mesh)
        return false;
    std::vector<MStlTriangle*> hiddenTriangles;
    ResetUndercuts(root, hiddenTriangles);
    RenewHalfFields(root, box, nearLine, true, true, false);

    // The feature's triangles are gathered in a set of their own rather than moved into a
    // surface and back: the mesh's feature tree is never touched, so nothing can be left
    // half-moved.
    std::vector<const MStlTriangle*> featureTriangles;
    feature.VisitSurfaces([&](MStlSurface* s) {
        for (const MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
            if (t->points[0] && t->points[1] && t->points[2])
                featureTriangles.push_back(t);
    });
    const std::unordered_set<const MStlTriangle*> inFeature(featureTriangles.begin(), featureTriangles.end());
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    M2dField& upper = root.EnsureChild(FIELD_KIND_UPPER);
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        M2dField& target = inFeature.count(t) ? upper : lower;
        // Walls carry the part's sides into the half-fields, flat in XY as they are.
        if (t->normal[2] == 0)
            target.AddMeshTriangleAsIs(t);
        else
            target.AddMeshTriangle(t, false);
    });

    // A feature seen from above turns its rings counter-clockwise round itself, one seen
    // from below clockwise; the field's regions run clockwise, holes the other way, so the
    // rings of a mostly up-facing feature are turned round for its rim to start a region.
    double turning = 0;
    for (const MStlTriangle* t : featureTriangles) {
        const MStlPoint *a = t->points[0], *b = t->points[1], *c = t->points[2];
        turning += (double(b->x) - a->x) * (double(c->y) - a->y) - (double(b->y) - a->y) * (double(c->x) - a->x);
    }
    // The box outline goes first, as in the full calculation: the first pair of sides is
    // the one marked as the box's, and it must be the pair the outline starts.
    if (MtlSingleBorderContour* c = AddBoxContour(root); c && c->GetArea() < 0)
        c->Reverse();
    MtlSinglePartingBorder& border = root.GetBorder();
    for (std::vector<const MStlPoint*>& ring : FeatureBorder(featureTriangles)) {
        if (turning > 0)
            std::reverse(ring.begin(), ring.end());
        auto c = std::make_unique<MtlSingleBorderContour>();
        const MStlPoint* last = nullptr;
        for (const MStlPoint* p : ring) {
            // A wall's edge in the ring stands on one XY place: it is one border point.
            if (last && last->x == p->x && last->y == p->y)
                continue;
            MtlSinglePartingBorderElement e;
            e.fieldPoint = root.FindOrAddPoint(p->x, p->y, FIELD_POINT_FREE, p->z);
            e.height = p->z;
            c->AddPoint(e, double(p->x), double(p->y));
            last = p;
        }
        if (c->pointCount > 1 && last && ring.front()->x == last->x && ring.front()->y == last->y)
            c->RemovePoint(c->head->previous);
        if (c->pointCount >= 3)
            border.AppendContour(c.release());
    }
    HandOverContours(root, {&lower, &upper});

    if (M2dFieldFilters* filters = root.GetFilters())
        filters->angle = filters->distance = 0;
    if (!LinkPartingPlanes(root, nearLine, progress))
        return false;
    RefineSurfaceBorders(root, root.GetNodeSpacing());
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        FillSurface(s, false);
    return true;
}

bool CalculatePartingLines(M2dField& field, int32_t surfaceIndex, bool lower, bool upper, bool undercuts,
                           const M2dFieldBox& box, MtlNearLineTable& nearLine,
                           const boost::shared_ptr<IProgressDelegate>& progress)
{
    M2dField& root = field.Root();
    if (surfaceIndex != -1) {
        MStlFeature* feature = nullptr;
        if (surfaceIndex == -2)
            feature = ChooseBaseFeature(root);
        else if (MStlBase* mesh = root.GetMesh(); mesh && surfaceIndex >= 0) {
            MStlFeatureFeatureList& top = mesh->GetSurfaceList().Features();
            if (size_t(surfaceIndex) < top.Count())
                feature = top.Get(size_t(surfaceIndex));
        }
        return feature && SurfaceBasedPartingLines(root, *feature, box, nearLine, progress);
    }
    std::vector<MStlTriangle*> hiddenTriangles;
    ResetUndercuts(root, hiddenTriangles);
    const int passes = int(lower) + int(upper) + int(undercuts);
    std::optional<IncrementalProgress> step;
    if (progress)
        step.emplace(progress, PartingLineProgressText(lower, upper, undercuts), uint64_t(4 * passes), true);
    auto cancelled = [&] { return step && step->IsAborted(); };

    RenewHalfFields(root, box, nearLine, lower, upper, undercuts);

    // With both halves the undercut field is what their divisions hide, written by them:
    // dividing every hidden layer against every other once more would cost the square of
    // the layers over a place (a finely threaded part).
    const bool fromHalves = undercuts && lower && upper;
    const struct {
        bool on;
        double low, high;
        int32_t kind;
    } halves[] = {{lower, -1, 0, FIELD_KIND_LOWER}, {upper, 0, 1, FIELD_KIND_UPPER}};
    // The last pass's division found many crossings a triangle: the next pass's are
    // likely to as well, and its searches start with the free room given back.
    bool crowded = false;
    for (const auto& h : halves) {
        if (!h.on)
            continue;
        MtlBoundaryPoints boundary;
        SelectTriangles(root, h.low, h.high, &boundary);
        root.SnapAndOrient();
        // Nothing faces this way: no parting line, so no side (not even the box's alone).
        if (root.GetTriangleCount() > 0) {
            MtlNestedTriangles nested;
            PrepareDataMode2(root, &boundary, &nested);
            // The corners of the triangles facing the other way: given back before the
            // division, which does not read them.
            MtlBoundaryPoints().swap(boundary);
            if (MtlSingleBorderContour* c = AddBoxContour(root); c && c->GetArea() < 0)
                c->Reverse();
            if (crowded)
                GiveBackFreeHeap();
            const size_t searched = root.GetTriangleCount();
            crowded = HeldManyCrossings(DivideData(root, h.kind == FIELD_KIND_LOWER, h.kind == FIELD_KIND_UPPER,
                                                   fromHalves, nullptr, progress, MtlReduction::WhileDividing,
                                                   nullptr, &nested),
                                        searched);
            if (cancelled())
                return false;
            HandOverContours(root, {&root.EnsureChild(h.kind)});
        }
        ResetPass(root);
        // The half-field is complete: the room its lists kept for growing is given back
        // before the next pass needs it, now that the pass's own field is gone. So are the
        // point indexes of it and of the undercut field: held through the next pass's
        // hidden search they stood at its peak (at 1M triangles some 10 MB for the half
        // alone), and the undercut field is next written after that search.
        if (M2dField* half = root.GetChild(h.kind)) {
            half->ShrinkToFit();
            half->FreePointIndex();
        }
        if (M2dField* shared = fromHalves ? root.GetChild(FIELD_KIND_UNDERCUT) : nullptr)
            shared->FreePointIndex();
        if (crowded)
            GiveBackFreeHeap();
        if (step)
            *step += 4;
        if (cancelled())
            return false;
    }
    if (fromHalves) {
        // The halves are done with the root's triangulation: the room its lists kept goes
        // back before the shared undercut field is finished, the division's last large moment.
        root.FreeTriangulation();
        FinishSharedUndercutField(root, progress);
        if (step)
            *step += 4;
        if (cancelled())
            return false;
    } else if (undercuts) {
        // One half has measured only the hidden layers facing its way; this pass, over all
        // the part's layers, measures each hidden one once.
        SelectTriangles(root, -1, 1, nullptr);
        root.SnapAndOrient();
        MtlNestedTriangles nested;
        PrepareDataMode2(root, nullptr, &nested);
        root.SetUndercutArea(0);
        DivideData(root, false, false, true, nullptr, progress, MtlReduction::WhileDividing, nullptr, &nested);
        if (cancelled())
            return false;
        ResetPass(root);
        if (step)
            *step += 4;
        if (cancelled())
            return false;
    }
    // The passes are done with the root's own triangulation: the room its lists kept
    // for them goes back before the linking, the fills and the cavities.
    root.FreeTriangulation();
    if (!LinkPartingPlanes(root, nearLine, progress))
        return false;
    RefineSurfaceBorders(root, root.GetNodeSpacing());
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        FillSurface(s, false);
    return !cancelled();
}

MtlPartingBorderPoint* InsertBorderPoint(MtlPartingSurface& surface, MtlPartingBorderPoint* p, double t)
{
    return InsertBorderPoint(surface, p, t, BORDER_POINT_INSERTED, false);
}

MtlPartingBorderPoint* InsertBorderPoint(MtlPartingSurface& surface, MtlPartingBorderPoint* p, double t, uint8_t kind,
                                         bool newElement)
{
    MtlPartingBorderPoint* next = MtlPartingBorderContour::Next(p);
    if (!newElement && t <= 0)
        return p;
    if (!newElement && t >= 1)
        return next;
    MPartingBorderPointElement* from = p->data.pointElement;
    MPartingBorderPointElement* to = next->data.pointElement;
    const double x = p->x + t * (next->x - p->x), y = p->y + t * (next->y - p->y);
    M2dField* fields[2] = {surface.lowerSide ? surface.lowerSide->GetField() : nullptr,
                           surface.upperSide ? surface.upperSide->GetField() : nullptr};
    uint32_t made[2] = {MPartingBorderPointElement::NONE, MPartingBorderPointElement::NONE};
    for (int i = 0; i < 2; ++i) {
        const uint32_t a = from ? (i == 0 ? from->lower : from->upper) : MPartingBorderPointElement::NONE;
        const uint32_t b = to ? (i == 0 ? to->lower : to->upper) : MPartingBorderPointElement::NONE;
        // A new element at the successor stands on the successor's own field points.
        if (newElement && t >= 1) {
            made[i] = b;
            continue;
        }
        if (!fields[i] || a == MPartingBorderPointElement::NONE)
            continue;
        made[i] = fields[i]->AddPoint(x, y, FIELD_POINT_FREE, 0);
        // A position on an end finds that end's field point: there is no edge to split.
        if (b != MPartingBorderPointElement::NONE && made[i] != a && made[i] != b) {
            fields[i]->SplitEdgeAt(a, made[i], b, t);
            fields[i]->SplitEdgeAt(b, made[i], a, 1 - t);
        }
    }
    MPartingBorderPointElements* elements = surface.field ? &surface.field->Root().PartingSurfaces().PointElements() : nullptr;
    MPartingBorderPointElement* element =
        !elements ? nullptr : newElement ? elements->AddDistinct(made[0], made[1]) : elements->FindOrAdd(made[0], made[1]);
    MtlPartingBorderPoint* twin = p->data.twin;
    MtlPartingBorderPoint* twinNext = twin ? MtlPartingBorderContour::Next(twin) : nullptr;
    MtlPartingBorderPoint point = MtlPartingBorder::NewPoint(element, x, y);
    InterpolateBorderHeights(*p, point, *next, t);
    point.data.kind |= kind;
    if (newElement)
        point.data.tag = p->data.tag;
    // The twin's copy is placed by hand below, with its own heights.
    MtlPartingBorderPoint* inserted = surface.Border().InsertPointAfter(point, p);
    if (twin && twin->data.border && twinNext) {
        MtlPartingBorderPoint copy = MtlPartingBorder::NewPoint(element, x, y);
        InterpolateBorderHeights(*twin, copy, *twinNext, 1 - t);
        copy.data.tag = twin->data.tag;
        copy.data.inherited = twin->data.inherited;
        copy.data.kind |= kind;
        twin->data.border->InsertPointAfter(copy, twin);
    }
    return inserted;
}

void RefineSurfaceBorders(M2dField& root, int32_t spacing)
{
    if (spacing <= 0)
        return;
    M2dField& r = root.Root();
    const M2dField* lower = r.GetChild(FIELD_KIND_LOWER);
    const M2dField* upper = r.GetChild(FIELD_KIND_UPPER);
    auto onOutline = [&](const MtlPartingBorderPoint* p) {
        const MPartingBorderPointElement* e = p->data.pointElement;
        if (!e)
            return false;
        if (lower && e->lower != MPartingBorderPointElement::NONE)
            return lower->Point(e->lower).GetClass() == FIELD_POINT_RIM;
        return upper && e->upper != MPartingBorderPointElement::NONE &&
               upper->Point(e->upper).GetClass() == FIELD_POINT_RIM;
    };
    for (MtlPartingSurface& s : r.PartingSurfaces().Surfaces())
        for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
            if (c->pointCount < 2)
                continue;
            MtlPartingBorderPoint* p = c->head;
            for (uint32_t i = 0, n = c->pointCount; i < n; ++i) {
                MtlPartingBorderPoint* next = MtlPartingBorderContour::Next(p);
                if (!(onOutline(p) && onOutline(next))) {
                    for (;;) {
                        const MtlPartingBorderPoint* q = MtlPartingBorderContour::Next(p);
                        const double length = std::hypot(q->x - p->x, q->y - p->y);
                        if (!(length > spacing))
                            break;
                        p = InsertBorderPoint(s, p, spacing / length);
                    }
                }
                p = next;
            }
        }
}
