/*
 * Writes mesh object handles and points as the text of dynamic parameters, and reads a point back
 * from text. The handle operators go through one of two templates: the first writes a prefix and
 * the object's name, the second chooses prefix and content by the object's dynamic type. Both
 * resolve the handle once, through a local copy, and write a fixed text when that yields null.
 */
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

// A contour or border that is a feature curve (set) shows its name, any other its address.
template <class Named, class Handle>
std::wostream& WriteNamedOrAddress(std::wostream& out, const Handle& handle, const wchar_t* namedPrefix,
                                   const wchar_t* plainPrefix)
{
    const Handle copy(handle);
    const auto* object = copy.Get();
    // The cast of a null pointer is null again, so an empty handle fails both tests and reaches
    // the last return.
    if (const auto* named = dynamic_cast<const Named*>(object))
        return out << namedPrefix << L": " << named->GetName();
    if (object)
        return out << plainPrefix << L": " << static_cast<const void*>(object);
    return out << plainPrefix << L": Invalid handle";
}

} // namespace

std::wostream& operator<<(std::wostream& out, const MStlBaseHandle& handle)
{
    // The lambda runs before WriteHandle returns and only with a non-null object, so it can hold
    // the stream by reference.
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
    return WriteNamedOrAddress<MStlFeatureItemCurve>(out, handle, L"Curve", L"Contour");
}

std::wostream& operator<<(std::wostream& out, const MStlBorderHandle& handle)
{
    return WriteNamedOrAddress<MStlFeatureItemCurveSet>(out, handle, L"CurveSet", L"Border");
}

std::wostream& operator<<(std::wostream& out, const MMPoint3d<double>& point)
{
    // The digits follow the stream's precision: with the default of six, 1234567 comes out as
    // 1.23457e+06.
    return out << point.x << L' ' << point.y << L' ' << point.z;
}

std::wistream& operator>>(std::wistream& in, MMPoint3d<double>& point)
{
    // The first number that fails stops the rest: "1 q 3" sets x to 1 and y to 0, and leaves z as
    // it was. The caller has to test the stream.
    return in >> point.x >> point.y >> point.z;
}
