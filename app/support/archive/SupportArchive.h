#pragma once
// The binary support archive: a part's mesh with its support in one stream, for undo and
// for ".sup" files. One routine per record both reads and writes, by the stream's open mode;
// multi-byte values follow the stream's byte-order codes.
//
// Reading never trusts the stream: every count is checked against the bytes left before
// anything is allocated. The mesh is replaced only by a mesh read whole, and the support is
// read into a support of its own that is attached only when its record was read whole.
#include <cstddef>
#include <cstdint>
#include <string>

class MFile;
class MStlBase;
class MSupport;
class MSupportSurface;
struct AngledTransformation;
struct CONTOUR_LAYER;
struct SupportBuildParameters;
struct SupportSelectionParameters;
struct SupportStlItem;
struct SupportToothParameters;
struct SupportPerforationParameters;
struct SupportLineParameters;

// The direction and the stream of one archive call.
class SupportArchive {
public:
    explicit SupportArchive(MFile* stream);

    MFile* stream;
    bool reading = false;
    bool writing = false;

    // Each moves one value in the archive's direction; false when the stream falls short.
    bool Byte(uint8_t& v);
    bool Flag(bool& v);
    bool U16(uint16_t& v);
    bool I16(int16_t& v);
    bool I32(int32_t& v);
    bool F32(float& v);
    bool F64(double& v);
    bool I64(int64_t& v);
    // Four bytes most significant first whatever the codes say.
    bool Reversed32(int32_t& v);
    // Writes the byte, or reads one and compares.
    bool Marker(uint8_t value);
    // Reading: whether `count` entries of at least `bytesEach` bytes can still follow.
    bool Fits(uint64_t count, uint64_t bytesEach) const;

    bool Value(uint8_t& v) { return Byte(v); }
    bool Value(bool& v) { return Flag(v); }
    bool Value(uint16_t& v) { return U16(v); }
    bool Value(int16_t& v) { return I16(v); }
    bool Value(int32_t& v) { return I32(v); }
    bool Value(float& v) { return F32(v); }
    bool Value(double& v) { return F64(v); }
    bool Value(int64_t& v) { return I64(v); }
    template <class... T>
    bool Values(T&... v)
    {
        return (Value(v) && ...);
    }

    // Bytes as they are, in the archive's direction.
    bool Raw(void* data, size_t bytes);
    // The conversion between the stream's order and the machine's.
    unsigned Codes() const;
};

// The only entry: magic "0123", version 13, the part record of the mesh. Leaves the stream
// behind the part record on success; a wrong magic leaves it where it was.
bool ArchivePartSupport(MFile& stream, MStlBase& mesh);

bool ArchiveMagic(SupportArchive& a);
bool ArchiveVersion(SupportArchive& a);
bool ArchivePartRecord(SupportArchive& a, MStlBase& mesh);
bool ArchiveMeshBody(SupportArchive& a, MStlBase& mesh);
bool ArchiveSupportRecord(SupportArchive& a, MSupport& support, MStlBase& mesh);
bool ArchiveSurfaceRecord(SupportArchive& a, MSupportSurface& surface);
bool ArchiveContourLayer(SupportArchive& a, CONTOUR_LAYER& layer);
bool ArchiveSupportStlItem(SupportArchive& a, SupportStlItem& item);
bool ArchiveAngledTransformation(SupportArchive& a, AngledTransformation& t);
bool ArchiveMeshMarks(SupportArchive& a, MStlBase* mesh);
bool ArchiveBuildParameters(SupportArchive& a, SupportBuildParameters& p);
bool ArchiveSelectionParameters(SupportArchive& a, SupportSelectionParameters& p);

// One part in an undo stream: its length (int64), the archive, then a supplement of the
// parameters the archive leaves out (the block's fragment borders and hatching conditions,
// the point block's surface, the gusset block's minimum length, the cone's direction and
// preview, teeth synchronisation, post-processing, and the selection's minimum self-support
// and combined flag), for the support and each surface, with each surface's support mesh
// base heights. Reading a damaged part fails and
// leaves the stream at the next part.
bool WriteUndoPartSupport(MFile& stream, MStlBase& mesh);
bool ReadUndoPartSupport(MFile& stream, MStlBase& mesh);

// The mesh's supports into a ".sup" file: written beside the target and renamed over it, so
// a failed write leaves no part file; `FromFile` is set only on success. False with the
// failure's Windows error number in `error` (29 when the disk is full).
bool WriteSupportFile(const std::wstring& path, MStlBase& mesh, uint32_t* error = nullptr);
