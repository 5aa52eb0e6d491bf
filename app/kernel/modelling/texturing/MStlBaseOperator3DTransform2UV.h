#pragma once
// Moves points between the surface of a textured mesh and a flat box frame laid out by the
// texture coordinates: a point near the surface becomes (u, v, signed distance) in the frame,
// and a frame point (u, v, offset) goes back onto the surface, offset along its normal.
#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/textures/UVParameterization.h"
#include "kernel/modelling/MStlBaseOperator3DTransform2.h"

class MStlBaseOperator3DTransform2UV : public MStlBaseOperator3DTransform2::IPointTransformation {
public:
    // The context is the owner's, set up over the reference mesh's parameterisation, and must
    // outlive the mapping. Without a direction of its own the context's vertex normals serve.
    explicit MStlBaseOperator3DTransform2UV(const StlUVMappingContext* context) : m_context(context) {}

    // A point for which no triangle is found, or any point while a scale is zero, is passed
    // through unchanged.
    double* Map(double destination[3], const double source[3]) override;

    MMPoint3dD origin{0, 0, 0};
    MMPoint3dD axisU{1, 0, 0};
    MMPoint3dD axisV{0, 1, 0};
    MMPoint3dD axisN{0, 0, 1};
    double scaleU = 1.0;
    double scaleV = 1.0;
    double scaleN = 1.0;
    // Surface to frame when set, frame to surface otherwise.
    bool toBox = false;

private:
    bool SurfaceToBox(const MMPoint3dD& p, MMPoint3dD& out) const;
    bool BoxToSurface(const MMPoint3dD& p, MMPoint3dD& out) const;

    const StlUVMappingContext* m_context;
};
