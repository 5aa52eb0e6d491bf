#pragma once
// The array elements of mesh XML ("Dim", "DataType", "Count", "Data" with a blob of
// Count x Dim little-endian 32-bit values or bytes) and the text values around them.
// Blob data never holds more than the reader checked it has room for.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include "kernel/mesh/containers/MLittleEndian.h"

class MSAXReader;
class MSAXWriter;
class ISAXBlobWrite;
class MSAXStreamBinaryIn;
class MSAXStreamBinaryOut;

// "<prefix>" followed by the low 32 bits of the address as eight upper-case hex digits.
std::string MeshXmlBlobName(const char* prefix, const void* address);

// Decimal text, blanks around allowed; false (value unchanged) for anything else.
bool ParseMeshXmlUInt32(const std::wstring& text, uint32_t& value);
// "true", "false", "1", "0", "yes", "no".
bool ParseMeshXmlBool(const std::wstring& text, bool& value);
// A finite float in C-locale notation.
bool ParseMeshXmlFloat(const std::wstring& text, float& value);

bool ReadMeshXmlUInt32(MSAXReader& reader, uint32_t& value);
bool ReadMeshXmlBool(MSAXReader& reader, bool& value);

// Writes "Dim", "DataType", "Count" and, when there is a blob, "Data" (which hands the
// blob back to the writer).
void WriteMeshXmlArray(MSAXWriter& writer, uint32_t dim, const wchar_t* dataType, uint32_t count,
                       ISAXBlobWrite*& blob);

// The layout children of an array element while reading. HandleLayout answers whether
// `tag` is one of "Dim", "DataType", "Count" (setting `known`), and whether it was
// accepted: a "Dim" or "DataType" other than expected is refused.
struct MeshXmlArrayLayout {
    MeshXmlArrayLayout(uint32_t dim, const wchar_t* dataType) : expectedDim(dim), expectedType(dataType) {}
    bool HandleLayout(const std::wstring& tag, MSAXReader& reader, bool& known);
    void Reset() { count = 0; }

    uint32_t expectedDim;
    const wchar_t* expectedType;
    uint32_t count = 0;
};

// Buffered writing of 32-bit little-endian values and bytes into a blob stream.
class MeshXmlBlobOut {
public:
    explicit MeshXmlBlobOut(MSAXStreamBinaryOut* stream) : m_stream(stream) {}
    MeshXmlBlobOut(const MeshXmlBlobOut&) = delete;
    MeshXmlBlobOut& operator=(const MeshXmlBlobOut&) = delete;
    ~MeshXmlBlobOut() { Flush(); }

    void PutU32(uint32_t v)
    {
        if (m_used + 4 > sizeof m_buffer)
            Flush();
        PutLE(m_buffer + m_used, v);
        m_used += 4;
    }
    void PutI32(int32_t v) { PutU32(uint32_t(v)); }
    void PutFloat(float v);
    void PutByte(uint8_t v)
    {
        if (m_used + 1 > sizeof m_buffer)
            Flush();
        m_buffer[m_used++] = v;
    }
    // Bytes laid out already, after what is buffered.
    void PutBytes(const uint8_t* data, size_t size);
    void Flush();

private:
    MSAXStreamBinaryOut* m_stream;
    uint8_t m_buffer[16384];
    size_t m_used = 0;
};

// Chunked reading of a blob whose length was checked first: Has(bytes) answers whether
// that many bytes are left, the getters never read past what Has allowed.
class MeshXmlBlobIn {
public:
    explicit MeshXmlBlobIn(MSAXStreamBinaryIn& stream);
    MeshXmlBlobIn(const MeshXmlBlobIn&) = delete;
    MeshXmlBlobIn& operator=(const MeshXmlBlobIn&) = delete;

    // Whether the blob holds at least `records` x `bytesEach` more bytes.
    bool Has(uint64_t records, uint64_t bytesEach) const;
    // False when the stream ends first.
    bool GetU32(uint32_t& v);
    bool GetI32(int32_t& v)
    {
        uint32_t u = 0;
        const bool ok = GetU32(u);
        v = int32_t(u);
        return ok;
    }
    bool GetFloat(float& v);
    bool GetByte(uint8_t& v);

private:
    bool Fill(size_t needed);

    MSAXStreamBinaryIn& m_stream;
    uint64_t m_left;
    uint8_t m_buffer[16384];
    size_t m_have = 0;
    size_t m_next = 0;
};

// The numbering that mesh XML uses while a mesh element is written or read: the mesh's
// triangle table and surface table when they are open, else the triangle iteration order
// and the main feature's surfaces in tree order. Points follow the point table when it is
// open, else the point list.
class MStlBase;
class MStlSurface;
struct MStlPoint;
struct MStlTriangle;
uint32_t CountMeshXmlPoints(MStlBase& mesh);
uint32_t CountMeshXmlTriangles(MStlBase& mesh);
uint32_t CountMeshXmlSurfaces(MStlBase& mesh);
// Each visitor stops when f answers false; the answer is whether every element was visited.
bool VisitMeshXmlPoints(MStlBase& mesh, const std::function<bool(MStlPoint*)>& f);
bool VisitMeshXmlTriangles(MStlBase& mesh, const std::function<bool(MStlTriangle*)>& f);
bool VisitMeshXmlSurfaces(MStlBase& mesh, const std::function<bool(MStlSurface*)>& f);
