#pragma once
// The tooling information of a part: the mould kernel's 2D field of the part, kept as the
// part's property "Tooling.Information". It travels with the part, but a copied part
// starts with a new, empty field of its own.
#include "kernel/field2d/M2dField.h"

namespace CorvanCore {
class PropertyCollection;
}

inline constexpr const wchar_t* TOOLING_INFORMATION_PROPERTY = L"Tooling.Information";

// The item's field, made (an empty root field) on first request; null only for a null
// item or a property of that name that holds something else.
M2dField* GetOrCreateToolingInformation(CorvanCore::PropertyCollection* item);
// The item's field, or null.
M2dField* GetToolingInformation(const CorvanCore::PropertyCollection* item);
// Removes the property, which deletes the field.
void RemoveToolingInformation(CorvanCore::PropertyCollection* item);
