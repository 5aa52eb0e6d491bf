#pragma once
// What the trapped-volume results need of the active view: parts shown see-through while
// the results are open (and put back afterwards), and the camera zoomed onto found items.
#include <vector>

namespace CorvanCore {
class IDataItem;
}

namespace TrappedVolumeView {

// The active view shows parts see-through, or its data set's supports are see-through.
bool IsPartTransparencyOn();
// The view keeps the flag (off while no data set holds a part); every part's material
// takes it with the view's level; the view is redrawn.
void SetPartTransparency(bool on);
// Unless `skip`: a different level is kept and given to every part's material.
void SetPartTransparencyLevel(float level, bool skip);
// Unless `skip`: back to `on` when the view now differs.
void RestorePartTransparency(bool on, bool skip);
// The united boxes of the items (identity placement); nothing for an empty list or boxes.
void ZoomToItems(const std::vector<CorvanCore::IDataItem*>& items);

} // namespace TrappedVolumeView
