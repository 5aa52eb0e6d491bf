#pragma once
// How a class of items of the active data set is drawn (shaded, wireframe, ...). The view
// mode is a display choice, not a change of the model: the step keeps no undo and leaves no
// log entry (kind 0), so switching back and forth never fills the undo list.
#include <cstdint>

#include "model/operations/undo/OperationTemplates.h"

struct ParametersShadingMode {
    // 0: parts. The other item classes (fixtures, beams, base plates, support display
    // flags) are switched by their own modules and are refused here.
    int32_t target = 0;
    // The material's view mode (1 shaded, 2 shaded with wireframe, 3 wireframe, 4 shaded
    // with triangle edges, 5 box, 6 slices).
    int32_t mode = 1;
    int32_t extra = 0;
};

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
    // then the document hears that the parts' display changed and the views redraw.
    bool _DoOperation() override;
};
