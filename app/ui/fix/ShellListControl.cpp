#include "ui/fix/ShellListControl.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Sizing.h"
#include "ui/fix/UserPoints.h"

namespace Corvan::Fix {

namespace {

struct ShellColumn {
    uint32_t title;
    int width;
};
// Column 2 is the zoom column; 4 and 5 get the unit in their titles.
constexpr ShellColumn kShellColumns[6] = {{34381, 25}, {36389, 45}, {0, 45}, {36437, 60}, {34599, 95}, {34382, 95}};

} // namespace

ShellListOrder& ShellListControl::Order()
{
    static ShellListOrder order;
    return order;
}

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
END_MESSAGE_MAP()

bool ShellListControl::CreateShellList(CWnd* page, PartSource part)
{
    m_part = std::move(part);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
    if (!CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, style, CRect(0, 0, 0, 0), page, kControlId))
        return false;
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 6; ++i) {
        const std::wstring title = kShellColumns[i].title ? LoadResourceText(kShellColumns[i].title) : std::wstring();
        InsertColumn(i, title.c_str(), LVCFMT_LEFT, kShellColumns[i].width);
    }
    return true;
}

void ShellListControl::RebuildUnitTitles()
{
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
    m_currentPart = m_part ? m_part() : nullptr;
    m_mesh = m_currentPart ? m_currentPart->GetStl() : nullptr;
    m_manager = m_mesh ? MStlShellManager::Get(m_mesh) : nullptr;
    // Titles first: a column's new title would take the sort arrow off its header.
    RebuildUnitTitles();
    if (m_manager) {
        MStlShellManager::GetShells(m_rows, m_manager);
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
    return !m_manager || m_manager->GetGeneration() == m_generation;
}

void ShellListControl::SortShells()
{
    const ShellListOrder& order = Order();
    SortShellRows(m_rows, order);
    if (CHeaderCtrl* header = GetHeaderCtrl()) {
        for (int i = 0; i < 6; ++i) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            header->GetItem(i, &item);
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
        RefreshShells();
        return int(m_rows.size());
    }
    const bool was = m_updating;
    m_updating = true;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        MMShell* shell = m_rows[i];
        SetItemState(int(i), shell->IsMarked() ? LVIS_SELECTED : 0, LVIS_SELECTED);
        if (m_showSelectedOnly && !shell->IsMarked())
            shell->SetVisible(false);
    }
    m_updating = was;
    PublishMarks();
    return int(m_rows.size());
}

void ShellListControl::PublishMarks()
{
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
    if (!m_showSelectedOnly || !m_manager)
        return;
    for (MMShell* shell : m_rows)
        shell->SetVisible(shell->IsMarked());
    SetItemCount(int(m_rows.size()));
}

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
    ShellListOrder& order = Order();
    if (order.column == key)
        order.flag = !order.flag;
    else
        order = {key, true};
    SortShells();
    SyncSelectionFromShells();
}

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

BOOL ShellListControl::OnGetDispInfo(NMHDR* header, LRESULT* /*result*/)
{
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    LVITEMW& item = info->item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return FALSE;
    item.pszText[0] = 0;
    if (!RowsCurrent() || item.iItem < 0 || size_t(item.iItem) >= m_rows.size() || item.iSubItem < 3 ||
        item.iSubItem > 5)
        return FALSE;
    const std::wstring text = ShellColumnText(m_rows[size_t(item.iItem)], ColumnKey(item.iSubItem));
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
    if (was == now)
        return FALSE;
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
    if (!RowsCurrent())
        RefreshShells();
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = SubItemHitTest(&hit);
    if (row < 0 || size_t(row) >= m_rows.size() || !m_manager) {
        CListCtrlForGradient::OnLButtonDown(flags, point);
        return;
    }
    MMShell* clicked = m_rows[size_t(row)];
    if (hit.iSubItem == 0) {
        const bool visible = !clicked->IsVisible();
        std::vector<uint32_t> chosen;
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
        clicked->SetMarked(true);
        clicked->SetVisible(true);
        SyncSelectionFromShells();
        RedrawItems(row, row);
    }
}

void ShellListControl::ZoomToShell(MMShell* shell)
{
    std::array<int32_t, 6> box = {INT_MAX, INT_MAX, INT_MAX, -INT_MAX, -INT_MAX, -INT_MAX};
    const MMTransformMatrix placement = m_currentPart ? m_currentPart->GetTransform() : MMTransformMatrix();
    MMTriangleCollectionIterator it(shell);
    bool any = false;
    while (MStlTriangle* t = it.Next())
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* p = t->points[k];
            MMPoint3d<double> v;
            placement.Transform(v, MMPoint3d<double>(p->x, p->y, p->z), false);
            const int32_t c[3] = {int32_t(std::lround(v.x)), int32_t(std::lround(v.y)), int32_t(std::lround(v.z))};
            for (int a = 0; a < 3; ++a) {
                box[size_t(a)] = std::min(box[size_t(a)], c[a]);
                box[size_t(a + 3)] = std::max(box[size_t(a + 3)], c[a]);
            }
            any = true;
        }
    if (any && m_zoom)
        m_zoom(box);
}

void ShellListControl::OnDestroy()
{
    m_rows.clear();
    CListCtrlForGradient::OnDestroy();
}

namespace {

uint32_t ShellCountOfPart(CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    return mesh ? MStlShellManager::GetShellCount(MStlShellManager::Get(mesh)) : 0;
}

} // namespace

void DeleteSelectedShells(CorvanCore::Part* part, ShellListControl& list)
{
    if (ShellCountOfPart(part) == 0)
        return;
    std::vector<uint32_t> indices;
    list.CollectSelectedShellIndices(indices);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->DeleteShells(part, indices);
}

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
    list.SetShowSelectedOnly(on);
    list.ApplyShowSelectedOnly();
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

bool ProfileListControl::CreateProfileList(CWnd* page)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LVS_REPORT | LVS_SINGLESEL |
                        LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER;
    if (!CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, style, CRect(0, 0, 0, 0), page, kControlId))
        return false;
    SetExtendedStyle(LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT);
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
        SetColumnWidth(0, client.Width() - 5);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (int row = 0; row < GetItemCount(); ++row) {
            CRect bounds;
            if (GetItemRect(row, &bounds, LVIR_BOUNDS) && bounds.PtInRect(at))
                return CListCtrlForGradient::WindowProc(message, wParam, lParam);
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_KEYUP:
        return 0;
    case WM_KEYDOWN: {
        const int row = GetNextItem(-1, LVNI_SELECTED);
        int next = -1;
        if (wParam == VK_UP && row > 0)
            next = row - 1;
        else if (wParam == VK_DOWN && row + 1 < GetItemCount())
            next = row + 1;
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
