/*
 * Turns the slicer's float points into integer records of a slice, a machine layer or a contour
 * layer. A polyline arrives as BeginPolyline, its points and EndPolyline, and Finish closes the
 * run by releasing the slice's edit handles or updating bounds. Contour records go through one
 * shared writer, while vectors and open machine polylines are built as chains of segments whose
 * surplus last entry is settled at the end.
 */
#include "slicing/slicer/MSliceTargets.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "kernel/mesh/elements/MStlElements.h"

int32_t SliceCoordinate(float v)
{
    // Starts at 0 so that the result is defined even if the conversion writes nothing.
    int32_t out = 0;
    TruncateToInt32(double(v), out);
    return out;
}

// ---- contour records ----

void MSliceContourRecordWriter::Begin(CONTOUR_LAYER* layer, uint32_t count)
{
    // Cleared first: if an allocation throws, later points find no contour and are ignored.
    m_contour = nullptr;
    // Limits the buffer so that its size in bytes still fits a signed 32-bit value.
    m_capacity = int32_t(std::min<uint32_t>(count, uint32_t(INT32_MAX / sizeof(CONTOUR_POINT))));
    CONTOUR* c = new CONTOUR();
    if (m_capacity > 0) {
        c->points = static_cast<CONTOUR_POINT*>(std::malloc(size_t(m_capacity) * sizeof(CONTOUR_POINT)));
        if (!c->points) {
            delete c;
            throw std::bad_alloc();
        }
    }
    c->layer = layer;
    // Linked only once its buffer exists, so a failed allocation leaves the layer as it was.
    PrependContour(layer, c);
    m_contour = c;
    m_orientation.Reset();
}

void MSliceContourRecordWriter::Add(int32_t x, int32_t y)
{
    // The buffer never grows: points beyond the count announced to Begin are dropped.
    if (!m_contour || m_contour->count >= m_capacity)
        return;
    m_contour->points[m_contour->count++] = {x, y};
    m_orientation.Add(x, y);
}

void MSliceContourRecordWriter::End(bool closed)
{
    if (!m_contour)
        return;
    m_contour->closed = closed ? 1 : 0;
    // Both flags come from the same orientation sign, for open contours too; a sign of zero gives
    // 0.
    m_contour->outer = m_contour->clockwise = m_orientation.Sign() > 0 ? 1 : 0;
    m_contour = nullptr;
}

// ---- slices ----

void MSliceTargetM2DSlice::SetSlice(M2DSlice* slice)
{
    // Handles and current blocks belong to the old slice and must be let go before the switch.
    Finish();
    m_slice = slice;
}

void MSliceTargetM2DSlice::Clear()
{
    Finish();
    if (m_slice)
        m_slice->Clear();
}

void MSliceTargetM2DSlice::BeginPolyline(bool closed, uint32_t count)
{
    // The edit handle is fetched at the first polyline and kept until Finish, so a level without
    // polylines never opens the slice's contours.
    if (!vectorsInsteadOfContours) {
        if (!m_contours)
            m_contours = m_slice->EditContours();
        m_currentContour = m_contours->AddContour();
        m_currentContour->closed = closed ? 1 : 0;
        m_orientation.Reset();
        return;
    }
    if (!m_vectors)
        m_vectors = m_slice->EditVectors();
    // Without a block per polyline, all polylines of a run share one block, and m_firstVector
    // marks where this one begins.
    if (newVectorBlockPerPolyline || !m_currentVectors)
        m_currentVectors = m_vectors->AddBlock();
    m_firstVector = uint32_t(m_currentVectors->size());
    m_currentVectors->reserve(m_currentVectors->size() + count);
}

// In vector mode each point ends the previous vector and starts one that for now has both ends on
// itself. Points A, B, C give A-B, B-C and C-C; EndPolyline settles the last.
void MSliceTargetM2DSlice::AddPoint(float x, float y)
{
    const int32_t ix = SliceCoordinate(x), iy = SliceCoordinate(y);
    if (!vectorsInsteadOfContours) {
        m_currentContour->AddPoint(ix, iy);
        m_orientation.Add(ix, iy);
        return;
    }
    M2DSliceVectorBlock& block = *m_currentVectors;
    // The first point of a polyline must not move the end of the previous polyline's last vector
    // in a shared block.
    if (block.size() > m_firstVector) {
        block.back().x2 = ix;
        block.back().y2 = iy;
    }
    block.push_back({ix, iy, ix, iy});
}

void MSliceTargetM2DSlice::EndPolyline(bool closed)
{
    if (!vectorsInsteadOfContours) {
        if (closed)
            m_currentContour->outer = m_orientation.Sign() > 0 ? 1 : 0;
        m_currentContour = nullptr;
        return;
    }
    M2DSliceVectorBlock& block = *m_currentVectors;
    // Only this polyline's own dangling vector goes.
    if (block.size() <= m_firstVector)
        return;
    // The leftover C-C becomes C-A when closed and is removed when open.
    if (closed) {
        block.back().x2 = block[m_firstVector].x1;
        block.back().y2 = block[m_firstVector].y1;
    } else {
        block.pop_back();
    }
}

int MSliceTargetM2DSlice::Finish()
{
    // Blocks may be parked and rebuilt between runs: nothing stays current.
    m_contours.Release();
    m_vectors.Release();
    m_points.Release();
    m_currentContour = nullptr;
    m_currentVectors = nullptr;
    m_currentPoints = nullptr;
    return 0;
}

// Opens a block for loose segments; WriteSegment relies on it, as it writes to the current block
// without a check.
void MSliceTargetM2DSlice::BeginBlock(uint32_t count)
{
    if (pointsForGraphEdges) {
        if (!m_points)
            m_points = m_slice->EditPoints();
        m_currentPoints = m_points->AddBlock();
        m_currentPoints->reserve(count);
    } else {
        if (!m_vectors)
            m_vectors = m_slice->EditVectors();
        m_currentVectors = m_vectors->AddBlock();
        m_currentVectors->reserve(count);
    }
}

// In point mode only the first end is stored and the second is ignored.
void MSliceTargetM2DSlice::WriteSegment(const float first[3], const float second[3])
{
    const int32_t x1 = SliceCoordinate(first[0]), y1 = SliceCoordinate(first[1]);
    if (pointsForGraphEdges)
        m_currentPoints->push_back({x1, y1});
    else
        m_currentVectors->push_back({x1, y1, SliceCoordinate(second[0]), SliceCoordinate(second[1])});
}

// ---- machine layer records ----

void MSliceTargetLayer::Clear()
{
    ClearContourLayer(&m_layer->contours);
    ClearPolylineList(&m_layer->polylines);
    m_layer->value = 0;
}

void MSliceTargetLayer::BeginPolyline(bool closed, uint32_t count)
{
    // A null m_polyline is what sends the following points and the end to the contour writer.
    if (closed) {
        m_polyline = nullptr;
        m_contour.Begin(&m_layer->contours, count);
        return;
    }
    // Room for every point twice, and one more segment.
    const uint64_t ints = 4 * uint64_t(count) + 4;
    // Checked in 64 bits before allocating, as the capacity is kept as a signed 32-bit number.
    if (ints > uint64_t(INT32_MAX) / sizeof(int32_t))
        throw std::bad_alloc();
    POLYLINE* p = new POLYLINE();
    p->data = static_cast<int32_t*>(std::malloc(size_t(ints) * sizeof(int32_t)));
    if (!p->data) {
        delete p;
        throw std::bad_alloc();
    }
    // Goes in at the head, so the list runs from newest to oldest; the tail is set only by the
    // first polyline.
    POLYLINE_LIST& list = m_layer->polylines;
    p->next = list.head;
    list.head = p;
    if (!list.tail)
        list.tail = p;
    ++list.count;
    m_polyline = p;
    m_capacity = int32_t(ints);
    m_used = 0;
}

void MSliceTargetLayer::AddPoint(float x, float y)
{
    const int32_t ix = SliceCoordinate(x), iy = SliceCoordinate(y);
    if (!m_polyline) {
        m_contour.Add(ix, iy);
        return;
    }
    // The end of the previous segment, then the start of the next one.
    const int copies = m_used == 0 ? 1 : 2;
    for (int k = 0; k < copies && m_used + 2 <= m_capacity; ++k) {
        m_polyline->data[m_used++] = ix;
        m_polyline->data[m_used++] = iy;
    }
}

void MSliceTargetLayer::EndPolyline(bool closed)
{
    if (!m_polyline) {
        m_contour.End(closed);
        return;
    }
    // The last point started a segment that never ends.
    m_polyline->count = m_used >= 2 ? m_used - 2 : 0;
    m_polyline = nullptr;
}

int MSliceTargetLayer::Finish()
{
    // Bounds are brought up to date once per run, after the last contour, rather than point by
    // point.
    UpdateListContourBounds(m_layer);
    return 0;
}

// ---- contour layers ----

void MSliceTargetContourLayer::Clear() { ClearContourLayer(m_layer); }

// Open and closed polylines take the same path here; the difference is recorded only by the flag
// passed to EndPolyline.
void MSliceTargetContourLayer::BeginPolyline(bool, uint32_t count) { m_contour.Begin(m_layer, count); }

void MSliceTargetContourLayer::AddPoint(float x, float y) { m_contour.Add(SliceCoordinate(x), SliceCoordinate(y)); }

void MSliceTargetContourLayer::EndPolyline(bool closed) { m_contour.End(closed); }

int MSliceTargetContourLayer::Finish()
{
    UpdateContourLayerBounds(m_layer);
    return 0;
}
