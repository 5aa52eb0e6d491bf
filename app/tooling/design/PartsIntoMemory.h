#pragma once
// What a product variant or a simplified front end fixes when it starts: the selected parts
// of the active data set whose meshes were moved to compact or on-disk storage come back
// into standard storage, and the two display-mode pairs of the view (bad edges, flipped
// triangles) are set on with their second flag off, each shown with its status message
// while the active view refreshes.
#include <functional>
#include <vector>

namespace CorvanCore {
class Part;
}

namespace ToolingDesign {

// The pieces of the start, replaceable for tests.
struct VariantStartHooks {
    std::function<std::vector<CorvanCore::Part*>()> parts;
    // 0 standard, 1 compact, 2 on disk.
    std::function<int(const CorvanCore::Part&)> storageState;
    std::function<bool(const CorvanCore::Part&)> selected;
    std::function<void()> removeStaleDiskFiles;
    std::function<void(CorvanCore::Part&)> switchToStandard;
    std::function<void(int pair, bool on, bool second, unsigned statusText)> setDisplayModePair;
};
// The program's own: the application's active data set, its meshes, the preferences and
// the active view.
VariantStartHooks DefaultVariantStartHooks();

// The stale on-disk mesh files go once per run, at the first selected part that needs
// the switch; `removedBefore` carries that across calls.
void BringPartsIntoMemory(const VariantStartHooks& hooks, bool& removedBefore);
void BringPartsIntoMemory();
void PrepareVariantStart(const VariantStartHooks& hooks, bool& removedBefore);
void PrepareVariantStart();

// The view's display-mode pair (0 bad edges, 1 flipped triangles) in the preferences, the
// active view redrawn under the status text.
void SetDisplayModePair(int pair, bool on, bool second, unsigned statusText);

} // namespace ToolingDesign
