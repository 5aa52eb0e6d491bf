/*
 * Streams binary STL records from a file into a mesh. The importer's Run creates the source, whose
 * Begin works out the record count and placement, then passes one triangle at a time from Next to
 * the target's Add and closes both with End. The source reads and decodes whole blocks, and Next
 * hands out the decoded records, skipping those with coordinates that do not convert. Decoding has
 * a plain and an AVX2 version that must agree bit for bit. The targets differ by mesh storage: the
 * standard one gathers triangles for a bulk insert, while the compact and on-disk ones append
 * three points per triangle.
 */
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/formats/MStlBinaryStlPlacement.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

// A block of records stays in the cache from reading through decoding.
constexpr size_t RECORDS_PER_BLOCK = 4096;
// The file's usual buffer, and the one used while records are read: a block in one read.
constexpr unsigned USUAL_BUFFER = 5000;
constexpr unsigned BLOCK_BUFFER = unsigned(RECORDS_PER_BLOCK * 50);
// The block is taken from the buffer in pieces this large: a larger copy is made with a
// string move, which on some processors runs several times slower than the vector copy of
// small pieces, depending on how the two memories are aligned.
constexpr unsigned PIECE_BYTES = 40 * 50;

// A record is 50 bytes: a normal of 12 bytes, which is not used, nine floats from byte 12 and a
// colour field at byte 48. Corner 2, axis 1 lies at 12 + 24 + 4 = 40 and goes to corners[7].
void DecodeRecordsPlainly(const unsigned char* block, size_t n, const double offset[3], double units, double scale,
                          StlRawTriangle* decoded, bool* usable)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* r = block + 50 * i;
        StlRawTriangle& t = decoded[i];
        // A non-finite value gives a non-finite product, which the conversion refuses.
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) {
                const float v = GetLEFloat(r + 12 + 12 * k + 4 * a);
                // The value is widened to double before the offset is added, and the factors
                // follow in this order. ConvertFour repeats the same sequence, so a change here
                // must be made there too.
                ok &= StlFileToInternal((double(v) + offset[a]) * units * scale, t.corners[3 * k + a]);
            }
        t.colour = UnpackStlFacetColor(uint16_t(GetLE(r + 48, 2)));
        usable[i] = ok;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four coordinates at once, each step the same IEEE operation as in StlFileToInternal
// (no fused multiply-add: the target leaves it out), so every result is the same.
__attribute__((target("avx2"))) inline __m128i ConvertFour(__m128 v, __m256d offset, __m256d units, __m256d scale,
                                                             __m256d& ok)
{
    // Offset, units and scale are applied in double, one operation at a time in the plain
    // decoder's order; regrouping them could change the last bit.
    const __m256d product = _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_cvtps_pd(v), offset), units), scale);
    // Narrowing to float and back is part of the result, not a detour: 16777217 becomes 16777216
    // here.
    const __m256d f = _mm256_cvtps_pd(_mm256_cvtpd_ps(product));
    // Half a unit with the value's own sign is added before truncation, which rounds halves away
    // from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const __m256d sign = _mm256_and_pd(f, _mm256_set1_pd(-0.0));
    const __m256d r = _mm256_add_pd(f, _mm256_or_pd(sign, _mm256_set1_pd(0.5)));
    // Ordered comparisons: NaN fails both.
    ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(r, _mm256_set1_pd(2147483648.0), _CMP_LT_OQ),
                                         _mm256_cmp_pd(r, _mm256_set1_pd(-2147483649.0), _CMP_GT_OQ)));
    // Truncates toward zero. A lane that failed the range test holds a meaningless integer, which
    // the caller discards through ok.
    return _mm256_cvttpd_epi32(r);
}

__attribute__((target("avx2"))) void DecodeRecordsWidely(const unsigned char* block, size_t n, const double offset[3],
                                                         double units, double scale, StlRawTriangle* decoded,
                                                         bool* usable)
{
    // Coordinates 0-3, 4-7 and 8 of a record take their offsets in this rotation.
    const __m256d offsetA = _mm256_setr_pd(offset[0], offset[1], offset[2], offset[0]);
    // Coordinate 4 is the second corner's y, so this group starts with the y offset and runs y, z,
    // x, y.
    const __m256d offsetB = _mm256_setr_pd(offset[1], offset[2], offset[0], offset[1]);
    const __m256d offsetC = _mm256_set1_pd(offset[2]);
    const __m256d u = _mm256_set1_pd(units), s = _mm256_set1_pd(scale);
    // All bits set, the neutral start for a mask that each conversion narrows with a bitwise and.
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* r = block + 50 * i;
        StlRawTriangle& t = decoded[i];
        __m256d ok = all;
        // Records follow each other every 50 bytes, so their floats have no dependable alignment
        // and need the unaligned load. The two loads cover bytes 12 to 27 and 28 to 43.
        const __m128i a = ConvertFour(_mm_loadu_ps(reinterpret_cast<const float*>(r + 12)), offsetA, u, s, ok);
        const __m128i b = ConvertFour(_mm_loadu_ps(reinterpret_cast<const float*>(r + 28)), offsetB, u, s, ok);
        // The ninth alone (only the lowest lane is kept).
        __m256d okC = all;
        // Loading four floats from byte 44 would run to byte 59, past this record and, for the
        // last one, past the input.
        const __m128i c = ConvertFour(_mm_set1_ps(GetLEFloat(r + 44)), offsetC, u, s, okC);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t.corners), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t.corners + 4), b);
        t.corners[8] = _mm_cvtsi128_si32(c);
        t.colour = UnpackStlFacetColor(uint16_t(GetLE(r + 48, 2)));
        // Eight lanes share ok, which has to show all four sign bits after both conversions; the
        // ninth coordinate counts through its lowest bit alone.
        usable[i] = _mm256_movemask_pd(ok) == 15 && (_mm256_movemask_pd(okC) & 1) != 0;
    }
}

// Asked at run time because the wide decoder is compiled for AVX2 whatever the rest of the program
// targets; a processor without it would stop on an illegal instruction. The answer is kept after
// the first call.
bool HasWideRegisters()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

// Both out and usable need room for n entries. An unusable record keeps its place, so entry i
// belongs to record i.
void DecodeBinaryStlRecords(const unsigned char* records, size_t n, const double offset[3], double units,
                            double scale, StlRawTriangle* out, bool* usable)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasWideRegisters()) {
        DecodeRecordsWidely(records, n, offset, units, scale, out, usable);
        return;
    }
#endif
    DecodeRecordsPlainly(records, n, offset, units, scale, out, usable);
}

// ---- source ----

MStlRawTriangleSourceBinaryStlFile::MStlRawTriangleSourceBinaryStlFile(const std::wstring& fileName)
    : m_name(fileName)
{
}

// The file stays the caller's: m_ownsFile remains false, so End neither closes nor deletes it. A
// null file, or one not open for reading or update, leaves the source not open.
MStlRawTriangleSourceBinaryStlFile::MStlRawTriangleSourceBinaryStlFile(MFile* file) : m_file(file), m_open(file && (file->IS_OPEN_READ() || file->IS_OPEN_UPDATE()))
{
}

MStlRawTriangleSourceBinaryStlFile::~MStlRawTriangleSourceBinaryStlFile()
{
    // Harmless after an earlier End, which has already cleared the flags it acts on.
    End();
}

void MStlRawTriangleSourceBinaryStlFile::Begin(StlRawTriangleInfo& info)
{
    if (!m_name.empty()) {
        auto file = std::make_unique<MFile>(USUAL_BUFFER);
        m_open = file->OPEN_READ(MFileName(m_name.c_str()));
        m_file = file.release();
        // Set even when opening fails, so End deletes the MFile in both cases.
        m_ownsFile = true;
    }
    // Leaves info at its defaults and no records to read; Run then reports the failure through
    // IsOpen.
    if (!m_open || !m_file)
        return;
    m_units = std::trunc(StdBase::MInternalUnits::Get());
    // The STL data may start in the middle of a stream, so positions below are relative to this
    // one.
    m_start = m_file->TELL();
    const int64_t size = m_file->SIZE();
    m_records = 0;
    m_index = m_unusable = m_unreadTail = 0;
    m_countField = 0;
    m_shorterThanCount = false;
    if (m_start != 0) {
        // Embedded in another stream: the header is not interpreted.
        unsigned char count[4];
        if (m_file->SEEK(m_start + 80, 0) && m_file->READ(count, 4) == 4) {
            const int32_t c = GetLEInt32(count);
            // Only whole records count. With size 1000 and start 200, 716 bytes remain after the
            // header, room for 14 records; a count field of 20 then gives 14 records and sets
            // m_shorterThanCount.
            const int64_t room = std::max<int64_t>(0, (size - m_start - 84) / 50);
            m_records = c > 0 ? std::min<int64_t>(c, room) : 0;
            m_countField = uint32_t(c);
            m_shorterThanCount = c > room;
        }
    } else if (size > 84) {
        const int64_t n = (size - 84) / 50;
        const int64_t r = (size - 84) - 50 * n;
        unsigned char count[4] = {};
        m_file->READ(m_header, 80);
        m_file->READ(count, 4);
        const int32_t c = GetLEInt32(count);
        // When the bytes after the header divide evenly into records, the size decides and the
        // count field is ignored; otherwise the field decides, within what fits. With a field of
        // 3, 334 bytes give 5 records, but 340 bytes leave 6 over and give 3.
        m_records = r == 0 ? n : std::max<int64_t>(0, std::min<int64_t>(c, n));
        m_countField = GetLE(count);
        // Compared as unsigned in 64 bits, so a field above 2147483647 still shows as more than
        // the file holds.
        m_shorterThanCount = int64_t(m_countField) > n;
        ReadStlHeaderAttributes(m_header, 80, m_attributes);
        m_headerRead = true;
    }
    m_file->SET_BUFFER_SIZE(BLOCK_BUFFER);
    m_bufferWidened = true;
    // Placement.
    m_scale = placement.scale > 0 && std::isfinite(placement.scale) ? placement.scale : 1.0f;
    const bool scan = placement.mode == 1 || placement.mode == 2 || (placement.mode != 0 && placement.boxWanted);
    if (scan)
        PlaceFromExtent(size);
    info.colourPresent = m_attributes.colourFound;
    info.second = true;
    // Info carries 32 bits, so a larger count is capped here; Run loops over the full count from
    // GetRecordCount. It is an upper figure, as Next may skip records.
    info.count = int32_t(std::min<int64_t>(m_records, INT32_MAX));
    info.boxValid = placement.boxWanted || placement.mode == 1 || placement.mode == 2;
    for (int i = 0; i < 3; ++i) {
        int32_t a = 0, b = 0;
        // The box goes through the same formula as the corners, so it is moved, scaled and rounded
        // as they are.
        StlFileToInternal((double(m_boxScanned ? m_boxMin[i] : 0.0f) + m_offset[i]) * m_units * m_scale, a);
        StlFileToInternal((double(m_boxScanned ? m_boxMax[i] : 0.0f) + m_offset[i]) * m_units * m_scale, b);
        info.boxMin[i] = a;
        info.boxMax[i] = b;
    }
    m_index = 0;
    // Equal positions mean an empty block, which makes the first Next read one.
    m_blockPos = m_blockEnd = 0;
    // Reading the header and scanning for the box move the stream, so it is set back to the first
    // record.
    m_file->SEEK(m_start + 84, 0);
}

// The scan's extent goes to the placement rule, which hands the range verdict back in options and
// the offsets in extent. Begin must set m_units and m_scale first.
void MStlRawTriangleSourceBinaryStlFile::PlaceFromExtent(int64_t size)
{
    // Records the import would skip stay out of the box, so they cannot push the part out of
    // range or off centre.
    MStlBinaryStlExtent extent;
    const int64_t first = m_start + int64_t(STL_BINARY_HEADER_SIZE);
    const int64_t records = std::max<int64_t>(0, (size - first) / int64_t(STL_BINARY_RECORD_SIZE));
    const bool any = ScanBinaryStlRecords(extent, *m_file, first, records, true) > 0;
    MStlBinaryStlPlacementOptions options;
    options.checkRange = true;
    options.centreMode = placement.mode;
    options.targetX = placement.target[0];
    options.targetY = placement.target[1];
    options.targetZ = placement.target[2];
    options.scale = m_scale;
    PlaceBinaryStlExtent(options, extent, m_units);
    placement.outOfRange = options.outOfRange;
    // The offsets are in file units: decoding adds them before units and scale are applied.
    m_offset[0] = extent.offsetX;
    m_offset[1] = extent.offsetY;
    m_offset[2] = extent.offsetZ;
    // Without a usable record the box is the origin.
    const float mn[3] = {extent.minX, extent.minY, extent.minZ};
    const float mx[3] = {extent.maxX, extent.maxY, extent.maxZ};
    for (int i = 0; i < 3; ++i) {
        m_boxMin[i] = any ? mn[i] : 0.0f;
        m_boxMax[i] = any ? mx[i] : 0.0f;
    }
    m_boxScanned = true;
}

bool MStlRawTriangleSourceBinaryStlFile::ReadBlock()
{
    // Made on the first block and reused for the later ones, so a source that reads no record
    // allocates none of this.
    if (!m_block) {
        m_block.reset(new unsigned char[RECORDS_PER_BLOCK * 50]);
        m_decoded.reset(new StlRawTriangle[RECORDS_PER_BLOCK]);
        m_usable.reset(new bool[RECORDS_PER_BLOCK]);
    }
    // The last block is cut to the records left, so bytes that follow them in the stream are not
    // read as triangles.
    const size_t want = size_t(std::min<int64_t>(RECORDS_PER_BLOCK, m_records - m_index));
    m_blockPos = 0;
    size_t bytes = 0;
    for (const size_t all = want * 50; bytes < all;) {
        // A full block of 204800 bytes takes 102 pieces of 2000 bytes and one of 800. A piece that
        // comes back short ends the loop.
        const unsigned ask = unsigned(std::min<size_t>(PIECE_BYTES, all - bytes));
        const unsigned got = m_file->READ(m_block.get() + bytes, ask);
        bytes += got;
        if (got < ask)
            break;
    }
    // An incomplete record at the end is dropped: 120 bytes give 2 records.
    m_blockEnd = bytes / 50;
    // The block is decoded at once: a tight loop over independent records.
    const double offset[3] = {m_offset[0], m_offset[1], m_offset[2]};
    DecodeBinaryStlRecords(m_block.get(), m_blockEnd, offset, m_units, m_scale, m_decoded.get(), m_usable.get());
    return m_blockEnd != 0;
}

// One call may pass over several unusable records before it fills t. It returns false once the
// records are used up, and further calls stay false.
bool MStlRawTriangleSourceBinaryStlFile::Next(StlRawTriangle& t)
{
    if (!m_open || !m_file)
        return false;
    while (m_index < m_records) {
        if (m_blockPos == m_blockEnd && !ReadBlock()) {
            // Ending early marks the rest as passed but unread. With 100 records expected and 40
            // present, m_index becomes 100 and m_unreadTail 60, so GetRecordsRead gives 40.
            m_unreadTail += m_records - m_index;
            m_index = m_records; // the data ends early
            return false;
        }
        const size_t i = m_blockPos++;
        // Counted before the usability test, so unusable records are among those read.
        ++m_index;
        if (!m_usable[i]) {
            ++m_unusable;
            continue;
        }
        t = m_decoded[i];
        return true;
    }
    return false;
}

void MStlRawTriangleSourceBinaryStlFile::End()
{
    // A file given open is left with the usual buffer.
    if (m_bufferWidened && m_file && !m_ownsFile)
        m_file->SET_BUFFER_SIZE(USUAL_BUFFER);
    m_bufferWidened = false;
    if (m_ownsFile && m_file) {
        m_file->CLOSE();
        delete m_file;
    }
    // A file the caller gave is kept, an owned one is forgotten after deletion. m_open is left
    // alone because Run asks IsOpen after End.
    if (m_ownsFile)
        m_file = nullptr;
    m_ownsFile = false;
}

// ---- targets ----

MStlRawTriangleTargetStandard::MStlRawTriangleTargetStandard(MStlBase* mesh) : m_mesh(mesh) {}

// Defined here, where MStlBulkTriangleInsert is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
MStlRawTriangleTargetStandard::~MStlRawTriangleTargetStandard() = default;

void MStlRawTriangleTargetStandard::Begin(const StlRawTriangleInfo& info)
{
    m_keepColours = info.colourPresent;
    // Triangle slots for the whole announced count are made here, at any size.
    m_bulk = std::make_unique<MStlBulkTriangleInsert>(*m_mesh, info.count);
    m_mesh->GetTracker(TrackBoundingBox).MarkChanged();
}

// False means no triangle was made, and Run counts it as refused. Without a preceding Begin there
// is no bulk insert, so the triangle is refused as well.
bool MStlRawTriangleTargetStandard::Add(const StlRawTriangle& t)
{
    MStlTriangle* tri = m_bulk ? m_bulk->Add(t.corners) : nullptr;
    if (!tri)
        return false;
    MStlTriangleColors& colours = m_mesh->GetTriangleColors();
    if (m_keepColours) {
        // The colour mask is created only at the first colour with the top bit clear. Until then
        // triangles leave no entry, so a file without such colours creates no mask.
        if (!colours.GetMask() && (t.colour & 0x80000000u))
            return true;
        if (!colours.GetMask())
            colours.CreateMask();
        colours.GetMask()->SetInfo(*tri, t.colour);
        colours.GetTracker().MarkChanged();
    } else if (colours.GetMask()) {
        // The mesh already has a mask but the file brings no colours, so the new triangle gets the
        // default value of StlRawTriangle::colour.
        colours.GetMask()->SetInfo(*tri, 0x80FFFFFFu);
    }
    return true;
}

void MStlRawTriangleTargetStandard::End()
{
    if (m_bulk)
        m_bulk->Finish();
    // Dropped after finishing, so a later Add is refused until the next Begin.
    m_bulk.reset();
}

void MStlRawTriangleTargetStlBase::Begin(const StlRawTriangleInfo& info)
{
    // The choice holds until the next Begin, so the mesh must not change its storage state between
    // Begin and End.
    switch (m_mesh->GetStorageState()) {
    case MStlStorageState::Standard:
        m_target = std::make_shared<MStlRawTriangleTargetStandard>(m_mesh);
        break;
    case MStlStorageState::Compact:
        m_target = std::make_shared<MStlRawTriangleTargetCompact>(m_mesh);
        break;
    case MStlStorageState::OnDisk:
        m_target = std::make_shared<MStlRawTriangleTargetOnDisk>(m_mesh);
        break;
    }
    if (m_target)
        m_target->Begin(info);
}

// ---- compact and on-disk targets ----

void MStlRawTriangleTargetCompact::Begin(const StlRawTriangleInfo& info)
{
    MStlCompactHybrid& c = m_mesh->GetHybrid().GetCompact();
    // The compact data is emptied first, so an import replaces what was there instead of adding to
    // it.
    c.Clear();
    m_keepColours = info.colourPresent;
    // Made at the start here, unlike in the standard target, so Add can store each colour by
    // index.
    if (m_keepColours && !m_mesh->GetTriangleColors().GetMask())
        m_mesh->GetTriangleColors().CreateMask();
    c.BeginSurface(m_mesh->GetDefaultSurface());
}

bool MStlRawTriangleTargetCompact::Add(const StlRawTriangle& t)
{
    MStlCompactHybrid& c = m_mesh->GetHybrid().GetCompact();
    // The count before adding is the number of the first new point. With 6 points present, the
    // triangle uses 6, 7 and 8. Corners are not compared, so a triangle with equal corners is
    // accepted.
    const uint32_t n = c.GetPointCount();
    for (int k = 0; k < 3; ++k)
        c.AddCompactPoint(t.corners[3 * k], t.corners[3 * k + 1], t.corners[3 * k + 2]);
    const uint32_t index = c.AddTriangle(n, n + 1, n + 2);
    if (m_keepColours)
        if (auto* mask = m_mesh->GetTriangleColors().GetMask())
            mask->SetInfoAt(index, t.colour);
    return true;
}

void MStlRawTriangleTargetCompact::End()
{
    // The box is brought up to date once, after the last triangle.
    m_mesh->GetHybrid().GetCompact().UpdateMeshBox();
}

void MStlRawTriangleTargetOnDisk::Begin(const StlRawTriangleInfo& info)
{
    MStlHybrid& h = m_mesh->GetHybrid();
    h.BeginStoreImport();
    // Tells End that a store import was begun, so a second End, or one without Begin, does not end
    // it again.
    m_open = true;
    m_keepColours = info.colourPresent;
    // Colours stay with the mesh's (parked) colour mask, by stored triangle index.
    if (m_keepColours && !m_mesh->GetTriangleColors().GetMask())
        m_mesh->GetTriangleColors().CreateMask();
    h.GetStore().BeginSurface(m_mesh->GetDefaultSurface());
}

bool MStlRawTriangleTargetOnDisk::Add(const StlRawTriangle& t)
{
    MStlOnDiskStore& s = m_mesh->GetHybrid().GetStore();
    const uint32_t n = s.GetPointCount();
    for (int k = 0; k < 3; ++k)
        s.WritePoint(t.corners[3 * k], t.corners[3 * k + 1], t.corners[3 * k + 2]);
    const uint32_t index = s.WriteTriangle(n, n + 1, n + 2);
    // The parked masks must reach the new indexes: after the first triangle of an empty store they
    // cover 1 triangle and 3 points.
    m_mesh->GetMasks().ParkedTriangles().EnsureCount(index + 1);
    m_mesh->GetMasks().ParkedPoints().EnsureCount(n + 3);
    if (m_keepColours)
        if (auto* mask = m_mesh->GetTriangleColors().GetMask())
            mask->SetInfoAt(index, t.colour);
    return true;
}

void MStlRawTriangleTargetOnDisk::End()
{
    if (m_open)
        m_mesh->GetHybrid().EndStoreImport();
    m_open = false;
}

// ---- importer ----

bool MStlRawTriangleImporter::Run()
{
    // With both a file and a name set, the file is used.
    if (!m_file && m_name.empty())
        return false;
    // m_binary points into the object m_source owns, so it is cleared before that object goes.
    // GetSource then stays valid after Run, until the next one.
    m_binary = nullptr;
    m_source.reset();
    auto source = m_file ? std::make_shared<MStlRawTriangleSourceBinaryStlFile>(m_file)
                         : std::make_shared<MStlRawTriangleSourceBinaryStlFile>(m_name);
    m_binary = source.get();
    m_source = source;
    // The source reads its placement in Begin, so it must be set before; the range verdict is
    // copied back afterwards.
    source->placement = m_placement;
    StlRawTriangleInfo info;
    m_source->Begin(info);
    m_placement.outOfRange = source->placement.outOfRange;
    if (m_target)
        m_target->Begin(info);
    const int64_t count = source->GetRecordCount();
    StlRawTriangle t;
    m_refused = 0;
    // Progress advances once per record, skipped ones included. If Next passes over 2 of 10
    // records, the last 2 calls return false and add nothing.
    for (int64_t i = 0; i < count; ++i) {
        if (m_progress)
            m_progress->IncValue();
        // Reset to default corners and colour, so nothing carries over from the triangle before.
        t = StlRawTriangle();
        // Only a triangle that was read and then turned down counts as refused. Without a target
        // the records are still read through.
        if (m_source->Next(t) && m_target && !m_target->Add(t))
            ++m_refused;
    }
    // The source ends first, so the file is closed or has its usual buffer back before the target
    // does its closing work.
    m_source->End();
    if (m_target)
        m_target->End();
    // A file that could not be opened is a failure, not an empty success.
    return source->IsOpen();
}
