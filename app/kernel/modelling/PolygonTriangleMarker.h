#pragma once
// Marks (or unmarks) the triangles of several parts that the user encloses on screen with a
// drawn polygon, or sweeps with a drawn polyline of a width, and that are visible there. The
// contour is drawn into a coverage raster five times finer than the screen; every triangle
// of every part is projected and scan-converted into a depth buffer over that raster; a
// triangle counts when one of its pixels inside the contour is at the front, or within the
// depth tolerance (0.05 mm) behind the front. Hidden triangles of any part shield those
// behind them.
//
// The raster is worked in bands of whole rows whose pixels never pass kBandPixels, so the
// memory a run takes is bounded whatever the contour's size; a contour whose raster would
// pass kMaxRasterPixels, or whose coordinates are not finite, is refused and nothing marked.
// The marker never includes the part model: each part's marking comes as the mesh-level
// marking interface it derives from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "stdbase/MDataMask.h"

class IStlMarkTriangles;
class MStlBase;
struct MStlPoint;
struct MStlTriangle;

class PolygonTriangleMarker {
public:
    // Raster pixels a band holds at most (4 Mi: 36 MiB of coverage and depth).
    static constexpr int64_t kBandPixels = int64_t(1) << 22;
    // The largest raster a contour may need (a 4K screen enclosed whole is a fifth of it).
    static constexpr int64_t kMaxRasterPixels = int64_t(1) << 30;
    // The largest raster side, so that a projected pixel position keeps a fifteenth of a
    // pixel in a float.
    static constexpr int64_t kMaxRasterSide = int64_t(1) << 20;

    struct RasterRect {
        int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    };

    // Raster pixels per screen unit; the depth tolerance in millimetres, converted with the
    // current internal unit factor.
    explicit PolygonTriangleMarker(double rasterScale = 5.0, double toleranceMm = 0.05);
    ~PolygonTriangleMarker();
    PolygonTriangleMarker(const PolygonTriangleMarker&) = delete;
    PolygonTriangleMarker& operator=(const PolygonTriangleMarker&) = delete;

    // The contour in screen coordinates: a closed polygon, or the centre line of a polyline.
    void SetContour(const std::vector<MMPoint2d<double>>& points);
    // A polyline of the given screen width instead of a polygon (its raster widened by the
    // half width on every side).
    void SetPolyline(bool polyline, double screenWidth = 0);
    // True marks, false unmarks.
    void SetMark(bool mark) { m_mark = mark; }
    // Every triangle covering the contour counts, hidden or not.
    void SetThrough(bool through) { m_through = through; }
    // Only triangles facing the viewer are marked (the others still hide what is behind them).
    void SetFrontOnly(bool frontOnly) { m_frontOnly = frontOnly; }
    // A clip plane of the view in world coordinates {a, b, c, d}: what lies where
    // a x + b y + c z + d < 0 is cut away. Normalised here; a plane without a normal is ignored.
    void AddClipPlane(const double plane[4]);
    // A part: its mesh, placement (part to world), view (world to screen, depth growing
    // toward the viewer) and marking; without a marking the mesh's own is used.
    void AddPart(MStlBase* mesh, const MMTransformMatrix& placement, const MMTransformMatrix& view,
                 IStlMarkTriangles* marking);

    // Marks or unmarks the chosen triangles through each part's marking. False, with nothing
    // marked, when the contour is refused.
    bool Run();

    // The contour's pixel bounds on the raster (after SetContour and SetPolyline).
    RasterRect GetRasterRect() const { return m_rect; }
    int32_t GetHalfWidth() const { return m_halfWidth; }
    // Whether the raster pixel (relative to the rectangle's minimum corner) is inside the
    // contour, as a run sees it.
    bool IsInside(int64_t x, int64_t y) const;
    // The triangles the last run marked or unmarked.
    size_t GetChangedCount() const { return m_changed; }
    // The number of bands the last run worked.
    size_t GetBandCount() const { return m_bands; }

    struct Part;

private:
    struct Band;
    void UpdateRaster();
    // The coverage of rows [y0, y1) into `inside` (width w, row by row).
    void FillCoverage(int64_t y0, int64_t y1, std::vector<uint8_t>& inside) const;
    void PreparePart(Part& part) const;
    void WorkBand(Band& band);

    double m_scale;
    double m_tolerance; // internal units
    std::vector<MMPoint2d<double>> m_screen;
    // Raster coordinates relative to the rectangle's minimum corner.
    std::vector<MMPoint2d<int64_t>> m_contour;
    RasterRect m_rect;
    bool m_contourValid = true;
    bool m_mark = true;
    bool m_polyline = false;
    double m_screenWidth = 0;
    int32_t m_halfWidth = 0;
    bool m_through = false;
    bool m_frontOnly = false;
    std::vector<std::array<double, 4>> m_planes;
    std::vector<std::unique_ptr<Part>> m_parts;
    size_t m_changed = 0;
    size_t m_bands = 0;
};
