#pragma once
// What the slice-file readers share: a layer summary (bounds, height, length, area), a
// builder that adds polylines, contours and vectors to a slice while keeping the summary,
// the thinning and tidying of contours after a layer was read, conversions between the
// contour and the vector layer of a slice, slice bounds, and the number reading and the
// fixed-width number text of the text headers.
#include <cstdint>
#include <string>

#include "slicing/layers/M2DSlice.h"

class MFile;

struct M2DSliceLayerSummary {
    int32_t minX = 2147483647;
    int32_t maxX = -2147483647 - 1;
    int32_t minY = 2147483647;
    int32_t maxY = -2147483647 - 1;
    int32_t height = -2147483647 - 1;
    double length = 0;
    double area = 0;
    void Extend(int32_t x, int32_t y);
};

class M2DSliceBuilder {
public:
    // Empty bounds, length and area 0 (the height stays the reader's), no polyline.
    void Start(M2DSliceLayerSummary* summary, M2DSlice* slice);
    // Measures a polyline point by point.
    void AddMeasuredPoint(int32_t x, int32_t y);
    // Closes the measured polyline: its length always counts, its area when closed (a
    // hole's negated).
    void FinishPolyline();
    void SetPolylineClosed(bool closed) { m_closed = closed; }
    void SetPolylineOuter(bool outer) { m_outer = outer; }

    // A new "Border" contour at the end of the slice's contour layer.
    void NewContour();
    void AddContourPoint(int32_t x, int32_t y);
    void SetClosed(bool closed);
    void SetOuter(bool outer);
    // A last block of this type exists afterwards.
    void EnsureBlock(const M2DSliceVectorTypeInfo& type);
    void AddVector(const M2DSliceVector& v);
    void ExtendByVector(const M2DSliceVector& v);
    void DropEmptyLastBlock();

    M2DSliceVectorTypeInfo vectorType;

private:
    void Measure(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);

    M2DSliceLayerSummary* m_summary = nullptr;
    M2DSlice* m_slice = nullptr;
    int32_t m_firstX = 0, m_firstY = 0, m_lastX = 0, m_lastY = 0;
    uint32_t m_count = 0;
    bool m_closed = true;
    bool m_outer = true;
    double m_length = 0;
    double m_doubleArea = 0;
};

// Removes points of a closed contour that lie within 0.0005 mm of the chord between their
// neighbours (one pending point per run may be a little further off); open contours stay.
bool ThinContour(M2DSliceContour& contour);
// Thins every contour, then deletes closed contours left with fewer than 3 points.
bool TidyContourLayer(M2DSliceContourLayer& layer);
// Segments of every contour into blocks, a new block whenever the vector type changes;
// closed contours may start at their sharpest corner.
void ContoursToVectors(const M2DSliceContourLayer& contours, M2DSliceVectorLayer& vectors,
                       bool startAtSharpestCorner = false);
// Each run of connected vectors of a block becomes one open contour of the block's type.
void VectorsToContours(const M2DSliceVectorLayer& vectors, M2DSliceContourLayer& contours);
// Over contours, vectors and points (loaded first); additional contours excluded.
M2DSliceBounds GetSliceBounds(M2DSlice& slice);
// A block in no list with the same vectors and vector type.
M2DSliceVectorBlock* CopyVectorBlock(const M2DSliceVectorBlock& source);

// Skips to the next digit and reads the digits behind it; the byte after them is consumed.
// Not found at the end of the file, and for a value beyond 65535.
bool ReadUnsignedNumber(MFile& file, uint16_t& value);
// As above with a fraction after "," or "."; no sign, no exponent.
bool ReadDecimalNumber(MFile& file, float& value);
// Exactly 16 characters of the value, then the suffix: "0.00000000000000",
// "123.456000000000", " 123456789012345", "-1.2500000000000". False (and no text) for a
// value that does not fit.
bool FormatNumber16(double value, const std::string& suffix, std::string& text);
