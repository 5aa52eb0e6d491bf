#pragma once
// A path shortened for a field of limited width: its first folder and as many of its last
// folders and its file name as fit, the middle folders replaced by "...".
#include <cstddef>
#include <string>

#include "base/BaseExport.h"

// The path itself when it has at most `maximum` characters, else a form of at most that
// many: "first/.../last folders/name", or "..." and the end of the name when even the
// first folder with the name is too long. Either separator is understood; the path's own
// is kept.
HVN_BASE_API std::wstring AbbreviatePath(const std::wstring& path, size_t maximum);
