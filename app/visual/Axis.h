#pragma once
// Axis objects: the transform from a visual object's own coordinates into the model frame.
// A plain axis follows the process-wide current axis (or is the identity), an oriented
// axis is built from a three-letter orientation code ("RBP" the reference), a scale per
// axis and a translation, and a transform axis keeps a transform as given. Axes are not
// persisted.
#include "kernel/geometry/transforms/MMFloatTransform.h"
#include "visual/DynObjects.h"

namespace vis {

using MTransform = MMFloatTransform;

class IVAxis : public virtual MDynBase {
public:
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    // The current axis's transform when one is set, else the identity.
    virtual void GetTransform(MTransform& out) const;
};

class IVAxisOrient : public IVAxis {
public:
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    // rotation = R·S, inverse = S⁻¹·Rᵀ, R the code's rotation against "RBP", S the scales;
    // translation as stored. A zero scale has no inverse: the transform is then invalid.
    void GetTransform(MTransform& out) const override;
    void CopyFrom(const MDynBase& source) override;

    char code[4] = {'R', 'B', 'P', 0};
    float scale[3] = {1, 1, 1};
    float translation[3] = {0, 0, 0};
};

class IVAxisTransform : public IVAxis {
public:
    IVAxisTransform() { transform.SetIdentity(); }
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }
    void GetTransform(MTransform& out) const override { out = transform; }
    void CopyFrom(const MDynBase& source) override;

    MTransform transform;
};

// A counted transform, the identity when made.
struct HCNTMTransform : HCNT {
    HCNTMTransform() { transform.SetIdentity(); }
    MTransform transform;
};

class MHTransform : public MHBase<HCNTMTransform> {
public:
    using MHBase<HCNTMTransform>::MHBase;
    // Releases the held transform and holds a new identity.
    void Create() { Adopt(new HCNTMTransform); }
};

// Every plain axis answers with this axis from now on; an empty handle, or a plain axis
// (which would ask itself), leaves no current axis.
void SetCurrentAxis(const MHDynBase& axis);

// Gives target a new axis of source's kind with source's values: oriented, transform or
// plain; a source that is no axis changes nothing.
void AssignAxisCopy(const MDynBase& source, MHDynBase& target);

void RegisterAxisClasses();

} // namespace vis
