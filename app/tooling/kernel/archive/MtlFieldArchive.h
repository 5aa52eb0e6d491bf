#pragma once
// The "0123" archive of a tooling field tree: the undo state of tooling actions. One
// archive holds a field (points, triangles with their Z records, single parting surfaces,
// parting surfaces with their borders) and, nested, its child fields; a root also holds the
// mould box, the work surface's outline contour, the grid, the filters and the pull
// direction. Every 2-, 4- and 8-byte value goes through the stream's byte order; 64-bit
// integers are two 32-bit words, low word first.
//
// The part mesh is not stored: it is the caller's, and the reader is given it to turn
// mesh-triangle positions back into triangles (the triangle count must match).
//
// Reading never touches a live tree: it builds a fresh one and hands it over only when
// the whole archive was read and checked; every count, index and tag is checked against
// the tables and the bytes left, and a failure says what was wrong.
#include <cstdint>
#include <memory>
#include <string>

class MFile;
class MStlBase;
class M2dField;

// The version the writer writes and the newest the reader accepts.
inline constexpr uint8_t FIELD_ARCHIVE_MAJOR = 2;
inline constexpr uint8_t FIELD_ARCHIVE_MINOR = 9;

struct MtlArchiveResult {
    bool ok = false;
    std::string error; // empty on success
};

// The whole tree below (and with) a root field, at the stream's position. Refused with
// nothing useful written for a field that is not a root, a triangle with more than 65535
// Z records, or grid line tables shorter than their counts.
MtlArchiveResult WriteFieldArchive(MFile& stream, M2dField& root);

struct MtlFieldArchiveRead {
    std::unique_ptr<M2dField> root; // null when the archive was refused
    MtlArchiveResult result;
};
// A fresh tree from the archive at the stream's position; `mesh` is the part mesh (null
// for a field without one). A missing magic moves the stream back over the four bytes.
MtlFieldArchiveRead ReadFieldArchive(MFile& stream, MStlBase* mesh);

// The number of the root's current parting surface (0 when there is none).
MtlArchiveResult WriteCurrentSurface(MFile& stream, M2dField& root);
// The surface with the number read becomes current, else the first one (an empty list
// stays without one).
MtlArchiveResult ReadCurrentSurface(MFile& stream, M2dField& root);

// Position, heights, kind and counter byte of every border point of every parting
// surface, in list order; no counts, no tags. The reader walks the existing points, so it
// checks first that the bytes left hold them all and changes nothing otherwise.
MtlArchiveResult WriteSurfaceBorderPoints(MFile& stream, M2dField& root);
MtlArchiveResult ReadSurfaceBorderPoints(MFile& stream, M2dField& root);

// Two bytes, whether the lower and the upper half's drafted field follow, then each one's
// field archive. A half is written only when asked for and when it has a drafted field.
MtlArchiveResult WriteCavityFields(MFile& stream, M2dField& root, bool lower, bool upper);
// Every drafted field present is read in full first; then each live one takes over what
// was read, keeping its identity. Refused, with nothing changed, when a half or its
// drafted field that the archive holds is missing.
MtlArchiveResult ReadCavityFields(MFile& stream, M2dField& root);

// What the undo state of a tooling action holds of a part's tree.
enum class MtlToolingRecord : uint8_t {
    Tree, // the whole tree, then the current surface's number
    CurrentSurface, // the current surface's number
    BorderPoints, // the border points' positions, heights, kinds and counters
};
MtlArchiveResult WriteToolingRecord(MFile& stream, M2dField& root, MtlToolingRecord record);
// The root object stays the one its holders know: a tree is read in full into a fresh
// one and only then exchanged with the live tree's contents (M2dField::SwapSavedState).
MtlArchiveResult ReadToolingRecord(MFile& stream, M2dField& root, MtlToolingRecord record);

// The current-numbering fill type of a code of archives before 2.6.
int32_t MapOldFillType(uint8_t code);
