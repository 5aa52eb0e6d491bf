#pragma once
// The camera modes that move a view's visible window without touching the model: pan
// (index 13) follows the pointer in whole model units, zoom to a dragged rectangle (16),
// and the continuous zoom about the pointer by vertical drags or the wheel (14).
#include <memory>

#include "kernel/geometry/transforms/MMTransform.h"
#include "ui/mouse/MouseMode.h"

class MCameraInteractionRP;

class MMouseMove : public MLookCustomizeMouse {
public:
    static constexpr int kCursor = 178;
    explicit MMouseMove(CWnd* owner) : MLookCustomizeMouse(owner, kCursor) {}
    int GetModeIndex() const override { return MouseModeIndex::Pan; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseWheel(UINT flags, short delta, POINT point) override;

private:
    int32_t m_startX = 0, m_startY = 0;
    double m_window0[4] = {0, 0, 0, 0}; // x min, x max, y min, y max
    MMTransformMatrix m_projection;
};

class MMouseZoom : public MLookCustomizeMouse {
public:
    static constexpr int kCursor = 183;
    explicit MMouseZoom(CWnd* owner) : MLookCustomizeMouse(owner, kCursor) {}
    int GetModeIndex() const override { return MouseModeIndex::ZoomWindow; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

    // What a click (a band without width or height) scales the window by.
    static constexpr double kClickZoom = 0.8;

private:
    int m_frameWidth = 1, m_frameHeight = 1;
    RECT m_lastRect{-1, 0, 0, 0};
    RECT m_rect{0, 0, 0, 0};
    POINT m_anchor{0, 0};
};

class MMouseZoomWheel : public MLookCustomizeMouse {
public:
    static constexpr int kCursor = 152;
    explicit MMouseZoomWheel(CWnd* owner);
    ~MMouseZoomWheel() override;
    int GetModeIndex() const override { return MouseModeIndex::WheelZoom; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseWheel(UINT flags, short delta, POINT point) override;

private:
    // The view's camera interaction (the rotation mode's), else one of the mode's own.
    MCameraInteractionRP& Interaction();
    void Begin(POINT point);
    void ZoomStep(POINT point);

    std::unique_ptr<MCameraInteractionRP> m_own;
};

// The factory rows of the view's navigation: the selection (11), rotation (12), pan (13),
// wheel zoom (14) and band zoom (16).
void RegisterCameraModes();
