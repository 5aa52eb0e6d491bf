#pragma once
// A frame with the managed GUI's own tabbed toolbar docked at its top: tabs "One", "Two" and
// "Three" of one command each, so that drags can tear them off, move them and return them.
// Shared by the headless tests and the screen test.
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CDocView.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"
#include "ui/guiframework/toolbars/CToolBarEx.h"
#include "ui/guiframework/toolbars/CToolBarTabbedEx.h"
#include "ui/guiframework/toolbars/CToolbarExDockContainer.h"

namespace guiframeworktest {

class TearOffFrame : public CFrameWnd, public MGuiManagedWnd {
public:
    TearOffFrame() : MGuiManagedWnd(this) {}
    void PostNcDestroy() override {}
    bool ControlBarExists(uint32_t id) const override { return GetControlBar(id) != nullptr; }
};

// Where a press drags the bar (screen): the gripper of a docked bar, the room right of a
// floating bar's buttons.
inline CPoint GripOf(CToolbarExDockContainer& bar)
{
    CRect r;
    bar.GetWindowRect(&r);
    return bar.IsFloating() ? CPoint(r.right - 3, r.top + r.Height() / 2) : CPoint(r.left + 3, r.top + 3);
}

class TearOffScene {
public:
    // The frame at the rectangle (screen), shown.
    bool Make(const CRect& place, const std::vector<const wchar_t*>& tabs = {L"One", L"Two", L"Three"})
    {
        if (!frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, place))
            return false;
        scope.Controller().Init(&frame, nullptr, nullptr);
        scope.Controller().AddRegistrar(new TestRegistrar(nullptr, {{1, L"A"}, {2, L"B"}, {3, L"C"}}));
        scope.Controller().Build();
        frame.Init(false, true, false);
        MGuiProfileMode* mode = new MGuiProfileMode(L"");
        frame.GetProfile()->AddMode(mode);
        const wchar_t* commands[] = {L"A", L"B", L"C"};
        for (size_t i = 0; i < tabs.size(); ++i)
            mode->GetOrCreateToolbar(std::wstring(L"T.") + tabs[i], tabs[i])->AddCommand(commands[i % 3]);
        // The sides a main frame offers its bars.
        frame.EnableDocking(CBRS_ALIGN_ANY);
        frame.DockToolbarHost();
        frame.Rebuild();
        frame.RecalcLayout();
        tabbed = dynamic_cast<CToolBarTabbedEx*>(frame.GetToolbarHost());
        if (tabbed)
            tabbed->RecalcLayout();
        return tabbed != nullptr;
    }
    ~TearOffScene()
    {
        if (frame.IsInitialised())
            frame.Shutdown(true);
        frame.DestroyWindow();
    }
    MGuiProfileMode* Mode() const { return frame.GetProfile()->FindMode(L""); }
    MGuiProfileToolbar* Record(const std::wstring& name) const
    {
        for (const auto& record : Mode()->m_toolbars)
            if (record->GetCaption() == name)
                return record.get();
        return nullptr;
    }
    // The middle of the tab's header, in screen coordinates.
    CPoint TabCentre(const std::wstring& name, int dx = 0) const
    {
        tabbed->RecalcLayout();
        const RECT r = tabbed->GetTabs().GetEntry(size_t(tabbed->GetTabs().FindTabIndex(name))).rect;
        CPoint at((r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2);
        tabbed->ClientToScreen(&at);
        return at;
    }
    std::wstring TabOrder() const
    {
        std::wstring order;
        for (size_t i = 0; i < tabbed->GetTabs().GetCount(); ++i)
            order += (i ? L" " : L"") + tabbed->GetTabs().GetEntry(i).key;
        return order;
    }
    std::wstring Current() const
    {
        const int current = tabbed->GetTabs().GetActive();
        return current < 0 ? L"(none)" : tabbed->GetTabs().GetEntry(size_t(current)).key;
    }
    std::vector<UINT> BarIds() const
    {
        std::vector<UINT> ids;
        for (const auto& bar : tabbed->GetSeparatedBars())
            ids.push_back(UINT(bar->GetDlgCtrlID()));
        return ids;
    }
    // A point of the frame's client area well below the strip, in screen coordinates.
    CPoint InClient(int x, int y) const
    {
        CPoint at(x, y);
        frame.ClientToScreen(&at);
        return at;
    }

    ControllerScope scope;
    TearOffFrame frame;
    CToolBarTabbedEx* tabbed = nullptr;
};

} // namespace guiframeworktest
