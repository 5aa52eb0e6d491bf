#pragma once
// The toolbar host of the managed GUI: a fixed toolbar at the left (the toolbars without a
// name, group after group) and a strip of tabs beside it, the current tab's toolbar below.
// The first tab added is current; a hidden current tab gives way to the first visible one.
#include <memory>
#include <string>

#include "guicontrols/skin/CSkinner.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/TabContainer.h"

class CToolBarEx;
class MGuiProfileToolbar;

class CToolBarTabbed : public MGuiToolbarHost, public ISkinnable {
public:
    // The gripper band of a docked host without visible tabs.
    static constexpr int kGripper = 9;

    CToolBarTabbed();
    ~CToolBarTabbed() override;

    BOOL Create(CWnd* parent, UINT id);

    bool AddTab(const std::wstring& name, CToolBar& source, UINT groupId, int imageKind,
                const MGuiProfileToolbar* record) override;
    bool SetFixedBar(CToolBar& source, UINT groupId, int imageKind, const MGuiProfileToolbar* record) override;
    bool RemoveAll() override;
    bool RemoveTab(const std::wstring& name);
    bool RemoveFixedBar();
    // False when the tab is current already (or none results).
    bool SelectTab(const std::wstring& name) override;
    void ShowTab(const std::wstring& name, bool show) override;
    bool IsTabVisible(const std::wstring& name) const override;
    bool HasTab(const std::wstring& name) const { return m_tabs.FindTabIndex(name) >= 0; }
    size_t GetTabCount() const { return m_tabs.GetCount(); }
    // An empty name stands for the fixed toolbar.
    bool MakeAutoHide(const std::wstring& name, uint32_t first, uint32_t last);
    bool SetDropDown(const std::wstring& name, uint32_t command);
    bool RemoveItem(const std::wstring& name, uint32_t id);
    // The command's button in screen coordinates, the fixed toolbar asked first.
    bool GetCommandRect(uint32_t command, RECT& rect) const;

    void SetFixedBarShown(bool shown);
    bool IsFixedBarShown() const { return m_fixedShown; }
    CToolBarEx* GetFixedBar() const { return m_fixed.get(); }
    CToolBarEx* GetTabBar(const std::wstring& name) const;
    CToolBarEx* GetCurrentBar() const;
    const CTabContainer<CToolBarEx*>& GetTabs() const { return m_tabs; }
    void SetFloating(bool floating) { m_floating = floating; }
    void SetVertical(bool vertical) { m_vertical = vertical; }
    // Lays the bars and the strip out now (painting does it when something changed).
    void RecalcLayout();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SkinReloaded() override;
    void OnPaint();
    // Along the top of a vertical host, the left of a horizontal one.
    void PaintGripper(CDC& dc, const CRect& client) const;
    CToolBarEx* CreateBar(int imageKind, const MGuiProfileToolbar* record);
    CToolBarEx* BarFor(const std::wstring& name) const;
    void Changed();

    CTabContainer<CToolBarEx*> m_tabs;
    std::unique_ptr<CToolBarEx> m_fixed;
    bool m_fixedShown = true;
    bool m_layoutValid = false;
    bool m_floating = false;
    bool m_vertical = false;
    CRect m_fixedRect{0, 0, 0, 0};
    CRect m_currentRect{0, 0, 0, 0};
};
