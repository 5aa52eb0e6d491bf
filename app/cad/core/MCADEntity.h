#pragma once
// The CAD entities: MCADEntity (colour, name, source identifiers) and
// MCADEntityTransformable (a placement and a scale factor that map the entity's own
// coordinates to model coordinates: model = scale x transform(p), back by the inverse
// transform of p / scale).
#include <cstdint>
#include <string>
#include <vector>

#include "cad/core/CadObject.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

class MMOrthoTransform;

// The geometric operations a placed object offers; each builds a matrix and applies it.
class ITransformable {
public:
    virtual ~ITransformable() = default;
    // this := other x this.
    virtual bool ApplyTransform(const MMTransformMatrix& other) = 0;
    virtual bool Translate(const MMPoint3d<double>& vector);
    virtual bool RotateAboutAxis(const MMPoint3d<double>& point, const MMPoint3d<double>& axis, double radians);
    virtual bool ScaleAboutPoint(const MMPoint3d<double>& point, const double factors[3]);
    // Angles in degrees about X, Y and Z, applied Z, Y, X.
    virtual bool RotateAboutPoint(const MMPoint3d<double>& point, const double degrees[3]);
    virtual void TransformNothing() {}
    virtual bool CanTranslate() const { return true; }
    virtual bool CanRotate() const { return true; }
    virtual bool CanScale() const { return true; }
    virtual bool CanMirror() const { return false; }
};

// A colour of four floats R, G, B, A in 0..1; a component below 0 = no colour.
struct MCADColour {
    float r = -1.0f;
    float g = -1.0f;
    float b = -1.0f;
    float a = -1.0f;
};

class MCADEntity : public AnObject {
public:
    static AClass& Class();

    virtual void Reset();
    virtual bool HasName() const { return !m_name.empty(); }
    virtual const std::wstring& GetName() const { return m_name; }
    virtual void SetName(const std::wstring& name)
    {
        m_name = name;
        Touch();
    }
    virtual int32_t GetClassId() const { return m_class ? m_class->GetClassId() : -1; }
    virtual void SetSource(int16_t type, int32_t id)
    {
        m_sourceType = type;
        m_sourceId = id;
    }
    virtual int16_t GetSourceType() const { return m_sourceType; }
    virtual int32_t GetSourceId() const { return m_sourceId; }
    virtual void SetSourceType(int16_t type) { m_sourceType = type; }
    virtual void SetSourceId(int32_t id) { m_sourceId = id; }
    virtual void SetSourceIndex(int32_t index) { m_sourceIndex = index; }
    virtual int32_t GetSourceIndex() const { return m_sourceIndex; }

    // R, G and B all >= 0.
    bool HasColour() const { return m_colour.r >= 0.0f && m_colour.g >= 0.0f && m_colour.b >= 0.0f; }
    const MCADColour& GetColour() const { return m_colour; }
    void SetColour(const MCADColour& colour)
    {
        m_colour = colour;
        Touch();
    }
    // Identifiers, colour and name.
    void CopyEntityFrom(const MCADEntity& other);

protected:
    MCADEntity() : _AnObject(Class()) {}

    MCADColour m_colour;
    std::wstring m_name;
    int16_t m_sourceType = -1;
    int32_t m_sourceId = -1;
    int32_t m_sourceIndex = -1;
};

class MCADEntityTransformable : public MCADEntity, public ITransformable {
public:
    static AClass& Class();

    // The transform alone (direction: no translation), forward or inverse.
    virtual void TransformPoint(MMPoint3d<double>& p, bool inverse, bool direction) const;
    virtual void TransformPoint(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool inverse,
                                bool direction) const;
    // A list is mapped only when the transform is not the identity.
    virtual void TransformPoints(std::vector<MMPoint3d<double>>& points, bool inverse, bool direction) const;
    // The scale alone: multiplied, or divided when inverse.
    virtual void ScalePoint(MMPoint3d<double>& p, bool inverse) const;
    // To model coordinates (transform, then scale) and back (divide, then inverse transform).
    virtual void ToModel(MMPoint3d<double>& p, bool direction) const;
    virtual void ToModel(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool direction) const;
    virtual void FromModel(MMPoint3d<double>& p, bool direction) const;
    virtual void FromModel(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool direction) const;
    virtual void PointsToModel(std::vector<MMPoint3d<double>>& points, bool direction) const;
    virtual void PointsFromModel(std::vector<MMPoint3d<double>>& points, bool direction) const;

    // Identifiers, colour, name, the whole matrix, the enabled flag and the scale.
    virtual void CopyTransformableFrom(const MCADEntityTransformable& other);
    // The face, the loop and the surfaces pass the scale on when propagate is set.
    virtual void SetScale(const double& scale, const bool& propagate);
    double GetScale() const { return m_scale; }
    // Placement from an orthonormal frame, replacing or applied on top of the current one.
    virtual bool SetTransformFromFrame(const MMOrthoTransform& frame);
    // Only a matrix transform can be taken.
    virtual bool SetTransformFrom(const MMTransform& transform);
    virtual bool ApplyFrame(const MMOrthoTransform& frame);
    virtual bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual MMTransformMatrix& GetTransform() { return m_transform; }
    virtual const MMTransformMatrix& GetTransform() const { return m_transform; }
    virtual bool IsIdentityTransform() const { return m_transform.IsIdentity(); }

    bool ApplyTransform(const MMTransformMatrix& other) override;

protected:
    MCADEntityTransformable();

    bool m_enabled = true;
    double m_scale = 1.0;
    MMTransformMatrix m_transform;
};
