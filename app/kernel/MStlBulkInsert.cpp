/*
 * Adds many triangles to a mesh at once, merging equal corners through a hash table instead of
 * searching the point list for each corner. Add parks triangles in a pending list and batches
 * their corners; Flush turns the corners into point numbers. Finish sorts the distinct positions
 * into the point list's order, creates or finds the points, and then replaces the numbers by
 * pointers while moving the triangles to a surface. Until Finish has run, the corner pointers of a
 * pending triangle must not be followed. After it, Add takes nothing more.
 */
#include "kernel/MStlBulkInsert.h"
#include <algorithm>
#include <array>
#include <cstring>
#include "kernel/MStlBase.h"

namespace {

// Point numbers ride in the corner pointers until the points exist.
inline MStlPoint* NumberAsCorner(uint32_t id)
{
    // Number 0 becomes a null pointer, so a null corner in a pending triangle can mean the first
    // point rather than a missing one.
    return reinterpret_cast<MStlPoint*>(uintptr_t(id));
}
inline uint32_t CornerAsNumber(const MStlPoint* p)
{
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// The size stays a power of two, which the probe mask and ShiftFor rely on. For 1000 points, 1024
// slots allow 614 and are too few, so the result is 2048.
size_t TableSizeFor(uint64_t points)
{
    // Linear probing stays short below a load of 0.6.
    size_t size = 1024;
    while (size_t(double(size) * 0.6) < points)
        size *= 2;
    return size;
}

// The shift leaves the top bits of a 64-bit hash as the table index: 1024 slots need 10 bits, so
// the shift is 54.
int ShiftFor(size_t size)
{
    int bits = 0;
    while ((size_t(1) << bits) < size)
        ++bits;
    return 64 - bits;
}

} // namespace

MStlBulkTriangleInsert::MStlBulkTriangleInsert(MStlBase& mesh, int64_t expected) : m_mesh(mesh), m_pending(&mesh)
{
    // `expected` is a hint. Zero or a negative value skips the preallocation, and a low estimate
    // costs extra growth but loses nothing.
    const uint32_t n = uint32_t(std::clamp<int64_t>(expected, 0, INT32_MAX));
    if (n)
        m_mesh.PreallocateTriangles(n);
    // A closed mesh has about half as many points as triangles.
    m_keys.reserve(n / 2 + 16);
    m_uses.reserve(n / 2 + 16);
    // Zero marks a free slot, so entries hold the point number plus one.
    m_table.assign(TableSizeFor(n / 2), 0);
    m_shift = ShiftFor(m_table.size());
}

MStlBulkTriangleInsert::~MStlBulkTriangleInsert()
{
    // Unfinished slots forget their point numbers; the list gives them back to the store.
    for (MStlTriangle* t = m_pending.GetHead(); t; t = t->Next())
        t->points[0] = t->points[1] = t->points[2] = nullptr;
}

// The unsigned casts give negative coordinates a defined bit pattern, and the multiplications wrap
// on purpose. The index comes from the top bits, so the mixing has to carry differences upwards.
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
    // The arguments are the offsets of two corners in `c`. A triangle with two equal corners is
    // dropped with a null result, before a slot is taken.
    auto same = [c](int a, int b) { return c[a] == c[b] && c[a + 1] == c[b + 1] && c[a + 2] == c[b + 2]; };
    if (same(0, 3) || same(0, 6) || same(3, 6))
        return nullptr;
    MStlTriangle* t = m_mesh.GetElementStores().Triangles().TakeSlot();
    m_pending.LinkTail(t);
    if (normal)
        std::memcpy(t->normal, normal, sizeof t->normal);
    else
        CalculateStlNormal(c, c + 3, c + 6, t->normal);
    // Flushing before the three corners are stored keeps m_batched within BATCH.
    if (m_batched + 3 > BATCH)
        Flush();
    for (uint8_t k = 0; k < 3; ++k) {
        Corner& corner = m_batch[m_batched++];
        corner.t = t;
        corner.k = k;
        corner.key = {c[3 * k], c[3 * k + 1], c[3 * k + 2]};
        corner.hash = Hash(corner.key);
        // The slot can load while the batch fills, ready for Flush. This is a hint: if Grow
        // changes the table in between, Resolve works out the index again from the stored hash.
        __builtin_prefetch(&m_table[size_t(corner.hash >> m_shift)]);
    }
    return t;
}

void MStlBulkTriangleInsert::Flush()
{
    for (size_t i = 0; i < m_batched; ++i) {
        const Corner& corner = m_batch[i];
        corner.t->points[corner.k] = NumberAsCorner(Resolve(corner.key, corner.hash));
    }
    m_batched = 0;
}

// Returns the number of the position, giving out the next free one on first sight, and counts in
// m_uses how many corners use it. The probe ends because Grow keeps free slots in the table.
uint32_t MStlBulkTriangleInsert::Resolve(const Key& k, uint64_t hash)
{
    const size_t mask = m_table.size() - 1;
    for (size_t i = size_t(hash >> m_shift);; i = (i + 1) & mask) {
        const uint32_t e = m_table[i];
        if (e == 0) {
            const uint32_t id = uint32_t(m_keys.size());
            m_keys.push_back(k);
            m_uses.push_back(1);
            m_table[i] = id + 1;
            // With 1024 slots the limit is 614.4, so the 615th distinct position doubles the
            // table. The new entry is already stored and moves along.
            if (double(m_keys.size()) > double(m_table.size()) * 0.6)
                Grow();
            return id;
        }
        const Key& o = m_keys[e - 1];
        if (o.x == k.x && o.y == k.y && o.z == k.z) {
            ++m_uses[e - 1];
            return e - 1;
        }
    }
}

void MStlBulkTriangleInsert::Grow()
{
    std::vector<uint32_t> table(m_table.size() * 2, 0);
    m_shift = ShiftFor(table.size());
    const size_t mask = table.size() - 1;
    // Point numbers stay the same and just their slots move, so numbers already written into
    // corners remain valid. The keys are distinct, so the first free slot will do without a
    // comparison.
    for (uint32_t id = 0; id < m_keys.size(); ++id) {
        size_t i = size_t(Hash(m_keys[id]) >> m_shift);
        while (table[i])
            i = (i + 1) & mask;
        table[i] = id + 1;
    }
    m_table.swap(table);
}

void MStlBulkTriangleInsert::Finish(MStlSurface* surface)
{
    if (m_finished)
        return;
    Flush();
    // Swapping with an empty vector gives the memory back, which clear() would not. The table goes
    // before the points are made, to keep the peak low.
    std::vector<uint32_t>().swap(m_table);
    if (m_pending.GetCount() == 0) {
        m_finished = true;
        return;
    }
    std::vector<uint32_t> order;
    {
        // The distinct positions in the list's order: a radix sort of the three biased
        // coordinates (most significant first in the list's order), eleven bits a pass,
        // passes whose digit is the same everywhere left out.
        struct Record {
            uint32_t k[3];
            uint32_t id;
        };
        const size_t n = m_keys.size();
        const bool zFirst = m_mesh.GetPointContainer().IsZFirst();
        std::vector<Record> a(n), b(n);
        // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF and
        // 0 becomes 0x80000000.
        constexpr uint32_t bias = 0x80000000u;
        for (size_t i = 0; i < n; ++i) {
            const Key& k = m_keys[i];
            a[i] = zFirst ? Record{{uint32_t(k.z) ^ bias, uint32_t(k.x) ^ bias, uint32_t(k.y) ^ bias}, uint32_t(i)}
                          : Record{{uint32_t(k.x) ^ bias, uint32_t(k.y) ^ bias, uint32_t(k.z) ^ bias}, uint32_t(i)};
        }
        constexpr int DIGITS = 9;
        constexpr uint32_t RADIX = 2048;
        // Digit 0 is the lowest of the least significant coordinate, k[2]. Digit 4, for example,
        // is bits 11 to 21 of k[1], and digit 8 is the top ten bits of k[0].
        auto digit = [](const Record& r, int d) { return (r.k[2 - d / 3] >> ((d % 3) * 11)) & (RADIX - 1); };
        std::vector<std::array<uint32_t, RADIX>> counts(DIGITS);
        for (auto& c : counts)
            c.fill(0);
        // One pass counts all digits. Reordering the records does not change how often a digit
        // value occurs, so the counts hold for the later passes.
        for (const Record& r : a)
            for (int d = 0; d < DIGITS; ++d)
                ++counts[size_t(d)][digit(r, d)];
        for (int d = 0; d < DIGITS; ++d) {
            std::array<uint32_t, RADIX>& c = counts[size_t(d)];
            if (std::find(c.begin(), c.end(), uint32_t(n)) != c.end())
                continue;
            uint32_t sum = 0;
            // Counts become start positions: 2, 0, 3 turns into 0, 2, 2.
            for (uint32_t& v : c) {
                const uint32_t here = v;
                v = sum;
                sum += here;
            }
            // Records are placed in their present order, so equal digits keep the order of earlier
            // passes. The sort depends on that.
            for (const Record& r : a)
                b[c[digit(r, d)]++] = r;
            a.swap(b);
        }
        std::vector<Record>().swap(b);
        order.resize(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = a[i].id;
    }
    // MakePoints reads m_keys and m_uses and fills the targets that LinkTriangles needs, so this
    // order is fixed. Each array is released once its last reader is done.
    MakePoints(order);
    std::vector<uint32_t>().swap(order);
    std::vector<Key>().swap(m_keys);
    std::vector<uint32_t>().swap(m_uses);
    LinkTriangles(surface);
    std::vector<Target>().swap(m_targets);
    std::vector<bool>().swap(m_announce);
    m_finished = true;
}

void MStlBulkTriangleInsert::MakePoints(std::vector<uint32_t>& order)
{
    MStlPointContainer& c = m_mesh.GetPointContainer();
    const bool fans = m_mesh.GetKeepFans();
    const size_t n = order.size();
    // A target holds the point for a number and the place where its next fan entry goes; a null
    // place means no fan is written.
    m_targets.assign(n, Target{nullptr, nullptr});
    // Sized just when someone listens for new points; elsewhere an empty m_announce means no point
    // events.
    if (m_mesh.HasObservers(STL_EVENT_POINT_ADDED))
        m_announce.assign(n, false);
    MStlBaseProperties& properties = m_mesh.GetProperties();
    if (c.GetCount() == 0) {
        // An empty list takes the new nodes as one chain, in its order; their fans share one
        // block, laid out in the same order.
        size_t total = 0;
        for (uint32_t u : m_uses)
            total += u;
        MStlTriangle** block = fans ? m_mesh.AllocateFanBlock(total) : nullptr;
        m_mesh.GetElementStores().Points().Reserve(uint32_t(n));
        MStlPointNode* head = nullptr;
        MStlPointNode* tail = nullptr;
        MStlBasePoints* owner = &m_mesh.GetPoints();
        for (uint32_t id : order) {
            MStlPointNode* node = c.NewNode();
            MStlPoint& p = node->value;
            const Key& k = m_keys[id];
            p.x = k.x;
            p.y = k.y;
            p.z = k.z;
            p.flags = uint8_t((p.flags & ~STL_POINT_LIST_BITS) | STL_POINT_FAN_CHANGED);
            p.owner = owner;
            const uint32_t uses = m_uses[id];
            // The count is final here, while LinkTriangles writes the entries later. With uses of
            // 6, 4 and 5, the fans start at offsets 0, 6 and 10 of the block.
            p.fanCount = uses;
            if (block) {
                p.fan = block;
                p.fanCapacity = uses;
                block += uses;
            }
            m_targets[id] = {&p, p.fan};
            if (!m_announce.empty())
                m_announce[id] = true;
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
        for (uint32_t id : order) {
            const Key& k = m_keys[id];
            bool inserted = false;
            MStlPoint* p = m_mesh.InsertPoint(k.x, k.y, k.z, false, inserted);
            const uint32_t uses = m_uses[id];
            // Room is made first because the target keeps a raw pointer into the fan. That pointer
            // uses the old count: with 4 entries present and 2 new uses, entries 4 and 5 get
            // filled.
            if (fans)
                m_mesh.ReserveFan(p, p->fanCount + uses);
            m_targets[id] = {p, fans ? p->fan + p->fanCount : nullptr};
            p->fanCount += uses;
            p->flags |= STL_POINT_FAN_CHANGED;
            if (!m_announce.empty())
                m_announce[id] = inserted;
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
    // The pending list lets go of its nodes before they are relinked, so its destructor cannot
    // reach triangles that now belong to the surface.
    from.head = from.tail = from.current = nullptr;
    from.count = 0;
    while (node) {
        // Read first, because LinkTail puts the node into another chain.
        MStlTriangleNode* next = node->next;
        MStlTriangle& t = node->value;
        for (MStlPoint*& corner : t.points) {
            const uint32_t id = CornerAsNumber(corner);
            Target& target = m_targets[id];
            corner = target.point;
            // The place advances with each use, so a fan receives its new triangles in the order
            // they were added.
            if (target.fan)
                *target.fan++ = &t;
            if (tellPoints && m_announce[id]) {
                // Cleared at the first triangle that uses the point, so a point shared by six
                // triangles is announced once.
                m_announce[id] = false;
                MStlEventPoint record{target.point};
                m_mesh.Notify(STL_EVENT_POINT_ADDED, &record);
            }
        }
        to.LinkTail(node);
        t.attributes[1] &= uint8_t(~STL_TRI_LIST_BITS);
        t.owner = &list;
        // Sent after corners, fan entries and owner are set, so an observer sees this triangle
        // linked.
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
