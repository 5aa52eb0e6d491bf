#include "model/scene/parts/PartPropertySnapshot.h"

#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"

namespace CorvanCore {

const wchar_t* const kZCompensationProperty = L"ZCompensation";

namespace {

using StatusValue = SimplePropertyValue<ZCompensation::Status>;

StatusValue* FindStatus(const Part* part)
{
    return part ? dynamic_cast<StatusValue*>(part->GetProperty(kZCompensationProperty)) : nullptr;
}

} // namespace

bool HasZCompensationStatus(const Part* part)
{
    return part && part->GetProperty(kZCompensationProperty) != nullptr;
}

ZCompensation::Status GetZCompensationStatus(const Part* part)
{
    const StatusValue* value = FindStatus(part);
    return value ? value->GetValue() : ZCompensation::NotCompensated;
}

void SetZCompensationStatus(Part* part, ZCompensation::Status status)
{
    if (!part)
        return;
    // On the unique part, where undo restores it and every virtual copy reads it; a part
    // without one keeps it itself.
    if (UniquePart* unique = part->GetUniquePart())
        SetIntProperty(*unique, kZCompensationProperty, status);
    else
        SetIntProperty(*part, kZCompensationProperty, status);
}

void SetZCompensationStatusFrom(Part* target, const Part* source)
{
    SetZCompensationStatus(target, HasZCompensationStatus(source) ? ZCompensation::DerivedFromCompensated
                                                                   : ZCompensation::NotCompensated);
}

void CFreeControlInfo::Take(const Part* part)
{
    m_values.ClearProperties();
    if (!part)
        return;
    part->CopyPropertiesTo(m_values);
    // The status lives on the unique part, which the part's own values do not hold.
    if (HasZCompensationStatus(part))
        SetIntProperty(m_values, kZCompensationProperty, GetZCompensationStatus(part));
}

void CFreeControlInfo::ApplyTo(Part* part) const
{
    if (!part)
        return;
    m_values.CopyPropertiesTo(*part);
    // Back where its one writer keeps it, not shadowing the unique part's value.
    if (const auto* status = dynamic_cast<const StatusValue*>(m_values.GetProperty(kZCompensationProperty))) {
        part->RemoveProperty(kZCompensationProperty);
        SetZCompensationStatus(part, status->GetValue());
    }
}

} // namespace CorvanCore
