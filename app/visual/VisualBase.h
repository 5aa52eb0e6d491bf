#pragma once
// The drawable things of the visual object model share one base: an object with an axis
// (its own coordinates in the model frame), render-pass flags and a visible byte.
// IVDependency adds links and a text and is what mesh visuals and sections build on; the
// view point is the camera part of a scene.
#include <cstdint>

#include "common/strings/MString.h"
#include "visual/Axis.h"
#include "visual/Dependency.h"

namespace vis {

// What holds an axis answers with the axis's transform.
class IVAxisContainer : public virtual MDynBase {
public:
    virtual void GetTransform(MTransform& out) const = 0;
};

class IVObject : public virtual IVAxisContainer {
public:
    // renderPasses: bits 1, 2, 4 and 8 tell the scene which passes draw the object.
    explicit IVObject(uint8_t renderPasses = 0);
    // "IVOBJ", DATA 2.0; abstract.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }

    // The axis object's transform (the identity when the axis is no axis).
    void GetTransform(MTransform& out) const override;
    // An empty box: every minimum the largest float, every maximum its negative.
    virtual void GetBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const;
    virtual void GetBounds2D(float& xmin, float& xmax, float& ymin, float& ymax) const;
    virtual void Transform(const MTransform& t) { ApplyTransform(t); }
    // t is given in the reference's frame: it is carried into this object's coordinates
    // (C = B⁻¹ after A, then C⁻¹ after t after C) before it is applied.
    virtual void TransformRelative(const MTransform& t, const IVObject& reference);
    // The object describing how this object is drawn; none by default.
    virtual void GetParameters(MHDynBase& out) { out.Release(); }
    // A copy of the given axis of the same axis kind becomes this object's axis.
    virtual void SetAxis(const MDynBase& axis) { AssignAxisCopy(axis, this->axis); }
    virtual bool ApplyParameters(MDynBase* engine, MDynBase* parameters);
    virtual void ApplyTransform(const MTransform& t) = 0;

    bool Write(MFile& file) override { return WriteObjectPart(file); }
    bool Read(MFile& file) override { return ReadObjectPart(file); }
    // The source's axis (a new one of its kind), render passes and visible byte.
    void CopyFrom(const MDynBase& source) override;

    bool WriteObjectPart(MFile& file);
    bool ReadObjectPart(MFile& file);

    MHDynBase axis;
    uint8_t renderPasses = 0;
    uint8_t visible = 1;
};

class IVObjectMouse : public virtual IVObject {
public:
    // "IVOBJM", DATA 2.0 (empty); abstract.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    bool Write(MFile& file) override { return WriteMousePart(file); }
    bool Read(MFile& file) override { return ReadMousePart(file); }

    bool WriteMousePart(MFile& file);
    bool ReadMousePart(MFile& file);
};

// A visual object with dependency links and a text (a mesh visual's part name).
class IVDependency : public IVObjectMouse, public MDependency {
public:
    IVDependency() = default;
    // "IVDEPD", DATA 2.0.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    void ApplyTransform(const MTransform&) override {}

    bool Write(MFile& file) override { return WriteVisualPart(file); }
    bool Read(MFile& file) override { return ReadVisualPart(file); }
    // The visual part, then what the links copy (a new identifier at the next write), then
    // the text.
    void CopyFrom(const MDynBase& source) override;

    // This class's chunk; as a base part of a derived class it carries no identity.
    bool WriteVisualPart(MFile& file);
    bool ReadVisualPart(MFile& file);

    MString text;
};

// The camera of a scene: rotation angles about a centre that lands on a target, and the
// visible window in view coordinates.
class IVViewPoint : public virtual MDynBase {
public:
    IVViewPoint() { viewTransform.SetIdentity(); }
    // "IVVPNT", DATA 2.0.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }

    // The rotation from the angles (degrees about x, y, z); translation = target − rotation·centre.
    void SetRotation(float ax, float ay, float az);

    bool Write(MFile& file) override { return WriteViewPointPart(file); }
    bool Read(MFile& file) override { return ReadViewPointPart(file); }
    void CopyFrom(const MDynBase& source) override;

    bool WriteViewPointPart(MFile& file);
    bool ReadViewPointPart(MFile& file);

    float angles[3] = {0, 0, 0};
    float centre[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    float window[4] = {0, 0, 300, 200};
    bool changed = true;
    // The rotation was set directly: the angles are recomputed from it before writing.
    bool anglesStale = false;
    MTransform viewTransform;
};

void RegisterVisualBaseClasses();

} // namespace vis
