#pragma once
// The planar graph under every 2D contour operation: points at exact rational positions
// (integer part plus a fraction over a common denominator) kept sorted in a bucket-indexed
// list, and directed lines between them. Every line knows its two points and every point
// the lines that touch it. Points, lines and their masks live in block pools and per-graph
// tables, so building and clearing a graph does not reach the system allocator per element.
#include <cstdint>
#include <vector>
#include "common/Locking.h"
#include "kernel/mesh/containers/DList.h"
#include "kernel/mesh/containers/M3dBorder.h"
#include "stdbase/MDataMaskContainer.h"
#include "xmlpersist/SAXPersist.h"

struct M2dGraphLine;
struct M2dGraphIntersection;

struct M2dGraphPoint {
    uint32_t id = 0; // mask index
    int32_t x = 0;   // floor of the exact coordinate
    int32_t y = 0;
    uint32_t fx = 0; // fractional numerators, 0 <= fx, fy < d
    uint32_t fy = 0;
    uint32_t d = 1;
    // Wider than a 16-bit count on purpose: a hub of many lines must not wrap.
    uint32_t lineCount = 0;
    uint8_t visited = 0;
    uint8_t side = 0;
    // lineCount entries; capacity is lineCount rounded up to even.
    M2dGraphLine** lines = nullptr;

    bool IsLattice() const { return fx == 0 && fy == 0; }
    double ExactX() const { return double(x) + double(fx) / double(d); }
    double ExactY() const { return double(y) + double(fy) / double(d); }
};

struct M2dGraphLine {
    // flags
    static constexpr uint8_t MARKED = 0x01;
    static constexpr uint8_t BRIDGE = 0x02;
    static constexpr uint8_t USER_BITS = 0x0C; // copied to pieces, used by subclasses
    static constexpr uint8_t OWNERSHIP_BITS = 0x30;
    static constexpr uint8_t OWNS_PAYLOAD = 0x10; // bits 4-5 = 01
    // state
    static constexpr uint8_t PASS_BITS = 0x07; // cleared before each walk
    static constexpr uint8_t WINDING_KNOWN = 0x08;
    static constexpr uint8_t START_AFTER_END = 0x10;
    static constexpr uint8_t START_Y_NOT_BELOW = 0x20;
    static constexpr uint8_t IN_SWEEP = 0x40;
    static constexpr uint8_t DETACHED = 0x80; // out of its points, waiting to be deleted

    uint32_t id = 0;
    uint32_t serial = 0;
    M2dGraphPoint* start = nullptr;
    M2dGraphPoint* end = nullptr;
    M2dGraphLine* parent = nullptr;
    void* payload = nullptr;
    M2dGraphIntersection* intersections = nullptr;
    int16_t winding = 0;
    uint8_t flags = 0;
    uint8_t state = 0;
    // A piece cut from a parent carries the parent's integer direction (end minus start)
    // when it fits, so that ordering the lines at a point does not fetch the parent and its
    // two points; (0, 0) means: read it from the parent.
    int32_t parentDx = 0;
    int32_t parentDy = 0;

    bool IsMarked() const { return (flags & MARKED) != 0; }
    bool OwnsPayload() const { return (flags & OWNERSHIP_BITS) == OWNS_PAYLOAD; }
    M2dGraphPoint* Other(const M2dGraphPoint* p) const { return p == start ? end : start; }
};

// Data masks find their values through the element's id.
inline uint32_t MaskIndexOf(const M2dGraphPoint& p)
{
    return p.id;
}
inline uint32_t MaskIndexOf(const M2dGraphLine& l)
{
    return l.id;
}

// -1, 0 or 1: x, then y, then the x fraction, then the y fraction (cross-multiplied).
// Inline: the sorted point list calls it for every probe of an insertion.
inline int CompareGraphPoints(const M2dGraphPoint& a, const M2dGraphPoint& b)
{
    if (a.x != b.x)
        return a.x < b.x ? -1 : 1;
    if (a.y != b.y)
        return a.y < b.y ? -1 : 1;
    const uint64_t ax = uint64_t(a.fx) * b.d, bx = uint64_t(b.fx) * a.d;
    if (ax != bx)
        return ax < bx ? -1 : 1;
    const uint64_t ay = uint64_t(a.fy) * b.d, by = uint64_t(b.fy) * a.d;
    return ay < by ? -1 : ay > by ? 1 : 0;
}

class M2dGraph;

// Id containers of the graph's elements, with their id-to-element tables.
template <class T>
class M2dGraphMaskContainer : public MDataMaskContainer<T, StdBase::NoLocking> {
public:
    M2dGraphMaskContainer() { this->MakeTable(); }
};

class M2dGraph : public ISAXReference {
public:
    using PointNode = SLIST_ELEMENT<M2dGraphPoint>;
    using LineNode = DLIST_ELEMENT<M2dGraphLine>;

    // The graph's points, sorted by CompareGraphPoints through a bucket index.
    class MPointList : public S_LIST<M2dGraphPoint> {
    public:
        explicit MPointList(M2dGraph* g) : graph(g) {}
        ~MPointList() override { Clear(); }
        Node* NewNode() override;
        void DeleteNode(Node* node) override;
        M2dGraph* graph;
    };

    // A list of lines. Bound to a graph its nodes come from the graph's pool; with
    // registration on, every line it holds is entered in both points' arrays.
    class MLineList : public D_LIST<M2dGraphLine> {
    public:
        MLineList(M2dGraph* g, bool registerInPoints) : graph(g), registers(registerInPoints) {}
        ~MLineList() override;
        Node* NewNode() override;
        void DeleteNode(Node* node) override;

        // A new line from `from` to `to` at the end of the list; null when they are the
        // same point. Note the order: target first.
        M2dGraphLine* AddLine(M2dGraphPoint* to, M2dGraphPoint* from, bool marked);
        // Out of the points (when registering) and the list, then released; a node the
        // list refuses to unlink is not released.
        void DeleteLine(M2dGraphLine* line);
        // Deletes every line.
        void DeleteAll();
        // Releases a line already out of its points and unlinked from this list.
        void ReleaseUnlinked(M2dGraphLine* line) { DeleteNode(Node::FromValue(line)); }

        M2dGraph* graph;
        bool registers;
        // Counts the nodes made and released, so that an order of the list kept aside can
        // tell that the list has not changed since.
        uint64_t edits = 0;
    };

    // Holds the two id containers; takes point and line masks, refuses others.
    class MDataMaskOwner : public IDataMaskOwner {
    public:
        bool RegisterMask(IDataMask* mask) override;
        void UnregisterMask(IDataMask* mask) override;
        M2dGraphMaskContainer<M2dGraphPoint> pointContainer;
        M2dGraphMaskContainer<M2dGraphLine> lineContainer;
    };

    M2dGraph();
    M2dGraph(const M2dGraph&) = delete;
    M2dGraph& operator=(const M2dGraph&) = delete;
    ~M2dGraph() override;

    virtual void Clear();
    // The point at this exact position, found or inserted; bounds become invalid.
    virtual M2dGraphPoint* AddPoint(const M2dGraphPoint& position);
    virtual M2dGraphPoint* AddPoint(int32_t x, int32_t y);
    // Where the previous AddPointInOrder left its point in the sorted index.
    struct PointCursor {
        SortedBucketIndex::Pos pos{0, 0};
        void* key = nullptr; // the bucket's first node; null before the first call
        void* node = nullptr; // the point last found or inserted, in that bucket
    };
    // AddPoint for positions given in increasing order: the same points, ids and list, but
    // each place is found by moving on from the previous one instead of by a search.
    M2dGraphPoint* AddPointInOrder(const M2dGraphPoint& position, PointCursor& cursor);
    virtual bool Validate();
    virtual void OnLineCreated(M2dGraphLine* line);
    virtual void OnLineDestroyed(M2dGraphLine* line);
    // Cuts every line longer than maxLength into SubdivisionCount pieces at its
    // SubdivisionPoints.
    virtual void SubdivideLongLines(int32_t maxLength);
    // How many pieces SubdivideLongLines makes of a line from (x0, y0) to (x1, y1): 1 for a
    // line no longer than maxLength, else enough for pieces within maxLength.
    static uint32_t SubdivisionCount(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t maxLength);
    // Where such a line is cut for the end of its piece j of n (0 < j < n): of the lattice
    // points around the exact point j / n of the way along, the one nearest to the line
    // (within half a unit of it). A line and its opposite are cut at the same points.
    static void SubdivisionPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t j, uint32_t n, int32_t& x,
                                 int32_t& y);
    virtual void SplitLine(M2dGraphPoint* point, M2dGraphLine* line);
    // The points in order from the line's start towards its end.
    virtual void SplitLine(const std::vector<M2dGraphPoint*>& points, M2dGraphLine* line);
    virtual void OnLineSplitAt(M2dGraphPoint* point, M2dGraphPoint* pieceStart, M2dGraphPoint* lineEnd);

    M2dGraphLine* AddLine(M2dGraphPoint* to, M2dGraphPoint* from, bool marked)
    {
        return lines.AddLine(to, from, marked);
    }
    void DeleteLine(M2dGraphLine* line) { lines.DeleteLine(line); }
    static void ReplaceLineOfPoint(M2dGraphPoint* point, M2dGraphLine* oldLine, M2dGraphLine* newLine);
    void ComputeBounds();

    // Line arrays of points; capacity grows and shrinks in pairs.
    void AddLineToPoint(M2dGraphPoint* point, M2dGraphLine* line);
    // `count` lines appended at once, the array grown once.
    void AppendLinesToPoint(M2dGraphPoint* point, M2dGraphLine* const* added, uint32_t count);
    void RemoveLineFromPoint(M2dGraphPoint* point, M2dGraphLine* line);
    void FreePointLines(M2dGraphPoint* point);
    // Drops the lines flagged DETACHED from the point's array, keeping the others' order.
    void DropDetachedLines(M2dGraphPoint* point);
    // How many points hold at least one line.
    uint32_t PointsWithLines() const { return m_pointsWithLines; }

    // A copy of `line`'s winding, flags, state and payload (an owned payload duplicated)
    // on `piece`, with `line`'s serial, and every enabled line mask's value copied.
    void CopyLineAttributes(const M2dGraphLine* line, M2dGraphLine* piece);
    // The two-word payload owned by a line (a copy of `words`). A payload a line owns must
    // come from here: the graph frees it through FreeOwnedPayload, which keeps the count
    // that lets a graph's end skip its lines while no payload is owned.
    static void* NewOwnedPayload(const void* words);
    static void FreeOwnedPayload(void* payload);

    M2dGraphPoint* GetPoint(uint32_t id) const { return masks.pointContainer.GetElement(id); }
    M2dGraphLine* GetLine(uint32_t id) const { return masks.lineContainer.GetElement(id); }
    static M2dGraphPoint* PointOf(PointNode* n) { return &n->value; }
    static M2dGraphLine* LineOf(LineNode* n) { return &n->value; }
    static LineNode* NodeOf(M2dGraphLine* l) { return LineNode::FromValue(l); }

    MCyclicMemoryPool<LineNode>& LinePool() { return m_linePool; }
    MCyclicMemoryPool<PointNode>& PointPool() { return m_pointPool; }

    MPointList points;
    MLineList lines;
    MDataMaskOwner masks;
    bool boundsValid = false;
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;
    M2dGraphPoint templatePoint;
    uint32_t nextSerial = 1;

protected:
    // Forgets a list bound to this graph at the graph's end: owned payloads are freed, the
    // nodes go back with their pool's pages rather than one by one.
    static void DiscardLines(MLineList& list);

private:
    friend class MLineList;
    friend class MPointList;
    class LineArrayPool;

    void NotePoint(const M2dGraphPoint& p);

    MCyclicMemoryPool<LineNode> m_linePool;
    MCyclicMemoryPool<PointNode> m_pointPool;
    LineArrayPool* m_arrays;
    // The box of the points entered through AddPoint since the last full count, valid
    // while no point has left and every point in the list came that way.
    int32_t m_seenMinX = INT32_MAX;
    int32_t m_seenMaxX = INT32_MIN;
    int32_t m_seenMinY = INT32_MAX;
    int32_t m_seenMaxY = INT32_MIN;
    int32_t m_seenCount = 0;
    bool m_seenExact = true;
    uint32_t m_pointsWithLines = 0;
};
