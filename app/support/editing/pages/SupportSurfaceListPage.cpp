/*
 * Runs the list of support surfaces and keeps its selection, the current surface, the number row
 * and the information page in step. User input arrives in WindowProc as list notifications or menu
 * commands, is applied to the support or the list, and ends in AfterSelectionChange or Reload
 * where the selection or the surfaces changed. The support belongs to the first part and can
 * vanish through undo or removal, so methods fetch it through ValidSupport before use, while
 * Refresh is what adopts a new one. Surface numbers count from one, whereas a surface's index
 * counts from zero.
 */
#include "support/editing/pages/SupportSurfaceListPage.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "support/editing/commands/SupportCommands.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/DlgVolumeEdit2D.h"
#include "support/editing/edit2d/SupportEditors.h"
#include "support/editing/pages/SupportSurfaceInfoPage.h"
#include "support/editing/parameters/SupportParametersManager.h"
#include "support/editing/parameters/SupportParametersPage.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

constexpr const wchar_t* kSupportChapter = L"Module_Settings/Support";
constexpr int kMargin = 5, kRowHeight = 26;

// Pairs a menu command with the column bit handed to SortBy. RunMenuCommand searches these after
// the commands that show or hide columns.
struct SortCommand {
    UINT command;
    uint16_t column;
};
constexpr SortCommand kSortCommands[] = {
    {33922, CSurfaceListCtrl::Id},      {33923, CSurfaceListCtrl::Type},         {33924, CSurfaceListCtrl::Triangles},
    {33903, CSurfaceListCtrl::XMin},    {33902, CSurfaceListCtrl::YMin},         {33901, CSurfaceListCtrl::ZMin},
    {33916, CSurfaceListCtrl::XMax},    {33917, CSurfaceListCtrl::YMax},         {33918, CSurfaceListCtrl::ZMax},
    {33908, CSurfaceListCtrl::Area},    {33910, CSurfaceListCtrl::BorderLength}, {41456, CSurfaceListCtrl::TouchesPart},
    {41457, CSurfaceListCtrl::TouchesPlatform},
};

// A control that the page does not have is skipped, and sizes that a very small page would make
// negative become zero.
void PlaceControl(CWnd& page, UINT id, int x, int y, int w, int h)
{
    if (CWnd* control = page.GetDescendantWindow(int(id)))
        control->MoveWindow(x, y, std::max(0, w), std::max(0, h), TRUE);
}

} // namespace

namespace {
CToolPageSupportSurfaceList* g_listPage = nullptr;
}

CToolPageSupportSurfaceList::CToolPageSupportSurfaceList() : CDockToolPage(kToolSheetId, kTemplate)
{
    SetAutoResizable(true);
    m_min_height = kMinHeight;
    g_listPage = this;
}

CToolPageSupportSurfaceList::~CToolPageSupportSurfaceList()
{
    // Leaves the entry alone when another page has registered since.
    if (g_listPage == this)
        g_listPage = nullptr;
}

CToolPageSupportSurfaceList* CToolPageSupportSurfaceList::Instance()
{
    return g_listPage;
}

bool CToolPageSupportSurfaceList::IsToolpageOffered() const
{
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application && application->GetActiveModule() == kSupportModule;
}

BOOL CToolPageSupportSurfaceList::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    const RECT rect{10, 5, 235, 96};
    // The list window has to exist before Layout, which returns early without it. The rectangle is
    // provisional, because Layout moves the list to fit the page.
    if (!m_list.CreateList(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, rect, this, kList))
        return FALSE;
    m_list.SetHighlightMode(CSurfaceListCtrl::HighlightToClientEdge);
    // Without a stored value the height already held is used. The result is kept within 100 to
    // 400, so a stored 900 becomes 400.
    if (CWinApp* app = AfxGetApp())
        m_storedHeight = std::clamp(int(app->GetProfileInt(kHeightSection, L"SizeCY", m_storedHeight)), 100, 400);
    CheckDlgButton(int(kSkipNone), PreferenceValue<int32_t>(kSupportChapter, L"SkipNone", 0) == 1 ? BST_CHECKED
                                                                                                   : BST_UNCHECKED);
    Layout();
    Reload();
    // Paired with the Stop on WM_DESTROY.
    m_notifications.Start();
    return TRUE;
}

void CToolPageSupportSurfaceList::OnNotify(INotification* notification)
{
    // Notifications of another class give null here and are ignored. After a restored undo file
    // the surfaces behind the rows may be gone, hence the full reload.
    auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification);
    // Outside the support module the page is hidden: its activation there reloads it.
    if (coded && coded->GetCode() == CorvanCore::DocUndoFileRestored && m_hWnd && IsToolpageAvailable())
        Reload();
}

BOOL CToolPageSupportSurfaceList::OnSetActive()
{
    if (!ValidSupport())
        Reload();
    return TRUE;
}

// Returns the support the rows were built from while it is still the first part's, else null. It
// does not take over a new support: until Refresh or Reload runs, callers get null even though the
// part has one. Stale rows are emptied here because they hold pointers to surfaces of the old
// support.
MSupport* CToolPageSupportSurfaceList::ValidSupport()
{
    MSupport* support = SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart());
    if (m_support != support) {
        // The rows showed the surfaces of a support that went (undo, removal).
        m_support = nullptr;
        if (!m_list.Rows().empty())
            m_list.SetSurfaces(nullptr);
    }
    return m_support;
}

// With keepRows the rows stay only if they came from this same support and their count still
// matches, so 5 rows against 4 surfaces are rebuilt. The count cannot reveal a surface exchanged
// for another, which is why Reload and MergeSelected pass false.
bool CToolPageSupportSurfaceList::Refresh(bool keepRows)
{
    MSupport* support = SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart());
    if (!support) {
        // The surfaces shown are gone with their support.
        m_support = nullptr;
        m_list.SetSurfaces(nullptr);
        ShowCurrentNumber(0);
        return false;
    }
    // Has to be compared before m_support is overwritten, or a change of support would go
    // unnoticed.
    const bool other = support != m_support;
    m_support = support;
    if (!keepRows || other || m_list.Rows().size() != support->SurfaceCount())
        m_list.SetSurfaces(support);
    // Index 4 is shown as number 5; 0 stands for no current surface.
    ShowCurrentNumber(support->currentSurface ? support->currentSurface->index + 1 : 0);
    return true;
}

void CToolPageSupportSurfaceList::Reload()
{
    Refresh(false);
    // ValidSupport can succeed here only because Refresh has just adopted the support. Without
    // one, neither the parameters manager nor the selection is touched.
    if (MSupport* support = ValidSupport()) {
        if (CorvanSupportParametersManager* manager = GetSupportParametersManager())
            manager->SetCurrentSupport(support);
        m_list.SyncSelection();
    }
}

void CToolPageSupportSurfaceList::SyncSelection()
{
    if (ValidSupport())
        m_list.SyncSelection();
}

// Only displays: the support's current surface is not changed here. The number is remembered even
// without a window, and ApplyNumber falls back to it when an entry is refused.
void CToolPageSupportSurfaceList::ShowCurrentNumber(int32_t number)
{
    m_number = number;
    MSupport* support = ValidSupport();
    if (!m_hWnd)
        return;
    SetDlgItemInt(int(kNumber), UINT(std::max(0, number)), FALSE);
    if (CWnd* count = SupportParameterPageStatic(*this, kCount))
        count->SetWindowText(SupportSurfacesCountText(support ? support->SurfaceCount() : 0));
    // The information page shows the current surface.
    if (CToolPageSupportSurfaceInfo* info = CToolPageSupportSurfaceInfo::Instance()) {
        // The surface goes over before the refresh, because the information page computes its
        // values from that pointer. Without a support both pointers are null and the page shows
        // zeros.
        info->SetSurface(support, support ? support->currentSurface : nullptr);
        info->ShowNumber(number, std::wstring(SupportSurfacesCountText(support ? support->SurfaceCount() : 0).GetString()),
                         IsDlgButtonChecked(int(kSkipNone)) == BST_CHECKED);
        info->Refresh();
    }
}

void CToolPageSupportSurfaceList::SetCurrentItem(int32_t item)
{
    // Refresh shows the support's own current number first; the item given then replaces it on
    // display.
    Refresh(true);
    ShowCurrentNumber(item);
    SyncSelection();
}

// A selected surface becomes the current one, and the current one cannot be deselected unless
// another can take its place. With 2 and 5 selected and 5 current, deselecting 5 makes 2 current;
// deselecting 2 after that is reverted, since nothing else is selected. Numbers outside 1 to the
// surface count are ignored.
void CToolPageSupportSurfaceList::SetSurfaceSelected(int32_t number, bool selected)
{
    MSupport* support = ValidSupport();
    if (!support || number < 1 || size_t(number) > support->SurfaceCount())
        return;
    MSupportSurface* surface = support->Surface(size_t(number) - 1);
    surface->selected = selected;
    if (selected) {
        support->currentSurface = surface;
    } else if (support->currentSurface == surface) {
        MSupportSurface* next = nullptr;
        // The surface being deselected cannot be found here, since its flag is already cleared.
        // The first selected one in the support's order wins.
        for (const auto& other : support->Surfaces())
            if (other->selected) {
                next = other.get();
                break;
            }
        if (next)
            support->currentSurface = next;
        else
            surface->selected = true;
    }
    ShowCurrentNumber(number);
    m_list.SyncSelection();
}

std::vector<int32_t> CToolPageSupportSurfaceList::CollectSelectedNumbers() const
{
    return m_list.SelectedNumbers();
}

void CToolPageSupportSurfaceList::OnOK()
{
    BOOL ok = FALSE;
    const int32_t typed = int32_t(GetDlgItemInt(int(kNumber), &ok, FALSE));
    ApplyNumber(ok ? typed : 0);
}

void CToolPageSupportSurfaceList::SetSkipNone(bool on)
{
    if (m_hWnd)
        CheckDlgButton(int(kSkipNone), on ? BST_CHECKED : BST_UNCHECKED);
}

// The conditions rely on short-circuit order: the user is asked about open outlines only for a
// number that is new and in range, and SelectSupportSurface runs only after that is allowed. With
// 8 surfaces and number 3 shown, typing 9, 0 or 3 puts 3 back and returns false.
bool CToolPageSupportSurfaceList::ApplyNumber(int32_t typed)
{
    const int32_t previous = m_number;
    MSupport* support = ValidSupport();
    // The volume window's unapplied outlines are asked about while their surface is current.
    if (support && typed > 0 && typed != previous && size_t(typed) <= support->SurfaceCount() &&
        SupportGeneration::SupportEditorsAllowSurfaceChange() && SupportGeneration::SelectSupportSurface(typed)) {
        MSupportSurface* current = support->currentSurface;
        // A typed number selects exactly one surface, so an earlier multiple selection is dropped.
        for (const auto& surface : support->Surfaces())
            surface->selected = surface.get() == current;
        ShowCurrentNumber(typed);
        m_list.SyncSelection();
        AfterSelectionChange();
        return true;
    }
    ShowCurrentNumber(previous);
    return false;
}

// Passes a finished change on to the number row, the parameter pages, the 2D windows, the document
// and the views. Call it after the support's current surface and the selected flags are set,
// because the number is read from there. The 2D windows are refreshed only while they are visible.
void CToolPageSupportSurfaceList::AfterSelectionChange()
{
    MSupport* support = ValidSupport();
    if (support && support->currentSurface)
        ShowCurrentNumber(support->currentSurface->index + 1);
    if (CorvanSupportParametersManager* manager = GetSupportParametersManager()) {
        manager->RefreshTypePage();
        manager->RefreshPostProcessingPage();
    }
    // The 2D editor shows the current surface.
    if (CDlgEdit2D* editor = CDlgEdit2D::Instance(); editor && editor->m_hWnd && editor->IsWindowVisible())
        editor->RefreshFromSupport(false);
    // The volume window's outlines are the current surface's: they come again from it.
    if (CDlgVolumeEdit2D* volume = CDlgVolumeEdit2D::Instance(); volume && volume->m_hWnd && volume->IsWindowVisible())
        volume->Refresh(true, false);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    CorvanCore::RedrawAllViews();
}

// The current surface is the target of a merge, so at least one other surface has to be selected.
// Numbers out of range are passed over.
bool CToolPageSupportSurfaceList::CanMergeSelected()
{
    MSupport* support = ValidSupport();
    const MSupportSurface* current = support ? support->currentSurface : nullptr;
    if (!current)
        return false;
    for (int32_t number : m_list.SelectedNumbers())
        if (number >= 1 && size_t(number) <= support->SurfaceCount() && support->Surface(size_t(number) - 1) != current)
            return true;
    return false;
}

bool CToolPageSupportSurfaceList::MergeSelected()
{
    MSupport* support = ValidSupport();
    MSupportSurface* current = support ? support->currentSurface : nullptr;
    if (!current)
        return false;
    // The numbers are turned into pointers before the merge, while they still match the support's
    // surfaces.
    std::vector<MSupportSurface*> others;
    for (int32_t number : m_list.SelectedNumbers())
        if (number >= 1 && size_t(number) <= support->SurfaceCount())
            if (MSupportSurface* s = support->Surface(size_t(number) - 1); s != current)
                others.push_back(s);
    if (others.empty())
        return false;
    {
        // The scope ends before the refresh below, so the undo step covers just the merge.
        CorvanCore::UndoableActionScope step(kMergeKind);
        support->MergeSurfaces(current, others, true);
    }
    SupportGeneration::RefreshAfterSupportEdit(support->mesh);
    // Rows may still point at surfaces that went into the merge, so they are rebuilt instead of
    // kept.
    Refresh(false);
    // The merged surface is the current one and the only one selected.
    if (MSupport* now = ValidSupport(); now && now->currentSurface) {
        for (const auto& surface : now->Surfaces())
            surface->selected = surface.get() == now->currentSurface;
        ShowCurrentNumber(now->currentSurface->index + 1);
    }
    m_list.SyncSelection();
    AfterSelectionChange();
    return true;
}

// Makes the displayed order the numbering. If the rows show surfaces 3, 1, 2 from top to bottom,
// they get the indexes 0, 1, 2, so the former 3 becomes number 1.
bool CToolPageSupportSurfaceList::RenumberAsShown()
{
    MSupport* support = ValidSupport();
    if (!support || support->SurfaceCount() == 0)
        return false;
    // The loop below writes through the row pointers, so the list is revalidated first.
    m_list.Revalidate();
    {
        CorvanCore::UndoableActionScope step(kRenumberKind);
        const std::vector<MSupportSurface*>& rows = m_list.Rows();
        for (size_t row = 0; row < rows.size(); ++row)
            rows[row]->index = int32_t(row);
        // Surfaces are looked up by position as number - 1, so the stored order has to follow the
        // new indexes or numbers would lead to the wrong surfaces.
        support->SortSurfacesByIndex();
    }
    SupportGeneration::RefreshAfterSupportEdit(support->mesh);
    // The rows keep their order, which is the numbering now.
    m_list.SetSurfaces(support);
    ShowCurrentNumber(support->currentSurface ? support->currentSurface->index + 1 : 0);
    m_list.SyncSelection();
    return true;
}

// Marks the triangles of the selected surfaces on the parts that carry this support. False means
// nothing was marked, and the caller then skips the redraw.
bool CToolPageSupportSurfaceList::MarkSelectedTriangles()
{
    MSupport* support = ValidSupport();
    if (!support)
        return false;
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::DataSet* set = application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
    if (!set)
        return false;
    std::vector<MSupportSurface*> surfaces;
    for (int32_t number : m_list.SelectedNumbers())
        if (number >= 1 && size_t(number) <= support->SurfaceCount())
            surfaces.push_back(support->Surface(size_t(number) - 1));
    bool marked = false;
    for (CorvanCore::IDataItem* item : set->GetItems()) {
        auto* part = dynamic_cast<CorvanCore::Part*>(item);
        // A part qualifies only if it is selected, holds this very support and has a marking;
        // other items in the data set are passed over.
        if (!part || !part->IsSelected() || SupportGeneration::GetPartSupport(part) != support || !part->GetMarking())
            continue;
        for (MSupportSurface* surface : surfaces) {
            for (MStlTriangle* triangle : surface->triangles)
                part->GetMarking()->Mark(triangle);
            // Each pass moves the current surface, so the last selected one ends up current.
            support->currentSurface = surface;
            marked = true;
        }
    }
    return marked;
}

// Ticks the columns that are shown now. The choice comes back to this window as WM_COMMAND, where
// RunMenuCommand toggles the column.
void CToolPageSupportSurfaceList::ShowColumnChooser(POINT screen)
{
    if (!ValidSupport())
        return;
    CMenu menu;
    if (!menu.LoadMenu(kMenu))
        return;
    CMenu* chooser = menu.GetSubMenu(1);
    if (!chooser)
        return;
    for (int i = 0; i < CSurfaceListCtrl::kColumnCount; ++i) {
        const bool shown = (m_list.GetColumnSet() & CSurfaceListCtrl::ColumnBit(i)) != 0;
        chooser->CheckMenuItem(kColumnCommands[i], MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
    }
    // The first column is greyed, matching RunMenuCommand, which does not toggle column 0.
    chooser->EnableMenuItem(kColumnCommands[0], MF_BYCOMMAND | MF_GRAYED);
    chooser->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, this);
}

// True means the command belongs to this page, even if there was no support to act on, and
// WindowProc then stops there. False lets the base class have the message.
bool CToolPageSupportSurfaceList::RunMenuCommand(UINT id)
{
    for (int i = 0; i < CSurfaceListCtrl::kColumnCount; ++i)
        if (kColumnCommands[i] == id) {
            if (ValidSupport() && i > 0) {
                m_list.ToggleColumn(CSurfaceListCtrl::ColumnBit(i));
                m_list.Invalidate();
            }
            return true;
        }
    for (const SortCommand& sort : kSortCommands)
        if (sort.command == id) {
            if (ValidSupport())
                m_list.SortBy(sort.column);
            return true;
        }
    MSupport* support = ValidSupport();
    // An empty list gives -1.
    const int last = int(m_list.Rows().size()) - 1;
    switch (id) {
    case kDeselectAll:
    case kSelectAll:
        if (support) {
            // Serves both commands: the first argument is true for selecting all and false for
            // deselecting. A negative result skips the refresh.
            if (m_list.SelectRange(id == kSelectAll, last) >= 0)
                AfterSelectionChange();
        }
        return true;
    case kInvert:
        if (support) {
            if (m_list.InvertSelection() >= 0)
                AfterSelectionChange();
        }
        return true;
    case kMerge:
        MergeSelected();
        return true;
    case kDeleteSelected:
        // Rows are rebuilt only when DeleteSurfaces reports success; without a current surface it
        // is not called at all.
        if (support && support->currentSurface && SupportGeneration::DeleteSurfaces(m_list.SelectedNumbers()))
            Reload();
        return true;
    case kRestoreOrder:
        if (support)
            m_list.SortById();
        return true;
    case kReverse:
        if (support)
            m_list.ReverseOrder();
        return true;
    case kRenumber:
        RenumberAsShown();
        return true;
    case kMarkTriangles:
        if (MarkSelectedTriangles())
            CorvanCore::RedrawAllViews();
        return true;
    default:
        return false;
    }
}

// Holding Alt, Ctrl and Shift together suppresses the menu.
void CToolPageSupportSurfaceList::ShowContextMenu(POINT screen)
{
    const auto held = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
    if (held(VK_MENU) && held(VK_CONTROL) && held(VK_SHIFT))
        return;
    CMenu menu;
    if (!menu.LoadMenu(kMenu))
        return;
    if (CMenu* popup = menu.GetSubMenu(0)) {
        // ValidSupport has to come first: it confirms m_support or sets it to null, and the short
        // circuit then keeps a null pointer from being read.
        const UINT needsCurrent = ValidSupport() && m_support->currentSurface ? MF_ENABLED : MF_GRAYED;
        popup->EnableMenuItem(kMerge, needsCurrent);
        popup->EnableMenuItem(kDeleteSelected, needsCurrent);
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, this);
    }
}

// Stacks the list above two rows of 26 units. A client area of 240 by 300 gives a width of 230 and
// rows = 300 - 5 - 52 = 243: the list spans y 5 to 243, the number and the count start at 246 and
// 249, and the check box at 272. The number takes a third of the width, 76, and the count gets the
// remaining 149 from x 86.
void CToolPageSupportSurfaceList::Layout()
{
    if (!m_hWnd || !m_list.m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    const int width = int(client.right) - 2 * kMargin;
    const int rows = int(client.bottom) - kMargin - 2 * kRowHeight;
    m_list.MoveWindow(kMargin, kMargin, width, std::max(0, rows - kMargin));
    PlaceControl(*this, kNumber, kMargin, rows + 3, width / 3, kRowHeight - 6);
    PlaceControl(*this, kCount, kMargin + width / 3 + kMargin, rows + 6, width - width / 3 - kMargin, kRowHeight - 10);
    PlaceControl(*this, kSkipNone, kMargin, rows + kRowHeight + 3, width, kRowHeight - 6);
}

void CToolPageSupportSurfaceList::OnSize()
{
    Layout();
}

LRESULT CToolPageSupportSurfaceList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Ends what OnInitDialog started before the window is gone.
    if (message == WM_DESTROY)
        m_notifications.Stop();
    if (message == WM_SIZE) {
        // The base class handles the new size first; the controls are then placed in the resulting
        // client area.
        const LRESULT result = CDockToolPage::WindowProc(message, wParam, lParam);
        if (CWinApp* app = AfxGetApp(); app && m_storedHeight >= 0)
            app->WriteProfileInt(kHeightSection, L"SizeCY", m_storedHeight);
        Layout();
        return result;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kSkipNone && HIWORD(wParam) == BN_CLICKED) {
        SetPreferenceValue<int32_t>(kSupportChapter, L"SkipNone", IsDlgButtonChecked(int(kSkipNone)) == BST_CHECKED ? 1 : 0);
        return 0;
    }
    // Menu choices have 0 in the high word, but so does BN_CLICKED, which is why the SkipNone
    // check box is handled before this. Ids that RunMenuCommand does not know fall through to the
    // base class.
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && RunMenuCommand(LOWORD(wParam)))
        return 0;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kList && header->code == NM_RCLICK) {
            // The menu needs screen coordinates, which GetCursorPos supplies directly.
            POINT point{};
            ::GetCursorPos(&point);
            ShowContextMenu(point);
            return TRUE;
        }
        if (header && header->idFrom == kList && header->code == LVN_COLUMNCLICK) {
            const auto* click = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // This header opens the column menu; a click on another one sorts by its column.
            if (click->iSubItem == m_list.ChooserColumn()) {
                // Below the list's top right corner, under the header.
                RECT list{}, header{};
                ::GetWindowRect(m_list.m_hWnd, &list);
                // Without a header control the rectangle stays zero, and the menu opens at the top
                // edge of the list.
                if (CHeaderCtrl* titles = m_list.GetHeaderCtrl())
                    ::GetWindowRect(titles->m_hWnd, &header);
                ShowColumnChooser(POINT{list.right, list.top + (header.bottom - header.top)});
            } else if (ValidSupport()) {
                // A zero bit means there is no column to sort by.
                if (const uint16_t bit = m_list.GetColumnBit(click->iSubItem))
                    m_list.SortBy(bit);
            }
            return 0;
        }
        if (header && header->idFrom == kList && header->code == LVN_BEGINDRAG) {
            if (ValidSupport())
                m_list.BeginRowDrag(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem);
            return 0;
        }
        if (header && header->idFrom == kList && header->code == LVN_ITEMCHANGING) {
            // The exclusive or leaves only the state bits that differ. Going from 0 to
            // LVIS_SELECTED counts as a selection change, while a change of LVIS_FOCUSED alone
            // does not and is let through.
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Nonzero keeps the row as it is.
            const bool selection =
                (change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED);
            return selection && !m_list.OnRowStateChanging(change->iItem, change->uOldState, change->uNewState)
                       ? TRUE
                       : 0;
        }
        if (header && header->idFrom == kList && header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // ValidSupport is tested before m_support is read in the body, so the pointer is known
            // to be current and not null there.
            if (m_list.IsReacting() && ValidSupport() && (change->uChanged & LVIF_STATE) &&
                ((change->uOldState ^ change->uNewState) & LVIS_SELECTED)) {
                // Taken before OnRowStateChanged, which can move the current surface. A
                // deselection that leaves the current surface in place needs no further refresh.
                const MSupportSurface* before = m_support->currentSurface;
                // A change the user refused (unapplied outlines kept) refreshes nothing.
                if (m_list.OnRowStateChanged(change->iItem, change->uOldState, change->uNewState) &&
                    (m_support->currentSurface != before || (change->uNewState & LVIS_SELECTED)))
                    AfterSelectionChange();
            }
            return 0;
        }
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}
