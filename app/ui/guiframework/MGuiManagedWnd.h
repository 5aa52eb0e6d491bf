#pragma once
// The managed GUI bound to a frame window: the frame's docking layout captured into the
// current mode and restored from it, the requests a default layout leaves (bars docked
// beside others, bars floated at a place) carried out, the managed menu bar installed as
// the frame's menu, and the current mode taken from the mode stack. A frame class inherits
// it beside CFrameWnd and answers which control bars exist.
//
// A dock state is used only when every bar it names exists: one that names a missing bar
// is neither stored nor applied, and the frame keeps its layout.
#include <cstdint>
#include <string>

#include "platform/mfc/CControlBar.h"
#include "ui/guiframework/MGuiManaged.h"

class MGuiManagedWnd : public MGuiManaged {
public:
    static constexpr const wchar_t* kDefaultPlaceRequest = L"PlaceFloatingControlBarToDefaultPosition";

    explicit MGuiManagedWnd(CFrameWnd* frame = nullptr) : MGuiManaged(frame) {}

    // The tabbed toolbar the frame hosts, its window made a child of the frame under the
    // toolbar id, with the registry, the frame as command target and the tear-off choice.
    MGuiToolbarHost* CreateToolbarHost() override;
    // The base's menu, remembered as the Toolbars menu.
    CMenu* BuildToolbarsMenu(CMenu* parent) override;
    bool ApplyDockState(MGuiProfileDockState* state) override;
    void StoreDockState() override;
    // The base's build, then the frame's layout.
    void Rebuild() override;
    std::wstring GetCurrentModeName() const override { return GetCurrentMode(); }

    // Called with a captured state before it is stored.
    virtual void AdjustDockState(MGuiProfileDockState&) {}
    virtual void RestoreBarNeighbours(MGuiProfileDockState& state);
    // The neighbour docked in the bar's row, just after it.
    virtual void DockBarBeside(CControlBar* bar, CControlBar* neighbour);
    virtual void RestoreFloatingBars(MGuiProfileDockState& state);
    // Nothing without a toolbar host in the frame.
    virtual void DockToolbarHost();
    virtual void InstallMenuBar();
    virtual bool AllowsTearOff() const { return true; }
    virtual CFrameWnd* GetFrame() const;
    // Whether the frame has the bar (or can make it); none here.
    virtual bool ControlBarExists(uint32_t) const { return false; }
    virtual CMenu* GetToolbarsMenu() const { return m_toolbarsMenu; }
    // The tabbed toolbar a frame that manages toolbars hosts (the caller owns it).
    virtual MGuiToolbarHost* CreateTabbedToolbar();

    // Every bar a docked entry names, and every bar its rows name, exists.
    bool IsDockStateUsable(const CDockState& state) const;

private:
    CMenu* m_toolbarsMenu = nullptr;
};
