/*
 * Turns a triangle mesh into a compact byte block and back by walking it region by region. The
 * encoder writes a seed triangle, then grows a border around it, emitting one record for each
 * attached triangle or skipped border point, and starts another seed where untaken triangles
 * remain. The decoder replays the same border steps from those records, so both sides must start,
 * advance and stop in step. Points and triangles are referred to by their position in index
 * tables, which both sides fill in the same order. The scopes that open these tables, and the
 * switch that turns point lookup off, undo themselves on exit.
 */
#include "kernel/formats/MStlCompressedMeshBlock.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/elements/MStlProgress.h"

namespace compressedblock {

// Bytes needed to store a count, so that an index below it fits too: 255 gives 1, 256 gives 2.
// Zero still gives 1, because the reader refuses point and triangle index widths of 0.
uint32_t CountWidth(uint32_t count)
{
    return count <= 0xFFu ? 1 : count <= 0xFFFFu ? 2 : count <= 0xFFFFFFu ? 3 : 4;
}

// Width of a sign-and-magnitude field, where one bit goes to the sign: 127 doubles to 254 and
// takes 1 byte, 128 doubles to 256 and takes 2.
uint32_t OffsetWidth(int32_t v)
{
    // Negating in 64 bits keeps INT32_MIN defined; its magnitude 2^31 doubles to 2^32 and ends at
    // width 4.
    const uint64_t magnitude = v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v);
    const uint64_t twice = 2 * magnitude;
    return twice <= 0xFFu ? 1 : twice <= 0xFFFFu ? 2 : twice <= 0xFFFFFFu ? 3 : 4;
}

// The top bit of the field is the sign and the rest the magnitude, not two's complement: -5 in one
// byte is 0x80 + 5 = 0x85. The width must be at least OffsetWidth(v), or the magnitude runs into
// the sign bit.
uint32_t EncodeOffset(int32_t v, uint32_t width)
{
    const uint32_t sign = 1u << (8 * width - 1);
    if (v >= 0)
        return uint32_t(v);
    if (v == INT32_MIN)
        return sign; // width 4: the magnitude 2^31 does not fit beside the sign
    return sign + uint32_t(-v);
}

// Inverse of EncodeOffset for the same width: 0x85 in one byte has the sign bit set and leaves 5,
// giving -5.
int32_t DecodeOffset(uint32_t field, uint32_t width)
{
    const uint32_t sign = 1u << (8 * width - 1);
    if (!(field & sign))
        return int32_t(field);
    // At width 4 a bare sign bit is the encoder's form of INT32_MIN; at smaller widths it falls
    // through and decodes to 0.
    if (width == 4 && field == sign)
        return INT32_MIN;
    return -int32_t(field - sign);
}

} // namespace compressedblock

namespace {

using namespace compressedblock;
using Point = MStlBorderPoint;
using Contour = MStlBorderContour;

// Must differ from every record code. Its low three bits read as case 7, so the decoder compares
// the whole byte before it masks out the case.
constexpr uint8_t END_RECORD = 0xFF;
// One bit per seed corner, set when the corner is sent as a table index instead of coordinates.
// None touches the low three bits, which hold the seed's case 1: a seed with only corner 1 known
// is 0x11.
constexpr uint8_t SEED_KNOWN_BITS[3] = {0x80, 0x10, 0x20};
// All ones is -1 as a signed index, which fails the GetListIndex() >= 0 test that marks a point as
// written.
constexpr uint32_t NOT_WRITTEN = 0xFFFFFFFFu;
constexpr size_t OUT_BUFFER = 64 * 1024;
// Every tour of the border writes a skip for each border point that cannot grow, holes
// included, so a region that surrounds many holes spends far more on skips than on
// triangles. Past a budget of one skip for every two triangles grown (plus a slack that
// keeps small meshes in one region each) the encoder leaves the region and starts a new
// seed, which bounds the skips by the triangles.
constexpr uint64_t SKIP_SLACK = 256;

// Going through unsigned makes overflow wrap instead of being undefined. From -1 to 2147483647 the
// difference wraps to INT32_MIN, and adding that to -1 wraps back to 2147483647.
inline int32_t WrappingAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrappingSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// The index scopes one block transfer begins; each ends when the object goes, also when an
// exception passes, and only what was begun here is ended.
class BlockScopes {
public:
    explicit BlockScopes(MStlBase& mesh) : m_mesh(mesh), m_ix(mesh.GetIndexing()) {}
    BlockScopes(const BlockScopes&) = delete;
    BlockScopes& operator=(const BlockScopes&) = delete;
    // Ends the scopes in the reverse of the order in which the encoder begins them.
    ~BlockScopes()
    {
        MStlIndexScope s;
        if (m_triangleIndexing)
            m_ix.EndStlTriangleIndexing(s = m_ix.Scope());
        if (m_surfaceNumbering)
            m_ix.EndStlSurfaceNumbering(s = m_ix.Scope());
        if (m_surfaceTable)
            m_ix.EndStlSurfaceTable(s = m_ix.Scope());
        if (m_pointTable)
            m_ix.EndStlPointTable(s = m_ix.Scope());
        if (m_pointIndexing)
            m_ix.EndStlPointIndexing(s = m_ix.Scope());
        if (m_triangleTable)
            m_ix.EndStlTriangleTable(s = m_ix.Scope());
    }

    // In each of these methods the flag is set only after the begin call has returned, so a begin
    // that throws is not ended by the destructor.
    void TriangleTable()
    {
        m_ix.BeginStlTriangleTable(false);
        m_triangleTable = true;
    }
    void PointIndexing()
    {
        m_ix.BeginStlPointIndexing();
        m_pointIndexing = true;
    }
    // A refused table becomes bad_alloc, which Write and Read both turn into a false result.
    void PointTable()
    {
        if (!m_ix.BeginStlPointTable(false))
            throw std::bad_alloc();
        m_pointTable = true;
    }
    // A table nobody filled gets the surfaces in feature-tree order.
    void SurfaceTable()
    {
        m_ix.BeginStlSurfaceTable();
        m_surfaceTable = true;
        // With triangle ids both directions walk this table by position, so the surfaces must
        // stand in the same order when reading as when writing. Entries the caller put in
        // beforehand are kept as they are.
        MStlIndexTable* table = m_ix.GetSurfaceTable();
        if (table->GetCount() == 0)
            m_mesh.GetSurfaceList().VisitSurfaces([table](MStlSurface* s) { table->Append(s); });
    }
    void SurfaceNumbering()
    {
        m_ix.BeginStlSurfaceNumbering();
        m_surfaceNumbering = true;
    }
    void TriangleIndexing()
    {
        m_ix.BeginStlTriangleIndexing();
        m_triangleIndexing = true;
    }

private:
    MStlBase& m_mesh;
    MStlIndexing& m_ix;
    bool m_triangleTable = false, m_pointIndexing = false, m_pointTable = false;
    bool m_surfaceTable = false, m_surfaceNumbering = false, m_triangleIndexing = false;
};

// Appends to the triangle table; the number follows the position while triangles are indexed.
void AppendToTriangleTable(MStlIndexing& ix, MStlTriangle* t)
{
    MStlIndexTable* table = ix.GetTriangleTable();
    const uint32_t position = table->GetCount();
    table->Append(t);
    if (ix.GetTriangleIndexingDepth() > 0) {
        t->listIndex = position;
        t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_LIST_BITS) | STL_TRI_INDEXED);
    }
}

using PointLookupOff = MStlPointLookupOff;

// The decoder's counterpart of the reset that Write does in its point loop; the replay has to
// begin from the same zero states as the encoder's walk.
void ClearPointStates(MStlBase& mesh)
{
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        p->state = 0;
}

} // namespace

// Remembers the mesh's point index mode and fan setting before switching both off; the destructor
// puts them back.
MStlPointLookupOff::MStlPointLookupOff(MStlBase& mesh)
    : m_mesh(mesh), m_mode(mesh.GetPointContainer().GetMode()), m_fans(mesh.GetKeepFans())
{
    mesh.GetPointContainer().SetIndexMode(0, false);
    mesh.SetKeepFans(false);
}

// An exception leaving a destructor would end the program, so a shortage of memory is swallowed.
// If restoring the index mode fails, the fans are not attempted.
MStlPointLookupOff::~MStlPointLookupOff()
{
    // Distinct points with equal coordinates stay distinct: no merging. Without memory
    // the mesh stays unsorted or without fans and rebuilds them when next asked.
    try {
        m_mesh.GetPointContainer().SetIndexMode(m_mode, false);
        m_mesh.SetKeepFans(m_fans);
    } catch (const std::bad_alloc&) {
    }
}

// ---- encoder ----

template <class Stream>
MStlCompressedStreamerOut<Stream>::MStlCompressedStreamerOut(MStlBase* mesh, Stream* stream)
    : m_mesh(mesh), m_stream(stream)
{
    SetMesh(mesh);
}

template <class Stream>
MStlCompressedStreamerOut<Stream>::~MStlCompressedStreamerOut() = default;

// Reserves n bytes in the output buffer and returns where to write them. The pointer is good only
// until the next call, which may flush and start again at the front: with 65530 bytes used, a
// request for 12 exceeds 65536 and flushes first. A request must not be larger than the buffer.
template <class Stream>
uint8_t* MStlCompressedStreamerOut<Stream>::Room(size_t n)
{
    if (m_used + n > m_buffer.size())
        Flush();
    uint8_t* at = m_buffer.data() + m_used;
    m_used += n;
    return at;
}

template <class Stream>
void MStlCompressedStreamerOut<Stream>::Flush()
{
    if (m_used)
        m_stream->WriteBuffer(reinterpret_cast<const char*>(m_buffer.data()), int(m_used));
    m_used = 0;
}

// Gives the point the next table position. The decoder's RegisterNewPoint appends at the same
// moments, which is what makes an index written later mean the same point there.
template <class Stream>
void MStlCompressedStreamerOut<Stream>::RegisterPoint(MStlPoint* p)
{
    MStlIndexTable* table = m_mesh->GetIndexing().GetPointTable();
    p->SetListIndex(table->GetCount());
    table->Append(p);
}

template <class Stream>
void MStlCompressedStreamerOut<Stream>::RegisterTriangle(MStlTriangle* t)
{
    AppendToTriangleTable(m_mesh->GetIndexing(), t);
}

// The point must already be registered, since its list index is written as it stands, cut to the
// header's width.
template <class Stream>
void MStlCompressedStreamerOut<Stream>::WritePointIndex(const MStlPoint* p)
{
    PutLE(Room(m_header.pointIndexBytes), uint32_t(p->GetListIndex()), m_header.pointIndexBytes);
}

// Writes the field that follows the record code: the triangle's own index with ids, otherwise the
// surface number, or nothing when the surface width is 0.
template <class Stream>
void MStlCompressedStreamerOut<Stream>::WriteTriangleField(MStlTriangle* t)
{
    if (m_header.withTriangleIds) {
        PutLE(Room(m_header.triangleIndexBytes), t->listIndex, m_header.triangleIndexBytes);
        return;
    }
    // Registration comes before the early return, so triangles enter the table in record order
    // even when no surface number is written, as they do in the decoder.
    RegisterTriangle(t);
    if (m_header.surfaceIndexBytes == 0)
        return;
    // Neighbouring triangles often share a list, so the cast and the number lookup run only when
    // the list changes. A list whose item is not a surface gets number 0.
    if (t->owner != m_lastList) {
        m_lastList = t->owner;
        auto* surface = dynamic_cast<MStlSurface*>(m_lastList ? m_lastList->GetItem() : nullptr);
        m_lastSurfaceNumber = surface ? m_mesh->GetIndexing().GetSurfaceNumber(*surface) : 0;
    }
    PutLE(Room(m_header.surfaceIndexBytes), m_lastSurfaceNumber, m_header.surfaceIndexBytes);
}

// Writes the code, the triangle field and then the three corners in order, which is the order
// ReadRecords expects. A new corner takes 12 bytes of absolute coordinates, since a seed has no
// border point to measure from.
template <class Stream>
void MStlCompressedStreamerOut<Stream>::WriteSeed(MStlTriangle* t)
{
    uint8_t code = 1;
    for (int k = 0; k < 3; ++k)
        if (t->points[k]->GetListIndex() >= 0)
            code |= SEED_KNOWN_BITS[k];
    *Room(1) = code;
    WriteTriangleField(t);
    for (int k = 0; k < 3; ++k) {
        MStlPoint* p = t->points[k];
        if (code & SEED_KNOWN_BITS[k]) {
            WritePointIndex(p);
            continue;
        }
        uint8_t* at = Room(12);
        PutLE(at, uint32_t(p->x), 4);
        PutLE(at + 4, uint32_t(p->y), 4);
        PutLE(at + 8, uint32_t(p->z), 4);
        RegisterPoint(p);
    }
}

// Describes the candidate triangle relative to the current border point. In the code byte bits 0-2
// are the case, bits 3-4 the offset width minus one, bit 5 marks a known point, and bits 6-7 tell
// which corner the third point occupies, so that the decoder can restore the corner order.
template <class Stream>
void MStlCompressedStreamerOut<Stream>::WriteGrowth()
{
    MStlTriangle* c = m_candidate;
    MStlPoint* r = m_thirdPoint;
    const int kase = m_case;
    const uint8_t corner = uint8_t(c->CornerOf(r) << 6);
    if (kase != CASE_NEW_POINT) {
        *Room(1) = uint8_t(kase | corner);
        WriteTriangleField(c);
        // Split and merge must name which border point is met. The other cases handled here carry
        // no point data.
        if (kase == CASE_SPLIT || kase == CASE_MERGE)
            WritePointIndex(r);
        return;
    }
    // The point was written earlier or stood in the table beforehand, so its index replaces the
    // offsets.
    if (r->GetListIndex() >= 0) {
        *Room(1) = uint8_t(CASE_NEW_POINT | corner | 0x20);
        WriteTriangleField(c);
        WritePointIndex(r);
        return;
    }
    const MStlPoint* p = m_currentPoint->data.point;
    // Differences wrap at 32 bits; the decoder's wrapping sum restores the coordinate.
    const int32_t d[3] = {WrappingSub(r->x, p->x), WrappingSub(r->y, p->y), WrappingSub(r->z, p->z)};
    // One width serves all three axes, so the code byte needs to state it only once. Offsets 5,
    // -300 and 70 need 1, 2 and 1 bytes, so each takes 2 and the record carries 6 bytes of
    // offsets.
    const uint32_t w = std::max({OffsetWidth(d[0]), OffsetWidth(d[1]), OffsetWidth(d[2])});
    *Room(1) = uint8_t(CASE_NEW_POINT | corner | ((w - 1) << 3));
    WriteTriangleField(c);
    uint8_t* at = Room(3 * w);
    for (int i = 0; i < 3; ++i)
        PutLE(at + i * w, EncodeOffset(d[i], w), w);
    RegisterPoint(r);
}

// Writes one region: the seed, then growth and skip records until the border is exhausted or the
// skip budget runs out.
template <class Stream>
void MStlCompressedStreamerOut<Stream>::Traverse(MStlTriangle* seed)
{
    Start(seed);
    WriteSeed(seed);
    m_progress->Step();
    uint64_t grown = 0, skips = 0;
    while (m_currentPoint) {
        if (FindCandidate()) {
            // The record is written before the border changes, because its offsets are measured
            // from the point that is current now, and the decoder reads them in that same state.
            WriteGrowth();
            ApplyChange();
            m_progress->Step();
            ++grown;
            continue;
        }
        // Both sides are doubled to stay in integers. With nothing grown the 257th skip leaves the
        // region (514 > 512); after 1000 grown triangles it is the 757th (1514 > 1512). That last
        // skip is not written, so the decoder next sees a seed or the end record, both of which it
        // accepts while a border is still open.
        if (2 * ++skips > 2 * SKIP_SLACK + grown) {
            LeaveRegion();
            return;
        }
        *Room(1) = 0;
        AdvanceCurrent();
        // Coming round to the stop point ends the region. The decoder makes the same comparison
        // after each skip record, so no end-of-region mark is needed.
        if (m_currentPoint == m_stopPoint)
            m_currentPoint = nullptr;
    }
}

template <class Stream>
void MStlCompressedStreamerOut<Stream>::LeaveRegion()
{
    // The region's points give their border counts back, so that later regions may grow
    // over them as over any point; its triangles stay taken.
    for (Contour* c = head; c; c = c->next) {
        Point* x = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, x = Contour::Next(x))
            PointLeft(x->data.point);
    }
    // The contours may go only after the loop above has read their points, and the pointers into
    // them are cleared at once.
    DeleteAllContours();
    m_currentContour = nullptr;
    m_currentPoint = m_stopPoint = nullptr;
}

// Writes the header, the optional placeholder counts, all records and the end byte. Returns false
// without output when the mesh or stream is absent or the storage state is not Standard. If memory
// runs out later, bytes already flushed remain in the stream.
template <class Stream>
bool MStlCompressedStreamerOut<Stream>::Write(bool withSurfaceIndices, bool withTriangleIds,
                                              boost::shared_ptr<IProgressDelegate> progress)
{
    if (!m_mesh || !m_stream || m_mesh->GetStorageState() != MStlStorageState::Standard)
        return false;
    MStlBase& mesh = *m_mesh;
    MStlIndexing& ix = mesh.GetIndexing();
    try {
        MStlFansForWalk fans(&mesh);
        BlockScopes scopes(mesh);
        scopes.TriangleTable();
        scopes.PointIndexing();
        scopes.PointTable();
        scopes.SurfaceTable();

        const uint32_t surfaces = uint32_t(mesh.GetSurfaceList().CountSurfaces(true));
        MStlIndexTable* pointTable = ix.GetPointTable();
        m_header = CompressedMeshHeader();
        m_header.withTriangleIds = withTriangleIds ? 1 : 0;
        m_header.withSurfaceIndices = withSurfaceIndices ? 1 : 0;
        // Each point is registered at most once, so mesh points plus entries already in the table
        // bound every index: 200 points and 100 existing entries give 300, hence 2 bytes.
        m_header.pointIndexBytes = CountWidth(uint32_t(mesh.CountPoints()) + pointTable->GetCount());
        m_header.triangleIndexBytes = CountWidth(mesh.CountTriangles() + ix.GetTriangleTable()->GetCount());
        // With two surfaces or fewer the field is dropped altogether, and the decoder then passes
        // a null surface to AddTriangle.
        m_header.surfaceIndexBytes = withSurfaceIndices && surfaces > 2 ? CountWidth(surfaces) : 0;
        if (m_header.surfaceIndexBytes && !withTriangleIds)
            scopes.SurfaceNumbering();

        // A point's list index is its table position once written; what the table already
        // holds counts as written.
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            p->SetListIndex(NOT_WRITTEN);
            p->state = 0;
        }
        for (uint32_t i = 0, n = pointTable->GetCount(); i < n; ++i)
            if (MStlPoint* p = ix.GetTablePoint(i))
                p->SetListIndex(i);
        // Taken marks from an earlier walk would make the loop below pass over triangles that have
        // not been written.
        ClearTriangleScratch(mesh);
        DeleteAllContours();
        m_buffer.assign(OUT_BUFFER, 0);
        m_used = 0;
        // A surface number cached by an earlier call may not hold under the current numbering.
        m_lastList = nullptr;

        // Fields are placed one by one at offsets 0, 4, 5, 6, 10 and 14, little-endian and without
        // padding. ReadBlock uses the same offsets.
        uint8_t* h = Room(CompressedMeshHeader::SIZE);
        PutLE(h, uint32_t(m_header.version), 4);
        h[4] = m_header.withTriangleIds;
        h[5] = m_header.withSurfaceIndices;
        PutLE(h + 6, m_header.pointIndexBytes, 4);
        PutLE(h + 10, m_header.triangleIndexBytes, 4);
        PutLE(h + 14, m_header.surfaceIndexBytes, 4);

        if (withTriangleIds) {
            // Indexing has to be open before the triangles are registered: only then does
            // AppendToTriangleTable store the listIndex that WriteTriangleField later writes.
            scopes.TriangleIndexing();
            MStlIndexTable* surfaceTable = ix.GetSurfaceTable();
            const uint32_t count = surfaceTable->GetCount();
            // The surface count and the per-surface triangle counts let the decoder create empty
            // triangles in this same order, so that a triangle's index names the same place on
            // both sides.
            PutLE(Room(4), count, 4);
            for (uint32_t i = 0; i < count; ++i) {
                MStlSurface* s = ix.GetTableSurface(i);
                MStlTriangleList* list = s ? &s->GetTriangles() : nullptr;
                PutLE(Room(4), list ? list->GetCount() : 0u, 4);
                if (list)
                    for (MStlTriangle* t = list->GetHead(); t; t = t->Next())
                        RegisterTriangle(t);
            }
        }

        MStlProgressSteps steps(progress, "Compressing STL", mesh.CountTriangles());
        m_progress = &steps;
        // Triangles taken by the growth of an earlier seed are passed over, so each remaining one
        // opens a region of its own.
        mesh.ForEachTriangle([this](MStlTriangle* t) {
            if (!IsTaken(t))
                Traverse(t);
        });
        m_progress = nullptr;
        *Room(1) = END_RECORD;
        // What is left in the buffer, including the end byte, reaches the stream only here.
        Flush();
        DeleteAllContours();
        m_currentContour = nullptr;
        m_currentPoint = m_stopPoint = nullptr;
        ClearGrowState(*this, true);
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        return true;
    } catch (const std::bad_alloc&) {
        // The step counter lived inside the try block and is already destroyed, so the pointer to
        // it must not stay.
        m_progress = nullptr;
        DeleteAllContours();
        m_currentContour = nullptr;
        m_currentPoint = m_stopPoint = nullptr;
        return false;
    }
}

// ---- decoder ----

template <class Stream>
MStlCompressedStreamerIn<Stream>::MStlCompressedStreamerIn(MStlBase* mesh, Stream* stream)
    : m_mesh(mesh), m_stream(stream)
{
    SetMesh(mesh);
}

template <class Stream>
MStlCompressedStreamerIn<Stream>::~MStlCompressedStreamerIn() = default;

// Reads exactly n bytes or fails; a short read counts as failure. Zero bytes succeed, so fields of
// width 0 need no special case. The running total later limits how many placeholders may be made.
template <class Stream>
bool MStlCompressedStreamerIn<Stream>::ReadBytes(uint8_t* data, int n)
{
    if (n == 0)
        return true;
    if (m_stream->ReadBuffer(data, n) != n)
        return false;
    m_consumed += n;
    return true;
}

// The index comes from the stream, so one beyond the table gives null and the callers give up on
// the block.
template <class Stream>
MStlPoint* MStlCompressedStreamerIn<Stream>::TablePoint(uint32_t index) const
{
    MStlIndexing& ix = m_mesh->GetIndexing();
    return index < ix.GetPointTable()->GetCount() ? ix.GetTablePoint(index) : nullptr;
}

template <class Stream>
MStlPoint* MStlCompressedStreamerIn<Stream>::RegisterNewPoint(int32_t x, int32_t y, int32_t z)
{
    MStlPoint* p = m_mesh->AddPoint(x, y, z, true);
    MStlIndexing& ix = m_mesh->GetIndexing();
    MStlIndexTable* table = ix.GetPointTable();
    // ReadBlock opens no point indexing itself, so list indices are set only when the caller has
    // it open.
    if (ix.GetPointIndexingDepth() > 0)
        p->SetListIndex(table->GetCount());
    table->Append(p);
    return p;
}

// Refuses missing or repeated corners, comparing pointers rather than coordinates. A placeholder
// receives its corners in place and is not appended, as it already has its table position; a new
// triangle is appended to keep record order.
template <class Stream>
bool MStlCompressedStreamerIn<Stream>::MakeTriangle(MStlPoint* a, MStlPoint* b, MStlPoint* c,
                                                    MStlTriangle* placeholder, MStlSurface* surface,
                                                    MStlTriangle*& made)
{
    made = nullptr;
    if (!a || !b || !c || a == b || b == c || a == c)
        return false;
    if (placeholder) {
        placeholder->owner->SetCorners(placeholder, a, b, c);
        made = placeholder;
        return true;
    }
    made = m_mesh->AddTriangle(a, b, c, surface);
    if (!made)
        return false;
    AppendToTriangleTable(m_mesh->GetIndexing(), made);
    return true;
}

// Undoes WriteGrowth: one callback finds or creates the third point, another builds the triangle,
// and ReplayGrowth applies the case to the border.
template <class Stream>
bool MStlCompressedStreamerIn<Stream>::ReadGrowth(uint8_t code, MStlTriangle* placeholder, MStlSurface* surface)
{
    const int kase = code & 7;
    // In older blocks bit 0x40 is the known-point mark, so the top two bits cannot be read as a
    // corner and the third point goes to corner 0.
    const int k = m_header.version < CompressedMeshHeader::CURRENT_VERSION ? 0 : code >> 6;
    if (k > 2)
        return false;
    const uint32_t pib = m_header.pointIndexBytes;
    auto third = [&](Point* p, Point*, Contour*, Point*& found, Contour*& foundContour) -> MStlPoint* {
        uint8_t data[12];
        if (kase == CASE_NEW_POINT && !(code & m_knownPointBit)) {
            // Width bits 01 mean 2 bytes per axis and 6 in all; the largest width, 4, exactly
            // fills the 12-byte array.
            const uint32_t w = ((code >> 3) & 3u) + 1;
            if (!ReadBytes(data, int(3 * w)))
                return nullptr;
            const MStlPoint* from = p->data.point;
            return RegisterNewPoint(WrappingAdd(from->x, DecodeOffset(GetLE(data, w), w)),
                                    WrappingAdd(from->y, DecodeOffset(GetLE(data + w, w), w)),
                                    WrappingAdd(from->z, DecodeOffset(GetLE(data + 2 * w, w), w)));
        }
        MStlPoint* r = nullptr;
        if (!ReadBytes(data, int(pib)) || !(r = TablePoint(GetLE(data, pib))))
            return nullptr;
        if (kase == CASE_NEW_POINT)
            return r;
        // Split and merge need the border entry as well as the point. An index that is valid but
        // not found on the border fails the record.
        found = kase == CASE_SPLIT ? FindLaterInContour(r) : FindInAnyContour(r, foundContour);
        return found ? r : nullptr;
    };
    // The other two corners follow the third point cyclically, which preserves the orientation for
    // any k: with k = 1 the triangle is p, r, n.
    auto make = [&](MStlPoint* r, MStlPoint* n, MStlPoint* p) -> MStlTriangle* {
        MStlPoint* corners[3];
        corners[k] = r;
        corners[(k + 1) % 3] = n;
        corners[(k + 2) % 3] = p;
        MStlTriangle* t = nullptr;
        return MakeTriangle(corners[0], corners[1], corners[2], placeholder, surface, t) ? t : nullptr;
    };
    return ReplayGrowth(kase, third, make);
}

// Replays records until the end byte. Any mismatch between a record and the current state returns
// false, as does data that stops early.
template <class Stream>
bool MStlCompressedStreamerIn<Stream>::ReadRecords()
{
    MStlIndexing& ix = m_mesh->GetIndexing();
    const bool ids = m_header.withTriangleIds != 0;
    const uint32_t fieldBytes = ids ? m_header.triangleIndexBytes : m_header.surfaceIndexBytes;
    const uint32_t pib = m_header.pointIndexBytes;
    for (;;) {
        uint8_t code;
        if (!ReadBytes(&code, 1))
            return false; // the blob ends before the end record
        if (code == END_RECORD)
            return true;
        const int kase = code & 7;
        // A skip has no triangle field, so it is handled before one is read, and it moves the
        // border exactly as Traverse does.
        if (kase == 0) {
            if (!m_currentPoint)
                return false;
            AdvanceCurrent();
            if (m_currentPoint == m_stopPoint)
                m_currentPoint = nullptr;
            continue;
        }
        // Growth needs an open border; a seed does not, and may also replace one the encoder left
        // early.
        if (kase != 1 && !m_currentPoint)
            return false;

        MStlTriangle* placeholder = nullptr;
        MStlSurface* surface = nullptr;
        uint8_t field[4];
        if (!ReadBytes(field, int(fieldBytes)))
            return false;
        if (ids) {
            const uint32_t t = GetLE(field, fieldBytes);
            MStlIndexTable* table = ix.GetTriangleTable();
            placeholder = t < table->GetCount() ? ix.GetTableTriangle(t) : nullptr;
            // A triangle with corners is no placeholder, or one filled already.
            if (!placeholder || placeholder->points[0] || !placeholder->owner)
                return false;
        } else if (fieldBytes) {
            const uint32_t s = GetLE(field, fieldBytes);
            MStlIndexTable* table = ix.GetSurfaceTable();
            surface = table && s < table->GetCount() ? ix.GetTableSurface(s) : nullptr;
            if (!surface)
                return false;
        }

        if (kase != 1) {
            if (!ReadGrowth(code, placeholder, surface))
                return false;
            continue;
        }
        MStlPoint* corners[3];
        for (int k = 0; k < 3; ++k) {
            uint8_t data[12];
            if (code & SEED_KNOWN_BITS[k]) {
                if (!ReadBytes(data, int(pib)) || !(corners[k] = TablePoint(GetLE(data, pib))))
                    return false;
            } else {
                if (!ReadBytes(data, 12))
                    return false;
                corners[k] = RegisterNewPoint(int32_t(GetLE(data, 4)), int32_t(GetLE(data + 4, 4)),
                                              int32_t(GetLE(data + 8, 4)));
            }
        }
        MStlTriangle* t = nullptr;
        if (!MakeTriangle(corners[0], corners[1], corners[2], placeholder, surface, t))
            return false;
        Start(t);
    }
}

// Removes the triangles made for this block that never received corners; those already filled stay
// in the mesh.
template <class Stream>
void MStlCompressedStreamerIn<Stream>::DropEmptyPlaceholders()
{
    MStlIndexing& ix = m_mesh->GetIndexing();
    MStlIndexTable* table = ix.GetTriangleTable();
    if (!table)
        return;
    const uint32_t to = std::min(m_placeholderTo, table->GetCount());
    for (uint32_t i = m_placeholderFrom; i < to; ++i) {
        MStlTriangle* t = ix.GetTableTriangle(i);
        if (!t || t->points[0])
            continue;
        // Placeholders were linked without the live bookkeeping and leave the same way.
        if (MStlTriangleList* list = t->owner) {
            list->Nodes().Remove(MStlTriangleNode::FromValue(t));
            t->owner = nullptr;
            list->ReleaseTriangle(t);
        }
        // The entry is emptied rather than removed, so later positions do not shift while the loop
        // runs.
        table->Set(i, nullptr);
    }
}

// Checks the header, opens the tables, creates placeholders when the block carries triangle ids,
// and then replays the records.
template <class Stream>
bool MStlCompressedStreamerIn<Stream>::ReadBlock()
{
    uint8_t h[CompressedMeshHeader::SIZE];
    if (!ReadBytes(h, CompressedMeshHeader::SIZE))
        return false;
    m_header.version = int32_t(GetLE(h, 4));
    m_header.withTriangleIds = h[4];
    m_header.withSurfaceIndices = h[5];
    m_header.pointIndexBytes = GetLE(h + 6, 4);
    m_header.triangleIndexBytes = GetLE(h + 10, 4);
    m_header.surfaceIndexBytes = GetLE(h + 14, 4);
    if (m_header.version > CompressedMeshHeader::CURRENT_VERSION)
        return false;
    // The subtraction is unsigned, so width 0 wraps to 4294967295 and is refused along with
    // anything above 4. The 4-byte and 12-byte arrays in the record readers rely on these limits.
    // Only the surface width may be 0.
    if (m_header.pointIndexBytes - 1 > 3 || m_header.triangleIndexBytes - 1 > 3 || m_header.surfaceIndexBytes > 4)
        return false;
    m_knownPointBit = m_header.version < CompressedMeshHeader::CURRENT_VERSION ? 0x40 : 0x20;
    const bool ids = m_header.withTriangleIds != 0;

    MStlBase& mesh = *m_mesh;
    MStlIndexing& ix = mesh.GetIndexing();
    // Declared before the scopes and so destroyed after them: lookup and fans come back once the
    // tables have ended.
    PointLookupOff lookup(mesh);
    BlockScopes scopes(mesh);
    scopes.TriangleTable();
    scopes.PointTable();
    // A surface table the caller already has open is used as it stands, without being filled here.
    if (ix.GetSurfaceTableDepth() == 0 && (ids || m_header.surfaceIndexBytes))
        scopes.SurfaceTable();

    ClearPointStates(mesh);
    ClearTriangleScratch(mesh);
    DeleteAllContours();
    m_currentContour = nullptr;
    m_currentPoint = m_stopPoint = nullptr;
    // An empty range at first, so a failure before any placeholder exists drops nothing.
    m_placeholderFrom = m_placeholderTo = ix.GetTriangleTable()->GetCount();

    auto finish = [&](bool ok) {
        if (!ok)
            DropEmptyPlaceholders();
        DeleteAllContours();
        m_currentContour = nullptr;
        m_currentPoint = m_stopPoint = nullptr;
        ClearGrowState(*this, true);
        return ok;
    };

    try {
        if (ids) {
            uint8_t b[4];
            if (!ReadBytes(b, 4))
                return finish(false);
            MStlIndexTable* surfaceTable = ix.GetSurfaceTable();
            const uint32_t count = surfaceTable ? surfaceTable->GetCount() : 0;
            if (GetLE(b, 4) != count)
                return finish(false);
            // Counts first: nothing is made until they are known to fit the blob, each
            // placeholder needing a record of its own.
            std::vector<uint32_t> counts(count);
            // The sum is kept in 64 bits because several 32-bit counts from the stream could
            // overflow 32.
            uint64_t added = 0;
            for (uint32_t i = 0; i < count; ++i) {
                MStlSurface* s = ix.GetTableSurface(i);
                if (!s || !ReadBytes(b, 4))
                    return finish(false);
                counts[i] = GetLE(b, 4);
                const uint32_t have = s->GetTriangles().GetCount();
                added += counts[i] > have ? counts[i] - have : 0;
            }
            const int64_t size = m_stream->GetSize();
            const int64_t left = size > m_consumed ? size - m_consumed : 0;
            // Each placeholder needs at least a code byte and its index. With 100 bytes left and
            // 2-byte indices, 100 / 3 allows 33, so 34 are refused before anything is allocated.
            if (added > uint64_t(left) / (1 + m_header.triangleIndexBytes))
                return finish(false);
            MStlIndexTable* table = ix.GetTriangleTable();
            for (uint32_t i = 0; i < count; ++i) {
                MStlTriangleList& list = ix.GetTableSurface(i)->GetTriangles();
                list.GrowRaw(counts[i]);
                // Triangles the list already held are appended too, because the positions follow
                // whole lists, as in the encoder.
                for (MStlTriangle* t = list.GetHead(); t; t = t->Next())
                    table->Append(t);
                // Moved on after each surface, so that if a later one runs out of memory the
                // placeholders entered so far can still be dropped.
                m_placeholderTo = table->GetCount();
            }
        }
        bool ok = ReadRecords();
        if (ok && ids) {
            // Every placeholder must have received its corners.
            for (uint32_t i = m_placeholderFrom; i < m_placeholderTo && ok; ++i)
                if (MStlTriangle* t = ix.GetTableTriangle(i); t && !t->points[0])
                    ok = false;
        }
        return finish(ok);
    } catch (...) {
        // Cleans up while the tables are still open, then passes the exception on; Read turns
        // bad_alloc into false and lets others through.
        finish(false);
        throw;
    }
}

// Reads one block into the mesh. A false result does not undo everything: points and complete
// triangles added before the failure remain.
template <class Stream>
bool MStlCompressedStreamerIn<Stream>::Read()
{
    if (!m_mesh || !m_stream || m_mesh->GetStorageState() != MStlStorageState::Standard)
        return false;
    m_consumed = 0;
    try {
        return ReadBlock();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// ---- memory streams ----

int MStlMemoryStreamOut::WriteBuffer(const char* data, int length)
{
    if (length <= 0)
        return 0;
    bytes.insert(bytes.end(), data, data + length);
    return length;
}

// Returns what is left when less remains than asked: at position 8 of 10, a request for 4 gives 2,
// which ReadBytes treats as failure.
int MStlMemoryStreamIn::ReadBuffer(void* data, int length)
{
    if (length <= 0)
        return 0;
    const size_t n = std::min(size_t(length), m_size - m_position);
    // Skipping the copy for zero bytes keeps a null data pointer away from memcpy.
    if (n)
        std::memcpy(data, m_data + m_position, n);
    m_position += n;
    return int(n);
}

// The total size, not the remainder; ReadBlock subtracts what it has consumed. Capped because the
// interface returns int.
int MStlMemoryStreamIn::GetSize()
{
    return int(std::min<size_t>(m_size, INT32_MAX));
}

// The member templates are defined in this source file, so a further stream type needs its own
// instantiation here to link.
template class MStlCompressedStreamerOut<MSAXStreamBinaryOut>;
template class MStlCompressedStreamerIn<MSAXStreamBinaryIn>;
