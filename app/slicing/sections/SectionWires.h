#pragma once
// Sections of a triangle mesh by an axis plane (x = c, y = c or z = c) as 3D segments, the
// section wires of the mould-tooling editor. A section is three steps per mesh: count the
// triangles the plane crosses (their code and state go into each triangle's scratch byte),
// trace the wires from triangle to neighbour into a buffer of four integers per crossing
// triangle, and append them to the wire list (x and y sections merge collinear segments).
// Integer mesh coordinates throughout; the side tests and crossing points are exact.
// Standard storage only, on the thread that owns the mesh; calls on different meshes from
// different threads wait for each other.
//
// The process keeps, per mesh and axis, an index of the triangles by their span along the
// axis (the slicer's triangle sweep), so that a run of levels over an unchanged mesh costs the
// triangles near each level rather than a pass over all of them. The index is built at the
// second count of a mesh unchanged since the first, and built again after any change to the
// mesh's points or triangles; a mesh moved in place around every count (a turned part) is
// counted by a full pass each time and never indexed.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "kernel/mesh/containers/DList.h"

class MStlBase;
struct MStlTriangle;

// One segment: first end (x1, y1, z1), second end (x2, y2, z2).
struct SECTION_WIRE {
    int32_t x1, x2, y1, y2, z1, z2;
};

using SectionWireList = S_LIST<SECTION_WIRE>;

// The editor's section: the wires and their bounding box.
struct SectionWireRecord {
    SectionWireList wires;
    int32_t minX = 2147483647, minY = 2147483647, minZ = 2147483647;
    int32_t maxX = -2147483647 - 1, maxY = -2147483647 - 1, maxZ = -2147483647 - 1;
};

// The cut axis; the plane coordinates (p, q) are (y, z), (z, x) and (x, y).
enum class SectionAxis : int { X = 0, Y = 1, Z = 2 };

// Classifies the triangles whose span along the axis holds c (the others lie below or above
// and keep their byte); the number of crossing ones (state 3, triangles lying in the plane
// included). With the fans off, an indexed mesh has them turned on and kept.
uint32_t CountCrossingTriangles(MStlBase& mesh, SectionAxis axis, int32_t c);

// Walks the wires through the triangles CountCrossingTriangles left crossing (the same mesh,
// axis and c, unchanged since), in the mesh's triangle order, appending
// (p1, q1, p2, q2) per segment at buffer[written]. Writes nothing past buffer.size();
// 4 x the count is always room enough.
void TraceSectionWires(MStlBase& mesh, std::vector<int32_t>& buffer, size_t& written, SectionAxis axis, int32_t c);

// Trims the buffer to `written`, merges collinear neighbours (x and y sections) and appends
// one wire per segment to the list.
void AppendSectionWires(std::vector<int32_t>& buffer, SectionWireList& list, size_t written, SectionAxis axis,
                        int32_t c);

// The record's bounds over both ends of every wire (the empty bounds without wires).
void SectionWireBounds(SectionWireRecord& record);

// How often an index was built for the mesh and axis since the process started (for tests
// and benchmarks).
uint64_t GetSectionIndexBuilds(const MStlBase& mesh, SectionAxis axis);

// The per-triangle classification: code 0, 3, 5, 6, 10-12, 21-23 or 33 and state 1 (below),
// 2 (above), 3 (crossing) or 4 (visited), as CountCrossingTriangles stores it (for a
// triangle whose span holds the level last counted).
struct SectionTriangleClass {
    uint8_t code;
    uint8_t state;
};
SectionTriangleClass ClassifySectionTriangle(const int32_t axisCoordinates[3], int32_t c);
SectionTriangleClass GetSectionTriangleClass(const MStlTriangle* t);

// Where the edge from A to B crosses the plane, one plane coordinate: pA - t (pA - pB)
// with t = (aA - c) / (aA - aB), exact, rounded half away from zero.
int32_t SectionCrossing(int32_t aA, int32_t aB, int32_t pA, int32_t pB, int32_t c);

// The turn at P between the segment Q1-P and the segment P-Q2, in degrees within
// (-360, 360), single precision; a direction without extent in p counts as 90 degrees.
float SectionTurnAngle(const int32_t q1[2], const int32_t p[2], const int32_t q2[2]);
// Strictly within half the tolerance of 0, 180 or 360 degrees.
bool IsCollinearTurn(float turnDegrees, float toleranceDegrees);
