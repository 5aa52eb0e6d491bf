#pragma once
// Places on a field and the contours traced over them. A field position is an end of a
// field edge or a crossing of two field edges; a divided contour is a ring of positions
// that also gathers the field triangles its positions touch, so that the face it bounds
// can be filled with the layers of those triangles.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/mesh/containers/M3dBorder.h"

// The triangle lists of crossings, each kept for the records that share it and read back
// by handle. A finely threaded part finds dozens of crossings a triangle, with a dozen
// triangles or more at each, and the records on the outer sides of border edges hold
// theirs until the whole division is done: a list is packed to the bit width of its
// largest triangle (with the on-side mark beside each) in a block of its own length (a
// power of two words for long ones), cut from chunks the holder keeps, and a block no
// record points at serves the next list of its size. A 32-bit handle instead of a pointer
// keeps each record 8 bytes smaller.
class M2dCrossingTriangleLists {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    M2dCrossingTriangleLists() = default;
    M2dCrossingTriangleLists(const M2dCrossingTriangleLists&) = delete;
    M2dCrossingTriangleLists& operator=(const M2dCrossingTriangleLists&) = delete;

    // A copy of `triangles` for `uses` records (at most 7); kNone when empty or unused.
    uint32_t Keep(const uint32_t* triangles, size_t count, uint32_t uses);
    uint32_t Keep(const std::vector<uint32_t>& triangles, uint32_t uses)
    {
        return Keep(triangles.data(), triangles.size(), uses);
    }
    // One record lets go; the last one frees the block.
    void Drop(uint32_t list);
    size_t Count(uint32_t list) const { return list == kNone ? 0 : CountOf(Block(list)[0]); }
    // f(triangle) in the kept order, each with its on-side mark.
    template <class F>
    void ForEach(uint32_t list, F&& f) const
    {
        if (list == kNone)
            return;
        const uint32_t* block = Block(list);
        const uint32_t bits = BitsOf(block[0]), count = CountOf(block[0]);
        const uint32_t* words = block + 1;
        const uint64_t mask = (uint64_t(1) << bits) - 1;
        for (uint64_t i = 0, at = 0; i < count; ++i, at += bits) {
            const uint64_t w = at >> 5, shift = at & 31;
            uint64_t v = words[w] >> shift;
            if (shift + bits > 32)
                v |= uint64_t(words[w + 1]) << (32 - shift);
            v &= mask;
            f(uint32_t(v >> 1) | (v & 1 ? uint32_t(1) << 31 : 0));
        }
    }
    std::vector<uint32_t> Read(uint32_t list) const
    {
        std::vector<uint32_t> out;
        ForEach(list, [&out](uint32_t t) { out.push_back(t); });
        return out;
    }

private:
    static constexpr unsigned kChunkBits = 14; // words a chunk, as a power of two
    static constexpr size_t kChunkWords = size_t(1) << kChunkBits;
    // A block's first word: the records using it (3 bits), the bit width less one (5 bits)
    // and the count of triangles above.
    static constexpr uint32_t kUseBits = 3, kWidthBits = 5;
    static uint32_t BitsOf(uint32_t head) { return ((head >> kUseBits) & ((1u << kWidthBits) - 1)) + 1; }
    static uint32_t CountOf(uint32_t head) { return head >> (kUseBits + kWidthBits); }
    static size_t WordsFor(size_t count, uint32_t bits) { return 1 + (count * bits + 31) / 32; }
    static constexpr unsigned kExactWords = 64;
    static unsigned SizeClass(size_t words);
    static size_t WordsOf(unsigned sizeClass);
    uint32_t* Block(uint32_t list) const { return m_chunks[list >> kChunkBits].get() + (list & (kChunkWords - 1)); }

    std::vector<std::unique_ptr<uint32_t[]>> m_chunks;
    uint32_t m_room = 0; // handle of the next free word in the last shared chunk
    size_t m_roomLeft = 0;
    std::vector<uint32_t> m_free[kExactWords + 64];
};

struct M2dFieldCrossingPlace;

// One record of a crossing of two field edges: the crossing as seen walking one side of one
// of its edges. The parameter along `Edge()` is Numerator() / Denominator() (from the edge's
// first end to its second), along `OtherEdge()` OtherNumerator() over the same
// denominator; each direction is the side of its edge being walked (0 first to second end,
// 1 back). `Triangles()` are the field triangles the crossing was found in (strictly
// inside, or marked kOnSide on a side where more edges cross at the point): a list in the
// lists of whoever records the crossing, until the record lets go of it.
// The dividing step records each crossing on both sides of both its edges, and the four
// records differ only in which edge comes first and the sides walked: they are one byte
// each inside their crossing's place, which holds the rest once (a finely threaded part
// finds dozens of crossings a triangle, and many wait at once for the sweep to pass their
// triangles: 40 bytes a crossing instead of 160). A record is only ever made in a place.
struct M2dFieldCrossing {
    M2dFieldCrossing() = default;
    // A record copied out of its place would read another's data.
    M2dFieldCrossing(const M2dFieldCrossing&) = delete;
    M2dFieldCrossing& operator=(const M2dFieldCrossing&) = delete;

    uint32_t Edge() const;
    uint32_t OtherEdge() const;
    int64_t Numerator() const;
    int64_t OtherNumerator() const;
    int64_t Denominator() const;
    uint8_t Direction() const { return uint8_t((bits >> kDirectionBit) & 1); }
    uint8_t OtherDirection() const { return uint8_t((bits >> kOtherDirectionBit) & 1); }
    bool Visited() const { return (bits & kVisited) != 0; }
    void SetVisited() { bits |= kVisited; }
    // The place's triangle list while the record holds it, else kNone.
    uint32_t Triangles() const;
    // The list the record held (kNone when none), for its holder to drop: the record holds
    // none from now on.
    uint32_t LetGoOfTriangles()
    {
        const uint32_t held = Triangles();
        bits &= uint8_t(~kHolds);
        return held;
    }
    bool InUse() const { return (bits & kInUse) != 0; }
    const M2dFieldCrossingPlace& Place() const;
    M2dFieldCrossingPlace& Place();

    // Set on a listed triangle the crossing lies on a side of (a third edge through the
    // point): it holds the faces on its side of that edge only.
    static constexpr uint32_t kOnSide = uint32_t(1) << 31;

private:
    friend struct M2dFieldCrossingPlace;
    static constexpr uint8_t kSlotMask = 3, kSwapped = 4, kDirectionBit = 3, kOtherDirectionBit = 4, kVisited = 32,
                             kHolds = 64, kInUse = 128;
    bool Swapped() const { return (bits & kSwapped) != 0; }
    uint8_t bits = 0; // the slot in the place, then the flags above
};

// A crossing's common data and its records. `numerator` runs along `edge`, `otherNumerator`
// along `otherEdge`, both over `denominator`; `triangles` is shared by every record in use.
struct M2dFieldCrossingPlace {
    int64_t numerator = 0;
    int64_t otherNumerator = 0;
    int64_t denominator = 1;
    uint32_t edge = M2dField::NONE;
    uint32_t otherEdge = M2dField::NONE;
    uint32_t triangles = M2dCrossingTriangleLists::kNone;
    M2dFieldCrossing records[4];

    // Blank, every record out of use.
    void Reset()
    {
        numerator = otherNumerator = 0;
        denominator = 1;
        edge = otherEdge = M2dField::NONE;
        triangles = M2dCrossingTriangleLists::kNone;
        for (M2dFieldCrossing& r : records)
            r.bits = 0;
    }
    // Record `slot` put to use, holding the place's triangles. `swapped`: its first edge is
    // the place's other edge; the directions go with its own first and other edge.
    M2dFieldCrossing& Use(unsigned slot, bool swapped = false, uint8_t direction = 0, uint8_t otherDirection = 0)
    {
        M2dFieldCrossing& r = records[slot];
        r.bits = uint8_t(slot | (swapped ? M2dFieldCrossing::kSwapped : 0) |
                         ((direction & 1) << M2dFieldCrossing::kDirectionBit) |
                         ((otherDirection & 1) << M2dFieldCrossing::kOtherDirectionBit) | M2dFieldCrossing::kHolds |
                         M2dFieldCrossing::kInUse);
        return r;
    }
    // The record goes out of use (it lets go of nothing: see LetGoOfTriangles); true when
    // none of the place's is left in use.
    bool Release(M2dFieldCrossing& r)
    {
        r.bits &= uint8_t(~M2dFieldCrossing::kInUse);
        return !(records[0].InUse() || records[1].InUse() || records[2].InUse() || records[3].InUse());
    }
};
static_assert(sizeof(M2dFieldCrossingPlace) == 40, "a crossing's four records share one place");

inline const M2dFieldCrossingPlace& M2dFieldCrossing::Place() const
{
    // The records are the place's last member, in slot order.
    const char* first = reinterpret_cast<const char*>(this - (bits & kSlotMask));
    return *reinterpret_cast<const M2dFieldCrossingPlace*>(first - offsetof(M2dFieldCrossingPlace, records));
}
inline M2dFieldCrossingPlace& M2dFieldCrossing::Place()
{
    return const_cast<M2dFieldCrossingPlace&>(static_cast<const M2dFieldCrossing*>(this)->Place());
}
inline uint32_t M2dFieldCrossing::Edge() const
{
    return Swapped() ? Place().otherEdge : Place().edge;
}
inline uint32_t M2dFieldCrossing::OtherEdge() const
{
    return Swapped() ? Place().edge : Place().otherEdge;
}
inline int64_t M2dFieldCrossing::Numerator() const
{
    return Swapped() ? Place().otherNumerator : Place().numerator;
}
inline int64_t M2dFieldCrossing::OtherNumerator() const
{
    return Swapped() ? Place().numerator : Place().otherNumerator;
}
inline int64_t M2dFieldCrossing::Denominator() const
{
    return Place().denominator;
}
inline uint32_t M2dFieldCrossing::Triangles() const
{
    return (bits & kHolds) ? Place().triangles : M2dCrossingTriangleLists::kNone;
}

enum : int32_t {
    FIELD_POSITION_FIRST_END = 0,
    FIELD_POSITION_SECOND_END = 1,
    FIELD_POSITION_CROSSING = 2,
    FIELD_POSITION_NONE = 100
};

struct M2dFieldPosition {
    int32_t kind = FIELD_POSITION_NONE;
    uint32_t edge = M2dField::NONE; // kinds 0 and 1
    const M2dFieldCrossing* crossing = nullptr; // kind 2 and above

    static M2dFieldPosition EdgeEnd(uint32_t edge, int side) { return {side ? 1 : 0, edge, nullptr}; }
    static M2dFieldPosition Crossing(const M2dFieldCrossing* c) { return {FIELD_POSITION_CROSSING, M2dField::NONE, c}; }
    bool IsEnd() const { return kind == FIELD_POSITION_FIRST_END || kind == FIELD_POSITION_SECOND_END; }
    bool IsCrossing() const { return kind >= FIELD_POSITION_CROSSING && kind != FIELD_POSITION_NONE; }
};

// The field point an end position stands for; NONE for any other position.
uint32_t PositionEndPoint(const M2dField& f, const M2dFieldPosition& p);
// The position's coordinates (a crossing's in extended precision along its edge).
double PositionX(const M2dField& f, const M2dFieldPosition& p);
double PositionY(const M2dField& f, const M2dFieldPosition& p);
// An end point truncated towards zero to an integral point; a crossing exactly.
M2dFieldPointValue PositionPoint(const M2dField& f, const M2dFieldPosition& p);
// The height of record `record` of the triangle at the position: along the triangle's
// edge for a crossing on it, the corner height at a corner, else the record's plane.
// NaN when the record does not exist or is vertical.
double PositionHeight(const M2dField& f, uint32_t triangle, const M2dFieldPosition& p, uint32_t record);

// A directed field edge: side 0 from its first to its second end.
struct M2dDirectedEdge {
    uint32_t edge = M2dField::NONE;
    uint8_t side = 0;
};
// The turn from the first directed edge onto the second at their common place, 0..4 as
// PseudoAngle, except that going straight back gives 4.
double EdgeTurn(const M2dField& f, M2dDirectedEdge first, M2dDirectedEdge second);

struct MtlDividedContourPoint {
    M2dFieldPosition position;
};

using MtlDividedPoint = M3dBorderPoint<double, MtlDividedContourPoint>;

class MtlDividedContour
    : public M3dBorderContourBase<double, MtlDividedContourPoint, MtlDividedPoint, MtlDividedContour> {
public:
    // `lists`: where the crossings' triangle lists are kept (none: no crossing has one).
    explicit MtlDividedContour(const M2dField& field, const M2dCrossingTriangleLists* lists = nullptr)
        : m_field(&field), m_lists(lists)
    {
        closed = 0;
    }

    // Collects the position's triangles (unless collectOff); the first position again
    // closes the contour; a closed contour takes no more points.
    void AddPosition(const M2dFieldPosition& p);
    // Empty, open, no triangles.
    void ResetContour();
    // The triangles touched so far, in the order first met.
    const std::vector<uint32_t>& Triangles() const { return m_triangles; }

    bool collectOff = false;

private:
    void CollectTriangles(const M2dFieldPosition& p);
    void AddTriangle(uint32_t t);
    bool SamePosition(const M2dFieldPosition& a, const M2dFieldPosition& b) const;

    bool Held(uint32_t t) const { return t < m_heldMark.size() && m_heldMark[t] == m_generation; }

    const M2dField* m_field;
    const M2dCrossingTriangleLists* m_lists;
    std::vector<uint32_t> m_triangles;
    // A triangle is held while its mark is the contour's generation: a contour is traced
    // and reset by the thousand, and a set of nodes cost an allocation for each triangle.
    std::vector<uint32_t> m_heldMark;
    uint32_t m_generation = 1;
};
