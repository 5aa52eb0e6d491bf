#pragma once
// Small services the part tools share: lengths typed with either decimal separator, the
// memory the system still has for new work and the parts they work on.
#include <string>
#include <vector>

namespace CorvanCore {
class Part;
}

namespace PartTools {
// The number in the text ('.' or ','), ok false when it is not one number.
double ParseLength(const std::wstring& text, bool& ok);
// From the kernel's own estimate; 0 when unknown.
double AvailableMemoryBytes();
// The selected parts of the active data set.
std::vector<CorvanCore::Part*> SelectedParts();
} // namespace PartTools
