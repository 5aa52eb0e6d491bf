#pragma once
// The label tags' mouse mode (53): placing, a click on a part puts a tag on it where the
// pointer is, standing along the surface normal; deleting, a click takes away the tag whose
// foot lies nearest to the pointer. The tags of the view's data set are drawn over the view.
#include <functional>
#include <optional>

#include "tools/advanced/labeltags/LabelTags.h"
#include "ui/mouse/picking/MousePick.h"

namespace LabelTags {

constexpr int kMouseMode = 53;
constexpr unsigned kDefectWarning = 40656, kCollisionWarning = 40658;

// The one colour the tags are drawn in.
COLORREF TagColour();
// The dialog's data the mode works on; null when no dialog is open.
void SetModeData(LabelTagsData* data);
LabelTagsData* GetModeData();
// Called after a click placed or removed a tag.
void SetTagsChangedHandler(std::function<void()> handler);

class MMouseLabelTags : public MMousePick {
public:
    explicit MMouseLabelTags(CWnd* owner);
    int GetModeIndex() const override { return kMouseMode; }
    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    struct SurfaceHit {
        CorvanCore::Part* part = nullptr;
        Point point, normal; // world coordinates, the normal of the hit triangle
    };
    std::optional<SurfaceHit> HitAt(POINT at);
    // One click as the mode's pick mode takes it; true when a tag came or went.
    bool Click(POINT at);
};

void RegisterLabelTagsMouseMode();
// Mode 53 left when it is the current mode.
void EndLabelTagsMouseMode();

} // namespace LabelTags
