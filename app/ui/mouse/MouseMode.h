#pragma once
// The base of every mouse mode: one object per tool that wants the pointer in a view. The
// mouse manager owns the modes, keeps them on its stack and calls these handlers; a mode never
// hears window messages itself. The base keeps what the manager relies on: the owner view,
// the cursor, which buttons went down while the mode was active, the sub-mode, and the
// wheel-end timer that turns a run of wheel turns into one release.
#include <cstdint>

#include "model/scene/core/IMouseManager.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/Geometry.h"

namespace CorvanCore {
class DataSetView;
class IRenderingContext;
}

class MMouseManagerBase;

namespace MouseModeIndex = CorvanCore::MouseModes;

class MMOUSE {
public:
    // The one timer that ends a run of wheel turns, armed on the owner's window.
    static constexpr UINT_PTR kWheelEndTimer = 170376;
    static constexpr UINT kWheelEndDelayMs = 200;

    // Cursor id above 0: that cursor resource of the program; 0: the arrow; below 0: none of
    // its own.
    MMOUSE(CWnd* owner, int cursorId);
    MMOUSE(const MMOUSE&) = delete;
    MMOUSE& operator=(const MMOUSE&) = delete;
    virtual ~MMOUSE();

    virtual MMOUSE* ActivateSelf();
    // Back to the mode below this one.
    virtual MMOUSE* Leave();
    virtual void SetSubMode(int subMode) { m_subMode = subMode; }
    virtual int GetSubMode() const { return m_subMode; }
    virtual bool IsSubMode(int subMode) const { return m_subMode == subMode; }
    // The mode's second cursor (the marking mode's colour pipette) instead of its own; the
    // mode chooses which one that is.
    virtual void SetAlternativeCursor(bool on) { m_alternativeCursor = on; }
    bool UsesAlternativeCursor() const { return m_alternativeCursor; }
    virtual void SetTrackOnlyWhileDown(bool on) { m_trackOnlyWhileDown = on; }
    virtual bool GetTrackOnlyWhileDown() const { return m_trackOnlyWhileDown; }
    virtual void SetLeftDown(bool down) { m_leftDown = down; }
    virtual bool IsLeftDown() const { return m_leftDown; }
    virtual void SetRightDown(bool down) { m_rightDown = down; }
    virtual bool IsRightDown() const { return m_rightDown; }
    virtual void SetMiddleDown(bool down) { m_middleDown = down; }
    virtual bool IsMiddleDown() const { return m_middleDown; }
    virtual void OnActivate(bool active);
    virtual void OnLButtonDown(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnLButtonDblClk(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnLButtonUp(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnRButtonDown(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnRButtonDblClk(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnRButtonUp(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnMButtonDown(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnMButtonDblClk(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnMButtonUp(UINT /*flags*/, POINT /*point*/) {}
    // Re-arms the wheel-end timer.
    virtual void OnMouseWheel(UINT flags, short delta, POINT point);
    virtual void OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
    virtual void OnKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
    virtual void OnMove(UINT /*flags*/, POINT /*point*/) {}
    virtual void OnMouseLeave() {}
    virtual void OnCancel() {}
    // Back to the state the command that starts the mode wants (the manager's ResetMode):
    // the picks and selections the mode holds are dropped.
    virtual void ResetState() {}
    // Shows the mode's cursor when it has one; the point may be null.
    virtual void UpdateCursor(UINT flags, const POINT* point);
    virtual int GetModeIndex() const = 0;
    // `next` is the mode pushed over this one, null when this one becomes active again.
    virtual void OnSuspend(MMOUSE* next);
    // Only for modes registered with the manager's `SetModeListener`.
    virtual void OnModeChanged(MMOUSE* /*newTop*/, MMOUSE* /*previousTop*/) {}
    virtual void DrawOverlay(CorvanCore::IRenderingContext* /*context*/) {}
    virtual void DrawOverlayAlternate(CorvanCore::IRenderingContext* /*context*/) {}

    // A full redraw of the owner view, painted at once.
    void InvalidateOwnerView();
    CWnd* GetOwner() const { return m_owner; }
    // The owner as the view it is; null when the owner is no data-set view.
    CorvanCore::DataSetView* GetOwnerView() const;
    HCURSOR GetCursor() const { return m_cursor; }
    MMouseManagerBase* GetManager() const { return m_manager; }
    void SetManager(MMouseManagerBase* manager) { m_manager = manager; }
    int GetModeState() const { return m_modeState; }
    void SetModeState(int state) { m_modeState = state; }
    // False while a camera mode lies over this one: the tool's work must survive it.
    bool IsSuspendedByTool() const { return m_suspendedByTool; }

    // Ends a pending run of wheel turns: kills the timer and answers whether it was pending;
    // `window` receives the window it was armed on.
    static bool KillPendingWheelTimer(HWND* window);
    static bool IsCameraModeIndex(int index);

private:
    static void OnWheelTimer(HWND window, UINT message, UINT_PTR id, DWORD time);

    CWnd* m_owner;
    HCURSOR m_cursor = nullptr;
    bool m_trackOnlyWhileDown = true;
    bool m_leftDown = false;
    bool m_middleDown = false;
    bool m_rightDown = false;
    MMouseManagerBase* m_manager = nullptr;
    int m_subMode = -1;
    bool m_alternativeCursor = false;
    int m_modeState = 0;
    bool m_suspendedByTool = true;
};

// The side of the camera modes that the user's bindings drive.
class ICustomizeMouse {
public:
    virtual ~ICustomizeMouse() = default;
    virtual void OnBoundButtonDown(UINT flags, POINT point) = 0;
    virtual void OnBoundButtonUp(UINT flags, POINT point) = 0;
    virtual void OnBoundDoubleClick(UINT flags, POINT point) = 0;
    virtual void OnBoundWheel(UINT flags, short delta, POINT point) = 0;
    virtual bool IsBoundEngaged() const = 0;
};

// The one binding behaviour of the camera modes: a bound press of any button is the mode's
// own left drag; a run of wheel turns counts as a held left button until the wheel-end timer
// releases it.
class MLookCustomizeMouse : public MMOUSE, public ICustomizeMouse {
public:
    using MMOUSE::MMOUSE;
    void OnBoundButtonDown(UINT flags, POINT point) override;
    void OnBoundButtonUp(UINT flags, POINT point) override;
    void OnBoundDoubleClick(UINT, POINT) override {}
    void OnBoundWheel(UINT flags, short delta, POINT point) override;
    bool IsBoundEngaged() const override { return IsLeftDown(); }
};
