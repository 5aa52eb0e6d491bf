#pragma once
// The list of a part's shells on the noise and shells pages. Rows are virtual: the shells
// live in the mesh's shell manager, and a row is selected exactly when its shell's
// selected flag is set. Selecting a row marks the shell, a click in the first column shows
// or hides it, a click in the third zooms the view to it. The sort order is one for the
// whole program, so an order chosen on one page holds on the other and at the next opening.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "guicontrols/lists/CListCtrlPaint.h"
#include "ui/shells/ShellListColumns.h"

class MMShell;
class MStlBase;
class MStlShellManager;
namespace CorvanCore {
class Part;
}

namespace Corvan::Fix {

class ShellListControl : public CListCtrlForGradient {
public:
    static constexpr UINT kControlId = 1100;
    // The column that zooms; it has no sort key.
    static constexpr int kZoomColumn = 2;

    // The part whose shells the list shows, asked at every refresh; null for none.
    using PartSource = std::function<CorvanCore::Part*()>;
    // Zooms the active view to a box (minimum x, y, z, maximum x, y, z) in integer units.
    using ZoomHandler = std::function<void(const std::array<int32_t, 6>&)>;

    ShellListControl() = default;
    ~ShellListControl() override = default;

    // The order every shell list shares; tests put it back to its start.
    static ShellListOrder& Order();
    static void ResetOrder() { Order() = ShellListOrder{}; }
    static int ColumnKey(int column);

    bool CreateShellList(CWnd* page, PartSource part);
    // A row: the highlight strip in the colour of marked triangles up to the client's right
    // edge, the visibility picture, the closed icon, the zoom picture and the texts.
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void SetZoomHandler(ZoomHandler zoom) { m_zoom = std::move(zoom); }

    void RefreshShells();
    void SortShells();
    int SyncSelectionFromShells();
    void SelectAllShells();
    void InvertShellSelection();
    void ApplyShowSelectedOnly();
    int CollectSelectedShellIndices(std::vector<uint32_t>& indices);
    void MarkSelectedShells();
    // What a header click does: the zoom column does nothing, the sort column flips its
    // direction, another column becomes the sort column with the flag set.
    void ClickColumn(int column);

    void SetShowSelectedOnly(bool on) { m_showSelectedOnly = on; }
    bool GetShowSelectedOnly() const { return m_showSelectedOnly; }
    const std::vector<MMShell*>& Rows() const { return m_rows; }

protected:
    BOOL OnGetDispInfo(NMHDR* header, LRESULT* result);
    BOOL OnStateChanged(NMHDR* header, LRESULT* result);
    BOOL OnRangeChanged(NMHDR* header, LRESULT* result);
    BOOL OnColumnClick(NMHDR* header, LRESULT* result);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnDestroy();
    // The highlight strips reach the client's right edge, past the last column: a paint
    // that touches a row repaints that part of the strip too.
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // A row's selection turned on or off by the user.
    void ApplyRowSelection(MMShell* shell, bool selected);
    // The mesh's marks into the part's marking, then every view redrawn.
    void PublishMarks();
    void RebuildUnitTitles();
    void ZoomToShell(MMShell* shell);

    // False when the manager has made its shells anew since the rows were taken: the rows'
    // shells are gone then, and the list must be refreshed before it touches them.
    bool RowsCurrent() const;

    PartSource m_part;
    ZoomHandler m_zoom;
    CImageList m_visibilityImages;
    CImageList m_zoomImages;
    HICON m_closedIcon = nullptr;
    HICON m_openIcon = nullptr;
    CorvanCore::Part* m_currentPart = nullptr;
    MStlBase* m_mesh = nullptr;
    MStlShellManager* m_manager = nullptr;
    std::vector<MMShell*> m_rows;
    uint64_t m_generation = 0;
    bool m_updating = false;
    bool m_showSelectedOnly = false;
};

// What the pages with a shell list do with its selection. The selected rows' shells deleted
// from the part as one undoable step; an empty selection reaches the document as an empty
// list, which removes nothing. Nothing happens without shells.
void DeleteSelectedShells(CorvanCore::Part* part, ShellListControl& list);
// The selected shells shown, marked and moved into a new part; false without shells.
bool MoveSelectedShellsToNewPart(CorvanCore::Part* part, ShellListControl& list);
// Only the selected shells shown, or every shell's own state again, in every view.
void ShowSelectedShellsOnly(ShellListControl& list, bool on);

// The one-column list of fix-profile names: only the arrow keys move the selection, and a
// click below the rows keeps it.
class ProfileListControl : public CListCtrlForGradient {
public:
    static constexpr UINT kControlId = 1250;
    bool CreateProfileList(CWnd* page);
    // A row: the name, its highlight strip as wide as the name's column.
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace Corvan::Fix
