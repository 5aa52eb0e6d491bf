/*
 * Runs two owner-drawn list views: a virtual one whose rows point at a mesh's shells, and a plain
 * one-column list of names. In the shell list, selection and shell marks mirror each other.
 * Selection changes arriving as notifications are written to the shells, while marks changed by
 * the program are written back to the rows with m_updating set, so that they do not return as user
 * input. The row pointers hold for one generation of the shell manager, so methods compare
 * generations and then either refresh or leave before touching them. Both lists share one row
 * painter, which takes its colours, pictures and texts from a RowLook.
 */
#include "ui/fix/ShellListControl.h"

#include <algorithm>
#include <functional>
#include <climits>
#include <cmath>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Sizing.h"
#include "ui/fix/UserPoints.h"

namespace Corvan::Fix {

namespace {

// The title is a string resource number, where 0 stands for an empty title; the width is in
// pixels.
struct ShellColumn {
    uint32_t title;
    int width;
};
// Column 2 is the zoom column; 4 and 5 get the unit in their titles.
constexpr ShellColumn kShellColumns[6] = {{34381, 25}, {36389, 45}, {0, 45}, {36437, 60}, {34599, 95}, {34382, 95}};

constexpr UINT kVisibilityBitmap = 1254, kZoomBitmap = 2113, kClosedIcon = 527, kOpenIcon = 528;
constexpr COLORREF kImageMask = RGB(192, 192, 192);
// DT_NOCLIP leaves the clipping to the clip region that the row painter sets for each cell.
// DT_NOPREFIX keeps an ampersand in a text as it is.
constexpr UINT kRowTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP;

// What a list adds to the rows both fix lists draw alike.
struct RowLook {
    COLORREF highlight;
    COLORREF highlightText;
    // The strip runs to the client's right edge instead of the first column's.
    bool stripToClientEdge;
    // Draws a column's pictures; the column's text follows unless it answers false.
    std::function<bool(HDC, int column, const CRect& cell, bool highlighted)> pictures;
    std::function<std::wstring(int column)> text;
};

// Paints the strip first, then each column inside its own clip region, then the focus rectangle.
// The device context is handed back as it came, because the outer save level covers the colours
// and the background mode.
void DrawFixListRow(CListCtrl& list, const DRAWITEMSTRUCT& dis, const RowLook& look)
{
    const int row = int(dis.itemID);
    if (row < 0 || !dis.hDC)
        return;
    const HDC dc = dis.hDC;
    const int saved = SaveDC(dc);
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    const bool focused = ::GetFocus() == list.m_hWnd;
    // Without the keyboard focus a selected row keeps its highlight only if the list has
    // LVS_SHOWSELALWAYS, the same rule that the standard control follows.
    const bool highlighted = selected && (focused || (list.GetStyle() & LVS_SHOWSELALWAYS));
    CRect bounds(dis.rcItem), label;
    list.GetItemRect(row, &label, LVIR_LABEL);
    SIZE blank{};
    GetTextExtentPoint32W(dc, L" ", 1, &blank);
    // The text margin is two blanks wide. With a blank of 4 pixels m is 8: the first column is
    // inset by 4 on the left and 8 on the right, the others by 8 on both sides.
    const int m = 2 * blank.cx;

    CRect strip(label.left, bounds.top, label.right, bounds.bottom);
    if (look.stripToClientEdge) {
        CRect client;
        list.GetClientRect(&client);
        strip.right = std::max(strip.right, client.right);
    }
    const COLORREF back = highlighted ? look.highlight : GetSysColor(COLOR_WINDOW);
    SetBkColor(dc, back);
    SetTextColor(dc, highlighted ? look.highlightText : GetSysColor(COLOR_WINDOWTEXT));
    const HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &strip, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);

    // At least one column is drawn, even when the list has no header to count them.
    const int columns = std::max(1, list.GetHeaderCtrl() ? list.GetHeaderCtrl()->GetItemCount() : 1);
    int left = bounds.left;
    for (int c = 0; c < columns; ++c) {
        const int width = list.GetColumnWidth(c);
        CRect cell(left, bounds.top, left + width, bounds.bottom);
        left += width;
        // The first cell uses the label rectangle, the same one the strip starts from, so its
        // contents stay on the strip.
        if (c == 0)
            cell = CRect(label.left, bounds.top, label.right, bounds.bottom);
        // IntersectClipRect can only shrink the region. Without a save and restore around each
        // cell, the second cell would be cut by the first and nothing of it would show. The last
        // column may draw up to the strip's right edge.
        SaveDC(dc);
        IntersectClipRect(dc, cell.left, cell.top, c + 1 == columns ? std::max(cell.right, strip.right) : cell.right,
                          cell.bottom);
        if (!look.pictures || look.pictures(dc, c, cell, highlighted)) {
            std::wstring text = look.text ? look.text(c) : std::wstring();
            if (!text.empty()) {
                LVCOLUMNW column{};
                column.mask = LVCF_FMT;
                // An owner-drawn list gets no alignment from the control, so it is read back from
                // the column and turned into the matching DrawText flag.
                list.GetColumn(c, &column);
                CRect inside = cell;
                UINT format = kRowTextFormat;
                if (c == 0) {
                    inside.left += m / 2;
                    inside.right -= m;
                } else {
                    inside.DeflateRect(m, 0);
                    const int align = column.fmt & LVCFMT_JUSTIFYMASK;
                    format |= align == LVCFMT_RIGHT ? DT_RIGHT : align == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
                }
                DrawTextW(dc, text.c_str(), int(text.size()), &inside, format);
            }
        }
        RestoreDC(dc, -1);
    }
    if ((dis.itemState & ODS_FOCUS) && focused)
        DrawFocusRect(dc, &strip);
    RestoreDC(dc, saved);
}

// A 16-pixel picture centred in the cell's width, at its top.
void DrawCentred(CImageList& images, HDC dc, int index, const CRect& cell, bool highlighted)
{
    // Half of the spare width goes to the left: in a cell of 45 pixels the picture starts (45 -
    // 16) / 2 = 14 pixels in. Images that failed to load are skipped.
    if (images.GetSafeHandle())
        ImageList_Draw(images, index, dc, cell.left + (cell.Width() - 16) / 2, cell.top,
                       ILD_TRANSPARENT | (highlighted ? ILD_BLEND50 : 0));
}

} // namespace

ShellListOrder& ShellListControl::Order()
{
    static ShellListOrder order;
    return order;
}

// Gives each sortable column one bit and closes the gap the zoom column leaves: columns 0, 1, 3, 4
// and 5 become 1, 2, 4, 8 and 16. Zero means that the column has no key, and ClickColumn relies on
// that to ignore it.
int ShellListControl::ColumnKey(int column)
{
    if (column < 0 || column > 5 || column == kZoomColumn)
        return 0;
    return 1 << (column < kZoomColumn ? column : column - 1);
}

BEGIN_MESSAGE_MAP(ShellListControl, CListCtrlForGradient)
ON_NOTIFY_REFLECT_EX(LVN_GETDISPINFOW, OnGetDispInfo)
ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, OnStateChanged)
ON_NOTIFY_REFLECT_EX(LVN_ODSTATECHANGED, OnRangeChanged)
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, OnColumnClick)
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

bool ShellListControl::CreateShellList(CWnd* page, PartSource part)
{
    m_part = std::move(part);
    // LVS_OWNERDATA makes the control hold only a row count and selection states. Texts are asked
    // for through LVN_GETDISPINFO, and SetItemCount has to follow each change of the rows.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LVS_REPORT | LVS_SHOWSELALWAYS |
                        LVS_OWNERDRAWFIXED | LVS_OWNERDATA;
    if (!CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, style, CRect(0, 0, 0, 0), page, kControlId))
        return false;
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 6; ++i) {
        const std::wstring title = kShellColumns[i].title ? LoadResourceText(kShellColumns[i].title) : std::wstring();
        InsertColumn(i, title.c_str(), LVCFMT_LEFT, kShellColumns[i].width);
    }
    // Without the pictures the rows still draw their texts.
    m_visibilityImages.Create(kVisibilityBitmap, 16, 0, kImageMask);
    m_zoomImages.Create(kZoomBitmap, 16, 0, kImageMask);
    m_closedIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kClosedIcon));
    m_openIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kOpenIcon));
    return true;
}

void ShellListControl::RebuildUnitTitles()
{
    // Column 4 gets the squared unit and column 5 the cubed one: with the abbreviation mm the
    // titles end in (mm²) and (mm³). The unit is read again at each refresh, so a changed unit
    // shows up then.
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    const wchar_t* powers[2] = {L"\u00B2", L"\u00B3"};
    for (int i = 0; i < 2; ++i) {
        std::wstring title = LoadResourceText(kShellColumns[4 + i].title) + L" (" + unit + powers[i] + L")";
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = title.data();
        SetColumn(4 + i, &column);
    }
}

void ShellListControl::RefreshShells()
{
    // Part, mesh and manager are looked up anew each time, and a null at one step makes the
    // following ones null too.
    m_currentPart = m_part ? m_part() : nullptr;
    m_mesh = m_currentPart ? m_currentPart->GetStl() : nullptr;
    m_manager = m_mesh ? MStlShellManager::Get(m_mesh) : nullptr;
    // Titles first: a column's new title would take the sort arrow off its header.
    RebuildUnitTitles();
    if (m_manager) {
        MStlShellManager::GetShells(m_rows, m_manager);
        // Has to be stored before the selection is synchronised. SyncSelectionFromShells calls
        // back here when the generations differ, so with an old number the two would keep calling
        // each other.
        m_generation = m_manager->GetGeneration();
        SortShells();
        SyncSelectionFromShells();
    } else {
        m_rows.clear();
        SetItemCount(0);
    }
}

bool ShellListControl::RowsCurrent() const
{
    // Having no manager counts as current, so callers that need shells must test m_manager as
    // well.
    return !m_manager || m_manager->GetGeneration() == m_generation;
}

// Reorders the rows but not the control's selection, which belongs to row numbers. Callers follow
// it with SyncSelectionFromShells, or the highlight would stay on rows that now hold other shells.
void ShellListControl::SortShells()
{
    const ShellListOrder& order = Order();
    SortShellRows(m_rows, order);
    if (CHeaderCtrl* header = GetHeaderCtrl()) {
        for (int i = 0; i < 6; ++i) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            header->GetItem(i, &item);
            // Both arrow bits are cleared on every column first, so an arrow from the former sort
            // column does not remain. A set flag shows the down arrow.
            item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
            if (ColumnKey(i) == order.column)
                item.fmt |= order.flag ? HDF_SORTDOWN : HDF_SORTUP;
            header->SetItem(i, &item);
        }
    }
    SetItemCount(int(m_rows.size()));
}

int ShellListControl::SyncSelectionFromShells()
{
    if (!m_manager)
        return 0;
    if (!RowsCurrent()) {
        // The refresh ends in this method again with current rows, so the work is already done
        // when it returns.
        RefreshShells();
        return int(m_rows.size());
    }
    // SetItemState sends its change notifications before it returns. While the guard is set the
    // handlers ignore them; otherwise each row would be taken for a user's choice and redraw every
    // view. The former value is put back rather than false, so an outer guard stays in force.
    const bool was = m_updating;
    m_updating = true;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        MMShell* shell = m_rows[i];
        SetItemState(int(i), shell->IsMarked() ? LVIS_SELECTED : 0, LVIS_SELECTED);
        // This only hides unmarked shells. A marked shell that is hidden stays hidden here, so
        // callers that want it shown set that themselves.
        if (m_showSelectedOnly && !shell->IsMarked())
            shell->SetVisible(false);
    }
    m_updating = was;
    PublishMarks();
    return int(m_rows.size());
}

void ShellListControl::PublishMarks()
{
    // The shells' marks live in the mesh's marking, and the part keeps one of its own that has to
    // follow. The views are redrawn even when there is nothing to copy.
    if (m_currentPart && m_mesh && m_currentPart->GetMarking())
        m_currentPart->GetMarking()->CopyMarksFrom(m_mesh->GetMarking());
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

void ShellListControl::SelectAllShells()
{
    if (!RowsCurrent())
        RefreshShells();
    if (!m_manager || m_rows.empty())
        return;
    // Only the shells are changed here; the synchronising call below turns their marks into
    // selected rows and publishes them.
    for (MMShell* shell : m_rows) {
        shell->SetVisible(true);
        shell->SetMarked(true);
    }
    SyncSelectionFromShells();
}

void ShellListControl::InvertShellSelection()
{
    if (!RowsCurrent())
        RefreshShells();
    if (!m_manager)
        return;
    for (MMShell* shell : m_rows)
        shell->SetMarked(!shell->IsMarked());
    SyncSelectionFromShells();
}

void ShellListControl::ApplyShowSelectedOnly()
{
    if (!RowsCurrent())
        RefreshShells();
    // With the mode off no shell's visibility is touched.
    if (!m_showSelectedOnly || !m_manager)
        return;
    for (MMShell* shell : m_rows)
        shell->SetVisible(shell->IsMarked());
    // The count is the same as before; setting it makes the control repaint its rows, whose
    // visibility pictures may have changed.
    SetItemCount(int(m_rows.size()));
}

// Appends to the list without clearing it. The result counts selected rows, not appended indices:
// with three rows selected, one of them a shell whose count is 0, it returns 3 and appends two.
int ShellListControl::CollectSelectedShellIndices(std::vector<uint32_t>& indices)
{
    // Rows of shells made anew would name the wrong shells: nothing is collected then.
    if (!RowsCurrent())
        return 0;
    int selected = 0;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) {
        ++selected;
        if (size_t(row) < m_rows.size() && m_rows[size_t(row)]->GetCount() > 0)
            indices.push_back(m_rows[size_t(row)]->GetIndex());
    }
    return selected;
}

void ShellListControl::MarkSelectedShells()
{
    if (!RowsCurrent())
        RefreshShells();
    if (!m_manager || !m_mesh)
        return;
    if (m_currentPart && m_currentPart->GetMarking())
        CopyMarks(*m_currentPart->GetMarking(), m_mesh->GetMarking());
    // Goes by the shells' own marks, not by the control's selected rows. Hidden marked shells are
    // made visible on the way.
    for (MMShell* shell : m_rows)
        if (shell->IsMarked()) {
            if (!shell->IsVisible())
                shell->SetVisible(true);
            shell->SetMarked(true);
        }
    PublishMarks();
}

void ShellListControl::ClickColumn(int column)
{
    if (!RowsCurrent())
        RefreshShells();
    const int key = ColumnKey(column);
    if (!key)
        return;
    // A first click on column 4 sets the order to {8, true}, and a second one flips the flag to
    // false. The order is the static one, so the change also holds for other shell lists once they
    // sort again.
    ShellListOrder& order = Order();
    if (order.column == key)
        order.flag = !order.flag;
    else
        order = {key, true};
    SortShells();
    SyncSelectionFromShells();
}

// Visibility follows the selection only in the selected-only mode; otherwise just the mark
// changes. Publishing is left to the caller, so a range of rows costs one redraw instead of one
// for each row.
void ShellListControl::ApplyRowSelection(MMShell* shell, bool selected)
{
    if (selected) {
        if (m_showSelectedOnly)
            shell->SetVisible(true);
        shell->SetMarked(true);
    } else {
        shell->SetMarked(false);
        if (m_showSelectedOnly)
            shell->SetVisible(false);
    }
}

// Fills the control's own buffer with a cell's text. Returning FALSE from a reflected handler lets
// the notification go on to the parent window, which holds for the other handlers here too.
BOOL ShellListControl::OnGetDispInfo(NMHDR* header, LRESULT* /*result*/)
{
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    LVITEMW& item = info->item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return FALSE;
    // An empty string is stored first, so outdated rows and the picture columns 0 to 2 answer with
    // no text rather than with what the buffer held.
    item.pszText[0] = 0;
    if (!RowsCurrent() || item.iItem < 0 || size_t(item.iItem) >= m_rows.size() || item.iSubItem < 3 ||
        item.iSubItem > 5)
        return FALSE;
    const std::wstring text = ShellColumnText(m_rows[size_t(item.iItem)], ColumnKey(item.iSubItem));
    // One place is kept for the terminator: with cchTextMax at 5, the text 123.45 is cut to its
    // first four characters.
    const size_t n = std::min(text.size(), size_t(item.cchTextMax - 1));
    std::copy_n(text.data(), n, item.pszText);
    item.pszText[n] = 0;
    return FALSE;
}

BOOL ShellListControl::OnStateChanged(NMHDR* header, LRESULT* /*result*/)
{
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if (m_updating || (change->uOldState == 0 && change->uNewState == 0) || !m_manager || !RowsCurrent())
        return FALSE;
    const bool was = (change->uOldState & LVIS_SELECTED) != 0;
    const bool now = (change->uNewState & LVIS_SELECTED) != 0;
    // Changes of the focus alone also arrive here and end at this test, since the selected bit is
    // the same before and after.
    if (was == now)
        return FALSE;
    // A virtual list reports a change to all its rows at once with item -1. A plain click usually
    // sends such a deselection first and then the selection of the clicked row. In the
    // selected-only mode this hides every shell, and ApplyRowSelection then shows the clicked one
    // again.
    if (change->iItem < 0) {
        for (MMShell* shell : m_rows)
            shell->SetMarked(now);
        if (!now)
            ApplyShowSelectedOnly();
    } else if (size_t(change->iItem) < m_rows.size()) {
        ApplyRowSelection(m_rows[size_t(change->iItem)], now);
    }
    PublishMarks();
    return FALSE;
}

BOOL ShellListControl::OnRangeChanged(NMHDR* header, LRESULT* /*result*/)
{
    const auto* change = reinterpret_cast<const NMLVODSTATECHANGE*>(header);
    if (m_updating || !m_manager || !RowsCurrent())
        return FALSE;
    const bool now = (change->uNewState & LVIS_SELECTED) != 0;
    // Both ends belong to the range: from 2 to 5 is four rows. It is clamped to the rows that
    // exist.
    for (int row = std::max(0, change->iFrom); row <= change->iTo && size_t(row) < m_rows.size(); ++row)
        ApplyRowSelection(m_rows[size_t(row)], now);
    PublishMarks();
    return FALSE;
}

BOOL ShellListControl::OnColumnClick(NMHDR* header, LRESULT* /*result*/)
{
    ClickColumn(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
    return FALSE;
}

void ShellListControl::OnLButtonDown(UINT flags, CPoint point)
{
    // Refreshed before the hit test, so that the row number found refers to the rows now in the
    // list.
    if (!RowsCurrent())
        RefreshShells();
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = SubItemHitTest(&hit);
    // Clicks outside the rows get the control's normal handling, for instance clearing the
    // selection.
    if (row < 0 || size_t(row) >= m_rows.size() || !m_manager) {
        CListCtrlForGradient::OnLButtonDown(flags, point);
        return;
    }
    MMShell* clicked = m_rows[size_t(row)];
    // A click on the visibility picture does not reach the base class, so it leaves the selection
    // alone.
    if (hit.iSubItem == 0) {
        const bool visible = !clicked->IsVisible();
        std::vector<uint32_t> chosen;
        // On a selected row the click acts on the whole selection, and every chosen shell takes
        // the clicked one's new state. With one visible and one hidden shell selected, a click on
        // the visible one hides both instead of swapping them.
        if (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
            for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED))
                if (size_t(r) < m_rows.size())
                    chosen.push_back(m_rows[size_t(r)]->GetIndex());
        } else {
            chosen.push_back(clicked->GetIndex());
        }
        SetShellsFlagBit(m_currentPart, chosen, visible);
        RefreshShells();
        return;
    }
    CListCtrlForGradient::OnLButtonDown(flags, point);
    if (hit.iSubItem == kZoomColumn) {
        ZoomToShell(clicked);
        // Done after the base class has handled the click, so the shell ends up marked and its row
        // selected even if a click with Ctrl held has just deselected it.
        clicked->SetMarked(true);
        clicked->SetVisible(true);
        SyncSelectionFromShells();
        RedrawItems(row, row);
    }
}

void ShellListControl::ZoomToShell(MMShell* shell)
{
    // The box starts inside out, with each minimum above its maximum, so the first vertex replaces
    // all six values.
    std::array<int32_t, 6> box = {INT_MAX, INT_MAX, INT_MAX, -INT_MAX, -INT_MAX, -INT_MAX};
    const MMTransformMatrix placement = m_currentPart ? m_currentPart->GetTransform() : MMTransformMatrix();
    MMTriangleCollectionIterator it(shell);
    bool any = false;
    while (MStlTriangle* t = it.Next())
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* p = t->points[k];
            MMPoint3d<double> v;
            // The vertices are moved by the part's transform before they are measured, so the box
            // lies where the part is placed. Rounding to the nearest integer may leave a vertex up
            // to half a unit outside it.
            placement.Transform(v, MMPoint3d<double>(p->x, p->y, p->z), false);
            const int32_t c[3] = {int32_t(std::lround(v.x)), int32_t(std::lround(v.y)), int32_t(std::lround(v.z))};
            for (int a = 0; a < 3; ++a) {
                box[size_t(a)] = std::min(box[size_t(a)], c[a]);
                box[size_t(a + 3)] = std::max(box[size_t(a + 3)], c[a]);
            }
            any = true;
        }
    // A shell without triangles would leave the box inside out, so it is not passed on.
    if (any && m_zoom)
        m_zoom(box);
}

void ShellListControl::OnDestroy()
{
    // The rows only borrow the shells, so clearing them frees none.
    m_rows.clear();
    for (HICON* icon : {&m_closedIcon, &m_openIcon})
        if (*icon) {
            DestroyIcon(*icon);
            *icon = nullptr;
        }
    m_visibilityImages.DeleteImageList();
    m_zoomImages.DeleteImageList();
    CListCtrlForGradient::OnDestroy();
}

namespace {

// Answers 0 for no part and for a part without a mesh, so the callers need only one test.
uint32_t ShellCountOfPart(CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    return mesh ? MStlShellManager::GetShellCount(MStlShellManager::Get(mesh)) : 0;
}

} // namespace

// The indices come from the list, so the part passed in must be the one the list shows. The
// collected indices, not the marks, decide what is deleted.
void DeleteSelectedShells(CorvanCore::Part* part, ShellListControl& list)
{
    if (ShellCountOfPart(part) == 0)
        return;
    std::vector<uint32_t> indices;
    list.CollectSelectedShellIndices(indices);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->DeleteShells(part, indices);
}

// Unlike deletion this works through marks: the list marks its shells and publishes them, and the
// document then separates the part's marked triangles. True says that the part had shells, whether
// or not one was selected.
bool MoveSelectedShellsToNewPart(CorvanCore::Part* part, ShellListControl& list)
{
    if (ShellCountOfPart(part) == 0)
        return false;
    list.MarkSelectedShells();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SeparateMarkedTrianglesOfPart(part);
    return true;
}

void ShowSelectedShellsOnly(ShellListControl& list, bool on)
{
    // The mode is set first because ApplyShowSelectedOnly reads it. That method redraws no views,
    // hence the call at the end.
    list.SetShowSelectedOnly(on);
    list.ApplyShowSelectedOnly();
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

void ShellListControl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Rows of an older generation are not drawn at all, since their shell pointers may no longer
    // be used.
    if (!dis || int(dis->itemID) < 0 || !RowsCurrent() || size_t(dis->itemID) >= m_rows.size())
        return;
    const MMShell* shell = m_rows[dis->itemID];
    RowLook look;
    look.highlight = ColorToColorref(CorvanCore::PartMaterial::GetMarkedTrianglesColor());
    look.highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    look.stripToClientEdge = true;
    // Columns 0 to 2 are pictures and answer false, which suppresses the text. From column 3 on
    // the answer is true and the text is drawn.
    look.pictures = [this, shell](HDC dc, int column, const CRect& cell, bool highlighted) {
        switch (column) {
        case 0:
            if (m_visibilityImages.GetSafeHandle())
                ImageList_Draw(m_visibilityImages, shell->IsVisible() ? 0 : 1, dc, cell.left, cell.top,
                               ILD_TRANSPARENT | (highlighted ? ILD_BLEND50 : 0));
            return false;
        case 1: {
            // The closed state is taken from the column's text, where 1 means closed, so the icon
            // agrees with what that column's text function reports.
            const bool closed = ShellColumnText(shell, SHELL_COLUMN_CLOSED) == L"1";
            if (HICON icon = closed ? m_closedIcon : m_openIcon)
                DrawIcon(dc, cell.left + (cell.Width() - 16) / 2, cell.top, icon);
            return false;
        }
        case kZoomColumn:
            DrawCentred(m_zoomImages, dc, 0, cell, highlighted);
            return false;
        default:
            return true;
        }
    };
    look.text = [shell](int column) { return column >= 3 ? ShellColumnText(shell, ColumnKey(column)) : L""; };
    DrawFixListRow(*this, *dis, look);
}

void ShellListControl::OnPaint()
{
    // Has to run before the base class paints, because painting uses up the update region that is
    // widened here.
    CRect client, first;
    GetClientRect(&client);
    if (GetItemCount() > 0 && GetItemRect(0, &first, LVIR_BOUNDS) && first.right < client.right) {
        CRect box;
        if (::GetUpdateRect(m_hWnd, &box, FALSE) && !box.IsRectEmpty()) {
            // Stretches the area to the client's right edge and starts it at least one pixel
            // inside the row, so that it touches the row itself. With rows ending at 365 in a
            // client 500 wide, an update from 400 to 420 becomes 364 to 500.
            const CRect whole(std::min(box.left, first.right - 1), box.top, client.right, box.bottom);
            InvalidateRect(&whole, FALSE);
        }
    }
    CListCtrlForGradient::OnPaint();
}

void ProfileListControl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    RowLook look;
    look.highlight = GetSysColor(COLOR_HIGHLIGHT);
    look.highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    look.stripToClientEdge = false;
    const int row = int(dis->itemID);
    // This list is not virtual, so the control stores the names itself. A row number of -1 is
    // turned away by DrawFixListRow before the text is asked for.
    look.text = [this, row](int column) { return std::wstring(GetItemText(row, column).GetString()); };
    DrawFixListRow(*this, *dis, look);
}

bool ProfileListControl::CreateProfileList(CWnd* page)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LVS_REPORT | LVS_SINGLESEL |
                        LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER | LVS_OWNERDRAWFIXED;
    if (!CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, style, CRect(0, 0, 0, 0), page, kControlId))
        return false;
    SetExtendedStyle(LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT);
    // The width is provisional: the first WM_SIZE fits the column to the window.
    InsertColumn(0, L"", LVCFMT_LEFT, 10);
    return true;
}

LRESULT ProfileListControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
    case WM_SIZING: {
        CRect client;
        GetClientRect(&client);
        // Leaves 5 pixels free on the right: a client 200 wide gives a column of 195.
        SetColumnWidth(0, client.Width() - 5);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The control would drop the selection on a click below the rows, so the message is passed
        // on only when the point lies in a row.
        for (int row = 0; row < GetItemCount(); ++row) {
            CRect bounds;
            if (GetItemRect(row, &bounds, LVIR_BOUNDS) && bounds.PtInRect(at))
                return CListCtrlForGradient::WindowProc(message, wParam, lParam);
        }
        return 0;
    }
    // Swallowed, so neither a double click nor a key release reaches the control.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_KEYUP:
        return 0;
    case WM_KEYDOWN: {
        // Without a selection the row is -1: Up does nothing, and Down gives -1 + 1 = 0 and
        // selects the first row if there is one. At either end the selection stays where it is.
        const int row = GetNextItem(-1, LVNI_SELECTED);
        int next = -1;
        if (wParam == VK_UP && row > 0)
            next = row - 1;
        else if (wParam == VK_DOWN && row + 1 < GetItemCount())
            next = row + 1;
        // The focus moves along with the selection so that the focus rectangle stays on the
        // selected row. LVS_SINGLESEL makes the control deselect the former row.
        if (next >= 0)
            SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return 0;
    }
    default:
        break;
    }
    return CListCtrlForGradient::WindowProc(message, wParam, lParam);
}

} // namespace Corvan::Fix
