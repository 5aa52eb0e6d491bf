// The tree view and the tab control.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/ControlPaint.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/controls/LabelEdit.h"

using namespace hvn::win::detail;

namespace {

// ---------------------------------------------------------------- tree view

#define I_CHILDRENCALLBACK (-1)

// Items refer to each other by number, not by pointer. An item the parent window deletes during a
// notification is then found missing by a lookup instead of leaving a dangling link. The order of
// `children` is the order shown.
struct Node {
    uintptr_t parent = 0; // 0: the root
    std::vector<uintptr_t> children;
    std::wstring text;
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    // Read only once `childrenSet` is true. Zero means no children, I_CHILDRENCALLBACK means the
    // parent is asked on each query, and other values mean there are some.
    int cChildren = 0;
    bool childrenSet = false;
    // TVIS_ bits. Bits 12 to 15 hold the state picture, which a tree with check boxes reads as 0
    // for no box, 2 for checked and other values for unchecked.
    UINT state = 0;
    LPARAM param = 0;
};

// All the state of one tree control. The map matters: a pointer or reference to a node survives
// the insertion and removal of other nodes, and is lost only when that node itself is erased.
struct TreeData : ControlBase {
    std::map<uintptr_t, Node> nodes; // 0 is the invisible root
    // The number the next item gets, which is also its HTREEITEM value. It only counts up, so a
    // handle kept after its item was deleted finds nothing rather than a newer item.
    uintptr_t next = 0x100;
    uintptr_t caret = 0;
    uintptr_t dropHilite = 0;
    // The scroll position, kept as an item rather than a row number so that it holds when rows
    // above come or go. 0 means the list starts at its first row.
    uintptr_t firstVisible = 0;
    // Indexed by TVSIL_ value. Slot 0 holds the item pictures and slot 2 the state list; painting
    // draws from slot 0.
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    int indent = 19;
    // 0 means the height is worked out from the font and the picture size, see RowHeightOf.
    int itemHeight = 0;
    HWND editor = nullptr;
    uintptr_t editItem = 0;
    // CLR_NONE stands for the system colour, which is looked up at each paint.
    COLORREF bk = CLR_NONE, text = CLR_NONE;
    InnerScrollBar bar;
    // Creates the root entry, so `d.nodes[0]` can be used without a check. Delete cannot remove
    // it, because Get returns null for 0.
    TreeData() { nodes[0]; }
};

uintptr_t Id(HTREEITEM item)
{
    return reinterpret_cast<uintptr_t>(item);
}

HTREEITEM Handle(uintptr_t id)
{
    return reinterpret_cast<HTREEITEM>(id);
}

// Gives null for the root as well as for unknown numbers; code that wants the root uses
// `d.nodes[0]`. Prefer this to `d.nodes[id]` for a number that may be stale, since indexing would
// create an empty node. After a notification the pointer has to be fetched again, because the
// parent may have deleted the item.
Node* Get(TreeData& d, uintptr_t id)
{
    if (id == 0)
        return nullptr;
    auto it = d.nodes.find(id);
    return it == d.nodes.end() ? nullptr : &it->second;
}

// A height set by the program wins. Otherwise the taller of text and picture counts: a line of 16
// with icons of 32 gives max(18, 32) = 32.
int RowHeightOf(const TreeData& d)
{
    int cx = 0, cy = 0;
    if (d.images[TVSIL_NORMAL])
        ImageList_GetIconSize(d.images[TVSIL_NORMAL], &cx, &cy);
    return d.itemHeight ? d.itemHeight : std::max(LineHeight() + 2, cy);
}

// The items shown, in order: every child of an expanded item follows it.
void Visible(TreeData& d, uintptr_t id, int level, std::vector<std::pair<uintptr_t, int>>& out)
{
    // A depth-first walk in which the root's children have level 0. With A expanded and holding B,
    // and C after A, the result is (A,0), (B,1), (C,0).
    const Node& n = d.nodes[id];
    for (uintptr_t c : n.children) {
        out.emplace_back(c, level);
        if (d.nodes[c].state & TVIS_EXPANDED)
            Visible(d, c, level + 1, out);
    }
}

// A fresh snapshot on each call, where the index of an entry is its row number. It goes out of
// date as soon as an item is inserted, deleted, sorted, expanded or collapsed.
std::vector<std::pair<uintptr_t, int>> VisibleItems(TreeData& d)
{
    std::vector<std::pair<uintptr_t, int>> out;
    Visible(d, 0, 0, out);
    return out;
}

// Overwrites the whole structure. For 0 or a deleted item just the handle is meaningful, and state
// and lParam stay zero. The text is not supplied, which the mask tells the receiver.
void Fill(TreeData& d, uintptr_t id, TVITEMW& item)
{
    item = TVITEMW{};
    item.hItem = Handle(id);
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.stateMask = 0xFFFF;
    if (Node* n = Get(d, id)) {
        item.state = n->state;
        item.lParam = n->param;
    }
}

// Declared early because the two call each other: Select opens closed ancestors through Expand,
// and Expand moves a hidden selection through Select.
bool Expand(HWND hwnd, TreeData& d, uintptr_t id, UINT code, bool user);

// TVN_SELCHANGING (nonzero blocks), the change, TVN_SELCHANGED.
bool Select(HWND hwnd, TreeData& d, uintptr_t id, UINT action)
{
    // Choosing the item that is already selected succeeds without a notification.
    if (id == d.caret)
        return true;
    NMTREEVIEWW nm{};
    nm.action = action;
    Fill(d, d.caret, nm.itemOld);
    Fill(d, id, nm.itemNew);
    if (NotifyParent(hwnd, nm.hdr, TVN_SELCHANGINGW))
        return false;
    // Checked after the notification, since the handler may have deleted the target. An `id` of 0
    // is allowed and clears the selection.
    if (id && !Get(d, id))
        return false;
    // Read only now, so that a selection change made inside the handler is taken into account.
    const uintptr_t old = d.caret;
    if (Node* o = Get(d, old))
        o->state &= ~static_cast<UINT>(TVIS_SELECTED);
    d.caret = id;
    if (Node* n = Get(d, id)) {
        n->state |= TVIS_SELECTED;
        // The selection is always shown: its closed ancestors open, outermost first, each
        // telling the parent as an expansion does.
        std::vector<uintptr_t> closed;
        // The closed ancestors are gathered before the first one opens, because Expand notifies
        // the parent, which may change the tree. The walk runs upwards: for A > B > item with both
        // closed it collects B, A, and the reverse loop opens A, then B.
        for (uintptr_t p = n->parent; p; p = d.nodes[p].parent)
            if (!(d.nodes[p].state & TVIS_EXPANDED))
                closed.push_back(p);
        for (auto p = closed.rbegin(); p != closed.rend(); ++p) {
            if (!Get(d, *p))
                continue;
            Expand(hwnd, d, *p, TVE_EXPAND, true);
            // Set even if the parent refused the expansion, in which case Expand returned without
            // touching the state. Without this the selected item could stay hidden.
            if (Node* q = Get(d, *p))
                q->state |= TVIS_EXPANDED;
        }
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    NMTREEVIEWW done{};
    done.action = action;
    Fill(d, old, done.itemOld);
    Fill(d, id, done.itemNew);
    NotifyParent(hwnd, done.hdr, TVN_SELCHANGEDW);
    return true;
}

// A value given by the program takes precedence over the real child list. A program can therefore
// claim children for an empty item, get a button for it, and insert them when TVN_ITEMEXPANDING
// arrives.
bool HasChildren(HWND hwnd, TreeData& d, uintptr_t id)
{
    Node* n = Get(d, id);
    if (!n)
        return false;
    if (!n->childrenSet)
        return !n->children.empty();
    if (n->cChildren == I_CHILDRENCALLBACK) {
        // The structure starts zeroed, so a parent that does not answer means no children.
        NMTVDISPINFOW info{};
        info.item.mask = TVIF_CHILDREN;
        info.item.hItem = Handle(id);
        info.item.lParam = n->param;
        NotifyParent(hwnd, info.hdr, TVN_GETDISPINFOW);
        return info.item.cChildren != 0;
    }
    return n->cChildren != 0;
}

// Expands or collapses; the first expansion (and every one by the user) asks the parent.
bool Expand(HWND hwnd, TreeData& d, uintptr_t id, UINT code, bool user)
{
    Node* n = Get(d, id);
    if (!n)
        return false;
    // The action is in the low two bits; higher flag bits are masked off.
    UINT action = code & 3;
    const bool expanded = (n->state & TVIS_EXPANDED) != 0;
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    // Already in the wanted state. Expanding an open item compares true with true, collapsing a
    // closed one false with false, and both return false without a notification.
    if ((action == TVE_EXPAND) == expanded)
        return false;
    // Collapsing is announced too. TVIS_EXPANDEDONCE survives a collapse, so a program that opens
    // the same item a second time does so silently.
    const bool notify = user || !(n->state & TVIS_EXPANDEDONCE) || action == TVE_COLLAPSE;
    if (notify) {
        NMTREEVIEWW nm{};
        nm.action = action;
        Fill(d, id, nm.itemNew);
        if (NotifyParent(hwnd, nm.hdr, TVN_ITEMEXPANDINGW))
            return false;
        // Looked up again because the handler runs program code, which often inserts children at
        // this point and may also delete the item.
        n = Get(d, id);
        if (!n)
            return false;
    }
    if (action == TVE_EXPAND) {
        n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
        // A hidden selection moves up to the collapsed item.
        for (uintptr_t p = d.caret ? d.nodes[d.caret].parent : 0; p; p = d.nodes[p].parent)
            if (p == id) {
                Select(hwnd, d, id, TVC_UNKNOWN);
                // The walk must stop here: Select has notified the parent and the chain being
                // followed may no longer exist.
                break;
            }
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    if (notify) {
        NMTREEVIEWW done{};
        done.action = action;
        Fill(d, id, done.itemNew);
        NotifyParent(hwnd, done.hdr, TVN_ITEMEXPANDEDW);
    }
    return true;
}

// A selection the user makes, by mouse or keys. With TVS_SINGLEEXPAND the chosen item opens
// and the one left closes, unless it holds the new one or Ctrl is down.
void UserSelect(HWND hwnd, TreeData& d, uintptr_t id, UINT action)
{
    const uintptr_t old = d.caret;
    // The caret is compared as well as the result, because a TVN_SELCHANGED handler may already
    // have moved the selection elsewhere. A click on the item that was selected before does not
    // open it again.
    if (!Select(hwnd, d, id, action) || d.caret != id || id == old)
        return;
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & TVS_SINGLEEXPAND))
        return;
    // GetKeyState is negative while a key is down, so this branch runs with Ctrl up.
    if (old && Get(d, old) && GetKeyState(VK_CONTROL) >= 0) {
        bool ancestor = false;
        // Going from A to its child B leaves A open, since closing it would hide B. Going from A
        // to its sibling C closes A.
        for (uintptr_t p = d.nodes[id].parent; p && !ancestor; p = d.nodes[p].parent)
            ancestor = p == old;
        if (!ancestor)
            Expand(hwnd, d, old, TVE_COLLAPSE, true);
    }
    // The item is looked up again after the collapse, whose notifications may have removed it.
    if (Get(d, id) && HasChildren(hwnd, d, id))
        Expand(hwnd, d, id, TVE_EXPAND, true);
}

// Removes a whole subtree, children first, so that each item is announced while its ancestors
// still exist. The notification carries the lParam, which lets the program free what it attached.
// The caret is not handled here; DeleteItem moves it before calling.
void Delete(HWND hwnd, TreeData& d, uintptr_t id)
{
    Node* n = Get(d, id);
    if (!n)
        return;
    // A copy, because each nested call erases its own entry from the child list being walked.
    const std::vector<uintptr_t> children = n->children;
    for (uintptr_t c : children)
        Delete(hwnd, d, c);
    n = Get(d, id);
    if (!n)
        return;
    NMTREEVIEWW nm{};
    Fill(d, id, nm.itemOld);
    NotifyParent(hwnd, nm.hdr, TVN_DELETEITEMW);
    // The handler may have deleted this very item, in which case nothing is left to unlink.
    n = Get(d, id);
    if (!n)
        return;
    // The link from the parent goes before the node does, since the parent's number is read from
    // the node. A child number left behind would make the walk in Visible create an empty item.
    auto& siblings = d.nodes[n->parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    d.nodes.erase(id);
    if (d.dropHilite == id)
        d.dropHilite = 0;
    if (d.firstVisible == id)
        d.firstVisible = 0;
}

// Deleting the selection selects a neighbour (next sibling, previous, else the parent).
void DeleteItem(HWND hwnd, TreeData& d, uintptr_t id)
{
    // True if the caret is the item or lies anywhere below it. Unlike the walk in Expand, this one
    // starts at the caret itself.
    bool selectionGoes = false;
    for (uintptr_t p = d.caret; p; p = d.nodes[p].parent)
        if (p == id)
            selectionGoes = true;
    if (selectionGoes && id) {
        const Node& n = d.nodes[id];
        const auto& siblings = d.nodes[n.parent].children;
        auto at = std::find(siblings.begin(), siblings.end(), id);
        // Of siblings A, B, C, deleting B selects C and deleting C selects B. An only child passes
        // the selection to its parent, and for a lone top-level item that is 0, so nothing is
        // selected.
        uintptr_t next = n.parent;
        if (at != siblings.end() && at + 1 != siblings.end())
            next = *(at + 1);
        else if (at != siblings.begin() && at != siblings.end())
            next = *(at - 1);
        // If the parent refuses the change, the caret is dropped anyway: it must not name a node
        // that is about to go, as other code indexes the map with it.
        if (!Select(hwnd, d, next, TVC_UNKNOWN)) {
            if (Node* o = Get(d, d.caret))
                o->state &= ~static_cast<UINT>(TVIS_SELECTED);
            d.caret = 0;
        }
    }
    if (id == 0) {
        // Clearing the tree deletes the top-level items one by one and keeps the root entry. The
        // list is copied because Delete shortens it. No selection notification is sent on this
        // path.
        const std::vector<uintptr_t> roots = d.nodes[0].children;
        for (uintptr_t r : roots)
            Delete(hwnd, d, r);
        d.caret = 0;
    } else {
        Delete(hwnd, d, id);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Text supplied by callback is asked for on each call and is not stored.
std::wstring NodeText(HWND hwnd, TreeData& d, uintptr_t id)
{
    Node* n = Get(d, id);
    if (!n)
        return {};
    if (!n->textCallback)
        return n->text;
    // The parent may either write into this buffer or point `pszText` at a string of its own, so
    // the result is read through `pszText`. If it does nothing, the zeroed buffer gives an empty
    // text.
    wchar_t buffer[1024] = {0};
    NMTVDISPINFOW info{};
    info.item.mask = TVIF_TEXT;
    info.item.hItem = Handle(id);
    info.item.pszText = buffer;
    info.item.cchTextMax = 1024;
    info.item.lParam = n->param;
    NotifyParent(hwnd, info.hdr, TVN_GETDISPINFOW);
    if (!info.item.pszText)
        return {};
    size_t len = 0;
    // Reading stops at 1023 characters, whether or not a terminator was found by then.
    while (len < 1023 && info.item.pszText[len])
        ++len;
    return std::wstring(info.item.pszText, len);
}

// Changes only what the mask names. Insert uses it to fill a new node and TVM_SETITEMW to update
// an existing one.
void Apply(TreeData& d, Node& n, const TVITEMW& in)
{
    if (in.mask & TVIF_TEXT) {
        // The callback marker is a special pointer value, not a string, so it has to be recognised
        // before the text is read. A null pointer gives an empty text.
        n.textCallback = in.pszText == LPSTR_TEXTCALLBACKW;
        n.text = in.pszText && !n.textCallback ? in.pszText : L"";
    }
    if (in.mask & TVIF_IMAGE)
        n.image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        n.selectedImage = in.iSelectedImage;
    // From here on the program's value, not the child list, answers HasChildren.
    if (in.mask & TVIF_CHILDREN) {
        n.cChildren = in.cChildren;
        n.childrenSet = true;
    }
    if (in.mask & TVIF_PARAM)
        n.param = in.lParam;
    if (in.mask & TVIF_STATE) {
        // The selected state may be set on any item (trees with several selected items
        // keep it themselves); the caret stays the control's own.
        n.state = (n.state & ~in.stateMask) | (in.state & in.stateMask);
    }
    (void)d;
}

// A null parent counts as the root. An unknown parent makes the insertion fail with 0, before a
// number is used up.
uintptr_t Insert(TreeData& d, const TVINSERTSTRUCTW& in)
{
    uintptr_t parent = in.hParent == TVI_ROOT || !in.hParent ? 0 : Id(in.hParent);
    if (parent && !Get(d, parent))
        return 0;
    const uintptr_t id = d.next++;
    Node n;
    n.parent = parent;
    Apply(d, n, in.item);
    auto& siblings = d.nodes[parent].children;
    // The end is the default, so TVI_LAST, a null position and an item that is not a child of this
    // parent all append.
    auto at = siblings.end();
    if (in.hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (in.hInsertAfter == TVI_SORT) {
        // Goes before the first sibling with a greater text, so equal texts keep their order of
        // insertion. Inserting m among a, k, t puts it before t. This relies on the siblings being
        // in order already.
        at = std::find_if(siblings.begin(), siblings.end(),
                          [&](uintptr_t s) { return CompareNoCase(n.text, d.nodes[s].text) < 0; });
    } else if (in.hInsertAfter != TVI_LAST && in.hInsertAfter) {
        auto after = std::find(siblings.begin(), siblings.end(), Id(in.hInsertAfter));
        if (after != siblings.end())
            at = after + 1;
    }
    siblings.insert(at, id);
    d.nodes[id] = std::move(n);
    return id;
}

// Returns 0 where there is no such item. `from` matters only for the codes that name a relative;
// the root, caret, drop target and first and last visible codes ignore it.
uintptr_t NextItem(HWND hwnd, TreeData& d, UINT code, uintptr_t from)
{
    Node* n = Get(d, from);
    switch (code) {
    case TVGN_ROOT:
        return d.nodes[0].children.empty() ? 0 : d.nodes[0].children.front();
    case TVGN_CARET:
        return d.caret;
    case TVGN_DROPHILITE:
        return d.dropHilite;
    case TVGN_FIRSTVISIBLE: {
        const auto visible = VisibleItems(d);
        if (d.firstVisible && Get(d, d.firstVisible))
            return d.firstVisible;
        return visible.empty() ? 0 : visible.front().first;
    }
    case TVGN_LASTVISIBLE: {
        // Visible here means that all ancestors are expanded, so this is the last item of the open
        // tree, even if it lies below the window's edge.
        const auto visible = VisibleItems(d);
        return visible.empty() ? 0 : visible.back().first;
    }
    case TVGN_PARENT:
        return n ? n->parent : 0;
    case TVGN_CHILD: {
        // A `from` of 0 stands for the root, so its first child is the first top-level item. An
        // unknown number is turned away just below.
        const Node& p = from ? (n ? *n : d.nodes[0]) : d.nodes[0];
        if (from && !n)
            return 0;
        return p.children.empty() ? 0 : p.children.front();
    }
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!n)
            return 0;
        const auto& siblings = d.nodes[n->parent].children;
        auto at = std::find(siblings.begin(), siblings.end(), from);
        if (code == TVGN_NEXT)
            return at + 1 < siblings.end() ? *(at + 1) : 0;
        return at != siblings.begin() ? *(at - 1) : 0;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const auto visible = VisibleItems(d);
        // An item inside a collapsed one is not in the list, so it has no visible neighbours.
        auto at = std::find_if(visible.begin(), visible.end(), [&](const auto& v) { return v.first == from; });
        if (at == visible.end())
            return 0;
        if (code == TVGN_NEXTVISIBLE)
            return at + 1 < visible.end() ? (at + 1)->first : 0;
        return at != visible.begin() ? (at - 1)->first : 0;
    }
    default:
        (void)hwnd;
        return 0;
    }
}

// The row shown first: the first visible item's (0 when it is not shown any more).
size_t TopRow(TreeData& d, const std::vector<std::pair<uintptr_t, int>>& visible)
{
    if (!d.firstVisible)
        return 0;
    for (size_t row = 0; row < visible.size(); ++row)
        if (visible[row].first == d.firstVisible)
            return row;
    return 0;
}

// Counts whole rows only: a client height of 100 with rows of 18 gives 5. The result is at least
// 1, which keeps the scroll arithmetic valid in a tiny window.
int RowsShown(HWND hwnd, const TreeData& d)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return std::max(1, static_cast<int>(client.bottom) / std::max(1, RowHeightOf(d)));
}

bool TreeBarShown(HWND hwnd, TreeData& d, size_t rows)
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VSCROLL) && static_cast<int>(rows) > RowsShown(hwnd, d);
}

// Scrolls so that row `top` shows first (kept in range).
void ScrollTreeTo(HWND hwnd, TreeData& d, const std::vector<std::pair<uintptr_t, int>>& visible, int top)
{
    // The furthest start that still fills the window. With 20 rows and 5 shown it is 15, and with
    // fewer rows than fit it is 0.
    const int last = std::max(0, static_cast<int>(visible.size()) - RowsShown(hwnd, d));
    top = std::clamp(top, 0, last);
    // The first row is stored as 0, not as its item, so the view stays at the top when something
    // is inserted before that item.
    const uintptr_t first = visible.empty() || top == 0 ? 0 : visible[static_cast<size_t>(top)].first;
    if (first == d.firstVisible)
        return;
    d.firstVisible = first;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Scrolls as little as needed. An item above the view becomes the first row and one below it the
// last. With top 0 and 5 rows shown, row 7 gives 7 - 5 + 1 = 3, so rows 3 to 7 show. An item
// inside a collapsed one is not found and nothing moves.
void EnsureRowShown(HWND hwnd, TreeData& d, uintptr_t id)
{
    const auto visible = VisibleItems(d);
    const int top = static_cast<int>(TopRow(d, visible)), rows = RowsShown(hwnd, d);
    for (size_t row = 0; row < visible.size(); ++row)
        if (visible[row].first == id) {
            if (static_cast<int>(row) < top)
                ScrollTreeTo(hwnd, d, visible, static_cast<int>(row));
            else if (static_cast<int>(row) >= top + rows)
                ScrollTreeTo(hwnd, d, visible, static_cast<int>(row) - rows + 1);
            return;
        }
}

int LabelOffset(HWND hwnd, const TreeData& d);

// The item's row, or with `textOnly` its label (after the check box and the picture).
RECT NodeRect(HWND hwnd, TreeData& d, uintptr_t id, bool textOnly, bool& shown)
{
    const auto visible = VisibleItems(d);
    shown = false;
    const int top = static_cast<int>(TopRow(d, visible));
    for (size_t row = 0; row < visible.size(); ++row)
        if (visible[row].first == id) {
            // Says that the item's ancestors are all open, not that it lies inside the window.
            // With row 2, top 5 and height 18, y is -54 and `shown` is still true.
            shown = true;
            const int h = RowHeightOf(d), y = (static_cast<int>(row) - top) * h;
            // The label starts one indent past the item's own, after the button column. At level 1
            // with an indent of 19 that is 38, plus check box and picture. PaintTree arrives at
            // the same place step by step, so the two must change together.
            const int x = textOnly ? (visible[row].second + 1) * d.indent + LabelOffset(hwnd, d) : 0;
            // The label's width is estimated from the number of characters and the dialog base
            // unit; the font is not measured.
            const int width = textOnly ? static_cast<int>(d.nodes[id].text.size()) *
                                                 std::max(1, static_cast<int>(LOWORD(GetDialogBaseUnits()))) + 4
                                       : 10000;
            return RECT{x, y, x + width, y + h};
        }
    return RECT{0, 0, 0, 0};
}

// The width of the check box column before a label (the box and its gap, as painted); 0
// for a tree without check boxes.
int CheckBoxColumnWidth(HWND hwnd, const TreeData& d)
{
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & TVS_CHECKBOXES))
        return 0;
    // The size of the mark depends on the font, so the control's font is selected before
    // measuring. The limit by row height and the 4 pixels added at the end match PaintTree, which
    // keeps clicks and drawing aligned.
    const HDC dc = GetDC(hwnd);
    const HGDIOBJ old = SelectObject(dc, FontOf(d.font));
    const int mark = std::min(RowHeightOf(d) - 2, MarkSize(dc));
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return mark + 4;
}

// What lies between an item's indent and its label: the check box column and the picture.
int LabelOffset(HWND hwnd, const TreeData& d)
{
    int offset = CheckBoxColumnWidth(hwnd, d);
    int imageWidth = 0, imageHeight = 0;
    if (d.images[TVSIL_NORMAL] && ImageList_GetIconSize(d.images[TVSIL_NORMAL], &imageWidth, &imageHeight))
        offset += imageWidth + 3;
    return offset;
}

// Finds the row from y and the part from x. At level 1, with an indent of 19 and a check box
// column of 17, x from 19 to 37 is the button, 38 to 54 the box, and 55 onwards the label. Rows
// have no right end, so a click beyond the text still counts as the label.
uintptr_t TreeHit(TreeData& d, POINT pt, UINT& flags, int checkBoxWidth)
{
    const auto visible = VisibleItems(d);
    flags = TVHT_NOWHERE;
    // Needed because division rounds towards zero: y = -5 would otherwise land on the first row.
    if (pt.y < 0)
        return 0;
    const size_t row = TopRow(d, visible) + static_cast<size_t>(pt.y / RowHeightOf(d));
    if (row >= visible.size())
        return 0;
    const int level = visible[row].second;
    // The check box part also requires a state picture. An item without one draws no box, and a
    // click in that column counts as its label.
    const int buttonLeft = level * d.indent;
    if (pt.x >= buttonLeft && pt.x < buttonLeft + d.indent)
        flags = TVHT_ONITEMBUTTON;
    else if (pt.x >= buttonLeft + d.indent && pt.x < buttonLeft + d.indent + checkBoxWidth &&
             (d.nodes[visible[row].first].state & TVIS_STATEIMAGEMASK))
        flags = TVHT_ONITEMSTATEICON;
    else if (pt.x >= buttonLeft + d.indent)
        flags = TVHT_ONITEMLABEL;
    else
        flags = 0x0100; // TVHT_ONITEMINDENT
    return visible[row].first;
}

// Called when the label edit finishes. The edit fields are cleared before the parent is told, so a
// handler that starts another edit does not find this one still running. If the item has been
// deleted meanwhile, nothing is reported.
void TreeEndEdit(HWND hwnd, TreeData& d, bool accepted, const std::wstring& text)
{
    const uintptr_t id = d.editItem;
    d.editItem = 0;
    d.editor = nullptr;
    Node* n = Get(d, id);
    if (!n)
        return;
    std::wstring copy = text;
    NMTVDISPINFOW info{};
    info.item.mask = TVIF_TEXT;
    info.item.hItem = Handle(id);
    // A null text tells the parent that the edit was cancelled. Otherwise it gets a writable copy,
    // as the structure's pointer is not const.
    info.item.pszText = accepted ? copy.data() : nullptr;
    info.item.cchTextMax = static_cast<int>(copy.size() + 1);
    info.item.lParam = n->param;
    // The new text is kept only if the parent returns nonzero, and only if the item still exists
    // after its handler ran.
    if (NotifyParent(hwnd, info.hdr, TVN_ENDLABELEDITW) && accepted)
        if (Node* live = Get(d, id))
            live->text = copy;
    InvalidateRect(hwnd, nullptr, FALSE);
}

HWND TreeEditLabel(HWND hwnd, const std::shared_ptr<TreeData>& dp, uintptr_t id)
{
    TreeData& d = *dp;
    // An edit already running is ended first with its text accepted. That notifies the parent, so
    // the item is looked up only afterwards.
    if (d.editor)
        EndLabelEdit(d.editor, true);
    Node* n = Get(d, id);
    if (!n)
        return nullptr;
    NMTVDISPINFOW info{};
    info.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
    info.item.hItem = Handle(id);
    info.item.lParam = n->param;
    // A nonzero answer forbids the edit.
    if (NotifyParent(hwnd, info.hdr, TVN_BEGINLABELEDITW))
        return nullptr;
    bool shown = false;
    const RECT r = NodeRect(hwnd, d, id, true, shown);
    d.editItem = id;
    // The callback holds a weak reference, so a finish that comes after the tree's data is gone
    // does nothing, and the edit box does not keep the data alive.
    std::weak_ptr<TreeData> weak = dp;
    d.editor = StartLabelEdit(hwnd, r, NodeText(hwnd, d, id), [hwnd, weak](bool ok, const std::wstring& text) {
        if (auto live = weak.lock())
            TreeEndEdit(hwnd, *live, ok, text);
    });
    return d.editor;
}

// Draws each row from left to right: lines, button, check box, picture, label. `pre` is the
// parent's answer to the CDDS_PREPAINT stage. The horizontal steps are repeated in NodeRect,
// LabelOffset and TreeHit, so a change to the layout has to be made in all of them.
void PaintTree(HWND hwnd, TreeData& d, HDC dc, LRESULT pre)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    RECT client;
    GetClientRect(hwnd, &client);
    const COLORREF back = d.bk != CLR_NONE ? d.bk : GetSysColor(COLOR_WINDOW);
    const COLORREF ink = d.text != CLR_NONE ? d.text : GetSysColor(COLOR_WINDOWTEXT);
    FillSolid(dc, client, back);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(d.font));
    const auto visible = VisibleItems(d);
    const size_t top = TopRow(d, visible);
    const bool bar = TreeBarShown(hwnd, d, visible.size());
    RECT area = client;
    if (bar)
        area.right = d.bar.Rect(client).left;
    const int h = RowHeightOf(d);
    const bool focused = GetFocus() == hwnd, enabled = IsWindowEnabled(hwnd) != FALSE;
    int imageWidth = 0, imageHeight = 0;
    if (d.images[TVSIL_NORMAL])
        ImageList_GetIconSize(d.images[TVSIL_NORMAL], &imageWidth, &imageHeight);
    // One pen serves all rows. It is selected out again after each use, because a pen still
    // selected into a device context must not be deleted.
    const HPEN linePen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW));
    for (size_t row = top; row < visible.size(); ++row) {
        const int y = static_cast<int>(row - top) * h;
        if (y >= area.bottom)
            break;
        const uintptr_t id = visible[row].first;
        const int level = visible[row].second;
        Node& n = d.nodes[id];
        const RECT rowRect{area.left, y, area.right, y + h};
        // The parent gets a stage for each row only if it asked for that. By answering
        // CDRF_SKIPDEFAULT it takes over the drawing of that row.
        if (pre & CDRF_NOTIFYITEMDRAW) {
            NMCUSTOMDRAW item{};
            item.dwDrawStage = CDDS_ITEMPREPAINT;
            item.hdc = dc;
            item.rc = RECT{0, y, client.right, y + h};
            item.dwItemSpec = id;
            item.uItemState = id == d.caret ? CDIS_SELECTED : 0;
            item.lItemlParam = n.param;
            if (NotifyParent(hwnd, item.hdr, NM_CUSTOMDRAW) & CDRF_SKIPDEFAULT)
                continue;
        }
        // Comes after the item stage on purpose: a parent that skips the default drawing of the
        // control may still want to be called for each row.
        if (pre & CDRF_SKIPDEFAULT)
            continue;
        const int buttonLeft = level * d.indent;
        const int cx = buttonLeft + d.indent / 2, cy = y + h / 2;
        if (style & TVS_HASLINES) {
            HGDIOBJ old = SelectObject(dc, linePen);
            MoveToEx(dc, cx, cy, nullptr);
            LineTo(dc, buttonLeft + d.indent, cy);
            // Up to the item above at the same level or the parent.
            MoveToEx(dc, cx, cy, nullptr);
            LineTo(dc, cx, row == 0 && level == 0 ? cy : y);
            // The line goes on to the bottom of the row only if another sibling follows, so at the
            // last child it ends in a corner.
            const auto& siblings = d.nodes[n.parent].children;
            if (!siblings.empty() && siblings.back() != id) {
                MoveToEx(dc, cx, cy, nullptr);
                LineTo(dc, cx, y + h);
            }
            SelectObject(dc, old);
        }
        if ((style & TVS_HASBUTTONS) && HasChildren(hwnd, d, id)) {
            // With an indent of 19 and rows of 18, half is 18 / 4 = 4 and the box is 9 pixels
            // wide. The width is always odd, which leaves a middle pixel for the strokes.
            const int half = std::max(3, std::min(d.indent, h) / 4);
            const RECT box{cx - half, cy - half, cx + half + 1, cy + half + 1};
            FillSolid(dc, box, GetSysColor(COLOR_WINDOW));
            FrameSolid(dc, box, GetSysColor(COLOR_BTNSHADOW));
            // This stroke alone is the minus of an open item; a closed one gets the upright stroke
            // too, making a plus.
            FillSolid(dc, RECT{box.left + 2, cy, box.right - 2, cy + 1}, GetSysColor(COLOR_WINDOWTEXT));
            if (!(n.state & TVIS_EXPANDED))
                FillSolid(dc, RECT{cx, box.top + 2, cx + 1, box.bottom - 2}, GetSysColor(COLOR_WINDOWTEXT));
        }
        int x = buttonLeft + d.indent;
        if (style & TVS_CHECKBOXES) {
            const int mark = std::min(h - 2, MarkSize(dc));
            const RECT box{x + 1, cy - mark / 2, x + 1 + mark, cy - mark / 2 + mark};
            // State 0x2000 shifted by 12 gives 2, a checked box. With 0 no box is drawn, but x
            // still moves on, so the labels of a level stay in line.
            const UINT image = (n.state & TVIS_STATEIMAGEMASK) >> 12;
            if (image != 0)
                DrawCheckMark(dc, box, image == 2 ? BST_CHECKED : BST_UNCHECKED, enabled, false);
            x += mark + 4;
        }
        if (d.images[TVSIL_NORMAL]) {
            const int image = id == d.caret ? n.selectedImage : n.image;
            if (image >= 0)
                ImageList_Draw(d.images[TVSIL_NORMAL], image, dc, x, cy - imageHeight / 2, ILD_NORMAL);
            x += imageWidth + 3;
        }
        const std::wstring text = NodeText(hwnd, d, id);
        const int width = TextWidth(dc, text) + 4;
        const RECT label{x, y, std::min<LONG>(x + width, area.right), y + h};
        // A program may set TVIS_SELECTED on items other than the caret, and these are drawn as
        // selected too.
        const bool selected = id == d.caret || (n.state & (TVIS_SELECTED | TVIS_DROPHILITED));
        COLORREF textInk = ink;
        if (selected && (focused || (style & TVS_SHOWSELALWAYS) || (n.state & TVIS_DROPHILITED))) {
            // Without the focus a selection is drawn grey with normal text, and only under
            // TVS_SHOWSELALWAYS. A drop target has the full highlight either way.
            FillSolid(dc, label, GetSysColor(focused || (n.state & TVIS_DROPHILITED) ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            textInk = focused || (n.state & TVIS_DROPHILITED) ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink;
        }
        DrawLabel(dc, text, RECT{label.left + 2, label.top, label.right, label.bottom},
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, enabled, textInk);
        if (focused && id == d.caret)
            DrawFocus(dc, label);
        (void)rowRect;
    }
    DeleteObject(linePen);
    if (bar) {
        // The scroll bar counts rows, not pixels: its range is the row numbers and its page the
        // number of whole rows shown.
        const ScrollState state{0, static_cast<int>(visible.size()) - 1, RowsShown(hwnd, d), static_cast<int>(top)};
        DrawScrollBar(dc, d.bar.Rect(client), true, state, enabled);
    }
    SelectObject(dc, oldFont);
}

// The scroll bar and the wheel, before the tree's own handling of the mouse; true when used.
bool TreeScrollInput(HWND hwnd, TreeData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto visible = VisibleItems(d);
    const int top = static_cast<int>(TopRow(d, visible));
    RECT client;
    GetClientRect(hwnd, &client);
    const ScrollState state{0, static_cast<int>(visible.size()) - 1, RowsShown(hwnd, d), top};
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    auto scrollTo = [&](int row) { ScrollTreeTo(hwnd, d, visible, row); };
    switch (message) {
    case WM_MOUSEWHEEL:
        // One notch is WHEEL_DELTA and moves three rows. A positive delta, the wheel turned away
        // from the user, lowers the top row; ScrollTreeTo keeps the result in range.
        scrollTo(top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!TreeBarShown(hwnd, d, visible.size()))
            return false;
        // A press used by the bar does not reach TreeProc, which otherwise takes the focus on a
        // click, so it is taken here.
        if (d.bar.Press(hwnd, client, state, pt, scrollTo)) {
            SetFocus(hwnd);
            return true;
        }
        return false;
    case WM_MOUSEMOVE:
        return d.bar.Drag(client, state, pt, scrollTo);
    case WM_LBUTTONUP:
        return d.bar.Release(hwnd);
    case WM_CAPTURECHANGED:
        d.bar.grab = -1;
        return false;
    default:
        return false;
    }
}

LRESULT TreeProc(HWND hwnd, TreeData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    switch (message) {
    case WM_GETDLGCODE:
        // Inside a dialog this keeps the arrow keys for the tree; otherwise the dialog would use
        // them to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TVM_INSERTITEMW: {
        const auto* in = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        // A failed insertion gives 0, for which Get below returns null, so the check box step is
        // skipped and 0 is returned.
        const uintptr_t id = in ? Insert(d, *in) : 0;
        // A tree with check boxes starts every item unchecked unless the item brings a
        // state picture of its own; an item whose picture is later cleared shows no box.
        if (Node* n = Get(d, id); n && (GetWindowLongW(hwnd, GWL_STYLE) & TVS_CHECKBOXES) &&
                                  !(n->state & TVIS_STATEIMAGEMASK))
            n->state |= INDEXTOSTATEIMAGEMASK(1u);
        InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(id);
    }
    case TVM_DELETEITEM: {
        // TVI_ROOT and a null handle both mean the whole tree.
        const uintptr_t id = lParam == reinterpret_cast<LPARAM>(TVI_ROOT) || lParam == 0 ? 0 : static_cast<uintptr_t>(lParam);
        if (id && !Get(d, id))
            return FALSE;
        DeleteItem(hwnd, d, id);
        return TRUE;
    }
    case TVM_GETCOUNT:
        // The invisible root is not counted.
        return static_cast<LRESULT>(d.nodes.size() - 1);
    case TVM_GETNEXTITEM:
        return static_cast<LRESULT>(NextItem(hwnd, d, static_cast<UINT>(wParam), static_cast<uintptr_t>(lParam)));
    case TVM_SELECTITEM: {
        const uintptr_t id = static_cast<uintptr_t>(lParam);
        if (id && !Get(d, id))
            return FALSE;
        // The low four bits name the action; flag bits above them are dropped.
        switch (wParam & 0xF) {
        case TVGN_CARET:
            return Select(hwnd, d, id, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            // Only the item recorded in `dropHilite` is unmarked, so at most one item carries the
            // mark through this message. Passing 0 just removes it.
            if (Node* o = Get(d, d.dropHilite))
                o->state &= ~static_cast<UINT>(TVIS_DROPHILITED);
            d.dropHilite = id;
            if (Node* n = Get(d, id))
                n->state |= TVIS_DROPHILITED;
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            d.firstVisible = id;
            return TRUE;
        default:
            return FALSE;
        }
    }
    case TVM_EXPAND:
        return Expand(hwnd, d, static_cast<uintptr_t>(lParam), static_cast<UINT>(wParam), false);
    case TVM_GETITEMW: {
        auto* out = reinterpret_cast<TVITEMW*>(lParam);
        Node* n = out ? Get(d, Id(out->hItem)) : nullptr;
        if (!n)
            return FALSE;
        if (out->mask & TVIF_TEXT) {
            // Asking for the text may call the parent, which may delete the item. That is why the
            // node is looked up again before the other fields are read.
            const std::wstring text = NodeText(hwnd, d, Id(out->hItem));
            if (out->pszText && out->cchTextMax > 0) {
                // Cut to the caller's buffer with room for the terminator: a size of 10 takes 9
                // characters at most.
                const size_t len = std::min(text.size(), static_cast<size_t>(out->cchTextMax - 1));
                std::copy_n(text.data(), len, out->pszText);
                out->pszText[len] = 0;
            }
        }
        n = Get(d, Id(out->hItem));
        if (!n)
            return FALSE;
        if (out->mask & TVIF_IMAGE)
            out->iImage = n->image;
        if (out->mask & TVIF_SELECTEDIMAGE)
            out->iSelectedImage = n->selectedImage;
        if (out->mask & TVIF_CHILDREN)
            out->cChildren = n->childrenSet ? n->cChildren : (n->children.empty() ? 0 : 1);
        if (out->mask & TVIF_PARAM)
            out->lParam = n->param;
        if (out->mask & TVIF_STATE)
            out->state = n->state & out->stateMask;
        return TRUE;
    }
    case TVM_SETITEMW: {
        const auto* in = reinterpret_cast<const TVITEMW*>(lParam);
        Node* n = in ? Get(d, Id(in->hItem)) : nullptr;
        if (!n)
            return FALSE;
        Apply(d, *n, *in);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        Node* n = Get(d, static_cast<uintptr_t>(wParam));
        return n ? n->state & static_cast<UINT>(lParam) : 0;
    }
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return FALSE;
        uintptr_t id = 0;
        // Copied out first, because the same memory receives the result below.
        std::memcpy(&id, r, sizeof id); // the item's handle comes in the rectangle
        if (!Get(d, id))
            return FALSE;
        bool shown = false;
        *r = NodeRect(hwnd, d, id, wParam != 0, shown);
        return shown;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        UINT flags = 0;
        info->hItem = Handle(TreeHit(d, info->pt, flags, CheckBoxColumnWidth(hwnd, d)));
        info->flags = flags;
        return static_cast<LRESULT>(Id(info->hItem));
    }
    case TVM_ENSUREVISIBLE: {
        Node* n = Get(d, static_cast<uintptr_t>(lParam));
        if (!n)
            return FALSE;
        // Done before scrolling, since EnsureRowShown finds an item only when all its ancestors
        // are open. The expansions count as the program's, so an item opened before is not
        // announced again.
        for (uintptr_t p = n->parent; p; p = d.nodes[p].parent)
            if (!(d.nodes[p].state & TVIS_EXPANDED))
                Expand(hwnd, d, p, TVE_EXPAND, false);
        EnsureRowShown(hwnd, d, static_cast<uintptr_t>(lParam));
        return TRUE;
    }
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB: {
        uintptr_t parent = 0;
        PFNLVCOMPARE compare = nullptr;
        LPARAM sortParam = 0;
        if (message == TVM_SORTCHILDREN) {
            parent = lParam == reinterpret_cast<LPARAM>(TVI_ROOT) ? 0 : static_cast<uintptr_t>(lParam);
        } else {
            const auto* cb = reinterpret_cast<const TVSORTCB*>(lParam);
            if (!cb)
                return FALSE;
            parent = cb->hParent == TVI_ROOT ? 0 : Id(cb->hParent);
            compare = cb->lpfnCompare;
            sortParam = cb->lParam;
        }
        if (parent && !Get(d, parent))
            return FALSE;
        auto& children = d.nodes[parent].children;
        // Sorts the direct children only, and equal items keep their order. The program's function
        // receives the two lParam values, not handles, and a negative result puts the first one
        // ahead. Without a function the stored texts are compared, ignoring case.
        std::stable_sort(children.begin(), children.end(), [&](uintptr_t a, uintptr_t b) {
            if (compare)
                return compare(d.nodes[a].param, d.nodes[b].param, sortParam) < 0;
            return CompareNoCase(d.nodes[a].text, d.nodes[b].text) < 0;
        });
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TVM_GETINDENT:
        return d.indent;
    case TVM_SETINDENT:
        // At least 1, so that each level is indented.
        d.indent = std::max(1, static_cast<int>(wParam));
        return 0;
    case TVM_SETIMAGELIST: {
        const size_t which = wParam == TVSIL_STATE ? 2 : 0;
        HIMAGELIST old = d.images[which];
        d.images[which] = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(d.images[wParam == TVSIL_STATE ? 2 : 0]);
    case TVM_SETITEMHEIGHT: {
        const int old = RowHeightOf(d);
        // The value is tested as a signed 16-bit number, so -1 goes back to the computed height.
        // The return value is the height that was in effect, computed or set.
        d.itemHeight = static_cast<int>(static_cast<short>(wParam)) > 0 ? static_cast<int>(wParam) : 0;
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return RowHeightOf(d);
    case TVM_GETVISIBLECOUNT: {
        RECT client;
        GetClientRect(hwnd, &client);
        return client.bottom / RowHeightOf(d);
    }
    case TVM_SETBKCOLOR: {
        const COLORREF old = d.bk;
        // CLR_NONE, which is -1 as a colour, brings the system colour back.
        d.bk = static_cast<COLORREF>(lParam);
        return old;
    }
    case TVM_SETTEXTCOLOR: {
        const COLORREF old = d.text;
        d.text = static_cast<COLORREF>(lParam);
        return old;
    }
    case TVM_EDITLABELW:
        return reinterpret_cast<LRESULT>(TreeEditLabel(hwnd, ControlData<TreeData>(hwnd), static_cast<uintptr_t>(lParam)));
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hwnd);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        UINT flags = 0;
        const uintptr_t id = TreeHit(d, pt, flags, CheckBoxColumnWidth(hwnd, d));
        // A click on the button only opens or closes the item; it neither selects it nor sends
        // NM_CLICK.
        if (message == WM_LBUTTONDOWN && id && flags == TVHT_ONITEMBUTTON) {
            if (HasChildren(hwnd, d, id))
                Expand(hwnd, d, id, TVE_TOGGLE, true);
            return 0;
        }
        NMHDR nm{};
        if (message == WM_LBUTTONDBLCLK) {
            // A nonzero answer from the parent suppresses the opening or closing that a double
            // click does by default.
            if (NotifyParent(hwnd, nm, NM_DBLCLK) == 0 && id && HasChildren(hwnd, d, id))
                Expand(hwnd, d, id, TVE_TOGGLE, true);
            return 0;
        }
        // A right click is reported but leaves the selection as it is.
        if (message == WM_RBUTTONDOWN) {
            NotifyParent(hwnd, nm, NM_RCLICK);
            return 0;
        }
        // The selection changes before NM_CLICK goes out, so a handler that asks for the selected
        // item gets the new one.
        if (id)
            UserSelect(hwnd, d, id, TVC_BYMOUSE);
        NMHDR click{};
        NotifyParent(hwnd, click, NM_CLICK);
        return 0;
    }
    case WM_KEYDOWN: {
        NotifyKeyDown(hwnd, wParam, TVN_KEYDOWN);
        // Taken after the key notification, so that changes made by its handler are included.
        const auto visible = VisibleItems(d);
        if (visible.empty())
            return 0;
        // Not found when nothing is selected or the caret is hidden. Up and Down then go to the
        // first item, while Left and Right do nothing.
        auto at = std::find_if(visible.begin(), visible.end(), [&](const auto& v) { return v.first == d.caret; });
        uintptr_t target = 0;
        switch (wParam) {
        case VK_UP:
            target = at == visible.end() ? visible.front().first : (at != visible.begin() ? (at - 1)->first : at->first);
            break;
        case VK_DOWN:
            target = at == visible.end() ? visible.front().first : (at + 1 != visible.end() ? (at + 1)->first : at->first);
            break;
        case VK_HOME:
            target = visible.front().first;
            break;
        case VK_END:
            target = visible.back().first;
            break;
        case VK_LEFT:
            if (at == visible.end())
                return 0;
            // Left closes an open item, and on a closed one goes to the parent. For a top-level
            // item the parent is 0, which below means no move.
            if (d.nodes[d.caret].state & TVIS_EXPANDED)
                Expand(hwnd, d, d.caret, TVE_COLLAPSE, true);
            else
                target = d.nodes[d.caret].parent;
            break;
        case VK_RIGHT:
            if (at == visible.end() || !HasChildren(hwnd, d, d.caret))
                return 0;
            // The first press opens the item and the next one moves to its first child.
            if (!(d.nodes[d.caret].state & TVIS_EXPANDED))
                Expand(hwnd, d, d.caret, TVE_EXPAND, true);
            else if (!d.nodes[d.caret].children.empty())
                target = d.nodes[d.caret].children.front();
            break;
        case VK_RETURN: {
            NMHDR nm{};
            NotifyParent(hwnd, nm, NM_RETURN);
            return 0;
        }
        case VK_F2:
            if ((style & TVS_EDITLABELS) && d.caret)
                TreeEditLabel(hwnd, ControlData<TreeData>(hwnd), d.caret);
            return 0;
        default:
            return 0;
        }
        if (target && target != d.caret)
            UserSelect(hwnd, d, target, TVC_BYKEYBOARD);
        // Uses the caret rather than the target, because the parent may have refused the move or
        // chosen another item.
        if (d.caret)
            EnsureRowShown(hwnd, d, d.caret);
        return 0;
    }
    case WM_SETFOCUS: {
        InvalidateRect(hwnd, nullptr, FALSE);
        NMHDR nm{};
        NotifyParent(hwnd, nm, NM_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS: {
        InvalidateRect(hwnd, nullptr, FALSE);
        NMHDR nm{};
        NotifyParent(hwnd, nm, NM_KILLFOCUS);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        NMCUSTOMDRAW cd{};
        cd.dwDrawStage = CDDS_PREPAINT;
        cd.hdc = dc;
        cd.rc = client;
        // Asked before anything is drawn, since the answer decides whether rows are announced,
        // whether the default drawing happens and whether the last stage is sent.
        const LRESULT pre = NotifyParent(hwnd, cd.hdr, NM_CUSTOMDRAW);
        PaintTree(hwnd, d, dc, pre);
        // Sent when all drawing is done and before EndPaint, while the device context is still
        // valid.
        if (pre & CDRF_NOTIFYPOSTPAINT) {
            NMCUSTOMDRAW post{};
            post.dwDrawStage = CDDS_POSTPAINT;
            post.hdc = dc;
            post.rc = client;
            NotifyParent(hwnd, post.hdr, NM_CUSTOMDRAW);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Tree(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEWHEEL || (message >= WM_LBUTTONDOWN && message <= WM_MOUSELAST) ||
        message == WM_CAPTURECHANGED)
        if (auto d = ControlData<TreeData>(hwnd))
            if (TreeScrollInput(hwnd, *d, message, wParam, lParam))
                return 0;
    return WithControlDataRedrawn<TreeData>(hwnd, message, wParam, lParam, TreeProc,
                                            {TVM_INSERTITEMW, TVM_DELETEITEM, TVM_EXPAND, TVM_SETITEMW, TVM_SELECTITEM,
                                             TVM_SORTCHILDREN, TVM_SORTCHILDRENCB, TVM_SETIMAGELIST, TVM_SETINDENT,
                                             TVM_SETITEMHEIGHT, TVM_SETBKCOLOR, TVM_SETTEXTCOLOR, WM_SETFONT, WM_ENABLE});
}

// ---------------------------------------------------------------- tab

struct TabItem {
    std::wstring text;
    // A negative value means no picture.
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

// State of one tab control. No rectangles are stored; TabRect works them out from these fields
// whenever they are needed.
struct TabData : ControlBase {
    std::vector<TabItem> items;
    int current = -1;
    // -1 means the focus is on the chosen tab.
    int focus = -1;
    HIMAGELIST images = nullptr;
    // 0 means the size follows from the text and the padding.
    int fixedWidth = 0, fixedHeight = 0;
    int paddingX = 6, paddingY = 3;
    // The width a row of tabs may take: set for a strip of several rows, 0 for one row.
    int rowWidth = 0;
};

// With a line of 16 and a padding of 3 this is 16 + 6 + 2 = 24.
int TabHeight(const TabData& d)
{
    return d.fixedHeight ? d.fixedHeight : LineHeight() + 2 * d.paddingY + 2;
}

// Rows fill from the top in tab order and never trade places, so a tab stays where it is
// whichever is chosen.
RECT TabRect(const TabData& d, int i)
{
    // A tab's place depends on all the tabs before it, so they are walked from the first. With a
    // character width of 8 and a padding of 6, a text of 7 characters is 68 wide: the first tab
    // covers 2 to 70 and the next starts at 70.
    const int charWidth = std::max(1, static_cast<int>(LOWORD(GetDialogBaseUnits())));
    int x = 2, row = 0;
    for (int k = 0; k <= i && k < static_cast<int>(d.items.size()); ++k) {
        const int w = d.fixedWidth ? d.fixedWidth : static_cast<int>(d.items[static_cast<size_t>(k)].text.size()) * charWidth + 2 * d.paddingX;
        // With a row width of 150, a tab of 80 starting at 70 would end at 150, beyond 148, and
        // goes to the next row. The test for x > 2 keeps a tab wider than the row from leaving an
        // empty row before it.
        if (d.rowWidth > 0 && x > 2 && x + w > d.rowWidth - 2) {
            x = 2;
            ++row;
        }
        if (k == i)
            return RECT{x, 2 + row * TabHeight(d), x + w, 2 + (row + 1) * TabHeight(d)};
        x += w;
    }
    // An index out of range gives an empty rectangle.
    return RECT{0, 0, 0, 0};
}

// Worked out from the last tab, as rows fill in order. With a height of 24 and a last top of 50,
// (50 - 2) / 24 + 1 gives 3 rows.
int TabRows(const TabData& d)
{
    if (d.items.empty())
        return 0;
    const RECT last = TabRect(d, static_cast<int>(d.items.size()) - 1);
    return (last.top - 2) / std::max(1, TabHeight(d)) + 1;
}

// The height of the tabs above the page.
int TabBand(const TabData& d)
{
    return std::max(1, TabRows(d)) * TabHeight(d);
}

// PtInRect leaves out the right and bottom edges, so a point on the border of two tabs belongs to
// just one of them.
int TabHit(const TabData& d, POINT pt)
{
    for (int i = 0; i < static_cast<int>(d.items.size()); ++i) {
        const RECT r = TabRect(d, i);
        if (PtInRect(&r, pt))
            return i;
    }
    return -1;
}

// The tabs along the top over the frame of the page area; the chosen tab stands raised in
// the window colour, joined to the page.
void PaintTabs(HWND hwnd, TabData& d, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    ControlColours colours(hwnd, dc, WM_CTLCOLORSTATIC, d.font);
    FillRect(dc, &client, colours.Brush());
    const bool ownerDraw = (GetWindowLongW(hwnd, GWL_STYLE) & TCS_OWNERDRAWFIXED) != 0;
    const bool focused = GetFocus() == hwnd, enabled = IsWindowEnabled(hwnd) != FALSE;
    // The tabs start 2 pixels down, so the page frame begins right below the last row. It is drawn
    // before the tabs so that the chosen one can cover part of it.
    const int band = 2 + TabBand(d);
    const RECT page{client.left, band, client.right, client.bottom};
    FrameSolid(dc, page, GetSysColor(COLOR_BTNSHADOW));
    for (int i = 0; i < static_cast<int>(d.items.size()); ++i) {
        RECT r = TabRect(d, i);
        const bool chosen = i == d.current;
        // Grows by 2 pixels to the left, right and top. The extra pixel at the bottom covers the
        // frame's upper line, which joins a tab in the last row to the page.
        if (chosen)
            r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
        if (ownerDraw) {
            // The owner gets the plain rectangle, not the enlarged one, and draws everything in
            // it, including the text and the focus mark.
            DrawOwnerItem(hwnd, 101 /* ODT_TAB */, static_cast<UINT>(i), ODA_DRAWENTIRE, chosen ? ODS_SELECTED : 0, dc,
                          TabRect(d, i), static_cast<ULONG_PTR>(d.items[static_cast<size_t>(i)].param));
            continue;
        }
        FillSolid(dc, r, chosen ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
        const COLORREF edge = GetSysColor(COLOR_BTNSHADOW);
        FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, edge);
        FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, edge);
        FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, edge);
        RECT label = r;
        if (d.images && d.items[static_cast<size_t>(i)].image >= 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(d.images, &cx, &cy);
            ImageList_Draw(d.images, d.items[static_cast<size_t>(i)].image, dc, label.left + d.paddingX,
                           label.top + (label.bottom - label.top - cy) / 2, ILD_NORMAL);
            // The text is then centred in what remains to the right of the picture.
            label.left += d.paddingX + cx;
        }
        DrawLabel(dc, d.items[static_cast<size_t>(i)].text, label, DT_SINGLELINE | DT_CENTER | DT_VCENTER, enabled,
                  colours.Text());
        if (focused && i == (d.focus >= 0 ? d.focus : d.current))
            DrawFocus(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2});
    }
}

// TCN_SELCHANGING (nonzero blocks), the change, TCN_SELCHANGE.
void UserSelectTab(HWND hwnd, TabData& d, int i)
{
    // Out of range indexes are expected here: the arrow keys pass one below the first tab or one
    // past the last, and the selection stays where it is.
    if (i < 0 || i >= static_cast<int>(d.items.size()) || i == d.current)
        return;
    NMHDR nm{};
    if (NotifyParent(hwnd, nm, TCN_SELCHANGING))
        return;
    // The handler may have deleted tabs, so the index is checked a second time.
    if (i >= static_cast<int>(d.items.size()))
        return;
    d.current = d.focus = i;
    InvalidateRect(hwnd, nullptr, FALSE);
    NMHDR done{};
    NotifyParent(hwnd, done, TCN_SELCHANGE);
}

LRESULT TabProc(HWND hwnd, TabData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto index = static_cast<intptr_t>(static_cast<int>(wParam));
    const bool valid = index >= 0 && static_cast<size_t>(index) < d.items.size();
    // Refreshed before each message, because the style and the width can change at any time and
    // TabRect reads the row width from the data.
    if (GetWindowLongW(hwnd, GWL_STYLE) & TCS_MULTILINE) {
        RECT client{};
        GetClientRect(hwnd, &client);
        d.rowWidth = std::max(1, static_cast<int>(client.right - client.left));
    } else {
        d.rowWidth = 0;
    }
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(d.items.size());
    case TCM_INSERTITEMW: {
        const auto* in = reinterpret_cast<const TCITEMW*>(lParam);
        if (!in || index < 0)
            return -1;
        TabItem item;
        if (in->mask & TCIF_TEXT)
            item.text = in->pszText ? in->pszText : L"";
        if (in->mask & TCIF_IMAGE)
            item.image = in->iImage;
        if (in->mask & TCIF_PARAM)
            item.param = in->lParam;
        if (in->mask & TCIF_STATE)
            item.state = in->dwState & in->dwStateMask;
        // An index past the end appends, and the position really used is returned.
        const size_t at = std::min(static_cast<size_t>(index), d.items.size());
        d.items.insert(d.items.begin() + static_cast<std::ptrdiff_t>(at), item);
        // The chosen tab stays chosen when it moves: with tab 2 chosen, an insertion at 1 makes it
        // 3.
        if (d.current >= static_cast<int>(at))
            ++d.current;
        if (d.current < 0)
            d.current = 0; // the first tab is selected
        InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(at);
    }
    case TCM_DELETEITEM:
        if (!valid)
            return FALSE;
        d.items.erase(d.items.begin() + index);
        // Deleting the chosen tab leaves none chosen and sends no notification. Deleting one
        // before it moves the index down by one.
        if (d.current == static_cast<int>(index))
            d.current = -1;
        else if (d.current > static_cast<int>(index))
            --d.current;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        d.items.clear();
        d.current = d.focus = -1;
        return TRUE;
    case TCM_GETITEMW:
    case TCM_SETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lParam);
        if (!valid || !item)
            return FALSE;
        TabItem& t = d.items[static_cast<size_t>(index)];
        if (message == TCM_GETITEMW) {
            if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
                CopyText(t.text, item->pszText, item->cchTextMax);
            }
            if (item->mask & TCIF_IMAGE)
                item->iImage = t.image;
            if (item->mask & TCIF_PARAM)
                item->lParam = t.param;
            if (item->mask & TCIF_STATE) {
                // The selected tab reads as pressed, whatever was stored.
                const DWORD state = (t.state & ~DWORD(TCIS_BUTTONPRESSED)) | (index == d.current ? TCIS_BUTTONPRESSED : 0);
                item->dwState = state & item->dwStateMask;
            }
            return TRUE;
        }
        if (item->mask & TCIF_TEXT)
            t.text = item->pszText ? item->pszText : L"";
        if (item->mask & TCIF_IMAGE)
            t.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            t.param = item->lParam;
        if (item->mask & TCIF_STATE)
            t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case TCM_GETCURSEL:
        return d.current;
    case TCM_SETCURSEL: {
        // A program's choice: no notification.
        const int old = d.current;
        if (!valid)
            return -1;
        d.current = d.focus = static_cast<int>(index);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case TCM_GETCURFOCUS:
        return d.focus >= 0 ? d.focus : d.current;
    case TCM_SETCURFOCUS:
        // Unlike TCM_SETCURSEL this acts like a choice by the user: the parent is notified and may
        // refuse.
        if (valid)
            UserSelectTab(hwnd, d, static_cast<int>(index));
        return 0;
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!valid || !r)
            return FALSE;
        *r = TabRect(d, static_cast<int>(index));
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        const int hit = TabHit(d, info->pt);
        info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        return hit;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // With one row of 24 the band is 26, and the page starts 28 below the window's top.
        // Without tabs only the margins remain. The two branches undo each other, so they have to
        // change together.
        const int band = d.items.empty() ? 0 : TabBand(d) + 2;
        if (wParam) { // display rectangle -> window rectangle
            r->left -= 4;
            r->right += 4;
            r->top -= band + 2;
            r->bottom += 4;
        } else {
            r->left += 4;
            r->right -= 4;
            r->top += band + 2;
            r->bottom -= 4;
        }
        return 0;
    }
    case TCM_SETITEMSIZE: {
        // Must be read before the fields are replaced. The height returned is the one in effect,
        // while the width is 0 if it was not fixed.
        const LRESULT old = MAKELRESULT(d.fixedWidth, TabHeight(d));
        d.fixedWidth = LOWORD(lParam);
        d.fixedHeight = HIWORD(lParam);
        return old;
    }
    case TCM_SETPADDING:
        d.paddingX = LOWORD(lParam);
        d.paddingY = HIWORD(lParam);
        return 0;
    case TCM_GETROWCOUNT:
        return TabRows(d);
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = d.images;
        d.images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(d.images);
    case WM_LBUTTONDOWN: {
        const int hit = TabHit(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (!(GetWindowLongW(hwnd, GWL_STYLE) & TCS_FOCUSNEVER))
            SetFocus(hwnd);
        if (hit >= 0) {
            NMHDR click{};
            // The change of tab comes before NM_CLICK. A click on the chosen tab changes nothing
            // but still sends NM_CLICK.
            UserSelectTab(hwnd, d, hit);
            NotifyParent(hwnd, click, NM_CLICK);
        }
        return 0;
    }
    case WM_RBUTTONDOWN: {
        NMHDR nm{};
        NotifyParent(hwnd, nm, NM_RCLICK);
        return 0;
    }
    case WM_NCHITTEST: {
        // Only the tabs and the control's own children take the mouse: the pages laid over
        // the rest of the control as its siblings behind it get their own clicks.
        const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Children are compared in screen coordinates, as both the message and GetWindowRect use
        // them. TabHit needs client coordinates, hence the conversion afterwards.
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            if (IsWindowVisible(child) && GetWindowRect(child, &r) && PtInRect(&r, screen))
                return HTCLIENT;
        }
        POINT at = screen;
        ScreenToClient(hwnd, &at);
        return TabHit(d, at) >= 0 ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_KEYDOWN: {
        NotifyKeyDown(hwnd, wParam, TCN_KEYDOWN);
        // The ends do not wrap. With no tab chosen, the index is -1, so Right chooses the first
        // tab and Left does nothing.
        if (wParam == VK_LEFT)
            UserSelectTab(hwnd, d, d.current - 1);
        else if (wParam == VK_RIGHT)
            UserSelectTab(hwnd, d, d.current + 1);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintTabs(hwnd, d, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Tab(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlDataRedrawn<TabData>(hwnd, message, wParam, lParam, TabProc,
                                           {TCM_SETIMAGELIST, TCM_DELETEITEM, TCM_DELETEALLITEMS, TCM_SETCURSEL,
                                            TCM_SETITEMSIZE, TCM_SETPADDING, TCM_SETCURFOCUS, TCM_SETITEMW,
                                            TCM_INSERTITEMW, WM_LBUTTONDOWN, WM_KEYDOWN, WM_SETFOCUS, WM_KILLFOCUS,
                                            WM_ENABLE, WM_SETFONT});
}

} // namespace

namespace hvn::win::detail {

// Has to run before a window of either class is created.
void RegisterTreeTabControls()
{
    RegisterControlClass(WC_TREEVIEWW, CALLBACK_Tree);
    RegisterControlClass(WC_TABCONTROLW, CALLBACK_Tab);
}

} // namespace hvn::win::detail
