#pragma once
// The part list: a report list with one row per row of the part list controller, in the
// controller's order, and up to 24 columns chosen by its column set (one bit per column;
// columns stand in the order of their bits). Every cell is computed from the row's source.
// The list's own row selection (the highlight) is not the scene selection: it only picks
// the rows that menus, colour edits and the document's part-list commands act on. User
// interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guicontrols/menus/MPopupMenu.h"
#include "ui/toolpages/partlist/PartListController.h"
#include "ui/toolpages/partlist/ShadeMenuCtrlReport.h"

namespace CorvanCore {
class Database;
class Part;
} // namespace CorvanCore

class PartList : public MShadeMenuCtrlReport, public IPartListView {
public:
    // Row number, selected, visible, colour and name.
    static constexpr uint32_t kInitialColumns = 0x97;
    // Stored with the set so that the fixed columns always come back.
    static constexpr uint32_t kStoredFixedColumns = 0x96;
    // Memory-state commands (standard, compact, on disk) and the slice-stack entries.
    static constexpr UINT kCmdMemoryStandard = 38350;
    static constexpr UINT kCmdMemoryCompact = 38351;
    static constexpr UINT kCmdMemoryOnDisk = 38352;
    static constexpr UINT kCmdSliceStackHide = 38474;
    static constexpr UINT kCmdSliceStackShowSixth = 38840;
    static constexpr UINT kCmdSliceStackShowBox = 38841;
    // Document notifications the list posts.
    static constexpr int32_t kColoursChanged = 29;
    static constexpr int32_t kPartRenamed = 25;
    static constexpr int32_t kSliceStackVisibility = 36;

    // The shading column's menus and pictures: slice-stack rows get their own.
    class ShadingMenuProvider : public MCtrlReportColumn::IPopupMenuProvider {
    public:
        explicit ShadingMenuProvider(PartList& list);
        MPopupMenu* GetPopupMenu(int row) override;
        CImageList* GetRowImageList(int row) override;

    private:
        PartList& m_list;
        MPopupMenu m_sliceMenu;
        CImageList m_slicePictures;
    };

    // The full-path setting the program keeps (read by new lists).
    static bool GetDefaultShowFullPaths();
    static void SetDefaultShowFullPaths(bool on);

    explicit PartList(CorvanCore::Database* database);
    ~PartList() override;

    // After subclassing: attaches to the controller, builds menus, pictures and columns and
    // fills the rows. `smallPictures` supplies the check and colour pictures 6 to 9.
    void Initialise(CImageList* smallPictures);
    void BuildColumns();
    // Columns 0x1, 0x8, 0x40, 0x100 and 0x400 upwards; false for the others and for a
    // column already shown.
    bool ShowColumn(uint32_t bit);
    bool HideColumn(uint32_t bit);
    bool IsColumnShown(uint32_t bit) const { return (m_columnSet & bit) != 0; }
    uint32_t GetColumnSet() const { return m_columnSet; }
    // The bit of the header index, -1 when none; the header index of a bit, -1 when hidden.
    int ColumnBitAt(int headerIndex) const;
    int HeaderIndexOf(uint32_t bit) const;

    void ComputeCell(MCtrlReportCell& cell, int row, uint32_t bit);
    // The row's cells anew; true when they differ from the old ones.
    bool RecomputeRow(int row);
    // False when none of the columns is shown.
    bool RefreshColumns(int first, int last, uint32_t columns);
    // Hides the main-part column while the main data set is active, and brings it back
    // afterwards only when the list hid it itself.
    void UpdateDataSetColumns();
    void SetShowFullPaths(bool on);
    bool IsShowingFullPaths() const { return m_showFullPaths; }

    // The parts of the highlighted rows in row order; the number appended.
    int CollectSelectedParts(std::vector<CorvanCore::Part*>& parts) const;
    // 1 part, 2 imported slice stack, 0 other.
    int RowKind(int row) const;
    static int RowShadingImage(int kind, int mode, bool visible);
    static int ShadingModeFromImage(int kind, int picture);
    void StoreColumnSet() const;

    // IPartListView.
    uint32_t GetSortColumn() const override { return m_sortColumn; }
    void SetSortColumn(uint32_t column) override { m_sortColumn = column; }
    bool IsSortForward() const override { return m_sortForward; }
    void SetSortForward(bool forward) override { m_sortForward = forward; }
    void UpdateSortIndicator() override;
    bool IsInMouseClick() const override { return m_inMouseClick; }
    void SyncRows() override;
    void RefreshCells(int first, int last, uint32_t columns) override { RefreshColumns(first, last, columns); }
    void ApplyRowOrder(const std::vector<int>& newIndex) override;

    // Editing.
    void ApplyShading(int mode, bool visible) override;
    void ApplySliceStackShading(bool show, int mode);
    void SwitchSelectedMemoryState(int state);
    ShadingMenuProvider* GetShadingMenuProvider();
    MPopupMenu& GetMemoryStateMenu() { return m_memoryMenu; }
    // The tool tip text of the last mouse move: the whole text of a cut-off cell.
    const std::wstring& GetCellToolTipText() const { return m_tipText; }
    // Single-line width of the text in the list's font is below the width.
    bool TextFitsWidth(const wchar_t* text, int width) const;
    // How far the column lies outside the visible area, 0 when it is all in view.
    int ColumnScrollOffset(int headerIndex) const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCellChanging(NMHDR* header, LRESULT* result);
    BOOL OnCellChanged(NMHDR* header, LRESULT* result);
    BOOL OnCellDoubleClick(NMHDR* header, LRESULT* result);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    struct Column;
    static const Column* FindColumn(uint32_t bit);
    void InsertColumnAt(const Column& column);
    const PartListController::Row* RowAt(int row) const;
    // Unless Ctrl or Shift is held, the clicked row becomes the selection mark and, when
    // not highlighted yet, the only highlighted row.
    void SelectClickedRow(int row);
    bool EditColour(int row);
    // Hiding, or showing in the mode, the highlighted rows (hiding needs two rows at least);
    // true when a row changed.
    bool ShadeSelectedRows(int mode, bool visible, bool sliceStacksOnly);
    void Detach();

    PartListController* m_controller;
    uint32_t m_columnSet = 0;
    bool m_mainPartAutoHidden = false;
    bool m_showFullPaths;
    bool m_applyingRowOrder = false;
    bool m_inMouseClick = false;
    bool m_syncing = false;
    MPopupMenu m_memoryMenu;
    CImageList m_memoryPictures;
    CImageList m_statePictures;
    uint32_t m_sortColumn = PartListColumn::kName;
    bool m_sortForward = false;
    int m_lastDataSetState = -1;
    std::unique_ptr<ShadingMenuProvider> m_menuProvider;
    CToolTipCtrl m_cellTip;
    bool m_tipRegistered = false;
    int m_tipRow = -1;
    int m_tipColumn = -1;
    std::wstring m_tipText;
};
