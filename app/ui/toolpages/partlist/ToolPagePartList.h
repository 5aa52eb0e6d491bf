#pragma once
// The docked part list page: the machine and part count of the active data set over the
// part list, and a row of action buttons (select all, invert, show all, hide the
// unselected). It listens to the database and the document so that the list always shows
// the active data set, and forwards a number of commands to the main window.
#include <functional>
#include <memory>

#include "dyndialog/layout/GridLayout.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/history/PartHistoryDialog.h"
#include "ui/toolpages/PageNotifications.h"
#include "ui/toolpages/partlist/PartList.h"

// The part history window on the first selected part of the active data set, or on the
// data set itself when no part is selected: the one window when it exists, else made here
// (modeless, over the main window) and kept by `holder`.
void ShowPartHistoryWindow(std::unique_ptr<CDlgPartHistory>& holder);

class CToolPagePartList : public CDockToolPage, public MListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.Part.List";
    // Controls of the page's template.
    static constexpr UINT kListId = 1340;
    static constexpr UINT kMachineText = 5637;
    static constexpr UINT kPartCountText = 5638;
    static constexpr UINT kSelectAllButton = 3684;
    static constexpr UINT kInvertButton = 3685;
    static constexpr UINT kHideUnselectedButton = 3686;
    static constexpr UINT kShowAllButton = 4196;
    static constexpr UINT kRandomColoursButton = 3687;
    // Commands.
    static constexpr UINT kCmdSelectAll = 38314;
    static constexpr UINT kCmdInvert = 38315;
    static constexpr UINT kCmdHideUnselected = 38316;
    static constexpr UINT kCmdRandomColours = 38317;
    static constexpr UINT kCmdShowAll = 38318;
    static constexpr UINT kCmdMainPartColumn = 38718;
    static constexpr UINT kCmdFullPaths = 38522;
    static constexpr UINT kCmdSecondListFlag = 38719;
    static constexpr UINT kCmdPartHistory = 38548;

    CToolPagePartList();
    ~CToolPagePartList() override;

    // Whether one of the modeless dialogs that lock the scene is open; the shell installs
    // the query (none: never).
    static void SetSceneLockingQuery(std::function<bool()> query);
    static bool IsSceneLockingDialogOpen();

    PartList* GetList() const { return m_list.get(); }
    const CString& GetMachineText() const { return m_machineText; }
    const CString& GetPartCountText() const { return m_partCountText; }
    CGridLayout* GetLayout() const { return m_layout.get(); }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnSize() override;
    using CDockToolPage::OnSize;
    void OnUpdateCmdUI() override;
    // Every mode but the support one has it; it is not usable while a scene-locking dialog
    // is open.
    bool IsToolpageOffered() const override;
    bool IsToolpageAvailable() const override;
    void OnNotify(INotification* notification) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    void UpdateHeaderTexts();
    void BuildLayout();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // True when the command is one of the page's; `enable`/`check` give its state.
    bool CommandState(UINT id, bool& enable, int& check) const;
    bool RunCommand(UINT id);
    int GetControlTextWidth(UINT id);
    void ShowPartHistory();
    void Unregister();

    std::unique_ptr<PartList> m_list;
    std::unique_ptr<CDlgPartHistory> m_history;
    std::unique_ptr<CGridLayout> m_layout;
    CImageList m_smallPictures;
    CString m_machineText;
    CString m_partCountText;
    PageNotifications m_notifications{*this};
};
