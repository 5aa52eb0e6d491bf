#pragma once
// The pieces of a divided field written into a target field: a whole field triangle that
// no crossing touches, or a closed divided contour whose face lies inside the triangles
// it gathered. Every piece carries the layers (Z records) of the part above it.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/containers/M3dBorder.h"
#include "tooling/kernel/MtlDividedContour.h"

class M2dFieldReducer;

struct M2dFieldFillerNode {
    const MtlDividedPoint* source = nullptr;
    uint8_t blocked = 0; // of the strip triangulation
};

using M2dFieldFillerPoint = M3dBorderPoint<double, M2dFieldFillerNode>;

class M2dFieldFillerContour
    : public M3dBorderContourBase<double, M2dFieldFillerNode, M2dFieldFillerPoint, M2dFieldFillerContour> {};

class M2dFieldContourFiller {
public:
    explicit M2dFieldContourFiller(M2dField& field);
    M2dFieldContourFiller(const M2dFieldContourFiller&) = delete;
    M2dFieldContourFiller& operator=(const M2dFieldContourFiller&) = delete;
    virtual ~M2dFieldContourFiller();

    // A field triangle that no crossing touches.
    virtual void FillTriangle(uint32_t triangle) = 0;
    // Pairs (inner, outer) of the field's triangles, the inner lying wholly in the outer, by
    // the inner's number: a whole triangle placed lies under the outer ones' layers too.
    void SetNestedTriangles(const std::vector<std::pair<uint32_t, uint32_t>>* nested) { m_nested = nested; }
    // The contour's face as triangles; the contour is reset afterwards.
    void FillContour(MtlDividedContour& contour);

    // A crossing the dividing step has recorded (once per edge list is enough): the
    // edges through its point say how many pieces will meet there.
    void NoteCrossing(const M2dFieldCrossing& crossing);
    // Off: the target fields keep every point until the caller reduces them.
    void SetHandOver(bool on) { m_handOver = on; }
    // The undercut field's reduction also merges its sheets along straight borders (for a
    // field cut where its sheets' borders meet afterwards).
    void SetMergeStraightBorders(bool on) { m_straightBorders = on; }
    // On (where more than one processor runs): the pieces are written into the target
    // fields, and handed to their reduction, on a thread of their own, in the order they
    // are made; the fields come out as written in place. Nothing may read a target field
    // until WaitForWrites has returned.
    void SetWriteBehind(bool on);
    // Every piece made so far written; a failure of the writing thread is raised here.
    void WaitForWrites();
    // Points handed to their field's data reduction as soon as the last piece round them
    // was written (after WaitForWrites when writing behind).
    uint32_t HandedOver() const;

protected:
    // Strip triangulation: no turn is looked at, but a point inside one edge (between two
    // of its pieces) is not made the middle of a triangle while it is blocked, and no
    // piece without area (three corners exactly on one line) is cut while the strip can
    // go on; where it cannot, the face is clipped by its geometry (ClippedTriples).
    virtual void Triangulate(std::vector<const MtlDividedPoint*>& triples);
    virtual void ProcessTriangles(const std::vector<const MtlDividedPoint*>& triples) = 0;
    // The layers of the piece with these corners: every record of every triangle the
    // source contour gathered, each height evaluated at its corner and truncated, in the
    // order a triangle keeps its records.
    M2dFieldZList PieceLayers(const MtlDividedPoint* const corners[3]) const;
    // For the fillers that write layers into other fields: the triangle's own records, or
    // each triple's piece layers, over exact corners, to PlaceLayers; each is one piece.
    void PlaceTriangle(uint32_t triangle);
    void PlaceTriples(const std::vector<const MtlDividedPoint*>& strip);
    // `expected`: per corner, the pieces that will meet at its point.
    virtual void PlaceLayers(const M2dFieldZList&, const M2dFieldPointValue[3], const uint32_t[3]) {}
    // The layer on the triangle over the corners in the target (points and triangle found
    // or made), the corners counted as used by the current piece.
    void AddLayerTo(M2dField* target, const M2dFieldPointValue corners[3], const uint32_t expected[3],
                    const M2dFieldZData& z);
    // AddLayerTo for the many layers of one piece: gathered by target, each target's
    // written at once (WriteLayers), the corners' points and their triangle found once.
    class PieceTargets {
    public:
        PieceTargets(M2dFieldContourFiller& filler, const M2dFieldPointValue corners[3], const uint32_t expected[3])
            : m_filler(filler), m_corners(corners), m_expected(expected)
        {
        }
        PieceTargets(const PieceTargets&) = delete;
        PieceTargets& operator=(const PieceTargets&) = delete;
        void Add(M2dField* target, const M2dFieldZData& z);
        // The layers gathered written, a target at a time in the order first met.
        void Write();

    private:
        M2dFieldContourFiller& m_filler;
        const M2dFieldPointValue* m_corners;
        const uint32_t* m_expected;
        M2dField* m_targets[3] = {nullptr, nullptr, nullptr};
        int m_count = 0;
    };
    // The source contour cut into triangles by its geometry (ear clipping), three corners a
    // triangle; m_contour is used and left empty.
    std::vector<const MtlDividedPoint*> ClippedTriples();
    // The layers of one piece over the corners in the target: the points and triangle found
    // or made for the first, the others into that triangle. Nothing moves or drops a point
    // or a triangle while a piece is placed, and a triangle made for its first layer is the
    // one the search would find for the next. In place, or queued when writing behind.
    void WriteLayers(M2dField* target, const M2dFieldPointValue corners[3], const uint32_t expected[3],
                     const M2dFieldZData* layers, uint32_t count);

    // The number of pieces round a position's point: one between each two of the edges
    // there (an end point's edges, or both halves of every edge through a crossing);
    // NEVER when it cannot be told.
    // `crossing`, when given, is set to the crossing point's entry (or kNoCrossing).
    uint32_t ExpectedUses(const M2dFieldPosition& p, const M2dFieldPointValue& at, uint32_t* crossing = nullptr);
    static constexpr uint32_t kNoCrossing = 0xFFFFFFFFu;
    uint32_t ExpectedUsesOfPoint(uint32_t point);
    static constexpr uint32_t NEVER = 0xFFFFFFFFu;

    M2dField& m_field;
    const MtlDividedContour* m_source = nullptr;
    const std::vector<std::pair<uint32_t, uint32_t>>* m_nested = nullptr;
    M2dFieldFillerContour m_contour;

private:
    // The source contour's layers and their heights at the nodes asked so far.
    struct PieceLayerCache {
        const MtlDividedContour* source = nullptr;
        std::vector<M2dFieldZData> layers; // in gathering order, heights not yet set
        std::vector<std::pair<uint32_t, uint32_t>> from; // triangle and record of each
        std::unordered_map<const MtlDividedPoint*, uint32_t> heightsAt; // into heights
        std::vector<int32_t> heights; // a node's, one per layer
        std::vector<M2dFieldZData> piece; // scratch
        void Reset();
    };
    mutable PieceLayerCache m_pieceLayers;
    struct Node {
        M2dFieldPointValue value;
        uint32_t expected = 0;
        uint32_t crossing = kNoCrossing; // its entry in m_crossingEdges
        bool used = false; // a corner of a piece placed
    };
    std::unordered_map<const MtlDividedPoint*, Node> m_nodes; // of the triples being placed

private:
    // The strip of m_contour appended to `triples`, the contour used up. `withArea`: false
    // where it would have to cut a piece without area (the contour is then left part used).
    bool StripTriples(std::vector<const MtlDividedPoint*>& triples, bool withArea);
    // Every target point the piece used counted once; a point whose count reaches the
    // pieces expected round it is handed to its field's reduction.
    void EndPiece();

    struct PointKey {
        int64_t x, y, w;
        bool operator==(const PointKey&) const = default;
    };
    struct PointKeyHash {
        size_t operator()(const PointKey& k) const;
    };
    // Writing behind: the main thread fills a batch of writes for each target and hands it
    // to the target's writing thread, which works one batch while the next is filled. A
    // target's field, its use counts and its reducer are touched by its writing thread
    // alone until WaitForWrites; no write reads another target.
    struct Write {
        M2dFieldPointValue corners[3];
        uint32_t expected[3];
        uint32_t count; // layers, after those of the writes before it; 0: the piece's end
    };
    struct WriteBatch {
        std::vector<Write> writes;
        std::vector<M2dFieldZData> layers;
        bool Full() const { return writes.size() >= 512 || layers.size() >= 4096; }
        void Clear()
        {
            writes.clear();
            layers.clear();
        }
    };
    struct Use {
        uint32_t point;
        uint32_t expected;
        bool operator==(const Use&) const = default;
    };
    struct TargetWriter {
        explicit TargetWriter(M2dField& f);
        ~TargetWriter();
        M2dField& target;
        std::vector<uint32_t> count;
        std::vector<uint32_t> expected;
        std::unique_ptr<M2dFieldReducer> reducer;
        bool counting = false; // a piece's use counted
        // The point count at which the points handed over and left without triangles
        // are next dropped.
        size_t dropAt = 0;
        uint32_t handedOver = 0;
        std::vector<Use> pieceUses; // of the piece being written

        WriteBatch filling, ready;
        bool readyFull = false, closed = false;
        std::mutex mutex;
        std::condition_variable changed;
        std::exception_ptr failure;
        std::thread thread;
    };
    TargetWriter& WriterOf(M2dField& target);
    // The corners' points in the target, found or made, counted as used by the piece.
    void PiecePoints(TargetWriter& w, const M2dFieldPointValue corners[3], const uint32_t expected[3],
                     uint32_t pts[3]);
    void WriteLayersNow(TargetWriter& w, const M2dFieldPointValue corners[3], const uint32_t expected[3],
                        const M2dFieldZData* layers, uint32_t count);
    void EndPieceNow(TargetWriter& w);
    void HandOver(TargetWriter& w, uint32_t point);
    void DropHandedOverPoints(TargetWriter& w);
    void HandOverBatch(TargetWriter& w);
    void WriteBatches(TargetWriter& w);
    static void StopWriting(TargetWriter& w);
    bool m_writeBehind = false;
    bool m_handOver = true;
    bool m_straightBorders = false;
    std::vector<std::unique_ptr<TargetWriter>> m_writers; // a few targets, in the order met
    std::vector<M2dFieldZData> m_targetLayers[3]; // scratch of PieceTargets
    std::vector<uint32_t> m_edgesAtPoint; // of the divided field, 0 not yet counted
    std::vector<uint32_t> m_fanEdges; // scratch of ExpectedUsesOfPoint
    // The distinct edges through a crossing point; nearly every point has two, held in
    // place (a list for each point was an allocation for each crossing). The points lie
    // one after another; an open-addressed table of slots finds them: a look-up reads one
    // run of slots, where a node map read a bucket and then a node elsewhere, and a point
    // costs no allocation.
    struct EdgesAtCrossing {
        static constexpr uint32_t kInline = 2;
        static constexpr uint32_t kNoMore = 0xFFFFFFFFu;
        PointKey key{0, 0, 0};
        uint32_t count = 0; // 0: a free entry
        uint32_t seen = 0; // pieces placed round the point so far
        uint32_t first[kInline] = {0, 0};
        uint32_t more = kNoMore; // into m_moreEdges
    };
    void AddEdgeAtCrossing(EdgesAtCrossing& at, uint32_t e);
    // The point's slot; null when it is not there and `add` is false.
    EdgesAtCrossing* CrossingSlot(const PointKey& key, bool add);
    // Every piece expected round a crossing point has been placed: no later piece asks
    // for it, and on a part of many layers these entries were most of the index, kept
    // for the whole pass. The entry is taken out and its place used again.
    void SeenAtCrossing(uint32_t entry);
    void FreeCrossing(uint32_t entry);
    std::vector<EdgesAtCrossing> m_crossingEdges; // free ones (count 0) in m_freeCrossings
    std::vector<uint32_t> m_freeCrossings;
    std::vector<uint32_t> m_pieceCrossings; // scratch of PlaceTriples
    // A power of two long, at most three quarters full: a point's number in
    // m_crossingEdges in the low half, the top of its hash in the high half (a probe
    // rarely reads another point, so a fuller table costs little). Slots of eight bytes,
    // not whole points, keep the table a fraction of what the points take.
    static constexpr uint64_t kFreeSlot = ~uint64_t(0);
    std::vector<uint64_t> m_crossingSlots;
    std::vector<std::vector<uint32_t>> m_moreEdges;
};

// Into the field's own new-triangle list, every layer kept.
class M2dFieldToNewTriangleListContourFiller : public M2dFieldContourFiller {
public:
    // `doubleCorners`: corners become double points at the contour nodes; else the exact
    // points of the positions.
    M2dFieldToNewTriangleListContourFiller(M2dField& field, bool doubleCorners)
        : M2dFieldContourFiller(field), m_doubleCorners(doubleCorners)
    {
    }
    void FillTriangle(uint32_t triangle) override;

protected:
    // The plain ear clipping of the field's contour triangulation.
    void Triangulate(std::vector<const MtlDividedPoint*>& triples) override;
    void ProcessTriangles(const std::vector<const MtlDividedPoint*>& triples) override;

private:
    bool m_doubleCorners;
};

// What the halves' passes learn of the hidden layers for the undercut pass, which sees only
// them and the layers named here.
struct MtlHiddenLayerSets {
    // Mesh triangles of hidden layers never seen from their own side.
    std::unordered_set<const void*> whollyHidden;
    // Mesh triangles of the layers round hidden ones that are seen elsewhere: with them the
    // undercut pass tells where such a layer is hidden.
    std::vector<void*> hiding;
};

// Each layer of a piece into the side field it belongs to: the lowest down-facing part
// layer below, the highest up-facing one above, part layers between into the undercut
// field (their area added to the root's undercut area), surface layers to both sides.
class M2dFieldSubFieldContourFiller : public M2dFieldContourFiller {
public:
    M2dFieldSubFieldContourFiller(M2dField& field, bool lower, bool upper, bool undercut);
    void FillTriangle(uint32_t triangle) override;
    // `hidden` receives the mesh triangle of every part layer found between others (each
    // once); `sets` (when given) gathers what CollectHiddenLayers adds to it.
    void SetHiddenTriangles(std::vector<void*>* hidden, MtlHiddenLayerSets* sets = nullptr)
    {
        m_hidden = hidden;
        m_sets = sets;
    }
    // After the division: the hidden layers' triangles never placed as the visible layer go
    // to whollyHidden, the layers round the others to hiding.
    void CollectHiddenLayers();
    // For the undercut pass: a lowest down-facing (highest up-facing) layer of a triangle
    // named here is hidden all the same (another shell's layer lies under it).
    void SetWhollyHidden(const std::unordered_set<const void*>* wholly) { m_wholly = wholly; }

protected:
    void ProcessTriangles(const std::vector<const MtlDividedPoint*>& triples) override;

    void PlaceLayers(const M2dFieldZList& layers, const M2dFieldPointValue corners[3],
                     const uint32_t expected[3]) override;

private:
    M2dField* m_lower = nullptr;
    M2dField* m_upper = nullptr;
    M2dField* m_undercut = nullptr;
    std::vector<void*>* m_hidden = nullptr;
    std::unordered_set<void*> m_hiddenSeen;
    MtlHiddenLayerSets* m_sets = nullptr;
    std::unordered_set<const void*> m_visible;
    std::unordered_map<void*, uint32_t> m_hidersOf; // into m_hiders
    std::vector<std::pair<void*, std::vector<void*>>> m_hiders; // each hidden layer's
    const std::unordered_set<const void*>* m_wholly = nullptr;
};

// Into the half-field's drafted field, only the lowest layer of each piece (keepLowest)
// or only the highest.
class M2dFieldDraftFieldContourFiller : public M2dFieldContourFiller {
public:
    // std::invalid_argument unless the field is a half-field.
    M2dFieldDraftFieldContourFiller(M2dField& field, bool keepLowest);
    void FillTriangle(uint32_t triangle) override;
    M2dField& Target() const { return *m_target; }

protected:
    void ProcessTriangles(const std::vector<const MtlDividedPoint*>& triples) override;

    void PlaceLayers(const M2dFieldZList& layers, const M2dFieldPointValue corners[3],
                     const uint32_t expected[3]) override;

private:
    M2dField* m_target;
    bool m_keepLowest;
};
