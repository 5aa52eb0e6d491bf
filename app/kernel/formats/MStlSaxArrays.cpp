/*
 * Converts the simple values and binary arrays of mesh XML between text or blob bytes and C++
 * types, and numbers the points, triangles and surfaces those arrays refer to. Text goes through a
 * strict parser that stores its result only on success. Blob data passes through 16384-byte
 * buffers, so small reads and writes do not each reach the stream. The Count and Visit functions
 * of a kind choose between index table and mesh by the same test, so a count and the visited order
 * belong together.
 */
#include <algorithm>
#include "kernel/formats/MStlSaxArrays.h"
#include <cmath>
#include <cstring>
#include <cwctype>
#include <locale>
#include <sstream>
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// Leaves the half-open range [i, n) without its outer blanks: for " 12 " that is [1, 3). Text made
// of blanks alone ends with i == n, because the second loop stops at i.
void Trim(const std::wstring& text, size_t& i, size_t& n)
{
    i = 0;
    n = text.size();
    while (i < n && std::iswspace(wint_t(text[i])))
        ++i;
    while (n > i && std::iswspace(wint_t(text[n - 1])))
        --n;
}

} // namespace

std::string MeshXmlBlobName(const char* prefix, const void* address)
{
    static const char digits[] = "0123456789ABCDEF";
    const uint32_t low = uint32_t(reinterpret_cast<uintptr_t>(address));
    std::string name(prefix);
    // Highest digit first, leading zeros kept, so the suffix has a fixed width: 0x1234AB becomes
    // "001234AB".
    for (int shift = 28; shift >= 0; shift -= 4)
        name.push_back(digits[(low >> shift) & 0xF]);
    return name;
}

bool ParseMeshXmlUInt32(const std::wstring& text, uint32_t& value)
{
    size_t i, n;
    Trim(text, i, n);
    // One plus sign is skipped. A lone "+" then leaves nothing and is refused below, just like
    // empty text; a minus sign fails the digit test.
    if (i < n && text[i] == L'+')
        ++i;
    if (i == n)
        return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        v = v * 10 + uint64_t(text[i] - L'0');
        // Checked after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // 64 bits cannot overflow. For "4294967296", v goes from 429496729 to 4294967296 and the
        // text is refused.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = uint32_t(v);
    return true;
}

bool ParseMeshXmlBool(const std::wstring& text, bool& value)
{
    size_t i, n;
    Trim(text, i, n);
    // The comparison is case-sensitive: "True" is refused.
    const std::wstring t = text.substr(i, n - i);
    if (t == L"true" || t == L"1" || t == L"yes") {
        value = true;
        return true;
    }
    if (t == L"false" || t == L"0" || t == L"no") {
        value = false;
        return true;
    }
    return false;
}

bool ParseMeshXmlFloat(const std::wstring& text, float& value)
{
    std::wistringstream in(text);
    // Without this the stream would follow the global locale, where the decimal sign may be a
    // comma.
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (in.fail())
        return false;
    in >> std::ws;
    // Only eof() is tested after skipping blanks, because ws may set failbit when the number
    // already ended the text. "1.5 x" stops before the x and is refused. The bound is the largest
    // finite float, which keeps the narrowing below in range.
    if (!in.eof() || !std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38)
        return false;
    value = float(v);
    return true;
}

bool ReadMeshXmlUInt32(MSAXReader& reader, uint32_t& value)
{
    std::wstring text;
    return reader.ReadValue(text) && ParseMeshXmlUInt32(text, value);
}

bool ReadMeshXmlBool(MSAXReader& reader, bool& value)
{
    std::wstring text;
    return reader.ReadValue(text) && ParseMeshXmlBool(text, value);
}

void WriteMeshXmlArray(MSAXWriter& writer, uint32_t dim, const wchar_t* dataType, uint32_t count,
                       ISAXBlobWrite*& blob)
{
    writer.WriteValue(L"Dim", dim);
    writer.WriteValue(L"DataType", std::wstring(dataType));
    writer.WriteValue(L"Count", count);
    // The caller's MeshXmlBlobOut must be flushed by now, since the blob leaves the caller's hands
    // here.
    if (blob)
        writer.WriteValue(L"Data", blob);
}

bool MeshXmlArrayLayout::HandleLayout(const std::wstring& tag, MSAXReader& reader, bool& known)
{
    // Lets the caller tell a refused layout tag from a tag that is no layout tag at all; both
    // return false.
    known = true;
    if (tag == L"Dim") {
        uint32_t dim = 0;
        return ReadMeshXmlUInt32(reader, dim) && dim == expectedDim;
    }
    if (tag == L"DataType") {
        std::wstring text;
        reader.ReadValue(text);
        return text == expectedType;
    }
    if (tag == L"Count")
        return ReadMeshXmlUInt32(reader, count);
    known = false;
    return false;
}

void MeshXmlBlobOut::PutFloat(float v)
{
    uint32_t bits;
    // Copies the bit pattern unchanged: 1.0f becomes 0x3F800000, stored as the bytes 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    PutU32(bits);
}

void MeshXmlBlobOut::PutBytes(const uint8_t* data, size_t size)
{
    // Buffered bytes must go out first, or they would land after this block.
    Flush();
    // WriteBuffer takes its length as an int, so a large block is split: 2.5 GiB goes out as 2^30,
    // 2^30 and 2^29 bytes.
    constexpr size_t kMostAtOnce = size_t(1) << 30;
    for (size_t at = 0; m_stream && at < size; at += kMostAtOnce)
        m_stream->WriteBuffer(reinterpret_cast<const char*>(data + at), int(std::min(kMostAtOnce, size - at)));
}

void MeshXmlBlobOut::Flush()
{
    if (m_used && m_stream)
        m_stream->WriteBuffer(reinterpret_cast<const char*>(m_buffer), int(m_used));
    // Reset even without a stream: the bytes are then dropped and the buffer still cannot
    // overflow.
    m_used = 0;
}

MeshXmlBlobIn::MeshXmlBlobIn(MSAXStreamBinaryIn& stream) : m_stream(stream)
{
    const int size = stream.GetSize();
    m_left = size > 0 ? uint64_t(size) : 0;
}

bool MeshXmlBlobIn::Has(uint64_t records, uint64_t bytesEach) const
{
    // Buffered bytes are already subtracted from m_left but can still be read, so both count. The
    // division guards the product: 2^62 records of 4 bytes would wrap to 0 and seem to fit.
    const uint64_t buffered = m_have - m_next;
    if (bytesEach && records > (UINT64_MAX / bytesEach))
        return false;
    return records * bytesEach <= m_left + buffered;
}

bool MeshXmlBlobIn::Fill(size_t needed)
{
    if (m_have - m_next >= needed)
        return true;
    // Moves the unread bytes to the front so that a value split over two reads becomes contiguous:
    // with 2 bytes left and 4 needed, they go to offset 0 and the stream continues at offset 2.
    // `needed` must not exceed the buffer size.
    std::memmove(m_buffer, m_buffer + m_next, m_have - m_next);
    m_have -= m_next;
    m_next = 0;
    while (m_have < needed && m_left > 0) {
        size_t want = sizeof m_buffer - m_have;
        if (want > m_left)
            want = size_t(m_left);
        const int got = m_stream.ReadBuffer(static_cast<void*>(m_buffer + m_have), int(want));
        if (got <= 0) {
            // A failed read ends the blob for good; Has then counts just what is still buffered.
            m_left = 0;
            break;
        }
        m_have += size_t(got);
        m_left -= uint64_t(got) < m_left ? uint64_t(got) : m_left;
    }
    return m_have >= needed;
}

bool MeshXmlBlobIn::GetU32(uint32_t& v)
{
    if (!Fill(4))
        return false;
    const uint8_t* p = m_buffer + m_next;
    v = GetLE(p);
    m_next += 4;
    return true;
}

bool MeshXmlBlobIn::GetFloat(float& v)
{
    uint32_t bits = 0;
    if (!GetU32(bits))
        return false;
    std::memcpy(&v, &bits, 4);
    return true;
}

bool MeshXmlBlobIn::GetByte(uint8_t& v)
{
    if (!Fill(1))
        return false;
    v = m_buffer[m_next++];
    return true;
}

uint32_t CountMeshXmlPoints(MStlBase& mesh)
{
    MStlIndexing& ix = mesh.GetIndexing();
    if (ix.GetPointTableDepth() > 0 && ix.GetPointTable())
        return ix.GetPointTable()->GetCount();
    return uint32_t(mesh.CountPoints());
}

uint32_t CountMeshXmlTriangles(MStlBase& mesh)
{
    MStlIndexing& ix = mesh.GetIndexing();
    if (ix.GetTriangleTableDepth() > 0 && ix.GetTriangleTable())
        return ix.GetTriangleTable()->GetCount();
    return mesh.CountTriangles();
}

uint32_t CountMeshXmlSurfaces(MStlBase& mesh)
{
    MStlIndexing& ix = mesh.GetIndexing();
    if (ix.GetSurfaceTableDepth() > 0 && ix.GetSurfaceTable())
        return ix.GetSurfaceTable()->GetCount();
    return uint32_t(mesh.GetSurfaceList().CountSurfaces(true));
}

bool VisitMeshXmlPoints(MStlBase& mesh, const std::function<bool(MStlPoint*)>& f)
{
    // While reading, the list is re-sorted after "Vertices"; the table keeps file order.
    MStlIndexing& ix = mesh.GetIndexing();
    if (ix.GetPointTableDepth() > 0 && ix.GetPointTable()) {
        MStlIndexTable* table = ix.GetPointTable();
        for (uint32_t i = 0, n = table->GetCount(); i < n; ++i)
            if (!f(static_cast<MStlPoint*>(table->Get(i))))
                return false;
        return true;
    }
    // Next() is read after f returns, so f must leave p alive and linked.
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        if (!f(p))
            return false;
    return true;
}

bool VisitMeshXmlTriangles(MStlBase& mesh, const std::function<bool(MStlTriangle*)>& f)
{
    MStlIndexing& ix = mesh.GetIndexing();
    if (ix.GetTriangleTableDepth() > 0 && ix.GetTriangleTable()) {
        MStlIndexTable* table = ix.GetTriangleTable();
        for (uint32_t i = 0, n = table->GetCount(); i < n; ++i)
            if (!f(static_cast<MStlTriangle*>(table->Get(i))))
                return false;
        return true;
    }
    // The callback has no way to stop ForEachTriangle, so the iteration runs to its end; the flag
    // keeps f from being called again after a refusal.
    bool all = true;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (all && !f(t))
            all = false;
    });
    return all;
}

bool VisitMeshXmlSurfaces(MStlBase& mesh, const std::function<bool(MStlSurface*)>& f)
{
    MStlIndexing& ix = mesh.GetIndexing();
    if (ix.GetSurfaceTableDepth() > 0 && ix.GetSurfaceTable()) {
        MStlIndexTable* table = ix.GetSurfaceTable();
        for (uint32_t i = 0, n = table->GetCount(); i < n; ++i)
            if (!f(static_cast<MStlSurface*>(table->Get(i))))
                return false;
        return true;
    }
    bool all = true;
    mesh.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        if (all && !f(s))
            all = false;
    });
    return all;
}
