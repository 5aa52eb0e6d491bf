#pragma once
// The point and triangle records of a mesh. Both are payloads of intrusive list nodes
// that live in the mesh's chunk stores; users see pointers to the payloads.
#include <cstdint>
#include "kernel/mesh/containers/DList.h"

class MStlBase;
class MStlBasePoints;
class MStlTriangleList;
class MStlContourRefList;
struct MStlTriangle;

// Point state bits (the container's own byte).
enum : uint8_t {
    STL_POINT_STATE_MERGED = 0x01 // parked during a merge; `next` names the point it goes to
};

// Point flag bits.
enum : uint8_t {
    STL_POINT_ATTR_BITS = 0x07, // the point's own attributes; a point made to stand for another takes them
    STL_POINT_LIST_BITS = 0x38,
    STL_POINT_INDEXED = 0x30, // with 0x08 clear: `owner` holds the point's list index
    STL_POINT_FAN_CHANGED = 0x40,
    STL_POINT_KEEP = 0x80
};

struct MStlPoint {
    int32_t x = 0, y = 0, z = 0;
    uint32_t index = 0; // mask index
    uint8_t state = 0;
    uint8_t flags = 0;
    uint16_t duplicateRank = 0;
    // 32-bit: a point may be used by more than 65535 triangles.
    uint32_t fanCount = 0;
    uint32_t fanCapacity = 0;
    MStlTriangle** fan = nullptr;
    MStlBasePoints* owner = nullptr;
    MStlContourRefList* users = nullptr;

    MStlPoint* Next() const
    {
        SLIST_ELEMENT<MStlPoint>* n = SLIST_ELEMENT<MStlPoint>::FromValue(this)->next;
        return n ? &n->value : nullptr;
    }
    // Null while the point is indexed (its owner field then holds the index).
    MStlBase* GetMesh() const;
    bool IsIndexed() const { return (flags & STL_POINT_LIST_BITS) == STL_POINT_INDEXED; }
    // The list index while point indexing is active, else -1.
    int32_t GetListIndex() const { return IsIndexed() ? int32_t(reinterpret_cast<uintptr_t>(owner)) : -1; }
    void SetListIndex(uint32_t i)
    {
        owner = reinterpret_cast<MStlBasePoints*>(uintptr_t(i));
        flags = uint8_t((flags & ~STL_POINT_LIST_BITS) | STL_POINT_INDEXED);
    }
    // Returns the fan to the mesh allocator; the fan count stays.
    void ReleaseStorage();
    // Writes each coordinate truncated toward zero (NaN keeps the coordinate); a point in a
    // mesh then reports its move (NotifyMoved).
    void SetPosition(double px, double py, double pz);
    // After the coordinates were changed outside the container: event 19, unsorted.
    void NotifyMoved(int32_t oldX, int32_t oldY, int32_t oldZ);
    double GetXInMillimetres() const;
    double GetYInMillimetres() const;
    double GetZInMillimetres() const;
};

using MStlPointNode = SLIST_ELEMENT<MStlPoint>;

// Triangle attribute byte 1 bits.
enum : uint8_t {
    STL_TRI_VISIBLE = 0x80,
    STL_TRI_LIST_BITS = 0x70,
    STL_TRI_INDEXED = 0x60, // with 0x10 clear: `listIndex` holds the triangle's number
    STL_TRI_ATTR_BITS = 0x0F
};

struct MStlTriangle {
    MStlPoint* points[3] = {nullptr, nullptr, nullptr};
    float normal[3] = {0, 0, 0};
    uint32_t index = 0; // mask index
    uint8_t attributes[4] = {0x00, STL_TRI_VISIBLE, 0x00, 0x00};
    // Number while triangle indexing is active (kept beside `owner`, in what would be padding).
    uint32_t listIndex = 0;
    MStlTriangleList* owner = nullptr;

    bool IsIndexed() const { return (attributes[1] & STL_TRI_LIST_BITS) == STL_TRI_INDEXED; }
    int32_t GetListIndex() const { return IsIndexed() ? int32_t(listIndex) : -1; }

    MStlTriangle* Next() const
    {
        DLIST_ELEMENT<MStlTriangle>* n = DLIST_ELEMENT<MStlTriangle>::FromValue(this)->next;
        return n ? &n->value : nullptr;
    }
    MStlTriangle* Previous() const
    {
        DLIST_ELEMENT<MStlTriangle>* n = DLIST_ELEMENT<MStlTriangle>::FromValue(this)->previous;
        return n ? &n->value : nullptr;
    }
    MStlBase* GetMesh() const;
    bool IsVisible() const { return (attributes[1] & STL_TRI_VISIBLE) != 0; }
    // False for the zero normal a degenerate triangle keeps.
    bool HasNormal() const { return normal[0] != 0 || normal[1] != 0 || normal[2] != 0; }

    // Unit normal of (p1 - p0) x (p2 - p0) from the exact integer differences; false and
    // (0, 0, 0) when the corners are collinear.
    bool CalculateNormal();
    // Negates the normal and swaps corners k and (k + 1) mod 3.
    void Invert(int k = 0);
    double CalculateArea() const;
    double GetSignedVolumeAbove(int32_t z0) const;
    // The same at two heights at once, sharing the projected area: each bit for bit as above.
    void GetSignedVolumesAbove(int32_t z1, int32_t z2, double& v1, double& v2) const;
    bool HasCoincidentCorners() const;
    // Neighbour across edge k (corner k to corner k+1) running it the other way; with
    // allowNonManifold false an edge with two such triangles gives null.
    MStlTriangle* GetNeighbourAcrossEdge(int k, bool allowNonManifold) const;
    // The neighbour only when the edge has exactly one other triangle, consistently oriented.
    MStlTriangle* GetConsistentNeighbourAcrossEdge(int k) const;
    // Colour in the mesh's triangle colour mask; 0x80FFFFFF (no colour) without one.
    const uint32_t* GetColor() const;
    uint32_t GetColorRGB() const { return *GetColor() & 0x00FFFFFFu; }
    bool HasColor() const;
    void SetColor(uint32_t colour);
    // Flood fill of the seed's orientation over its shell through manifold edges; the
    // caller has cleared attribute byte 3 of every triangle and flagged the seed.
    void PropagateOrientation();
    // Another triangle on the same three points, same or reversed cyclic order.
    MStlTriangle* FindDuplicate(bool reversed) const;
    // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z of the corners.
    void GetBoundingBox(int32_t box[6]) const;
    double GetLongestEdgeLength() const;
    double GetShortestEdgeLength() const;
    // The first corner that is neither a nor b; null when there is none.
    MStlPoint* GetOtherCorner(const MStlPoint* a, const MStlPoint* b) const;
    // Colour always; the mark byte with `marks`; attribute bytes 2 and 3 and the low four
    // bits of byte 1 with `flags`. The mesh's observers hear event 6 (this, source).
    void CopyAttributesFrom(const MStlTriangle* source, bool marks, bool flags);
    // Distance from p; the closest point, region code (1 inside the face) and a direction:
    // the stored normal inside, else closest -> p, unit when the distance exceeds 0.2.
    double DistanceToPoint(const double p[3], double closest[3], int& region, double direction[3]) const;
    // Through the marking of the triangle's mesh (the triangle must belong to one).
    bool IsMarked() const;
    void Mark();
    void Unmark();
    // Number of the lowest set bit of the mark byte; 0 when none is set.
    int GetFirstMarkBit() const;
    // 0, 1 or 2, or -1 when the point is no corner.
    int CornerOf(const MStlPoint* p) const
    {
        return points[0] == p ? 0 : points[1] == p ? 1 : points[2] == p ? 2 : -1;
    }
};

using MStlTriangleNode = DLIST_ELEMENT<MStlTriangle>;

// The unit normal of (b - a) x (c - a) as CalculateNormal makes it; false and (0, 0, 0)
// when the corners are collinear.
bool CalculateStlNormal(const int32_t a[3], const int32_t b[3], const int32_t c[3], float normal[3]);

// Doubles to int32: NaN refused (false), out of range saturated.
bool TruncateToInt32(double v, int32_t& out);
// Halves away from zero, then as TruncateToInt32.
bool RoundToInt32(double v, int32_t& out);

// The angle (radians) of a triangle at its k-th corner; 0 when an edge there has no length.
double CornerAngle(const MStlTriangle& t, int k);
