#include "ui/controlkit/trees/CtrlReportTree.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/controlkit/trees/DragPicture.h"

CtrlReportTreeRow::CtrlReportTreeRow(void* data, uint32_t style, CtrlReportTreeRow* parent)
    : MCtrlReportRow(data, false), m_parent(parent), m_style(style)
{
}

CtrlReportTreeRow::~CtrlReportTreeRow()
{
    std::vector<CtrlReportTreeRow*> children = std::exchange(m_children, {});
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (CtrlReportTreeRow* child : children) {
        child->m_parent = nullptr;
        // Children of an open row are list items the list deletes; those of a closed one
        // are this row's, and so are theirs, however they were left.
        if (m_collapsed) {
            child->m_collapsed = true;
            delete child;
        }
    }
}

int CtrlReportTreeRow::GetDepth() const
{
    int depth = 0;
    for (const CtrlReportTreeRow* at = m_parent; at; at = at->m_parent)
        ++depth;
    return depth;
}

bool CtrlReportTreeRow::HasAncestor(const CtrlReportTreeRow* row) const
{
    for (const CtrlReportTreeRow* at = m_parent; at; at = at->m_parent)
        if (at == row)
            return true;
    return false;
}

bool CtrlReportTreeRow::ShowsChildren() const
{
    for (const CtrlReportTreeRow* at = this; at; at = at->m_parent)
        if (at->m_collapsed)
            return false;
    return true;
}

ReportRedrawLock::ReportRedrawLock(CWnd& list) : m_list(&list)
{
    m_list->SendMessage(WM_SETREDRAW, FALSE);
}

void ReportRedrawLock::Release()
{
    if (!m_list)
        return;
    CWnd* list = std::exchange(m_list, nullptr);
    if (!list->m_hWnd)
        return;
    list->SendMessage(WM_SETREDRAW, TRUE);
    list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TreeDataCellDrawer::DrawCell(CDC* dc, int row, int column, const CRect& cell)
{
    const CtrlReportTreeRow* tree = m_list.GetTreeRow(row);
    CRect glyph, text;
    if (!tree || !m_list.GetTreeCellParts(row, cell, glyph, text))
        return;
    HDC hdc = dc->m_hDC;
    if (tree->HasChildren() && m_glyphs.GetSafeHandle()) {
        const CPoint centre = glyph.CenterPoint();
        ImageList_Draw(m_glyphs.GetSafeHandle(), tree->IsCollapsed() ? 0 : 1, hdc, centre.x - 8, centre.y - 8,
                       ILD_TRANSPARENT);
    }
    HFONT styled = nullptr;
    HGDIOBJ oldFont = nullptr;
    if (tree->GetStyle() & (CtrlReportTreeRow::kBold | CtrlReportTreeRow::kItalic)) {
        LOGFONTW font{};
        auto own = reinterpret_cast<HGDIOBJ>(m_list.SendMessage(WM_GETFONT));
        ::GetObjectW(own ? own : ::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        font.lfWeight = (tree->GetStyle() & CtrlReportTreeRow::kBold) ? FW_BOLD : FW_NORMAL;
        font.lfItalic = (tree->GetStyle() & CtrlReportTreeRow::kItalic) ? TRUE : FALSE;
        styled = ::CreateFontIndirectW(&font);
        oldFont = ::SelectObject(hdc, styled);
    }
    if (tree->GetStyle() & CtrlReportTreeRow::kGrey)
        ::SetTextColor(hdc, RGB(128, 128, 128));
    const MCtrlReportCell* found = tree->GET_CELL(static_cast<unsigned>(column));
    const CString label = found ? CString(found->GetText().C_STR()) : CString();
    RECT drawn = text;
    ::DrawTextW(hdc, label.GetString(), label.GetLength(), &drawn, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (styled) {
        ::SelectObject(hdc, oldFont);
        ::DeleteObject(styled);
    }
}

CtrlReportTree::CtrlReportTree()
{
    m_glyphs.Create(kGlyphs, 16, 1, kGlyphMask); // absent from the resources: rows show no glyph
    m_drawer = std::make_unique<TreeDataCellDrawer>(*this, m_glyphs);
    MakeSortable(false); // a sort would tear children from their parents
}

CtrlReportTree::~CtrlReportTree()
{
    // The rows go with the window, while this list's parts still exist.
    if (m_hWnd)
        DestroyWindow();
}

CtrlReportTreeRow* CtrlReportTree::GetTreeRow(int item) const
{
    return dynamic_cast<CtrlReportTreeRow*>(const_cast<MCtrlReportRow*>(GET_ROW(item)));
}

int CtrlReportTree::FindRow(const CtrlReportTreeRow* row) const
{
    if (!row)
        return -1;
    for (int i = 0, n = GetItemCount(); i < n; ++i)
        if (GET_ROW(i) == row)
            return i;
    return -1;
}

int CtrlReportTree::TreeColumn() const
{
    for (int i = 0; i < GetColumnDescriptorCount(); ++i)
        if (GetColumn(i)->GET_TYPE() == kTreeColumn)
            return i;
    return -1;
}

bool CtrlReportTree::InsertRowAt(CtrlReportTreeRow* row, int at)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = at;
    item.lParam = reinterpret_cast<LPARAM>(row);
    return InsertItem(&item) >= 0;
}

CtrlReportTreeRow* CtrlReportTree::AddRow(void* data, uint32_t stateFlags, uint32_t style, CtrlReportTreeRow* parent)
{
    auto* row = new CtrlReportTreeRow(data, style, parent);
    row->m_collapsed = !(stateFlags & kStartExpanded);
    if (parent) {
        parent->m_children.push_back(row);
        parent->m_childCursor = 0;
        if (!parent->ShowsChildren())
            return row; // hidden below a closed ancestor, which holds it
    }
    // Behind the parent's shown subtree: the end when rows come depth-first, which is
    // found without a search.
    const int count = GetItemCount();
    int at = count;
    if (parent) {
        const CtrlReportTreeRow* last = count ? GetTreeRow(count - 1) : nullptr;
        if (!last || (last != parent && !last->HasAncestor(parent))) {
            at = FindRow(parent) + 1;
            while (at > 0 && at < count && GetTreeRow(at) && GetTreeRow(at)->HasAncestor(parent))
                ++at;
            if (at == 0)
                at = count;
        }
    }
    if (!InsertRowAt(row, at)) {
        delete row; // leaves its parent's children too
        return nullptr;
    }
    return row;
}

int CtrlReportTree::InsertChildren(CtrlReportTreeRow* row, int at)
{
    // The sequence is read again at each step: inserting may make the list ask about rows.
    for (row->m_childCursor = 0; row->m_childCursor < row->m_children.size(); ++row->m_childCursor) {
        CtrlReportTreeRow* child = row->m_children[row->m_childCursor];
        if (!InsertRowAt(child, at))
            break;
        ++at;
        if (!child->m_collapsed)
            at = InsertChildren(child, at);
    }
    return at;
}

bool CtrlReportTree::ExpandAt(int index, CtrlReportTreeRow* row)
{
    if (index < 0 || !row->m_collapsed)
        return false;
    InsertChildren(row, index + 1);
    row->m_collapsed = false;
    RedrawItems(index, index);
    return true;
}

bool CtrlReportTree::CollapseAt(int index, CtrlReportTreeRow* row)
{
    if (index < 0 || row->m_collapsed)
        return false;
    while (index + 1 < GetItemCount()) {
        const CtrlReportTreeRow* next = GetTreeRow(index + 1);
        if (!next || !next->HasAncestor(row))
            break;
        SetItemData(index + 1, 0); // the row object stays, now its ancestor's
        DeleteItem(index + 1);
    }
    row->m_collapsed = true;
    RedrawItems(index, index);
    return true;
}

void CtrlReportTree::Expand(CtrlReportTreeRow* row, int mode)
{
    const int index = FindRow(row);
    if (index < 0)
        return;
    const bool open = mode == kExpand || (mode == kToggle && row->m_collapsed);
    if (open)
        ExpandAt(index, row);
    else
        CollapseAt(index, row);
}

void CtrlReportTree::ExpandAll()
{
    std::optional<ReportRedrawLock> lock;
    for (int i = 0; i < GetItemCount(); ++i) {
        CtrlReportTreeRow* row = GetTreeRow(i);
        if (!row || !row->HasChildren() || !row->m_collapsed)
            continue;
        if (!lock)
            lock.emplace(*this);
        ExpandAt(i, row);
    }
}

void CtrlReportTree::CollapseAll()
{
    std::optional<ReportRedrawLock> lock;
    for (int i = 0; i < GetItemCount(); ++i) {
        CtrlReportTreeRow* row = GetTreeRow(i);
        if (!row || !row->HasChildren() || row->m_collapsed)
            continue;
        if (!lock)
            lock.emplace(*this);
        CollapseAt(i, row);
    }
}

bool CtrlReportTree::GetTreeCellParts(int item, const CRect& cell, CRect& glyph, CRect& text) const
{
    const CtrlReportTreeRow* row = GetTreeRow(item);
    if (!row)
        return false;
    const int x = cell.left + kIndent * row->GetDepth();
    if (row->HasChildren()) {
        glyph = CRect(x, cell.top, x + kGlyphWidth, cell.bottom);
        text = CRect(x + kGlyphWidth, cell.top, cell.right, cell.bottom);
    } else {
        glyph = CRect(x, cell.top, x, cell.bottom);
        text = CRect(x, cell.top, cell.right, cell.bottom);
    }
    return true;
}

LRESULT CtrlReportTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int item = -1, column = -1;
        RECT cell{};
        CtrlReportTreeRow* row = nullptr;
        CRect glyph, text;
        if (HitTestEx(point, item, column, cell) && column == TreeColumn() && (row = GetTreeRow(item)) &&
            row->HasChildren() && GetTreeCellParts(item, CRect(cell), glyph, text) && glyph.PtInRect(point)) {
            ReportRedrawLock lock(*this);
            Expand(row, kToggle);
            return 0;
        }
    }
    return MCtrlReport::WindowProc(message, wParam, lParam);
}

std::unique_ptr<CImageList> CtrlReportTree::CreateSelectionDragImage(CPoint* topLeft)
{
    CRect client;
    GetClientRect(&client);
    std::vector<CRect> rows;
    CRect bounds(0, 0, 0, 0);
    const int top = GetTopIndex();
    const int last = std::min(GetItemCount() - 1, top + GetCountPerPage());
    for (int i = std::max(top, 0); i <= last; ++i) {
        CRect r;
        if (!(GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) || !GetItemRect(i, &r, LVIR_BOUNDS))
            continue;
        r.left = std::max<LONG>(r.left, 0);
        r.right = std::min<LONG>(r.right, client.right);
        if (r.IsRectEmpty())
            continue;
        rows.push_back(r);
        bounds = rows.size() == 1 ? r : CRect(std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                                              std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom));
    }
    if (rows.empty())
        return nullptr;
    auto image = std::make_unique<CImageList>();
    const bool made = controlkit::ComposeDragPicture(*image, m_hWnd, bounds.Size(), kDragMask, [&](HDC screen, HDC dc) {
        for (const CRect& r : rows)
            ::BitBlt(dc, r.left - bounds.left, r.top - bounds.top, r.Width(), r.Height(), screen, r.left, r.top,
                     SRCCOPY);
    });
    if (!made)
        return nullptr;
    if (topLeft)
        *topLeft = bounds.TopLeft();
    return image;
}
