#pragma once
// The angular order of 2D directions (a, b) of 64-bit integers, counter-clockwise from
// (0, -1), that sorts the triangles around an intersection edge; directions are compared
// exactly through their slopes, without products.
#include <cstdint>

struct MrtDirectionRecord {
    int64_t a = 0;
    int64_t b = 0;
    uint8_t forward = 0; // the triangle runs along the edge from its first to its second point
    // Of the owner mesh triangle: its group label, the identity key of its triangle list (0
    // without one), and a serial that stands for its identity: unique per owner and stable
    // for the run, unlike its address.
    int8_t ownerGroup = 0;
    uint32_t ownerKey = 0;
    uint64_t ownerSerial = 0;
};

// Who owns a surface element: its group label, the key of its triangle list and a serial
// standing for its identity.
struct MrtOwnerKey {
    int8_t group = 0;
    uint32_t key = 0;
    uint64_t serial = 0;
};

// The order of coincident surface elements (one plane, one place) crossed along a direction
// n: those that face against n first, ascending by owner (group, key, serial), then those
// that face along n, descending. As if every element lay a little in front of itself, the
// further the lower its owner. The radial order around an edge, the order of a ray's equal
// hits and the result's reading of a coincident stack all keep to it, so that the layers of
// a stack lie the same way wherever they are met and their labels agree.
bool MrtCoincidentLess(bool rFacesAlong, const MrtOwnerKey& r, bool sFacesAlong, const MrtOwnerKey& s);

// r comes before s.
bool MrtDirectionLess(const MrtDirectionRecord& r, const MrtDirectionRecord& s);
// The order of two records of the same direction: the coincident order crossed the way the
// ring turns, along which a forward triangle faces.
bool MrtDirectionTieLess(const MrtDirectionRecord& r, const MrtDirectionRecord& s);
// sign(a/b - c/d) for non-negative integers; a zero divisor stands for +infinity (a/0
// against c/0 gives 0).
int MrtCompareFractions(uint64_t a, uint64_t b, uint64_t c, uint64_t d);
