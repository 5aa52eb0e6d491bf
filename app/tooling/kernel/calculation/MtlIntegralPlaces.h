#pragma once
// Whole-unit places of a field's points for the meshes made from it.
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>
#include "kernel/field2d/M2dField.h"

// A mesh holds whole units, a field's crossings lie between them. Cut short towards zero, a
// corner of a sliver can cross the line through its other two and turn its triangle over,
// folding its layers through their neighbours. Each fractional point therefore gets the
// first whole place (the cut-short one first, then those within two units, nearest first)
// at which every triangle round it, in every field given, still turns its exact way or
// falls flat, a side shrinking to a point only where nothing else will do; a triangle is
// judged when its last fractional corner is placed. A point left without such a place is
// tried again together with each fractional neighbour, both moved at once; only if that
// fails too is it left cut short. Outside the halves' mode, the points whose triangles that
// leaves turned over are then placed again, alone or with a neighbour, every corner final,
// and a point whose place lays a piece flat takes one that keeps it turned where one does.
// The fields given share the places of their shared points.
//
// `keepCutShort`: a point keeps its cut-short place wherever that turns no triangle round it
// over, or where a neighbour already stands there; elsewhere it may move onto a neighbour's
// place (the half-fields: their points crowd within a unit of each other at the parting
// lines and the thread's flanks, and a crowd spread over neighbouring places, or left by
// one of its points, stands sheets against each other that the walls cannot pair). A crowd
// is not judged, so once every point stands, a point beside it whose triangles it turns over
// is placed again. Points round which triangles still turn over are then moved, alone or
// with a fractional neighbour, while that turns fewer over and shrinks or lays flat no more
// sides; and where a point that cannot move (a crowd's, a pinned or a whole one) fans long
// slivers to a run of movable neighbours, the run is placed together along the fan (places
// within three units), since one of them moved alone cannot put the fan's order round that
// point back. A point taken off its cut-short place never goes to one where only points it
// shares no triangle with stand (two fans meeting at one point). Last, where a sliver is
// turned over across a short side whose ends lie within a hair of each other (a crowd cut
// short onto a place a unit from a whole point beside it, or two points moved apart), the
// points within a hair of each other there are put onto one place, a whole or pinned one's
// where they hold one, if that turns fewer triangles round them over: a side a unit long
// points any way, a side of nothing lays the sliver flat. The values in `pinned` keep their
// cut-short place whatever it turns.
//
// In either mode a crowd (points of different values on one place or on places next to each
// other) also shares its heights: where one point's layer stands a unit above or below
// another's there, thin pieces fanning from far points to the two corners cross each other
// though nothing turns over in the plan. Heights one unit apart in a crowd become one, up to
// three of them (the middle one; of two, the one more points hold, else the lower), unless
// a point there holds two of them: two layers that must stay apart.
class MtlIntegralPlaces {
public:
    explicit MtlIntegralPlaces(std::initializer_list<const M2dField*> fields, bool keepCutShort = false,
                               const std::vector<M2dFieldPointValue>& pinned = {});
    // The place of the point: its own for an integral one, else the one chosen for it,
    // else (a point of none of the fields) its coordinates cut short towards zero.
    std::pair<int32_t, int32_t> At(const M2dFieldPointValue& v) const;
    // The height a mesh point at `place` takes for a layer at `z` there.
    int32_t HeightAt(std::pair<int32_t, int32_t> place, int32_t z) const;
    // Whether any point takes another place than cutting it short gives it, or any height
    // another one.
    bool MovesAny() const;

private:
    struct Hash {
        size_t operator()(const M2dFieldPointValue& v) const
        {
            uint64_t h = uint64_t(v.x) * 0x9E3779B97F4A7C15ull;
            h ^= uint64_t(v.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
            h ^= uint64_t(v.w) + (h << 6) + (h >> 2);
            return size_t(h);
        }
    };
    struct PlaceHash {
        size_t operator()(const std::pair<int32_t, int32_t>& c) const
        {
            return size_t((uint64_t(uint32_t(c.first)) << 32 | uint32_t(c.second)) * 0x9E3779B97F4A7C15ull >> 16);
        }
    };
    // `oneFacing`: only heights of layers facing one way join (the pockets' floors with
    // floors, ceilings with ceilings).
    void JoinCrowdHeights(const std::vector<const M2dField*>& fields, bool oneFacing);
    std::unordered_map<M2dFieldPointValue, std::pair<int32_t, int32_t>, Hash> m_places;
    // Per crowded place, each height that becomes another: (from, to), sorted by `from`.
    std::unordered_map<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int32_t>>, PlaceHash> m_heights;
};

// Cut short towards zero, as a mesh point is made from a field point without a chosen place.
std::pair<int32_t, int32_t> CutShortPlace(const M2dFieldPointValue& v);
