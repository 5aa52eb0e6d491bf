#pragma once
// The duplicate page's grid: N copies of each selected part in a square of cells, the source
// in the first cell, stepped by the first part's extents plus its smallest extent.
#include <cstdint>
#include <optional>

#include "tools/creation/DuplicateOperation.h"

namespace Corvan::Editions {

inline constexpr int kMinCopies = 1, kMaxCopies = 100;

// The duplicate step's parameters for `copies` copies of parts whose first has the extents
// (mesh units); none when the count is outside 1 to 100 or a step would not fit.
std::optional<OperationDuplicateParameters> DuplicateGridParameters(long long copies, std::int64_t dx,
    std::int64_t dy, std::int64_t dz);

} // namespace Corvan::Editions
