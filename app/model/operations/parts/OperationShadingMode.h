#pragma once
// How a class of items of the active data set is drawn (shaded, wireframe, ...). The view
// mode is a display choice, not a change of the model: the step keeps no undo and leaves no
// log entry (kind 0), so switching back and forth never fills the undo list.
#include <cstdint>
#include <functional>

#include "model/operations/undo/OperationTemplates.h"

struct ParametersShadingMode {
    // 0: parts; 1: fixtures, 2: beams, 3: base plates of the fixture module; 4: the support
    // display flags of the active data set.
    int32_t target = 0;
    // Targets 0-3: the view mode (1 shaded, 2 shaded with wireframe, 3 wireframe, 4 shaded
    // with triangle edges, 5 box, 6 slices). Target 4: the bits to set.
    int32_t mode = 1;
    // Target 2: the argument of the beams' display refresh. Target 4: the mask of the bits
    // replaced.
    int32_t extra = 0;
};

struct ShadingModeServices {
    // Filled by the support model: replaces the bits of `clearMask` in the active data
    // set's support display flags by those of `setBits`; whether the flags changed.
    std::function<bool(uint32_t setBits, uint32_t clearMask)> replaceSupportDisplayFlags;
    // Filled by the fixture module: every item of the target (1-3) in the active data set
    // takes the mode and refreshes its display; the module's windows hear of it.
    std::function<void(int32_t target, int32_t mode, int32_t extra)> shadeFixtureItems;
    // The status bar shows the text (the idle text 57345 ends a shown one).
    std::function<void(uint32_t textId)> showStatus;
};
ShadingModeServices& GetShadingModeServices();

// The status text of a view mode: 1 36052, 2 36053, 3 36054, 4 36051, 5 36003, 6 1412,
// any other the idle text 57345.
uint32_t ShadingModeStatusText(int32_t mode);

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
    // then the document hears that the parts' display changed and the views redraw. The
    // fixture module's items go through its slot (refused without one). For the supports
    // the document hears of a change only when the flags changed.
    bool _DoOperation() override;
};
