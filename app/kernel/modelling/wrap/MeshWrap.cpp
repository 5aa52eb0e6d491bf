#include "kernel/modelling/wrap/MeshWrap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElementStores.h"

namespace MeshWrap {
namespace {

// Grid points are held in blocks of 8 x 8 x 8; only blocks near a triangle exist, and a
// coarse array with one entry per block (1/512 of the points) says which.
constexpr int kBlockBits = 3, kBlockSide = 1 << kBlockBits, kBlockPoints = kBlockSide * kBlockSide * kBlockSide;
constexpr float kClampLow = 0.05f, kClampHigh = 0.95f;

struct V3 {
    double x, y, z;
};
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Squared distance from p to triangle abc (closest point by the Voronoi regions of the corners and edges).
double DistanceSquared(V3 p, V3 a, V3 b, V3 c)
{
    const V3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return Dot(ap, ap);
    const V3 bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return Dot(bp, bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const V3 q = p - (a + ab * (d1 / (d1 - d3)));
        return Dot(q, q);
    }
    const V3 cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return Dot(cp, cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const V3 q = p - (a + ac * (d2 / (d2 - d6)));
        return Dot(q, q);
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const V3 q = p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
        return Dot(q, q);
    }
    const double denom = 1.0 / (va + vb + vc);
    const V3 q = p - (a + ab * (vb * denom) + ac * (vc * denom));
    return Dot(q, q);
}

// Runs body(i) for i in [0, n) on every core; the calling thread reports progress and
// asks for cancel. False when cancelled.
bool ParallelFor(size_t n, const std::function<void(size_t)>& body, const std::function<bool(double)>& progress,
                 double from, double to)
{
    std::atomic<size_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        for (size_t i; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < n;) {
            body(i);
            done.fetch_add(1, std::memory_order_relaxed);
        }
    };
    const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), unsigned(std::max<size_t>(n, 1))));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    size_t reported = 0;
    for (size_t i; !stop.load() && (i = next.fetch_add(1)) < n;) {
        body(i);
        const size_t d = done.fetch_add(1) + 1;
        if (progress && d - reported >= std::max<size_t>(n / 64, 1)) {
            reported = d;
            if (!progress(from + (to - from) * double(d) / double(n)))
                stop = true;
        }
    }
    for (std::thread& t : pool)
        t.join();
    return !stop.load();
}

// Sorted on every core: runs sorted apart, then merged pairwise.
template <class T, class Less> void ParallelSort(std::vector<T>& items, Less less)
{
    const size_t runs = std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), items.size() / 65536));
    std::vector<size_t> edge(runs + 1);
    for (size_t r = 0; r <= runs; ++r)
        edge[r] = items.size() * r / runs;
    auto at = [&](size_t r) { return items.begin() + std::ptrdiff_t(edge[r]); };
    ParallelFor(runs, [&](size_t r) { std::sort(at(r), at(r + 1), less); }, {}, 0, 0);
    for (size_t width = 1; width < runs; width *= 2) {
        const size_t pairs = (runs + 2 * width - 1) / (2 * width);
        ParallelFor(pairs, [&](size_t p) {
            const size_t lo = 2 * width * p, mid = std::min(runs, lo + width), hi = std::min(runs, lo + 2 * width);
            std::inplace_merge(at(lo), at(mid), at(hi), less);
        }, {}, 0, 0);
    }
}

struct Block {
    int32_t b[3];
    std::vector<uint32_t> triangles;
    float d[kBlockPoints];   // distance to the mesh, grid units, capped at the reach
    float f[kBlockPoints];   // the field: positive inside the envelope
    uint8_t s[kBlockPoints]; // kOutside
};
constexpr uint8_t kOutside = 1;
// What lies beside a block where no block is: an empty coarse cell, or the grid's end.
constexpr int32_t kEmptyCell = -1, kOffGrid = -2;
constexpr int kFaceSteps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// The 3 x 3 x 3 neighbourhood's slot of each face step.
constexpr int kFaceSlot[6] = {14, 12, 16, 10, 22, 4};

// The neighbourhood slot of a local point just outside (or inside) a block.
inline int SlotOf(int x, int y, int z)
{
    auto o = [](int v) { return v < 0 ? 0 : v >= kBlockSide ? 2 : 1; };
    return o(z) * 9 + o(y) * 3 + o(x);
}

// Calls visit(own, across) for the points of a block's face and the points of the
// neighbouring block that touch them.
template <class F> void ForEachFacePoint(int face, F&& visit)
{
    const int axis = face / 2, m = kBlockSide - 1;
    const bool up = face % 2 == 0;
    const int shift[3] = {0, kBlockBits, 2 * kBlockBits};
    const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
    for (int u = 0; u < kBlockSide; ++u)
        for (int v = 0; v < kBlockSide; ++v) {
            const int rest = (u << shift[o1]) | (v << shift[o2]);
            visit(rest | ((up ? m : 0) << shift[axis]), rest | ((up ? 0 : m) << shift[axis]));
        }
}

class Grid {
public:
    Grid(MStlBase& mesh, const Request& r) : m_request(r)
    {
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            std::array<V3, 3> v;
            for (int i = 0; i < 3; ++i)
                v[i] = {double(t->points[i]->x), double(t->points[i]->y), double(t->points[i]->z)};
            m_triangles.push_back(v);
        });
        h = r.cellSize;
        R = r.radius / h;
        E = r.thickness / h;
        reach = R + 2.0;
        if (m_triangles.empty())
            return;
        V3 lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const auto& t : m_triangles)
            for (const V3& p : t) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        // One empty block on every side keeps the outside connected round the part.
        const double pad = (reach + 1.0 + kBlockSide) * h;
        origin = {lo.x - pad, lo.y - pad, lo.z - pad};
        const double ext[3] = {hi.x - lo.x + 2 * pad, hi.y - lo.y + 2 * pad, hi.z - lo.z + 2 * pad};
        m_coarseCount = 1;
        for (int a = 0; a < 3; ++a) {
            const double blocks = std::ceil(ext[a] / h / kBlockSide) + 1;
            if (!(blocks < double(1 << 20)))
                return;
            nb[a] = int32_t(blocks);
            m_coarseCount *= uint64_t(nb[a]);
        }
        m_valid = m_coarseCount < (uint64_t(1) << 34);
    }

    bool Valid() const { return m_valid; }
    bool Empty() const { return m_triangles.empty(); }

    // Visits the blocks every triangle reaches, with the triangle's index.
    template <class F> void ForEachTouch(F&& visit) const
    {
        for (size_t t = 0; t < m_triangles.size(); ++t) {
            int32_t b0[3], b1[3];
            for (int a = 0; a < 3; ++a) {
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                for (const V3& p : m_triangles[t]) {
                    const double g = (a == 0 ? p.x - origin.x : a == 1 ? p.y - origin.y : p.z - origin.z) / h;
                    lo = std::min(lo, g);
                    hi = std::max(hi, g);
                }
                b0[a] = int32_t(std::floor((lo - reach) / kBlockSide));
                b1[a] = int32_t(std::floor((hi + reach) / kBlockSide));
            }
            for (int32_t z = b0[2]; z <= b1[2]; ++z)
                for (int32_t y = b0[1]; y <= b1[1]; ++y)
                    for (int32_t x = b0[0]; x <= b1[0]; ++x)
                        visit(uint32_t(t), x, y, z);
        }
    }

    uint64_t CoarseIndex(int32_t x, int32_t y, int32_t z) const
    {
        return (uint64_t(z) * uint64_t(nb[1]) + uint64_t(y)) * uint64_t(nb[0]) + uint64_t(x);
    }

    uint64_t Estimate() const
    {
        if (!m_valid)
            return std::numeric_limits<uint64_t>::max();
        std::vector<bool> touched(m_coarseCount);
        uint64_t blocks = 0, touches = 0;
        ForEachTouch([&](uint32_t, int32_t x, int32_t y, int32_t z) {
            ++touches;
            auto bit = touched[CoarseIndex(x, y, z)];
            if (!bit) {
                bit = true;
                ++blocks;
            }
        });
        // Blocks, their closest points while the skin is taken in, the triangles they
        // list, the coarse arrays and the surface (about four triangles per surface cell).
        const uint64_t surface = blocks * kBlockSide * kBlockSide * 2 * 4;
        return blocks * (sizeof(Block) + kBlockPoints * 12) + touches * 4 + m_coarseCount * 5 +
               m_triangles.size() * 72 + surface * 40;
    }

    Result Build(MStlBase& out, const std::function<bool(double)>& progress);

private:
    // Field value of any grid point.
    float FieldAt(int64_t x, int64_t y, int64_t z) const
    {
        const int32_t bi = BlockAt(x, y, z);
        if (bi >= 0)
            return m_blocks[size_t(bi)]->f[Local(x, y, z)];
        return m_coarseState[CoarseIndex(int32_t(x >> kBlockBits), int32_t(y >> kBlockBits), int32_t(z >> kBlockBits))]
                   ? float(-(R - E) - 1.0)
                   : float(reach);
    }
    int32_t BlockAt(int64_t x, int64_t y, int64_t z) const
    {
        return m_blockOf[CoarseIndex(int32_t(x >> kBlockBits), int32_t(y >> kBlockBits), int32_t(z >> kBlockBits))];
    }
    static int Local(int64_t x, int64_t y, int64_t z)
    {
        const int m = kBlockSide - 1;
        return int(((z & m) << (2 * kBlockBits)) | ((y & m) << kBlockBits) | (x & m));
    }
    bool InGrid(int64_t x, int64_t y, int64_t z) const
    {
        return x >= 0 && y >= 0 && z >= 0 && x < int64_t(nb[0]) * kBlockSide && y < int64_t(nb[1]) * kBlockSide &&
               z < int64_t(nb[2]) * kBlockSide;
    }

    // Blocks waiting for another visit, by colour (the parity of their block coordinates).
    class BlockQueue {
    public:
        explicit BlockQueue(const Grid& grid) : m_grid(grid), m_waiting(grid.m_blocks.size(), 0) {}
        void Add(uint32_t bi)
        {
            if (!m_waiting[bi]) {
                m_waiting[bi] = 1;
                const int32_t* b = m_grid.m_blocks[bi]->b;
                m_lists[(b[0] & 1) | ((b[1] & 1) << 1) | ((b[2] & 1) << 2)].push_back(bi);
            }
        }
        std::vector<uint32_t> Take(int colour)
        {
            std::vector<uint32_t> taken;
            taken.swap(m_lists[colour]);
            for (uint32_t bi : taken)
                m_waiting[bi] = 0;
            return taken;
        }

    private:
        const Grid& m_grid;
        std::vector<uint8_t> m_waiting;
        std::vector<uint32_t> m_lists[8];
    };

    void CoarseCoordinates(uint64_t c, int32_t at[3]) const
    {
        at[0] = int32_t(c % uint64_t(nb[0]));
        at[1] = int32_t((c / uint64_t(nb[0])) % uint64_t(nb[1]));
        at[2] = int32_t(c / (uint64_t(nb[0]) * uint64_t(nb[1])));
    }
    bool InCoarse(const int32_t q[3]) const
    {
        return q[0] >= 0 && q[1] >= 0 && q[2] >= 0 && q[0] < nb[0] && q[1] < nb[1] && q[2] < nb[2];
    }
    // The coarse cell one block step away (the step given as local coordinates or a step).
    uint64_t NeighbourCell(uint32_t bi, const int step[3]) const
    {
        const int32_t* b = m_blocks[bi]->b;
        return CoarseIndex(b[0] + step[0], b[1] + step[1], b[2] + step[2]);
    }
    static std::array<int, 3> StepOf(int x, int y, int z)
    {
        auto o = [](int v) { return v < 0 ? -1 : v >= kBlockSide ? 1 : 0; };
        return {o(x), o(y), o(z)};
    }
    uint64_t NeighbourCell(uint32_t bi, const std::array<int, 3>& step) const { return NeighbourCell(bi, step.data()); }
    void LinkNeighbours();
    void ReleaseGrid()
    {
        std::vector<std::unique_ptr<Block>>().swap(m_blocks);
        std::vector<std::array<int32_t, 27>>().swap(m_near);
        std::vector<int32_t>().swap(m_blockOf);
        std::vector<uint8_t>().swap(m_coarseState);
        std::vector<std::array<V3, 3>>().swap(m_triangles);
    }
    // Visits the waiting blocks one colour at a time until none waits: `visit` on every core,
    // answering whether the block changed, then `changed` for those on the calling thread,
    // which may make more wait. False when cancelled.
    template <class Visit, class Changed>
    bool SweepByColour(BlockQueue& pending, double at, const std::function<bool(double)>& progress, Visit&& visit,
                       Changed&& changed)
    {
        std::vector<uint8_t> flags;
        for (bool any = true; any;) {
            if (progress && !progress(at))
                return false;
            any = false;
            for (int colour = 0; colour < 8; ++colour) {
                const std::vector<uint32_t> work = pending.Take(colour);
                if (work.empty())
                    continue;
                any = true;
                flags.assign(work.size(), 0);
                ParallelFor(work.size(), [&](size_t i) { flags[i] = visit(work[i]) ? 1 : 0; }, {}, 0, 0);
                for (size_t i = 0; i < work.size(); ++i)
                    if (flags[i])
                        changed(work[i]);
            }
        }
        return true;
    }

    void Distances(Block& block) const;
    bool FloodOutside(const std::function<bool(double)>& progress);
    bool FloodBlock(uint32_t bi);
    bool FaceHasOutside(const Block& b, int face) const;
    bool TakeIn(const std::function<bool(double)>& progress);
    bool Relax(uint32_t bi, bool first);
    template <class Push> void Seed(uint32_t bi, Push&& push);
    void Soften();
    bool Extract(MStlBase& out, const std::function<bool(double)>& progress);

    Request m_request;
    std::vector<std::array<V3, 3>> m_triangles;
    double h = 1, R = 0, E = 0, reach = 2;
    V3 origin{0, 0, 0};
    int32_t nb[3] = {0, 0, 0};
    uint64_t m_coarseCount = 0;
    bool m_valid = false;
    std::vector<int32_t> m_blockOf;     // coarse cell -> block, -1 for none
    std::vector<uint8_t> m_coarseState; // 1: empty coarse cell reached from outside
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<std::array<int32_t, 27>> m_near; // per block: the blocks around it, or kEmptyCell / kOffGrid
    // While the skin is taken in: each point's distance to it and its nearest skin point.
    std::vector<float> m_dist;
    std::vector<std::unique_ptr<std::array<float, 3 * kBlockPoints>>> m_nearest;
};

void Grid::LinkNeighbours()
{
    m_near.resize(m_blocks.size());
    ParallelFor(m_blocks.size(), [&](size_t bi) {
        const int32_t* b = m_blocks[bi]->b;
        for (int slot = 0; slot < 27; ++slot) {
            const int32_t q[3] = {b[0] + slot % 3 - 1, b[1] + (slot / 3) % 3 - 1, b[2] + slot / 9 - 1};
            m_near[bi][size_t(slot)] = InCoarse(q) ? std::max(m_blockOf[CoarseIndex(q[0], q[1], q[2])], kEmptyCell) : kOffGrid;
        }
    }, {}, 0, 0);
}

void Grid::Distances(Block& block) const
{
    std::fill(std::begin(block.d), std::end(block.d), float(reach));
    const int64_t base[3] = {int64_t(block.b[0]) * kBlockSide, int64_t(block.b[1]) * kBlockSide,
                             int64_t(block.b[2]) * kBlockSide};
    double best[kBlockPoints];
    std::fill(std::begin(best), std::end(best), reach * reach);
    for (uint32_t ti : block.triangles) {
        const auto& t = m_triangles[ti];
        V3 g[3];
        for (int i = 0; i < 3; ++i)
            g[i] = (t[size_t(i)] - origin) * (1.0 / h);
        int lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            auto c = [&](const V3& p) { return a == 0 ? p.x : a == 1 ? p.y : p.z; };
            const double mn = std::min({c(g[0]), c(g[1]), c(g[2])}) - reach, mx = std::max({c(g[0]), c(g[1]), c(g[2])}) + reach;
            lo[a] = int(std::max<double>(0, std::ceil(mn - double(base[a]))));
            hi[a] = int(std::min<double>(kBlockSide - 1, std::floor(mx - double(base[a]))));
        }
        for (int z = lo[2]; z <= hi[2]; ++z)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int x = lo[0]; x <= hi[0]; ++x) {
                    const V3 p{double(base[0] + x), double(base[1] + y), double(base[2] + z)};
                    const int i = (z << (2 * kBlockBits)) | (y << kBlockBits) | x;
                    best[i] = std::min(best[i], DistanceSquared(p, g[0], g[1], g[2]));
                }
    }
    for (int i = 0; i < kBlockPoints; ++i)
        block.d[i] = float(std::sqrt(best[i]));
}

// Marks every point farther than the radius that the outside reaches, through empty coarse
// cells and free points of the blocks alike. Blocks are flooded one colour of the 2 x 2 x 2
// parity at a time: no two blocks of a colour touch, so each fills itself from its
// neighbours' faces on its own core; the empty coarse cells between them follow on the
// calling thread, and only blocks beside something that changed are visited again.
bool Grid::FloodOutside(const std::function<bool(double)>& progress)
{
    m_coarseState.assign(m_coarseCount, 0);
    BlockQueue pending(*this);
    // The empty coarse cells the outside reaches from `start` without crossing a block.
    std::vector<uint64_t> stack;
    auto floodCoarse = [&](uint64_t start) {
        if (m_coarseState[start])
            return;
        m_coarseState[start] = 1;
        stack.assign(1, start);
        while (!stack.empty()) {
            const uint64_t c = stack.back();
            stack.pop_back();
            int32_t at[3];
            CoarseCoordinates(c, at);
            for (const auto& st : kFaceSteps) {
                const int32_t q[3] = {at[0] + st[0], at[1] + st[1], at[2] + st[2]};
                if (!InCoarse(q))
                    continue;
                const uint64_t qc = CoarseIndex(q[0], q[1], q[2]);
                if (m_blockOf[qc] >= 0)
                    pending.Add(uint32_t(m_blockOf[qc]));
                else if (!m_coarseState[qc]) {
                    m_coarseState[qc] = 1;
                    stack.push_back(qc);
                }
            }
        }
    };
    floodCoarse(0);
    return SweepByColour(pending, 0.35, progress, [&](uint32_t bi) { return FloodBlock(bi); }, [&](uint32_t bi) {
        for (int f = 0; f < 6; ++f) {
            const int32_t nbk = m_near[bi][size_t(kFaceSlot[f])];
            if (nbk >= 0) {
                pending.Add(uint32_t(nbk));
            } else if (nbk == kEmptyCell) {
                const uint64_t c = NeighbourCell(bi, kFaceSteps[f]);
                if (!m_coarseState[c] && FaceHasOutside(*m_blocks[bi], f))
                    floodCoarse(c);
            }
        }
    });
}

// Takes in the free points of one block reached from its neighbours (blocks or empty
// coarse cells of the outside) and everything they reach inside it; true when any was new.
bool Grid::FloodBlock(uint32_t bi)
{
    Block& b = *m_blocks[bi];
    const float r = float(R);
    uint16_t queue[kBlockPoints];
    int tail = 0;
    auto take = [&](int l) {
        if (!(b.s[l] & kOutside) && b.d[l] > r) {
            b.s[l] |= kOutside;
            queue[tail++] = uint16_t(l);
        }
    };
    for (int f = 0; f < 6; ++f) {
        const int32_t nbk = m_near[bi][size_t(kFaceSlot[f])];
        if (nbk == kOffGrid)
            continue;
        const bool cellOutside = nbk == kEmptyCell && m_coarseState[NeighbourCell(bi, kFaceSteps[f])];
        if (nbk == kEmptyCell && !cellOutside)
            continue;
        const Block* u = nbk >= 0 ? m_blocks[size_t(nbk)].get() : nullptr;
        ForEachFacePoint(f, [&](int own, int across) {
            if (cellOutside || (u->s[across] & kOutside))
                take(own);
        });
    }
    for (int head = 0; head < tail; ++head) {
        const int l = queue[head];
        const int x = l & 7, y = (l >> 3) & 7, z = l >> 6;
        if (x > 0) take(l - 1);
        if (x < 7) take(l + 1);
        if (y > 0) take(l - 8);
        if (y < 7) take(l + 8);
        if (z > 0) take(l - 64);
        if (z < 7) take(l + 64);
    }
    return tail > 0;
}

bool Grid::FaceHasOutside(const Block& b, int face) const
{
    bool any = false;
    ForEachFacePoint(face, [&](int own, int) { any = any || (b.s[own] & kOutside); });
    return any;
}

// The distance of every inner point to the grown skin, by carrying the nearest skin point
// from neighbour to neighbour, and from it the field. Blocks relax by colour as the flood
// does: each reads its neighbours' nearest points and writes only its own.
bool Grid::TakeIn(const std::function<bool(double)>& progress)
{
    const size_t n = m_blocks.size();
    m_nearest.clear();
    m_nearest.resize(n);
    m_dist.assign(n * kBlockPoints, std::numeric_limits<float>::infinity());
    BlockQueue pending(*this);
    for (uint32_t bi = 0; bi < n; ++bi)
        pending.Add(bi);
    std::vector<uint8_t> seeded(n, 0);
    const bool done = SweepByColour(pending, 0.45, progress, [&](uint32_t bi) {
        const bool changed = Relax(bi, !seeded[bi]);
        seeded[bi] = 1;
        return changed;
    }, [&](uint32_t bi) {
        for (size_t slot = 0; slot < 27; ++slot)
            if (m_near[bi][slot] >= 0 && slot != 13)
                pending.Add(uint32_t(m_near[bi][slot]));
    });
    if (!done)
        return false;
    const double depth = R - E;
    ParallelFor(n, [&](size_t bi) {
        Block& b = *m_blocks[bi];
        for (int l = 0; l < kBlockPoints; ++l) {
            const float d = m_dist[(bi << 9) | size_t(l)];
            b.f[l] = (b.s[l] & kOutside) ? float(-depth - (double(b.d[l]) - R))
                                         : (std::isfinite(d) ? float(double(d) - depth) : float(reach));
        }
    }, {}, 0, 0);
    std::vector<std::unique_ptr<std::array<float, 3 * kBlockPoints>>>().swap(m_nearest);
    std::vector<float>().swap(m_dist);
    return true;
}

// One block's share of the skin distance: on its first visit the points beside the outside
// start at their crossing of the grown skin; then nearest points are pulled in over the
// block's faces and carried on within it. True when any point came closer.
bool Grid::Relax(uint32_t bi, bool first)
{
    Block& b = *m_blocks[bi];
    float* dist = m_dist.data() + (size_t(bi) << 9);
    const float limit = float(R - E + 2.0);
    bool queued[kBlockPoints] = {};
    uint16_t queue[kBlockPoints * 4];
    size_t head = 0, tail = 0;
    bool any = false;
    const int64_t base[3] = {int64_t(b.b[0]) * kBlockSide, int64_t(b.b[1]) * kBlockSide, int64_t(b.b[2]) * kBlockSide};
    auto nearestOf = [&](int l) {
        auto& arr = m_nearest[bi];
        if (!arr)
            arr = std::make_unique<std::array<float, 3 * kBlockPoints>>();
        return arr->data() + 3 * l;
    };
    auto push = [&](int l) {
        any = true;
        if (!queued[l]) {
            queued[l] = true;
            // A point improved again while queued is carried from where it stands in the queue.
            queue[tail++ % (kBlockPoints * 4)] = uint16_t(l);
        }
    };
    auto offer = [&](int l, const float* c) {
        if (b.s[l] & kOutside)
            return;
        const double ex = double(base[0] + (l & 7)) - c[0], ey = double(base[1] + ((l >> 3) & 7)) - c[1],
                     ez = double(base[2] + (l >> 6)) - c[2];
        const float nd = float(std::sqrt(ex * ex + ey * ey + ez * ez));
        if (nd >= dist[l] - 1e-5f || nd > limit)
            return;
        dist[l] = nd;
        float* own = nearestOf(l);
        own[0] = c[0], own[1] = c[1], own[2] = c[2];
        push(l);
    };
    if (first)
        Seed(bi, push);
    for (int l = 0; l < kBlockPoints; ++l) {
        const int x = l & 7, y = (l >> 3) & 7, z = l >> 6;
        if (x > 0 && x < 7 && y > 0 && y < 7 && z > 0 && z < 7)
            continue;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int qx = x + dx, qy = y + dy, qz = z + dz;
                    if (qx >= 0 && qx < 8 && qy >= 0 && qy < 8 && qz >= 0 && qz < 8)
                        continue;
                    const int32_t qb = m_near[bi][size_t(SlotOf(qx, qy, qz))];
                    if (qb < 0)
                        continue;
                    const int ql = ((qz & 7) << 6) | ((qy & 7) << 3) | (qx & 7);
                    if ((m_blocks[size_t(qb)]->s[ql] & kOutside) || !std::isfinite(m_dist[(size_t(qb) << 9) | size_t(ql)]))
                        continue;
                    offer(l, m_nearest[size_t(qb)]->data() + 3 * ql);
                }
    }
    while (head != tail) {
        const int l = queue[head++ % (kBlockPoints * 4)];
        queued[l] = false;
        const float c[3] = {nearestOf(l)[0], nearestOf(l)[1], nearestOf(l)[2]};
        const int x = l & 7, y = (l >> 3) & 7, z = l >> 6;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int qx = x + dx, qy = y + dy, qz = z + dz;
                    if ((dx | dy | dz) == 0 || qx < 0 || qx > 7 || qy < 0 || qy > 7 || qz < 0 || qz > 7)
                        continue;
                    offer((qz << 6) | (qy << 3) | qx, c);
                }
    }
    return any;
}

// The points of a block beside the outside: where along each step to an outside neighbour
// the distance crosses the radius; the nearest such crossing starts the point.
template <class Push> void Grid::Seed(uint32_t bi, Push&& push)
{
    Block& b = *m_blocks[bi];
    float* dist = m_dist.data() + (size_t(bi) << 9);
    for (int l = 0; l < kBlockPoints; ++l) {
        if (b.s[l] & kOutside)
            continue;
        const int x = l & 7, y = (l >> 3) & 7, z = l >> 6;
        double best = HUGE_VAL;
        V3 at{0, 0, 0};
        for (const auto& st : kFaceSteps) {
            const int qx = x + st[0], qy = y + st[1], qz = z + st[2];
            const int32_t qb = m_near[bi][size_t(SlotOf(qx, qy, qz))];
            double dq;
            if (qb >= 0) {
                const Block& q = *m_blocks[size_t(qb)];
                const int ql = ((qz & 7) << 6) | ((qy & 7) << 3) | (qx & 7);
                if (!(q.s[ql] & kOutside))
                    continue;
                dq = q.d[ql];
            } else if (qb == kEmptyCell && m_coarseState[NeighbourCell(bi, StepOf(qx, qy, qz))]) {
                dq = reach;
            } else {
                continue;
            }
            const double dp = b.d[l];
            const double s = dq > dp ? std::clamp((R - dp) / (dq - dp), 0.0, 1.0) : 0.0;
            if (s < best) {
                best = s;
                at = {double(b.b[0] * kBlockSide + x) + s * st[0], double(b.b[1] * kBlockSide + y) + s * st[1],
                      double(b.b[2] * kBlockSide + z) + s * st[2]};
            }
        }
        if (best < HUGE_VAL) {
            dist[l] = float(best);
            if (!m_nearest[bi])
                m_nearest[bi] = std::make_unique<std::array<float, 3 * kBlockPoints>>();
            float* c = m_nearest[bi]->data() + 3 * l;
            c[0] = float(at.x), c[1] = float(at.y), c[2] = float(at.z);
            push(l);
        }
    }
}

void Grid::Soften()
{
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::array<float, kBlockPoints>> next(m_blocks.size());
        ParallelFor(m_blocks.size(), [&](size_t bi) {
            const Block& b = *m_blocks[bi];
            for (int l = 0; l < kBlockPoints; ++l) {
                const int64_t x = int64_t(b.b[0]) * kBlockSide + (l & 7), y = int64_t(b.b[1]) * kBlockSide + ((l >> 3) & 7),
                              z = int64_t(b.b[2]) * kBlockSide + (l >> 6);
                double sum = 0;
                int count = 0;
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (InGrid(x + dx, y + dy, z + dz)) {
                                sum += FieldAt(x + dx, y + dy, z + dz);
                                ++count;
                            }
                next[bi][size_t(l)] = float(sum / count);
            }
        }, {}, 0, 0);
        for (size_t bi = 0; bi < m_blocks.size(); ++bi)
            std::copy(next[bi].begin(), next[bi].end(), m_blocks[bi]->f);
    }
}

// The surface through the tetrahedra of every cube whose corners differ in side: six per
// cube, all along the cube's main diagonal, so neighbouring cubes split their shared faces alike.
bool Grid::Extract(MStlBase& out, const std::function<bool(double)>& progress)
{
    // Cubes are taken by the block of their lowest corner: the blocks and those just below them.
    std::vector<uint8_t> mark(m_coarseCount, 0);
    std::vector<uint64_t> cubeBlocks;
    for (const auto& b : m_blocks)
        for (int k = 0; k < 8; ++k) {
            const int32_t x = b->b[0] - (k & 1), y = b->b[1] - ((k >> 1) & 1), z = b->b[2] - ((k >> 2) & 1);
            if (x < 0 || y < 0 || z < 0)
                continue;
            const uint64_t c = CoarseIndex(x, y, z);
            if (!mark[c]) {
                mark[c] = 1;
                cubeBlocks.push_back(c);
            }
        }
    mark.clear();
    mark.shrink_to_fit();
    const uint64_t NX = uint64_t(nb[0]) * kBlockSide, NY = uint64_t(nb[1]) * kBlockSide;
    auto key = [&](int64_t x, int64_t y, int64_t z, int dir) {
        return ((((uint64_t(z) * NY) + uint64_t(y)) * NX + uint64_t(x)) << 3) | uint64_t(dir);
    };
    // Where the surface crosses the edge from grid point s along the corner bits `dir`.
    auto crossing = [&](int64_t x, int64_t y, int64_t z, int dir) -> V3 {
        const int ex = dir & 1, ey = (dir >> 1) & 1, ez = (dir >> 2) & 1;
        const double fs = FieldAt(x, y, z), fe = FieldAt(x + ex, y + ey, z + ez);
        const double t = std::clamp(fs / (fs - fe), double(kClampLow), double(kClampHigh));
        return {double(x) + t * ex, double(y) + t * ey, double(z) + t * ez};
    };
    struct Tri {
        uint64_t k[3];
    };
    std::vector<std::vector<Tri>> found(cubeBlocks.size());
    static const int kPaths[6][2] = {{1, 2}, {1, 4}, {2, 1}, {2, 4}, {4, 1}, {4, 2}};
    const bool ok = ParallelFor(cubeBlocks.size(), [&](size_t ci) {
        const uint64_t c = cubeBlocks[ci];
        const int64_t bx = int64_t(c % uint64_t(nb[0])), by = int64_t((c / uint64_t(nb[0])) % uint64_t(nb[1])),
                      bz = int64_t(c / (uint64_t(nb[0]) * uint64_t(nb[1])));
        std::vector<Tri>& tris = found[ci];
        for (int lz = 0; lz < kBlockSide; ++lz)
            for (int ly = 0; ly < kBlockSide; ++ly)
                for (int lx = 0; lx < kBlockSide; ++lx) {
                    const int64_t x = bx * kBlockSide + lx, y = by * kBlockSide + ly, z = bz * kBlockSide + lz;
                    if (!InGrid(x + 1, y + 1, z + 1))
                        continue;
                    float f[8];
                    int inside = 0;
                    for (int k = 0; k < 8; ++k) {
                        f[k] = FieldAt(x + (k & 1), y + ((k >> 1) & 1), z + ((k >> 2) & 1));
                        inside += f[k] > 0;
                    }
                    if (inside == 0 || inside == 8)
                        continue;
                    for (const auto& path : kPaths) {
                        const int corner[4] = {0, path[0], path[0] | path[1], 7};
                        int in[4], out[4], ni = 0, no = 0;
                        for (int v = 0; v < 4; ++v)
                            (f[corner[v]] > 0 ? in[ni++] : out[no++]) = corner[v];
                        if (ni == 0 || no == 0)
                            continue;
                        auto pos = [&](int k) {
                            return V3{double(x + (k & 1)), double(y + ((k >> 1) & 1)), double(z + ((k >> 2) & 1))};
                        };
                        // Corners along a path are ordered componentwise, so each edge runs from the smaller.
                        auto edge = [&](int a, int b, V3& p) {
                            const int lo = std::min(a, b), hi = std::max(a, b);
                            const int64_t sx = x + (lo & 1), sy = y + ((lo >> 1) & 1), sz = z + ((lo >> 2) & 1);
                            p = crossing(sx, sy, sz, hi ^ lo);
                            return key(sx, sy, sz, hi ^ lo);
                        };
                        // Orders the triangle so that it faces away from `ref` (or towards it).
                        auto emit = [&](int a0, int b0, int a1, int b1, int a2, int b2, int ref, bool away) {
                            Tri t;
                            V3 p[3];
                            t.k[0] = edge(a0, b0, p[0]);
                            t.k[1] = edge(a1, b1, p[1]);
                            t.k[2] = edge(a2, b2, p[2]);
                            const V3 r = pos(ref);
                            const double det = Dot(p[0] - r, Cross(p[1] - r, p[2] - r));
                            if ((det > 0) != away)
                                std::swap(t.k[1], t.k[2]);
                            tris.push_back(t);
                        };
                        if (ni == 1) {
                            emit(in[0], out[0], in[0], out[1], in[0], out[2], in[0], true);
                        } else if (no == 1) {
                            emit(out[0], in[0], out[0], in[1], out[0], in[2], out[0], false);
                        } else {
                            const int a = in[0], b = in[1], cc = out[0], d = out[1];
                            emit(a, cc, a, d, b, d, a, true);
                            emit(a, cc, b, d, b, cc, b, true);
                        }
                    }
                }
    }, progress, 0.6, 0.9);
    if (!ok)
        return false;
    std::vector<size_t> first(found.size() + 1, 0);
    for (size_t i = 0; i < found.size(); ++i)
        first[i + 1] = first[i] + found[i].size();
    std::vector<uint64_t> keys(first.back() * 3);
    ParallelFor(found.size(), [&](size_t i) {
        uint64_t* to = keys.data() + 3 * first[i];
        for (const Tri& t : found[i])
            to = std::copy(t.k, t.k + 3, to);
    }, {}, 0, 0);
    ParallelSort(keys, std::less<uint64_t>());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.shrink_to_fit();
    if (progress && !progress(0.93))
        return false;
    // Each corner's point number, looked up on every core before the points are made.
    std::vector<uint32_t> corners(keys.empty() ? 0 : first.back() * 3);
    ParallelFor(found.size(), [&](size_t i) {
        uint32_t* to = corners.data() + 3 * first[i];
        for (const Tri& t : found[i])
            for (uint64_t k : t.k)
                *to++ = uint32_t(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
        std::vector<Tri>().swap(found[i]);
    }, {}, 0, 0);
    std::vector<std::vector<Tri>>().swap(found);
    if (progress && !progress(0.95))
        return false;
    std::vector<std::array<int32_t, 3>> at(keys.size());
    ParallelFor((keys.size() + 4095) / 4096, [&](size_t chunk) {
        for (size_t i = chunk * 4096, end = std::min(keys.size(), i + 4096); i < end; ++i) {
            const uint64_t k = keys[i], id = k >> 3;
            const V3 w = origin + crossing(int64_t(id % NX), int64_t((id / NX) % NY), int64_t(id / (NX * NY)), int(k & 7)) * h;
            at[i] = {int32_t(std::lround(w.x)), int32_t(std::lround(w.y)), int32_t(std::lround(w.z))};
        }
    }, {}, 0, 0);
    // The grid has given all it holds: the envelope's mesh may have its memory.
    std::vector<uint64_t>().swap(keys);
    ReleaseGrid();
    // Nothing can stop the wrap from here: only now is the target given up.
    out.Clear(true);
    // The points go in in the list's own order (z, x, y) without a search each, and the
    // list is indexed once at the end; crossings keep off the grid points, so no two of
    // them round to one place.
    std::vector<uint32_t> order(at.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    ParallelSort(order, [&](uint32_t a, uint32_t b) {
        return std::tie(at[a][2], at[a][0], at[a][1]) < std::tie(at[b][2], at[b][0], at[b][1]);
    });
    MStlPointContainer& list = out.GetPointContainer();
    const int mode = list.GetMode();
    list.SetIndexMode(0, false);
    std::vector<MStlPoint*> points(at.size());
    for (uint32_t i : order)
        points[i] = out.AddPoint(at[i][0], at[i][1], at[i][2], true);
    std::vector<uint32_t>().swap(order);
    std::vector<std::array<int32_t, 3>>().swap(at);
    list.SetIndexMode(mode, false);
    // The fans share one block laid out in the order the triangles first meet their points:
    // they fill front to back as the triangles join instead of growing a corner at a time.
    if (out.GetKeepFans() && !corners.empty()) {
        std::vector<uint32_t> uses(points.size(), 0);
        for (uint32_t c : corners)
            ++uses[c];
        MStlTriangle** block = out.AllocateFanBlock(corners.size());
        // Its fresh pages are met on every core first, not one fault at a time as it fills.
        const size_t piece = size_t(1) << 17;
        ParallelFor((corners.size() + piece - 1) / piece, [&](size_t i) {
            std::fill(block + i * piece, block + std::min(corners.size(), (i + 1) * piece), nullptr);
        }, {}, 0, 0);
        for (uint32_t c : corners)
            if (MStlPoint* p = points[c]; !p->fan) {
                p->fan = block;
                p->fanCapacity = uses[c];
                block += uses[c];
            }
    }
    // The triangles join in order; their normals follow on every core, slot chunk by slot
    // chunk, unless someone hears each triangle as it joins. The three corners of a
    // triangle lie on three different edges, so they are three different points.
    MStlTriangleList& to = out.GetDefaultSurface()->GetTriangles();
    const bool heard = out.HasObservers(STL_EVENT_TRIANGLE_ADDED);
    for (size_t c = 0; c < corners.size(); c += 3) {
        MStlTriangle* t = to.NewTriangle();
        t->points[0] = points[corners[c]];
        t->points[1] = points[corners[c + 1]];
        t->points[2] = points[corners[c + 2]];
        if (heard)
            t->CalculateNormal();
        to.Append(t);
    }
    if (!heard) {
        MStlTriangleStore& store = out.GetElementStores().Triangles();
        ParallelFor(store.GetChunkCount(), [&](size_t i) {
            MStlTriangleNode* chunk = store.GetChunk(i);
            for (uint32_t k = 0; k < MStlTriangleStore::CHUNK_SIZE; ++k)
                if (chunk[k].value.owner == &to)
                    chunk[k].value.CalculateNormal();
        }, {}, 0, 0);
    }
    return true;
}

Result Grid::Build(MStlBase& out, const std::function<bool(double)>& progress)
{
    m_blockOf.assign(m_coarseCount, -1);
    ForEachTouch([&](uint32_t t, int32_t x, int32_t y, int32_t z) {
        int32_t& bi = m_blockOf[CoarseIndex(x, y, z)];
        if (bi < 0) {
            bi = int32_t(m_blocks.size());
            auto b = std::make_unique<Block>();
            b->b[0] = x, b->b[1] = y, b->b[2] = z;
            std::fill(std::begin(b->s), std::end(b->s), uint8_t(0));
            m_blocks.push_back(std::move(b));
        }
        m_blocks[size_t(bi)]->triangles.push_back(t);
    });
    if (m_blocks.size() >= (size_t(1) << 23))
        return Result::TooLarge;
    if (!ParallelFor(m_blocks.size(), [&](size_t i) { Distances(*m_blocks[i]); }, progress, 0.0, 0.35))
        return Result::Cancelled;
    for (auto& b : m_blocks)
        std::vector<uint32_t>().swap(b->triangles);
    LinkNeighbours();
    if (!FloodOutside(progress))
        return Result::Cancelled;
    if (progress && !progress(0.4))
        return Result::Cancelled;
    if (!TakeIn(progress))
        return Result::Cancelled;
    if (progress && !progress(0.55))
        return Result::Cancelled;
    if (m_request.organic)
        Soften();
    if (!Extract(out, progress))
        return Result::Cancelled;
    return Result::Done;
}

bool Acceptable(const Request& r)
{
    return std::isfinite(r.cellSize) && std::isfinite(r.radius) && std::isfinite(r.thickness) &&
           r.cellSize >= kLeastCell && r.thickness >= 0 && r.radius >= r.thickness && r.radius > 0;
}

} // namespace

uint64_t EstimateMemory(MStlBase& mesh, const Request& request)
{
    if (!Acceptable(request))
        return 0;
    Grid grid(mesh, request);
    return grid.Empty() ? 0 : grid.Estimate();
}

Result Wrap(MStlBase& mesh, const Request& request, MStlBase& out, const std::function<bool(double)>& progress)
{
    if (!Acceptable(request))
        return Result::BadRequest;
    Grid grid(mesh, request);
    if (grid.Empty())
        return Result::EmptyInput;
    if (!grid.Valid())
        return Result::TooLarge;
    if (request.memoryLimit && grid.Estimate() > request.memoryLimit)
        return Result::TooLarge;
    const Result r = grid.Build(out, progress);
    if (r == Result::Done && progress)
        progress(1.0);
    return r;
}

} // namespace MeshWrap
