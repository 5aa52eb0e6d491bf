#pragma once
// The two-dimensional field of a part: its mesh seen along +Z as a planar triangulation.
// Points are the distinct XY positions (exact: integers, fractions x/w, y/w, or doubles
// when w = 0), triangles run clockwise in x-y (x to the right, y upwards) and carry every
// mesh layer above them as Z records, ordered from the lowest to the highest. A root field
// owns the mould box, the coarse grid, the filters and the pull direction; its child
// fields (half-fields, the undercut field, drafted fields) share them.
//
// Points and triangles are numbered in the order they were made (never by address), so
// every result is the same from run to run; SortedPoints gives the exact sort order.
// The same field serves hole filling and surface grids: points with a class and a 32-bit
// payload, triangles of three point numbers, and the ring of neighbours around a point.
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/field2d/M2dFieldBlockList.h"
#include "kernel/field2d/M2dFieldIndexList.h"
#include "kernel/field2d/MtlSingleBorder.h"

class MStlBase;
struct MStlTriangle;
class MtlSinglePartingSurface;
class MtlSinglePartingSurfaceList;
class MtlPartingSurfaceList;
class MtlPartingSurface;

// Point classes (state bits 2-3): how a point's height is known.
enum : uint8_t {
    FIELD_POINT_FREE = 0,
    FIELD_POINT_RIM = 1 // fixed, with a known height (the mould-box outline points among them)
    // 2 and 3: other fixed points
};

// Payload states (state bits 4-7).
enum : uint8_t {
    FIELD_PAYLOAD_NONE = 0,
    FIELD_PAYLOAD_HEIGHT = 5,
    FIELD_PAYLOAD_BINDING = 6, // a binding entry of the bubble parameter
    FIELD_PAYLOAD_NODE = 11 // an index into the caller's work array
};

// Field kinds: the role of a field in the tree.
enum : int32_t {
    FIELD_KIND_ROOT = 0,
    FIELD_KIND_LOWER = 1,
    FIELD_KIND_UPPER = 2,
    FIELD_KIND_UNDERCUT = 3,
    FIELD_KIND_DRAFTED_LOWER = 4,
    FIELD_KIND_DRAFTED_UPPER = 5
};

// An exact point value: (x / w, y / w) with w > 0; w = 1 an integral point; w = 0 keeps
// the two doubles' bits in x and y.
struct M2dFieldPointValue {
    int64_t x = 0;
    int64_t y = 0;
    int64_t w = 0;

    static M2dFieldPointValue Integral(int64_t x, int64_t y) { return {x, y, 1}; }
    static M2dFieldPointValue Double(double x, double y)
    {
        return {std::bit_cast<int64_t>(x), std::bit_cast<int64_t>(y), 0};
    }
    bool IsDouble() const { return w == 0; }
    bool IsIntegral() const { return w == 1; }
    // The coordinates in extended precision.
    long double X() const { return w == 0 ? std::bit_cast<double>(x) : w == 1 ? x : (long double)x / w; }
    long double Y() const { return w == 0 ? std::bit_cast<double>(y) : w == 1 ? y : (long double)y / w; }
    bool operator==(const M2dFieldPointValue&) const = default;
};

// The sort order of the point list: by w, then (doubles) x, y as doubles, else x, y as
// 64-bit integers.
bool FieldPointOrderLess(const M2dFieldPointValue& a, const M2dFieldPointValue& b);
// The order of the two ends of an edge: by the values x/w, then y/w.
bool FieldPointLess(const M2dFieldPointValue& a, const M2dFieldPointValue& b);

// A point's triangles: most points of a mesh have six or fewer. An edge side mostly has
// one triangle, two where layers overlap.
using M2dFieldFan = M2dFieldIndexList<6>;
using M2dFieldEdgeSide = M2dFieldIndexList<2>;

struct M2dFieldPoint {
    // x, y over w (see M2dFieldPointValue); the old names stay for the users of the field.
    int64_t numeratorX = 0;
    int64_t numeratorY = 0;
    int64_t denominator = 0;
    // The linked triangles that use the point. The members after it sit in the bytes after
    // the fan's last, not past its padding: a field holds a point for every corner it ever
    // made (half of them without triangles while a half-field is written), and 56 bytes a
    // point in place of 64 is an eighth of the largest lists.
    [[no_unique_address]] M2dFieldFan triangles;
    uint8_t reserved = 0;
    uint8_t flags = 0;
    int32_t payload = 0;

    M2dFieldPointValue Value() const { return {numeratorX, numeratorY, denominator}; }
    // The one place where exact coordinates become doubles.
    double GetX() const { return double(Value().X()); }
    double GetY() const { return double(Value().Y()); }
    int GetClass() const { return (flags >> 2) & 3; }
    void SetClass(int c) { flags = uint8_t((flags & ~0x0C) | ((c & 3) << 2)); }
    bool IsFree() const { return GetClass() == FIELD_POINT_FREE; }
    int GetPayloadState() const { return flags >> 4; }
    void SetPayload(int state, int32_t value)
    {
        flags = uint8_t((flags & 0x0F) | ((state & 15) << 4));
        payload = value;
    }
};
static_assert(sizeof(M2dFieldPoint) == 56, "a field point's flags and payload share its fan's padding");

// One layer over a field triangle: a mesh triangle, a surface triangle or a work side's.
struct M2dFieldZData {
    int32_t z[3] = {0, 0, 0}; // in the field triangle's corner order
    uint8_t facing = 0; // 1: the layer faces +Z
    uint8_t origin = 0; // 0, 1 part; 2 single parting surface; 10 work side
    uint8_t extra[2] = {0, 0};
    void* source = nullptr; // the mesh triangle, or the single parting surface

    int64_t Sum() const { return int64_t(z[0]) + z[1] + z[2]; }
    bool IsPartRecord() const { return origin < 2; }
};

// A triangle's Z records, lowest first. One record (the common case) is held in place;
// from the second on they live in a block that grows by doubling and is changed in place,
// since a sheet's reduction under many layers inserts and removes records all the time.
// A list holds at most kMaxRecords (std::length_error past them).
class M2dFieldZList {
public:
    M2dFieldZList() = default;
    M2dFieldZList(const M2dFieldZList& o) { *this = o; }
    M2dFieldZList& operator=(const M2dFieldZList& o);
    M2dFieldZList(M2dFieldZList&& o) noexcept { *this = std::move(o); }
    // The source is left empty.
    M2dFieldZList& operator=(M2dFieldZList&& o) noexcept
    {
        if (this != &o) {
            Release();
            m_count = o.m_count;
            if (InBlock())
                m_block = o.m_block;
            else
                m_one = o.m_one;
            o.m_count = 0;
            o.m_one = M2dFieldZData{};
        }
        return *this;
    }
    ~M2dFieldZList() { Release(); }

    static constexpr uint32_t kMaxRecords = 0x7FFF;

    uint32_t size() const { return m_count & kCountMask; }
    bool empty() const { return size() == 0; }
    M2dFieldZData& operator[](uint32_t k) { return InBlock() ? m_block.records[k] : m_one; }
    const M2dFieldZData& operator[](uint32_t k) const { return InBlock() ? m_block.records[k] : m_one; }
    // Before the first record with a greater sum; at an equal sum before it only for a
    // down-facing part record. Returns the new record's index.
    uint32_t Insert(const M2dFieldZData& r);
    // What inserting each record in turn leaves; into an empty list with one allocation.
    void InsertAll(const M2dFieldZData* records, uint32_t n);
    // Nothing when k is out of range.
    void Remove(uint32_t k);
    // Brings the records into the order Insert keeps.
    void Sort();
    void Clear();

private:
    // The top bit of the count says the records are in a block.
    static constexpr uint16_t kInBlock = 0x8000;
    static constexpr uint16_t kCountMask = kMaxRecords;
    bool InBlock() const { return (m_count & kInBlock) != 0; }
    const M2dFieldZData* Records() const { return InBlock() ? m_block.records : &m_one; }
    void Assign(const M2dFieldZData* records, uint32_t n);
    // Room for at least n records; the records held stay where their indices say.
    void Reserve(uint32_t n);
    void Release()
    {
        if (InBlock())
            delete[] m_block.records;
    }
    struct Block {
        M2dFieldZData* records;
        uint32_t capacity;
    };
    // The one record, or the block and its room: sharing the bytes keeps every field
    // triangle eight bytes smaller.
    union {
        M2dFieldZData m_one{};
        Block m_block;
    };
    // Last, and 16 bits (no place of a part lies under thousands of its layers), so that
    // the six bytes of padding after it are the list's tail, where a field triangle keeps
    // its state, flags and corners.
    uint16_t m_count = 0;
};

struct M2dFieldTriangle {
    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    // The state, flags and corners go into the records' tail padding: a field holds a
    // triangle for every mesh triangle and more, and 40 bytes a triangle in place of 56 is
    // more than a quarter of the largest lists. The edges a triangle's sides lie on are
    // held by the field beside its triangles (M2dField::TriangleEdge), only while it has
    // its edge list: of the fields a calculation holds at its largest only the one being
    // divided has one.
    [[no_unique_address]] M2dFieldZList zdata;
    uint8_t state = 0;
    uint8_t flags = 0;
    uint32_t corners[3] = {0, 0, 0};

    // A slot of a removed triangle, waiting for reuse.
    bool IsRemoved() const { return corners[0] == NONE; }
};
static_assert(sizeof(M2dFieldTriangle) == 40, "a field triangle's state, flags and corners share its records' padding");

struct M2dFieldEdge {
    uint32_t first = 0; // the lesser end (FieldPointLess)
    uint32_t second = 0; // the greater end
    // Side 0: triangles that run from first to second; side 1 the others.
    M2dFieldEdgeSide sides[2];
    uint16_t sideFlags[2] = {0, 0};
    uint16_t work = 0;
    uint8_t flags = 0; // 2: on a segment of the root work surface's border
};

// Blocks of 2048 edges (96 KiB): below the size from which glibc gives a block pages of its
// own even before it has learnt larger ones.
using M2dFieldEdgeList = M2dFieldBlockList<M2dFieldEdge, 11>;
// Blocks of 2048 triangles (112 KiB), for the same reason: a pass's field and the half- and
// undercut fields it writes grow by many megabytes while the heap holds free room in
// smaller pieces, and no block is copied when the list grows.
using M2dFieldTriangleList = M2dFieldBlockList<M2dFieldTriangle, 11>;
// Each triangle's three edges (side k from corner k to k + 1), by triangle number, in
// blocks of 2048 (24 KiB) that need not move when triangles are added.
using M2dFieldTriangleEdgeList = M2dFieldBlockList<std::array<uint32_t, 3>, 11>;

// Blocks of 2048 points (128 KiB), for the same reason: a half-field's points grow by
// many megabytes while its fills go on, and a list that grew by moving held its old and
// new room at once, and the room it had before its handed-over points were dropped.
using M2dFieldPointList = M2dFieldBlockList<M2dFieldPoint, 11>;

// The coarse grid over the mesh's XY bounding box.
struct M2dFieldGrid {
    int32_t cellsX = 0, cellsY = 0, linesX = 0, linesY = 0, constant = 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<int32_t> xLines, yLines;
};

struct M2dOutlinePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const M2dOutlinePoint&) const = default;
};

enum : uint8_t { MOULD_BOX = 0, MOULD_ROUNDED_BOX = 1, MOULD_CUT_BOX = 2, MOULD_CYLINDER = 3 };

// The mould block around the part.
struct M2dFieldBox {
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    int32_t cutX = 0, cutY = 0; // corner cut lengths, corner radius or cylinder radius
    int32_t segments = 0;
    int32_t tolerance = 0; // chord tolerance
    uint8_t shape = MOULD_CUT_BOX;
    std::vector<M2dOutlinePoint> outline; // closed; ComputeBoxOutline makes it
};

struct M2dFieldFilters {
    float angle = 0; // degrees
    float distance = 0; // internal units
};

class M2dField {
public:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    // A root (no parent) makes its grid, box, filters and pull direction; a child shares
    // its parent's mesh, grid, filters and pull direction and has no box.
    explicit M2dField(M2dField* parent = nullptr, int32_t kind = FIELD_KIND_ROOT);
    ~M2dField();
    // A copy holds the same points, triangles, Z records, edges and border, the same mesh
    // and parent; a root's copy gets its own box, grid, filters and pull direction. Child
    // fields, sides, parting surfaces and the generated mesh stay with the original.
    M2dField(const M2dField& other);
    M2dField& operator=(const M2dField&) = delete;

    // ---- points ----
    // A double point (w = 0) with a class and a height payload; an existing point at the
    // same position is returned as it is.
    uint32_t AddPoint(double x, double y, int pointClass, int32_t height);
    // The integral point at (x, y), or a new one with the class and height (`inserted`,
    // when given, tells which).
    uint32_t FindOrAddPoint(int32_t x, int32_t y, int pointClass, int32_t height, bool* inserted = nullptr);
    // The integral point at (x, y); NONE when there is none.
    uint32_t FindPoint(int32_t x, int32_t y) const;
    // Any exact value (w < 0 is refused with std::invalid_argument; fractions are kept as
    // given, callers reduce them). New points are free, without payload.
    uint32_t FindOrAddPointValue(const M2dFieldPointValue& v, bool* inserted = nullptr);
    uint32_t FindPointValue(const M2dFieldPointValue& v) const;
    // Starts loading the index slot where a lookup of the value begins: a caller that
    // knows its next point while it works on this one hides the cache miss of a large field.
    void PrefetchPointValue(const M2dFieldPointValue& v) const;
    // The point numbers in the exact sort order of the point list.
    std::vector<uint32_t> SortedPoints() const;
    // The point index given back, for a field whose writing is done while its points wait
    // through another pass's work: the next lookup by value makes it again, at the points'
    // count, and finds the same numbers. On a field shared by several threads, that first
    // lookup must not be made by several at once.
    void FreePointIndex();

    // ---- triangles ----
    // Indices must name existing points (std::out_of_range otherwise).
    uint32_t AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Whether a triangle runs through a, b and c in this turning order (any corner first).
    bool HasTriangle(uint32_t a, uint32_t b, uint32_t c) const;
    // NONE when two of the points are the same; with `searchExisting` the triangle of a
    // whose corners read b then c after a is returned; otherwise a new one.
    uint32_t GetOrCreateTriangle(uint32_t a, uint32_t b, uint32_t c, bool searchExisting);
    // A record whose heights are given in the order of `points` (the corners of triangle t
    // in any rotation, as GetOrCreateTriangle may find it) inserted with each height at
    // its own corner.
    void InsertRecord(uint32_t t, const uint32_t points[3], M2dFieldZData record);
    // Unlinks the triangle from its edges and points and frees its records; its slot is
    // reused by the next triangle made. A triangle whose one record is a side's (origin 2,
    // its source the MtlSinglePartingSurface) goes back to that side's own list.
    void RemoveTriangle(uint32_t t);
    // The same for each in turn, with the same result, at less cost where many leave one
    // wide fan.
    void RemoveTriangles(const std::vector<uint32_t>& triangles);

    // One mesh triangle: nothing (NONE) when it is vertical; otherwise its corners as
    // integral points, clockwise, in the field triangle found or made, with a Z record.
    uint32_t AddMeshTriangle(MStlTriangle* t, bool searchExisting);
    // Keeps the vertex order, skips nothing and always appends (facing 0, origin 0).
    uint32_t AddMeshTriangleAsIs(MStlTriangle* t);
    // Every triangle of the mesh, with search (the root of a part).
    void AddMeshTriangles(MStlBase& mesh);
    // Room for this many more points and triangles, so a field about to grow by a known
    // amount is not copied and its point index not rebuilt on every doubling.
    void Reserve(size_t points, size_t triangles);
    // Gives back the room the point and triangle lists hold beyond what they hold: a field
    // that is done growing (about to be searched whole) would otherwise keep up to half as
    // much again standing idle beside the search's own lists.
    void ShrinkToFit();
    // For every triangle of a whose corner after a is b: it gets p in place of b and a new
    // triangle (p, b, c) is made; every Z record gets z_a (1 - t) + z_b t at p, truncated.
    void SplitEdgeAt(uint32_t a, uint32_t p, uint32_t b, double t);

    // Moves every non-integral point to the integral point truncated towards zero (the
    // root work border's first contour with them), turns
    // counter-clockwise triangles round (swapping corners 0 and 1 and their heights) and
    // removes collinear ones; then the unused points go. Renumbers points and triangles.
    void SnapAndOrient();
    // Replaces every point with w != 0 by the double point of its value; a triangle that
    // already uses that double point is removed. Renumbers points and triangles.
    void ConvertPointsToDouble();
    // Drops removed triangle slots and points without triangles, renumbering both in their
    // old order; nothing while borders, sides or parting borders hold point numbers.
    void RemoveUnusedPoints();
    // Drops the points that no triangle uses and `droppable` (by point number) lets go,
    // keeping the other points in their order and every triangle slot where it is; each
    // old number's new one (NONE for a dropped point) goes to `newNumber`. A field written
    // piece by piece and reduced as it goes would otherwise hold every point it ever had,
    // most of them without triangles. False, with nothing changed, while the field has its
    // edge list or borders or sides hold point numbers.
    template <class Droppable>
    bool DropUnusedPoints(Droppable&& droppable, std::vector<uint32_t>& newNumber)
    {
        if (m_hasEdges || NumbersAreHeldElsewhere())
            return false;
        newNumber.assign(m_points.size(), NONE);
        uint32_t n = 0;
        for (uint32_t i = 0; i < m_points.size(); ++i) {
            if (m_points[i].triangles.empty() && droppable(i))
                continue;
            newNumber[i] = n;
            if (n != i)
                m_points[n] = std::move(m_points[i]);
            ++n;
        }
        RenumberCorners(newNumber, n);
        return true;
    }

    // Drops the removed triangle slots, the live triangles keeping their order and the
    // points their numbers; each old number's new one (NONE for a removed slot) goes to
    // `newNumber`. A pass's field that has just let its hidden layers go holds more free
    // slots than triangles, which would otherwise stand idle through its division. False,
    // with nothing changed, while the field has its edge list or a side keeps records by
    // triangle number.
    bool CompactTriangles(std::vector<uint32_t>& newNumber);

    // The second list of a rebuilt triangulation (not linked into points).
    uint32_t AddNewTriangle(uint32_t a, uint32_t b, uint32_t c);
    const M2dFieldTriangleList& NewTriangles() const { return m_newTriangles; }
    M2dFieldTriangleList& NewTriangles() { return m_newTriangles; }
    // The new list replaces the triangles; the edge list is rebuilt when asked.
    void SwitchToNewTriangleList(bool rebuildEdges);

    // ---- edges ----
    // Nothing when the field has edges already.
    void BuildEdgeList();
    void FreeEdgeList();
    bool HasEdgeList() const { return m_hasEdges; }
    // The edge side k of triangle t lies on (corner k to corner k + 1); NONE without an
    // edge list, for a removed triangle and for a side whose ends are one point.
    uint32_t TriangleEdge(uint32_t t, int k) const { return t < m_triangleEdges.size() ? m_triangleEdges[t][k] : NONE; }
    // NONE when a = b or there is no such edge.
    uint32_t FindEdge(uint32_t a, uint32_t b) const;
    const M2dFieldEdgeList& Edges() const { return m_edges; }
    // Flag 2 on every edge between the double points at the ends of a segment of the root
    // work surface's first border contour; every other edge's flag byte cleared.
    void MarkWorkBorderEdges();
    M2dFieldEdge& Edge(uint32_t e) { return m_edges[e]; }
    const M2dFieldEdge& Edge(uint32_t e) const { return m_edges[e]; }

    // ---- access ----
    uint32_t GetPointCount() const { return uint32_t(m_points.size()); }
    // Live triangles (removed slots not counted).
    uint32_t GetTriangleCount() const { return uint32_t(m_triangles.size() - m_freeTriangles.size()); }
    // Slots, removed ones included (IsRemoved).
    uint32_t GetTriangleSlotCount() const { return uint32_t(m_triangles.size()); }
    M2dFieldPoint& Point(uint32_t i) { return m_points[i]; }
    const M2dFieldPoint& Point(uint32_t i) const { return m_points[i]; }
    M2dFieldTriangle& Triangle(uint32_t i) { return m_triangles[i]; }
    const M2dFieldTriangle& Triangle(uint32_t i) const { return m_triangles[i]; }
    M2dFieldPointList& Points() { return m_points; }
    const M2dFieldPointList& Points() const { return m_points; }
    const M2dFieldTriangleList& Triangles() const { return m_triangles; }

    // The triangle across edge k (corner k to corner k + 1) of triangle t; NONE at the
    // field's edge.
    uint32_t NeighbourAcross(uint32_t t, int k) const;
    // The triangle other than t that holds both points; NONE when there is none.
    uint32_t OtherTriangleOnEdge(uint32_t t, uint32_t p, uint32_t q) const;

    // Fans in any order: a triangle leaves its corners' fans in constant time, the last
    // triangle of a fan taking its place. For fields whose points gather thousands of
    // triangles (points inserted into a coarse triangulation without flips).
    void SetUnorderedFans(bool unordered);
    bool HasUnorderedFans() const { return m_unorderedFans; }

    // The most steps one ring walk may take.
    uint32_t GetWalkLimit() const { return m_walkLimit; }
    void SetWalkLimit(uint32_t limit) { m_walkLimit = limit; }

    // ---- the part, the tree and the tooling state ----
    // Nothing for a null mesh. Otherwise the grid takes the mesh's XY bounds, the box
    // the mesh's bounds widened by 10 mm with the cuts and segments of its shape, and
    // the filters the given values.
    void AttachMesh(MStlBase* mesh, float distanceFilter, float angleFilter);
    MStlBase* GetMesh() const { return m_mesh; }
    int32_t GetKind() const { return m_kind; }
    M2dField* GetParent() const { return m_parent; }
    M2dField& Root();
    // The child of this kind, made on first request (lower, upper and undercut under a
    // root, the drafted field under a half-field; std::invalid_argument otherwise).
    M2dField& EnsureChild(int32_t kind);
    // The child of this kind, or null.
    M2dField* GetChild(int32_t kind) const;
    // Deletes the child of this kind (with its sides); the root's parting surfaces, which
    // name sides of the half-fields, go first.
    void DeleteChild(int32_t kind);

    M2dFieldBox* GetBox() const { return m_box.get(); }
    M2dFieldGrid* GetGrid() const { return m_grid; }
    M2dFieldFilters* GetFilters() const { return m_filters; }
    double* GetPullDirection() const { return m_pull; }

    // The generated mesh (cavity or moulded part); `owned`: the field deletes it.
    void SetGeneratedMesh(MStlBase* mesh, bool owned);
    MStlBase* GetGeneratedMesh() const { return m_generated; }
    // 0 lower, 1 upper (their drafted fields when they have one), 2 undercut, 3 this
    // field: the mesh handed out, or null when that field is missing or does not own it.
    std::unique_ptr<MStlBase> TakeGeneratedMesh(int which);
    uint8_t GetRebuildOption() const { return m_rebuildOption; }
    void SetRebuildOption(uint8_t v) { m_rebuildOption = v; }

    bool HasModifiedDraftedCavity() const;
    bool HasDraftedCavity() const;
    bool IsModified() const { return m_modified; }
    void SetModified(bool v) { m_modified = v; }
    // Clear: refill requests only reset a surface's sides.
    bool GetAutoFill() const { return m_autoFill; }
    void SetAutoFill(bool v) { m_autoFill = v; }
    double GetUndercutArea() const { return m_undercutArea; }
    void SetUndercutArea(double a) { m_undercutArea = a; }

    // This field's parting surfaces (only the root's are used) and the root's, with its
    // work surface.
    MtlPartingSurfaceList& PartingSurfaces();
    MtlPartingSurfaceList& RootPartingSurfaces() { return Root().PartingSurfaces(); }
    MtlPartingSurface& RootWorkSurface();

    // The sides of this (half-)field, and its work side.
    MtlSinglePartingSurfaceList& SingleSurfaces();
    MtlSinglePartingSurface& WorkSide();

    // The closed contours of the parting line of the pass in progress.
    MtlSinglePartingBorder& GetBorder() { return m_border; }
    const MtlSinglePartingBorder& GetBorder() const { return m_border; }

    // In internal units; never below 0.1 mm (the internal-units value times 0.1, truncated).
    void SetNodeSpacing(int32_t distance);
    int32_t GetNodeSpacing() const { return m_nodeSpacing; }

    // Brings the field back to the state just after construction, keeping kind and parent.
    void ReleaseData();
    // Exchanges with `other` what a saved tooling state holds: the triangulation, the
    // child fields, a root's box, grid, filters and pull direction, the sides, the parting
    // surfaces and the modified flag; every back link of each tree then names the field
    // that holds it. Mesh, generated mesh, node spacing, switches, the pass's border and
    // the pairing mode stay where they are, and so do the field objects themselves, so
    // whoever holds this field keeps holding it. std::invalid_argument when the two differ
    // in kind or parent.
    void SwapSavedState(M2dField& other);
    // Empties the triangulation a pass works on: points, both triangle lists, edges and the
    // border, and the generated mesh when the field owns it. The tree, the box, the
    // sides, the parting surfaces and the undercut area stay.
    void ClearTriangulation();
    // ClearTriangulation, the lists' room given back too: for a field whose triangulation
    // is done with while the memory is wanted for what follows.
    void FreeTriangulation();

private:
    using MeshPointCache = std::vector<std::pair<const void*, uint32_t>>;
    uint32_t AddMeshTriangleWith(MStlTriangle* t, bool searchExisting, MeshPointCache* cache);
    uint32_t NewPoint(const M2dFieldPointValue& v);
    void LinkTriangle(uint32_t t);
    void UnlinkTriangle(uint32_t t);
    // RemoveTriangle after its unlinking from the points' fans.
    void ReleaseTriangle(uint32_t t);
    void AddTriangleToEdges(uint32_t t);
    void RemoveTriangleFromEdges(uint32_t t);
    uint32_t FindOrAddEdge(uint32_t a, uint32_t b);
    // The edge index made again when it has fewer than two slots an edge (none since the
    // list was built, or a list grown since).
    void IndexEdges() const;
    uint32_t AppendTriangle(uint32_t a, uint32_t b, uint32_t c);
    void ReplaceCorner(uint32_t t, int k, uint32_t p);
    void RebuildPointIndex(size_t room = 0) const;
    // The distinct sides of the live triangles, told from the points' fans.
    size_t CountSides() const;
    bool NumbersAreHeldElsewhere();
    // The corners of every triangle, in both lists, by their points' new numbers; the
    // point list is cut to its first `kept` and its index rebuilt.
    void RenumberCorners(const std::vector<uint32_t>& newNumber, uint32_t kept);
    void MakeRootShared();
    void ClaimBackLinks();

    // The point index: open addressing over point numbers, keyed by exact value; empty
    // beside points once given back, until a lookup makes it again.
    mutable std::vector<uint32_t> m_slots;
    // The edge index: open addressing over edge numbers, keyed by the two ends. It serves
    // the list's building; once built, the list is read by triangle side, and the index
    // (8 to 16 bytes an edge beside the edge's 48) is given back until a lookup by ends
    // makes it again (IndexEdges; FindEdge too, so the first lookup on a const field is
    // not one for several threads at once).
    mutable std::vector<uint32_t> m_edgeSlots;

    M2dFieldPointList m_points;
    M2dFieldTriangleList m_triangles;
    std::vector<uint32_t> m_freeTriangles;
    M2dFieldTriangleList m_newTriangles;
    M2dFieldEdgeList m_edges;
    M2dFieldTriangleEdgeList m_triangleEdges; // by triangle, while the edge list stands
    bool m_hasEdges = false;
    uint32_t m_walkLimit = 1000;
    bool m_unorderedFans = false;
    std::vector<std::array<uint32_t, 3>> m_fanSlots; // by triangle: its place in each corner's fan

    MStlBase* m_mesh = nullptr;
    M2dField* m_parent = nullptr;
    int32_t m_kind = FIELD_KIND_ROOT;
    std::unique_ptr<M2dField> m_undercut, m_lower, m_upper, m_drafted;
    std::unique_ptr<M2dFieldBox> m_box;
    std::unique_ptr<M2dFieldGrid> m_ownGrid;
    std::unique_ptr<M2dFieldFilters> m_ownFilters;
    std::unique_ptr<double[]> m_ownPull;
    M2dFieldGrid* m_grid = nullptr;
    M2dFieldFilters* m_filters = nullptr;
    double* m_pull = nullptr;
    MStlBase* m_generated = nullptr;
    bool m_generatedOwned = false;
    uint8_t m_rebuildOption = 1;
    bool m_autoFill = true;
    bool m_modified = false;
    double m_undercutArea = 0;
    int32_t m_nodeSpacing = 0;
    MtlSinglePartingBorder m_border;
    std::unique_ptr<MtlSinglePartingSurfaceList> m_singleSurfaces; // made on first use
    std::unique_ptr<MtlSinglePartingSurface> m_workSide;
    std::unique_ptr<MtlPartingSurfaceList> m_partingSurfaces;
};

// A double as a 32-bit height: rounded (or truncated towards zero), held within the
// int32 range; NaN gives 0.
int32_t FieldHeightToPayload(double v, bool truncate = false);

// The neighbours of one point in turn around it: walked from its first triangle across
// shared edges, completed from the other side when the walk meets the field's edge.
class M2dFieldPointEnvironment {
public:
    M2dFieldPointEnvironment(const M2dField& field, uint32_t point) : m_field(field), m_point(point) {}

    // Walks forward from the point's first triangle. False when `fixedOnly` and a free
    // point is met. ReachedEdge and HitLimit tell how the walk ended.
    bool Collect(bool fixedOnly, uint32_t limit);
    // Completes a ring that reached the edge from the first triangle's other side.
    bool CollectBackward(bool fixedOnly, uint32_t limit);
    // Collect, and CollectBackward when the edge was reached.
    bool CollectRing(bool fixedOnly, uint32_t limit);

    const std::vector<uint32_t>& GetRing() const { return m_ring; }
    bool ReachedEdge() const { return m_reachedEdge; }
    bool HitLimit() const { return m_hitLimit; }

private:
    bool Accept(uint32_t q, bool fixedOnly) const { return !fixedOnly || !m_field.Point(q).IsFree(); }

    const M2dField& m_field;
    uint32_t m_point;
    std::vector<uint32_t> m_ring;
    bool m_reachedEdge = false;
    bool m_hitLimit = false;
};
