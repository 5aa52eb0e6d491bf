#pragma once
// The compressed mesh block of project XML: the mesh's points and triangles coded by growing
// regions of edge-connected, consistently oriented triangles over the grow border. The
// decoder replays the encoder's border changes record by record and never searches the mesh.
#include <cstdint>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/mesh/regions/MStlGrowBorder.h"
#include "xmlpersist/SAXStreamBinary.h"

class IProgressDelegate;
class MStlProgressSteps;
class MStlSurface;
class MStlTriangleList;

// The block's fixed start, 18 bytes on file, field by field.
struct CompressedMeshHeader {
    static constexpr int32_t CURRENT_VERSION = 200;
    static constexpr int SIZE = 18;

    int32_t version = CURRENT_VERSION;
    uint8_t withTriangleIds = 0;
    uint8_t withSurfaceIndices = 0;
    uint32_t pointIndexBytes = 4;
    uint32_t triangleIndexBytes = 4;
    uint32_t surfaceIndexBytes = 4;
};

namespace compressedblock {
// Bytes for an index into a range of `count` entries: 1 to 4.
uint32_t CountWidth(uint32_t count);
// Bytes for a sign-and-magnitude offset, chosen from twice its magnitude: 1 to 4.
uint32_t OffsetWidth(int32_t v);
// Sign and magnitude in `width` bytes. -2^31 has no magnitude field of its own and is
// written as 0x80000000 (negative zero), which reads back as -2^31.
uint32_t EncodeOffset(int32_t v, uint32_t width);
int32_t DecodeOffset(uint32_t field, uint32_t width);
} // namespace compressedblock

// While a block is decoded, points are appended without a coordinate search and triangles
// without fans; both come back as they were on every way out (shared by the mesh blocks).
class MStlPointLookupOff {
public:
    explicit MStlPointLookupOff(MStlBase& mesh);
    MStlPointLookupOff(const MStlPointLookupOff&) = delete;
    MStlPointLookupOff& operator=(const MStlPointLookupOff&) = delete;
    ~MStlPointLookupOff();

private:
    MStlBase& m_mesh;
    int m_mode;
    bool m_fans;
};

template <class Stream>
class MStlCompressedStreamerOut : public MStlGrowBorder {
public:
    MStlCompressedStreamerOut(MStlBase* mesh, Stream* stream);
    ~MStlCompressedStreamerOut() override;

    // Mode 1: neither flag; mode 2: surface indices; mode 3: triangle identities. Only a
    // mesh in standard storage can be written (false otherwise).
    bool Write(bool withSurfaceIndices, bool withTriangleIds, boost::shared_ptr<IProgressDelegate> progress = {});

    const CompressedMeshHeader& GetHeader() const { return m_header; }

private:
    void Traverse(MStlTriangle* seed);
    // Ends the region before it is finished; the reader takes the next seed at any point.
    void LeaveRegion();
    void WriteSeed(MStlTriangle* t);
    void WriteGrowth();
    void WriteTriangleField(MStlTriangle* t);
    void WritePointIndex(const MStlPoint* p);
    void RegisterPoint(MStlPoint* p);
    void RegisterTriangle(MStlTriangle* t);
    uint8_t* Room(size_t n);
    void Flush();

    MStlBase* m_mesh;
    Stream* m_stream;
    CompressedMeshHeader m_header;
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    MStlTriangleList* m_lastList = nullptr;
    uint32_t m_lastSurfaceNumber = 0;
    MStlProgressSteps* m_progress = nullptr;
};

template <class Stream>
class MStlCompressedStreamerIn : public MStlGrowBorder {
public:
    MStlCompressedStreamerIn(MStlBase* mesh, Stream* stream);
    ~MStlCompressedStreamerIn() override;

    // False for a version above 200, a surface count that differs from the surface table
    // and any corrupt record (the mesh then keeps what was read before it, never a
    // placeholder triangle without corners). Only into a mesh in standard storage.
    bool Read();

    const CompressedMeshHeader& GetHeader() const { return m_header; }
    uint8_t GetKnownPointBit() const { return m_knownPointBit; }

private:
    bool ReadBlock();
    bool ReadRecords();
    bool ReadGrowth(uint8_t code, MStlTriangle* placeholder, MStlSurface* surface);
    bool ReadBytes(uint8_t* data, int n);
    MStlPoint* TablePoint(uint32_t index) const;
    MStlPoint* RegisterNewPoint(int32_t x, int32_t y, int32_t z);
    bool MakeTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlTriangle* placeholder, MStlSurface* surface,
                      MStlTriangle*& made);
    void DropEmptyPlaceholders();

    MStlBase* m_mesh;
    Stream* m_stream;
    CompressedMeshHeader m_header;
    uint8_t m_knownPointBit = 0x20;
    int64_t m_consumed = 0;
    // Triangle table positions from which this read may have left placeholders.
    uint32_t m_placeholderFrom = 0;
    uint32_t m_placeholderTo = 0;
};

// A block in memory: benchmarks, tests and copies of blobs.
class MStlMemoryStreamOut : public MSAXStreamBinaryOut {
public:
    int WriteBuffer(const char* data, int length) override;
    using MSAXStreamBinaryOut::WriteBuffer;
    std::vector<uint8_t> bytes;
};

class MStlMemoryStreamIn : public MSAXStreamBinaryIn {
public:
    MStlMemoryStreamIn(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int ReadBuffer(void* data, int length) override;
    using MSAXStreamBinaryIn::ReadBuffer;
    int GetSize() override;
    size_t GetPosition() const { return m_position; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

extern template class MStlCompressedStreamerOut<MSAXStreamBinaryOut>;
extern template class MStlCompressedStreamerIn<MSAXStreamBinaryIn>;
