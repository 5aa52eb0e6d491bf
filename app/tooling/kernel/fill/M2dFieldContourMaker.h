#pragma once
// The faces of a field whose triangles overlap: the dividing step records where edges
// cross (on both edges' sides), the maker walks edges and crossings into closed contours
// and hands each face inside field triangles to a filler; a face outside every triangle
// becomes a contour of the field's parting border (a boundary of the part's shadow) or is
// dropped, by the kind of run. Triangles that no crossing touches go to the filler whole.
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "tooling/kernel/MtlDividedContour.h"
#include "tooling/kernel/fill/M2dFieldContourFiller.h"

// The kinds of run.
enum : int {
    CONTOUR_MAKER_SIDE_FIELDS = 0, // the root into its side fields; outside faces recorded
    CONTOUR_MAKER_NONE = 1,
    CONTOUR_MAKER_NEW_TRIANGLES = 2, // re-triangulated in place
    CONTOUR_MAKER_DRAFT_LOWER = 3, // a half-field into its drafted field, lowest layers
    CONTOUR_MAKER_DRAFT_UPPER = 4, // highest layers
    CONTOUR_MAKER_NEW_TRIANGLES_RECORDED = 5 // in place, outside faces recorded
};

class IProgressDelegate;

// The notification a dropped face sends to the progress delegate, with its position count.
inline constexpr const char* FIELD_FACE_DROPPED = "Field face dropped";

class M2dFieldContourMaker {
public:
    // The field needs its edge list. `lower`, `upper`, `undercut`: the side fields the
    // side-field run writes.
    M2dFieldContourMaker(M2dField& field, bool lower, bool upper, bool undercut, int mode);
    M2dFieldContourMaker(const M2dFieldContourMaker&) = delete;
    M2dFieldContourMaker& operator=(const M2dFieldContourMaker&) = delete;
    virtual ~M2dFieldContourMaker();

    // A blank place for the next crossing, from the maker's pool: the records put to use in
    // it go to AddCrossing.
    M2dFieldCrossingPlace& NewCrossing();
    // A copy of the triangles a crossing was found in, for `uses` of its records to hold:
    // kept until the last of them goes back to the pool.
    uint32_t KeepTriangles(const std::vector<uint32_t>& triangles, uint32_t uses)
    {
        return m_triangleLists.Keep(triangles, uses);
    }
    const M2dCrossingTriangleLists& TriangleLists() const { return m_triangleLists; }
    // A crossing on a side of an edge. The dividing step records each crossing four times,
    // on both sides of both its edges; the filler hears of it from the first side of the
    // lower-numbered edge. The record, in a place from `NewCrossing`, lets go of its
    // triangles when the side is walked, the place goes back to the pool when all its
    // records in use have, and the pool is freed with the maker.
    void AddCrossing(uint32_t edge, int side, M2dFieldCrossing& crossing);
    // When the sweep has passed the triangle: untouched, it goes to the filler whole;
    // otherwise the faces along its sides are traced.
    void Advance(uint32_t triangle);
    // The remaining faces, edge by edge.
    void Finish();

    // Finish reports its steps ("Creating field border") and every dropped face there.
    void SetProgressDelegate(boost::shared_ptr<IProgressDelegate> delegate) { m_progress = std::move(delegate); }
    // Faces dropped because they had more positions than a face of this field can have.
    uint32_t DroppedFaces() const { return m_dropped; }
    M2dFieldContourFiller* Filler() const { return m_filler.get(); }

protected:
    virtual void ReleaseEdgeSide(uint32_t edge, int side);
    // The edge side that continues the face at the end of the given one; false when the
    // point has no candidate.
    virtual bool NextAtPoint(uint32_t& edge, int& side);
    virtual bool AcceptEdgeSide(uint32_t, int) { return true; }
    virtual bool AcceptCrossing(const M2dFieldCrossing&) { return true; }
    virtual void MarkEdgeSide(uint32_t edge, int side);
    virtual void MarkCrossing(M2dFieldCrossing& c)
    {
        if (!c.Visited())
            m_newlyVisited.push_back(&c);
        c.SetVisited();
    }

    bool SideVisited(uint32_t edge, int side) const { return (m_field.Edge(edge).sideFlags[side] & 1) != 0; }
    // The side's records, by number (At).
    const std::vector<uint32_t>& Crossings(uint32_t edge, int side) const
    {
        const uint32_t list = m_crossingLists[2 * size_t(edge) + size_t(side)];
        return list == kNoList ? NoCrossings() : m_lists[list];
    }
    M2dFieldCrossing* At(uint32_t record) const { return &PlaceAt(record / 4).records[record % 4]; }

    M2dField& m_field;
    std::unique_ptr<M2dFieldContourFiller> m_filler;
    MtlDividedContour m_contour;
    bool m_recordOutside = false;
    bool m_fillPositiveOutside = false;
    uint32_t m_pointLimit = 100000;

private:
    void WalkEdgeSide(uint32_t edge, int side);
    // Follows the face from the current edge side until the contour closes; false when the
    // trace was undone.
    bool Trace(uint32_t edge, int side, int mode, const M2dFieldCrossing* from);
    // The crossing of the edge side nearest beyond `from` (from the side's start when
    // null) with the smallest turn at its place, marked taken; the others there are marked
    // visited. `taken` when a trace took that turn before (its face is done).
    M2dFieldCrossing* NextCrossing(uint32_t edge, int side, const M2dFieldCrossing* from, bool& taken);
    // Marks the chosen crossing taken; null with `taken` when a trace took it before.
    M2dFieldCrossing* TakeCrossing(M2dFieldCrossing* best, bool& taken);
    // A side of many crossings: its records' positions in the list by parameter (equal ones
    // in list order); null for a side of few, which is scanned.
    const std::vector<uint32_t>* SortedCrossings(uint32_t edge, int side);
    // The range of `order` at the parameter of its entry `at`.
    std::pair<size_t, size_t> PlaceOf(uint32_t edge, int side, const std::vector<uint32_t>& order, size_t at);
    void CloseContour();
    void UndoTrace();
    // Lets go of the triangles of the records the last trace visited, and turns the visited
    // records of outer sides into walls (of a side with a few unvisited, once they are many).
    void DropVisitedLists();
    // A visited record that waits on the outer side of a border edge only stops the traces
    // that reach its place (or, where more records meet, wins the turn and stops them): all
    // it keeps is the edge it leads onto: its place is where that edge crosses the side's,
    // worked out again when asked (a border edge's outer side holds thousands of walls on a
    // finely threaded part, and 8 bytes a wall instead of 24 were a tenth of the division's
    // peak; the edge now shares 4 with the flags). A place the two edges do not give back
    // exactly (rounded to fit, or beyond what the products hold) is kept beside the walls,
    // with the edge, as is an edge whose number does not fit beside the flags.
    struct Wall {
        // Bit 0: the side the edge it leads onto is walked in; bit 1: the record's two
        // edges differ; bit 2: kept beside the walls; above: that edge, or the number of
        // what is kept in m_wallPlaces.
        uint32_t bits = 0;
        uint8_t OntoSide() const { return uint8_t(bits & 1); }
        bool TwoEdges() const { return (bits & 2) != 0; }
        bool Kept() const { return (bits & 4) != 0; }
        uint32_t Number() const { return bits >> 3; }
    };
    static constexpr uint32_t kWallNumbers = uint32_t(1) << 29;
    struct WallPlaceValue {
        int64_t numerator = 0; // along the side's edge, over the denominator
        int64_t denominator = 1;
    };
    struct KeptWall {
        WallPlaceValue place;
        uint32_t onto = 0;
    };
    uint32_t OntoOf(const Wall& w) const { return w.Kept() ? m_wallPlaces[w.Number()].onto : w.Number(); }
    // The crossing of `edge` and `onto` along `edge` from its first end; false where the
    // edges are parallel or the exact terms do not fit in 64 bits.
    bool CrossingOfEdges(uint32_t edge, uint32_t onto, WallPlaceValue& place) const;
    WallPlaceValue PlaceOfWall(uint32_t edge, const Wall& w) const;
    // The side of its edges a record is listed on (the other one it leads onto).
    static size_t ListSide(const M2dFieldCrossing& c)
    {
        return c.Direction() == c.OtherDirection() ? 2 * size_t(c.Edge()) + c.Direction()
                                                   : 2 * size_t(c.OtherEdge()) + c.OtherDirection();
    }
    // `visitedOnly`: the side's visited records become walls, the others stay listed.
    void BuildWalls(size_t key, bool visitedOnly = false);
    // The walls of a side, by parameter (equal ones in the order their records came); null
    // when it has none.
    const std::vector<Wall>* WallsOf(uint32_t edge, int side) const;
    // The wall nearest beyond `from` (from the side's start when null), kNoWall when none
    // lies ahead; the range of walls at the place of wall `at`.
    static constexpr size_t kNoWall = ~size_t(0);
    size_t NearestWall(uint32_t edge, const std::vector<Wall>& walls, int side, const int64_t* fromNum,
                       int64_t fromDen) const;
    std::pair<size_t, size_t> WallPlace(uint32_t edge, const std::vector<Wall>& walls, size_t at) const;
    // The first of walls [first, last) with the smallest turn.
    size_t FirstTurn(uint32_t edge, int side, const std::vector<Wall>& walls, size_t first, size_t last) const;
    double TurnOnto(uint32_t edge, int side, const M2dFieldCrossing& c) const;

    // The list of an edge side that is to get a crossing, made on first use.
    std::vector<uint32_t>& CrossingsToAdd(uint32_t edge, int side);
    void FreeRecord(uint32_t record);
    uint32_t IndexOf(const M2dFieldCrossing& crossing) const;
    static const std::vector<uint32_t>& NoCrossings();

    // By 2 * edge + side: the side's list in m_lists, or kNoList. Most sides never get a
    // crossing; a list head for each cost a large field more than its crossings did.
    static constexpr uint32_t kNoList = 0xFFFFFFFFu;
    std::vector<uint32_t> m_crossingLists;
    std::deque<std::vector<uint32_t>> m_lists; // a released side's list serves the next
    std::vector<uint32_t> m_freeLists;
    // Every crossing's place of the run, in blocks, numbered: a crossing costs no
    // allocation of its own, a place whose records are all walked serves the crossings the
    // sweep meets later, and a side lists its records by 32-bit number, four to a place
    // (the sides on the outer side of border edges hold theirs until the end of the run).
    static constexpr size_t kPlaceBlock = 1024;
    M2dFieldCrossingPlace& PlaceAt(uint32_t place) const
    {
        return m_placeBlocks[place / kPlaceBlock][place % kPlaceBlock];
    }
    std::vector<std::unique_ptr<M2dFieldCrossingPlace[]>> m_placeBlocks;
    std::vector<uint32_t> m_blocksByPlace; // the blocks by address, to number a record
    uint32_t m_placeCount = 0;
    std::vector<uint32_t> m_freePlaces;
    // The records' triangle lists, one for the four records of a crossing.
    M2dCrossingTriangleLists m_triangleLists;
    struct SortedSide {
        size_t count = 0; // the records when sorted
        std::vector<uint32_t> order;
    };
    static constexpr size_t kSortedFrom = 16;
    std::unordered_map<size_t, SortedSide> m_sorted; // by 2 * edge + side
    std::vector<uint32_t> m_mergeRoom; // a side's order while newly sorted records join it
    // A visited record is never added to a contour again (only the head of the trace that
    // visited it closes that trace), so its triangles are read no more: it lets go of them
    // once the trace is done, which frees most lists of the records that wait on the outer
    // sides of border edges while the sweep goes on.
    std::vector<M2dFieldCrossing*> m_newlyVisited;
    // Outer sides (no triangle on them) by 2 * edge + side: their records not yet visited.
    // Once none is left and the side is not being walked, its records become walls and go
    // back to the pool: those records are most of what waits for Finish.
    std::unordered_map<size_t, uint32_t> m_unvisitedOuter;
    static constexpr uint32_t kNeverWalled = uint32_t(1) << 31; // a count in m_unvisitedOuter
    // Visited records a side with some still unvisited turns into walls at once, at least.
    static constexpr size_t kPartialWalls = 8;
    std::vector<size_t> m_partlyVisited; // scratch of DropVisitedLists
    std::unordered_map<size_t, std::vector<Wall>> m_walls;
    std::vector<bool> m_hasWalls; // by 2 * edge + side
    std::vector<std::pair<WallPlaceValue, Wall>> m_wallRoom;
    std::vector<std::pair<WallPlaceValue, Wall>> m_wallMergeRoom;
    std::vector<KeptWall> m_wallPlaces; // the places the edges do not give, or their edges
    size_t m_walking = ~size_t(0); // the side WalkEdgeSide is on
    uint32_t m_crossingCount = 0;
    uint32_t m_dropped = 0;
    boost::shared_ptr<IProgressDelegate> m_progress;
};
