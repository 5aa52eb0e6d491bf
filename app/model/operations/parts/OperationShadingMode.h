#pragma once
// How a class of items of the active data set is drawn (shaded, wireframe, ...). The view
// mode is a display choice, not a change of the model: the step keeps no undo and leaves no
// log entry (kind 0), so switching back and forth never fills the undo list.
#include <cstdint>
#include <functional>

#include "model/operations/undo/OperationTemplates.h"

struct ParametersShadingMode {
    // 0: parts; 4: the support display flags of the active data set. The other item
    // classes (fixtures, beams, base plates) are switched by their own modules and are
    // refused here.
    int32_t target = 0;
    // Target 0: the material's view mode (1 shaded, 2 shaded with wireframe, 3 wireframe,
    // 4 shaded with triangle edges, 5 box, 6 slices). Target 4: the bits to set.
    int32_t mode = 1;
    // Target 4: the mask of the bits replaced.
    int32_t extra = 0;
};

// Filled by the support model: replaces the bits of `clearMask` in the active data set's
// support display flags by those of `setBits`; whether the flags changed.
struct ShadingModeServices {
    std::function<bool(uint32_t setBits, uint32_t clearMask)> replaceSupportDisplayFlags;
};
ShadingModeServices& GetShadingModeServices();

class OperationShadingMode
    : public CorvanCore::Operation<CorvanCore::IUndoProviderImpl<0>, ParametersShadingMode> {
public:
    OperationShadingMode() : Operation(0) {}
    OperationShadingMode(int32_t target, int32_t mode) : Operation(0)
    {
        m_parameters.target = target;
        m_parameters.mode = mode;
    }
    // Every visible part of the active data set takes the mode (hidden parts keep theirs);
    // then the document hears that the parts' display changed and the views redraw. For the
    // supports the document hears of a change only when the flags changed.
    bool _DoOperation() override;
};
