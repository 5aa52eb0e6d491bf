#pragma once
// The quantised block of binary files: the bounding box, every point as byte-packed
// offsets from the box minimum and every triangle as byte-packed point numbers. Coordinates,
// corner order, triangle order and point sharing survive; all triangles come back in the
// default surface. No header: the container says what it holds.
#include <cstdint>
#include <boost/shared_ptr.hpp>

class MFile;
class MStlBase;
class IProgressDelegate;

// Bytes per offset for a box whose longest side spans `span` units: 1 to 4.
uint32_t QuantizedCoordinateWidth(uint32_t span);
// Bytes per corner number for `pointCount` points: 1 to 4.
uint32_t QuantizedIndexWidth(uint32_t pointCount);

// Writes the block at the stream's position; the mesh is left as it was. False when a
// write fails (the writing stops there) or the mesh is not in standard storage.
bool WriteStlQuantized(MStlBase* mesh, MFile* stream, boost::shared_ptr<IProgressDelegate> progress = {});
// Clears the mesh and reads a block into it. False when the stream ends early or the
// block is corrupt (counts beyond what the stream holds, corner numbers out of range);
// the mesh then keeps the points and triangles read before the fault.
bool ReadStlQuantized(MStlBase* mesh, MFile* stream, boost::shared_ptr<IProgressDelegate> progress = {});
