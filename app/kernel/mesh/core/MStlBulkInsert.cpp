#include "kernel/mesh/core/MStlBulkInsert.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include "kernel/mesh/core/FloatMidpoints.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlElementStores.h"

namespace {

// Point numbers ride in the corner pointers until the points exist.
inline MStlPoint* NumberAsCorner(uint32_t id)
{
    return reinterpret_cast<MStlPoint*>(uintptr_t(id));
}
inline uint32_t CornerAsNumber(const MStlPoint* p)
{
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// The quotients of the quick normal are at most 1 in magnitude and never below the float
// range unless zero; they are judged with this many units in the last place to spare.
constexpr int64_t NORMAL_SLACK = 64;

// Linear probing stays short below this load.
constexpr double MAX_LOAD = 0.6;

size_t TableSizeFor(uint64_t points)
{
    size_t size = 1024;
    while (double(size) * MAX_LOAD < double(points))
        size *= 2;
    return size;
}

int ShiftFor(size_t size)
{
    int bits = 0;
    while ((size_t(1) << bits) < size)
        ++bits;
    return 64 - bits;
}

constexpr size_t BATCH = 2048;
// Recently met corners kept apart from the full table (a power of two; 256 kB).
constexpr size_t RECENT = 16384;
// A corner waiting for the number of an earlier corner of its batch holds WAITS minus that
// corner's place among those sent to the full table; point numbers (at 64 bytes a point,
// never near four thousand million) stay below.
constexpr uint32_t WAITS = UINT32_MAX;
// Corners whose table slot is fetched ahead of the one being resolved.
constexpr size_t AHEAD = 32;
constexpr size_t RECENT_AHEAD = 8;

} // namespace

bool CalculateStlNormalQuickly(const int32_t a[3], const int32_t b[3], const int32_t c[3], float normal[3])
{
    int64_t u[3], v[3];
    bool small = true;
    for (int i = 0; i < 3; ++i) {
        u[i] = int64_t(b[i]) - a[i];
        v[i] = int64_t(c[i]) - a[i];
        small = small && u[i] < (int64_t(1) << 30) && u[i] > -(int64_t(1) << 30) && v[i] < (int64_t(1) << 30) &&
                v[i] > -(int64_t(1) << 30);
    }
    if (small) {
        // Below 2^61 in magnitude: exact, and exact in the extended computation too.
        const int64_t n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // A zero component keeps the sign the floating-point difference of the two
        // products gives it (a zero factor makes a signed zero), as in the extended one.
        auto component = [&](int i, int j, int k) {
            return n[i] != 0 ? double(n[i]) : double(u[j]) * double(v[k]) - double(u[k]) * double(v[j]);
        };
        const double x = component(0, 1, 2), y = component(1, 2, 0), z = component(2, 0, 1);
        const double length = std::sqrt(x * x + y * y + z * z);
        if (length > 0) {
            // Rounded components, squares, sum, root, reciprocal and product: well within
            // 32 units in the last place of the exact quotient, as is the extended one.
            const double inverse = 1.0 / length;
            const double q[3] = {x * inverse, y * inverse, z * inverse};
            if (IsClearOfFloatMidpoints(q[0], NORMAL_SLACK) && IsClearOfFloatMidpoints(q[1], NORMAL_SLACK) &&
                IsClearOfFloatMidpoints(q[2], NORMAL_SLACK)) {
                for (int i = 0; i < 3; ++i)
                    normal[i] = float(q[i]);
                return true;
            }
        }
    }
    return CalculateStlNormal(a, b, c, normal);
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The steps of CalculateStlNormalQuickly for four triangles, one per lane, each the same
// IEEE operation in the same order (no fused multiply-add: the target leaves it out).
// Lanes it cannot settle are done one by one.
__attribute__((target("avx2"))) inline __m256d ExactDouble(__m256i n)
{
    // An integer below 2^61 in magnitude: its signed high half times 2^32 plus its unsigned
    // low half, both exact, rounded once in the sum, as a direct conversion rounds it.
    const __m256i oddEven = _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6);
    const __m256i halves = _mm256_permutevar8x32_epi32(n, oddEven);
    const __m256d high = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(halves)), _mm256_set1_pd(4294967296.0));
    const __m256i lowBits = _mm256_or_si256(_mm256_cvtepu32_epi64(_mm256_extracti128_si256(halves, 1)),
                                            _mm256_set1_epi64x(0x4330000000000000ll));
    const __m256d low = _mm256_sub_pd(_mm256_castsi256_pd(lowBits), _mm256_set1_pd(4503599627370496.0));
    return _mm256_add_pd(high, low);
}

__attribute__((target("avx2"))) inline __m256i ClearOfMidpoints(__m256d q)
{
    const __m256i low = _mm256_and_si256(_mm256_castpd_si256(q), _mm256_set1_epi64x((int64_t(1) << 29) - 1));
    const __m256i distance = _mm256_sub_epi64(low, _mm256_set1_epi64x(int64_t(1) << 28));
    return _mm256_or_si256(_mm256_cmpgt_epi64(distance, _mm256_set1_epi64x(NORMAL_SLACK)),
                           _mm256_cmpgt_epi64(_mm256_set1_epi64x(-NORMAL_SLACK), distance));
}

// Small lanes: the low halves are the whole differences, their products exact; a zero
// takes the sign the floating-point difference of the two products gives it.
__attribute__((target("avx2"))) inline __m256d NormalComponent(const __m256i u[3], const __m256i v[3],
                                                                 const __m256d du[3], const __m256d dv[3], int j,
                                                                 int k)
{
    const __m256i n = _mm256_sub_epi64(_mm256_mul_epi32(u[j], v[k]), _mm256_mul_epi32(u[k], v[j]));
    const __m256d zero = _mm256_sub_pd(_mm256_mul_pd(du[j], dv[k]), _mm256_mul_pd(du[k], dv[j]));
    const __m256d isZero = _mm256_castsi256_pd(_mm256_cmpeq_epi64(n, _mm256_setzero_si256()));
    return _mm256_blendv_pd(ExactDouble(n), zero, isZero);
}

__attribute__((target("avx2"))) inline __m256i WithinSmall(__m256i d)
{
    return _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(int64_t(1) << 30), d),
                            _mm256_cmpgt_epi64(d, _mm256_set1_epi64x(-(int64_t(1) << 30))));
}

__attribute__((target("avx2"))) void CalculateFourNormals(const int32_t* const* corners, float* const* normals)
{
    auto coordinate = [corners](int c) {
        return _mm_setr_epi32(corners[0][c], corners[1][c], corners[2][c], corners[3][c]);
    };
    __m256i u[3], v[3];
    __m256d du[3], dv[3];
    __m256i small = _mm256_set1_epi64x(-1);
    for (int i = 0; i < 3; ++i) {
        const __m128i a = coordinate(i), b = coordinate(3 + i), c = coordinate(6 + i);
        const __m256i a64 = _mm256_cvtepi32_epi64(a);
        u[i] = _mm256_sub_epi64(_mm256_cvtepi32_epi64(b), a64);
        v[i] = _mm256_sub_epi64(_mm256_cvtepi32_epi64(c), a64);
        // Differences of two 32-bit integers are exact in a double.
        const __m256d da = _mm256_cvtepi32_pd(a);
        du[i] = _mm256_sub_pd(_mm256_cvtepi32_pd(b), da);
        dv[i] = _mm256_sub_pd(_mm256_cvtepi32_pd(c), da);
        small = _mm256_and_si256(small, _mm256_and_si256(WithinSmall(u[i]), WithinSmall(v[i])));
    }
    const __m256d x = NormalComponent(u, v, du, dv, 1, 2), y = NormalComponent(u, v, du, dv, 2, 0),
                  z = NormalComponent(u, v, du, dv, 0, 1);
    const __m256d length =
        _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z)));
    const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(1.0), length);
    const __m256d q[3] = {_mm256_mul_pd(x, inverse), _mm256_mul_pd(y, inverse), _mm256_mul_pd(z, inverse)};
    __m256i settled = _mm256_and_si256(small, _mm256_castpd_si256(_mm256_cmp_pd(length, _mm256_setzero_pd(), _CMP_GT_OQ)));
    for (int i = 0; i < 3; ++i)
        settled = _mm256_and_si256(settled, ClearOfMidpoints(q[i]));
    const int lanes = _mm256_movemask_pd(_mm256_castsi256_pd(settled));
    alignas(16) float f[3][4];
    for (int i = 0; i < 3; ++i)
        _mm_store_ps(f[i], _mm256_cvtpd_ps(q[i]));
    for (int t = 0; t < 4; ++t) {
        if (lanes & (1 << t)) {
            for (int i = 0; i < 3; ++i)
                normals[t][i] = f[i][t];
        } else {
            CalculateStlNormalQuickly(corners[t], corners[t] + 3, corners[t] + 6, normals[t]);
        }
    }
}

bool HasWideRegisters()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

void CalculateStlNormalsQuickly(const int32_t* const* corners, float* const* normals, size_t n)
{
    size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasWideRegisters())
        for (; i + 4 <= n; i += 4)
            CalculateFourNormals(corners + i, normals + i);
#endif
    for (; i < n; ++i)
        CalculateStlNormalQuickly(corners[i], corners[i] + 3, corners[i] + 6, normals[i]);
}

MStlBulkTriangleInsert::MStlBulkTriangleInsert(MStlBase& mesh, int64_t expected) : m_mesh(mesh), m_pending(&mesh)
{
    const uint32_t n = uint32_t(std::clamp<int64_t>(expected, 0, INT32_MAX));
    // A closed mesh has about half as many points as triangles. Slots are reserved for the
    // triangles announced and, in an empty list, for their points; what is not taken gives
    // its memory back when the points are made or the insert goes.
    if (n) {
        m_mesh.GetElementStores().Triangles().ReserveAhead(n);
        if (m_mesh.GetPointContainer().GetCount() == 0)
            m_mesh.GetElementStores().Points().ReserveAhead(n / 2);
    }
    m_keys.Reserve(n / 2 + 1024);
    m_uses.Reserve(n / 2 + 1024);
    m_table.Resize(TableSizeFor(n / 2));
    m_shift = ShiftFor(m_table.Size());
    // The table is met all over at once: backed while the first batches are read.
    m_backer.Start({{m_table.Data(), m_table.Size() * sizeof(Slot)}});
    m_batch.resize(std::min<size_t>(BATCH, std::max<size_t>(n, 64)));
}

MStlBulkTriangleInsert::~MStlBulkTriangleInsert()
{
    // Unfinished slots forget their point numbers; the list gives them back to the store.
    for (MStlTriangle* t = m_pending.GetHead(); t; t = t->Next())
        t->points[0] = t->points[1] = t->points[2] = nullptr;
    // Slots reserved for what the file announced and never taken (records skipped, or an
    // insert dropped part-way) give their memory back.
    m_mesh.GetElementStores().Triangles().TrimReserve();
    m_mesh.GetElementStores().Points().TrimReserve();
}

uint64_t MStlBulkTriangleInsert::Hash(const Key& k)
{
    uint64_t h = uint64_t(uint32_t(k.x)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(uint32_t(k.y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= uint64_t(uint32_t(k.z)) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

MStlTriangle* MStlBulkTriangleInsert::Add(const int32_t c[9], const float* normal)
{
    if (m_finished)
        return nullptr;
    auto same = [c](int a, int b) { return c[a] == c[b] && c[a + 1] == c[b + 1] && c[a + 2] == c[b + 2]; };
    if (same(0, 3) || same(0, 6) || same(3, 6))
        return nullptr;
    MStlTriangle* t = m_mesh.GetElementStores().Triangles().TakeSlot();
    m_pending.LinkTail(t);
    if (normal)
        std::memcpy(t->normal, normal, sizeof t->normal);
    // Written field by field in place: a waiting triangle composed elsewhere and copied
    // in costs a stalled reload of its parts.
    if (m_waiting == m_batch.size())
        m_batch.resize(std::min(BATCH, 2 * m_batch.size()));
    Waiting& w = m_batch[m_waiting++];
    w.t = t;
    std::memcpy(w.corners, c, sizeof w.corners);
    w.computeNormal = normal == nullptr;
    if (m_waiting == BATCH)
        Flush();
    return t;
}

void MStlBulkTriangleInsert::Flush()
{
    const size_t n = m_waiting;
    const size_t corners = 3 * n;
    m_hashes.resize(corners);
    m_refs.resize(corners);
    Waiting* batch = m_batch.data();
    uint64_t* hashes = m_hashes.data();
    // Normals and hashes first, for the whole batch.
    m_normalCorners.resize(n);
    m_normalTargets.resize(n);
    size_t normals = 0;
    for (size_t i = 0; i < n; ++i) {
        const Waiting& w = batch[i];
        if (w.computeNormal) {
            m_normalCorners[normals] = w.corners;
            m_normalTargets[normals++] = w.t->normal;
        }
        for (int k = 0; k < 3; ++k)
            hashes[3 * i + size_t(k)] = Hash(Key{w.corners[3 * k], w.corners[3 * k + 1], w.corners[3 * k + 2]});
    }
    CalculateStlNormalsQuickly(m_normalCorners.data(), m_normalTargets.data(), normals);
    auto keyAt = [batch](size_t j) {
        const int32_t* c = batch[j / 3].corners + 3 * (j % 3);
        return Key{c[0], c[1], c[2]};
    };
    // Equal corners mostly lie close together in a file: most corners find their number
    // among the recent ones, which stay in the cache. Only the others go to the full table,
    // which at millions of points is far larger than the cache; a corner met again within
    // the batch waits for the number of its first meeting.
    if (m_recent.empty())
        m_recent.resize(RECENT);
    Recent* recent = m_recent.data();
    uint32_t* refs = m_refs.data();
    m_misses.clear();
    for (size_t j = 0; j < corners; ++j) {
        if (j + RECENT_AHEAD < corners)
            __builtin_prefetch(&recent[hashes[j + RECENT_AHEAD] & (RECENT - 1)]);
        const Key key = keyAt(j);
        Recent& e = recent[hashes[j] & (RECENT - 1)];
        if (e.ref != 0 && e.key.x == key.x && e.key.y == key.y && e.key.z == key.z) {
            refs[j] = e.ref;
            continue;
        }
        const uint32_t waiting = WAITS - uint32_t(m_misses.size());
        m_misses.push_back(uint32_t(j));
        e = Recent{key, waiting};
        refs[j] = waiting;
    }
    // The others in corner order, so that new points are numbered as they are first met,
    // their table slots fetched ahead.
    const size_t misses = m_misses.size();
    m_missIds.resize(misses);
    const uint32_t* miss = m_misses.data();
    for (size_t m = 0; m < std::min(AHEAD, misses); ++m)
        __builtin_prefetch(&m_table[size_t(hashes[miss[m]] >> m_shift)]);
    for (size_t m = 0; m < misses; ++m) {
        if (m + AHEAD < misses)
            __builtin_prefetch(&m_table[size_t(hashes[miss[m + AHEAD]] >> m_shift)]);
        const uint32_t id = Resolve(keyAt(miss[m]), hashes[miss[m]]);
        m_missIds[m] = id;
        Recent& e = recent[hashes[miss[m]] & (RECENT - 1)];
        if (e.ref == WAITS - uint32_t(m))
            e.ref = id + 1;
    }
    const uint32_t* missIds = m_missIds.data();
    uint32_t* uses = m_uses.Data();
    for (size_t j = 0; j < corners; ++j) {
        const uint32_t r = refs[j];
        const uint32_t id = r > WAITS - BATCH * 3 ? missIds[WAITS - r] : r - 1;
        batch[j / 3].t->points[j % 3] = NumberAsCorner(id);
        ++uses[id];
    }
    m_waiting = 0;
}

uint32_t MStlBulkTriangleInsert::Resolve(const Key& k, uint64_t hash)
{
    const size_t mask = m_table.Size() - 1;
    // The slot is found by the hash's highest bits, the tag is its lowest.
    const uint64_t tag = hash << 32;
    for (size_t i = size_t(hash >> m_shift);; i = (i + 1) & mask) {
        const Slot s = m_table[i];
        if (s == 0) {
            const uint32_t id = m_distinct++;
            m_keys.PushBack(k);
            m_uses.PushBack(0);
            m_table[i] = tag | (id + 1);
            if (double(m_distinct) > double(m_table.Size()) * MAX_LOAD)
                Grow();
            return id;
        }
        if ((s >> 32) == (tag >> 32)) {
            const uint32_t id = uint32_t(s) - 1;
            const Key& o = m_keys[id];
            if (o.x == k.x && o.y == k.y && o.z == k.z)
                return id;
        }
    }
}

void MStlBulkTriangleInsert::Grow()
{
    m_backer.Stop();
    MLargeArray<Slot> table(m_table.Size() * 2);
    m_shift = ShiftFor(table.Size());
    const size_t mask = table.Size() - 1;
    for (size_t j = 0; j < m_table.Size(); ++j) {
        const Slot s = m_table[j];
        if (s == 0)
            continue;
        size_t i = size_t(Hash(m_keys[uint32_t(s) - 1]) >> m_shift);
        while (table[i])
            i = (i + 1) & mask;
        table[i] = s;
    }
    m_table = std::move(table);
}

void MStlBulkTriangleInsert::SortKeys(MLargeArray<Record>& a)
{
    // A radix sort of the biased coordinates, from the positions in the order they were met.
    const size_t n = m_distinct;
    const bool zFirst = m_mesh.GetPointContainer().IsZFirst();
    a.Resize(n);
    constexpr uint32_t bias = 0x80000000u;
    uint32_t low[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX}, high[3] = {0, 0, 0};
    for (uint32_t id = 0; id < n; ++id) {
        const Key& k = m_keys[id];
        const Record r = zFirst ? Record{{uint32_t(k.z) ^ bias, uint32_t(k.x) ^ bias, uint32_t(k.y) ^ bias}, id}
                                : Record{{uint32_t(k.x) ^ bias, uint32_t(k.y) ^ bias, uint32_t(k.z) ^ bias}, id};
        // The coordinates' ranges on the way.
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], r.k[c]);
            high[c] = std::max(high[c], r.k[c]);
        }
        a[id] = r;
    }
    m_keys.Release();
    // The coordinates' ranges packed into one number of at most 96 bits, most significant
    // coordinate first: fewer passes than over the three whole coordinates.
    int total = 0;
    for (int c = 0; c < 3; ++c) {
        if (n == 0)
            low[c] = high[c] = 0;
        m_packLow[c] = low[c];
        m_packBits[c] = int(std::bit_width(high[c] - low[c]));
        total += m_packBits[c];
    }
    // The highest bits split the records into buckets that fit the cache (one pass through
    // memory); each bucket is then sorted there (SortRun).
    const int top = std::min(total, 11);
    const int rest = total - top;
    const int shift1 = m_packBits[2], shift0 = m_packBits[1] + m_packBits[2];
    std::vector<uint32_t> start((size_t(1) << top) + 1, 0);
    for (Record& r : a) {
        const unsigned __int128 v = (static_cast<unsigned __int128>(r.k[0] - low[0]) << shift0) |
                                    (static_cast<unsigned __int128>(r.k[1] - low[1]) << shift1) | (r.k[2] - low[2]);
        r.k[0] = uint32_t(v >> 64);
        r.k[1] = uint32_t(v >> 32);
        r.k[2] = uint32_t(v);
        ++start[size_t(v >> rest) + 1];
    }
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    MLargeArray<Record> b(n);
    {
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (const Record& r : a)
            b[next[size_t(Packed(r) >> rest)]++] = r;
    }
    std::vector<Record> spare;
    for (size_t bucket = 0; bucket + 1 < start.size(); ++bucket) {
        const size_t first = start[bucket], m = start[bucket + 1] - first;
        if (m == 0)
            continue;
        if (spare.size() < m)
            spare.resize(m);
        SortRun(&b[first], spare.data(), m);
        std::memcpy(static_cast<void*>(&a[first]), &b[first], m * sizeof(Record));
    }
}

void MStlBulkTriangleInsert::SortRun(Record* data, Record* spare, size_t m)
{
    // A few records: an insertion sort.
    constexpr size_t FEW = 16;
    if (m <= FEW) {
        for (size_t i = 1; i < m; ++i) {
            const Record r = data[i];
            const unsigned __int128 v = Packed(r);
            size_t j = i;
            for (; j > 0 && Packed(data[j - 1]) > v; --j)
                data[j] = data[j - 1];
            data[j] = r;
        }
        return;
    }
    // Split on the highest bits that differ within the run, into pieces of about two
    // records each where the positions spread evenly; pieces of points that share their
    // leading coordinates (a plane, a ring) are split again on the bits below.
    const unsigned __int128 v0 = Packed(data[0]);
    unsigned __int128 differ = 0;
    for (size_t i = 1; i < m; ++i)
        differ |= Packed(data[i]) ^ v0;
    if (differ == 0)
        return; // equal records (never two for distinct corners) are in order
    const uint64_t differHigh = uint64_t(differ >> 64);
    const int high = differHigh ? 64 + int(std::bit_width(differHigh)) : int(std::bit_width(uint64_t(differ)));
    constexpr int WIDEST = 8;
    const int bits = std::min(high, std::clamp(int(std::bit_width(m)) - 1, 1, WIDEST));
    const int low = high - bits;
    const uint32_t mask = (uint32_t(1) << bits) - 1;
    uint32_t next[(1u << WIDEST) + 1] = {};
    for (size_t i = 0; i < m; ++i)
        ++next[(uint32_t(Packed(data[i]) >> low) & mask) + 1];
    for (uint32_t d = 1; d <= mask + 1; ++d)
        next[d] += next[d - 1];
    uint32_t begin[(1u << WIDEST) + 1];
    std::memcpy(begin, next, sizeof(uint32_t) * (mask + 2));
    for (size_t i = 0; i < m; ++i)
        spare[next[uint32_t(Packed(data[i]) >> low) & mask]++] = data[i];
    std::memcpy(static_cast<void*>(data), spare, m * sizeof(Record));
    for (uint32_t d = 0; d <= mask; ++d) {
        const size_t piece = begin[d + 1] - begin[d];
        if (piece > 1)
            SortRun(data + begin[d], spare + begin[d], piece);
    }
}

void MStlBulkTriangleInsert::Finish(MStlSurface* surface)
{
    if (m_finished)
        return;
    Flush();
    if (m_pending.GetCount() == 0) {
        m_backer.Stop();
        m_table.Release();
        m_keys.Release();
        m_finished = true;
        return;
    }
    m_backer.Stop();
    m_table.Release();
    // The fans of an empty list share one block, first written when the triangles are
    // linked: its fresh pages are backed meanwhile, while the positions are sorted and the
    // points made, instead of in the linking's page faults.
    MStlTriangle** fanBlock = nullptr;
    if (m_mesh.GetKeepFans() && m_mesh.GetPointContainer().GetCount() == 0) {
        size_t total = 0;
        for (uint32_t u : m_uses)
            total += u;
        fanBlock = m_mesh.AllocateFanBlock(total);
        m_backer.Start({{fanBlock, total * sizeof(MStlTriangle*)}});
    }
    {
        MLargeArray<Record> sorted;
        SortKeys(sorted);
        MakePoints(sorted, fanBlock);
        m_mesh.GetElementStores().Points().TrimReserve();
    }
    m_uses.Release();
    LinkTriangles(surface);
    // The block is the mesh's, to be dropped whenever: its backing ends here.
    m_backer.Stop();
    m_targets.Release();
    std::vector<bool>().swap(m_announce);
    m_finished = true;
}

void MStlBulkTriangleInsert::MakePoints(const MLargeArray<Record>& sorted, MStlTriangle** fanBlock)
{
    MStlPointContainer& c = m_mesh.GetPointContainer();
    const bool fans = m_mesh.GetKeepFans();
    const bool zFirst = c.IsZFirst();
    const size_t n = sorted.Size();
    m_targets.Resize(n);
    if (m_mesh.HasObservers(STL_EVENT_POINT_ADDED))
        m_announce.assign(n, false);
    auto keyOf = [zFirst, this](const Record& r) {
        constexpr uint32_t bias = 0x80000000u;
        const unsigned __int128 v = Packed(r);
        const int s1 = m_packBits[2], s0 = m_packBits[1] + m_packBits[2];
        auto field = [&v](int shift, int bits) {
            return uint32_t(v >> shift) & uint32_t((uint64_t(1) << bits) - 1);
        };
        const int32_t a = int32_t((field(s0, m_packBits[0]) + m_packLow[0]) ^ bias);
        const int32_t b = int32_t((field(s1, m_packBits[1]) + m_packLow[1]) ^ bias);
        const int32_t d = int32_t((field(0, m_packBits[2]) + m_packLow[2]) ^ bias);
        return zFirst ? Key{b, d, a} : Key{a, b, d};
    };
    MStlBaseProperties& properties = m_mesh.GetProperties();
    if (c.GetCount() == 0) {
        // An empty list takes the new nodes as one chain, in its order. Their fans share one
        // block, laid out in the order the points were met, which is the order the triangles
        // fill them in.
        if (fans) {
            MStlTriangle** block = fanBlock;
            for (size_t id = 0; id < n; ++id) {
                m_targets[id].fan = block;
                block += m_uses[id];
            }
        }
        m_mesh.GetElementStores().Points().ReserveAhead(uint32_t(n));
        MStlPointNode* head = nullptr;
        MStlPointNode* tail = nullptr;
        MStlBasePoints* owner = &m_mesh.GetPoints();
        for (size_t i = 0; i < n; ++i) {
            // The point numbers come in no order: their entries are fetched ahead.
            if (i + AHEAD < n) {
                __builtin_prefetch(&m_targets[sorted[i + AHEAD].id]);
                __builtin_prefetch(&m_uses[sorted[i + AHEAD].id]);
            }
            const Record& r = sorted[i];
            MStlPointNode* node = c.NewNode();
            MStlPoint& p = node->value;
            const Key k = keyOf(r);
            p.x = k.x;
            p.y = k.y;
            p.z = k.z;
            p.flags = uint8_t((p.flags & ~STL_POINT_LIST_BITS) | STL_POINT_FAN_CHANGED);
            p.owner = owner;
            Target& target = m_targets[r.id];
            const uint32_t uses = m_uses[r.id];
            p.fanCount = uses;
            if (fans) {
                p.fan = target.fan;
                p.fanCapacity = uses;
            }
            target.point = &p;
            if (!m_announce.empty())
                m_announce[r.id] = true;
            properties.Widen(k.x, k.y, k.z);
            if (tail)
                tail->next = node;
            else
                head = node;
            tail = node;
        }
        c.AdoptChain(head, tail, int32_t(n));
    } else {
        // Points already there are found as AddPoint finds them.
        for (const Record& r : sorted) {
            const Key k = keyOf(r);
            bool inserted = false;
            MStlPoint* p = m_mesh.InsertPoint(k.x, k.y, k.z, false, inserted);
            const uint32_t uses = m_uses[r.id];
            if (fans)
                m_mesh.ReserveFan(p, p->fanCount + uses);
            m_targets[r.id] = {p, fans ? p->fan + p->fanCount : nullptr};
            p->fanCount += uses;
            p->flags |= STL_POINT_FAN_CHANGED;
            if (!m_announce.empty())
                m_announce[r.id] = inserted;
        }
    }
    m_mesh.GetTracker(TrackGeometry).MarkChanged();
    m_mesh.GetTracker(TrackPoints).MarkChanged();
}

void MStlBulkTriangleInsert::LinkTriangles(MStlSurface* surface)
{
    if (!surface)
        surface = m_mesh.GetDefaultSurface();
    MStlTriangleList& list = surface->GetTriangles();
    MStlTriangleNodes& to = list.Nodes();
    MStlTriangleNodes& from = m_pending.Nodes();
    const bool tellPoints = !m_announce.empty();
    const bool tellTriangles = m_mesh.HasObservers(STL_EVENT_TRIANGLE_ADDED);
    MStlTriangleNode* node = from.head;
    from.head = from.tail = from.current = nullptr;
    from.count = 0;
    while (node) {
        MStlTriangleNode* next = node->next;
        MStlTriangle& t = node->value;
        for (MStlPoint*& corner : t.points) {
            const uint32_t id = CornerAsNumber(corner);
            Target& target = m_targets[id];
            corner = target.point;
            if (target.fan)
                *target.fan++ = &t;
            if (tellPoints && m_announce[id]) {
                m_announce[id] = false;
                MStlEventPoint record{target.point};
                m_mesh.Notify(STL_EVENT_POINT_ADDED, &record);
            }
        }
        to.LinkTail(node);
        t.attributes[1] &= uint8_t(~STL_TRI_LIST_BITS);
        t.owner = &list;
        if (tellTriangles) {
            MStlEventTriangle record{&t};
            m_mesh.Notify(STL_EVENT_TRIANGLE_ADDED, &record);
        }
        node = next;
    }
    m_mesh.GetTracker(TrackGeometry).MarkChanged();
    m_mesh.GetTracker(TrackTopology).MarkChanged();
    if (MStlFeatureItem* item = list.GetItem())
        item->GetTracker().MarkChanged();
}
