#pragma once
// The docked assemblies page: the parts of the active data set with their assembly
// components as a tree, a caption naming the data set's machine, and two toolbars with the
// assembly commands. Selected rows are dragged onto other rows or the tree's background to
// move parts and components; the drag tracker lives only while a drag runs.
#include <map>
#include <memory>
#include <string>

#include "dyndialog/layout/GridLayout.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/controlkit/toolbars/ToolBarAutoDisabled.h"
#include "ui/controlkit/trees/CtrlReportTree.h"
#include "ui/guiframework/FrameRelays.h"
#include "ui/toolpages/assemblies/AssembliesController.h"

class CToolPageAssemblies;

// One drag of selected rows: the drag image over the desktop, the drop highlight on the row
// under the mouse while a drop there is allowed, and the drop on release.
class CAssemblyDragTracker {
public:
    static constexpr int kNoTarget = -2;
    static constexpr int kBackground = -1;

    explicit CAssemblyDragTracker(CToolPageAssemblies& page) : m_page(page) {}
    ~CAssemblyDragTracker();
    CAssemblyDragTracker(const CAssemblyDragTracker&) = delete;
    CAssemblyDragTracker& operator=(const CAssemblyDragTracker&) = delete;

    bool Begin(const NMLISTVIEW& record);
    // Points in the page's client coordinates.
    void Move(CPoint point);
    void SetHoverRow(int row);
    bool Drop(CPoint point);
    void End();

    bool IsDragging() const { return m_dragging; }
    bool IsReleasing() const { return m_releasing; }
    int GetHoverRow() const { return m_hoverRow; }

private:
    CToolPageAssemblies& m_page;
    std::unique_ptr<CImageList> m_image;
    bool m_dragging = false;
    int m_hoverRow = kNoTarget;
    std::shared_ptr<CAssemblyDragData> m_data;
    std::shared_ptr<CAssemblyDropTarget> m_target;
    bool m_releasing = false;
};

class CToolPageAssemblies : public CDockToolPage, public IAssembliesPageHost, public IUnitsListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Part.Assemblies";
    static constexpr UINT kTemplate = 1665;
    static constexpr UINT kTreeId = 1340;
    static constexpr UINT kCaptionId = 5637;
    static constexpr UINT kToolbarImages = 1667;
    static constexpr UINT kCmdCreate = 32970, kCmdUnload = 32964, kCmdExplode = 32965, kCmdMerge = 32966,
                          kCmdFlatten = 32967, kCmdCollapseAll = 32968, kCmdExpandAll = 32969, kCmdForward = 32894;
    // The main window's command the forward button runs and mirrors.
    static constexpr UINT kForwardedCommand = 38848;

    CToolPageAssemblies();
    ~CToolPageAssemblies() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnSize() override;
    using CDockToolPage::OnSize;
    void OnUpdateCmdUI() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // After the user unit changed.
    void OnUnitsChanged() override;

    // IAssembliesPageHost
    CtrlReportTree* GetTree() override { return m_tree.get(); }
    bool IsPageShown() const override;
    void SetCaption(const CString& text) override;

    CToolpageAssembliesController& GetController() { return *m_controller; }
    CToolBarCtrlAutoDisabled<CToolBarCtrl>& GetCommandBar() { return m_commands; }
    CToolBarCtrlAutoDisabled<CToolBarCtrl>& GetForwardBar() { return m_forward; }
    CAssemblyDragTracker* GetDragTracker() const { return m_tracker.get(); }
    const CString& GetCaptionText() const { return m_caption; }
    // The command's state in the toolbars' rules.
    bool IsCommandEnabled(UINT id) const;
    void RunCommand(UINT id);
    void CancelDrag();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateToolBars();
    void BuildLayout();
    bool IsForwardEnabled() const;
    void OnBeginDrag(const NMLISTVIEW& record);
    BOOL OnToolTipText(NMHDR* header);

    std::unique_ptr<CToolpageAssembliesController> m_controller;
    std::unique_ptr<CtrlReportTree> m_tree;
    std::unique_ptr<CGridLayout> m_layout;
    CToolBarCtrlAutoDisabled<CToolBarCtrl> m_commands;
    CToolBarCtrlAutoDisabled<CToolBarCtrl> m_forward;
    std::map<int, std::wstring> m_tooltips;
    std::unique_ptr<CAssemblyDragTracker> m_tracker;
    CString m_caption;
};
