#pragma once
// Mouse mode 21 of the 2D support editor: walls and gussets of the current support surface
// selected by a click (the nearest one toggles) or by a dragged box (every one crossing it
// becomes selected). Tool kind 0 takes single walls, 1 whole chains. Each selection is one
// undoable step (110 single, 111 chains), hit or not. Moves reach the mode only during a drag.
#include <cstdint>

#include "support/editing/edit2d/Edit2DTools.h"

class MMouse2DSelect : public Edit2D::MMouse2DEdit {
public:
    static constexpr int kModeIndex = 21;
    static constexpr int32_t kSingleKind = 110, kChainKind = 111;
    static constexpr uint32_t kDrawBox = 0x01;
    // A box narrower and lower than this many pixels counts as a click at its centre.
    static constexpr int kClickBox = 5;

    explicit MMouse2DSelect(CWnd* owner);

    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    uint32_t GetDrawFlags() const { return m_draw; }
    // Whether the selection changed since the last press.
    bool HasChanged() const { return m_changed; }

private:
    bool SelectAtPoint(POINT pixel);
    bool SelectInBox();

    uint32_t m_draw = 0;
    RECT m_box{0, 0, 0, 0};
    POINT m_press{0, 0};
    bool m_changed = true;
};

// Fills mode row 21 of the mouse-mode factory (clears it when `install` is false).
void RegisterSelectMode(bool install);
