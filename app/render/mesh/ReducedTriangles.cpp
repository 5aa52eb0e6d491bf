/*
 * Thins a mesh by merging the corners that share a grid cell. A first walk measures the box, the
 * area and the triangle count, from which the cell size follows. A clustering walk then gives each
 * occupied cell an index, sums its corners and keeps the triangles that still span three cells. If
 * too many remain, the walk is repeated with larger cells. Finally the sums become mean positions
 * and the normals are derived from those, so the output does not carry the normals of the mesh.
 */
#include "render/mesh/ReducedTriangles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/mesh/TriangleWalk.h"

namespace meshreduce {

namespace {

// Takes the walk's triangles and hands each one on; draws nothing.
template <class F> class Sink : public IIVVertexStream<IVVertexPN> {
public:
    explicit Sink(F&& f) : m_f(f) {}
    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}
    void BeginTriangles() override {}
    void BeginLines() override {}
    void BeginPoints() override {}
    void End() override {}
    void AddTriangle(const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) override { m_f(a, b, c); }
    void AddLine(const IVVertexPN&, const IVVertexPN&) override {}
    void AddPoint(const IVVertexPN&) override {}

private:
    // A reference, not a copy: the callable must outlive the sink. EachTriangle guarantees this,
    // as its sink lives only for the one walk.
    F& m_f;
};

template <class F> void EachTriangle(MStlBase& mesh, F&& f)
{
    Sink<F> sink(std::forward<F>(f));
    meshwalk::WalkTriangles(mesh, sink, meshwalk::NormalMode::Flat, nullptr, {},
                            [](IVVertexPN*, const MStlTriangle*, uint32_t) {});
}

using Vec = std::array<double, 3>;

Vec Of(const IVVertexPN& v)
{
    return {v.position[0], v.position[1], v.position[2]};
}

// The cross product of the edges a-b and a-c. Its length is twice the triangle's area and its
// direction follows the corner order; both facts are used below.
Vec Cross(const Vec& a, const Vec& b, const Vec& c)
{
    const Vec u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

double Length(const Vec& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Open addressing from 64-bit keys (never ~0) to indices; grows at half load.
class IndexTable {
public:
    explicit IndexTable(size_t expected)
    {
        size_t size = 1024;
        // The size stays a power of two so that masking with size - 1 can replace a modulo. An
        // expected 3000 needs 6000 slots and gets 8192.
        while (size < expected * 2)
            size *= 2;
        m_keys.assign(size, kEmpty);
        m_values.resize(size);
    }
    // The index stored for the key, or `next` stored now; `added` tells which.
    uint32_t Find(uint64_t key, uint32_t next, bool& added)
    {
        // At least half the slots stay empty, which is what ends the probe loop for a key that is
        // not there. Growing comes before the slot is computed, because the slot depends on the
        // table size.
        if ((m_count + 1) * 2 > m_keys.size())
            Grow();
        size_t at = Slot(key);
        while (m_keys[at] != kEmpty && m_keys[at] != key)
            at = (at + 1) & (m_keys.size() - 1);
        added = m_keys[at] == kEmpty;
        if (added) {
            m_keys[at] = key;
            m_values[at] = next;
            ++m_count;
        }
        return m_values[at];
    }

private:
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    // The multiplication spreads neighbouring cell keys; the shift then takes the slot from higher
    // bits of the product, which depend on more of the key than the lowest ones.
    size_t Slot(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_keys.size() - 1); }
    void Grow()
    {
        std::vector<uint64_t> keys(m_keys.size() * 2, kEmpty);
        std::vector<uint32_t> values(keys.size());
        m_keys.swap(keys);
        m_values.swap(values);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == kEmpty)
                continue;
            // Each key is placed anew, since its slot changes with the size. The keys are
            // distinct, so looking for an empty slot is enough.
            size_t at = Slot(keys[i]);
            while (m_keys[at] != kEmpty)
                at = (at + 1) & (m_keys.size() - 1);
            m_keys[at] = keys[i];
            m_values[at] = values[i];
        }
    }

    std::vector<uint64_t> m_keys;
    std::vector<uint32_t> m_values;
    size_t m_count = 0;
};

// Three numbers of 21 bits fill 63 bits, so the top bit of a key stays clear and no key can equal
// the empty marker.
constexpr int kCellBits = 21;
constexpr double kMaxCells = double((1 << kCellBits) - 1);

struct Clustered {
    std::vector<Vec> sums;                   // per cluster: the corners' positions summed
    std::vector<uint32_t> counts;            // per cluster: corners merged
    std::vector<std::array<uint32_t, 3>> triangles;
};

// One clustering at cell size h over the box starting at `low`.
Clustered Cluster(MStlBase& mesh, const Vec& low, double h, size_t expected)
{
    Clustered out;
    IndexTable cells(expected), seen(expected);
    auto cellOf = [&](const IVVertexPN& v) {
        uint64_t key = 0;
        for (int k = 0; k < 3; ++k) {
            // With low 0 and h 10, a coordinate of 25 falls in cell 2. The clamp keeps rounding at
            // the box's edges from giving a number that would spill into the next axis's bits.
            const double c = std::clamp(std::floor((double(v.position[k]) - low[k]) / h), 0.0, kMaxCells);
            key = key << kCellBits | uint64_t(c);
        }
        bool added = false;
        // The next index is the current cluster count, so indices run without gaps and address
        // sums and counts directly.
        const uint32_t index = cells.Find(key, uint32_t(out.counts.size()), added);
        if (added) {
            out.sums.push_back({0, 0, 0});
            out.counts.push_back(0);
        }
        for (int k = 0; k < 3; ++k)
            out.sums[index][k] += double(v.position[k]);
        ++out.counts[index];
        return index;
    };
    EachTriangle(mesh, [&](const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) {
        // All three corners are added to their clusters before the triangle is judged, so
        // collapsed and repeated triangles still pull on the mean positions.
        const std::array<uint32_t, 3> t{cellOf(a), cellOf(b), cellOf(c)};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            return;
        // A triangle the copy has already (in any order of its corners) is not repeated;
        // clusters past 2^21 would not fit the key: those triangles are kept as they come.
        std::array<uint32_t, 3> sorted = t;
        std::sort(sorted.begin(), sorted.end());
        if (sorted[2] < (1u << kCellBits)) {
            bool added = false;
            // Sorted corners make the key independent of order: 5, 2, 9 and 9, 5, 2 both become 2,
            // 5, 9. The stored value is unused; only whether the key was new matters.
            seen.Find(uint64_t(sorted[0]) << 42 | uint64_t(sorted[1]) << 21 | sorted[2], 0, added);
            if (!added)
                return;
        }
        // The unsorted corners are stored, since their order decides which way the normal points.
        out.triangles.push_back(t);
    });
    return out;
}

} // namespace

std::vector<IVVertexPN> ClusterTriangles(MStlBase& mesh, uint32_t target, bool smooth)
{
    // First the box, the area and the count.
    Vec low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double area = 0;
    size_t count = 0;
    EachTriangle(mesh, [&](const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) {
        for (const IVVertexPN* v : {&a, &b, &c})
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], double(v->position[k]));
                high[k] = std::max(high[k], double(v->position[k]));
            }
        area += Length(Cross(Of(a), Of(b), Of(c))) / 2;
        ++count;
    });
    std::vector<IVVertexPN> out;
    if (count == 0)
        return out;
    // A zero target or a zero area would give no usable cell size, so those meshes are copied
    // whole too.
    if (count <= target || target == 0 || !(area > 0)) {
        out.reserve(count * 3);
        EachTriangle(mesh, [&](const IVVertexPN& a, const IVVertexPN& b, const IVVertexPN& c) {
            out.insert(out.end(), {a, b, c});
        });
        return out;
    }
    // A cell of side h holds about h^2 of the surface and leaves about two triangles.
    const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    // An area of 5000 and a target of 100 give cells of side 10. The second term is a lower bound
    // that keeps the longest side of the box within the 21-bit cell numbers.
    double h = std::max(std::sqrt(2 * area / double(target)), extent / kMaxCells);
    Clustered clustered = Cluster(mesh, low, h, size_t(target));
    // A surface far from flat within a cell leaves more: wider passes then, as a frame's time
    // grows with what is left over (a quarter over the target is a quarter slower).
    for (int pass = 0; pass < 2 && clustered.triangles.size() * 10 > size_t(target) * 11; ++pass) {
        // The count falls roughly with the square of the cell size, so 400 triangles for a target
        // of 100 double h. A pass runs only when the count is more than a tenth over the target,
        // and two passes at most, as each one walks the whole mesh again.
        h *= std::sqrt(double(clustered.triangles.size()) / double(target));
        clustered = Cluster(mesh, low, h, size_t(target));
    }
    std::vector<Vec> centres(clustered.counts.size());
    for (size_t i = 0; i < centres.size(); ++i)
        for (int k = 0; k < 3; ++k)
            centres[i][k] = clustered.sums[i][k] / double(clustered.counts[i]);
    // Stays empty for flat shading, where the normal is taken from the face instead.
    std::vector<Vec> normals(smooth ? centres.size() : 0, Vec{0, 0, 0});
    if (smooth)
        for (const auto& t : clustered.triangles) {
            // Left unnormalised on purpose of the weighting: a face's share in the corner normal
            // grows with its area.
            const Vec n = Cross(centres[t[0]], centres[t[1]], centres[t[2]]);
            for (uint32_t corner : t)
                for (int k = 0; k < 3; ++k)
                    normals[corner][k] += n[k];
        }
    out.reserve(clustered.triangles.size() * 3);
    for (const auto& t : clustered.triangles) {
        const Vec face = Cross(centres[t[0]], centres[t[1]], centres[t[2]]);
        for (uint32_t corner : t) {
            const Vec& n = smooth ? normals[corner] : face;
            const double length = Length(n);
            // A face whose mean positions lie on one line has no direction; it gets a zero normal
            // instead of a division by zero.
            const double s = length > 0 ? 1 / length : 0;
            IVVertexPN v{};
            for (int k = 0; k < 3; ++k) {
                v.position[k] = float(centres[corner][k]);
                v.normal[k] = float(n[k] * s);
            }
            out.push_back(v);
        }
    }
    return out;
}

} // namespace meshreduce

void IVVertexContainerReducedTriangles::SetSmooth(bool smooth)
{
    if (smooth == m_smooth)
        return;
    m_smooth = smooth;
    Invalidate();
}

void IVVertexContainerReducedTriangles::Fill(IIVVertexStream<IVVertexPN>& stream)
{
    if (!m_mesh)
        return;
    const std::vector<IVVertexPN> corners = meshreduce::ClusterTriangles(*m_mesh, m_target, m_smooth);
    // Recorded before the early return, so an empty result reports 0 and not the count of an
    // earlier fill.
    m_triangles = corners.size() / 3;
    if (corners.empty())
        return;
    stream.BeginTriangles();
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        stream.AddTriangle(corners[i], corners[i + 1], corners[i + 2]);
    stream.End();
}
