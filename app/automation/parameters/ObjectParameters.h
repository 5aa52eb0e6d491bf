#pragma once
// Dynamic parameters that carry objects of a mesh: registered handles of meshes, surfaces,
// features, border contours and surface borders, a mesh limited to its marked triangles, a
// point, a plane and a named mask. Include this header wherever such a parameter is made:
// it gives their text forms. Only the point can be read from text.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "kernel/repair/MDynamicParameter.h"

#include <istream>
#include <ostream>

class MStlBase;
class MStlSurface;
class MStlFeature;
class MStlSurfaceBorderContour;
class MStlSurfaceBorder;
class IAmANamedStlMask;

using MStlBaseHandle = MRegisteredHandle<MRegisteredID<MStlBase>, MStlBase>;
using MStlSurfaceHandle = MRegisteredHandle<MRegisteredID<MStlSurface>, MStlSurface>;
using MStlFeatureHandle = MRegisteredHandle<MRegisteredID<MStlFeature>, MStlFeature>;
using MStlContourHandle = MRegisteredHandle<MRegisteredID<MStlSurfaceBorderContour>, MStlSurfaceBorderContour>;
using MStlBorderHandle = MRegisteredHandle<MRegisteredID<MStlSurfaceBorder>, MStlSurfaceBorder>;

// "Stl: " and the mesh's name, "Surface: ", "Feature: " and the display name, "Curve: " and
// the curve's name or "Contour: " and the contour's address, "CurveSet: " and the curve
// set's name or "Border: " and the border's address; "<prefix>: Invalid handle" when the
// handle is empty or its object is gone.
std::wostream& operator<<(std::wostream& out, const MStlBaseHandle& handle);
std::wostream& operator<<(std::wostream& out, const MStlSurfaceHandle& handle);
std::wostream& operator<<(std::wostream& out, const MStlFeatureHandle& handle);
std::wostream& operator<<(std::wostream& out, const MStlContourHandle& handle);
std::wostream& operator<<(std::wostream& out, const MStlBorderHandle& handle);

// A point as x, y and z separated by blanks; reading takes three numbers.
std::wostream& operator<<(std::wostream& out, const MMPoint3d<double>& point);
std::wistream& operator>>(std::wistream& in, MMPoint3d<double>& point);

template <>
struct DynamicParameterTypeName<MStlMarkedTrianglesContainer> {
    static constexpr const wchar_t* value = L"class MStlMarkedTrianglesContainer";
};
template <>
struct DynamicParameterTypeName<MMPlaneEq<double>> {
    static constexpr const wchar_t* value = L"class MMPlaneEq<double>";
};
