#pragma once
// Per-part state that follows a part into the parts made from it: a snapshot of a part's
// property values, taken before a split or a separation and applied to every part the
// operation makes; and the Z-compensation status property, which says whether (and how)
// a part's mesh was compensated.
#include <cstdint>

#include "model/scene/core/PropertyCollection.h"

namespace CorvanCore {
class Part;
}

namespace ZCompensation {
// How far a part's mesh was compensated, a 32-bit value in the "ZCompensation" property;
// the fix commands use 0 (not compensated) and 2 (made from a compensated part).
using Status = int32_t;
enum : Status { NotCompensated = 0, Compensated = 1, DerivedFromCompensated = 2 };
} // namespace ZCompensation

namespace CorvanCore {

// The property name of the status.
extern const wchar_t* const kZCompensationProperty;

// Whether the part has the property at all.
bool HasZCompensationStatus(const Part* part);
// The part's own property, else its unique part's; 0 for a part without either.
ZCompensation::Status GetZCompensationStatus(const Part* part);
// On the part's unique part (the part itself without one): overwrites the value in place,
// or adds the property.
void SetZCompensationStatus(Part* part, ZCompensation::Status status);
// What the parts made from `source` get: 2 when the source has the property, else 0.
void SetZCompensationStatusFrom(Part* target, const Part* source);

// The property values of a part that can be copied, held until released.
class CFreeControlInfo {
public:
    CFreeControlInfo() = default;
    explicit CFreeControlInfo(const Part* part) { Take(part); }
    // Replaces what is held; nothing for a null part.
    void Take(const Part* part);
    // Each held value's copy replaces the target's value of that name.
    void ApplyTo(Part* part) const;
    void Release() { m_values.ClearProperties(); }
    bool IsEmpty() const { return m_values.GetProperties().empty(); }

private:
    PropertyCollection m_values;
};

} // namespace CorvanCore
