/*
 * Writes a mesh's points and triangles to a binary stream as records led by one code byte, and
 * rebuilds them from such a stream. Run goes to Encode or Decode by the mode picked when the
 * stream was attached. Encode seeds a region at a triangle not yet taken and writes each border
 * step before making it; Decode reads the records and makes the same steps on its own border. Both
 * use m_border, and its contours must evolve identically on the two sides, because split and merge
 * records name a point only by its position along the border.
 */
#include "kernel/formats/MStlCompressor.h"
#include <algorithm>
#include <cstdlib>
#include <new>
#include "common/files/MFile.h"
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/formats/MStlCompressedMeshBlock.h"

namespace {

using Point = MStlBorderPoint;
using Contour = MStlBorderContour;

// Tested before the code is split into bits, since 0xFF & 7 would pass for a growth case. No
// new-point code can equal it: the one width that sets both width bits (4 bytes) never carries
// sign bits.
constexpr uint8_t END_RECORD = 0xFF;
// These sit above the case in bits 0 to 2 and the width minus one in bits 3 and 4.
constexpr uint8_t SIGN_X = 0x80, SIGN_Y = 0x40, SIGN_Z = 0x20;
constexpr size_t OUT_BUFFER = 64 * 1024;

} // namespace

// ---- border positions ----

uint32_t MStlCompressor::Border::PositionOf(const Point* node, const Contour* contour) const
{
    // With contours of 5 and 4 nodes, the node two steps after the second contour's head has
    // position 5 + 2 = 7.
    uint32_t position = 0;
    for (const Contour* c = head; c && c != contour; c = c->next)
        position += c->pointCount;
    const Point* x = contour->head;
    for (uint32_t i = 0; i < contour->pointCount && x != node; ++i, x = Contour::Next(x))
        ++position;
    return position;
}

MStlCompressor::Border::Point* MStlCompressor::Border::NodeAt(uint32_t position, Contour*& contour) const
{
    contour = nullptr;
    for (Contour* c = head; c; c = c->next) {
        // Position 7 over contours of 5 and 4 nodes loses 5 here and ends as step 2 of the second
        // contour, the inverse of PositionOf.
        if (position >= c->pointCount) {
            position -= c->pointCount;
            continue;
        }
        // Walk the shorter way round the ring.
        Point* x = c->head;
        if (position <= c->pointCount / 2) {
            for (uint32_t i = 0; i < position; ++i)
                x = Contour::Next(x);
        } else {
            // In a ring of 10 nodes, position 8 is reached by two steps back from the head instead
            // of eight forward.
            for (uint32_t i = c->pointCount; i > position; --i)
                x = Contour::Previous(x);
        }
        contour = c;
        return x;
    }
    return nullptr;
}

// ---- the operator ----

MStlCompressor::MStlCompressor() = default;

MStlCompressor::~MStlCompressor()
{
    // This calls into the attached stream, so the stream must outlive this object or be detached
    // first by attaching null.
    RestoreStreamOrder();
    m_border.Reset();
}

void MStlCompressor::RestoreStreamOrder()
{
    if (m_stream)
        m_stream->SET_FILESWAP(m_savedOrder);
}

void MStlCompressor::AttachStream(MFile* stream)
{
    // Must come before m_savedOrder is overwritten: attaching the same stream again would
    // otherwise save the machine order as if it were the stream's own.
    RestoreStreamOrder();
    m_stream = stream;
    m_writeMode = m_readMode = false;
    if (!stream)
        return;
    if (stream->IS_OPEN_WRITE())
        m_writeMode = true;
    else if (stream->IS_OPEN_READ())
        m_readMode = true;
    m_savedOrder = stream->GET_FILESWAP();
    stream->SET_FILESWAP(MSwap::MACHINE_ORDER);
}

void MStlCompressor::AttachStreamForReading(MFile* stream)
{
    AttachStream(stream);
    if (stream && stream->IS_OPEN_READ()) {
        m_writeMode = false;
        m_readMode = true;
    }
}

bool MStlCompressor::Run()
{
    if (!m_writeMode && !m_readMode)
        return true;
    MStlBase* mesh = GetMesh();
    if (!mesh || !m_stream || mesh->GetStorageState() != MStlStorageState::Standard)
        return false;
    m_failed = false;
    try {
        return m_writeMode ? Encode() : Decode();
    } catch (const std::bad_alloc&) {
        // m_steps points at a local of Encode that unwinding has already destroyed. The border and
        // the grow state are also reset, so that a later Run does not start from a half-grown
        // region.
        m_steps = nullptr;
        m_border.Reset();
        ClearGrowState(m_border, true);
        return false;
    }
}

// ---- encoder ----

uint8_t* MStlCompressor::Room(size_t n)
{
    // A record is requested whole, so it is never divided between two flushes and its code byte
    // may be filled in last. A request must fit OUT_BUFFER; the largest is the 37-byte seed.
    if (m_used + n > m_out.size())
        FlushOut();
    uint8_t* at = m_out.data() + m_used;
    m_used += n;
    return at;
}

void MStlCompressor::FlushOut()
{
    // A failed write is only remembered; encoding runs on with an emptied buffer and Encode
    // reports the failure at the end.
    if (m_used && m_stream->WRITE(m_out.data(), unsigned(m_used)) != m_used)
        m_failed = true;
    m_used = 0;
}

void MStlCompressor::WriteSeed(const MStlTriangle* t)
{
    uint8_t* at = Room(1 + 36);
    at[0] = 1;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* p = t->points[k];
        PutLE(at + 1 + 12 * k, uint32_t(p->x), 4);
        PutLE(at + 5 + 12 * k, uint32_t(p->y), 4);
        PutLE(at + 9 + 12 * k, uint32_t(p->z), 4);
    }
}

void MStlCompressor::WriteGrowth()
{
    const int32_t kase = m_border.GetCase();
    if (kase == MStlGrowBorder::CASE_SPLIT || kase == MStlGrowBorder::CASE_MERGE) {
        // A split point lies on the contour being grown, a merge point on the other one found. The
        // position written still counts from the border's first contour in both cases.
        const Contour* contour =
            kase == MStlGrowBorder::CASE_SPLIT ? m_border.GetCurrentContour() : m_border.GetFoundContour();
        uint8_t* at = Room(5);
        at[0] = uint8_t(kase);
        PutLE(at + 1, m_border.PositionOf(m_border.GetFoundPoint(), contour), 4);
        return;
    }
    if (kase != MStlGrowBorder::CASE_NEW_POINT) {
        *Room(1) = uint8_t(kase);
        return;
    }
    const MStlPoint* r = m_border.GetThirdPoint();
    const MStlPoint* p = m_border.GetCurrentPoint()->data.point;
    // Two 32-bit coordinates can lie up to 2^32 - 1 apart, so the differences need 64 bits.
    const int64_t d[3] = {int64_t(r->x) - p->x, int64_t(r->y) - p->y, int64_t(r->z) - p->z};
    // The largest magnitude fits 32 bits unsigned; 4 bytes means R is written absolutely.
    const uint64_t m = uint64_t(std::max({std::llabs(d[0]), std::llabs(d[1]), std::llabs(d[2])}));
    // One width serves all three axes. An offset of (-5, 0, 300) has m = 300 and w = 2: the code
    // gains 8 for the width and SIGN_X, and three 2-byte magnitudes 5, 0 and 300 follow.
    const uint32_t w = compressedblock::CountWidth(uint32_t(m));
    uint8_t* at = Room(1 + 3 * w);
    uint8_t code = uint8_t(MStlGrowBorder::CASE_NEW_POINT + (w - 1) * 8);
    if (w == 4) {
        PutLE(at + 1, uint32_t(r->x), 4);
        PutLE(at + 5, uint32_t(r->y), 4);
        PutLE(at + 9, uint32_t(r->z), 4);
    } else {
        const uint8_t signs[3] = {SIGN_X, SIGN_Y, SIGN_Z};
        for (int i = 0; i < 3; ++i) {
            if (d[i] < 0)
                code |= signs[i];
            PutLE(at + 1 + i * w, uint32_t(std::llabs(d[i])), w);
        }
    }
    at[0] = code;
}

void MStlCompressor::EncodeRegion(MStlTriangle* seed)
{
    m_border.Start(seed);
    WriteSeed(seed);
    m_steps->Step();
    // Each pass writes one record: a growth, after which the same loop looks for the next
    // candidate, or a 0 when there is none and the border moves on. The region ends when Advance
    // clears the current point.
    while (m_border.GetCurrentPoint()) {
        if (m_border.FindCandidate()) {
            // Written before ApplyChange, because the decoder also looks up positions and the base
            // point of an offset in the border as it is before the step.
            WriteGrowth();
            m_border.ApplyChange();
            m_steps->Step();
            continue;
        }
        *Room(1) = 0;
        m_border.Advance();
    }
}

bool MStlCompressor::Encode()
{
    MStlBase& mesh = *GetMesh();
    MStlFansForWalk fans(&mesh);
    ClearGrowState(m_border, true);
    m_border.Reset();
    m_out.assign(OUT_BUFFER, 0);
    m_used = 0;
    {
        MStlProgressSteps steps(m_progress, "Compressing STL", mesh.CountTriangles());
        m_steps = &steps;
        // Triangles taken by an earlier region are passed over, so two unconnected shells give at
        // least two seeds.
        mesh.ForEachTriangle([this](MStlTriangle* t) {
            if (!MStlGrowBorder::IsTaken(t))
                EncodeRegion(t);
        });
        m_steps = nullptr;
    }
    *Room(1) = END_RECORD;
    FlushOut();
    m_stream->FLUSH();
    m_border.Reset();
    ClearGrowState(m_border, true);
    m_out.clear();
    m_out.shrink_to_fit();
    return !m_failed && m_stream->GET_RESULT() == 0;
}

// ---- decoder ----

bool MStlCompressor::ReadIn(uint8_t* data, unsigned n)
{
    return m_stream->READ(data, n) == n;
}

bool MStlCompressor::DecodeGrowth(uint8_t code)
{
    MStlBase& mesh = *GetMesh();
    const int32_t kase = code & 7;
    // Supplies the third corner to ReplayGrowth, read from the stream as a new point or looked up
    // on the border; null marks a failed read or a corrupt record.
    auto third = [&](Point* p, Point* n, Contour* contour, Point*& found, Contour*& foundContour) -> MStlPoint* {
        uint8_t data[12];
        if (kase == MStlGrowBorder::CASE_NEW_POINT) {
            // Undoes the encoder's (w - 1) * 8: width bits holding 1 mean 2 bytes per axis, 6 in
            // all.
            const uint32_t w = ((code >> 3) & 3u) + 1;
            if (!ReadIn(data, 3 * w))
                return nullptr;
            int32_t xyz[3];
            if (w == 4) {
                for (int i = 0; i < 3; ++i)
                    xyz[i] = int32_t(GetLE(data + 4 * i, 4));
            } else {
                const MStlPoint* from = p->data.point;
                const int32_t base[3] = {from->x, from->y, from->z};
                const uint8_t signs[3] = {SIGN_X, SIGN_Y, SIGN_Z};
                for (int i = 0; i < 3; ++i) {
                    const int64_t d = GetLE(data + i * w, w);
                    const int64_t c = base[i] + ((code & signs[i]) ? -d : d);
                    if (c < INT32_MIN || c > INT32_MAX)
                        return nullptr; // an offset that leaves the coordinate range
                    xyz[i] = int32_t(c);
                }
            }
            return mesh.AddPoint(xyz[0], xyz[1], xyz[2], true);
        }
        if (!ReadIn(data, 4))
            return nullptr;
        found = m_border.NodeAt(GetLE(data, 4), foundContour);
        if (!found)
            return nullptr;
        // A split point lies on the current contour beyond the edge; a merge point on another.
        if (kase == MStlGrowBorder::CASE_SPLIT ? foundContour != contour || found == p || found == n
                                               : foundContour == contour)
            return nullptr;
        return found->data.point;
    };
    // Corners arrive as r, n, p and are added as n, p, r, a rotation that keeps the winding.
    auto make = [&](MStlPoint* r, MStlPoint* n, MStlPoint* p) { return mesh.AddTriangle(n, p, r); };
    return m_border.ReplayGrowth(kase, third, make);
}

bool MStlCompressor::Decode()
{
    MStlBase& mesh = *GetMesh();
    // Points are appended without a coordinate search and triangles without fans; both
    // come back when the block is read.
    MStlPointLookupOff lookup(mesh);
    ClearGrowState(m_border, true);
    m_border.Reset();
    // Becomes true only at the end byte; every other way out of the loop means truncated or
    // corrupt input.
    bool ok = false;
    for (;;) {
        uint8_t code;
        if (!ReadIn(&code, 1))
            break; // the stream ends before the end byte
        if (code == END_RECORD) {
            ok = true;
            break;
        }
        const int32_t kase = code & 7;
        if (kase == 0) {
            // A 0 record is valid only inside a region, so one before the first seed or after a
            // region has ended is refused.
            if (!m_border.GetCurrentPoint())
                break;
            m_border.Advance();
            continue;
        }
        if (kase != 1) {
            if (!DecodeGrowth(code))
                break;
            continue;
        }
        uint8_t data[36];
        if (!ReadIn(data, 36))
            break;
        MStlPoint* corners[3];
        // Points are appended from the third corner to the first, while the triangle below takes
        // them in file order.
        for (int k = 2; k >= 0; --k)
            corners[k] = mesh.AddPoint(int32_t(GetLE(data + 12 * k, 4)), int32_t(GetLE(data + 12 * k + 4, 4)),
                                       int32_t(GetLE(data + 12 * k + 8, 4)), true);
        MStlTriangle* t = mesh.AddTriangle(corners[0], corners[1], corners[2]);
        if (!t)
            break;
        m_border.Start(t);
    }
    m_border.Reset();
    ClearGrowState(m_border, true);
    return ok;
}
