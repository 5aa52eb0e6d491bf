#pragma once
// Small services the part tools share: lengths typed with either decimal separator and
// the memory the system still has for new work.
#include <string>

namespace PartTools {
// The number in the text ('.' or ','), ok false when it is not one number.
double ParseLength(const std::wstring& text, bool& ok);
// From the kernel's own estimate; 0 when unknown.
double AvailableMemoryBytes();
} // namespace PartTools
