#pragma once
// A 128-bit fingerprint of what a mesh's saved points and triangles are made from, for a
// writer that keeps what it wrote and wants to know, without writing it again, whether it
// would come out the same.
#include <cstdint>
#include <vector>

class MStlBase;
class MStlTriangleList;

struct MStlFingerprint {
    uint64_t a = 0, b = 0;
    friend bool operator==(const MStlFingerprint& x, const MStlFingerprint& y) { return x.a == y.a && x.b == y.b; }
};

// Read from every slot of the mesh's point and triangle stores, used or free (a point's
// coordinates and list link, a triangle's corners and list link), the stores' chunks, the
// head and count of the point list and of each of `lists`, in their order. Whatever way a
// point, a corner, the point order or a list's triangles or their order is changed (through
// the mesh or by writing the records directly), the fingerprint changes; a change elsewhere
// (marks, colours, normals, fans) may change it too. Only reads; a large mesh is read on
// all cores.
MStlFingerprint FingerprintPointsAndTriangles(MStlBase& mesh, const std::vector<const MStlTriangleList*>& lists);
