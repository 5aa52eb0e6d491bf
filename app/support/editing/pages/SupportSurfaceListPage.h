#pragma once
// The docked page of the support surface list in the support module: the list of the first
// part's support surfaces, the current surface's number with the surface count, and the
// "SkipNone" check box. The frame reaches it through its support-list relay; the list's
// selection and the support's current surface follow each other.
#include <cstdint>
#include <memory>
#include <vector>

#include "support/editing/pages/SurfaceListCtrl.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/FrameRelays.h"

class MSupport;

class CToolPageSupportSurfaceList : public CDockToolPage, public ISupportSurfaceListPage {
public:
    static constexpr const wchar_t* kToolSheetId = L"Support.View.Toolsheet.SurfaceList";
    static constexpr UINT kTemplate = 948;
    static constexpr UINT kList = 1342, kNumber = 2531, kCount = 2894, kSkipNone = 5427;
    static constexpr int kMinHeight = 150;
    static constexpr int32_t kSupportModule = 1;
    // The context menu and its commands.
    static constexpr UINT kMenu = 953;
    static constexpr UINT kDeselectAll = 5183, kSelectAll = 5184, kInvert = 5185, kMerge = 5195,
                          kDeleteSelected = 38815, kRestoreOrder = 33883, kReverse = 33905, kRenumber = 33884;
    static constexpr int32_t kMergeKind = 136, kRenumberKind = 148;

    CToolPageSupportSurfaceList();
    ~CToolPageSupportSurfaceList() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    void OnSize() override;
    bool IsToolpageAvailable() const override;

    // The first part's support again; false without one. Unless `keepRows` the rows are
    // made again.
    bool Refresh(bool keepRows);
    // Rows made again, the support handed to the parameter pages, the selection synced.
    void Reload();
    void ShowCurrentNumber(int32_t number);
    int32_t GetCurrentNumber() const { return m_number; }
    void SyncSelection();
    std::vector<int32_t> CollectSelectedNumbers() const;
    CSurfaceListCtrl& List() { return m_list; }
    // A command of the context menu; false for another id.
    bool RunMenuCommand(UINT id);
    // The context menu at a screen point, unless Alt, Ctrl and Shift are all held.
    void ShowContextMenu(POINT screen);
    // The selected surfaces go into the current one, one undo step.
    bool MergeSelected();
    // The shown order becomes the surfaces' numbering, one undo step.
    bool RenumberAsShown();
    // The support shown while the first part still carries it.
    MSupport* ValidSupport();

    // ISupportSurfaceListPage
    void ReReadCurrentSupport() override { Reload(); }
    void SetCurrentItem(int32_t item) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // After the user changed the rows' selection: the views and the parameter pages.
    void AfterSelectionChange();
    void Layout();

    CSurfaceListCtrl m_list;
    MSupport* m_support = nullptr;
    int32_t m_number = 0;
};
