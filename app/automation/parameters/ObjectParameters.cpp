#include "automation/parameters/ObjectParameters.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace {

// A registered copy of the handle keeps the object's entry while the text is written.
template <class Handle, class Write>
std::wostream& WriteHandle(std::wostream& out, const Handle& handle, const wchar_t* prefix, Write&& write)
{
    const Handle copy(handle);
    out << prefix << L": ";
    if (const auto* object = copy.Get())
        write(*object);
    else
        out << L"Invalid handle";
    return out;
}

} // namespace

std::wostream& operator<<(std::wostream& out, const MStlBaseHandle& handle)
{
    return WriteHandle(out, handle, L"Stl", [&out](const MStlBase& mesh) { out << mesh.GetName(); });
}

std::wostream& operator<<(std::wostream& out, const MStlSurfaceHandle& handle)
{
    return WriteHandle(out, handle, L"Surface", [&out](const MStlSurface& s) { out << s.GetName(); });
}

std::wostream& operator<<(std::wostream& out, const MStlFeatureHandle& handle)
{
    return WriteHandle(out, handle, L"Feature", [&out](const MStlFeature& f) { out << f.GetName(); });
}

std::wostream& operator<<(std::wostream& out, const MStlContourHandle& handle)
{
    const MStlContourHandle copy(handle);
    const MStlSurfaceBorderContour* contour = copy.Get();
    if (const auto* curve = dynamic_cast<const MStlFeatureItemCurve*>(contour))
        return out << L"Curve: " << curve->GetName();
    if (contour)
        return out << L"Contour: " << static_cast<const void*>(contour);
    return out << L"Contour: Invalid handle";
}

std::wostream& operator<<(std::wostream& out, const MStlBorderHandle& handle)
{
    const MStlBorderHandle copy(handle);
    const MStlSurfaceBorder* border = copy.Get();
    if (const auto* set = dynamic_cast<const MStlFeatureItemCurveSet*>(border))
        return out << L"CurveSet: " << set->GetName();
    if (border)
        return out << L"Border: " << static_cast<const void*>(border);
    return out << L"Border: Invalid handle";
}

std::wostream& operator<<(std::wostream& out, const MMPoint3d<double>& point)
{
    return out << point.x << L' ' << point.y << L' ' << point.z;
}

std::wistream& operator>>(std::wistream& in, MMPoint3d<double>& point)
{
    return in >> point.x >> point.y >> point.z;
}
