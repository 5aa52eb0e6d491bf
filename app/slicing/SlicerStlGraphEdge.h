#pragma once
// A graph edge with a diameter at each end stands for a round beam: spherical caps of radius
// r1 = d1 / 2 and r2 = d2 / 2 around its end points A and B and a cone between them. Its
// layers are the outlines where a horizontal plane cuts that solid, with as many points as
// the chord-height tolerance asks, all running clockwise.
#include <cstdint>

#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "slicing/slicer/ISliceable.h"

class SlicerStlGraphEdge : public ISliceable {
public:
    static constexpr int32_t DEFAULT_TOLERANCE = 100;

    // The creator sets diameters, placement, ends and tolerance, then asks for the Z extent.
    void SetDiameters(int32_t first, int32_t second);
    // Not owned; null for none.
    void SetPlacement(const MMTransform* placement) { m_placement = placement; }
    // The ends in mesh coordinates.
    void SetEnds(const MMPoint3d<double>& first, const MMPoint3d<double>& second);
    // Chord height in internal units; below 1 counts as 1.
    void SetTolerance(int32_t tolerance) { m_tolerance = tolerance; }
    // Places the ends and computes [zmin, zmax] (truncated toward zero).
    void ComputeZExtent();
    // The local frame of the placed ends: A at the origin, B on the positive X axis.
    void ComputeLocalFrame();

    int32_t GetZMin() const { return m_zmin; }
    int32_t GetZMax() const { return m_zmax; }
    int32_t GetTolerance() const { return m_tolerance; }
    const MMPoint3d<double>& GetFirstEnd() const { return m_a; }
    const MMPoint3d<double>& GetSecondEnd() const { return m_b; }
    double GetLength() const { return m_localB.x; }
    // Radius of the solid at local axial position x.
    double RadiusAt(double x) const;

    void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                        int32_t& maxZ) override;
    // Appends the outlines at the context's slicing Z to its target's contours; false only
    // without a target.
    bool Slice(ContextSlice& context) override;

private:
    struct Section;
    // The plane's points on the circle at axial position x (local coordinates).
    Section SectionAt(double x) const;
    // Outline contours at the current plane, in local coordinates, into `layer`.
    void BuildOutline(M2DSliceContourLayer& layer) const;
    void AddContour(M2DSliceContourLayer& layer, const MMPoint3d<double>* points, size_t count) const;
    double Tolerance() const { return m_tolerance < 1 ? 1.0 : double(m_tolerance); }

    int32_t m_d1 = 0;
    int32_t m_d2 = 0;
    double m_r1 = 0;
    double m_r2 = 0;
    const MMTransform* m_placement = nullptr;
    MMPoint3d<double> m_meshA;
    MMPoint3d<double> m_meshB;
    MMPoint3d<double> m_a;
    MMPoint3d<double> m_b;
    MMPoint3d<double> m_localA;
    MMPoint3d<double> m_localB;
    MMTransformMatrix m_frame;
    bool m_frameValid = false;
    MMPlane m_plane;
    int32_t m_zmin = 0;
    int32_t m_zmax = 0;
    int32_t m_tolerance = DEFAULT_TOLERANCE;
};
