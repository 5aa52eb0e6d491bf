/*
 * Keeps a flat triangulation in x-y whose triangles each carry a list of height records, one for
 * each layer lying over that triangle. Points are found by value through a hashed index, triangles
 * name points by number, and each point keeps a fan of the triangles that name it; an edge list is
 * built on demand and then kept in step. Mesh triangles come in through AddMeshTriangles, which
 * projects them, merges equal corners and files a record under the matching triangle. Removal
 * frees slots for reuse, and the compacting methods renumber, so held numbers go stale there. A
 * root field owns the grid, filters and pull vector that its child fields borrow by pointer. The
 * walks at the end collect the neighbours around one point.
 */
#include "kernel/field2d/M2dField.h"
#include <array>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include "common/MInternalUnits.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// Both steps, the xor with a shifted copy and the product with an odd number, can be undone, so
// two different inputs give two different results. The shifts carry high bits down to the low
// ones, which are what the table masks keep.
uint64_t FieldMix64(uint64_t v)
{
    v ^= v >> 30;
    v *= 0xBF58476D1CE4E5B9ull;
    v ^= v >> 27;
    v *= 0x94D049BB133111EBull;
    return v ^ (v >> 31);
}

// y and w are mixed on their own first, so that exchanging x and y changes the result. The outer
// mix matters for w of 0, where x and y hold the bits of doubles: round values differ in their
// high bits, and a product alone does not bring those down to the masked low ones.
uint64_t FieldValueHash(const M2dFieldPointValue& v)
{
    return FieldMix64(uint64_t(v.x) * 0x9E3779B97F4A7C15ull ^ FieldMix64(uint64_t(v.y) + uint64_t(v.w) * 31));
}

// The pair is packed without loss, so two edges can meet only after the mask is applied. (a, b)
// and (b, a) hash differently, which is why callers put the ends in order first.
uint64_t FieldEdgeHash(uint32_t a, uint32_t b)
{
    return FieldMix64((uint64_t(a) << 32) | b);
}

// Table sizes: a power of two at least twice the number of entries.
size_t FieldSlotCount(size_t entries)
{
    // Eight entries fit the starting 16 slots; nine need 18, so the loop runs once and gives 32.
    // The power of two lets callers mask instead of divide, and the empty half is what ends a
    // search for a missing key.
    size_t n = 16;
    while (n < entries * 2)
        n <<= 1;
    return n;
}

// The point index is let fill to three quarters: a side field written piece by piece
// holds many points that wait for their drop, and at half load the index stood at up to
// sixteen bytes a point beside them. A probe costs a slot read for each point it passes.
size_t FieldPointSlotCount(size_t entries)
{
    // Twelve entries fit 16 slots (48 against 48); thirteen give 48 against 52 and move on to 32.
    // A quarter of the slots stays empty at the least, so a probe meets an end.
    size_t n = 16;
    while (3 * n < 4 * entries)
        n <<= 1;
    return n;
}

// The same limit as the sizing above, asked of an existing table. A table without slots counts as
// full for one entry (0 against 4), so the first insertion builds it.
bool FieldPointIndexFull(size_t slots, size_t entries)
{
    return 3 * slots < 4 * entries;
}

int32_t FieldTenMillimetres()
{
    return int32_t(StdBase::MInternalUnits::Get() * 10);
}

} // namespace

// A strict order for sorting by stored form, not by place: w decides first, then the raw
// numerators, so 3 with w 1 comes before 1 with w 2 although it lies further along x.
bool FieldPointOrderLess(const M2dFieldPointValue& a, const M2dFieldPointValue& b)
{
    if (a.w != b.w)
        return a.w < b.w;
    if (a.w == 0) {
        // With w of 0 the fields hold the bits of doubles. Compared as integers, negative doubles
        // would come out in reverse, so they are turned back first.
        const double ax = std::bit_cast<double>(a.x), bx = std::bit_cast<double>(b.x);
        if (ax != bx)
            return ax < bx;
        return std::bit_cast<double>(a.y) < std::bit_cast<double>(b.y);
    }
    if (a.x != b.x)
        return a.x < b.x;
    return a.y < b.y;
}

// Orders by place, x before y, whatever form the two values are stored in. The edge list uses it
// to decide which end of an edge is its first.
bool FieldPointLess(const M2dFieldPointValue& a, const M2dFieldPointValue& b)
{
    const long double ax = a.X(), bx = b.X();
    if (ax != bx)
        return ax < bx;
    return a.Y() < b.Y();
}

// ---- Z records ----

M2dFieldZList& M2dFieldZList::operator=(const M2dFieldZList& o)
{
    // Assign copes with its own records, so the test only spares a needless copy of the block.
    if (this != &o)
        Assign(o.Records(), o.size());
    return *this;
}

namespace {

// The count shares 16 bits with the in-block flag, so each growth is checked here before a count
// is stored.
void FieldCheckRecordCount(uint32_t n)
{
    if (n > M2dFieldZList::kMaxRecords)
        throw std::length_error("too many layers over one field triangle");
}

} // namespace

void M2dFieldZList::Assign(const M2dFieldZData* records, uint32_t n)
{
    FieldCheckRecordCount(n);
    // Copied before the old block goes: the records may come from it. A copy takes no
    // more room than its records need.
    M2dFieldZData* many = nullptr;
    M2dFieldZData one;
    if (n > 1) {
        many = new M2dFieldZData[n];
        std::copy(records, records + n, many);
    } else if (n == 1) {
        one = records[0];
    }
    Release();
    if (n > 1) {
        m_block = {many, n};
        // The flag tells later calls to read m_block and not m_one, so it has to change together
        // with the block.
        m_count = uint16_t(n | kInBlock);
    } else {
        m_one = one;
        m_count = uint16_t(n);
    }
}

// Makes room for n records and leaves the list in a block, even when it held one in place; Insert
// counts on that. Room doubles: a record in place gives room for 2, a third record room for 4, a
// fifth room for 8. A block cut to 3 by Assign grows to 6.
void M2dFieldZList::Reserve(uint32_t n)
{
    FieldCheckRecordCount(n);
    if (InBlock() && m_block.capacity >= n)
        return;
    const uint32_t capacity = std::max(n, InBlock() ? 2 * m_block.capacity : 2u);
    M2dFieldZData* many = new M2dFieldZData[capacity];
    // The number and the records are read before Release, because size() and Records() still
    // describe the old place.
    const uint32_t count = size();
    std::copy(Records(), Records() + count, many);
    Release();
    m_block = {many, capacity};
    m_count = uint16_t(count | kInBlock);
}

// Keeps the records in ascending order of Sum() and returns the place taken. Among equal sums a
// new record goes behind, except a down-facing part record, which goes in front: with sums 10, 20,
// 20 another 20 lands at 3, or at 1 if it faces down.
uint32_t M2dFieldZList::Insert(const M2dFieldZData& r)
{
    const uint32_t count = size();
    if (count == 0 && !InBlock()) {
        // The common case: a triangle's first layer, held in place.
        m_one = r;
        m_count = 1;
        return 0;
    }
    const int64_t sum = r.Sum();
    const bool goesFirst = r.IsPartRecord() && r.facing == 0;
    uint32_t at = 0;
    while (at < count) {
        const int64_t s = (*this)[at].Sum();
        if (s > sum || (s == sum && goesFirst))
            break;
        ++at;
    }
    // r is copied first: it may be one of this list's records, which the growth moves.
    const M2dFieldZData added = r;
    Reserve(count + 1);
    // After Reserve the records stand in a block in every case, so m_block can be used without
    // asking InBlock(). Pointers taken before the call may be stale.
    M2dFieldZData* records = m_block.records;
    std::move_backward(records + at, records + count, records + count + 1);
    records[at] = added;
    // Raises the count and leaves the flag standing, since Reserve has already checked the new
    // number against the limit.
    ++m_count;
    return at;
}

void M2dFieldZList::InsertAll(const M2dFieldZData* records, uint32_t n)
{
    // A list already holding records may have had heights changed since they were put in
    // order; Insert's scan is what defines the result there.
    if (size() > 0 || n < 2) {
        for (uint32_t k = 0; k < n; ++k)
            Insert(records[k]);
        return;
    }
    FieldCheckRecordCount(n);
    // Among records of one sum, each down-facing part record lands in front of all
    // inserted before it and every other behind them: in front the former latest first,
    // then the latter in turn.
    struct Key {
        int64_t sum;
        int64_t turn; // negative for a record that goes first
    };
    std::vector<Key> keys(n);
    for (uint32_t k = 0; k < n; ++k) {
        const bool goesFirst = records[k].IsPartRecord() && records[k].facing == 0;
        // With four records of one sum, where 0 and 2 face down, the turns are -1, 1, -3 and 3,
        // which sorts to 2, 0, 1, 3, just as single insertions would. The extra -1 keeps record 0
        // negative, since -0 would not be told from 0.
        keys[k] = {records[k].Sum(), goesFirst ? -int64_t(k) - 1 : int64_t(k)};
    }
    // No two turns are equal, so the order is fully decided and an unstable sort gives one result.
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return a.sum != b.sum ? a.sum < b.sum : a.turn < b.turn; });
    auto many = std::make_unique<M2dFieldZData[]>(n);
    for (uint32_t k = 0; k < n; ++k)
        many[k] = records[keys[k].turn < 0 ? -keys[k].turn - 1 : keys[k].turn];
    // The new array is complete before the old block goes, and the list takes it over at its exact
    // size; the next Insert therefore allocates.
    Release(); // an empty list may still hold a block
    m_block = {many.release(), n};
    m_count = uint16_t(n | kInBlock);
}

// Takes out record k and closes the gap, keeping the order of the rest. A number past the end is
// ignored.
void M2dFieldZList::Remove(uint32_t k)
{
    const uint32_t count = size();
    if (k >= count)
        return;
    if (!InBlock()) {
        // Reset to a default record, so that no source pointer stays behind in an empty list.
        m_one = M2dFieldZData{};
        m_count = 0;
        return;
    }
    if (count == 1) {
        // An emptied list gives its block back: most emptied triangles go.
        Release();
        m_one = M2dFieldZData{};
        m_count = 0;
        return;
    }
    // The block stays down to one record, so that a list going between one and two
    // records does not allocate each time.
    M2dFieldZData* records = m_block.records;
    std::move(records + k + 1, records + count, records + k);
    --m_count;
}

// Puts the list back in ascending sum order in place, at a cost that grows with the square of its
// length. On equal sums a later down-facing part record is swapped to the front, so A, D1, D2 with
// both D facing down becomes D2, D1, A.
void M2dFieldZList::Sort()
{
    const uint32_t count = size();
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = i + 1; j < count; ++j) {
            M2dFieldZData& a = (*this)[i];
            M2dFieldZData& b = (*this)[j];
            const int64_t si = a.Sum(), sj = b.Sum();
            if (sj < si || (sj == si && b.IsPartRecord() && b.facing == 0))
                std::swap(a, b);
        }
}

void M2dFieldZList::Clear()
{
    // With a count of 0 the pointer is not read; the block is given back and the record in place
    // is reset.
    Assign(nullptr, 0);
}

// ---- life ----

M2dField::M2dField(M2dField* parent, int32_t kind) : m_parent(parent), m_kind(kind)
{
    // A child borrows the shared objects by plain pointer and so must not outlive the root that
    // owns them. The mesh pointer is copied once, here: a mesh attached to the parent later does
    // not reach a child already made.
    if (parent) {
        m_mesh = parent->m_mesh;
        m_grid = parent->m_grid;
        m_filters = parent->m_filters;
        m_pull = parent->m_pull;
    } else
        MakeRootShared();
}

// Gives a root fresh shared objects at their default settings and points the working pointers at
// them. Children still holding the former objects would be left with dangling pointers, so
// ReleaseData drops the children before calling this. The pull vector starts as three zeros.
void M2dField::MakeRootShared()
{
    m_ownGrid = std::make_unique<M2dFieldGrid>();
    m_box = std::make_unique<M2dFieldBox>();
    m_box->tolerance = int32_t(StdBase::MInternalUnits::Get() * 0.1);
    m_ownFilters = std::make_unique<M2dFieldFilters>();
    m_ownFilters->angle = float(0.1 * StdBase::MInternalUnits::Get());
    m_ownFilters->distance = 1.0f;
    m_ownPull = std::make_unique<double[]>(3);
    m_grid = m_ownGrid.get();
    m_filters = m_ownFilters.get();
    m_pull = m_ownPull.get();
}

// Copies the triangulation with its numbering, so the copied border's point numbers still fit.
// Child fields, surface lists, the work side and the generated mesh are not copied, and the
// attached mesh is shared by pointer.
M2dField::M2dField(const M2dField& o)
    : m_slots(o.m_slots), m_edgeSlots(o.m_edgeSlots), m_points(o.m_points), m_triangles(o.m_triangles),
      m_freeTriangles(o.m_freeTriangles), m_newTriangles(o.m_newTriangles), m_edges(o.m_edges),
      m_triangleEdges(o.m_triangleEdges), m_hasEdges(o.m_hasEdges), m_walkLimit(o.m_walkLimit),
      m_unorderedFans(o.m_unorderedFans), m_fanSlots(o.m_fanSlots), m_mesh(o.m_mesh), m_parent(o.m_parent),
      m_kind(o.m_kind), m_rebuildOption(o.m_rebuildOption), m_autoFill(o.m_autoFill), m_modified(o.m_modified),
      m_undercutArea(o.m_undercutArea), m_nodeSpacing(o.m_nodeSpacing)
{
    // A copied root gets its own shared objects, so changing the filters or the pull of one leaves
    // the other as it was.
    if (o.m_ownGrid) {
        m_ownGrid = std::make_unique<M2dFieldGrid>(*o.m_ownGrid);
        m_ownFilters = std::make_unique<M2dFieldFilters>(*o.m_ownFilters);
        m_ownPull = std::make_unique<double[]>(3);
        std::copy(o.m_pull, o.m_pull + 3, m_ownPull.get());
        m_grid = m_ownGrid.get();
        m_filters = m_ownFilters.get();
        m_pull = m_ownPull.get();
    } else {
        // A copied child goes on borrowing from the same root and is bound to that root's lifetime
        // like the field it came from.
        m_grid = o.m_grid;
        m_filters = o.m_filters;
        m_pull = o.m_pull;
    }
    if (o.m_box)
        m_box = std::make_unique<M2dFieldBox>(*o.m_box);
    m_border.CopyFrom(o.m_border);
}

// Made at first use. Code that merely wants to know whether there are parting surfaces tests the
// pointer instead, so that asking does not create the list.
MtlPartingSurfaceList& M2dField::PartingSurfaces()
{
    if (!m_partingSurfaces)
        m_partingSurfaces = std::make_unique<MtlPartingSurfaceList>(this);
    return *m_partingSurfaces;
}

MtlPartingSurface& M2dField::RootWorkSurface()
{
    return RootPartingSurfaces().WorkSurface();
}

MtlSinglePartingSurfaceList& M2dField::SingleSurfaces()
{
    if (!m_singleSurfaces)
        m_singleSurfaces = std::make_unique<MtlSinglePartingSurfaceList>(this);
    return *m_singleSurfaces;
}

MtlSinglePartingSurface& M2dField::WorkSide()
{
    if (!m_workSide)
        m_workSide = std::make_unique<MtlSinglePartingSurface>(this);
    return *m_workSide;
}

// The generated mesh is held by a plain pointer with an ownership flag, so it is deleted by hand;
// the other parts go with their smart pointers.
M2dField::~M2dField()
{
    if (m_generatedOwned)
        delete m_generated;
}

// Takes the field back to an empty state with default settings. The parting surfaces go before the
// child fields, and the children before the shared objects they borrow.
void M2dField::ReleaseData()
{
    m_partingSurfaces.reset(); // its surfaces name sides of the child fields
    m_undercut.reset();
    m_lower.reset();
    m_upper.reset();
    m_drafted.reset();
    m_undercutArea = 0;
    ClearTriangulation();
    m_singleSurfaces.reset();
    m_workSide.reset();
    m_nodeSpacing = 0;
    m_modified = false;
    m_autoFill = true;
    m_rebuildOption = 1;
    // A child keeps its mesh and its borrowed pointers, which belong to the root; a root starts
    // over with a new grid, box, filters and pull and has no mesh.
    if (!m_parent) {
        MakeRootShared();
        m_mesh = nullptr;
    }
}

// Exchanges the triangulations, child fields, surface lists and shared objects of two fields
// without copying them. The border, work side, attached mesh, generated mesh and node spacing stay
// with their field.
void M2dField::SwapSavedState(M2dField& other)
{
    if (&other == this)
        return;
    // Tested before anything is exchanged, so a refused swap leaves both fields as they were.
    if (other.m_kind != m_kind || other.m_parent != m_parent)
        throw std::invalid_argument("saved states swap only between fields of one kind and parent");
    using std::swap;
    swap(m_slots, other.m_slots);
    swap(m_edgeSlots, other.m_edgeSlots);
    swap(m_points, other.m_points);
    swap(m_triangles, other.m_triangles);
    swap(m_freeTriangles, other.m_freeTriangles);
    swap(m_newTriangles, other.m_newTriangles);
    swap(m_edges, other.m_edges);
    swap(m_triangleEdges, other.m_triangleEdges);
    swap(m_hasEdges, other.m_hasEdges);
    swap(m_unorderedFans, other.m_unorderedFans);
    swap(m_fanSlots, other.m_fanSlots);
    swap(m_undercut, other.m_undercut);
    swap(m_lower, other.m_lower);
    swap(m_upper, other.m_upper);
    swap(m_drafted, other.m_drafted);
    // The children share these with their root: they travel together.
    swap(m_box, other.m_box);
    // Swapping the owners moves no object in memory, so the plain pointers held by the children
    // stay valid. This field's own plain pointers have to be swapped along with them.
    swap(m_ownGrid, other.m_ownGrid);
    swap(m_ownFilters, other.m_ownFilters);
    swap(m_ownPull, other.m_ownPull);
    swap(m_grid, other.m_grid);
    swap(m_filters, other.m_filters);
    swap(m_pull, other.m_pull);
    swap(m_modified, other.m_modified);
    swap(m_singleSurfaces, other.m_singleSurfaces);
    swap(m_partingSurfaces, other.m_partingSurfaces);
    // The lists have just changed places, so a second exchange of the mode gives it back: each
    // field keeps the pair mode it had.
    if (m_partingSurfaces && other.m_partingSurfaces)
        swap(m_partingSurfaces->pairMode, other.m_partingSurfaces->pairMode);
    ClaimBackLinks();
    other.ClaimBackLinks();
}

// Points the children and surface lists at the field that now holds them. After a swap they still
// name the other field, and a walk up to the root would end in the wrong tree.
void M2dField::ClaimBackLinks()
{
    // Drafted fields hang under the root, like the half-fields that hold them.
    M2dField* parentOfChildren = m_parent ? m_parent : this;
    for (M2dField* child : {m_undercut.get(), m_lower.get(), m_upper.get(), m_drafted.get()})
        if (child) {
            child->m_parent = parentOfChildren;
            if (child->m_drafted)
                child->m_drafted->m_parent = parentOfChildren;
        }
    if (m_singleSurfaces)
        m_singleSurfaces->SetOwner(this);
    if (m_partingSurfaces)
        m_partingSurfaces->SetField(this);
}

// Empties the triangulation and what names its parts by number: fans, border, point index, edges.
// Lists emptied with clear() may keep their memory for the next filling; FreeTriangulation gives
// it back.
void M2dField::ClearTriangulation()
{
    FreeEdgeList();
    if (m_generatedOwned)
        delete m_generated;
    m_generated = nullptr;
    m_generatedOwned = false;
    m_triangles.clear();
    m_freeTriangles.clear();
    m_newTriangles.clear();
    m_fanSlots.clear();
    m_points.clear();
    m_slots.clear();
    m_border.DeleteAllContours();
    m_edges.clear();
    m_edgeSlots.clear();
}

void M2dField::FreeTriangulation()
{
    ClearTriangulation();
    m_triangles.Release();
    // clear() leaves a vector's capacity alone; swapping with an empty temporary frees it.
    std::vector<uint32_t>().swap(m_freeTriangles);
    m_newTriangles.Release();
    std::vector<std::array<uint32_t, 3>>().swap(m_fanSlots);
    m_points.Release();
    std::vector<uint32_t>().swap(m_slots);
}

// ---- points ----

uint32_t M2dField::NewPoint(const M2dFieldPointValue& v)
{
    // Numbers stop short of NONE, which has to stay free as the mark for no point.
    if (m_points.size() >= NONE - 1)
        throw std::length_error("too many field points");
    M2dFieldPoint p;
    p.numeratorX = v.x;
    p.numeratorY = v.y;
    p.denominator = v.w;
    // The point is not yet in the index: the caller writes its number into the slot its search
    // ended at.
    m_points.push_back(std::move(p));
    return uint32_t(m_points.size() - 1);
}

// A slot holds the point's number alone: with the top of its hash beside it, the index of a
// field of many points was a tenth of the division's memory. A probe past another point
// reads that point's value; at most half the slots are taken, so a search reads few.
namespace {

// Cannot be mistaken for a point, since NewPoint throws before a number gets this high.
constexpr uint32_t FIELD_EMPTY_SLOT = ~uint32_t(0);

} // namespace

// Fills a new index from the point list. The room is the total number of points to allow for, not
// the number to be added, and a smaller value than the present count has no effect. Equal values
// are not looked for here; the list is taken to hold each value once.
void M2dField::RebuildPointIndex(size_t room) const
{
    m_slots.assign(FieldPointSlotCount(std::max(m_points.size(), room)), FIELD_EMPTY_SLOT);
    const size_t mask = m_slots.size() - 1;
    for (uint32_t i = 0; i < m_points.size(); ++i) {
        // On a taken slot the next one is tried, wrapping round at the end through the mask.
        size_t s = FieldValueHash(m_points[i].Value()) & mask;
        while (m_slots[s] != FIELD_EMPTY_SLOT)
            s = (s + 1) & mask;
        m_slots[s] = i;
    }
}

// Frees memory without losing anything: the next search or insertion finds no slots and builds the
// index again.
void M2dField::FreePointIndex()
{
    std::vector<uint32_t>().swap(m_slots);
}

// Returns the number of the point with this value, or NONE. Though const, it may fill the index on
// its first call, so it is not a plain read of the field.
uint32_t M2dField::FindPointValue(const M2dFieldPointValue& v) const
{
    if (m_points.empty())
        return NONE;
    if (m_slots.empty())
        RebuildPointIndex();
    const size_t mask = m_slots.size() - 1;
    // The loop has no bound of its own; it ends because the load limit leaves empty slots.
    for (size_t s = FieldValueHash(v) & mask;; s = (s + 1) & mask) {
        const uint32_t i = m_slots[s];
        if (i == FIELD_EMPTY_SLOT)
            return NONE;
        if (m_points[i].Value() == v)
            return i;
    }
}

// A hint to the processor, of use when several values are known before they are looked up. It
// changes no state and does nothing while there is no index.
void M2dField::PrefetchPointValue(const M2dFieldPointValue& v) const
{
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[FieldValueHash(v) & (m_slots.size() - 1)]);
}

// Returns the point with this value, adding it if there is none, so a value gets one number
// however often it is added. New points thus enter here, which keeps list and index in step.
uint32_t M2dField::FindOrAddPointValue(const M2dFieldPointValue& v, bool* inserted)
{
    if (v.w < 0)
        throw std::invalid_argument("field point with a negative weight");
    // Growth comes before the search, because the slot found below would mean nothing in a larger
    // table. With 16 slots the 13th point brings it on: 48 against 52, giving 32 slots.
    if (FieldPointIndexFull(m_slots.size(), m_points.size() + 1))
        RebuildPointIndex(m_points.size() + 1);
    const size_t mask = m_slots.size() - 1;
    size_t s = FieldValueHash(v) & mask;
    for (;; s = (s + 1) & mask) {
        const uint32_t i = m_slots[s];
        if (i == FIELD_EMPTY_SLOT)
            break;
        if (m_points[i].Value() == v) {
            if (inserted)
                *inserted = false;
            return i;
        }
    }
    // The slot is written after the point exists, so if NewPoint throws, the index names no
    // missing point.
    const uint32_t i = NewPoint(v);
    m_slots[s] = i;
    if (inserted)
        *inserted = true;
    return i;
}

// Class and height are set for a new point alone. If the place is already taken, its point keeps
// what it has and the arguments are dropped.
uint32_t M2dField::AddPoint(double x, double y, int pointClass, int32_t height)
{
    bool added = false;
    const uint32_t i = FindOrAddPointValue(M2dFieldPointValue::Double(x, y), &added);
    if (added) {
        m_points[i].SetClass(pointClass);
        m_points[i].SetPayload(FIELD_PAYLOAD_HEIGHT, height);
    }
    return i;
}

uint32_t M2dField::FindOrAddPoint(int32_t x, int32_t y, int pointClass, int32_t height, bool* inserted)
{
    bool added = false;
    const uint32_t i = FindOrAddPointValue(M2dFieldPointValue::Integral(x, y), &added);
    // As in AddPoint, an existing point keeps its class and height; the inserted flag tells the
    // caller which of the two happened.
    if (added) {
        m_points[i].SetClass(pointClass);
        m_points[i].SetPayload(FIELD_PAYLOAD_HEIGHT, height);
    }
    if (inserted)
        *inserted = added;
    return i;
}

uint32_t M2dField::FindPoint(int32_t x, int32_t y) const
{
    return FindPointValue(M2dFieldPointValue::Integral(x, y));
}

// Returns point numbers sorted by value and leaves the list as it is. Apart from values that
// compare equal, the order does not depend on the order in which the points were added.
std::vector<uint32_t> M2dField::SortedPoints() const
{
    std::vector<uint32_t> order(m_points.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [this](uint32_t a, uint32_t b) { return FieldPointOrderLess(m_points[a].Value(), m_points[b].Value()); });
    return order;
}

// ---- triangles ----

void M2dField::LinkTriangle(uint32_t t)
{
    // Grown by half as much again, so adding triangles one by one does not copy the table each
    // time.
    if (m_unorderedFans && m_fanSlots.size() < m_triangles.size())
        m_fanSlots.resize(m_triangles.size() + m_triangles.size() / 2 + 16);
    const uint32_t* corners = m_triangles[t].corners;
    for (int i = 0; i < 3; ++i) {
        M2dFieldFan& fan = m_points[corners[i]].triangles;
        // Most fans of a mesh hold six or fewer and stay in place; a larger one gets room
        // for eight more at a time. Past 64 the room doubles, or a fan of thousands would
        // be copied every eight triangles.
        if (fan.size() == fan.capacity())
            fan.reserve(fan.size() < 64 ? fan.size() + 8 : fan.size() * 2);
        // The size before the append is the place the triangle is about to get.
        if (m_unorderedFans)
            m_fanSlots[t][i] = uint32_t(fan.size());
        fan.push_back(t);
    }
}

// Takes the triangle out of the fans of its corners. The corners are read from the triangle, so
// this has to run before they are cleared or changed.
void M2dField::UnlinkTriangle(uint32_t t)
{
    const uint32_t* corners = m_triangles[t].corners;
    for (int i = 0; i < 3; ++i) {
        const uint32_t c = corners[i];
        M2dFieldFan& fan = m_points[c].triangles;
        if (m_unorderedFans) {
            // The last triangle takes the place; the slot kept at linking finds it at once
            // (a stale slot, after a renumbering, falls back to a search).
            size_t at = t < m_fanSlots.size() ? m_fanSlots[t][i] : fan.size();
            if (at >= fan.size() || fan[at] != t) {
                at = fan.size();
                while (at > 0 && fan[at - 1] != t)
                    --at;
                if (at == 0)
                    continue;
                --at;
            }
            // With a fan of 4, 7, 9, unlinking 4 moves 9 to the front and gives 9, 7; the slot
            // kept for 9 at this corner then becomes 0. If the triangle is itself the last, it is
            // just popped.
            const uint32_t moved = fan.back();
            fan[at] = moved;
            fan.pop_back();
            fan.GiveBackRoom();
            if (moved != t && moved < m_fanSlots.size())
                for (int j = 0; j < 3; ++j)
                    if (m_triangles[moved].corners[j] == c)
                        m_fanSlots[moved][j] = uint32_t(at);
            continue;
        }
        // From both ends at once: a fan taken apart in either order (the last triangle
        // first, or the lent ones handed back as they were lent) costs little per step;
        // from the back alone, a wide fan emptied from its front cost its whole length
        // each time. A triangle is in a fan once, so the place is the same either way.
        for (size_t front = 0, back = fan.size(); front < back;) {
            if (fan[front] == t) {
                fan.erase(fan.begin() + ptrdiff_t(front));
                break;
            }
            if (fan[--back] == t) {
                fan.erase(fan.begin() + ptrdiff_t(back));
                break;
            }
            ++front;
        }
        fan.GiveBackRoom();
    }
}

// Chooses between fans that keep their order and fans whose removals cost the same at any width.
// Switching on records each triangle's present place; switching off does not bring back an order
// already lost.
void M2dField::SetUnorderedFans(bool unordered)
{
    m_unorderedFans = unordered;
    m_fanSlots.clear();
    if (!unordered)
        return;
    m_fanSlots.resize(m_triangles.size());
    for (uint32_t p = 0; p < m_points.size(); ++p) {
        const M2dFieldFan& fan = m_points[p].triangles;
        for (uint32_t at = 0; at < fan.size(); ++at)
            for (int j = 0; j < 3; ++j)
                if (m_triangles[fan[at]].corners[j] == p)
                    m_fanSlots[fan[at]][j] = at;
    }
}

uint32_t M2dField::AppendTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t t;
    // The slot freed last is used first. A triangle number kept across a removal may therefore
    // name another triangle later.
    if (!m_freeTriangles.empty()) {
        t = m_freeTriangles.back();
        m_freeTriangles.pop_back();
        m_triangles[t] = M2dFieldTriangle{};
    } else {
        if (m_triangles.size() >= NONE - 1)
            throw std::length_error("too many field triangles");
        t = uint32_t(m_triangles.size());
        m_triangles.push_back(M2dFieldTriangle{});
    }
    M2dFieldTriangle& tri = m_triangles[t];
    tri.corners[0] = a;
    tri.corners[1] = b;
    tri.corners[2] = c;
    // Linking and the edge list both read the corners, so they come after these are set.
    LinkTriangle(t);
    if (m_hasEdges)
        AddTriangleToEdges(t);
    return t;
}

uint32_t M2dField::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    // AppendTriangle uses the corners as indices unchecked, so numbers from outside are tested
    // here. Equal corners are let through, unlike in GetOrCreateTriangle.
    for (const uint32_t i : {a, b, c})
        if (i >= m_points.size())
            throw std::out_of_range("field triangle corner out of range");
    return AppendTriangle(a, b, c);
}

// Finds a triangle by its corners in turning order, from whichever corner it starts: a, b, c
// matches a stored b, c, a but not a, c, b. Removed triangles have left their fans and need no
// test.
bool M2dField::HasTriangle(uint32_t a, uint32_t b, uint32_t c) const
{
    if (a >= m_points.size() || b >= m_points.size() || c >= m_points.size())
        return false;
    // The smallest fan of the three is enough: every such triangle is in all three.
    const M2dFieldFan* fan = &m_points[a].triangles;
    if (m_points[b].triangles.size() < fan->size())
        fan = &m_points[b].triangles;
    if (m_points[c].triangles.size() < fan->size())
        fan = &m_points[c].triangles;
    for (const uint32_t t : *fan) {
        const uint32_t* k = m_triangles[t].corners;
        for (int r = 0; r < 3; ++r)
            if (k[r] == a && k[(r + 1) % 3] == b && k[(r + 2) % 3] == c)
                return true;
    }
    return false;
}

uint32_t M2dField::GetOrCreateTriangle(uint32_t a, uint32_t b, uint32_t c, bool searchExisting)
{
    // Two equal corners enclose no area, so nothing is made and NONE tells the caller.
    if (a == b || b == c || a == c)
        return NONE;
    for (const uint32_t i : {a, b, c})
        if (i >= m_points.size())
            throw std::out_of_range("field triangle corner out of range");
    if (!searchExisting)
        return AppendTriangle(a, b, c);
    // If a is not among the corners, r falls to 2 and the first comparison fails, so no separate
    // test is needed.
    const auto matches = [&](uint32_t t) {
        const uint32_t* k = m_triangles[t].corners;
        const int r = k[0] == a ? 0 : k[1] == a ? 1 : 2;
        return k[r] == a && k[(r + 1) % 3] == b && k[(r + 2) % 3] == c;
    };
    // Looked for in the smallest of the three fans: a corner with a wide fan (a block's
    // corner under a part's long edge) would otherwise be scanned whole for each triangle
    // added there. Should the field hold the triangle twice, the one first in `a`'s fan
    // is the one meant.
    const M2dFieldFan* fan = &m_points[a].triangles;
    if (m_points[b].triangles.size() < fan->size())
        fan = &m_points[b].triangles;
    if (m_points[c].triangles.size() < fan->size())
        fan = &m_points[c].triangles;
    // In `a`'s own fan the first match is the answer; in another fan a second match is
    // enough to send the search to `a`'s.
    const bool own = fan == &m_points[a].triangles;
    uint32_t found = NONE;
    bool twice = false;
    for (const uint32_t t : *fan)
        if (matches(t)) {
            if (own)
                return t;
            if (found != NONE) {
                twice = true;
                break;
            }
            found = t;
        }
    if (twice)
        for (const uint32_t t : m_points[a].triangles)
            if (matches(t))
                return t;
    return found != NONE ? found : AppendTriangle(a, b, c);
}

// Files a record whose heights are given in the order of the points array, turned into the
// triangle's own corner order. With corners 7, 9, 4 and points 4, 7, 9 at heights 10, 20, 30, the
// heights are stored as 20, 30, 10.
void M2dField::InsertRecord(uint32_t t, const uint32_t points[3], M2dFieldZData record)
{
    M2dFieldTriangle& T = m_triangles[t];
    // The heights are read from a copy, since the loop overwrites those in the record as it goes.
    const M2dFieldZData given = record;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            if (T.corners[k] == points[j])
                record.z[k] = given.z[j];
    T.zdata.Insert(record);
}

void M2dField::RemoveTriangle(uint32_t t)
{
    // Skipping a removed triangle keeps its slot from entering the free list twice, which would
    // hand one number to two triangles.
    if (t >= m_triangles.size() || m_triangles[t].IsRemoved())
        return;
    // The corners are cleared in ReleaseTriangle, so the fans have to be seen to first. The points
    // stay, even with an empty fan, until RemoveUnusedPoints.
    UnlinkTriangle(t);
    ReleaseTriangle(t);
}

void M2dField::RemoveTriangles(const std::vector<uint32_t>& triangles)
{
    if (m_unorderedFans) {
        for (const uint32_t t : triangles)
            RemoveTriangle(t);
        return;
    }
    // Each fan loses its removed triangles in one pass at the end, the rest in their
    // order: one at a time, a wide fan emptied from its front moved all the rest each time.
    std::vector<uint8_t> gone(m_triangles.size(), 0);
    std::vector<uint32_t> points;
    for (const uint32_t t : triangles) {
        if (t >= m_triangles.size() || m_triangles[t].IsRemoved())
            continue;
        gone[t] = 1;
        // The corners are noted before ReleaseTriangle wipes them. A number listed twice is
        // skipped the second time, because by then the triangle counts as removed.
        points.insert(points.end(), m_triangles[t].corners, m_triangles[t].corners + 3);
        ReleaseTriangle(t);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (const uint32_t p : points) {
        M2dFieldFan& fan = m_points[p].triangles;
        fan.EraseIf([&gone](uint32_t t) { return gone[t] != 0; });
        fan.GiveBackRoom();
    }
}

// Ends a triangle's life except for its fans, which are the caller's task. The edges go first, as
// they are found by the corners cleared below.
void M2dField::ReleaseTriangle(uint32_t t)
{
    if (m_hasEdges)
        RemoveTriangleFromEdges(t);
    // A side's triangle lent to the field goes back to the side.
    const M2dFieldZList& z = m_triangles[t].zdata;
    // The origin says what the source pointer is: 2 stands for a side and 0 for a mesh triangle,
    // so the cast below depends on this test. The side has to be alive still.
    if (z.size() == 1 && z[0].origin == 2 && z[0].source) {
        M2dFieldTriangle back = m_triangles[t];
        static_cast<MtlSinglePartingSurface*>(z[0].source)->Triangles().push_back(std::move(back));
    }
    m_triangles[t] = M2dFieldTriangle{};
    // An empty first corner is the sign of a removed slot, which stays in the list until it is
    // reused or compacted.
    m_triangles[t].corners[0] = NONE;
    m_freeTriangles.push_back(t);
}

uint32_t M2dField::AddMeshTriangle(MStlTriangle* t, bool searchExisting)
{
    return AddMeshTriangleWith(t, searchExisting, nullptr);
}

// Projects a mesh triangle to x-y and files its heights as a layer; the result is the field
// triangle, or NONE for a missing corner or a vertical triangle. Filing the same mesh triangle
// twice gives two records.
uint32_t M2dField::AddMeshTriangleWith(MStlTriangle* t, bool searchExisting, MeshPointCache* cache)
{
    if (!t || !t->points[0] || !t->points[1] || !t->points[2])
        return NONE;
    const MStlPoint* v[3] = {t->points[0], t->points[1], t->points[2]};
    // The exact turning of the projection: a vertical triangle has none and never enters
    // a field; one that turns clockwise in x-y faces down.
    const int64_t cross = (int64_t(v[1]->x) - v[0]->x) * (int64_t(v[2]->y) - v[0]->y) -
                          (int64_t(v[1]->y) - v[0]->y) * (int64_t(v[2]->x) - v[0]->x);
    if (cross == 0)
        return NONE;
    const bool facesUp = cross > 0;
    // Field triangles are kept clockwise in x-y. For (0,0), (10,0), (0,10) the cross is 100, so it
    // faces up and the first two corners change places. An upper and a lower layer over the same
    // three points thus share one triangle and differ in facing.
    if (facesUp)
        std::swap(v[0], v[1]);
    uint32_t p[3];
    for (int k = 0; k < 3; ++k) {
        if (!cache) {
            p[k] = FindOrAddPointValue(M2dFieldPointValue::Integral(v[k]->x, v[k]->y));
            continue;
        }
        // A mesh point comes back with each of its triangles, mostly soon: the point it
        // became is remembered by its address, which spares the index look-up.
        auto& slot = (*cache)[(reinterpret_cast<uintptr_t>(v[k]) >> 4) & (cache->size() - 1)];
        // A clash of two addresses just overwrites the entry, so a stale number is not returned
        // for another point. The mask needs a cache size that is a power of two, and the cache
        // holds no longer than the point numbers do.
        if (slot.first != v[k]) {
            slot.first = v[k];
            slot.second = FindOrAddPointValue(M2dFieldPointValue::Integral(v[k]->x, v[k]->y));
        }
        p[k] = slot.second;
    }
    const uint32_t f = GetOrCreateTriangle(p[0], p[1], p[2], searchExisting);
    if (f == NONE)
        return NONE;
    M2dFieldZData r;
    for (int k = 0; k < 3; ++k)
        r.z[k] = v[k]->z;
    // The turning is lost once the corners are put in one order, so the record has to carry it.
    r.facing = facesUp ? 1 : 0;
    r.origin = 0;
    r.source = t;
    // An existing triangle on these corners may start at another of them.
    InsertRecord(f, p, r);
    return f;
}

// Stores the mesh triangle with its corners in mesh order: no turning test, no search for an equal
// triangle, and vertical ones are kept too. The triangle is new, so the heights already match its
// corners and need no reordering.
uint32_t M2dField::AddMeshTriangleAsIs(MStlTriangle* t)
{
    if (!t || !t->points[0] || !t->points[1] || !t->points[2])
        return NONE;
    uint32_t p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = FindOrAddPointValue(M2dFieldPointValue::Integral(t->points[k]->x, t->points[k]->y));
    const uint32_t f = AppendTriangle(p[0], p[1], p[2]);
    M2dFieldZData r;
    for (int k = 0; k < 3; ++k)
        r.z[k] = t->points[k]->z;
    r.source = t;
    m_triangles[f].zdata.Insert(r);
    return f;
}

// Loads a whole mesh on top of what the field holds, merging equal points and stacking layers over
// equal triangles. Sizing the lists beforehand avoids repeated copying and index rebuilding on the
// way.
void M2dField::AddMeshTriangles(MStlBase& mesh)
{
    const uint32_t n = mesh.CountTriangles();
    m_triangles.reserve(m_triangles.size() + n);
    if (m_slots.size() < size_t(n) + 16) {
        // A closed mesh has about half as many points as triangles.
        m_points.reserve(m_points.size() + n / 2 + 16);
        RebuildPointIndex(m_points.size() + n / 2 + 16);
    }
    // 8192 entries, a power of two as the mask requires. The null address marks an unfilled entry,
    // which no corner can match.
    MeshPointCache cache(size_t(1) << 13, {nullptr, NONE});
    mesh.ForEachTriangle([this, &cache](MStlTriangle* t) { AddMeshTriangleWith(t, true, &cache); });
}

// Both numbers are additions to what is already there. The index is enlarged now, so filling up to
// that number does not rebuild it on the way.
void M2dField::Reserve(size_t points, size_t triangles)
{
    m_triangles.reserve(m_triangles.size() + triangles);
    m_points.reserve(m_points.size() + points);
    if (FieldPointIndexFull(m_slots.size(), m_points.size() + points + 1))
        RebuildPointIndex(m_points.size() + points + 1);
}

void M2dField::ShrinkToFit()
{
    m_points.shrink_to_fit();
    m_triangles.shrink_to_fit();
    m_freeTriangles.shrink_to_fit();
}

// Moves corner k of a triangle to point p and keeps fans and edges in step. The caller sees to it
// that p is not already a corner, and a triangle equal to the result is not looked for. Kept fan
// slots may go stale here, which UnlinkTriangle makes up for by searching.
void M2dField::ReplaceCorner(uint32_t t, int k, uint32_t p)
{
    M2dFieldTriangle& tri = m_triangles[t];
    const uint32_t old = tri.corners[k];
    // The edge entries are found through the present corners, so they are taken out before the
    // corner changes and put back after it.
    if (m_hasEdges)
        RemoveTriangleFromEdges(t);
    M2dFieldFan& fan = m_points[old].triangles;
    const auto it = std::find(fan.begin(), fan.end(), t);
    if (it != fan.end())
        fan.erase(it);
    fan.GiveBackRoom();
    tri.corners[k] = p;
    m_points[p].triangles.push_back(t);
    if (m_hasEdges)
        AddTriangleToEdges(t);
}

// Splits each triangle that runs from a to b into (a, p, c) and (p, b, c), with p at the fraction
// t of the way from a. A neighbour running from b to a is left alone; a call with the ends
// exchanged and 1 - t covers it. That p lies on the edge is not tested.
void M2dField::SplitEdgeAt(uint32_t a, uint32_t p, uint32_t b, double t)
{
    if (a >= m_points.size() || b >= m_points.size() || p >= m_points.size() || a == b || p == a || p == b)
        return;
    const std::vector<uint32_t> fan = m_points[a].triangles;
    for (const uint32_t u : fan) {
        const uint32_t* k = m_triangles[u].corners;
        // r is where a stands among the corners, so rb and rc below follow the triangle's own
        // turning whichever corner it starts from.
        const int r = k[0] == a ? 0 : k[1] == a ? 1 : 2;
        if (k[(r + 1) % 3] != b)
            continue;
        const int rb = (r + 1) % 3, rc = (r + 2) % 3;
        const uint32_t c = k[rc];
        // With p already the third corner, both halves would use it twice.
        if (c == p)
            continue;
        M2dFieldZList records = m_triangles[u].zdata;
        for (uint32_t i = 0; i < records.size(); ++i) {
            M2dFieldZData& z = records[i];
            // Heights 100 at a and 201 at b with t of 0.5 give 150.5, stored as 150; negative
            // values are cut towards zero too.
            z.z[rb] = int32_t(std::trunc(double(z.z[r]) * (1 - t) + double(z.z[rb]) * t));
        }
        // The new triangle (p, b, c): heights at p, b and c in its own corner order.
        M2dFieldZList split;
        // The triangle still holds its former heights here. The changed copy is kept in the same
        // order, so record i means the same layer in both lists.
        const M2dFieldZList& old = m_triangles[u].zdata;
        for (uint32_t i = 0; i < old.size(); ++i) {
            M2dFieldZData z = old[i];
            const int32_t zb = z.z[rb], zc = z.z[rc];
            z.z[0] = records[i].z[rb];
            z.z[1] = zb;
            z.z[2] = zc;
            split.Insert(z);
        }
        ReplaceCorner(u, rb, p);
        m_triangles[u].zdata = records;
        // Appending may move the triangle list, so nothing that refers into it is used past this
        // point; c was copied out earlier.
        const uint32_t n = AppendTriangle(p, b, c);
        m_triangles[n].zdata = std::move(split);
    }
}

namespace {

// Truncation towards zero of an exact value, as an integral value.
M2dFieldPointValue FieldTruncated(const M2dFieldPointValue& v)
{
    if (v.w == 1)
        return v;
    if (v.w == 0)
        return M2dFieldPointValue::Integral(int64_t(std::trunc(std::bit_cast<double>(v.x))),
                                            int64_t(std::trunc(std::bit_cast<double>(v.y))));
    // Integer division drops the fraction towards zero, like the branch for doubles: 7 over 2
    // gives 3, and -7 over 2 gives -3.
    return M2dFieldPointValue::Integral(v.x / v.w, v.y / v.w);
}

} // namespace

// Moves points in use to whole coordinates, drops triangles that become flat and turns the rest
// clockwise. Snapping has to be finished first, because the turning test works on bare numerators.
void M2dField::SnapAndOrient()
{
    // Counted once: points added by the loop are already integral and need no visit.
    const uint32_t count = uint32_t(m_points.size());
    for (uint32_t i = 0; i < count; ++i) {
        const M2dFieldPointValue v = m_points[i].Value();
        if (v.w == 1 || m_points[i].triangles.empty())
            continue;
        const uint32_t q = FindOrAddPointValue(FieldTruncated(v));
        // A copy, because removing a triangle or replacing its corner takes entries out of this
        // very fan.
        const std::vector<uint32_t> fan = m_points[i].triangles;
        for (const uint32_t t : fan) {
            const uint32_t* k = m_triangles[t].corners;
            if (k[0] == q || k[1] == q || k[2] == q) {
                RemoveTriangle(t); // it would use q twice
                continue;
            }
            ReplaceCorner(t, k[0] == i ? 0 : k[1] == i ? 1 : 2, q);
        }
    }
    // The root work border stays on the snapped points.
    M2dField& root = Root();
    // The border is cut in the same way as the points, so that both still meet. Asking for the
    // pointer first avoids creating a list of parting surfaces just to find it empty.
    if (MtlPartingBorderContour* c = root.m_partingSurfaces ? root.RootWorkSurface().Border().head : nullptr) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
            p->x = std::trunc(p->x);
            p->y = std::trunc(p->y);
        }
    }
    for (uint32_t t = 0; t < m_triangles.size(); ++t) {
        M2dFieldTriangle& tri = m_triangles[t];
        if (tri.IsRemoved())
            continue;
        const M2dFieldPoint& a = m_points[tri.corners[0]];
        const M2dFieldPoint& b = m_points[tri.corners[1]];
        const M2dFieldPoint& c = m_points[tri.corners[2]];
        // Points still in use now have a w of 1, so numerators can be compared as coordinates. 128
        // bits keep the products from overflowing.
        const __int128 cross = __int128(b.numeratorX - a.numeratorX) * (c.numeratorY - a.numeratorY) -
                               __int128(b.numeratorY - a.numeratorY) * (c.numeratorX - a.numeratorX);
        if (cross == 0)
            RemoveTriangle(t);
        else if (cross > 0) {
            // Exchanging corners reverses the direction in which the triangle runs along its edges
            // and so the side it is listed on; it is taken out before and entered again after. The
            // heights move with their corners.
            if (m_hasEdges)
                RemoveTriangleFromEdges(t);
            std::swap(tri.corners[0], tri.corners[1]);
            for (uint32_t r = 0; r < tri.zdata.size(); ++r)
                std::swap(tri.zdata[r].z[0], tri.zdata[r].z[1]);
            if (m_hasEdges)
                AddTriangleToEdges(t);
        }
    }
    RemoveUnusedPoints();
}

// Gives points in use the form of doubles, w of 0. Different fractions may round to one double;
// their triangles then meet at one point, and a triangle with two such corners is removed.
void M2dField::ConvertPointsToDouble()
{
    const uint32_t count = uint32_t(m_points.size());
    for (uint32_t i = 0; i < count; ++i) {
        const M2dFieldPointValue v = m_points[i].Value();
        if (v.w == 0 || m_points[i].triangles.empty())
            continue;
        const uint32_t q = FindOrAddPointValue(M2dFieldPointValue::Double(double(v.X()), double(v.Y())));
        const std::vector<uint32_t> fan = m_points[i].triangles;
        for (const uint32_t t : fan) {
            const uint32_t* k = m_triangles[t].corners;
            if (k[0] == q || k[1] == q || k[2] == q)
                RemoveTriangle(t);
            else
                ReplaceCorner(t, k[0] == i ? 0 : k[1] == i ? 1 : 2, q);
        }
    }
    RemoveUnusedPoints();
}

// Tells whether borders, sides or parting elements refer to points or triangles by number. Parting
// elements are looked for at the root, since they hang there and not on the half-field they name.
bool M2dField::NumbersAreHeldElsewhere()
{
    if (m_border.head || (m_workSide && m_workSide->head))
        return true;
    if (m_singleSurfaces)
        for (size_t i = 0; i < m_singleSurfaces->size(); ++i)
            if (m_singleSurfaces->At(i)->head || !m_singleSurfaces->At(i)->Triangles().empty())
                return true;
    // Parting borders stand on point elements that name the half-fields' points.
    M2dField& root = Root();
    return root.m_partingSurfaces && root.m_partingSurfaces->PointElements().size() != 0;
}

void M2dField::RemoveUnusedPoints()
{
    // Point and triangle numbers are held by the borders and sides: while there are any,
    // nothing is renumbered (unused points and removed slots stay, harmless).
    if (NumbersAreHeldElsewhere())
        return;
    // Both tables are complete before anything moves, because triangles name points and fans name
    // triangles. With point 1 of four out of use, the new numbers are 0, NONE, 1, 2, so the order
    // is kept.
    std::vector<uint32_t> triangleNumber(m_triangles.size(), NONE);
    uint32_t nt = 0;
    for (uint32_t t = 0; t < m_triangles.size(); ++t)
        if (!m_triangles[t].IsRemoved())
            triangleNumber[t] = nt++;
    std::vector<uint32_t> pointNumber(m_points.size(), NONE);
    uint32_t np = 0;
    for (uint32_t i = 0; i < m_points.size(); ++i)
        if (!m_points[i].triangles.empty())
            pointNumber[i] = np++;
    // With nothing to drop, the numbers would stay the same, and the copying and index rebuild are
    // spared.
    if (nt == m_triangles.size() && np == m_points.size())
        return;
    M2dFieldTriangleList triangles;
    triangles.reserve(nt);
    for (uint32_t t = 0; t < m_triangles.size(); ++t)
        if (triangleNumber[t] != NONE) {
            M2dFieldTriangle tri = std::move(m_triangles[t]);
            // A kept triangle stands in the fans of its corners, so those points were kept as well
            // and have a number.
            for (uint32_t& c : tri.corners)
                c = pointNumber[c];
            triangles.push_back(std::move(tri));
        }
    M2dFieldPointList points;
    points.reserve(np);
    for (uint32_t i = 0; i < m_points.size(); ++i)
        if (pointNumber[i] != NONE) {
            M2dFieldPoint p = std::move(m_points[i]);
            for (uint32_t& t : p.triangles)
                t = triangleNumber[t];
            points.push_back(std::move(p));
        }
    for (M2dFieldTriangle& tri : m_newTriangles)
        for (uint32_t& c : tri.corners)
            c = c < pointNumber.size() ? pointNumber[c] : NONE;
    m_triangles = std::move(triangles);
    m_points = std::move(points);
    m_freeTriangles.clear();
    RebuildPointIndex();
    // Edges name points and triangles by their former numbers. The list has to be freed first, as
    // BuildEdgeList returns at once while there is one.
    if (m_hasEdges) {
        FreeEdgeList();
        BuildEdgeList();
    }
}

// Closes the gaps left by removed triangles and gives the caller a table from old to new numbers,
// NONE for those gone. It refuses with false and an empty table while edges or the field records
// of a side exist, as these would keep the former numbers.
bool M2dField::CompactTriangles(std::vector<uint32_t>& newNumber)
{
    newNumber.clear();
    if (m_hasEdges)
        return false;
    if (m_workSide && !m_workSide->FieldRecords().empty())
        return false;
    if (m_singleSurfaces)
        for (size_t i = 0; i < m_singleSurfaces->size(); ++i)
            if (!m_singleSurfaces->At(i)->FieldRecords().empty())
                return false;
    const uint32_t slots = uint32_t(m_triangles.size());
    newNumber.assign(slots, NONE);
    uint32_t n = 0;
    for (uint32_t t = 0; t < slots; ++t)
        if (!m_triangles[t].IsRemoved())
            newNumber[t] = n++;
    // The free list names slots that are about to vanish or be filled, so it has to go.
    std::vector<uint32_t>().swap(m_freeTriangles);
    if (n == slots)
        return true;
    // In place, each triangle moved down to its new number: no second list stands beside
    // the first, and the blocks past the last triangle go.
    for (uint32_t t = 0; t < slots; ++t) {
        // New numbers are never higher than old ones, so going upwards overwrites no triangle
        // still to be moved. With 1 and 3 of five slots removed, 2 goes to 1, 4 goes to 2, and
        // three slots remain.
        const uint32_t to = newNumber[t];
        if (to == NONE || to == t)
            continue;
        m_triangles[to] = std::move(m_triangles[t]);
        if (t < m_fanSlots.size())
            m_fanSlots[to] = m_fanSlots[t];
    }
    m_triangles.Truncate(n);
    if (m_fanSlots.size() > n) {
        m_fanSlots.resize(n);
        m_fanSlots.shrink_to_fit();
    }
    // The entries are renumbered where they stand. Places in the fans do not change, so the kept
    // fan slots moved above remain right.
    for (M2dFieldPoint& p : m_points)
        for (uint32_t& t : p.triangles)
            t = newNumber[t];
    return true;
}

// Follows up a renumbering of the points done by the caller, who has already put the kept ones in
// the first places; Truncate simply cuts off the rest. An unchanged count is taken to mean that no
// number changed.
void M2dField::RenumberCorners(const std::vector<uint32_t>& newNumber, uint32_t kept)
{
    if (kept == m_points.size())
        return;
    m_points.Truncate(kept);
    for (M2dFieldTriangleList* list : {&m_triangles, &m_newTriangles})
        for (M2dFieldTriangle& tri : *list)
            if (!tri.IsRemoved())
                for (uint32_t& c : tri.corners)
                    c = c < newNumber.size() ? newNumber[c] : NONE;
    RebuildPointIndex();
}

// Collects triangles for the next list while the present one stays readable. They are in no fan
// and no edge until SwitchToNewTriangleList, which keeps their order, so the number returned is
// then the triangle's own.
uint32_t M2dField::AddNewTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    for (const uint32_t i : {a, b, c})
        if (i >= m_points.size())
            throw std::out_of_range("field triangle corner out of range");
    M2dFieldTriangle t;
    t.corners[0] = a;
    t.corners[1] = b;
    t.corners[2] = c;
    m_newTriangles.push_back(std::move(t));
    return uint32_t(m_newTriangles.size() - 1);
}

// Makes the collected triangles the field's triangles in place of the present ones. The points
// stay, including those that no new triangle uses.
void M2dField::SwitchToNewTriangleList(bool rebuildEdges)
{
    FreeEdgeList();
    // The fans name the outgoing triangles; left filled, they would mix old numbers with those
    // linked below.
    for (M2dFieldPoint& p : m_points)
        p.triangles.clear();
    m_triangles = std::move(m_newTriangles);
    m_newTriangles.clear();
    m_freeTriangles.clear();
    for (uint32_t t = 0; t < m_triangles.size(); ++t)
        LinkTriangle(t);
    if (rebuildEdges)
        BuildEdgeList();
}

// ---- edges ----

void M2dField::MarkWorkBorderEdges()
{
    // Marks are wiped before the border is looked for, so without a border none remains from an
    // earlier call.
    for (M2dFieldEdge& e : m_edges)
        e.flags = 0;
    M2dField& root = Root();
    const MtlPartingBorderContour* c = root.m_partingSurfaces ? root.RootWorkSurface().Border().head : nullptr;
    if (!c || !m_hasEdges)
        return;
    const MtlPartingBorderPoint* p = c->head;
    // The border is a closed ring without a null end, so the walk counts points. The last point's
    // next is the first one, which gives the closing edge.
    for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
        const uint32_t a = FindPointValue(M2dFieldPointValue::Double(p->x, p->y));
        const uint32_t b = FindPointValue(M2dFieldPointValue::Double(p->next->x, p->next->y));
        // Border pieces whose ends are not points of this field, or fall on one point, have no
        // edge here and are passed over.
        if (a == NONE || b == NONE || a == b)
            continue;
        const uint32_t e = FindEdge(a, b);
        if (e != NONE)
            m_edges[e].flags = 2;
    }
}

// Finds the edge between two points, whichever is given first, or NONE. An edge outlives its
// triangles, so the one found may have both sides empty.
uint32_t M2dField::FindEdge(uint32_t a, uint32_t b) const
{
    if (a == b || !m_hasEdges)
        return NONE;
    IndexEdges();
    if (FieldPointLess(m_points[b].Value(), m_points[a].Value()))
        std::swap(a, b);
    const size_t mask = m_edgeSlots.size() - 1;
    for (size_t s = FieldEdgeHash(a, b) & mask;; s = (s + 1) & mask) {
        const uint32_t e = m_edgeSlots[s];
        if (e == NONE)
            return NONE;
        if (m_edges[e].first == a && m_edges[e].second == b)
            return e;
    }
}

// The end that is less by place is stored as the first, so both neighbours of an edge arrive at
// the same entry. The caller excludes equal ends.
uint32_t M2dField::FindOrAddEdge(uint32_t a, uint32_t b)
{
    if (FieldPointLess(m_points[b].Value(), m_points[a].Value()))
        std::swap(a, b);
    // Makes room for one more edge before the search, so the slot found is still the right one
    // when the new number is written into it.
    IndexEdges();
    const size_t mask = m_edgeSlots.size() - 1;
    size_t s = FieldEdgeHash(a, b) & mask;
    for (;; s = (s + 1) & mask) {
        const uint32_t e = m_edgeSlots[s];
        if (e == NONE)
            break;
        if (m_edges[e].first == a && m_edges[e].second == b)
            return e;
    }
    M2dFieldEdge edge;
    edge.first = a;
    edge.second = b;
    m_edges.push_back(std::move(edge));
    m_edgeSlots[s] = uint32_t(m_edges.size() - 1);
    return uint32_t(m_edges.size() - 1);
}

// Keeps at least half the slots empty and does nothing while that holds: 7 edges still fit 16
// slots, 8 call for 18 and give 32. Edges are only ever appended while the list stands, so
// existing entries remain right between rebuilds.
void M2dField::IndexEdges() const
{
    if (m_edgeSlots.size() >= (m_edges.size() + 1) * 2)
        return;
    m_edgeSlots.assign(FieldSlotCount(m_edges.size() + 1), NONE);
    const size_t mask = m_edgeSlots.size() - 1;
    for (uint32_t e = 0; e < m_edges.size(); ++e) {
        size_t s = FieldEdgeHash(m_edges[e].first, m_edges[e].second) & mask;
        while (m_edgeSlots[s] != NONE)
            s = (s + 1) & mask;
        m_edgeSlots[s] = e;
    }
}

// Enters a triangle at its three edges and notes their numbers for its removal. Neighbours that
// turn the same way run along their common edge in opposite directions and so end up on opposite
// sides.
void M2dField::AddTriangleToEdges(uint32_t t)
{
    const M2dFieldTriangle& tri = m_triangles[t];
    // Padded up to t, so that the list can be addressed by triangle number even if triangles
    // arrive out of order.
    while (m_triangleEdges.size() <= t)
        m_triangleEdges.push_back({NONE, NONE, NONE});
    std::array<uint32_t, 3>& edges = m_triangleEdges[t];
    for (int i = 0; i < 3; ++i) {
        const uint32_t a = tri.corners[i], b = tri.corners[(i + 1) % 3];
        if (a == b) {
            edges[i] = NONE;
            continue;
        }
        const uint32_t e = FindOrAddEdge(a, b);
        edges[i] = e;
        M2dFieldEdge& edge = m_edges[e];
        // Side 0 holds triangles running from the first end to the second, side 1 those running
        // back.
        edge.sides[edge.first == a ? 0 : 1].push_back(t);
    }
}

// Undoes AddTriangleToEdges. The corners have to be the same as at that call, because they decide
// which side is searched. The edge itself stays in the list, so edge numbers do not move.
void M2dField::RemoveTriangleFromEdges(uint32_t t)
{
    if (t >= m_triangleEdges.size())
        return;
    const M2dFieldTriangle& tri = m_triangles[t];
    std::array<uint32_t, 3>& edges = m_triangleEdges[t];
    for (int i = 0; i < 3; ++i) {
        const uint32_t e = edges[i];
        edges[i] = NONE;
        if (e == NONE)
            continue;
        M2dFieldEdge& edge = m_edges[e];
        M2dFieldEdgeSide& side = edge.sides[edge.first == tri.corners[i] ? 0 : 1];
        const auto it = std::find(side.begin(), side.end(), t);
        if (it != side.end())
            side.erase(it);
        // Give memory back only once the side has shrunk well below what it holds: doing it
        // after every removal reallocates each time a wide fan is taken apart.
        if (side.capacity() >= 4 * side.size())
            side.shrink_to_fit();
    }
}

// Builds the edges of the whole field, and does nothing if they exist. From then on, adding,
// removing and changing triangles keeps them up to date until FreeEdgeList.
void M2dField::BuildEdgeList()
{
    if (m_hasEdges)
        return;
    m_edges.clear();
    // Made at its size: grown by half at a time and then copied to fit, a large field's
    // list stood two and a half times over at its last growth and twice over at the copy.
    const size_t sides = CountSides();
    m_edges.reserve(sides);
    // The index too, not to the slots a pass's field holds (many of them free once its
    // hidden layers have gone).
    m_edgeSlots.assign(FieldSlotCount(sides + 1), NONE);
    m_triangleEdges.Release();
    m_triangleEdges.reserve(m_triangles.size());
    m_hasEdges = true;
    // On a large field each side's lookup misses the cache twice, at its slot and at the
    // edge the slot names, in an order the triangles' do not follow: the slots of the sides
    // some triangles ahead are fetched early (both ways round, cheaper than telling which
    // end is the lesser) with the sides' ends, which tell the lesser, and a few triangles
    // ahead the edges those slots name, so that the lookups in turn find them at hand.
    constexpr uint32_t kSlotsAhead = 16, kEdgesAhead = 8;
    // A ring of 16 entries, by triangle number. An entry is read 8 triangles after it was written
    // and overwritten after 16, so the distance for edges has to stay below that for slots.
    std::array<std::array<size_t, 6>, kSlotsAhead> ahead{};
    const auto fetchSlots = [&](uint32_t t) {
        std::array<size_t, 6>& slots = ahead[t % kSlotsAhead];
        const M2dFieldTriangle& tri = m_triangles[t];
        const size_t mask = m_edgeSlots.size() - 1;
        for (int i = 0; i < 3; ++i) {
            const uint32_t a = tri.corners[i], b = tri.corners[(i + 1) % 3];
            // The mark for a side without a slot; it fails the size test in fetchEdges and is
            // passed over there.
            slots[2 * i] = slots[2 * i + 1] = NONE;
            if (tri.IsRemoved() || a == b)
                continue;
            slots[2 * i] = FieldEdgeHash(a, b) & mask;
            slots[2 * i + 1] = FieldEdgeHash(b, a) & mask;
            __builtin_prefetch(&m_edgeSlots[slots[2 * i]]);
            __builtin_prefetch(&m_edgeSlots[slots[2 * i + 1]]);
            __builtin_prefetch(&m_points[a]);
        }
    };
    const auto fetchEdges = [&](uint32_t t) {
        for (const size_t s : ahead[t % kSlotsAhead])
            if (s < m_edgeSlots.size() && m_edgeSlots[s] < m_edges.size())
                __builtin_prefetch(&m_edges[m_edgeSlots[s]]);
    };
    const uint32_t count = uint32_t(m_triangles.size());
    // The main loop fetches from 16 triangles ahead, so the first 16 are seen to beforehand.
    for (uint32_t t = 0; t < std::min(count, kSlotsAhead); ++t)
        fetchSlots(t);
    for (uint32_t t = 0; t < count; ++t) {
        if (t + kSlotsAhead < count)
            fetchSlots(t + kSlotsAhead);
        if (t + kEdgesAhead < count)
            fetchEdges(t + kEdgesAhead);
        // Removed triangles get an empty entry, which keeps the list in line with the triangle
        // numbers.
        if (m_triangles[t].IsRemoved())
            m_triangleEdges.push_back({NONE, NONE, NONE});
        else
            AddTriangleToEdges(t);
    }
    // The index has done its work for the build; the next search for an edge makes it anew through
    // IndexEdges.
    std::vector<uint32_t>().swap(m_edgeSlots);
}

size_t M2dField::CountSides() const
{
    // Each side is counted once, at its end with the lower number, from that end's fan.
    size_t sides = 0;
    std::vector<uint32_t> ends;
    // A large field's fans name triangles all over it: those of a point a few ahead are
    // fetched early.
    constexpr uint32_t kAhead = 4;
    const uint32_t count = uint32_t(m_points.size());
    for (uint32_t p = 0; p < count; ++p) {
        if (p + kAhead < count)
            for (const uint32_t t : m_points[p + kAhead].triangles)
                if (t < m_triangles.size())
                    __builtin_prefetch(&m_triangles[t]);
        // For triangles (0, 1, 2) and (2, 1, 3), point 0 gives ends 1 and 2, point 1 gives 2 and 3
        // once the second 2 is dropped, and point 2 gives 3: five sides, with the shared one
        // counted once.
        ends.clear();
        for (const uint32_t t : m_points[p].triangles) {
            if (t >= m_triangles.size() || m_triangles[t].IsRemoved())
                continue;
            for (const uint32_t c : m_triangles[t].corners)
                if (c > p)
                    ends.push_back(c);
        }
        std::sort(ends.begin(), ends.end());
        sides += size_t(std::unique(ends.begin(), ends.end()) - ends.begin());
    }
    return sides;
}

// Marks on the edges are lost with the list; a rebuilt list has to be marked again.
void M2dField::FreeEdgeList()
{
    m_triangleEdges.Release();
    // Given back, not only emptied: a calculation frees the list of a large field to make
    // room for the next step's.
    m_edges.Release();
    std::vector<uint32_t>().swap(m_edgeSlots);
    m_hasEdges = false;
}

// ---- neighbourhoods ----

uint32_t M2dField::OtherTriangleOnEdge(uint32_t t, uint32_t p, uint32_t q) const
{
    // A triangle on the edge stands in the fans of both ends, so the shorter fan is enough. The
    // direction of the edge does not matter; where more than two triangles meet, the first other
    // one in that fan is returned, and NONE where t is alone.
    const M2dFieldPoint& a = m_points[p];
    const M2dFieldPoint& b = m_points[q];
    const M2dFieldPoint& walked = a.triangles.size() <= b.triangles.size() ? a : b;
    const uint32_t other = &walked == &a ? q : p;
    for (const uint32_t u : walked.triangles) {
        if (u == t)
            continue;
        const uint32_t* c = m_triangles[u].corners;
        if (c[0] == other || c[1] == other || c[2] == other)
            return u;
    }
    return NONE;
}

// Side k runs from corner k to the next one, so side 2 runs from corner 2 back to corner 0.
uint32_t M2dField::NeighbourAcross(uint32_t t, int k) const
{
    const uint32_t* c = m_triangles[t].corners;
    return OtherTriangleOnEdge(t, c[k], c[(k + 1) % 3]);
}

// ---- the part and the tree ----

void M2dField::AttachMesh(MStlBase* mesh, float distanceFilter, float angleFilter)
{
    if (!mesh)
        return;
    m_mesh = mesh;
    // A double outside the range of int32 has no defined conversion, so it is clamped before the
    // cast.
    const auto i32 = [](double v) { return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX))); };
    const int32_t minX = i32(mesh->GetBoundingBoxMinX()), maxX = i32(mesh->GetBoundingBoxMaxX());
    const int32_t minY = i32(mesh->GetBoundingBoxMinY()), maxY = i32(mesh->GetBoundingBoxMaxY());
    const int32_t minZ = i32(mesh->GetBoundingBoxMinZ()), maxZ = i32(mesh->GetBoundingBoxMaxZ());
    // The grid takes the bare bounds of the mesh. Being shared, it changes for the children at the
    // same time.
    if (m_grid) {
        m_grid->minX = minX;
        m_grid->minY = minY;
        m_grid->maxX = maxX;
        m_grid->maxY = maxY;
    }
    if (m_box) {
        // Added in 64 bits and clamped afterwards, so bounds close to the int32 limits do not wrap
        // round.
        const int64_t d = FieldTenMillimetres();
        const auto widen = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        M2dFieldBox& b = *m_box;
        b.minX = widen(minX - d);
        b.maxX = widen(maxX + d);
        b.minY = widen(minY - d);
        b.maxY = widen(maxY + d);
        b.minZ = widen(minZ - d);
        b.maxZ = widen(maxZ + d);
        // Half the margin put round the part, used as the cut at the corners.
        const int32_t five = FieldTenMillimetres() / 2;
        switch (b.shape) {
        case MOULD_BOX:
            b.cutX = b.cutY = 0;
            b.segments = 0;
            break;
        case MOULD_ROUNDED_BOX:
            b.cutX = b.cutY = five;
            b.segments = 50;
            break;
        case MOULD_CUT_BOX:
            b.cutX = b.cutY = five;
            b.segments = 1;
            break;
        // The base becomes a square on the longer extent, about the same centre. With x from 0 to
        // 100 and y from 20 to 60, the centre is (50, 40) and half is 50, so y becomes -10 to 90
        // and both cuts are 50.
        case MOULD_CYLINDER: {
            const int64_t cx = (int64_t(b.minX) + b.maxX) / 2, cy = (int64_t(b.minY) + b.maxY) / 2;
            const int64_t half = std::max(int64_t(b.maxX) - b.minX, int64_t(b.maxY) - b.minY) / 2;
            b.minX = widen(cx - half);
            b.maxX = widen(cx + half);
            b.minY = widen(cy - half);
            b.maxY = widen(cy + half);
            b.cutX = b.cutY = widen(half);
            b.segments = 50;
            break;
        }
        default:
            break;
        }
    }
    if (m_filters) {
        m_filters->distance = distanceFilter;
        m_filters->angle = angleFilter;
    }
}

M2dField& M2dField::Root()
{
    M2dField* f = this;
    while (f->m_parent)
        f = f->m_parent;
    return *f;
}

// Returns an existing child without making one. The lower, upper and undercut fields are reached
// from the root and a drafted field from its own half; other combinations give null.
M2dField* M2dField::GetChild(int32_t kind) const
{
    if (m_kind == FIELD_KIND_ROOT && !m_parent) {
        if (kind == FIELD_KIND_LOWER)
            return m_lower.get();
        if (kind == FIELD_KIND_UPPER)
            return m_upper.get();
        if (kind == FIELD_KIND_UNDERCUT)
            return m_undercut.get();
    }
    if ((m_kind == FIELD_KIND_LOWER && kind == FIELD_KIND_DRAFTED_LOWER) ||
        (m_kind == FIELD_KIND_UPPER && kind == FIELD_KIND_DRAFTED_UPPER))
        return m_drafted.get();
    return nullptr;
}

// Returns the child of this kind, making it if needed. The reference holds until the child is
// deleted or this field releases its data, and a kind that does not belong under this field
// throws.
M2dField& M2dField::EnsureChild(int32_t kind)
{
    std::unique_ptr<M2dField>* slot = nullptr;
    M2dField* parent = this;
    if (m_kind == FIELD_KIND_ROOT && !m_parent) {
        slot = kind == FIELD_KIND_LOWER      ? &m_lower
               : kind == FIELD_KIND_UPPER    ? &m_upper
               : kind == FIELD_KIND_UNDERCUT ? &m_undercut
                                             : nullptr;
    } else if ((m_kind == FIELD_KIND_LOWER && kind == FIELD_KIND_DRAFTED_LOWER) ||
               (m_kind == FIELD_KIND_UPPER && kind == FIELD_KIND_DRAFTED_UPPER)) {
        slot = &m_drafted;
        parent = m_parent; // drafted fields hang under the root
    }
    if (!slot)
        throw std::invalid_argument("no such child field");
    if (!*slot)
        *slot = std::make_unique<M2dField>(parent, kind);
    return **slot;
}

// Deletes a child if this field has it and otherwise does nothing. Kinds other than the first
// three lead to the drafted slot, so the kind found there is compared before anything goes.
void M2dField::DeleteChild(int32_t kind)
{
    std::unique_ptr<M2dField>* slot = kind == FIELD_KIND_LOWER      ? &m_lower
                                      : kind == FIELD_KIND_UPPER    ? &m_upper
                                      : kind == FIELD_KIND_UNDERCUT ? &m_undercut
                                                                    : &m_drafted;
    if (!*slot || (*slot)->GetKind() != kind)
        return;
    // The parting surfaces name sides of the half-fields, so they have to go before either half
    // does.
    if (kind == FIELD_KIND_LOWER || kind == FIELD_KIND_UPPER)
        m_partingSurfaces.reset();
    slot->reset();
}

// Replaces the generated mesh, deleting the former one if it was owned. Setting the same mesh
// again changes just the ownership, and a null mesh is never marked as owned.
void M2dField::SetGeneratedMesh(MStlBase* mesh, bool owned)
{
    if (m_generatedOwned && m_generated != mesh)
        delete m_generated;
    m_generated = mesh;
    m_generatedOwned = mesh && owned;
}

// Hands an owned mesh to the caller: 0 for the lower half, 1 for the upper, 2 for the undercut, 3
// for this field itself. Null comes back when there is no such field or mesh, or it is not owned.
std::unique_ptr<MStlBase> M2dField::TakeGeneratedMesh(int which)
{
    M2dField* f = nullptr;
    switch (which) {
    case 0:
    case 1:
        f = GetChild(which == 0 ? FIELD_KIND_LOWER : FIELD_KIND_UPPER);
        // A drafted field takes the place of its half, even when it has no mesh itself; there is
        // no falling back to the mesh of the half.
        if (f && f->m_drafted)
            f = f->m_drafted.get();
        break;
    case 2:
        f = GetChild(FIELD_KIND_UNDERCUT);
        break;
    case 3:
        f = this;
        break;
    default:
        break;
    }
    if (!f || !f->m_generated || !f->m_generatedOwned)
        return nullptr;
    // The field keeps the pointer without owning it, so it can be used as long as the caller keeps
    // the mesh. A second call gives null.
    f->m_generatedOwned = false;
    return std::unique_ptr<MStlBase>(f->m_generated);
}

// The root asks both halves, and a half looks at its drafted field; on other kinds the answer is
// false.
bool M2dField::HasModifiedDraftedCavity() const
{
    if (m_kind == FIELD_KIND_ROOT && !m_parent)
        return (m_lower && m_lower->HasModifiedDraftedCavity()) || (m_upper && m_upper->HasModifiedDraftedCavity());
    if (m_kind == FIELD_KIND_LOWER || m_kind == FIELD_KIND_UPPER)
        return m_drafted && m_drafted->m_modified;
    return false;
}

bool M2dField::HasDraftedCavity() const
{
    if (m_kind == FIELD_KIND_ROOT && !m_parent)
        return (m_lower && m_lower->HasDraftedCavity()) || (m_upper && m_upper->HasDraftedCavity());
    if (m_kind == FIELD_KIND_LOWER || m_kind == FIELD_KIND_UPPER)
        return m_drafted != nullptr;
    return false;
}

void M2dField::SetNodeSpacing(int32_t distance)
{
    // A lower limit of a tenth of the internal unit factor keeps zero and negative distances out.
    m_nodeSpacing = std::max(distance, int32_t(StdBase::MInternalUnits::Get() * 0.1));
}

// ---- ring walks ----

int32_t FieldHeightToPayload(double v, bool truncate)
{
    // NaN fails both range tests below and would reach the cast, so it is caught here.
    if (std::isnan(v))
        return 0;
    // Rounding takes halves away from zero: 2.5 gives 3 and -2.5 gives -3, while truncation gives
    // 2 and -2. Values beyond the range, infinities included, stop at its ends.
    const double r = truncate ? std::trunc(v) : std::round(v);
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

namespace {

// Gives the corner across from the side p, q, or NONE when the triangle has no corner besides
// these two.
uint32_t FieldRingThirdCorner(const M2dFieldTriangle& t, uint32_t p, uint32_t q)
{
    for (const uint32_t c : t.corners)
        if (c != p && c != q)
            return c;
    return M2dField::NONE;
}

} // namespace

// Gathers the neighbours of the point by stepping from triangle to triangle across their common
// spokes. It returns false when a neighbour is refused, leaving the ring partly filled; an open
// edge or the limit still counts as success and is told by the flags.
bool M2dFieldPointEnvironment::Collect(bool fixedOnly, uint32_t limit)
{
    m_ring.clear();
    m_reachedEdge = false;
    m_hitLimit = false;
    const M2dFieldPoint& p = m_field.Point(m_point);
    if (p.triangles.empty())
        return true;
    const uint32_t first = p.triangles.front();
    const uint32_t* c = m_field.Triangle(first).corners;
    const int k = c[0] == m_point ? 0 : c[1] == m_point ? 1 : 2;
    // The first triangle gives the two starting neighbours. The walk leaves across the spoke to
    // q2, so q1 stays the start of the ring.
    const uint32_t q1 = c[(k + 1) % 3], q2 = c[(k + 2) % 3];
    if (!Accept(q1, fixedOnly) || !Accept(q2, fixedOnly))
        return false;
    m_ring.push_back(q1);
    m_ring.push_back(q2);
    uint32_t current = first, last = q2, steps = 0;
    for (;;) {
        const uint32_t next = m_field.OtherTriangleOnEdge(current, m_point, last);
        if (next == M2dField::NONE) {
            m_reachedEdge = true;
            return true;
        }
        if (next == first)
            return true;
        const uint32_t third = FieldRingThirdCorner(m_field.Triangle(next), m_point, last);
        // Back at q1, the ring is closed and q1 is not entered twice. For triangles (5,1,2),
        // (5,2,3), (5,3,1) around point 5 the ring is 1, 2, 3.
        if (third == M2dField::NONE || third == q1)
            return true;
        // The first triangle is not counted as a step, so a limit of 3 lets two more neighbours in
        // and the ring has 4 at the most.
        if (++steps >= limit) {
            m_hitLimit = true;
            return true;
        }
        if (!Accept(third, fixedOnly))
            return false;
        m_ring.push_back(third);
        current = next;
        last = third;
    }
}

// Continues a ring from its front, the other way round from the first triangle. It needs the
// result of Collect, whose first entry is the spoke to start across, and it counts its steps
// afresh.
bool M2dFieldPointEnvironment::CollectBackward(bool fixedOnly, uint32_t limit)
{
    const M2dFieldPoint& p = m_field.Point(m_point);
    if (p.triangles.empty() || m_ring.empty())
        return true;
    const uint32_t first = p.triangles.front();
    std::vector<uint32_t> before;
    uint32_t current = first, last = m_ring.front(), steps = 0;
    for (;;) {
        const uint32_t next = m_field.OtherTriangleOnEdge(current, m_point, last);
        if (next == M2dField::NONE)
            break;
        const uint32_t third = FieldRingThirdCorner(m_field.Triangle(next), m_point, last);
        // Meeting the last point of the forward walk means that the two ends have joined, so it is
        // not added again.
        if (third == M2dField::NONE || third == m_ring.back())
            break;
        if (++steps >= limit) {
            m_hitLimit = true;
            break;
        }
        if (!Accept(third, fixedOnly))
            return false;
        before.push_back(third);
        current = next;
        last = third;
    }
    // Points found going back are put in front in reverse, so the ring runs one way throughout: 1,
    // 2, 3 with 7 and then 8 found going back becomes 8, 7, 1, 2, 3.
    m_ring.insert(m_ring.begin(), before.rbegin(), before.rend());
    return true;
}

bool M2dFieldPointEnvironment::CollectRing(bool fixedOnly, uint32_t limit)
{
    if (!Collect(fixedOnly, limit))
        return false;
    // Only a walk that ended at an open edge has neighbours left on the other side of its start; a
    // closed ring is already whole.
    if (m_reachedEdge && !m_hitLimit)
        return CollectBackward(fixedOnly, limit);
    return true;
}
