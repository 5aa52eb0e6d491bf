/*
 * Turns box and leg sizes into a plan of lattice cells, then emits the struts' triangles into a
 * mesh. The layout settles the cells of each row when it is built, so whether a cell exists can be
 * asked before or after it is generated; the search for free node faces depends on that.
 * LatticeRun turns each slab into distinct points plus triangle indices and hands it over through
 * a flag under one mutex. Slabs enter the mesh in index order, and the caps follow after the
 * worker is joined, so the two threads never use the mesh at once.
 */
#include "kernel/modelling/structures/MStlOperatorTetraLattice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "common/progress/ProgressReporter.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

using Index3 = std::array<int32_t, 3>;
using Point3 = std::array<int32_t, 3>;

// D_t: the corners of the unit cell relative to its corner (i, j, k).
constexpr int kD[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Leg t of a cell reaches the node at the cell's corner E_t = D_(t+3) mod 4.
const int* LegOffset(int t)
{
    // Corner (t + 3) mod 4 is the one LegFace(t) leaves out, so that face looks toward the leg's
    // node. For t = 0 the offset is D_3 = (0, 0, 1) and the face (0, 1, 2) is the centroid
    // tetrahedron's upper one.
    return kD[(t + 3) % 4];
}

// The node face of leg t: (t, t+1, t+2) for even t, (t+1, t, t+2) for odd t (mod 4).
std::array<int, 3> LegFace(int t)
{
    // The faces (t, t+1, t+2) of a tetrahedron alternate in orientation as t grows; swapping two
    // corners for odd t turns all four the same way. t = 1 gives (2, 1, 3).
    if (t % 2 == 0)
        return {t % 4, (t + 1) % 4, (t + 2) % 4};
    return {(t + 1) % 4, t % 4, (t + 2) % 4};
}

// Points ordered by z, then y, then x: the order in which a slab's points enter the mesh.
bool ZyxLess(const Point3& p, const Point3& q)
{
    if (p[2] != q[2])
        return p[2] < q[2];
    if (p[1] != q[1])
        return p[1] < q[1];
    return p[0] < q[0];
}

// The largest n <= 0 with f(n) <= limit, for f rising with n, starting near `guess`: the
// result of stepping down from 0 until f(n) <= limit, without the steps.
template <class F>
int64_t LastAtOrBelow(F f, double limit, double guess)
{
    // The guess comes from a rounded inverse of f and only has to be close; the loops settle the
    // answer with f itself. A guess of -2.3 starts at -2. The cap at 0 holds even when f(0) is far
    // below the limit.
    int64_t n = std::min<int64_t>(0, int64_t(std::floor(guess)) + 1);
    while (f(n) > limit)
        --n;
    while (n < 0 && f(n + 1) <= limit)
        ++n;
    return n;
}

// The smallest n >= from with f(n) >= limit, for f rising with n: where stepping up from
// `from` while f(n) < limit stops.
template <class F>
int64_t FirstAtOrAbove(F f, double limit, int64_t from, double guess)
{
    int64_t n = std::max<int64_t>(from, int64_t(std::ceil(guess)));
    while (n > from && f(n - 1) >= limit)
        --n;
    while (f(n) < limit)
        ++n;
    return n;
}

bool FitsCoordinate(double v)
{
    // A NaN fails both comparisons and so does not fit.
    return v > -2147483648.0 && v < 2147483647.0;
}

} // namespace

TetraLatticeLayout::TetraLatticeLayout(double boxX, double boxY, double boxZ, double legLength, double legWidth)
{
    const double s6 = std::sqrt(6.0);
    // Computed first and judged afterwards: zero leg sizes give an edge of 0 and NaN ratios, which
    // the checks below turn into an invalid layout.
    m_a = s6 * 2.0 * (legWidth / s6 + legLength) / 3.0;
    m_hz = std::sqrt(0.6666666666666666) * m_a;
    m_hy = std::sqrt(0.75) * m_a;
    m_m = legWidth / m_a;
    const std::array<double, 3> diagonal = Map(1, 1, 1);
    const double r = m_a * 3.0 * 0.5 / s6;
    // Map(1, 1, 1) has length sqrt(6) * m_a and r is 1.5 * m_a / sqrt(6), so m_q comes to 1/4 up
    // to rounding: the centroid of a cell's four corners in lattice units.
    m_q = r / std::sqrt(diagonal[0] * diagonal[0] + diagonal[1] * diagonal[1] + diagonal[2] * diagonal[2]);
    const bool sound = std::isfinite(boxX) && std::isfinite(boxY) && std::isfinite(boxZ) && boxX >= 0 &&
                       boxY >= 0 && boxZ >= 0 && std::isfinite(legLength) && std::isfinite(legWidth) &&
                       legLength >= 0 && legWidth >= 0 && std::isfinite(m_a) && m_a > 0 && std::isfinite(m_m) &&
                       std::isfinite(m_q);
    // The short circuit keeps Plan, which divides by the cell edge, from seeing a zero edge or a
    // NaN. A failed Plan can leave layers half filled, hence the reset.
    m_valid = sound && Plan(boxX, boxY, boxZ);
    if (!m_valid) {
        m_nz = 0;
        m_cells = 0;
        m_layers.clear();
    }
}

std::array<double, 3> TetraLatticeLayout::Map(double u, double v, double w) const
{
    return {m_a * u + (m_a / 2) * v + (m_a / 2) * w, m_hy * v + (m_hy / 3) * w, m_hz * w};
}

std::array<int32_t, 3> TetraLatticeLayout::NodeVertex(const std::array<int32_t, 3>& n, int t) const
{
    // The offsets in kD average 1/4 on each axis, so taking off a quarter of the node size centres
    // the tetrahedron on n. With m_m = 0.2 a coordinate runs from n - 0.05 to n + 0.15.
    const double qm = m_q * m_m;
    const auto p = Map(n[0] - qm + m_m * kD[t][0], n[1] - qm + m_m * kD[t][1], n[2] - qm + m_m * kD[t][2]);
    return {int32_t(p[0]), int32_t(p[1]), int32_t(p[2])};
}

std::array<int32_t, 3> TetraLatticeLayout::CentroidVertex(const std::array<int32_t, 3>& c, int t) const
{
    // The node tetrahedron reflected through its centre and moved to c + 1/4; subtracting kD turns
    // its faces toward the cell's corners.
    const double qm = m_q * m_m;
    const auto p = Map(c[0] + m_q + qm - m_m * kD[t][0], c[1] + m_q + qm - m_m * kD[t][1],
                       c[2] + m_q + qm - m_m * kD[t][2]);
    return {int32_t(p[0]), int32_t(p[1]), int32_t(p[2])};
}

bool TetraLatticeLayout::Plan(double boxX, double boxY, double boxZ)
{
    const double eps = kEpsilon;
    const double qm = m_q * m_m;
    // Bounds every loop below before it runs: the lattice has about this many cells.
    const double estimate = (boxX / m_a + 3) * (boxY / m_hy + 3) * (boxZ / m_hz + 3);
    // Negated so that a NaN estimate is refused too. This is only a rough bound; the exact count
    // is held to kMaxCells row by row below.
    if (!(estimate <= double(2 * kMaxCells)))
        return false;
    // z of N_0(0, 0, k).
    const auto nodeZ = [&](int64_t k) { return Map(0 - qm, 0 - qm, double(k) - qm)[2]; };
    // Doubling finds a layer at or above the box top, and bisection narrows it to the first such
    // layer. With m_hz = 10, qm = 0 and boxZ = 25, hi goes from 2 to 4, then mid = 3 lies at 30
    // and becomes hi, so m_nz = 3. Starting at 2 means at least two layers.
    int64_t hi = 2;
    while (nodeZ(hi) < boxZ + eps)
        hi *= 2;
    int64_t lo = hi / 2;
    while (hi - lo > 1) {
        const int64_t mid = (lo + hi) / 2;
        (nodeZ(mid) < boxZ + eps ? lo : hi) = mid;
    }
    m_nz = int32_t(hi);
    m_layers.assign(size_t(m_nz), Layer());
    int64_t cells = 0;
    double lowU = 0, highU = 0, lowV = 0, highV = 0;
    for (int32_t k = 0; k < m_nz; ++k) {
        Layer& layer = m_layers[size_t(k)];
        const double w = double(k) - qm;
        const auto rowY = [&](int64_t j) { return Map(0 - qm, double(j) - qm, w)[1]; };
        // Solving rowY(j) = limit for j gives the start of the search.
        const auto solveJ = [&](double limit) { return (limit - (m_hy / 3) * w) / m_hy + qm; };
        // rowY(jStart) is at most -eps and the far limit at least eps, so jEnd exceeds jStart and
        // a layer has at least one row. The same argument gives each row at least one cell.
        const int64_t jStart = LastAtOrBelow(rowY, -eps, solveJ(-eps));
        const int64_t jEnd = FirstAtOrAbove(rowY, boxY + eps, jStart, solveJ(boxY + eps));
        layer.jStart = int32_t(jStart);
        for (int64_t j = jStart; j < jEnd; ++j) {
            const double v = double(j) - qm;
            const auto colX = [&](int64_t i) { return Map(double(i) - qm, v, w)[0]; };
            const auto solveI = [&](double limit) { return (limit - (m_a / 2) * v - (m_a / 2) * w) / m_a + qm; };
            const int64_t iStart = LastAtOrBelow(colX, -eps, solveI(-eps));
            const int64_t iEnd = FirstAtOrAbove(colX, boxX + eps, iStart, solveI(boxX + eps));
            layer.rows.push_back({int32_t(iStart), int32_t(iEnd)});
            cells += iEnd - iStart;
            if (cells > kMaxCells)
                return false;
            lowU = std::min(lowU, double(iStart));
            highU = std::max(highU, double(iEnd));
        }
        lowV = std::min(lowV, double(jStart));
        highV = std::max(highV, double(jEnd));
    }
    m_cells = cells;
    // Every vertex lies within two lattice units of a node of the cells' index box; the map
    // is affine, so the box's corners bound the coordinates.
    for (double u : {lowU - 2, highU + 2})
        for (double v : {lowV - 2, highV + 2})
            for (double w : {-2.0, double(m_nz) + 2})
                for (double c : Map(u, v, w))
                    if (!FitsCoordinate(c))
                        return false;
    return true;
}

bool TetraLatticeLayout::HasCell(int64_t i, int64_t j, int64_t k) const
{
    if (k < 0 || k >= m_nz)
        return false;
    const Layer& layer = m_layers[size_t(k)];
    // Rows are stored from jStart, which can be negative: with jStart = -2, j = -1 is row 1. The
    // 64-bit arguments let NoteLeg step off the lattice's edge without overflow.
    const int64_t row = j - layer.jStart;
    if (row < 0 || row >= int64_t(layer.rows.size()))
        return false;
    const Row& r = layer.rows[size_t(row)];
    return i >= r.iStart && i < r.iEnd;
}

void TetraLatticeLayout::ForEachCell(int32_t k0, int32_t k1,
                                     const std::function<void(int32_t, int32_t, int32_t)>& f) const
{
    for (int32_t k = std::max(k0, 0); k < std::min(k1, m_nz); ++k) {
        const Layer& layer = m_layers[size_t(k)];
        for (size_t row = 0; row < layer.rows.size(); ++row)
            for (int32_t i = layer.rows[row].iStart; i < layer.rows[row].iEnd; ++i)
                f(i, layer.jStart + int32_t(row), k);
    }
}

void MStlOperatorTetraLatticeBase::MParams::DeclareParameters(MDynamicParams<MParams>& set)
{
    using namespace TetraLatticeParamNames;
    MParams& p = set.Params();
    set.AddParam(new MParamVariableType(kResult, kResult));
    set.AddParam(new MParamByRef<double>(kBoxX, kBoxX, p.boxX));
    set.AddParam(new MParamByRef<double>(kBoxY, kBoxY, p.boxY));
    set.AddParam(new MParamByRef<double>(kBoxZ, kBoxZ, p.boxZ));
    set.AddParam(new MParamByRef<double>(kLegLength, kLegLength, p.legLength));
    set.AddParam(new MParamByRef<double>(kLegWidth, kLegWidth, p.legWidth));
}

namespace {

MStlOperatorTetraLatticeBase::MParams ReadParams(const IDynamicParams& set)
{
    using namespace TetraLatticeParamNames;
    MStlOperatorTetraLatticeBase::MParams p;
    p.boxX = GetParamValue<double>(set, kBoxX);
    p.boxY = GetParamValue<double>(set, kBoxY);
    p.boxZ = GetParamValue<double>(set, kBoxZ);
    p.legLength = GetParamValue<double>(set, kLegLength);
    p.legWidth = GetParamValue<double>(set, kLegWidth);
    return p;
}

const boost::any ResultValue(const IDynamicParams& set)
{
    const IParam* p = set.Find(TetraLatticeParamNames::kResult);
    return p ? p->GetValue() : boost::any();
}

// One slab of layers: its distinct points in (z, y, x) order and its triangles as indices
// into them, three a triangle, in emission order.
struct LatticeChunk {
    int32_t k0 = 0, k1 = 0;
    std::vector<Point3> points;
    std::vector<uint32_t> corners;
    // Guarded by the run's mutex. Until it is set the calling thread owns points and corners;
    // afterwards the worker does, and frees them.
    bool done = false;
};

class LatticeRun {
public:
    LatticeRun(const TetraLatticeLayout& layout, MStlBase* mesh) : m_layout(layout), m_mesh(mesh) {}

    void Build(const boost::shared_ptr<IProgressDelegate>& delegate)
    {
        const int32_t nz = m_layout.LayerCount();
        // One processor gets a single slab; otherwise 20 layers split into 0-7, 8-15 and 16-19.
        // The layout must be valid, since 0 layers could make the slab size 0 and the next line
        // divide by it.
        const int32_t size = ProcessorCount() == 1 ? nz : 8;
        const int32_t count = (nz - 1) / size + 1;
        m_chunks.resize(size_t(count));
        for (int32_t c = 0; c < count; ++c) {
            m_chunks[size_t(c)].k0 = c * size;
            m_chunks[size_t(c)].k1 = std::min((c + 1) * size, nz);
        }
        // Generation counts one step a slab out of 2 * count, which is half; the nested reporter
        // covers the assembly's half.
        IncrementalProgress progress(delegate, "TetraShellProgress", 2 * uint64_t(count), false);
        boost::shared_ptr<IProgressDelegate> nested = progress.CreateNestedReporter(0.5);
        std::thread worker([this, nested] { AssembleAll(nested); });
        try {
            for (LatticeChunk& chunk : m_chunks) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (m_failure)
                        break;
                }
                Generate(chunk);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    chunk.done = true;
                }
                m_ready.notify_all();
                progress.IncValue();
            }
        } catch (...) {
            {
                // The worker may be waiting for a slab that will not come, so it is woken with
                // m_abort set. The join must precede the rethrow, because destroying a joinable
                // std::thread terminates the program.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_abort = true;
            }
            m_ready.notify_all();
            worker.join();
            throw;
        }
        worker.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
        Cap();
    }

private:
    void Generate(LatticeChunk& chunk)
    {
        std::vector<Point3> raw;
        // 72 corners a cell: 4 legs of 6 side triangles with 3 corners each.
        raw.reserve(size_t(CountCells(chunk)) * 72);
        m_layout.ForEachCell(chunk.k0, chunk.k1, [&](int32_t i, int32_t j, int32_t k) {
            const Index3 cell{i, j, k};
            Point3 centroid[4];
            for (int t = 0; t < 4; ++t)
                centroid[t] = m_layout.CentroidVertex(cell, t);
            for (int t = 0; t < 4; ++t) {
                const int* e = LegOffset(t);
                const Index3 n{i + e[0], j + e[1], k + e[2]};
                const std::array<int, 3> f = LegFace(t);
                Point3 node[4];
                for (int s : f)
                    node[s] = m_layout.NodeVertex(n, s);
                for (int w = 0; w < 3; ++w) {
                    // Each turn gives two side triangles of the antiprism: one on a centroid edge
                    // with its tip at the node, one on a node edge, run backwards, with its tip at
                    // the centroid. The centroid end needs no cap, as all four faces of its
                    // tetrahedron carry a leg; Cap closes the node end.
                    const int f0 = f[w], f1 = f[(w + 1) % 3], f2 = f[(w + 2) % 3];
                    raw.insert(raw.end(), {centroid[f0], centroid[f1], node[f2], node[f1], node[f0], centroid[f2]});
                }
                NoteLeg(n, t);
            }
        });
        // Every raw corner is in the sorted list, so lower_bound lands exactly on it. Vertices
        // that truncate to the same coordinates become one point.
        chunk.points = raw;
        std::sort(chunk.points.begin(), chunk.points.end(), ZyxLess);
        chunk.points.erase(std::unique(chunk.points.begin(), chunk.points.end()), chunk.points.end());
        chunk.corners.resize(raw.size());
        for (size_t c = 0; c < raw.size(); ++c)
            chunk.corners[c] = uint32_t(
                std::lower_bound(chunk.points.begin(), chunk.points.end(), raw[c], ZyxLess) - chunk.points.begin());
    }

    int64_t CountCells(const LatticeChunk& chunk) const
    {
        int64_t n = 0;
        m_layout.ForEachCell(chunk.k0, chunk.k1, [&n](int32_t, int32_t, int32_t) { ++n; });
        return n;
    }

    // A node's legs are known from which cells exist; the node is entered once, by the
    // first of its legs.
    void NoteLeg(const Index3& n, int t)
    {
        // Leg s at node n belongs to cell n - LegOffset(s). If a lower leg exists, its own call
        // enters the node, perhaps from another slab, so this one leaves.
        for (int s = 0; s < t; ++s) {
            const int* e = LegOffset(s);
            if (m_layout.HasCell(int64_t(n[0]) - e[0], int64_t(n[1]) - e[1], int64_t(n[2]) - e[2]))
                return;
        }
        uint8_t mask = 0;
        for (int s = 0; s < 4; ++s) {
            const int* e = LegOffset(s);
            if (m_layout.HasCell(int64_t(n[0]) - e[0], int64_t(n[1]) - e[1], int64_t(n[2]) - e[2]))
                mask |= uint8_t(1u << s);
        }
        m_nodes.push_back({n, mask});
    }

    void AssembleAll(const boost::shared_ptr<IProgressDelegate>& nested)
    {
        try {
            IncrementalProgress progress(nested, "TetraShellAssemble", m_chunks.size(), false);
            std::vector<MStlPoint*> made;
            for (LatticeChunk& chunk : m_chunks) {
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    // The predicate also covers a slab finished before the wait began. An abort
                    // wins over a finished slab, so none is started once it is seen.
                    m_ready.wait(lock, [&] { return chunk.done || m_abort; });
                    if (m_abort)
                        return;
                }
                made.resize(chunk.points.size());
                for (size_t p = 0; p < chunk.points.size(); ++p)
                    made[p] = m_mesh->AddPoint(chunk.points[p].data());
                for (size_t c = 0; c + 2 < chunk.corners.size(); c += 3)
                    m_mesh->AddTriangle(made[chunk.corners[c]], made[chunk.corners[c + 1]], made[chunk.corners[c + 2]]);
                std::vector<Point3>().swap(chunk.points);
                std::vector<uint32_t>().swap(chunk.corners);
                progress.IncValue();
            }
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept for
            // Build to rethrow.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = std::current_exception();
        }
    }

    // Free faces of the node tetrahedra; a node with one leg gets the leg's end face only.
    void Cap()
    {
        std::sort(m_nodes.begin(), m_nodes.end(), [](const Node& a, const Node& b) { return a.index < b.index; });
        for (const Node& node : m_nodes) {
            const int legs = std::popcount(unsigned(node.mask));
            if (legs == 4)
                continue;
            // With two or three legs the faces without a leg are closed: mask 0101 gives 1010,
            // faces 1 and 3. With one leg only that leg's end triangle is needed, so the mask
            // serves as it is.
            const unsigned faces = legs == 1 ? node.mask : (node.mask ^ 0xFu);
            for (int t = 0; t < 4; ++t) {
                if (!(faces & (1u << t)))
                    continue;
                const bool even = t % 2 == 0;
                const bool leg = legs == 1;
                // A lone leg's end triangle looks away from the leg, while a free face looks out
                // of the tetrahedron, toward where a leg would be. These are opposite windings, so
                // the first follows LegFace's parity rule and the second reverses it.
                const std::array<int, 3> tri = even == leg ? std::array<int, 3>{t, (t + 1) % 4, (t + 2) % 4}
                                                           : std::array<int, 3>{(t + 1) % 4, t, (t + 2) % 4};
                MStlPoint* p[3];
                for (int c = 2; c >= 0; --c)
                    p[c] = m_mesh->AddPoint(m_layout.NodeVertex(node.index, tri[c]).data());
                m_mesh->AddTriangle(p[0], p[1], p[2]);
            }
        }
        std::vector<Node>().swap(m_nodes);
    }

    struct Node {
        Index3 index;
        uint8_t mask;
    };

    const TetraLatticeLayout& m_layout;
    MStlBase* m_mesh;
    std::vector<LatticeChunk> m_chunks;
    std::vector<Node> m_nodes;
    // Guards m_abort, m_failure and each chunk's done flag while the worker runs.
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_abort = false;
    std::exception_ptr m_failure;
};

} // namespace

// m_layout is built from m_params, so the class must keep declaring m_params before it: members
// are initialised in declaration order.
MStlOperatorTetraLattice<MStlBaseContainer>::MStlOperatorTetraLattice(const IDynamicParams& params)
    : m_target(ConvertParameterToContainer<MStlBaseContainer>(ResultValue(params))),
      m_params(ReadParams(params)),
      m_layout(m_params.boxX, m_params.boxY, m_params.boxZ, m_params.legLength, m_params.legWidth)
{
}

bool MStlOperatorTetraLattice<MStlBaseContainer>::Operate()
{
    MStlBase* mesh = m_target.GetMesh();
    if (!mesh || !m_layout.IsValid())
        return false;
    LatticeRun run(m_layout, mesh);
    run.Build(m_delegate);
    return true;
}
