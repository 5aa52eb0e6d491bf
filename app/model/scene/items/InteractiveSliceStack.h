#pragma once
// What the on-screen handles need of an imported slice stack: its kind (stacks of the
// shown kind take the display states) and the display state its renderer shows while the
// handles are up or the stack is dragged. The slice-stack item implements it.
#include <cstdint>

namespace CorvanCore {

class IInteractiveSliceStack {
public:
    static constexpr int32_t kShownKind = 6;
    enum State : int32_t { Normal = 0, ShownWithHandles = 1, Dragged = 2 };
    virtual ~IInteractiveSliceStack() = default;
    virtual int32_t GetSliceStackKind() const = 0;
    virtual int32_t GetInteractiveState() const = 0;
    virtual void SetInteractiveState(int32_t state) = 0;
};

} // namespace CorvanCore
