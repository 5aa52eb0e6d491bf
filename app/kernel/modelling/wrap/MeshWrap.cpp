#include "kernel/modelling/wrap/MeshWrap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"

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

struct Block {
    int32_t b[3];
    std::vector<uint32_t> triangles;
    float d[kBlockPoints];   // distance to the mesh, grid units, capped at the reach
    float f[kBlockPoints];   // the field: positive inside the envelope
    uint8_t s[kBlockPoints]; // kOutside, kQueued
};
constexpr uint8_t kOutside = 1, kQueued = 2;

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

    void Distances(Block& block) const;
    void FloodOutside();
    void TakeIn(const std::function<bool(double)>& progress);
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
};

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
// cells and free points of the blocks alike.
void Grid::FloodOutside()
{
    m_coarseState.assign(m_coarseCount, 0);
    constexpr uint64_t kCoarse = uint64_t(1) << 63;
    std::deque<uint64_t> queue;
    const float r = float(R);
    m_coarseState[0] = 1;
    queue.push_back(kCoarse | 0);
    const int64_t side[3] = {int64_t(nb[0]) * kBlockSide, int64_t(nb[1]) * kBlockSide, int64_t(nb[2]) * kBlockSide};
    auto visitPoint = [&](int64_t x, int64_t y, int64_t z) {
        if (!InGrid(x, y, z))
            return;
        const int32_t bi = BlockAt(x, y, z);
        if (bi < 0) {
            const uint64_t c = CoarseIndex(int32_t(x >> kBlockBits), int32_t(y >> kBlockBits), int32_t(z >> kBlockBits));
            if (!m_coarseState[c]) {
                m_coarseState[c] = 1;
                queue.push_back(kCoarse | c);
            }
            return;
        }
        Block& b = *m_blocks[size_t(bi)];
        const int l = Local(x, y, z);
        if (!(b.s[l] & kOutside) && b.d[l] > r) {
            b.s[l] |= kOutside;
            queue.push_back((uint64_t(bi) << 9) | uint64_t(l));
        }
    };
    static const int kSteps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    while (!queue.empty()) {
        const uint64_t item = queue.front();
        queue.pop_front();
        if (item & kCoarse) {
            const uint64_t c = item & ~kCoarse;
            const int64_t cx = int64_t(c % uint64_t(nb[0])), cy = int64_t((c / uint64_t(nb[0])) % uint64_t(nb[1])),
                          cz = int64_t(c / (uint64_t(nb[0]) * uint64_t(nb[1])));
            for (const auto& st : kSteps) {
                const int64_t nx = cx + st[0], ny = cy + st[1], nz = cz + st[2];
                if (nx < 0 || ny < 0 || nz < 0 || nx >= nb[0] || ny >= nb[1] || nz >= nb[2])
                    continue;
                const uint64_t n = CoarseIndex(int32_t(nx), int32_t(ny), int32_t(nz));
                if (m_blockOf[n] < 0) {
                    if (!m_coarseState[n]) {
                        m_coarseState[n] = 1;
                        queue.push_back(kCoarse | n);
                    }
                    continue;
                }
                // The face of the neighbouring block that touches this cell.
                for (int u = 0; u < kBlockSide; ++u)
                    for (int v = 0; v < kBlockSide; ++v) {
                        int64_t p[3];
                        const int axis = st[0] ? 0 : st[1] ? 1 : 2;
                        const int64_t nbase[3] = {nx * kBlockSide, ny * kBlockSide, nz * kBlockSide};
                        const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
                        p[axis] = nbase[axis] + (st[axis] > 0 ? 0 : kBlockSide - 1);
                        p[o1] = nbase[o1] + u;
                        p[o2] = nbase[o2] + v;
                        visitPoint(p[0], p[1], p[2]);
                    }
            }
        } else {
            const Block& b = *m_blocks[size_t(item >> 9)];
            const int l = int(item & 511);
            const int64_t x = int64_t(b.b[0]) * kBlockSide + (l & 7), y = int64_t(b.b[1]) * kBlockSide + ((l >> 3) & 7),
                          z = int64_t(b.b[2]) * kBlockSide + (l >> 6);
            for (const auto& st : kSteps)
                visitPoint(x + st[0], y + st[1], z + st[2]);
        }
    }
    (void)side;
}

// The distance of every inner point to the grown skin, by carrying the nearest skin point
// from neighbour to neighbour, and from it the field.
void Grid::TakeIn(const std::function<bool(double)>& progress)
{
    const size_t n = m_blocks.size();
    std::vector<std::unique_ptr<std::array<float, 3 * kBlockPoints>>> nearest(n);
    std::vector<float> dist(n * kBlockPoints, std::numeric_limits<float>::infinity());
    std::deque<uint32_t> queue;
    const double depth = R - E;
    const double limit = depth + 2.0;
    auto pointOf = [&](uint32_t id, int64_t& x, int64_t& y, int64_t& z) {
        const Block& b = *m_blocks[id >> 9];
        const int l = int(id & 511);
        x = int64_t(b.b[0]) * kBlockSide + (l & 7);
        y = int64_t(b.b[1]) * kBlockSide + ((l >> 3) & 7);
        z = int64_t(b.b[2]) * kBlockSide + (l >> 6);
    };
    auto nearestOf = [&](uint32_t id) -> float* {
        auto& arr = nearest[id >> 9];
        if (!arr)
            arr = std::make_unique<std::array<float, 3 * kBlockPoints>>();
        return arr->data() + 3 * (id & 511);
    };
    static const int kSteps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (size_t bi = 0; bi < n; ++bi) {
        Block& b = *m_blocks[bi];
        for (int l = 0; l < kBlockPoints; ++l) {
            if (b.s[l] & kOutside)
                continue;
            const uint32_t id = uint32_t(bi << 9) | uint32_t(l);
            int64_t x, y, z;
            pointOf(id, x, y, z);
            double best = HUGE_VAL;
            V3 at{0, 0, 0};
            for (const auto& st : kSteps) {
                const int64_t qx = x + st[0], qy = y + st[1], qz = z + st[2];
                if (!InGrid(qx, qy, qz))
                    continue;
                const int32_t qb = BlockAt(qx, qy, qz);
                double dq;
                if (qb >= 0) {
                    const Block& q = *m_blocks[size_t(qb)];
                    if (!(q.s[Local(qx, qy, qz)] & kOutside))
                        continue;
                    dq = q.d[Local(qx, qy, qz)];
                } else if (m_coarseState[CoarseIndex(int32_t(qx >> 3), int32_t(qy >> 3), int32_t(qz >> 3))]) {
                    dq = reach;
                } else {
                    continue;
                }
                const double dp = b.d[l];
                const double s = dq > dp ? std::clamp((R - dp) / (dq - dp), 0.0, 1.0) : 0.0;
                if (s < best) {
                    best = s;
                    at = {double(x) + s * st[0], double(y) + s * st[1], double(z) + s * st[2]};
                }
            }
            if (best < HUGE_VAL) {
                dist[id] = float(best);
                float* c = nearestOf(id);
                c[0] = float(at.x), c[1] = float(at.y), c[2] = float(at.z);
                b.s[l] |= kQueued;
                queue.push_back(id);
            }
        }
    }
    if (progress)
        progress(0.45);
    while (!queue.empty()) {
        const uint32_t id = queue.front();
        queue.pop_front();
        m_blocks[id >> 9]->s[id & 511] &= uint8_t(~kQueued);
        int64_t x, y, z;
        pointOf(id, x, y, z);
        const float* c = nearestOf(id);
        const float cx = c[0], cy = c[1], cz = c[2];
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int64_t qx = x + dx, qy = y + dy, qz = z + dz;
                    if ((dx | dy | dz) == 0 || !InGrid(qx, qy, qz))
                        continue;
                    const int32_t qb = BlockAt(qx, qy, qz);
                    if (qb < 0)
                        continue;
                    Block& q = *m_blocks[size_t(qb)];
                    const int ql = Local(qx, qy, qz);
                    if (q.s[ql] & kOutside)
                        continue;
                    const double ex = double(qx) - cx, ey = double(qy) - cy, ez = double(qz) - cz;
                    const float nd = float(std::sqrt(ex * ex + ey * ey + ez * ez));
                    const uint32_t qid = (uint32_t(qb) << 9) | uint32_t(ql);
                    if (nd >= dist[qid] - 1e-5f || nd > limit)
                        continue;
                    dist[qid] = nd;
                    float* qc = nearestOf(qid);
                    qc[0] = cx, qc[1] = cy, qc[2] = cz;
                    if (!(q.s[ql] & kQueued)) {
                        q.s[ql] |= kQueued;
                        queue.push_back(qid);
                    }
                }
    }
    for (size_t bi = 0; bi < n; ++bi) {
        Block& b = *m_blocks[bi];
        for (int l = 0; l < kBlockPoints; ++l) {
            const float d = dist[(bi << 9) | size_t(l)];
            b.f[l] = (b.s[l] & kOutside) ? float(-depth - (double(b.d[l]) - R))
                                         : (std::isfinite(d) ? float(double(d) - depth) : float(reach));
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
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::vector<Tri>> found(cubeBlocks.size());
    static const int kPaths[6][2] = {{1, 2}, {1, 4}, {2, 1}, {2, 4}, {4, 1}, {4, 2}};
    (void)workers;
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
    size_t total = 0;
    for (const auto& v : found)
        total += v.size();
    std::vector<uint64_t> keys;
    keys.reserve(total * 3);
    for (const auto& v : found)
        for (const Tri& t : v)
            keys.insert(keys.end(), t.k, t.k + 3);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (progress && !progress(0.93))
        return false;
    if (progress && !progress(0.95))
        return false;
    // Nothing can stop the wrap from here: only now is the target given up.
    out.Clear(true);
    std::vector<MStlPoint*> points(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint64_t k = keys[i];
        const int dir = int(k & 7);
        const uint64_t id = k >> 3;
        const V3 g = crossing(int64_t(id % NX), int64_t((id / NX) % NY), int64_t(id / (NX * NY)), dir);
        const V3 w = origin + g * h;
        points[i] = out.AddPoint(int32_t(std::lround(w.x)), int32_t(std::lround(w.y)), int32_t(std::lround(w.z)), true);
    }
    auto index = [&](uint64_t k) { return points[size_t(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin())]; };
    for (const auto& v : found)
        for (const Tri& t : v)
            out.AddTriangle(index(t.k[0]), index(t.k[1]), index(t.k[2]));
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
    FloodOutside();
    if (progress && !progress(0.4))
        return Result::Cancelled;
    TakeIn(progress);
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
