/*
 * Connects the docked page's window to its controller: notifications, toolbar clicks and mouse
 * messages enter through WindowProc and go on to the controller, the tree or the drag tracker. The
 * table kButtons is shared by toolbar creation, button refresh and click handling, and
 * IsCommandEnabled decides both how a button looks and whether its click runs. During a drag the
 * page holds the mouse capture, Move picks and highlights a target, and Drop or End clears up. The
 * tree's window, the toolbars and the layout come into being in OnInitDialog, so OnSize,
 * SetCaption and the destructor check before using them.
 */
#include "ui/toolpages/assemblies/ToolPageAssemblies.h"

#include <algorithm>
#include <cwchar>

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/docking/CDialogBarEx.h"
#include "ui/toolpages/PageLayout.h"

namespace {

constexpr EGridPosition kAssembliesPlacement = static_cast<EGridPosition>(0x1100);
const CSize kAssembliesGaps(2, 2);

int AssembliesDlu(int units) { return CDialogBarEx::ConvertDialogHeightToPixels(units); }

struct ToolbarButton {
    UINT command; // 0: a separator
    bool forward;
};
// The order here is the order of the images: separators take none, and the count runs on across
// both bars. kCmdExplode, fourth in the table but third command, gets image 2, and kCmdForward
// gets image 7.
constexpr ToolbarButton kButtons[] = {
    {CToolPageAssemblies::kCmdCreate, false},      {CToolPageAssemblies::kCmdUnload, false},
    {0, false},                                    {CToolPageAssemblies::kCmdExplode, false},
    {CToolPageAssemblies::kCmdMerge, false},       {CToolPageAssemblies::kCmdFlatten, false},
    {0, false},                                    {CToolPageAssemblies::kCmdCollapseAll, false},
    {CToolPageAssemblies::kCmdExpandAll, false},   {CToolPageAssemblies::kCmdForward, true},
};

// The menu holding the command somewhere below `menu`, and its position there.
CMenu* FindMenuItem(CMenu* menu, UINT id, UINT& position)
{
    if (!menu)
        return nullptr;
    for (UINT i = 0, n = menu->GetMenuItemCount(); i < n; ++i) {
        if (CMenu* sub = menu->GetSubMenu(int(i))) {
            if (CMenu* found = FindMenuItem(sub, id, position))
                return found;
        } else if (menu->GetMenuItemID(int(i)) == id) {
            // The position counts within the returned menu, not within the one the search began
            // at, and is written only on a hit.
            position = i;
            return menu;
        }
    }
    return nullptr;
}

} // namespace

// The controller receives a page still under construction, before m_tree exists, so its
// constructor must not ask the page for the tree.
CToolPageAssemblies::CToolPageAssemblies()
    : CDockToolPage(kToolSheetId, kTemplate), m_controller(std::make_unique<CToolpageAssembliesController>(*this)),
      m_tree(std::make_unique<CtrlReportTree>())
{
    SetAutoResizable(true);
}

CToolPageAssemblies::~CToolPageAssemblies()
{
    if (m_layout)
        m_layout->Clear();
    // A running drag ends while the page, the tree and the controller it refers to are all still
    // there.
    if (m_tracker)
        CancelDrag();
    m_tooltips.clear();
    if (m_commands.m_hWnd)
        m_commands.DestroyWindow();
    if (m_forward.m_hWnd)
        m_forward.DestroyWindow();
    m_layout.reset();
    // The rows point at the controller's items: they go with the tree, before the items.
    if (m_tree && m_tree->m_hWnd)
        m_tree->DeleteAllItems();
    m_tree.reset();
    m_controller.reset();
}

void CToolPageAssemblies::DoDataExchange(CDataExchange* pDX)
{
    CDockToolPage::DoDataExchange(pDX);
    DDX_Control(pDX, int(kTreeId), *m_tree);
}

BOOL CToolPageAssemblies::OnInitDialog()
{
    // In MFC the base call runs DoDataExchange, which attaches m_tree to its control; until then
    // the tree has no window.
    CDockToolPage::OnInitDialog();
    if (m_tree->m_hWnd)
        m_tree->INIT(nullptr);
    // The toolbars come before BuildLayout, which gives up without a word if any of the windows it
    // places is missing.
    CreateToolBars();
    m_controller->InitializeReport();
    m_layout = std::make_unique<CGridLayout>();
    BuildLayout();
    OnSize();
    return TRUE;
}

void CToolPageAssemblies::CreateToolBars()
{
    // CCS_NORESIZE keeps a toolbar from placing and sizing itself along the parent's edge; the
    // layout does that, so the rectangle given to Create is only provisional.
    const DWORD style = WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE;
    for (auto* bar : {&m_commands, &m_forward}) {
        bar->Create(style, CRect(0, 0, 10, 10), this, 0);
        bar->SetBitmapSize(CSize(24, 24));
        bar->SetButtonSize(CSize(30, 30));
        bar->SetPngResource(kToolbarImages);
        bar->RebuildImages();
    }
    int image = 0;
    for (const ToolbarButton& b : kButtons) {
        auto& bar = b.forward ? m_forward : m_commands;
        TBBUTTON button{};
        if (!b.command) {
            button.fsStyle = BTNS_SEP;
            bar.AddButtons(1, &button);
            continue;
        }
        button.iBitmap = image++;
        button.idCommand = int(b.command);
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = BTNS_BUTTON;
        bar.AddButtons(1, &button);
        CString text;
        // The command id doubles as the id of its tooltip string, and as the key under which
        // OnToolTipText finds the text.
        text.LoadString(b.command);
        m_tooltips[int(b.command)] = text.GetString();
    }
}

void CToolPageAssemblies::BuildLayout()
{
    CWnd* caption = GetDlgItem(int(kCaptionId));
    if (!m_layout || !caption || !m_tree->m_hWnd || !m_commands.m_hWnd || !m_forward.m_hWnd)
        return;
    CGridItem* root = m_layout->GetRoot();
    // A column left under the root is used again, so building after a Clear does not depend on
    // whether Clear removed it.
    CGridItem* column =
        root->m_children.empty() ? m_layout->AddColumn(nullptr, 0, 100.0f, kAssembliesGaps) : root->m_children[0];
    CGridItem* top = m_layout->AddRow(column, AssembliesDlu(25), 0.0f, kAssembliesGaps);
    m_layout->AddColumn(top, 0, 100.0f, kAssembliesGaps)->AddControl(caption->m_hWnd, kAssembliesPlacement);
    CGridItem* list = m_layout->AddRow(column, 0, 100.0f, kAssembliesGaps);
    m_layout->AddColumn(list, 0, 100.0f, kAssembliesGaps)->AddControl(m_tree->m_hWnd, kAssembliesPlacement);
    CGridItem* bars = m_layout->AddRow(column, 34, 0.0f, kAssembliesGaps);
    m_layout->AddColumn(bars, 0, 100.0f, kAssembliesGaps)->AddControl(m_commands.m_hWnd, kAssembliesPlacement);
    CRect first;
    // The forward bar's column is as wide as its single button plus 4: an item rectangle 30 wide
    // gives 34.
    m_forward.GetItemRect(0, &first);
    m_layout->AddColumn(bars, first.Width() + 4, 0.0f, kAssembliesGaps)->AddControl(m_forward.m_hWnd, kAssembliesPlacement);
}

void CToolPageAssemblies::OnSize()
{
    if (m_layout)
        FitLayoutToPage(*this, *m_layout);
}

BOOL CToolPageAssemblies::OnSetActive()
{
    if (m_layout)
        m_layout->Clear();
    BuildLayout();
    if (CDockToolBox* box = GetParentToolBox())
        box->Resize(GetHeight(), true);
    // OnUnitsChanged does nothing while the page is hidden, so a page coming back relies on this
    // rebuild for its figures.
    m_controller->RebuildTree();
    m_controller->UpdateCaption();
    return TRUE;
}

bool CToolPageAssemblies::IsPageShown() const { return m_hWnd && IsWindowVisible(); }

void CToolPageAssemblies::SetCaption(const CString& text)
{
    // The text is kept even when there is no window to show it, so GetCaptionText can still return
    // it.
    m_caption = text;
    if (CWnd* caption = m_hWnd ? GetDlgItem(int(kCaptionId)) : nullptr)
        caption->SetWindowText(text);
}

void CToolPageAssemblies::OnUnitsChanged()
{
    if (IsPageShown())
        m_controller->RefreshKind(CToolpageAssembliesController::kUnits);
}

// Mirrors the main window's own command: the menu item is updated through the usual command
// routing and its resulting state is read back. The real menu item changes as a side effect.
bool CToolPageAssemblies::IsForwardEnabled() const
{
    if (m_controller->SelectedRowCount() == 0)
        return false;
    CWnd* main = AfxGetMainWnd();
    UINT position = 0;
    CMenu* menu = main ? FindMenuItem(main->GetMenu(), kForwardedCommand, position) : nullptr;
    if (!menu)
        return false;
    // CCmdUI enables an item by its index in m_pMenu, so the menu and the position must come from
    // the same hit. TRUE in DoUpdate disables a command that nobody handles.
    CCmdUI update;
    update.m_nID = kForwardedCommand;
    update.m_pMenu = menu;
    update.m_nIndex = position;
    update.m_nIndexMax = menu->GetMenuItemCount();
    update.DoUpdate(main, TRUE);
    const UINT state = menu->GetMenuState(kForwardedCommand, MF_BYCOMMAND);
    // The whole state is compared, so a grayed item fails, and so does the all-ones value returned
    // for an item that is not found.
    return state == MFS_ENABLED || state == MFS_HILITE;
}

// With one childless row selected, create, unload and explode are on while merge and flatten are
// off; if that row has children, merge is on too. Unknown ids are off.
bool CToolPageAssemblies::IsCommandEnabled(UINT id) const
{
    const int selected = m_controller->SelectedRowCount();
    switch (id) {
    case kCmdCreate:
    case kCmdUnload:
    case kCmdExplode: return selected > 0;
    case kCmdMerge: return selected > 1 || m_controller->SingleSelectedRowHasChildren();
    case kCmdFlatten: return selected >= 2;
    case kCmdCollapseAll:
    case kCmdExpandAll: return m_controller->AnyShownRowHasChildren();
    case kCmdForward: return IsForwardEnabled();
    default: return false;
    }
}

void CToolPageAssemblies::OnUpdateCmdUI()
{
    for (const ToolbarButton& b : kButtons)
        if (b.command)
            (b.forward ? m_forward : m_commands).EnableButton(int(b.command), IsCommandEnabled(b.command));
}

// Does not test whether the command is allowed; WindowProc asks IsCommandEnabled first, and other
// callers must do the same.
void CToolPageAssemblies::RunCommand(UINT id)
{
    switch (id) {
    case kCmdCreate: m_controller->CreateAssembly(); break;
    case kCmdUnload: m_controller->UnloadAssembly(); break;
    case kCmdExplode: m_controller->ExplodeShells(); break;
    case kCmdMerge: m_controller->MergeAssembly(); break;
    case kCmdFlatten: m_controller->FlattenAssembly(); break;
    case kCmdCollapseAll: m_tree->CollapseAll(); break;
    case kCmdExpandAll: m_tree->ExpandAll(); break;
    case kCmdForward:
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, MAKEWPARAM(kForwardedCommand, 0), 0);
        break;
    default: break;
    }
}

BOOL CToolPageAssemblies::OnToolTipText(NMHDR* header)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    const auto it = m_tooltips.find(int(header->idFrom));
    if (it == m_tooltips.end())
        return FALSE;
    // The request's buffer holds 79 characters and the end.
    const size_t length = std::min(it->second.size(), std::size(info->szText) - 1);
    std::wmemcpy(info->szText, it->second.c_str(), length);
    info->szText[length] = L'\0';
    info->lpszText = info->szText;
    return TRUE;
}

BOOL CToolPageAssemblies::PreTranslateMessage(MSG* msg)
{
    // Keys go to the window with the focus, which need not be the page, so Escape is caught before
    // it is dispatched.
    if (m_tracker && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        CancelDrag();
        return TRUE;
    }
    return CDockToolPage::PreTranslateMessage(msg);
}

void CToolPageAssemblies::OnBeginDrag(const NMLISTVIEW& record)
{
    m_tracker = std::make_unique<CAssemblyDragTracker>(*this);
    // A failed Begin has started neither the image nor the capture, so dropping the tracker is
    // enough.
    if (!m_tracker->Begin(record))
        m_tracker.reset();
}

void CToolPageAssemblies::CancelDrag()
{
    if (!m_tracker)
        return;
    m_tracker->End();
    m_tracker.reset();
}

LRESULT CToolPageAssemblies::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header)
            break;
        // For a tooltip request idFrom is the toolbar command, so it has to be answered before the
        // test for the tree's id.
        if (header->code == TTN_GETDISPINFOW)
            return OnToolTipText(header);
        if (header->idFrom != kTreeId)
            break;
        const auto* list = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (header->code == LVN_ITEMCHANGED)
            m_controller->OnItemChanged(*list);
        else if (header->code == NM_DBLCLK) {
            const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            m_controller->OnDblClk(item->iItem, item->iSubItem);
        } else if (header->code == LVN_BEGINDRAG) {
            OnBeginDrag(*list);
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        // Toolbar clicks carry the bar's window in lParam; menu commands carry 0 there and pass on
        // to the base class.
        if (HIWORD(wParam) == BN_CLICKED && lParam) {
            const UINT id = LOWORD(wParam);
            const bool ours = std::any_of(std::begin(kButtons), std::end(kButtons),
                                          [id](const ToolbarButton& b) { return b.command && b.command == id; });
            if (ours) {
                // A button shows the state of its last refresh, and the selection may have changed
                // since, so the rule is asked again.
                if (IsCommandEnabled(id))
                    RunCommand(id);
                return 0;
            }
        }
        break;
    case WM_MOUSEMOVE:
        if (m_tracker)
            m_tracker->Move(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case WM_LBUTTONUP:
        if (m_tracker) {
            // The tracker leaves m_tracker before the drop, so messages arriving meanwhile, such
            // as the capture change from End, find no drag to cancel.
            std::unique_ptr<CAssemblyDragTracker> tracker = std::move(m_tracker);
            tracker->Drop(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        }
        break;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the drag without a drop; a release made by
        // End itself is ignored.
        if (m_tracker && !m_tracker->IsReleasing())
            CancelDrag();
        break;
    case WM_CANCELMODE: CancelDrag(); break;
    default: break;
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}

CAssemblyDragTracker::~CAssemblyDragTracker()
{
    if (m_dragging)
        End();
}

bool CAssemblyDragTracker::Begin(const NMLISTVIEW& record)
{
    CtrlReportTree* tree = m_page.GetTree();
    m_data = m_page.GetController().MakeDragData();
    if (!m_data || !tree)
        return false;
    // A missing image does not stop the drag: the highlight and the drop work without it.
    m_image = tree->CreateSelectionDragImage(nullptr);
    ::ImageList_BeginDrag(m_image ? m_image->GetSafeHandle() : nullptr, 0, 8, 8);
    CPoint start = record.ptAction;
    tree->ClientToScreen(&start);
    ::ImageList_DragEnter(::GetDesktopWindow(), start.x, start.y);
    m_dragging = true;
    // The page takes the capture, not the tree, so moves and the release reach WindowProc even
    // when the mouse is outside the page.
    m_page.SetCapture();
    return true;
}

void CAssemblyDragTracker::Move(CPoint point)
{
    CtrlReportTree* tree = m_page.GetTree();
    m_page.ClientToScreen(&point);
    ::ImageList_DragMove(point.x, point.y);
    ::ImageList_DragShowNolock(FALSE);
    int row = kNoTarget;
    // Another window covering the tree at this point means no target, while empty space in the
    // tree is a target of its own.
    if (tree && ::WindowFromPoint(point) == tree->m_hWnd) {
        CPoint inTree = point;
        tree->ScreenToClient(&inTree);
        row = tree->HitTest(inTree);
        if (row < 0)
            row = kBackground;
    }
    // Rows are repainted only while the drag image is hidden; drawing beneath a visible image
    // would leave traces.
    SetHoverRow(row);
    ::ImageList_DragShowNolock(TRUE);
}

// On return m_target is set exactly when m_hoverRow is not kNoTarget. A refused row is stored as
// kNoTarget, so resting on row 5 after a refusal asks again at each move, whereas an accepted row
// leaves at the first test.
void CAssemblyDragTracker::SetHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    CtrlReportTree* tree = m_page.GetTree();
    if (m_hoverRow >= 0 && tree) {
        tree->SetItemState(m_hoverRow, 0, LVIS_DROPHILITED);
        tree->RedrawItems(m_hoverRow, m_hoverRow);
    }
    m_hoverRow = row;
    m_target.reset();
    // The dragged rows are the selected ones: none of them takes a drop.
    if (m_hoverRow >= 0 && tree && (tree->GetItemState(m_hoverRow, LVIS_SELECTED) & LVIS_SELECTED))
        m_hoverRow = kNoTarget;
    if (m_hoverRow != kNoTarget) {
        // kBackground (-1) is passed on as well; it can take a drop but has no row to highlight.
        m_target = m_page.GetController().MakeDropTarget(m_hoverRow);
        if (!m_target || !m_target->CanDrop(m_data)) {
            m_hoverRow = kNoTarget;
            m_target.reset();
        }
    }
    if (m_hoverRow >= 0 && tree) {
        tree->SetItemState(m_hoverRow, LVIS_DROPHILITED, LVIS_DROPHILITED);
        tree->RedrawItems(m_hoverRow, m_hoverRow);
    }
}

bool CAssemblyDragTracker::Drop(CPoint point)
{
    CtrlReportTree* tree = m_page.GetTree();
    m_page.ClientToScreen(&point);
    // End clears m_data and m_target, so both are copied first. The drop then runs with the
    // capture, image and highlight already gone. The target is the one the last Move found; the
    // release point only has to lie over the tree.
    std::shared_ptr<CAssemblyDragData> data;
    std::shared_ptr<CAssemblyDropTarget> target;
    if (tree && ::WindowFromPoint(point) == tree->m_hWnd) {
        data = m_data;
        target = m_target;
    }
    End();
    return target && target->Drop(data);
}

void CAssemblyDragTracker::End()
{
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns; this flag keeps the page from
    // cancelling the same drag a second time.
    m_releasing = true;
    if (::GetCapture() == m_page.m_hWnd)
        ::ReleaseCapture();
    m_releasing = false;
    ::ImageList_DragLeave(::GetDesktopWindow());
    ::ImageList_EndDrag();
    m_image.reset();
    // Takes the highlight off the last row and lets go of the drop target.
    SetHoverRow(kNoTarget);
    m_data.reset();
    m_dragging = false;
}
