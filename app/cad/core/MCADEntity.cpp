/*
 * Builds the placement of CAD entities and maps points between an entity's own coordinates and the
 * model. The geometric operations each build a matrix and hand it to ApplyTransform, which puts it
 * in front of m_transform. The scale factor is kept apart from the matrix and is applied after it
 * on the way to the model, so the way back has to undo the scale first. Setters and copies call
 * Touch when they change the entity.
 */
#include "cad/core/MCADEntity.h"

#include "kernel/geometry/transforms/MMFloatTransform.h"

namespace {
// The matrix m applied with the point p as its fixed point: T(p) m T(-p).
MMTransformMatrix AboutCadPoint(const MMTransformMatrix& m, const MMPoint3d<double>& p)
{
    MMTransformMatrix result;
    // PreMultiply puts the new matrix on the left, so the steps act in the order they are added:
    // move p to the origin, apply m, move back. Scaling by 2 about (1,0,0) takes (3,0,0) to
    // (2,0,0), (4,0,0) and then (5,0,0).
    result.SetTranslation(-p);
    result.PreMultiply(m);
    MMTransformMatrix back;
    back.SetTranslation(p);
    result.PreMultiply(back);
    return result;
}
} // namespace

// For a placed entity the vector is added before the scale factor acts: with a scale of 2, a
// translation by (1,0,0) moves the model points by 2.
bool ITransformable::Translate(const MMPoint3d<double>& vector)
{
    MMTransformMatrix m;
    m.SetTranslation(vector);
    return ApplyTransform(m);
}

bool ITransformable::RotateAboutAxis(const MMPoint3d<double>& point, const MMPoint3d<double>& axis, double radians)
{
    MMTransformMatrix m;
    // If no rotation can be built, ApplyTransform is not reached and the placement stays as it
    // was.
    if (!m.SetRotationAroundAxis(point, axis, radians))
        return false;
    return ApplyTransform(m);
}

bool ITransformable::ScaleAboutPoint(const MMPoint3d<double>& point, const double factors[3])
{
    MMTransformMatrix m;
    m.SetScale(factors[0], factors[1], factors[2]);
    return ApplyTransform(AboutCadPoint(m, point));
}

// Takes degrees, whereas RotateAboutAxis takes radians.
bool ITransformable::RotateAboutPoint(const MMPoint3d<double>& point, const double degrees[3])
{
    MMTransformMatrix m;
    m.RotateZYX(degrees[0], degrees[1], degrees[2]);
    return ApplyTransform(AboutCadPoint(m, point));
}

AClass& MCADEntity::Class()
{
    // Built once, on the first call; asking for AnObject::Class() in the initialiser makes sure
    // the parent's class object exists first.
    static AClass cls(L"Abstract CAD entity", 514, int32_t(sizeof(MCADEntity)), nullptr, {&AnObject::Class()});
    return cls;
}

// Clears only the fields of this class; a placed entity keeps its transform, scale and enabled
// flag.
void MCADEntity::Reset()
{
    m_colour = MCADColour();
    m_name.clear();
    m_sourceType = -1;
    m_sourceId = -1;
    m_sourceIndex = -1;
    Touch();
}

void MCADEntity::CopyEntityFrom(const MCADEntity& other)
{
    m_colour = other.m_colour;
    m_name = other.m_name;
    m_sourceType = other.m_sourceType;
    m_sourceId = other.m_sourceId;
    m_sourceIndex = other.m_sourceIndex;
    Touch();
}

AClass& MCADEntityTransformable::Class()
{
    static AClass cls(L"Abstract CAD entity t", 515, int32_t(sizeof(MCADEntityTransformable)), nullptr,
                      {&MCADEntity::Class()});
    return cls;
}

// _AnObject is a virtual base, so the most derived constructor initialises it and the initialiser
// in MCADEntity is skipped. A derived class has to name its own Class() in the same way.
MCADEntityTransformable::MCADEntityTransformable() : _AnObject(Class())
{
    m_transform.SetIdentity();
}

void MCADEntityTransformable::TransformPoint(MMPoint3d<double>& p, bool inverse, bool direction) const
{
    // The copy keeps input and output apart, so no coordinate is read after it has been
    // overwritten.
    const MMPoint3d<double> in = p;
    TransformPoint(p, in, inverse, direction);
}

void MCADEntityTransformable::TransformPoint(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool inverse,
                                             bool direction) const
{
    if (m_transform.IsIdentity()) {
        out = in;
        return;
    }
    if (inverse)
        m_transform.InverseTransform(out, in, direction);
    else
        m_transform.Transform(out, in, direction);
}

void MCADEntityTransformable::TransformPoints(std::vector<MMPoint3d<double>>& points, bool inverse,
                                              bool direction) const
{
    if (m_transform.IsIdentity())
        return;
    for (MMPoint3d<double>& p : points)
        TransformPoint(p, inverse, direction);
}

void MCADEntityTransformable::ScalePoint(MMPoint3d<double>& p, bool inverse) const
{
    // The inverse divides, so the scale must not be 0. There is no direction flag: ToModel scales
    // directions too, and under a pure rotation with scale 2 a unit direction comes out with
    // length 2.
    if (m_scale == 1.0)
        return;
    p = inverse ? p / m_scale : p * m_scale;
}

void MCADEntityTransformable::ToModel(MMPoint3d<double>& p, bool direction) const
{
    // With a translation of (10,0,0) and scale 2, (1,0,0) becomes (11,0,0) and then (22,0,0).
    // Scaling first would give (12,0,0), and FromModel would no longer return the starting point.
    TransformPoint(p, false, direction);
    ScalePoint(p, false);
}

void MCADEntityTransformable::ToModel(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool direction) const
{
    out = in;
    ToModel(out, direction);
}

void MCADEntityTransformable::FromModel(MMPoint3d<double>& p, bool direction) const
{
    ScalePoint(p, true);
    TransformPoint(p, true, direction);
}

void MCADEntityTransformable::FromModel(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool direction) const
{
    out = in;
    FromModel(out, direction);
}

void MCADEntityTransformable::PointsToModel(std::vector<MMPoint3d<double>>& points, bool direction) const
{
    // Works through TransformPoints and ScalePoint rather than ToModel, so an override of ToModel
    // does not affect lists.
    TransformPoints(points, false, direction);
    for (MMPoint3d<double>& p : points)
        ScalePoint(p, false);
}

void MCADEntityTransformable::PointsFromModel(std::vector<MMPoint3d<double>>& points, bool direction) const
{
    for (MMPoint3d<double>& p : points)
        ScalePoint(p, true);
    TransformPoints(points, true, direction);
}

void MCADEntityTransformable::CopyTransformableFrom(const MCADEntityTransformable& other)
{
    CopyEntityFrom(other);
    // The scale is assigned directly and not through SetScale, so an override that passes the
    // scale on does not run during a copy.
    m_transform = other.m_transform;
    m_enabled = other.m_enabled;
    m_scale = other.m_scale;
}

void MCADEntityTransformable::SetScale(const double& scale, const bool&)
{
    m_scale = scale;
    Touch();
}

bool MCADEntityTransformable::SetTransformFromFrame(const MMOrthoTransform& frame)
{
    // The old placement is gone even if the frame is refused; ApplyFrame builds its matrix in a
    // local and leaves the placement untouched on failure.
    m_transform.SetIdentity();
    const bool ok = m_transform.SetFromOrtho(frame);
    Touch();
    return ok;
}

bool MCADEntityTransformable::SetTransformFrom(const MMTransform& transform)
{
    const auto* matrix = dynamic_cast<const MMTransformMatrix*>(&transform);
    if (!matrix)
        return false;
    m_transform = *matrix;
    Touch();
    return true;
}

bool MCADEntityTransformable::ApplyFrame(const MMOrthoTransform& frame)
{
    MMTransformMatrix m;
    if (!m.SetFromOrtho(frame))
        return false;
    return ApplyTransform(m);
}

bool MCADEntityTransformable::ApplyTransform(const MMTransformMatrix& other)
{
    // The new matrix goes on the left, so it acts after the existing placement.
    m_transform.PreMultiply(other);
    Touch();
    return true;
}
