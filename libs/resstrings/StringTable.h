#pragma once
// The libraries' texts by id.
#include <cstddef>

#include "platform/win/modules/Module.h"

namespace hvnres {
extern const hvn::win::StringTableEntry kStringTable[];
extern const std::size_t kStringTableSize;
} // namespace hvnres
