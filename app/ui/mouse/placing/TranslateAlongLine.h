#pragma once
// Moving along a picked line (61). Sub-mode 0 draws the picked line and slides the selected
// parts along it while the pointer is dragged along the line's image (not clamped to its
// ends); sub-mode 1 shows the translation handles in a frame at the picked line's middle,
// X along it and Y along the picked face's normal.
#include <memory>

#include "kernel/geometry/MMPoint.h"
#include "ui/mouse/handles/InteractiveTranslate.h"
#include "ui/mouse/handles/InteractiveTranslators.h"
#include "ui/mouse/placing/LineTool.h"

class MMouseTranslateAlongLine : public MMouseLineTool {
public:
    static constexpr int kIndex = 61;

    explicit MMouseTranslateAlongLine(CWnd* owner);
    ~MMouseTranslateAlongLine() override;

    int GetModeIndex() const override { return kIndex; }
    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    void DrawLine(CDC& dc) override;

    // What the interactive translate dialog asks: the position it shows (display unit),
    // and the line and frame moved with the parts by the handles' offset (internal units).
    bool GetTranslateAlongLinePosition(MMPoint3d<double>& position);
    void MoveLineAndFrame(const MMPoint3d<double>& offset);

    const MMLine& GetPickedLine() const { return m_picked; }
    void SetPickedLine(const MMLine& line)
    {
        m_picked = line;
        FrameHandles();
    }
    bool IsDragging() const { return m_dragging != 0; }
    bool IsHovering() const { return m_hovering != 0; }
    const MMPoint3d<int32_t>& GetLastOffset() const { return m_lastOffset; }
    ManagerInteractiveTranslate& GetHandles() { return *m_handles; }

    // The offset along the line for a drag from `press` to `pointer` (window points): the
    // share of the line's image covered, times the line's world vector, truncated.
    static MMPoint3d<int32_t> OffsetAlong(const MMLine& line, const MMTransformMatrix& toWindow, POINT press,
                                          POINT pointer);

protected:
    void OnSelectionChanged() override;
    void OnDataSetChanged() override;
    void OnDocumentReset() override;
    void HideDialog() override;

private:
    void UpdateHover(POINT point);
    const CorvanCore::ViewPoint* View() const;
    void FrameHandles();
    void ForgetLine();

    std::unique_ptr<ManagerInteractiveTranslate> m_handles;
    MMLine m_picked;
    MMLine m_base;
    // The axes of the handles' frame; its origin follows the line's middle.
    MMPoint3d<double> m_axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    POINT m_press{0, 0};
    bool m_deactivating = false;
    int m_dragging = 0;
    int m_hovering = 0;
    std::unique_ptr<InteractiveTranslatorSelectedPartsAndSlices> m_ownTransformer;
    MMPoint3d<int32_t> m_lastOffset{0, 0, 0};
    // The handles' reference point at the press, when there is one.
    MMPoint3d<int32_t> m_pressReference{0, 0, 0};
    bool m_hasPressReference = false;
};
