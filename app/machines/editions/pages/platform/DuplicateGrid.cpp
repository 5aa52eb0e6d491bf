/*
 * Turns a copy count and three extents into the parameters of a one-layer square grid, or into
 * nothing when the input is out of range.
 */
#include "machines/editions/pages/platform/DuplicateGrid.h"

#include <algorithm>
#include <limits>

namespace Corvan::Editions {

std::optional<OperationDuplicateParameters> DuplicateGridParameters(long long copies, std::int64_t dx,
    std::int64_t dy, std::int64_t dz)
{
    if (copies < kMinCopies || copies > kMaxCopies)
        return std::nullopt;
    // Extents 30, 20 and 10 give a gap of 10 and steps of 40 and 30.
    const std::int64_t gap = std::min({dx, dy, dz});
    const std::int64_t stepX = dx + gap, stepY = dy + gap;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    // Tested in 64 bits, before the casts below narrow the steps to 32.
    if (gap < 0 || stepX > kLimit || stepY > kLimit)
        return std::nullopt;
    // The source takes one cell of the square.
    std::int32_t side = 1;
    // Finds the smallest square that also holds the source: 5 copies need 6 cells, so side 2 (4
    // cells) is too small and side 3 is taken; 100 copies end at side 11.
    while (std::int64_t(side) * side < copies + 1)
        ++side;
    OperationDuplicateParameters p;
    p.number_of_copy = std::int32_t(copies + 1);
    p.number_of_copy_x = side;
    p.number_of_copy_y = side;
    p.number_of_copy_z = 1;
    p.pitch_x = std::int32_t(stepX);
    p.pitch_y = std::int32_t(stepY);
    p.pitch_z = 0;
    return p;
}

} // namespace Corvan::Editions
