/*
 * Keeps a mesh as indexed records: points, edges, and triangles that hold three point indices and
 * a packed normal. Points enter through AddCompactPoint, either merged at once by a hash lookup or
 * appended as they are and merged later by ShareVertices. Valence, fans and the byte per triangle
 * are optional side tables, indexed by point or by triangle and switched by their Set methods.
 * Scale and Transform move the points in place and then refresh the normals and the lookup.
 * Additions report to the trackers or listeners.
 */
#include "kernel/mesh/storage/MStlCompact.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/geometry/transforms/MMTransform.h"

namespace {

// Expects a value from -1 to 1 and truncates towards zero, so 0.5 gives 63 and -0.5 gives -63;
// opposite normals therefore pack to opposite bytes.
int8_t PackComponent(float v)
{
    return int8_t(int(v * 127.0f));
}

// Each byte goes through uint8_t first, or the sign bits of a negative component would spill over
// the ones above it. The top byte stays zero; RecomputeNormals keeps flags there.
uint32_t Pack(int8_t x, int8_t y, int8_t z)
{
    return uint32_t(uint8_t(x)) | (uint32_t(uint8_t(y)) << 8) | (uint32_t(uint8_t(z)) << 16);
}

// Lookup order: z, then x, then y, each as signed int32.
bool LessZXY(const MStlCompactPoint& a, const MStlCompactPoint& b)
{
    if (a.z != b.z)
        return a.z < b.z;
    if (a.x != b.x)
        return a.x < b.x;
    return a.y < b.y;
}

// The table index is taken from the low bits, so the high bits are folded down into them at each
// step.
uint64_t HashPoint(int32_t x, int32_t y, int32_t z)
{
    uint64_t h = uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= uint64_t(uint32_t(z)) * 0x165667B19E3779F9ull + (h >> 32);
    return h ^ (h >> 31);
}

constexpr uint32_t EMPTY_SLOT = 0xFFFFFFFFu;

} // namespace

uint32_t PackCompactNormal(float nx, float ny, float nz)
{
    return Pack(PackComponent(nx), PackComponent(ny), PackComponent(nz));
}

// The coordinates become float before the subtraction, so a wide triangle cannot overflow int32.
// For (0,0,0), (10,0,0), (0,10,0) the cross product is (0,0,100) and the length 100, which packs
// to 0x007F0000.
uint32_t PackCompactNormal(const MStlCompactPoint& a, const MStlCompactPoint& b, const MStlCompactPoint& c)
{
    const float ux = float(b.x) - float(a.x), uy = float(b.y) - float(a.y), uz = float(b.z) - float(a.z);
    const float vx = float(c.x) - float(a.x), vy = float(c.y) - float(a.y), vz = float(c.z) - float(a.z);
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Written as a negation so that a NaN length is caught as well as zero; a triangle without
    // area gets the normal 0.
    if (!(len > 0.0f))
        return 0;
    return PackCompactNormal(nx / len, ny / len, nz / len);
}

MStlCompact::MStlCompact()
{
    ResetBox();
}

MStlCompact::~MStlCompact()
{
    // Listeners hear of the end while the records can still be read.
    destroyListeners(*this);
    MStlCompact::Clear();
}

// An empty box is inside out, minimum above maximum, so the first Widen sets both sides to the
// point. GetBox hands out these same values when there are no points.
void MStlCompact::ResetBox()
{
    for (int k = 0; k < 3; ++k) {
        m_min[k] = INT32_MAX;
        m_max[k] = INT32_MIN;
    }
}

void MStlCompact::GetBox(int32_t mn[3], int32_t mx[3]) const
{
    for (int k = 0; k < 3; ++k) {
        mn[k] = m_min[k];
        mx[k] = m_max[k];
    }
}

void MStlCompact::Widen(int32_t x, int32_t y, int32_t z)
{
    const int32_t v[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        m_min[k] = std::min(m_min[k], v[k]);
        m_max[k] = std::max(m_max[k], v[k]);
    }
}

void MStlCompact::Clear()
{
    SetPointLookup(false);
    m_valence.reset();
    m_fanStart.reset();
    m_fanTriangles.reset();
    m_triangleBytes.reset();
    m_points.Free();
    m_triangles.Free();
    m_edges.Free();
    ResetBox();
    // No points means no duplicates, so ShareVertices has nothing to do until AddCompactPoint
    // appends without the lookup.
    m_verticesShared = true;
}

MStlCompactPoint& MStlCompact::AppendCompactPoint(int32_t x, int32_t y, int32_t z, uint32_t w)
{
    Widen(x, y, z);
    const uint32_t n = uint32_t(m_points.size());
    MStlCompactPoint& p = m_points.emplace_back(MStlCompactPoint{x, y, z, w});
    p.index = n;
    pointListeners(*this, n);
    return p;
}

// With the lookup on, equal coordinates return the existing point and no listener is called. With
// it off, duplicates may arise, which is what clearing m_verticesShared records.
MStlCompactPoint& MStlCompact::AddCompactPoint(int32_t x, int32_t y, int32_t z)
{
    if (m_lookup.empty()) {
        m_verticesShared = false;
        return AppendCompactPoint(x, y, z, 0);
    }
    uint32_t* slot = LookupSlot(x, y, z);
    if (*slot != EMPTY_SLOT)
        return m_points[*slot];
    const uint32_t n = uint32_t(m_points.size());
    MStlCompactPoint& p = AppendCompactPoint(x, y, z, 0);
    *slot = n;
    // Growing replaces the table that slot points into, so it waits until the slot is written. The
    // table stays at most half full: with 1024 slots, the 513th entry doubles it.
    if (++m_lookupCount * 2 > m_lookup.size())
        GrowLookup();
    return p;
}

// Linear probing that returns either the slot of the matching point or the empty slot where it
// belongs. It needs a table size that is a power of two, for the mask, and at least one empty
// slot, or the search for an absent point would never end.
uint32_t* MStlCompact::LookupSlot(int32_t x, int32_t y, int32_t z)
{
    const size_t mask = m_lookup.size() - 1;
    for (size_t i = size_t(HashPoint(x, y, z)) & mask;; i = (i + 1) & mask) {
        uint32_t& s = m_lookup[i];
        if (s == EMPTY_SLOT)
            return &s;
        const MStlCompactPoint& p = m_points[s];
        if (p.x == x && p.y == y && p.z == z)
            return &s;
    }
}

void MStlCompact::GrowLookup()
{
    std::vector<uint32_t> old;
    old.swap(m_lookup);
    m_lookup.assign(std::max<size_t>(old.size() * 2, 1024), EMPTY_SLOT);
    // The stored points differ from each other, so each one lands in an empty slot and the count
    // stays as it was.
    for (uint32_t s : old)
        if (s != EMPTY_SLOT) {
            const MStlCompactPoint& p = m_points[s];
            *LookupSlot(p.x, p.y, p.z) = s;
        }
}

void MStlCompact::SetPointLookup(bool on)
{
    if (!on) {
        // Swapping with a new vector gives the memory back; clear would keep the capacity. An
        // empty table is also what the other methods read as lookup off.
        std::vector<uint32_t>().swap(m_lookup);
        m_lookupCount = 0;
        return;
    }
    if (!m_lookup.empty())
        return;
    size_t size = 1024;
    // Leaves the table no more than half full from the start: 600 points need 1202 slots, so 1024
    // is doubled to 2048.
    while (size < m_points.size() * 2 + 2)
        size *= 2;
    m_lookup.assign(size, EMPTY_SLOT);
    m_lookupCount = 0;
    for (uint32_t i = 0, n = uint32_t(m_points.size()); i < n; ++i) {
        MStlCompactPoint& p = m_points[i];
        p.index = i;
        uint32_t* slot = LookupSlot(p.x, p.y, p.z);
        // Of several points with equal coordinates only the first enters the table, so lookups
        // lead to the lowest index. The others keep their records.
        if (*slot == EMPTY_SLOT) {
            *slot = i;
            ++m_lookupCount;
        }
    }
}

void MStlCompact::ShareVertices(boost::shared_ptr<IProgressDelegate> progress)
{
    if (m_verticesShared)
        return;
    // The lookup holds old point numbers, which the merge makes meaningless. It stays off
    // afterwards.
    SetPointLookup(false);
    const uint32_t n = uint32_t(m_points.size());
    MStlProgressSteps steps(std::move(progress), "Sharing Vertices", uint64_t(n) + m_triangles.size());
    // Sort positions by (z, x, y), the first of equal points first, then number the
    // distinct coordinate triples in that order.
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        const MStlCompactPoint &p = m_points[a], &q = m_points[b];
        return LessZXY(p, q) || (!LessZXY(q, p) && a < b);
    });
    // Maps old numbers to new ones. Points (0,0,5), (1,0,0), (0,0,5) sort as 1, 0, 2 and merge
    // into (1,0,0) and (0,0,5), so the map is 1, 0, 1.
    std::vector<uint32_t> renumber(n);
    Array<MStlCompactPoint> merged;
    merged.reserve(n);
    for (uint32_t k = 0; k < n; ++k) {
        const MStlCompactPoint& p = m_points[order[k]];
        // Equal points are neighbours after the sort, so comparing with the last merged point is
        // enough.
        if (merged.empty() || LessZXY(merged.back(), p)) {
            const uint32_t id = uint32_t(merged.size());
            merged.push_back(MStlCompactPoint{p.x, p.y, p.z, id});
        }
        renumber[order[k]] = uint32_t(merged.size() - 1);
        steps.Step();
    }
    std::vector<uint32_t>().swap(order);
    for (uint32_t t = 0, nt = uint32_t(m_triangles.size()); t < nt; ++t) {
        MStlCompactTriangle& tri = m_triangles[t];
        for (uint32_t& c : tri.corners)
            c = c < n ? renumber[c] : c;
        steps.Step();
    }
    merged.FitBlocksToSize();
    m_points.swap(merged);
    // Both side tables are laid out by the old numbering. Valence is counted again at once,
    // whereas the fans are dropped until SetFans is called again.
    if (m_valence)
        SetValence(false), SetValence(true);
    m_fanStart.reset();
    m_fanTriangles.reset();
    m_verticesShared = true;
}

// The side tables are extended before the listeners run, so a listener finds the new triangle
// complete under its index.
uint32_t MStlCompact::Append(MStlCompactTriangle rec)
{
    const uint32_t n = uint32_t(m_triangles.size());
    m_triangles.push_back(rec);
    if (m_valence)
        for (uint32_t c : rec.corners)
            ++(*m_valence)[c];
    if (m_triangleBytes)
        m_triangleBytes->push_back(0);
    m_trackers[TrackGeometry].MarkChanged();
    m_trackers[TrackTopology].MarkChanged();
    triangleListeners(*this, n);
    return n;
}

uint32_t MStlCompact::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    return Append(MStlCompactTriangle{{a, b, c}, PackCompactNormal(m_points[a], m_points[b], m_points[c])});
}

uint32_t MStlCompact::AddTriangle(uint32_t a, uint32_t b, uint32_t c, float nx, float ny, float nz)
{
    return Append(MStlCompactTriangle{{a, b, c}, PackCompactNormal(nx, ny, nz)});
}

// Unlike repeated calls of AddTriangle, this marks the trackers once and calls the listeners after
// the whole batch is in, so the first call already sees the last triangle. The corner indices must
// name existing points, since the normals are computed from them.
void MStlCompact::AddTriangles(const uint32_t* abc, uint32_t n)
{
    if (n == 0)
        return;
    const uint32_t first = uint32_t(m_triangles.size());
    m_triangles.reserve(size_t(first) + n);
    // The corners are scattered over the point records: fetch a few triangles ahead, so
    // that the normals do not wait on memory one corner at a time.
    constexpr uint32_t AHEAD = 16;
    for (uint32_t i = 0; i < n; ++i) {
        if (i + AHEAD < n) {
            const uint32_t* f = abc + 3 * size_t(i + AHEAD);
            for (int k = 0; k < 3; ++k)
                if (f[k] < m_points.size())
                    __builtin_prefetch(&m_points[f[k]]);
        }
        const uint32_t* t = abc + 3 * size_t(i);
        m_triangles.push_back(
            MStlCompactTriangle{{t[0], t[1], t[2]}, PackCompactNormal(m_points[t[0]], m_points[t[1]], m_points[t[2]])});
        if (m_valence)
            for (int k = 0; k < 3; ++k)
                ++(*m_valence)[t[k]];
    }
    if (m_triangleBytes)
        m_triangleBytes->resize(size_t(first) + n, 0);
    m_trackers[TrackGeometry].MarkChanged();
    m_trackers[TrackTopology].MarkChanged();
    for (uint32_t i = 0; i < n; ++i)
        triangleListeners(*this, first + i);
}

uint32_t MStlCompact::AddEdge(uint32_t a, uint32_t b)
{
    m_edges.push_back(MStlCompactEdge{a, b});
    m_trackers[TrackGeometry].MarkChanged();
    return uint32_t(m_edges.size() - 1);
}

// The argument must be the stored record itself, because addresses are compared; a copy gives
// UINT32_MAX. The work grows with the number of blocks, not of triangles.
uint32_t MStlCompact::IndexOf(const MStlCompactTriangle& t) const
{
    // Records never move, but blocks are not contiguous: search the block that holds it.
    for (size_t b = 0, nb = (m_triangles.size() + BLOCK - 1) / BLOCK; b < nb; ++b) {
        const MStlCompactTriangle* first = &m_triangles[b * BLOCK];
        if (&t >= first && &t < first + BLOCK)
            return uint32_t(b * BLOCK + size_t(&t - first));
    }
    return UINT32_MAX;
}

void MStlCompact::SetTriangleBytes(bool on)
{
    if (!on) {
        m_triangleBytes.reset();
        return;
    }
    // Switching on again keeps the bytes already set; only a new table starts at zero.
    if (!m_triangleBytes) {
        m_triangleBytes = std::make_unique<Array<uint8_t>>();
        m_triangleBytes->resize(m_triangles.size(), 0);
    }
}

void MStlCompact::SetValence(bool on)
{
    if (!on) {
        m_valence.reset();
        return;
    }
    // Without triangles no table is made, so a call on an empty mesh leaves valence off.
    if (m_valence || m_triangles.empty())
        return;
    m_valence = std::make_unique<Array<uint16_t>>();
    m_valence->resize(m_points.size(), 0);
    for (size_t t = 0; t < m_triangles.size(); ++t)
        for (uint32_t c : m_triangles[t].corners)
            ++(*m_valence)[c];
}

// Lays the triangle numbers of all points end to end in one array, with a start offset for each
// point. A layout that exists is kept, so to take in triangles added since, switch the fans off
// and on again.
void MStlCompact::SetFans(bool on)
{
    if (!on) {
        m_fanStart.reset();
        m_fanTriangles.reset();
        m_valence.reset();
        return;
    }
    if (m_fanStart || m_triangles.empty())
        return;
    // Counted in 32 bits here: a valence above 65535 must not wrap the fan layout.
    const size_t np = m_points.size();
    std::vector<uint32_t> fill(np, 0);
    for (size_t t = 0; t < m_triangles.size(); ++t)
        for (uint32_t c : m_triangles[t].corners)
            ++fill[c];
    SetValence(true);
    auto start = std::make_unique<Array<uint32_t>>();
    start->resize(np, 0);
    uint32_t sum = 0;
    // Turns counts into offsets, then clears fill to serve as the write position within each fan.
    // Triangles (0,1,2) and (2,1,3) give counts 1, 2, 2, 1, starts 0, 1, 3, 4 and the fan array 0,
    // 0, 1, 0, 1, 1.
    for (size_t i = 0; i < np; ++i) {
        (*start)[i] = sum;
        sum += fill[i];
        fill[i] = 0;
    }
    auto fans = std::make_unique<Array<uint32_t>>();
    fans->resize(m_triangles.size() * 3, 0);
    for (uint32_t t = 0, nt = uint32_t(m_triangles.size()); t < nt; ++t)
        for (uint32_t c : m_triangles[t].corners)
            (*fans)[(*start)[c] + fill[c]++] = t;
    // The two arrays are set together, so code that has tested m_fanStart may use m_fanTriangles
    // too.
    m_fanStart = std::move(start);
    m_fanTriangles = std::move(fans);
}

namespace {

template <class A>
void FanRange(const A& start, size_t points, size_t total, uint32_t p, uint32_t& first, uint32_t& last)
{
    // A fan ends where the next one starts; the last point has no successor and ends at the total.
    first = start[p];
    last = p + 1 < points ? start[p + 1] : uint32_t(total);
}

} // namespace

void MStlCompact::GetFanRange(uint32_t p, uint32_t& first, uint32_t& last) const
{
    first = last = 0;
    if (m_fanStart && p < m_points.size())
        FanRange(*m_fanStart, m_points.size(), m_fanTriangles->size(), p, first, last);
}

// A neighbour runs the shared edge backwards, from c to a. For t = (0,1,2) and edge 1, a is 1 and
// c is 2; in (2,1,3) the corner before 1 is 2, so it matches. A second match makes the edge
// ambiguous and gives null.
const MStlCompactTriangle* MStlCompact::GetNeighbourAcrossEdge(const MStlCompactTriangle& t, int edge) const
{
    if (!m_fanStart || edge < 0 || edge > 2)
        return nullptr;
    const uint32_t a = t.corners[edge], c = t.corners[(edge + 1) % 3];
    uint32_t first, last;
    FanRange(*m_fanStart, m_points.size(), m_fanTriangles->size(), a, first, last);
    const MStlCompactTriangle* found = nullptr;
    for (uint32_t f = first; f < last; ++f) {
        const MStlCompactTriangle& p = m_triangles[(*m_fanTriangles)[f]];
        const int at = p.corners[0] == a ? 0 : p.corners[1] == a ? 1 : 2;
        const int m = (at + 1) % 3;
        // Another triangle running the edge in the same direction also rules out a neighbour. The
        // test is by address, so t has to be the stored record: a copy would find its own original
        // here.
        if (p.corners[m] == c && &p != &t)
            return nullptr;
        if (p.corners[(m + 1) % 3] == c) {
            if (found)
                return nullptr;
            found = &p;
        }
    }
    return found;
}

// Averages the normal of t with those around the point that deviate little from it, so creases
// stay sharp. Without fans the result is t's own normal.
void MStlCompact::GetSmoothedNormal(uint32_t point, const MStlCompactTriangle& t, float out[3]) const
{
    float n[3], sum[3];
    for (int k = 0; k < 3; ++k)
        sum[k] = n[k] = float(t.NormalByte(k)) / 127.0f;
    float count = 1.0f;
    if (m_fanStart) {
        uint32_t first, last;
        FanRange(*m_fanStart, m_points.size(), m_fanTriangles->size(), point, first, last);
        const float limit = 0.766f;
        for (uint32_t f = first; f < last; ++f) {
            const MStlCompactTriangle& p = m_triangles[(*m_fanTriangles)[f]];
            if (&p == &t)
                continue;
            float m[3];
            for (int k = 0; k < 3; ++k)
                m[k] = float(p.NormalByte(k)) / 127.0f;
            // The normals are about unit length, so the dot product is the cosine of the angle
            // between them, and the limit admits roughly 40 degrees.
            if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] > limit) {
                for (int k = 0; k < 3; ++k)
                    sum[k] += m[k];
                count += 1.0f;
            }
        }
    }
    // The mean is not brought back to unit length: the more the normals differ, the shorter it
    // gets.
    for (int k = 0; k < 3; ++k)
        out[k] = sum[k] / count;
}

void MStlCompact::Translate(int32_t dx, int32_t dy, int32_t dz)
{
    // Wrapping int32 arithmetic, done unsigned so that it is defined.
    auto add = [](int32_t v, int32_t d) { return int32_t(uint32_t(v) + uint32_t(d)); };
    for (size_t i = 0; i < m_points.size(); ++i) {
        MStlCompactPoint& p = m_points[i];
        p.x = add(p.x, dx);
        p.y = add(p.y, dy);
        p.z = add(p.z, dz);
    }
    // The inside-out values of an empty box must not be shifted, or they would no longer work as
    // the start for Widen.
    if (!m_points.empty()) {
        const int32_t d[3] = {dx, dy, dz};
        for (int k = 0; k < 3; ++k) {
            m_min[k] = add(m_min[k], d[k]);
            m_max[k] = add(m_max[k], d[k]);
        }
    }
    m_trackers[TrackGeometry].MarkChanged();
    OnGeometryChanged();
}

// Reads the corners in their stored order, so any change of winding has to come first. The top
// byte of the old value is carried over.
void MStlCompact::RecomputeNormals()
{
    for (size_t t = 0; t < m_triangles.size(); ++t) {
        MStlCompactTriangle& tri = m_triangles[t];
        const uint32_t flags = tri.normal & 0xFF000000u;
        tri.normal = PackCompactNormal(m_points[tri.corners[0]], m_points[tri.corners[1]], m_points[tri.corners[2]]) |
                     flags;
    }
}

void MStlCompact::Scale(float sx, float sy, float sz, const int32_t centre[3])
{
    if (sx == 1.0f && sy == 1.0f && sz == 1.0f)
        return;
    const float f[3] = {sx, sy, sz};
    ResetBox();
    for (size_t i = 0; i < m_points.size(); ++i) {
        MStlCompactPoint& p = m_points[i];
        int32_t* v[3] = {&p.x, &p.y, &p.z};
        for (int k = 0; k < 3; ++k) {
            // Truncating the offset rather than the coordinate keeps the result symmetrical about
            // the centre: with centre 10 and factor 0.5, 15 goes to 12 and 5 goes to 8. The
            // subtraction is done in 64 bits because it can exceed int32.
            const double d = double(int64_t(*v[k]) - centre[k]) * double(f[k]);
            int32_t r = 0;
            TruncateToInt32(double(centre[k]) + std::trunc(d), r);
            *v[k] = r;
        }
        Widen(p.x, p.y, p.z);
    }
    // An odd number of negative factors mirrors the mesh and turns the triangles inside out;
    // swapping two corners turns them back. Factors (-1,1,1) need it, (-1,-1,1) do not.
    if (double(sx) * double(sy) * double(sz) < 0.0)
        for (size_t t = 0; t < m_triangles.size(); ++t)
            std::swap(m_triangles[t].corners[0], m_triangles[t].corners[1]);
    RecomputeNormals();
    m_trackers[TrackGeometry].MarkChanged();
    OnGeometryChanged();
    // The slots were chosen by the old coordinates. Switching on alone would return early, as the
    // table is not empty, so it goes off first.
    if (!m_lookup.empty()) {
        SetPointLookup(false);
        SetPointLookup(true);
    }
}

void MStlCompact::Transform(const MMTransform& t)
{
    if (t.IsIdentity())
        return;
    ResetBox();
    for (size_t i = 0; i < m_points.size(); ++i) {
        MStlCompactPoint& p = m_points[i];
        MMPoint3d<double> out, in(double(p.x), double(p.y), double(p.z));
        if (t.Transform(out, in, false)) {
            TruncateToInt32(out.x, p.x);
            TruncateToInt32(out.y, p.y);
            TruncateToInt32(out.z, p.z);
        }
        // Widening happens outside the condition, so a point that could not be transformed keeps
        // its place and still counts for the box.
        Widen(p.x, p.y, p.z);
    }
    RecomputeNormals();
    m_trackers[TrackGeometry].MarkChanged();
    OnGeometryChanged();
    if (!m_lookup.empty()) {
        SetPointLookup(false);
        SetPointLookup(true);
    }
}

// Counts reserved capacity, not the records in use, so the figure can exceed what the sizes
// suggest.
size_t MStlCompact::GetMemoryUsage() const
{
    size_t bytes = m_points.capacity() * sizeof(MStlCompactPoint) +
                   m_triangles.capacity() * sizeof(MStlCompactTriangle) + m_edges.capacity() * sizeof(MStlCompactEdge) +
                   m_lookup.capacity() * sizeof(uint32_t);
    if (m_valence)
        bytes += m_valence->capacity() * sizeof(uint16_t);
    if (m_fanStart)
        bytes += m_fanStart->capacity() * sizeof(uint32_t) + m_fanTriangles->capacity() * sizeof(uint32_t);
    if (m_triangleBytes)
        bytes += m_triangleBytes->capacity();
    return bytes;
}
