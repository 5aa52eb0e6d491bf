#pragma once
// The resize logic over windows: a window as a target, and the pack that collects the
// rectangles of one pass and positions all its windows in one deferred batch (so that the
// window repaints once per size change), reading each window's rectangle at most once.
#include <map>
#include <memory>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/resize/ResizeLogic.h"
#include "platform/mfc/CWnd.h"

// May change a rectangle (screen coordinates in, what positions the window out) just
// before the window is positioned.
class IResizeTargetRectValidator {
public:
    virtual void ValidateRect(CRect& rect, HWND window) = 0;

protected:
    ~IResizeTargetRectValidator() = default;
};

class HVN_GUI_API MResizeTargetWnd : public ResizeLogic::IResizeTarget {
public:
    explicit MResizeTargetWnd(HWND window) : m_hWnd(window) {}
    virtual ~MResizeTargetWnd() = default;
    HWND GetHwnd() const { return m_hWnd; }
    void GetTargetRect(CRect& rect) override;
    // Moves the window there (in its parent's client coordinates) and repaints it.
    void SetTargetRect(const CRect& rect) override;

private:
    HWND m_hWnd;
};

class HVN_GUI_API MResizeTargetPackWnd : public ResizeLogic::IResizeTargetPack, public IResizeTargetRectValidator {
public:
    MResizeTargetPackWnd();
    virtual ~MResizeTargetPackWnd();
    // Both packs share the targets; the pending rectangles go over to the new pack.
    MResizeTargetPackWnd(MResizeTargetPackWnd& other);
    MResizeTargetPackWnd& operator=(MResizeTargetPackWnd& other);

    // The one target of a window, made on first request.
    MResizeTargetWnd* CreateResizeTarget(HWND window);
    MResizeTargetWnd* CreateResizeTarget(CWnd* window) { return CreateResizeTarget(window ? window->m_hWnd : nullptr); }
    // An invisible child panel of the parent at a rectangle of its client area, to anchor
    // other bindings to; null when it cannot be made. It goes with its parent.
    MResizeTargetWnd* CreateResizePanel(HWND parent, const CRect& clientRect);
    MResizeTargetWnd* CreateResizePanel(CWnd* parent, const CRect& clientRect)
    {
        return CreateResizePanel(parent ? parent->m_hWnd : nullptr, clientRect);
    }

    void GetRect(CRect& rect, ResizeLogic::IResizeTarget* target) override;
    void SetRect(ResizeLogic::IResizeTarget* target, const CRect& rect) override;
    // BeginDeferWindowPos, every rectangle set since the last Discard in ascending order of
    // the window handle (each through ValidateRect), EndDeferWindowPos.
    bool Flush() override;
    void Discard() override;
    // Screen coordinates into those of the window's parent.
    void ValidateRect(CRect& rect, HWND window) override;

private:
    struct Pending {
        CRect rect;
        bool set = false;
    };
    using PendingTable = std::map<HWND, Pending>;
    PendingTable& Table();

    std::map<HWND, std::shared_ptr<MResizeTargetWnd>> m_targets;
    std::unique_ptr<PendingTable> m_pending;
    int m_setCount = 0;
};
