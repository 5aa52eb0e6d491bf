#pragma once
// The two printing attributes a part carries for the Kyvern job manager: its surface quality
// (0 matte, 1 glossy) and its support style (0 or 1). They live in the part's own property
// collection, in memory only; every reader and writer goes through these names.
#include <cstdint>

#include "model/scene/core/PropertyCollection.h"

namespace CorvanCore {

inline constexpr const wchar_t* kKyvernSurfaceQualityProperty = L"Kyvern.SurfaceQuality";
inline constexpr const wchar_t* kKyvernSupportStyleProperty = L"Kyvern.SupportStyle";

// -1 while the part has no quality yet.
inline int32_t GetSurfaceQuality(const PropertyCollection& part)
{
    auto* value = dynamic_cast<SimplePropertyValue<int32_t>*>(part.GetProperty(kKyvernSurfaceQualityProperty));
    return value ? value->GetValue() : -1;
}

inline int32_t GetSupportStyle(const PropertyCollection& part)
{
    auto* value = dynamic_cast<SimplePropertyValue<int32_t>*>(part.GetProperty(kKyvernSupportStyleProperty));
    return value ? value->GetValue() : 0;
}

inline void SetSurfaceQuality(PropertyCollection& part, int32_t quality)
{
    SetIntProperty(part, kKyvernSurfaceQualityProperty, quality);
}

inline void SetSupportStyle(PropertyCollection& part, int32_t style)
{
    SetIntProperty(part, kKyvernSupportStyleProperty, style);
}

} // namespace CorvanCore
