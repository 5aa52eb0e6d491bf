#pragma once
// Triangles streamed over a shaded part each frame in colours of their own: marked
// triangles (two mark sets) and, on request, downward-facing triangles by their angle.
#include "render/VertexFormats.h"

class MStlCompact;
struct MStlCompactTriangle;
struct MStlPoint;
struct MStlTriangle;
template <class V> class IIVVertexStream;

namespace CorvanCore {

using OverlayBatch = IIVVertexStream<IVVertexPNC>;

// Visible triangles only; smooth corners take AverageVertexNormal.
void DrawOverlayTriangle(OverlayBatch& batch, const MStlTriangle* triangle, const float colour[4], bool smooth);
// A compact mesh's triangle, all three corners with the record's normal.
void DrawOverlayCompactTriangle(OverlayBatch& batch, const MStlCompact& compact, const MStlCompactTriangle& triangle,
                                const float colour[4]);
// The sum of the normals around the vertex within 30 degrees of `normal`, normalised
// unless it is nearly zero.
void AverageVertexNormal(const MStlPoint* vertex, const float normal[3], float out[3]);
// Hue, saturation, value in 0..1 from red, green, blue in 0..1, and back.
void RgbToHsv(const float rgb[3], float hsv[3]);
void HsvToRgb(const float hsv[3], float rgb[3]);

} // namespace CorvanCore
