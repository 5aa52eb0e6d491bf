#pragma once
// Binary STL records read field by field, and the scan that learns a file's extent before
// import to decide whether the part fits the integer coordinate range of a mesh and where
// to move it.
#include <cstddef>
#include <cstdint>

class MFile;

// One 50-byte record, held vertices first.
struct MStlBinaryStlRecord {
    float vertices[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    float normal[3] = {0, 0, 0};
    uint16_t attribute = 0;
};

constexpr size_t STL_BINARY_HEADER_SIZE = 84;
constexpr size_t STL_BINARY_RECORD_SIZE = 50;

struct MStlBinaryStlPlacementOptions {
    bool outOfRange = false; // out: only ever set by a scan, never cleared
    bool checkRange = false;
    int32_t centreMode = 0;  // 0 no offset, 1 always centre, 2 centre when out of range
    float targetX = 0, targetY = 0, targetZ = 0;
    float scale = 1;         // file units to user units
};

struct MStlBinaryStlExtent {
    float minX = 0, minY = 0, minZ = 0;
    float maxX = 0, maxY = 0, maxZ = 0;
    float offsetX = 0, offsetY = 0, offsetZ = 0;
    float scale = 1;
};

// Records that (length - 84) / 50 allows, in 64-bit; 0 for a file of 84 bytes or fewer.
int64_t CountBinaryStlRecords(int64_t fileLength);

// Decodes the 50 bytes at `bytes`; `difference` is the byte-order difference between the
// machine and the file (MSwap codes). True when the nine vertex coordinates are finite.
bool DecodeBinaryStlRecord(const unsigned char* bytes, unsigned difference, MStlBinaryStlRecord& record);

// Reads one record at the file's position in the file's byte order. True when every vertex
// coordinate is finite (the normal is not looked at); false also when the data ends.
bool ReadBinaryStlRecord(MStlBinaryStlRecord& record, MFile& file);

// Minimum and maximum of every vertex coordinate of the (length - 84) / 50 records after
// byte 84, invalid records included (a NaN coordinate never wins a comparison); the file's
// position is restored. Without records the extent keeps +-3.4028235e38.
void ScanBinaryStlExtent(MStlBinaryStlExtent& extent, MFile& file);

// The scan behind ScanBinaryStlExtent over `records` records from byte `first`, usable on an
// STL embedded in another stream. With `skipInvalid` a record with a non-finite vertex
// coordinate is left out of the extent, as the import leaves it out of the mesh. The file's
// position is restored. Answers how many records went into the extent.
int64_t ScanBinaryStlRecords(MStlBinaryStlExtent& extent, MFile& file, int64_t first, int64_t records,
                             bool skipInvalid);

// The range test and the offsets of a scanned extent, with `units` internal units per file
// unit (before the scale). Sets options.outOfRange, never clears it.
void PlaceBinaryStlExtent(MStlBinaryStlPlacementOptions& options, MStlBinaryStlExtent& extent, double units);

// Scans when centring or the range check asks for it, sets options.outOfRange when the
// extent leaves what internal units can hold, and computes the offsets that move the box
// centre to the target.
void PlanBinaryStlPlacement(MStlBinaryStlPlacementOptions& options, MStlBinaryStlExtent& extent, MFile& file);
