/*
 * Writes a mesh as a compact block of points and triangles and reads such a block back. The writer
 * puts out the bounding box, the point count, the points as offsets from the box minimum, the
 * triangle count and the triangles as point numbers. Field widths are not stored: both directions
 * derive them from the box and the point count, so the two must change together. Counts go
 * straight to the stream while records pass through a chunk buffer, which has to be flushed before
 * the next count.
 */
#include "kernel/formats/MStlQuantized.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>
#include "common/files/MFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/formats/MStlCompressedMeshBlock.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlIndexing.h"

namespace {

constexpr size_t CHUNK = 64 * 1024;

// The n-byte fields go through the stream's byte order as its byte-array transfers do:
// the 32-bit value in file order, of which the first n bytes.
class FieldCodec {
public:
    // The orders are compared once; 0 means machine and file agree, and Put and Get then copy
    // without swapping.
    explicit FieldCodec(const MFile& stream)
        : m_difference(unsigned(stream.GET_MACHINESWAP() ^ stream.GET_FILESWAP()) & 7u)
    {
    }
    // v must fit in n bytes, since the rest is dropped. Where machine and file are both
    // little-endian, 0x012345 at width 3 is stored as 45 23 01.
    void Put(uint8_t* at, uint32_t v, uint32_t n) const
    {
        if (m_difference)
            MSwap::SwapArray(&v, 1, 4, m_difference);
        uint8_t bytes[4];
        std::memcpy(bytes, &v, 4);
        std::memcpy(at, bytes, n);
    }
    uint32_t Get(const uint8_t* at, uint32_t n) const
    {
        // Bytes beyond n stay zero, so a narrow field is widened without a sign.
        uint8_t bytes[4] = {0, 0, 0, 0};
        std::memcpy(bytes, at, n);
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        if (m_difference)
            MSwap::SwapArray(&v, 1, 4, m_difference);
        return v;
    }

private:
    unsigned m_difference;
};

// Output gathered in chunks; the first failed write stops everything after it.
class ChunkWriter {
public:
    explicit ChunkWriter(MFile& stream) : m_stream(stream), m_buffer(CHUNK) {}
    // The pointer is good only until the next Room or Flush, which may reuse the space. n must not
    // exceed the chunk, as a flush frees no more than that. At 12 bytes a record, 5461 records
    // take 65532 bytes and the next one flushes first.
    uint8_t* Room(size_t n)
    {
        if (m_used + n > m_buffer.size())
            Flush();
        uint8_t* at = m_buffer.data() + m_used;
        m_used += n;
        return at;
    }
    bool Flush()
    {
        if (m_used && m_ok)
            m_ok = m_stream.WRITE(m_buffer.data(), unsigned(m_used)) == m_used;
        // Emptied after a failure too, so Room keeps returning space inside the buffer to a caller
        // that has not yet looked at Ok.
        m_used = 0;
        return m_ok;
    }
    bool Ok() const { return m_ok; }

private:
    MFile& m_stream;
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    bool m_ok = true;
};

// Input read ahead by whole records, never beyond the bytes the block still has.
class ChunkReader {
public:
    ChunkReader(MFile& stream, uint64_t bytes) : m_stream(stream), m_left(bytes) {}
    // The next `n` bytes (n at most a chunk); null when the stream ends early.
    const uint8_t* Take(size_t n)
    {
        if (m_position + n > m_filled) {
            // The start of a cut record moves to the front before more is read. In a long block of
            // 12-byte records, the first 65536 bytes hold 5461 records and 4 bytes over, which the
            // next 65532 bytes complete.
            const size_t keep = m_filled - m_position;
            if (m_buffer.empty())
                m_buffer.resize(CHUNK);
            std::memmove(m_buffer.data(), m_buffer.data() + m_position, keep);
            // The cap at m_left stops the stream at the block's end, where Read takes the triangle
            // count directly.
            const size_t want = size_t(std::min<uint64_t>(m_left, m_buffer.size() - keep));
            const unsigned got = want ? m_stream.READ(m_buffer.data() + keep, unsigned(want)) : 0;
            m_left -= got;
            m_filled = keep + got;
            m_position = 0;
            if (m_filled < n)
                return nullptr;
        }
        const uint8_t* at = m_buffer.data() + m_position;
        m_position += n;
        return at;
    }

private:
    MFile& m_stream;
    uint64_t m_left;
    std::vector<uint8_t> m_buffer;
    size_t m_position = 0;
    size_t m_filled = 0;
};

// The byte widths are those of the compressed block's counts.
using compressedblock::CountWidth;

// The longest side of the box, unsigned; an empty box (minimum above maximum) spans 0.
uint32_t Span(const int32_t minimum[3], const int32_t maximum[3])
{
    // A side from -2147483648 to 2147483647 spans 4294967295, too much for int32_t but not for the
    // unsigned result.
    int64_t span = 0;
    for (int i = 0; i < 3; ++i)
        span = std::max(span, int64_t(maximum[i]) - minimum[i]);
    return uint32_t(span);
}

// Point numbers in point list order for the length of a write; a numbering the caller
// already holds comes back afterwards.
class PointNumbering {
public:
    explicit PointNumbering(MStlBase& mesh) : m_mesh(mesh), m_ix(mesh.GetIndexing())
    {
        // The old numbers are saved before anything changes, so a failed allocation here leaves
        // the caller's numbering untouched.
        const bool nested = m_ix.GetPointIndexingDepth() > 0;
        if (nested)
            for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
                m_saved.push_back(p->GetListIndex());
        m_ix.BeginStlPointIndexing();
        // The numbers already in force need not follow the list, so the points are renumbered 0,
        // 1, 2 and so on, the order in which Write puts them out.
        if (nested) {
            uint32_t k = 0;
            for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
                p->SetListIndex(k++);
        }
    }
    // A copy would end the indexing a second time.
    PointNumbering(const PointNumbering&) = delete;
    PointNumbering& operator=(const PointNumbering&) = delete;
    // Runs on early returns and exceptions too. Saved numbers are matched to points by position,
    // so the point list must not change during the object's life.
    ~PointNumbering()
    {
        MStlIndexScope scope = m_ix.Scope();
        m_ix.EndStlPointIndexing(scope);
        if (!m_saved.empty()) {
            size_t i = 0;
            for (MStlPoint* p = m_mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
                const int32_t saved = m_saved[i++];
                if (saved >= 0) {
                    p->SetListIndex(uint32_t(saved));
                } else {
                    // Added after the caller began: it had no number.
                    p->flags &= uint8_t(~STL_POINT_LIST_BITS);
                    p->owner = &m_mesh.GetPoints();
                }
            }
        }
    }

private:
    MStlBase& m_mesh;
    MStlIndexing& m_ix;
    std::vector<int32_t> m_saved;
};

bool Write(MStlBase& mesh, MFile& stream, const boost::shared_ptr<IProgressDelegate>& progress)
{
    MStlBaseProperties& properties = mesh.GetProperties();
    // Offsets are unsigned distances from the box minimum, so the box must enclose the points
    // before the first is written.
    properties.UpdateBoundingBox(true);
    const int32_t* b = properties.box;
    const int32_t minimum[3] = {b[0], b[2], b[4]};
    const int32_t maximum[3] = {b[1], b[3], b[5]};
    // The properties alternate minimum and maximum per axis; the block holds three minima, then
    // three maxima.
    const int32_t bounds[6] = {minimum[0], minimum[1], minimum[2], maximum[0], maximum[1], maximum[2]};
    if (stream.WRITE(bounds, 6) != 6)
        return false;

    // One width, taken from the longest side, serves all three axes, so no offset loses bytes.
    const uint32_t w1 = CountWidth(Span(minimum, maximum));
    const uint32_t pointCount = uint32_t(mesh.CountPoints());
    if (stream.WRITE(&pointCount, 1) != 1)
        return false;
    const FieldCodec codec(stream);
    PointNumbering numbering(mesh);
    ChunkWriter out(stream);
    {
        MStlProgressSteps steps(progress, "Compressing", pointCount);
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p && out.Ok(); p = p->Next()) {
            uint8_t* at = out.Room(3 * w1);
            // Unsigned subtraction stays right where a signed one would overflow: 2000000000 less
            // -2000000000 gives 4000000000.
            codec.Put(at, uint32_t(p->x) - uint32_t(minimum[0]), w1);
            codec.Put(at + w1, uint32_t(p->y) - uint32_t(minimum[1]), w1);
            codec.Put(at + 2 * w1, uint32_t(p->z) - uint32_t(minimum[2]), w1);
            steps.Step();
        }
    }
    // The triangle count bypasses the buffer, so the gathered points must be out before it.
    if (!out.Flush())
        return false;

    const uint32_t w2 = CountWidth(pointCount);
    const uint32_t triangleCount = mesh.CountTriangles();
    if (stream.WRITE(&triangleCount, 1) != 1)
        return false;
    MStlProgressSteps steps(progress, "Writing", triangleCount);
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        // The callback cannot end the walk, so after a failed write it just returns for the
        // remaining triangles.
        if (!out.Ok())
            return;
        uint8_t* at = out.Room(3 * w2);
        for (int k = 0; k < 3; ++k)
            codec.Put(at + k * w2, uint32_t(t->points[k]->GetListIndex()), w2);
        steps.Step();
    });
    return out.Flush();
}

uint64_t BytesLeft(MFile& stream)
{
    const int64_t size = stream.SIZE();
    const int64_t at = stream.TELL();
    // A position at or past the end gives 0 rather than a difference wrapped to a huge unsigned
    // number.
    return size > at && at >= 0 ? uint64_t(size - at) : 0;
}

bool Read(MStlBase& mesh, MFile& stream, const boost::shared_ptr<IProgressDelegate>& progress)
{
    int32_t bounds[6];
    if (stream.READ(bounds, 6) != 6)
        return false;
    const int32_t minimum[3] = {bounds[0], bounds[1], bounds[2]};
    const int32_t maximum[3] = {bounds[3], bounds[4], bounds[5]};
    const uint32_t w1 = CountWidth(Span(minimum, maximum));
    uint32_t pointCount = 0;
    if (stream.READ(&pointCount, 1) != 1)
        return false;
    // Every count is held against what the stream still has before anything is made.
    uint64_t left = BytesLeft(stream);
    // In 64 bits the product cannot overflow. 1000 points at width 2 need 6000 bytes, plus 4 for
    // the triangle count; the test also keeps the vector below in proportion to the stream.
    const uint64_t pointBytes = uint64_t(pointCount) * 3 * w1;
    if (pointBytes + 4 > left)
        return false;
    std::vector<MStlPoint*> points(pointCount);
    const FieldCodec codec(stream);
    {
        ChunkReader in(stream, pointBytes);
        MStlProgressSteps steps(progress, "Reading", pointCount);
        for (uint32_t i = 0; i < pointCount; ++i) {
            const uint8_t* at = in.Take(3 * w1);
            if (!at)
                return false;
            int32_t xyz[3];
            for (int k = 0; k < 3; ++k) {
                // The sum is made in 64 bits. Offsets are not negative, so only the upper end of
                // the range can be passed.
                const int64_t c = int64_t(minimum[k]) + codec.Get(at + k * w1, w1);
                if (c > INT32_MAX)
                    return false; // an offset beyond the coordinate range
                xyz[k] = int32_t(c);
            }
            // A mesh that keeps its coordinate lookup merges points with equal coordinates;
            // the writer's point order is the lookup's, so each lands at the end.
            points[i] = mesh.AddPoint(xyz[0], xyz[1], xyz[2], false);
            steps.Step();
        }
    }
    uint32_t triangleCount = 0;
    if (stream.READ(&triangleCount, 1) != 1)
        return false;
    // Taken from the stored count, as the writer did, not from the mesh, which may hold fewer
    // points after merging.
    const uint32_t w2 = CountWidth(pointCount);
    left = BytesLeft(stream);
    const uint64_t triangleBytes = uint64_t(triangleCount) * 3 * w2;
    if (triangleBytes > left)
        return false;
    ChunkReader in(stream, triangleBytes);
    MStlProgressSteps steps(progress, "Uncompressing", triangleCount);
    for (uint32_t i = 0; i < triangleCount; ++i) {
        const uint8_t* at = in.Take(3 * w2);
        if (!at)
            return false;
        uint32_t corner[3];
        // The test guards the lookup in points; with no points it refuses any corner.
        for (int k = 0; k < 3; ++k)
            if ((corner[k] = codec.Get(at + k * w2, w2)) >= pointCount)
                return false;
        // Two corners on one point make no triangle; the next one reads normally.
        mesh.AddTriangle(points[corner[0]], points[corner[1]], points[corner[2]]);
        steps.Step();
    }
    return true;
}

} // namespace

uint32_t QuantizedCoordinateWidth(uint32_t span) { return CountWidth(span); }
uint32_t QuantizedIndexWidth(uint32_t pointCount) { return CountWidth(pointCount); }

bool WriteStlQuantized(MStlBase* mesh, MFile* stream, boost::shared_ptr<IProgressDelegate> progress)
{
    if (!mesh || !stream || mesh->GetStorageState() != MStlStorageState::Standard)
        return false;
    // Unwinding destroys the PointNumbering, so a numbering held by the caller is restored before
    // false is returned.
    try {
        return Write(*mesh, *stream, progress);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ReadStlQuantized(MStlBase* mesh, MFile* stream, boost::shared_ptr<IProgressDelegate> progress)
{
    if (!mesh || !stream)
        return false;
    // The state is tested after clearing, so a mesh refused below has already been emptied.
    mesh->Clear(true);
    if (mesh->GetStorageState() != MStlStorageState::Standard)
        return false;
    bool ok = false;
    try {
        ok = Read(*mesh, *stream, progress);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // The stored bounds serve only to decode the offsets; the mesh's own box is updated here.
    if (ok)
        mesh->GetProperties().UpdateBoundingBox(true);
    return ok;
}
