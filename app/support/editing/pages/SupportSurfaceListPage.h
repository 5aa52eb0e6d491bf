#pragma once
// The docked page of the support surface list in the support module: the list of the first
// part's support surfaces, the current surface's number with the surface count, and the
// "SkipNone" check box. The frame reaches it through its support-list relay; the list's
// selection and the support's current surface follow each other. A right click gives the
// context menu, a click on the list's last column title the column chooser.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/scene/core/Notifications.h"
#include "support/editing/pages/SurfaceListCtrl.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/FrameRelays.h"
#include "ui/toolpages/PageNotifications.h"

class MSupport;

class CToolPageSupportSurfaceList : public CDockToolPage, public ISupportSurfaceListPage, public MListener {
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
    static constexpr UINT kMarkTriangles = 38817;
    // The column chooser's items, by column bit position (the id column's always greyed).
    static constexpr UINT kColumnCommands[CSurfaceListCtrl::kColumnCount] = {
        38353, 38354, 38355, 38356, 38357, 38358, 38359, 38360, 38361, 38362, 38363, 41454, 41455};

    CToolPageSupportSurfaceList();
    ~CToolPageSupportSurfaceList() override;
    // The page the frame made, null before it or after it is gone.
    static CToolPageSupportSurfaceList* Instance();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    void OnSize() override;
    // Only the support module has it; there it is always usable.
    bool IsToolpageOffered() const override;
    bool IsToolpageAvailable() const override { return IsToolpageOffered(); }

    // The first part's support again; false without one. Unless `keepRows` the rows are
    // made again.
    bool Refresh(bool keepRows);
    // Rows made again, the support handed to the parameter pages, the selection synced.
    void Reload();
    void ShowCurrentNumber(int32_t number);
    // A typed surface number made current, as Enter in the number field does; false, the
    // previous number shown again, when it is no surface's or the current one's.
    bool ApplyNumber(int32_t number);
    void SetSkipNone(bool on);
    int32_t GetCurrentNumber() const { return m_number; }
    void SyncSelection();
    // Surface `number` (1-based) selected and current, or deselected; the current surface
    // cannot be deselected while no other is selected. The number field shows `number`.
    void SetSurfaceSelected(int32_t number, bool selected);
    std::vector<int32_t> CollectSelectedNumbers() const;
    CSurfaceListCtrl& List() { return m_list; }
    // The page's height kept in the profile (section kHeightSection, value "SizeCY"), read at
    // initialisation and held within 100 to 400 pixels; written back on every size change.
    static constexpr const wchar_t* kHeightSection = L"PartList\\SupportSurfaceList";
    int StoredHeight() const { return m_storedHeight; }
    // A command of the context menu; false for another id.
    bool RunMenuCommand(UINT id);
    // The context menu at a screen point, unless Alt, Ctrl and Shift are all held.
    void ShowContextMenu(POINT screen);
    // The column chooser at a screen point: every column's item checked while it is shown.
    void ShowColumnChooser(POINT screen);
    // The selected surfaces go into the current one, one undo step.
    bool MergeSelected();
    // Whether MergeSelected has anything to do: a current surface and another selected row.
    bool CanMergeSelected();
    // The selected surfaces' triangles marked on every selected part carrying this support;
    // the last of them becomes current. No undo step, as for any marking.
    bool MarkSelectedTriangles();
    // The shown order becomes the surfaces' numbering, one undo step.
    bool RenumberAsShown();
    // The support shown while the first part still carries it.
    MSupport* ValidSupport();

    // ISupportSurfaceListPage
    void ReReadCurrentSupport() override { Reload(); }
    void SetCurrentItem(int32_t item) override;
    // An undo may bring back another support than the one the rows show: they follow it at
    // once, not at the page's next command.
    void OnNotify(INotification* notification) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // After the user changed the rows' selection: the views and the parameter pages.
    void AfterSelectionChange();
    void Layout();

    CSurfaceListCtrl m_list;
    MSupport* m_support = nullptr;
    int32_t m_number = 0;
    int m_storedHeight = -1;
    PageNotifications m_notifications{*this};
};
