#pragma once
// Child windows that follow their parent's size, and window objects deleted after their
// window is gone, outside the message that destroyed it.
#include "mfcext/Extras.h"

namespace MFCA {

namespace WndAutoResize {
// Which segments along each axis take up the parent's size changes.
enum : unsigned {
    HorzBeginSizable = 0x01,
    HorzContentSizable = 0x02,
    HorzEndSizable = 0x04,
    VertBeginSizable = 0x08,
    VertContentSizable = 0x10,
    VertEndSizable = 0x20,
};
// 0 removes the behaviour. The child and its parent both need window extras.
HVN_MFCA_API void SetFlags(WndExtras& child, unsigned flags);
HVN_MFCA_API unsigned GetFlags(const WndExtras& child);

// One axis: the child's begin and end from the parent's new and previous extent.
class HVN_MFCA_API Calculator {
public:
    // bits: the axis's three flag bits (begin 1, content 2, end 4); 0 acts as 7.
    Calculator(unsigned bits, long begin, long end, long parentExtent);
    void Calculate(long& begin, long& end, long newExtent, long oldExtent);

private:
    unsigned kind_;
    long keep_ = 0;
    double ratio_ = 0, ratio2_ = 0;
    bool degenerate_ = false;
};
} // namespace WndAutoResize

namespace WndAutoDelete {
// The library-wide pool; a second Startup keeps the first pool and flushes its queue.
HVN_MFCA_API void Startup();
// Deletes what is queued, then ends the pool.
HVN_MFCA_API void Shutdown();
HVN_MFCA_API void BeAutoDeletable(WndExtras& window, bool on);
HVN_MFCA_API bool IsAutoDeletable(const WndExtras& window);
} // namespace WndAutoDelete

} // namespace MFCA
