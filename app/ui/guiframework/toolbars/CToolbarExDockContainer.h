#pragma once
// A toolbar torn off the tab strip: a control bar of the frame around a tabbed toolbar of
// its own whose fixed bar carries the torn-off buttons. It docks on any side or floats,
// lays its toolbar out vertically on the left and right sides and horizontally elsewhere,
// and drags with a dock context that gives the bar back to the strip when it is dropped on
// the strip's own bar.
#include <memory>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDockContext.h"

class CToolBarTabbedEx;
class IGuiNotificationSink;
class MGuiManaged;

class CToolbarExDockContainer : public CControlBar {
public:
    static constexpr UINT kInnerId = 5090;

    CToolbarExDockContainer();
    ~CToolbarExDockContainer() override;

    BOOL Create(CFrameWnd* frame, UINT id);
    void LayOutHorizontal();
    void LayOutVertical();
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(m_width, m_height); }

    CToolBarTabbedEx* GetTabbedToolbar() const { return m_inner.get(); }
    bool IsVertical() const { return m_vertical; }
    void SetNotificationSink(IGuiNotificationSink* sink) { m_sink = sink; }
    IGuiNotificationSink* GetNotificationSink() const { return m_sink; }
    // Whose profile the close clears the visible flag in; the main window's when none.
    void SetManagedGui(MGuiManaged* gui) { m_gui = gui; }
    MGuiManaged* GetManagedGui() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnClose();
    void LayOut(bool vertical);
    bool IsDocked() const { return m_pDockBar && !IsFloating(); }

    bool m_vertical = false;
    bool m_wasFloating = false;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<CToolBarTabbedEx> m_inner;
    IGuiNotificationSink* m_sink = nullptr;
    MGuiManaged* m_gui = nullptr;
};

// The standard drag, except that a drop on the tab strip's bar returns the toolbar there.
class CDockContextEx : public CDockContext {
public:
    using CDockContext::CDockContext;
    void EndDrag() override;

    // The tab strip's bar at the screen point (the window there or an ancestor), if any.
    static class CToolbarTabbedDockContainer* TabbedContainerAt(CPoint point);

protected:
    void DrawFocusRect(bool removeRect = false) override;
};
