#include "model/operations/assemblies/AssemblyPermissions.h"

#include "common/MInternalUnits.h"
#include "slicing/properties/PersistentProperties.h"

namespace Operations {

int32_t GetAssemblyPermission(const std::wstring& key, const PersistentProperties* properties, int32_t fallback)
{
    if (!properties)
        return fallback;
    // The stored mask is an unsigned long; only its low bits carry meaning.
    const auto* p = dynamic_cast<const PersistentProperty<uint32_t>*>(properties->Find(key));
    return p && !p->IsDeleted() ? int32_t(p->GetValue()) : fallback;
}

double FixedToUnitArea(double area)
{
    // Internal units per user unit: the internal scale times the user unit's length factor.
    const double perUnit = StdBase::MInternalUnits::GetUserUnits();
    return area / perUnit / perUnit;
}

double FixedToUnitVolume(double volume) { return FixedToUnitArea(volume) / StdBase::MInternalUnits::GetUserUnits(); }

} // namespace Operations
