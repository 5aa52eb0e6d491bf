#pragma once
// What an assembly or one of its components lets the user do, as its property set says, and
// the conversion of the project model's fixed-point areas and volumes into the user unit.
// Shared by the assemblies page, the part list and the translate dialog.
#include <cstdint>
#include <string>

class PersistentProperties;

namespace Operations {

// The property keys of the masks on an assembly and on one of its components.
inline constexpr wchar_t kAssemblyPermissions[] = L"AssemblyPermissions";
inline constexpr wchar_t kAssemblyComponentPermissions[] = L"AssemblyComponentPermissions";
// Every action allowed.
inline constexpr int32_t kAllAssemblyPermissions = 255;

// The value of an unsigned-long property under the key that is not marked deleted; anything
// else (no set, no entry, another type, a deleted entry) gives the default.
int32_t GetAssemblyPermission(const std::wstring& key, const PersistentProperties* properties, int32_t fallback);

// Fixed-point area and volume (internal units per model length) in the user's unit.
double FixedToUnitArea(double area);
double FixedToUnitVolume(double volume);

} // namespace Operations
