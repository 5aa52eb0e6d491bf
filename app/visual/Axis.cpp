/*
 * Computes the transforms of the axis classes and copies axes by their run-time class. Each
 * ClassInfo enters a factory in the global class registry, and AssignAxisCopy creates through it
 * before CopyFrom fills in the values. One process-wide record holds the current axis:
 * SetCurrentAxis writes it and the plain axis reads it at each GetTransform, so a change shows in
 * later answers without touching the plain axes.
 */
#include "visual/Axis.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/geometry/transforms/AxisLetters.h"

namespace vis {

namespace {

MDynBase* MakeAxis()
{
    return new IVAxis;
}
MDynBase* MakeAxisOrient()
{
    return new IVAxisOrient;
}
MDynBase* MakeAxisTransform()
{
    return new IVAxisTransform;
}

// The handle holds the object that axis points to, already cast, so the two must change together.
struct CurrentAxis {
    MHDynBase handle;
    const IVAxis* axis = nullptr;
};

CurrentAxis& Current()
{
    static CurrentAxis current;
    return current;
}

} // namespace

const MDynClassInfo& IVAxis::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVAxis", &MakeAxis, "MDynBase");
    return info;
}
const MDynClassInfo& IVAxisOrient::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVAxisOrient", &MakeAxisOrient, "IVAxis");
    return info;
}
const MDynClassInfo& IVAxisTransform::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVAxisTransform", &MakeAxisTransform, "IVAxis");
    return info;
}

void RegisterAxisClasses()
{
    (void)IVAxis::ClassInfo();
    (void)IVAxisOrient::ClassInfo();
    (void)IVAxisTransform::ClassInfo();
}

void IVAxis::GetTransform(MTransform& out) const
{
    // SetCurrentAxis refuses plain axes, so this passes the question on instead of looping.
    const IVAxis* current = Current().axis;
    if (current && current != this)
        current->GetTransform(out);
    else
        out.SetIdentity();
}

void IVAxisOrient::GetTransform(MTransform& out) const
{
    float r[3][3];
    const std::wstring letters(code, code + 3);
    AxisLettersToMatrix(letters, L"RBP", r);
    // A code naming one axis twice ("RRP") turns no frame: its matrix is singular.
    const double det = double(r[0][0]) * (double(r[1][1]) * r[2][2] - double(r[1][2]) * r[2][1]) -
                       double(r[0][1]) * (double(r[1][0]) * r[2][2] - double(r[1][2]) * r[2][0]) +
                       double(r[0][2]) * (double(r[1][0]) * r[2][1] - double(r[1][1]) * r[2][0]);
    // A mirroring code has determinant -1 and is valid too, while a singular one gives 0 and
    // fails.
    out.valid = std::fabs(std::fabs(det) - 1.0) < 1e-6;
    for (int i = 0; i < 3; ++i) {
        out.translation[i] = translation[i];
        if (scale[i] == 0.0f)
            out.valid = false;
        for (int j = 0; j < 3; ++j) {
            // Scales go on columns here and divide rows in the inverse, which is the transpose
            // because r is orthogonal. With r the identity and scale[0] = 2, the entries are 2 and
            // 0.5.
            out.linear[i][j] = r[i][j] * scale[j];
            out.inverseLinear[i][j] = scale[i] == 0.0f ? 0.0f : r[j][i] / scale[i];
        }
    }
}

void IVAxisOrient::CopyFrom(const MDynBase& source)
{
    if (const auto* orient = dynamic_cast<const IVAxisOrient*>(&source)) {
        std::copy(orient->code, orient->code + 4, code);
        code[3] = 0;
        std::copy(orient->scale, orient->scale + 3, scale);
        std::copy(orient->translation, orient->translation + 3, translation);
    }
}

void IVAxisTransform::CopyFrom(const MDynBase& source)
{
    if (const auto* other = dynamic_cast<const IVAxisTransform*>(&source))
        transform = other->transform;
}

void SetCurrentAxis(const MHDynBase& axis)
{
    CurrentAxis& current = Current();
    const auto* part = dynamic_cast<const IVAxis*>(axis.Get());
    // A plain axis answers by asking the current axis: as the current axis it would only
    // ask itself.
    if (part && &part->GetClassInfo() == &IVAxis::ClassInfo())
        part = nullptr;
    // An object that is no axis also clears the current axis.
    current.handle.Assign(part ? axis.Get() : nullptr);
    current.axis = part;
}

void AssignAxisCopy(const MDynBase& source, MHDynBase& target)
{
    const MDynClassInfo* kind = nullptr;
    // Derived kinds come first, since an oriented axis would also pass the IVAxis test and lose
    // its values.
    if (dynamic_cast<const IVAxisOrient*>(&source))
        kind = &IVAxisOrient::ClassInfo();
    else if (dynamic_cast<const IVAxisTransform*>(&source))
        kind = &IVAxisTransform::ClassInfo();
    else if (dynamic_cast<const IVAxis*>(&source))
        kind = &IVAxis::ClassInfo();
    if (!kind)
        return;
    RegisterAxisClasses();
    MHDynBase copy;
    copy.Create(*kind);
    if (!copy)
        return;
    // Filled before target changes, so source may be the very object target holds.
    copy->CopyFrom(source);
    target = std::move(copy);
}

} // namespace vis
