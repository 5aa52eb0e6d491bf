#pragma once
// What the alignment tools tell the active view about a data set's alignment, as the
// `wParam` of the view's alignment message: the step (0 to 9) and the step's flag.
#include <cstdint>

namespace CorvanCore {

struct MAlignData {
    int32_t kind = 0;
    // For kind 2: the step is already shown, the view does nothing.
    bool flag = false;
};

} // namespace CorvanCore
