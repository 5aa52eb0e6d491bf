#pragma once
// The perforator's mouse mode (52): in place mode the cone is previewed under the pointer,
// pointing into the part against the surface and as long as the wall, and a click places it;
// in remove mode a click takes the placed cone nearest to the pointer away. The placed cones
// are drawn with the preview.
#include <optional>

#include "ui/mouse/picking/MousePick.h"
#include "ui/tooldialogs/parttools/PerforatorCone.h"

namespace Perforator {

// What the perforator's two buttons choose.
enum class ConeAction { Place = 0, Remove = 1 };
ConeAction GetConeAction();
void SetConeAction(ConeAction action);

class MMousePerforatorCone : public MMousePick {
public:
    static constexpr int kIndex = Controller::kConeMode;
    explicit MMousePerforatorCone(CWnd* owner);

    int GetModeIndex() const override { return kIndex; }
    void OnActivate(bool active) override;
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseLeave() override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    bool IsPreviewValid() const { return m_previewValid; }

    // The surface point and the inward direction (world coordinates) under the window
    // point, with the part's undo reference; nothing off the parts.
    struct SurfaceHit {
        Point point, direction;
        int32_t part = 0;
    };
    std::optional<SurfaceHit> HitAt(POINT at);

private:
    bool m_previewValid = false;
};

void RegisterPerforatorMouseMode();

} // namespace Perforator
