#pragma once
// Where a slicer writes its polylines: into a slice (contours or chains of vectors, and the
// graph-edge blocks), into a machine layer record (closed polylines as contours, open ones as
// segment buffers) or into a plain contour layer. Float points become integers truncated
// toward zero (saturated); a closed polyline's outer flag is set exactly when it runs
// clockwise seen from above (its trapezoid sum S over the stored integer points is positive).
//
// The slicer templates call, per polyline: BeginPolyline(closed, count), AddPoint(x, y) per
// point, EndPolyline(closed); per run: Clear() when asked and Finish() at the end.
#include <cstdint>

#include "kernel/polygon2d/ContourLayer.h"
#include "slicing/layers/M2DSlice.h"

// The machine formats' layer record: the height in `value`, the closed contours, and the
// open polylines as segments (x1, y1, x2, y2 per segment).
using HatchLayer = LIST_CONTOUR;

// Float to int32, truncated toward zero; out-of-range values saturate, NaN gives 0.
int32_t SliceCoordinate(float v);

// The sign of S = sum over consecutive points, taken cyclically, of (x' - x)(y' + y) / 2,
// exact for any int32 points.
class MSliceOrientationSum {
public:
    void Reset()
    {
        m_count = 0;
        m_sum = 0;
    }
    void Add(int32_t x, int32_t y)
    {
        if (m_count++ == 0) {
            m_firstX = x;
            m_firstY = y;
        } else {
            m_sum += __int128(int64_t(x) - m_lastX) * (int64_t(y) + m_lastY);
        }
        m_lastX = x;
        m_lastY = y;
    }
    // -1, 0 or 1.
    int Sign() const
    {
        const __int128 s = m_sum + __int128(int64_t(m_firstX) - m_lastX) * (int64_t(m_firstY) + m_lastY);
        return s > 0 ? 1 : s < 0 ? -1 : 0;
    }

private:
    uint32_t m_count = 0;
    int32_t m_firstX = 0, m_firstY = 0, m_lastX = 0, m_lastY = 0;
    __int128 m_sum = 0;
};

// A LIST_CONTOUR record put at the head of a contour layer (flag bytes 7, 7, 7, 0) with room
// for the announced points; ending it stores the closed byte and S > 0 in both outer bytes.
class MSliceContourRecordWriter {
public:
    void Begin(CONTOUR_LAYER* layer, uint32_t count);
    void Add(int32_t x, int32_t y);
    void End(bool closed);

private:
    CONTOUR* m_contour = nullptr;
    int32_t m_capacity = 0;
    MSliceOrientationSum m_orientation;
};

class MSliceTargetM2DSlice {
public:
    explicit MSliceTargetM2DSlice(M2DSlice* slice = nullptr) : m_slice(slice) {}

    void SetSlice(M2DSlice* slice);
    M2DSlice* GetSlice() const { return m_slice; }

    void Clear();
    void BeginPolyline(bool closed, uint32_t count);
    void AddPoint(float x, float y);
    void EndPolyline(bool closed);
    int Finish();
    // Graph edges: one block (a point block with pointsForGraphEdges, else a vector block)
    // with room for `count` segments, then each segment as its first end or as a vector.
    void BeginBlock(uint32_t count);
    void WriteSegment(const float first[3], const float second[3]);

    bool vectorsInsteadOfContours = false;
    bool pointsForGraphEdges = false;
    bool newVectorBlockPerPolyline = false;

private:
    M2DSlice* m_slice;
    M2DSliceContoursAccess m_contours;
    M2DSliceVectorsAccess m_vectors;
    M2DSlicePointsAccess m_points;
    M2DSliceContour* m_currentContour = nullptr;
    M2DSliceVectorBlock* m_currentVectors = nullptr;
    M2DSlicePointBlock* m_currentPoints = nullptr;
    // Vectors the current block held when the polyline began.
    uint32_t m_firstVector = 0;
    MSliceOrientationSum m_orientation;
};

class MSliceTargetLayer {
public:
    explicit MSliceTargetLayer(HatchLayer* layer = nullptr) : m_layer(layer) {}

    void SetLayer(HatchLayer* layer) { m_layer = layer; }
    HatchLayer* GetLayer() const { return m_layer; }

    // Contours and open polylines emptied, height 0.
    void Clear();
    void BeginPolyline(bool closed, uint32_t count);
    void AddPoint(float x, float y);
    void EndPolyline(bool closed);
    // The layer's bounds brought up to date.
    int Finish();

private:
    HatchLayer* m_layer;
    MSliceContourRecordWriter m_contour;
    // The open polyline being written (null for a closed one), its buffer size in ints and
    // the ints written.
    POLYLINE* m_polyline = nullptr;
    int32_t m_capacity = 0;
    int32_t m_used = 0;
};

class MSliceTargetContourLayer {
public:
    explicit MSliceTargetContourLayer(CONTOUR_LAYER* layer = nullptr) : m_layer(layer) {}

    void SetLayer(CONTOUR_LAYER* layer) { m_layer = layer; }
    CONTOUR_LAYER* GetLayer() const { return m_layer; }

    void Clear();
    void BeginPolyline(bool closed, uint32_t count);
    void AddPoint(float x, float y);
    void EndPolyline(bool closed);
    int Finish();

private:
    CONTOUR_LAYER* m_layer;
    MSliceContourRecordWriter m_contour;
};
