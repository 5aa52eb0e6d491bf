#pragma once
// Two picking modes of the parting-planes steps: one makes the parting surface under the
// cursor the page's current one, the other splits the current surface (or the list) at the
// point under the cursor, showing the point it would take while the pointer moves.
#include <optional>

#include "guicontrols/printing/C2DInvertedShapes.h"
#include "ui/mouse/picking/MousePick.h"

namespace ToolingDesign {

class MMouseSelectPartingPlane : public MMousePick {
public:
    static constexpr int kModeIndex = 45;
    static constexpr int kCursor = 663;
    // The tooling undo kind the choice of a surface is recorded under.
    static constexpr int32_t kSelectAction = 1013;

    explicit MMouseSelectPartingPlane(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }
    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnLButtonDown(UINT flags, POINT point) override;

    // Whether the page set the document's tooling as what the mode picks in.
    static bool& HasTarget();
};

class MMouseSelectPoint : public MMousePick {
public:
    static constexpr int kModeIndex = 46;
    static constexpr int kCursor = 189;

    explicit MMouseSelectPoint(CWnd* owner);
    int GetModeIndex() const override { return kModeIndex; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    void ResetState() override;

    // A held point is shown but not handed on.
    void SetHold(bool hold) { m_hold = hold; }
    const std::optional<MMPoint3d<double>>& Hovered() const { return m_hovered; }

private:
    // Answers whether the remembered point changed.
    bool Track(POINT point);
    void ShowNow();

    std::optional<MMPoint3d<double>> m_hovered;
    C2DInvertedPoint m_marker;
    bool m_hold = false;
};

} // namespace ToolingDesign
