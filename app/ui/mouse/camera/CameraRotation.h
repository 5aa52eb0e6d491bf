#pragma once
// The camera rotation mode (index 12): a drag inside a circle of two thirds of the smaller
// half size turns the camera like a trackball, one that starts outside it rolls about the
// viewing axis; each press re-centres the rotation on the surface point under the pointer.
// Released with Tab held, the camera keeps spinning at the drag's speed, stepped by the
// view's camera interaction on a 20 ms timer.
#include <cstdint>

#include "model/exchange/MCameraInteraction.h"
#include "model/scene/core/IMouseManager.h"
#include "ui/mouse/MouseMode.h"

class MCameraInteractionRP;

class MMouseRotation : public MLookCustomizeMouse {
public:
    static constexpr int kCursor = 182;
    static constexpr int kTrackballCursor = 184;
    // Posted to the main frame whenever the camera's orientation changes.
    static constexpr UINT kOrientationChangedMessage = 1267;

    explicit MMouseRotation(CWnd* owner);
    ~MMouseRotation() override;

    int GetModeIndex() const override { return MouseModeIndex::Rotation; }
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    void OnCancel() override;
    void OnActivate(bool active) override;
    void OnModeChanged(MMOUSE* newTop, MMOUSE* previousTop) override;
    // After a release that moved: with Tab held, the view's camera interaction spins on.
    virtual void StartSpin();

    // The view's camera interaction built over this mode (null while there is none).
    MCameraInteractionRP* GetCameraInteraction() const { return m_camera; }
    void SetCameraInteraction(MCameraInteractionRP* camera) { m_camera = camera; }
    // Forgets the drag: the next move at the press point is a move again.
    void ClearDrag();
    // The spin's timer on the owner's window goes.
    void StopSpin();
    float GetRadius() const { return m_radius; }

private:
    void RecentreOnPick(POINT point);
    float PolarAngle(float x, float y) const;
    int32_t ClientHeight() const;

    float m_centreX = 0, m_centreY = 0;
    float m_radius = 0;
    float m_startX = 0, m_startY = 0;
    float m_appliedX = 0, m_appliedY = 0, m_appliedRoll = 0;
    uint8_t m_dragKind = 1; // 1 trackball, 2 roll
    float m_startAngle = 0, m_currentAngle = 0;
    POINT m_press{0, 0};
    uint32_t m_pressTime = 0;
    POINT m_pending{-1, -1};
    HCURSOR m_trackballCursor = nullptr;
    bool m_finishOnRelease = true;
    MCameraInteractionRP* m_camera = nullptr;
};

// The view's camera interaction: the rotation spin's two samples and its steps, and the
// wheel zoom's state (4) and factor.
class MCameraInteractionRP : public MCameraInteraction, public CorvanCore::ICameraInteraction {
public:
    static constexpr UINT_PTR kSpinTimer = 1703762;
    static constexpr UINT kSpinStepMs = 20;

    explicit MCameraInteractionRP(MMouseRotation* rotation);
    ~MCameraInteractionRP() override;

    virtual void BeginInteraction(const RECT& window, POINT point);
    virtual void UpdateInteraction(POINT point) { Move(point); }
    virtual void BeginInteractionAt(const RECT& window, POINT point, uint32_t time);
    void SpinStep(uint32_t now);

    int GetState() const override { return Mode; }
    void StartSpin(uint32_t time, POINT point) override;
    void Step(uint32_t time) override { SpinStep(time); }
    void End() override;

    // The timer procedure of the spin, on the rotation mode's owner window.
    static void OnSpinTimer(HWND window, UINT message, UINT_PTR id, DWORD time);

    MMouseRotation* GetRotationMode() const { return m_rotation; }
    // The mode goes before the view: its spin steps and its drag are no longer reached.
    void ForgetRotationMode() { m_rotation = nullptr; }
    const RECT& GetWindowRect() const { return m_view; }
    POINT anchor{0, 0};
    POINT GetLastPoint() const { return m_last; }
    void SetLastPoint(POINT point) { m_last = point; }
    void SetWindow(const RECT& window) { m_view = window; }

private:
    MMouseRotation* m_rotation;
    uint32_t m_time0 = 0, m_time1 = 0;
    int32_t m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    int32_t m_wrapX = 0, m_wrapY = 0;
};
