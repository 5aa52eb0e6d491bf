#pragma once
// Thinning out a half-field or the undercut field without changing the heights it
// describes: a point is removed where its triangles' layers are one mesh triangle (or
// two that meet along a straight common edge through it), and the hole it leaves is
// ear-clipped with the same heights at the same field points.
//
// Each point's fan is indexed once (by the corner before and after the point), so a walk
// round the point never rescans the fan; in mode 2 each level walks only among the fan's
// triangles with a record there.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/containers/M3dBorder.h"

// State bits of a field point that the reduction reads and sets.
enum : uint8_t {
    FIELD_POINT_KEEP = 1, // never removed
    FIELD_POINT_JUNCTION = 2 // where three or more layers meet: later passes skip it
};

struct M2dFieldPointWithZ {
    uint32_t point = M2dField::NONE;
    int32_t height = 0;
};

using M2dFieldReducerPoint = M3dBorderPoint<double, M2dFieldPointWithZ>;

class M2dFieldReducerContour
    : public M3dBorderContourBase<double, M2dFieldPointWithZ, M2dFieldReducerPoint, M2dFieldReducerContour> {};

class IProgressDelegate;

class M2dFieldReducer {
public:
    explicit M2dFieldReducer(M2dField& field) : m_field(field) {}
    // The passes report one step per point ("Reducing data mode 1", "... mode 2"); a cancel
    // of the delegate stops them, the points not reached left as they are.
    void SetProgressDelegate(boost::shared_ptr<IProgressDelegate> delegate) { m_progress = std::move(delegate); }

    // Single-layer fields (the half-fields): every point tried once, in order. With
    // `clearMarks` both state bits are cleared first. The number of points removed.
    uint32_t ReduceMode1(bool clearMarks);
    // Multi-layer fields (the undercut field): every point, level by level of the heights
    // its layers have there. The number of points left without triangles.
    uint32_t ReduceMode2();

    // One point of mode 1: true when it was removed.
    bool TryRemoveMode1(uint32_t p);
    // One point of mode 2: true when it has no triangle left.
    bool ProcessMode2(uint32_t p);
    // Mode 2 also takes a point out of a sheet's straight border: where one sheet's
    // triangles round the point span a half-turn, from a neighbour to one straight across.
    // Such a point is where another sheet's edges crossed this one's, and beside it a sheet
    // that never had it would have to be cut there. Only for a field that is cut where
    // its sheets' borders meet afterwards: another sheet still holding the point would
    // otherwise meet a side without it.
    void SetMergeStraightBorders(bool on) { m_straightBorders = on; }

private:
    struct Group {
        const void* source = nullptr;
        uint8_t facing = 0;
        uint8_t origin = 0;
        bool operator==(const Group&) const = default;
    };
    // The fan of the point being worked on, keyed by the corner after it and before it.
    struct FanEntry {
        uint32_t key;
        uint32_t triangle;
        bool operator<(const FanEntry& o) const { return key != o.key ? key < o.key : triangle < o.triangle; }
    };
    void IndexFan(uint32_t p);
    // The one triangle of the fan with the key; NONE when there is none or several.
    static uint32_t UniqueIn(const std::vector<FanEntry>& fan, uint32_t key);
    static int CornerOf(const M2dFieldTriangle& t, uint32_t p);
    static bool MeshTrianglesShareAnEdge(const void* a, const void* b);
    // The ring of a hole round the point: its points in order, with their heights.
    struct Ring {
        std::vector<uint32_t> points;
        std::vector<int32_t> heights;
        void Clear()
        {
            points.clear();
            heights.clear();
        }
    };
    // The ring's ear-clipped triangles into the field, each found or made, with the
    // group's record.
    void Retriangulate(const Ring& r, const Group& g);
    void Append(Ring& r, uint32_t point, int32_t height);

    // A record of the fan: its triangle's place in the fan and its own place in the
    // triangle's list. The fan's records are numbered in that order.
    struct FanRecord {
        uint32_t position;
        uint32_t record;
    };
    // A fan record's height at the point, then its number, as one number: a point under
    // many sheets sorts some sixty of these, and one comparison a pair is half the cost
    // of two.
    static uint64_t LevelKey(int32_t level, uint32_t number)
    {
        return uint64_t(uint32_t(level) ^ 0x80000000u) << 32 | number;
    }
    static int32_t LevelOf(uint64_t key) { return int32_t(uint32_t(key >> 32) ^ 0x80000000u); }
    struct LevelEntry {
        uint32_t triangle;
        uint32_t record;
        uint32_t position;
    };
    // A fan triangle of the point being worked on: its corners round the point, how many
    // of its records no level has taken yet, and its first record's number.
    struct FanCorner {
        uint32_t after, before;
        uint32_t left;
        uint32_t first;
    };
    // The records a level takes stay in their lists until the point is done, so that
    // every gathered record keeps its place; a triangle whose last record goes is removed
    // at once, as if its list had emptied.
    void TakeRecord(uint32_t position, uint32_t record);
    void DropTakenRecords();
    std::vector<FanCorner> m_fanCorners;
    std::vector<uint8_t> m_takenMarks; // by record number, 1 once taken
    bool m_anyTaken = false;

    M2dField& m_field;
    boost::shared_ptr<IProgressDelegate> m_progress;
    Ring m_rings[2];
    M2dFieldReducerContour m_cutContour; // a ring being clipped
    std::vector<FanEntry> m_after; // key: the corner after the point
    std::vector<FanEntry> m_before; // key: the corner before the point
    // Kept from point to point, so that a reduction of millions of points does not
    // allocate them anew for each.
    std::vector<uint64_t> m_atLevel; // the fan's records by LevelKey
    std::vector<FanRecord> m_fanRecords; // by number
    std::vector<uint32_t> m_fan;
    std::vector<LevelEntry> m_entries;
    std::vector<M2dFieldPointWithZ> m_corners;
    // The last rings cut, with their cuts: a level's rings (one or two) and the last
    // levels' are found again here. An entry holds only while the point it was made for
    // (call `call`) is worked on, when no point moves and each triangle is searched for
    // before one is made.
    struct CutCache {
        std::vector<uint32_t> ring;
        std::vector<uint32_t> places; // three a triangle
        // The triangles of the cut that the point's reduction made, NONE for those it
        // found.
        std::vector<uint32_t> made;
        uint64_t call = 0;
        // Every triangle of the cut has area and turns the field's way (clockwise).
        bool sound = false;
    };
    std::array<CutCache, 4> m_cuts;
    size_t m_nextCut = 0;
    uint64_t m_call = 0; // counts the points worked on
    // The ring's ear-clipped triangles as places in it.
    CutCache& CutsOf(const Ring& r);
    bool CutIsSound(const Ring& r, const std::vector<uint32_t>& places) const;
    bool m_straightBorders = false;
    // The open fan at one level, from its first triangle (counter-clockwise) to its last.
    std::vector<uint32_t> m_chain;
    // A fan triangle with a record at the level being worked on.
    struct LevelTriangle {
        uint32_t triangle;
        uint32_t after, before; // the corners after and before the point
        uint32_t record; // its first record at the level
        bool twice; // it has another one there
        uint32_t position; // its place in the fan
    };
    std::vector<LevelTriangle> m_level;
    // Up to this many triangles at a level, a walk step looks through all of them; more
    // are looked up by their corners (m_after, m_before, keyed to places in m_level).
    static constexpr size_t kLinearLevel = 16;
    // Takes the point's records at the level of m_level out of the one sheet whose
    // triangles there span a half-turn on a straight border; false (nothing changed)
    // otherwise.
    bool MergeAlongStraightBorder(uint32_t P, const Group& g);
};

// Taking one point out of a half-field where a parting line runs previous -> P -> next:
// P's layers are gathered into one contour per run of records of one group round P, each
// of which must run from one border neighbour to the other; completing fills each contour
// (its closing edge is the chord previous-next) with its group's record and removes P's
// triangles.
class M2dFieldPointRemoval {
public:
    explicit M2dFieldPointRemoval(M2dField* field) : m_field(field) {}
    // False when P cannot be removed here; true (doing nothing) without a field.
    bool Prepare(uint32_t p, uint32_t next, uint32_t previous);
    void Complete();
    size_t ContourCount() const { return m_contours.size(); }

private:
    M2dField* m_field;
    uint32_t m_point = M2dField::NONE;
    std::vector<std::unique_ptr<M2dFieldReducerContour>> m_contours;
    std::vector<M2dFieldZData> m_templates;
};
