#pragma once
// The tabbed toolbar of the managed frame window, in a control bar of its own docked at the
// top: tabs can be dragged to another place on the strip or torn off into a bar of their
// own (a CToolbarExDockContainer) and dropped back; showing, hiding and asking for a toolbar
// by name reaches the torn-off bars too; the tab order and the current tab go back into the
// mode's records. A torn-off toolbar's record keeps its bar's id (0 in the strip).
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDockContext.h"
#include "ui/guiframework/toolbars/CToolBarTabbed.h"

class CToolbarExDockContainer;
class CToolbarTabbedDockContainer;
class MGuiProfileMode;
class MGuiProfileToolbar;

class CToolBarTabbedEx : public CToolBarTabbed {
public:
    static constexpr UINT kFirstSeparatedId = 10000;
    static constexpr UINT kScratchId = 59999;
    // Posted to itself with the bar's id: a bar dropped on the strip comes back once its
    // drag has ended.
    static constexpr UINT kReturnBarMessage = WM_APP + 0x164;

    CToolBarTabbedEx();
    ~CToolBarTabbedEx() override;

    // In a control bar of its own, made under the id in the frame.
    BOOL CreateDocked(CFrameWnd* frame, UINT id);
    CToolbarTabbedDockContainer* GetDockContainer() const { return m_container.get(); }
    void SetManagedGui(MGuiManaged* gui) { m_gui = gui; }
    MGuiManaged* GetManagedGui() const;

    void Separate(const std::wstring& name, UINT id) override { SeparateTab(name, id); }
    // The tab torn off into a bar of that id; null when there is no such tab or frame.
    CToolbarExDockContainer* SeparateTab(const std::wstring& name, UINT id);
    bool KeepsOwnLayout() override;
    bool StoreLayout() override;
    bool RemoveAll() override;
    void ShowTab(const std::wstring& name, bool show) override;
    bool IsTabVisible(const std::wstring& name) const override;
    void ReturnToStrip(CToolbarExDockContainer* bar);

    const std::vector<std::unique_ptr<CToolbarExDockContainer>>& GetSeparatedBars() const { return m_separated; }
    CToolbarExDockContainer* FindSeparatedBar(const std::wstring& name) const;
    // The lowest id from 10000 that no torn-off bar has.
    UINT NextSeparatedId() const;
    bool IsDraggingTab() const { return m_dragging; }
    const CDragFrame& GetDragFrame() const { return m_dragFrame; }
    bool AllowsTearOff() const { return m_tearOffAllowed; }
    // The bar it lives in (its dock container), or null.
    CControlBar* GetOwnBar() const;
    CFrameWnd* GetFrame() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(CPoint point);
    void OnLButtonUp(CPoint point);
    void OnContextMenu(CPoint screen);
    void EndTabDrag();
    // Over this toolbar or its parent window.
    bool IsOverStrip(CPoint screen) const;
    MGuiProfileMode* CurrentMode() const;
    MGuiProfileToolbar* FindRecord(const std::wstring& name, bool ignoreCase) const;
    void DestroyBar(CToolbarExDockContainer* bar);
    void RecalcOwnFrame();

private:
    std::unique_ptr<CToolbarTabbedDockContainer> m_container;
    MGuiManaged* m_gui = nullptr;
    bool m_dragging = false;
    std::wstring m_dragName;
    CDragFrame m_dragFrame;
    int m_dragWidth = 0;
    std::vector<std::unique_ptr<CToolbarExDockContainer>> m_separated;
};

// The tab strip's control bar: the tabbed toolbar fills it, and it drags like any bar when
// tearing off is allowed.
class CToolbarTabbedDockContainer : public CControlBar {
public:
    explicit CToolbarTabbedDockContainer(CToolBarTabbedEx& tabbed) : m_tabbed(tabbed) {}
    ~CToolbarTabbedDockContainer() override;

    BOOL Create(CFrameWnd* frame, UINT id);
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CToolBarTabbedEx& GetTabbedToolbar() const { return m_tabbed; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CToolBarTabbedEx& m_tabbed;
};
