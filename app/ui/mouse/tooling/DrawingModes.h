#pragma once
// Annotations drawn on the view with the left button (a rectangle, an ellipse or a freehand
// stroke, one undo step each, kept with the view they were drawn in) and the dragging of the
// document's label outline across the view.
#include <array>
#include <cstdint>
#include <vector>

#include "ui/mouse/marking/MarkBase.h"

namespace DrawingSubMode {
enum : int { Rectangle = 0, Ellipse = 1, Freehand = 2 };
}

class MMouseDrawing : public MMOUSE {
public:
    static constexpr int kIndex = 51;
    // One undo step of the drawing, so that a drawing goes with one undo.
    static constexpr int32_t kUndoKind = 150;

    explicit MMouseDrawing(CWnd* owner);
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kIndex; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    const std::vector<POINT>& GetPoints() const { return m_points; }

private:
    std::vector<POINT> m_points;
};

class MLabelData;

class MMouseLabel : public MMouseMarkBase {
public:
    static constexpr int kIndex = 6;

    explicit MMouseLabel(CWnd* owner);
    ~MMouseLabel() override;
    // Set by the label tool before it activates the mode; not owned, may be null.
    void SetLabel(MLabelData* label) { m_label = label; }
    MLabelData* GetLabel() const { return m_label; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return kIndex; }

private:
    MLabelData* m_label = nullptr;
    POINT m_last{0, 0};
    HCURSOR m_dragCursor = nullptr;
};
