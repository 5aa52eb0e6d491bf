#pragma once
// The small vector arithmetic, pixel rounding, overlay pen and file points the circular
// drawing objects (angles, radii) share, and the reading of a third feature reference that
// names a stub or, when its id names nothing, none.
#include <cmath>

#include "measure/drawing/Annotation.h"
#include "measure/features/MeasurementFeatures.h"
#include "render/overlay/Render2D.h"
#include "xmlpersist/MSAXReader.h"

namespace Measure::drawing {

// 2^-26: shorter vectors have no direction worth normalising.
inline constexpr double kUnitLimit = 1.4901161193847656e-08;

inline double Dot(const MPoint& a, const MPoint& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline MPoint Cross(const MPoint& a, const MPoint& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Length(const MPoint& a)
{
    return std::sqrt(Dot(a, a));
}

inline MPoint Unit(const MPoint& v)
{
    const double len = Length(v);
    return len >= kUnitLimit ? v / len : v;
}

inline bool IsZero(const MPoint& v)
{
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

inline bool IsFinite(const MPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Truncated and kept to what a device context takes.
inline LONG Pixel(double v)
{
    return LONG(std::fmin(std::fmax(std::trunc(v), -1e9), 1e9));
}

inline void PenOn(IVRender2D& r, const MColor& colour, int32_t width)
{
    float rgba[4];
    AnnotationRenderColour(colour, rgba);
    r.SetPenColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    r.SetPenWidth(width);
    r.EnablePen(true);
}

// A point read from a file: all three coordinates finite, else refused.
inline bool ReadPoint(MSAXReader& reader, MPoint& out)
{
    double v[3];
    if (!reader.ReadValue(v) || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
        return false;
    out = MPoint(v[0], v[1], v[2]);
    return true;
}

// A reference element's id, kept for `owner`'s reference resolution; false for none.
inline bool ReadStubReference(MSAXReader& reader, ISAXPersist* owner, unsigned int& id)
{
    unsigned int read = 0;
    if (!reader.ReadValue(read) || read == 0)
        return false;
    id = read;
    reader.AddToReferenceResolver(owner);
    return true;
}

// The stub the kept id names, none when it names nothing (never the raw id); the id is
// used up.
inline IMeasurementStub* ResolveStubReference(MSAXReader& reader, unsigned int& id)
{
    const HvnSAX::ReaderReferenceTable& table = reader.GetReferenceTable();
    const auto found = table.objects.find(id);
    id = 0;
    return found == table.objects.end() ? nullptr : dynamic_cast<IMeasurementStub*>(found->second);
}

} // namespace Measure::drawing
